// Occlusion traces of 64 sounds around a listener at the centre of an audio
// volume of 200 walls (a ring 20 m across, walls of 0.6), half of the
// sounds inside it and half outside (subject: the engine's trace, which
// visits its occluder list from the end and moves the first hit there),
// against a brute-force test of every wall triangle in a fixed order with
// the same group rule (peer). Both first give the same 64 values.

#include "bench/support/PeerPair.h"
#include "engine/sound/SoundEngine.h"
#include "engine/world/AudioVolume.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int Walls = 200;
constexpr int Sounds = 64;
constexpr float Radius = 20.0f;
constexpr float WallOcclusion = 0.6f;

struct STriangle
{
    Vec3 a, b, c;
    float occlusion;
};

// Every wall of one volume hit by the segment, by the engine's group rule.
float BruteForce(const std::vector<STriangle>& triangles, const Vec3& from, const Vec3& to)
{
    float sum = 0.0f;
    int count = 0;
    for (const STriangle& t : triangles)
    {
        const int result = Intersect_RayTriangle(from, to, t.a, t.b, t.c, nullptr);
        if (result == 1 || result == 2)
        {
            sum += t.occlusion;
            ++count;
        }
    }
    const float total = count == 0 ? 0.0f : (count % 2 ? sum : (sum / float(count)) * 0.5f);
    return total > 1.0f ? 1.0f : total;
}

void OcclusionTraceOf64SoundsThrough200Walls(benchmark::State& state)
{
    CSoundEngine engine;
    CSoundEngine* previous = GSoundEngine;
    GSoundEngine = &engine;
    {
        CAudioVolume volume;
        volume.CreateTrigger(3.0f);
        for (int i = 0; i < Walls; ++i)
        {
            const float angle = 2.0f * float(M_PI) * float(i) / float(Walls);
            volume.AddPointWithOcc(Radius * std::cos(angle), Radius * std::sin(angle), 0.0f, WallOcclusion);
        }
        volume.InitalizeOcclusion(0.0f);
        std::vector<STriangle> triangles;
        for (const CSoundEngine::OcclusionTriangleData* entry : engine.GetOccluders())
            triangles.push_back({entry->vCorner0, entry->vCorner1, entry->vCorner2, entry->fOcclusion});

        const Vec3 listener(0.0f, 0.0f, 1.0f);
        std::vector<Vec3> sounds;
        for (int i = 0; i < Sounds; ++i)
        {
            const float angle = 2.399963f * float(i); // the golden angle: no two alike
            const float distance = (i % 2) ? 12.0f + float(i % 7) : 24.0f + float(i % 5);
            sounds.emplace_back(distance * std::cos(angle), distance * std::sin(angle), 0.5f + 0.03f * float(i));
        }
        std::vector<float> traced(Sounds);
        std::vector<float> brute(Sounds);
        const auto trace = [&]
        {
            for (int i = 0; i < Sounds; ++i)
                traced[i] = engine.OcclusionWallTrace(listener, sounds[i]);
            benchmark::DoNotOptimize(traced.data());
        };
        const auto everyWall = [&]
        {
            for (int i = 0; i < Sounds; ++i)
                brute[i] = BruteForce(triangles, listener, sounds[i]);
            benchmark::DoNotOptimize(brute.data());
        };
        trace();
        everyWall();
        bool same = true;
        for (int i = 0; i < Sounds; ++i)
            same = same && std::fabs(traced[i] - brute[i]) < 1e-6f && (traced[i] > 0.0f) == (i % 2 == 0);
        if (PeerPair::SameResult(state, same, "the occlusion of a sound"))
            PeerPair::Run(state, trace, everyWall, 20);
    }
    GSoundEngine = previous;
}
} // namespace

BENCHMARK(OcclusionTraceOf64SoundsThrough200Walls)->Unit(benchmark::kMicrosecond)->Iterations(30);
