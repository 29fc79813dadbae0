// Transitions from script tables: the events and signals of one transition,
// a state's own transitions in and out, the defaults it gets without them
// and the machine's default transitions where the state has none of its own.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "core/log/Log.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "squirrel/host/ScriptString.h"

namespace
{
using Signal = CBlendTreeFSMState::Signal;

void Append(Signal*& signal, Signal* added) { signal = CBlendTreeFSMState::MultiSignal::CombineSignals(signal, added); }

// An explicit 0 counts as a blend time and is kept; the fallback applies to a null key alone.
float ReadBlend(const CScriptObject& table, const char* key, float fallback)
{
    return table.IsNull(key) ? fallback : table.GetFloat(key);
}

// The node of a state of the machine, null outside its states.
CAnimNodeDefinition* StateNode(const CBlendTreeFSMDefinition* fsm, int state)
{
    // GetChildNode indexes the children without a range check, so the state is tested first.
    return fsm->IsState(state) ? fsm->GetChildNode(state) : nullptr;
}

// The -1 of a missing node turns into 0xffffffff when cast for an event, which equals
// CBlendTreeEvent::NoId.
int NodeId(const CAnimNodeDefinition* node) { return node ? node->m_nodeId : -1; }
} // namespace

// Builds the signals of one transition table into a single chain. The chain belongs to the caller,
// who must hand it to AddTransition or release it.
CBlendTreeFSMState::Signal* CBlendTreeControllerDefinition::ReadSignals(const CScriptObject& table,
                                                                        CBlendTreeFSMDefinition*, int sourceState,
                                                                        CAnimNodeDefinition* sourceNode)
{
    Signal* signal = nullptr;
    if (const char* text = table.GetString("Signal"))
        Append(signal, new CBlendTreeFSMState::SimpleScriptEventSignal(CScriptString(text)));

    const CScriptObject animationSignal = table.GetSubElement("AnimationSignal");
    if (!animationSignal.IsNull())
    {
        CBlendTreeEvent event;
        ReadAnimationEvent(event, animationSignal, NodeId(sourceNode));
        Append(signal, new CBlendTreeFSMState::AnimationEventSignal(event));
    }

    // Freezing wins when a table sets both keys.
    if (table.GetBool("FreezeAnimation"))
        Append(signal, &CBlendTreeFSMState::s_cFreezeAnimationSignal);
    else if (table.GetBool("RunAnimation"))
        Append(signal, &CBlendTreeFSMState::s_cRunAnimationSignal);

    if (table.GetBool("SynchronizeProgress"))
        Append(signal, new CBlendTreeFSMState::StateSynchronizeSignal(sourceState));
    if (table.GetBool("SynchronizeProgressInverted"))
        Append(signal, new CBlendTreeFSMState::StateSynchronizeInvertedSignal(sourceState));

    const CScriptObject multi = table.GetSubElement("MultiSignal");
    if (!multi.IsNull())
    {
        CScriptObjectIteration it(multi);
        while (it.Next())
        {
            // Entries without a Type, or with one that matches neither name below, add nothing and
            // do not stop the loop.
            const char* type = it.m_value.GetString("Type");
            if (!type)
                continue;
            const String kind(type);
            if (kind == String("Signal"))
            {
                const char* text = it.m_value.GetString("Signal");
                Append(signal, new CBlendTreeFSMState::SimpleScriptEventSignal(CScriptString(text ? text : "")));
            }
            else if (kind == String("AnimationSignal"))
            {
                CBlendTreeEvent event;
                // These entries are not tied to the source node: an event that would take the
                // animation id gets -1, stored as NoId.
                ReadAnimationEvent(event, it.m_value, -1);
                Append(signal, new CBlendTreeFSMState::AnimationEventSignal(event));
            }
        }
    }

    Append(signal, InternalReadSignals(table, sourceNode));
    return signal;
}

void CBlendTreeControllerDefinition::ReadAnimationEvent(CBlendTreeEvent& event, const CScriptObject& table,
                                                        int animationNodeId)
{
    // Without an "Event" key the table means that the animation has finished. For node 12 an empty
    // table therefore gives ANIM_FINISHED with id 12, while PLAY with neither EventData nor
    // EventUseAnimationId gives PLAY with NoId.
    const auto type =
        CBlendTreeEvent::eType(table.IsNull("Event") ? int(CBlendTreeEvent::ANIM_FINISHED) : table.GetInt("Event"));
    // Event data takes precedence over the id, even for ANIM_FINISHED. The resulting event has a
    // name and NoId, so it cannot match one raised with a node id.
    if (const char* data = table.GetString("EventData"))
        event = CBlendTreeEvent(type, String(data));
    else if (type == CBlendTreeEvent::ANIM_FINISHED || table.GetBool("EventUseAnimationId"))
        event = CBlendTreeEvent(type, uint32_t(animationNodeId));
    else
        event = CBlendTreeEvent(type, CBlendTreeEvent::NoId);
}

// Adds one transition out of the source state, unless the state already has one for the same
// event. The first one added wins, which is why a state's own transitions must be read before the
// defaults.
void CBlendTreeControllerDefinition::ReadTransition(const String& source, const CScriptObject& table,
                                                    CBlendTreeFSMDefinition* fsm, float defaultBlendTime, bool silent)
{
    const int from = fsm->GetStateId(source);
    CAnimNodeDefinition* node = StateNode(fsm, from);
    Signal* signal = ReadSignals(table, fsm, from, node);

    // A table without a Target leads back to the default state. A name that matches no state gives
    // -1, and firing such a transition leaves the machine without a current state.
    int target = fsm->GetDefaultState();
    if (!table.IsNull("Target"))
    {
        const char* name = table.GetString("Target");
        target = fsm->GetStateId(String(name ? name : ""));
    }
    const float blendTime = ReadBlend(table, "Blend", defaultBlendTime);
    CBlendTreeEvent event;
    ReadAnimationEvent(event, table, NodeId(node));

    // Also passes when the source is not a state; AddTransition then refuses the transition and
    // releases the signal itself.
    if (!fsm->HasTransition(from, event))
    {
        fsm->AddTransition(from, target, event, blendTime, signal);
        return;
    }
    // The signal was built before the duplicate was noticed and has no other owner.
    BlendTreeFSMActions::DeleteUnlessShared(signal);
    if (!silent)
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Transition from %s with event<%d,%d,%s> skipped because it was already added.",
                          source.c_str(), int(event.m_type), int(event.m_id), event.m_name.c_str());
}

// Blend times fall through from general to specific. With Blend 0.2, BlendOut 0.5 and no BlendIn,
// incoming transitions take 0.2 and outgoing ones 0.5, and an entry's own Blend overrides either.
void CBlendTreeControllerDefinition::ReadAnimationTransitions(const String& name, const CScriptObject& table,
                                                              CBlendTreeFSMDefinition* fsm, float defaultBlendTime,
                                                              bool noDefaultTransitionIn,
                                                              const CScriptObject& defaultTransitions)
{
    const int state = fsm->GetStateId(name);
    const int defaultState = fsm->GetDefaultState();
    CAnimNodeDefinition* node = StateNode(fsm, state);
    const int nodeId = NodeId(node);

    float blend = ReadBlend(table, "Blend", defaultBlendTime);

    const CScriptObject in = table.GetSubElement("TransitionsIn");
    // A TransitionsIn entry replaces the default PLAY transition even when it is empty, so such a
    // state is not entered from the default state by its name.
    if (!in.IsNull())
    {
        const float blendIn = ReadBlend(table, "BlendIn", blend);
        CScriptObjectIteration it(in);
        while (it.Next())
        {
            Signal* signal = ReadSignals(it.m_value, fsm, state, node);
            const float blendTime = ReadBlend(it.m_value, "Blend", blendIn);
            CBlendTreeEvent event;
            ReadAnimationEvent(event, it.m_value, nodeId);
            // Incoming transitions are stored on the default state, not on this one. If the insert
            // is refused, AddTransition releases the signal.
            fsm->AddTransition(defaultState, state, event, blendTime, signal);
        }
    }
    else if (!noDefaultTransitionIn && !table.GetBool("NoDefaultTransitionsIn") && state != defaultState)
        fsm->AddTransition(defaultState, state, CBlendTreeEvent(CBlendTreeEvent::PLAY, name), blend, nullptr);

    // Reassigned only after the incoming part is done, since that part falls back to the plain
    // Blend value.
    blend = ReadBlend(table, "BlendOut", blend);

    const CScriptObject out = table.GetSubElement("Transitions");
    // An empty array still counts as the state's own transitions and suppresses the default exits
    // below.
    if (out.IsArray())
    {
        CScriptObjectIteration it(out);
        while (it.Next())
            ReadTransition(name, it.m_value, fsm, blend, false);
    }
    else if (state != defaultState)
    {
        // A loop has no finish to wait for, so STOP with the state's name is its one default way
        // back.
        if (!table.GetBool("Loop"))
            fsm->AddTransition(state, defaultState, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(nodeId)),
                               blend, nullptr);
        fsm->AddTransition(state, defaultState, CBlendTreeEvent(CBlendTreeEvent::STOP, name), blend, nullptr);
    }

    // Comes last so that whatever the state already has takes priority. A default on
    // ANIM_FINISHED, for example, is skipped without a warning when the state got its finish exit
    // above.
    if (!table.GetBool("NoDefaultTransitions") && defaultTransitions.IsArray())
    {
        CScriptObjectIteration it(defaultTransitions);
        while (it.Next())
            ReadTransition(name, it.m_value, fsm, blend, true);
    }

    // The other state must already be in the machine at this point; an unknown name gives -1 and
    // no handler is added.
    const char* synchronizeWith = table.GetString("SynchronizeWith");
    const int synchronized = synchronizeWith ? fsm->GetStateId(String(synchronizeWith)) : -1;
    if (synchronized >= 0 && fsm->IsState(state))
        fsm->AccessState(state).CombineHandler(new SynchronizationHandler(synchronized));
}
