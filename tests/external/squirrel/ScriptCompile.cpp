/*
 * Compiles script text held in a string and turns the resulting prototype into lines of text that
 * a test can compare. CompileText wraps the source in a reader, and the compiler pulls characters
 * from it through the Read callback. Disassemble then walks the instructions of a finished
 * prototype, takes each opcode's name from a table and replaces operands that index the literal
 * table with the literal's value. DisassembleNested does the same for a function stored inside
 * another prototype.
 */
#include "tests/external/squirrel/ScriptCompile.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqvm.h"

#include <bit>
#include <cstdio>

// The user pointer is the SScriptText given to Compile. Each call moves pos on by one byte, so a
// text object serves for a single pass.
SQInteger SScriptText::Read(SQUserPointer up)
{
    SScriptText* s = static_cast<SScriptText*>(up);
    // The end is judged by size, so further calls keep returning 0 and pos never passes the end. A
    // zero byte inside the text also comes back as 0 and looks the same as the end.
    if (s->pos >= s->text.size())
        return 0;
    // The cast keeps the sign: byte 0xE9 is handed over as -23, not 233.
    return static_cast<signed char>(s->text[s->pos++]);
}

bool CompileText(SQVM* vm, const std::string& source, SQObjectPtr& proto, bool lineinfo, bool raiseerror,
                 const char* sourcename)
{
    // The reader is a local, so the pointer given to Compile is good only until this function
    // returns.
    SScriptText text(source);
    // Compile takes raiseerror before lineinfo, the reverse of this function's own parameters.
    // Both are flags, so swapping them would still compile.
    return Compile(vm, SScriptText::Read, &text, sourcename, proto, raiseerror, lineinfo);
}

const char* OpcodeName(unsigned op)
{
    // Indexed by opcode number, so the names must stand in the order of the opcode enum. The
    // assertion below catches a missing or extra name, but not two that are swapped.
    static const char* const names[] = {"LINE_MARK",
                                        "LOAD_LITERAL",
                                        "LOAD_INTEGER",
                                        "LOAD_FLOAT",
                                        "LOAD_TWO_LITERALS",
                                        "TAIL_CALL",
                                        "CALL_FUNCTION",
                                        "PREPARE_CALL",
                                        "PREPARE_CALL_LITERAL",
                                        "GET_LITERAL_KEY",
                                        "COPY_REGISTER",
                                        "NEW_SLOT",
                                        "DELETE_SLOT",
                                        "SET_SLOT",
                                        "GET_SLOT",
                                        "TEST_EQUAL",
                                        "TEST_NOT_EQUAL",
                                        "ARITHMETIC",
                                        "BITWISE",
                                        "RETURN_VALUE",
                                        "LOAD_NULLS",
                                        "LOAD_ROOT",
                                        "LOAD_BOOLEAN",
                                        "COPY_TWO_REGISTERS",
                                        "JUMP",
                                        "JUMP_IF_TRUE",
                                        "JUMP_IF_FALSE",
                                        "LOAD_OUTER",
                                        "VARARG_COUNT",
                                        "VARARG_GET",
                                        "NEW_TABLE",
                                        "NEW_ARRAY",
                                        "ARRAY_APPEND",
                                        "GET_BASE",
                                        "COMPOUND_SLOT",
                                        "COMPOUND_LOCAL",
                                        "INCREMENT_SLOT",
                                        "INCREMENT_LOCAL",
                                        "POST_INCREMENT_SLOT",
                                        "POST_INCREMENT_LOCAL",
                                        "COMPARE",
                                        "HAS_KEY",
                                        "INSTANCE_OF",
                                        "AND_JUMP",
                                        "OR_JUMP",
                                        "NEGATE",
                                        "LOGICAL_NOT",
                                        "BITWISE_NOT",
                                        "MAKE_CLOSURE",
                                        "YIELD_VALUE",
                                        "RESUME_GENERATOR",
                                        "FOREACH_STEP",
                                        "FOREACH_GENERATOR_END",
                                        "SET_DELEGATE",
                                        "CLONE_VALUE",
                                        "TYPE_OF",
                                        "PUSH_TRAP",
                                        "POP_TRAPS",
                                        "THROW_VALUE",
                                        "MAKE_CLASS",
                                        "NEW_SLOT_WITH_ATTRIBUTES"};
    static_assert(sizeof(names) / sizeof(names[0]) == SQ_OPCODE_COUNT);
    // One static buffer holds the made-up name, so the next unknown opcode overwrites the text an
    // earlier returned pointer refers to. "OP", ten digits and the terminator take 13 of the 16
    // bytes.
    static char other[16];
    if (op < SQ_OPCODE_COUNT)
        return names[op];
    std::snprintf(other, sizeof(other), "OP%u", op);
    return other;
}

namespace
{
std::string Literal(const SQFunctionProto* f, SQInteger n)
{
    // An index outside the literal table is shown, not read: -1 gives "K?-1", so a listing can
    // still be printed.
    if (n < 0 || n >= f->_nliterals)
        return "K?" + std::to_string(n);
    const SQObjectPtr& o = f->_literals[n];
    char buf[64];
    switch (sq_type(o))
    {
        // The length comes from the string object, so a string with a zero byte inside is shown
        // whole.
        case OT_STRING: return "'" + std::string(_stringval(o), _string(o)->_len) + "'";
        case OT_INTEGER: return std::to_string(_integer(o));
        // %g drops trailing zeros, so 1.0 shows as 1f and 0.5 as 0.5f. The suffix keeps a float 1
        // apart from an integer 1.
        case OT_FLOAT: std::snprintf(buf, sizeof(buf), "%gf", static_cast<double>(_float(o))); return buf;
        default: return "K" + std::to_string(n);
    }
}
} // namespace

std::vector<std::string> Disassemble(const SQFunctionProto* f)
{
    std::vector<std::string> lines;
    for (SQInteger n = 0; n < f->_ninstructions; n++)
    {
        const SQInstruction i = f->Instruction(n);
        std::string w = std::to_string(i._arg1);
        std::string c = std::to_string(i._arg3);
        switch (static_cast<SQOpcode>(i.op))
        {
            case SQOpcode::LOAD_LITERAL:
            case SQOpcode::PREPARE_CALL_LITERAL:
            case SQOpcode::GET_LITERAL_KEY: w = Literal(f, i._arg1); break;
            case SQOpcode::LOAD_TWO_LITERALS:
                w = Literal(f, i._arg1);
                c = Literal(f, i._arg3);
                break;
            case SQOpcode::TEST_EQUAL:
            case SQOpcode::TEST_NOT_EQUAL:
            case SQOpcode::ARRAY_APPEND:
                // W is a literal index here only when C is nonzero. With W 5 and C 1 the line
                // shows the value of literal 5; with C 0 it shows the number 5.
                if (i._arg3 != 0)
                    w = Literal(f, i._arg1);
                break;
            case SQOpcode::LOAD_FLOAT:
            {
                char buf[64];
                // W carries the bits of the float, so they are reinterpreted rather than
                // converted: 0x3F800000 prints as 1f.
                std::snprintf(buf, sizeof(buf), "%gf", static_cast<double>(std::bit_cast<SQFloat>(i._arg1)));
                w = buf;
                break;
            }
            default: break;
        }
        // All four operands are printed, even those an opcode does not use, so an expected line
        // needs them too, as in "LOAD_ROOT 2 0 0 0".
        lines.push_back(std::string(OpcodeName(i.op)) + " " + std::to_string(i._arg0) + " " + w + " " +
                        std::to_string(i._arg2) + " " + c);
    }
    return lines;
}

std::vector<std::string> DisassembleNested(const SQFunctionProto* f, SQInteger n)
{
    // A bad index, or an entry that is not a prototype, gives a listing of one message line, so a
    // comparing test fails with readable text.
    if (n < 0 || n >= f->_nfunctions || sq_type(f->_functions[n]) != OT_FUNCPROTO)
        return {"no nested function " + std::to_string(n)};
    return Disassemble(_funcproto(f->_functions[n]));
}
