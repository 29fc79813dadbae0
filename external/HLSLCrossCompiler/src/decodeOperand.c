/* Operand tokens: the operand token, an optional extended token, immediate
 * values and up to three indices, each immediate, relative (an operand of its
 * own) or both. Nothing at or past the caller's end is read. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"

#include <string.h>

/* Relative indices nest (an index register indexed by another); real
 * programs use one level, and the bound keeps hostile ones off the stack. */
#define MAX_RELATIVE_INDEX_DEPTH 4

/* Walks the tree of relative indices depth first, freeing what each record owns before the record
   itself. The operand passed in is not freed, since it usually sits inside a larger record. Slots
   are set to null, so a second call on the same operand does nothing. */
void FreeOperandIndices(Operand* operand)
{
    for (int i = 0; i < MAX_OPERAND_INDICES; i++)
    {
        if (operand->relativeIndex[i] != NULL)
        {
            FreeOperandIndices(operand->relativeIndex[i]);
            hlslcc_free(operand->relativeIndex[i]);
            operand->relativeIndex[i] = NULL;
        }
    }
}

static void DecodeComponents(uint32_t token, Operand* operand)
{
    /* This type ignores the token's component bits and becomes one unsigned component, so the
       float default the caller stored in the first slot is replaced here. */
    if (operand->type == OPERAND_TYPE_INPUT_GS_INSTANCE_ID)
    {
        operand->componentCount = 1;
        operand->componentDataTypes[0] = SVT_UINT;
        return;
    }
    switch (token & 3)
    {
        case OPERAND_4_COMPONENT:
            operand->componentCount = 4;
            operand->selectionMode = (int32_t)((token >> 2) & 3);
            if (operand->selectionMode == OPERAND_4_COMPONENT_MASK_MODE)
                operand->componentMask = (token >> 4) & 0xF;
            else if (operand->selectionMode == OPERAND_4_COMPONENT_SWIZZLE_MODE)
            {
                /* Two bits per component, lowest pair first: a raw value of 0xE4 unpacks to 0, 1,
                   2, 3, the identity swizzle. */
                operand->rawSwizzle = (token >> 4) & 0xFF;
                for (int i = 0; i < 4; i++)
                    operand->swizzle[i] = (operand->rawSwizzle >> (2 * i)) & 3;
            }
            else if (operand->selectionMode == OPERAND_4_COMPONENT_SELECT_1_MODE)
                operand->swizzle[0] = (token >> 4) & 3;
            break;
        case OPERAND_1_COMPONENT: operand->componentCount = 1; break;
        default: operand->componentCount = 0; break;
    }
}

static uint32_t DecodeOperandAt(const uint32_t* token, const uint32_t* end, Operand* operand, int depth);

/* The relative part of index i, decoded from position; the tokens it took, or
 * 0 when it does not fit. */
static uint32_t DecodeRelativeIndex(const uint32_t* position, const uint32_t* end, Operand* operand, int i, int depth)
{
    /* The outermost operand has depth 0, so four nested levels decode and an operand at depth 4
       that asks for a relative index of its own is refused. */
    if (depth >= MAX_RELATIVE_INDEX_DEPTH)
        return 0;
    Operand* relative = (Operand*)hlslcc_calloc(1, sizeof(Operand));
    if (relative == NULL)
        return 0;
    /* Attached before it is decoded, so that when the nested decode fails the caller's cleanup
       still finds the record and frees it. */
    operand->relativeIndex[i] = relative;
    return DecodeOperandAt(position, end, relative, depth + 1);
}

static uint32_t DecodeOperandAt(const uint32_t* token, const uint32_t* end, Operand* operand, int depth)
{
    /* Clearing first leaves null in the relative slots, which cleanup relies on. It also drops
       pointers the operand already held, so an operand being reused must go through
       FreeOperandIndices beforehand. */
    memset(operand, 0, sizeof(*operand));
    if (token >= end)
        return 0;
    const uint32_t* position = token;
    uint32_t first = *position++;

    operand->extended = (int32_t)(first >> 31);
    if (operand->extended)
    {
        if (position >= end)
            return 0;
        uint32_t extendedToken = *position++;
        /* Any other kind of extended token is consumed but leaves the modifier and precision at 0. */
        if ((extendedToken & 0x3F) == EXTENDED_OPERAND_MODIFIER)
        {
            operand->modifier = (int32_t)((extendedToken >> 6) & 0xFF);
            operand->minPrecision = (int32_t)((extendedToken >> 14) & 7);
        }
    }

    /* Two bits give at most 3, which equals MAX_OPERAND_INDICES, so the index loop below stays
       inside its arrays. */
    operand->indexDimensions = (int32_t)((first >> 20) & 3);
    operand->type = (int32_t)((first >> 12) & 0xFF);
    operand->selectionEnabled = 1;
    for (int i = 0; i < 4; i++)
        operand->componentDataTypes[i] = SVT_FLOAT;
    /* Must follow the type and the float defaults, because it reads the one and may override the
       other. */
    DecodeComponents(first, operand);

    if (operand->type == OPERAND_TYPE_IMMEDIATE32)
    {
        /* Compares the tokens left with the tokens needed, so no pointer past the end is formed.
           Nothing has been allocated yet, hence the plain return. */
        if (end - position < operand->componentCount)
            return 0;
        for (int i = 0; i < operand->componentCount; i++)
            operand->immediates32[i] = *position++;
    }
    else if (operand->type == OPERAND_TYPE_IMMEDIATE64)
    {
        if (end - position < 2 * operand->componentCount)
            return 0;
        for (int i = 0; i < operand->componentCount; i++)
        {
            /* The low word comes first: tokens 0x00000000 and 0x3FF00000 join to
               0x3FF0000000000000, which is 1.0. The bits are copied, not converted. */
            uint64_t bits = (uint64_t)position[0] | ((uint64_t)position[1] << 32);
            memcpy(&operand->immediates64[i], &bits, sizeof(bits));
            position += 2;
        }
    }

    if (operand->type == OPERAND_TYPE_OUTPUT_DEPTH || operand->type == OPERAND_TYPE_OUTPUT_DEPTH_GREATER_EQUAL ||
        operand->type == OPERAND_TYPE_OUTPUT_DEPTH_LESS_EQUAL)
    {
        /* The -1 survives only when the operand has no indices, since the loop below resets the
           register number. */
        operand->registerNumber = -1;
        operand->componentMask = 0xFFFFFFFFu;
    }

    for (int i = 0; i < operand->indexDimensions; i++)
    {
        operand->indices[i] = 0;
        /* Reset for each dimension, so the last index decides: immediate indices 2 and 5 leave
           registerNumber at 5, and a purely relative last index leaves it at 0. */
        operand->registerNumber = 0;
        int32_t representation = (int32_t)((first >> (22 + 3 * i)) & 3);
        operand->indexRepresentation[i] = representation;
        if (representation == OPERAND_INDEX_IMMEDIATE32 || representation == OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE)
        {
            if (position >= end)
                goto refused;
            operand->indices[i] = *position++;
            operand->registerNumber = (int32_t)operand->indices[i];
        }
        /* With both parts present the immediate token comes first, and the nested operand starts
           right after it. */
        if (representation == OPERAND_INDEX_RELATIVE || representation == OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE)
        {
            /* The relative register takes as many tokens as it is long. */
            uint32_t used = DecodeRelativeIndex(position, end, operand, i, depth);
            if (used == 0)
                goto refused;
            position += used;
        }
        else if (representation == OPERAND_INDEX_IMMEDIATE64)
        {
            if (position >= end)
                goto refused;
            position++;
        }
    }
    /* At least 1 on success, because the first token is counted, so 0 can only mean refusal.
       Tokens of nested operands are included. */
    return (uint32_t)(position - token);

refused:
    /* Earlier dimensions may already own decoded operands, so they are released before reporting
       failure. */
    FreeOperandIndices(operand);
    return 0;
}

uint32_t DecodeOperand(const uint32_t* token, const uint32_t* end, Operand* operand)
{
    return DecodeOperandAt(token, end, operand, 0);
}
