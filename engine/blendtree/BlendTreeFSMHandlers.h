#pragma once
// The handlers and signals blend-tree states share: combinations of two,
// the stateless shared ones (one static instance each, in CBlendTreeFSMState)
// that start, stop, restart or synchronise the node of a state and switch IK
// off while a state is current, and the ones with data that readers make per
// state: script events on entry and exit, an attachment that plays along,
// a duration after which a looping state sends LOOP_END, and a signal that
// raises a blend-tree event.
//
// "The node" of a handler is the node of the state being entered or left; a
// signal runs after its switch, so its node is the node of the transition's
// target. "The controller speed" is the controller's animation speed. A
// script event with name N is the script root's "AgentEvent" with the
// controller's agent's id, GAMEPLAY and N; it is dropped while there is no
// script VM with a root table or no agent.
//
// Ownership: a MultiHandler or MultiSignal owns its two parts unless shared.
// BaseDurationHandler is also a global timed event of the controller: the
// controller does not delete it after it fires.
//
// Failure: an attachment handler whose agent, attached agent or its
// controller is missing does nothing; IK handlers do nothing on a skeleton
// without IK state; a random-animation handler on a node of fewer than two
// children selects child 0. An AnimationEventSignal dispatched more than
// MaxDepth levels inside other such dispatches is dropped with a warning.
//
// Threads: the world's and the scripts' thread (see BlendTreeFSM.h).

#include "core/base/String.h"
#include "engine/blendtree/BlendTreeEvent.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeMultiSignal.h"
#include "squirrel/host/ScriptString.h"

class CBlendTreeFSMState::MultiHandler : public Handler
{
public:
    // Takes both.
    MultiHandler(Handler* first, Handler* second)
        : m_first(first)
        , m_second(second)
    {
    }
    ~MultiHandler() override;
    MultiHandler(const MultiHandler&) = delete;
    MultiHandler& operator=(const MultiHandler&) = delete;

    // b when a is null, a when b is null, else a new MultiHandler(a, b).
    static Handler* CombineHandlers(Handler* a, Handler* b);

    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

    Handler* GetFirst() const { return m_first; }
    Handler* GetSecond() const { return m_second; }

private:
    Handler* m_first;
    Handler* m_second;
};

// A one-shot animation: from its start at the controller speed; stopped on exit.
class CBlendTreeFSMState::OneShotAnimationsDefaultStateHandler : public GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

// The node, a select node, jumps to a random child other than its current
// one and starts it as a one-shot.
class CBlendTreeFSMState::RandomAnimationsDefaultStateHandler : public GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

// Runs at the controller speed from where it stood; stopped on exit.
class CBlendTreeFSMState::BlendNodeHandler : public GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

// Runs from its start at the controller speed; stopped on exit.
class CBlendTreeFSMState::BlendNodeWithResetHandler : public GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

// IK off on the controller's skeleton while the state is current (nested).
class CBlendTreeFSMState::DisableIKDefaultStateHandler : public GlobalHandler
{
public:
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

class CBlendTreeFSMState::SimpleScriptEventSignal : public Signal
{
public:
    explicit SimpleScriptEventSignal(const CScriptString& name)
        : m_name(name)
    {
    }
    void DoSignal(CBlendTreeFSM* fsm) override;

private:
    CScriptString m_name;
};

// Offers its event to the controller's active machines (this one included,
// in its new state) and custom handlers.
class CBlendTreeFSMState::AnimationEventSignal : public Signal
{
public:
    static constexpr int MaxDepth = 16;

    explicit AnimationEventSignal(const CBlendTreeEvent& event)
        : m_event(event)
    {
    }
    void DoSignal(CBlendTreeFSM* fsm) override;
    const CBlendTreeEvent& GetEvent() const { return m_event; }

private:
    CBlendTreeEvent m_event;
};

// The new node continues at the time of the node of the state left.
class CBlendTreeFSMState::StateSynchronizeSignal : public Signal
{
public:
    explicit StateSynchronizeSignal(int source)
        : m_source(source)
    {
    }
    void DoSignal(CBlendTreeFSM* fsm) override;

private:
    int m_source;
};

// The new node at 1 - the normalised progress of the node of the state left.
class CBlendTreeFSMState::StateSynchronizeInvertedSignal : public Signal
{
public:
    explicit StateSynchronizeInvertedSignal(int source)
        : m_source(source)
    {
    }
    void DoSignal(CBlendTreeFSM* fsm) override;

private:
    int m_source;
};

class CBlendTreeFSMState::FreezeAnimationSignal : public GlobalSignal
{
public:
    void DoSignal(CBlendTreeFSM* fsm) override;
};

class CBlendTreeFSMState::RunAnimationSignal : public GlobalSignal
{
public:
    void DoSignal(CBlendTreeFSM* fsm) override;
};

// The current state's exit, then its entry.
class CBlendTreeFSMState::StateReInitSignal : public GlobalSignal
{
public:
    void DoSignal(CBlendTreeFSM* fsm) override;
};

// The current node from its start at the controller speed.
class CBlendTreeFSMState::StateRestartSignal : public GlobalSignal
{
public:
    void DoSignal(CBlendTreeFSM* fsm) override;
};

// Script events on entry and on exit.
class SignalState : public CBlendTreeFSMState::Handler
{
public:
    SignalState(const CScriptString& entry, const CScriptString& exit)
        : m_entry(entry)
        , m_exit(exit)
    {
    }
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

private:
    CScriptString m_entry;
    CScriptString m_exit;
};

class SignalStateInit : public CBlendTreeFSMState::Handler
{
public:
    explicit SignalStateInit(const CScriptString& entry)
        : m_entry(entry)
    {
    }
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

private:
    CScriptString m_entry;
};

class SignalStateExit : public CBlendTreeFSMState::Handler
{
public:
    explicit SignalStateExit(const CScriptString& exit)
        : m_exit(exit)
    {
    }
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

private:
    CScriptString m_exit;
};

// On entry the agent registered under the attachment name with the agent's
// movement behaviour plays the animation (a PLAY event on its controller).
class SynchronizeWithAttachmentHandler : public CBlendTreeFSMState::Handler
{
public:
    SynchronizeWithAttachmentHandler(const String& attachment, const String& animation)
        : m_attachment(attachment)
        , m_animation(animation)
    {
    }
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

private:
    String m_attachment;
    String m_animation;
};

// On entry arms a timer of duration seconds of game time: the deadline goes
// into the controller's private value and onto its timed-event heap. When an
// entry falls due and the private value still holds a deadline that has been
// reached, (LOOP_END, animation id) goes to the controller's active machines
// and custom handlers; an entry superseded by a later entry does nothing.
// Exit leaves the timer armed.
class BaseDurationHandler : public CBlendTreeFSMState::Handler, public CBlendTreeController::CGlobalEvent
{
public:
    BaseDurationHandler(int privateValue, int animationId, float duration)
        : m_privateValue(privateValue)
        , m_animationId(animationId)
        , m_duration(duration)
    {
    }
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void DoEvent(CBlendTreeController& controller) override;

private:
    int m_privateValue;
    int m_animationId;
    float m_duration; // seconds
};

// On entry the node of the state takes the progress of the node of state
// target, at most its own animation's duration; a node that is not a single
// animation with a control starts from 0.
class SynchronizationHandler : public CBlendTreeFSMState::Handler
{
public:
    explicit SynchronizationHandler(int target)
        : m_target(target)
    {
    }
    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    int GetTarget() const { return m_target; }

private:
    int m_target;
};
