// A large generated script compiled from source, against loading the same
// script's compiled closure from a memory stream. Both produce the main
// function's prototype; the ratio says what precompiling scripts saves.
// Each alone, and the two timed against each other in alternating blocks
// (PeerPair) after a check that the loaded prototype is the compiled one.
#include "bench/support/PeerPair.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqvm.h"
#include "tests/external/squirrel/ClosureStream.h"
#include "tests/external/squirrel/ScriptCompile.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
// Functions, classes, loops, tables and closures, repeated with fresh names.
const std::string& LargeScript()
{
    static const std::string text = []
    {
        std::string s = "class Base { v = 0; function get() { return v } }\n";
        for (int i = 0; i < 400; i++)
        {
            const std::string n = std::to_string(i);
            s += "function f" + n + "(a, b = " + n +
                 ") {\n"
                 "  local t = { x = a, y = [1, 2, b], name = \"f" +
                 n +
                 "\" }\n"
                 "  for (local j = 0; j < a; j++) {\n"
                 "    if (j % 2) t.x += j; else t.y.append(j)\n"
                 "  }\n"
                 "  foreach (k, v in t.y) t.x += v * k\n"
                 "  return function() : (t) { return t.x + t.y.len() }\n"
                 "}\n"
                 "class C" +
                 n +
                 " extends Base {\n"
                 "  constructor(x) { v = x + " +
                 n +
                 " }\n"
                 "  function twice() { return get() * 2 }\n"
                 "  static label = \"c" +
                 n +
                 "\"\n"
                 "}\n"
                 "switch (f" +
                 n + "(3)()) { case 1: ::g <- C" + n + "(1).twice(); break; default: ::g <- null }\n";
        }
        return s;
    }();
    return text;
}

bool CompileLarge(SQObjectPtr& proto) { return CompileText(SharedScriptMachine(), LargeScript(), proto); }

void BM_CompileLargeScript(benchmark::State& state)
{
    for (auto _ : state)
    {
        SQObjectPtr proto;
        if (!CompileLarge(proto))
        {
            state.SkipWithError("the script does not compile");
            return;
        }
        benchmark::DoNotOptimize(proto);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeScript().size()));
}
BENCHMARK(BM_CompileLargeScript)->Unit(benchmark::kMillisecond);

// The large script compiled and its closure saved into `saved`; false, with
// the benchmark ended with an error, when either fails.
bool SaveCompiledLarge(benchmark::State& state, SQVM* vm, SMemoryStream& saved)
{
    SQObjectPtr proto;
    if (!CompileLarge(proto))
    {
        state.SkipWithError("the script does not compile");
        return false;
    }
    SQObjectPtr compiled(SQClosure::Create(vm->_sharedstate, _funcproto(proto)));
    if (!_closure(compiled)->Save(vm, &saved, SMemoryStream::Write))
    {
        state.SkipWithError("the compiled closure does not save");
        return false;
    }
    return true;
}

void BM_LoadCompiledLargeScript(benchmark::State& state)
{
    SQVM* vm = SharedScriptMachine();
    SMemoryStream saved;
    if (!SaveCompiledLarge(state, vm, saved))
        return;
    for (auto _ : state)
    {
        saved.readPos = 0;
        SQObjectPtr closure;
        if (!SQClosure::Load(vm, &saved, SMemoryStream::Read, closure))
        {
            state.SkipWithError("the compiled closure does not load");
            return;
        }
        benchmark::DoNotOptimize(closure);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeScript().size()));
    state.counters["stream_bytes"] = static_cast<double>(saved.bytes.size());
}
BENCHMARK(BM_LoadCompiledLargeScript)->Unit(benchmark::kMillisecond);

// Whether two prototypes hold the same code: the same counts of
// instructions, literals, functions, parameters and outer values, and the
// same instructions.
bool SameCode(const SQFunctionProto* a, const SQFunctionProto* b)
{
    if (a->_ninstructions != b->_ninstructions || a->_nliterals != b->_nliterals || a->_nfunctions != b->_nfunctions ||
        a->_nparameters != b->_nparameters || a->_noutervalues != b->_noutervalues)
        return false;
    for (SQInteger i = 0; i < a->_ninstructions; ++i)
        if (memcmp(&a->_instructions[i], &b->_instructions[i], sizeof(SQInstruction)) != 0)
            return false;
    return true;
}

void BM_LoadCompiledVsCompile(benchmark::State& state)
{
    SQVM* vm = SharedScriptMachine();
    SMemoryStream saved;
    if (!SaveCompiledLarge(state, vm, saved))
        return;
    bool loaded = true;
    SQObjectPtr closure;
    auto load = [&]
    {
        saved.readPos = 0;
        closure.Null();
        loaded = SQClosure::Load(vm, &saved, SMemoryStream::Read, closure) && loaded;
    };
    bool compiles = true;
    SQObjectPtr again;
    auto compile = [&]
    {
        again.Null();
        compiles = CompileLarge(again) && compiles;
    };
    load();
    compile();
    if (!PeerPair::SameResult(state, loaded && compiles, "the script does not load or compile") ||
        !PeerPair::SameResult(state, SameCode(_funcproto(_closure(closure)->_function), _funcproto(again)),
                              "the loaded prototype's code"))
        return;
    PeerPair::Run(state, load, compile);
    PeerPair::SameResult(state, loaded && compiles, "a load or a compile failed while timed");
}
BENCHMARK(BM_LoadCompiledVsCompile)->Unit(benchmark::kMillisecond);
} // namespace
