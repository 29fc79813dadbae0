/* Instructions: the opcode token, its extended tokens and the operands of each
 * opcode, plus what instructions reveal about the program's declarations
 * (inputs read, textures sampled with comparison, texture-sampler pairs). */
#include "external/HLSLCrossCompiler/src/internal/decode.h"
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#include <string.h>

/* Operands per opcode, in bytecode order; KEPT marks the opcodes that are kept
 * without operands and skipped by their length (declarations among them). */
#define KEPT (-1)
/* The index is the opcode number, and the number at the start of each row is that of its first
   entry. DecodeOperands trusts these counts, so none may exceed MAX_INSTRUCTION_OPERANDS; the
   largest is 6. The element type must be signed because KEPT is -1. */
static const int8_t OperandCounts[NUM_OPCODES] = {
    /*   0 */ 3,    3,    0,    1,    KEPT, 2,    1,    0,    1,    0,
    /*  10 */ 0,    2,    2,    1,    3,    3,    3,    3,    0,    0,
    /*  20 */ 0,    0,    0,    0,    3,    2,    2,    2,    2,    3,
    /*  30 */ 3,    1,    3,    3,    3,    4,    3,    3,    4,    3,
    /*  40 */ 2,    3,    3,    2,    1,    3,    4,    2,    0,    3,
    /*  50 */ 4,    3,    3,    0,    2,    4,    3,    3,    0,    2,
    /*  60 */ 3,    3,    0,    1,    2,    2,    2,    2,    2,    4,
    /*  70 */ 5,    5,    5,    6,    5,    2,    1,    3,    4,    3,
    /*  80 */ 3,    KEPT, KEPT, KEPT, KEPT, 3,    2,    3,    KEPT, KEPT,
    /*  90 */ KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT,
    /* 100 */ KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, 4,    4,
    /* 110 */ KEPT, KEPT, KEPT, KEPT, 0,    0,    0,    1,    1,    1,
    /* 120 */ 1,    KEPT, 2,    2,    2,    2,    5,    5,    6,    2,
    /* 130 */ 2,    2,    KEPT, KEPT, 2,    2,    2,    2,    4,    4,
    /* 140 */ 5,    2,    5,    KEPT, KEPT, KEPT, KEPT, KEPT, KEPT, KEPT,
    /* 150 */ KEPT, KEPT, KEPT, 0,    KEPT, KEPT, KEPT, KEPT, KEPT, KEPT,
    /* 160 */ KEPT, KEPT, KEPT, 3,    3,    3,    3,    4,    4,    3,
    /* 170 */ 3,    3,    4,    3,    3,    3,    3,    3,    2,    2,
    /* 180 */ 4,    4,    4,    4,    4,    5,    4,    4,    4,    4,
    /* 190 */ 0,    3,    3,    3,    3,    3,    3,    3,    3,    2,
    /* 200 */ 4,    2,    2,    3,    3,    2,    KEPT, KEPT, KEPT, KEPT,
    /* 210 */ 3,    4,    2,    KEPT, KEPT, KEPT, KEPT, KEPT, KEPT,
};

/* Index of the first operand treated as a source. It is 0 where no destination is written, 2 for
   sincos and imul, which write two results, and 1 for everything else. */
static uint32_t FirstSourceOperand(uint32_t opcode)
{
    switch (opcode)
    {
        case OPCODE_BREAK:
        case OPCODE_CONTINUE:
        case OPCODE_CUT:
        case OPCODE_DEFAULT:
        case OPCODE_ELSE:
        case OPCODE_EMIT:
        case OPCODE_EMITTHENCUT:
        case OPCODE_ENDIF:
        case OPCODE_ENDLOOP:
        case OPCODE_ENDSWITCH:
        case OPCODE_LOOP:
        case OPCODE_NOP:
        case OPCODE_RET:
        case OPCODE_HS_CONTROL_POINT_PHASE:
        case OPCODE_HS_FORK_PHASE:
        case OPCODE_HS_JOIN_PHASE:
        case OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT:
        case OPCODE_SYNC:
        case OPCODE_CASE:
        case OPCODE_LABEL:
        case OPCODE_SWITCH:
        case OPCODE_EMIT_STREAM:
        case OPCODE_CUT_STREAM:
        case OPCODE_EMITTHENCUT_STREAM:
        case OPCODE_INTERFACE_CALL: return 0;
        case OPCODE_SINCOS:
        case OPCODE_IMUL: return 2;
        default: return 1;
    }
}

/* Opcodes whose token uses bit 18 to choose between testing for zero and for non-zero. For other
   opcodes testNonZero stays 0. */
static int TestsNonZero(uint32_t opcode)
{
    return opcode == OPCODE_BREAKC || opcode == OPCODE_CONTINUEC || opcode == OPCODE_DISCARD || opcode == OPCODE_IF ||
           opcode == OPCODE_RETC || opcode == OPCODE_CALLC;
}

/* Turns a four-bit two's complement field into -8 to 7. For 0xF: 15 ^ 8 = 7, and 7 - 8 = -1; for
   7: 7 ^ 8 = 15, and 15 - 8 = 7. The mask lets callers pass a shifted token with higher bits still
   set. */
static int32_t SignExtend4(uint32_t bits) { return (int32_t)((bits & 0xF) ^ 8) - 8; }

/* Handles one extended token, with the low six bits naming its kind. An unknown kind is ignored,
   not refused, so the rest of the chain is still read. */
static void DecodeExtendedOpcode(uint32_t token, Instruction* instruction)
{
    switch (token & 0x3F)
    {
        case EXTENDED_OPCODE_SAMPLE_CONTROLS:
            /* Set even when all three offsets are 0, so it tells that the token was present, not
               that the offset has an effect. */
            instruction->hasTexelOffset = 1;
            instruction->texelOffset[0] = (int8_t)SignExtend4(token >> 9);
            instruction->texelOffset[1] = (int8_t)SignExtend4(token >> 13);
            instruction->texelOffset[2] = (int8_t)SignExtend4(token >> 17);
            break;
        case EXTENDED_OPCODE_RESOURCE_DIM: instruction->resourceDimension = (token >> 6) & 0x1F; break;
        case EXTENDED_OPCODE_RESOURCE_RETURN_TYPE:
            /* Four bits per component starting at bit 6: component 0 is in bits 6 to 9 and
               component 3 in bits 18 to 21. */
            for (int i = 0; i < 4; i++)
                instruction->resourceReturnType[i] = (token >> (6 + 4 * i)) & 0xF;
            break;
        default: break;
    }
}

/* Returns the first match as a pointer into the caller's array, so changes made through it stay in
   the declaration. Raw and structured resources have other opcodes and do not match. */
static Declaration* FindResourceDeclaration(Declaration* declarations, uint32_t count, const Operand* texture)
{
    for (uint32_t i = 0; i < count; i++)
    {
        Declaration* declaration = &declarations[i];
        if (declaration->opcode == OPCODE_DCL_RESOURCE && declaration->operands[0].type == OPERAND_TYPE_RESOURCE &&
            declaration->operands[0].registerNumber == texture->registerNumber)
            return declaration;
    }
    return NULL;
}

/* A texture without a matching declaration is ignored. The flag feeds into the name built by
   MarkTextureSamplerPair, so for a comparison sample this must run first. */
void MarkTextureAsShadow(const ShaderInfo* info, Declaration* declarations, uint32_t declarationCount,
                         const Operand* texture)
{
    (void)info;
    Declaration* declaration = FindResourceDeclaration(declarations, declarationCount, texture);
    if (declaration != NULL)
        declaration->isShadowTexture = 1;
}

/* Records each sampler once per texture and appends a combined name for each new pair. Returns 1
   also when there is nothing to record, which is the case for an undeclared texture or a known
   pair; 0 means that a table is full or no name could be made. */
int MarkTextureSamplerPair(const ShaderInfo* info, Declaration* declarations, uint32_t declarationCount,
                           const Operand* texture, const Operand* sampler, char (*names)[MAX_REFLECT_STRING_LENGTH],
                           uint32_t* nameCount)
{
    Declaration* declaration = FindResourceDeclaration(declarations, declarationCount, texture);
    if (declaration == NULL)
        return 1;
    const uint32_t samplerRegister = (uint32_t)sampler->registerNumber;
    /* A known pair returns before a name is built, so repeated sampling uses up no room in names,
       and the pair keeps the name it got first. */
    for (uint32_t i = 0; i < declaration->pairedSamplerCount; i++)
        if (declaration->pairedSamplers[i] == samplerRegister)
            return 1;
    /* Both limits are checked before either list grows, so a full table leaves both lists as they
       were. */
    if (declaration->pairedSamplerCount >= MAX_TEXTURE_SAMPLERS_PAIRS || *nameCount >= MAX_TEXTURE_SAMPLER_NAMES)
        return 0;
    declaration->pairedSamplers[declaration->pairedSamplerCount++] = samplerRegister;

    /* The string belongs to this function: its text is copied into names and it is destroyed
       below. */
    ByteString* name =
        TextureSamplerName(info, (uint32_t)texture->registerNumber, samplerRegister, (int)declaration->isShadowTexture);
    if (name == NULL)
        return 0;
    char* target = names[(*nameCount)++];
    /* Longer names are cut so that the terminator still fits in the fixed-size entry. */
    int length = name->length < MAX_REFLECT_STRING_LENGTH - 1 ? name->length : MAX_REFLECT_STRING_LENGTH - 1;
    memcpy(target, name->data, (size_t)length);
    target[length] = 0;
    bdestroy(name);
    return 1;
}

/* Input registers that instructions read; the second index of a
 * two-dimensional input is its register, and register 0 there is a vertex's
 * position, which is not counted. */
static int MarkInputsUsed(Shader* shader, const Instruction* instruction, int refuseOutOfRange)
{
    for (uint32_t i = 0; i < instruction->operandCount; i++)
    {
        const Operand* operand = &instruction->operands[i];
        if (operand->type != OPERAND_TYPE_INPUT && operand->type != OPERAND_TYPE_INPUT_CONTROL_POINT)
            continue;
        if (operand->indexDimensions == 2 && operand->registerNumber == 0)
            continue;
        if (operand->registerNumber < 0 || operand->registerNumber >= MAX_SHADER_VEC4_INPUT)
        {
            /* While decoding, a register outside the table makes the instruction invalid; for
               UpdateOperandReferences it is passed over. */
            if (refuseOutOfRange)
                return 0;
            continue;
        }
        shader->inputUsed[operand->registerNumber] = 1;
    }
    return 1;
}

/* With 0 as the last argument MarkInputsUsed cannot fail, so its result is dropped. */
void UpdateOperandReferences(Shader* shader, const Instruction* instruction) { MarkInputsUsed(shader, instruction, 0); }

/* Updates the declarations of the main phase's first instance from a sampling instruction. It
   needs the operands decoded already and returns 0 only when a pair could not be recorded. */
static int RecordTextureUse(Shader* shader, Instruction* instruction)
{
    ShaderPhase* main = &shader->phases[MAIN_PHASE];
    /* Without a main phase instance there are no declarations to update, and the instruction is
       still accepted. */
    if (main->instanceCount == 0)
        return 1;
    Declaration* declarations = main->declarations[0];
    const uint32_t count = main->declarationCounts[0];
    /* The usual order is destination, coordinates, texture, sampler, which puts the texture at 2.
       The gather forms with a programmable offset have that offset at 2, so texture and sampler
       move to 3 and 4. */
    int textureOperand = 2;
    switch (instruction->opcode)
    {
        case OPCODE_GATHER4_PO_C:
            textureOperand = 3;
            /* fall through */
        case OPCODE_SAMPLE_C:
        case OPCODE_SAMPLE_C_LZ:
        case OPCODE_GATHER4_C:
            MarkTextureAsShadow(&shader->info, declarations, count, &instruction->operands[textureOperand]);
            break;
        default: break;
    }
    /* A second switch, because comparison samples need both steps, and the shadow flag must be set
       before the pair's name is built. */
    switch (instruction->opcode)
    {
        case OPCODE_SAMPLE:
        case OPCODE_SAMPLE_C:
        case OPCODE_SAMPLE_C_LZ:
        case OPCODE_SAMPLE_L:
        case OPCODE_SAMPLE_D:
        case OPCODE_SAMPLE_B:
        case OPCODE_GATHER4:
        case OPCODE_GATHER4_C:
            return MarkTextureSamplerPair(&shader->info, declarations, count, &instruction->operands[2],
                                          &instruction->operands[3], shader->textureSamplerNames,
                                          &shader->textureSamplerCount);
        case OPCODE_GATHER4_PO:
        case OPCODE_GATHER4_PO_C:
            return MarkTextureSamplerPair(&shader->info, declarations, count, &instruction->operands[3],
                                          &instruction->operands[4], shader->textureSamplerNames,
                                          &shader->textureSamplerCount);
        default: return 1;
    }
}

/* Walks every slot and not just operandCount, because an operand that failed halfway is not
   counted yet. Slots that were not reached are zero from the memset in DeocdeInstruction. */
static void FreeInstructionOperands(Instruction* instruction)
{
    for (int i = 0; i < MAX_INSTRUCTION_OPERANDS; i++)
        FreeOperandIndices(&instruction->operands[i]);
}

/* The operands after the opcode and extended tokens, inside the instruction. */
static int DecodeOperands(const uint32_t* position, const uint32_t* end, Instruction* instruction, int count)
{
    for (int i = 0; i < count; i++)
    {
        uint32_t used = DecodeOperand(position, end, &instruction->operands[i]);
        if (used == 0)
            return 0;
        position += used;
        /* Raised after each success, so on failure it tells how many operands are complete. */
        instruction->operandCount = (uint32_t)i + 1;
    }
    return 1;
}

/* Decodes one instruction and returns the position after it, or NULL if it is refused. Like
   DecodeDeclaration it clears its target without releasing it, and after success the operand
   indices are the caller's to free. */
const uint32_t* DeocdeInstruction(const uint32_t* position, Instruction* instruction, Shader* shader)
{
    const uint32_t* programEnd = shader->tokens + shader->tokenCount;
    memset(instruction, 0, sizeof(*instruction));
    if (position >= programEnd)
        return NULL;
    const uint32_t token = position[0];
    const uint32_t opcode = token & 0x7FF;
    instruction->opcode = (int32_t)opcode;
    /* Read for every opcode. In a sync token the same bit also falls within the 0x7800 mask of
       syncFlags. */
    instruction->saturate = (token >> 13) & 1;
    instruction->firstSourceOperand = 1;

    uint32_t length = (token >> 24) & 0x7F;
    /* Custom data has a full 32-bit length in its second token. If that token is not there, 0 is
       used and the test below refuses it. */
    if (opcode == OPCODE_CUSTOMDATA)
        length = programEnd - position >= 2 ? position[1] : 0;
    /* A length of 0 would never move on; one past the end does not fit. */
    if (length == 0 || (opcode == OPCODE_CUSTOMDATA && length < 2) || length > (uint64_t)(programEnd - position))
        return NULL;
    const uint32_t* end = position + length;
    const uint32_t* next = end;

    const uint32_t* operandStart = position + 1;
    if (opcode != OPCODE_CUSTOMDATA)
    {
        uint32_t previous = token;
        /* Each extended token uses its own bit 31 to say that another follows. The chain must end
           inside the instruction, and operandStart is left at the first token after it. */
        while (previous >> 31)
        {
            if (operandStart >= end)
                return NULL;
            previous = *operandStart++;
            DecodeExtendedOpcode(previous, instruction);
        }
    }
    /* Marked only after the length and the extended tokens were accepted, while DecodeDeclaration
       marks the opcode before checking the length. */
    if (opcode < NUM_OPCODES)
        shader->opcodeUsed[opcode] = 1;

    /* An opcode number beyond the table counts as KEPT, so it is stepped over by its length and
       not refused. */
    int count = opcode < NUM_OPCODES ? OperandCounts[opcode] : KEPT;
    if (opcode == OPCODE_CUSTOMDATA || count == KEPT)
        return next;
    instruction->firstSourceOperand = FirstSourceOperand(opcode);
    if (TestsNonZero(opcode))
        instruction->testNonZero = (token >> 18) & 1;
    /* The bits stay at 11 to 14, unshifted, unlike resInfoReturnType below, which is moved down to
       0 to 3. */
    if (opcode == OPCODE_SYNC)
        instruction->syncFlags = token & 0x7800;
    if (opcode == OPCODE_RESINFO)
        instruction->resInfoReturnType = (token >> 11) & 3;
    if (opcode == OPCODE_INTERFACE_CALL)
    {
        /* The function index is a plain token ahead of the operand. No operand has been decoded at
           this point, so returning directly leaves nothing to free. */
        if (operandStart >= end)
            return NULL;
        instruction->interfaceFunctionIndex = *operandStart++;
    }

    if (!DecodeOperands(operandStart, end, instruction, count))
        goto refused;
    /* An immediate has no type of its own in the bytecode. Case labels are integers, and a mov
       takes the type from its destination, so a 16-bit integer destination marks the source as an
       integer. */
    if (opcode == OPCODE_CASE)
        instruction->operands[0].integerImmediate = 1;
    if (opcode == OPCODE_MOV && (instruction->operands[0].minPrecision == OPERAND_MIN_PRECISION_SINT_16 ||
                                 instruction->operands[0].minPrecision == OPERAND_MIN_PRECISION_UINT_16))
        instruction->operands[1].integerImmediate = 1;

    /* Runs after all operands are decoded, since both calls read them. A refusal here releases the
       operands, but what was already recorded in the Shader stays. */
    if (!RecordTextureUse(shader, instruction) || !MarkInputsUsed(shader, instruction, 1))
        goto refused;
    return next;

refused:
    FreeInstructionOperands(instruction);
    return NULL;
}
