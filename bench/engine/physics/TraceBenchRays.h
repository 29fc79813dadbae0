#pragma once
// What the trace benchmarks share: a seeded set of ray segments and the
// measured loops that cast them through the engine's physics world and
// through a plain Bullet collision world, counting traces per second and the
// share that hit (the same in both when they trace the same triangles).
//
// Threads: the benchmark's thread.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

struct SBenchRay
{
    float m_from[3];
    float m_to[3];
};

// count rays from make(next), next() giving the seeded values in [0, 1).
template <typename MakeRay>
std::vector<SBenchRay> MakeBenchRays(int count, MakeRay make)
{
    std::vector<SBenchRay> rays;
    uint32_t seed = 12345u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i)
        rays.push_back(make(next));
    return rays;
}

inline void SetTraceCounters(benchmark::State& state, size_t rays, int64_t hits)
{
    const int64_t traces = int64_t(state.iterations()) * int64_t(rays);
    state.SetItemsProcessed(traces);
    state.counters["hit share"] = traces ? double(hits) / double(traces) : 0.0;
}

// Closest hits with material lookup through CPhysicsWorld::Trace.
inline void RunEngineTraces(benchmark::State& state, CPhysicsWorld& world, const std::vector<SBenchRay>& rays,
                            unsigned mask)
{
    CPhysicsContactInfo result;
    int64_t hits = 0;
    for (auto _ : state)
        for (const SBenchRay& ray : rays)
        {
            const Vec4 from(ray.m_from[0], ray.m_from[1], ray.m_from[2], 0.0f);
            const Vec4 to(ray.m_to[0], ray.m_to[1], ray.m_to[2], 0.0f);
            hits += world.Trace(from, to, mask, result, true) ? 1 : 0;
            benchmark::DoNotOptimize(result.m_chunk);
        }
    SetTraceCounters(state, rays.size(), hits);
}

// Closest hits through plain Bullet's rayTest.
inline void RunBulletTraces(benchmark::State& state, btCollisionWorld& world, const std::vector<SBenchRay>& rays)
{
    int64_t hits = 0;
    for (auto _ : state)
        for (const SBenchRay& ray : rays)
        {
            const btVector3 from(ray.m_from[0], ray.m_from[1], ray.m_from[2]);
            const btVector3 to(ray.m_to[0], ray.m_to[1], ray.m_to[2]);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            world.rayTest(from, to, closest);
            hits += closest.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(closest.m_closestHitFraction);
        }
    SetTraceCounters(state, rays.size(), hits);
}
