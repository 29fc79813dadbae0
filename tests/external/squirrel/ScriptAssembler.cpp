/*
 * Builds function prototypes directly from lists of instructions, literals and other parts,
 * bypassing the compiler, and runs them on the test's machine. BuildProto fills a prototype,
 * Closure wraps it, and Run calls it and checks that the stack is balanced. TearDown finally
 * checks that the machine was left idle.
 */
#include "tests/external/squirrel/ScriptAssembler.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <string>

SQObjectPtr BuildProto(SQSharedState* ss, const SProtoParts& parts)
{
    const auto count = [](const auto& v) { return static_cast<SQInteger>(v.size()); };
    // Create is given all the counts up front, and the loops below fill exactly the entries it was
    // told of.
    SQObjectPtr proto(SQFunctionProto::Create(count(parts.code), count(parts.literals), parts.params,
                                              count(parts.functions), count(parts.outers), count(parts.lines),
                                              count(parts.locals), count(parts.defaults)));
    SQFunctionProto* f = _funcproto(proto);
    for (size_t i = 0; i < parts.code.size(); i++)
        f->_instructions[i] = parts.code[i];
    for (size_t i = 0; i < parts.literals.size(); i++)
        f->_literals[i] = parts.literals[i];
    // The parameter count includes the implicit first one: 3 gives this, p1 and p2.
    for (SQInteger i = 0; i < parts.params; i++)
        f->_parameters[i] = SQString::Create(ss, i == 0 ? "this" : ("p" + std::to_string(i)).c_str());
    for (size_t i = 0; i < parts.functions.size(); i++)
        f->_functions[i] = parts.functions[i];
    for (size_t i = 0; i < parts.outers.size(); i++)
        f->_outervalues[i] = parts.outers[i];
    for (size_t i = 0; i < parts.defaults.size(); i++)
        f->_defaultparams[i] = parts.defaults[i];
    for (size_t i = 0; i < parts.lines.size(); i++)
        f->_lineinfos[i] = parts.lines[i];
    for (size_t i = 0; i < parts.locals.size(); i++)
        f->_localvarinfos[i] = parts.locals[i];
    f->_stacksize = parts.stack;
    f->_bgenerator = parts.generator;
    f->_varparams = parts.varargs;
    f->_name = SQString::Create(ss, parts.name);
    f->_sourcename = SQString::Create(ss, "test.nut");
    return proto;
}

void ScriptRunTest::TearDown()
{
    // Has to come before the base class's TearDown, as it still reads the machine.
    ExpectIdle();
    ScriptMachineTest::TearDown();
}

SQObjectPtr ScriptRunTest::Closure(const SProtoParts& parts)
{
    SQObjectPtr proto = BuildProto(ss, parts);
    return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto)));
}

bool ScriptRunTest::Run(const SQObjectPtr& callee, std::initializer_list<SQObjectPtr> args, SQObjectPtr& result,
                        bool raiseerror)
{
    SQObjectPtr f(callee);
    const SQInteger top = vm->_top;
    vm->Push(vm->_roottable);
    for (const SQObjectPtr& a : args)
        vm->Push(a);
    const SQInteger n = static_cast<SQInteger>(args.size()) + 1;
    // The root table is pushed first as this, so it counts in n and the base is its slot. With an
    // empty stack and two arguments, n is 3 and the base 0.
    const bool ok = vm->Call(f, n, vm->_top - n, result, raiseerror ? SQTrue : SQFalse);
    EXPECT_EQ(vm->_top, top + n) << "the call left the stack unbalanced";
    vm->Pop(n);
    return ok;
}

void ScriptRunTest::ExpectIdle()
{
    EXPECT_EQ(vm->_top, 0);
    EXPECT_EQ(vm->_stackbase, 0);
    EXPECT_EQ(vm->_callsstacksize, 0);
    EXPECT_EQ(vm->ci, nullptr);
    EXPECT_EQ(vm->_etraps.size(), 0u);
    EXPECT_EQ(vm->_vargsstack.size(), 0u);
    EXPECT_EQ(vm->_nnativecalls, 0);
    // Slots above the top must be null too, since a leftover value would keep its object
    // referenced. The assertion stops at the first one found.
    for (SQUnsignedInteger i = 0; i < vm->_stack.size(); i++)
        ASSERT_EQ(sq_type(vm->_stack[i]), OT_NULL) << "stack slot " << i << " still holds a value";
}

void ScriptRunTest::SetGlobal(const char* name, const SQObjectPtr& value)
{
    _table(vm->_roottable)->NewSlot(Str(name), value);
}

SQObjectPtr ScriptRunTest::Native(SQNativeFunction f, SQInteger nparamscheck, const char* typemask)
{
    SQObjectPtr nc(SQNativeClosure::Create(ss, f));
    _nativeclosure(nc)->_nparamscheck = nparamscheck;
    // A null mask leaves the closure's type check list as it was created.
    if (typemask)
    {
        EXPECT_TRUE(CompileTypemask(_nativeclosure(nc)->_typecheck, typemask));
    }
    return nc;
}
