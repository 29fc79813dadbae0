#pragma once
// Stand-in for the two clock readings the script allocator takes when it
// reports how long a compaction ran: the processor's time-stamp counter
// (QZSys::GetTSCValue) and the counter's frequency that the application shell
// measures at start-up (GSystem). Until the shell's timer lands, the steady
// clock stands for both, in nanoseconds; the shell's timer replaces this file.

#include <chrono>
#include <cstdint>

namespace ScriptAllocatorClock
{
// The current tick count.
inline uint64_t GetTSCValue()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Ticks per second of GetTSCValue.
inline uint64_t GetTSCFrequency() { return 1000000000ull; }
} // namespace ScriptAllocatorClock
