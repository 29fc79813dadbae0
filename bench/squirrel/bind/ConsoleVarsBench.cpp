// Reading a console variable from script 10,000 times: through a kept CVar
// instance's GetFloat, which first finds the variable among the registered
// ones by address (subject), against a plain native closure that reads the
// same variable without the check (peer), interleaved, over the engine's
// registered variables plus 500 more. Both loops first give the same sum.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "engine/console/CVar.h"
#include "squirrel/host/SquirrelVM.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Reads = 10000;

CVar* GRead = nullptr;

SQInteger PlainGetFloat(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, GRead->GetFloat());
    return 1;
}

CScriptObject Compile(const std::string& source)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

float Run(const CScriptObject& loop)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, loop.GetObject());
    sq_pushroottable(vm);
    float sum = -1.0f;
    if (sq_call(vm, 1, SQTrue, SQFalse) >= 0)
    {
        sq_getfloat(vm, -1, &sum);
        sq_poptop(vm);
    }
    sq_poptop(vm);
    return sum;
}

void BM_ReadAConsoleVariableFromScript(benchmark::State& state)
{
    BenchOpenScriptHost();
    std::vector<std::unique_ptr<CVar>> others;
    for (int i = 0; i < 500; ++i)
        others.push_back(std::make_unique<CVar>(String(("b_other_" + std::to_string(i)).c_str()), String("0"), 0,
                                                CVar::CVarInformation("", CVar::eTypeFloat)));
    CVar read(String("b_read"), String("0.5"), 0, CVar::CVarInformation("", CVar::eTypeFloat));
    GRead = &read;
    SquirrelVM::CreateFunctionGlobal(&PlainGetFloat, "BenchPlainGetFloat", nullptr);
    const std::string count = std::to_string(Reads);
    const CScriptObject subject = Compile("local v = CVar.GetVar(\"b_read\"); local s = 0.0; for (local i = 0; i < " +
                                          count + "; i++) s += v.GetFloat(); return s;");
    const CScriptObject peer =
        Compile("local s = 0.0; for (local i = 0; i < " + count + "; i++) s += BenchPlainGetFloat(); return s;");
    const float sum = Run(subject);
    if (!PeerPair::SameResult(state, sum == 0.5f * Reads && sum == Run(peer), "the sums read"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(Run(subject)); }, [&] { benchmark::DoNotOptimize(Run(peer)); });
    state.SetItemsProcessed(state.iterations() * Reads);
    GRead = nullptr;
}
} // namespace

BENCHMARK(BM_ReadAConsoleVariableFromScript)->Unit(benchmark::kMillisecond);
