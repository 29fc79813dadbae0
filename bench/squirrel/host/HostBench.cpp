// The cost of the binding helpers and of the string constants:
//  - a script loop calling a native method 10000 times, once through a
//    bound-class dispatcher and once through a plain sq_ native closure that
//    does the same work by hand;
//  - reading a table slot from native code by a pre-registered script string
//    and by a C string (which makes and interns a VM string at every access).
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/memory/SquirrelAllocator.h"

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

void RunLoop(benchmark::State& state, const char* className)
{
    HSQUIRRELVM vm = BenchVm();
    const CScriptObject loop = CompileLoop(className);
    for (auto _ : state)
    {
        sq_pushobject(vm, loop.GetObject());
        sq_pushroottable(vm);
        sq_call(vm, 1, SQTrue, SQFalse);
        SQInteger result = 0;
        sq_getinteger(vm, -1, &result);
        benchmark::DoNotOptimize(result);
        sq_pop(vm, 2);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_NativeMethodThroughBinding(benchmark::State& state) { RunLoop(state, "BoundCounter"); }
void BM_NativeMethodThroughPlainClosure(benchmark::State& state) { RunLoop(state, "PlainCounter"); }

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

void BM_SlotByStringConstant(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetSubElement(GSQStr_Speed));
}

void BM_SlotByCString(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetSubElement("Speed"));
}

void BM_IntByStringConstant(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetInt(GSQStr_Speed));
}

void BM_IntByCString(benchmark::State& state)
{
    const CScriptObject table = SampleTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetInt("Speed"));
}

} // namespace

BENCHMARK(BM_NativeMethodThroughBinding);
BENCHMARK(BM_NativeMethodThroughPlainClosure);
BENCHMARK(BM_SlotByStringConstant);
BENCHMARK(BM_SlotByCString);
BENCHMARK(BM_IntByStringConstant);
BENCHMARK(BM_IntByCString);
