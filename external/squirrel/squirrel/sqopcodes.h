#pragma once
// The instruction word of compiled functions and the instruction set of the
// execution loop. Operand fields: W the wide operand, A, B and C the bytes.

#include "external/squirrel/include/squirrel.h"

// The operators the loop also runs with the operator in the opcode: the
// form's name, the instruction it stands for and that instruction's C operand
// (an operator character of ARITHMETIC, an SQBitwiseKind of BITWISE).
#define SQ_ARITHMETIC_FORMS(X)   \
    X(ADD, ARITHMETIC, '+')      \
    X(SUBTRACT, ARITHMETIC, '-') \
    X(MULTIPLY, ARITHMETIC, '*') \
    X(DIVIDE, ARITHMETIC, '/')   \
    X(REMAINDER, ARITHMETIC, '%')
#define SQ_OPERATOR_FORMS(X)           \
    SQ_ARITHMETIC_FORMS(X)             \
    X(BIT_AND, BITWISE, BW_AND)        \
    X(BIT_OR, BITWISE, BW_OR)          \
    X(BIT_XOR, BITWISE, BW_XOR)        \
    X(SHIFT_LEFT, BITWISE, BW_SHIFTL)  \
    X(SHIFT_RIGHT, BITWISE, BW_SHIFTR) \
    X(SHIFT_RIGHT_UNSIGNED, BITWISE, BW_USHIFTR)
constexpr unsigned SQ_ARITHMETIC_FORM_COUNT = 5;
constexpr unsigned SQ_OPERATOR_FORM_COUNT = 11;

// The 61 opcodes, numbered as compiled code and closure streams store them.
enum class SQOpcode : unsigned char
{
    LINE_MARK = 0,
    LOAD_LITERAL = 1,
    LOAD_INTEGER = 2,
    LOAD_FLOAT = 3,
    LOAD_TWO_LITERALS = 4,
    TAIL_CALL = 5,
    CALL_FUNCTION = 6,
    PREPARE_CALL = 7,
    PREPARE_CALL_LITERAL = 8,
    GET_LITERAL_KEY = 9,
    COPY_REGISTER = 10,
    NEW_SLOT = 11,
    DELETE_SLOT = 12,
    SET_SLOT = 13,
    GET_SLOT = 14,
    TEST_EQUAL = 15,
    TEST_NOT_EQUAL = 16,
    ARITHMETIC = 17,
    BITWISE = 18,
    RETURN_VALUE = 19,
    LOAD_NULLS = 20,
    LOAD_ROOT = 21,
    LOAD_BOOLEAN = 22,
    COPY_TWO_REGISTERS = 23,
    JUMP = 24,
    JUMP_IF_TRUE = 25,
    JUMP_IF_FALSE = 26,
    LOAD_OUTER = 27,
    VARARG_COUNT = 28,
    VARARG_GET = 29,
    NEW_TABLE = 30,
    NEW_ARRAY = 31,
    ARRAY_APPEND = 32,
    GET_BASE = 33,
    COMPOUND_SLOT = 34,
    COMPOUND_LOCAL = 35,
    INCREMENT_SLOT = 36,
    INCREMENT_LOCAL = 37,
    POST_INCREMENT_SLOT = 38,
    POST_INCREMENT_LOCAL = 39,
    COMPARE = 40,
    HAS_KEY = 41,
    INSTANCE_OF = 42,
    AND_JUMP = 43,
    OR_JUMP = 44,
    NEGATE = 45,
    LOGICAL_NOT = 46,
    BITWISE_NOT = 47,
    MAKE_CLOSURE = 48,
    YIELD_VALUE = 49,
    RESUME_GENERATOR = 50,
    FOREACH_STEP = 51,
    FOREACH_GENERATOR_END = 52,
    SET_DELEGATE = 53,
    CLONE_VALUE = 54,
    TYPE_OF = 55,
    PUSH_TRAP = 56,
    POP_TRAPS = 57,
    THROW_VALUE = 58,
    MAKE_CLASS = 59,
    NEW_SLOT_WITH_ATTRIBUTES = 60,

    // Pairs the loop runs as one, and forms of one instruction whose operands
    // allow a shorter path. A function's instructions get them when it is
    // built or loaded (see SQFunctionProto::FuseInstructions) and they are
    // mapped back wherever instructions are written or shown: never stored.
    LOAD_INTEGER_COMPARE = 61,      // LOAD_INTEGER r, COMPARE t of a register with r, JUMP_IF_FALSE t
    POST_INCREMENT_LOCAL_JUMP = 62, // POST_INCREMENT_LOCAL, then JUMP
    PREPARE_CALL_DIRECT = 63,       // PREPARE_CALL_LITERAL whose target is neither B nor C
    POST_INCREMENT_LOCAL_LOOP = 64, // POST_INCREMENT_LOCAL_JUMP back to a LOAD_INTEGER_COMPARE of its variable
    GET_SLOT_DIRECT = 65,           // GET_SLOT whose target is neither W nor B
// ARITHMETIC or BITWISE with its operator in the opcode (ADD, ...), then
// LOAD_INTEGER r followed by that operator on a register and r
// (LOAD_INTEGER_ADD, ...), in the order of SQ_OPERATOR_FORMS.
#define SQ_OPERATOR_FORM_OPCODE(name, instruction, c) name,
    SQ_OPERATOR_FORMS(SQ_OPERATOR_FORM_OPCODE)
#undef SQ_OPERATOR_FORM_OPCODE
#define SQ_OPERATOR_FORM_OPCODE(name, instruction, c) LOAD_INTEGER_##name,
    SQ_OPERATOR_FORMS(SQ_OPERATOR_FORM_OPCODE)
#undef SQ_OPERATOR_FORM_OPCODE
// COMPOUND_LOCAL with its arithmetic operator in the opcode (COMPOUND_LOCAL_ADD, ...).
#define SQ_OPERATOR_FORM_OPCODE(name, instruction, c) COMPOUND_LOCAL_##name,
        SQ_ARITHMETIC_FORMS(SQ_OPERATOR_FORM_OPCODE)
#undef SQ_OPERATOR_FORM_OPCODE
};

// Number of opcodes; higher numbers are never valid in compiled code or streams.
constexpr unsigned SQ_OPCODE_COUNT = 61;
// Opcodes the loop knows, fused pairs included.
constexpr unsigned SQ_LOOP_OPCODE_COUNT = 66 + 2 * SQ_OPERATOR_FORM_COUNT + SQ_ARITHMETIC_FORM_COUNT;

// The opcode a fused pair's first instruction or an operator form stands for; any other opcode is itself.
constexpr SQOpcode SqUnfusedOpcode(SQOpcode op)
{
    switch (op)
    {
        case SQOpcode::LOAD_INTEGER_COMPARE: return SQOpcode::LOAD_INTEGER;
        case SQOpcode::POST_INCREMENT_LOCAL_JUMP:
        case SQOpcode::POST_INCREMENT_LOCAL_LOOP: return SQOpcode::POST_INCREMENT_LOCAL;
        case SQOpcode::PREPARE_CALL_DIRECT: return SQOpcode::PREPARE_CALL_LITERAL;
        case SQOpcode::GET_SLOT_DIRECT: return SQOpcode::GET_SLOT;
#define SQ_OPERATOR_FORM_UNFUSED(name, instruction, c) \
    case SQOpcode::name: return SQOpcode::instruction; \
    case SQOpcode::LOAD_INTEGER_##name: return SQOpcode::LOAD_INTEGER;
            SQ_OPERATOR_FORMS(SQ_OPERATOR_FORM_UNFUSED)
#undef SQ_OPERATOR_FORM_UNFUSED
#define SQ_OPERATOR_FORM_UNFUSED(name, instruction, c) \
    case SQOpcode::COMPOUND_LOCAL_##name: return SQOpcode::COMPOUND_LOCAL;
            SQ_ARITHMETIC_FORMS(SQ_OPERATOR_FORM_UNFUSED)
#undef SQ_OPERATOR_FORM_UNFUSED
        default: return op;
    }
}

// C of COMPARE: the ordering test.
enum SQCompareKind
{
    CMP_G = 0,
    CMP_GE = 2,
    CMP_L = 3,
    CMP_LE = 4
};

// C of BITWISE; any other value is "and".
enum SQBitwiseKind
{
    BW_AND = 0,
    BW_OR = 2,
    BW_XOR = 3,
    BW_SHIFTL = 4,
    BW_SHIFTR = 5,
    BW_USHIFTR = 6
};

// A of NEW_SLOT_WITH_ATTRIBUTES.
#define NEW_SLOT_ATTRIBUTES_FLAG 0x01
#define NEW_SLOT_STATIC_FLAG 0x02

// A or W meaning "no register" where an operand allows it.
#define SQ_NO_REGISTER 0xFF

// 8 bytes: the wide operand W, the opcode, then the byte operands A, B and C.
struct SQInstruction
{
    SQInstruction()
        : _arg1(0)
        , op(0)
        , _arg0(0)
        , _arg2(0)
        , _arg3(0)
    {
    }
    SQInstruction(unsigned char o, unsigned char a0 = 0, SQInt32 a1 = 0, unsigned char a2 = 0, unsigned char a3 = 0)
        : _arg1(a1)
        , op(o)
        , _arg0(a0)
        , _arg2(a2)
        , _arg3(a3)
    {
    }
    SQInstruction(SQOpcode o, unsigned char a0 = 0, SQInt32 a1 = 0, unsigned char a2 = 0, unsigned char a3 = 0)
        : SQInstruction(static_cast<unsigned char>(o), a0, a1, a2, a3)
    {
    }

    SQInt32 _arg1;
    unsigned char op;
    unsigned char _arg0;
    unsigned char _arg2;
    unsigned char _arg3;
};

static_assert(sizeof(SQInstruction) == 8, "instruction words are 8 bytes");
