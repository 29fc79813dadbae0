// The binding's dispatch from script, each subject interleaved with its peer:
// a script loop of 1000 calls of a bound method, one taking and returning a
// float and one returning a Vec3 by value (a new CPPVec each call), against
// a plain native closure that does the same work by hand, and against the
// same 1000 calls made directly in C++. Each pair first gives the same text.
#include "bench/squirrel/bind/ScriptLoop.h"
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "core/math/Vector.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Measures what a bound method call costs by running one script loop over two script classes made
// from the same C++ probe, one bound by the binding and one by hand-written closures, and by
// running the same calls directly in C++. CompileLoop builds the script loops and registers the
// classes on first use. Each loop, script or C++, ends in a text with one decimal, which
// RunAgainst compares before it times the pair.
constexpr int Calls = 1000;

struct CBenchProbe
{
    // Scaled(2.0) gives 3.0, so 1000 calls sum to 3000.0; every partial sum is a whole number that
    // a float holds exactly, so rounding cannot make the sides differ.
    float m_scale = 1.5f;
    Vec3 m_position{1.0f, 2.0f, 3.0f};
    float Scaled(float value) const { return value * m_scale; }
    Vec3 Position() const { return m_position; }
};

// Index 1 of a native closure's stack is `this`. The null type tag means the instance's class is
// not checked, and the result stays null if no instance is there.
CBenchProbe* Probe(HSQUIRRELVM vm)
{
    SQUserPointer object = nullptr;
    sq_getinstanceup(vm, 1, &object, nullptr);
    return static_cast<CBenchProbe*>(object);
}

// The plain closures: `this` holds the probe.
SQInteger PlainScaled(HSQUIRRELVM vm)
{
    const CBenchProbe* probe = Probe(vm);
    if (!probe)
        return sq_throwerror(vm, "no probe");
    // Index 2 is the first script argument; the "n" mask given at registration lets only numbers
    // through.
    SQFloat value = 0.0f;
    sq_getfloat(vm, 2, &value);
    sq_pushfloat(vm, probe->Scaled(value));
    return 1;
}

SQInteger PlainPosition(HSQUIRRELVM vm)
{
    const CBenchProbe* probe = Probe(vm);
    if (!probe)
        return sq_throwerror(vm, "no probe");
    sq_pushroottable(vm);
    sq_pushstring(vm, "CPPVec", -1);
    // The lookup replaces the name with the CPPVec class. Calling the class with the root table as
    // `this` then leaves a new instance on top.
    sq_rawget(vm, -2);
    sq_pushroottable(vm);
    sq_call(vm, 1, SQTrue, SQTrue);
    SQUserPointer copy = nullptr;
    // The pointer leads to the new instance's own Vec3, so writing through it fills the value the
    // script receives. The root table and class still lie below, but returning 1 hands over just
    // the top.
    sq_getinstanceup(vm, -1, &copy, nullptr);
    *static_cast<Vec3*>(copy) = probe->Position();
    return 1;
}

// The host with the probe's two classes, made once.
void Classes()
{
    // A static local runs its initialiser once, so later loops reuse the two classes instead of
    // defining them again.
    static const bool made = []
    {
        BenchOpenScriptHost();
        SqPlus::SQClassDef<CBenchProbe>("BoundProbe")
            .Func(&CBenchProbe::Scaled, "Scaled")
            .Func(&CBenchProbe::Position, "Position");
        SqPlus::SQClassDef<CBenchProbe>("PlainProbe")
            .RawFunc(&PlainScaled, "Scaled", "n")
            .RawFunc(&PlainPosition, "Position", nullptr);
        return true;
    }();
    (void)made;
}

CScriptObject CompileLoop(const char* className, const char* body, const char* result)
{
    Classes();
    HSQUIRRELVM vm = SquirrelVM::_VM;
    char source[512];
    // Both s and v are declared whichever body is used, so one template fits all loops. The
    // doubled percent signs leave "%.1f" for the script's own format call, which runs once after
    // the loop.
    std::snprintf(source, sizeof(source),
                  "local p = %s(); local s = 0.0; local v = null; for (local i = 0; i < %d; i++) %s;"
                  " return format(\"%%.1f\", %s);",
                  className, Calls, body, result);
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

// The format must match the one in the script's return, since results are compared as text: 3000
// must read "3000.0" on both sides.
std::string Text(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

std::string DirectScaled()
{
    const CBenchProbe probe;
    float s = 0.0f;
    for (int i = 0; i < Calls; ++i)
    {
        // The compiler has to carry out this step on each turn, so it cannot drop the loop.
        benchmark::DoNotOptimize(&probe);
        s += probe.Scaled(2.0f);
    }
    return Text(s);
}

std::string DirectPosition()
{
    const CBenchProbe probe;
    Vec3 v(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < Calls; ++i)
    {
        benchmark::DoNotOptimize(&probe);
        // The vector is overwritten, not summed, as in the script body, so the result is 1 + 2 +
        // 3, "6.0".
        v = probe.Position();
    }
    return Text(v.x + v.y + v.z);
}

const char* const ScalarBody = "s += p.Scaled(2.0)";
const char* const VectorBody = "v = p.Position()";
const char* const VectorResult = "v.X + v.Y + v.Z";

template <class FPeer>
void RunAgainst(benchmark::State& state, const CScriptObject& subject, FPeer&& peer)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const std::string expected = RunLoopForText(vm, subject);
    // "failed" is ruled out first, so two loops that both fail do not count as a match.
    if (!PeerPair::SameResult(state, expected != "failed" && expected == peer(), "the loop's result " + expected))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(RunLoopForText(vm, subject)); },
        [&] { benchmark::DoNotOptimize(peer()); });
    // One pass makes 1000 calls, so the item rate reads as calls per second.
    state.SetItemsProcessed(state.iterations() * Calls);
}

void BM_ScalarMethodAgainstPlainClosure(benchmark::State& state)
{
    // The plain loop needs a name because the lambda holds it by reference; the subject can be a
    // temporary, as it lives until RunAgainst returns.
    const CScriptObject plain = CompileLoop("PlainProbe", ScalarBody, "s");
    RunAgainst(state, CompileLoop("BoundProbe", ScalarBody, "s"),
               [&] { return RunLoopForText(SquirrelVM::_VM, plain); });
}

void BM_ScalarMethodAgainstDirectCall(benchmark::State& state)
{
    RunAgainst(state, CompileLoop("BoundProbe", ScalarBody, "s"), &DirectScaled);
}

void BM_VectorMethodAgainstPlainClosure(benchmark::State& state)
{
    const CScriptObject plain = CompileLoop("PlainProbe", VectorBody, VectorResult);
    RunAgainst(state, CompileLoop("BoundProbe", VectorBody, VectorResult),
               [&] { return RunLoopForText(SquirrelVM::_VM, plain); });
}

void BM_VectorMethodAgainstDirectCall(benchmark::State& state)
{
    RunAgainst(state, CompileLoop("BoundProbe", VectorBody, VectorResult), &DirectPosition);
}
} // namespace

BENCHMARK(BM_ScalarMethodAgainstPlainClosure);
BENCHMARK(BM_ScalarMethodAgainstDirectCall);
BENCHMARK(BM_VectorMethodAgainstPlainClosure);
BENCHMARK(BM_VectorMethodAgainstDirectCall);
