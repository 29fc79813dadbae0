// Controllers from one blend-tree table (controllers per second): a
// simplified tree of eight animations over 31-key clips of a 60-bone rig,
// made for N actors at once and destroyed again. The engine: every
// controller from the factory, which reads the table once and then spawns
// from the cached definition. The peer: a definition read from the table for
// each controller, as without the cache. Interleaved; each call makes N
// fresh skeletons, spawns into them and destroys controllers and skeletons
// again, the skeletons alike on both sides (so subject_us and peer_us both
// hold them). Both sides first spawn a tree that saves the same state.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/blendtree/BlendTreeSimplified.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/blendtree/BlendTreeSampleActor.h"

#include "bench/support/PeerPair.h"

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

// Makes N fresh skeletons, a controller into each by make (agent,
// skeleton) -> controller, then destroys the controllers, calls done and
// deletes the skeletons; false when one gives no controller.
template <class TMake, class TDone>
bool SpawnAll(int count, CMoveAgent& agent, TMake& make, TDone& done)
{
    std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> skeletons = FactoryBenchSkeletons(count);
    std::vector<std::unique_ptr<CBlendTreeController>> controllers;
    bool made = true;
    for (int i = 0; i < count; ++i)
    {
        controllers.emplace_back(make(agent, skeletons[size_t(i)].get()));
        made = made && controllers.back() != nullptr;
    }
    controllers.clear();
    done();
    return made;
}

// The saved state of a fresh skeleton with one controller from make; empty
// when it gives none.
template <class TMake, class TDone>
std::vector<uint8_t> SpawnedState(CMoveAgent& agent, TMake& make, TDone& done)
{
    std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> skeletons = FactoryBenchSkeletons(1);
    std::unique_ptr<CBlendTreeController> controller(make(agent, skeletons[0].get()));
    std::vector<uint8_t> bytes;
    if (controller)
    {
        BinarySerialization::CSerializationBuffer buffer(nullptr);
        skeletons[0]->SerializeState(buffer);
        bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    controller.reset();
    done();
    return bytes;
}

void BM_BlendTreeFactoryCachedDefinition(benchmark::State& state)
{
    const CScriptObject table = FactoryBenchTable();
    const int count = int(state.range(0));
    CMoveAgent agent;
    auto fromFactory = [&](CMoveAgent& owner, CAnimAnimatedSkeleton* skeleton)
    { return GBlendTreeFactory.CreateBlendTree(&owner, skeleton, table); };
    auto nothing = [] {};
    // The peer: a definition read from the table for each controller,
    // deleted after the controllers.
    std::vector<std::unique_ptr<CSimplifiedBlendTreeControllerDefinition>> definitions;
    auto readForEach = [&](CMoveAgent& owner, CAnimAnimatedSkeleton* skeleton) -> CBlendTreeController*
    {
        auto definition = std::make_unique<CSimplifiedBlendTreeControllerDefinition>();
        if (!definition->ReadDefinition(table, String(kFactoryRigPath)))
            return nullptr;
        auto controller = std::make_unique<CSimplifiedBlendTreeController>(owner, *definition);
        definitions.push_back(std::move(definition));
        if (!controller->Initialize(skeleton, 0))
            return nullptr;
        return controller.release();
    };
    auto dropDefinitions = [&] { definitions.clear(); };
    const std::vector<uint8_t> cached = SpawnedState(agent, fromFactory, nothing);
    const std::vector<uint8_t> read = SpawnedState(agent, readForEach, dropDefinitions);
    if (PeerPair::SameResult(state, !cached.empty() && cached == read, "the spawned trees' saved state"))
    {
        bool made = true;
        PeerPair::Run(
            state, [&] { made = SpawnAll(count, agent, fromFactory, nothing) && made; },
            [&] { made = SpawnAll(count, agent, readForEach, dropDefinitions) && made; });
        if (!made)
            state.SkipWithError("a side made no controller");
        state.SetItemsProcessed(int64_t(state.iterations()) * count);
    }
    definitions.clear();
    CBlendTreeFactory::Shutdown();
    GHavokRes.Shutdown();
}
BENCHMARK(BM_BlendTreeFactoryCachedDefinition)->Arg(1)->Arg(16)->Arg(64);
} // namespace
