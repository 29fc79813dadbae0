// Keeps the engine's log quiet in every fuzz target: a target that logs a
// line per input spends its fuzzing time writing. libFuzzer calls
// LLVMFuzzerInitialize once before the first input; the replay tool calls
// it the same way. Lines logged during static construction and teardown
// still reach standard output.
#include "core/log/Log.h"
#include "core/log/LogOutput.h"

#include <cstdlib>

namespace
{
class CQuietLog : public CLog
{
public:
    CQuietLog() { SetMask(PriorityMask); }
    void Write(const char*, eLogSystemPriority, const char*, const char*) override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never freed, and detached at exit before the globals' teardown logs.
    static CQuietLog& quiet = *new CQuietLog;
    GLogSystem.TraceLog(&quiet);
    std::atexit([] { GLogSystem.UnTraceLog(&quiet); });
    return 0;
}
