#pragma once
// Fixed arrays of OpenGL queries: COcclusionQueryArrayOpenGL holds the 200
// sample-counting queries lent to light flares, CTimeQueryArrayOpenGL one
// frame's time-elapsed query and 256 timestamp queries for the pass profiler.
//
// Failure: without GL_ARB_timer_query the time array stays empty; its
// operations then do nothing and every sample reads 0.
//
// Thread-safety: Create and Destroy of the occlusion array grab the shared
// context; the time array's Create grabs it and its Destroy runs under the
// caller's grab. Everything else runs on the render job, which owns the
// context.

#include <cstdint>

struct GLQuery;

class COcclusionQueryArrayOpenGL
{
public:
    static constexpr unsigned QueryCount = 200;

    void Create();
    void Destroy();

    void Begin(unsigned short index);
    void End(unsigned short index);
    // False while the result is not ready; otherwise stores the sample count.
    bool GetValue(unsigned short index, unsigned long long* samples);

    bool IsCreated() const { return m_queries[0] != nullptr; }

private:
    GLQuery* m_queries[QueryCount] = {};
};

class CTimeQueryArrayOpenGL
{
public:
    static constexpr unsigned SampleCount = 256;

    void Create();
    void Destroy();

    // Brackets one frame; BeginFrame forgets the samples of the last one.
    void BeginFrame();
    void EndFrame();
    // Issues timestamp query index (below SampleCount).
    void Sample(unsigned index);
    // Waits for the frame's results and those of every sampled query.
    void Poll();

    // Ticks per second of the samples: 0 until polled, then nanoseconds.
    uint64_t GetFrequency() const { return m_frequency; }
    // The timestamp of query index; 0 when there is no query.
    uint64_t GetSample(unsigned index) const;
    bool IsCreated() const { return m_frameQuery != nullptr; }

private:
    GLQuery* m_frameQuery = nullptr;
    GLQuery* m_timeStamps[SampleCount] = {};
    uint8_t m_sampled[SampleCount] = {}; // issued this frame
    bool m_ready = false;
    uint64_t m_frequency = 0;
};
