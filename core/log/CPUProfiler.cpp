/*
 * Collects timed samples in one shared buffer and turns them into a logged table. Start allocates
 * the buffer and raises m_active last; Add claims a slot through m_sampleCount and fills it;
 * NextFrame counts up to the limit and then calls Stop. Stop clears m_active, waits for late
 * writers, groups the samples by marker address and frees the buffer.
 */
#include "core/log/CPUProfiler.h"

#include "core/base/Map.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "core/system/SystemThread.h"
#include "core/system/Timer.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Running statistics of one marker (Welford's mean and squared deviations).
struct SStatistics
{
    uint32_t m_hits = 0;
    // Both limits start beyond any 64-bit tick count, so the first sample replaces both.
    double m_min = 3.4028234663852886e38;
    double m_max = -3.4028234663852886e38;
    double m_mean = 0.0;
    double m_m2 = 0.0;
    double m_sum = 0.0;

    void Add(double x)
    {
        ++m_hits;
        if (x < m_min)
            m_min = x;
        if (x > m_max)
            m_max = x;
        // The deviation from the old mean is taken before the mean moves, then multiplied by the
        // deviation from the new one. For 2 and then 4 the mean goes 2, 3 and m_m2 goes 0, 2, a
        // variance of 2 / (2 - 1) = 2.
        const double d = x - m_mean;
        m_mean += d / m_hits;
        m_m2 += (x - m_mean) * d;
        m_sum += x;
    }
};

// Markers are keyed by address.
using CMarkerStatistics = TMap<uintptr_t, SStatistics, TaggedAllocator<MEMTAG_PROFILERS>>;

// The time Add calls already past their check get to finish.
constexpr uint32_t LateAddWaitMs = 100;
} // namespace

CCPUProfiler::~CCPUProfiler() { GFree(m_samples); }

bool CCPUProfiler::IsActive() const { return QZSys::AtomicLoadAcquire(&m_active) != 0; }

void CCPUProfiler::Start(unsigned frames, unsigned bytes)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "CPU profiling %u frames using %u bytes buffer\n", frames, bytes);
    Stop();
    m_sampleCapacity = static_cast<int32_t>(bytes / SampleSize);
    m_sampleCount = 0;
    m_frame = 0;
    GFree(m_samples);
    m_samples = static_cast<SSample*>(GMallocTagged(bytes, MEMTAG_PROFILERS));
    if (!m_samples)
        m_sampleCapacity = 0;
    m_frameLimit = frames;
    QZSys::AtomicOr32(&m_active, 1);
}

void CCPUProfiler::Add(const char* marker, long long ticks)
{
    if (!IsActive())
        return;
    const int32_t slot = QZSys::AtomicIncrement32(&m_sampleCount);
    if (slot < m_sampleCapacity)
    {
        m_samples[slot].m_marker = marker;
        m_samples[slot].m_ticks = ticks;
    }
    else
    {
        // Takes back only this call's own claim, so the count never falls below the capacity and
        // no filled slot is handed out again.
        QZSys::AtomicDecrement32(&m_sampleCount);
    }
}

void CCPUProfiler::NextFrame()
{
    if (!IsActive())
        return;
    // A limit of 3 stops on the third call; limits 0 and 1 both stop on the first.
    if (++m_frame >= m_frameLimit)
        Stop();
}

void CCPUProfiler::Stop()
{
    if (!IsActive())
        return;
    QZSys::AtomicAnd32(&m_active, 0);
    QZSys::Sleep(LateAddWaitMs);

    const int32_t count = QZSys::AtomicLoadAcquire(&m_sampleCount);
    const int32_t used = count < m_sampleCapacity ? count : m_sampleCapacity;
    CMarkerStatistics statistics;
    for (int32_t i = 0; i < used; ++i)
        statistics[reinterpret_cast<uintptr_t>(m_samples[i].m_marker)].Add(static_cast<double>(m_samples[i].m_ticks));

    GLogSystem.PrintF(nullptr, LOG_INFO, "%-50s %-12s %-12s %-12s %-12s %-12s %-12s\n", "Marker", "Mean", "StdDev",
                      "Min", "Max", "Hits", "Sum");
    const double scale = static_cast<double>(QZSys::GetTSCFrequency()) / 1000.0; // ticks per millisecond
    for (CMarkerStatistics::const_iterator it(statistics); !it.IsEnd(); ++it)
    {
        const SStatistics& row = it->second;
        // One hit gives 0 / 0: the deviation of a single sample is unknown.
        const double deviation = std::sqrt(row.m_m2 / (row.m_hits - 1.0));
        // The marker's text is first read here, so the string must outlive the profile.
        GLogSystem.PrintF(nullptr, LOG_INFO, "%-50s %-12lf %-12lf %-12lf %-12lf %-12u %-12lf\n",
                          reinterpret_cast<const char*>(it->first), row.m_mean / scale, deviation / scale,
                          row.m_min / scale, row.m_max / scale, row.m_hits, row.m_sum / scale);
    }
    // Dropped samples give their claim back, so the count ends at the capacity whether the buffer
    // was just filled or overrun; both are reported.
    if (count >= m_sampleCapacity)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Profiler buffer too small\n");

    GFree(m_samples);
    m_samples = nullptr;
}

void CProfilersQueue::Destroy()
{
    if (m_buffer)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_count = 0;
    m_capacity = 0;
}
