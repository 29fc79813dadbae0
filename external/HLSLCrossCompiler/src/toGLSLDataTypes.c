/* Data types of temporary register components, inferred from the
 * instructions that touch them, and integer literals, so that operands are
 * read and written as float, int or uint. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLInstruction.h"

#include <string.h>

/* Decides for each component of each temporary register whether the GLSL text treats it as float,
   int or uint. SetDataTypes fills a table from all instructions of a phase, then walks them again
   to copy the types into the operands and to flag integer literals and scalar constants. A
   component has one type for the whole instruction list, whatever the order of uses, with float
   winning over the integer types. MarkIntegerImmediates separately looks at moves of literals into
   temporaries and flags them by the first later use. Both have to run before the instructions are
   turned into text. */
#define MAX_TEMP_REGISTERS 512

/* One row per register and one entry per component x to w. At 512 by 4 entries of four bytes it
   takes 8192 bytes, and SetDataTypes allocates it on the heap. */
typedef uint32_t TypeTable[MAX_TEMP_REGISTERS][4];

/* Tells whether an instruction's literals are read as integers, and serves as the fallback for
   MarksInt. Plain moves are included though they may carry float data; their temporaries still
   become float if another instruction in the list marks them so. */
static int IsIntegerOpcode(int32_t opcode)
{
    switch (opcode)
    {
        case OPCODE_AND:
        case OPCODE_BREAKC:
        case OPCODE_CONTINUEC:
        case OPCODE_DISCARD:
        case OPCODE_IADD:
        case OPCODE_IF:
        case OPCODE_IEQ:
        case OPCODE_IGE:
        case OPCODE_ILT:
        case OPCODE_IMAD:
        case OPCODE_IMAX:
        case OPCODE_IMIN:
        case OPCODE_IMUL:
        case OPCODE_INE:
        case OPCODE_INEG:
        case OPCODE_ISHL:
        case OPCODE_ISHR:
        case OPCODE_ITOF:
        case OPCODE_MOV:
        case OPCODE_MOVC:
        case OPCODE_OR:
        case OPCODE_RETC:
        case OPCODE_USHR:
        case OPCODE_XOR: return 1;
        default: return 0;
    }
}

/* The components of a temporary that an operand touches. */
static uint32_t TouchedComponents(const Operand* operand)
{
    /* An empty mask counts as all four components. A selection with swizzle[0] equal to 2 gives 1
       << 2, that is z alone, while swizzled operands are taken to touch all four. */
    switch (operand->selectionMode)
    {
        case OPERAND_4_COMPONENT_MASK_MODE: return operand->componentMask ? operand->componentMask & 0xF : 0xF;
        case OPERAND_4_COMPONENT_SELECT_1_MODE: return 1u << (operand->swizzle[0] & 3);
        default: return 0xF;
    }
}

/* Joins a new type with what the register already holds. Take x as int, w as float and z untyped,
   then mark x and y as uint: x is typed, so all typed components join, float wins, and x, y and w
   become float while z stays untyped. */
static void SetVectorType(uint32_t reg, TypeTable table, uint32_t mask, uint32_t type)
{
    uint32_t* components = table[reg];
    int anyTyped = 0;
    for (int c = 0; c < 4; c++)
        if ((mask & (1u << c)) && components[c] != SVT_VOID)
            anyTyped = 1;
    /* If the marked components are all still untyped, they simply take the new type, even when
       others in the register have one. */
    if (anyTyped)
    {
        uint32_t joined = type;
        for (int c = 0; c < 4; c++)
        {
            if (components[c] == SVT_VOID)
                continue;
            /* Typed components outside the mask are drawn in as well, so they change together with
               the marked ones. */
            mask |= 1u << c;
            if (joined == SVT_FLOAT || components[c] == SVT_FLOAT)
                joined = SVT_FLOAT;
            else if (components[c] > joined)
                joined = components[c];
        }
        type = joined;
    }
    for (int c = 0; c < 4; c++)
        if (mask & (1u << c))
            components[c] = type;
}

static void MarkOperand(const Operand* operand, TypeTable table, uint32_t type)
{
    if (operand->type != OPERAND_TYPE_TEMP && operand->type != OPERAND_TYPE_INDEXABLE_TEMP)
        return;
    /* Registers beyond the table are skipped here and again in WriteOperandTypes, so their
       operands keep the types they had. */
    if (operand->registerNumber < 0 || operand->registerNumber >= MAX_TEMP_REGISTERS)
        return;
    SetVectorType((uint32_t)operand->registerNumber, table, TouchedComponents(operand), type);
}

static void MarkAll(const Instruction* instruction, TypeTable table, uint32_t type)
{
    for (uint32_t i = 0; i < instruction->operandCount; i++)
        MarkOperand(&instruction->operands[i], table, type);
}

/* Opcodes whose temporaries all hold ints: most of those that read integer
 * literals, the bit operations and the atomics. */
static int MarksInt(int32_t opcode)
{
    switch (opcode)
    {
        /* These read integer literals, but their temporaries are not all ints: MarkInstruction
           gives the conversion a float result and the shift uint operands, and a discard puts no
           type on its temporaries. */
        case OPCODE_DISCARD:
        case OPCODE_ITOF:
        case OPCODE_USHR: return 0;
        case OPCODE_CALLC:
        case OPCODE_NOT:
        case OPCODE_BUFINFO:
        case OPCODE_COUNTBITS:
        case OPCODE_FIRSTBIT_HI:
        case OPCODE_FIRSTBIT_LO:
        case OPCODE_FIRSTBIT_SHI:
        case OPCODE_UBFE:
        case OPCODE_IBFE:
        case OPCODE_BFI:
        case OPCODE_BFREV:
        case OPCODE_SWAPC: return 1;
        default:
            /* The two ranges rely on the atomic opcodes being numbered without a gap; an opcode
               inserted between their ends would be treated as int too. */
            return IsIntegerOpcode(opcode) || (opcode >= OPCODE_ATOMIC_AND && opcode <= OPCODE_ATOMIC_UMIN) ||
                   (opcode >= OPCODE_IMM_ATOMIC_ALLOC && opcode <= OPCODE_IMM_ATOMIC_UMIN);
    }
}

static void MarkInstruction(const Instruction* instruction, TypeTable table)
{
    const Operand* operands = instruction->operands;
    switch (instruction->opcode)
    {
        case OPCODE_RESINFO:
            /* With return type 2 nothing is marked here, so the temporaries end up int unless
               another instruction types them. Other return types join the float group below. */
            if (instruction->resInfoReturnType == 2)
                break;
            /* fall through */
        case OPCODE_ADD:
        case OPCODE_DERIV_RTX:
        case OPCODE_DERIV_RTY:
        case OPCODE_DIV:
        case OPCODE_DP2:
        case OPCODE_DP3:
        case OPCODE_DP4:
        case OPCODE_EQ:
        case OPCODE_EXP:
        case OPCODE_FRC:
        case OPCODE_LOG:
        case OPCODE_MAD:
        case OPCODE_MIN:
        case OPCODE_MAX:
        case OPCODE_MUL:
        case OPCODE_NE:
        case OPCODE_ROUND_NE:
        case OPCODE_ROUND_NI:
        case OPCODE_ROUND_PI:
        case OPCODE_ROUND_Z:
        case OPCODE_RSQ:
        case OPCODE_SAMPLE:
        case OPCODE_SAMPLE_C:
        case OPCODE_SAMPLE_C_LZ:
        case OPCODE_SAMPLE_L:
        case OPCODE_SAMPLE_D:
        case OPCODE_SAMPLE_B:
        case OPCODE_SQRT:
        case OPCODE_SINCOS:
        case OPCODE_LOD:
        case OPCODE_GATHER4:
        case OPCODE_DERIV_RTX_COARSE:
        case OPCODE_DERIV_RTX_FINE:
        case OPCODE_DERIV_RTY_COARSE:
        case OPCODE_DERIV_RTY_FINE:
        case OPCODE_GATHER4_C:
        case OPCODE_GATHER4_PO:
        case OPCODE_GATHER4_PO_C:
        case OPCODE_RCP: MarkAll(instruction, table, SVT_FLOAT); break;
        case OPCODE_UDIV:
        case OPCODE_ULT:
        case OPCODE_UGE:
        case OPCODE_UMUL:
        case OPCODE_UMAD:
        case OPCODE_UMAX:
        case OPCODE_UMIN:
        case OPCODE_USHR:
        case OPCODE_UADDC:
        case OPCODE_USUBB: MarkAll(instruction, table, SVT_UINT); break;
        /* Conversions have a different type on each side: a float to int conversion marks operand
           0 as int and operand 1 as float, and the reverse conversions below swap the roles. */
        case OPCODE_FTOI:
        case OPCODE_FTOU:
            MarkOperand(&operands[0], table, instruction->opcode == OPCODE_FTOI ? SVT_INT : SVT_UINT);
            MarkOperand(&operands[1], table, SVT_FLOAT);
            break;
        case OPCODE_ITOF:
        case OPCODE_UTOF:
            MarkOperand(&operands[0], table, SVT_FLOAT);
            MarkOperand(&operands[1], table, instruction->opcode == OPCODE_ITOF ? SVT_INT : SVT_UINT);
            break;
        /* The result is marked uint while the two compared values are float. For a comparison of
           r1.x with r2.x into r0.x, r0.x becomes uint and the others float. */
        case OPCODE_GE:
        case OPCODE_LT:
            MarkOperand(&operands[0], table, SVT_UINT);
            MarkOperand(&operands[1], table, SVT_FLOAT);
            MarkOperand(&operands[2], table, SVT_FLOAT);
            break;
        /* Only operand 0 is marked, so the remaining operands take their types from other
           instructions. */
        case OPCODE_LD:
        case OPCODE_LD_MS:
        case OPCODE_SAMPLE_POS:
        case OPCODE_SAMPLE_INFO: MarkOperand(&operands[0], table, SVT_FLOAT); break;
        case OPCODE_LD_UAV_TYPED:
        case OPCODE_STORE_UAV_TYPED:
        case OPCODE_LD_RAW:
        case OPCODE_STORE_RAW:
        case OPCODE_LD_STRUCTURED:
        case OPCODE_STORE_STRUCTURED: MarkOperand(&operands[0], table, SVT_INT); break;
        default:
            if (MarksInt(instruction->opcode))
                MarkAll(instruction, table, SVT_INT);
            break;
    }
}

static void WriteOperandTypes(Operand* operand, TypeTable table)
{
    if (operand->type != OPERAND_TYPE_TEMP || operand->registerNumber < 0 ||
        operand->registerNumber >= MAX_TEMP_REGISTERS)
        return;
    const uint32_t* types = table[operand->registerNumber];
    switch (operand->selectionMode)
    {
        case OPERAND_4_COMPONENT_MASK_MODE:
        {
            /* An empty mask stands for all components, as in TouchedComponents, so marking and
               writing agree. */
            const uint32_t mask = operand->componentMask ? operand->componentMask : 0xF;
            for (int c = 0; c < 4; c++)
                if (mask & (1u << c))
                    operand->componentDataTypes[c] = types[c];
            break;
        }
        /* Types are stored by register component and not by position in the swizzle. For yyxx,
           entries 1 and 0 are written and entries 2 and 3 stay as they were. */
        case OPERAND_4_COMPONENT_SWIZZLE_MODE:
            for (int c = 0; c < 4; c++)
            {
                const uint32_t component = operand->swizzle[c] & 3;
                operand->componentDataTypes[component] = types[component];
            }
            break;
        case OPERAND_4_COMPONENT_SELECT_1_MODE:
        {
            const uint32_t component = operand->swizzle[0] & 3;
            operand->componentDataTypes[component] = types[component];
            break;
        }
        default: break;
    }
}

/* A constant-buffer operand that reads a scalar variable is read without a
 * selection. */
static void MarkScalarConstant(TranslationContext* context, Operand* operand)
{
    if (operand->type != OPERAND_TYPE_CONSTANT_BUFFER)
        return;
    /* Set to NULL first, so a binding point that the lookup does not resolve is recognised below
       and the operand is left alone. */
    ConstantBuffer* buffer = NULL;
    GetConstantBufferFromBindingPoint(GROUP_CBUFFER, operand->indices[0], &context->shader->info, &buffer);
    if (buffer == NULL)
        return;
    const ShaderVarType* type = NULL;
    int32_t arrayIndex = -1, rebase = 0;
    /* All the conditions must hold: the offset resolves to a variable, its type is known, and it
       is a scalar. The single component count then marks the operand as needing no swizzle. */
    if (GetShaderVarFromOffset(operand->indices[1], operand->swizzle, buffer, &type, &arrayIndex, &rebase) &&
        type != NULL && type->varClass == SVC_SCALAR)
        operand->componentCount = 1;
}

static void WriteTypes(TranslationContext* context, Operand* operand, TypeTable table)
{
    WriteOperandTypes(operand, table);
    MarkScalarConstant(context, operand);
}

/* Marking has to finish for the entire list before any type is written, because a later
   instruction can still turn an earlier int into float. */
void SetDataTypes(TranslationContext* context, Instruction* instructions, uint32_t count)
{
    TypeTable* table = (TypeTable*)hlslcc_malloc(sizeof(TypeTable));
    if (table == NULL)
    {
        /* Untyped operands would be written with the wrong types. */
        context->untranslated++;
        return;
    }
    /* Programs below major version 4 start out as float, and since float wins each join their
       temporaries all stay float. Later ones start untyped. */
    const uint32_t initial = context->shader->majorVersion >= 4 ? SVT_VOID : SVT_FLOAT;
    for (uint32_t r = 0; r < MAX_TEMP_REGISTERS; r++)
        for (int c = 0; c < 4; c++)
            (*table)[r][c] = initial;

    for (uint32_t i = 0; i < count; i++)
        MarkInstruction(&instructions[i], *table);
    /* Components that no instruction typed become int, so SVT_VOID never reaches an operand. */
    for (uint32_t r = 0; r < MAX_TEMP_REGISTERS; r++)
        for (int c = 0; c < 4; c++)
            if ((*table)[r][c] == SVT_VOID)
                (*table)[r][c] = SVT_INT;

    for (uint32_t i = 0; i < count; i++)
    {
        Instruction* instruction = &instructions[i];
        const uint32_t operandCount =
            instruction->operandCount < MAX_INSTRUCTION_OPERANDS ? instruction->operandCount : MAX_INSTRUCTION_OPERANDS;
        const uint32_t firstSource = instruction->firstSourceOperand;
        /* Walks the sources from last to first: with three operands and firstSource 1 it visits 2,
           then 1. If there are no sources the test fails at once. */
        for (uint32_t o = operandCount; o-- > firstSource;)
        {
            Operand* source = &instruction->operands[o];
            WriteTypes(context, source, *table);
            /* Registers used as indexes are operands of their own and need their types written as
               well. */
            for (int k = 0; k < MAX_OPERAND_INDICES; k++)
                if (source->relativeIndex[k] != NULL)
                    WriteTypes(context, source->relativeIndex[k], *table);
            /* Flags literals by the instruction that reads them: in an integer add they are
               written as integers, in a float add they are not. */
            if (source->type == OPERAND_TYPE_IMMEDIATE32 && IsIntegerOpcode(instruction->opcode))
                source->integerImmediate = 1;
        }
        for (uint32_t o = 0; o < firstSource && o < operandCount; o++)
        {
            Operand* destination = &instruction->operands[o];
            /* A destination's index registers are typed just for indexable temporaries; the
               destination itself is handled after them. */
            if (destination->type == OPERAND_TYPE_INDEXABLE_TEMP)
                for (int k = 0; k < MAX_OPERAND_INDICES; k++)
                    if (destination->relativeIndex[k] != NULL)
                        WriteTypes(context, destination->relativeIndex[k], *table);
            WriteTypes(context, destination, *table);
        }
    }
    hlslcc_free(table);
}

/* A match needs the same operand type, the same register number and swizzles that
   CompareOperandSwizzles accepts. Sources and destinations both count, but registers inside
   relative indexes are not looked at. */
static int InstructionUsesRegister(const Instruction* instruction, const Operand* operand)
{
    for (uint32_t i = 0; i < instruction->operandCount && i < MAX_INSTRUCTION_OPERANDS; i++)
    {
        const Operand* other = &instruction->operands[i];
        if (other->type == operand->type && other->registerNumber == operand->registerNumber &&
            CompareOperandSwizzles(other, operand))
            return 1;
    }
    return 0;
}

/* For a move of a literal into r0.x, the next instruction that names r0.x decides: an integer add
   sets the flag, a float add leaves the literal as it was. */
void MarkIntegerImmediates(TranslationContext* context)
{
    const ShaderPhase* phase = &context->shader->phases[MAIN_PHASE];
    if (phase->instanceCount == 0)
        return;
    Instruction* instructions = phase->instructions[0];
    const uint32_t count = phase->instructionCounts[0];
    for (uint32_t i = 0; i < count; i++)
    {
        Instruction* move = &instructions[i];
        if (move->opcode != OPCODE_MOV || move->operandCount < 2 || move->operands[0].type != OPERAND_TYPE_TEMP ||
            move->operands[1].type != OPERAND_TYPE_IMMEDIATE32)
            continue;
        /* The search ends at the first instruction that uses the register, so later uses have no
           influence, and a move whose target is not used again is left unchanged. */
        for (uint32_t n = i + 1; n < count; n++)
            if (InstructionUsesRegister(&instructions[n], &move->operands[0]))
            {
                if (IsIntegerOpcode(instructions[n].opcode))
                    move->operands[1].integerImmediate = 1;
                break;
            }
    }
}
