/*
 * Times render passes by pairing timestamp samples with marks in a ring of four frame slots.
 * Between BeginFrame and EndFrame, Begin and End write to the current slot, where mark i belongs
 * to query sample i. EndFrame closes that slot, then polls the oldest one and turns its marks into
 * milliseconds per pass, so results trail the frame by three. During an accumulation run it also
 * counts the frames read back and at last trims, summarises and logs the stored times. Enable and
 * disable requests wait for BeginFrame, so a frame in progress keeps its state.
 */
#include "engine/render/GPUProfiler.h"

#include "core/log/Log.h"

#include <cfloat>
#include <cmath>
#include <utility>

CGPUProfiler GGPUProfiler;

namespace
{
// Indexed by GPUProfilerPass, so the order must follow the enum: a pass inserted there needs its
// name at the same place here.
const char* const GPassNames[GPUPP_COUNT] = {
    "total",
    "mirror",
    "clear",
    "clear color rect",
    "geom normals",
    "normals resolve",
    "geom compose",
    "translucents downsmp",
    "translucents",
    "lighting",
    "directional",
    "directional shadow",
    "local lights",
    "local lights shadow",
    "fxaa",
    "pp total",
    "pp tone mapping",
    "pp dof",
    "pp glow",
    "pp blur",
    "pp screen blur",
    "pp lens flares",
    "pp chrom aberr",
    "pp ssao total",
    "pp ssao depth downsmp",
    "pp ssao calculation",
    "pp ssao blur",
    "pp ssao upsample",
    "pp ssao temporal",
    "hud",
};

// Ticks between each begin mark of the pass and the next end mark of it. A
// begin whose end was dropped adds nothing.
uint64_t PassTicks(const CGPUProfiler::SFrameSlot& slot, GPUProfilerPass pass)
{
    uint64_t total = 0;
    bool open = false;
    uint64_t begin = 0;
    for (uint32_t i = 0; i < slot.m_markCount; ++i)
    {
        const CGPUProfiler::SMark& mark = slot.m_marks[i];
        if (mark.m_pass != pass)
            continue;
        const uint64_t sample = slot.m_queries.GetSample(i);
        if (mark.m_begin)
        {
            open = true;
            begin = sample;
        }
        else if (open)
        {
            // Several intervals of one pass add up: begin 100, end 150, begin 200, end 230 gives
            // 80 ticks. A second begin before an end moves the start, and an end with no open
            // begin is skipped.
            total += sample - begin;
            open = false;
        }
    }
    return total;
}
} // namespace

const char* GetGPUProfilerPassName(GPUProfilerPass pass) { return GPassNames[pass]; }

// --- Statistics ---

void CGPUProfiler::SPassStats::Reset()
{
    m_count = 0;
    // The extremes start swapped, so the first value added replaces both.
    m_min = static_cast<double>(FLT_MAX);
    m_max = -static_cast<double>(FLT_MAX);
    m_mean = 0.0;
    m_sqDeviations = 0.0;
    m_sum = 0.0;
}

void CGPUProfiler::SPassStats::Add(double x)
{
    ++m_count;
    m_min = x < m_min ? x : m_min;
    m_max = x > m_max ? x : m_max;
    // Welford's update: d is taken from the old mean and the other factor from the new one, so the
    // values need not be kept. Adding 2 and then 4 gives mean 3 and squared deviations of 0 + 1 x
    // 2 = 2, hence a sample deviation of sqrt(2 / 1), about 1.41.
    const double d = x - m_mean;
    m_mean += d / m_count;
    m_sqDeviations += (x - m_mean) * d;
    m_sum += x;
}

double CGPUProfiler::SPassStats::StdDev() const
{
    return m_count < 2 ? 0.0 : std::sqrt(m_sqDeviations / (m_count - 1));
}

// --- Profiler ---

CGPUProfiler::CGPUProfiler()
{
    for (SPassStats& stats : m_passStats)
        stats.Reset();
}

void CGPUProfiler::Init()
{
    m_enabled = false;
    m_enableRequested = false;
    m_disableRequested = false;
    for (SFrameSlot& slot : m_slots)
        slot.m_queries.Create();
}

void CGPUProfiler::Destroy()
{
    for (SFrameSlot& slot : m_slots)
        slot.m_queries.Destroy();
}

void CGPUProfiler::SetEnable(bool enable)
{
    if (enable)
        m_enableRequested = true;
    else
        m_disableRequested = true;
}

void CGPUProfiler::BeginFrame()
{
    if (m_enableRequested)
    {
        // Enabling while already enabled restarts the measurement. Marking the slots invalid keeps
        // EndFrame from reading queries of an earlier session.
        m_currentSlot = 0;
        for (SFrameSlot& slot : m_slots)
        {
            slot.m_valid = false;
            slot.m_markCount = 0;
        }
        for (TDynArray<double>& times : m_passTimes)
            times.Clear();
        m_enabled = true;
    }
    // Handled after the enable, so a disable wins when both were requested before the same frame.
    if (m_disableRequested)
    {
        m_enabled = false;
        m_enableRequested = false;
        m_disableRequested = false;
        return;
    }
    m_enableRequested = false;
    if (!m_enabled)
        return;
    SFrameSlot& slot = m_slots[m_currentSlot];
    slot.m_queries.BeginFrame();
    slot.m_markCount = 0;
}

void CGPUProfiler::Begin(GPUProfilerPass pass) { Mark(pass, 1); }

void CGPUProfiler::End(GPUProfilerPass pass) { Mark(pass, 0); }

void CGPUProfiler::Mark(GPUProfilerPass pass, uint8_t begin)
{
    if (!m_enabled)
        return;
    SFrameSlot& slot = m_slots[m_currentSlot];
    if (slot.m_markCount >= MaxMarks)
        return; // the frame's queries are used up
    // Sample and mark must share one index, since PassTicks finds a mark's sample by its position.
    slot.m_queries.Sample(slot.m_markCount);
    slot.m_marks[slot.m_markCount] = {pass, begin};
    ++slot.m_markCount;
}

void CGPUProfiler::EndFrame()
{
    if (!m_enabled)
        return;
    m_slots[m_currentSlot].m_queries.EndFrame();
    // With the current slot at 1, slot 2 is the oldest. It is invalid for the first three frames
    // after enabling, so the fourth is the first to record. The next BeginFrame reuses it, so its
    // times must be taken now.
    SFrameSlot& old = m_slots[(m_currentSlot + 1) % FrameSlotCount];
    if (old.m_valid)
    {
        old.m_queries.Poll();
        RecordSlot(old);
        if (m_accumulating)
            FinishAccumulation();
    }
    m_slots[m_currentSlot].m_valid = true;
    m_currentSlot = (m_currentSlot + 1) % FrameSlotCount;
}

void CGPUProfiler::RecordSlot(SFrameSlot& slot)
{
    const uint64_t frequency = slot.m_queries.GetFrequency();
    for (int pass = 0; pass < GPUPP_COUNT; ++pass)
    {
        const uint64_t ticks = PassTicks(slot, static_cast<GPUProfilerPass>(pass));
        // Without timer queries there is no frequency and every time is 0.
        const double time = frequency ? static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency) : 0.0;
        // A pass without marks stores 0 as well, which keeps the arrays of all passes equally
        // long.
        m_passTimes[pass].PushBack(time);
    }
}

void CGPUProfiler::FinishAccumulation()
{
    ++m_framesAccumulated;
    // At least one frame, so that a run of 0 frames ends too.
    if (m_framesAccumulated < m_framesToAccumulate)
        return;
    for (int pass = 0; pass < GPUPP_COUNT; ++pass)
    {
        TDynArray<double>& times = m_passTimes[pass];
        SortArray(times);
        const uint32_t n = times.Count();
        // Integer division: 100 times lose 10 at each end and keep 80, while fewer than 10 lose
        // none.
        const uint32_t t = n / 10;
        if (t < n - t)
        {
            for (uint32_t i = t; i < n - t; ++i)
                m_passStats[pass].Add(times[i]);
        }
    }
    SetEnable(false);
    AccProfilingStopped();
    m_accumulating = false;
}

double CGPUProfiler::GetTime(GPUProfilerPass pass) const
{
    const TDynArray<double>& times = m_passTimes[pass];
    return times.Empty() ? 0.0 : times[0];
}

void CGPUProfiler::StartAccProfiling(unsigned frames)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "GPU profiling %u frames\n", frames);
    SetEnable(true);
    m_accumulating = true;
    // Counts frames read back, not frames drawn: started while disabled, a run of 10 reports at
    // the end of the 13th frame, once the ring has filled.
    m_framesToAccumulate = frames;
    m_framesAccumulated = 0;
    for (SPassStats& stats : m_passStats)
        stats.Reset();
}

void CGPUProfiler::AccProfilingStopped()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "%-22s %-12s %-12s %-12s %-12s\n", "Pass", "Mean", "StdDev", "Min", "Max");
    for (int pass = 0; pass < GPUPP_COUNT; ++pass)
    {
        const SPassStats& stats = m_passStats[pass];
        GLogSystem.PrintF(nullptr, LOG_INFO, "%-22s %-12f %-12f %-12f %-12f\n", GPassNames[pass], stats.m_mean,
                          stats.StdDev(), stats.m_min, stats.m_max);
    }
}

void CGPUProfiler::SortArray(TDynArray<double>& values)
{
    const uint32_t n = values.Count();
    for (uint32_t i = 0; i < n; ++i)
    {
        for (uint32_t j = i + 1; j < n; ++j)
        {
            if (values[i] > values[j])
                std::swap(values[i], values[j]);
        }
    }
}
