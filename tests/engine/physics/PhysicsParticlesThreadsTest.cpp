// Emitters of parallel jobs bounce their particles off one kit scene at the
// same time, each through its own plane cache; the shared total of cache
// entries must stay exact (also under ThreadSanitizer).

#include "engine/physics/PhysicsParticles.h"

#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"

#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
TEST(PhysicsParticlesThreads, ParallelEmittersKeepTheCacheTotalExact)
{
    CKitTestStart kit;
    ASSERT_TRUE(kit.Start());
    CRecordingPhysicsHost host;
    GPhysicsWorldHost.Install(host);
    CPhysicsWorld world;
    world.Init();
    // Kept so that the global pointer can be put back before this local world is shut down.
    CPhysicsWorld* const previous = GPhysicsWorld;
    GPhysicsWorld = &world;
    SKitScene::AddGround(world.m_world, 3); // EPL_LevelStatic
    const uint32_t startTotal = CPhysicsParticles::m_traceCacheSize.load();

    constexpr int Emitters = 4;
    constexpr int Particles = 500;
    std::vector<std::unique_ptr<CPhysicsParticles>> emitters;
    // Sized before the threads start, and job e writes element e alone, so the counts need no
    // lock.
    std::vector<int> bounced(Emitters, 0);
    for (int i = 0; i < Emitters; ++i)
    {
        emitters.push_back(std::make_unique<CPhysicsParticles>());
        // With equal bounds the restitution is 0.5 whatever rand() returns, so the jobs sharing
        // that generator doesn't affect the outcome.
        emitters.back()->m_restitutionMin = emitters.back()->m_restitutionMax = 0.5f;
    }
    std::vector<std::thread> jobs;
    for (int e = 0; e < Emitters; ++e)
        jobs.emplace_back(
            [&, e]
            {
                for (int i = 0; i < Particles; ++i)
                {
                    SPhysicsParticle particle;
                    // Half-unit steps give one cell per particle: 60 along x from -15 to 14.5,
                    // then the next row in y. 500 particles fill rows 0 to 8, and emitter 3 ends
                    // at y = 1, still over the ground. Neighbouring emitters share a row of cells,
                    // but not a cache.
                    const float x = -15.0f + 0.5f * float(i % 60);
                    const float y = -15.0f + 0.5f * float(e * 8 + i / 60);
                    particle.m_positions[0] = Vec3(x, y, 1.0f);
                    particle.m_position = Vec3(x, y, -1.0f);
                    particle.m_velocity = Vec3(0, 0, -10);
                    // Without the cast flag each new cell is a miss, so each particle runs its own
                    // ray and adds one entry.
                    emitters[e]->UpdateParticle(particle, nullptr, e, false, true, true, false);
                    bounced[e] += particle.m_velocity.z > 0.0f ? 1 : 0;
                    // Reads the shared total while other jobs are adding to it. No cache may be
                    // emptied here, or the counts of 500 below would fail.
                    emitters[e]->ValidateTraceCache(0);
                }
            });
    for (std::thread& job : jobs)
        job.join();

    uint32_t entries = 0;
    for (int e = 0; e < Emitters; ++e)
    {
        EXPECT_EQ(bounced[e], Particles);
        EXPECT_EQ(emitters[e]->GetTraceCacheCount(), uint32_t(Particles)) << "one cell per particle";
        entries += emitters[e]->GetTraceCacheCount();
    }
    EXPECT_EQ(CPhysicsParticles::m_traceCacheSize.load() - startTotal, entries);
    // The destructors take the entries off again, so the total must return exactly to its start.
    emitters.clear();
    EXPECT_EQ(CPhysicsParticles::m_traceCacheSize.load(), startTotal);

    GPhysicsWorld = previous;
    world.Shutdown();
    GPhysicsWorldHost.Reset();
    ASSERT_TRUE(kit.Stop());
}
} // namespace
