/*
 * Keeps a table of named memory counters, a pair per memory group, and writes them to the log on
 * request. One process-wide object is built on first use, and its constructor attaches the names
 * to the counters by index. A dump takes the non-zero second counter of each pair, works out its
 * change against a snapshot from the previous dump, then sorts and prints the lines, with the
 * overhead last.
 */
#include "core/memory/groups/MemoryGroups.h"

#include "core/base/Sort.h"
#include "core/base/SprintfNumber.h"
#include "core/log/Log.h"

#include <cstring>
#include <type_traits>

namespace
{
// Puts the "allocated" name second, so it lands on an odd index; DumpInformation picks its
// counters by that parity.
#define IRONVALE_MEMORY_GROUP_COUNTERS(name) "#memory::allocations::" name, "#memory::allocated::" name

// The counter names in table order, two per memory group.
const char* const GCounterNames[CMemoryGroups::CounterCount] = {
    IRONVALE_MEMORY_GROUP_COUNTERS("?"),
    IRONVALE_MEMORY_GROUP_COUNTERS("squirrel"),
    IRONVALE_MEMORY_GROUP_COUNTERS("havok"),
    IRONVALE_MEMORY_GROUP_COUNTERS("fmod"),
    IRONVALE_MEMORY_GROUP_COUNTERS("skinned"),
    IRONVALE_MEMORY_GROUP_COUNTERS("texture"),
    IRONVALE_MEMORY_GROUP_COUNTERS("geometry"),
    IRONVALE_MEMORY_GROUP_COUNTERS("zip"),
    IRONVALE_MEMORY_GROUP_COUNTERS("save"),
    IRONVALE_MEMORY_GROUP_COUNTERS("filesystem"),
    IRONVALE_MEMORY_GROUP_COUNTERS("particles"),
    IRONVALE_MEMORY_GROUP_COUNTERS("vuriviru"),
    IRONVALE_MEMORY_GROUP_COUNTERS("string"),
    IRONVALE_MEMORY_GROUP_COUNTERS("entity"),
    IRONVALE_MEMORY_GROUP_COUNTERS("?TDynArray"),
    IRONVALE_MEMORY_GROUP_COUNTERS("?TMap"),
    IRONVALE_MEMORY_GROUP_COUNTERS("?TSet"),
    IRONVALE_MEMORY_GROUP_COUNTERS("xml"),
    IRONVALE_MEMORY_GROUP_COUNTERS("profilers render"),
    IRONVALE_MEMORY_GROUP_COUNTERS("curve"),
    IRONVALE_MEMORY_GROUP_COUNTERS("vis"),
    IRONVALE_MEMORY_GROUP_COUNTERS("?BitSet"),
    IRONVALE_MEMORY_GROUP_COUNTERS("render list"),
    IRONVALE_MEMORY_GROUP_COUNTERS("render"),
    IRONVALE_MEMORY_GROUP_COUNTERS("path"),
    IRONVALE_MEMORY_GROUP_COUNTERS("resource"),
    IRONVALE_MEMORY_GROUP_COUNTERS("transform mgr"),
    IRONVALE_MEMORY_GROUP_COUNTERS("resource chunks"),
    IRONVALE_MEMORY_GROUP_COUNTERS("profilers"),
    IRONVALE_MEMORY_GROUP_COUNTERS("utils"),
    IRONVALE_MEMORY_GROUP_COUNTERS("sound"),
    IRONVALE_MEMORY_GROUP_COUNTERS("forms"),
    IRONVALE_MEMORY_GROUP_COUNTERS("video"),
    IRONVALE_MEMORY_GROUP_COUNTERS("resource physics"),
    IRONVALE_MEMORY_GROUP_COUNTERS("rain"),
    IRONVALE_MEMORY_GROUP_COUNTERS("animation"),
    IRONVALE_MEMORY_GROUP_COUNTERS("ai"),
    IRONVALE_MEMORY_GROUP_COUNTERS("decal"),
    IRONVALE_MEMORY_GROUP_COUNTERS("destructable"),
    IRONVALE_MEMORY_GROUP_COUNTERS("foliage"),
    IRONVALE_MEMORY_GROUP_COUNTERS("<total>"),
};

#undef IRONVALE_MEMORY_GROUP_COUNTERS

// The length of "#memory::allocated::", in front of every group name.
constexpr size_t AllocatedPrefixLength = 20;

// One listed line of a dump.
struct SDumpEntry
{
    const char* m_name;
    int64_t m_value;
    int64_t m_change;
    int64_t m_key; // what the lines are ordered by
};

// Largest key first; equal keys by name, the greater name first.
bool ComesBefore(const SDumpEntry& a, const SDumpEntry& b)
{
    if (a.m_key != b.m_key)
        return a.m_key > b.m_key;
    // Names break ties so that groups with equal keys come out in a definite order.
    return std::strcmp(a.m_name, b.m_name) > 0;
}
} // namespace

CMemoryGroups::CMemoryGroups()
    : m_counters()
    , m_lastDump()
{
    for (unsigned i = 0; i < CounterCount; ++i)
        m_counters[i].m_name = GCounterNames[i];
}

// Returns a pointer into the given name, without copying. Valid only for "allocated" names: the
// "allocations" prefix is two characters longer, so its names would come out as "::zip" instead of
// "zip".
const char* CMemoryGroups::GroupName(const char* counterName) { return counterName + AllocatedPrefixLength; }

void CMemoryGroups::DumpInformation(bool sinceLastDump)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Counters:\n");

    SDumpEntry entries[CounterCount / 2];
    unsigned listed = 0;
    for (unsigned i = 0; i < CounterCount; ++i)
    {
        const SMemoryCounter& counter = m_counters[i];
        // Odd indices only, so at most one entry per pair and the half-sized array cannot
        // overflow. A group that has dropped to zero is left out, even when that is a change since
        // the last dump.
        if (counter.m_name && (i & 1) != 0 && counter.m_value != 0)
        {
            const int64_t change = counter.m_value - m_lastDump[i].m_value;
            // With 1000 at the last dump and 1500 now, the change is 500; the line is ordered by
            // 500 when sinceLastDump is set, otherwise by 1500. Both numbers are printed either
            // way.
            entries[listed++] = {counter.m_name, counter.m_value, change, sinceLastDump ? change : counter.m_value};
        }
        // Runs for skipped counters too and whatever sinceLastDump says, so a plain dump also
        // restarts the period that the next changes cover.
        m_lastDump[i] = counter;
    }
    HeapSort(entries, entries + listed, ComesBefore);

    for (unsigned i = 0; i < listed; ++i)
    {
        char value[256];
        char change[256];
        SprintfNumber(entries[i].m_value, value, 1024.0f);
        SprintfNumber(entries[i].m_change, change, 1024.0f);
        GLogSystem.PrintF(nullptr, LOG_INFO, "  %s: %sb (%s)\n", GroupName(entries[i].m_name), value, change);
    }

    char overhead[256];
    SprintfNumber(m_overhead, overhead, 1024.0f);
    GLogSystem.PrintF(nullptr, LOG_INFO, "  overhead: %sb\n", overhead);
}

// A member with a non-trivial destructor would stop the build here; without one, the pointer from
// GetMemoryGroups stays usable while other statics are destroyed.
static_assert(std::is_trivially_destructible_v<CMemoryGroups>);

CMemoryGroups* GetMemoryGroups()
{
    // Trivially destructible: nothing tears it down at exit.
    static CMemoryGroups s_memoryGroups;
    return &s_memoryGroups;
}
