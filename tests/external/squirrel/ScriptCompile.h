#pragma once
// Compiling script source in the compiler's tests: a character source over a
// text, a compile helper, and a disassembler that prints a prototype's
// instructions one line each ("OPCODE A W B C"; a literal operand shows its
// value: 'text' for a string, the number otherwise).

#include "external/squirrel/squirrel/sqcompiler.h"
#include "external/squirrel/squirrel/sqfuncproto.h"

#include <string>
#include <vector>

// Reads a text byte by byte, then 0; bytes are handed over as the signed char
// values a C string holds.
struct SScriptText
{
    explicit SScriptText(std::string text)
        : text(std::move(text))
    {
    }
    static SQInteger Read(SQUserPointer up);

    std::string text;
    size_t pos = 0;
};

// Compiles source into a main-function prototype.
bool CompileText(SQVM* vm, const std::string& source, SQObjectPtr& proto, bool lineinfo = false,
                 bool raiseerror = false, const char* sourcename = "test");

// Name of an opcode ("LOAD_LITERAL"), or "OP<n>" for a number past the set.
const char* OpcodeName(unsigned op);
// One line per instruction.
std::vector<std::string> Disassemble(const SQFunctionProto* f);
// The listing of nested function n of f (by definition order).
std::vector<std::string> DisassembleNested(const SQFunctionProto* f, SQInteger n);
