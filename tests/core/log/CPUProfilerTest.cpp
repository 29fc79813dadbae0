// The CPU profiler's table in the log: one row per marker address, times in
// milliseconds, the buffer limit, and the frame count that ends a profile.
#include "core/log/CPUProfiler.h"
#include "core/system/Timer.h"

#include "tests/core/log/LogTestSupport.h"

#include <sstream>

namespace
{

// Ticks of the high-resolution counter for a time in milliseconds.
long long Ticks(double milliseconds)
{
    // Adding 0.5 before the cast rounds to the nearest tick, where the cast alone would cut. At
    // 1,000,000 ticks per second, 2.0 ms gives 2000.5 and so 2000. This holds for times from zero
    // up.
    return static_cast<long long>(static_cast<double>(QZSys::GetTSCFrequency()) * milliseconds / 1000.0 + 0.5);
}

// One row of the table taken apart.
struct SRow
{
    // Read with >>, so a marker name in these tests must not contain spaces.
    std::string marker;
    double mean = 0, deviation = 0, min = 0, max = 0, sum = 0;
    unsigned hits = 0;
};

// The base fixture attaches m_recorder to GLogSystem, so the tests judge the profiler by the
// messages it logs there.
class CPUProfiler : public CRecordingLogTest
{
protected:
    // The rows logged after the heading, in order.
    std::vector<SRow> Rows() const
    {
        std::vector<SRow> rows;
        bool inTable = false;
        for (const CRecordingLog::SMessage& message : m_recorder.m_messages)
        {
            // The heading of a table switches row reading on and the line logged by Start switches
            // it off. Rows of several profiles in one test therefore add up in one list.
            if (message.m_text.rfind("Marker ", 0) == 0 || message.m_text.rfind("CPU profiling ", 0) == 0)
            {
                inTable = message.m_text[0] == 'M';
                continue;
            }
            // The table's rows are info messages, so the error about a full buffer is not taken
            // for a row.
            if (!inTable || message.m_priority != LOG_INFO)
                continue;
            SRow row;
            std::istringstream in(message.m_text);
            // Taken as text because >> into a double fails on "nan", and the failed stream would
            // then leave min, max, hits and sum unread.
            std::string deviation;
            in >> row.marker >> row.mean >> deviation >> row.min >> row.max >> row.hits >> row.sum;
            // No real deviation is negative, so -1 can stand for "not a number" and still be
            // compared with ==, which a NaN never satisfies.
            row.deviation = deviation.find("nan") != std::string::npos ? -1.0 : std::stod(deviation);
            rows.push_back(row);
        }
        return rows;
    }

    // Compares whole messages, so the text must include its line end.
    bool Logged(const std::string& text) const
    {
        for (const CRecordingLog::SMessage& message : m_recorder.m_messages)
        {
            if (message.m_text == text)
                return true;
        }
        return false;
    }

    CCPUProfiler m_profiler;
};

TEST_F(CPUProfiler, StartLogsItsFramesAndBufferSize)
{
    m_profiler.Start(3, 1600);
    ASSERT_FALSE(m_recorder.m_messages.empty());
    EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_INFO);
    EXPECT_EQ(m_recorder.m_messages[0].m_text, "CPU profiling 3 frames using 1600 bytes buffer\n");
    EXPECT_TRUE(m_profiler.IsActive());
    m_profiler.Stop();
    EXPECT_FALSE(m_profiler.IsActive());
}

TEST_F(CPUProfiler, TableHasOneRowPerMarkerInMilliseconds)
{
    // The profiler tells markers apart by address, so each one is a static array that keeps its
    // address until the table is logged.
    static const char frame[] = "frame";
    static const char physics[] = "physics";
    m_profiler.Start(10, 100 * CCPUProfiler::SampleSize);
    m_profiler.Add(frame, Ticks(3.0));
    for (double ms : {1.0, 2.0, 3.0})
        m_profiler.Add(physics, Ticks(ms));
    m_profiler.Stop();

    // Message 0 is the line from Start, so the heading is message 1.
    EXPECT_EQ(m_recorder.m_messages[1].m_text,
              "Marker                                             Mean         StdDev       Min          Max          "
              "Hits         Sum         \n");
    std::vector<SRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    if (rows[0].marker != "frame")
        std::swap(rows[0], rows[1]); // rows follow the markers' addresses

    EXPECT_EQ(rows[0].hits, 1u);
    EXPECT_NEAR(rows[0].mean, 3.0, 1e-6);
    EXPECT_NEAR(rows[0].min, 3.0, 1e-6);
    EXPECT_NEAR(rows[0].max, 3.0, 1e-6);
    EXPECT_NEAR(rows[0].sum, 3.0, 1e-6);
    EXPECT_EQ(rows[0].deviation, -1.0); // one sample: not a number

    EXPECT_EQ(rows[1].marker, "physics");
    EXPECT_EQ(rows[1].hits, 3u);
    EXPECT_NEAR(rows[1].mean, 2.0, 1e-6);
    // The sum of squares is divided by the count less one: samples 1, 2, 3 have mean 2 and squares
    // 1 + 0 + 1, and the root of 2 / 2 is 1. Dividing by 3 would give about 0.816. With one sample
    // the divisor is 0, hence the NaN above.
    EXPECT_NEAR(rows[1].deviation, 1.0, 1e-6);
    EXPECT_NEAR(rows[1].min, 1.0, 1e-6);
    EXPECT_NEAR(rows[1].max, 3.0, 1e-6);
    EXPECT_NEAR(rows[1].sum, 6.0, 1e-6);
    EXPECT_FALSE(Logged("Profiler buffer too small\n"));
}

TEST_F(CPUProfiler, EqualTextsAtDifferentAddressesAreSeparateRows)
{
    // Two named arrays are distinct objects, while a compiler may store two equal string literals
    // only once.
    static const char first[] = "same";
    static const char second[] = "same";
    m_profiler.Start(10, 10 * CCPUProfiler::SampleSize);
    m_profiler.Add(first, Ticks(1.0));
    m_profiler.Add(second, Ticks(1.0));
    m_profiler.Stop();
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(CPUProfiler, SamplesBeyondTheBufferAreDroppedAndReported)
{
    static const char marker[] = "marker";
    m_profiler.Start(10, 100 * CCPUProfiler::SampleSize);
    // One sample more than the buffer holds: the first 100 count and the last is dropped.
    for (int i = 0; i < 101; ++i)
        m_profiler.Add(marker, Ticks(1.0));
    m_profiler.Stop();

    const std::vector<SRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].hits, 100u);
    ASSERT_FALSE(m_recorder.m_messages.empty());
    // The error comes after the table, so the rows that did fit are still logged.
    EXPECT_EQ(m_recorder.m_messages.back().m_priority, LOG_ERROR);
    EXPECT_EQ(m_recorder.m_messages.back().m_text, "Profiler buffer too small\n");
}

TEST_F(CPUProfiler, TheLastFrameOfTheProfileLogsTheTable)
{
    static const char marker[] = "marker";
    m_profiler.NextFrame();             // idle: nothing
    m_profiler.Add(marker, Ticks(1.0)); // idle: not stored
    EXPECT_TRUE(m_recorder.m_messages.empty());

    m_profiler.Start(3, 10 * CCPUProfiler::SampleSize);
    m_profiler.Add(marker, Ticks(1.0));
    m_profiler.NextFrame();
    m_profiler.NextFrame();
    EXPECT_TRUE(m_profiler.IsActive());
    EXPECT_TRUE(Rows().empty());
    // The third call completes the three frames given to Start, which logs the table and ends the
    // profile without a call to Stop.
    m_profiler.NextFrame();
    EXPECT_FALSE(m_profiler.IsActive());
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].hits, 1u);
}

TEST_F(CPUProfiler, StartingAgainReportsTheRunningProfileFirst)
{
    static const char marker[] = "marker";
    m_profiler.Start(10, 10 * CCPUProfiler::SampleSize);
    m_profiler.Add(marker, Ticks(1.0));
    // Starting while a profile runs logs that profile's table before the new one begins.
    m_profiler.Start(10, 10 * CCPUProfiler::SampleSize);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(m_profiler.IsActive());
    m_profiler.Stop();
    EXPECT_EQ(Rows().size(), 1u); // the second profile had no samples
}

} // namespace
