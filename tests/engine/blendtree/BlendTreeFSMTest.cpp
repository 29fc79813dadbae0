// Blend-tree state machines: event keys, the transition table and who owns
// the signals, forced events, state switches and activation with their
// handlers and dependents, duration timers through the controller's heap,
// nested IK disabling, the nesting limit of animation-event signals, and
// the controller's dispatch and timed events.
#include "core/base/MurmurHash.h"
#include "engine/animation/AnimIK.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace BlendTreeFSMTest;
using BlendTreeController = BlendTreeFSM;

namespace
{
// Writes its name when it runs and counts its destruction, which lets a test check both the
// running order and that the controller deletes the events it was given. The log and counter are
// held by reference and must outlive the controller's queue.
class CLogTimedEvent : public CBlendTreeController::CTimedEvent
{
public:
    CLogTimedEvent(Log& log, std::string name, int& deletions)
        : m_log(log)
        , m_name(std::move(name))
        , m_deletions(deletions)
    {
    }
    ~CLogTimedEvent() override { ++m_deletions; }
    void DoEvent(CBlendTreeController&) override { m_log.push_back(m_name); }

private:
    Log& m_log;
    std::string m_name;
    int& m_deletions;
};

// Activates another machine from inside a dispatch, so the list of active machines grows while the
// controller is walking it.
class CActivatingSignal : public CBlendTreeFSMState::Signal
{
public:
    explicit CActivatingSignal(int id)
        : m_id(id)
    {
    }
    void DoSignal(CBlendTreeFSM* fsm) override { fsm->GetController()->ActivateFSM(m_id); }

private:
    int m_id;
};
} // namespace

TEST(BlendTreeEvent, KeysDifferInTypeIdAndNameAndNamesOrderByIdentity)
{
    using E = CBlendTreeEvent;
    const String walk("walk"), run("run");
    struct SCase
    {
        const char* what;
        E a, b;
        bool equal;
    };
    // The third pair shows that a name made of digits is not read as an id. The last two build
    // equal keys from separate values, so equality cannot rest on comparing the same object.
    const SCase cases[] = {
        {"play and stop of one name", E(E::PLAY, walk), E(E::STOP, walk), false},
        {"ids 3 and 4", E(E::ANIM_FINISHED, 3u), E(E::ANIM_FINISHED, 4u), false},
        {"an id and a name", E(E::TURN, 5u), E(E::TURN, String("5")), false},
        {"two names", E(E::PLAY, walk), E(E::PLAY, run), false},
        {"the same name", E(E::PLAY, walk), E(E::PLAY, String("walk")), true},
        {"the same id", E(E::LOOP_END, 7u), E(E::LOOP_END, 7u), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Unequal keys must be ordered one way or the other and equal keys neither way; a lookup
        // that relies on the order would otherwise mix up two events.
        EXPECT_EQ(c.a < c.b || c.b < c.a, !c.equal) << "a strict order";
    }
    // Type first, ids unsigned, a name (id NoId) behind every id of its type,
    // and names in the order of their interned texts' identity.
    EXPECT_LT(E(E::PLAY, 100u), E(E::STOP, 0u));
    // Read as a signed number 0xfffffffe would be -2 and sort before 1.
    EXPECT_LT(E(E::TURN, 1u), E(E::TURN, 0xfffffffeu));
    EXPECT_LT(E(E::TURN, 0xfffffffeu), E(E::TURN, String("BlendedTurn")));
    // Which of the two interned texts comes first is not fixed, so the expected result is taken
    // from comparing the strings themselves instead of from the alphabet.
    EXPECT_EQ(E(E::PLAY, walk) < E(E::PLAY, run), walk < run);
    EXPECT_EQ(E(E::PLAY, run) < E(E::PLAY, walk), run < walk);
    // The default event matches the empty one that stands for "nothing waiting" in a machine's
    // forced event.
    EXPECT_EQ(E().m_type, E::NONE);
    EXPECT_EQ(E().m_id, E::NoId);
}

TEST_F(BlendTreeFSM, EachTransitionOfAStateIsFoundAndTheFirstOnAnEventWins)
{
    using E = CBlendTreeEvent;
    // Types, ids and names are mixed and deliberately unsorted, with "a" and "b" used under
    // several types. The position in the array becomes the transition's target, so a lookup that
    // lands on the wrong entry returns a wrong number.
    const E events[] = {E(E::PLAY, String("b")),   E(E::ANIM_FINISHED, 4u),           E(E::STOP, String("b")),
                        E(E::PLAY, String("a")),   E(E::ANIM_FINISHED, 3u),           E(E::TURN, 0u),
                        E(E::CUSTOM, String("c")), E(E::TURN, String("BlendedTurn")), E(E::SET_ANIMSET, String("a"))};
    CBlendTreeFSMState state(0, String("S"), nullptr, nullptr);
    for (int i = 0; i < int(std::size(events)); ++i)
        EXPECT_TRUE(state.AddTransition(i, events[i], 0.25f, nullptr));
    for (int i = 0; i < int(std::size(events)); ++i)
    {
        // std::as_const makes the lookup go through a const state, as a reader of the definition
        // would do it.
        const CBlendTreeFSMState::CTransition* found = std::as_const(state).FindTransition(events[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->m_target, i);
    }
    // Near misses: ANIM_FINISHED exists for ids 3 and 4 but not 5, and "a" exists for PLAY and
    // SET_ANIMSET while STOP has just "b". A search must not settle for the nearest entry.
    EXPECT_EQ(state.FindTransition(E(E::ANIM_FINISHED, 5u)), nullptr);
    EXPECT_EQ(state.FindTransition(E(E::STOP, String("a"))), nullptr);

    // The state keeps the first and leaves the second signal with the caller.
    CLogSignal second(m_log, "second");
    // The signal lives on the stack, so a state that deleted or kept it after refusing the
    // transition would corrupt memory. The duplicate also leaves the first transition's target and
    // null signal as they were.
    EXPECT_FALSE(state.AddTransition(7, events[0], 0.5f, &second));
    EXPECT_EQ(state.FindTransition(events[0])->m_target, 0);
    EXPECT_EQ(state.FindTransition(events[0])->m_signal, nullptr);

    // The definition takes every signal: one it cannot place is deleted
    // (a shared one is left alone), the placed ones when it goes.
    SMachine& machine = AddMachine("M", {"A", "B"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    EXPECT_TRUE(definition.AddTransition(0, 1, Play("go"), 0.2f, new CLogSignal(m_log, "first", &m_deleted)));
    // The return value tells that nothing was added, but the signal is gone all the same: a caller
    // must not use or delete it after this call. The counter goes from 0 to 1.
    EXPECT_FALSE(definition.AddTransition(0, 0, Play("go"), 0.2f, new CLogSignal(m_log, "again", &m_deleted)));
    EXPECT_EQ(m_deleted, 1);
    // The shared signal is a static object used by other transitions, so a refusal must not delete
    // it, and the counter stays at 1.
    EXPECT_FALSE(definition.AddTransition(0, 0, Play("go"), 0.2f, &CBlendTreeFSMState::s_cStateRestartSignal));
    // There is no state 5; the signal is deleted just as for a duplicate event.
    EXPECT_FALSE(definition.AddTransition(5, 0, Play("go"), 0.2f, new CLogSignal(m_log, "nowhere", &m_deleted)));
    EXPECT_EQ(m_deleted, 2);
    EXPECT_TRUE(definition.HasTransition(0, Play("go")));
    EXPECT_FALSE(definition.HasTransition(1, Play("go")));
    EXPECT_EQ(definition.GetState(0).FindTransition(Play("go"))->m_target, 1);

    // Handlers combined on a state are deleted with it, shared ones kept.
    CBlendTreeFSMState& b = definition.AccessState(1);
    // The first handler is installed as it is, and null is returned. The second makes the state
    // wrap both in a MultiHandler, which becomes its handler and is returned.
    EXPECT_EQ(b.CombineHandler(new CLogHandler(m_log, "one", &m_deleted)), nullptr);
    CBlendTreeFSMState::MultiHandler* both = b.CombineHandler(new CLogHandler(m_log, "two", &m_deleted));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(b.GetHandler(), both);
    // A shared handler can join the same group. It must survive the group's deletion, which the
    // final count below relies on together with the shared freeze signal inside the MultiSignal.
    EXPECT_NE(b.CombineHandler(&CBlendTreeFSMState::s_cBlendNodeHandler), nullptr);
    EXPECT_TRUE(definition.AddTransition(
        1, 0, Play("back"), 0.2f,
        CBlendTreeFSMState::MultiSignal::CombineSignals(new CLogSignal(m_log, "s1", &m_deleted),
                                                        &CBlendTreeFSMState::s_cFreezeAnimationSignal)));
    machine.m_fsm->SelectState(1, 0.0f);
    // Combined handlers run in the order they were added. The shared one adds nothing to the log.
    EXPECT_EQ(m_log, (Log{"init one", "init two"}));
    DropTree();
    // The 2 are the refused signals from above. The shared handler and the shared signal do not
    // appear in the count.
    EXPECT_EQ(m_deleted, 2 + 4) << "then first, one, two and s1";
}

TEST_F(BlendTreeFSM, AForcedEventWaitsForTheNextTransitionAndOnlyTheNewestWaits)
{
    // A -go-> B -set x-> C; A -other-> D, where nothing takes x.
    SMachine& machine = AddMachine("M", {"A", "B", "C", "D"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    definition.AddTransition(0, 1, Play("go"), 0.0f, new CLogSignal(m_log, "go"));
    definition.AddTransition(0, 3, Play("other"), 0.0f, nullptr);
    definition.AddTransition(1, 2, AnimSet("x"), 0.0f, new CLogSignal(m_log, "x"));
    CBlendTreeFSM& fsm = *machine.m_fsm;
    // Brings the machine back to A with nothing waiting. Storing a default event, whose type is
    // NONE, clears the slot; without it a leftover event could fire on the next case's first
    // transition. The log is cleared last, so anything these steps write is dropped.
    auto restart = [&]
    {
        fsm.SelectState(0, 0.0f);
        fsm.StoreForcedEvent(CBlendTreeEvent());
        m_log.clear();
    };

    // Taken after the next ordinary transition, both signals in order.
    EXPECT_FALSE(fsm.OnEvent(AnimSet("x"), true));
    EXPECT_EQ(fsm.GetForcedEvent(), AnimSet("x"));
    EXPECT_EQ(fsm.GetCurrentState(), 0);
    // "go" enters B and runs its signal there, then the waiting "x" is tried against B and leads
    // on to C. One call thus makes two switches, and the slot is empty afterwards.
    EXPECT_TRUE(fsm.OnEvent(Play("go"), false));
    EXPECT_EQ(fsm.GetCurrentState(), 2);
    EXPECT_EQ(m_log, (Log{"signal go in 1", "signal x in 2"}));
    EXPECT_EQ(fsm.GetForcedEvent().m_type, CBlendTreeEvent::NONE);

    // A state that cannot take it either: it keeps waiting.
    restart();
    EXPECT_FALSE(fsm.OnEvent(AnimSet("x"), true));
    // D has no transition on "x", so the retry fails. The event stays in the slot for a later
    // state.
    EXPECT_TRUE(fsm.OnEvent(Play("other"), false));
    EXPECT_EQ(fsm.GetCurrentState(), 3);
    EXPECT_EQ(fsm.GetForcedEvent(), AnimSet("x"));

    // Of two forced events only the second waits.
    restart();
    // There is one slot and no queue: "y" is stored first and then replaced by "x".
    EXPECT_FALSE(fsm.OnEvent(AnimSet("y"), true));
    EXPECT_FALSE(fsm.OnEvent(AnimSet("x"), true));
    EXPECT_EQ(fsm.GetForcedEvent(), AnimSet("x"));
    EXPECT_FALSE(fsm.OnEvent(AnimSet("y"), false)) << "not forced: not remembered";
    EXPECT_EQ(fsm.GetForcedEvent(), AnimSet("x"));

    // A forced event that fires discards the waiting one.
    restart();
    EXPECT_FALSE(fsm.OnEvent(AnimSet("x"), true));
    // B would accept "x", so ending in state 1 and not 2 shows that the waiting event was dropped
    // before it could be tried.
    EXPECT_TRUE(fsm.OnEvent(Play("go"), true));
    EXPECT_EQ(fsm.GetCurrentState(), 1);
    EXPECT_EQ(fsm.GetForcedEvent().m_type, CBlendTreeEvent::NONE);
    EXPECT_EQ(m_log, (Log{"signal go in 1"}));
}

TEST_F(BlendTreeFSM, SelectingTheCurrentStateDoesNothingWhileASelfTransitionRunsItsSignal)
{
    SMachine& machine = AddMachine("M", {"A", "B"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    definition.AccessState(0).CombineHandler(new CLogHandler(m_log, "A"));
    definition.AccessState(1).CombineHandler(new CLogHandler(m_log, "B"));
    definition.AddTransition(1, 1, Play("again"), 0.0f, new CLogSignal(m_log, "again"));
    CBlendTreeFSM& fsm = *machine.m_fsm;

    // Half of a 0.5 s blend leaves the weight strictly between 0 and 1, where both a restart and a
    // jump to the end would be visible.
    fsm.SelectState(1, 0.5f);
    machine.m_select->Tick(0.25f);
    // Copied by value: a reference would follow the live entry, and the comparisons below would
    // hold whatever happened.
    const CAnimNodeSelect::SEntry before = machine.m_select->GetEntry(1);
    EXPECT_GT(before.m_currentWeight, 0.0f);
    EXPECT_LT(before.m_currentWeight, 1.0f);
    m_log.clear();

    // With a blend time of 0 this call would push the weight straight to 1 if it were not ignored.
    fsm.SelectState(1, 0.0f);
    EXPECT_TRUE(fsm.OnEvent(Play("again"), false));
    // The self-transition runs its signal but neither "exit B" nor "init B", unlike one that
    // carries the re-init signal.
    EXPECT_EQ(m_log, (Log{"signal again in 1"}));
    const CAnimNodeSelect::SEntry after = machine.m_select->GetEntry(1);
    EXPECT_EQ(after.m_currentWeight, before.m_currentWeight);
    EXPECT_EQ(after.m_blendProgress, before.m_blendProgress);
    EXPECT_EQ(after.m_blendRate, before.m_blendRate);

    // An index outside the states: exit, every child fading out, no state.
    fsm.SelectState(2, 0.0f);
    EXPECT_EQ(m_log.back(), "exit B");
    EXPECT_EQ(fsm.GetCurrentState(), -1);
    EXPECT_EQ(machine.Weight(0) + machine.Weight(1), 0.0f);
    EXPECT_FALSE(fsm.OnEvent(Play("again"), false));
}

TEST_F(BlendTreeFSM, ActivationEntersTheStartingStateOrReentersTheLastOneWithItsDependents)
{
    // This machine is to be active just while M stands in state 1. Its log entries show where its
    // switching falls among M's own handlers.
    SMachine& dependent = AddMachine("Dependent", {"D"});
    dependent.m_definition->AccessState(0).CombineHandler(new CLogHandler(m_log, "D"));
    SMachine& machine = AddMachine("M", {"A", "B"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    definition.AccessState(0).CombineHandler(new CLogHandler(m_log, "A"));
    definition.AccessState(1).CombineHandler(new CLogHandler(m_log, "B"));
    definition.AddDependency(dependent.m_id, 1);
    CBlendTreeFSM& fsm = *machine.m_fsm;

    struct SCase
    {
        int starting;
        Log reactivation;
    };
    // The dependent enters before the state it belongs to. When the machine starts in state 0
    // instead, "init D" is missing, because the dependency is tied to state 1.
    const SCase cases[] = {
        {-1, {"init D", "init B"}}, // the last state, entered again
        {0, {"init A"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.starting);
        definition.SetStartingState(c.starting);
        m_controller->ActivateFSM(machine.m_id);
        EXPECT_TRUE(fsm.IsActive());
        fsm.SelectState(1, 0.0f);
        EXPECT_TRUE(dependent.m_fsm->IsActive());
        m_log.clear();
        m_controller->DeactivateFSM(machine.m_id);
        // The reverse of the entry order: the state exits first and its dependent after it.
        EXPECT_EQ(m_log, (Log{"exit B", "exit D"}));
        EXPECT_EQ(fsm.GetCurrentState(), 1) << "kept while inactive";
        EXPECT_FALSE(dependent.m_fsm->IsActive());

        m_log.clear();
        m_controller->ActivateFSM(machine.m_id);
        EXPECT_EQ(m_log, c.reactivation);
        // A starting state of -1 means "where it was", which is state 1 here because of the
        // SelectState above.
        const int entered = c.starting < 0 ? 1 : c.starting;
        EXPECT_EQ(fsm.GetCurrentState(), entered);
        // The rate is the inverse of the blend time, 1 / 0.1 = 10, compared with a tolerance
        // because 0.1 has no exact binary value.
        EXPECT_FLOAT_EQ(machine.m_select->GetEntry(unsigned(entered)).m_blendRate, 10.0f) << "over 0.1 s";
        // Leaves M and its dependent inactive, so the next case activates from the same condition
        // with another starting state.
        m_controller->DeactivateFSM(machine.m_id);
    }
}

TEST_F(BlendTreeFSM, ADurationEndsItsStateFromTheLatestEntryAndALeftStatesTimerStillFires)
{
    SMachine& machine = AddMachine("M", {"Loop", "Done"});
    // The slot in which the handler keeps the due time of the latest entry, read back from the
    // controller below.
    const int deadline = m_tree->DefinePrivateValue(0.0f);
    const int handler = AddLogEventsHandler("handler");
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    // Entering Loop stores the current time plus 1 s in the slot and queues a timer, which raises
    // LOOP_END with id 7. The transition added next answers to that same id.
    definition.AccessState(0).CombineHandler(new BaseDurationHandler(deadline, 7, 1.0f));
    definition.AddTransition(0, 1, CBlendTreeEvent(CBlendTreeEvent::LOOP_END, 7u), 0.0f, nullptr);
    m_controller->ActivateEventHandler(handler);
    CBlendTreeFSM& fsm = *machine.m_fsm;
    // The log handler writes its name, the event's type and the event's id, so this is LOOP_END as
    // type 6 with id 7.
    const std::string loopEnd = "handler 6 7";

    m_controller->ActivateFSM(machine.m_id); // enters Loop at 0: due at 1
    m_clock.m_time = 0.5f;
    fsm.SelectState(1, 0.0f);
    fsm.SelectState(0, 0.0f); // due at 1.5
    // Re-entered at 0.5, so the deadline is 0.5 + 1 = 1.5 and replaces the 1.0 of the first entry.
    EXPECT_FLOAT_EQ(m_controller->GetPrivateValue(deadline), 1.5f);
    // The timer of the first entry is due now, but the deadline has moved to 1.5. No LOOP_END goes
    // out, neither to the machine nor to the handler.
    m_clock.m_time = 1.0f;
    m_controller->Update();
    EXPECT_EQ(fsm.GetCurrentState(), 0);
    EXPECT_TRUE(m_log.empty());
    m_clock.m_time = 1.5f;
    m_controller->Update();
    EXPECT_EQ(fsm.GetCurrentState(), 1);
    EXPECT_EQ(m_log, (Log{loopEnd}));

    // Entered and left again: its end still goes out, and changes nothing.
    m_clock.m_time = 2.0f;
    // Due at 2 + 1 = 3. Leaving the state does not withdraw the timer, and no later entry moves
    // the deadline, so the event is sent at 3. Done has no transition on it.
    fsm.SelectState(0, 0.0f);
    fsm.SelectState(1, 0.0f);
    m_clock.m_time = 3.0f;
    m_controller->Update();
    EXPECT_EQ(fsm.GetCurrentState(), 1);
    EXPECT_EQ(m_log, (Log{loopEnd, loopEnd}));
    // Timers are used up even when they had nothing to end: the outdated one from time 0 is gone
    // too.
    EXPECT_TRUE(m_controller->GetTimedEvents().Empty());
}

TEST_F(BlendTreeFSM, TwoIKDisablingStatesKeepIKOffUntilBothAreLeft)
{
    m_skeleton->IKSetFilterParams(1.0f, 1.0f);
    SMachine& first = AddMachine("First", {"Free", "NoIK"});
    SMachine& second = AddMachine("Second", {"Free", "NoIK"});
    Start();
    // Both machines use the same shared handler object, so the nesting has to be counted in the
    // skeleton they share and not in the handler.
    for (SMachine* machine : {&first, &second})
        machine->m_definition->AccessState(1).CombineHandler(&CBlendTreeFSMState::s_cDisableIKDefaultStateHandler);

    first.m_fsm->SelectState(1, 0.0f);
    second.m_fsm->SelectState(1, 0.0f);
    // A count and not a flag. Starting from -1 with steps of one, leaving the first state gives 0,
    // which is still off, and leaving the second gives 1, which is on again. With a flag the first
    // exit would already switch IK back on.
    EXPECT_EQ(m_skeleton->GetIKState()->m_enableCount, -1);
    first.m_fsm->SelectState(0, 0.0f);
    EXPECT_FALSE(m_skeleton->IsIKEnable());
    second.m_fsm->SelectState(0, 0.0f);
    EXPECT_TRUE(m_skeleton->IsIKEnable());
    EXPECT_EQ(m_skeleton->GetIKState()->m_blendFactor, 1.0f);
}

TEST_F(BlendTreeFSM, SignalsRaisingEachOthersEventsStopAtTheNestingLimit)
{
    using Signal = CBlendTreeFSMState::AnimationEventSignal;
    SMachine& machine = AddMachine("M", {"A", "B"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    // The two transitions feed each other: "x" enters B and raises "y", which enters A and raises
    // "x". Without a limit this would recurse until the stack ran out.
    definition.AddTransition(0, 1, Custom("x"), 0.0f, new Signal(Custom("y")));
    definition.AddTransition(1, 0, Custom("y"), 0.0f, new Signal(Custom("x")));
    definition.AccessState(1).CombineHandler(new CLogHandler(m_log, "B"));
    m_controller->ActivateFSM(machine.m_id);

    CWarningLog warnings;
    // The outer event makes one switch and the nested ones MaxDepth more, alternating B, A, B and
    // so on. If the depth were 4, there would be 5 switches, B entered (1 + 4 + 1) / 2 = 3 times,
    // and the machine left in state 5 % 2 = 1.
    EXPECT_TRUE(m_controller->OnEvent(Custom("x")));
    // The first switch, then one for each nested dispatch.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "init B"), (1 + Signal::MaxDepth + 1) / 2);
    EXPECT_EQ(machine.m_fsm->GetCurrentState(), (1 + Signal::MaxDepth) % 2);
    // Reaching the limit is reported once, not at every level on the way back out.
    ASSERT_EQ(warnings.m_lines.size(), 1u);

    // The limit counts nesting only: a second dispatch goes as deep.
    m_log.clear();
    // Depending on whether the number of switches is even or odd the machine may stand in B, where
    // "x" has no transition. If this writes "exit B" to the log it does no harm, since the check
    // counts "init B" alone.
    machine.m_fsm->SelectState(0, 0.0f);
    EXPECT_TRUE(m_controller->OnEvent(Custom("x")));
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "init B"), (1 + Signal::MaxDepth + 1) / 2);
}

TEST_F(BlendTreeController, OffersEventsToActiveMachinesFromTheNewestThenToHandlers)
{
    SMachine& first = AddMachine("First", {"S"});
    SMachine& second = AddMachine("Second", {"S"});
    SMachine& late = AddMachine("Late", {"S"});
    const int handler = AddLogEventsHandler("handler");
    Start();
    // Logs first and then activates Late in the middle of the dispatch. Late has a transition on
    // the same event, so it would show up in the log if the walk reached it.
    first.m_definition->AddTransition(0, 0, Play("e"), 0.0f,
                                      CBlendTreeFSMState::MultiSignal::CombineSignals(
                                          new CLogSignal(m_log, "first"), new CActivatingSignal(late.m_id)));
    second.m_definition->AddTransition(0, 0, Play("e"), 0.0f, new CLogSignal(m_log, "second"));
    late.m_definition->AddTransition(0, 0, Play("e"), 0.0f, new CLogSignal(m_log, "late"));
    // Handler ids start with the top bit set, which keeps them apart from machine ids counted up
    // from 0 although both go through the same activation calls. As an int the value is negative.
    EXPECT_EQ(handler, int(0x80000000u));
    m_controller->ActivateFSM(first.m_id);
    m_controller->ActivateFSM(second.m_id);
    m_controller->ActivateEventHandler(handler);
    // PLAY is type 1, and an event with a name carries NoId as its id.
    const std::string handlerPlay = "handler 1 " + std::to_string(CBlendTreeEvent::NoId);

    // The machine activated during the walk misses the event.
    EXPECT_TRUE(m_controller->OnEvent(Play("e")));
    // Second was activated after First and is asked before it. A machine that takes the event does
    // not stop the walk: the other machine and the handler still receive it.
    EXPECT_EQ(m_log, (Log{"signal second in 0", "signal first in 0", handlerPlay}));
    EXPECT_TRUE(late.m_fsm->IsActive());

    m_log.clear();
    // A machine's id is accepted here as well, and First no longer appears in the log below. Late,
    // activated last, is now asked before Second.
    m_controller->DeactivateEventHandler(first.m_id);
    m_controller->DeactivateEventHandler(handler);
    EXPECT_TRUE(m_controller->PlayAnimation(String("e")));
    EXPECT_EQ(m_log, (Log{"signal late in 0", "signal second in 0"}));
    m_log.clear();
    // With no taker the result is false, which is how a caller learns that the event had no
    // effect.
    EXPECT_FALSE(m_controller->OnEvent(Play("nothing")));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(BlendTreeController, TimedEventsRunOnceTheGameClockReachesThemEarliestFirst)
{
    // A global event is not owned by the controller. This one lives on the stack and is queued
    // twice, so deleting it after a run would be fatal.
    struct SGlobal : CBlendTreeController::CGlobalEvent
    {
        explicit SGlobal(Log& log)
            : m_log(log)
        {
        }
        void DoEvent(CBlendTreeController&) override { m_log.push_back("global"); }
        Log& m_log;
    } global(m_log);
    Start();
    m_clock.m_time = 1.0f;
    // Queued out of order at time 1. The name is the delay in tenths, so 0.3 becomes "3", due at
    // 1.3. With the global event the due times are 1.1, 1.2, 1.25, 1.3 and 1.5.
    for (float delay : {0.3f, 0.1f, 0.5f, 0.2f})
        m_controller->AddTimedEvent(delay, new CLogTimedEvent(m_log, std::to_string(int(delay * 10.0f)), m_deleted));
    m_controller->AddTimedEvent(0.25f, &global);

    // Past 1.1 but short of 1.2, so exactly one event is due.
    m_clock.m_time = 1.15f;
    m_controller->Update();
    EXPECT_EQ(m_log, (Log{"1"}));
    // One update runs everything that has come due, here 1.2, 1.25 and 1.3, ordered by due time
    // and not by when it was queued.
    m_clock.m_time = 1.4f;
    m_controller->Update();
    EXPECT_EQ(m_log, (Log{"1", "2", "global", "3"}));
    // "1", "2" and "3" are deleted after running. The global event ran as well but is not deleted,
    // and "5", due at 1.5, is the one still queued.
    EXPECT_EQ(m_deleted, 3);
    EXPECT_EQ(m_controller->GetTimedEvents().Count(), 1u);
    // No delay means due at the current time, 1.4. The event waits in the queue until the next
    // update and does not run inside this call.
    m_controller->AddTimedEvent(0.0f, &global);
    m_controller->Update();
    EXPECT_EQ(m_log.back(), "global");
}

// Equal due times run in the heap's order, not the order they were added.
TEST_F(BlendTreeController, TimedEventsDueTogetherRunInTheHeapsOrder)
{
    struct SCase
    {
        std::vector<float> delays; // added as "a", "b", ...
        Log order;
    };
    // The first order fits a binary heap in which a new entry climbs past equal parents: adding a
    // to d leaves d, c, b, a. Taking d moves the last entry, a, to the top, where it stays because
    // no child is earlier; then b and c follow the same way. In the second case a is due later and
    // comes last.
    const SCase cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, {"d", "a", "b", "c"}},
        {{0.6f, 0.5f, 0.5f}, {"c", "b", "a"}},
    };
    Start();
    for (const SCase& c : cases)
    {
        m_log.clear();
        // Set back for every case. The queue is empty at this point, and the delays count from 2,
        // so the latest event is due at 2.6, before the update at 3.
        m_clock.m_time = 2.0f;
        for (size_t i = 0; i < c.delays.size(); ++i)
            m_controller->AddTimedEvent(c.delays[i],
                                        new CLogTimedEvent(m_log, std::string(1, char('a' + i)), m_deleted));
        m_clock.m_time = 3.0f;
        m_controller->Update();
        EXPECT_EQ(m_log, c.order);
    }
}

TEST_F(BlendTreeFSM, AStateNameMixesTheStandardHashIntoItsNodesIdentity)
{
    SMachine& machine = AddMachine("M", {"Walk", "Run"});
    const String names[] = {String("Walk"), String("Run")};
    for (int state = 0; state < 2; ++state)
    {
        // XOR with the probe's own tag undoes the mixing and leaves what the state's name
        // contributed.
        const uint32_t mixed = machine.m_definition->GetChildNode(state)->m_serializeId ^ CProbeDefinition::Tag;
        const String& name = names[state];
        // The low 24 bits of the hash sit in the upper 24 bits of the contribution: a hash of
        // 0xAABBCCDD would give 0xBBCCDD here. The lowest byte of the contribution is shifted out
        // and not checked. Changing the hash, its seed or the shift would change the ids of
        // existing nodes.
        EXPECT_EQ(mixed >> 8, MurmurHash2(name.c_str(), uint32_t(name.Length()), 0xf32d15bdu) & 0xffffffu);
    }
    EXPECT_NE(machine.m_definition->GetChildNode(0)->m_serializeId,
              machine.m_definition->GetChildNode(1)->m_serializeId);
    // A state's id is its position in the order of adding, -1 stands for an unknown name, and the
    // next free id equals the number of states.
    EXPECT_EQ(machine.m_definition->GetStateId(String("Run")), 1);
    EXPECT_EQ(machine.m_definition->GetStateId(String("Swim")), -1);
    EXPECT_EQ(machine.m_definition->NextStateId(), 2);
    EXPECT_EQ(machine.m_selectDefinition->GetChildren().Count(), 2u);
}

TEST_F(BlendTreeFSM, ATransitionalStatePlaysItsAnimationOnceOnTheWayToItsTarget)
{
    SMachine& machine = AddMachine("M", {"Idle", "Walk"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    auto* jump = new CAnimNodeAnimationDefinition(String("missing\\jump"), m_skeleton.get(), false);
    // The end of this animation is announced as ANIM_FINISHED with the node's id, so 5 is the id
    // that leads out of the Jump state below.
    jump->m_nodeId = 5;
    auto* hop = new CAnimNodeAnimationDefinition(String("missing\\hop"), m_skeleton.get(), false);
    EXPECT_EQ(definition.AddTransitionalState(String("Jump"), jump, 0, 1, Play("jump"), 0.2f,
                                              new CLogHandler(m_log, "J", &m_deleted),
                                              new CLogSignal(m_log, "jump", &m_deleted)),
              2);
    // State 0 already has a transition on this event, so the way in is refused and its signal
    // deleted. The state itself is still added and gets index 3. Without a handler of its own it
    // falls back to the shared one-shot handler.
    EXPECT_EQ(definition.AddTransitionalState(String("Hop"), hop, 0, 1, Play("jump"), 0.2f, nullptr,
                                              new CLogSignal(m_log, "hop", &m_deleted)),
              3);
    EXPECT_EQ(m_deleted, 1) << "the second signal on one event";
    EXPECT_EQ(definition.GetState(3).GetHandler(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
    // The machine was started with two states, so the states added since have no nodes in it. One
    // probe is added for each, in the order of the state indices, so that child 2 belongs to Jump
    // and child 3 to Hop.
    for (int added = 0; added < 2; ++added)
    {
        machine.m_leaves.push_back(new CProbeNode(m_skeleton.get()));
        machine.m_select->AddChild(machine.m_leaves.back());
    }
    m_controller->OverwriteSpeed(1.5f);
    CBlendTreeFSM& fsm = *machine.m_fsm;
    // A position other than 0, to show that entering the state rewinds its animation.
    machine.Leaf(2).m_progress = 0.8f;

    EXPECT_TRUE(fsm.OnEvent(Play("jump"), false));
    EXPECT_EQ(fsm.GetCurrentState(), 2);
    // The handler passed in joins the one-shot behaviour and does not replace it: J is logged, and
    // the node is also rewound and started at the controller's speed.
    EXPECT_EQ(m_log, (Log{"init J", "signal jump in 2"}));
    EXPECT_EQ(machine.Leaf(2).m_progress, 0.0f);
    EXPECT_EQ(machine.Leaf(2).m_speed, 1.5f);
    // The way out was created by AddTransitionalState itself; the test adds no transition from
    // state 2.
    EXPECT_TRUE(fsm.OnEvent(CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, 5u), false));
    EXPECT_EQ(fsm.GetCurrentState(), 1);
    EXPECT_EQ(m_log.back(), "exit J");
    EXPECT_EQ(machine.Leaf(2).m_speed, 0.0f);
    // The 0.2 s blend given for the way in applies to the way out as well: 1 / 0.2 = 5.
    EXPECT_FLOAT_EQ(machine.m_select->GetEntry(1).m_blendRate, 5.0f);
}
