// Fuzz target of the saved animation state: any bytes are restored into a
// fresh sample actor (controller, node tree and skeleton chunk, as a saved
// game loads them) without a crash or a read past their end. The restored
// actor then serves an ordinary frame (input properties stepped through the
// moving list, events dispatched along the active lists, the tree ticked),
// and its state saves and restores again into another fresh actor.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "tests/engine/blendtree/BlendTreeSampleActor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
using namespace BlendTreeSample;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const RigPath = "fuzz\\rig";

// Made once, on a rig of three bones with two clips, and kept to the end
// (the resources it holds outlive every input).
CSampleActorDefinition& SampleDefinition()
{
    const std::vector<std::string> clips{"fuzz\\clip0", "fuzz\\clip1"};
    AddSampleActorFiles(RigPath, "FuzzRig", 3, clips, 4);
    static CSampleActorDefinition* definition =
        new CSampleActorDefinition(new CAnimAnimatedSkeleton(String(RigPath)), clips);
    return *definition;
}

struct SActor
{
    CAnimAnimatedSkeleton m_skeleton{String(RigPath)};
    CSampleActorController m_controller;

    SActor(CMoveAgent& agent, const CSampleActorDefinition& definition)
        : m_controller(agent, definition)
    {
        Check(m_controller.Initialize(&m_skeleton, 0));
    }
    void Restore(const uint8_t* data, size_t size)
    {
        BinarySerialization::CDeserializationBuffer buffer(nullptr);
        buffer.Data().Resize(uint32_t(size));
        if (size)
            std::memcpy(buffer.Data().Data(), data, size);
        m_skeleton.DeserializeState(buffer);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMoveAgent agent;
    static CSampleActorDefinition& definition = SampleDefinition();
    SActor actor(agent, definition);
    actor.Restore(data, size);

    actor.m_controller.Update();
    actor.m_controller.PlayAnimation(String("Walk"));
    actor.m_controller.StopAnimation(String("Wave"));
    actor.m_controller.StopAnimation(String("CustomNode"));
    actor.m_skeleton.Tick(1.0f / 30.0f);
    actor.m_skeleton.Sample(nullptr, false);
    actor.m_controller.CalculateChecksum();

    BinarySerialization::CSerializationBuffer saved(nullptr);
    actor.m_skeleton.SerializeState(saved);
    SActor again(agent, definition);
    again.Restore(saved.GetData(), saved.GetSize());
    BinarySerialization::CSerializationBuffer resaved(nullptr);
    again.m_skeleton.SerializeState(resaved);
    Check(resaved.GetSize() == saved.GetSize());
    return 0;
}
