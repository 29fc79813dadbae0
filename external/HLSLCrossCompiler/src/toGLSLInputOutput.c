/* Stage inputs and outputs. Inputs are declared under their stage names and
 * copied into plain "Input%d" variables when main starts; ordinary outputs
 * are written through "Output%d" macros naming the stage output; built-in
 * outputs are written to phase variables and copied into the built-ins when
 * the phase returns, so each is written once with its own type. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#include <stdio.h>

/* The most vertices a per-vertex input array can hold (a patch of 32
 * control points). */
#define MAX_INPUT_VERTICES 32

typedef enum GLVARTYPE
{
    GLVARTYPE_FLOAT = 0,
    GLVARTYPE_INT = 1,
    GLVARTYPE_FLOAT4 = 2
} GLVARTYPE;

static const char* GetInterpolationString(uint32_t mode)
{
    switch (mode)
    {
        case 1: return "flat";
        case 3: return "centroid";
        case 4: return "noperspective";
        case 5: return "noperspective centroid";
        case 6: return "sample";
        case 7: return "noperspective sample";
        default: return "";
    }
}

static const char* GetTypeString(uint32_t type)
{
    switch (type)
    {
        case GLVARTYPE_FLOAT: return "float";
        case GLVARTYPE_INT: return "int";
        case GLVARTYPE_FLOAT4: return "vec4";
        default: return "";
    }
}

static uint32_t GetTypeElementCount(uint32_t type)
{
    switch (type)
    {
        case GLVARTYPE_FLOAT:
        case GLVARTYPE_INT: return 1;
        case GLVARTYPE_FLOAT4: return 4;
        default: return 0;
    }
}

static int IsES(const Shader* shader) { return shader->targetLanguage >= 1 && shader->targetLanguage <= 3; }

static const char* PrecisionString(const Shader* shader, const Operand* operand)
{
    if (!IsES(shader))
        return "";
    switch (operand->minPrecision)
    {
        case 0: return "highp";
        case 1:
        case 4:
        case 5: return "mediump";
        case 2: return "lowp";
        default: return "";
    }
}

static const char* BaseType(const Signature* element)
{
    if (element == NULL)
        return "vec";
    if (element->componentType == INOUT_COMPONENT_SINT32)
        return "ivec";
    if (element->componentType == INOUT_COMPONENT_UINT32)
        return "uvec";
    return "vec";
}

static int HasExplicitAttribExtension(const Shader* shader)
{
    return shader->extensions != NULL && (shader->extensions->bits & 0x1);
}

/* Inputs and outputs are tracked per register; registers past the tables
 * are not declared. */
static int InputRegister(const Operand* operand)
{
    return operand->registerNumber >= 0 && operand->registerNumber < MAX_SHADER_VEC4_INPUT;
}

static void DeclareInput(Declaration* declaration, TranslationContext* context, const char* interpolation,
                         const char* storage, const char* precision, int32_t indexDimensions, const char* name)
{
    Shader* shader = context->shader;
    const Operand* operand = &declaration->operands[0];
    const int32_t r = operand->registerNumber;
    ByteString* text = *context->current;
    if (!InputRegister(operand) || shader->inputIndexRangeLength[r] == -1)
        return;

    if (shader->inputDeclared[r] == 0)
    {
        const Signature* element = NULL;
        GetInputSignatureFromRegister((uint32_t)r, &shader->info, &element);
        const char* base = BaseType(element);
        const uint32_t language = (uint32_t)shader->targetLanguage;

        if (shader->shaderType == PIXEL_SHADER && context->linkData != NULL)
            context->linkData->interpolation[r] = declaration->value;

        if (indexDimensions == 2)
        {
            const uint32_t vertices = operand->indices[0];
            if (vertices == 0 || vertices > MAX_INPUT_VERTICES)
            {
                context->untranslated++;
                return;
            }
        }
        if (!(context->flags & GLSL_NO_EXPLICIT_LOCATIONS) &&
            (language > 9 || language == 3 || HasExplicitAttribExtension(shader) ||
             (shader->shaderType == VERTEX_SHADER && (language > 7 || language == 2 || language == 3))))
            bformata(text, "layout(location = %d) ", r);

        if (indexDimensions == 2)
        {
            const uint32_t vertices = operand->indices[0];
            bformata(text, "%s %s %s%d %s [%u];\n", storage, precision, base, 4, name, vertices);
            bformata(text, "%s%d Input%d[%u];\n", base, 4, r, vertices);
            shader->inputDeclared[r] = (int32_t)vertices;
        }
        else
        {
            if (operand->type == OPERAND_DX9_TEXCOORD)
                name = "TexCoord";
            const int32_t range = shader->inputIndexRangeLength[r];
            if (range <= 0)
            {
                bformata(text, "%s %s %s %s%d %s;\n", interpolation, storage, precision, base, 4, name);
                bformata(text, "%s%d Input%d;\n", base, 4, r);
                shader->inputDeclared[r] = -1;
            }
            else
            {
                bformata(text, "%s %s %s %s%d %s", interpolation, storage, precision, base, 4, name);
                bformata(text, "[%d];\n", range);
                bformata(text, "%s%d Input%d[%d];\n", base, 4, r, range);
                shader->inputDeclared[r] = range;
            }
        }
    }

    if (shader->inputUsed[r])
    {
        context->current = &context->mainPrologue;
        context->indent++;
        if (shader->inputDeclared[r] == -1)
        {
            AddIndentation(context);
            bformata(context->mainPrologue, "Input%d = %s;\n", r, name);
        }
        else
            for (int32_t i = shader->inputDeclared[r] - 1; i >= 0; i--)
            {
                AddIndentation(context);
                bformata(context->mainPrologue, "Input%d[%d] = %s[%d];\n", r, i, name, i);
            }
        context->indent--;
        context->current = &context->mainText;
    }
}

static void AddBuiltinInput(TranslationContext* context, Declaration* declaration, const char* builtinText)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    if (!InputRegister(operand))
        return;
    const int32_t r = operand->registerNumber;
    if (shader->inputDeclared[r] == 0)
    {
        switch (GetOperandDataType(context, operand))
        {
            case SVT_BOOL: bcatcstr(*context->current, "bvec4 "); break;
            case SVT_UINT: bcatcstr(*context->current, "uvec4 "); break;
            case SVT_INT: bcatcstr(*context->current, "ivec4 "); break;
            default: bcatcstr(*context->current, "vec4 "); break;
        }
        TranslateOperand(context, operand, XLATE_NAME_ONLY);
        bcatcstr(*context->current, ";\n");
        shader->inputDeclared[r] = 1;
    }

    context->current = &context->mainPrologue;
    context->indent++;
    AddIndentation(context);
    TranslateOperand(context, operand, XLATE_DESTINATION);
    bformata(context->mainPrologue, " = %s", builtinText);
    if (operand->systemValueName == NAME_POSITION)
        TranslateOperandSwizzle(context, operand);
    bcatcstr(context->mainPrologue, ";\n");
    context->indent--;
    context->current = &context->mainText;
}

/* A system value without a GLSL counterpart: a vec4 under its own text and a
 * macro that makes the register name it. */
static void DeclareByText(TranslationContext* context, Operand* operand, const char* storage)
{
    bformata(*context->current, "%s vec4 %s;\n", storage, operand->systemValueText);
    bcatcstr(*context->current, "#define ");
    TranslateOperand(context, operand, XLATE_DEFAULT);
    bformata(*context->current, " %s\n", operand->systemValueText);
}

static int IsDepthOutput(int32_t type)
{
    return type == OPERAND_TYPE_OUTPUT_DEPTH || type == OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL ||
           type == OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL;
}

/* 1 when the output is to be declared now (and records it), 0 when it is
 * already declared in this phase and stream. */
static int OutputNeedsDeclaring(TranslationContext* context, const Operand* operand, uint32_t count)
{
    Shader* shader = context->shader;
    if (IsDepthOutput(operand->type))
        return shader->shaderType == PIXEL_SHADER;
    const int32_t r = operand->registerNumber;
    if (r < 0 || r >= MAX_SHADER_VEC4_OUTPUT)
        return 0;
    const uint32_t key = (context->phase * 8 + 8) | shader->currentStream;
    if (shader->outputDeclaredKey[r] == key)
        return 0;
    for (uint32_t i = 0; i < count && (uint32_t)r + i < MAX_SHADER_VEC4_OUTPUT; i++)
        shader->outputDeclaredKey[(uint32_t)r + i] = key;
    return 1;
}

static int LocationPrefixAllowed(const Shader* shader)
{
    const uint32_t language = (uint32_t)shader->targetLanguage;
    return language > 9 || language == 3 || HasExplicitAttribExtension(shader);
}

/* A second semantic packed into a register already declared: its own output,
 * filled from the register's components when the phase returns. */
static void AddPackedSemanticOutput(TranslationContext* context, Operand* operand)
{
    Shader* shader = context->shader;
    const int32_t r = operand->registerNumber;
    char* name = GetDeclaredOutputName(context, (uint32_t)shader->shaderType, operand, NULL);
    if (name == NULL)
        return;
    const Signature* element = NULL;
    GetOutputSignatureFromRegister(context->phase, (uint32_t)r, operand->componentMask, 0, &shader->info, &element);
    ByteString* text = *context->current;
    if (LocationPrefixAllowed(shader) &&
        !(shader->shaderType == VERTEX_SHADER && (context->flags & GLSL_NO_EXPLICIT_LOCATIONS)))
        bformata(text, "layout(location = %d) ", r);
    bformata(text, "out %s4 %s;\n", BaseType(element), name);

    context->hasPhaseEpilogue[context->phase] = 1;
    context->current = &context->phaseEpilogue[context->phase];
    bcatcstr(*context->current, name);
    AddSwizzleUsingElementCount(context, GetNumSwizzleElements(operand));
    bformata(*context->current, " = Output%d", r);
    TranslateOperandSwizzle(context, operand);
    bcatcstr(*context->current, ";\n");
    context->current = &context->mainText;
    bcstrfree(name);
}

/* An output of the geometry, hull or domain stages, at its register's
 * location where locations can be given. */
static void DeclareLocatedOutput(const Shader* shader, ByteString* text, int32_t r, const char* format,
                                 const char* base, const char* name)
{
    if (LocationPrefixAllowed(shader))
        bformata(text, "layout(location = %d) ", r);
    bformata(text, format, base, name);
}

static void AddUserOutput(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    const int32_t r = operand->registerNumber;
    const uint32_t language = (uint32_t)shader->targetLanguage;

    if (!OutputNeedsDeclaring(context, operand, 1))
    {
        if ((context->flags & (GLSL_SEMANTIC_NAMES | GLSL_APPEND_SEMANTIC_NAMES)) &&
            operand->type == OPERAND_TYPE_OUTPUT && r >= 0 && r < MAX_SHADER_VEC4_OUTPUT)
            AddPackedSemanticOutput(context, operand);
        return;
    }

    const Signature* element = NULL;
    GetOutputSignatureFromRegister(context->phase, (uint32_t)r, operand->componentMask, shader->currentStream,
                                   &shader->info, &element);
    const char* base = BaseType(element);
    const char* precision = PrecisionString(shader, operand);
    ByteString* text = *context->current;

    if (shader->shaderType == PIXEL_SHADER)
    {
        switch (operand->type)
        {
            case OPERAND_TYPE_OUTPUT_DEPTH:
            case OPERAND_TYPE_OUTPUT_COVERAGE_MASK: return;
            case OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL:
            case OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL:
                bcatcstr(text, "#ifdef GL_ARB_conservative_depth\n");
                bcatcstr(text, "#extension GL_ARB_conservative_depth : enable\n");
                bcatcstr(text, operand->type == OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL
                                   ? "layout (depth_greater) out float gl_FragDepth;\n"
                                   : "layout (depth_less) out float gl_FragDepth;\n");
                bcatcstr(text, "#endif\n");
                return;
            default: break;
        }
        if (language == 1 || language == 4)
        {
            bformata(text, "#define Output%d gl_FragData[%d]\n", r, r);
            return;
        }
    }
    if (shader->shaderType == COMPUTE_SHADER)
        return;

    uint32_t stream = 0;
    char* name = GetDeclaredOutputName(context, (uint32_t)shader->shaderType, operand, &stream);
    if (name == NULL)
        return;
    switch (shader->shaderType)
    {
        case PIXEL_SHADER:
            if (language >= 8 || language == 2 || language == 3 || HasExplicitAttribExtension(shader))
            {
                if ((context->flags & GLSL_DUAL_SOURCE_BLENDING) && language >= 8)
                    bformata(text, "layout(location = %d, index = %d) ", 0, r != 0 ? 1 : 0);
                else
                    bformata(text, "layout(location = %d) ", r);
            }
            bformata(text, "out %s %s4 %s;\n", precision, base, name);
            bformata(text, "#define Output%d %s\n", r, name);
            break;
        case VERTEX_SHADER:
        {
            const char* interpolation = context->linkData != NULL && r >= 0 && r < 512
                                            ? GetInterpolationString(context->linkData->interpolation[r])
                                            : "";
            if (LocationPrefixAllowed(shader) && !(context->flags & GLSL_NO_EXPLICIT_LOCATIONS))
                bformata(text, "layout(location = %d) ", r);
            bformata(text, (language == 1 || language == 4) ? "%s varying %s %s%d %s;\n" : "%s out %s %s%d %s;\n",
                     interpolation, precision, base, 4, name);
            bformata(text, "#define Output%d %s\n", r, name);
            break;
        }
        case GEOMETRY_SHADER:
            DeclareLocatedOutput(shader, text, r, "out %s4 %s;\n", base, name);
            if (stream != 0)
                bformata(text, "#define Output%d_S%u %s\n", r, stream, name);
            else
                bformata(text, "#define Output%d %s\n", r, name);
            break;
        case HULL_SHADER:
            if (context->phase == HS_JOIN_PHASE)
                bformata(text, "out patch %s4 %s[];\n", base, name);
            else
                DeclareLocatedOutput(shader, text, r, "out %s4 %s[];\n", base, name);
            bformata(text, "#define Output%d %s[gl_InvocationID]\n", r, name);
            break;
        case DOMAIN_SHADER:
            DeclareLocatedOutput(shader, text, r, "out %s4 %s;\n", base, name);
            bformata(text, "#define Output%d %s\n", r, name);
            break;
        default: break;
    }
    bcstrfree(name);
}

/* How many clip distances come before the ones of a clip-distance output. */
static uint32_t ClipDistanceBase(const Shader* shader, const Operand* operand, uint32_t phase)
{
    const Signature* element = NULL;
    GetOutputSignatureFromRegister(phase, (uint32_t)operand->registerNumber, operand->componentMask,
                                   shader->currentStream, &shader->info, &element);
    const uint32_t semanticIndex = element != NULL ? element->semanticIndex : 0;
    if (semanticIndex == 0)
        return 0;
    if (semanticIndex != 1)
        return semanticIndex;
    const Signature* first = NULL;
    if (!GetOutputSignatureFromSystemValue(NAME_CLIP_DISTANCE, 1, &shader->info, &first) || first == NULL)
        return 1;
    if (first->mask & OPERAND_4_COMPONENT_MASK_W)
        return 4;
    if (first->mask & OPERAND_4_COMPONENT_MASK_Z)
        return 3;
    if (first->mask & OPERAND_4_COMPONENT_MASK_Y)
        return 2;
    return 1;
}

static void AddBuiltinOutput(TranslationContext* context, Declaration* declaration, uint32_t type, uint32_t arraySize,
                             const char* builtinName)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    const uint32_t p = context->phase;
    context->hasPhaseEpilogue[p] = 1;
    if (!OutputNeedsDeclaring(context, operand, arraySize > 0 ? arraySize : 1))
        return;

    ByteString* text = *context->current;
    bcatcstr(text, "#undef ");
    TranslateOperand(context, operand, XLATE_NAME_ONLY);
    bcatcstr(text, "\n#define ");
    TranslateOperand(context, operand, XLATE_NAME_ONLY);
    bformata(text, " phase%u_", p);
    TranslateOperand(context, operand, XLATE_NAME_ONLY);
    bcatcstr(text, type == GLVARTYPE_INT ? "\nivec4 " : "\nvec4 ");
    bformata(text, "phase%u_", p);
    TranslateOperand(context, operand, XLATE_NAME_ONLY);
    if (arraySize > 0)
        bformata(text, "[%u];\n", arraySize);
    else
        bcatcstr(text, ";\n");

    context->current = &context->phaseEpilogue[p];
    ByteString* epilogue = context->phaseEpilogue[p];
    context->indent++;
    if (arraySize == 0 && operand->systemValueName == NAME_CLIP_DISTANCE)
    {
        const uint32_t m = GetMaxComponentFromComponentMask(operand);
        const uint32_t c = GetNumSwizzleElements(operand);
        const uint32_t base = ClipDistanceBase(shader, operand, p);
        for (uint32_t i = 0; i < m; i++)
        {
            AddIndentation(context);
            bformata(epilogue, "%s[%u] = (phase%u_", builtinName, base + i, p);
            TranslateOperand(context, operand, XLATE_DEFAULT);
            if (c >= 2)
                bformata(epilogue, ").%c;\n", "xyzw"[i & 3]);
            else
                bcatcstr(epilogue, ");\n");
        }
    }
    else if (arraySize == 0)
    {
        AddIndentation(context);
        bformata(epilogue, "%s = %s(phase%u_", builtinName, GetTypeString(type), p);
        if (GetNumSwizzleElements(operand) == GetTypeElementCount(type))
        {
            TranslateOperand(context, operand, type == GLVARTYPE_INT ? XLATE_INT : XLATE_DEFAULT);
            bcatcstr(epilogue, ");\n");
        }
        else
        {
            TranslateOperand(context, operand, XLATE_DEFAULT);
            bcatcstr(epilogue, ", 1);\n");
        }
    }
    else
        for (uint32_t i = 0; i < arraySize; i++)
        {
            AddIndentation(context);
            bformata(epilogue, "%s[%u] = %s(phase%u_", builtinName, i, GetTypeString(type), p);
            TranslateOperand(context, operand, XLATE_NAME_ONLY);
            bformata(epilogue, "[%u]", i);
            TranslateOperandSwizzle(context, operand);
            bcatcstr(epilogue, ");\n");
        }
    context->indent--;
    context->current = &context->mainText;
}

static void DeclareBuiltinInputByName(TranslationContext* context, Declaration* declaration)
{
    Operand* operand = &declaration->operands[0];
    switch (operand->systemValueName)
    {
        case NAME_POSITION: AddBuiltinInput(context, declaration, "gl_Position"); break;
        case NAME_CLIP_DISTANCE: AddBuiltinInput(context, declaration, "gl_ClipDistance"); break;
        case NAME_RENDER_TARGET_ARRAY_INDEX: AddBuiltinInput(context, declaration, "gl_Layer"); break;
        case NAME_VIEWPORT_ARRAY_INDEX: AddBuiltinInput(context, declaration, "gl_ViewportIndex"); break;
        case NAME_VERTEX_ID: AddBuiltinInput(context, declaration, "uint(gl_VertexID)"); break;
        case NAME_PRIMITIVE_ID: AddBuiltinInput(context, declaration, "gl_PrimitiveID"); break;
        case NAME_INSTANCE_ID: AddBuiltinInput(context, declaration, "gl_InstanceID"); break;
        case NAME_IS_FRONT_FACE: AddBuiltinInput(context, declaration, "int(gl_FrontFacing)"); break;
        case NAME_SAMPLE_INDEX: AddBuiltinInput(context, declaration, "gl_SampleID"); break;
        default: DeclareByText(context, operand, "in"); break;
    }
}

static void DeclareBuiltinOutputByName(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    const int32_t r = operand->registerNumber;
    const int ranged = r >= 0 && r < MAX_SHADER_VEC4_OUTPUT && shader->outputIndexRangeLength[r] != 0;
    switch (operand->systemValueName)
    {
        case 1: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT4, 0, "gl_Position"); break;
        case 2: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, 0, "gl_ClipDistance"); break;
        case 4: AddBuiltinOutput(context, declaration, GLVARTYPE_INT, 0, "gl_Layer"); break;
        case 5: AddBuiltinOutput(context, declaration, GLVARTYPE_INT, 0, "gl_ViewportIndex"); break;
        case 7: AddBuiltinOutput(context, declaration, GLVARTYPE_INT, 0, "gl_PrimitiveID"); break;
        case 11:
            AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, ranged ? 4 : 0,
                             ranged ? "gl_TessLevelOuter" : "gl_TessLevelOuter[0]");
            break;
        case 12:
        case 18:
        case 21: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, 0, "gl_TessLevelOuter[1]"); break;
        case 13:
        case 19: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, 0, "gl_TessLevelOuter[2]"); break;
        case 14: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, 0, "gl_TessLevelOuter[3]"); break;
        case 15:
        case 20:
            AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, ranged ? 2 : 0,
                             ranged ? "gl_TessLevelInner" : "gl_TessLevelInner[0]");
            break;
        case 16: AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, 0, "gl_TessLevelInner[1]"); break;
        case 17:
            AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, ranged ? 3 : 0,
                             ranged ? "gl_TessLevelOuter" : "gl_TessLevelOuter[0]");
            break;
        case 22:
            AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT, ranged ? 2 : 0,
                             ranged ? "gl_TessLevelOuter" : "gl_TessLevelOuter[0]");
            break;
        case NAME_VERTEX_ID:
        case NAME_INSTANCE_ID:
        case NAME_IS_FRONT_FACE: break;
        default: DeclareByText(context, operand, "out"); break;
    }
}

static int IsBuiltinInputOperand(int32_t type)
{
    switch (type)
    {
        case OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID:
        case OPERAND_TYPE_INPUT_FORK_INSTANCE_ID:
        case OPERAND_TYPE_INPUT_DOMAIN_POINT:
        case OPERAND_TYPE_INPUT_THREAD_ID:
        case OPERAND_TYPE_INPUT_THREAD_GROUP_ID:
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP:
        case OPERAND_TYPE_INPUT_COVERAGE_MASK:
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED: return 1;
        default: return 0;
    }
}

static void DeclareStageInput(TranslationContext* context, Declaration* declaration, uint32_t shaderType,
                              const char* interpolation, const char* storage, int32_t indexDimensions)
{
    const Operand* operand = &declaration->operands[0];
    char* name = GetDeclaredInputName(context, shaderType, operand);
    if (name == NULL)
        return;
    DeclareInput(declaration, context, interpolation, storage, PrecisionString(context->shader, operand),
                 indexDimensions, name);
    bcstrfree(name);
}

int TranslateInputOutputDeclaration(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    const uint32_t language = (uint32_t)shader->targetLanguage;
    const int old = language == 1 || language == 4;
    const int32_t r = operand->registerNumber;
    switch (declaration->opcode)
    {
        case OPCODE_DCL_INPUT:
            if (IsBuiltinInputOperand(operand->type))
                return 1;
            if (InputRegister(operand) && shader->inputIndexRangeLength[r] == -1)
                return 1;
            DeclareStageInput(context, declaration, (uint32_t)shader->shaderType, "", old ? "attribute" : "in",
                              operand->indexDimensions);
            break;
        case OPCODE_DCL_INPUT_PS:
            DeclareStageInput(context, declaration, PIXEL_SHADER, GetInterpolationString(declaration->value),
                              old ? "varying" : "in", 1);
            break;
        case OPCODE_DCL_INPUT_SGV:
        case OPCODE_DCL_INPUT_PS_SGV: DeclareBuiltinInputByName(context, declaration); break;
        case OPCODE_DCL_INPUT_SIV:
            if (shader->shaderType == PIXEL_SHADER && context->linkData != NULL && InputRegister(operand))
                context->linkData->interpolation[r] = declaration->value;
            break;
        case OPCODE_DCL_INPUT_PS_SIV:
            if (operand->systemValueName == NAME_POSITION)
                AddBuiltinInput(context, declaration, "gl_FragCoord");
            break;
        case OPCODE_DCL_OUTPUT:
            if (shader->shaderType == HULL_SHADER && r == 0)
                AddBuiltinOutput(context, declaration, GLVARTYPE_FLOAT4, 0, "gl_out[gl_InvocationID].gl_Position");
            else
                AddUserOutput(context, declaration);
            break;
        case OPCODE_DCL_OUTPUT_SIV: DeclareBuiltinOutputByName(context, declaration); break;
        default: return 0;
    }
    return 1;
}
