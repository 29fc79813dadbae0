#pragma once
// Blend-tree state machines. Each machine drives one select node: state n is
// the node's child n, and entering a state switches the node to that child
// over a blend time. Transitions between states are keyed by events; a
// transition may carry a signal (run right after the switch), a state may
// carry a handler (run on entry and exit) and a list of dependent event
// handlers (other machines, or custom handlers with the top bit set) that
// the controller keeps active while the state is current.
//
// CBlendTreeFSMDefinition with its CBlendTreeFSMState records is built once
// per blend-tree definition and shared by every controller made from it;
// CBlendTreeFSM is the run-time machine of one controller, holding only its
// current state, its active flag and one remembered (forced) event.
//
// Ownership: a definition owns the handlers of its states and the signals of
// its transitions, except shared instances (IsGlobalInstance), and deletes
// each once when destroyed. It owns neither the select node definition nor
// the states' node definitions (the node tree does). The run-time machine
// owns nothing.
//
// Failure: an event the current state has no transition for is ignored
// (false), apart from being remembered when forced. A second transition on
// one event of a state is ignored: the first stays, and the definition
// deletes the signal it did not take. A state index outside the states names
// no state: selecting it exits the current state, fades every child out and
// leaves the machine without a current state (-1). Nested dispatches of
// animation-event signals deeper than AnimationEventSignal::MaxDepth are
// dropped with a warning, so signals that raise each other's events end.
//
// Threads: the thread that runs the world and the scripts, one at a time.
// Dispatch is reentrant: a signal may send events to the controller, which
// reach this machine again after its switch to the new state.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/blendtree/BlendTreeEvent.h"

#include <cstdint>

class CAnimNode;
class CAnimNodeAnimationDefinition;
class CAnimNodeDefinition;
class CAnimNodeSelect;
class CAnimNodeSelectDefinition;
class CBlendTreeController;
class CBlendTreeFSM;
template <class TSignal, class TTarget>
class TBlendTreeMultiSignal;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

class CBlendTreeFSMState
{
public:
    // Entry and exit actions of a state.
    class Handler
    {
    public:
        virtual void StateInit(CBlendTreeFSM*, const CBlendTreeFSMState&) {}
        virtual void StateExit(CBlendTreeFSM*, const CBlendTreeFSMState&) {}
        // Shared instances are never deleted by their users.
        virtual bool IsGlobalInstance() const { return false; }
        virtual ~Handler() = default;
    };
    class GlobalHandler : public Handler
    {
    public:
        bool IsGlobalInstance() const override { return true; }
    };

    // The action of a transition, run after its switch.
    class Signal
    {
    public:
        virtual void DoSignal(CBlendTreeFSM* fsm) = 0;
        virtual bool IsGlobalInstance() const { return false; }
        virtual ~Signal() = default;
    };
    class GlobalSignal : public Signal
    {
    public:
        bool IsGlobalInstance() const override { return true; }
    };

    struct CTransition
    {
        int m_target = -1;
        float m_blendTime = 0.0f; // seconds; 0 or less switches at once
        Signal* m_signal = nullptr;
    };

    // The handlers and signals of BlendTreeFSMHandlers.h.
    class MultiHandler;
    // Runs the first signal, then the second (BlendTreeMultiSignal.h).
    using MultiSignal = TBlendTreeMultiSignal<Signal, CBlendTreeFSM>;
    class OneShotAnimationsDefaultStateHandler;
    class RandomAnimationsDefaultStateHandler;
    class BlendNodeHandler;
    class BlendNodeWithResetHandler;
    class DisableIKDefaultStateHandler;
    class SimpleScriptEventSignal;
    class AnimationEventSignal;
    class StateSynchronizeSignal;
    class StateSynchronizeInvertedSignal;
    class FreezeAnimationSignal;
    class RunAnimationSignal;
    class StateReInitSignal;
    class StateRestartSignal;

    // The shared instances, alive for the whole process.
    static FreezeAnimationSignal s_cFreezeAnimationSignal;
    static RunAnimationSignal s_cRunAnimationSignal;
    static StateReInitSignal s_cStateReInitSignal;
    static StateRestartSignal s_cStateRestartSignal;
    static OneShotAnimationsDefaultStateHandler s_cOneShotAnimationsDefaultStateHandler;
    static RandomAnimationsDefaultStateHandler s_cRandomAnimationsDefaultStateHandler;
    static BlendNodeHandler s_cBlendNodeHandler;
    static BlendNodeWithResetHandler s_cBlendNodeResetHandler;
    static DisableIKDefaultStateHandler s_cDisableIKDefaultStateHandler;

    // Takes the handler (may be null).
    CBlendTreeFSMState(int index, const String& name, CAnimNodeDefinition* node, Handler* handler);

    // Inserts the transition keyed by the event. True when the state took it
    // (and its signal); false, nothing changed, when it already has a
    // transition on an equal event: the caller keeps the signal.
    bool AddTransition(int to, const CBlendTreeEvent& event, float blendTime, Signal* signal);
    // The transition on an equal event (halving search), else null.
    CTransition* FindTransition(const CBlendTreeEvent& event);
    const CTransition* FindTransition(const CBlendTreeEvent& event) const;
    // Adds a handler to the one the state may have: with either of them
    // null the state keeps the other and the result is null; else the
    // state's handler becomes MultiHandler(existing, added), returned.
    MultiHandler* CombineHandler(Handler* handler);
    void AddDependentFSM(int id);
    // Deletes the handler and the transitions' signals unless shared and
    // empties the transition table.
    void Destroy();
    // MurmurHash2 of the name: what a saved machine's layout is made of.
    uint32_t CalculateChecksum() const;

    int GetIndex() const { return m_index; }
    const String& GetName() const { return m_name; }
    CAnimNodeDefinition* GetNode() const { return m_node; }
    Handler* GetHandler() const { return m_handler; }
    const TDynArray<int>& GetDependents() const { return m_dependents; }
    const TArrayMap<CBlendTreeEvent, CTransition>& GetTransitions() const { return m_transitions; }

private:
    int m_index;
    String m_name;
    TArrayMap<CBlendTreeEvent, CTransition> m_transitions;
    CAnimNodeDefinition* m_node;
    TDynArray<int> m_dependents;
    Handler* m_handler;
};

// The shared part of state machine and custom handler definitions: the id
// the controller definition gives after reading (state machines 0, 1, ... in
// the String order of their names; custom handlers their index with the top
// bit set), the name and whether the controller activates it at start.
class CBlendTreeEventHandlerDefinition
{
public:
    static constexpr int CustomHandlerBit = int(0x80000000u);

    CBlendTreeEventHandlerDefinition(const String& name, bool activeAtStart)
        : m_name(name)
        , m_activeAtStart(activeAtStart)
    {
    }
    virtual ~CBlendTreeEventHandlerDefinition() = default;
    CBlendTreeEventHandlerDefinition(const CBlendTreeEventHandlerDefinition&) = delete;
    CBlendTreeEventHandlerDefinition& operator=(const CBlendTreeEventHandlerDefinition&) = delete;

    // Keep handler id active while the state is current.
    virtual void AddDependency(int handlerId, int state) = 0;

    int GetId() const { return m_id; }
    const String& GetName() const { return m_name; }
    bool IsActiveAtStart() const { return m_activeAtStart; }

    int m_id = -1;
    String m_name;
    bool m_activeAtStart;
};

class CBlendTreeFSMDefinition : public CBlendTreeEventHandlerDefinition
{
public:
    // Default and starting state both defaultState, which also becomes the
    // select node definition's initial child.
    CBlendTreeFSMDefinition(const String& name, CAnimNodeSelectDefinition* select, int defaultState,
                            bool activeAtStart);
    // Destroys every state.
    ~CBlendTreeFSMDefinition() override;

    void AddDependency(int handlerId, int state) override;

    // Appends a state (its index is the state count before the call), its
    // node to the select node definition's children, and mixes the name into
    // the node's serialize id. Takes the handler.
    int AddState(const String& name, CAnimNodeDefinition* node, CBlendTreeFSMState::Handler* handler);
    int NextStateId() const { return int(m_states.Count()); }
    // Takes the signal: true when state from took the transition; false
    // when it already has one on that event (the signal is then deleted
    // unless shared) or from names no state.
    bool AddTransition(int from, int to, const CBlendTreeEvent& event, float blendTime,
                       CBlendTreeFSMState::Signal* signal);
    bool HasTransition(int state, const CBlendTreeEvent& event) const;
    // A one-shot animation state between from and to: event in from plays
    // the animation from its start, its end moves on to to. The new state's
    // handler is the given one (taken) followed by the shared one-shot
    // handler. Takes the signal as AddTransition does. The new state's index.
    int AddTransitionalState(const String& name, CAnimNodeAnimationDefinition* animation, int from, int to,
                             const CBlendTreeEvent& event, float blendTime, CBlendTreeFSMState::Handler* handler,
                             CBlendTreeFSMState::Signal* signal);
    // 0 or more also becomes the select node definition's initial child.
    void SetStartingState(int state);
    // Default, starting state and initial child.
    void SetDefaultState(int state);
    // The first state whose name is that String, else -1.
    int GetStateId(const String& name) const;
    // The select node definition's child index: the node of that state.
    CAnimNodeDefinition* GetChildNode(int index) const;
    // The machine's layout: its name and the names of its states, whatever
    // their order.
    uint32_t CalculateChecksum() const;

    int GetDefaultState() const { return m_defaultState; }
    int GetStartingState() const { return m_startingState; }
    int GetStatesCount() const { return int(m_states.Count()); }
    // Only for indexes below the state count.
    const CBlendTreeFSMState& GetState(int index) const { return m_states[uint32_t(index)]; }
    CBlendTreeFSMState& AccessState(int index) { return m_states[uint32_t(index)]; }
    CAnimNodeSelectDefinition* GetSelectNodeDefinition() const { return m_select; }

    // Whether index names a state.
    bool IsState(int index) const { return index >= 0 && index < int(m_states.Count()); }

private:
    int m_defaultState;
    int m_startingState;
    TDynArray<CBlendTreeFSMState> m_states;
    CAnimNodeSelectDefinition* m_select;
};

// The run-time machine of one controller. Not polymorphic.
class CBlendTreeFSM
{
public:
    // Inactive; current state the definition's starting state when that is
    // 0 or more, else its default state.
    CBlendTreeFSM(const CBlendTreeFSMDefinition* definition, CBlendTreeController* controller, CAnimNodeSelect* select);

    // Offers an event; true when a transition fired. A forced event the
    // current state cannot take is remembered (replacing an older one) and
    // gets one more chance after the next ordinary transition; a forced
    // event that fires discards the remembered one.
    bool OnEvent(const CBlendTreeEvent& event, bool force);
    // Enters a state directly: exit of the current one and its dependents'
    // deactivation, the switch, the new one's dependents' activation and its
    // entry. The current state itself: nothing at all.
    void SelectState(int state, float blendTime);
    // Active, and (re-)enters the starting state, or the current one when the
    // starting state is negative, over 0.1 s.
    void OnActivate();
    // Inactive; exits the current state (kept as the current state) and
    // deactivates its dependents. The select node is not touched.
    void OnDeactivate();
    void StoreForcedEvent(const CBlendTreeEvent& event) { m_forcedEvent = event; }
    // The saved state, one chunk: the definition's checksum, the current
    // state by name, the active flag and the forced event. Reading sets
    // them without running handlers or touching the select node (the nodes
    // restore their own weights); the controller links the machine. A
    // state name the machine lacks is logged and gives the starting state.
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);

    const CBlendTreeFSMDefinition* GetDefinition() const { return m_definition; }
    CBlendTreeController* GetController() const { return m_controller; }
    CAnimNodeSelect* GetSelectNode() const { return m_select; }
    int GetCurrentState() const { return m_currentState; }
    bool IsActive() const { return m_active; }
    const CBlendTreeEvent& GetForcedEvent() const { return m_forcedEvent; }
    // The select node's child state: the node of that state (null outside).
    CAnimNode* GetStateNode(int state) const;
    // The node of the current state, else null.
    CAnimNode* GetCurrentNode() const { return GetStateNode(m_currentState); }

private:
    // The switch to the transition's target, then its signal.
    void Fire(const CBlendTreeFSMState::CTransition& transition);
    // The current state's exit and its dependents' deactivation.
    void ExitCurrentState();
    const CBlendTreeFSMState* CurrentState() const;

    const CBlendTreeFSMDefinition* m_definition;
    int m_currentState;
    CBlendTreeController* m_controller;
    CAnimNodeSelect* m_select;
    bool m_active = false;
    CBlendTreeEvent m_forcedEvent;
};
