// The transition signals. They run after the switch, so "the current node"
// is the node of the transition's target. Animation-event signals re-enter
// the controller; the depth counter bounds how far such dispatches nest
// (dispatch runs on one thread at a time).
#include "engine/blendtree/BlendTreeFSMHandlers.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/blendtree/BlendTreeFSMActions.h"

using namespace BlendTreeFSMActions;

// Carries out the side effects of a state switch on the machine it is handed. A signal copies
// playback position from another state's node, sets the speed of the current node, starts it
// again, reruns the state's handler, or sends an event out to the script or the controller. The
// four signals instantiated here read no data of their own, so one static object of each is
// enough; the others carry a name, an event or a source state.
CBlendTreeFSMState::FreezeAnimationSignal CBlendTreeFSMState::s_cFreezeAnimationSignal;
CBlendTreeFSMState::RunAnimationSignal CBlendTreeFSMState::s_cRunAnimationSignal;
CBlendTreeFSMState::StateReInitSignal CBlendTreeFSMState::s_cStateReInitSignal;
CBlendTreeFSMState::StateRestartSignal CBlendTreeFSMState::s_cStateRestartSignal;

namespace
{
// Animation-event dispatches running now, the outermost included.
int s_animationEventDepth = 0;
} // namespace

void CBlendTreeFSMState::SimpleScriptEventSignal::DoSignal(CBlendTreeFSM* fsm) { ScriptEvent(*fsm, m_name); }

void CBlendTreeFSMState::AnimationEventSignal::DoSignal(CBlendTreeFSM* fsm)
{
    // Tested before the increment, so MaxDepth dispatches may be active at once and the next
    // nested one is dropped with the counter untouched.
    if (s_animationEventDepth >= MaxDepth)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Blend tree event %d dropped: animation event signals nested more than %d deep!\n",
                          int(m_event.m_type), MaxDepth);
        return;
    }
    ++s_animationEventDepth;
    // May come back into this method through another switch, so the counter must be raised before
    // the call and lowered after it.
    fsm->GetController()->OnEvent(m_event);
    --s_animationEventDepth;
}

void CBlendTreeFSMState::StateSynchronizeSignal::DoSignal(CBlendTreeFSM* fsm)
{
    CAnimNode* current = fsm->GetCurrentNode();
    const CAnimNode* source = fsm->GetStateNode(m_source);
    if (current && source)
        current->SetProgress(source->GetProgress());
}

void CBlendTreeFSMState::StateSynchronizeInvertedSignal::DoSignal(CBlendTreeFSM* fsm)
{
    CAnimNode* current = fsm->GetCurrentNode();
    const CAnimNode* source = fsm->GetStateNode(m_source);
    // Mirrors the position: a source at 0.25 puts the current node at 0.75.
    if (current && source)
        current->SetProgressNormalized(1.0f - source->GetProgressNormalized());
}

void CBlendTreeFSMState::FreezeAnimationSignal::DoSignal(CBlendTreeFSM* fsm) { SetSpeed(fsm->GetCurrentNode(), 0.0f); }

void CBlendTreeFSMState::RunAnimationSignal::DoSignal(CBlendTreeFSM* fsm)
{
    SetSpeed(fsm->GetCurrentNode(), ControllerSpeed(*fsm));
}

void CBlendTreeFSMState::StateReInitSignal::DoSignal(CBlendTreeFSM* fsm)
{
    const CBlendTreeFSMDefinition* definition = fsm->GetDefinition();
    // GetState needs a valid index, and the machine may have no current state.
    if (!definition->IsState(fsm->GetCurrentState()))
        return;
    const CBlendTreeFSMState& state = definition->GetState(fsm->GetCurrentState());
    if (Handler* handler = state.GetHandler())
    {
        // Exit comes before init on the same state; the machine's current state is not changed.
        handler->StateExit(fsm, state);
        handler->StateInit(fsm, state);
    }
}

void CBlendTreeFSMState::StateRestartSignal::DoSignal(CBlendTreeFSM* fsm)
{
    StartNode(fsm->GetCurrentNode(), ControllerSpeed(*fsm));
}
