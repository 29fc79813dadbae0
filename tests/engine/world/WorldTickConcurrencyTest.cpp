// The world tick's fan-out on the job system's workers: entities in the
// parallel lists move themselves from their job-thread ticks (the transform
// dirty bits are set from several jobs at once) while the main thread ticks
// the main lists beside the post-transform jobs. Every tick reaches every
// entity exactly once per list, and the next tick's transform update sees
// every move. ThreadSanitizer runs it too.
#include "engine/jobs/JobSystem.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// In the pre-tick parallel and main lists and the post-transform parallel
// and main lists. The job-thread ticks touch only the job-side counters and
// the entity's own transform; the main-thread ticks only their own counters.
class CMovingEntity : public CEntity
{
public:
    CMovingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    int UsePreTick() override { return IsAttached() ? 2 | 4 : 0; }
    int UsePostTransformTick() override { return IsAttached() ? 2 | 4 : 0; }
    void PrePhysicsTickMT() override
    {
        const int ticks = m_preTicksMT.fetch_add(1, std::memory_order_relaxed) + 1;
        SetLocalPosition(Vec3(static_cast<float>(ticks), 0.0f, 0.0f));
    }
    void PrePhysicsTick() override { ++m_preTicks; }
    void PostTransformTickMT() override { m_postTransformTicksMT.fetch_add(1, std::memory_order_relaxed); }
    void PostTransformTick() override { ++m_postTransformTicks; }
    void TransformTick() override { ++m_transformTicks; }

    std::atomic<int> m_preTicksMT{0};
    std::atomic<int> m_postTransformTicksMT{0};
    int m_preTicks = 0;
    int m_postTransformTicks = 0;
    int m_transformTicks = 0;
};

TEST(WorldTickConcurrency, ParallelTicksReachEveryEntityOnceAndTheirMovesAreSeen)
{
    GJobSystem.Init();
    {
        CTestWorld world;
        std::vector<CMovingEntity*> entities;
        for (int i = 0; i < 203; ++i)
        {
            CMovingEntity* entity = new CMovingEntity;
            entity->Attach(world.Get());
            entities.push_back(entity);
        }
        constexpr int Ticks = 20;
        // Each frame's gather waits for the visibility jobs before the next
        // tick rebuilds the beam trees they read.
        for (int tick = 0; tick < Ticks; ++tick)
        {
            world->Tick(0.016f);
            world->m_renderScene.WaitForVisibilityJobs();
        }

        for (const CMovingEntity* entity : entities)
        {
            EXPECT_EQ(entity->m_preTicksMT.load(), Ticks);
            EXPECT_EQ(entity->m_preTicks, Ticks);
            EXPECT_EQ(entity->m_postTransformTicksMT.load(), Ticks);
            EXPECT_EQ(entity->m_postTransformTicks, Ticks);
            // Moved in every tick's pre-tick jobs, before that tick's update.
            EXPECT_EQ(entity->m_transformTicks, Ticks);
            EXPECT_EQ(entity->GetWorldPosition().x, static_cast<float>(Ticks));
        }
    }
    GJobSystem.Shutdown();
}
} // namespace
