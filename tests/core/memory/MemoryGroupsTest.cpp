// The memory-group counters and their report to the log.
#include "core/memory/groups/MemoryGroups.h"

#include "tests/core/log/LogTestSupport.h"

#include <string>
#include <vector>

namespace
{

// GoogleTest builds a new fixture for each test, so m_groups starts with zero counters and no
// earlier dump to measure from.
class MemoryGroups : public CRecordingLogTest
{
protected:
    // The byte counter of a group.
    SMemoryCounter& Bytes(EMemoryTag group) { return m_groups.m_counters[2 * group + 1]; }

    std::vector<std::string> Dump(bool sinceLastDump)
    {
        // Dropping the earlier messages first makes the result hold this dump alone, since callers
        // compare the whole list.
        m_recorder.m_messages.clear();
        m_groups.DumpInformation(sinceLastDump);
        for (const CRecordingLog::SMessage& message : m_recorder.m_messages)
        {
            EXPECT_EQ(message.m_priority, LOG_INFO);
            EXPECT_EQ(message.m_channel, "");
        }
        return m_recorder.Texts();
    }

    CMemoryGroups m_groups;
};

TEST_F(MemoryGroups, CountersAreNamedAfterTheGroupsInTableOrder)
{
    const struct
    {
        unsigned index;
        const char* name;
    } cases[] = {
        {0, "#memory::allocations::?"},        {1, "#memory::allocated::?"},
        {2, "#memory::allocations::squirrel"}, {25, "#memory::allocated::string"},
        {43, "#memory::allocated::?BitSet"},   {59, "#memory::allocated::utils"},
        {80, "#memory::allocations::<total>"}, {81, "#memory::allocated::<total>"},
    };
    // A group owns two neighbouring counters, allocations at 2 * group and bytes at 2 * group + 1:
    // index 25 is the byte counter of group 12. The 82 counters make 41 pairs, the last being the
    // totals at 80 and 81.
    static_assert(CMemoryGroups::CounterCount == 82);
    for (const auto& c : cases)
    {
        EXPECT_STREQ(m_groups.m_counters[c.index].m_name, c.name);
        EXPECT_EQ(m_groups.m_counters[c.index].m_value, 0);
    }
    EXPECT_EQ(m_groups.m_lastDump[1].m_name, nullptr);
}

TEST_F(MemoryGroups, AFreshTableReportsOnlyTheOverhead)
{
    // Counters at zero are left out, while the overhead line is printed even at 0b.
    const std::vector<std::string> expected = {"Counters:\n", "  overhead: 0b\n"};
    EXPECT_EQ(Dump(true), expected);
    EXPECT_EQ(Dump(false), expected);
}

TEST_F(MemoryGroups, ByteCountersAreListedLargestFirstWithTheirChange)
{
    Bytes(MEMTAG_TEXTURE).m_value = 3 << 20;
    Bytes(MEMTAG_SOUND).m_value = 2048;
    Bytes(MEMTAG_AI).m_value = 2048;                  // same value: the greater name first
    m_groups.m_counters[2 * MEMTAG_XML].m_value = 99; // an allocation count: never listed

    // With no dump before this one, the change in brackets equals the full value.
    EXPECT_EQ(Dump(false),
              (std::vector<std::string>{"Counters:\n", "  texture: 3.00Mb (3.00M)\n", "  sound: 2.00Kb (2.00K)\n",
                                        "  ai: 2.00Kb (2.00K)\n", "  overhead: 0b\n"}));

    // The next dump measures from this one.
    Bytes(MEMTAG_TEXTURE).m_value = (3 << 20) + 100;
    // Halving sound puts it below ai, and its change is 1024 - 2048 = -1024, printed as -1.00K.
    // The unchanged ai is still listed, with 0.
    Bytes(MEMTAG_SOUND).m_value = 1024;
    EXPECT_EQ(Dump(true), (std::vector<std::string>{"Counters:\n", "  texture: 3.00Mb (100)\n", "  ai: 2.00Kb (0)\n",
                                                    "  sound: 1.00Kb (-1.00K)\n", "  overhead: 0b\n"}));
}

TEST(MemoryGroupsInstance, IsMadeOnceAndFrameStartsHereChangesNothing)
{
    // The instance is shared by the whole process, so the test leaves its counters as they are.
    CMemoryGroups* groups = GetMemoryGroups();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(GetMemoryGroups(), groups);
    groups->FrameStartsHere();
    EXPECT_STREQ(groups->m_counters[1].m_name, "#memory::allocated::?");
    EXPECT_EQ(groups->m_overhead, 0);
}

} // namespace
