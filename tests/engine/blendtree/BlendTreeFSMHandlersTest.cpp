// What the shared and per-state handlers and the transition signals do: the
// node of a state started, stopped, restarted or synchronised at the
// controller's speed, random children that never repeat, the entry and exit
// re-run, script events with their names for the controller's agent, and an
// attachment's controller playing along.
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/world/World.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace BlendTreeFSMTest;
using BlendTreeFSMHandlers = BlendTreeFSM;

namespace
{
using StateHandler = CBlendTreeFSMState::Handler;
using StateSignal = CBlendTreeFSMState::Signal;
// Differs from the 0.3 a target node is preset to and from the 0 of a stopped one, so a speed
// check tells started, untouched and stopped apart.
constexpr float Speed = 2.0f;
} // namespace

TEST_F(BlendTreeFSMHandlers, SharedHandlersStartTheirNodeAtTheControllersSpeedAndStopItOnExit)
{
    // The node stands at 0.7 before entry, so a handler that rewinds shows 0 afterwards and one
    // that resumes shows 0.7.
    struct SCase
    {
        const char* what;
        StateHandler* handler;
        float progress; // after entry, from 0.7
    };
    const SCase cases[] = {
        {"one-shot", &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler, 0.0f},
        {"blend node", &CBlendTreeFSMState::s_cBlendNodeHandler, 0.7f},
        {"blend node with reset", &CBlendTreeFSMState::s_cBlendNodeResetHandler, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.handler->IsGlobalInstance());
        // CombineHandler adds to what the state already has. Without a fresh tree the second case
        // would run the first case's handler as well, and its rewind would hide that the plain
        // blend node handler keeps the progress.
        NewTree();
        SMachine& machine = AddMachine("M", {"Idle", "S"});
        Start();
        // Set before the state is entered, because the handler hands the controller's speed to the
        // node at entry.
        m_controller->OverwriteSpeed(Speed);
        machine.m_definition->AccessState(1).CombineHandler(c.handler);
        CProbeNode& node = machine.Leaf(1);
        node.m_progress = 0.7f;
        machine.m_fsm->SelectState(1, 0.0f);
        EXPECT_EQ(node.m_progress, c.progress);
        EXPECT_EQ(node.m_speed, Speed);
        machine.m_fsm->SelectState(0, 0.0f);
        EXPECT_EQ(node.m_speed, 0.0f);
        // State 0 is the current one again but has no handler, so nothing starts its node.
        EXPECT_EQ(machine.Leaf(0).m_speed, 0.0f) << "only the node of the state";
    }
}

TEST_F(BlendTreeFSMHandlers, SignalsActOnTheTargetsNodeAfterTheSwitch)
{
    struct SCase
    {
        const char* what;
        // Freshly allocated signals go with the definition of their own case, so an entry can
        // serve one transition only. The shared static ones are not deleted and could be used
        // again.
        StateSignal* signal;               // taken by the definition
        float progress, normalized, speed; // of the target's node, from 0.5, 0.5, 0.3
    };
    // The 0 given to the synchronising signals is the source state, whose leaf stands at progress
    // 1.25 and normalized 0.25. The plain one copies the progress, 1.25. The inverted one mirrors
    // the normalized position, 1 - 0.25 = 0.75, and leaves the progress at 0.5. Neither touches
    // the speed, which is why the combined case needs the run signal to get from 0.3 to 2.
    const SCase cases[] = {
        {"freeze", &CBlendTreeFSMState::s_cFreezeAnimationSignal, 0.5f, 0.5f, 0.0f},
        {"run", &CBlendTreeFSMState::s_cRunAnimationSignal, 0.5f, 0.5f, Speed},
        {"restart", &CBlendTreeFSMState::s_cStateRestartSignal, 0.0f, 0.5f, Speed},
        {"synchronise", new CBlendTreeFSMState::StateSynchronizeSignal(0), 1.25f, 0.5f, 0.3f},
        {"synchronise inverted", new CBlendTreeFSMState::StateSynchronizeInvertedSignal(0), 0.5f, 0.75f, 0.3f},
        {"both",
         CBlendTreeFSMState::MultiSignal::CombineSignals(new CBlendTreeFSMState::StateSynchronizeSignal(0),
                                                         &CBlendTreeFSMState::s_cRunAnimationSignal),
         1.25f, 0.5f, Speed},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewTree();
        SMachine& machine = AddMachine("M", {"From", "To"});
        Start();
        m_controller->OverwriteSpeed(Speed);
        machine.m_definition->AddTransition(0, 1, Play("go"), 0.0f, c.signal);
        // Source and target values all differ from what a signal should produce by accident: a
        // copy taken from the wrong node would leave the target at 0.5.
        machine.Leaf(0).m_progress = 1.25f;
        machine.Leaf(0).m_normalized = 0.25f;
        CProbeNode& target = machine.Leaf(1);
        target.m_progress = 0.5f;
        target.m_normalized = 0.5f;
        target.m_speed = 0.3f;
        EXPECT_TRUE(machine.m_fsm->OnEvent(Play("go"), false));
        EXPECT_EQ(target.m_progress, c.progress);
        EXPECT_EQ(target.m_normalized, c.normalized);
        EXPECT_EQ(target.m_speed, c.speed);
    }
}

TEST_F(BlendTreeFSMHandlers, ReInitRunsTheCurrentStatesExitThenEntryWithoutASwitch)
{
    SMachine& machine = AddMachine("M", {"Idle", "S"});
    Start();
    machine.m_definition->AccessState(1).CombineHandler(new CLogHandler(m_log, "S"));
    machine.m_definition->AddTransition(1, 1, Play("again"), 0.0f, &CBlendTreeFSMState::s_cStateReInitSignal);
    // State 0 has no handler, so the re-run finds nothing to exit or enter. It must still count as
    // a taken transition and add nothing to the log.
    machine.m_definition->AddTransition(0, 0, Play("again"), 0.0f, &CBlendTreeFSMState::s_cStateReInitSignal);
    EXPECT_TRUE(machine.m_fsm->OnEvent(Play("again"), false)) << "a state without handler";
    machine.m_fsm->SelectState(1, 0.5f);
    EXPECT_TRUE(machine.m_fsm->OnEvent(Play("again"), false));
    // The first "init S" comes from SelectState, the exit and second init from the event.
    EXPECT_EQ(m_log, (Log{"init S", "exit S", "init S"}));
    EXPECT_EQ(machine.Target(1), 1.0f);
    // The blend over 0.5 s runs at 1 / 0.5 = 2. The transition's own blend time is 0, so a real
    // switch would have replaced this rate.
    EXPECT_EQ(machine.m_select->GetEntry(1).m_blendRate, 2.0f) << "the blend goes on";
}

TEST_F(BlendTreeFSMHandlers, ARandomNodeNeverShowsTheSameChildTwiceInARow)
{
    SMachine& machine = AddMachine("M", {"Idle", "Random"});
    Start();
    machine.m_definition->AccessState(1).CombineHandler(&CBlendTreeFSMState::s_cRandomAnimationsDefaultStateHandler);
    auto* random = new CAnimNodeSelect(m_skeleton.get());
    CProbeNode* children[] = {new CProbeNode(m_skeleton.get()), new CProbeNode(m_skeleton.get()),
                              new CProbeNode(m_skeleton.get())};
    for (CProbeNode* child : children)
        random->AddChild(child);
    // The random node takes the place of the state's probe leaf, so the handler finds a select
    // node when state 1 is entered.
    machine.m_select->AccessEntries()[1].m_child = random;
    m_controller->OverwriteSpeed(Speed);

    // The choice is random, so one round could pass by luck; eight make a repeat of child 1 likely
    // to show.
    for (int round = 0; round < 8; ++round)
    {
        // Child 1 becomes the one shown last, which leaves 0 and 2 as the allowed results. Its
        // speed is cleared too, so that a handler starting it by mistake is noticed below.
        random->Switch(1, 0.0f);
        children[1]->m_speed = 0.0f;
        machine.m_fsm->SelectState(1, 0.0f);
        const unsigned shown = random->GetCurrentChildIndex();
        // An assertion that ends the test, since the index is used on the children and entries
        // right after.
        ASSERT_TRUE(shown == 0 || shown == 2) << shown;
        EXPECT_EQ(random->GetEntry(shown).m_currentWeight, 1.0f) << "at once";
        EXPECT_EQ(random->GetEntry(1).m_currentWeight, 0.0f);
        EXPECT_EQ(children[shown]->m_speed, Speed);
        EXPECT_EQ(children[1]->m_speed, 0.0f);
        // Leaving stops the shown child, and it is also needed for the next round: selecting a
        // state that is already current would not run its entry handler.
        machine.m_fsm->SelectState(0, 0.0f);
        EXPECT_EQ(children[shown]->m_speed, 0.0f);
    }

    // A single child is shown again.
    auto* single = new CAnimNodeSelect(m_skeleton.get());
    // With one child, ruling out the last one shown would leave nothing to pick, so the handler
    // has to accept index 0 again.
    single->AddChild(new CProbeNode(m_skeleton.get()));
    machine.m_select->AccessEntries()[1].m_child = single;
    machine.m_fsm->SelectState(1, 0.0f);
    EXPECT_EQ(single->GetCurrentChildIndex(), 0u);
    EXPECT_EQ(single->GetEntry(0).m_currentWeight, 1.0f);
}

namespace
{
// Script events reach the root's AgentEvent, which keeps them as
// "id event name".
class BlendTreeScriptEvents : public TFixture<ScriptHostTest>
{
protected:
    void SetUp() override
    {
        TFixture<ScriptHostTest>::SetUp();
        // The function has to exist before a state sends an event. It joins its arguments with
        // spaces, so id 42, event 19 and name "in" become "42 19 in".
        ASSERT_TRUE(
            RunScript("Events <- [];"
                      "function AgentEvent(id, event, name) { Events.append(id + \" \" + event + \" \" + name); }"));
    }
    // The definitions hold script strings: gone before the VM closes.
    void TearDown() override
    {
        DropTree();
        TFixture<ScriptHostTest>::TearDown();
    }
    // Reads the collected events and empties the script's array, so a check sees just what was
    // sent since the previous call.
    Log TakeEvents()
    {
        Log events;
        const CScriptObject list = Root("Events");
        for (int i = 0; i < list.GetSize(); ++i)
            events.push_back(list.GetSubElement(i).GetString());
        EXPECT_TRUE(RunScript("Events.clear();"));
        return events;
    }
};
} // namespace

TEST_F(BlendTreeScriptEvents, StatesAndSignalsSendTheirNamesForTheAgent)
{
    SMachine& machine = AddMachine("M", {"Idle", "Both", "Enter", "Leave"});
    Start();
    CBlendTreeFSMDefinition& definition = *machine.m_definition;
    // The first handler sends a name on entry and another on exit, the second on entry alone and
    // the third on exit alone.
    definition.AccessState(1).CombineHandler(new SignalState(CScriptString("in"), CScriptString("out")));
    definition.AccessState(2).CombineHandler(new SignalStateInit(CScriptString("in2")));
    definition.AccessState(3).CombineHandler(new SignalStateExit(CScriptString("out3")));
    definition.AddTransition(0, 1, Play("go"), 0.0f,
                             new CBlendTreeFSMState::SimpleScriptEventSignal(CScriptString("signal")));
    CBlendTreeFSM& fsm = *machine.m_fsm;

    EXPECT_TRUE(fsm.OnEvent(Play("go"), false));
    // The entry handler of the new state runs before the signal of the transition, hence "in"
    // ahead of "signal".
    EXPECT_EQ(TakeEvents(), (Log{"42 19 in", "42 19 signal"}));
    fsm.SelectState(2, 0.0f);
    // The exit of the old state comes before the entry of the new one.
    EXPECT_EQ(TakeEvents(), (Log{"42 19 out", "42 19 in2"}));
    fsm.SelectState(3, 0.0f);
    // State 2 sends nothing when left and state 3 nothing when entered, so this switch is silent.
    EXPECT_TRUE(TakeEvents().empty());
    fsm.SelectState(0, 0.0f);
    EXPECT_EQ(TakeEvents(), (Log{"42 19 out3"}));
    EXPECT_EQ(CallFailures(), 0);
}

namespace
{
// Hands out whatever controller the test has set, or null for an agent without one. It does not
// own the pointer.
class CControlledBehavior : public CMovementBehavior
{
public:
    CBlendTreeController* GetBlendTreeController() override { return m_controller; }
    CBlendTreeController* m_controller = nullptr;
};
} // namespace

TEST_F(BlendTreeFSMHandlers, AnAttachmentsControllerPlaysAlongWhenTheStateStarts)
{
    // The claw's tree: PLAY "attack" enters "attack", STOP leaves it.
    CProbeTreeDefinition clawTree;
    CBlendTreeFSMDefinition* clawMachine = clawTree.AddMachine("Claw", {"Idle", "attack"}, 0, true);
    clawMachine->AddTransition(0, 1, Play("attack"), 0.0f, nullptr);
    clawMachine->AddTransition(1, 0, CBlendTreeEvent(CBlendTreeEvent::STOP, String("attack")), 0.0f, nullptr);
    CAnimAnimatedSkeleton clawSkeleton;
    CTestWorld world;
    CControlledBehavior behavior, clawBehavior;
    CMoveAgent claw;
    claw.m_id = 7;
    claw.m_behavior = &clawBehavior;
    // Declared after the agent, tree and skeleton it works with, so it is destroyed before them.
    CBlendTreeController clawController(claw, clawTree);
    ASSERT_TRUE(clawController.Initialize(&clawSkeleton, 0));
    const CBlendTreeFSM& clawFsm = *clawController.GetFSM(0);
    // A registration ties a name to an agent id. Id 7 is the claw attached below; no agent with id
    // 8 is put into the world, so "gone" resolves to an id but not to an agent.
    behavior.RegisterAttachment(String("claw"), 7);
    behavior.RegisterAttachment(String("gone"), 8);
    world->AttachAgent(&claw);
    m_agent.m_behavior = &behavior;

    struct SCase
    {
        const char* attachment;
        bool controller; // the attached agent's behaviour has one
        bool played;
    };
    const SCase cases[] = {
        {"claw", true, true},
        {"claw", false, false},
        {"gone", true, false}, // registered, not in the world
        {"tail", true, false}, // not registered
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attachment);
        NewTree();
        SMachine& machine = AddMachine("M", {"Idle", "Swing"});
        Start();
        machine.m_definition->AccessState(1).CombineHandler(
            new SynchronizeWithAttachmentHandler(String(c.attachment), String("attack")));
        clawBehavior.m_controller = c.controller ? &clawController : nullptr;
        // Takes the claw's machine back to Idle, so that the "attack" state of an earlier case
        // cannot pass for a success in this one. In Idle there is no transition on STOP, and the
        // call changes nothing.
        clawController.StopAnimation(String("attack"));
        machine.m_fsm->SelectState(1, 0.0f);
        EXPECT_EQ(clawFsm.GetCurrentState() == 1, c.played);
    }
    // The failed lookups changed no registrations: "gone" was not dropped and "tail" not added.
    EXPECT_EQ(behavior.GetRegisteredAttachments().Count(), 2u);
    // The claw is declared after the world and would be destroyed first, leaving the world with a
    // pointer to a dead agent.
    world->DetachAgent(&claw);
    // The agent belongs to the fixture and outlives this local behaviour, so its pointer must not
    // stay behind.
    m_agent.m_behavior = nullptr;
}
