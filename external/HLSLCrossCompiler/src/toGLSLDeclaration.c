/* Declarations as GLSL: temporaries, constant buffers, textures, images,
 * storage and shared memory, immediate constants and stage layouts, all
 * written before main. Stage inputs and outputs are in toGLSLInputOutput.c. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#include <math.h>
#include <string.h>

/* Tells whether an opcode occurs anywhere in the shader. The range test comes first, so a negative
   or too large opcode counts as unused and does not index past opcodeUsed. */
static int Used(const Shader* shader, int opcode)
{
    return opcode >= 0 && opcode < NUM_OPCODES && shader->opcodeUsed[opcode] != 0;
}

/* Languages 1 and 4 get no unsigned register arrays: DeclareTemps and DeclareIndexableTemp leave
   out their uvec4 and uvec lines for them. */
static int IsOldLanguage(const Shader* shader) { return shader->targetLanguage == 1 || shader->targetLanguage == 4; }

/* Whether uniforms, blocks and storage blocks carry location or binding
 * prefixes. */
static int UniformPlacement(const TranslationContext* context)
{
    const Shader* shader = context->shader;
    /* The flag wins over both language and extensions, so it has to be tested first. */
    if (context->flags & GLSL_NO_EXPLICIT_LOCATIONS)
        return 0;
    /* Languages above 11 and language 3 qualify by themselves. For the others both bits of 0x6
       must be set; bits equal to 0x2 give 0x2 after the mask and fail the comparison. A NULL
       extensions pointer counts as no extensions. */
    return shader->targetLanguage > 11 || shader->targetLanguage == 3 ||
           (shader->extensions != NULL && (shader->extensions->bits & 0x6) == 0x6);
}

/* Picks the GLSL sampler type from the resource dimension, which is the row, and the reflected
   return type, which is the column. Dimension 3 with return type 4 gives row 3, column 2:
   "usampler2D". The returned string is static and must not be freed. */
static const char* GetSamplerType(TranslationContext* context, uint32_t dimension, uint32_t registerNumber)
{
    static const char* const kTypes[11][3] = {
        {"sampler2D", "sampler2D", "sampler2D"},
        {"samplerBuffer", "isamplerBuffer", "usamplerBuffer"},
        {"sampler1D", "isampler1D", "usampler1D"},
        {"sampler2D", "isampler2D", "usampler2D"},
        {"sampler2DMS", "isampler2DMS", "usampler2DMS"},
        {"sampler3D", "isampler3D", "usampler3D"},
        {"samplerCube", "isamplerCube", "usamplerCube"},
        {"sampler1DArray", "isampler1DArray", "usampler1DArray"},
        {"sampler2DArray", "isampler2DArray", "usampler2DArray"},
        {"sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray"},
        {"samplerCubeArray", "isamplerCubeArray", "usamplerCubeArray"},
    };
    const ResourceBinding* binding = NULL;
    /* Stands when reflection has no entry for the register; 1 maps to column 0, the float sampler. */
    uint32_t returnType = 1;
    if (GetResourceFromBindingPoint(GROUP_TEXTURE, registerNumber, &context->shader->info, &binding) && binding != NULL)
        returnType = binding->returnType;
    /* Return types other than 3 (signed) and 4 (unsigned) share the float column. */
    const int form = returnType == 3 ? 1 : returnType == 4 ? 2 : 0;
    /* A dimension above 10 falls back to row 0, so the table is not read out of bounds and the
       result is a plain sampler2D. */
    return kTypes[dimension <= 10 ? dimension : 0][form];
}

/* Writes one member or uniform as a tab, type, name, optional array size and semicolon. A float
   vector with 3 columns and 4 elements named v becomes "vec3 v[4];". The name is passed apart from
   the type because DeclareBufferVariable declares its element under a generated name. With unsized
   set, "[]" is added for a runtime-sized array. */
static void DeclareConstBufferShaderVariable(ByteString* text, const char* name, ShaderVarType* type, int unsized)
{
    /* Stays 1 where the declared type takes its array size from elements; the branches that clear
       it get no size suffix below. */
    int counted = 1;
    if (type->varClass == SVC_SCALAR || type->varClass == SVC_VECTOR)
    {
        const int vector = type->varClass == SVC_VECTOR;
        switch (type->varType)
        {
            case SVT_BOOL:
                if (vector)
                    bformata(text, "\tbvec%u %s", type->columns, name);
                else
                {
                    /* A scalar bool is declared as int, and the reflected type is changed to
                       match, so whoever reads this type after the declaration sees the int that
                       GLSL sees. The call therefore has a lasting effect on the shader's
                       reflection data, not just on the text. */
                    bformata(text, "\tint %s", name);
                    type->varType = SVT_INT;
                }
                break;
            case SVT_INT:
                vector ? bformata(text, "\tivec%u %s", type->columns, name) : bformata(text, "\tint %s", name);
                break;
            case SVT_FLOAT:
                vector ? bformata(text, "\tvec%u %s", type->columns, name) : bformata(text, "\tfloat %s", name);
                break;
            case SVT_UINT:
                vector ? bformata(text, "\tuvec%u %s", type->columns, name) : bformata(text, "\tuint %s", name);
                break;
            case SVT_DOUBLE:
                vector ? bformata(text, "\tdvec%u %s", type->columns, name) : bformata(text, "\tdouble %s", name);
                break;
            default: counted = 0; break;
        }
    }
    else if ((type->varClass == SVC_MATRIX_ROWS || type->varClass == SVC_MATRIX_COLUMNS) && type->varType == SVT_FLOAT)
    {
        /* GLSL names matrices columns first, so a single matrix with columns equal to 3 is written
           as mat3x4: three columns of four components. */
        if (type->elements < 2)
            bformata(text, "\tmat%ux4 %s", type->columns, name);
        else
            bformata(text, "\tmat4 %s", name);
    }
    else
    {
        /* Only refers to the structure type. PreDeclareStructType must already have written
           name_Type under this same name, or the GLSL uses an undefined type. */
        if (type->varClass == SVC_STRUCT)
            bformata(text, "\t%s_Type %s", name, name);
        counted = 0;
    }
    /* An elements value of 0 or 1 both mean a single value, so the size is written from 2 upwards. */
    if (counted && type->elements >= 2)
        bformata(text, "[%u]", type->elements);
    if (unsized)
        bcatcstr(text, "[]");
    bcatcstr(text, ";\n");
}

/* Structure types, the nested ones first, each named after its variable or
 * member. */
static void PreDeclareStructType(ByteString* text, const char* name, ShaderVarType* type)
{
    /* The recursion runs before the outer type is opened because GLSL needs a structure type
       defined before a member uses it, and a definition cannot be nested in the text being
       written. For a variable light with a structure member falloff, the output is falloff_Type
       first, then light_Type holding "falloff_Type falloff;". A NULL member list is treated as
       having no members. */
    for (uint32_t m = 0; m < type->memberCount && type->members != NULL; m++)
        if (type->members[m].varClass == SVC_STRUCT)
            PreDeclareStructType(text, type->members[m].name, &type->members[m]);
    /* Scalars, vectors and matrices need no type of their own, so callers can pass each variable
       without checking its class. */
    if (type->varClass != SVC_STRUCT)
        return;
    bformata(text, "struct %s_Type {\n", name);
    for (uint32_t m = 0; m < type->memberCount && type->members != NULL; m++)
        DeclareConstBufferShaderVariable(text, type->members[m].name, &type->members[m], 0);
    bcatcstr(text, "};\n");
}

/* Writes the buffer as a uniform block. The block has no instance name, so its members are visible
   in GLSL under their own names, without a prefix. Structure types go out before the block is
   opened, since they cannot be defined inside it. */
static void DeclareUBOConstants(TranslationContext* context, uint32_t bindPoint, ConstantBuffer* buffer,
                                ByteString* text)
{
    for (uint32_t v = 0; v < buffer->variableCount; v++)
        PreDeclareStructType(text, buffer->variables[v].name, &buffer->variables[v].type);
    if (UniformPlacement(context))
        bformata(text, "layout(binding = %u) ", bindPoint);
    /* A leading '$' is not allowed in a GLSL identifier and is skipped: "$Globals" becomes
       "uniform Globals {". */
    bformata(text, "uniform %s {\n ", buffer->name[0] == '$' ? buffer->name + 1 : buffer->name);
    for (uint32_t v = 0; v < buffer->variableCount; v++)
        DeclareConstBufferShaderVariable(text, buffer->variables[v].name, &buffer->variables[v].type, 0);
    bcatcstr(text, "};\n");
}

/* Writes the buffer without a uniform block: either as one uniform of a structure type or, for a
   '$' buffer under GLSL_GLOBALS_AS_UNIFORMS, as separate uniforms with the variables' own names. */
static void DeclareStructConstants(TranslationContext* context, uint32_t bindPoint, ConstantBuffer* buffer,
                                   Operand* operand, ByteString* text)
{
    const int loose = (context->flags & GLSL_GLOBALS_AS_UNIFORMS) && buffer->name[0] == '$';
    if (!loose)
        for (uint32_t v = 0; v < buffer->variableCount; v++)
            PreDeclareStructType(text, buffer->variables[v].name, &buffer->variables[v].type);
    if (UniformPlacement(context))
        bformata(text, "layout(location = %u) ", bindPoint);
    if (loose)
    {
        for (uint32_t v = 0; v < buffer->variableCount; v++)
        {
            bcatcstr(text, "uniform ");
            DeclareConstBufferShaderVariable(text, buffer->variables[v].name, &buffer->variables[v].type, 0);
        }
        return;
    }
    bcatcstr(text, "uniform struct ");
    /* TranslateOperand gets no string, so it writes through context->current. text is that same
       string, which is what lets the direct appends and the operand's name interleave in the right
       order. The name is written twice, first for the type and then for the instance. */
    TranslateOperand(context, operand, XLATE_DECLARATION_NAME);
    bcatcstr(text, "_Type {\n");
    for (uint32_t v = 0; v < buffer->variableCount; v++)
        DeclareConstBufferShaderVariable(text, buffer->variables[v].name, &buffer->variables[v].type, 0);
    bcatcstr(text, "} ");
    TranslateOperand(context, operand, XLATE_DECLARATION_NAME);
    bcatcstr(text, ";\n");
}

/* Chooses the form of a constant buffer. Reflected buffers become a block or a structure; a buffer
   with no reflection data is declared as a bare vec4 array of the size given in the operand. */
static void DeclareConstantBuffer(TranslationContext* context, Declaration* declaration)
{
    Operand* operand = &declaration->operands[0];
    const uint32_t bindPoint = operand->indices[0];
    ByteString* text = *context->current;
    ConstantBuffer* buffer = NULL;
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, bindPoint, &context->shader->info, &buffer);
    if (buffer != NULL)
    {
        /* A block needs GLSL_UNIFORM_BLOCKS. GLSL_GLOBALS_AS_STRUCT then takes out just the
           buffers whose name starts with '$'; those go to DeclareStructConstants, which may still
           split them into loose uniforms. */
        if ((context->flags & GLSL_UNIFORM_BLOCKS) &&
            (!(context->flags & GLSL_GLOBALS_AS_STRUCT) || buffer->name[0] != '$'))
            DeclareUBOConstants(context, bindPoint, buffer, text);
        else
            DeclareStructConstants(context, bindPoint, buffer, operand, text);
        return;
    }
    if (UniformPlacement(context))
        bformata(text, "layout(location = %u) ", bindPoint);
    /* Index 0 is the bind point and index 1 the number of vec4 registers. Bind point 2 with 8
       registers gives block ConstantBuffer2, member data[8] and instance cb2. */
    bformata(text, "layout(std140) uniform ConstantBuffer%u {\n\tvec4 data[%u];\n} cb%u;\n", bindPoint,
             operand->indices[1], bindPoint);
}

/* Declares the samplers for one texture register. A texture used with depth comparison gets a
   second uniform of the matching Shadow type, because GLSL cannot do both comparison and ordinary
   sampling through one sampler type. allowShadow is 0 for dimensions that have no Shadow type. */
static void TranslateResourceTexture(Declaration* declaration, TranslationContext* context, int allowShadow)
{
    Shader* shader = context->shader;
    ByteString* text = *context->current;
    const uint32_t r = (uint32_t)declaration->operands[0].registerNumber;
    const char* type = GetSamplerType(context, declaration->value, r);
    const int shadow = allowShadow && declaration->isShadowTexture;
    /* The count is clamped to the size of pairedSamplers, which bounds both loops below. */
    const uint32_t pairs = declaration->pairedSamplerCount < MAX_TEXTURE_SAMPLERS_PAIRS
                               ? declaration->pairedSamplerCount
                               : MAX_TEXTURE_SAMPLERS_PAIRS;

    /* In combined mode each texture and sampler pair gets its own uniform, named from both
       registers. The last argument selects the shadow name, so the two loops do not declare the
       same identifier twice. The uniforms named after the texture alone still follow below. */
    if (context->flags & GLSL_COMBINE_TEXTURE_SAMPLERS)
    {
        if (shadow)
            for (uint32_t i = 0; i < pairs; i++)
            {
                bformata(text, "uniform %sShadow ", type);
                ConcatTextureSamplerName(text, &shader->info, r, declaration->pairedSamplers[i], 1);
                bcatcstr(text, ";\n");
            }
        for (uint32_t i = 0; i < pairs; i++)
        {
            bformata(text, "uniform %s ", type);
            ConcatTextureSamplerName(text, &shader->info, r, declaration->pairedSamplers[i], 0);
            bcatcstr(text, ";\n");
        }
    }
    if (shadow)
    {
        bformata(text, "uniform %sShadow ", type);
        ResourceName(text, context, GROUP_TEXTURE, r, 1);
        bcatcstr(text, ";\n");
    }
    bformata(text, "uniform %s ", type);
    ResourceName(text, context, GROUP_TEXTURE, r, 0);
    bcatcstr(text, ";\n");
}

static void DeclareTexture(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    Operand* operand = &declaration->operands[0];
    ByteString* text = *context->current;
    const uint32_t dimension = declaration->value;
    const int32_t r = operand->registerNumber;

    /* Textures are numbered after the constant buffers, which use their bind point as location:
       with 2 constant buffers, texture register 0 gets location 2. The placement test matches
       UniformPlacement, with combined samplers excluded as well. */
    if (dimension >= 1 && dimension <= 10 &&
        !(context->flags & (GLSL_NO_EXPLICIT_LOCATIONS | GLSL_COMBINE_TEXTURE_SAMPLERS)) &&
        (shader->targetLanguage > 11 || shader->targetLanguage == 3 ||
         (shader->extensions != NULL && (shader->extensions->bits & 0x6) == 0x6)))
        bformata(text, "layout(location = %u) ", (uint32_t)r + shader->info.constantBufferCount);

    switch (dimension)
    {
        /* A buffer texture takes its name from TranslateOperand, while the other dimensions get
           theirs from ResourceName. */
        case 1:
            bformata(text, "uniform %s ", GetSamplerType(context, dimension, (uint32_t)r));
            TranslateOperand(context, operand, XLATE_DEFAULT);
            bcatcstr(text, ";\n");
            break;
        /* Multisampled and 3D textures have no Shadow sampler in GLSL, so they pass 0 even if the
           declaration is marked as a shadow texture. */
        case 4:
        case 5:
        case 9: TranslateResourceTexture(declaration, context, 0); break;
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
        case 10: TranslateResourceTexture(declaration, context, 1); break;
        default: break;
    }
    /* Records the dimension by register, so it outlasts this declaration. A register outside the
       array is still declared in the text but not recorded. */
    if (r >= 0 && r < MAX_TEXTURES)
        shader->textureDimensions[r] = dimension;
}

static void DeclareTypedView(TranslationContext* context, Declaration* declaration)
{
    /* Used as format strings, so each entry must hold exactly one %s, for the "i" or "u" prefix.
       The index is the same dimension number that GetSamplerType uses for its rows. */
    static const char* const kImageTypes[11] = {NULL,
                                                "uniform %simageBuffer ",
                                                "uniform %simage1D ",
                                                "uniform %simage2D ",
                                                "uniform %simage2DMS ",
                                                "uniform %simage3D ",
                                                "uniform %simageCube ",
                                                "uniform %simage1DArray ",
                                                "uniform %simage2DArray ",
                                                NULL,
                                                "uniform %simageCubeArray "};
    const Shader* shader = context->shader;
    ByteString* text = *context->current;
    const char* prefix = "";
    if (declaration->uavGloballyCoherent)
        bcatcstr(text, "coherent ");
    /* Access is judged for the shader as a whole, not for this view. If one view is loaded from
       and another stored to, both are declared with a format and with neither readonly nor
       writeonly. */
    if (Used(shader, OPCODE_LD_UAV_TYPED))
    {
        if (!Used(shader, OPCODE_STORE_UAV_TYPED))
            bcatcstr(text, "readonly ");
        /* GLSL requires a format qualifier on an image that is not writeonly, so the format is
           written just in this branch. Return type 4 on a 2D view in a shader without typed stores
           gives "readonly layout(rgba32ui) uniform uimage2D ". */
        switch (declaration->uavReturnType)
        {
            case 1: bcatcstr(text, "layout(rgba8) "); break;
            case 2: bcatcstr(text, "layout(rgba8_snorm) "); break;
            case 3:
                bcatcstr(text, "layout(rgba32i) ");
                prefix = "i";
                break;
            case 4:
                bcatcstr(text, "layout(rgba32ui) ");
                prefix = "u";
                break;
            case 5: bcatcstr(text, "layout(rgba32f) "); break;
            default: break;
        }
    }
    else
        bcatcstr(text, "writeonly ");
    if (declaration->value <= 10 && kImageTypes[declaration->value] != NULL)
        bformata(text, kImageTypes[declaration->value], prefix);
    TranslateOperand(context, &declaration->operands[0], XLATE_DEFAULT);
    bcatcstr(text, ";\n");
}

/* A structured storage block; kind 5 is a read-only structured resource,
 * 6 a structured read-write view. */
static void DeclareBufferVariable(TranslationContext* context, uint32_t binding, ConstantBuffer* buffer,
                                  const Operand* operand, uint32_t coherent, int kind, ByteString* text)
{
    const int32_t r = operand->registerNumber;
    if (buffer == NULL || buffer->variableCount == 0 || buffer->variables == NULL)
    {
        /* Without its reflected element the block has no type to declare. */
        context->untranslated++;
        return;
    }
    /* Read-only resources get a name built from the register, such as StructuredRes3; otherwise
       ResourceName fills the string in below. The string belongs to this function. */
    ByteString* name =
        (kind == 5 && operand->type == OPERAND_TYPE_RESOURCE) ? bformat("StructuredRes%d", r) : bfromcstr("");
    if (name == NULL)
        return;
    if (name->length == 0)
        ResourceName(name, context, GROUP_UAV, (uint32_t)r, 0);
    /* The declaration helpers take a C string, so the name is copied out and the original released
       at once. From here nameText is the one allocation to free, and a return added below must
       release it. */
    char* nameText = bstr2cstr(name, '\0');
    bdestroy(name);
    if (nameText == NULL)
        return;
    /* The first reflected variable describes one element of the buffer; its type is what the block
       repeats. */
    ShaderVarType* element = &buffer->variables[0].type;
    PreDeclareStructType(text, nameText, element);
    if (UniformPlacement(context))
        bformata(text, "layout(binding = %u) ", binding);
    if (coherent & 0x10000)
        bcatcstr(text, "coherent ");
    if (kind == 5)
        bcatcstr(text, "readonly ");
    bformata(text, "buffer Block%d {\n", r);
    /* The trailing "[]" makes the length depend on the buffer bound at run time. GLSL allows that
       for the last member of a storage block, and here it is the sole member. */
    DeclareConstBufferShaderVariable(text, nameText, element, 1);
    bcatcstr(text, "};\n");
    bcstrfree(nameText);
}

/* Declares structured group-shared memory as an array of structures made of uints, then records a
   matching type for the register. A stride of 16 bytes and a count of 64 give "uint value[4];"
   inside the structure and "[64]" after the name. */
static void DeclareSharedMemory(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    ByteString* text = *context->current;
    const int32_t r = declaration->operands[0].registerNumber;
    bcatcstr(text, "shared struct {\n");
    bformata(text, "uint value[%u];\n", declaration->tgsmStride / 4);
    bcatcstr(text, "} ");
    TranslateOperand(context, &declaration->operands[0], XLATE_DEFAULT);
    bformata(text, "[%u];\n", declaration->tgsmCount);
    if (r < 0 || r >= MAX_GROUPSHARED)
        return;
    /* No reflection data is read here, so the type is built by hand: one row as wide as the stride
       in 4-byte units, with the count as elements. Clearing it first leaves the fields not set
       below at zero, including the member list. */
    ShaderVarType* element = &shader->tgsmVariables[r];
    memset(element, 0, sizeof(*element));
    strcpy(element->name, "$Element");
    element->columns = declaration->tgsmStride / 4;
    element->elements = declaration->tgsmCount;
}

/* Writes the shader's embedded constant table and two index macros, one for integer and one for
   float reads. The integer array is written for each language and holds the exact bits; the float
   macro either reinterprets that array or reads a separate vec4 copy. */
static void DeclareImmediateConstantBuffer(TranslationContext* context, Declaration* declaration)
{
    const Shader* shader = context->shader;
    ByteString* text = *context->current;
    const uint32_t n = declaration->operandCount <= MAX_IMMEDIATE_CONST_BUFFER_VEC4_SIZE
                           ? declaration->operandCount
                           : MAX_IMMEDIATE_CONST_BUFFER_VEC4_SIZE;
    const int32_t language = shader->targetLanguage;
    bcatcstr(text, "#define immediateConstBufferI(idx) immediateConstBufferInt[idx]\n");
    /* These languages convert with intBitsToFloat, so one array serves both macros. The rest need
       the float copy below. */
    if (language == 2 || language == 3 || language > 7)
        bcatcstr(text, "#define immediateConstBufferF(idx) intBitsToFloat(immediateConstBufferInt[idx])\n");
    else
    {
        bcatcstr(text, "#define immediateConstBufferF(idx) immediateConstBuffer[idx]\n");
        if (n >= 3)
            bcatcstr(text, "uniform ");
        bformata(text, "vec4 immediateConstBuffer[%u] = vec4[%u] (\n", n, n);
        for (uint32_t i = 0; i < n; i++)
        {
            float values[4];
            for (int c = 0; c < 4; c++)
            {
                /* Copies the bits instead of converting the number: 0x3f800000 becomes 1.0 here
                   and 1065353216 in the integer array. */
                memcpy(&values[c], &declaration->immediateConstantBuffer[i][c], sizeof(float));
                /* printf would write "nan" or "inf", which are not GLSL literals and would break
                   the shader. The integer array keeps the original bits. */
                if (isnan(values[c]) || isinf(values[c]))
                    values[c] = 0.0f;
            }
            bformata(text, i + 1 < n ? "\tvec4(%f, %f, %f, %f), \n" : "\tvec4(%f, %f, %f, %f)\n", values[0], values[1],
                     values[2], values[3]);
        }
        bcatcstr(text, ");\n");
    }
    if (n >= 3)
        bcatcstr(text, "uniform ");
    /* Written in both cases, since the integer macro refers to it whichever form the float macro
       took. */
    bformata(text, "ivec4 immediateConstBufferInt[%u] = ivec4[%u] (\n", n, n);
    for (uint32_t i = 0; i < n; i++)
    {
        const uint32_t* entry = declaration->immediateConstantBuffer[i];
        bformata(text, i + 1 < n ? "\tivec4(%d, %d, %d, %d), \n" : "\tivec4(%d, %d, %d, %d)\n", (int32_t)entry[0],
                 (int32_t)entry[1], (int32_t)entry[2], (int32_t)entry[3]);
    }
    bcatcstr(text, ");\n");
}

/* Adds a float constant to ImmConstArray, so that it can be reached by a computed index as well as
   by name. The assignment is placed in mainPrologue rather than among the declarations. */
static void AddToDx9ImmConstIndexableArray(TranslationContext* context, Operand* operand)
{
    Shader* shader = context->shader;
    const int32_t r = operand->registerNumber;
    if (r < 0 || r >= MAX_DX9_IMMCONST)
        return;
    ByteString** previous = context->current;
    /* TranslateOperand writes to context->current, so that is pointed at the prologue for the
       moment. It must be put back before returning, because the caller goes on writing its own
       declaration. */
    context->current = &context->mainPrologue;
    context->indent++;
    AddIndentation(context);
    /* Maps the register to its slot. Slots are handed out in order of definition: if the first
       constant defined is register 5, dx9ImmConstIndex[5] is 0 and the line starts with
       "ImmConstArray[0] = ". The count goes up only after it has been used in the text. */
    shader->dx9ImmConstIndex[r] = shader->dx9ImmConstCount;
    bformata(context->mainPrologue, "ImmConstArray[%u] = ", shader->dx9ImmConstCount);
    TranslateOperand(context, operand, XLATE_DEFAULT);
    bcatcstr(context->mainPrologue, ";\n");
    context->indent--;
    shader->dx9ImmConstCount++;
    context->current = previous;
}

/* Operand 0 is the register being defined and operand 1 its value. Integer and float definitions
   become named constants; other register types write nothing. */
static void DeclareDX9Constant(TranslationContext* context, Declaration* declaration)
{
    ByteString* text = *context->current;
    Operand* reg = &declaration->operands[0];
    if (reg->type == OPERAND_DX9_INT_DEF)
    {
        bformata(text, "const ivec4 IntImmConst%d = ", reg->registerNumber);
        TranslateOperand(context, &declaration->operands[1], XLATE_INT);
        bcatcstr(text, ";\n");
    }
    else if (reg->type == OPERAND_DX9_FLOAT_DEF)
    {
        bformata(text, "const vec4 ImmConst%d = ", reg->registerNumber);
        /* Called in the middle of the statement, which works because the helper writes to the
           prologue and restores context->current before the value is translated. */
        AddToDx9ImmConstIndexableArray(context, reg);
        TranslateOperand(context, &declaration->operands[1], XLATE_BITCAST_FLOAT);
        bcatcstr(text, ";\n");
    }
}

/* Declares the temporary registers once per type, under parallel names. These are separate
   variables in GLSL, so a value written to Temp[0] does not appear in Temp_int[0]. A count of 0
   writes nothing, as GLSL has no zero-sized arrays. */
static void DeclareTemps(TranslationContext* context, uint32_t count)
{
    ByteString* text = *context->current;
    if (count == 0)
        return;
    bformata(text, "vec4 Temp[%u];\n", count);
    bformata(text, "ivec4 Temp_int[%u];\n", count);
    if (!IsOldLanguage(context->shader))
        bformata(text, "uvec4 Temp_uint[%u];\n", count);
    /* usesDoubles can be set by the global flags declaration in TranslateDeclaration, so that one
       has to be handled before the temporaries for this array to appear. */
    if (context->shader->usesDoubles)
        bformata(text, "dvec4 Temp_double[%u];\n", count);
}

/* The same set of parallel types as DeclareTemps, but for one indexable register with its own
   component count: 3 components, register 1 and size 8 give "vec3 TempArray1[8];". */
static void DeclareIndexableTemp(TranslationContext* context, const Declaration* d)
{
    ByteString* text = *context->current;
    const uint32_t c = d->indexableTempComponents, r = d->indexableTempRegister, n = d->indexableTempSize;
    bformata(text, "vec%u TempArray%u[%u];\n", c, r, n);
    bformata(text, "ivec%u TempArray%u_int[%u];\n", c, r, n);
    if (!IsOldLanguage(context->shader))
        bformata(text, "uvec%u TempArray%u_uint[%u];\n", c, r, n);
    if (context->shader->usesDoubles)
        bformata(text, "dvec%u TempArray%u_double[%u];\n", c, r, n);
}

static void DeclareInterface(TranslationContext* context, const Declaration* declaration)
{
    const ShaderVar* variable = NULL;
    if (!GetInterfaceVarFromOffset(declaration->value, &context->shader->info, &variable) || variable == NULL)
    {
        /* Without its name the calls through it cannot be written. */
        context->untranslated++;
        return;
    }
    const uint32_t arraySize =
        declaration->value < MAX_INTERFACES ? context->shader->interfaces[declaration->value].arraySize : 0;
    /* The product is left for the GLSL compiler to work out: a value3 of 2 and an arraySize of 3
       give "name[2*3]". */
    bformata(*context->current, "subroutine uniform SubroutineType %s[%u*%u];\n", variable->name, declaration->value3,
             arraySize);
}

/* Writes one declaration to the current string. Some opcodes write no text and just store state in
   the shader, and some do both, so declarations must be passed in their original order. Opcodes
   without a case are skipped silently. */
void TranslateDeclaration(TranslationContext* context, Declaration* declaration)
{
    Shader* shader = context->shader;
    ByteString* text = *context->current;
    Operand* operand = &declaration->operands[0];
    /* Stage inputs and outputs get the first chance; a nonzero result means the declaration is
       finished, and the switch must not handle it again. */
    if (TranslateInputOutputDeclaration(context, declaration))
        return;
    switch (declaration->opcode)
    {
        case OPCODE_DCL_TEMPS: DeclareTemps(context, declaration->value); break;
        case OPCODE_DCL_INDEXABLE_TEMP: DeclareIndexableTemp(context, declaration); break;
        case OPCODE_DCL_GLOBAL_FLAGS:
            if (declaration->value & 0x2000)
                bcatcstr(text, "layout(early_fragment_tests) in;\n");
            if (declaration->value & 0x1000)
            {
                bcatcstr(text, "#extension GL_ARB_gpu_shader_fp64 : enable\n");
                shader->usesDoubles = 1;
            }
            break;
        case OPCODE_DCL_CONSTANT_BUFFER: DeclareConstantBuffer(context, declaration); break;
        case OPCODE_DCL_RESOURCE: DeclareTexture(context, declaration); break;
        case OPCODE_DCL_GS_OUTPUT_PRIMITIVE_TOPOLOGY:
            switch (declaration->value)
            {
                /* GLSL geometry shaders can emit just points, line strips and triangle strips, so
                   list, strip and adjacency topologies fold into the matching strip. */
                case 1: bcatcstr(text, "layout(points) out;\n"); break;
                case 2:
                case 3:
                case 10:
                case 11: bcatcstr(text, "layout(line_strip) out;\n"); break;
                case 4:
                case 5:
                case 12:
                case 13: bcatcstr(text, "layout(triangle_strip) out;\n"); break;
                default: break;
            }
            break;
        case OPCODE_DCL_GS_INPUT_PRIMITIVE:
            switch (declaration->value)
            {
                case 1: bcatcstr(text, "layout(points) in;\n"); break;
                case 2: bcatcstr(text, "layout(lines) in;\n"); break;
                case 3: bcatcstr(text, "layout(triangles) in;\n"); break;
                case 6: bcatcstr(text, "layout(lines_adjacency) in;\n"); break;
                case 7: bcatcstr(text, "layout(triangles_adjacency) in;\n"); break;
                default: break;
            }
            break;
        case OPCODE_DCL_MAX_OUTPUT_VERTEX_COUNT:
            bformata(text, "layout(max_vertices = %u) out;\n", declaration->value);
            break;
        case OPCODE_DCL_GS_INSTANCE_COUNT: bformata(text, "layout(invocations = %u) in;\n", declaration->value); break;
        case OPCODE_DCL_STREAM:
            /* Kept as state as well as written, so it stays in force until the next stream
               declaration replaces it. */
            shader->currentStream = (uint32_t)operand->registerNumber;
            bformata(text, "layout(stream = %d) out;\n", operand->registerNumber);
            break;
        case OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT:
            /* The vertices layout is valid only in a tessellation control shader, the GLSL
               counterpart of the hull shader. */
            if (shader->shaderType == HULL_SHADER)
                bformata(text, "layout(vertices=%u) out;\n", declaration->value);
            break;
        case OPCODE_DCL_TESS_DOMAIN:
            if (shader->shaderType != DOMAIN_SHADER)
                break;
            if (declaration->value == 1)
                bcatcstr(text, "layout(isolines) in;\n");
            else if (declaration->value == 2)
                bcatcstr(text, "layout(triangles) in;\n");
            else if (declaration->value == 3)
                bcatcstr(text, "layout(quads) in;\n");
            break;
        case OPCODE_DCL_TESS_PARTITIONING:
            /* GLSL states the partitioning and the output primitive in the evaluation shader, not
               in the control shader, so both are stored here and no text is written. */
            if (shader->shaderType == HULL_SHADER)
                shader->tessPartitioning = declaration->value;
            break;
        case OPCODE_DCL_TESS_OUTPUT_PRIMITIVE:
            if (shader->shaderType == HULL_SHADER)
                shader->tessOutputPrimitive = declaration->value;
            break;
        case OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT:
            /* value is the phase number and value2 its instance count: 0 and 4 give "const int
               HullPhase0InstanceCount = 4;". */
            bformata(text, "const int HullPhase%uInstanceCount = %u;\n", declaration->value, declaration->value2);
            break;
        case OPCODE_DCL_THREAD_GROUP:
            bformata(text, "layout(local_size_x = %u, local_size_y = %u, local_size_z = %u) in;\n", declaration->value,
                     declaration->value2, declaration->value3);
            break;
        case OPCODE_DCL_INTERFACE: DeclareInterface(context, declaration); break;
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED: DeclareTypedView(context, declaration); break;
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_RAW:
            bformata(text, "buffer Block%d {\n\tuint ", operand->registerNumber);
            ResourceName(text, context, GROUP_UAV, (uint32_t)operand->registerNumber, 0);
            bcatcstr(text, "[];\n};\n");
            break;
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED:
        {
            if (declaration->uavHasCounter)
            {
                bcatcstr(text, "layout (binding = 1) uniform atomic_uint ");
                ResourceName(text, context, GROUP_UAV, (uint32_t)operand->registerNumber, 0);
                bcatcstr(text, "_counter; \n");
            }
            ConstantBuffer* buffer = NULL;
            /* Read-write views are looked up in the UAV group and structured resources in the
               texture group, because equal register numbers in the two groups mean different
               buffers. buffer starts as NULL so that DeclareBufferVariable can recognise a failed
               lookup. */
            GetConstantBufferFromBindingPoint(GROUP_UAV, operand->indices[0], &shader->info, &buffer);
            DeclareBufferVariable(context, operand->indices[0], buffer, operand, declaration->uavGloballyCoherent, 6,
                                  text);
            break;
        }
        case OPCODE_DCL_RESOURCE_RAW:
            bformata(text, "buffer Block%d {\n\tuint RawRes%d[];\n};\n", operand->registerNumber,
                     operand->registerNumber);
            break;
        case OPCODE_DCL_RESOURCE_STRUCTURED:
        {
            ConstantBuffer* buffer = NULL;
            GetConstantBufferFromBindingPoint(GROUP_TEXTURE, (uint32_t)operand->registerNumber, &shader->info, &buffer);
            DeclareBufferVariable(context, (uint32_t)operand->registerNumber, buffer, operand, 0, 5, text);
            break;
        }
        case OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED: DeclareSharedMemory(context, declaration); break;
        case OPCODE_CUSTOMDATA: DeclareImmediateConstantBuffer(context, declaration); break;
        case OPCODE_DX9_DEF: DeclareDX9Constant(context, declaration); break;
        default: break;
    }
}
