// Saved animation state of one actor (actors per second): a 60-bone
// skeleton with the sample blend tree (three machines, the custom slot, a
// handler, two input properties, two private values, seven animation
// leaves over 31-key clips), mid-walk with a machine switched on and its
// properties moving. The engine: the skeleton's record written into a
// fresh serialization buffer (controller, nodes, skeleton chunk) and read
// into a second actor made from the same definition. The plain peer: the
// same number of bytes copied out of the actor into a buffer and back in
// with memcpy. Interleaved in one benchmark; the restored actor is first
// checked to save the same bytes, and the peer's copy to give them back.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/blendtree/BlendTreeSampleActor.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace BlendTreeSample;

constexpr int kBones = 60;
constexpr int kClips = 3;
constexpr int kFrames = 31;
constexpr const char* kRigPath = "data\\bench\\staterig";
constexpr const char* kRigName = "StateRig";

std::string ClipPath(int clip) { return "data\\bench\\stateclip" + std::to_string(clip); }

struct SActor
{
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    std::unique_ptr<CSampleActorController> m_controller;

    SActor(CMoveAgent& agent, const CSampleActorDefinition& definition)
        : m_skeleton(std::make_unique<CAnimAnimatedSkeleton>(String(kRigPath)))
        , m_controller(std::make_unique<CSampleActorController>(agent, definition))
    {
        m_controller->Initialize(m_skeleton.get(), 0);
    }
    ~SActor()
    {
        m_controller.reset();
        m_skeleton.reset();
    }
};

struct SBenchScene
{
    CMoveAgent m_agent;
    std::unique_ptr<CSampleActorDefinition> m_definition;
    std::unique_ptr<SActor> m_saved;
    std::unique_ptr<SActor> m_loaded;
    bool m_ready = false;

    SBenchScene()
    {
        std::vector<std::string> clips;
        for (int c = 0; c < kClips; ++c)
            clips.push_back(ClipPath(c));
        AddSampleActorFiles(kRigPath, kRigName, kBones, clips, kFrames);
        m_definition = std::make_unique<CSampleActorDefinition>(new CAnimAnimatedSkeleton(String(kRigPath)), clips);
        m_saved = std::make_unique<SActor>(m_agent, *m_definition);
        m_loaded = std::make_unique<SActor>(m_agent, *m_definition);
        CBlendTreeController& controller = *m_saved->m_controller;
        controller.PlayAnimation(String("Walk"));
        controller.ActivateFSM(controller.GetFSMId(String("Face")));
        controller.PlayAnimation(String("Talk"));
        controller.SetInputProperty(0, 3.0f);
        controller.SetInputProperty(1, Vec2(1.0f, 2.0f));
        controller.SetMasterWeight(2, 0.5f);
        m_saved->m_skeleton->Tick(0.3f);
        m_ready = m_saved->m_skeleton->GetBoneCount() == kBones && Save(*m_saved) == Restored();
    }
    ~SBenchScene()
    {
        m_saved.reset();
        m_loaded.reset();
        m_definition.reset();
        GHavokRes.Shutdown();
    }

    static std::vector<uint8_t> Save(const SActor& actor)
    {
        BinarySerialization::CSerializationBuffer buffer(nullptr);
        actor.m_skeleton->SerializeState(buffer);
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    std::vector<uint8_t> Restored()
    {
        SaveAndRestore();
        return Save(*m_loaded);
    }
    // What a saved game does for one actor: a fresh buffer each time.
    uint32_t SaveAndRestore()
    {
        BinarySerialization::CSerializationBuffer output(nullptr);
        m_saved->m_skeleton->SerializeState(output);
        BinarySerialization::CDeserializationBuffer input(nullptr);
        input.Data().Resize(output.GetSize());
        std::memcpy(input.Data().Data(), output.GetData(), output.GetSize());
        m_loaded->m_skeleton->DeserializeState(input);
        return output.GetSize();
    }
};

void BM_BlendTreeStateSaveRestore(benchmark::State& state)
{
    SBenchScene scene;
    const std::vector<uint8_t> saved = SBenchScene::Save(*scene.m_saved);
    // The peer's actor: the saved bytes, copied out into a fresh buffer and
    // back in.
    std::vector<uint8_t> actor(saved);
    const auto rawCopy = [&actor]
    {
        std::vector<uint8_t> buffer(actor.size());
        std::memcpy(buffer.data(), actor.data(), actor.size());
        benchmark::ClobberMemory();
        std::memcpy(actor.data(), buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    };
    rawCopy();
    if (!PeerPair::SameResult(state, scene.m_ready && actor == saved, "the restored actor's bytes"))
        return;
    uint32_t bytes = 0;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(bytes = scene.SaveAndRestore()); }, rawCopy);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BlendTreeStateSaveRestore);
} // namespace
