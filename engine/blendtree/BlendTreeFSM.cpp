// Blend-tree states, their definition and the run-time machine. The machine
// keeps one invariant between calls: its current state is -1 or an index it
// was switched to, and its select node shows that child (or, for an index
// outside the states, no child).
#include "engine/blendtree/BlendTreeFSM.h"

#include "core/base/MurmurHash.h"
#include "core/log/Assert.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeController.h"

namespace
{
constexpr uint32_t StateNameSeed = 0xf32d15bdu;
constexpr uint32_t Multiplier = 0x5bd1e995u;
constexpr float ActivationBlendTime = 0.1f;

// The bits a state name mixes into its node's serialize id: the standard
// hash H above eight bits of its unfinished avalanche G.
uint32_t StateNameBits(const String& name)
{
    // MurmurHash2Mix returns the hash before its final mixing; the next two lines carry that out
    // and keep the intermediate g.
    const uint32_t h = MurmurHash2Mix(name.c_str(), uint32_t(name.Length()), StateNameSeed);
    const uint32_t g = (h ^ (h >> 13)) * Multiplier;
    const uint32_t full = g ^ (g >> 15);
    // The top byte of the full hash is shifted out and bits 20 to 27 of g fill the low byte. With
    // g 0x12345678 the full hash is 0x12347210 and the result 0x34721023.
    return (full << 8) | ((g >> 20) & 0xffu);
}
} // namespace

using BlendTreeFSMActions::DeleteUnlessShared;

// --- States ---

CBlendTreeFSMState::CBlendTreeFSMState(int index, const String& name, CAnimNodeDefinition* node, Handler* handler)
    : m_index(index)
    , m_name(name)
    , m_node(node)
    , m_handler(handler)
{
}

// False means that the container refused the entry. The signal is not released here;
// CBlendTreeFSMDefinition::AddTransition does that.
bool CBlendTreeFSMState::AddTransition(int to, const CBlendTreeEvent& event, float blendTime, Signal* signal)
{
    return m_transitions.Insert(event, CTransition{to, blendTime, signal}) != m_transitions.end();
}

CBlendTreeFSMState::CTransition* CBlendTreeFSMState::FindTransition(const CBlendTreeEvent& event)
{
    // The result points into the container, so it must not be held across changes to the
    // transitions.
    auto* found = m_transitions.Find(event);
    return found != m_transitions.end() ? &found->second : nullptr;
}

const CBlendTreeFSMState::CTransition* CBlendTreeFSMState::FindTransition(const CBlendTreeEvent& event) const
{
    return const_cast<CBlendTreeFSMState*>(this)->FindTransition(event);
}

// Returns the new MultiHandler when two handlers were joined. Null is no error: either the handler
// became the state's first one, or there was none to add.
CBlendTreeFSMState::MultiHandler* CBlendTreeFSMState::CombineHandler(Handler* handler)
{
    if (!m_handler || !handler)
    {
        if (!m_handler)
            m_handler = handler;
        return nullptr;
    }
    auto* combined = new MultiHandler(m_handler, handler);
    m_handler = combined;
    return combined;
}

void CBlendTreeFSMState::AddDependentFSM(int id) { m_dependents.PushBack(id); }

// Releases the handlers and signals but not the node. It is an explicit step called by the
// definition's destructor, because AddState stores each state by way of a temporary that shares
// the same pointers.
void CBlendTreeFSMState::Destroy()
{
    DeleteUnlessShared(m_handler);
    m_handler = nullptr;
    for (auto& transition : m_transitions)
        DeleteUnlessShared(transition.second.m_signal);
    m_transitions.Clear();
}

// --- Definition ---

CBlendTreeFSMDefinition::CBlendTreeFSMDefinition(const String& name, CAnimNodeSelectDefinition* select,
                                                 int defaultState, bool activeAtStart)
    : CBlendTreeEventHandlerDefinition(name, activeAtStart)
    , m_defaultState(defaultState)
    , m_startingState(defaultState)
    , m_select(select)
{
    // Set before any child exists, so the default state has to be added later at exactly this
    // index.
    m_select->SetDefaultChild(unsigned(defaultState));
}

CBlendTreeFSMDefinition::~CBlendTreeFSMDefinition()
{
    for (CBlendTreeFSMState& state : m_states)
        state.Destroy();
}

void CBlendTreeFSMDefinition::AddDependency(int handlerId, int state) { AccessState(state).AddDependentFSM(handlerId); }

// The state and its child node are added together, so a state's index is also its child's index in
// the select node. SelectState and GetChildNode rely on that match. The node must not be null, as
// it is dereferenced here.
int CBlendTreeFSMDefinition::AddState(const String& name, CAnimNodeDefinition* node,
                                      CBlendTreeFSMState::Handler* handler)
{
    const int index = NextStateId();
    m_states.PushBack(CBlendTreeFSMState(index, name, node, handler));
    m_select->AddChild(node);
    // Gives the same animation a different identity in differently named states.
    node->MixSerializeId(StateNameBits(name));
    return index;
}

// Takes over the signal whatever the outcome: it is stored with the transition, or released when
// the source is no state or the insert is refused.
bool CBlendTreeFSMDefinition::AddTransition(int from, int to, const CBlendTreeEvent& event, float blendTime,
                                            CBlendTreeFSMState::Signal* signal)
{
    if (IsState(from) && AccessState(from).AddTransition(to, event, blendTime, signal))
        return true;
    DeleteUnlessShared(signal);
    return false;
}

bool CBlendTreeFSMDefinition::HasTransition(int state, const CBlendTreeEvent& event) const
{
    return IsState(state) && GetState(state).FindTransition(event) != nullptr;
}

// Puts an animation between two states: the event leads from the first to the added state, and the
// end of the animation leads on to the second. The signal runs on the way in only, and both steps
// use the same blend time.
int CBlendTreeFSMDefinition::AddTransitionalState(const String& name, CAnimNodeAnimationDefinition* animation, int from,
                                                  int to, const CBlendTreeEvent& event, float blendTime,
                                                  CBlendTreeFSMState::Handler* handler,
                                                  CBlendTreeFSMState::Signal* signal)
{
    CBlendTreeFSMState::Handler* oneShot = &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler;
    const int added = AddState(name, animation, CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, oneShot));
    AddTransition(from, added, event, blendTime, signal);
    // The animation's node id must be set before this call, because the id is copied into the
    // event here.
    AddTransition(added, to, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(animation->m_nodeId)), blendTime,
                  nullptr);
    return added;
}

void CBlendTreeFSMDefinition::SetStartingState(int state)
{
    m_startingState = state;
    // A negative index leaves the select node's default child as it was; the run-time machine then
    // falls back to the default state.
    if (state >= 0)
        m_select->SetDefaultChild(unsigned(state));
}

void CBlendTreeFSMDefinition::SetDefaultState(int state)
{
    m_defaultState = state;
    // Overwrites the starting state as well, so a separate starting state has to be set after this
    // call.
    m_startingState = state;
    m_select->SetDefaultChild(unsigned(state));
}

int CBlendTreeFSMDefinition::GetStateId(const String& name) const
{
    // Linear search; if two states share a name, the one added first is found.
    for (const CBlendTreeFSMState& state : m_states)
        if (state.GetName() == name)
            return state.GetIndex();
    return -1;
}

CAnimNodeDefinition* CBlendTreeFSMDefinition::GetChildNode(int index) const
{
    // No range check: callers test IsState first, as StateNode does.
    return m_select->GetChildren()[uint32_t(index)];
}

// --- Run time ---

CBlendTreeFSM::CBlendTreeFSM(const CBlendTreeFSMDefinition* definition, CBlendTreeController* controller,
                             CAnimNodeSelect* select)
    : m_definition(definition)
    , m_currentState(definition->GetStartingState() >= 0 ? definition->GetStartingState()
                                                         : definition->GetDefaultState())
    , m_controller(controller)
    , m_select(select)
{
}

const CBlendTreeFSMState* CBlendTreeFSM::CurrentState() const
{
    return m_definition->IsState(m_currentState) ? &m_definition->GetState(m_currentState) : nullptr;
}

CAnimNode* CBlendTreeFSM::GetStateNode(int state) const
{
    return state >= 0 && state < m_select->GetChildrenCount() ? m_select->GetChildren(state) : nullptr;
}

void CBlendTreeFSM::Fire(const CBlendTreeFSMState::CTransition& transition)
{
    // Copied: the signal may re-enter this machine.
    const CBlendTreeFSMState::CTransition fired = transition;
    // The switch comes before the signal, so a signal that asks for the current state sees the new
    // one.
    SelectState(fired.m_target, fired.m_blendTime);
    if (fired.m_signal)
        fired.m_signal->DoSignal(this);
}

// Fires the current state's transition for the event and returns whether there was one. A forced
// event without a transition is remembered and tried again after a later unforced event has fired.
// If a forced STOP finds nothing in state A and another event then leads to B, B's STOP transition
// fires in the same call.
bool CBlendTreeFSM::OnEvent(const CBlendTreeEvent& event, bool force)
{
    const CBlendTreeFSMState* state = CurrentState();
    const CBlendTreeFSMState::CTransition* transition = state ? state->FindTransition(event) : nullptr;
    if (!transition)
    {
        // There is one slot, so a newer forced event replaces the waiting one. The call still
        // returns false although the event was stored.
        if (force)
            m_forcedEvent = event;
        return false;
    }
    Fire(*transition);
    if (m_forcedEvent.m_type == CBlendTreeEvent::NONE)
        return true;
    // A forced event that fires drops whatever is waiting instead of trying it.
    if (force)
    {
        m_forcedEvent.m_type = CBlendTreeEvent::NONE;
        return true;
    }
    // One more chance for the waiting event, from the state just entered.
    const CBlendTreeEvent waiting = m_forcedEvent;
    // The slot is emptied by its type alone; the id and name left in it have no meaning while the
    // type is NONE.
    m_forcedEvent.m_type = CBlendTreeEvent::NONE;
    state = CurrentState();
    transition = state ? state->FindTransition(waiting) : nullptr;
    if (!transition)
    {
        // The state just entered has no use for the event either, so it goes back to wait for the
        // next fired transition.
        m_forcedEvent = waiting;
        return true;
    }
    Fire(*transition);
    // Cleared again because the signal of the second transition may have stored another forced
    // event, which is dropped here.
    m_forcedEvent.m_type = CBlendTreeEvent::NONE;
    return true;
}

// Runs the handler's StateExit first and then deactivates the dependents, the reverse of the order
// on entry. It leaves m_currentState unchanged; SelectState replaces it afterwards.
void CBlendTreeFSM::ExitCurrentState()
{
    const CBlendTreeFSMState* left = CurrentState();
    if (!left)
        return;
    if (CBlendTreeFSMState::Handler* handler = left->GetHandler())
        handler->StateExit(this, *left);
    for (int dependent : left->GetDependents())
        m_controller->DeactivateEventHandler(dependent);
}

void CBlendTreeFSM::SelectState(int state, float blendTime)
{
    // Selecting the current state again does nothing at all, so neither StateExit nor StateInit
    // runs.
    if (state == m_currentState)
        return;
    // Must come before the index changes, because it finds the state to leave through
    // m_currentState.
    ExitCurrentState();
    // An index outside the states shows no child and leaves no current state.
    m_currentState = m_definition->IsState(state) ? state : -1;
    m_select->Switch(unsigned(state), blendTime);
    IRONVALE_ASSERT(m_select->GetCurrentChildIndex() == unsigned(state) &&
                    (m_currentState == -1 || m_currentState < m_select->GetChildrenCount()));
    const CBlendTreeFSMState* entered = CurrentState();
    if (!entered)
        return;
    // Dependents are active before StateInit runs, so the handler can already count on them.
    for (int dependent : entered->GetDependents())
        m_controller->ActivateEventHandler(dependent);
    if (CBlendTreeFSMState::Handler* handler = entered->GetHandler())
        handler->StateInit(this, *entered);
}

void CBlendTreeFSM::OnActivate()
{
    m_active = true;
    const int starting = m_definition->GetStartingState();
    // Without a starting state the machine returns to the state it was last in.
    const int state = starting >= 0 ? starting : m_currentState;
    // Cleared so that SelectState neither returns early for the same state nor runs an exit. The
    // entry steps therefore run on each activation that has a valid state.
    m_currentState = -1;
    SelectState(state, ActivationBlendTime);
}

void CBlendTreeFSM::OnDeactivate()
{
    m_active = false;
    // The index of the state is kept after the exit, which is what lets OnActivate resume from it.
    ExitCurrentState();
}
