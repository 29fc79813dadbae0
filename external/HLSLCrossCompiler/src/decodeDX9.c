/* DX9 vertex and pixel programs (models 1 to 3) decoded into the same
 * records as shader model 4/5 programs. Every instruction's length is checked
 * against the program before its tokens are read, and a program that does not
 * fit (or has no end token) is refused with nothing left allocated. An
 * instruction, predicate or modifier without a counterpart keeps its slot as
 * OPCODE_DX9_UNSUPPORTED, which translation refuses. The decoding tables live
 * with one decode, so programs may be decoded on several threads and no
 * program sees another's input usages. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"

#include <string.h>

#define DX9_DECODE_OPERAND_IS_SRC 0x1u
#define DX9_DECODE_OPERAND_IS_DEST 0x2u
#define DX9_DECODE_OPERAND_IS_DECL 0x4u
#define DX9_DECODE_OPERAND_IS_CONST 0x8u
#define DX9_DECODE_OPERAND_IS_ICONST 0x10u
#define DX9_DECODE_OPERAND_IS_BCONST 0x20u

#define MAX_DX9_INPUTS 64
#define MAX_DX9_OUTPUTS 16
#define DX9_USAGE_POSITION 0
#define DX9_USAGE_PSIZE 4
#define DX9_USAGE_TEXCOORD 5
#define DX9_USAGE_COLOR 10
#define DX9_USAGE_FOG 11

/* Published DX9 instruction opcodes. */
enum
{
    DX9_NOP = 0,
    DX9_MOV = 1,
    DX9_ADD = 2,
    DX9_SUB = 3,
    DX9_MAD = 4,
    DX9_MUL = 5,
    DX9_RCP = 6,
    DX9_RSQ = 7,
    DX9_DP3 = 8,
    DX9_DP4 = 9,
    DX9_MIN = 10,
    DX9_MAX = 11,
    DX9_SLT = 12,
    DX9_SGE = 13,
    DX9_EXP = 14,
    DX9_LOG = 15,
    DX9_LRP = 18,
    DX9_FRC = 19,
    DX9_LOOP = 27,
    DX9_RET = 28,
    DX9_ENDLOOP = 29,
    DX9_DCL = 31,
    DX9_POW = 32,
    DX9_NRM = 36,
    DX9_SINCOS = 37,
    DX9_REP = 38,
    DX9_ENDREP = 39,
    DX9_IF = 40,
    DX9_IFC = 41,
    DX9_ELSE = 42,
    DX9_ENDIF = 43,
    DX9_BREAK = 44,
    DX9_BREAKC = 45,
    DX9_MOVA = 46,
    DX9_DEFB = 47,
    DX9_DEFI = 48,
    DX9_TEXKILL = 65,
    DX9_TEX = 66,
    DX9_DEF = 81,
    DX9_CMP = 88,
    DX9_DP2ADD = 90,
    DX9_DSX = 91,
    DX9_DSY = 92,
    DX9_TEXLDD = 93,
    DX9_TEXLDL = 95,
    DX9_PHASE = 0xFFFD,
    DX9_COMMENT = 0xFFFE,
    DX9_END = 0xFFFF
};

/* Published DX9 register types. */
enum
{
    DX9_REG_TEMP = 0,
    DX9_REG_INPUT = 1,
    DX9_REG_CONST = 2,
    DX9_REG_ADDR_TEXTURE = 3,
    DX9_REG_RASTOUT = 4,
    DX9_REG_ATTROUT = 5,
    DX9_REG_TEXCRDOUT = 6,
    DX9_REG_CONSTINT = 7,
    DX9_REG_COLOROUT = 8,
    DX9_REG_SAMPLER = 10,
    DX9_REG_CONSTBOOL = 14,
    DX9_REG_LOOP = 15
};

typedef struct DX9DecodeState
{
    Shader* shader;
    uint32_t immediateConst[MAX_DX9_IMMCONST];
    uint32_t maxTemp;
    uint32_t inputUsage[MAX_DX9_INPUTS];
    uint32_t inputUsageIndex[MAX_DX9_INPUTS];
    /* The usages that a model 3 vertex program declares for its output
     * registers (usage + 1, 0 for an undeclared register) and their
     * indices. */
    uint32_t outputUsage[MAX_DX9_OUTPUTS];
    uint32_t outputUsageIndex[MAX_DX9_OUTPUTS];
    ConstantBuffer* globals; /* null when the program has no constants */
    int tableLoaded;
    /* One above every temporary the program names: the register that
     * normalisation works in, so it never overwrites the program's own. */
    uint32_t scratchTemp;
    /* Set by an operand without a counterpart here: a modifier of the 1.x
     * models (bias, sign, complement, scale, divide, result shift) or a
     * register type the table below does not name (depth output, face and
     * position inputs, predicates). */
    int unsupported;
} DX9DecodeState;

static uint32_t RegisterType(uint32_t token) { return ((token >> 28) & 0x7) | (((token >> 11) & 0x3) << 3); }

/* A register token made up by the decoder; swizzle or write mask in bits
 * 16-23. */
static uint32_t RegisterToken(uint32_t type, uint32_t reg, uint32_t selection)
{
    return 0x80000000u | ((type & 7) << 28) | (((type >> 3) & 3) << 11) | (selection << 16) | (reg & 0x7FF);
}

/* A vertex program's output register: by its declared usage in model 3,
 * under the name the pixel program reads that semantic and index by (a
 * texture coordinate by its usage index, the colours by theirs), so that
 * outputs of different registers never share a name; otherwise, as the
 * texture-coordinate registers of the older models, by register. */
static void DecodeVertexOutput(const DX9DecodeState* state, uint32_t reg, Operand* operand)
{
    operand->type = OPERAND_DX9_TEXCOORD;
    if (reg >= MAX_DX9_OUTPUTS || state->outputUsage[reg] == 0)
        return;
    const uint32_t index = state->outputUsageIndex[reg];
    switch (state->outputUsage[reg] - 1)
    {
        case DX9_USAGE_POSITION: operand->type = OPERAND_DX9_POSITION; break;
        case DX9_USAGE_PSIZE:
            operand->type = OPERAND_DX9_POINT_SIZE;
            operand->componentCount = 1;
            break;
        case DX9_USAGE_TEXCOORD: operand->registerNumber = (int32_t)index; break;
        case DX9_USAGE_COLOR: operand->type = index == 0 ? OPERAND_DX9_COLOR0 : OPERAND_DX9_COLOR1; break;
        case DX9_USAGE_FOG: operand->type = OPERAND_DX9_FOG; break;
        default: break;
    }
}

static void DecodeOperandDX9(DX9DecodeState* state, uint32_t token, uint32_t role, Operand* operand)
{
    const Shader* shader = state->shader;
    const uint32_t reg = token & 0x7FF;
    memset(operand, 0, sizeof(*operand));
    operand->registerNumber = (int32_t)reg;
    operand->componentCount = 4;

    if (role & DX9_DECODE_OPERAND_IS_SRC)
    {
        switch ((token >> 24) & 0xF)
        {
            case 0x1: operand->modifier = OPERAND_MODIFIER_NEG; break;
            case 0xB: operand->modifier = OPERAND_MODIFIER_ABS; break;
            case 0xC: operand->modifier = OPERAND_MODIFIER_ABSNEG; break;
            case 0x0: break;
            default: state->unsupported = 1; break;
        }
    }
    if (!(role & DX9_DECODE_OPERAND_IS_DECL))
    {
        /* A destination's result shift (1.x pixel programs). */
        if ((role & DX9_DECODE_OPERAND_IS_DEST) && ((token >> 24) & 0xF) != 0)
            state->unsupported = 1;
        if (role & DX9_DECODE_OPERAND_IS_DEST)
        {
            const uint32_t mask = (token >> 16) & 0xF;
            if (mask != 0xF)
            {
                operand->selectionEnabled = 1;
                operand->selectionMode = OPERAND_4_COMPONENT_MASK_MODE;
                operand->componentMask = mask;
            }
        }
        else
        {
            const uint32_t swizzle = (token >> 16) & 0xFF;
            operand->selectionEnabled = 1;
            if (swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF)
            {
                operand->selectionMode = OPERAND_4_COMPONENT_SELECT_1_MODE;
                operand->swizzle[0] = swizzle & 3;
            }
            else
            {
                operand->selectionMode = OPERAND_4_COMPONENT_SWIZZLE_MODE;
                for (int i = 0; i < 4; i++)
                    operand->swizzle[i] = (swizzle >> (2 * i)) & 3;
            }
            operand->rawSwizzle = swizzle;
        }
    }

    const int pixel = shader->shaderType == PIXEL_SHADER;
    switch (RegisterType(token))
    {
        case DX9_REG_TEMP:
            operand->type = OPERAND_TYPE_TEMP;
            if (reg + 1 > state->maxTemp)
                state->maxTemp = reg + 1;
            break;
        case DX9_REG_INPUT:
            operand->type = OPERAND_TYPE_INPUT;
            if (pixel)
            {
                if (reg < MAX_DX9_INPUTS && state->inputUsage[reg] == DX9_USAGE_TEXCOORD)
                {
                    operand->type = OPERAND_DX9_TEXCOORD;
                    operand->registerNumber = (int32_t)state->inputUsageIndex[reg];
                }
                else
                    operand->type = reg == 0 ? OPERAND_DX9_COLOR0 : OPERAND_DX9_COLOR1;
            }
            break;
        case DX9_REG_CONST:
        case DX9_REG_CONSTINT:
        case DX9_REG_CONSTBOOL:
        {
            const uint32_t type = RegisterType(token);
            const uint32_t kind = type == DX9_REG_CONST      ? DX9_DECODE_OPERAND_IS_CONST
                                  : type == DX9_REG_CONSTINT ? DX9_DECODE_OPERAND_IS_ICONST
                                                             : DX9_DECODE_OPERAND_IS_BCONST;
            if (reg < MAX_DX9_IMMCONST && (state->immediateConst[reg] & kind))
                operand->type = type == DX9_REG_CONST ? OPERAND_DX9_FLOAT_DEF : OPERAND_DX9_INT_DEF;
            else
            {
                operand->type = OPERAND_TYPE_CONSTANT_BUFFER;
                operand->indices[1] = reg;
            }
            break;
        }
        case DX9_REG_ADDR_TEXTURE: operand->type = pixel ? OPERAND_DX9_TEXCOORD : OPERAND_DX9_ADDRESS; break;
        case DX9_REG_RASTOUT:
            if (reg == 0)
                operand->type = OPERAND_DX9_POSITION;
            else if (reg == 1)
                operand->type = OPERAND_DX9_FOG;
            else if (reg == 2)
            {
                operand->type = OPERAND_DX9_POINT_SIZE;
                operand->componentCount = 1;
            }
            else
                operand->type = OPERAND_TYPE_OUTPUT;
            break;
        case DX9_REG_ATTROUT: operand->type = reg == 0 ? OPERAND_DX9_COLOR0 : OPERAND_DX9_COLOR1; break;
        case DX9_REG_TEXCRDOUT:
            if (pixel)
                operand->type = OPERAND_TYPE_OUTPUT;
            else
                DecodeVertexOutput(state, reg, operand);
            break;
        case DX9_REG_COLOROUT: operand->type = OPERAND_TYPE_OUTPUT; break;
        case DX9_REG_SAMPLER: operand->type = OPERAND_TYPE_RESOURCE; break;
        case DX9_REG_LOOP: operand->type = OPERAND_DX9_LOOP_COUNTER; break;
        default: state->unsupported = 1; break;
    }
}

/* Reads tokens of one instruction in order; the address token of a relative
 * register belongs to that register (shader model 2 and up), so the next
 * operand starts after it. */
typedef struct OperandReader
{
    const uint32_t* position;
    const uint32_t* end; /* the end of the instruction */
} OperandReader;

static int ReadOperand(DX9DecodeState* state, OperandReader* reader, uint32_t role, Operand* operand)
{
    if (reader->position >= reader->end)
        return 0;
    const uint32_t token = *reader->position++;
    DecodeOperandDX9(state, token, role, operand);
    if (!(role & DX9_DECODE_OPERAND_IS_DECL) && (token & (1u << 13)))
    {
        /* The 1.x models have no address token: they always index by a0.x. */
        const int implicit = state->shader->majorVersion < 2;
        if (!implicit && reader->position >= reader->end)
            return 0;
        Operand* relative = (Operand*)hlslcc_calloc(1, sizeof(Operand));
        if (relative == NULL)
            return 0;
        const uint32_t a0x = RegisterToken(DX9_REG_ADDR_TEXTURE, 0, 0x00);
        DecodeOperandDX9(state, implicit ? a0x : *reader->position++, role, relative);
        operand->relativeIndex[0] = relative;
        operand->indexDimensions = 1;
        operand->indexRepresentation[0] = OPERAND_INDEX_RELATIVE;
        operand->indices[0] = 0;
    }
    return 1;
}

/* A copy of an operand that owns its own relative index. */
static int CopyOperand(Operand* target, const Operand* source)
{
    *target = *source;
    for (int i = 0; i < MAX_OPERAND_INDICES; i++)
    {
        target->relativeIndex[i] = NULL;
        if (source->relativeIndex[i] == NULL)
            continue;
        target->relativeIndex[i] = (Operand*)hlslcc_malloc(sizeof(Operand));
        if (target->relativeIndex[i] == NULL)
            return 0;
        *target->relativeIndex[i] = *source->relativeIndex[i];
        memset(target->relativeIndex[i]->relativeIndex, 0, sizeof(target->relativeIndex[i]->relativeIndex));
    }
    return 1;
}

static int ReadSources(DX9DecodeState* state, OperandReader* reader, Instruction* instruction, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        if (!ReadOperand(state, reader, DX9_DECODE_OPERAND_IS_SRC, &instruction->operands[instruction->operandCount]))
            return 0;
        instruction->operandCount++;
    }
    return 1;
}

/* Destination and sources in the shader model 4 layout. */
static int ReadDestinationAndSources(DX9DecodeState* state, OperandReader* reader, Instruction* instruction,
                                     uint32_t sources)
{
    if (reader->position >= reader->end)
        return 0;
    instruction->saturate = (*reader->position >> 20) & 1;
    if (!ReadOperand(state, reader, DX9_DECODE_OPERAND_IS_DEST, &instruction->operands[0]))
        return 0;
    instruction->operandCount = 1;
    instruction->firstSourceOperand = 1;
    return ReadSources(state, reader, instruction, sources);
}

static int DecodeSinCos(DX9DecodeState* state, OperandReader* reader, Instruction* instruction)
{
    Operand destination;
    if (reader->position >= reader->end)
        return 0;
    instruction->saturate = (*reader->position >> 20) & 1;
    if (!ReadOperand(state, reader, DX9_DECODE_OPERAND_IS_DEST, &destination))
        return 0;
    const uint32_t mask = destination.selectionEnabled ? destination.componentMask : 0xF;
    Operand* sine = &instruction->operands[0];
    Operand* cosine = &instruction->operands[1];
    *sine = destination;
    instruction->operandCount = 1;
    if (!CopyOperand(cosine, &destination))
        return 0;
    instruction->operandCount = 2;
    sine->selectionEnabled = cosine->selectionEnabled = 1;
    sine->selectionMode = cosine->selectionMode = OPERAND_4_COMPONENT_MASK_MODE;
    sine->componentMask = mask & ~OPERAND_4_COMPONENT_MASK_Y;
    cosine->componentMask = mask & ~OPERAND_4_COMPONENT_MASK_X;
    if (!(mask & OPERAND_4_COMPONENT_MASK_X))
        sine->type = OPERAND_TYPE_NULL;
    if (!(mask & OPERAND_4_COMPONENT_MASK_Y))
        cosine->type = OPERAND_TYPE_NULL;
    instruction->firstSourceOperand = 1;
    return ReadSources(state, reader, instruction, 1);
}

/* Texture sampling: the sampler register is both the texture and the
 * sampler of the sample. */
static int DecodeTextureSample(DX9DecodeState* state, OperandReader* reader, Instruction* instruction,
                               uint32_t dx9Opcode)
{
    const uint32_t sources = dx9Opcode == DX9_TEXLDD ? 4 : 2;
    if (!ReadDestinationAndSources(state, reader, instruction, sources))
        return 0;
    Operand* operands = instruction->operands;
    Operand gradients[2];
    if (dx9Opcode == DX9_TEXLDD)
    {
        gradients[0] = operands[3];
        gradients[1] = operands[4];
    }
    operands[3] = operands[2];
    operands[3].type = OPERAND_TYPE_SAMPLER;
    operands[3].relativeIndex[0] = NULL;
    instruction->operandCount = 4;
    if (dx9Opcode == DX9_TEX)
        instruction->opcode = OPCODE_SAMPLE;
    else if (dx9Opcode == DX9_TEXLDL)
    {
        instruction->opcode = OPCODE_SAMPLE_L;
        instruction->operandCount = 5;
        if (!CopyOperand(&operands[4], &operands[1]))
            return 0;
    }
    else
    {
        instruction->opcode = OPCODE_SAMPLE_D;
        operands[4] = gradients[0];
        operands[5] = gradients[1];
        instruction->operandCount = 6;
    }
    return 1;
}

/* NRM as three records: the dot product of the source's xyz with itself
 * into a scratch register, its reciprocal square root, and the source scaled
 * by it into the destination (w scaled too, as the hardware does). */
static int DecodeNormalise(DX9DecodeState* state, const uint32_t* position, const uint32_t* end,
                           Instruction instructions[3])
{
    OperandReader reader = {position + 1, end};
    Instruction* dot = &instructions[0];
    Instruction* rsq = &instructions[1];
    Instruction* mul = &instructions[2];
    for (int i = 0; i < 3; i++)
    {
        memset(&instructions[i], 0, sizeof(instructions[i]));
        instructions[i].opcode = OPCODE_NOP;
        instructions[i].firstSourceOperand = 1;
    }
    mul->opcode = OPCODE_MUL;
    if (!ReadDestinationAndSources(state, &reader, mul, 1))
        return 0;

    Operand scratch;
    memset(&scratch, 0, sizeof(scratch));
    scratch.type = OPERAND_TYPE_TEMP;
    scratch.registerNumber = (int32_t)state->scratchTemp;
    scratch.componentCount = 4;
    scratch.selectionEnabled = 1;
    if (state->scratchTemp + 1 > state->maxTemp)
        state->maxTemp = state->scratchTemp + 1;

    dot->opcode = OPCODE_DP3;
    dot->operandCount = 3;
    dot->operands[0] = scratch;
    dot->operands[0].selectionMode = OPERAND_4_COMPONENT_MASK_MODE;
    dot->operands[0].componentMask = OPERAND_4_COMPONENT_MASK_X;
    if (!CopyOperand(&dot->operands[1], &mul->operands[1]) || !CopyOperand(&dot->operands[2], &mul->operands[1]))
        return 0;

    Operand scratchX = scratch;
    scratchX.selectionMode = OPERAND_4_COMPONENT_SELECT_1_MODE;
    scratchX.swizzle[0] = 0;
    rsq->opcode = OPCODE_RSQ;
    rsq->operandCount = 2;
    rsq->operands[0] = dot->operands[0];
    rsq->operands[1] = scratchX;

    mul->operands[2] = scratchX;
    mul->operandCount = 3;
    return 1;
}

static int DecodeInstructionDX9(DX9DecodeState* state, const uint32_t* position, const uint32_t* end,
                                Instruction* instruction)
{
    const uint32_t token = *position;
    const uint32_t dx9Opcode = token & 0xFFFF;
    OperandReader reader = {position + 1, end};
    memset(instruction, 0, sizeof(*instruction));
    instruction->opcode = OPCODE_NOP;
    instruction->firstSourceOperand = 1;

    static const struct
    {
        uint32_t dx9;
        int32_t opcode;
        uint32_t sources;
    } kArithmetic[] = {
        {DX9_MOV, OPCODE_MOV, 1},       {DX9_ADD, OPCODE_ADD, 2},       {DX9_SUB, OPCODE_ADD, 2},
        {DX9_MUL, OPCODE_MUL, 2},       {DX9_DP3, OPCODE_DP3, 2},       {DX9_DP4, OPCODE_DP4, 2},
        {DX9_MIN, OPCODE_MIN, 2},       {DX9_MAX, OPCODE_MAX, 2},       {DX9_SLT, OPCODE_LT, 2},
        {DX9_SGE, OPCODE_GE, 2},        {DX9_POW, OPCODE_DX9_POW, 2},   {DX9_MAD, OPCODE_MAD, 3},
        {DX9_CMP, OPCODE_MOVC, 3},      {DX9_LRP, OPCODE_DX9_LRP, 3},   {DX9_DP2ADD, OPCODE_DX9_DP2ADD, 3},
        {DX9_RCP, OPCODE_RCP, 1},       {DX9_RSQ, OPCODE_RSQ, 1},       {DX9_EXP, OPCODE_EXP, 1},
        {DX9_LOG, OPCODE_LOG, 1},       {DX9_FRC, OPCODE_FRC, 1},       {DX9_DSX, OPCODE_DERIV_RTX, 1},
        {DX9_DSY, OPCODE_DERIV_RTY, 1}, {DX9_MOVA, OPCODE_ROUND_NI, 1},
    };
    for (size_t i = 0; i < sizeof(kArithmetic) / sizeof(kArithmetic[0]); i++)
    {
        if (kArithmetic[i].dx9 != dx9Opcode)
            continue;
        instruction->opcode = kArithmetic[i].opcode;
        if (!ReadDestinationAndSources(state, &reader, instruction, kArithmetic[i].sources))
            return 0;
        if (dx9Opcode == DX9_SUB)
            instruction->operands[2].modifier = OPERAND_MODIFIER_NEG;
        /* The 1.x models load the address register with MOV, which rounds
         * down as MOVA does. */
        if (dx9Opcode == DX9_MOV && instruction->operands[0].type == OPERAND_DX9_ADDRESS)
            instruction->opcode = OPCODE_ROUND_NI;
        return 1;
    }

    switch (dx9Opcode)
    {
        case DX9_SINCOS: instruction->opcode = OPCODE_SINCOS; return DecodeSinCos(state, &reader, instruction);
        case DX9_LOOP:
        case DX9_REP:
        case DX9_IF:
        case DX9_IFC:
        case DX9_BREAKC:
            instruction->firstSourceOperand = 0;
            if (dx9Opcode == DX9_LOOP)
                instruction->opcode = OPCODE_LOOP;
            else if (dx9Opcode == DX9_REP)
                instruction->opcode = OPCODE_DX9_REP;
            else
            {
                instruction->opcode = dx9Opcode == DX9_BREAKC ? OPCODE_BREAKC : OPCODE_IF;
                instruction->dx9Comparison = dx9Opcode == DX9_IF ? 7 : (token >> 16) & 0x7;
            }
            return ReadSources(state, &reader, instruction, dx9Opcode == DX9_REP || dx9Opcode == DX9_IF ? 1 : 2);
        case DX9_RET: instruction->opcode = OPCODE_RET; return 1;
        case DX9_ENDLOOP: instruction->opcode = OPCODE_ENDLOOP; return 1;
        case DX9_ENDREP: instruction->opcode = OPCODE_DX9_ENDREP; return 1;
        case DX9_ELSE: instruction->opcode = OPCODE_ELSE; return 1;
        case DX9_ENDIF: instruction->opcode = OPCODE_ENDIF; return 1;
        case DX9_BREAK: instruction->opcode = OPCODE_BREAK; return 1;
        case DX9_TEXKILL:
            instruction->opcode = OPCODE_DISCARD;
            if (!ReadOperand(state, &reader, DX9_DECODE_OPERAND_IS_DEST, &instruction->operands[0]))
                return 0;
            instruction->operandCount = 1;
            return 1;
        case DX9_TEX:
        case DX9_TEXLDL:
        case DX9_TEXLDD: return DecodeTextureSample(state, &reader, instruction, dx9Opcode);
        case DX9_NOP:
        case DX9_PHASE: return 1;
        default:
            /* Instructions without a counterpart hold a slot that translation
             * refuses, rather than vanish from the program. */
            instruction->opcode = OPCODE_DX9_UNSUPPORTED;
            return 1;
    }
}

/* Fills the count slots of one instruction (three for NRM, else one); 0
 * when its operands do not fit. Predicated instructions and operands without
 * a counterpart make the slots unsupported: written unconditionally,
 * unmodified or on another register they would compute something else. */
static int DecodeSlotsDX9(DX9DecodeState* state, const uint32_t* position, const uint32_t* end,
                          Instruction* instructions, uint32_t count)
{
    state->unsupported = 0;
    /* The 1.x models' tex samples into a texture register in place: there is
     * no counterpart for that here. */
    if (state->shader->majorVersion < 2 && (*position & 0xFFFF) == DX9_TEX)
    {
        memset(instructions, 0, sizeof(*instructions));
        instructions->opcode = OPCODE_DX9_UNSUPPORTED;
        return 1;
    }
    const int decoded = count == 3 ? DecodeNormalise(state, position, end, instructions)
                                   : DecodeInstructionDX9(state, position, end, instructions);
    if (!decoded)
        return 0;
    if (state->unsupported || (*position & (1u << 28)))
        for (uint32_t i = 0; i < count; i++)
            instructions[i].opcode = OPCODE_DX9_UNSUPPORTED;
    return 1;
}

static int DecodeDefinition(DX9DecodeState* state, const uint32_t* position, const uint32_t* end,
                            Declaration* declaration)
{
    const uint32_t dx9Opcode = *position & 0xFFFF;
    if (end - position < 2)
        return 0;
    const uint32_t reg = position[1] & 0x7FF;
    if (reg >= MAX_DX9_IMMCONST)
        return 0;
    memset(declaration, 0, sizeof(*declaration));
    declaration->opcode = OPCODE_DX9_DEF;
    declaration->operandCount = 2;
    Operand* target = &declaration->operands[0];
    target->type = dx9Opcode == DX9_DEF ? OPERAND_DX9_FLOAT_DEF : OPERAND_DX9_INT_DEF;
    target->registerNumber = (int32_t)reg;
    Operand* values = &declaration->operands[1];
    values->type = OPERAND_TYPE_IMMEDIATE32;
    values->componentCount = 4;
    /* A boolean definition carries one value; the others stay 0. */
    for (int i = 0; i < 4 && position + 2 + i < end; i++)
        values->immediates32[i] = position[2 + i];
    values->integerImmediate = dx9Opcode != DX9_DEF;
    state->immediateConst[reg] |= dx9Opcode == DX9_DEF    ? DX9_DECODE_OPERAND_IS_CONST
                                  : dx9Opcode == DX9_DEFI ? DX9_DECODE_OPERAND_IS_ICONST
                                                          : DX9_DECODE_OPERAND_IS_BCONST;
    return 1;
}

/* A DCL: records an input's usage; adds a declaration unless the program is
 * a pixel program and the register is not a sampler. 0 when refused; *added
 * tells whether the declaration was filled. */
static int DecodeDCL(DX9DecodeState* state, const uint32_t* position, const uint32_t* end, Declaration* declaration,
                     int* added)
{
    Shader* shader = state->shader;
    *added = 0;
    if (end - position < 3)
        return 0;
    const uint32_t usage = position[1];
    const uint32_t reg = position[2] & 0x7FF;
    const uint32_t type = RegisterType(position[2]);
    if (type == DX9_REG_INPUT)
    {
        if (reg >= MAX_DX9_INPUTS)
            return 0;
        state->inputUsage[reg] = usage & 0xF;
        state->inputUsageIndex[reg] = (usage >> 16) & 0xF;
    }
    /* A vertex output is written to the names that the translation declares
     * for every DX9 program (TexCoord0.., BaseColour, OffsetColour, Fog,
     * gl_Position): its DCL adds no declaration of its own. */
    if (shader->shaderType == VERTEX_SHADER && type == DX9_REG_TEXCRDOUT)
    {
        if (reg >= MAX_DX9_OUTPUTS)
            return 0;
        state->outputUsage[reg] = (usage & 0xF) + 1;
        state->outputUsageIndex[reg] = (usage >> 16) & 0xF;
        return 1;
    }
    if (shader->shaderType == PIXEL_SHADER && type != DX9_REG_SAMPLER)
        return 1;

    memset(declaration, 0, sizeof(*declaration));
    Operand* operand = &declaration->operands[0];
    DecodeOperandDX9(state, position[2], DX9_DECODE_OPERAND_IS_DECL, operand);
    declaration->operandCount = 1;
    switch (operand->type)
    {
        case OPERAND_TYPE_RESOURCE:
        {
            declaration->opcode = OPCODE_DCL_RESOURCE;
            const uint32_t textureType = (usage >> 27) & 0xF;
            declaration->value = textureType == 2 ? 3 : textureType == 4 ? 5 : textureType == 3 ? 6 : 0;
            break;
        }
        case OPERAND_TYPE_CONSTANT_BUFFER:
            declaration->opcode = OPCODE_DCL_CONSTANT_BUFFER;
            operand->indices[0] = 0;
            operand->indices[1] = state->globals != NULL ? state->globals->totalSize / 16 : 0;
            break;
        case OPERAND_TYPE_OUTPUT:
            declaration->opcode = OPCODE_DCL_OUTPUT;
            if (shader->shaderType == VERTEX_SHADER && operand->registerNumber == 0)
            {
                declaration->opcode = OPCODE_DCL_OUTPUT_SIV;
                operand->systemValueName = NAME_POSITION;
            }
            break;
        default:
            declaration->opcode = shader->shaderType == VERTEX_SHADER ? OPCODE_DCL_INPUT : OPCODE_DCL_INPUT_PS;
            break;
    }
    if (declaration->opcode >= 0 && declaration->opcode < NUM_OPCODES)
        shader->opcodeUsed[declaration->opcode] = 1;
    *added = 1;
    return 1;
}

/* Tokens after an instruction token. The 1.x models leave the length field
 * empty: there an instruction runs on over its parameter tokens, which all
 * have the top bit set (DEF's four values, raw floats, excepted). */
static uint32_t InstructionLength(uint32_t major, const uint32_t* position, const uint32_t* end)
{
    const uint32_t token = *position;
    const uint32_t opcode = token & 0xFFFF;
    if (opcode == DX9_COMMENT)
        return (token >> 16) & 0x7FFF;
    if (opcode == DX9_END)
        return 0;
    if (major >= 2)
        return (token >> 24) & 0xF;
    if (opcode == DX9_DEF)
        return 5;
    uint32_t length = 0;
    while (position + 1 + length < end && (position[1 + length] & 0x80000000u))
        length++;
    return length;
}

/* Every token after an instruction's opcode names a register; the scratch
 * register of normalisation goes above the temporaries among them. */
static void NoteTemporaries(DX9DecodeState* state, const uint32_t* begin, const uint32_t* end)
{
    for (const uint32_t* token = begin; token < end; token++)
        if (RegisterType(*token) == DX9_REG_TEMP && (*token & 0x7FF) + 1 > state->scratchTemp)
            state->scratchTemp = (*token & 0x7FF) + 1;
}

#define FOURCC_CTAB ((uint32_t)'C' | ((uint32_t)'T' << 8) | ((uint32_t)'A' << 16) | ((uint32_t)'B' << 24))

/* Counts the program's declarations and instructions and loads its constant
 * table; 0 when a token does not fit or the program has no end. */
static int CountProgram(DX9DecodeState* state, const uint32_t* begin, const uint32_t* end, uint32_t* declarations,
                        uint32_t* instructions)
{
    Shader* shader = state->shader;
    *declarations = *instructions = 0;
    for (const uint32_t* position = begin; position < end;)
    {
        const uint32_t token = *position;
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == DX9_END)
            return 1;
        const uint32_t length = InstructionLength(shader->majorVersion, position, end);
        if (length > (uint64_t)(end - position - 1))
            return 0;
        if (opcode == DX9_COMMENT)
        {
            if (length >= 1 && position[1] == FOURCC_CTAB && !state->tableLoaded)
            {
                state->tableLoaded = 1;
                state->globals = LoadD3D9ConstantTable((const uint8_t*)(position + 2), (length - 1) * 4, &shader->info);
                if (state->globals == NULL)
                    return 0;
                if (state->globals->variableCount == 0)
                    state->globals = NULL;
                else
                    ++*declarations;
            }
        }
        else if (opcode == DX9_DCL)
        {
            if (shader->shaderType == VERTEX_SHADER || (length >= 2 && RegisterType(position[2]) == DX9_REG_SAMPLER))
                ++*declarations;
        }
        else if (opcode == DX9_DEF || opcode == DX9_DEFI || opcode == DX9_DEFB)
            ++*declarations;
        else
        {
            *instructions += opcode == DX9_NRM ? 3 : 1;
            NoteTemporaries(state, position + 1, position + 1 + length);
        }
        position += 1 + length;
    }
    return 0;
}

static int AllocateMainPhase(Shader* shader, uint32_t declarations, uint32_t instructions)
{
    ShaderPhase* phase = &shader->phases[MAIN_PHASE];
    phase->declarationCounts = (uint32_t*)hlslcc_calloc(1, sizeof(uint32_t));
    phase->declarations = (Declaration**)hlslcc_calloc(1, sizeof(Declaration*));
    phase->instructionCounts = (uint32_t*)hlslcc_calloc(1, sizeof(uint32_t));
    phase->instructions = (Instruction**)hlslcc_calloc(1, sizeof(Instruction*));
    if (phase->declarationCounts == NULL || phase->declarations == NULL || phase->instructionCounts == NULL ||
        phase->instructions == NULL)
        return 0;
    phase->instanceCount = 1;
    phase->declarations[0] = (Declaration*)hlslcc_calloc(declarations, sizeof(Declaration));
    phase->instructions[0] = (Instruction*)hlslcc_calloc(instructions, sizeof(Instruction));
    return phase->declarations[0] != NULL && phase->instructions[0] != NULL;
}

/* The declarations that close a program: temporaries, the constants and,
 * for vertex programs, the position. */
static void AddClosingDeclarations(DX9DecodeState* state, Declaration* declarations, uint32_t* count)
{
    Shader* shader = state->shader;
    Declaration* temps = &declarations[(*count)++];
    memset(temps, 0, sizeof(*temps));
    temps->opcode = OPCODE_DCL_TEMPS;
    temps->value = state->maxTemp;

    if (state->globals != NULL)
    {
        const uint32_t firstType = state->globals->variables[0].type.varType;
        const uint32_t type = firstType == SVT_INT    ? DX9_REG_CONSTINT
                              : firstType == SVT_BOOL ? DX9_REG_CONSTBOOL
                                                      : DX9_REG_CONST;
        const uint32_t registers = state->globals->totalSize / 16;
        const uint32_t token = RegisterToken(type, registers, 0);
        Declaration* constants = &declarations[(*count)++];
        memset(constants, 0, sizeof(*constants));
        constants->opcode = OPCODE_DCL_CONSTANT_BUFFER;
        constants->operandCount = 1;
        DecodeOperandDX9(state, token, DX9_DECODE_OPERAND_IS_DECL, &constants->operands[0]);
        constants->operands[0].indices[0] = 0;
        constants->operands[0].indices[1] = registers;
    }
    if (shader->shaderType == VERTEX_SHADER)
    {
        Declaration* position = &declarations[(*count)++];
        memset(position, 0, sizeof(*position));
        position->opcode = OPCODE_DCL_INPUT;
        position->operandCount = 1;
        position->operands[0].type = OPERAND_DX9_POSITION;
        position->operands[0].componentCount = 4;
    }
}

/* A 1.x pixel program leaves its colour in r0: it is copied to colour
 * output 0 before the program returns. */
static void AddColourFromR0(DX9DecodeState* state, Instruction* mov)
{
    memset(mov, 0, sizeof(*mov));
    mov->opcode = OPCODE_MOV;
    mov->operandCount = 2;
    mov->firstSourceOperand = 1;
    DecodeOperandDX9(state, RegisterToken(DX9_REG_COLOROUT, 0, 0xF), DX9_DECODE_OPERAND_IS_DEST, &mov->operands[0]);
    DecodeOperandDX9(state, RegisterToken(DX9_REG_TEMP, 0, 0xE4), DX9_DECODE_OPERAND_IS_SRC, &mov->operands[1]);
    state->shader->opcodeUsed[OPCODE_MOV] = 1;
}

static int DecodeProgram(DX9DecodeState* state, const uint32_t* begin, const uint32_t* end)
{
    Shader* shader = state->shader;
    uint32_t declarationCount, instructionCount;
    if (!CountProgram(state, begin, end, &declarationCount, &instructionCount))
        return 0;
    declarationCount += 1 + (shader->shaderType == VERTEX_SHADER ? 1 : 0);
    instructionCount += 1 + (shader->shaderType == PIXEL_SHADER && shader->majorVersion < 2 ? 1 : 0);
    if (!AllocateMainPhase(shader, declarationCount, instructionCount))
        return 0;
    ShaderPhase* phase = &shader->phases[MAIN_PHASE];
    Declaration* declarations = phase->declarations[0];
    Instruction* instructions = phase->instructions[0];

    for (const uint32_t* position = begin; position < end;)
    {
        const uint32_t token = *position;
        const uint32_t opcode = token & 0xFFFF;
        const uint32_t length = InstructionLength(shader->majorVersion, position, end);
        const uint32_t* next = position + 1 + length;
        if (opcode == DX9_END)
        {
            if (shader->shaderType == PIXEL_SHADER && shader->majorVersion < 2)
                AddColourFromR0(state, &instructions[phase->instructionCounts[0]++]);
            Instruction* ret = &instructions[phase->instructionCounts[0]++];
            memset(ret, 0, sizeof(*ret));
            ret->opcode = OPCODE_RET;
            AddClosingDeclarations(state, declarations, &phase->declarationCounts[0]);
            return 1;
        }
        if (opcode == DX9_COMMENT)
        {
            position = next;
            continue;
        }
        if (opcode == DX9_DEF || opcode == DX9_DEFI || opcode == DX9_DEFB)
        {
            if (!DecodeDefinition(state, position, next, &declarations[phase->declarationCounts[0]]))
                return 0;
            phase->declarationCounts[0]++;
        }
        else if (opcode == DX9_DCL)
        {
            int added = 0;
            if (!DecodeDCL(state, position, next, &declarations[phase->declarationCounts[0]], &added))
                return 0;
            phase->declarationCounts[0] += (uint32_t)added;
        }
        else
        {
            const uint32_t count = opcode == DX9_NRM ? 3 : 1;
            Instruction* slots = &instructions[phase->instructionCounts[0]];
            /* Counted before they are filled, so that a refused one's
             * operands are released with the program. */
            phase->instructionCounts[0] += count;
            if (!DecodeSlotsDX9(state, position, next, slots, count))
                return 0;
            for (uint32_t i = 0; i < count; i++)
            {
                if (slots[i].opcode >= 0 && slots[i].opcode < NUM_OPCODES)
                    shader->opcodeUsed[slots[i].opcode] = 1;
                UpdateOperandReferences(shader, &slots[i]);
            }
        }
        position = next;
    }
    return 0;
}

Shader* DecodeDX9BC(const uint8_t* bytecode, uint32_t size)
{
    if (bytecode == NULL || size < 4)
        return NULL;
    Shader* shader = (Shader*)hlslcc_calloc(1, sizeof(Shader));
    DX9DecodeState* state = (DX9DecodeState*)hlslcc_calloc(1, sizeof(DX9DecodeState));
    if (shader == NULL || state == NULL)
    {
        hlslcc_free(shader);
        hlslcc_free(state);
        return NULL;
    }
    state->shader = shader;
    const uint32_t* tokens = (const uint32_t*)bytecode;
    const uint32_t version = tokens[0];
    shader->tokens = tokens;
    shader->tokenCount = size / 4;
    shader->majorVersion = (version >> 8) & 0xFF;
    shader->minorVersion = version & 0xFF;
    shader->shaderType = (version >> 16) == 0xFFFE ? VERTEX_SHADER : PIXEL_SHADER;
    shader->info.majorVersion = shader->majorVersion;
    shader->info.minorVersion = shader->minorVersion;

    const int decoded = DecodeProgram(state, tokens + 1, tokens + shader->tokenCount);
    hlslcc_free(state);
    if (!decoded)
    {
        FreeShader(shader);
        return NULL;
    }
    return shader;
}
