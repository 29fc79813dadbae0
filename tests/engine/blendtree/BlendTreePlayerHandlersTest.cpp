// The player's handlers and signals on small machines built in code, for
// the player (agent 42, a recording player behaviour) whose script object
// names its two weapons, agents 7 and 8 of a test world with trees of their
// own: restarting a weapon's current animation, firing turned off through
// the script's "qm_User", animations lasting a private value's seconds and
// played on the weapons' trees, the animation taking over the movement,
// the custom slot's part and the custom handlers' script signal.
#include "engine/blendtree/BlendTreePlayerDefinition.h"

#include "engine/animation/AnimNodeAnimation.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/engine/blendtree/BlendTreePlayerTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BlendTreeFSMTest;

namespace
{
using PlayerDefinition = CPlayerBlendTreeControllerDefinition;

// The player's behaviour, recording its AnimationControl calls as "on 16".
class CPlayerHandlersTestPlayer final : public CPlayerMoveBehavior
{
public:
    using CPlayerMoveBehavior::CPlayerMoveBehavior;
    // Logs before forwarding to the real behaviour, so an entry is there whatever the base call
    // does, and state such as IsUnderAnimationControl still changes as it would in play.
    void AnimationControl(bool on, unsigned flags) override
    {
        m_calls.push_back(std::string(on ? "on " : "off ") + std::to_string(flags));
        CPlayerMoveBehavior::AnimationControl(on, flags);
    }
    // Grows for the whole test and is not cleared, so an expectation lists every call so far, as
    // in {"on 16", "off 0"}.
    std::vector<std::string> m_calls;
};

// The script side: the world object finds the player (id 42) by id, whose
// object holds the weapon ids; "qm_User" and AgentEvent log into Calls.
constexpr const char* PlayerHandlersScript = R"(
Calls <- [];
function AgentEvent(id, event, name) { ::Calls.append(id + " " + event + " " + name); }
PlayerWorld <- {
    Player = { qm_oidWeapon = 7, qm_oidSecondaryWeapon = 8 },
    qm_User = { function SetFireDisablingFlag(disable, reason) { ::Calls.append("fire " + disable + " " + reason); } },
    function GetById(id) { return id == 42 ? Player : null; }
};
)";

// Ties a player agent, a test world, a script world and two weapons together. A test builds its
// machines first, calls Start, then drives the states with Play events and looks at leaves, weapon
// states, Calls() and m_player.m_calls.
class BlendTreePlayerHandlers : public TFixture<CBlendTreeDefinitionTest>
{
protected:
    void SetUp() override
    {
        TFixture<CBlendTreeDefinitionTest>::SetUp();
        // The length of 2 seconds is what the expected speeds come from: playing it in 4 seconds
        // needs speed 2 / 4 = 0.5.
        AddAnimationFile("data\\animations\\reload", Clips({2.0f}));
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));
        // The agent only borrows the behaviour, which is a member of this fixture; TearDown has to
        // take the pointer back.
        m_agent.m_behavior = &m_player;
        for (BlendTreePlayerTest::SPlayerTestWeapon* weapon : {&m_primary, &m_secondary})
        {
            // The weapon's constructor builds its controller but does not initialise it, so this
            // has to come before a test reads the weapon's state or plays on it.
            ASSERT_TRUE(weapon->Controller().Initialize(&weapon->m_skeleton, 0));
            m_world->AttachAgent(&weapon->m_agent);
        }
        // Running the script for each test replaces Calls and PlayerWorld, so the log starts empty
        // and entries deleted by an earlier test are back.
        ASSERT_TRUE(GSquirrel.RunCode(PlayerHandlersScript));
        // Has to follow RunCode, which creates the PlayerWorld table looked up here.
        GSquirrel.m_world = ScriptValue("PlayerWorld");
    }
    void TearDown() override
    {
        // The script host is shared beyond this fixture, so it must not keep this test's world
        // table.
        GSquirrel.m_world.SetNull();
        // The player's tree goes while the behaviour and both weapons still exist, since its
        // handlers work on them.
        DropTree();
        for (BlendTreePlayerTest::SPlayerTestWeapon* weapon : {&m_primary, &m_secondary})
        {
            m_world->DetachAgent(&weapon->m_agent);
            // The controller was built over the weapon's own agent and tree, so it goes before
            // they do. The weapon's destructor resets it again, which does nothing on an empty
            // pointer.
            weapon->m_behavior.m_controller.reset();
        }
        // m_player is destroyed with this class's members, before the base fixture's; without this
        // the agent would be left with a dangling pointer.
        m_agent.m_behavior = nullptr;
        TFixture<CBlendTreeDefinitionTest>::TearDown();
    }

    // What the script heard so far.
    static std::vector<std::string> Calls()
    {
        // Looked up by name on every call and not through the host's m_world, so the log stays
        // readable after a test has set that world to null.
        const CScriptObject calls = ScriptValue("Calls");
        std::vector<std::string> texts;
        for (int i = 0; i < calls.GetSize(); ++i)
            texts.push_back(calls.GetString(i));
        return texts;
    }
    // A machine "Legs" of "Idle" and a state of that name with the handler,
    // each played by its name, active from the start.
    SMachine& AddStateWithHandler(const char* name, CBlendTreeFSMState::Handler* handler,
                                  CAnimNodeDefinition* node = nullptr)
    {
        // "Idle" is state 0 and the starting state, so the state added next has index 1; tests
        // rely on that with Leaf(1) and GetChildren(1).
        SMachine& machine = AddMachine("Legs", {"Idle"}, 0, true);
        const int state = machine.m_definition->AddState(String(name), node ? node : new CProbeDefinition(), handler);
        // With one transition each way a test can enter and leave the state repeatedly, but only
        // by alternating the two events.
        machine.m_definition->AddTransition(0, state, Play(name), 0.0f, nullptr);
        machine.m_definition->AddTransition(state, 0, Play("Idle"), 0.0f, nullptr);
        return machine;
    }

    CTestWorld m_world;
    CPlayerHandlersTestPlayer m_player{&m_agent};
    // The ids 7 and 8 must match those in the script's Player table. Both weapons start in
    // "Default", their state 0.
    BlendTreePlayerTest::SPlayerTestWeapon m_primary{7, {"Default", "Fire", "Reload"}};
    BlendTreePlayerTest::SPlayerTestWeapon m_secondary{8, {"Default", "Fire", "Reload"}};
};
} // namespace

TEST_F(BlendTreePlayerHandlers, WeaponStateRestartsTheWeaponMachinesCurrentAnimation)
{
    // One static handler serves both weapon states below, so what it restarts must come from the
    // state being entered: the machine with the state's name.
    auto* handler = &PlayerDefinition::s_cWeaponStateHandler;
    EXPECT_TRUE(handler->IsGlobalInstance());
    SMachine& torso = AddMachine("Torso", {"None"}, 0, true);
    for (const char* weapon : {"Sword", "Bow"})
    {
        const int state = torso.m_definition->AddState(String(weapon), new CProbeDefinition(), handler);
        torso.m_definition->AddTransition(0, state, Play(weapon), 0.0f, nullptr);
        torso.m_definition->AddTransition(state, 0, Play("None"), 0.0f, nullptr);
    }
    // "Bow" has no machine of its own: entering it changes nothing.
    SMachine& sword = AddMachine("Sword", {"Default", "Slash"}, 1, true);
    Start();
    // The rest of the test needs "Slash" to be current, so that leaf 1 is the one to restart and
    // leaf 0 the one to leave alone.
    ASSERT_EQ(sword.m_fsm->GetCurrentState(), 1);
    // Both leaves get values that differ from a restarted animation's speed 1 and progress 0, so a
    // restart and a leaf left alone can be told apart.
    for (CProbeNode* leaf : sword.m_leaves)
    {
        leaf->m_speed = 0.25f;
        leaf->m_progress = 0.75f;
    }

    ASSERT_TRUE(m_controller->OnEvent(Play("Bow")));
    EXPECT_EQ(sword.Leaf(1).m_progress, 0.75f);
    // The weapon states are reachable only from "None", so the way from "Bow" to "Sword" leads
    // through it.
    ASSERT_TRUE(m_controller->OnEvent(Play("None")));
    ASSERT_TRUE(m_controller->OnEvent(Play("Sword")));
    EXPECT_EQ(sword.Leaf(1).m_speed, 1.0f);
    EXPECT_EQ(sword.Leaf(1).m_progress, 0.0f);
    EXPECT_EQ(sword.Leaf(0).m_speed, 0.25f) << "only the current animation";
    EXPECT_EQ(sword.Leaf(0).m_progress, 0.75f);
}

TEST_F(BlendTreePlayerHandlers, DisabledFireIsToldToTheUserOnEntryAndExit)
{
    auto* handler = &PlayerDefinition::s_cDisableFireHandler;
    EXPECT_TRUE(handler->IsGlobalInstance());
    AddStateWithHandler("Reload", handler);
    Start();
    ASSERT_TRUE(m_controller->OnEvent(Play("Reload")));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"fire true 1"}));
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"fire true 1", "fire false 1"}));

    // Without a user, or without a world object, nothing is called.
    ASSERT_TRUE(GSquirrel.RunCode("PlayerWorld.rawdelete(\"qm_User\");"));
    ASSERT_TRUE(m_controller->OnEvent(Play("Reload")));
    // Done while "Reload" is still active, so entry was tried without a user and exit is now tried
    // without a world.
    GSquirrel.m_world.SetNull();
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(BlendTreePlayerHandlers, HandlerPlaysTheAnimationForThePrivateValuesSeconds)
{
    const int reload = m_tree->DefinePrivateValue(1024.0f, String("FireReload"));
    auto* animation = new CAnimNodeAnimationDefinition(String("data\\animations\\reload"), m_skeleton.get(), false);
    ASSERT_TRUE(animation->m_valid);
    // The empty name means no weapon animation, which leaves only the speed of the player's own
    // node to check.
    SMachine& legs = AddStateWithHandler("Reload", new PlayerDefinition::Handler(reload, String(""), false), animation);
    Start();
    CAnimNode* node = legs.m_select->GetChildren(1);
    ASSERT_NE(node->AsAnimationNode(), nullptr);

    struct SCase
    {
        float value; // the private value; < 0: never set
        float speed;
    };
    // The speed is the clip's 2 seconds divided by the value: 2 / 0.5 = 4 and 2 / 4 = 0.5. The
    // unset case uses the default 1024 and must come first, because a value once set stays set.
    const SCase cases[] = {{-1.0f, 2.0f / 1024.0f}, {0.5f, 4.0f}, {4.0f, 0.5f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        if (c.value >= 0.0f)
            m_controller->SetPrivateValue(reload, c.value);
        // A speed that no case expects, so a match proves that entering the state wrote it.
        node->SetSpeed(9.0f);
        ASSERT_TRUE(m_controller->OnEvent(Play("Reload")));
        EXPECT_FLOAT_EQ(node->GetSpeed(), c.speed);
        // Back to "Idle", so that the next round enters "Reload" again.
        ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    }
    // A value of 0 would make the speed endless: the animation keeps its own.
    m_controller->SetPrivateValue(reload, 0.0f);
    node->SetSpeed(9.0f);
    ASSERT_TRUE(m_controller->OnEvent(Play("Reload")));
    EXPECT_EQ(node->GetSpeed(), 9.0f);
}

TEST_F(BlendTreePlayerHandlers, HandlerPlaysTheWeaponsAnimationAtTheSpeedFactor)
{
    const int reload = m_tree->DefinePrivateValue(1024.0f, String("FireReload"));
    auto* animation = new CAnimNodeAnimationDefinition(String("data\\animations\\reload"), m_skeleton.get(), false);
    SMachine& legs = AddMachine("Legs", {"Idle"}, 0, true);
    struct SCase
    {
        const char* state;
        int privateValue;
        const char* weaponAnimation;
        bool secondary;
    };
    const SCase cases[] = {
        {"Reload", reload, "Reload", false},
        {"Fire", -1, "Fire", true},
        {"Still", -1, "", false},
    };
    for (const SCase& c : cases)
    {
        // Only the state with a private value needs a real clip, whose length gives the speed; the
        // others make do with a probe.
        CAnimNodeDefinition* node =
            c.privateValue == -1 ? static_cast<CAnimNodeDefinition*>(new CProbeDefinition()) : animation;
        const int state = legs.m_definition->AddState(
            String(c.state), node,
            new PlayerDefinition::Handler(c.privateValue, String(c.weaponAnimation), c.secondary));
        legs.m_definition->AddTransition(0, state, Play(c.state), 0.0f, nullptr);
        legs.m_definition->AddTransition(state, 0, Play("Idle"), 0.0f, nullptr);
    }
    Start();
    m_controller->SetPrivateValue(reload, 4.0f);

    // The primary weapon plays "Reload" at the animation's speed factor.
    ASSERT_TRUE(m_controller->OnEvent(Play("Reload")));
    EXPECT_EQ(m_primary.State(), "Reload");
    // 2 seconds of clip over a private value of 4 give 0.5, and the weapon runs at that same
    // factor.
    EXPECT_FLOAT_EQ(m_primary.Controller().GetSpeed(), 0.5f);
    EXPECT_EQ(m_secondary.State(), "Default");
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));

    // The secondary flag chooses the other weapon; without a private value
    // its speed is overwritten with 1.
    m_secondary.Controller().OverwriteSpeed(0.25f);
    ASSERT_TRUE(m_controller->OnEvent(Play("Fire")));
    EXPECT_EQ(m_secondary.State(), "Fire");
    EXPECT_EQ(m_secondary.Controller().GetSpeed(), 1.0f);
    // Leaving the player's state did not put the primary weapon back: it stays in "Reload" until
    // something else is played on it.
    EXPECT_EQ(m_primary.State(), "Reload");
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));

    // No animation name: neither weapon is touched.
    m_primary.Controller().OverwriteSpeed(0.25f);
    ASSERT_TRUE(m_controller->OnEvent(Play("Still")));
    EXPECT_EQ(m_primary.Controller().GetSpeed(), 0.25f);
    EXPECT_EQ(m_secondary.State(), "Fire");
}

TEST_F(BlendTreePlayerHandlers, WeaponSignalPlaysOnTheChosenWeaponWithoutChangingItsSpeed)
{
    SMachine& legs = AddMachine("Legs", {"Idle", "Aim"}, 0, true);
    // The signals sit on the transitions, not on a state: going to "Aim" plays on the secondary
    // weapon, coming back plays on the primary.
    legs.m_definition->AddTransition(0, 1, Play("Aim"), 0.0f,
                                     new PlayerDefinition::WeaponAnimationSignal(String("Fire"), true));
    legs.m_definition->AddTransition(1, 0, Play("Idle"), 0.0f,
                                     new PlayerDefinition::WeaponAnimationSignal(String("Reload"), false));
    Start();
    // Speeds other than 1 would show an overwrite such as the state handler makes.
    m_primary.Controller().OverwriteSpeed(0.25f);
    m_secondary.Controller().OverwriteSpeed(0.25f);

    ASSERT_TRUE(m_controller->OnEvent(Play("Aim")));
    EXPECT_EQ(m_secondary.State(), "Fire");
    EXPECT_EQ(m_primary.State(), "Default");
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    EXPECT_EQ(m_primary.State(), "Reload");
    EXPECT_EQ(m_primary.Controller().GetSpeed(), 0.25f);
    EXPECT_EQ(m_secondary.Controller().GetSpeed(), 0.25f);

    // A player without a secondary weapon: nothing is played.
    ASSERT_TRUE(GSquirrel.RunCode("PlayerWorld.Player.rawdelete(\"qm_oidSecondaryWeapon\");"));
    // The weapon still stands in "Fire" from before; without this reset, a wrongly played "Fire"
    // could not be seen.
    m_secondary.Controller().PlayAnimation(String("Default"));
    ASSERT_TRUE(m_controller->OnEvent(Play("Aim")));
    EXPECT_EQ(m_secondary.State(), "Default");
}

TEST_F(BlendTreePlayerHandlers, DynamicStateHandsTheMovementToItsAnimation)
{
    SMachine& legs = AddStateWithHandler("Roll", &PlayerDefinition::GetDynamicHandler());
    EXPECT_EQ(&PlayerDefinition::GetDynamicHandler(), &PlayerDefinition::GetDynamicHandler());
    EXPECT_TRUE(PlayerDefinition::GetDynamicHandler().IsGlobalInstance());
    Start();
    ASSERT_TRUE(m_controller->OnEvent(Play("Roll")));
    EXPECT_EQ(m_player.m_calls, (std::vector<std::string>{"on 16"}));
    EXPECT_TRUE(m_player.IsUnderAnimationControl());
    // The motion node is the leaf of the entered state, index 1; on exit it becomes null again.
    EXPECT_EQ(m_controller->GetMotionNode(), &legs.Leaf(1));
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    EXPECT_EQ(m_player.m_calls, (std::vector<std::string>{"on 16", "off 0"}));
    EXPECT_FALSE(m_player.IsUnderAnimationControl());
    EXPECT_EQ(m_controller->GetMotionNode(), nullptr);
}

// The slot's part runs after the shared slot handler, which already tells
// the script that the custom animation finished.
TEST_F(BlendTreePlayerHandlers, SlotPartAfterTheSharedSlotHandlerTellsTheScriptOnce)
{
    PlayerDefinition::AnimationSlotHandler& slot = PlayerDefinition::GetAnimationSlotHandler();
    EXPECT_EQ(&slot, &PlayerDefinition::GetAnimationSlotHandler());
    EXPECT_TRUE(slot.IsGlobalInstance());
    // The order of the arguments matters: the shared handler comes first and the player's part
    // second.
    SMachine& legs = AddStateWithHandler("CustomNode0", CBlendTreeFSMState::MultiHandler::CombineHandlers(
                                                            &CustomAnimationSlotHandler::GetInstance(), &slot));
    Start();
    ASSERT_TRUE(m_controller->OnEvent(Play("CustomNode0")));
    EXPECT_EQ(m_controller->GetMotionNode(), &legs.Leaf(1));
    ASSERT_TRUE(m_controller->OnEvent(Play("Idle")));
    // Both handlers run on leaving the state, so a second report from the player's part would show
    // up as a second entry.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"42 19 CustomAnimationFinished"}));
    EXPECT_EQ(m_player.m_calls, (std::vector<std::string>{"on 16", "off 0"}));
    EXPECT_EQ(m_controller->GetMotionNode(), nullptr);
}

TEST_F(BlendTreePlayerHandlers, SignalEventTellsTheAgentsScript)
{
    const int id = AddLogEventsHandler("LHandOverride");
    Start();
    PlayerDefinition::SignalEvent signal(String("LeftHandOn"));
    // The signal is run directly on an event handler of the tree, so no machine or transition is
    // needed.
    signal.DoSignal(m_controller->GetEventHandler(id));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"42 19 LeftHandOn"}));
}
