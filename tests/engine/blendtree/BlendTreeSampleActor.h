#pragma once
// A sample actor's blend tree made in code, for the saved-state fuzz target
// and bench: "Legs" (active at start) of "Default", "Walk" and "Run" with
// the custom slot states, "Arms" (active) of "Default" and "Wave", "Face"
// (inactive) of "Default" and "Talk", all under one root blend; one custom
// handler "Hand", a scalar and a vector input property, two private values
// and four master weights. Each state's leaf is an animation of the given
// clips in turn on the definition's skeleton, or an empty blend without
// clips (a skeleton without bones then does).
//
// Threads: one, as the controller.

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace BlendTreeSample
{
class CPlainHandlerDefinition final : public CBlendTreeCustomEventHandlerDefinition
{
public:
    using CBlendTreeCustomEventHandlerDefinition::CBlendTreeCustomEventHandlerDefinition;
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext&,
                                                CBlendTreeController* controller) const override
    {
        return new CBlendTreeCustomEventHandler(this, controller);
    }
};

inline void IgnoreFloat(CBlendTreeController&, float) {}
inline void IgnoreVector(CBlendTreeController&, const Vec2&) {}

class CSampleActorDefinition final : public CBlendTreeControllerDefinition
{
public:
    // Takes the skeleton (may be null without clips).
    CSampleActorDefinition(CAnimAnimatedSkeleton* skeleton, std::vector<std::string> clips)
        : m_clips(std::move(clips))
    {
        m_skeleton = skeleton;
        auto* root = new CAnimNodeBlendDefinition();
        m_rootNode = root;
        CBlendTreeFSMDefinition* legs = Machine(*root, "Legs", {"Default", "Walk", "Run"}, true);
        SpawnCustomAnimationSlot(legs, m_customSlotStates);
        Machine(*root, "Arms", {"Default", "Wave"}, true);
        Machine(*root, "Face", {"Default", "Talk"}, false);
        AddCustomEventHandler(new CPlainHandlerDefinition(String("Hand"), false));
        m_inputPropertyDefs.PushBack(CInputPropertyDef(CInputPropertyDef::SCALAR, 2.0f, &IgnoreFloat));
        m_inputPropertyDefs.PushBack(CInputPropertyDef(1.0f, &IgnoreVector));
        DefinePrivateValue(0.5f, String("Timer"));
        DefinePrivateValue(1.0f);
    }

private:
    CBlendTreeFSMDefinition* Machine(CAnimNodeBlendDefinition& root, const char* name,
                                     std::initializer_list<const char*> states, bool activeAtStart)
    {
        auto* select = new CAnimNodeSelectDefinition();
        root.AddChild(select);
        CBlendTreeFSMDefinition* fsm = SpawnFSM(String(name), select, 0, activeAtStart);
        for (const char* state : states)
        {
            CAnimNodeDefinition* node =
                m_clips.empty() ? static_cast<CAnimNodeDefinition*>(new CAnimNodeBlendDefinition())
                                : new CAnimNodeAnimationDefinition(
                                      String(m_clips[m_nextClip++ % m_clips.size()].c_str()), m_skeleton, true);
            node->m_nodeId = m_nextNodeId++;
            const int index = fsm->AddState(String(state), node, nullptr);
            fsm->AddTransition(0, index, CBlendTreeEvent(CBlendTreeEvent::PLAY, String(state)), 0.2f, nullptr);
            fsm->AddTransition(index, 0, CBlendTreeEvent(CBlendTreeEvent::STOP, String(state)), 0.2f, nullptr);
        }
        return fsm;
    }

    std::vector<std::string> m_clips;
    size_t m_nextClip = 0;
};

class CSampleActorController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    unsigned GetMasterWeightsCount() const override { return 4; }
};
} // namespace BlendTreeSample
