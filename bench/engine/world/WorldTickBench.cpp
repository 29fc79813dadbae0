// The world tick over 1,000 and 20,000 entities that are each in the
// pre-tick and the post-transform parallel lists, their job-thread ticks
// running in the tick's jobs on the job system's workers (subject), against
// a plain loop that calls the same two ticks of every entity on the main
// thread (peer), interleaved; a block is one whole tick with its jobs. Each
// entity's tick does a little arithmetic of its own; both sides first give
// every entity the same value. Reports the time per tick and the entities
// ticked per second.

#include "engine/jobs/JobSystem.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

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

void PlainLoop(SBusyWorld& busy)
{
    for (CBusyEntity* entity : busy.m_entities)
        entity->PrePhysicsTickMT();
    for (CBusyEntity* entity : busy.m_entities)
        entity->PostTransformTickMT();
    benchmark::DoNotOptimize(busy.m_entities.back()->m_value);
}

// Every entity's value, each set back to its start.
std::vector<float> TakeValues(SBusyWorld& busy)
{
    std::vector<float> values;
    for (CBusyEntity* entity : busy.m_entities)
    {
        values.push_back(entity->m_value);
        entity->m_value = 1.0f;
    }
    return values;
}

void BM_WorldTickParallelJobs(benchmark::State& state)
{
    StartJobs();
    SBusyWorld busy(static_cast<int>(state.range(0)));
    busy.m_world->Tick(0.016f);
    busy.m_world->m_renderScene.WaitForVisibilityJobs();
    const std::vector<float> ticked = TakeValues(busy);
    PlainLoop(busy);
    if (!PeerPair::SameResult(state, ticked == TakeValues(busy), "the entities' values after a tick"))
        return;
    PeerPair::Run(
        state, [&] { busy.m_world->Tick(0.016f); }, [&] { PlainLoop(busy); });
    // The tick's visibility jobs of the last frame.
    busy.m_world->m_renderScene.WaitForVisibilityJobs();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldTickParallelJobs)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
