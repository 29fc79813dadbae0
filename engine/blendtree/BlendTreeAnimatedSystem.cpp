// The animated-system tree: the running list kept by the shared handler and
// end signal that its definition puts on every state it reads and on the
// custom animation slot, and the list's saved chunk.
#include "engine/blendtree/BlendTreeAnimatedSystem.h"

#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
CNoAnimatedSystemAnimation GNoAnimatedSystemAnimation;
} // namespace

// Starts out bound to the do-nothing object above, so Get() has a target before anything is
// installed. constinit guarantees this is set up before any dynamic initialisation runs.
constinit TInstalledService<IAnimatedSystemAnimation> GAnimatedSystemAnimation{GNoAnimatedSystemAnimation};

// One handler and one signal serve every tree. They hold no data and find the tree through the
// machine passed to them.
CAnimatedSystemBlendTreeControllerDefinition::CustomAnimationHandler
    CAnimatedSystemBlendTreeControllerDefinition::s_cAnimHandler;
CAnimatedSystemBlendTreeControllerDefinition::CustomAnimationEndSignal
    CAnimatedSystemBlendTreeControllerDefinition::s_cAnimEndSignal;

namespace
{
// Only animated-system definitions hand out the handler and the signal, so
// their machines' controllers are animated-system controllers.
CAnimatedSystemBlendTreeController& TreeOf(const CBlendTreeFSM* fsm)
{
    // The cast is unchecked: putting the handler or signal on a machine of another controller type
    // would be undefined behaviour.
    return *static_cast<CAnimatedSystemBlendTreeController*>(fsm->GetController());
}

bool IsDefaultState(const CBlendTreeFSM* fsm, int state) { return fsm->GetDefinition()->GetDefaultState() == state; }
} // namespace

// --- Handler and signal ---

void CAnimatedSystemBlendTreeControllerDefinition::CustomAnimationHandler::StateInit(CBlendTreeFSM* fsm,
                                                                                     const CBlendTreeFSMState& state)
{
    if (!IsDefaultState(fsm, state.GetIndex()))
        TreeOf(fsm).AnimationRun(fsm->GetDefinition()->GetId(), state.GetIndex());
}

void CAnimatedSystemBlendTreeControllerDefinition::CustomAnimationHandler::StateExit(CBlendTreeFSM* fsm,
                                                                                     const CBlendTreeFSMState& state)
{
    // Must use the same test as StateInit, or keys would be left behind. If the end signal has
    // already removed the key, this second stop changes nothing.
    if (!IsDefaultState(fsm, state.GetIndex()))
        TreeOf(fsm).AnimationStop(fsm->GetDefinition()->GetId(), state.GetIndex());
}

void CAnimatedSystemBlendTreeControllerDefinition::CustomAnimationEndSignal::DoSignal(CBlendTreeFSM* fsm)
{
    // A looping custom animation runs on after each of its cycles.
    const auto* slot = dynamic_cast<const CAnimNodeAnimationSlot*>(fsm->GetCurrentNode());
    // For any other kind of node the cast gives null, and the key is removed.
    if (slot && slot->IsLooping())
        return;
    TreeOf(fsm).AnimationStop(fsm->GetDefinition()->GetId(), fsm->GetCurrentState());
}

// --- Definition ---

void CAnimatedSystemBlendTreeControllerDefinition::InternalReadAnimation(const CScriptObject&,
                                                                         CBlendTreeFSMState::Handler*& handler)
{
    // Combined rather than assigned, so a handler already chosen for the state is not dropped.
    handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, &s_cAnimHandler);
}

CBlendTreeFSMState::Handler* CAnimatedSystemBlendTreeControllerDefinition::GetCustomAnimationSlotHandler()
{
    return &s_cAnimHandler;
}

CBlendTreeFSMState::Signal* CAnimatedSystemBlendTreeControllerDefinition::GetCustomAnimationSlotSignal()
{
    return &s_cAnimEndSignal;
}

void CAnimatedSystemBlendTreeControllerDefinition::ReadCustomAnimationTransitions(const String& name,
                                                                                  const CScriptObject& entry,
                                                                                  CBlendTreeFSMDefinition* fsm, float)
{
    const int state = fsm->GetStateId(name);
    // Entries that did not become states have no index, and a default state never has a key to
    // end.
    if (state < 0 || state == fsm->GetDefaultState())
        return;
    const CAnimNodeDefinition* node = fsm->GetState(state).GetNode();
    // The finish event is matched by node id, so a node without one cannot be listened to. An
    // entry that is not a table cannot ask for looping and counts as one-shot.
    if (!node || node->m_nodeId < 0 || (entry.IsTable() && entry.GetBool("Loop")))
        return;
    const CBlendTreeEvent finished(CBlendTreeEvent::ANIM_FINISHED, uint32_t(node->m_nodeId));
    // Three outcomes follow: no transition on this event adds a self-transition, an existing
    // self-transition gains the signal beside its own, and one to another state is left alone. The
    // lookup sees only transitions added before this call.
    CBlendTreeFSMState::CTransition* transition = fsm->AccessState(state).FindTransition(finished);
    if (!transition)
        fsm->AddTransition(state, state, finished, 0.0f, &s_cAnimEndSignal);
    else if (transition->m_target == state)
        transition->m_signal = CBlendTreeFSMState::MultiSignal::CombineSignals(transition->m_signal, &s_cAnimEndSignal);
    // A finish that leads elsewhere ends the key through the state's exit.
}

// --- Controller ---

CAnimatedSystemBlendTreeController::CAnimatedSystemBlendTreeController(CMoveAgent& agent,
                                                                       const CBlendTreeControllerDefinition& definition)
    : CSimplifiedBlendTreeController(agent, definition)
{
    // A starting capacity, not a limit.
    m_running.Reserve(2);
}

void CAnimatedSystemBlendTreeController::AnimationRun(int machine, int state)
{
    // Machine 2, state 3 gives 0x00020003. The state index must fit in 16 bits, or it would spill
    // into the machine's half and keys could collide.
    const uint32_t key = RunningKey(machine, state);
    // Must be tested before the push, since afterwards the list is never empty. Running A then B
    // and stopping A then B switches on at the first call and off at the last.
    if (m_running.Empty())
        EnableAnimation(true);
    if (!m_running.Contains(key))
        m_running.PushBack(key);
}

void CAnimatedSystemBlendTreeController::AnimationStop(int machine, int state)
{
    // Without this return, a stop on an empty list would reach the test below and switch off
    // again.
    if (m_running.Empty())
        return;
    m_running.Remove(RunningKey(machine, state));
    if (m_running.Empty())
        EnableAnimation(false);
}

void CAnimatedSystemBlendTreeController::EnableAnimation(bool on) const
{
    // The list changes even when there is no controller. Setting one later only stores the
    // pointer, so it must be set before the call that should switch it on.
    if (m_physicsSystemController)
        GAnimatedSystemAnimation.Get().EnableAnimation(*m_physicsSystemController, on);
}

void CAnimatedSystemBlendTreeController::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    // This chunk comes before the base state, and DeserializeState must read in the same order.
    buffer.PutChunk();
    buffer.PutArray(m_running);
    buffer.ClosePutChunk();
    CSimplifiedBlendTreeController::SerializeState(buffer);
}

void CAnimatedSystemBlendTreeController::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    if (buffer.GetChunk())
    {
        // The keys are restored directly, without AnimationRun, so the switch is made here, once
        // for the whole list.
        if (buffer.GetArray(m_running) && !m_running.Empty())
            EnableAnimation(true);
        // Closed even when the array could not be read, so the chunk is not left open when the
        // base class reads its own state.
        buffer.CloseGetChunk();
    }
    CSimplifiedBlendTreeController::DeserializeState(buffer);
}
