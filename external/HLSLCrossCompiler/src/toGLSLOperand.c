/* Operands as GLSL text. An operand is written as: the source modifier, any
 * conversion that makes its type and width fit the expression, the register
 * name with its index, and the component selection, which goes inside a
 * widening constructor and after a bit conversion. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#include <string.h>

/* The position in this string is the component number, 0 for x up to 3 for w. Code that indexes it
   first masks the number with 3 or loops below 4, so the terminating zero is not picked. The order
   also matters because a prefix of the string is copied as a selection. */
static const char ComponentLetters[] = "xyzw";

/* Booleans share the signed integer flag. Any other type, float and double included, gives 0,
   which TypeFlagsToSVTType reads back as SVT_FLOAT, so a round trip turns bool into int and double
   into float. */
uint32_t SVTTypeToFlag(uint32_t type)
{
    if (type == SVT_BOOL || type == SVT_INT)
        return XLATE_INT;
    if (type == SVT_UINT)
        return XLATE_UINT;
    return 0;
}

/* The signed flags are tested first, so a request carrying both signed and unsigned bits is
   treated as signed. Plain and bitcast flags give the same type here; whether a bit conversion or
   a constructor is written is settled later, in OpenConversion. */
uint32_t TypeFlagsToSVTType(uint32_t flags)
{
    if (flags & (XLATE_INT | XLATE_BITCAST_INT))
        return SVT_INT;
    if (flags & (XLATE_UINT | XLATE_BITCAST_UINT))
        return SVT_UINT;
    return SVT_FLOAT;
}

/* Both failure cases return text instead of NULL, so callers can format the result without a check
   and the message ends up in the generated GLSL. SVT_BOOL and SVT_DOUBLE have no table and take
   the first of these paths. */
const char* GetConstructorForType(uint32_t type, int count)
{
    static const char* const FloatNames[] = {"float", "vec2", "vec3", "vec4"};
    static const char* const IntNames[] = {"int", "ivec2", "ivec3", "ivec4"};
    static const char* const UintNames[] = {"uint", "uvec2", "uvec3", "uvec4"};
    const char* const* names;
    if (type == SVT_FLOAT)
        names = FloatNames;
    else if (type == SVT_INT)
        names = IntNames;
    else if (type == SVT_UINT)
        names = UintNames;
    else
        return "ERROR UNSUPPORTED TYPE";
    /* The count must be checked before it becomes an index. SVT_INT with a count of 3 reads entry
       2, "ivec3". */
    if (count < 1 || count > 4)
        return "ERROR TOO MANY COMPONENTS IN VECTOR";
    return names[count - 1];
}

const char* GetConstructorForTypeFlag(uint32_t flags, int count)
{
    return GetConstructorForType(TypeFlagsToSVTType(flags), count);
}

/* The table is indexed by the numeric shader type, so its order has to follow those values. A type
   outside 0 to 5 gets the vertex suffix. */
static const char* StageSuffix(int32_t shaderType)
{
    static const char* const Suffixes[] = {"PS", "VS", "GS", "HS", "DS", "CS"};
    return shaderType >= 0 && shaderType <= 5 ? Suffixes[shaderType] : "VS";
}

/* Bits above the fourth are ignored: 0xB gives 3, and so does 0xFB. */
static uint32_t CountBits(uint32_t mask)
{
    uint32_t count = 0;
    for (int i = 0; i < 4; i++)
        count += (mask >> i) & 1;
    return count;
}

/* Mask components that lie below the operand's component count. */
static uint32_t CountBelow(uint32_t mask, int32_t componentCount)
{
    uint32_t count = 0;
    /* Both limits are needed, since a mask can name components that the operand lacks. Mask 0xE
       with a component count of 2 keeps bit 1 alone and gives 1; a count of zero or less gives 0. */
    for (int i = 0; i < 4 && i < componentCount; i++)
        count += (mask >> i) & 1;
    return count;
}

/* An identity swizzle changes nothing, so callers treat it as no selection at all and write no
   text for it. */
static int IsIdentitySwizzle(const Operand* operand)
{
    return operand->swizzle[0] == 0 && operand->swizzle[1] == 1 && operand->swizzle[2] == 2 && operand->swizzle[3] == 3;
}

/* TranslateVariableNameWithMask takes its constructor width from this number, so the result has to
   agree with the text that the name and selection writers produce for the same operand and mask. */
uint32_t GetNumSwizzleElementsWithMask(const Operand* operand, uint32_t componentMask)
{
    int32_t componentCount = operand->componentCount;
    switch (operand->type)
    {
        case OPERAND_TYPE_IMMEDIATE32:
        case OPERAND_TYPE_IMMEDIATE64:
        case OPERAND_TYPE_OUTPUT_DEPTH:
        case OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL:
        case OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL: return CountBelow(componentMask, componentCount);
        /* The flattened index is a scalar, whatever the operand's selection fields say. */
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED: return 1;
        /* The GLSL built-ins for these are three-component vectors, so the operand's own count is
           replaced by 3 before the shared counting below. With no selection and a full mask the
           result is 3. */
        case OPERAND_TYPE_INPUT_THREAD_ID:
        case OPERAND_TYPE_INPUT_THREAD_GROUP_ID:
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP: componentCount = 3; break;
        default: break;
    }

    uint32_t count = 0;
    if (!operand->selectionEnabled)
        count = CountBelow(componentMask, componentCount);
    else if (componentCount == 1)
        count = componentMask & 1;
    else if (componentCount >= 3)
    {
        switch (operand->selectionMode)
        {
            /* This asks whether the selected component lies in the mask, giving 0 or 1. Selecting
               z (2) under mask 0x1 gives 0 here, and the fallback at the end turns that into 1. */
            case OPERAND_4_COMPONENT_SELECT_1_MODE: count = (componentMask >> (operand->swizzle[0] & 3)) & 1; break;
            case OPERAND_4_COMPONENT_SWIZZLE_MODE:
                count =
                    IsIdentitySwizzle(operand) ? CountBelow(componentMask, componentCount) : CountBits(componentMask);
                break;
            /* An empty component mask stands for all four components. Otherwise the two masks are
               intersected: 0x3 with 0x6 leaves 0x2, which counts as 1. */
            default: count = CountBits((operand->componentMask ? operand->componentMask : 0xF) & componentMask); break;
        }
    }
    /* Operands that matched no branch, such as a two-component one with selection enabled, arrive
       here with 0, as do masks that did not overlap. They are counted as if unselected, so two
       components under mask 0xF give 2. */
    if (count == 0)
        count = CountBelow(componentMask, componentCount);
    return count;
}

uint32_t GetNumSwizzleElements(const Operand* operand)
{
    return GetNumSwizzleElementsWithMask(operand, OPERAND_4_COMPONENT_MASK_ALL);
}

/* Swizzles, single selections and an empty mask are all reported as a full write, so a caller does
   not receive an empty mask. */
uint32_t GetOperandWriteMask(const Operand* operand)
{
    if (operand->selectionMode == OPERAND_4_COMPONENT_MASK_MODE && operand->componentMask != 0)
        return operand->componentMask;
    return OPERAND_4_COMPONENT_MASK_ALL;
}

/* The result is the position of the highest masked component plus one, not a count: a mask holding
   z alone gives 3, where GetNumSwizzleElements gives 1. Operands that do not have four components,
   swizzles, empty masks and masks that include w all give 4. */
uint32_t GetMaxComponentFromComponentMask(const Operand* operand)
{
    if (operand->componentCount != 4)
        return 4;
    if (operand->selectionMode == OPERAND_4_COMPONENT_SELECT_1_MODE)
        return 1;
    const uint32_t mask = operand->componentMask;
    if (operand->selectionMode == OPERAND_4_COMPONENT_MASK_MODE && mask != 0 && !(mask & OPERAND_4_COMPONENT_MASK_W))
    {
        if (mask & OPERAND_4_COMPONENT_MASK_Z)
            return 3;
        if (mask & OPERAND_4_COMPONENT_MASK_Y)
            return 2;
        return 1;
    }
    return 4;
}

int IsSwizzleReplicated(const Operand* operand)
{
    if (operand->componentCount != 4 || operand->selectionMode != OPERAND_4_COMPONENT_SWIZZLE_MODE)
        return 0;
    /* The packed form uses two bits per component, so a replicated swizzle repeats one pair four
       times: 0x55 is 01 01 01 01, or yyyy. The function depends on rawSwizzle, while the other
       swizzle functions read the unpacked array. */
    const uint32_t raw = operand->rawSwizzle;
    return raw == 0x00 || raw == 0x55 || raw == 0xAA || raw == 0xFF;
}

/* A result of -1 means that no selection narrows the operand, which callers must keep apart from
   0, an explicit x. Mask 0x6 gives 1, its lowest set component. */
int GetFirstOperandSwizzle(TranslationContext* context, const Operand* operand)
{
    (void)context;
    if (!operand->selectionEnabled || operand->componentCount < 4)
        return -1;
    switch (operand->selectionMode)
    {
        case OPERAND_4_COMPONENT_SELECT_1_MODE: return (int)operand->swizzle[0];
        case OPERAND_4_COMPONENT_SWIZZLE_MODE: return IsIdentitySwizzle(operand) ? -1 : (int)operand->swizzle[0];
        default:
        {
            const uint32_t mask = operand->componentMask;
            /* An empty mask and a full one both leave the register whole, so neither has a first
               component to report. */
            if (mask == 0 || mask == 0xF)
                return -1;
            for (int i = 0; i < 4; i++)
                if (mask & (1u << i))
                    return i;
            return -1;
        }
    }
}

/* The components an operand selects, as a mask. */
static uint32_t SelectedComponents(const Operand* operand)
{
    if (!operand->selectionEnabled || operand->componentCount != 4)
        return 0;
    switch (operand->selectionMode)
    {
        case OPERAND_4_COMPONENT_MASK_MODE: return operand->componentMask;
        case OPERAND_4_COMPONENT_SELECT_1_MODE: return 1u << (operand->swizzle[0] & 3);
        case OPERAND_4_COMPONENT_SWIZZLE_MODE:
        {
            /* Zero is returned here, not 0xF, so an identity swizzle counts as having no
               selection. */
            if (IsIdentitySwizzle(operand))
                return 0;
            uint32_t mask = 0;
            /* Repeated components collapse into one bit: xxyy becomes 0x3. */
            for (int i = 0; i < 4; i++)
                mask |= 1u << (operand->swizzle[i] & 3);
            return mask;
        }
        default: return 0;
    }
}

/* The result is the mask of components that both operands explicitly select: mask xy (0x3) against
   swizzle yyyy (0x2) gives 0x2. Zero does not prove that the operands are disjoint, because an
   unselected or identity-swizzled operand contributes 0 even though it covers the whole register. */
uint32_t CompareOperandSwizzles(const Operand* a, const Operand* b)
{
    return SelectedComponents(a) & SelectedComponents(b);
}

void AddSwizzleUsingElementCount(TranslationContext* context, uint32_t count)
{
    /* Zero components would leave a bare dot, and four or more mean the whole vector, so both
       write nothing. A count of 2 writes ".xy". */
    if (count == 0 || count >= 4)
        return;
    bconchar(*context->current, '.');
    bcatblk(*context->current, ComponentLetters, (int)count);
}

/* The text is appended directly behind whatever the current string ends with, so the name must
   already be there. The meaning of componentMask depends on the mode: it picks destination slots
   of a swizzle, intersects with a component mask, and has no effect on a single selection. */
void TranslateOperandSwizzleWithMask(TranslationContext* context, const Operand* operand, uint32_t componentMask)
{
    ByteString* glsl = *context->current;
    if (!operand->selectionEnabled || operand->componentCount != 4)
        return;
    switch (operand->selectionMode)
    {
        case OPERAND_4_COMPONENT_SELECT_1_MODE:
            bconchar(glsl, '.');
            bconchar(glsl, ComponentLetters[operand->swizzle[0] & 3]);
            return;
        case OPERAND_4_COMPONENT_SWIZZLE_MODE:
            if (componentMask == OPERAND_4_COMPONENT_MASK_ALL)
            {
                if (IsIdentitySwizzle(operand))
                    return;
                bconchar(glsl, '.');
                for (int i = 0; i < 4; i++)
                    bconchar(glsl, ComponentLetters[operand->swizzle[i] & 3]);
                return;
            }
            /* Without this test an empty mask would leave a dot with no letters after it, which is
               not valid GLSL. */
            if ((componentMask & OPERAND_4_COMPONENT_MASK_ALL) == 0)
                return;
            bconchar(glsl, '.');
            /* The mask chooses slots and the swizzle says what each slot reads. Swizzle wzyx under
               mask 0x5 takes slots 0 and 2 and writes ".wy". */
            for (int i = 0; i < 4; i++)
                if (componentMask & (1u << i))
                    bconchar(glsl, ComponentLetters[operand->swizzle[i] & 3]);
            return;
        case OPERAND_4_COMPONENT_MASK_MODE:
        {
            /* Here each letter is the component's own position. Operand mask 0x7 under component
               mask 0x3 writes ".xy". An empty intersection and a full one both write nothing. */
            const uint32_t mask = (operand->componentMask ? operand->componentMask : 0xF) & componentMask & 0xF;
            if (mask == 0 || mask == 0xF)
                return;
            bconchar(glsl, '.');
            for (int i = 0; i < 4; i++)
                if (mask & (1u << i))
                    bconchar(glsl, ComponentLetters[i]);
            return;
        }
        default: return;
    }
}

void TranslateOperandSwizzle(TranslationContext* context, const Operand* operand)
{
    TranslateOperandSwizzleWithMask(context, operand, OPERAND_4_COMPONENT_MASK_ALL);
}

/* The first index is written bare ("gl_in" arrays aside) except in geometry
 * shaders, where it indexes the vertex. */
static int IndexTakesBrackets(const TranslationContext* context, int index)
{
    return index > 0 || context->shader->shaderType == GEOMETRY_SHADER;
}

/* Relative indices are operands themselves and go back through TranslateOperand, requested as
   integers. That call appends to the same string, so the bracket has to be written before it and
   the offset after it. An unlisted representation writes nothing. */
void TranslateOperandIndex(TranslationContext* context, const Operand* operand, int index)
{
    ByteString* glsl = *context->current;
    Operand* relative = operand->relativeIndex[index];
    switch (operand->indexRepresentation[index])
    {
        case OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE:
            bcatcstr(glsl, "[");
            if (relative != NULL)
                TranslateOperand(context, relative, XLATE_INT);
            bformata(glsl, " + %d]", (int)operand->indices[index]);
            break;
        case OPERAND_INDEX_RELATIVE:
            bcatcstr(glsl, "[");
            if (relative != NULL)
                TranslateOperand(context, relative, XLATE_INT);
            bcatcstr(glsl, "]");
            break;
        case OPERAND_INDEX_IMMEDIATE32:
            /* Outside geometry shaders index 0 is joined straight onto the preceding name, so 3
               continues the name as a digit; index 1, or any index in a geometry shader, becomes
               "[3]". */
            bformata(glsl, IndexTakesBrackets(context, index) ? "[%d]" : "%d", (int)operand->indices[index]);
            break;
        default: break;
    }
}

/* This is the scaled form of TranslateOperandIndex, for data where one index step covers several
   elements. An immediate index 2 with multiply 4 and add 1 gives "[2*4+1]" when it takes brackets. */
void TranslateOperandIndexMAD(TranslationContext* context, const Operand* operand, int index, uint32_t multiply,
                              uint32_t add)
{
    ByteString* glsl = *context->current;
    Operand* relative = operand->relativeIndex[index];
    switch (operand->indexRepresentation[index])
    {
        case OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE:
            bcatcstr(glsl, "[(int(");
            if (relative != NULL)
                TranslateOperand(context, relative, XLATE_INT);
            /* The inner parentheses make the constant offset scale together with the register:
               "[(int(R) + 2)*4+1]". Without them the factor would apply to the 2 alone. */
            bformata(glsl, ") + %d)*%d+%d]", (int)operand->indices[index], (int)multiply, (int)add);
            break;
        case OPERAND_INDEX_RELATIVE:
            bcatcstr(glsl, "[int(");
            if (relative != NULL)
                TranslateOperand(context, relative, XLATE_INT);
            bformata(glsl, ")*%d+%d]", (int)multiply, (int)add);
            break;
        case OPERAND_INDEX_IMMEDIATE32:
            bformata(glsl, IndexTakesBrackets(context, index) ? "[%d*%d+%d]" : "%d*%d+%d", (int)operand->indices[index],
                     (int)multiply, (int)add);
            break;
        default: break;
    }
}

static uint32_t ComponentTypeToDataType(uint32_t componentType)
{
    if (componentType == INOUT_COMPONENT_UINT32)
        return SVT_UINT;
    if (componentType == INOUT_COMPONENT_SINT32)
        return SVT_INT;
    return SVT_FLOAT;
}

/* The declared type is used just for a fixed, non-array variable. A missing buffer, a relative
   index, a register that no variable covers or an array element reports float, and the caller's
   conversion is chosen from that. */
static uint32_t ConstantBufferDataType(TranslationContext* context, const Operand* operand)
{
    ConstantBuffer* buffer = NULL;
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, operand->indices[0], &context->shader->info, &buffer);
    if (buffer == NULL || operand->relativeIndex[0] != NULL || operand->relativeIndex[1] != NULL)
        return SVT_FLOAT;
    const ShaderVarType* type = NULL;
    int32_t arrayIndex = -1, rebase = 0;
    /* The index keeps its initial -1 unless the lookup finds an array element, so -1 serves as
       "not an array". */
    if (GetShaderVarFromOffset(operand->indices[1], operand->swizzle, buffer, &type, &arrayIndex, &rebase) &&
        arrayIndex == -1)
        return type->varType;
    return SVT_FLOAT;
}

/* The answer decides two things that must agree: which conversion TranslateVariableNameWithMask
   opens and, for temporaries, which typed array WriteRegisterName names. */
uint32_t GetOperandDataTypeEx(TranslationContext* context, const Operand* operand, uint32_t requestedType)
{
    const ShaderInfo* info = &context->shader->info;
    const Signature* element = NULL;
    switch (operand->type)
    {
        case OPERAND_TYPE_TEMP:
            if (operand->selectionMode == OPERAND_4_COMPONENT_MASK_MODE)
            {
                /* Each component of a temporary has its own type, and the lowest masked one speaks
                   for the whole operand. Mask 0x6 therefore reads the type of y; an empty mask
                   falls back to x. */
                for (int i = 0; i < 4; i++)
                    if (operand->componentMask & (1u << i))
                        return operand->componentDataTypes[i];
                return operand->componentDataTypes[0];
            }
            if (operand->selectionMode == OPERAND_4_COMPONENT_SWIZZLE_MODE && IsIdentitySwizzle(operand))
                return operand->componentDataTypes[0];
            return operand->componentDataTypes[operand->swizzle[0] & 3];
        /* A literal has no type of its own, so it takes the requested one. The types then match,
           no conversion is opened, and the bits are printed directly in the right form. */
        case OPERAND_TYPE_IMMEDIATE32: return requestedType;
        case OPERAND_TYPE_INPUT:
            /* The operand's own system value is tested before the signature, so a primitive ID is
               an integer even if no signature element matches its register. */
            if (operand->systemValueName == NAME_PRIMITIVE_ID)
                return SVT_INT;
            if (!GetInputSignatureFromRegister((uint32_t)operand->registerNumber, info, &element))
                return SVT_FLOAT;
            return element->systemValueType == NAME_PRIMITIVE_ID ? SVT_INT
                                                                 : ComponentTypeToDataType(element->componentType);
        case OPERAND_TYPE_OUTPUT:
            if (!GetOutputSignatureFromRegister(context->phase, (uint32_t)operand->registerNumber,
                                                GetOperandWriteMask(operand), 0, info, &element))
                return SVT_FLOAT;
            return ComponentTypeToDataType(element->componentType);
        case OPERAND_TYPE_CONSTANT_BUFFER: return ConstantBufferDataType(context, operand);
        case OPERAND_TYPE_OUTPUT_COVERAGE_MASK:
        case OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID:
        case OPERAND_DX9_ADDRESS:
        case OPERAND_DX9_LOOP_COUNTER: return SVT_INT;
        /* These are unsigned in the GLSL text as well. For the geometry instance,
           WriteRegisterName wraps the signed gl_InvocationID in uint() to keep the two in step. */
        case OPERAND_TYPE_INPUT_THREAD_ID:
        case OPERAND_TYPE_INPUT_THREAD_GROUP_ID:
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP:
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED:
        case OPERAND_TYPE_INPUT_GS_INSTANCE_ID: return SVT_UINT;
        default: return SVT_FLOAT;
    }
}

/* The float passed here matters for 32-bit immediates alone, which report whatever type is
   requested; the other operand types ignore it. */
uint32_t GetOperandDataType(TranslationContext* context, const Operand* operand)
{
    return GetOperandDataTypeEx(context, operand, SVT_FLOAT);
}

/* The value is a raw 32-bit pattern, not a number to convert. Signed integers are printed in
   hexadecimal too, so -1 appears as 0xFFFFFFFF. */
void printImmediate32(uint32_t value, TranslationContext* context, uint32_t dataType)
{
    ByteString* glsl = *context->current;
    if (dataType == SVT_UINT)
        bformata(glsl, "0x%Xu", value);
    else if (dataType == SVT_FLOAT)
    {
        /* From major version 4 the bits are passed on exactly, so 1.0 becomes
           uintBitsToFloat(0x3F800000u), and NaN patterns or negative zero survive. Earlier
           versions get a decimal literal, 1.000000. */
        if (context->shader->majorVersion >= 4)
            bformata(glsl, "uintBitsToFloat(0x%Xu)", value);
        else
        {
            float number;
            /* Copying the bytes reinterprets the bits without breaking C's aliasing rules; a cast
               would convert the integer's numeric value instead. */
            memcpy(&number, &value, sizeof(number));
            bformata(glsl, "%f", (double)number);
        }
    }
    else
        bformata(glsl, "0x%X", value);
}

/* A resource name made fit for GLSL: "[" and "]" become "_". */
static void CleanResourceName(const char* name, char* cleaned)
{
    size_t i = 0;
    /* Stopping one short leaves room for the terminating zero, so the destination must hold
       MAX_REFLECT_STRING_LENGTH characters and a longer name is cut. "tex[2]" becomes "tex_2_". */
    for (; name[i] != 0 && i < MAX_REFLECT_STRING_LENGTH - 1; i++)
        cleaned[i] = (name[i] == '[' || name[i] == ']') ? '_' : name[i];
    cleaned[i] = 0;
}

/* A NULL text means the current output string. Uses and declarations of a resource have to reach
   the same spelling, so both need the same register and comparison setting. */
void ResourceName(ByteString* text, TranslationContext* context, ResourceGroup group, uint32_t registerNumber,
                  int comparison)
{
    ByteString* target = text != NULL ? text : *context->current;
    const ResourceBinding* binding = NULL;
    const int found = GetResourceFromBindingPoint(group, registerNumber, &context->shader->info, &binding);
    /* The prefix is written before the lookup result is looked at, so an unknown resource carries
       it too. */
    if (comparison)
        bcatcstr(target, "hlslcc_zcmp");
    if (!found)
    {
        bformata(target, "UnknownResource%d", (int)registerNumber);
        return;
    }
    char cleaned[MAX_REFLECT_STRING_LENGTH];
    CleanResourceName(binding->name, cleaned);
    /* One binding can cover several registers. The first uses the plain name and later ones add
       their distance from it: with a bind point of 3, register 5 gets the suffix 2. */
    if (registerNumber == binding->bindPoint)
        bcatcstr(target, cleaned);
    else
        bformata(target, "%s%d", cleaned, (int)(registerNumber - binding->bindPoint));
}

/* Builds one name for a texture and sampler pair, for GLSL's combined samplers. The caller owns
   the returned string and must destroy it. If either lookup fails, the name is made from the two
   register numbers, without the comparison prefix. */
ByteString* TextureSamplerName(const ShaderInfo* info, uint32_t textureRegister, uint32_t samplerRegister,
                               int comparison)
{
    const ResourceBinding* texture = NULL;
    const ResourceBinding* sampler = NULL;
    if (!GetResourceFromBindingPoint(GROUP_TEXTURE, textureRegister, info, &texture) ||
        !GetResourceFromBindingPoint(GROUP_SAMPLER, samplerRegister, info, &sampler))
        return bformat("UnknownResource%d_%d", (int)textureRegister, (int)samplerRegister);

    char cleaned[MAX_REFLECT_STRING_LENGTH];
    CleanResourceName(texture->name, cleaned);
    const char* prefix = comparison ? "hlslcc_zcmp" : "";
    if (textureRegister != texture->bindPoint)
        return bformat("%s%s%d_X_%s", prefix, cleaned, (int)(textureRegister - texture->bindPoint), sampler->name);
    /* A cleaned array name may already end in an underscore, and GLSL reserves identifiers with
       two in a row. "tex[0]" with sampler "s" thus becomes "tex_0_X_s". The branch above needs no
       such test, because a digit separates the underscores. */
    const size_t length = strlen(cleaned);
    if (length > 0 && cleaned[length - 1] == '_')
        return bformat("%s%sX_%s", prefix, cleaned, sampler->name);
    return bformat("%s%s_X_%s", prefix, cleaned, sampler->name);
}

void ConcatTextureSamplerName(ByteString* text, const ShaderInfo* info, uint32_t textureRegister,
                              uint32_t samplerRegister, int comparison)
{
    ByteString* name = TextureSamplerName(info, textureRegister, samplerRegister, comparison);
    if (name == NULL)
        return;
    /* The text is copied onto the caller's string, so the temporary name is released here and
       nothing else may keep it. */
    bconcat(text, name);
    bdestroy(name);
}

/* Opens the conversion of a value of type from to type to; 1 when it is a
 * constructor (inside which the selection goes), 0 for a bit conversion. */
static int OpenConversion(ByteString* glsl, const Shader* shader, uint32_t from, uint32_t to, int width)
{
    /* Bool counts as an integer source but not as an integer target, so a request for bool does
       not qualify for the integer constructor path below. */
    const int fromInteger = from == SVT_INT || from == SVT_UINT || from == SVT_BOOL;
    const int toInteger = to == SVT_INT || to == SVT_UINT;
    /* Constructors convert by value. That suits integer to integer, where uint to int at width 3
       opens "ivec3(", and float or double to float. Below major version 4 every conversion is done
       this way, whatever the types. */
    if (shader->majorVersion < 4 || (fromInteger && toInteger) ||
        ((from == SVT_FLOAT || from == SVT_DOUBLE) && to == SVT_FLOAT))
    {
        bformata(glsl, "%s(", GetConstructorForType(to, width));
        return 1;
    }
    /* Between float and integer the register's bits must be kept, so the value is reinterpreted
       and not rounded. Each string, the error text for uncovered pairs included, leaves exactly
       one parenthesis open, because the caller closes one per conversion. */
    if (from == SVT_INT && to == SVT_FLOAT)
        bcatcstr(glsl, "intBitsToFloat(");
    else if (from == SVT_UINT && to == SVT_FLOAT)
        bcatcstr(glsl, "uintBitsToFloat(");
    else if (from == SVT_FLOAT && to == SVT_INT)
        bcatcstr(glsl, "floatBitsToInt(");
    else if (from == SVT_FLOAT && to == SVT_UINT)
        bcatcstr(glsl, "floatBitsToUint(");
    else
        bcatcstr(glsl, "ERROR missing components in GetBitcastOp()(");
    return 0;
}

/* When several flags are set the widest wins. Zero means no widening and loses to any real
   component count in the caller's comparison. */
static uint32_t ExpandWidth(uint32_t flags)
{
    if (flags & XLATE_EXPAND_VEC4)
        return 4;
    if (flags & XLATE_EXPAND_VEC3)
        return 3;
    if (flags & XLATE_EXPAND_VEC2)
        return 2;
    return 0;
}

/* The returned name is a separately allocated C string that has to be freed here; when there is
   none, nothing is written. */
static void WriteDeclaredInputName(TranslationContext* context, const Operand* operand)
{
    char* name = GetDeclaredInputName(context, (uint32_t)context->shader->shaderType, operand);
    if (name == NULL)
        return;
    bcatcstr(*context->current, name);
    bcstrfree(name);
}

static void WriteInputName(Operand* operand, TranslationContext* context, uint32_t flags)
{
    ByteString* glsl = *context->current;
    const Shader* shader = context->shader;
    const int32_t reg = operand->registerNumber;
    /* With two dimensions, index 0 is the vertex and index 1 the register. In a geometry shader,
       vertex 2 of register 3 becomes "Input3[2]", and of register 0 "gl_in[2].gl_Position". */
    if (operand->indexDimensions == 2)
    {
        /* Register 0 of a vertex is its position. */
        if (operand->indices[1] == 0)
        {
            bcatcstr(glsl, "gl_in");
            TranslateOperandIndex(context, operand, 0);
            bcatcstr(glsl, ".gl_Position");
            return;
        }
        if (flags & XLATE_DECLARATION_NAME)
            WriteDeclaredInputName(context, operand);
        else
            bformata(glsl, "Input%d", (int)operand->indices[1]);
        TranslateOperandIndex(context, operand, 0);
        return;
    }
    /* The register number supplies the constant part as the name of the array, and the relative
       operand alone goes in the brackets. */
    if (operand->indexRepresentation[0] == OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE && operand->relativeIndex[0] != NULL)
    {
        bformata(glsl, "Input%d[", reg);
        TranslateOperand(context, operand->relativeIndex[0], XLATE_INT);
        bcatcstr(glsl, "]");
    }
    else if (reg >= 0 && reg < MAX_SHADER_VEC4_INPUT && shader->inputIndexRangeLength[reg] != 0)
    {
        /* A register inside a declared range is an element of the array named after the range's
           first register: start 2 and register 5 give "Input2[3]". The bounds check in the
           condition protects the table reads, and a length of 0 means that the register belongs to
           no range. */
        const int32_t start = (int32_t)shader->inputIndexRangeStart[reg];
        bformata(glsl, "Input%d[%d]", start, reg - start);
    }
    else if (flags & XLATE_DECLARATION_NAME)
        WriteDeclaredInputName(context, operand);
    else
        bformata(glsl, "Input%d", reg);
}

static void WriteIndexableTempName(TranslationContext* context, const Operand* operand)
{
    ByteString* glsl = *context->current;
    Operand* relative = operand->relativeIndex[1];
    bformata(glsl, "TempArray%d[", (int)operand->indices[0]);
    /* A zero offset is dropped when a register supplies the index, but kept when it stands alone
       so that the brackets are not empty. The forms are "TempArray1[5]", "TempArray1[5+R]",
       "TempArray1[R]" and "TempArray1[0]". */
    const int immediate = !(operand->indices[1] == 0 && relative != NULL);
    if (immediate)
        bformata(glsl, "%d", (int)operand->indices[1]);
    if (relative != NULL)
    {
        if (immediate)
            bcatcstr(glsl, "+");
        TranslateOperand(context, relative, XLATE_INT);
    }
    bcatcstr(glsl, "]");
}

static void WriteImmediate32(TranslationContext* context, const Operand* operand, uint32_t requestedType,
                             uint32_t componentMask, int constructorOpen)
{
    ByteString* glsl = *context->current;
    uint32_t components[4];
    uint32_t count = 0;
    /* The masked components are gathered first, because their number picks the constructor. Mask
       0x5 on (a, b, c, d) collects positions 0 and 2 and, for a float request, writes a vec2 of a
       and c. */
    for (int i = 0; i < 4 && i < operand->componentCount; i++)
        if (componentMask & (1u << i))
            components[count++] = (uint32_t)i;
    /* One value is written as a bare scalar. If the caller has opened a widening constructor, GLSL
       spreads that scalar over all its components. A mask that hits no component falls back to the
       first immediate. */
    if (operand->componentCount == 1 || count <= 1)
    {
        printImmediate32(operand->immediates32[count == 1 ? components[0] : 0], context, requestedType);
        return;
    }
    /* When the caller already opened a constructor, the values become its arguments, and a second
       one here would nest needlessly. The caller also writes that closing parenthesis. */
    if (!constructorOpen)
        bformata(glsl, "%s(", GetConstructorForType(requestedType, (int)count));
    for (uint32_t k = 0; k < count; k++)
    {
        if (k > 0)
            bcatcstr(glsl, ", ");
        printImmediate32(operand->immediates32[components[k]], context, requestedType);
    }
    if (!constructorOpen)
        bcatcstr(glsl, ")");
}

static void WriteImmediate64(TranslationContext* context, const Operand* operand, uint32_t componentMask)
{
    ByteString* glsl = *context->current;
    if (operand->componentCount == 1)
    {
        bformata(glsl, "%f", operand->immediates64[0]);
        return;
    }
    bformata(glsl, "dvec4(%f, %f, %f, %f)", operand->immediates64[0], operand->immediates64[1],
             operand->immediates64[2], operand->immediates64[3]);
    const uint32_t count = GetNumSwizzleElementsWithMask(operand, componentMask);
    if (count == 2)
        bcatcstr(glsl, ".xy");
    else if (count == 3)
        bcatcstr(glsl, ".xyz");
}

/* "Class_FuncN": the class type that owns the body's function table, and
 * that class's next function number. */
static void WriteFunctionBodyName(TranslationContext* context, const Operand* operand)
{
    Shader* shader = context->shader;
    const uint32_t body = (uint32_t)operand->registerNumber;
    /* Each number read is the index into the next table, from body to function table to class
       type, so each is checked before it is used. An out-of-range step writes no name. */
    if (body >= MAX_FUNCTION_BODIES)
        return;
    const uint32_t table = shader->functionBodyToTable[body];
    if (table >= MAX_FUNCTION_TABLES)
        return;
    const uint32_t classType = shader->info.tableToClassType[table];
    if (classType >= shader->info.classTypeCount || classType >= MAX_CLASS_TYPES)
        return;
    /* Writing the name advances the counter, so the same operand written twice gets "_Func0" and
       then "_Func1". Bodies must therefore be named once each and in order. */
    bformata(*context->current, "%s_Func%d", shader->info.classTypes[classType].name,
             (int)shader->classFunctionCounters[classType]++);
}

static void WriteDX9FloatConstantName(TranslationContext* context, const Operand* operand)
{
    ByteString* glsl = *context->current;
    const int32_t reg = operand->registerNumber;
    if (operand->relativeIndex[0] == NULL)
    {
        bformata(glsl, "ImmConst%d", reg);
        return;
    }
    /* The table gives the place in the shared array where this register's constants begin. With a
       start of 12 the text is "ImmConstArray[12 + A]"; a start of 0, or a register outside the
       table, leaves the addition out. */
    const uint32_t start = reg >= 0 && reg < MAX_DX9_IMMCONST ? context->shader->dx9ImmConstIndex[reg] : 0;
    if (start != 0)
        bformata(glsl, "ImmConstArray[%d + ", (int)start);
    else
        bcatcstr(glsl, "ImmConstArray[");
    /* An array index has to be scalar, so the address register is limited to its x slot. */
    TranslateOperandWithMask(context, operand->relativeIndex[0], XLATE_INT, OPERAND_4_COMPONENT_MASK_X);
    bcatcstr(glsl, "]");
}

/* The index of a constant-buffer variable: relative first indices (DX9
 * constant registers), array elements with or without a relative register,
 * and matrix arrays, whose registers are split into element and row. */
static void WriteConstantBufferIndex(TranslationContext* context, const Operand* operand, const ShaderVarType* type,
                                     int32_t arrayIndex)
{
    ByteString* glsl = *context->current;
    /* An array of matrices needs two indices, element and row, since each matrix spans four
       registers. The code below gets them by dividing the register index by 4 and taking the
       remainder. */
    const int matrixArray = type != NULL && (type->varClass == 2 || type->varClass == 3) && type->elements >= 2;
    const int32_t language = context->shader->targetLanguage;
    /* Target languages 1 to 4 take the remainder with mod(). It works on floats, so the index is
       converted to float and the result back to int. The others use the % operator. */
    const int modFunction = language >= 1 && language <= 4;
    Operand* firstRelative = operand->relativeIndex[0];
    Operand* secondRelative = operand->relativeIndex[1];

    if (firstRelative != NULL)
    {
        /* A DX9 register past the array's first is indexed from there. */
        const int32_t base = arrayIndex > 0 ? arrayIndex : 0;
        /* With a base of 5 a plain array gives "[A + 5]" and a matrix array "[(A + 5) / 4][((A +
           5) % 4)]". The index expression appears twice in the matrix form, so it is translated
           twice, and both copies need the same base. */
        bcatcstr(glsl, matrixArray ? "[(" : "[");
        TranslateOperand(context, firstRelative, XLATE_INT);
        if (base > 0)
            bformata(glsl, " + %d", base);
        if (!matrixArray)
        {
            bcatcstr(glsl, "]");
            return;
        }
        bcatcstr(glsl, modFunction ? ") / 4][int(mod(float(" : ") / 4][((");
        TranslateOperandWithMask(context, firstRelative, XLATE_INT, OPERAND_4_COMPONENT_MASK_X);
        if (base > 0)
            bformata(glsl, " + %d", base);
        bcatcstr(glsl, modFunction ? "), 4.0))]" : ") % 4)]");
    }
    else if (arrayIndex != -1 && secondRelative != NULL)
    {
        const uint32_t relativeType = GetOperandDataType(context, secondRelative);
        /* Both flags ask for an integer. They differ in that TranslateOperandWithMask drops the
           bitcast one below major version 4. */
        const uint32_t flags = relativeType == SVT_INT || relativeType == SVT_UINT ? XLATE_INT : XLATE_BITCAST_INT;
        bcatcstr(glsl, matrixArray ? "[(" : "[");
        TranslateOperand(context, secondRelative, flags);
        if (!matrixArray)
        {
            bformata(glsl, " + %d]", arrayIndex);
            return;
        }
        bformata(glsl, " + %d) / 4]", arrayIndex);
        bcatcstr(glsl, modFunction ? "[int(mod(float(" : "[((");
        TranslateOperand(context, secondRelative, flags);
        /* The percent sign is doubled because this string goes through formatting, unlike the
           matching text in the branch above, which is appended as it stands. Element 6 yields "[(R
           + 6) / 4][((R + 6) % 4)]". */
        bformata(glsl, modFunction ? " + %d), 4.0))]" : " + %d) %% 4)]", arrayIndex);
    }
    else if (arrayIndex != -1)
    {
        /* Register 6 of a matrix array is row 2 of element 1, written "[1][2]". */
        if (matrixArray)
            bformata(glsl, "[%d][%d]", arrayIndex / 4, arrayIndex % 4);
        else
            bformata(glsl, "[%d]", arrayIndex);
    }
    else if (secondRelative != NULL)
    {
        bcatcstr(glsl, "[");
        TranslateOperand(context, secondRelative, XLATE_INT);
        bcatcstr(glsl, "]");
    }
}

/* A vector that starts inside its register is widened to the register's four
 * components, so the operand's own selection applies unchanged. */
static void WriteVectorRebase(ByteString* glsl, int32_t rebase, uint32_t columns)
{
    /* The rebase is in bytes, four per component. A vec2 at 8 occupies z and w, so after ".xxxy"
       the operand's own ".zw" reads the vector's x and y. The other letters are filler: they keep
       a later z or w legal on a short vector, which is why the cases with rebase 0 exist too. */
    if (rebase == 8 && columns == 2)
        bcatcstr(glsl, ".xxxy");
    else if (rebase == 4 && columns == 3)
        bcatcstr(glsl, ".xxyz");
    else if (rebase == 4 && columns == 2)
        bcatcstr(glsl, ".xxyx");
    else if (rebase == 0 && columns == 3)
        bcatcstr(glsl, ".xyzx");
    else if (rebase == 0 && columns == 2)
        bcatcstr(glsl, ".xyxx");
}

static void WriteConstantBufferName(TranslationContext* context, const Operand* operand, uint32_t flags,
                                    int* selectionWritten)
{
    ByteString* glsl = *context->current;
    const Shader* shader = context->shader;
    ConstantBuffer* buffer = NULL;
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, operand->indices[0], &shader->info, &buffer);
    const int declarationName = (flags & XLATE_DECLARATION_NAME) != 0;
    /* A declaration name takes no component selection, so the caller is told not to append one. */
    if (declarationName)
        *selectionWritten = 1;
    if (!(context->flags & (GLSL_UNIFORM_BLOCKS | GLSL_GLOBALS_AS_UNIFORMS)) && buffer != NULL)
    {
        /* GLSL identifiers cannot contain '$', so such a buffer gets a fixed name. The stage
           suffix separates the same buffer in different stages: "Lights" in shader type 1 is
           "LightsVS", followed by a dot and the member. */
        if (buffer->name[0] == '$')
            bformata(glsl, "Globals%s", StageSuffix(shader->shaderType));
        else
            bformata(glsl, "%s%s", buffer->name, StageSuffix(shader->shaderType));
        if (declarationName)
            return;
        bcatcstr(glsl, ".");
    }
    else if (declarationName)
        return;

    /* These defaults are what the code after the lookup tests: no type, no array element and no
       shift. They stay in force when there is no buffer to search. */
    const ShaderVarType* type = NULL;
    int32_t arrayIndex = -1;
    int32_t rebase = 0;
    if (buffer != NULL)
    {
        if (GetShaderVarFromOffset(operand->indices[1], operand->swizzle, buffer, &type, &arrayIndex, &rebase))
            bcatcstr(glsl, type->fullName);
        else
            context->untranslated++; /* a register that no variable covers has no name */
    }
    else
    {
        /* DX9 constants are declared only through the program's constant
         * table; without one they have no uniform to read. */
        if (shader->majorVersion < 4)
            context->untranslated++;
        /* The register becomes the array index, so WriteConstantBufferIndex completes the name:
           buffer 0, register 5 gives "cb0.data[5]". */
        bformata(glsl, "cb%d.data", (int)operand->indices[0]);
        arrayIndex = (int32_t)operand->indices[1];
    }
    WriteConstantBufferIndex(context, operand, type, arrayIndex);
    /* The widening has to follow the index and precede the operand's selection, as in
       "name[2].xxyz.zw", because it renumbers the components that the selection refers to. */
    if (type != NULL && type->varClass == SVC_VECTOR)
        WriteVectorRebase(glsl, rebase, type->columns);
    /* Scalars cannot take the register-style selection, so it is marked as already written. */
    if (type != NULL && type->varClass == SVC_SCALAR)
        *selectionWritten = 1;
}

/* The register's name; sets selectionWritten for names that already carry
 * their selection or cannot take one. */
static void WriteRegisterName(Operand* operand, TranslationContext* context, uint32_t flags, uint32_t componentMask,
                              int constructorOpen, int* selectionWritten)
{
    ByteString* glsl = *context->current;
    const int32_t reg = operand->registerNumber;
    switch (operand->type)
    {
        case OPERAND_TYPE_TEMP:
        {
            /* Temporaries live in a separate array for each data type, so register 3 is
               "Temp_int[3]" or "Temp[3]" depending on the type recorded for its components. */
            const uint32_t dataType = GetOperandDataType(context, operand);
            bcatcstr(glsl, "Temp");
            if (dataType == SVT_INT)
                bcatcstr(glsl, "_int");
            else if (dataType == SVT_UINT)
                bcatcstr(glsl, "_uint");
            else if (dataType == SVT_DOUBLE)
                bcatcstr(glsl, "_double");
            bformata(glsl, "[%d]", reg);
            break;
        }
        case OPERAND_TYPE_INPUT: WriteInputName(operand, context, flags); break;
        case OPERAND_TYPE_OUTPUT:
            bformata(glsl, "Output%d", reg);
            if (operand->relativeIndex[0] != NULL)
            {
                bcatcstr(glsl, "[");
                TranslateOperand(context, operand->relativeIndex[0], XLATE_BITCAST_INT);
                bcatcstr(glsl, "]");
            }
            break;
        case OPERAND_TYPE_INDEXABLE_TEMP: WriteIndexableTempName(context, operand); break;
        case OPERAND_TYPE_IMMEDIATE32:
            /* The component mask is applied while the literal is built, so a selection afterwards
               would apply it twice. */
            WriteImmediate32(context, operand, TypeFlagsToSVTType(flags), componentMask, constructorOpen);
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_IMMEDIATE64: WriteImmediate64(context, operand, componentMask); break;
        case OPERAND_TYPE_SAMPLER:
            bformata(glsl, "Sampler%d", reg);
            *selectionWritten = 1;
            break;
        /* A texture name denotes an opaque sampler object, which cannot be swizzled; a selection
           belongs on the result of sampling it. */
        case OPERAND_TYPE_RESOURCE:
            ResourceName(NULL, context, GROUP_TEXTURE, (uint32_t)reg, 0);
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_CONSTANT_BUFFER: WriteConstantBufferName(context, operand, flags, selectionWritten); break;
        case OPERAND_TYPE_IMMEDIATE_CONSTANT_BUFFER:
            bcatcstr(glsl, "immediateConstBufferF");
            if (operand->relativeIndex[0] != NULL)
            {
                bcatcstr(glsl, "(");
                TranslateOperand(context, operand->relativeIndex[0], XLATE_INT);
                bcatcstr(glsl, ")");
            }
            break;
        case OPERAND_TYPE_INPUT_PRIMITIVEID: bcatcstr(glsl, "gl_PrimitiveID"); break;
        case OPERAND_TYPE_OUTPUT_DEPTH:
        case OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL:
        case OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL: bcatcstr(glsl, "gl_FragDepth"); break;
        /* The text starts a GLSL line comment, so whatever follows on the same output line is not
           compiled. */
        case OPERAND_TYPE_NULL: bcatcstr(glsl, "//null"); break;
        case OPERAND_TYPE_OUTPUT_COVERAGE_MASK:
            bcatcstr(glsl, "gl_SampleMask[0]");
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_STREAM: bformata(glsl, "%d", reg); break;
        case OPERAND_TYPE_FUNCTION_BODY: WriteFunctionBodyName(context, operand); break;
        case OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID:
            bcatcstr(glsl, "gl_InvocationID");
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_INPUT_FORK_INSTANCE_ID:
            bcatcstr(glsl, "forkInstanceID");
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_INPUT_CONTROL_POINT:
            /* As in WriteInputName, register 0 is the position, and the vertex comes from the
               first index: register 2 of point 1 is "Input2[1]". */
            if (operand->indices[1] != 0)
                bformata(glsl, "Input%d[%d]", (int)operand->indices[1], (int)operand->indices[0]);
            else
                bformata(glsl, "gl_in[%d].gl_Position", (int)operand->indices[0]);
            break;
        case OPERAND_TYPE_INPUT_PATCH_CONSTANT: bformata(glsl, "myPatchConst%d", reg); break;
        case OPERAND_TYPE_INPUT_DOMAIN_POINT: bcatcstr(glsl, "gl_TessCoord"); break;
        case OPERAND_TYPE_UNORDERED_ACCESS_VIEW: ResourceName(NULL, context, GROUP_UAV, (uint32_t)reg, 0); break;
        case OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY:
            bformata(glsl, "TGSM%d", reg);
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_INPUT_THREAD_ID: bcatcstr(glsl, "gl_GlobalInvocationID"); break;
        case OPERAND_TYPE_INPUT_THREAD_GROUP_ID: bcatcstr(glsl, "gl_WorkGroupID"); break;
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP: bcatcstr(glsl, "gl_LocalInvocationID"); break;
        case OPERAND_TYPE_INPUT_COVERAGE_MASK:
            bcatcstr(glsl, "gl_SampleMaskIn[0]");
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED:
            bcatcstr(glsl, "gl_LocalInvocationIndex");
            *selectionWritten = 1;
            break;
        case OPERAND_TYPE_INPUT_GS_INSTANCE_ID: bcatcstr(glsl, "uint(gl_InvocationID)"); break;
        case OPERAND_DX9_FLOAT_DEF: WriteDX9FloatConstantName(context, operand); break;
        case OPERAND_DX9_INT_DEF: bformata(glsl, "IntImmConst%d", reg); break;
        case OPERAND_DX9_TEXCOORD: bformata(glsl, "TexCoord%d", reg); break;
        case OPERAND_DX9_POSITION: bcatcstr(glsl, "gl_Position"); break;
        case OPERAND_DX9_FOG: bcatcstr(glsl, "Fog"); break;
        case OPERAND_DX9_POINT_SIZE: bcatcstr(glsl, "gl_PointSize"); break;
        case OPERAND_DX9_COLOR1: bcatcstr(glsl, "OffsetColour"); break;
        case OPERAND_DX9_COLOR0: bcatcstr(glsl, "BaseColour"); break;
        case OPERAND_DX9_ADDRESS: bcatcstr(glsl, "Address"); break;
        case OPERAND_DX9_LOOP_COUNTER:
            bcatcstr(glsl, "LoopCounter");
            *selectionWritten = 1;
            break;
        default:
            /* A register with no name here (function tables, control-point
             * outputs, counters) cannot be read or written. */
            context->untranslated++;
            break;
    }
}

/* Opens the conversions, writes the name, puts the selection inside a constructor if one is open,
   then closes what was opened. On return selectionWritten tells the caller whether a selection may
   still be appended. The operand is not const because an immediate has its component types
   overwritten with the requested type. */
void TranslateVariableNameWithMask(Operand* operand, TranslationContext* context, uint32_t flags, int* selectionWritten,
                                   uint32_t componentMask)
{
    ByteString* glsl = *context->current;
    const uint32_t requestedType = TypeFlagsToSVTType(flags);
    int parentheses = 0;
    int constructorOpen = 0;
    *selectionWritten = 0;

    /* A destination must remain assignable, and a conversion would turn it into a plain value.
       Bare names and declaration names are likewise written without one. */
    if (!(flags & (XLATE_NAME_ONLY | XLATE_DECLARATION_NAME | XLATE_DESTINATION)))
    {
        if (operand->type == OPERAND_TYPE_IMMEDIATE32 || operand->type == OPERAND_TYPE_IMMEDIATE64)
            for (int i = 0; i < 4; i++)
                operand->componentDataTypes[i] = requestedType;
        const uint32_t dataType = GetOperandDataTypeEx(context, operand, requestedType);
        const uint32_t components = GetNumSwizzleElementsWithMask(operand, componentMask);
        const uint32_t expand = ExpandWidth(flags);
        /* The larger number is used, so a widening request cannot narrow an operand that already
           has more components. */
        const int width = (int)(components > expand ? components : expand);
        if (dataType != requestedType)
        {
            /* An unsigned temporary 1 masked to xy and requested as int becomes
               "ivec2(Temp_uint[1].xy)". The return value records whether the selection has to go
               inside. */
            constructorOpen |= OpenConversion(glsl, context->shader, dataType, requestedType, width);
            parentheses++;
        }
        /* A float temporary 1 selecting x, widened to four, becomes "vec4(Temp[1].x)", which
           repeats the value in each component. */
        if (expand > components)
        {
            bformata(glsl, "%s(", GetConstructorForType(requestedType, width));
            constructorOpen = 1;
            parentheses++;
        }
    }

    WriteRegisterName(operand, context, flags, componentMask, constructorOpen, selectionWritten);

    /* A constructor's width was worked out from the selected components, so they must be picked
       before it closes. After a bit conversion the selection is left to the caller, as in
       "floatBitsToInt(Temp[1]).xy". */
    if (constructorOpen && !*selectionWritten)
    {
        TranslateOperandSwizzleWithMask(context, operand, componentMask);
        *selectionWritten = 1;
    }
    /* One parenthesis is closed for each one opened above; the count is 0 when no conversion was
       needed. */
    while (parentheses-- > 0)
        bcatcstr(glsl, ")");
}

/* The modifier has to enclose everything else, so it is opened first and closed last, after the
   selection. */
void TranslateOperandWithMask(TranslationContext* context, Operand* operand, uint32_t flags, uint32_t componentMask)
{
    ByteString* glsl = *context->current;
    int selectionWritten = 0;
    /* The bit conversion functions are not used below major version 4. With these flags cleared, a
       request that held nothing else becomes a float request. */
    if (context->shader->majorVersion < 4)
        flags &= ~(XLATE_BITCAST_FLOAT | XLATE_BITCAST_INT | XLATE_BITCAST_UINT);
    /* A bare name gets neither modifier nor selection, even if the operand has them, so callers
       add their own. */
    if (flags & XLATE_NAME_ONLY)
    {
        TranslateVariableNameWithMask(operand, context, flags, &selectionWritten, OPERAND_4_COMPONENT_MASK_ALL);
        return;
    }
    /* Each modifier opens exactly one parenthesis. The pair around a negation also keeps a minus
       written before it from merging into "--". */
    switch (operand->modifier)
    {
        case OPERAND_MODIFIER_ABSNEG: bcatcstr(glsl, "-abs("); break;
        case OPERAND_MODIFIER_ABS: bcatcstr(glsl, "abs("); break;
        case OPERAND_MODIFIER_NEG: bcatcstr(glsl, "(-"); break;
        default: break;
    }
    TranslateVariableNameWithMask(operand, context, flags, &selectionWritten, componentMask);
    if (!selectionWritten)
        TranslateOperandSwizzleWithMask(context, operand, componentMask);
    /* The range test relies on the three modifiers having consecutive values from NEG to ABSNEG. A
       new modifier placed between them would get a closing parenthesis whether or not it opened
       one. */
    if (operand->modifier >= OPERAND_MODIFIER_NEG && operand->modifier <= OPERAND_MODIFIER_ABSNEG)
        bcatcstr(glsl, ")");
}

/* Index expressions come back through here for their relative operands, so an operand can nest
   inside another, each appending to the same current string. */
void TranslateOperand(TranslationContext* context, Operand* operand, uint32_t flags)
{
    TranslateOperandWithMask(context, operand, flags, OPERAND_4_COMPONENT_MASK_ALL);
}
