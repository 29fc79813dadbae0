// Controllers from one blend-tree table (controllers per second): a
// simplified tree of eight animations over 31-key clips of a 60-bone rig,
// made for N actors at once and destroyed again. The engine: every
// controller from the factory, which reads the table once and then spawns
// from the cached definition. The peer: a definition read from the table for
// each controller, as without the cache. The skeletons are made and deleted
// outside the timing; both spawn the same tree into them.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/blendtree/BlendTreeSimplified.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/blendtree/BlendTreeSampleActor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFactoryBones = 60;
constexpr int kFactoryClips = 8;
constexpr int kFactoryFrames = 31;
constexpr const char* kFactoryRigPath = "data\\bench\\factoryrig";
constexpr const char* kFactoryRigName = "FactoryRig";

// The rig and clip files once per process, and the table over them.
CScriptObject FactoryBenchTable()
{
    static const bool written = []
    {
        std::vector<std::string> clips;
        for (int c = 0; c < kFactoryClips; ++c)
            clips.push_back("data\\bench\\factoryclip" + std::to_string(c));
        BlendTreeSample::AddSampleActorFiles(kFactoryRigPath, kFactoryRigName, kFactoryBones, clips, kFactoryFrames);
        return true;
    }();
    (void)written;
    BenchOpenScriptHost();
    CScriptObject animations = CScriptObject::CreateTable();
    for (int c = 0; c < kFactoryClips; ++c)
        animations.Set(("State" + std::to_string(c)).c_str(), ("data/bench/factoryclip" + std::to_string(c)).c_str());
    CScriptObject table = CScriptObject::CreateTable();
    table.Set("Class", 16);
    table.SetValue("Animations", animations);
    return table;
}

std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> FactoryBenchSkeletons(int count)
{
    std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> skeletons;
    for (int i = 0; i < count; ++i)
        skeletons.push_back(std::make_unique<CAnimAnimatedSkeleton>(String(kFactoryRigPath)));
    return skeletons;
}

// Runs make (agent, skeleton) -> controller for N fresh skeletons per
// iteration, then destroys the controllers and calls done; false when one
// gives no controller.
template <class TMake, class TDone>
bool FactoryBenchRun(benchmark::State& state, TMake make, TDone done)
{
    const int count = int(state.range(0));
    CMoveAgent agent;
    std::vector<std::unique_ptr<CBlendTreeController>> controllers;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> skeletons = FactoryBenchSkeletons(count);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            controllers.emplace_back(make(agent, skeletons[size_t(i)].get()));
        const bool made = controllers.back() != nullptr;
        controllers.clear();
        done();
        state.PauseTiming();
        skeletons.clear();
        state.ResumeTiming();
        if (!made)
            return false;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    return true;
}

void BM_BlendTreeFactoryCachedDefinition(benchmark::State& state)
{
    const CScriptObject table = FactoryBenchTable();
    const bool ok = FactoryBenchRun(
        state,
        [&](CMoveAgent& agent, CAnimAnimatedSkeleton* skeleton)
        { return GBlendTreeFactory.CreateBlendTree(&agent, skeleton, table); },
        [] {});
    CBlendTreeFactory::Shutdown();
    GHavokRes.Shutdown();
    if (!ok)
        state.SkipWithError("the factory made no controller");
}
BENCHMARK(BM_BlendTreeFactoryCachedDefinition)->Arg(1)->Arg(16)->Arg(64);

// The peer: a definition read from the table for each controller, deleted
// after the controllers.
void BM_BlendTreeFactoryReadForEach(benchmark::State& state)
{
    const CScriptObject table = FactoryBenchTable();
    std::vector<std::unique_ptr<CSimplifiedBlendTreeControllerDefinition>> definitions;
    const bool ok = FactoryBenchRun(
        state,
        [&](CMoveAgent& agent, CAnimAnimatedSkeleton* skeleton) -> CBlendTreeController*
        {
            auto definition = std::make_unique<CSimplifiedBlendTreeControllerDefinition>();
            if (!definition->ReadDefinition(table, String(kFactoryRigPath)))
                return nullptr;
            auto controller = std::make_unique<CSimplifiedBlendTreeController>(agent, *definition);
            definitions.push_back(std::move(definition));
            if (!controller->Initialize(skeleton, 0))
                return nullptr;
            return controller.release();
        },
        [&] { definitions.clear(); });
    definitions.clear();
    GHavokRes.Shutdown();
    if (!ok)
        state.SkipWithError("a definition did not read");
}
BENCHMARK(BM_BlendTreeFactoryReadForEach)->Arg(1)->Arg(16)->Arg(64);
} // namespace
