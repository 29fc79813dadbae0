#pragma once
// A stand-in blend-tree controller for the animation library's tests: it
// installs itself as the skeleton's controller calls for its lifetime and
// records what the skeleton and its leaves ask. Controller() is the opaque
// handle a skeleton holds; the calls only compare it, never look inside.
// Drive() makes it a skeleton's controller as a controller's initialisation
// does: no master weights, an empty blend under the root.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/BlendTreeControllerCalls.h"

#include <vector>

class CBlendTreeControllerRecorder final : public IBlendTreeControllerCalls
{
public:
    CBlendTreeControllerRecorder()
        : m_previous(GBlendTreeControllerCalls)
    {
        GBlendTreeControllerCalls = this;
    }
    ~CBlendTreeControllerRecorder() { GBlendTreeControllerCalls = m_previous; }
    CBlendTreeControllerRecorder(const CBlendTreeControllerRecorder&) = delete;
    CBlendTreeControllerRecorder& operator=(const CBlendTreeControllerRecorder&) = delete;

    CBlendTreeController* Controller() { return reinterpret_cast<CBlendTreeController*>(this); }

    void Drive(CAnimAnimatedSkeleton& skeleton)
    {
        skeleton.SetBlendTreeMasterWeightsCount(0);
        skeleton.SetBlendTreeRoot(new CAnimNodeBlend(&skeleton));
        skeleton.SetBlendTreeController(Controller());
    }

    void OnAnimationFinished(CBlendTreeController& controller, int nodeId) override
    {
        if (&controller == Controller())
            m_finishedIds.push_back(nodeId);
    }
    void SerializeState(const CBlendTreeController&, BinarySerialization::CSerializationBuffer&) override {}
    void DeserializeState(CBlendTreeController&, const BinarySerialization::CDeserializationBuffer&) override {}
    uint32_t CalculateChecksum(const CBlendTreeController&) override { return 0; }
    CCreatureBlendTreeController* AsCreatureBlendTreeController(CBlendTreeController&) override { return nullptr; }
    void Delete(CBlendTreeController*) override {}
    void Update(CBlendTreeController&) override {}
    bool IsUpdateable(const CBlendTreeController&) override { return false; }
    void CustomEvent(CBlendTreeController&, const String&) override {}
    void SetMasterWeight(CBlendTreeController&, unsigned, float) override {}
    void PlayAnimation(CBlendTreeController&, const String&) override {}

    std::vector<int> m_finishedIds; // in the order reported

private:
    IBlendTreeControllerCalls* m_previous;
};
