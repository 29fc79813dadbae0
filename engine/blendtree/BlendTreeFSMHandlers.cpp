// The state handlers: entry and exit actions on the node of the state being
// entered or left, its skeleton's IK, script events, attachments and the
// duration timer. The shared instances are constant-initialised, so they
// exist before any definition is read.
#include "engine/blendtree/BlendTreeFSMHandlers.h"

#include "core/math/Random.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimationControl.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/World.h"

#include <algorithm>

using namespace BlendTreeFSMActions;

CBlendTreeFSMState::OneShotAnimationsDefaultStateHandler CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler;
CBlendTreeFSMState::RandomAnimationsDefaultStateHandler CBlendTreeFSMState::s_cRandomAnimationsDefaultStateHandler;
CBlendTreeFSMState::BlendNodeHandler CBlendTreeFSMState::s_cBlendNodeHandler;
CBlendTreeFSMState::BlendNodeWithResetHandler CBlendTreeFSMState::s_cBlendNodeResetHandler;
CBlendTreeFSMState::DisableIKDefaultStateHandler CBlendTreeFSMState::s_cDisableIKDefaultStateHandler;

namespace
{
CAnimNode* NodeOf(const CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    return fsm->GetStateNode(state.GetIndex());
}

void EnableIK(const CBlendTreeFSM* fsm, bool enable)
{
    if (CAnimAnimatedSkeleton* skeleton = fsm->GetController()->GetSkeleton())
        skeleton->IKEnable(enable);
}

// Another child than the current one, at random; 0 with fewer than two.
void JumpToRandomChild(CAnimNodeSelect& select)
{
    const int count = select.GetChildrenCount();
    unsigned next = 0;
    if (count >= 2)
        next = (select.GetCurrentChildIndex() + unsigned(GRand.IRandom(1, count - 1))) % unsigned(count);
    select.Switch(next, 0.0f);
}
} // namespace

// --- Combined ---

CBlendTreeFSMState::MultiHandler::~MultiHandler()
{
    DeleteUnlessShared(m_first);
    DeleteUnlessShared(m_second);
}

CBlendTreeFSMState::Handler* CBlendTreeFSMState::MultiHandler::CombineHandlers(Handler* a, Handler* b)
{
    return Combine<MultiHandler>(a, b);
}

void CBlendTreeFSMState::MultiHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    m_first->StateInit(fsm, state);
    m_second->StateInit(fsm, state);
}

void CBlendTreeFSMState::MultiHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    m_first->StateExit(fsm, state);
    m_second->StateExit(fsm, state);
}

// --- Shared ---

void CBlendTreeFSMState::OneShotAnimationsDefaultStateHandler::StateInit(CBlendTreeFSM* fsm,
                                                                         const CBlendTreeFSMState& state)
{
    StartNode(NodeOf(fsm, state), ControllerSpeed(*fsm));
}

void CBlendTreeFSMState::OneShotAnimationsDefaultStateHandler::StateExit(CBlendTreeFSM* fsm,
                                                                         const CBlendTreeFSMState& state)
{
    SetSpeed(NodeOf(fsm, state), 0.0f);
}

void CBlendTreeFSMState::RandomAnimationsDefaultStateHandler::StateInit(CBlendTreeFSM* fsm,
                                                                        const CBlendTreeFSMState& state)
{
    CAnimNode* node = NodeOf(fsm, state);
    if (auto* select = dynamic_cast<CAnimNodeSelect*>(node))
        JumpToRandomChild(*select);
    StartNode(node, ControllerSpeed(*fsm));
}

void CBlendTreeFSMState::RandomAnimationsDefaultStateHandler::StateExit(CBlendTreeFSM* fsm,
                                                                        const CBlendTreeFSMState& state)
{
    SetSpeed(NodeOf(fsm, state), 0.0f);
}

void CBlendTreeFSMState::BlendNodeHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    SetSpeed(NodeOf(fsm, state), ControllerSpeed(*fsm));
}

void CBlendTreeFSMState::BlendNodeHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    SetSpeed(NodeOf(fsm, state), 0.0f);
}

void CBlendTreeFSMState::BlendNodeWithResetHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    StartNode(NodeOf(fsm, state), ControllerSpeed(*fsm));
}

void CBlendTreeFSMState::BlendNodeWithResetHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    SetSpeed(NodeOf(fsm, state), 0.0f);
}

void CBlendTreeFSMState::DisableIKDefaultStateHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    EnableIK(fsm, false);
}

void CBlendTreeFSMState::DisableIKDefaultStateHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    EnableIK(fsm, true);
}

// --- With data ---

void SignalState::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { ScriptEvent(*fsm, m_entry); }

void SignalState::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { ScriptEvent(*fsm, m_exit); }

void SignalStateInit::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { ScriptEvent(*fsm, m_entry); }

void SignalStateExit::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&) { ScriptEvent(*fsm, m_exit); }

void SynchronizeWithAttachmentHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    const CMoveAgent* agent = fsm->GetController()->GetAgent();
    CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr;
    if (!behavior)
        return;
    const CMoveAgent* attached = GWorld->GetAgent(behavior->GetRegisteredAttachment(m_attachment));
    CMovementBehavior* attachedBehavior = attached ? attached->GetBehavior() : nullptr;
    if (CBlendTreeController* controller = attachedBehavior ? attachedBehavior->GetBlendTreeController() : nullptr)
        controller->PlayAnimation(m_animation);
}

void BaseDurationHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CBlendTreeController* controller = fsm->GetController();
    controller->SetPrivateValue(m_privateValue, AnimationHost().GetGameTime() + m_duration);
    controller->AddTimedEvent(m_duration, this);
}

void BaseDurationHandler::DoEvent(CBlendTreeController& controller)
{
    // A later entry of the state moved the deadline on; its own heap entry
    // sends the event.
    if (AnimationHost().GetGameTime() >= controller.GetPrivateValue(m_privateValue))
        controller.OnEvent(CBlendTreeEvent(CBlendTreeEvent::LOOP_END, uint32_t(m_animationId)));
}

// --- Actions ---

void BlendTreeFSMActions::StartNode(CAnimNode* node, float speed)
{
    if (!node)
        return;
    node->SetProgress(0.0f);
    node->SetSpeed(speed);
}

void BlendTreeFSMActions::SetSpeed(CAnimNode* node, float speed)
{
    if (node)
        node->SetSpeed(speed);
}

void BlendTreeFSMActions::ScriptEvent(const CBlendTreeFSM& fsm, const CScriptString& name)
{
    const CMoveAgent* agent = fsm.GetController()->GetAgent();
    if (!agent || name.IsNull() || !CMoveAgent::CanSendScriptEvents())
        return;
    CMoveAgent::ScriptEvent(agent->GetId(), unsigned(EAgentEvents::GAMEPLAY)).Argument(name);
}

float BlendTreeFSMActions::ControllerSpeed(const CBlendTreeFSM& fsm) { return fsm.GetController()->GetSpeed(); }

void SynchronizationHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    CAnimNode* node = NodeOf(fsm, state);
    const CAnimNode* target = fsm->GetStateNode(m_target);
    if (!node || !target)
        return;
    const auto* animation = dynamic_cast<const CAnimNodeAnimation*>(node);
    const float duration = animation && animation->GetAnimation() ? animation->GetAnimation()->GetDuration() : 0.0f;
    node->SetProgress(std::min(target->GetProgress(), duration));
}
