// Curve sampling: the constant-time lookup in the sample table (GetValueMT)
// against evaluating the curve's segment directly (find the segment among
// the node starts, then the cubic Bezier or the spherical blend at the local
// fraction), for curves of a few and of many nodes.

#include "engine/reflection/Curves.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kParameters = 1024;

// A wavy Bezier path of the given number of nodes.
void BuildPath(CCurve3D& path, int nodes)
{
    for (int k = 0; k < nodes; ++k)
        path.AddNode(Vec3(static_cast<float>(k), std::sin(k * 0.7f), std::cos(k * 0.3f)), false, -1.0f);
    path.MakeSmooth(1.0f, false);
    path.Calculate(Vec3::ONE);
}

// The segment holding axis position s, by halving over the node starts.
template <class TCurve>
uint32_t FindSegment(const TCurve& curve, float s)
{
    uint32_t lo = 0;
    uint32_t hi = curve.m_nodes.Count() - 1;
    while (lo + 1 < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        if (curve.m_nodes[mid].m_start <= s)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

float Parameter(int k) { return static_cast<float>(k) / kParameters; }
} // namespace

static void BM_PathSampleTable(benchmark::State& state)
{
    CCurve3D path(64);
    BuildPath(path, static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(path.GetValueMT(Parameter(k), Vec3::ONE));
        k = (k + 1) % kParameters;
    }
}
BENCHMARK(BM_PathSampleTable)->Arg(4)->Arg(64);

static void BM_PathEvaluateSegment(benchmark::State& state)
{
    CCurve3D path(64);
    BuildPath(path, static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state)
    {
        const float s = Parameter(k) * path.m_totalLength;
        const uint32_t j = FindSegment(path, s);
        const auto& a = path.m_nodes[j];
        const float u = a.m_segmentLength > 0.0f ? (s - a.m_start) / a.m_segmentLength : 0.0f;
        benchmark::DoNotOptimize(CCurve3D::BezierPoint(a, path.m_nodes[j + 1], u));
        k = (k + 1) % kParameters;
    }
}
BENCHMARK(BM_PathEvaluateSegment)->Arg(4)->Arg(64);

static void BuildTrack(CCurveQuaternion& track, int nodes)
{
    for (int k = 0; k < nodes; ++k)
    {
        const float half = 0.2f * k;
        track.AddNode(Vec4(0, std::sin(half), 0, std::cos(half)), false, static_cast<float>(k) / (nodes - 1));
    }
    track.Calculate(Vec4::ONE);
}

static void BM_QuaternionSampleTable(benchmark::State& state)
{
    CCurveQuaternion track(64);
    BuildTrack(track, static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(track.GetValueMT(Parameter(k), Vec4::ONE));
        k = (k + 1) % kParameters;
    }
}
BENCHMARK(BM_QuaternionSampleTable)->Arg(4)->Arg(64);

static void BM_QuaternionEvaluateSegment(benchmark::State& state)
{
    CCurveQuaternion track(64);
    BuildTrack(track, static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state)
    {
        const float s = Parameter(k) * track.m_totalLength;
        const uint32_t j = FindSegment(track, s);
        const auto& a = track.m_nodes[j];
        const float f = a.m_segmentLength > 0.0f ? (s - a.m_start) / a.m_segmentLength : 0.0f;
        benchmark::DoNotOptimize(CalculateQuaternion::Interpolate(a.m_value, track.m_nodes[j + 1].m_value, f));
        k = (k + 1) % kParameters;
    }
}
BENCHMARK(BM_QuaternionEvaluateSegment)->Arg(4)->Arg(64);
