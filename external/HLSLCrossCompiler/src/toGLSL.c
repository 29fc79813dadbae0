/* The translation driver: decodes a program, chooses the GLSL language, writes
 * the version line and preamble, and walks the declarations and instructions
 * of each phase into one GLSL text. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"
#include "external/HLSLCrossCompiler/src/internal/toGLSLInstruction.h"

#include <stdio.h>
#include <string.h>

/* Turns shader bytecode into one GLSL string plus reflection data. TranslateHLSLFromMem decodes
   the program, sets up a TranslationContext and hands it to TranslateToGLSL, which appends
   version, extensions, preamble and code to mainText in the order GLSL demands. Hull shaders
   become one function per phase instance, called from a generated main; other stages become a
   single main. The language number indexes this table and is compared directly in the version
   tests below, so entries cannot be reordered alone. Problems met on the way are counted in the
   context, and a nonzero count discards the whole text at the end. */
static const char* const kVersionLines[14] = {"",
                                              "#version 100\n",
                                              "#version 300 es\n",
                                              "#version 310 es\n",
                                              "#version 120\n",
                                              "#version 130\n",
                                              "#version 140\n",
                                              "#version 150\n",
                                              "#version 330\n",
                                              "#version 400\n",
                                              "#version 410\n",
                                              "#version 420\n",
                                              "#version 430\n",
                                              "#version 440\n"};

/* Language 8 gives "#version 330"; 0 and numbers above 13 give an empty string, hence a text
   without a version line. */
const char* GetVersionString(uint32_t language)
{
    return language >= 1 && language <= 13 ? kVersionLines[language] : "";
}

/* Used when the caller passes language 0. Major version 5 gives 12, which is "#version 430",
   version 4 gives 8, which is "#version 330", and the rest give 4, which is "#version 120". */
uint32_t ChooseLanguage(const Shader* shader)
{
    if (shader->majorVersion == 5)
        return 12;
    if (shader->majorVersion == 4)
        return 8;
    return 4;
}

/* Writes through context->current, a pointer to a string pointer, so the indentation lands in
   whichever string is being filled at the moment. */
void AddIndentation(TranslationContext* context)
{
    for (int32_t i = 0; i < context->indent; i++)
        bcatcstr(*context->current, "    ");
}

/* The range check keeps an opcode outside the table from indexing past opcodeUsed. */
static int Used(const Shader* shader, int opcode)
{
    return opcode >= 0 && opcode < NUM_OPCODES && shader->opcodeUsed[opcode] != 0;
}

/* DX9 register numbers are eleven bits. */
#define DX9_REGISTER_COUNT 2048

/* Sets one bit per texture coordinate register, 32 to a word: register 40 is bit 8 of word 1. It
   recurses because a register used as a relative index is read by the text too. A number outside
   the bitmap counts as untranslated, which makes TranslateHLSLFromMem reject the whole text. */
static void MarkTexCoords(TranslationContext* context, const Operand* operand, uint32_t* used)
{
    if (operand->type == OPERAND_DX9_TEXCOORD)
    {
        const int32_t reg = operand->registerNumber;
        if (reg < 0 || reg >= DX9_REGISTER_COUNT)
            context->untranslated++;
        else
            used[reg / 32] |= 1u << (reg % 32);
    }
    for (int i = 0; i < MAX_OPERAND_INDICES; i++)
        if (operand->relativeIndex[i] != NULL)
            MarkTexCoords(context, operand->relativeIndex[i], used);
}

/* Texture coordinates past the eight that every DX9 program declares: a
 * pixel program takes their number from the usage index (0 to 15) and a
 * vertex program from the output register, so each one the instructions name
 * is declared as well, and the text never reads an undeclared name. */
static void AddUsedTexCoords(TranslationContext* context, const char* storage)
{
    uint32_t used[DX9_REGISTER_COUNT / 32];
    memset(used, 0, sizeof(used));
    const ShaderPhase* phase = &context->shader->phases[MAIN_PHASE];
    /* The arrays of instance 0 are read only if the phase has an instance; otherwise the count is
       0 and nothing is marked. */
    const uint32_t count = phase->instanceCount > 0 ? phase->instructionCounts[0] : 0;
    for (uint32_t n = 0; n < count; n++)
    {
        const Instruction* instruction = &phase->instructions[0][n];
        for (uint32_t i = 0; i < instruction->operandCount; i++)
            MarkTexCoords(context, &instruction->operands[i], used);
    }
    /* Starts at 8 because AddDX9Globals has just declared 0 to 7, and a second declaration of the
       same name would not compile. */
    for (int reg = 8; reg < DX9_REGISTER_COUNT; reg++)
        if (used[reg / 32] & (1u << (reg % 32)))
            bformata(context->mainText, "%s vec4 TexCoord%d;\n", storage, reg);
}

static void AddDX9Globals(TranslationContext* context, uint32_t language)
{
    ByteString* text = context->mainText;
    const Shader* shader = context->shader;
    /* Languages 1 and 4 are "#version 100" and "#version 120", where stage inputs and outputs are
       declared with varying; the later versions use in and out. */
    const int old = language == 1 || language == 4;
    bcatcstr(text, "int RepCounter;\n");
    bcatcstr(text, "int LoopCounter;\n");
    bcatcstr(text, "int ZeroBasedCounter;\n");
    if (shader->shaderType == VERTEX_SHADER)
    {
        const char* storage = old ? "varying" : "out";
        bcatcstr(text, "ivec4 Address;\n");
        bformata(text, "%s vec4 OffsetColour;\n", storage);
        bformata(text, "%s vec4 BaseColour;\n", storage);
        bformata(text, "%s vec4 Fog;\n", storage);
        for (int i = 0; i < 8; i++)
            bformata(text, "%s vec4 TexCoord%d;\n", storage, i);
        AddUsedTexCoords(context, storage);
    }
    else
    {
        const char* storage = old ? "varying" : "in";
        bformata(text, "%s vec4 OffsetColour;\n", storage);
        bformata(text, "%s vec4 BaseColour;\n", storage);
        bformata(text, "%s vec4 Fog;\n", storage);
        for (int i = 0; i < 8; i++)
            bformata(text, "%s vec4 TexCoord%d;\n", storage, i);
        AddUsedTexCoords(context, storage);
        /* Maps the names Output0 onward to what the language offers for fragment results: a
           declared array of eight from "#version 130" up, one of four for the two ES 3 languages,
           and built-in variables for languages 1 and 4. */
        if (language >= 5)
        {
            bcatcstr(text, "out vec4 outFragData[8];\n");
            for (int i = 0; i < 8; i++)
                bformata(text, "#define Output%d outFragData[%d]\n", i, i);
        }
        else if (language == 2 || language == 3)
        {
            bcatcstr(text, "out vec4 outFragData[4];\n");
            for (int i = 0; i < 4; i++)
                bformata(text, "#define Output%d outFragData[%d]\n", i, i);
        }
        else if (language == 1)
            bcatcstr(text, "#define Output0 gl_FragColor;\n");
        else
            for (int i = 0; i < 8; i++)
                bformata(text, "#define Output%d gl_FragData[%d]\n", i, i);
    }
}

/* Order matters here: GLSL wants #extension lines before any other code, so all of them are
   written before the first precision statement or declaration. It reads shader->targetLanguage,
   which must be set beforehand. */
static void AddVersionDependentCode(TranslationContext* context)
{
    ByteString* text = context->mainText;
    const Shader* shader = context->shader;
    const uint32_t language = (uint32_t)shader->targetLanguage;
    const int es3 = language == 2 || language == 3;

    /* The bit-casting functions between float and integer are built in from "#version 330",
       language 8, so older desktop versions have to request them. */
    if (shader->majorVersion >= 4 && !es3 && language <= 7)
        bcatcstr(text, "#extension GL_ARB_shader_bit_encoding : require\n");

    /* From language 12, "#version 430", the features tested in this block are part of the core
       language, so no extension has to be named. */
    if (language <= 11)
    {
        if (language != 3 && shader->shaderType == COMPUTE_SHADER)
        {
            bcatcstr(text, "#extension GL_ARB_compute_shader : enable\n");
            bcatcstr(text, "#extension GL_ARB_shader_storage_buffer_object : enable\n");
        }
        if (Used(shader, OPCODE_IMM_ATOMIC_ALLOC) || Used(shader, OPCODE_IMM_ATOMIC_CONSUME) ||
            Used(shader, OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED))
        {
            bcatcstr(text, "#extension GL_ARB_shader_atomic_counters : enable\n");
            bcatcstr(text, "#extension GL_ARB_shader_storage_buffer_object : enable\n");
        }
        const int gatherOffset = Used(shader, OPCODE_GATHER4_PO) || Used(shader, OPCODE_GATHER4_PO_C);
        /* Texture gathering and the level-of-detail query became core in "#version 400", language
           9, which is why these tests stop at 8. */
        if (language <= 8 && language != 3 &&
            (Used(shader, OPCODE_GATHER4) || Used(shader, OPCODE_GATHER4_C) || gatherOffset))
            bcatcstr(text, "#extension GL_ARB_texture_gather : enable\n");
        if (language <= 10 && language != 3 && gatherOffset)
            bcatcstr(text, "#extension GL_ARB_gpu_shader5 : enable\n");
        if (language <= 8 && Used(shader, OPCODE_LOD))
            bcatcstr(text, "#extension GL_ARB_texture_query_lod : enable\n");
        if (Used(shader, OPCODE_RESINFO))
            bcatcstr(text, "#extension GL_ARB_texture_query_levels : enable\n");
        /* Image access is core from "#version 420", language 11, and in "#version 310 es",
           language 3. Stores also request the bit encoding functions, whereas a program that
           merely loads asks for image access alone. */
        if (language <= 10 && language != 3)
        {
            if (Used(shader, OPCODE_STORE_UAV_TYPED) || Used(shader, OPCODE_STORE_RAW) ||
                Used(shader, OPCODE_STORE_STRUCTURED))
            {
                bcatcstr(text, "#extension GL_ARB_shader_image_load_store : enable\n");
                bcatcstr(text, "#extension GL_ARB_shader_bit_encoding : enable\n");
            }
            else if (Used(shader, OPCODE_LD_UAV_TYPED) || Used(shader, OPCODE_LD_RAW) ||
                     Used(shader, OPCODE_LD_STRUCTURED))
                bcatcstr(text, "#extension GL_ARB_shader_image_load_store : enable\n");
        }
    }

    /* ES fragment shaders have no default precision for float, so without this line their float
       declarations would not compile. */
    if ((shader->shaderType == PIXEL_SHADER && language == 1) || es3)
        bcatcstr(text, "precision highp float;\n");

    /* ES 3 gives sampler2D and samplerCube a default precision but not these other types, so each
       needs a statement before it can be declared. Language 3 adds the multisample and image
       types, which "#version 300 es" does not know. */
    if (es3)
    {
        static const char* const kSamplers[] = {
            "sampler3D",  "samplerCubeShadow", "sampler2DShadow", "sampler2DArray",  "sampler2DArrayShadow",
            "isampler2D", "isampler3D",        "isamplerCube",    "isampler2DArray", "usampler2D",
            "usampler3D", "usamplerCube",      "usampler2DArray"};
        static const char* const kES31[] = {"isampler2DMS",    "usampler2D",   "usampler3D", "usamplerCube",
                                            "usampler2DArray", "usampler2DMS", "image2D",    "image3D",
                                            "imageCube",       "image2DArray", "iimage2D",   "iimage3D",
                                            "iimageCube",      "uimage2DArray"};
        for (size_t i = 0; i < sizeof(kSamplers) / sizeof(kSamplers[0]); i++)
            bformata(text, "precision lowp %s;\n", kSamplers[i]);
        if (language == 3)
            for (size_t i = 0; i < sizeof(kES31) / sizeof(kES31[0]); i++)
                bformata(text, "precision lowp %s;\n", kES31[i]);
        bcatcstr(text, "\n");
    }

    /* Subroutines exist from "#version 400", language 9. */
    if (language >= 9)
        bcatcstr(text, "subroutine void SubroutineType();\n");

    /* Major versions up to 3 get fixed globals for counters, colours, fog and texture coordinates. */
    if (shader->majorVersion <= 3)
        AddDX9Globals(context, language);

    if ((context->flags & GLSL_ORIGIN_UPPER_LEFT) && language >= 7)
        bcatcstr(text, "layout(origin_upper_left) in vec4 gl_FragCoord;\n");
    if ((context->flags & GLSL_PIXEL_CENTER_INTEGER) && language >= 7)
        bcatcstr(text, "layout(pixel_center_integer) in vec4 gl_FragCoord;\n");

    /* Lets a one-component value be addressed with .x like a real vector, as GLSL has no vec1 type
       of its own. */
    bcatcstr(text, "struct vec1 {\n");
    bcatcstr(text, "\tfloat x;\n");
    bcatcstr(text, "};\n");
    /* Languages 1 and 4 have no uint type, so uvec1 would not compile there. */
    if (language != 1 && language != 4)
    {
        bcatcstr(text, "struct uvec1 {\n");
        bcatcstr(text, "\tuint x;\n");
        bcatcstr(text, "};\n");
        bcatcstr(text, "struct ivec1 {\n");
        bcatcstr(text, "\tint x;\n");
        bcatcstr(text, "};\n");
    }

    if (shader->shaderType == VERTEX_SHADER && language >= 10)
    {
        bcatcstr(text, "out gl_PerVertex {\n");
        bcatcstr(text, "vec4 gl_Position;\n");
        bcatcstr(text, "float gl_PointSize;\n");
        bcatcstr(text, "float gl_ClipDistance[];");
        bcatcstr(text, "};\n");
    }
}

/* One temporary array serves every hull phase function: the largest
 * temporary count moves to the first count declaration, the others become 0. */
static void ConsolidateHullTempVars(Shader* shader)
{
    /* The global declaration phase comes first, so its count declaration, if it has one, is the
       one that receives the maximum. */
    static const int kPhases[] = {HS_GLOBAL_DECL_PHASE, HS_CTRL_PT_PHASE, HS_FORK_PHASE, HS_JOIN_PHASE};
    uint32_t largest = 0;
    Declaration* first = NULL;
    for (int p = 0; p < 4; p++)
    {
        const ShaderPhase* phase = &shader->phases[kPhases[p]];
        for (uint32_t i = 0; i < phase->instanceCount; i++)
            for (uint32_t d = 0; d < phase->declarationCounts[i]; d++)
            {
                Declaration* declaration = &phase->declarations[i][d];
                if (declaration->opcode != OPCODE_DCL_TEMPS)
                    continue;
                /* The value is compared before it is cleared below. Counts of 3, 7 and 5 leave the
                   first declaration with 7 and the other two with 0. */
                if (declaration->value > largest)
                    largest = declaration->value;
                declaration->value = 0;
                if (first == NULL)
                    first = declaration;
            }
    }
    /* Without any count declaration first stays NULL and nothing is changed. */
    if (first != NULL)
        first->value = largest;
}

static void TranslateHullPhases(TranslationContext* context)
{
    static const int kPhases[3] = {HS_CTRL_PT_PHASE, HS_FORK_PHASE, HS_JOIN_PHASE};
    static const char* const kNames[3] = {"control_point_phase", "fork_phase", "join_phase"};
    Shader* shader = context->shader;
    ByteString* text = context->mainText;

    /* Must run before any declaration is translated, since it rewrites the counts that those
       declarations carry. */
    ConsolidateHullTempVars(shader);
    const ShaderPhase* global = &shader->phases[HS_GLOBAL_DECL_PHASE];
    for (uint32_t d = 0; global->instanceCount > 0 && d < global->declarationCounts[0]; d++)
        TranslateDeclaration(context, &global->declarations[0][d]);

    int forkCountSeen = 0;
    for (int p = 0; p < 3; p++)
    {
        const ShaderPhase* phase = &shader->phases[kPhases[p]];
        /* Set before the declarations are translated, because GetDeclaredOutputName passes the
           phase on to the signature lookup. */
        context->phase = (uint32_t)kPhases[p];
        for (uint32_t i = 0; i < phase->instanceCount; i++)
        {
            int loops = 0;
            bformata(text, "//%s declarations\n", kNames[p]);
            for (uint32_t d = 0; d < phase->declarationCounts[i]; d++)
            {
                TranslateDeclaration(context, &phase->declarations[i][d]);
                /* The declarations are all walked before the function opens, so loops is settled
                   by the time the body is written. */
                if (phase->declarations[i][d].opcode == OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT)
                    loops = forkCountSeen = 1;
            }
            bformata(text, "void %s%u()\n{\n", kNames[p], i);
            context->indent++;

            /* The last instruction is the phase's closing return. */
            const uint32_t body = phase->instructionCounts[i] > 0 ? phase->instructionCounts[i] - 1 : 0;
            /* A phase without instructions gives a body of 0 instead of wrapping around below
               zero. The types must be written into the operands before the loop below turns them
               into text. */
            SetDataTypes(context, phase->instructions[i], body);
            if (loops)
            {
                AddIndentation(context);
                /* The loop runs the body once per fork instance, with forkInstanceID as the
                   counter. Its bound is named after the phase index i, the same number that the
                   function's own name carries. */
                bformata(text,
                         "for(int forkInstanceID = 0; forkInstanceID < HullPhase%uInstanceCount; ++forkInstanceID) {\n",
                         i);
                context->indent++;
            }
            for (uint32_t n = 0; n < body; n++)
                TranslateInstruction(context, &phase->instructions[i][n], NULL);
            if (loops)
            {
                context->indent--;
                AddIndentation(context);
                bcatcstr(text, "}\n");
            }
            /* Every phase function ends with its output copies, as the
             * closing return is not translated. */
            AppendPhaseEpilogue(context);
            context->indent--;
            bcatcstr(text, "}\n");
        }
    }
    (void)forkCountSeen;

    bcatcstr(text, "void main()\n{\n");
    context->indent++;
    /* The prologue is copied once, here, so whatever the translation adds to it has to be there by
       now. That is why main is written after the phase functions. */
    bconcat(text, context->mainPrologue);
    for (int p = 0; p < 3; p++)
    {
        const ShaderPhase* phase = &shader->phases[kPhases[p]];
        for (uint32_t i = 0; i < phase->instanceCount; i++)
        {
            AddIndentation(context);
            bformata(text, "%s%u();\n", kNames[p], i);
            /* Puts a barrier after a fork call when something still follows that may read its
               results. Two forks without a join get one barrier, between them; with a join present
               both forks are followed by one. */
            if (kPhases[p] == HS_FORK_PHASE &&
                (shader->phases[HS_JOIN_PHASE].instanceCount > 0 || i + 1 < phase->instanceCount))
            {
                AddIndentation(context);
                bcatcstr(text, "barrier();\n");
            }
        }
    }
    context->indent--;
    bcatcstr(text, "}\n");

    /* Hands the tessellation settings to the domain stage, which writes them as its own layout
       lines. The hull shader therefore has to be translated before the domain shader, with the
       same StageLinkData. */
    if (context->linkData != NULL)
    {
        context->linkData->tessPartitioning = shader->tessPartitioning;
        context->linkData->tessOutputPrimitive = shader->tessOutputPrimitive;
    }
}

static void TranslateMainPhase(TranslationContext* context)
{
    Shader* shader = context->shader;
    ByteString* text = context->mainText;
    const ShaderPhase* phase = &shader->phases[MAIN_PHASE];
    const uint32_t declarationCount = phase->instanceCount > 0 ? phase->declarationCounts[0] : 0;
    const uint32_t instructionCount = phase->instanceCount > 0 ? phase->instructionCounts[0] : 0;

    for (uint32_t d = 0; d < declarationCount; d++)
        TranslateDeclaration(context, &phase->declarations[0][d]);
    /* GLSL has no arrays of length zero, so the array is declared just when there are constants
       for it. */
    if (shader->dx9ImmConstCount > 0)
        bformata(text, "vec4 ImmConstArray [%u];\n", shader->dx9ImmConstCount);

    bcatcstr(text, "void main()\n{\n");
    context->indent++;
    /* Follows the declarations, because what they put into the prologue must be complete when it
       is copied. */
    bconcat(text, context->mainPrologue);

    /* Both this and SetDataTypes only mark operands, and both have to be finished before the first
       instruction is written. */
    MarkIntegerImmediates(context);
    if (instructionCount > 0)
    {
        Instruction* instructions = phase->instructions[0];
        SetDataTypes(context, instructions, instructionCount);
        /* Each instruction is given its successor as well, and the last one gets NULL. */
        for (uint32_t n = 0; n < instructionCount; n++)
            TranslateInstruction(context, &instructions[n], n + 1 < instructionCount ? &instructions[n + 1] : NULL);
    }
    context->indent--;
    bcatcstr(text, "}\n");
}

/* Builds the whole text; 0 when its strings cannot be made. */
static int TranslateToGLSL(TranslationContext* context, uint32_t* language, const GLExtensions* extensions)
{
    Shader* shader = context->shader;
    context->indent = 0;
    /* The choice is stored through the pointer, so the caller reports the language really used and
       not 0. */
    if (*language == 0)
        *language = ChooseLanguage(shader);
    context->mainText = bfromcstralloc(1024, GetVersionString(*language));
    context->mainPrologue = bfromcstralloc(1024, "");
    int made = context->mainText != NULL && context->mainPrologue != NULL;
    /* A failed allocation does not end the loop early; strings already made stay in the context,
       and TranslateHLSLFromMem destroys them whether this function returns 0 or 1. */
    for (int p = 0; p < NUM_PHASES; p++)
    {
        context->phaseEpilogue[p] = bfromcstralloc(1024, "");
        made = made && context->phaseEpilogue[p] != NULL;
    }
    if (!made)
        return 0;
    /* Holds the address of the mainText pointer and not the string itself, which lets output be
       redirected by changing one field. */
    context->current = &context->mainText;
    shader->targetLanguage = (int32_t)*language;
    shader->extensions = extensions;
    context->phase = MAIN_PHASE;

    ByteString* text = context->mainText;
    /* These lines go straight after the version line, ahead of all other code. Bits 0x5, for
       example, request the attribute location and the 420pack extensions. */
    if (extensions != NULL)
    {
        if (extensions->bits & 0x1)
            bcatcstr(text, "#extension GL_ARB_explicit_attrib_location : require\n");
        if (extensions->bits & 0x2)
            bcatcstr(text, "#extension GL_ARB_explicit_uniform_location : require\n");
        if (extensions->bits & 0x4)
            bcatcstr(text, "#extension GL_ARB_shading_language_420pack : require\n");
    }

    /* Clears what an earlier translation left in the shared link data: a hull shader resets the
       tessellation settings it will fill at its end, and a pixel shader resets the interpolation
       table before its declarations are walked. */
    if (context->linkData != NULL)
    {
        if (shader->shaderType == HULL_SHADER)
        {
            context->linkData->tessPartitioning = 0;
            context->linkData->tessOutputPrimitive = 0;
        }
        else if (shader->shaderType == PIXEL_SHADER)
            memset(context->linkData->interpolation, 0, sizeof(context->linkData->interpolation));
    }

    AddVersionDependentCode(context);

    if (context->flags & GLSL_UNIFORM_BLOCKS)
        bcatcstr(text, "layout(std140) uniform;\n");

    /* Reads what the hull translation stored. Values without a branch here write no line, which
       leaves GLSL's defaults, counter-clockwise order and equal spacing, in force. */
    if (shader->shaderType == DOMAIN_SHADER && context->linkData != NULL)
    {
        if (context->linkData->tessOutputPrimitive == 1)
            bcatcstr(text, "layout(point_mode) in;\n");
        else if (context->linkData->tessOutputPrimitive == 3)
            bcatcstr(text, "layout(cw) in;\n");
        if (context->linkData->tessPartitioning == 4)
            bcatcstr(text, "layout(fractional_even_spacing) in;\n");
        else if (context->linkData->tessPartitioning == 3)
            bcatcstr(text, "layout(fractional_odd_spacing) in;\n");
    }

    if (shader->shaderType == HULL_SHADER)
        TranslateHullPhases(context);
    else
        TranslateMainPhase(context);
    return 1;
}

/* The values are the enumerants that glCreateShader takes; any stage not listed is reported as a
   fragment shader. */
static uint32_t GLShaderType(int32_t shaderType)
{
    switch (shaderType)
    {
        case VERTEX_SHADER: return 0x8B31;
        case GEOMETRY_SHADER: return 0x8DD9;
        case HULL_SHADER: return 0x8E88;
        case DOMAIN_SHADER: return 0x8E87;
        case COMPUTE_SHADER: return 0x91B9;
        default: return 0x8B30;
    }
}

/* Returns 1 with a result that owns its source and reflection, to be released with FreeGLSLShader.
   On 0 the source is NULL, and only glShaderType, source and language have been written. */
int TranslateHLSLFromMem(const uint8_t* bytecode, uint32_t size, uint32_t flags, uint32_t language,
                         const GLExtensions* extensions, StageLinkData* linkData, TranslatedShader* result)
{
    Shader* shader = DecodeDXBC(bytecode, size);
    if (shader == NULL)
    {
        result->glShaderType = 0x8B30;
        result->source = NULL;
        result->language = language;
        return 0;
    }
    /* Done before the context takes its copy of the flags, so the whole translation sees the
       reduced set. */
    if (shader->majorVersion < 4)
        flags &= ~GLSL_COMBINE_TEXTURE_SAMPLERS;

    TranslationContext context;
    /* Zeroing gives the untranslated counter its start value and makes every string pointer NULL
       before TranslateToGLSL fills them. */
    memset(&context, 0, sizeof(context));
    context.shader = shader;
    context.flags = flags;
    context.linkData = linkData;

    /* The appends in this file ignore their results, so a lost one shows up solely as a change in
       this count. */
    const int failuresBefore = bAllocationFailures();
    const int made = TranslateToGLSL(&context, &language, extensions);
    char* source = made ? bstr2cstr(context.mainText, '\0') : NULL;
    bdestroy(context.mainText);
    bdestroy(context.mainPrologue);
    for (int p = 0; p < NUM_PHASES; p++)
        bdestroy(context.phaseEpilogue[p]);
    /* A text that lost an append or a statement would compile into
     * something else than the program, or not at all: it is not handed back. */
    if (context.untranslated > 0 || bAllocationFailures() != failuresBefore)
    {
        bcstrfree(source);
        source = NULL;
    }
    if (source == NULL)
    {
        /* Reported like a program that cannot be decoded. */
        FreeShader(shader);
        result->glShaderType = 0x8B30;
        result->source = NULL;
        result->language = language;
        return 0;
    }

    /* The phases are no longer needed once the text exists. The reflection data is kept, as the
       next line passes it to the result. */
    FreeShaderPhases(shader);
    result->reflection = shader->info;
    /* The count is limited to the capacity of the result's name array, so surplus names are
       dropped and the copy loop stays in range. */
    uint32_t count = shader->textureSamplerCount;
    if (count > MAX_TEXTURE_SAMPLER_NAMES)
        count = MAX_TEXTURE_SAMPLER_NAMES;
    result->textureSamplerCount = count;
    for (uint32_t i = 0; i < count; i++)
        memcpy(result->textureSamplerNames[i], shader->textureSamplerNames[i], MAX_REFLECT_STRING_LENGTH);
    result->glShaderType = GLShaderType(shader->shaderType);
    result->source = source;
    result->language = language;
    /* Frees just the structure: FreeShader is not used here because result->reflection has taken
       over what shader->info refers to. The fields above must be copied before this. */
    hlslcc_free(shader);
    return 1;
}

int TranslateHLSLFromFile(const char* path, uint32_t flags, uint32_t language, const GLExtensions* extensions,
                          StageLinkData* linkData, TranslatedShader* result)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return 0;
    /* Stays -1 when seeking to the end fails, so one test below covers both a failed seek and a
       failed ftell. */
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    /* Sizes from 0xFFFFFFFF up are refused, so the later cast to uint32_t cannot cut the length
       short. The seek back to the start is part of the same test. */
    if (length < 0 || (unsigned long)length >= 0xFFFFFFFFul || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return 0;
    }
    /* The extra byte holds the terminating zero and keeps the request above zero bytes for an
       empty file. */
    uint8_t* buffer = (uint8_t*)hlslcc_malloc((size_t)length + 1);
    if (buffer == NULL)
    {
        fclose(file);
        return 0;
    }
    const size_t read = fread(buffer, 1, (size_t)length, file);
    fclose(file);
    /* The zero goes after the bytes actually read, which may be fewer than length. The size passed
       on does not include it. */
    buffer[read] = 0;
    const int translated = TranslateHLSLFromMem(buffer, (uint32_t)read, flags, language, extensions, linkData, result);
    hlslcc_free(buffer);
    return translated;
}

/* The source comes from bstr2cstr, so it goes back through bcstrfree and not through hlslcc_free. */
void FreeGLSLShader(TranslatedShader* result)
{
    bcstrfree(result->source);
    result->source = NULL;
    FreeShaderInfo(&result->reflection);
}
