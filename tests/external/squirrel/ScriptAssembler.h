#pragma once
// Hand assembly of compiled functions for the machine's tests: a prototype
// from a list of instructions and the records they use, and the machine
// fixture that runs closures and checks that every run leaves the stack,
// frames, traps and varargs as it found them.

#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqopcodes.h"

#include <initializer_list>
#include <vector>

// One instruction: opcode, A, W, B, C.
inline SQInstruction Op(SQOpcode op, SQInteger a = 0, SQInteger w = 0, SQInteger b = 0, SQInteger c = 0)
{
    return SQInstruction(op, static_cast<unsigned char>(a), static_cast<SQInt32>(w), static_cast<unsigned char>(b),
                         static_cast<unsigned char>(c));
}

// What a prototype is made of; parameter names are made up ("this", "p1", ...).
struct SProtoParts
{
    std::vector<SQInstruction> code;
    std::vector<SQObjectPtr> literals;
    SQInteger params = 1;
    SQInteger stack = 8;
    std::vector<SQObjectPtr> functions;
    std::vector<SQOuterVar> outers;
    std::vector<SQInteger> defaults;
    std::vector<SQLineInfo> lines;
    std::vector<SQLocalVarInfo> locals;
    bool generator = false;
    bool varargs = false;
    const char* name = "fn";
};

// A plain function: parameters (this included), registers, code and literals.
inline SProtoParts Fn(SQInteger params, SQInteger stack, std::vector<SQInstruction> code,
                      std::vector<SQObjectPtr> literals = {})
{
    SProtoParts s;
    s.params = params;
    s.stack = stack;
    s.code = std::move(code);
    s.literals = std::move(literals);
    return s;
}

SQObjectPtr BuildProto(SQSharedState* ss, const SProtoParts& parts);

class ScriptRunTest : public ScriptMachineTest
{
public:
    void TearDown() override;

    SQObjectPtr Closure(const SProtoParts& parts);
    // Calls the callee with the root table as this and the given arguments;
    // the stack must be balanced afterwards.
    bool Run(const SQObjectPtr& callee, std::initializer_list<SQObjectPtr> args, SQObjectPtr& result,
             bool raiseerror = false);
    bool Run(const SProtoParts& parts, std::initializer_list<SQObjectPtr> args, SQObjectPtr& result)
    {
        return Run(Closure(parts), args, result);
    }
    bool RunScript(const SProtoParts& parts, const SQObjectPtr& arg, SQObjectPtr& result)
    {
        return Run(Closure(parts), {arg}, result);
    }
    // The machine holds no frame, trap, vararg or stack value.
    void ExpectIdle();
    // Registers a native function in the root table.
    void SetGlobal(const char* name, const SQObjectPtr& value);
    SQObjectPtr Native(SQNativeFunction f, SQInteger nparamscheck = 0, const char* typemask = nullptr);
};
