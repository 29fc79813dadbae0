#pragma once
// CCPUProfiler: times named code markers over a chosen number of frames and,
// when the frames are done, logs one row of statistics per marker (mean,
// standard deviation, minimum, maximum, hits and sum, in milliseconds).
// Markers are told apart by address, not text. Nothing in the system starts
// it: it is a tool kept ready for measuring.
//
// Add may run on any thread at any time; Start, NextFrame and Stop belong to
// the frame loop's thread. Stop waits 100 ms for Add calls already past
// their check, which must be done by then.

#include <cstddef>
#include <cstdint>

class CCPUProfiler
{
public:
    // One timed sample: the marker's address and its duration in
    // QZSys::GetTSCValue ticks.
    struct __attribute__((packed)) SSample
    {
        const char* m_marker;
        int64_t m_ticks;
    };
    static constexpr size_t SampleSize = sizeof(SSample);

    CCPUProfiler() = default;
    // A running profile is dropped without a report.
    ~CCPUProfiler();
    CCPUProfiler(const CCPUProfiler&) = delete;
    CCPUProfiler& operator=(const CCPUProfiler&) = delete;

    // Profiles the next frames with a sample buffer of bytes (bytes /
    // SampleSize samples). A running profile is first stopped and reported.
    void Start(unsigned frames, unsigned bytes);
    // Records a sample while active; samples beyond the buffer are dropped.
    void Add(const char* marker, long long ticks);
    // Counts a frame while active; the last frame of the profile stops it.
    void NextFrame();
    // Ends a running profile and logs its table.
    void Stop();

    bool IsActive() const;

private:
    int32_t m_active = 0; // changed by atomic OR and AND
    SSample* m_samples = nullptr;
    int32_t m_sampleCount = 0; // claimed slots, changed atomically
    int32_t m_sampleCapacity = 0;
    uint32_t m_frame = 0;
    uint32_t m_frameLimit = 0;
};

// Two empty members of the profiler family.
class CProfilersCreator
{
public:
    CProfilersCreator() {}
    ~CProfilersCreator() {}
};

class CProfilersQueue
{
public:
    // Frees the buffer (C library heap) when there is one and empties the queue.
    void Destroy();

private:
    void* m_buffer = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
