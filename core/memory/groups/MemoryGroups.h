#pragma once
// CMemoryGroups: two counters per memory group, the number of allocations
// ("#memory::allocations::<group>") and the bytes allocated
// ("#memory::allocated::<group>"), and their report to the log. No allocation
// updates them (the tag feeds no counter), so they stay at zero unless a
// caller writes them; the frame loop only calls the empty FrameStartsHere.

#include "core/memory/Memory.h"

#include <cstdint>

// One counter: its full name and its value (allocations or bytes).
struct SMemoryCounter
{
    const char* m_name;
    int64_t m_value;
};

class CMemoryGroups
{
public:
    // Counter 2g counts the allocations of group g, counter 2g + 1 its bytes.
    static constexpr unsigned CounterCount = 2 * MEMTAG_COUNT;

    // Every counter zero, with its name.
    CMemoryGroups();

    // Called once per frame; does nothing.
    void FrameStartsHere() {}

    // Logs "Counters:", then one line per byte counter that is not zero with
    // its value and its change since the last dump, largest first (by change
    // when sinceLastDump, else by value), then the overhead. The values
    // become the base of the next dump's changes. Not for two threads at once.
    void DumpInformation(bool sinceLastDump);

    int64_t m_overhead = 0; // bookkeeping bytes; nothing writes it
    SMemoryCounter m_counters[CounterCount];
    SMemoryCounter m_lastDump[CounterCount]; // m_counters at the last dump; zero and unnamed before

    // The group name of a "#memory::allocated::" counter name.
    static const char* GroupName(const char* counterName);
};

// The one instance, made on the first call (thread-safe); never destroyed.
CMemoryGroups* GetMemoryGroups();
