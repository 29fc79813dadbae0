// The world's render gathering of 1,000 and 10,000 always-visible mesh-like
// entities (four chunks each, one fragment per chunk) through the world:
// the frame header, the render scene's gather jobs on the job system's
// workers, each locking a fragment list of its own (subject), against a
// plain loop that fills the same fragment records for every entity on the
// main thread (peer), interleaved, each emptying the lists after its gather.
// Both sides first give the same fragments. Reports the time per gather and
// the entities gathered per second.

#include "engine/jobs/JobSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/world/EntityRenderable.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
constexpr unsigned ChunksPerEntity = 4;

// Always visible; its gather writes one fragment per chunk.
class CChunkedEntity : public CEntityRenderable
{
public:
    CChunkedEntity()
        : CEntityRenderable(TYPE_MESH)
    {
        m_alwaysVisibleLevel = EAVL_Normal;
    }
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short passFlags,
                                    const Box& box) const override
    {
        if (passFlags & 1)
            Fill(list, box);
    }
    void Fill(CFragmentListMT& list, const Box& box) const
    {
        for (unsigned chunk = 0; chunk < ChunksPerEntity; ++chunk)
        {
            SFragmentObject& fragment = *list.CreateFragment();
            fragment.m_bounds = box;
            fragment.m_sortGroup = 9;
            fragment.m_baseVertex = 0;
            fragment.m_startIndex = chunk * 300;
            fragment.m_count = 300;
            fragment.m_geometry = 1;
            fragment.m_shader = 1;
            fragment.m_sortKey = static_cast<uint32_t>(GetId());
            fragment.m_sortKey2 = chunk;
        }
    }
};

struct SGatherWorld
{
    explicit SGatherWorld(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            CChunkedEntity* entity = new CChunkedEntity;
            entity->Attach(m_world.Get());
            entity->SetLocalPosition(Vec3(static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f));
            m_entities.push_back(entity);
        }
        m_world->m_transformManager.Update();
        m_world->m_renderScene.FlushVisGridUpdates();
    }
    static void ResetLists()
    {
        for (CFragmentListMT& list : GRender.GetCurrentRenderList().m_fragmentLists)
            list.Reset();
    }

    CTestWorld m_world; // deletes the entities
    std::vector<CChunkedEntity*> m_entities;
};

// The fragments of every list, in one order.
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Fragments()
{
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> fragments;
    for (const CFragmentListMT& list : GRender.GetCurrentRenderList().m_fragmentLists)
        for (const SFragmentObject& fragment : list.m_fragments)
            fragments.emplace_back(fragment.m_sortKey, fragment.m_sortKey2, fragment.m_startIndex);
    std::sort(fragments.begin(), fragments.end());
    return fragments;
}

void BM_WorldGather(benchmark::State& state)
{
    GJobSystem.Init();
    {
        SGatherWorld world(static_cast<int>(state.range(0)));
        CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        const auto subject = [&]
        {
            world.m_world->RunGatherRenderListJobs(0, false);
            world.m_world->WaitForGatherRenderListJobs(0, false);
        };
        const auto peer = [&]
        {
            for (const CChunkedEntity* entity : world.m_entities)
                entity->Fill(list, entity->GetBoundingBox());
        };
        subject();
        const auto gathered = Fragments();
        SGatherWorld::ResetLists();
        peer();
        const auto filled = Fragments();
        SGatherWorld::ResetLists();
        if (PeerPair::SameResult(state, gathered == filled && !gathered.empty(), "the fragments"))
        {
            PeerPair::Run(
                state,
                [&]
                {
                    subject();
                    SGatherWorld::ResetLists();
                },
                [&]
                {
                    peer();
                    SGatherWorld::ResetLists();
                });
            state.SetItemsProcessed(state.iterations() * state.range(0));
        }
    }
    GJobSystem.Shutdown();
}
} // namespace

BENCHMARK(BM_WorldGather)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
