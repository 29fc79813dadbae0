// The world tick over 1,000 and 20,000 entities that are each in the
// pre-tick and the post-transform parallel lists, their job-thread ticks
// running in the tick's jobs on the job system's workers, against a plain
// loop that calls the same two ticks of every entity on the main thread.
// Each entity's tick does a little arithmetic of its own. Reports the time
// per tick and the entities ticked per second.

#include "engine/jobs/JobSystem.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// In both parallel lists; each job-thread tick advances a small recurrence.
class CBusyEntity : public CEntity
{
public:
    CBusyEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    int UsePreTick() override { return IsAttached() ? 2 : 0; }
    int UsePostTransformTick() override { return IsAttached() ? 2 : 0; }
    void PrePhysicsTickMT() override { Work(); }
    void PostTransformTickMT() override { Work(); }

    float m_value = 1.0f;

private:
    void Work()
    {
        float value = m_value;
        for (int i = 0; i < 256; ++i)
            value = value * 0.999f + 0.001f * static_cast<float>(i & 7);
        m_value = value;
    }
};

struct SBusyWorld
{
    explicit SBusyWorld(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            CBusyEntity* entity = new CBusyEntity;
            entity->Attach(m_world.Get());
            m_entities.push_back(entity);
        }
    }

    CTestWorld m_world; // deletes the entities
    std::vector<CBusyEntity*> m_entities;
};

void StartJobs()
{
    if (!GJobSystem.IsStarted())
        GJobSystem.Init();
}

void BM_WorldTickParallelJobs(benchmark::State& state)
{
    StartJobs();
    SBusyWorld busy(static_cast<int>(state.range(0)));
    for (auto _ : state)
        busy.m_world->Tick(0.016f);
    // The tick's visibility jobs of the last frame.
    busy.m_world->m_renderScene.WaitForVisibilityJobs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldTickParallelJobs)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoopOnMainThread(benchmark::State& state)
{
    SBusyWorld busy(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        for (CBusyEntity* entity : busy.m_entities)
            entity->PrePhysicsTickMT();
        for (CBusyEntity* entity : busy.m_entities)
            entity->PostTransformTickMT();
        benchmark::DoNotOptimize(busy.m_entities.back()->m_value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainLoopOnMainThread)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
