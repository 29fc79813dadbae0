// Appending 100,000 short texts from script: through QBigBuffer.Write
// (subject) against script string concatenation (peer), interleaved. Both
// loops first give the same bytes.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "squirrel/bind/FileAccess.h"
#include "squirrel/host/SqPlus.h"
#include "squirrel/host/SquirrelVM.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
// Times two compiled script loops that build the same text, one through a big buffer and one by
// string concatenation. Compile turns each source into a closure that is kept for the whole
// benchmark, and Run calls it and copies its result out as bytes. The same Run serves the check
// and the timing, so that copy is part of both sides' time.
constexpr int Texts = 100000;

CScriptObject Compile(const char* source)
{
    // Opening the host comes first, since the VM pointer is read right after it.
    BenchOpenScriptHost();
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_compilebuffer(vm, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse);
    CScriptObject loop = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return loop;
}

// The loop's result as bytes: a big buffer's contents or a string.
std::string Run(const CScriptObject& loop)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    sq_pushobject(vm, loop.GetObject());
    sq_pushroottable(vm);
    // This text stays if the call fails or returns neither a string nor a big buffer.
    std::string result = "failed";
    if (sq_call(vm, 1, SQTrue, SQFalse) >= 0)
    {
        // The value is held here before it leaves the stack, because the text and buffer pointers
        // below point into it.
        const CScriptObject value = CScriptObject::CopyFromStack(-1);
        sq_poptop(vm);
        if (const char* text = value.GetString())
            result.assign(text, static_cast<size_t>(value.GetSize()));
        else if (const auto* buffer = static_cast<const SquirrelBind::SQBigBuffer*>(
                     value.GetInstanceUp(SqPlus::ClassType<SquirrelBind::SQBigBuffer>::Get())))
            result.assign(buffer->GetData(), buffer->GetLength());
    }
    // Takes off the closure, which sq_call leaves on the stack whether it succeeds or fails.
    sq_poptop(vm);
    return result;
}

void BM_AppendShortTextsFromScript(benchmark::State& state)
{
    const std::string count = std::to_string(Texts);
    const CScriptObject subject = Compile(
        ("local b = QBigBuffer(0); for (local i = 0; i < " + count + "; i++) b.Write(\"line \"); return b;").c_str());
    const CScriptObject peer =
        Compile(("local s = \"\"; for (local i = 0; i < " + count + "; i++) s += \"line \"; return s;").c_str());
    const std::string subjectResult = Run(subject);
    // Each text is 5 bytes, so 100,000 of them make 500,000. The size test also keeps two "failed"
    // results from passing as equal.
    if (!PeerPair::SameResult(state, subjectResult.size() == 5u * Texts && subjectResult == Run(peer),
                              "the appended bytes"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(Run(subject)); }, [&] { benchmark::DoNotOptimize(Run(peer)); });
    state.SetItemsProcessed(state.iterations() * Texts);
}
} // namespace

BENCHMARK(BM_AppendShortTextsFromScript)->Unit(benchmark::kMillisecond);
