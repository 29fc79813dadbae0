#pragma once
// What the trace benchmarks share: a seeded set of ray segments and the
// loops that cast them through the engine's physics world and through a
// plain Bullet collision world, timed against each other in alternating
// blocks after a check that both hit as often (they trace the same
// triangles): traces per second and the share that hit.
//
// Threads: the benchmark's thread.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "bench/support/PeerPair.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <string>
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

// Closest hits with material lookup through CPhysicsWorld::Trace: how many.
inline int64_t EngineTraces(CPhysicsWorld& world, const std::vector<SBenchRay>& rays, unsigned mask)
{
    CPhysicsContactInfo result;
    int64_t hits = 0;
    for (const SBenchRay& ray : rays)
    {
        const Vec4 from(ray.m_from[0], ray.m_from[1], ray.m_from[2], 0.0f);
        const Vec4 to(ray.m_to[0], ray.m_to[1], ray.m_to[2], 0.0f);
        hits += world.Trace(from, to, mask, result, true) ? 1 : 0;
        benchmark::DoNotOptimize(result.m_chunk);
    }
    return hits;
}

// Closest hits through plain Bullet's rayTest: how many.
inline int64_t BulletTraces(btCollisionWorld& world, const std::vector<SBenchRay>& rays)
{
    int64_t hits = 0;
    for (const SBenchRay& ray : rays)
    {
        const btVector3 from(ray.m_from[0], ray.m_from[1], ray.m_from[2]);
        const btVector3 to(ray.m_to[0], ray.m_to[1], ray.m_to[2]);
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        world.rayTest(from, to, closest);
        hits += closest.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(closest.m_closestHitFraction);
    }
    return hits;
}

// The engine's traces timed against plain Bullet's in alternating blocks,
// after a check that both hit as often; traces per second of the pairs and
// the share that hit.
inline void RunTracePair(benchmark::State& state, CPhysicsWorld& engine, unsigned mask, btCollisionWorld& bullet,
                         const std::vector<SBenchRay>& rays)
{
    const int64_t hits = EngineTraces(engine, rays, mask);
    const int64_t plainHits = BulletTraces(bullet, rays);
    if (!PeerPair::SameResult(state, hits == plainHits,
                              "hits " + std::to_string(hits) + " and " + std::to_string(plainHits)))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(EngineTraces(engine, rays, mask)); },
        [&] { benchmark::DoNotOptimize(BulletTraces(bullet, rays)); });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
    state.counters["hit share"] = rays.empty() ? 0.0 : double(hits) / double(rays.size());
}
