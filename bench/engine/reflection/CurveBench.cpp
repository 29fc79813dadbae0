// Curve sampling: the constant-time lookup in the sample table (subject:
// GetValueMT) against evaluating the curve's segment directly (peer: find
// the segment among the node starts, then the cubic Bezier or the spherical
// blend at the local fraction), interleaved, for curves of a few and of many
// nodes. Each block samples 1,024 parameters spread over the curve; both
// sides first give the same values there, to within the table's sampling
// (the largest difference is reported).

#include "engine/reflection/Curves.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The direct evaluations of the path and of the track at axis fraction t.
Vec3 EvaluatePath(const CCurve3D& path, float t)
{
    const float s = t * path.m_totalLength;
    const uint32_t j = FindSegment(path, s);
    const auto& a = path.m_nodes[j];
    const float u = a.m_segmentLength > 0.0f ? (s - a.m_start) / a.m_segmentLength : 0.0f;
    return CCurve3D::BezierPoint(a, path.m_nodes[j + 1], u);
}

Vec4 EvaluateTrack(const CCurveQuaternion& track, float t)
{
    const float s = t * track.m_totalLength;
    const uint32_t j = FindSegment(track, s);
    const auto& a = track.m_nodes[j];
    const float f = a.m_segmentLength > 0.0f ? (s - a.m_start) / a.m_segmentLength : 0.0f;
    return CalculateQuaternion::Interpolate(a.m_value, track.m_nodes[j + 1].m_value, f);
}

// The largest difference of any component between the two sides over every
// parameter.
template <class FTable, class FDirect>
float LargestDifference(const FTable& table, const FDirect& direct, int components)
{
    float largest = 0.0f;
    for (int k = 0; k < kParameters; ++k)
    {
        const auto a = table(Parameter(k));
        const auto b = direct(Parameter(k));
        for (int c = 0; c < components; ++c)
            largest = std::max(largest, std::fabs(a[c] - b[c]));
    }
    return largest;
}

// The sample table holds 64 samples and blends linearly between them: on a
// path waving by 1 unit it strays from the curve by under a tenth of that.
constexpr float kSamplingTolerance = 0.1f;

// The table against the direct evaluation over the same parameters, once
// both give the same values to the table's tolerance.
template <class FTable, class FDirect>
void RunSampling(benchmark::State& state, const FTable& table, const FDirect& direct, int components, const char* what)
{
    const float difference = LargestDifference(table, direct, components);
    state.counters["largest_difference"] = difference;
    if (!PeerPair::SameResult(state, difference <= kSamplingTolerance, what))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            for (int k = 0; k < kParameters; ++k)
                benchmark::DoNotOptimize(table(Parameter(k)));
        },
        [&]
        {
            for (int k = 0; k < kParameters; ++k)
                benchmark::DoNotOptimize(direct(Parameter(k)));
        });
    state.SetItemsProcessed(state.iterations() * kParameters);
}

void BM_PathSample(benchmark::State& state)
{
    CCurve3D path(64);
    BuildPath(path, static_cast<int>(state.range(0)));
    const auto table = [&](float t) { return path.GetValueMT(t, Vec3::ONE); };
    const auto direct = [&](float t) { return EvaluatePath(path, t); };
    RunSampling(state, table, direct, 3, "the sampled points");
}
BENCHMARK(BM_PathSample)->Arg(4)->Arg(64);

void BuildTrack(CCurveQuaternion& track, int nodes)
{
    for (int k = 0; k < nodes; ++k)
    {
        const float half = 0.2f * k;
        track.AddNode(Vec4(0, std::sin(half), 0, std::cos(half)), false, static_cast<float>(k) / (nodes - 1));
    }
    track.Calculate(Vec4::ONE);
}

void BM_QuaternionSample(benchmark::State& state)
{
    CCurveQuaternion track(64);
    BuildTrack(track, static_cast<int>(state.range(0)));
    const auto table = [&](float t) { return track.GetValueMT(t, Vec4::ONE); };
    const auto direct = [&](float t) { return EvaluateTrack(track, t); };
    RunSampling(state, table, direct, 4, "the sampled rotations");
}
BENCHMARK(BM_QuaternionSample)->Arg(4)->Arg(64);
} // namespace
