// The profiler's bookkeeping without a device: its query arrays stay empty,
// so every time reads 0 and only the frame flow and the report are seen.
#include "core/log/Log.h"
#include "engine/render/GPUProfiler.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Gives each test a fresh profiler and records the log from then until TearDown.
class GPUProfilerFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_profiler = std::make_unique<CGPUProfiler>();
        GLogSystem.TraceLog(&m_log);
    }
    void TearDown() override { GLogSystem.UnTraceLog(&m_log); }

    // Runs one frame with a mark pair nested in the total; the other passes are left unmarked.
    void Frame()
    {
        m_profiler->BeginFrame();
        m_profiler->Begin(GPUPP_TOTAL);
        m_profiler->Begin(GPUPP_HUD);
        m_profiler->End(GPUPP_HUD);
        m_profiler->End(GPUPP_TOTAL);
        m_profiler->EndFrame();
    }

    std::unique_ptr<CGPUProfiler> m_profiler;
    CCapturedLog m_log;
};

TEST_F(GPUProfilerFlow, TimesAppearThreeFramesAfterEnabling)
{
    m_profiler->SetEnable(true);
    EXPECT_FALSE(m_profiler->IsEnabled()) << "enabling waits for the next frame";
    for (unsigned frame = 1; frame <= 6; ++frame)
    {
        Frame();
        EXPECT_TRUE(m_profiler->IsEnabled());
        // A frame's times come out three frames later: frame 4 delivers the first, and frame 6
        // brings the count to 6 - 3 = 3.
        const unsigned expected = frame > 3 ? frame - 3 : 0;
        EXPECT_EQ(m_profiler->GetTimes(GPUPP_TOTAL).Count(), expected) << frame;
        EXPECT_EQ(m_profiler->GetTimes(GPUPP_MIRROR).Count(), expected) << "unmarked passes record 0";
    }
    EXPECT_EQ(m_profiler->GetTime(GPUPP_TOTAL), 0.0) << "no timer queries, no time";
    m_profiler->SetEnable(false);
    Frame();
    EXPECT_FALSE(m_profiler->IsEnabled());
    // The disabled frame adds nothing, and the three times already gathered stay readable.
    EXPECT_EQ(m_profiler->GetTimes(GPUPP_TOTAL).Count(), 3u);
    // Enabling again starts from empty slots and arrays.
    m_profiler->SetEnable(true);
    Frame();
    EXPECT_EQ(m_profiler->GetTimes(GPUPP_TOTAL).Count(), 0u);
}

TEST_F(GPUProfilerFlow, MarksPastTheTableEndAreDropped)
{
    m_profiler->SetEnable(true);
    m_profiler->BeginFrame();
    // Places twice as many marks as fit, with no End among them; the surplus must be ignored
    // without writing past the table.
    for (unsigned i = 0; i < 2 * CGPUProfiler::MaxMarks; ++i)
        m_profiler->Begin(GPUPP_HUD);
    m_profiler->EndFrame();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // The overfull frame was read back like any other.
    EXPECT_EQ(m_profiler->GetTimes(GPUPP_HUD).Count(), 1u);
}

TEST_F(GPUProfilerFlow, AccumulationDropsTheOuterTenthsAndReports)
{
    struct SRow
    {
        unsigned m_frames;
        uint32_t m_averaged;
    };
    // A tenth of the frames, rounded down, is dropped at each end: 10 loses 1 + 1 and averages 8,
    // 20 loses 2 + 2 and averages 16, while 9 and 1 lose none. A run of 0 frames still gathers
    // one.
    const SRow rows[] = {{10, 8}, {9, 9}, {20, 16}, {1, 1}, {0, 1}};
    for (const SRow& row : rows)
    {
        // Emptied for each row, so that the start line is at position 0 and the last report is the
        // only one left in the log.
        m_log.m_text.clear();
        m_profiler->StartAccProfiling(row.m_frames);
        EXPECT_EQ(m_profiler->GetStats(GPUPP_TOTAL).m_count, 0u);
        // Three frames fill the pipeline; a run of 0 frames ends after one.
        const unsigned frames = (row.m_frames ? row.m_frames : 1) + 3;
        // For 10 frames that makes 13 calls, and the run must still be on before the last of them.
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            EXPECT_TRUE(m_profiler->IsAccumulating()) << row.m_frames << " frame " << frame;
            Frame();
        }
        EXPECT_FALSE(m_profiler->IsAccumulating()) << row.m_frames;
        EXPECT_EQ(m_profiler->GetStats(GPUPP_HUD).m_count, row.m_averaged) << row.m_frames;
        EXPECT_EQ(m_profiler->GetTimes(GPUPP_HUD).Count(), row.m_frames ? row.m_frames : 1);
        Frame();
        EXPECT_FALSE(m_profiler->IsEnabled()) << "the run disables profiling";
        const std::string started = "GPU profiling " + std::to_string(row.m_frames) + " frames\n";
        // rfind with position 0 tests whether the text begins with the start line.
        EXPECT_EQ(m_log.m_text.rfind(started, 0), 0u) << m_log.m_text;
    }
    // The last report: a head line and one line per pass, in pass order.
    const std::string expected = "Pass                   Mean         StdDev       Min          Max         \n"
                                 "total                  0.000000     0.000000     0.000000     0.000000    \n"
                                 "mirror                 0.000000     0.000000     0.000000     0.000000    \n";
    const size_t head = m_log.m_text.find("Pass ");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(m_log.m_text.substr(head, expected.size()), expected);
    // A long pass name still keeps two spaces before its mean.
    EXPECT_NE(m_log.m_text.find("\npp ssao depth downsmp  0.000000 "), std::string::npos);
    const std::string last = "hud                    0.000000     0.000000     0.000000     0.000000    \n";
    // Guards the subtraction below, which would wrap around on a shorter log.
    ASSERT_GE(m_log.m_text.size(), last.size());
    EXPECT_EQ(m_log.m_text.substr(m_log.m_text.size() - last.size()), last);
}

TEST(GPUProfilerStats, MeanDeviationAndRange)
{
    CGPUProfiler::SPassStats stats;
    stats.Reset();
    // An empty range begins at the largest float and its negative, so the first ordinary value
    // added replaces both.
    EXPECT_EQ(stats.m_min, 340282346638528859811704183484516925440.0);
    EXPECT_EQ(stats.m_max, -340282346638528859811704183484516925440.0);
    stats.Add(4.0);
    EXPECT_EQ(stats.StdDev(), 0.0) << "one value has no deviation";
    // With the 4 already in, the eight values sum to 40 and average 5; their squared deviations
    // add up to 32, divided by 8 - 1 = 7 for the sample deviation.
    for (double x : {2.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0})
        stats.Add(x);
    EXPECT_EQ(stats.m_count, 8u);
    EXPECT_DOUBLE_EQ(stats.m_mean, 5.0);
    EXPECT_DOUBLE_EQ(stats.m_sum, 40.0);
    EXPECT_DOUBLE_EQ(stats.StdDev(), std::sqrt(32.0 / 7.0));
    EXPECT_EQ(stats.m_min, 2.0);
    EXPECT_EQ(stats.m_max, 9.0);
}

// Covers negative values, a zero and an equal pair, of which both must survive.
TEST(GPUProfilerStats, SortArrayOrdersAscending)
{
    TDynArray<double> values;
    for (double x : {3.0, -1.0, 2.5, 3.0, 0.0, 10.0, -7.5})
        values.PushBack(x);
    CGPUProfiler::SortArray(values);
    const double expected[] = {-7.5, -1.0, 0.0, 2.5, 3.0, 3.0, 10.0};
    ASSERT_EQ(values.Count(), 7u);
    for (uint32_t i = 0; i < values.Count(); ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
}
} // namespace
