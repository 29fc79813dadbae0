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
#include "tests/engine/animation/InstalledBlendTreeCalls.h"

#include <vector>

class CBlendTreeControllerRecorder final : public CInstalledBlendTreeCalls
{
public:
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

    std::vector<int> m_finishedIds; // in the order reported
};
