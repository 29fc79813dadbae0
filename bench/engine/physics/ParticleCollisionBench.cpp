// Particle collision steps per second over the large level mesh: falling
// sparks of a few emitters' worth, spread so that many share a cache cell,
// through the emitter's plane cache (its AA tree), through plain uncached
// rays, and through the same cache kept in a std::unordered_map, the cache
// timed against each peer in alternating blocks (PeerPair) after a check
// that both bounce as many particles. Every variant makes the same steps
// with the same seeded rand().

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/PhysicsBenchMesh.h"
#include "bench/support/PeerPair.h"
#include "core/math/Geometry3D.h"
#include "engine/physics/PhysicsParticles.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitWorld.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kSteps = 4096;
constexpr hkUint32 kLevelStaticWord = 3;

struct SStep
{
    Vec3 m_from;
    Vec3 m_to;
};

// Short downward steps crossing the mesh near its surface, over a 16 x 16
// unit patch (a few thousand cache cells).
const std::vector<SStep>& BenchSteps()
{
    static const std::vector<SStep> steps = []
    {
        std::mt19937 random(9);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<SStep> made;
        for (int i = 0; i < kSteps; ++i)
        {
            const Vec3 from(40.0f + 16.0f * unit(random), 40.0f + 16.0f * unit(random), 3.0f);
            made.push_back({from, from + Vec3(unit(random) - 0.5f, unit(random) - 0.5f, -6.0f)});
        }
        return made;
    }();
    return steps;
}

// The level mesh as one fixed body in a physics world that GPhysicsWorld
// names while the benchmark runs.
class CBenchParticleWorld
{
public:
    CBenchParticleWorld()
    {
        BenchStartKit();
        m_world.Init();
        hkpRigidBodyCinfo cinfo;
        hkpMoppBvTreeShape* tree = BenchKitMeshTree(BenchMesh());
        cinfo.m_shape = tree;
        cinfo.m_motionType = hkpMotion::MOTION_FIXED;
        cinfo.m_collisionFilterInfo = kLevelStaticWord;
        m_level = new hkpRigidBody(cinfo);
        m_world.m_world->addEntity(m_level);
        m_level->removeReference();
        tree->removeReference();
        m_previous = GPhysicsWorld;
        GPhysicsWorld = &m_world;
    }
    ~CBenchParticleWorld()
    {
        GPhysicsWorld = m_previous;
        m_world.RemoveEntity(m_level);
        m_world.Shutdown();
    }

private:
    CPhysicsWorld m_world;
    hkpRigidBody* m_level = nullptr;
    CPhysicsWorld* m_previous = nullptr;
};

SPhysicsParticle ParticleOf(const SStep& step)
{
    SPhysicsParticle particle;
    particle.m_positions[0] = step.m_from;
    particle.m_position = step.m_to;
    particle.m_velocity = (step.m_to - step.m_from) * 30.0f;
    return particle;
}

// One pass of every step through the emitter, with or without its plane
// cache: how many particles bounced.
int64_t EmitterPass(CPhysicsParticles& particles, bool useCache)
{
    int64_t bounced = 0;
    for (const SStep& step : BenchSteps())
    {
        SPhysicsParticle particle = ParticleOf(step);
        particles.UpdateParticle(particle, nullptr, 0, !useCache, useCache, true, false);
        bounced += particle.m_position == step.m_to ? 0 : 1;
        benchmark::DoNotOptimize(particle.m_position);
    }
    return bounced;
}

// The peer: the same key and ray, the planes in a std::unordered_map, the
// same bounce.
int64_t UnorderedMapPass(CPhysicsParticles& rays, std::unordered_map<uint32_t, Vec4>& cache)
{
    int64_t bounced = 0;
    for (const SStep& step : BenchSteps())
    {
        SPhysicsParticle particle = ParticleOf(step);
        const Vec3 delta = particle.m_position - particle.m_positions[0];
        const float length = delta.Length();
        const Vec3 d = delta / length;
        const uint32_t key = rays.TraceHash(step.m_from, d);
        auto found = cache.find(key);
        if (found == cache.end())
        {
            Vec3 point, normal;
            const hkpCollidable* hit = nullptr;
            const bool any =
                rays.RayCast(step.m_from, step.m_from + d * std::fmax(1.0f, length), point, normal, hit, true);
            found = cache.emplace(key, any ? Vec4(normal, -Dot(normal, point)) : Vec4(FLT_MAX, 0, 0, 0)).first;
        }
        const Vec4& plane = found->second;
        Vec3 point;
        float t = 0.0f;
        if (plane.x != FLT_MAX && Math::IntersectLinePlane3D(step.m_from, d, plane, point, t) && t >= 0.0f &&
            t <= length)
        {
            const Vec3 n(plane.x, plane.y, plane.z);
            const float speed = particle.m_velocity.Length();
            const Vec3 v = particle.m_velocity / speed;
            const Vec3 r = v + n * (2.0f * -Dot(n, v));
            const float e = float(rand() * (1.0 / 2147483648.0)) * 0.2f + 0.1f;
            particle.m_position = point + r * ((length - t) * e);
            particle.m_velocity = r * (speed * e);
            ++bounced;
        }
        benchmark::DoNotOptimize(particle.m_position);
    }
    return bounced;
}

void SetBenchRestitution(CPhysicsParticles& particles)
{
    particles.m_restitutionMin = 0.1f;
    particles.m_restitutionMax = 0.3f;
}

// The plane cache against plain uncached rays: both bounce the same
// particles (the cache's planes are the rays' own).
void BenchParticlesPlaneCacheVsUncachedRays(benchmark::State& state)
{
    CBenchParticleWorld world;
    CPhysicsParticles cached;
    CPhysicsParticles uncached;
    SetBenchRestitution(cached);
    SetBenchRestitution(uncached);
    srand(1);
    const int64_t a = EmitterPass(cached, true);
    srand(1);
    const int64_t b = EmitterPass(uncached, false);
    if (!PeerPair::SameResult(state, a == b, "bounces " + std::to_string(a) + " and " + std::to_string(b)))
        return;
    PeerPair::Run(
        state, [&] { EmitterPass(cached, true); }, [&] { EmitterPass(uncached, false); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}

// The plane cache against the same cache in a std::unordered_map.
void BenchParticlesPlaneCacheVsUnorderedMap(benchmark::State& state)
{
    CBenchParticleWorld world;
    CPhysicsParticles cached;
    SetBenchRestitution(cached);
    CPhysicsParticles rays;
    std::unordered_map<uint32_t, Vec4> cache;
    srand(1);
    const int64_t a = EmitterPass(cached, true);
    srand(1);
    const int64_t b = UnorderedMapPass(rays, cache);
    if (!PeerPair::SameResult(state, a == b, "bounces " + std::to_string(a) + " and " + std::to_string(b)))
        return;
    PeerPair::Run(
        state, [&] { EmitterPass(cached, true); }, [&] { UnorderedMapPass(rays, cache); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}

BENCHMARK(BenchParticlesPlaneCacheVsUncachedRays);
BENCHMARK(BenchParticlesPlaneCacheVsUnorderedMap);
} // namespace
