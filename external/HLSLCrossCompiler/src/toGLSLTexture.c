/* Sampling, fetches, size queries, image and storage access, atomics and
 * barriers as GLSL. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLInstruction.h"

#include <string.h>

/* Appends GLSL statements for texture, image, storage buffer, atomic and barrier instructions to
   the context's current text buffer. TranslateTextureInstruction is the one entry point and picks
   a handler by opcode; the handlers write strictly left to right, so the order of their calls is
   the order of the GLSL arguments. Most assignments start with AddAssignToDest, whose result must
   reach AddAssignPrologue to finish the statement. The coordinate's shape comes from the shader's
   texture dimensions, the resource binding or the instruction itself, depending on the handler.
   Operations that cannot be expressed raise context->untranslated rather than return an error. */
static const char kLetters[] = "xyzw";

/* Selects both the suffix of the GLSL function and its extra arguments: Lod and Grad change the
   name, while a bias only adds a last argument. */
typedef enum SampleVariant
{
    SAMPLE_PLAIN,
    SAMPLE_COMPARE,
    /* The level is a literal 0.0 in the output, so no level operand is read for this variant. */
    SAMPLE_COMPARE_LEVEL_ZERO,
    SAMPLE_LEVEL,
    SAMPLE_GRADIENT,
    SAMPLE_BIAS
} SampleVariant;

/* How a texture of one dimension takes its coordinate. */
typedef struct CoordinateForm
{
    /* XLATE_ flags handed on when the coordinate operand is translated. */
    uint32_t flags;
    /* Coordinate components to read, with an array's layer counted among them: a 2D array reads
       0x7, that is x, y and the layer. */
    uint32_t mask;
    const char* compareConstructor; /* null: no comparison form */
    /* Suffix that cuts a four-component derivative down to the axes that have one. A layer has no
       derivative, so a 2D array uses ".xy" although its coordinate has three components. */
    const char* gradientSelection;
    /* Number of texel offsets to write; layers are not offset, and 0 writes none. */
    int offsetComponents;
    const char* oldName;        /* for GLSL ES 1.00 and GLSL 1.20 */
    const char* oldCompareName; /* the same with comparison */
} CoordinateForm;

/* Returns the form by value. Dimensions 0, 1 and anything above 10 get the general form, so a
   texture whose dimension is unknown still yields a coordinate with all four components and the
   plain name "texture". */
static CoordinateForm GetCoordinateForm(uint32_t dimension)
{
    static const CoordinateForm kOther = {XLATE_BITCAST_FLOAT, 0xF, NULL, "", 0, "texture", "texture"};
    /* Indexed directly by dimension, so the rows must stay in numeric order. Row 0 holds null
       strings and is only a filler; the range test below keeps it from being returned. */
    static const CoordinateForm kForms[11] = {
        {0, 0, NULL, NULL, 0, NULL, NULL},
        {XLATE_BITCAST_FLOAT, 0xF, NULL, "", 0, "texture", "texture"},
        {XLATE_BITCAST_FLOAT, 0x1, "vec2", ".x", 1, "texture1D", "shadow1D"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC2, 0x3, "vec3", ".xy", 2, "texture2D", "shadow2D"},
        {XLATE_BITCAST_FLOAT, 0xF, NULL, "", 0, "texture", "texture"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC3, 0x7, "vec4", ".xyz", 3, "texture3D", "texture3D"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC3, 0x7, "vec4", ".xyz", 3, "textureCube", "textureCube"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC2, 0x3, "vec3", ".x", 1, "texture", "texture"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC3, 0x7, "vec4", ".xy", 2, "texture", "texture"},
        {XLATE_BITCAST_FLOAT, 0xF, NULL, "", 0, "texture", "texture"},
        {XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC4, 0xF, NULL, ".xyz", 3, "texture", "texture"},
    };
    /* The lower bound of 2 matters as much as the upper one: it keeps the null strings of row 0
       out of the formatted output. */
    return dimension >= 2 && dimension <= 10 ? kForms[dimension] : kOther;
}

/* Reads whichever buffer context->current selects at the time of the call. Functions that keep the
   result in a local rely on that selection staying the same until they finish. */
static ByteString* Text(TranslationContext* context) { return *context->current; }

/* Gives 0 for a register outside the table, which GetCoordinateForm turns into its general form
   and SizeComponents into no size at all. */
static uint32_t TextureDimension(const TranslationContext* context, const Operand* texture)
{
    /* Kept signed so that a negative register number fails the range test instead of wrapping to a
       large index. */
    const int32_t r = texture->registerNumber;
    return r >= 0 && r < MAX_TEXTURES ? context->shader->textureDimensions[r] : 0;
}

/* Reads the components the form asks for, so callers need no switch on the dimension. The form has
   to come from the same texture operand that names the sampler, or the coordinate would not fit
   the sampler's type. */
static void WriteCoordinate(TranslationContext* context, Operand* coordinate, const CoordinateForm* form)
{
    TranslateOperandWithMask(context, coordinate, form->flags, form->mask);
}

/* The sampler of a texture: its combined name with a sampler, or its own. */
static void WriteSampler(TranslationContext* context, const Operand* texture, const Operand* sampler, int comparison)
{
    /* With combined names, one texture used with two samplers gives two GLSL names. The comparison
       flag goes into the name in both modes, because a GLSL shadow sampler has a type of its own
       and cannot share a uniform with a plain one. */
    if (context->flags & GLSL_COMBINE_TEXTURE_SAMPLERS)
    {
        ByteString* name = TextureSamplerName(&context->shader->info, (uint32_t)texture->registerNumber,
                                              (uint32_t)sampler->registerNumber, comparison);
        /* No name exists for this pair: nothing is written in its place, and the count tells the
           caller of the translator that the text is incomplete. */
        if (name == NULL)
        {
            context->untranslated++;
            return;
        }
        bconcat(Text(context), name);
        /* The name belongs to this function once returned; bconcat has copied its characters, so
           it is released here. */
        bdestroy(name);
        return;
    }
    ResourceName(NULL, context, GROUP_TEXTURE, (uint32_t)texture->registerNumber, comparison);
}

/* Writes the offset with its leading comma, as literals, because GLSL wants a constant expression
   here. Without an offset it writes nothing, which lets callers invoke it unconditionally at the
   place where the argument belongs. */
static void WriteTexelOffset(TranslationContext* context, const Instruction* instruction, int components)
{
    const int8_t* o = instruction->texelOffset;
    if (!instruction->hasTexelOffset)
        return;
    /* The argument's type must match the texture: a 2D array has offsetComponents 2 and gets ",
       ivec2(1, -1)" for offsets 1 and -1, leaving the layer out. */
    switch (components)
    {
        case 3: bformata(Text(context), ", ivec3(%d, %d, %d)", o[0], o[1], o[2]); break;
        case 2: bformata(Text(context), ", ivec2(%d, %d)", o[0], o[1]); break;
        case 1: bformata(Text(context), ", %d", o[0]); break;
        default: break;
    }
}

/* The selection of a resource operand for a destination mask; an operand
 * without a selection of its own reads its components in order. */
static void WriteResourceSelection(TranslationContext* context, const Operand* resource, uint32_t mask)
{
    /* A full four-component operand carries its own swizzle, which is filtered by the destination
       mask so that both sides of the assignment have the same number of components. */
    if (resource->selectionEnabled && resource->componentCount == 4)
    {
        TranslateOperandSwizzleWithMask(context, resource, mask);
        return;
    }
    mask &= 0xF;
    /* An empty or full mask needs no suffix, as the call already returns four components in order.
       Otherwise the set bits become letters: 0x5 gives ".xz". */
    if (mask == 0 || mask == 0xF)
        return;
    bconchar(Text(context), '.');
    for (int i = 0; i < 4; i++)
        if (mask & (1u << i))
            bconchar(Text(context), kLetters[i]);
}

/* Operands are the destination, coordinate, texture and sampler, followed by operand 4 as the
   reference, level, bias or first derivative, and operand 5 as the second derivative. The variant
   decides which of these are read. */
static void TranslateTextureSample(TranslationContext* context, Instruction* instruction, SampleVariant variant)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const uint32_t dimension = TextureDimension(context, &operands[2]);
    const CoordinateForm form = GetCoordinateForm(dimension);
    const int comparison = variant == SAMPLE_COMPARE || variant == SAMPLE_COMPARE_LEVEL_ZERO;
    /* These two targets have no overloaded texture() function, so the sampler's kind must be part
       of the name, as in texture2D or, for a level, texture2DLod. */
    const int oldLanguage = context->shader->targetLanguage == 1 || context->shader->targetLanguage == 4;
    const char* name = oldLanguage ? (comparison ? form.oldCompareName : form.oldName) : "texture";
    const char* offset = instruction->hasTexelOffset ? "Offset" : "";
    const uint32_t mask = GetOperandWriteMask(&operands[0]);

    /* A cube array uses all four coordinate components for direction and layer, which leaves no
       room for the reference value. It is therefore passed as a separate argument instead of being
       packed into the coordinate. */
    if (comparison && dimension == 10)
    {
        /* The value returned here describes what the assignment left open and has to be handed to
           AddAssignPrologue after the right-hand side is complete. */
        const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, 1);
        bcatcstr(text, variant == SAMPLE_COMPARE_LEVEL_ZERO ? "textureLod(" : "texture(");
        WriteSampler(context, &operands[2], &operands[3], 1);
        bcatcstr(text, ",");
        TranslateOperand(context, &operands[1], XLATE_BITCAST_FLOAT | XLATE_EXPAND_VEC4);
        bcatcstr(text, ",");
        TranslateOperand(context, &operands[4], XLATE_DEFAULT);
        if (variant == SAMPLE_COMPARE_LEVEL_ZERO)
            bcatcstr(text, ", 0.0");
        bcatcstr(text, ")");
        AddAssignPrologue(context, opened);
        return;
    }

    const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, GetNumSwizzleElements(&operands[2]));
    if (!comparison)
    {
        /* The suffixes combine in the order GLSL uses: a level with an offset gives
           textureLodOffset, a gradient with an offset textureGradOffset. A bias falls into the
           last branch because it has no function name of its own. */
        if (variant == SAMPLE_LEVEL)
            bformata(text, "%sLod%s(", name, offset);
        else if (variant == SAMPLE_GRADIENT)
            bformata(text, "%sGrad%s(", name, offset);
        else
            bformata(text, "%s%s(", name, offset);
        WriteSampler(context, &operands[2], &operands[3], 0);
        bcatcstr(text, ", ");
        WriteCoordinate(context, &operands[1], &form);
        if (variant == SAMPLE_LEVEL)
        {
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[4], XLATE_DEFAULT);
            /* Before shader model 4 the level travels in the fourth component of a register, so
               that component is picked; later models pass an operand that is already the level. */
            if (context->shader->majorVersion < 4)
                bcatcstr(text, ".w");
        }
        else if (variant == SAMPLE_GRADIENT)
        {
            /* The derivative is wrapped in vec4 so that one fixed suffix fits it. A 2D texture
               gets "vec4(a).xy, vec4(b).xy", the two-component gradients that textureGrad expects. */
            bcatcstr(text, ", vec4(");
            TranslateOperand(context, &operands[4], XLATE_DEFAULT);
            bformata(text, ")%s, vec4(", form.gradientSelection);
            TranslateOperand(context, &operands[5], XLATE_DEFAULT);
            bformata(text, ")%s", form.gradientSelection);
        }
        /* The offset comes after the level or gradients but before the bias; GLSL fixes this
           order, so the bias has to be written after this call. */
        WriteTexelOffset(context, instruction, form.offsetComponents);
        if (variant == SAMPLE_BIAS)
        {
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[4], XLATE_DEFAULT);
        }
        bcatcstr(text, ")");
        /* Only this branch needs a selection: a plain sample returns four components, while a
           comparison returns a single float that has nothing to select. */
        WriteResourceSelection(context, &operands[2], mask);
    }
    else
    {
        if (variant == SAMPLE_COMPARE_LEVEL_ZERO)
            bformata(text, "%sLod%s(", name, offset);
        else
            bformata(text, "%s%s(", name, offset);
        WriteSampler(context, &operands[2], &operands[3], 1);
        /* The constructor packs the reference behind the coordinate. For a 2D texture the result
           is vec3 of x, y and the reference; for a 2D array it is vec4 of x, y, layer and
           reference. */
        bformata(text, ", %s(", form.compareConstructor != NULL ? form.compareConstructor : "vec4");
        WriteCoordinate(context, &operands[1], &form);
        bcatcstr(text, ",");
        TranslateOperand(context, &operands[4], XLATE_DEFAULT);
        bcatcstr(text, ")");
        /* The explicit level must precede the texel offset, matching the parameter order of
           textureLodOffset. */
        if (variant == SAMPLE_COMPARE_LEVEL_ZERO)
            bcatcstr(text, ", 0.0");
        WriteTexelOffset(context, instruction, form.offsetComponents);
        bcatcstr(text, ")");
    }
    AddAssignPrologue(context, opened);
}

/* An operand read through its first two selected components. */
/* A gather's texel offsets: integers in the register's bits. */
static void WriteGatherOffset(TranslationContext* context, Operand* operand)
{
    bcatcstr(Text(context), ", ivec2(");
    TranslateOperandWithMask(context, operand, XLATE_INT, 0x3);
    bcatcstr(Text(context), ")");
}

/* The forms with a register offset insert that offset as operand 2, which moves the texture and
   sampler from 2 and 3 to 3 and 4, and the reference from 4 to 5. */
static void TranslateGather(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const int withOffset = instruction->opcode == OPCODE_GATHER4_PO || instruction->opcode == OPCODE_GATHER4_PO_C;
    const int comparison = instruction->opcode == OPCODE_GATHER4_C || instruction->opcode == OPCODE_GATHER4_PO_C;
    Operand* texture = &operands[withOffset ? 3 : 2];
    Operand* sampler = &operands[withOffset ? 4 : 3];
    const CoordinateForm form = GetCoordinateForm(TextureDimension(context, texture));

    const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, GetNumSwizzleElements(&operands[2]));
    /* The offset form is chosen by opcode alone, since the offset handled here is a register value
       rather than a literal in the instruction. */
    bcatcstr(text, withOffset ? "textureGatherOffset(" : "textureGather(");
    WriteSampler(context, texture, sampler, comparison);
    bcatcstr(text, ", ");
    switch (instruction->opcode)
    {
        /* Unlike a comparing sample, a gather keeps the reference as its own argument, so the
           plain coordinate is written in all four cases. */
        case OPCODE_GATHER4: WriteCoordinate(context, &operands[1], &form); break;
        /* The coordinate takes as many components as the texture needs:
         * arrays and cubes keep their slice and direction. */
        case OPCODE_GATHER4_C:
            WriteCoordinate(context, &operands[1], &form);
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[4], XLATE_DEFAULT);
            break;
        case OPCODE_GATHER4_PO:
            WriteCoordinate(context, &operands[1], &form);
            WriteGatherOffset(context, &operands[2]);
            break;
        /* Reached for OPCODE_GATHER4_PO_C, the one opcode left of the four that are dispatched
           here. GLSL wants the reference before the offset, although the instruction stores the
           offset first. */
        default:
            WriteCoordinate(context, &operands[1], &form);
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[5], XLATE_DEFAULT);
            WriteGatherOffset(context, &operands[2]);
            break;
    }
    bcatcstr(text, ")");
    /* The texture's swizzle goes on first and the result is then cut to the number of components
       the destination takes, so the two calls cannot change places. */
    TranslateOperandSwizzle(context, texture);
    AddSwizzleUsingElementCount(context, GetNumSwizzleElements(&operands[0]));
    AddAssignPrologue(context, opened);
}

/* The read flags of a resource's return type and its view dimension; none
 * and 0 without a binding. */
static void GetBindingFacts(TranslationContext* context, ResourceGroup group, const Operand* resource, uint32_t* flags,
                            uint32_t* viewDimension)
{
    const ResourceBinding* binding = NULL;
    *flags = 0;
    *viewDimension = 0;
    /* A missing binding leaves both results at 0. Callers rely on this: view dimension 0 falls
       into the default case of their switch and is counted as untranslated. */
    if (!GetResourceFromBindingPoint(group, (uint32_t)resource->registerNumber, &context->shader->info, &binding) ||
        binding == NULL)
        return;
    *flags = binding->returnType == 3 ? XLATE_INT : binding->returnType == 4 ? XLATE_UINT : 0;
    *viewDimension = binding->dimension;
}

/* The argument list depends on the view dimension of the binding, which is numbered differently
   from the dimension used for sampling. Here 8 is the 3D texture and 5 the 2D array, whereas
   GetCoordinateForm has 5 as the 3D texture, so values must never be passed between the two. */
static void TranslateFetch(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    uint32_t flags, viewDimension;
    GetBindingFacts(context, GROUP_TEXTURE, &operands[2], &flags, &viewDimension);
    const int8_t* o = instruction->texelOffset;
    const int offset = instruction->hasTexelOffset;
    /* The destination is told the type that the fetch returns, integer, unsigned or float, so that
       the assignment can convert the value to the register's type. */
    const int opened = AddAssignToDest(&operands[0], context, TypeFlagsToSVTType(flags), 4);
    bcatcstr(text, offset ? "texelFetchOffset(" : "texelFetch(");
    ResourceName(NULL, context, GROUP_TEXTURE, (uint32_t)operands[2].registerNumber, 0);
    Operand* coordinate = &operands[1];
    switch (viewDimension)
    {
        case 1:
            if (offset)
            {
                /* Buffers take no texel offset. */
                context->untranslated++;
                break;
            }
            bcatcstr(text, ", ");
            /* A buffer has neither levels nor samples, so the texel index is the last argument and
               the call closes at once. */
            TranslateOperandWithMask(context, coordinate, XLATE_INT, 0x1);
            bcatcstr(text, ")");
            break;
        case 2:
            bcatcstr(text, ", ");
            TranslateOperandWithMask(context, coordinate, XLATE_INT, 0x1);
            if (offset)
                bformata(text, ", 0, %d)", o[0]);
            else
                bcatcstr(text, ", 0)");
            break;
        case 3:
        case 4:
            bcatcstr(text, ", ");
            /* Both views read two components, but with different meanings: x and layer for the 1D
               array (3), x and y for the 2D texture (4). */
            TranslateOperandWithMask(context, coordinate, XLATE_INT | XLATE_EXPAND_VEC2, 0x3);
            if (!offset)
                bcatcstr(text, ", 0)");
            else if (viewDimension == 3)
                bformata(text, ", 0, int(%d))", o[0]);
            else
                bformata(text, ", 0, ivec2(%d, %d))", o[0], o[1]);
            break;
        case 5:
        case 8:
            bcatcstr(text, ", ");
            TranslateOperandWithMask(context, coordinate, XLATE_INT | XLATE_EXPAND_VEC3, 0x7);
            if (!offset)
                bcatcstr(text, ", 0)");
            else if (viewDimension == 5)
                bformata(text, ", 0, ivec2(%d, %d))", o[0], o[1]);
            else
                bformata(text, ", 0, ivec3(%d, %d, %d))", o[0], o[1], o[2]);
            break;
        case 6:
        case 7:
            if (offset)
            {
                /* Multisampled textures take no texel offset. */
                context->untranslated++;
                break;
            }
            bcatcstr(text, ", ");
            if (viewDimension == 6)
                TranslateOperandWithMask(context, coordinate, XLATE_INT | XLATE_EXPAND_VEC2, 0x3);
            else
                TranslateOperandWithMask(context, coordinate, XLATE_INT | XLATE_EXPAND_VEC3, 0x7);
            bcatcstr(text, ", ");
            /* For multisampled textures the last argument is the sample index, where other
               textures have a level. It is an extra operand of the instruction and one integer. */
            TranslateOperandWithMask(context, &operands[3], XLATE_INT, 0x1);
            bcatcstr(text, ")");
            break;
        default:
            /* Cube textures and unknown views cannot be fetched from. */
            context->untranslated++;
            break;
    }
    AddSwizzleUsingElementCount(context, GetNumSwizzleElements(&operands[0]));
    AddAssignPrologue(context, opened);
}

/* Number of components a size query yields, with the layer count of an array included: 2 for a 1D
   array, 3 for a 2D array. A 0 marks dimensions, among them the multisampled ones, for which no
   size is queried. */
static uint32_t SizeComponents(uint32_t dimension)
{
    static const uint32_t kCounts[11] = {0, 0, 1, 2, 0, 3, 2, 2, 3, 0, 3};
    return dimension <= 10 ? kCounts[dimension] : 0;
}

/* Writes one statement that sets a single destination component. The query is 0 to 2 for width,
   height and depth or layers, and 3 for the number of levels. */
static void GetResInfoData(TranslationContext* context, Instruction* instruction, uint32_t query,
                           uint32_t destinationComponent)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const uint32_t returnType = instruction->resInfoReturnType;
    const int isUint = returnType == 2;
    const uint32_t r = (uint32_t)operands[2].registerNumber;
    const int opened = AddOpAssignToDestWithMask(&operands[0], context, isUint ? SVT_UINT : SVT_FLOAT, 1, "=",
                                                 1u << destinationComponent);
    /* The level count comes from a different GLSL function than the sizes, and its result is an
       int that must be converted to the destination's type. */
    if (query == 3)
    {
        bcatcstr(text, isUint ? "uint(" : "float(");
        bcatcstr(text, "textureQueryLevels(");
        ResourceName(NULL, context, GROUP_TEXTURE, r, 0);
        bcatcstr(text, "))");
    }
    else
    {
        const uint32_t n = SizeComponents(TextureDimension(context, &operands[2]));
        bcatcstr(text, "(");
        /* A size the texture does not have reads as zero: asking for component 2 of a 2D texture,
           where n is 2, writes 0.0 or 0u without calling textureSize. */
        if (query >= n)
            bcatcstr(text, isUint ? "0u" : "0.0");
        else
        {
            if (isUint)
                bformata(text, "uvec%u(textureSize(", n);
            else if (returnType == 1)
                bformata(text, "vec%u(1.0) / vec%u(textureSize(", n, n);
            else
                bformata(text, "vec%u(textureSize(", n);
            ResourceName(NULL, context, GROUP_TEXTURE, r, 0);
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[1], XLATE_INT);
            bformata(text, ")).%c", kLetters[query]);
        }
        bcatcstr(text, ")");
    }
    AddAssignPrologue(context, opened);
}

/* Splits the query into one assignment per written component, because the four results come from
   different GLSL expressions and cannot be read with a single swizzle. */
static void TranslateResInfo(TranslationContext* context, Instruction* instruction)
{
    const Operand* resource = &instruction->operands[2];
    /* An empty mask stands for a destination without component selection and is treated as all
       four components. */
    uint32_t written = GetOperandWriteMask(&instruction->operands[0]);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    for (uint32_t i = 0; i < 4; i++)
    {
        if (!(written & (1u << i)))
            continue;
        uint32_t query = i;
        /* The resource's swizzle says which result goes where. With destination .xy and resource
           swizzle wxyz, x receives query 3, the level count, and y receives query 0, the width. */
        if (resource->selectionMode == OPERAND_4_COMPONENT_SWIZZLE_MODE)
            query = resource->swizzle[i] & 3;
        else if (resource->selectionMode == OPERAND_4_COMPONENT_SELECT_1_MODE)
            query = resource->swizzle[0] & 3;
        GetResInfoData(context, instruction, query, i);
    }
}

static void TranslateLod(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    const CoordinateForm form = GetCoordinateForm(TextureDimension(context, &operands[2]));
    const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, 4);
    /* GLSL spells the core function textureQueryLod, while the ARB extension that preceded it uses
       textureQueryLOD; the names are case sensitive, so the target decides. */
    bcatcstr(Text(context), context->shader->targetLanguage < 9 ? "textureQueryLOD(" : "textureQueryLod(");
    ResourceName(NULL, context, GROUP_TEXTURE, (uint32_t)operands[2].registerNumber, 0);
    bcatcstr(Text(context), ",");
    WriteCoordinate(context, &operands[1], &form);
    bcatcstr(Text(context), ")");
    WriteResourceSelection(context, &operands[2], GetOperandWriteMask(&operands[0]));
    AddAssignPrologue(context, opened);
}

/* Takes the dimension from the instruction rather than from a binding, in the same numbering as
   GetCoordinateForm. It writes its own indentation, assignment and semicolon instead of using the
   AddAssign pair. */
static void TranslateImageLoad(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const uint32_t dimension = instruction->resourceDimension;
    /* Tested before anything is written, so a rejected load leaves no partial statement behind. */
    if (dimension > 10)
    {
        context->untranslated++;
        return;
    }
    AddIndentation(context);
    TranslateOperand(context, &operands[0], XLATE_DESTINATION);
    bcatcstr(text, " = imageLoad(");
    TranslateOperand(context, &operands[2], XLATE_NAME_ONLY);
    bcatcstr(text, ", (");
    /* The whole coordinate is put in parentheses so that the suffix chosen below applies to the
       complete expression and not just to its last term. */
    TranslateOperand(context, &operands[1], XLATE_INT);
    switch (dimension)
    {
        case 3:
        case 4:
        case 6:
        case 7: bcatcstr(text, ").xy)"); break;
        case 5:
        case 8:
        case 9:
        case 10: bcatcstr(text, ").xyz)"); break;
        default: bcatcstr(text, ").x)"); break;
    }
    TranslateOperandSwizzle(context, &operands[2]);
    bcatcstr(text, ";\n");
}

/* Operand 0 is the image, 1 the coordinate and 2 the value. The view dimension comes from the
   binding and so follows the numbering of TranslateFetch, not that of TranslateImageLoad. */
static void TranslateImageStore(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    uint32_t flags, viewDimension;
    GetBindingFacts(context, GROUP_UAV, &operands[0], &flags, &viewDimension);
    AddIndentation(context);
    bcatcstr(text, "imageStore(");
    TranslateOperand(context, &operands[0], XLATE_NAME_ONLY);
    /* Both strings stay null when the view is unknown, and the coordinate is then left out
       altogether. */
    const char* open = NULL;
    const char* close = NULL;
    switch (viewDimension)
    {
        case 1:
        case 2:
            open = ", int(";
            close = "), ";
            break;
        case 3:
        case 4:
        case 6:
            open = ", ivec2(";
            close = ".xy), ";
            break;
        case 5:
        case 7:
        case 8:
        case 9:
            open = ", ivec3(";
            close = ".xyz), ";
            break;
        case 10:
            open = ", ivec4(";
            close = ".xyzw) ";
            break;
        default:
            /* A view without a binding has no known coordinate form. */
            context->untranslated++;
            break;
    }
    if (open != NULL)
    {
        bcatcstr(text, open);
        TranslateOperand(context, &operands[1], XLATE_NAME_ONLY);
        bcatcstr(text, close);
    }
    /* The value is read with the flags of the image's return type, since imageStore on an integer
       image takes an integer vector and on a float image a float one. */
    TranslateOperand(context, &operands[2], flags);
    bcatcstr(text, ");\n");
}

/* The member of a structured element that a component of an access reads. */
static const ShaderVarType* LookupStructuredVar(TranslationContext* context, const Operand* memory,
                                                const Operand* offset, uint32_t component)
{
    Shader* shader = context->shader;
    const int32_t r = memory->registerNumber;
    /* Shared memory has no buffer description; its layout is kept per register in the shader
       itself. All other memory goes through the binding lookup below. */
    if (memory->type == OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY)
        return r >= 0 && r < MAX_GROUPSHARED ? &shader->tgsmVariables[r] : NULL;
    ConstantBuffer* buffer = NULL;
    GetConstantBufferFromBindingPoint(memory->type == OPERAND_TYPE_UNORDERED_ACCESS_VIEW ? GROUP_UAV : GROUP_TEXTURE,
                                      (uint32_t)r, &shader->info, &buffer);
    /* Null means that the layout is unknown. Callers then write the element without a member name
       and fall back to an integer type. */
    if (buffer == NULL)
        return NULL;
    const uint32_t position = ((offset->immediates32[0] + 4 * component) % 16) / 4;
    const uint32_t swizzle[4] = {position, position, position, position};
    const ShaderVarType* type = NULL;
    int32_t arrayIndex = -1, rebase = 0;
    if (!GetShaderVarFromOffset(0, swizzle, buffer, &type, &arrayIndex, &rebase))
        return NULL;
    return type;
}

/* A structured buffer of a plain type describes its element under the name "$Element". That is no
   GLSL identifier, so the element is written as buffer[i] with no member after it. */
static int HasMemberName(const ShaderVarType* member)
{
    return member != NULL && strcmp(member->name, "$Element") != 0;
}

static void WriteStructuredElement(TranslationContext* context, Operand* memory, Operand* index,
                                   const ShaderVarType* member)
{
    ByteString* text = Text(context);
    if (memory->type == OPERAND_TYPE_UNORDERED_ACCESS_VIEW)
    {
        ConstantBuffer* buffer = NULL;
        GetConstantBufferFromBindingPoint(GROUP_UAV, (uint32_t)memory->registerNumber, &context->shader->info, &buffer);
        /* Writable buffers are named after their description if there is one and by binding
           otherwise; read-only ones have a fixed name built from the register, such as
           StructuredRes3. */
        if (buffer != NULL)
            bcatcstr(text, buffer->name);
        else
            ResourceName(NULL, context, GROUP_UAV, (uint32_t)memory->registerNumber, 0);
        bcatcstr(text, "[");
    }
    else
        bformata(text, "StructuredRes%d[", memory->registerNumber);
    TranslateOperand(context, index, XLATE_INT);
    bcatcstr(text, "]");
    if (HasMemberName(member))
        bformata(text, ".%s", member->name);
}

/* Loads are gathered as unsigned words, one per written component, and combined in a single
   constructor. Structured loads have the element index in operand 1 and the byte offset in operand
   2, which puts the memory at 3 instead of 2. */
static void TranslateShaderStorageLoad(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const int structured = instruction->opcode == OPCODE_LD_STRUCTURED;
    Operand* memory = &operands[structured ? 3 : 2];
    const uint32_t n = GetNumSwizzleElements(&operands[0]);
    uint32_t written = GetOperandWriteMask(&operands[0]);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    int opened = AddAssignToDest(&operands[0], context, SVT_UINT, n);
    if (n >= 2)
    {
        bformata(text, "%s(", GetConstructorForType(SVT_UINT, (int)n));
        /* The constructor's parenthesis is added to the count because nothing here closes it;
           AddAssignPrologue does so at the end. */
        opened++;
    }
    const int swizzled = memory->selectionMode == OPERAND_4_COMPONENT_SWIZZLE_MODE;
    int first = 1;
    for (uint32_t i = 0; i < 4; i++)
    {
        if (!(written & (1u << i)))
            continue;
        if (!first)
            bcatcstr(text, ", ");
        first = 0;
        if (!structured)
        {
            if (memory->type == OPERAND_TYPE_UNORDERED_ACCESS_VIEW)
                ResourceName(NULL, context, GROUP_UAV, (uint32_t)memory->registerNumber, 0);
            else
                bformata(text, "RawRes%d", memory->registerNumber);
            /* The address is in bytes and the array holds 32-bit words. Byte 16 with swizzle
               component 2 becomes (16 >> 2) + 2, which is word 6. */
            bcatcstr(text, "[((");
            TranslateOperand(context, &operands[1], XLATE_INT);
            bcatcstr(text, ") >> 2)");
            if (swizzled && (memory->swizzle[i] & 3) != 0)
                bformata(text, " + %u", memory->swizzle[i] & 3);
            bcatcstr(text, "]");
            continue;
        }
        const uint32_t c = swizzled ? memory->swizzle[i] & 3 : i;
        if (memory->type == OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY)
        {
            TranslateOperand(context, memory, XLATE_NAME_ONLY);
            bcatcstr(text, "[");
            TranslateOperand(context, &operands[1], XLATE_INT);
            /* Shared memory keeps each element as an array of words named value, so the byte
               offset is turned into a word index: offset 8 with component 1 reads value[3]. */
            bcatcstr(text, "].value[(");
            TranslateOperand(context, &operands[2], XLATE_UINT);
            bformata(text, " >> 2u) + %u]", c);
            continue;
        }
        const ShaderVarType* member = LookupStructuredVar(context, memory, &operands[2], c);
        const uint32_t type = member != NULL ? member->varType : SVT_UINT;
        /* The constructor takes raw bits, so floats are reinterpreted and not converted; a plain
           uint(1.5) would give 1 and lose the bit pattern. */
        if (type == SVT_DOUBLE)
            bcatcstr(text, "unpackDouble2x32(");
        else if (type == SVT_FLOAT)
            bcatcstr(text, "floatBitsToUint(");
        WriteStructuredElement(context, memory, &operands[1], member);
        if (type == SVT_DOUBLE || type == SVT_FLOAT)
            bcatcstr(text, ")");
        /* unpackDouble2x32 has just supplied two words, so the component that holds the double's
           second half is passed over. */
        if (type == SVT_DOUBLE)
            i++;
    }
    AddAssignPrologue(context, opened);
}

/* Writes one assignment per component, unlike the load, because each component may land in a
   different word or member. The structured form has the element index, byte offset and value in
   operands 1 to 3; the raw form has the address and value in 1 and 2. */
static void TranslateShaderStorageStore(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const int structured = instruction->opcode == OPCODE_STORE_STRUCTURED;
    Operand* memory = &operands[0];
    Operand* value = &operands[structured ? 3 : 2];
    const int shared = memory->type == OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY;
    uint32_t written = GetOperandWriteMask(memory);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    uint32_t k = 0;
    for (uint32_t i = 0; i < 4; i++)
    {
        if (!(written & (1u << i)))
            continue;
        const ShaderVarType* member = NULL;
        /* Raw and shared memory hold unsigned words, so the value is read as its bits. Only a
           structured member with a known type changes this below. */
        uint32_t readFlags = XLATE_UINT;
        AddIndentation(context);
        if (!structured)
        {
            TranslateOperand(context, memory, XLATE_NAME_ONLY | XLATE_DESTINATION);
            bcatcstr(text, "[((");
            TranslateOperand(context, &operands[1], XLATE_INT | XLATE_UINT);
            /* Component i is the i-th word after the address: byte 16 and component 3 give (16 >>
               2) + 3, word 7. */
            bformata(text, ") >> 2) + %u]", i);
        }
        else
        {
            if (!shared)
            {
                member = LookupStructuredVar(context, memory, &operands[2], i);
                /* The value has to be read in the member's own type, for GLSL has no implicit
                   conversion from float to int or from uint to int in an assignment. */
                if (member != NULL && member->varType == SVT_INT)
                    readFlags = XLATE_INT;
                else if (member != NULL && (member->varType == SVT_FLOAT || member->varType == SVT_DOUBLE))
                    readFlags = XLATE_DEFAULT;
            }
            if (memory->type == OPERAND_TYPE_RESOURCE)
                bformata(text, "StructuredRes%d", memory->registerNumber);
            else
                TranslateOperand(context, memory, XLATE_NAME_ONLY | XLATE_DESTINATION);
            bcatcstr(text, "[");
            TranslateOperand(context, &operands[1], XLATE_INT | XLATE_UINT);
            if (shared)
            {
                bcatcstr(text, "].value[");
                TranslateOperand(context, &operands[2], XLATE_INT | XLATE_UINT);
                /* The byte offset is divided by 4 to reach the word, then moved on by the
                   component: offset 8 and component 1 write value[3], the same word the load
                   reads. */
                bformata(text, "/4u  + %u]", i);
            }
            else
            {
                bcatcstr(text, "]");
                if (HasMemberName(member))
                    bformata(text, ".%s", member->name);
            }
        }
        bcatcstr(text, " = (");
        /* The value's components are taken by k, the count of components stored so far, and not by
           the destination's index i. A value with a single component is reused for each one
           written. */
        if (GetNumSwizzleElements(value) >= 2)
            TranslateOperandWithMask(context, value, readFlags, 1u << (k < 4 ? k : 3));
        else
            TranslateOperandWithMask(context, value, readFlags, OPERAND_4_COMPONENT_MASK_X);
        k++;
        bcatcstr(text, ");\n");
        if (member != NULL && member->varType == SVT_DOUBLE)
            i++;
    }
}

/* Decides how an atomic is addressed: by element for a structured view, by word for a raw one, and
   not at all for ATOMIC_TARGET_NONE. */
typedef enum AtomicTarget
{
    ATOMIC_TARGET_NONE,
    ATOMIC_TARGET_STRUCTURED,
    ATOMIC_TARGET_RAW
} AtomicTarget;

/* The storage arrays that atomics can address: structured and raw views.
 * Shared memory and typed views have no array form here. */
static AtomicTarget GetAtomicTarget(TranslationContext* context, const Operand* memory)
{
    if (memory->type != OPERAND_TYPE_UNORDERED_ACCESS_VIEW)
        return ATOMIC_TARGET_NONE;
    const ResourceBinding* binding = NULL;
    /* Without a binding the kind of view is unknown, and guessing would mix up element and byte
       addressing, so the atomic is refused. */
    if (!GetResourceFromBindingPoint(GROUP_UAV, (uint32_t)memory->registerNumber, &context->shader->info, &binding) ||
        binding == NULL)
        return ATOMIC_TARGET_NONE;
    switch (binding->type)
    {
        case 6:  /* read-write structured */
        case 9:  /* append */
        case 10: /* consume */
        case 11: /* structured with counter */ return ATOMIC_TARGET_STRUCTURED;
        case 8: /* read-write raw */ return ATOMIC_TARGET_RAW;
        default: return ATOMIC_TARGET_NONE;
    }
}

/* Handles both families of atomics. The immediate ones return the old value and have a destination
   as operand 0; the others start directly with the memory. */
static void TranslateAtomicMemOp(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const char* function = NULL;
    int immediate = 0, compare = 0;
    switch (instruction->opcode)
    {
        /* The immediate form only sets its flag and then shares the function name of the plain
           form, so the missing breaks are needed. */
        case OPCODE_IMM_ATOMIC_AND: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_AND: function = "atomicAnd"; break;
        case OPCODE_IMM_ATOMIC_OR: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_OR: function = "atomicOr"; break;
        case OPCODE_IMM_ATOMIC_XOR: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_XOR: function = "atomicXor"; break;
        case OPCODE_IMM_ATOMIC_IADD: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_IADD: function = "atomicAdd"; break;
        case OPCODE_IMM_ATOMIC_IMAX:
        case OPCODE_IMM_ATOMIC_UMAX: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_IMAX:
        /* Signed and unsigned forms share one name because GLSL picks the overload by argument
           type; the type worked out further down therefore matters. */
        case OPCODE_ATOMIC_UMAX: function = "atomicMax"; break;
        case OPCODE_IMM_ATOMIC_IMIN:
        case OPCODE_IMM_ATOMIC_UMIN: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_IMIN:
        case OPCODE_ATOMIC_UMIN: function = "atomicMin"; break;
        case OPCODE_IMM_ATOMIC_EXCH:
            immediate = 1;
            function = "atomicExchange";
            break;
        case OPCODE_IMM_ATOMIC_CMP_EXCH: immediate = 1; /* fall through */
        case OPCODE_ATOMIC_CMP_STORE:
            compare = 1;
            function = "atomicCompSwap";
            break;
        default: return;
    }
    /* Shifts all operand positions at once. A returning compare-exchange has its memory at 1,
       address at 2, comparison at 3 and new value at 4; the plain compare-store has them at 0 to
       3. */
    const int first = immediate ? 1 : 0;
    Operand* memory = &operands[first];
    Operand* address = &operands[first + 1];
    Operand* compareValue = compare ? &operands[first + 2] : NULL;
    Operand* value = &operands[first + 2 + compare];

    const AtomicTarget target = GetAtomicTarget(context, memory);
    /* Checked before any output, so a refused atomic leaves no partial text. */
    if (target == ATOMIC_TARGET_NONE)
    {
        context->untranslated++;
        return;
    }
    /* The member is found at the byte offset, the address's second
     * component, where that is a literal. */
    Operand offset;
    memset(&offset, 0, sizeof(offset));
    /* A literal address of element 3 and byte 8 looks up the member at byte 8, which
       LookupStructuredVar treats as the third word. */
    if (address->type == OPERAND_TYPE_IMMEDIATE32 && address->componentCount == 4)
        offset.immediates32[0] = address->immediates32[1];
    const ShaderVarType* member =
        target == ATOMIC_TARGET_STRUCTURED ? LookupStructuredVar(context, memory, &offset, 0) : NULL;
    /* The GLSL atomics exist only for int and uint. Raw views are always uint, and a structured
       one is uint only if its member is known to be; everything else is handled as int. */
    const uint32_t type =
        target == ATOMIC_TARGET_RAW || (member != NULL && member->varType == SVT_UINT) ? SVT_UINT : SVT_INT;
    const uint32_t flags = type == SVT_UINT ? XLATE_UINT | XLATE_BITCAST_UINT : XLATE_INT | XLATE_BITCAST_INT;
    int opened = 0;
    /* With a returned value, AddAssignToDest opens the statement; without one the call stands
       alone and needs its indentation written here. */
    if (immediate)
        opened = AddAssignToDest(&operands[0], context, member != NULL ? member->varType : type, 1);
    else
        AddIndentation(context);
    bformata(text, "%s(", function);
    ResourceName(NULL, context, GROUP_UAV, (uint32_t)memory->registerNumber, 0);
    /* A structured view is addressed by element (the address's first
     * component), a raw one by byte. */
    bcatcstr(text, target == ATOMIC_TARGET_RAW ? "[((" : "[");
    TranslateOperandWithMask(context, address, XLATE_INT, OPERAND_4_COMPONENT_MASK_X);
    /* A raw address is in bytes and becomes a word index, so byte 20 addresses word 5; a
       structured index is used unchanged. */
    bcatcstr(text, target == ATOMIC_TARGET_RAW ? ") >> 2)]" : "]");
    if (HasMemberName(member))
        bformata(text, ".%s", member->name);
    bcatcstr(text, ", ");
    /* The comparison value goes before the new value, which is the argument order of
       atomicCompSwap. */
    if (compareValue != NULL)
    {
        TranslateOperand(context, compareValue, flags);
        bcatcstr(text, ", ");
    }
    TranslateOperand(context, value, flags);
    bcatcstr(text, ")");
    /* A statement opened by AddAssignToDest is ended by its counterpart; the standalone call has
       to end itself. */
    if (immediate)
        AddAssignPrologue(context, opened);
    else
        bcatcstr(text, ";\n");
}

/* The call text passed in opens two parentheses, for int( and for the counter function, and the
   closing string here matches them; a new call text must keep that number. The counter's name is
   the view's name followed by "_counter". */
static void TranslateCounter(TranslationContext* context, Instruction* instruction, const char* call)
{
    AddIndentation(context);
    TranslateOperand(context, &instruction->operands[0], XLATE_DESTINATION);
    bcatcstr(Text(context), call);
    ResourceName(NULL, context, GROUP_UAV, (uint32_t)instruction->operands[1].registerNumber, 0);
    bcatcstr(Text(context), "_counter));\n");
}

/* The flags are tested independently, so one instruction can produce several barriers, and one
   with none of these bits produces no text. */
static void TranslateSync(TranslationContext* context, const Instruction* instruction)
{
    if (instruction->syncFlags & 0x800)
    {
        AddIndentation(context);
        bcatcstr(Text(context), "groupMemoryBarrier();\n");
    }
    if (instruction->syncFlags & 0x1000)
    {
        AddIndentation(context);
        bcatcstr(Text(context), "memoryBarrierShared();\n");
    }
    /* Either bit asks for the same barrier, so both together still write it once. */
    if (instruction->syncFlags & (0x2000 | 0x4000))
    {
        AddIndentation(context);
        bcatcstr(Text(context), "memoryBarrier();\n");
    }
}

/* Returns 1 if the opcode belongs here and 0 if the caller must look elsewhere. A 1 does not mean
   that GLSL was produced: a refused operation also returns 1 and shows only in
   context->untranslated. */
int TranslateTextureInstruction(TranslationContext* context, Instruction* instruction)
{
    switch (instruction->opcode)
    {
        case OPCODE_SAMPLE: TranslateTextureSample(context, instruction, SAMPLE_PLAIN); break;
        case OPCODE_SAMPLE_C: TranslateTextureSample(context, instruction, SAMPLE_COMPARE); break;
        case OPCODE_SAMPLE_C_LZ: TranslateTextureSample(context, instruction, SAMPLE_COMPARE_LEVEL_ZERO); break;
        case OPCODE_SAMPLE_L: TranslateTextureSample(context, instruction, SAMPLE_LEVEL); break;
        case OPCODE_SAMPLE_D: TranslateTextureSample(context, instruction, SAMPLE_GRADIENT); break;
        case OPCODE_SAMPLE_B: TranslateTextureSample(context, instruction, SAMPLE_BIAS); break;
        case OPCODE_GATHER4:
        case OPCODE_GATHER4_C:
        case OPCODE_GATHER4_PO:
        case OPCODE_GATHER4_PO_C: TranslateGather(context, instruction); break;
        case OPCODE_LD:
        case OPCODE_LD_MS: TranslateFetch(context, instruction); break;
        case OPCODE_RESINFO: TranslateResInfo(context, instruction); break;
        case OPCODE_LOD: TranslateLod(context, instruction); break;
        case OPCODE_LD_UAV_TYPED: TranslateImageLoad(context, instruction); break;
        case OPCODE_STORE_UAV_TYPED: TranslateImageStore(context, instruction); break;
        case OPCODE_LD_RAW:
        case OPCODE_LD_STRUCTURED: TranslateShaderStorageLoad(context, instruction); break;
        case OPCODE_STORE_RAW:
        case OPCODE_STORE_STRUCTURED: TranslateShaderStorageStore(context, instruction); break;
        /* Must be matched before the ranges in the default case, as these two work on a view's
           counter and not on its memory. */
        case OPCODE_IMM_ATOMIC_ALLOC: TranslateCounter(context, instruction, " = int(atomicCounterIncrement("); break;
        case OPCODE_IMM_ATOMIC_CONSUME: TranslateCounter(context, instruction, " = int(atomicCounterDecrement("); break;
        case OPCODE_SYNC: TranslateSync(context, instruction); break;
        default:
            /* Relies on the order of the opcode enumeration: an opcode added inside either range
               is sent to TranslateAtomicMemOp, which writes nothing for one that it does not list. */
            if ((instruction->opcode >= OPCODE_ATOMIC_AND && instruction->opcode <= OPCODE_ATOMIC_UMIN) ||
                (instruction->opcode >= OPCODE_IMM_ATOMIC_IADD && instruction->opcode <= OPCODE_IMM_ATOMIC_UMIN))
            {
                TranslateAtomicMemOp(context, instruction);
                break;
            }
            return 0;
    }
    return 1;
}
