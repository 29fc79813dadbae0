#pragma once
// CGPUProfiler (global GGPUProfiler): GPU time of the named render passes.
// Each frame's pass bracket issues timestamp queries into one of four frame
// slots; the slot three frames old is read back at EndFrame and its pass
// times appended per pass. An accumulation run gathers a number of frames,
// drops the lowest and highest tenth per pass and logs mean, standard
// deviation, minimum and maximum.
//
// Failure: without timer queries every time is 0. A frame holds at most 256
// marks; later marks of that frame are dropped, and a pass whose end mark was
// dropped counts nothing for its open interval.
//
// Thread-safety: render job only, apart from Init and Destroy, which grab the
// shared context. No locks.

#include "core/base/DynArray.h"
#include "engine/render/QueriesOpenGL.h"

#include <cstdint>

enum GPUProfilerPass : int32_t
{
    GPUPP_TOTAL,
    GPUPP_MIRROR,
    GPUPP_CLEAR,
    GPUPP_CLEAR_COLOR_RECT,
    GPUPP_GEOM_NORMALS,
    GPUPP_NORMALS_RESOLVE,
    GPUPP_GEOM_COMPOSE,
    GPUPP_TRANSLUCENTS_DOWNSMP,
    GPUPP_TRANSLUCENTS,
    GPUPP_LIGHTING,
    GPUPP_DIRECTIONAL,
    GPUPP_DIRECTIONAL_SHADOW,
    GPUPP_LOCAL_LIGHTS,
    GPUPP_LOCAL_LIGHTS_SHADOW,
    GPUPP_FXAA,
    GPUPP_PP_TOTAL,
    GPUPP_PP_TONE_MAPPING,
    GPUPP_PP_DOF,
    GPUPP_PP_GLOW,
    GPUPP_PP_BLUR,
    GPUPP_PP_SCREEN_BLUR,
    GPUPP_PP_LENS_FLARES,
    GPUPP_PP_CHROM_ABERR,
    GPUPP_PP_SSAO_TOTAL,
    GPUPP_PP_SSAO_DEPTH_DOWNSMP,
    GPUPP_PP_SSAO_CALCULATION,
    GPUPP_PP_SSAO_BLUR,
    GPUPP_PP_SSAO_UPSAMPLE,
    GPUPP_PP_SSAO_TEMPORAL,
    GPUPP_HUD,
    GPUPP_COUNT
};

// The pass's name in the report.
const char* GetGPUProfilerPassName(GPUProfilerPass pass);

class CGPUProfiler
{
public:
    static constexpr unsigned FrameSlotCount = 4;
    static constexpr unsigned MaxMarks = CTimeQueryArrayOpenGL::SampleCount;

    struct SMark
    {
        GPUProfilerPass m_pass;
        uint8_t m_begin; // 1 for Begin, 0 for End
    };

    struct SFrameSlot
    {
        bool m_valid = false; // holds a recorded frame
        CTimeQueryArrayOpenGL m_queries;
        uint32_t m_markCount = 0;
        SMark m_marks[MaxMarks] = {};
    };

    // Online mean and variance of one pass's times in an accumulation run.
    struct SPassStats
    {
        uint32_t m_count;
        double m_min;
        double m_max;
        double m_mean;
        double m_sqDeviations;
        double m_sum;

        void Reset();
        void Add(double x);
        // 0 below two values, where the deviation has no meaning.
        double StdDev() const;
    };

    CGPUProfiler();

    void Init();
    void Destroy();

    // Takes effect at the next BeginFrame.
    void SetEnable(bool enable);
    bool IsEnabled() const { return m_enabled; }

    void BeginFrame();
    void EndFrame();
    void Begin(GPUProfilerPass pass);
    void End(GPUProfilerPass pass);

    // The first time recorded for the pass since profiling was enabled, in
    // milliseconds; 0 before one was recorded.
    double GetTime(GPUProfilerPass pass) const;
    const TDynArray<double>& GetTimes(GPUProfilerPass pass) const { return m_passTimes[pass]; }
    const SPassStats& GetStats(GPUProfilerPass pass) const { return m_passStats[pass]; }
    bool IsAccumulating() const { return m_accumulating; }

    void StartAccProfiling(unsigned frames);
    // Logs the report of the current statistics.
    void AccProfilingStopped();
    static void SortArray(TDynArray<double>& values);

private:
    void Mark(GPUProfilerPass pass, uint8_t begin);
    // Appends each pass's time of a polled slot.
    void RecordSlot(SFrameSlot& slot);
    // Ends an accumulation run once enough frames are in.
    void FinishAccumulation();

    bool m_enabled = false;
    bool m_enableRequested = false;
    bool m_disableRequested = false;
    int32_t m_currentSlot = 0;
    SFrameSlot m_slots[FrameSlotCount];
    TDynArray<double> m_passTimes[GPUPP_COUNT];
    bool m_accumulating = false;
    uint32_t m_framesToAccumulate = 0;
    uint32_t m_framesAccumulated = 0;
    SPassStats m_passStats[GPUPP_COUNT];
};

extern CGPUProfiler GGPUProfiler;
