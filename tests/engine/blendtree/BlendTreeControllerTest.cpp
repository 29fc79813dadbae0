// The blend-tree controller: input properties stepped on the game clock and
// handed to their updaters, blended turns written into a master weight,
// machines and handlers activated at start and by id, dispatch while the
// active lists change, ids and indexes out of range, the instance count;
// over in-memory kit files, the custom animation slot's two states taken in
// turn, queries by animation name, the current animation and an agent
// without a skinned entity.
#include "engine/blendtree/BlendTreeController.h"

#include "engine/animation/AnimNodeAnimation.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/world/Entity.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace BlendTreeFSMTest;

namespace
{
using CInputPropertyDef = CBlendTreeControllerDefinition::CInputPropertyDef;

// What the updaters were handed, as "<property> <value>[ <value>]".
std::vector<std::string> GUpdates;

// Four fixed decimals hide float rounding, so a value summed over several frames still compares
// equal as text: 0.1f added three times gives "0.3000".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(value));
    return text;
}
// The property's number is a template argument because the updater receives only the controller
// and the value. Each instantiation is a separate function, so its address alone tells the
// properties apart in the record.
template <int N>
void RecordFloat(CBlendTreeController&, float value)
{
    GUpdates.push_back(std::to_string(N) + " " + Number(value));
}
// Vector updates carry the tag "v" in place of a number, so a test that mixes both kinds can read
// the order of the calls from one list.
void RecordVector(CBlendTreeController&, const Vec2& value)
{
    GUpdates.push_back("v " + Number(value.x) + " " + Number(value.y));
}

class BlendTreeControllerRun : public TFixture<CRecordingLogTest>
{
protected:
    // GUpdates is a global and outlives each fixture object, so records left over from an earlier
    // test have to be dropped here.
    void SetUp() override
    {
        TFixture<CRecordingLogTest>::SetUp();
        GUpdates.clear();
    }
    // Swapping with an empty vector both returns and clears the record, so each call yields only
    // what the updaters received since the previous one. Tests also call it just to discard
    // updates they do not check.
    std::vector<std::string> TakeUpdates()
    {
        std::vector<std::string> updates;
        updates.swap(GUpdates);
        return updates;
    }
};

// A signal that runs a controller call with an id.
class CCallSignal : public CBlendTreeFSMState::Signal
{
public:
    // Takes a member function of the form void(int), which fits calls such as DeactivateFSM. The
    // id is kept as given and passed on unchanged.
    CCallSignal(void (CBlendTreeController::*call)(int), int id)
        : m_call(call)
        , m_id(id)
    {
    }
    // Runs while the controller is still handing out the event that took the transition, so the
    // call changes the active lists in the middle of the walk.
    void DoSignal(CBlendTreeFSM* fsm) override { (fsm->GetController()->*m_call)(m_id); }

private:
    void (CBlendTreeController::*m_call)(int);
    int m_id;
};

// A controller with two master weights.
class CTwoWeightsController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    // With two weights, index 1 is valid for the turn and index 0 can be checked to stay
    // untouched.
    unsigned GetMasterWeightsCount() const override { return 2; }
};
} // namespace

// Nothing is set here: the first Update alone passes zero to both updaters, in the order the
// properties were added. Other tests therefore run one Update and discard its record before they
// measure anything.
TEST_F(BlendTreeControllerRun, EveryPropertyGetsZeroOnTheFirstUpdateOnly)
{
    m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordFloat<0>));
    m_tree->AddInputProperty(CInputPropertyDef(2.0f, &RecordVector));
    Start();
    m_controller->Update();
    EXPECT_EQ(TakeUpdates(), (std::vector<std::string>{"0 0.0000", "v 0.0000 0.0000"}));
    m_controller->Update();
    EXPECT_TRUE(TakeUpdates().empty());
}

// A frame moves a property by rate times step and the last frame lands on the target without
// passing it. The scalar moves 2.0 * 0.1 = 0.2 a frame and needs five frames to reach 1.
TEST_F(BlendTreeControllerRun, PropertiesStepTowardTheirTargetsAtTheirRates)
{
    struct SCase
    {
        const char* what;
        CInputPropertyDef::EKind kind;
        float rate, start, target;
        std::vector<std::string> values; // at 0.1 s a frame
    };
    // The angle case goes 3.0, 3.1, then 3.2, which wraps to 3.2 - 6.2832 = -3.0832. Only 0.0832
    // is then left, less than one 0.1 step, so the third frame ends on -3.0 exactly.
    const SCase cases[] = {
        {"scalar",
         CInputPropertyDef::SCALAR,
         2.0f,
         0.0f,
         1.0f,
         {"0 0.2000", "0 0.4000", "0 0.6000", "0 0.8000", "0 1.0000"}},
        // Upward through pi: the wrapped difference is about +0.2832.
        {"angle", CInputPropertyDef::ANGLE, 1.0f, 3.0f, -3.0f, {"0 3.1000", "0 -3.0832", "0 -3.0000"}},
        {"angle back", CInputPropertyDef::ANGLE, 1.0f, -3.0f, 3.0f, {"0 -3.1000", "0 3.0832", "0 3.0000"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a new tree, so that its property is the only one and has index 0.
        NewTree();
        m_tree->AddInputProperty(CInputPropertyDef(c.kind, c.rate, &RecordFloat<0>));
        Start();
        // At 100 seconds a frame even the rate of 1 covers 100 units, so a single Update reaches
        // any start value in the table.
        m_clock.m_step = 100.0f; // straight to the start value
        m_controller->SetInputProperty(0, c.start);
        m_controller->Update();
        TakeUpdates();

        m_clock.m_step = 0.1f;
        m_controller->SetInputProperty(0, c.target);
        // If the second call listed the property again, it could be stepped twice a frame and the
        // scalar would start with 0.4 instead of 0.2.
        m_controller->SetInputProperty(0, c.target); // listed once
        std::vector<std::string> values;
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            m_controller->Update();
            const std::vector<std::string> updates = TakeUpdates();
            // All records of a frame are appended, not just the last, so a second updater call
            // within one frame makes the list too long and fails the comparison.
            values.insert(values.end(), updates.begin(), updates.end());
        }
        EXPECT_EQ(values, c.values);
        m_controller->Update();
        EXPECT_TRUE(TakeUpdates().empty()) << "out of the list on arrival";
    }
}

// The rate limits the length of the move, not each component. The way to (3, 4) is 5 long with
// direction (0.6, 0.8), and 10 * 0.1 = 1 unit a frame gives (0.6, 0.8) and then (1.2, 1.6).
TEST_F(BlendTreeControllerRun, AVectorMovesStraightAndTheCurrentValueAsTargetEndsAMove)
{
    m_tree->AddInputProperty(CInputPropertyDef(10.0f, &RecordVector));
    m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordFloat<1>));
    Start();
    m_controller->Update();
    TakeUpdates();
    m_clock.m_step = 0.1f;
    m_controller->SetInputProperty(0, Vec2(3.0f, 4.0f));
    m_controller->Update();
    m_controller->Update();
    EXPECT_EQ(TakeUpdates(), (std::vector<std::string>{"v 0.6000 0.8000", "v 1.2000 1.6000"}));

    // The scalar on its way to 1 is given its current value: one last call.
    m_controller->SetInputProperty(1, 1.0f);
    m_controller->Update(); // the vector, then the scalar at 0.1
    TakeUpdates();
    // Three frames have brought the vector to 3 * (0.6, 0.8) = (1.8, 2.4), so this target is its
    // current value. The property is still listed from the earlier move, gets one more updater
    // call and then leaves the list.
    m_controller->SetInputProperty(0, Vec2(1.8f, 2.4f));
    m_controller->SetInputProperty(1, 0.1f);
    m_controller->Update();
    EXPECT_EQ(TakeUpdates(), (std::vector<std::string>{"v 1.8000 2.4000", "1 0.1000"}));
    m_controller->Update();
    EXPECT_TRUE(TakeUpdates().empty());
}

// The sign of the angle carries over to the weight. Below 90 degrees the size is degrees / 90, so
// 45 gives 0.5; from 90 up it is 2 + (degrees - 90) / 90, so 135 gives 2.5. Exactly 90 belongs to
// the upper range and gives 2, not 1.
TEST_F(BlendTreeControllerRun, BlendedTurnsMapNinetyToOneEightyDegreesOntoTwoToThree)
{
    SMachine& machine = AddMachine("Turns", {"S"}, 0, true);
    // The transition leads from state 0 back to state 0, so the machine can take the same turn
    // event again for every case in the table.
    machine.m_definition->AddTransition(0, 0, CBlendTreeEvent(CBlendTreeEvent::TURN, String("BlendedTurn")), 0.0f,
                                        nullptr);
    // Built directly instead of through Start(), because the number of master weights comes from
    // the override in this subclass.
    CTwoWeightsController controller(m_agent, *m_tree);
    ASSERT_TRUE(controller.Initialize(m_skeleton.get(), 0));
    struct SCase
    {
        float degrees, weight;
    };
    // Signs and ranges alternate and zero comes last, so a weight that was added to or left over
    // from the previous turn would show up.
    const SCase cases[] = {{45.0f, 0.5f},  {90.0f, 2.0f},   {-135.0f, -2.5f},
                           {180.0f, 3.0f}, {-45.0f, -0.5f}, {0.0f, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        EXPECT_TRUE(controller.BlendedTurn(1, c.degrees));
        EXPECT_FLOAT_EQ(m_skeleton->GetBlendTreeMasterWeight(1), c.weight);
        // The turn writes only to the index it was given.
        EXPECT_EQ(m_skeleton->GetBlendTreeMasterWeight(0), 0.0f);
    }
    EXPECT_FALSE(controller.StrictTurn(3)) << "a turn by id nobody takes";
}

// Covers what is entered at start, the order in which events arrive, and the two numberings of
// handler ids. Face is set up like the others but left inactive, so its absence from the log shows
// that inactive machines get no events.
TEST_F(BlendTreeControllerRun, MachinesAndHandlersActiveAtStartAreEnteredInIdOrder)
{
    SMachine& legs = AddMachine("Legs", {"Idle"}, 0, true);
    SMachine& arms = AddMachine("Arms", {"Idle", "Wave"}, 1, true);
    SMachine& face = AddMachine("Face", {"Idle"});
    const int handler = AddLogEventsHandler("hand", true);
    for (SMachine* machine : {&legs, &arms, &face})
    {
        const std::string name = machine->m_definition->GetName().c_str();
        // Only state 0 gets the logging handler. Legs starts there and logs its init, while Arms
        // starts in state 1 and logs nothing.
        machine->m_definition->AccessState(0).CombineHandler(new CLogHandler(m_log, name));
        // Every state gets a transition to itself on "e", so a machine answers whichever state it
        // started in and stays there.
        for (int state = 0; state < machine->m_definition->GetStatesCount(); ++state)
            machine->m_definition->AddTransition(state, state, Custom("e"), 0.0f, new CLogSignal(m_log, name));
    }
    Start();
    EXPECT_EQ(m_tree->m_instanceCount, 1);
    EXPECT_TRUE(legs.m_fsm->IsActive());
    EXPECT_TRUE(arms.m_fsm->IsActive());
    EXPECT_FALSE(face.m_fsm->IsActive());
    EXPECT_EQ(arms.m_fsm->GetCurrentState(), 1);
    EXPECT_TRUE(m_controller->GetEventHandler(handler)->IsActive());
    EXPECT_EQ(m_log, (Log{"init Legs"})) << "Arms starts in Wave";

    // Listed in id order (the String order of the names), the first at the
    // head: events reach them in that order.
    m_log.clear();
    // A machine taking the event does not end the dispatch: the other active machine and then the
    // handler receive it too.
    EXPECT_TRUE(m_controller->OnEvent(Custom("e")));
    const Log legsFirst{"signal Legs in 0", "signal Arms in 1", "hand 9 " + std::to_string(CBlendTreeEvent::NoId)};
    const Log armsFirst{"signal Arms in 1", "signal Legs in 0", legsFirst[2]};
    // Ids follow the String order of the names, which the test does not assume; it compares the
    // two ids and picks the matching log.
    EXPECT_EQ(m_log, legs.m_id < arms.m_id ? legsFirst : armsFirst);

    // Ids: a machine's its place, a handler's without bit 31.
    EXPECT_EQ(m_controller->GetFSMId(String("Arms")), arms.m_id);
    EXPECT_EQ(m_controller->GetFSMId(String("Tail")), -1);
    // The id from the definition is index 0 with bit 31 set, which is negative as an int. The
    // controller's lookup returns the bare index, so there -1 can only mean that the name was not
    // found.
    EXPECT_EQ(handler, int(0x80000000u));
    EXPECT_EQ(m_controller->GetHandlerId(String("hand")), 0);
    EXPECT_EQ(m_controller->GetHandlerId(String("foot")), -1);
    DropTree();
}

TEST_F(BlendTreeControllerRun, TheWalkGoesPastMachinesLeftDuringIt)
{
    SMachine& first = AddMachine("First", {"S"});
    SMachine& second = AddMachine("Second", {"S"});
    SMachine& third = AddMachine("Third", {"S"});
    Start();
    // Walk order: third, second, first.
    const CBlendTreeEvent event = Custom("e");
    // The transitions are added after Start() because the signals need the machines' ids; the
    // running machines pick them up from their definitions. The log signal comes first in the
    // pair, so the entry is written before the list changes.
    second.m_definition->AddTransition(
        0, 0, event, 0.0f,
        CBlendTreeFSMState::MultiSignal::CombineSignals(
            new CLogSignal(m_log, "second"), new CCallSignal(&CBlendTreeController::DeactivateFSM, second.m_id)));
    third.m_definition->AddTransition(
        0, 0, event, 0.0f,
        CBlendTreeFSMState::MultiSignal::CombineSignals(
            new CLogSignal(m_log, "third"), new CCallSignal(&CBlendTreeController::DeactivateFSM, first.m_id)));
    first.m_definition->AddTransition(0, 0, event, 0.0f, new CLogSignal(m_log, "first"));
    // Activation puts a machine at the head of the active list, so activating first, second, third
    // makes the walk run in the opposite order.
    m_controller->ActivateFSM(first.m_id);
    m_controller->ActivateFSM(second.m_id);
    m_controller->ActivateFSM(third.m_id);

    // Third takes first out (ahead of the walk: skipped); second takes
    // itself out and the walk goes on past it.
    EXPECT_TRUE(m_controller->OnEvent(event));
    EXPECT_EQ(m_log, (Log{"signal third in 0", "signal second in 0"}));
    EXPECT_FALSE(first.m_fsm->IsActive());
    EXPECT_FALSE(second.m_fsm->IsActive());
    m_log.clear();
    // Third's signal deactivates first once more. That machine is already inactive, and the
    // repeated call leaves no trace in the log.
    EXPECT_TRUE(m_controller->OnEvent(event));
    EXPECT_EQ(m_log, (Log{"signal third in 0"})) << "only third is left";
}

// The tree holds one machine, one private value, one input property and no handler, so index 0 is
// the only valid one for the first three and no handler id is valid.
TEST_F(BlendTreeControllerRun, IdsAndIndexesOutOfRangeAreLoggedAndIgnored)
{
    SMachine& machine = AddMachine("M", {"S"}, 0, true);
    m_tree->DefinePrivateValue(0.5f, String("Timer"));
    m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordFloat<0>));
    Start();
    m_controller->Update();
    TakeUpdates();
    // Cleared after the first Update, so the count below covers only the eight calls that follow.
    m_recorder.m_messages.clear();

    m_controller->ActivateFSM(1);
    m_controller->DeactivateFSM(-1);
    // Bit 31 marks a handler id and the rest is the index: this one means index 0, which is out of
    // range in a tree without handlers.
    m_controller->ActivateEventHandler(int(0x80000000u));
    m_controller->DeactivateEventHandler(int(0x80000002u));
    m_controller->SetPrivateValue(1, 2.0f);
    m_controller->SetInputProperty(1, 2.0f);
    m_controller->SetInputProperty(3, Vec2(1.0f, 1.0f));
    // Even index 0 is out of range here, unlike in the controller with two weights used for the
    // turns.
    m_controller->SetMasterWeight(0, 1.0f);
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), 8u);
    EXPECT_EQ(m_controller->GetFSM(1), nullptr);
    EXPECT_EQ(m_controller->GetEventHandler(int(0x80000000u)), nullptr);
    EXPECT_TRUE(machine.m_fsm->IsActive());
    EXPECT_EQ(m_controller->GetPrivateValue(0), 0.5f);
    EXPECT_EQ(m_controller->GetPrivateValueId(String("Timer")), 0);
    EXPECT_EQ(m_controller->GetPrivateValueId(String("Clock")), -1);
    // The rejected input calls must not have listed property 0 for stepping, and its initial zero
    // call was already used up above.
    m_controller->Update();
    EXPECT_TRUE(TakeUpdates().empty());
}

namespace
{
// A tree read for the kit skeleton "data\\rig": "Legs" (active at start) of
// "Default" (idle, looping), "Walk" and "Run" (one-shots) and the custom
// slot states; "Arms" (active at start) of "Default" and "Wave"; "Tail" (not
// active) of "Default" and "Swing"; one custom handler.
class CSlotTreeDefinition final : public CBlendTreeControllerDefinition
{
protected:
    // Neither the script nor the context is read; the tree is built in code, so an empty script
    // object is enough to call ReadDefinition.
    bool ReadDefinitionInternal(const CScriptObject&, CDefinitionContext&) override
    {
        auto* root = new CAnimNodeBlendDefinition();
        m_rootNode = root;
        m_legs = Machine(*root, "Legs", {"Default", "Walk", "Run"}, true);
        // The slot states are added after the three named ones, so Default, Walk and Run keep the
        // indexes 0, 1 and 2 that the tests use in transitions and SelectState.
        SpawnCustomAnimationSlot(m_legs, m_customSlotStates);
        Machine(*root, "Arms", {"Default", "Wave"}, true);
        Machine(*root, "Tail", {"Default", "Swing"}, false);
        AddCustomEventHandler(new CLogEventsHandlerDefinition(m_log, "Hand"));
        return true;
    }

private:
    // Builds one machine: a select node under the root, the state machine that drives it, and one
    // animation node per state. The root has to exist before the first call.
    CBlendTreeFSMDefinition* Machine(CAnimNodeBlendDefinition& root, const char* name,
                                     std::initializer_list<const char*> states, bool activeAtStart)
    {
        auto* select = new CAnimNodeSelectDefinition();
        root.AddChild(select);
        CBlendTreeFSMDefinition* fsm = SpawnFSM(String(name), select, 0, activeAtStart);
        int index = 0;
        for (const char* state : states)
        {
            // The first state loops the idle; the others play the walk once.
            const bool first = index++ == 0;
            const char* animation = first ? "data\\animations\\idle" : "data\\animations\\walk";
            auto* node = new CAnimNodeAnimationDefinition(String(animation), GetSkeleton(), first);
            node->m_nodeId = m_nextNodeId++;
            fsm->AddState(String(state), node, nullptr);
        }
        return fsm;
    }

public:
    // Kept so that a test can add transitions to Legs after the tree has been read.
    CBlendTreeFSMDefinition* m_legs = nullptr;
    Log m_log;
};

class BlendTreeControllerSlot : public CBlendTreeDefinitionTest
{
protected:
    // The order matters: the files must exist before the definition is read, and the controller
    // needs both the definition and the skeleton. The three clip lengths differ, so a length query
    // reveals which animation it found.
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        AddAnimationFile("data\\animations\\idle", Clips({2.0f}));
        AddAnimationFile("data\\animations\\walk", Clips({1.5f}));
        AddAnimationFile("a\\b\\attack", Clips({1.0f}));
        ASSERT_TRUE(m_definition->ReadDefinition(ScriptValue("{}"), String("data\\rig")));
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));
        m_agent.m_id = 42;
        m_controller = std::make_unique<CBlendTreeController>(m_agent, *m_definition);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 5));
        // Machines are looked up by name because their ids follow the order of the names, not the
        // order in which they were spawned.
        m_legs = m_controller->GetFSM(m_definition->GetFSMId(String("Legs")));
        m_arms = m_controller->GetFSM(m_definition->GetFSMId(String("Arms")));
    }
    void TearDown() override
    {
        // The nodes hold animations and cache slots: they go first.
        m_controller.reset();
        m_skeleton.reset();
        m_definition.reset(); // holds script values
        CBlendTreeDefinitionTest::TearDown();
    }
    // Returns a reference into the machine's definition, so it is valid only as long as that
    // definition exists.
    const String& StateName(const CBlendTreeFSM& fsm) const
    {
        return fsm.GetDefinition()->GetState(fsm.GetCurrentState()).GetName();
    }

    // Declared ahead of the other members, so it is constructed before them and destroyed after
    // them.
    CTestWorld m_world;
    std::unique_ptr<CSlotTreeDefinition> m_definition = std::make_unique<CSlotTreeDefinition>();
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    CMoveAgent m_agent;
    std::unique_ptr<CBlendTreeController> m_controller;
    // Borrowed from the controller and valid only until TearDown resets it.
    CBlendTreeFSM* m_legs = nullptr;
    CBlendTreeFSM* m_arms = nullptr;
};
} // namespace

// The active slot starts at 0 and each play switches to the other one before it starts, so the
// first play lands in CustomNode1 and the sequence is 1, 0, 1.
TEST_F(BlendTreeControllerSlot, CustomPlaysTakeTheTwoSlotStatesInTurn)
{
    const char* const expected[] = {"CustomNode1", "CustomNode0", "CustomNode1"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The path uses forward slashes while the file was added with backslashes, so both
        // spellings must lead to the same animation. The blend time changes with each pass (0.1,
        // 0.2, 0.3), so a value kept from the previous play would be noticed.
        ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("a/b/attack"), 0.1f * float(i + 1), false, false));
        EXPECT_STREQ(StateName(*m_legs).c_str(), expected[i]);
        EXPECT_EQ(m_controller->GetActiveSlot(), uint32_t(i % 2 == 0 ? 1 : 0));
        EXPECT_FLOAT_EQ(m_controller->GetCustomBlendTime(), 0.1f * float(i + 1));
        EXPECT_EQ(m_controller->GetAnimationSlot(), m_legs->GetCurrentNode());
        EXPECT_STREQ(m_controller->GetSlotAnimationName().GetFilenameNoExtFromPath().c_str(), "attack");
        EXPECT_FLOAT_EQ(m_controller->GetSlotAnimationLength(), 1.0f);
    }
    // The slot animation answers by its full name and by its file name.
    EXPECT_TRUE(m_controller->IsAnimationPlaying(m_controller->GetSlotAnimationName()));
    EXPECT_TRUE(m_controller->IsAnimationPlaying(String("attack")));
    // "b" is only a directory in the path, and a part of the path other than the file name does
    // not match.
    EXPECT_FALSE(m_controller->IsAnimationPlaying(String("b")));
    float length = 0.0f;
    EXPECT_TRUE(m_controller->GetAnimationLength(String("attack"), length));
    EXPECT_FLOAT_EQ(length, 1.0f);

    // STOP "CustomNode" hands back to the default state.
    EXPECT_TRUE(m_controller->StopAnimation(String("CustomNode")));
    EXPECT_STREQ(StateName(*m_legs).c_str(), "Default");
    EXPECT_FALSE(m_controller->IsAnimationPlaying(String("attack")));
}

// The failing plays ask for a blend time of 0.9 against the 0.3 in effect, so a play that stored
// its settings before loading the file would be caught.
TEST_F(BlendTreeControllerSlot, AFileThatDoesNotLoadChangesNothing)
{
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("a/b/attack"), 0.3f, true, false));
    const int state = m_legs->GetCurrentState();
    struct SCase
    {
        const char* what;
        const char* file;
        bool cachedOnly;
    };
    const SCase cases[] = {
        {"no such file", "a/b/missing", false},
        {"not cached", "data/animations/walk", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(m_controller->PlayCustomAnimationFile(String(c.file), 0.9f, false, c.cachedOnly));
        // This check has to sit inside the loop: two failed plays that each switched the slot
        // would cancel out, and the play after the loop would still land in CustomNode0.
        EXPECT_EQ(m_controller->GetActiveSlot(), 1u);
        EXPECT_EQ(m_legs->GetCurrentState(), state);
        EXPECT_FLOAT_EQ(m_controller->GetCustomBlendTime(), 0.3f);
        EXPECT_TRUE(m_controller->IsAnimationPlaying(String("attack")));
    }
    // The next play still takes the other slot.
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("a/b/attack"), 0.3f, true, false));
    EXPECT_STREQ(StateName(*m_legs).c_str(), "CustomNode0");
}

TEST_F(BlendTreeControllerSlot, QueriesFindCurrentStatesAndTheLengthSearchFindsAnyState)
{
    // No query yields -1 as a real result here, so it shows whether a failed query wrote to its
    // output.
    float value = -1.0f;
    EXPECT_FALSE(m_controller->IsAnimationPlaying(String("Walk")));
    EXPECT_FALSE(m_controller->GetAnimationLength(String("Walk"), value));
    EXPECT_FALSE(m_controller->GetAnimationProgress(String("Walk"), value));
    EXPECT_FALSE(m_controller->SetAnimationSpeed(String("Walk"), 2.0f));
    EXPECT_EQ(value, -1.0f) << "untouched";
    struct SCase
    {
        const char* state;
        float length;
    };
    // The 2.0 for Default is the idle clip and the 1.5 for Walk and Swing the walk clip. All three
    // machines have a Default with the same clip, so it does not matter which one the search finds
    // first.
    const SCase cases[] = {{"Walk", 1.5f}, {"Default", 2.0f}, {"Swing", 1.5f}}; // Swing: a machine not active
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        value = -1.0f;
        EXPECT_TRUE(m_controller->GetAnimationLength_R(String(c.state), value));
        EXPECT_FLOAT_EQ(value, c.length);
    }
    EXPECT_FALSE(m_controller->GetAnimationLength_R(String("Fly"), value));
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("a/b/attack"), 0.0f, false, false));
    EXPECT_TRUE(m_controller->IsAnimationPlaying(String("attack")));
    EXPECT_FALSE(m_controller->GetAnimationLength_R(String("attack"), value)) << "slot animations are not searched";
    EXPECT_TRUE(m_controller->StopAnimation(String("CustomNode")));

    // Walk is current once played.
    m_definition->m_legs->AddTransition(0, 1, Play("walk"), 0.0f, nullptr);
    ASSERT_TRUE(m_controller->PlayAnimation(String("walk")));
    EXPECT_TRUE(m_controller->IsAnimationPlaying(String("Walk")));
    EXPECT_TRUE(m_controller->GetAnimationLength(String("Walk"), value));
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_TRUE(m_controller->SetAnimationSpeed(String("Walk"), 2.0f));
    EXPECT_FLOAT_EQ(m_legs->GetCurrentNode()->GetSpeed(), 2.0f);
    EXPECT_TRUE(m_controller->GetAnimationProgress(String("Walk"), value));
    // No Update has run since the play, so the progress is still at its start.
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(BlendTreeControllerSlot, TheCurrentAnimationIsTheFirstActiveMachineOutOfDefault)
{
    EXPECT_EQ(m_controller->GetCurrentAnimation(), nullptr) << "every active machine in Default";
    // Selects the state directly, without an event or a transition. Arms is now the only active
    // machine out of Default, so the result does not depend on the list order yet.
    m_arms->SelectState(1, 0.0f);
    EXPECT_EQ(m_controller->GetCurrentAnimation(), m_arms->GetSelectNode());
    m_legs->SelectState(1, 0.0f);
    // From the head of the active machines: the lower id of the two.
    const CBlendTreeFSM* first =
        m_definition->GetFSMId(String("Legs")) < m_definition->GetFSMId(String("Arms")) ? m_legs : m_arms;
    EXPECT_EQ(m_controller->GetCurrentAnimation(), first->GetSelectNode());
}

TEST_F(BlendTreeControllerSlot, TheOnlyHandlerIsIndexZeroWhereTheDefinitionSetsBit31)
{
    EXPECT_EQ(m_definition->GetEventHandlerId(String("Hand")), int(0x80000000u));
    EXPECT_EQ(m_controller->GetHandlerId(String("Hand")), 0);
    ASSERT_NE(m_controller->GetEventHandler(int(0x80000000u)), nullptr);
    // The controller accepts either form of the id, with bit 31 or without, and returns the same
    // handler.
    EXPECT_EQ(m_controller->GetEventHandler(0), m_controller->GetEventHandler(int(0x80000000u)));
    EXPECT_FALSE(m_controller->GetEventHandler(0)->IsActive()) << "not active at start";
}

TEST_F(BlendTreeControllerSlot, TheSkeletonIsDrivenAndTheInstancesCounted)
{
    EXPECT_EQ(m_skeleton->GetBlendTreeController(), m_controller.get());
    EXPECT_TRUE(m_skeleton->IsBlendTreeActive());
    EXPECT_EQ(m_definition->m_instanceCount, 1);
    {
        // Constructing a controller is enough to raise the count, as this one is never
        // initialized; its destructor lowers it again at the end of the block.
        CBlendTreeController second(m_agent, *m_definition);
        EXPECT_EQ(m_definition->m_instanceCount, 2);
    }
    EXPECT_EQ(m_definition->m_instanceCount, 1);
}

TEST_F(BlendTreeControllerSlot, AnAgentWithoutASkinnedEntityGetsNoTree)
{
    CEntity dummy(CEntity::TYPE_DUMMY);
    // The cast gives both elements the type CEntity*; with a bare nullptr the compiler could not
    // deduce one element type for the list.
    for (CEntity* entity : {static_cast<CEntity*>(nullptr), &dummy})
    {
        SCOPED_TRACE(entity ? "a dummy entity" : "no entity");
        m_recorder.m_messages.clear();
        CMoveAgent agent;
        agent.m_id = 42;
        agent.ControlEntity(entity);
        CBlendTreeController controller(agent, *m_definition);
        // Called without a skeleton, so the controller has to get one through the agent's entity,
        // and neither case offers any.
        EXPECT_FALSE(controller.Initialize());
        // Compares the whole list, so exactly one error is expected per pass, and it names the
        // agent by its id.
        EXPECT_EQ(Logged(LOG_ERROR), (std::vector<std::string>{"Blend tree controller critical problem (id: 42)!\n"}));
        EXPECT_EQ(controller.GetSkeleton(), nullptr);
        EXPECT_EQ(controller.GetFSM(0), nullptr) << "nothing spawned";
        agent.ControlEntity(nullptr); // the entity is the test's
    }
}
