// The cost of the binding helpers and of the string constants, each subject
// interleaved with its peer:
//  - a script loop calling a native method 10000 times through a bound-class
//    dispatcher (subject) against a plain sq_ native closure that does the
//    same work by hand (peer); both first return the same count;
//  - reading a table slot from native code by a pre-registered script string
//    (subject) against reading it by a C string (peer: makes and interns a
//    VM string at every access); both first read the same value.
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{

struct CCounter
{
    int m_count = 0;
    int Add(int n) { return m_count += n; }
};

// The plain closure: `this` must hold a native counter, one integer argument.
SQInteger PlainAdd(HSQUIRRELVM vm)
{
    SQUserPointer object = nullptr;
    SQInteger n = 0;
    if (sq_getinstanceup(vm, 1, &object, nullptr) < 0 || !object)
        return sq_throwerror(vm, "no counter");
    sq_getinteger(vm, 2, &n);
    sq_pushinteger(vm, static_cast<CCounter*>(object)->Add(n));
    return 1;
}

// One VM for the whole run, with the constants and the classes registered.
HSQUIRRELVM BenchVm()
{
    static HSQUIRRELVM vm = []
    {
        GSquirrelAllocator = new CSquirrelAllocator;
        GSquirrelAllocator->Initialize();
        HSQUIRRELVM v = sq_open(1024);
        SquirrelVM::_VM = v;
        InitializeSquirrelStrings();
        sq_pushroottable(v);
        SetScriptHostRootTable(CScriptObject::CopyFromStack(-1));
        sq_poptop(v);
        SqPlus::SQClassDef<CCounter>("BoundCounter").Func(&CCounter::Add, "Add");
        CScriptObject plain =
            SqPlus::RegisterClassType(v, "PlainCounter", nullptr, &SqPlus::ConstructReleaseClass<CCounter>::construct);
        sq_pushobject(v, plain.GetObject());
        SquirrelVM::CreateFunction(&PlainAdd, "Add", "n");
        sq_poptop(v);
        return v;
    }();
    return vm;
}

// The compiled loop over the given class, as a callable handle.
CScriptObject CompileLoop(const char* className)
{
    HSQUIRRELVM vm = BenchVm();
    char source[256];
    std::snprintf(source, sizeof(source),
                  "local c = %s(); for (local i = 0; i < 10000; i++) c.Add(1); return c.Add(0);", className);
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

// Runs the compiled loop once; its result.
SQInteger RunLoop(const CScriptObject& loop)
{
    HSQUIRRELVM vm = BenchVm();
    sq_pushobject(vm, loop.GetObject());
    sq_pushroottable(vm);
    sq_call(vm, 1, SQTrue, SQFalse);
    SQInteger result = 0;
    sq_getinteger(vm, -1, &result);
    sq_pop(vm, 2);
    return result;
}

void BM_NativeMethodThroughBinding(benchmark::State& state)
{
    const CScriptObject bound = CompileLoop("BoundCounter");
    const CScriptObject plain = CompileLoop("PlainCounter");
    if (!PeerPair::SameResult(state, RunLoop(bound) == 10000 && RunLoop(plain) == 10000, "the loop's count"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(RunLoop(bound)); }, [&] { benchmark::DoNotOptimize(RunLoop(plain)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

CScriptObject SampleTable()
{
    BenchVm();
    CScriptObject table = CScriptObject::CreateTable();
    for (int i = 0; i < 32; ++i)
    {
        char key[16];
        std::snprintf(key, sizeof(key), "slot%d", i);
        table.Set(key, i);
    }
    table.Set("Speed", 7);
    return table;
}

constexpr int kReadsPerBlock = 1000;

void BM_SlotByStringConstant(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    const bool same = table.GetSubElement(GSQStr_Speed) == table.GetSubElement("Speed") &&
                      table.GetSubElement(GSQStr_Speed).GetInt() == 7;
    if (!PeerPair::SameResult(state, same, "the slot read"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(table.GetSubElement(GSQStr_Speed)); },
        [&] { benchmark::DoNotOptimize(table.GetSubElement("Speed")); }, kReadsPerBlock);
}

void BM_IntByStringConstant(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    if (!PeerPair::SameResult(state, table.GetInt(GSQStr_Speed) == 7 && table.GetInt("Speed") == 7, "the integer read"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(table.GetInt(GSQStr_Speed)); },
        [&] { benchmark::DoNotOptimize(table.GetInt("Speed")); }, kReadsPerBlock);
}

} // namespace

BENCHMARK(BM_NativeMethodThroughBinding);
BENCHMARK(BM_SlotByStringConstant);
BENCHMARK(BM_IntByStringConstant);
