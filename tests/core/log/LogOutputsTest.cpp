// The pieces of a log line and the outputs that do not write files: flag
// texts, the frame and time prefix, the ring of recent lines and standard
// output.
#include "core/log/ConsoleLog.h"
#include "core/log/Log.h"
#include "core/log/LogPriority.h"
#include "core/log/MemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Only an exact match with one of the four bits has its own text. No bits, several bits and a bit
// outside the four all give ALL.
TEST(LogFlags, EachPriorityBitHasItsTextAndEverythingElseIsAll)
{
    const struct
    {
        unsigned priority;
        const char* flag;
    } cases[] = {{1, "DBG"}, {2, "INF"}, {4, "WAR"}, {8, "ERR"},  {0, "ALL"}, {3, "ALL"},
                 {5, "ALL"}, {6, "ALL"}, {7, "ALL"}, {12, "ALL"}, {16, "ALL"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GGetLogFlagString(static_cast<eLogSystemPriority>(c.priority)), c.flag) << c.priority;
}

TEST(LogPrefix, ShowsFrameAndTimeTruncatedToMilliseconds)
{
    const struct
    {
        unsigned frame;
        float seconds;
        const char* prefix;
    } cases[] = {
        {7, 125.0625f, "[7][00:02:05.062]"}, {1520, 67.25f, "[1520][00:01:07.250]"},
        {0, 0.0f, "[0][00:00:00.000]"},      {4000000000u, 3725.5f, "[4000000000][01:02:05.500]"},
        {1, 0.0009f, "[1][00:00:00.000]"},
    };
    for (const auto& c : cases)
    {
        char prefix[CLogSystem::PrefixSize];
        CLogSystem::FormatPrefix(prefix, c.frame, c.seconds);
        EXPECT_STREQ(prefix, c.prefix);
    }
}

// The last lines of a ring, the latest first.
std::vector<std::string> LastLines(const CMemLog& log, unsigned count)
{
    // Has exactly count entries, with "" for slots not yet filled.
    std::vector<std::string> lines;
    for (unsigned back = 0; back < count; ++back)
        lines.push_back(log.GetLastLine(back));
    return lines;
}

TEST(MemLog, KeepsTheLatestLinesCuttingLongOnesAtTheWidth)
{
    const struct
    {
        const char* name;
        std::vector<const char*> messages;
        std::vector<std::string> latestFirst; // 4 slots of width 8
    } cases[] = {
        {"long line continues", {"abcdefghij\nxy\n"}, {"xy", "ij", "abcdefgh", ""}},
        {"exact width takes one slot", {"abcdefgh\n"}, {"abcdefgh", "", "", ""}},
        {"empty line takes a slot", {"a\n\nb\n"}, {"b", "", "a", ""}},
        {"line without end", {"ab", "cd\n"}, {"cd", "ab", "", ""}},
        {"oldest lines overwritten", {"1\n2\n3\n4\n5\n6\n"}, {"6", "5", "4", "3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemLog log(0xFFFF, 4, 8);
        // The flag and the prefix are not stored; only the text is expected back.
        for (const char* message : c.messages)
            log.Write(nullptr, LOG_INFO, message, "[0][00:00:00.000]");
        EXPECT_EQ(LastLines(log, 4), c.latestFirst);
    }
}

TEST(MemLog, LinesBeyondTheRingReadAsEmpty)
{
    CMemLog log(0xFFFF, 4, 8);
    log.Write(nullptr, LOG_INFO, "a\nb\nc\nd\n", "");
    EXPECT_STREQ(log.GetLastLine(3), "a");
    // Index 4 must not wrap round to the latest line, "d".
    EXPECT_STREQ(log.GetLastLine(4), "");
    EXPECT_STREQ(log.GetLastLine(1000), "");

    // A ring without slots must accept a message and still read as empty.
    CMemLog empty(0xFFFF, 0, 8);
    empty.Write(nullptr, LOG_INFO, "ignored\n", "");
    EXPECT_STREQ(empty.GetLastLine(0), "");
}

TEST(StdOutLog, WritesFlagChannelAndTextWithoutThePrefix)
{
    CStdOutLog log;
    // The mask takes the low 16 bits.
    log.Create(0xFFFF);
    testing::internal::CaptureStdout();
    log.Write("net", LOG_WARNING, "slow\n", "[3][00:00:01.000]");
    // A null channel leaves out its brackets, and no line end is added.
    log.Write(nullptr, LOG_DEBUG, "plain", "[3][00:00:01.000]");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[WAR][net] slow\n[DBG] plain");
}

} // namespace
