// The shared blend-tree definition, read through a small derived definition
// whose reading steps each test gives: animations under the table's "Path",
// state machine and custom handler ids in String order with the dependencies
// resolved after numbering, readers that reject the table, private values,
// and the custom animation slot: its two states and transitions, and, in a
// spawned tree over in-memory kit files, its handler starting the
// attachments' versions of the slot animation, its signal handing a
// finished one-shot over to the default state and its exit telling the
// agent's script.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/CustomAnimationCache.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Bit 31 marks an id as a custom handler's. Machine ids count up from 0, so both kinds can sit in
// one list of dependents: the first handler has 0x80000000 and the first machine 0.
constexpr int HandlerBit = int(0x80000000u);

// A handler and a signal a derived definition adds to the custom slot.
class COwnHandler final : public CBlendTreeFSMState::Handler
{
};
class COwnSignal final : public CBlendTreeFSMState::Signal
{
public:
    // Does nothing: the slot test only looks for this type behind the shared signal by
    // dynamic_cast.
    void DoSignal(CBlendTreeFSM*) override {}
};

// A custom handler definition whose instances take no event.
class CPlainHandlerDefinition final : public CBlendTreeCustomEventHandlerDefinition
{
public:
    explicit CPlainHandlerDefinition(const String& name)
        : CBlendTreeCustomEventHandlerDefinition(name, false)
    {
    }
    // Hands out a new instance per call, tied to this definition and the controller given. The id
    // test that uses this class reads a definition and builds no controller, so there only the
    // name and the id count.
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext&,
                                                CBlendTreeController* controller) const override
    {
        return new CBlendTreeCustomEventHandler(this, controller);
    }
};

// A definition whose reading steps are the test's.
class CTestDefinition final : public CBlendTreeControllerDefinition
{
public:
    using TRead = std::function<bool(CTestDefinition&, const CScriptObject&, CDefinitionContext&)>;

    void SetRoot(CAnimNodeDefinition* root) { m_rootNode = root; }
    // A select definition under the root blend, which owns it.
    CAnimNodeSelectDefinition* AddSelect()
    {
        if (!m_rootNode)
            m_rootNode = new CAnimNodeBlendDefinition();
        auto* select = new CAnimNodeSelectDefinition();
        // The cast is unchecked: it holds when the root was made here or is a blend already.
        // Calling AddSelect after SetRoot with another kind of node would break it.
        static_cast<CAnimNodeBlendDefinition*>(m_rootNode)->AddChild(select);
        return select;
    }
    // A machine of count slot states named "S0", "S1", ...
    CBlendTreeFSMDefinition* AddMachine(const String& name, int count)
    {
        // Every machine gets a select of its own, so several machines can hang side by side under
        // one root blend.
        CBlendTreeFSMDefinition* fsm = SpawnFSM(name, AddSelect(), 0, true);
        // The slot nodes made here take no node id. That is why, after three such states, the
        // custom slot's nodes still get ids 1 and 2, right behind the select's 0.
        for (int i = 0; i < count; ++i)
            fsm->AddState(String::PrintfToString("S%d", i), new CAnimNodeAnimationSlotDefinition(), nullptr);
        return fsm;
    }
    // Opens the array to the tests, which pass it to SpawnCustomAnimationSlot. That call fills in
    // the two state indices that GetCustomSlotState then gives; before it they read -1.
    int* AccessCustomSlotStates() { return m_customSlotStates; }

    // Both steps may stay empty, which counts as accepting the table. They get the definition
    // itself as an argument, so a test can build nodes and machines from inside the reading.
    TRead m_read;
    std::function<bool(CTestDefinition&)> m_postRead;
    bool m_ownSlotParts = false; // GetCustomAnimationSlotHandler and -Signal give new ones
    int m_postReads = 0;

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override
    {
        return m_read ? m_read(*this, table, context) : true;
    }
    bool PostReadInternal(const CScriptObject&) override
    {
        // Counted before the step runs, so a post-read that rejects the table still shows up as
        // one call.
        ++m_postReads;
        return m_postRead ? m_postRead(*this) : true;
    }
    CBlendTreeFSMState::Handler* GetCustomAnimationSlotHandler() override
    {
        // Made anew on each call, since both slot states ask for their own. Null means there is
        // nothing to add, and the state then holds the shared handler directly instead of a
        // MultiHandler.
        return m_ownSlotParts ? new COwnHandler() : nullptr;
    }
    CBlendTreeFSMState::Signal* GetCustomAnimationSlotSignal() override
    {
        return m_ownSlotParts ? new COwnSignal() : nullptr;
    }
};

// Copied into a standard vector so that gtest can compare it with a literal list and print both on
// failure.
std::vector<int> Vector(const TDynArray<int>& values) { return std::vector<int>(values.begin(), values.end()); }

// The names in String order, the order ids follow.
std::vector<String> InStringOrder(std::vector<String> names)
{
    // Sorts with String's own operator<, the one the numbering has to agree with, so the
    // expectations do not assume what that order looks like.
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return a < b; });
    return names;
}

using BlendTreeDefinition = CBlendTreeDefinitionTest;

TEST_F(BlendTreeDefinition, AnimationsAreLoadedUnderTheTablesPath)
{
    // Registered with backslashes while the tables below use forward slashes, so the rows that
    // load also show that the lookup takes both as the same file.
    AddAnimationFile("data\\animations\\walk", Clips({1.0f}));
    struct SCase
    {
        const char* table;
        const char* animationsPath;
        bool loaded;
    };
    // The path is the table's "Path" with "animations/" appended, or empty without one. In the
    // second row "data/" becomes "data/animations/", and adding "walk" names the file registered
    // above.
    const SCase cases[] = {
        {R"({ Animation = "data/animations/walk" })", "", true},
        {R"({ Path = "data/", Animation = "walk" })", "data/animations/", true},
        // Nothing is put between the path and "animations/".
        {R"({ Path = "data", Animation = "walk" })", "dataanimations/", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        CTestDefinition definition;
        CAnimNodeAnimationDefinition* animation = nullptr;
        // The context parameter is generic, so the lambda need not name the type.
        definition.m_read = [&](CTestDefinition& self, const CScriptObject& table, auto&)
        {
            // The animations path is used while the reader runs, so ReadDefinition must have set
            // it from the table before it calls the reading step.
            animation = new CAnimNodeAnimationDefinition(self.GetAnimationsPath() + table.GetString("Animation"),
                                                         self.GetSkeleton(), false);
            // As the root, the node stays reachable through the definition for the checks after
            // the reading.
            self.SetRoot(animation);
            return true;
        };
        // Holds for the third row too: an animation that cannot be loaded leaves its node invalid
        // but does not make the reading fail.
        ASSERT_TRUE(definition.ReadDefinition(ScriptValue(c.table), String("data\\rig")));
        EXPECT_STREQ(definition.GetAnimationsPath().c_str(), c.animationsPath);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->m_valid, c.loaded);
        EXPECT_TRUE(definition.GetTable().IsTable());
    }
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    // One bad row gives exactly one warning, and its text shows the joined path as it was looked
    // up.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to load animation dataanimations/walk!\n"), 1);
}

TEST_F(BlendTreeDefinition, IdsFollowTheStringOrderOfTheNames)
{
    // Neither this list nor its reverse is alphabetical, so ids that merely followed the order of
    // creation would not pass for sorted ones.
    const std::vector<String> names{String("Legs"), String("Arms"), String("Face")};
    const std::vector<String> sorted = InStringOrder(names);
    const String handlerName("LeftHand");
    // Whatever the order the machines are made in.
    for (const std::vector<String>& made : {names, std::vector<String>(names.rbegin(), names.rend())})
    {
        CTestDefinition definition;
        std::vector<CBlendTreeFSMDefinition*> machines;
        CBlendTreeCustomEventHandlerDefinition* handler = nullptr;
        definition.m_read = [&](CTestDefinition& self, const CScriptObject&, auto& context)
        {
            for (const String& name : made)
                machines.push_back(self.AddMachine(name, 2));
            handler = new CPlainHandlerDefinition(handlerName);
            self.AddCustomEventHandler(handler);
            // Recorded by pointer now, resolved by id once numbered.
            context.AddDependency(machines[0], handler, 0);
            // The arguments are the source, its dependent and the index of the source's state.
            // Here state 1 of machines[1] gets machines[2] as a dependent, which is why the
            // machines are made with two states.
            context.AddDependency(machines[1], machines[2], 1);
            context.AddDependency(handler, machines[0], 0);
            EXPECT_EQ(machines[0]->m_id, -1) << "no id while reading";
            return true;
        };
        // Collected inside the post-read step to show that the ids are already given there: the
        // numbering runs between the two reading steps.
        std::vector<int> idsInPostRead;
        definition.m_postRead = [&](CTestDefinition& self)
        {
            for (const String& name : sorted)
                idsInPostRead.push_back(self.GetFSMId(name));
            return true;
        };
        ASSERT_TRUE(definition.ReadDefinition(ScriptValue("{}"), String("data\\rig")));

        EXPECT_EQ(idsInPostRead, (std::vector<int>{0, 1, 2}));
        for (int id = 0; id < 3; ++id)
        {
            EXPECT_EQ(definition.GetFSM(id)->GetName(), sorted[id]);
            EXPECT_EQ(definition.GetFSM(id)->m_id, id);
        }
        EXPECT_EQ(definition.GetFSMId(String("Tail")), -1);
        // Handlers are counted apart from the machines. This is the first handler, so its index is
        // 0 in spite of the three machines, and with bit 31 set that gives HandlerBit.
        EXPECT_EQ(definition.GetEventHandlerId(handlerName), HandlerBit);
        EXPECT_EQ(handler->m_id, HandlerBit);
        EXPECT_EQ(definition.GetEventHandler(HandlerBit), handler);
        EXPECT_EQ(definition.GetEventHandler(0), handler) << "bit 31 is ignored";
        // -1 has bit 31 set as well, so a missing name has to be told by comparing with -1 and not
        // by testing the handler bit.
        EXPECT_EQ(definition.GetEventHandlerId(String("RightHand")), -1);

        EXPECT_EQ(Vector(machines[0]->GetState(0).GetDependents()), (std::vector<int>{HandlerBit}));
        // Compared with the machine's own id, since the id of machines[2] changes with the order
        // of creation.
        EXPECT_EQ(Vector(machines[1]->GetState(1).GetDependents()), (std::vector<int>{machines[2]->m_id}));
        // A dependency belongs to the one state it was recorded for; state 0 of the same machine
        // stays without dependents.
        EXPECT_TRUE(machines[1]->GetState(0).GetDependents().Empty());
    }
}

TEST_F(BlendTreeDefinition, RejectingReaderStopsTheReading)
{
    struct SCase
    {
        bool readAccepts;
        bool postReadAccepts;
        bool result;
        int postReads;
        bool numbered;
        bool identified; // the node identities computed
    };
    // The stages run as read, number, post-read, identify. A rejecting reader stops before the
    // numbering, so the id stays -1 and the post-read is not called. A rejecting post-read comes
    // after it: the machine has id 0, but no identities are computed.
    const SCase cases[] = {
        {true, true, true, 1, true, true},
        {false, true, false, 0, false, false},
        {true, false, false, 1, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.readAccepts << c.postReadAccepts);
        CTestDefinition definition;
        CBlendTreeFSMDefinition* fsm = nullptr;
        definition.m_read = [&](CTestDefinition& self, const CScriptObject&, auto&)
        {
            fsm = self.AddMachine(String("Legs"), 1);
            return c.readAccepts;
        };
        definition.m_postRead = [&](CTestDefinition&) { return c.postReadAccepts; };
        EXPECT_EQ(definition.ReadDefinition(ScriptValue("{}"), String("data\\rig")), c.result);
        EXPECT_EQ(definition.m_postReads, c.postReads);
        // Looked at after a failed reading as well, so the definition has to keep what the reader
        // built until it is destroyed itself.
        EXPECT_EQ(fsm->m_id, c.numbered ? 0 : -1);
        // Until the identities are computed, the root's serialize id is still the plain tag of its
        // class. A different value shows that the last stage ran.
        EXPECT_EQ(definition.GetRootNodeDefinition()->m_serializeId != CAnimNodeBlendDefinition::Tag, c.identified);
    }
}

TEST_F(BlendTreeDefinition, PrivateValuesAreNumberedInOrder)
{
    CTestDefinition definition;
    EXPECT_EQ(definition.DefinePrivateValue(0.0f), 0);
    EXPECT_EQ(definition.DefinePrivateValue(0.0f), 1);
    EXPECT_EQ(definition.DefinePrivateValue(2.5f, String("Timer")), 2);
    EXPECT_EQ(definition.DefinePrivateValue(1.0f, String("Timer")), 3) << "names may repeat";
    // Values 2 and 3 share this name; the lookup gives the first. The later one can be reached
    // only by the id its definition returned.
    EXPECT_EQ(definition.GetPrivateValueId(String("Timer")), 2);
    EXPECT_EQ(definition.GetPrivateValueId(StringEmpty), 0) << "the first unnamed value";
    EXPECT_EQ(definition.GetPrivateValueId(String("Clock")), -1);
    ASSERT_EQ(definition.GetPrivateValues().Count(), 4u);
    // An id is also the index into this array, so values must keep their places once defined.
    EXPECT_EQ(definition.GetPrivateValues()[2].m_value, 2.5f);
    EXPECT_EQ(definition.GetPrivateValues()[3].m_name, String("Timer"));
}

TEST_F(BlendTreeDefinition, CustomSlotAddsTwoStatesAfterTheMachinesOwn)
{
    for (bool ownParts : {false, true})
    {
        SCOPED_TRACE(ownParts ? "with the derived handler and signal" : "shared ones alone");
        CTestDefinition definition;
        definition.m_ownSlotParts = ownParts;
        CBlendTreeFSMDefinition* fsm = definition.AddMachine(String("Legs"), 3);
        // Set before the slot is added, and not to 0, so that the stop transitions checked below
        // can be seen to lead to the machine's default state and not just to its first.
        fsm->SetDefaultState(1);
        EXPECT_EQ(definition.GetCustomSlotFSM(), nullptr);
        EXPECT_EQ(definition.GetCustomSlotState(0), -1);
        definition.SpawnCustomAnimationSlot(fsm, definition.AccessCustomSlotStates());

        // The machine's own states take indices 0 to 2, so the slot's two are appended as 3 and 4
        // and no existing index shifts.
        EXPECT_EQ(definition.GetCustomSlotState(0), 3);
        EXPECT_EQ(definition.GetCustomSlotState(1), 4);
        EXPECT_EQ(definition.GetCustomSlotFSM(), fsm);
        ASSERT_EQ(fsm->GetStatesCount(), 5);
        EXPECT_EQ(definition.GetNextNodeId(), 3) << "the select's id, then one per slot";
        for (int i = 0; i < 2; ++i)
        {
            const CBlendTreeFSMState& state = fsm->GetState(3 + i);
            EXPECT_EQ(state.GetName(), CBlendTreeControllerDefinition::CUSTOM_ANIMATION_NODE_NAME[i]);
            EXPECT_STREQ(state.GetName().c_str(), i == 0 ? "CustomNode0" : "CustomNode1");
            const auto* slot = dynamic_cast<const CAnimNodeAnimationSlotDefinition*>(state.GetNode());
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->m_nodeId, 1 + i);
            EXPECT_EQ(state.GetTransitions().Count(), 2u);

            // The event carries the node id, so the end of an animation in one slot state does not
            // match the other state's transition.
            const CBlendTreeFSMState::CTransition* finished =
                state.FindTransition(CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(slot->m_nodeId)));
            ASSERT_NE(finished, nullptr);
            // The target is the state itself, which lets a looping animation carry on. Moving a
            // one-shot to the default state is left to the transition's signal.
            EXPECT_EQ(finished->m_target, 3 + i);
            EXPECT_FLOAT_EQ(finished->m_blendTime, 0.2f);
            // The event's name is "CustomNode", without the digit of the state names, so the same
            // stop event works in whichever slot state is current.
            const CBlendTreeFSMState::CTransition* stop =
                state.FindTransition(CBlendTreeEvent(CBlendTreeEvent::STOP, String("CustomNode")));
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop->m_target, 1);
            EXPECT_FLOAT_EQ(stop->m_blendTime, 0.2f);
            EXPECT_EQ(stop->m_signal, nullptr);

            // The shared handler and signal, first before the derived ones.
            CBlendTreeFSMState::Handler* shared = &CustomAnimationSlotHandler::GetInstance();
            CBlendTreeFSMState::Signal* sharedSignal = &CustomAnimationSlotSignal::GetInstance();
            EXPECT_TRUE(shared->IsGlobalInstance());
            EXPECT_TRUE(sharedSignal->IsGlobalInstance());
            if (!ownParts)
            {
                EXPECT_EQ(state.GetHandler(), shared);
                EXPECT_EQ(finished->m_signal, sharedSignal);
                continue;
            }
            const auto* handler = dynamic_cast<const CBlendTreeFSMState::MultiHandler*>(state.GetHandler());
            ASSERT_NE(handler, nullptr);
            // The order matters to a derived definition: its own handler comes second, behind the
            // shared one.
            EXPECT_EQ(handler->GetFirst(), shared);
            EXPECT_NE(dynamic_cast<COwnHandler*>(handler->GetSecond()), nullptr);
            const auto* signal = dynamic_cast<const CBlendTreeFSMState::MultiSignal*>(finished->m_signal);
            ASSERT_NE(signal, nullptr);
            EXPECT_EQ(signal->GetFirst(), sharedSignal);
            EXPECT_NE(dynamic_cast<COwnSignal*>(signal->GetSecond()), nullptr);
        }
    }
}

// A behaviour with a controller of its own.
class CAttachedBehavior final : public CMovementBehavior
{
public:
    CBlendTreeController* GetBlendTreeController() override { return m_controller; }
    // Null unless a test sets it. The "tail" agent leaves it so, to be an attachment with a
    // behaviour but nothing to play on.
    CBlendTreeController* m_controller = nullptr;
};

// A controller that records the custom animation files it is asked to play.
class CRecordingController final : public CBlendTreeController
{
public:
    struct SCall
    {
        std::string m_name;
        float m_blendTime;
        bool m_loop;
        bool m_cachedOnly;
    };
    using CBlendTreeController::CBlendTreeController;
    bool PlayCustomAnimationFile(const String& name, float blendTime, bool loop, bool cachedOnly) override
    {
        // The base class is not called, so the attachment needs neither a spawned tree nor
        // animation files. The result reports success in any case.
        m_calls.push_back(SCall{name.c_str(), blendTime, loop, cachedOnly});
        return true;
    }
    std::vector<SCall> m_calls;
};

// One state machine with a one-shot default state and the custom slot,
// spawned by a controller into a skeleton for an agent whose behaviour has
// attachments registered: "claw" (an agent with a controller), "ghost" (no
// such agent) and "tail" (an agent whose behaviour has no controller).
class BlendTreeDefinitionSlot : public BlendTreeDefinition
{
protected:
    void SetUp() override
    {
        BlendTreeDefinition::SetUp();
        // One state of its own, at index 0, puts the custom slot's states at 1 and 2.
        m_fsm = m_definition.AddMachine(String("Legs"), 1);
        m_definition.SpawnCustomAnimationSlot(m_fsm, m_definition.AccessCustomSlotStates());
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));

        // Agents without a behaviour type: ids and behaviours set here.
        m_agent.m_id = 1;
        m_claw.m_id = 2;
        m_tail.m_id = 3;
        m_agent.m_behavior = &m_behavior;
        m_behavior.RegisterAttachment(String("claw"), 2);
        // No agent here has id 9, so the name is registered but leads to nobody.
        m_behavior.RegisterAttachment(String("ghost"), 9);
        m_behavior.RegisterAttachment(String("tail"), 3);
        // Never initialized: the recording override is all that is asked of it, and an empty
        // definition is enough for that.
        m_clawController = std::make_unique<CRecordingController>(m_claw, m_clawDefinition);
        m_claw.m_behavior = &m_clawBehavior;
        m_clawBehavior.m_controller = m_clawController.get();
        m_tail.m_behavior = &m_tailBehavior;
        m_world->AttachAgent(&m_agent);
        m_world->AttachAgent(&m_claw);
        m_world->AttachAgent(&m_tail);
        // Comes after the slot was added to the definition, so that the spawned machine has the
        // two custom states.
        m_controller = std::make_unique<CBlendTreeController>(m_agent, m_definition);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 0));
        // The definition was put together by direct calls, without ReadDefinition; 0 is the place
        // of its only machine.
        m_machine = m_controller->GetFSM(0);
        m_select = m_machine->GetSelectNode();
        // The agents' script events, as "<id> <event> <name>".
        ASSERT_TRUE(GSquirrel.RunCode("Events <- []; function AgentEvent(id, event, name) { Events.append(id + \" \" + "
                                      "event + \" \" + name); }"));
    }
    void TearDown() override
    {
        // The nodes hold animations and cache slots: they go first.
        m_controller.reset();
        // Goes after the controller, which was initialized into this skeleton.
        m_skeleton.reset();
        m_clawController.reset();
        // The agents are members of the fixture and die before m_world does, so they are taken out
        // here; otherwise the world would be left with pointers to destroyed agents.
        m_world->DetachAgent(&m_agent);
        m_world->DetachAgent(&m_claw);
        m_world->DetachAgent(&m_tail);
        BlendTreeDefinition::TearDown();
    }

    // Declared before the agents and controllers, so it is destroyed after them.
    CTestWorld m_world;
    // The controller is built on this definition and m_machine comes from its spawned tree, so the
    // definition has to outlive both.
    CTestDefinition m_definition;
    CTestDefinition m_clawDefinition; // empty
    CBlendTreeFSMDefinition* m_fsm = nullptr;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    CMoveAgent m_agent;
    CMovementBehavior m_behavior;
    CMoveAgent m_claw;
    CAttachedBehavior m_clawBehavior;
    CMoveAgent m_tail;
    CAttachedBehavior m_tailBehavior;
    std::unique_ptr<CRecordingController> m_clawController;
    std::unique_ptr<CBlendTreeController> m_controller;
    CBlendTreeFSM* m_machine = nullptr;
    CAnimNodeSelect* m_select = nullptr;
};

TEST_F(BlendTreeDefinitionSlot, EnteringASlotStatePlaysTheAttachmentsVersion)
{
    struct SCase
    {
        const char* animation;
        const char* attachmentFile;
    };
    // The attachment's name goes behind the directory after an underscore: "a/b/attack" splits
    // into "a/b" and "attack" and gives "a/b_claw/attack". Without a directory only "_claw"
    // remains in front. Backslashes come out as forward slashes.
    const SCase cases[] = {
        {"a/b/attack", "a/b_claw/attack"},
        {"attack", "_claw/attack"},
        {"a\\b\\attack", "a/b_claw/attack"},
    };
    // Serves the first and the third case, whose names differ only in their slashes.
    AddAnimationFile("a\\b\\attack", Clips({1.0f}));
    AddAnimationFile("attack", Clips({1.0f}));
    // Each play enters the other slot state; loop flags alternate too.
    for (int i = 0; i < 3; ++i)
    {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.animation);
        const bool loop = i % 2 == 0;
        const size_t before = m_clawController->m_calls.size();
        // The blend times are 0.3, 1.3 and 2.3, so a value left over from the play before would be
        // noticed.
        ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String(c.animation), 0.3f + float(i), loop, false));

        const auto& calls = m_clawController->m_calls;
        ASSERT_EQ(calls.size(), before + 1) << "ghost and tail are skipped";
        EXPECT_EQ(calls[before].m_name, c.attachmentFile);
        EXPECT_FLOAT_EQ(calls[before].m_blendTime, 0.3f + float(i)) << "this play's blend time";
        EXPECT_EQ(calls[before].m_loop, loop);
        // The play itself passed false, so the true is the handler's own: an attachment is asked
        // only for a version already in the cache.
        EXPECT_TRUE(calls[before].m_cachedOnly);
    }
}

TEST_F(BlendTreeDefinitionSlot, SlotEndHandsOneShotsToTheDefaultStateAndTellsTheScript)
{
    AddAnimationFile("data\\loop", Clips({1.0f}));
    AddAnimationFile("data\\once", Clips({1.0f}));

    // A looping slot goes on at the end of each cycle.
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("data/loop"), 0.0f, true, false));
    const int state = m_machine->GetCurrentState();
    // The first play goes to the second slot state, index 2 in this machine.
    ASSERT_EQ(state, m_definition.GetCustomSlotState(1));
    // Raised by hand instead of by advancing the animation. It holds the node id of the current
    // slot state, so it can be sent again below as long as that state stays current.
    const auto finished =
        CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(m_fsm->GetState(state).GetNode()->m_nodeId));
    // The event counts as handled although the state does not change, because the state's
    // transition to itself matched.
    EXPECT_TRUE(m_machine->OnEvent(finished, false));
    EXPECT_EQ(m_machine->GetCurrentState(), state);
    // Going round in the same slot state is not an exit, so the script hears nothing yet.
    EXPECT_EQ(GSquirrel.m_rootTable.GetSubElement("Events").GetSize(), 0);

    // A one-shot hands over to the default state over 0.25 s, and leaving
    // the slot state tells the agent's script.
    ASSERT_TRUE(m_controller->GetAnimationSlot()->LoadAnimation(String("data/once"), false, false));
    EXPECT_TRUE(m_machine->OnEvent(finished, false));
    EXPECT_EQ(m_machine->GetCurrentState(), m_fsm->GetDefaultState());
    // The rate is one over the blend time: 1 / 0.25 = 4. The transition's own 0.2 s would give 5,
    // so this also shows that the signal's hand-over sets the time. Entry 0 belongs to the default
    // state.
    EXPECT_FLOAT_EQ(m_select->GetEntry(0).m_blendRate, 4.0f);
    const CScriptObject events = GSquirrel.m_rootTable.GetSubElement("Events");
    ASSERT_EQ(events.GetSize(), 1);
    // The leading 1 is the id of the agent that played the slot, not that of an attachment.
    EXPECT_STREQ(events.GetSubElement(0).GetString(), "1 19 CustomAnimationFinished");
}
} // namespace
