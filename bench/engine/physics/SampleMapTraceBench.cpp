// Closest-hit traces per second on the sample level: through the engine's
// CPhysicsWorld::Trace over the level's sections as the map loads them (the
// mesh writer's files, each section's static physics object over its shape
// resource, collision groups from the level's material list), the hit's
// owner and mesh indices read from the keys, against plain Bullet's rayTest
// with a closest-hit callback over one indexed mesh under its quantized tree
// per section, on the same triangles, timed against each other in
// alternating blocks (PeerPair). The rays are the same seeded set in
// both: from above the floor and under the low ceiling towards the floor,
// the steps, the ramp and the walls.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/SampleLevelBench.h"
#include "bench/engine/physics/TraceBenchRays.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
constexpr int kTraceRays = 1024;
// Every section's layer: level geometry and both blockers.
constexpr unsigned kRayMask = All_HardGeometry | EPL_LevelBlockerPlayer | EPL_LevelBlockerCharacter;

// From a point inside the walls, 0.3 to 3 m up, to a point up to 6 m away
// sideways that lies between 1 m under the floor and 0.5 m above it.
const std::vector<SBenchRay>& BenchRays()
{
    static const std::vector<SBenchRay> rays = MakeBenchRays(
        kTraceRays,
        [](auto& next)
        {
            const float x = -9.5f + 19.0f * next(), y = -9.5f + 19.0f * next(), z = 0.3f + 2.7f * next();
            return SBenchRay{{x, y, z}, {x + 12.0f * next() - 6.0f, y + 12.0f * next() - 6.0f, -1.0f + 1.5f * next()}};
        });
    return rays;
}

void BenchEngineSampleMapTraceVsBullet(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    if (!level.IsReady())
    {
        state.SkipWithError("the sample level cannot be written");
        return;
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld bullet(&dispatcher, &broadphase, &configuration);
    const CBenchBulletSampleLevel plainSections(level, bullet);

    CPhysicsWorld world;
    world.Init();
    CPhysicsWorld* const previous = GPhysicsWorld;
    GPhysicsWorld = &world;
    {
        const CBenchEngineSampleLevel sections(level, world);
        if (sections.IsReady())
            RunTracePair(state, world, kRayMask, bullet, BenchRays());
        else
            state.SkipWithError("a section has no physics shape");
    }
    world.Shutdown();
    GPhysicsWorld = previous;
}
} // namespace

BENCHMARK(BenchEngineSampleMapTraceVsBullet)->Unit(benchmark::kMicrosecond);
