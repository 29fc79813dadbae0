// The player's definition read from player tables over in-memory kit files:
// its five machines and fixed layout with the two overrides and the
// left-hand handler, the dependencies at run time, the legs' crouch switch,
// a weapon's starting animation restarting, the reload speed from a private
// value nobody set, weapon synchronisation on the weapons' own trees, the
// turning idle and tables missing parts; the sample player table over the
// kit writer's humanoid.
#include "tests/engine/blendtree/BlendTreePlayerTestSupport.h"

#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/blendtree/BlendTreeOverrideNodeEventHandler.h"
#include "engine/blendtree/BlendTreePlayerController.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

using namespace BlendTreePlayerTest;

namespace
{
using PlayerNames = std::vector<std::string>;

// The base controller with the player's master weights: the definition's
// machines and handlers run without the player controller's own update.
class CPlayerDefinitionTestController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    // The definition's nodes and input properties address master weights by index, 9 and 10 among
    // them, so the count has to be the player definition's and not the base controller's own.
    unsigned GetMasterWeightsCount() const override
    {
        return CPlayerBlendTreeControllerDefinition::MASTER_WEIGHT_COUNT;
    }
};

// The weapons' trees.
constexpr std::initializer_list<const char*> PlayerDefinitionGunStates = {"Default", "fire",     "reload",
                                                                          "holster", "holster2", "shoot"};

// The player's script object names weapons 7 and 8; agent events are kept.
constexpr const char* PlayerDefinitionScript = R"(
Calls <- [];
function AgentEvent(id, event, name) { ::Calls.append(id + " " + event + " " + name); }
PlayerWorld <- {
    Player = { qm_oidWeapon = 7, qm_oidSecondaryWeapon = 8 },
    function GetById(id) { return id == 42 ? Player : null; }
};
)";

// Fixture for the tests below. A test reads a player table into a definition, starts a bare
// controller on it and sends events by name. Two optional weapons with small trees of their own
// stand in the test world, where the player's script object points at them by id.
class BlendTreePlayerDefinition : public CBlendTreePlayerTest
{
protected:
    void TearDown() override
    {
        // The script world is let go first, then the player, then the weapons. The world was given
        // the address of each weapon's agent, so the agents are detached before the fixture's
        // unique_ptrs free them, and the controllers go before the base class tears down the rest.
        GSquirrel.m_world.SetNull();
        DropPlayer();
        // Both pointers are null in tests that did not call AddWeapons.
        for (SPlayerTestWeapon* weapon : {m_primary.get(), m_secondary.get()})
            if (weapon)
            {
                m_world->DetachAgent(&weapon->m_agent);
                weapon->m_behavior.m_controller.reset();
            }
        CBlendTreePlayerTest::TearDown();
    }

    CPlayerDefinitionTestController* Start()
    {
        CPlayerDefinitionTestController* controller = StartController<CPlayerDefinitionTestController>();
        // An ASSERT macro returns without a value and cannot stand in a function with a result, so
        // this is an EXPECT and callers wrap the call in ASSERT_NE to stop on null.
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    // The script world and the two weapons in the test world.
    void AddWeapons()
    {
        // A failed ASSERT leaves this helper but not the test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. Running the script also starts "Calls" as an empty array.
        ASSERT_TRUE(GSquirrel.RunCode(PlayerDefinitionScript));
        GSquirrel.m_world = ScriptValue("PlayerWorld");
        // The ids 7 and 8 must equal qm_oidWeapon and qm_oidSecondaryWeapon in the script, as
        // these numbers are what ties the player to its weapons.
        m_primary = std::make_unique<SPlayerTestWeapon>(7, PlayerDefinitionGunStates);
        m_secondary = std::make_unique<SPlayerTestWeapon>(8, PlayerDefinitionGunStates);
        for (SPlayerTestWeapon* weapon : {m_primary.get(), m_secondary.get()})
        {
            // Each weapon's tree runs on the weapon's own skeleton, so what it plays can be told
            // apart from the player's machines.
            ASSERT_TRUE(weapon->m_behavior.m_controller->Initialize(&weapon->m_skeleton, 0));
            m_world->AttachAgent(&weapon->m_agent);
        }
    }
    static PlayerNames Calls()
    {
        // The array grows over the whole test and is not emptied here. An entry reads like "42 19
        // LeftHandOn": agent id, event number, name.
        const CScriptObject calls = ScriptValue("Calls");
        PlayerNames texts;
        for (int i = 0; i < calls.GetSize(); ++i)
            texts.push_back(calls.GetString(i));
        return texts;
    }

    const CAnimNodeDefinition* StateNode(const char* machine, const char* state) const
    {
        // The name must belong to an existing state: an unknown one gives the id -1, which is
        // passed on to GetState unchecked.
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(machine);
        return fsm->GetState(fsm->GetStateId(String(state))).GetNode();
    }
    // The weapon's state current in "Torso" at once, as the controller's
    // weapon choice does it; then, when asked, the weapon's "Default".
    void ChooseWeapon(const char* weapon, bool toDefault = false)
    {
        // The blend time of 0 makes the change immediate. Selecting the state also activates the
        // weapon's machine, since that machine is a dependent of the state.
        Machine("Torso")->SelectState(StateId("Torso", weapon), 0.0f);
        ASSERT_EQ(CurrentState("Torso"), weapon);
        // A weapon's machine comes up in its starting state, "Draw" for the rifle. Tests that need
        // the transitions out of "Default" ask for this second step.
        if (toDefault)
            Machine(weapon)->SelectState(StateId(weapon, "Default"), 0.0f);
    }
    bool IsActive(const char* machine) const { return Machine(machine)->IsActive(); }
    const COverrideNodeEventHandler* LeftHandHandler() const
    {
        // The id comes from the definition and also finds the running handler in the controller.
        // The cast is unchecked and relies on "LHandOverride" being an override handler, which the
        // layout test verifies with a dynamic_cast on its definition.
        return static_cast<const COverrideNodeEventHandler*>(
            m_controller->GetEventHandler(m_definition->GetEventHandlerId(String("LHandOverride"))));
    }

    std::unique_ptr<SPlayerTestWeapon> m_primary;
    std::unique_ptr<SPlayerTestWeapon> m_secondary;
};

// The handlers combined into a state's handler, in order.
void PlayerFlattenHandlers(CBlendTreeFSMState::Handler* handler, std::vector<CBlendTreeFSMState::Handler*>& out)
{
    // A MultiHandler holds two handlers, either of which may be a pair again, so a chain is a
    // binary tree. Walking first before second keeps the order: ((a, b), c) comes out as a, b, c.
    // A null handler adds nothing, so a state without one gives an empty list.
    if (auto* multi = dynamic_cast<CBlendTreeFSMState::MultiHandler*>(handler))
    {
        PlayerFlattenHandlers(multi->GetFirst(), out);
        PlayerFlattenHandlers(multi->GetSecond(), out);
    }
    else if (handler)
        out.push_back(handler);
}

std::vector<CBlendTreeFSMState::Handler*> PlayerHandlersOf(const CBlendTreeFSMDefinition& fsm, const char* state)
{
    std::vector<CBlendTreeFSMState::Handler*> handlers;
    PlayerFlattenHandlers(fsm.GetState(fsm.GetStateId(String(state))).GetHandler(), handlers);
    return handlers;
}

template <class THandler>
std::vector<const THandler*> PlayerHandlersOfKind(const CBlendTreeFSMDefinition& fsm, const char* state)
{
    // Handlers of other kinds are dropped and the rest stay in order, so a test can compare one
    // kind exactly without knowing what else is combined into the state.
    std::vector<const THandler*> found;
    for (CBlendTreeFSMState::Handler* handler : PlayerHandlersOf(fsm, state))
        if (const auto* kind = dynamic_cast<const THandler*>(handler))
            found.push_back(kind);
    return found;
}

// A standard vector can be compared with a literal list, and gtest prints its elements when they
// differ.
std::vector<float> PlayerMask(const TDynArray<float>& mask) { return std::vector<float>(mask.begin(), mask.end()); }
} // namespace

TEST_F(BlendTreePlayerDefinition, TheTableFillsFiveMachinesOfTheFixedLayout)
{
    ASSERT_NE(ReadPlayer(), nullptr);
    // Errors and warnings must both be absent: the table has entries that give no state, such as
    // the number among the rifle's, and skipping them has to be silent.
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    const CPlayerBlendTreeControllerDefinition& definition = *m_definition;

    EXPECT_EQ(StateNames("LegsPose"), (PlayerNames{"Default", "Crouch"}));
    // The count and the first name are enough here, because the order of the others follows the
    // script table.
    EXPECT_EQ(StateNames("LegsAnim").size(), 6u);
    EXPECT_EQ(StateNames("LegsAnim")[0], "Default");
    EXPECT_EQ(StateNames("LHand"), (PlayerNames{"Default", "Grenade"}));
    // Table order is the script's; the names are what matter.
    PlayerNames torso = StateNames("Torso");
    std::sort(torso.begin(), torso.end());
    EXPECT_EQ(torso, (PlayerNames{"Pistol", "Rifle"}));
    PlayerNames rifle = StateNames("Rifle");
    // "Default" is checked at index 0 before sorting, since sorting would put "Aim" ahead of it.
    // Its place matters: the dependency check further down takes state 0 of "Body" as "Default".
    EXPECT_EQ(rifle[0], "Default");
    std::sort(rifle.begin(), rifle.end());
    EXPECT_EQ(rifle, (PlayerNames{"Aim", "Default", "Draw", "Fire", "Reload"})) << "the number entry is skipped";
    PlayerNames body = StateNames("Body");
    EXPECT_EQ(body[0], "Default");
    std::sort(body.begin(), body.end());
    EXPECT_EQ(body, (PlayerNames{"Climb", "CustomNode0", "CustomNode1", "Death", "Default"}))
        << "no state of the default transitions";
    EXPECT_EQ(definition.GetCustomSlotFSM(), MachineDefinition("Body"));

    EXPECT_EQ(definition.GetTorsoFSMId(), definition.GetFSMId(String("Torso")));
    EXPECT_EQ(definition.GetBodyFSMId(), definition.GetFSMId(String("Body")));
    EXPECT_EQ(definition.GetLegsAnimFSMId(), definition.GetFSMId(String("LegsAnim")));
    EXPECT_EQ(definition.GetLegsPoseFSMId(), definition.GetFSMId(String("LegsPose")));
    // This is the index of "Crouch" in "LegsPose", whose states were checked above to be "Default"
    // (0) and "Crouch" (1).
    EXPECT_EQ(definition.GetCrouchStateId(), 1);
    EXPECT_EQ(definition.GetWeaponFovTrack(), 0);
    EXPECT_EQ(definition.GetEngineMovementTrack(), 1);
    EXPECT_EQ(definition.GetMouseInputTrack(), 2);
    EXPECT_EQ(definition.GetHeadToSpineTrack(), 3);
    // Standing: idle, walk, run and sprint blended by speed; crouching two.
    EXPECT_EQ(definition.GetStandingMovementFlags(), 1u | 8u);
    EXPECT_EQ(definition.GetCrouchingMovementFlags(), 1u);

    // "Body" is the root; its "Default" is override A over the legs with B.
    EXPECT_EQ(definition.GetRootNodeDefinition(), MachineDefinition("Body")->GetSelectNodeDefinition());
    const auto* upper = dynamic_cast<const CAnimNodeOverrideDefinition*>(StateNode("Body", "Default"));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->GetInput(), MachineDefinition("LegsAnim")->GetSelectNodeDefinition());
    // Override A has balance 1, so the upper body covers the legs from the start. B below has
    // balance 0 and stays without effect until its handler switches it on.
    EXPECT_EQ(upper->GetBalance(), 1.0f);
    // Bones: Root Pelvis LeftLeg RightLeg Spine Spine1 Neck Head
    // LeftShoulder LeftArm RightShoulder RightArm.
    EXPECT_EQ(PlayerMask(upper->GetMask()), (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    const auto* hand = dynamic_cast<const CAnimNodeOverrideDefinition*>(upper->GetOverride());
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetInput(), MachineDefinition("Torso")->GetSelectNodeDefinition());
    EXPECT_EQ(hand->GetOverride(), MachineDefinition("LHand")->GetSelectNodeDefinition());
    EXPECT_EQ(hand->GetBalance(), 0.0f);
    // Bones 8 and 9 are "LeftShoulder" and "LeftArm". The right arm, at 10 and 11, stays with the
    // torso's animation.
    EXPECT_EQ(PlayerMask(hand->GetMask()), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}));
    EXPECT_GE(hand->m_nodeId, 0);
    EXPECT_EQ(StateNode("LegsAnim", "Default"), MachineDefinition("LegsPose")->GetSelectNodeDefinition());
    EXPECT_EQ(StateNode("Torso", "Rifle"), MachineDefinition("Rifle")->GetSelectNodeDefinition());

    // "LHandOverride" switches B on PLAY and STOP of "LHand" over 0.2 s.
    const auto* handler = dynamic_cast<const COverrideNodeEventHandlerDefinition*>(
        definition.GetEventHandler(definition.GetEventHandlerId(String("LHandOverride"))));
    ASSERT_NE(handler, nullptr);
    // The handler has to name the very node found in the tree above, so pointers are compared and
    // not just equal settings.
    EXPECT_EQ(handler->GetOverrideNodeDefinition(), hand);
    EXPECT_EQ(handler->GetOnEvent(), CBlendTreeEvent(CBlendTreeEvent::PLAY, String("LHand")));
    EXPECT_EQ(handler->GetOffEvent(), CBlendTreeEvent(CBlendTreeEvent::STOP, String("LHand")));
    EXPECT_FLOAT_EQ(handler->GetBlendTime(), 0.2f);
    EXPECT_FALSE(handler->IsActiveAtStart());
    EXPECT_FALSE(handler->IsOverrideOnActivation());
    // The "LHand" machine hangs on the handler and not on a state of "Body", so it runs while the
    // override is on.
    EXPECT_EQ(handler->GetDependents().Count(), 1u);
    EXPECT_EQ(handler->GetDependents()[0], definition.GetFSMId(String("LHand")));

    // Dependencies: the four on "Body" in "Default", each weapon on its state.
    std::vector<int> bodyDependents(MachineDefinition("Body")->GetState(0).GetDependents().begin(),
                                    MachineDefinition("Body")->GetState(0).GetDependents().end());
    // The list mixes ids of machines and of one event handler, all plain ints. Both sides are
    // sorted because the order in which dependents were added is of no interest.
    std::sort(bodyDependents.begin(), bodyDependents.end());
    std::vector<int> expected = {definition.GetFSMId(String("Torso")), definition.GetFSMId(String("LegsPose")),
                                 definition.GetFSMId(String("LegsAnim")),
                                 definition.GetEventHandlerId(String("LHandOverride"))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodyDependents, expected);
    for (const char* weapon : {"Rifle", "Pistol"})
    {
        const CBlendTreeFSMState& state = MachineDefinition("Torso")->GetState(StateId("Torso", weapon));
        ASSERT_EQ(state.GetDependents().Count(), 1u) << weapon;
        EXPECT_EQ(state.GetDependents()[0], definition.GetFSMId(String(weapon)));
        // The weapon states share one static handler, so its address identifies it.
        EXPECT_EQ(state.GetHandler(), &CPlayerBlendTreeControllerDefinition::s_cWeaponStateHandler);
    }
    // With -1 the torso starts in no state at all and no weapon's machine runs until a weapon is
    // chosen.
    EXPECT_EQ(MachineDefinition("Torso")->GetStartingState(), -1);
    EXPECT_TRUE(MachineDefinition("Body")->IsActiveAtStart());

    // Private values, input properties.
    EXPECT_EQ(definition.GetPrivateValueId(String("FireReload")), 0);
    EXPECT_EQ(definition.GetPrivateValueId(String("ClipReload")), 1);
    EXPECT_EQ(definition.GetPrivateValues()[0].m_value, 1024.0f);
    EXPECT_EQ(definition.GetPrivateValues()[1].m_value, 1024.0f);
    const auto& properties = definition.GetInputPropertyDefs();
    ASSERT_EQ(properties.Count(), 3u);
    EXPECT_EQ(properties[0].m_kind, uint32_t(CBlendTreeControllerDefinition::CInputPropertyDef::VECTOR));
    EXPECT_EQ(properties[0].m_vectorUpdater, &CPlayerBlendTreeController::VelocityPropertyUpdater);
    // The template argument picks the updater, so comparing function addresses also checks the
    // index. 9 is the master weight that the turning idle blends by.
    EXPECT_EQ(properties[1].m_floatUpdater, &CBlendTreeController::BasicPropertyUpdater<9>);
    EXPECT_EQ(properties[2].m_floatUpdater, &CBlendTreeController::BasicPropertyUpdater<10>);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(properties[i].m_rate, 2.0f);
}

TEST_F(BlendTreePlayerDefinition, TheAnimationKeysAddThePlayersHandlersAndSignals)
{
    ASSERT_NE(ReadPlayer(), nullptr);
    using Definition = CPlayerBlendTreeControllerDefinition;
    const CBlendTreeFSMDefinition& rifle = *MachineDefinition("Rifle");
    // Looks for the handler by address. That works because the definition's handlers sought here
    // are shared objects, not made anew for a state.
    auto has = [](const std::vector<CBlendTreeFSMState::Handler*>& handlers, const CBlendTreeFSMState::Handler* one)
    { return std::find(handlers.begin(), handlers.end(), one) != handlers.end(); };
    EXPECT_TRUE(has(PlayerHandlersOf(rifle, "Fire"), &Definition::s_cDisableFireHandler));
    EXPECT_TRUE(has(PlayerHandlersOf(*MachineDefinition("Body"), "Climb"), &Definition::GetDynamicHandler()));
    EXPECT_TRUE(has(PlayerHandlersOf(*MachineDefinition("LegsAnim"), "Jump"), &Definition::GetDynamicHandler()));
    EXPECT_TRUE(
        has(PlayerHandlersOf(*MachineDefinition("Body"), "CustomNode0"), &Definition::GetAnimationSlotHandler()));

    struct SCase
    {
        const char* machine;
        const char* state;
        // A tuple lists what a synchronising handler was given. The private value is an id, 0 for
        // "FireReload" and 1 for "ClipReload", with -1 for none; the last member tells the
        // secondary weapon from the primary.
        std::vector<std::tuple<int, std::string, bool>> handlers; // private value, weapon animation, secondary
    };
    const SCase cases[] = {
        {"Rifle", "Fire", {{-1, "fire", false}}},
        // A value that is not a string: the secondary plays the primary's name.
        {"Rifle", "Reload", {{0, "reload", false}, {0, "reload", true}}},
        {"Pistol", "Reload", {{1, "", false}}},
        {"Rifle", "Draw", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.machine) + " " + c.state);
        std::vector<std::tuple<int, std::string, bool>> read;
        // The vectors are compared whole, so a missing handler, an extra one or a changed order
        // fails. For the rifle's "Reload" the primary's handler has to come before the
        // secondary's.
        for (const auto* handler : PlayerHandlersOfKind<Definition::Handler>(*MachineDefinition(c.machine), c.state))
            read.emplace_back(handler->m_privateValueId, handler->m_weaponAnimation.c_str(), handler->m_secondary);
        EXPECT_EQ(read, c.handlers);
    }
}

TEST_F(BlendTreePlayerDefinition, BodyStatesSwitchTheLayersOnAndOffAndTheLeftHandOverrides)
{
    // The script world is set up before the controller starts. It also supplies AgentEvent, whose
    // record is compared further down.
    ASSERT_NO_FATAL_FAILURE(AddWeapons());
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(CurrentState("Body"), "Default");
    EXPECT_EQ(CurrentState("LegsPose"), "Default");
    EXPECT_EQ(CurrentState("Torso"), "-") << "no weapon before one is chosen";
    // These are "Body" itself, active at start, and the dependents of its "Default". "LHand" waits
    // for its handler, and the two weapons wait for a state of "Torso".
    for (const char* machine : {"Body", "LegsPose", "LegsAnim", "Torso"})
        EXPECT_TRUE(IsActive(machine)) << machine;
    for (const char* machine : {"LHand", "Rifle", "Pistol"})
        EXPECT_FALSE(IsActive(machine)) << machine;
    ASSERT_NE(LeftHandHandler(), nullptr);
    EXPECT_TRUE(LeftHandHandler()->IsActive());

    // Entries that gave no state have no transitions either.
    for (const char* event : {"Broken", "DefaultTransitions"})
        EXPECT_FALSE(m_controller->PlayAnimation(String(event))) << event;
    EXPECT_EQ(CurrentState("Body"), "Default");
    EXPECT_EQ(CurrentState("LegsAnim"), "Default");

    ChooseWeapon("Rifle");
    EXPECT_TRUE(IsActive("Rifle"));
    EXPECT_FALSE(IsActive("Pistol"));

    // The left hand over the torso, with its script signals.
    EXPECT_TRUE(m_controller->PlayAnimation(String("LHand")));
    EXPECT_TRUE(LeftHandHandler()->IsOverriding());
    EXPECT_TRUE(IsActive("LHand"));
    EXPECT_TRUE(m_controller->StopAnimation(String("LHand")));
    EXPECT_FALSE(LeftHandHandler()->IsOverriding());
    EXPECT_FALSE(IsActive("LHand"));
    // The whole record is compared, so nothing before this point, choosing the rifle included, may
    // have sent another agent event.
    EXPECT_EQ(Calls(), (PlayerNames{"42 19 LeftHandOn", "42 19 LeftHandOff"}));

    // A body animation turns off what depends on "Default" and back.
    EXPECT_TRUE(m_controller->PlayAnimation(String("Death")));
    EXPECT_EQ(CurrentState("Body"), "Death");
    for (const char* machine : {"LegsPose", "LegsAnim", "Torso", "Rifle"})
        EXPECT_FALSE(IsActive(machine)) << machine;
    EXPECT_FALSE(LeftHandHandler()->IsActive());
    // The default transitions of "BodyAnimations" take it back.
    EXPECT_TRUE(m_controller->OnEvent(CBlendTreeEvent(CBlendTreeEvent::eType(2), String("Body"))));
    EXPECT_EQ(CurrentState("Body"), "Default");
    EXPECT_TRUE(IsActive("Torso"));
    // The torso keeps its state while inactive, so the rifle comes back without being chosen
    // again.
    EXPECT_EQ(CurrentState("Torso"), "Rifle");
    EXPECT_TRUE(IsActive("Rifle"));
}

TEST_F(BlendTreePlayerDefinition, CrouchAndDefaultSwitchTheLegsOverAFractionOfASecond)
{
    ASSERT_NE(Start(), nullptr);
    CAnimNodeSelect* legs = Machine("LegsPose")->GetSelectNode();
    struct SStep
    {
        const char* event;
        const char* state;
        // Entries of the select node are indexed like the machine's states: 0 is "Default" and 1
        // is "Crouch". The second step runs the same blend backwards.
        unsigned in;
        unsigned out;
    };
    for (const SStep& step : {SStep{"Crouch", "Crouch", 1, 0}, SStep{"Default", "Default", 0, 1}})
    {
        SCOPED_TRACE(step.event);
        EXPECT_TRUE(m_controller->PlayAnimation(String(step.event)));
        EXPECT_EQ(CurrentState("LegsPose"), step.state);
        // The rate is weight per second: a blend of 0.175 s gives about 5.71.
        EXPECT_FLOAT_EQ(legs->GetEntry(step.in).m_blendRate, 1.0f / 0.175f);
        EXPECT_EQ(legs->GetEntry(step.in).m_targetWeight, 1.0f);
        EXPECT_EQ(legs->GetEntry(step.out).m_targetWeight, 0.0f);
        // One tick of 0.1 s covers about 0.57 of the blend, so the weight lies strictly between 0
        // and 1. After the second, 0.2 s exceed 0.175 s and the weights must stop at exactly 1 and
        // 0, hence the comparison without tolerance.
        TickAnimation(0.1f);
        EXPECT_GT(legs->GetEntry(step.in).m_currentWeight, 0.0f);
        EXPECT_LT(legs->GetEntry(step.in).m_currentWeight, 1.0f);
        TickAnimation(0.1f);
        EXPECT_EQ(legs->GetEntry(step.in).m_currentWeight, 1.0f);
        EXPECT_EQ(legs->GetEntry(step.out).m_currentWeight, 0.0f);
    }
    // The legs are in "Default" after the second step and have no transition from there to itself,
    // so nothing takes the event.
    EXPECT_FALSE(m_controller->PlayAnimation(String("Default"))) << "already standing";
}

TEST_F(BlendTreePlayerDefinition, AWeaponsStartingAnimationPlayedAgainRestarts)
{
    ASSERT_NE(Start(), nullptr);
    // The weapon is left in its starting state on purpose, without the step to "Default", because
    // the restart being tested belongs to that state.
    ChooseWeapon("Rifle");
    EXPECT_EQ(CurrentState("Rifle"), "Draw") << "the starting state";
    CAnimNode* draw = Machine("Rifle")->GetCurrentNode();
    ASSERT_NE(draw, nullptr);
    // Playing for 0.2 s first moves the progress clearly away from 0, so the 0 read after the
    // second "Draw" can only come from a restart.
    TickAnimation(0.2f);
    ASSERT_GT(draw->GetProgress(), 0.1f);
    EXPECT_TRUE(m_controller->PlayAnimation(String("Draw")));
    EXPECT_EQ(CurrentState("Rifle"), "Draw");
    EXPECT_EQ(draw->GetProgress(), 0.0f);
    // The restarted node must be running and not merely rewound; the next tick of 0.1 s then moves
    // its progress by 0.1.
    EXPECT_GT(draw->GetSpeed(), 0.0f);
    TickAnimation(0.1f);
    EXPECT_NEAR(draw->GetProgress(), 0.1f, 1e-4f);

    // Another state does not restart on its own name: it has no such
    // transition.
    EXPECT_TRUE(m_controller->PlayAnimation(String("Holster")));
    // The first "Fire" enters the state and the second, sent from within it, finds no transition
    // and returns false.
    EXPECT_TRUE(m_controller->PlayAnimation(String("Fire")));
    EXPECT_FALSE(m_controller->PlayAnimation(String("Fire")));
}

TEST_F(BlendTreePlayerDefinition, AReloadLastsThePrivateValuesSeconds)
{
    ASSERT_NE(Start(), nullptr);
    struct SCase
    {
        const char* weapon;
        const char* value; // null: never set (1024 s)
        float seconds;
        float duration;
    };
    // The unset cases have to come first: all cases share one controller, and a private value once
    // set stays set. The durations are those of the clips, so the two weapons also tell apart
    // which clip was used.
    const SCase cases[] = {
        {"Rifle", nullptr, 1024.0f, 2.048f},
        {"Pistol", nullptr, 1024.0f, 1.5f},
        {"Rifle", "FireReload", 1.024f, 2.048f},
        {"Pistol", "ClipReload", 3.0f, 1.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.weapon) + (c.value ? std::string(" ") + c.value : std::string(" unset")));
        if (c.value)
            m_controller->SetPrivateValue(m_controller->GetPrivateValueId(String(c.value)), c.seconds);
        ChooseWeapon(c.weapon, true);
        ASSERT_TRUE(m_controller->PlayAnimation(String("Reload")));
        ASSERT_EQ(CurrentState(c.weapon), "Reload");
        CAnimNode* reload = Machine(c.weapon)->GetCurrentNode();
        // Speed is clip length over wanted seconds. The unset rifle gives 2.048 / 1024 = 0.002,
        // practically standing still; set to 1.024 s it gives 2. The pistol at 3 s gives 1.5 / 3 =
        // 0.5.
        EXPECT_NEAR(reload->GetSpeed(), c.duration / c.seconds, 1e-6f);
        EXPECT_TRUE(m_controller->StopAnimation(String("Reload")));
        // Taking the torso out of its state turns the weapon's machine off, so the next case
        // enters its weapon afresh.
        Machine("Torso")->SelectState(-1, 0.0f);
    }
}

TEST_F(BlendTreePlayerDefinition, WeaponAnimationsPlayOnTheWeaponsOwnTrees)
{
    ASSERT_NO_FATAL_FAILURE(AddWeapons());
    ASSERT_NE(Start(), nullptr);
    // Starts from "Default", so that "Fire" is a transition out of it and not out of "Draw".
    ChooseWeapon("Rifle", true);
    struct SStep
    {
        const char* event;
        const char* state;
        const char* primary;
        const char* secondary;
    };
    // The steps build on each other. "Fire" has a handler for the primary alone, so the secondary
    // is still in "Default". "Holster" then leads from "Fire" back to "Default", and its weapon
    // animations come from the transition and not from a state. "Reload" has a handler for either
    // weapon, and both carry the primary's name.
    const SStep steps[] = {
        {"Fire", "Fire", "fire", "Default"},
        // The transition's signals: both weapons, each its own name.
        {"Holster", "Default", "holster", "holster2"},
        // "SynchronizeWithSecondaryWeapon" true: the primary's name on both.
        {"Reload", "Reload", "reload", "reload"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.event);
        EXPECT_TRUE(m_controller->PlayAnimation(String(step.event)));
        EXPECT_EQ(CurrentState("Rifle"), step.state);
        EXPECT_EQ(m_primary->State(), step.primary);
        EXPECT_EQ(m_secondary->State(), step.secondary);
    }
}

TEST_F(BlendTreePlayerDefinition, TheTurningIdleBlendsThreeAnimationsByMasterWeightNine)
{
    struct SCase
    {
        const char* legs;
        bool turning;
    };
    // The blend needs both turning animations. With just one of them the table falls back to the
    // plain looping idle.
    const SCase cases[] = {
        {R"({ Default = { idle = "idle", idle_rotate_l = "idle_rotate_l", idle_rotate_r = "idle_rotate_r" } })", true},
        {R"({ Default = { idle = "idle", idle_rotate_l = "idle_rotate_l" } })", false},
        {R"({ Default = { idle = "idle", idle_rotate_r = "idle_rotate_r" } })", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.legs);
        ASSERT_NE(ReadPlayer(PlayerTable({{"LegsAnimations", c.legs}})), nullptr);
        // None of these tables has a walking animation, so no movement flag may be set for
        // standing.
        EXPECT_EQ(m_definition->GetStandingMovementFlags(), 0u);
        const CAnimNodeDefinition* idle = StateNode("LegsPose", "Default");
        if (!c.turning)
        {
            const auto* single = dynamic_cast<const CAnimNodeAnimationDefinition*>(idle);
            ASSERT_NE(single, nullptr);
            EXPECT_NE(single->m_resource, nullptr);
            EXPECT_TRUE(single->m_loop);
            continue;
        }
        const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(idle);
        ASSERT_NE(blend, nullptr);
        ASSERT_EQ(blend->GetChildren().Count(), 3u);
        // Weights of idle, turn left and turn right as master weight 9 runs
        // from turning left (-1) to turning right (1).
        struct SWeights
        {
            float turn;
            float idle, left, right;
        };
        // The idle's weight is 1 - |turn| and each side takes the part of turn on its own sign, so
        // the three add up to 1. At -0.5 that is 0.5 idle, 0.5 left and 0 right.
        const SWeights weights[] = {
            {-1.0f, 0.0f, 1.0f, 0.0f}, {-0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
            {0.5f, 0.5f, 0.0f, 0.5f},  {1.0f, 0.0f, 0.0f, 1.0f},
        };
        for (const SWeights& w : weights)
        {
            SCOPED_TRACE(w.turn);
            // Every weight except number 9 is 0, so a child that read another index would stay at
            // its value for no turn and fail. The weights are evaluated on the definition
            // directly, without a controller.
            float master[13] = {};
            master[9] = w.turn;
            const float expected[3] = {w.idle, w.left, w.right};
            for (uint32_t child = 0; child < 3; ++child)
            {
                const SAnimNodeWeight& weight = blend->GetChildren()[child]->m_weight;
                EXPECT_EQ(weight.GetMasterWeightIndex(), 9);
                EXPECT_NEAR(weight.GetWeight(master, 13), expected[child], 1e-5f) << "child " << child;
            }
        }
        // The names appear in the failure message alone; what is checked is that each child found
        // its resource and loops.
        const char* files[3] = {"idle", "idle_rotate_l", "idle_rotate_r"};
        for (uint32_t child = 0; child < 3; ++child)
        {
            const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(blend->GetChildren()[child]);
            ASSERT_NE(animation, nullptr);
            EXPECT_NE(animation->m_resource, nullptr) << files[child];
            EXPECT_TRUE(animation->m_loop);
        }
    }
}

TEST_F(BlendTreePlayerDefinition, TablesMissingPartsReadAndRun)
{
    struct SCase
    {
        const char* what;
        std::string table;
        // An empty list means that the states of "LegsAnim" are not compared in that case. The
        // list for "Torso" is compared in every case, and empty there means no weapon states.
        PlayerNames legsAnim;
        PlayerNames torso;
    };
    const SCase cases[] = {
        {"nothing but the class", "{ Class = 8 }", {"Default"}, {}},
        {"no legs", PlayerTable({}, {"LegsAnimations"}), {"Default"}, {"Rifle", "Pistol"}},
        {"no left hand", PlayerTable({}, {"LeftHand"}), {}, {"Rifle", "Pistol"}},
        {"no weapons", PlayerTable({}, {"Weapons"}), {}, {}},
        {"no body animations", PlayerTable({}, {"BodyAnimations"}), {}, {"Rifle", "Pistol"}},
        {"a weapon without animations", PlayerTable({{"Weapons", "{ Knife = {} }"}}), {}, {"Knife"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ReadPlayer(c.table), nullptr);
        if (!c.legsAnim.empty())
        {
            EXPECT_EQ(StateNames("LegsAnim"), c.legsAnim);
        }
        PlayerNames torso = StateNames("Torso");
        // The case is const, so a copy is sorted.
        PlayerNames expected = c.torso;
        std::sort(torso.begin(), torso.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(torso, expected);
        // Whatever the table leaves out, the states of these two machines must still have a node
        // to play.
        for (const char* machine : {"LegsPose", "LHand"})
            for (int state = 0; state < MachineDefinition(machine)->GetStatesCount(); ++state)
                EXPECT_NE(MachineDefinition(machine)->GetState(state).GetNode(), nullptr) << machine;
        // A controller is started anew for every table, on the definition just read.
        ASSERT_NE(Start(), nullptr);
        // The results are ignored, because whether an event is taken depends on the parts the
        // table has. "Crouch" followed by "Default" must still end in the standing pose.
        for (const char* event : {"Crouch", "LHand", "Default"})
            m_controller->PlayAnimation(String(event));
        m_controller->StopAnimation(String("LHand"));
        EXPECT_EQ(CurrentState("LegsPose"), "Default");
        for (const std::string& weapon : c.torso)
        {
            ChooseWeapon(weapon.c_str());
            // The weapon may have no "Fire", as "Knife" here, and the event then has to pass
            // without harm. The same goes for "Climb" in a table without body animations.
            m_controller->PlayAnimation(String("Fire"));
        }
        m_controller->PlayAnimation(String("Climb"));
        TickAnimation(0.1f);
        TickAnimation(0.1f);
    }
}

TEST_F(BlendTreePlayerDefinition, AWeaponDefaultWithoutAnimationGivesNoDefaultState)
{
    ASSERT_NE(
        ReadPlayer(PlayerTable(
            {{"Weapons", R"({ Knife = { Default = { Loop = true }, Special = { Stab = { Animation = "rifle_fire" },
                                                                           Slash = "rifle_draw" } } })"}})),
        nullptr);
    PlayerNames knife = StateNames("Knife");
    std::sort(knife.begin(), knife.end());
    // "Default" has settings but names no animation, so it gives no state. "Special" is a group
    // and not a state itself: its entries become states of the weapon, whether written as a table
    // with "Animation" or as a bare string.
    EXPECT_EQ(knife, (PlayerNames{"Slash", "Stab"}));
    EXPECT_EQ(MachineDefinition("Knife")->GetStateId(String("Default")), -1);
}

// The sample player table over the kit writer's humanoid: every clip loads
// and binds, and the player's own controller runs a few frames, walking,
// crouching and with a weapon.
TEST_F(BlendTreePlayerDefinition, TheSamplePlayerTableRunsOverTheSampleHumanoid)
{
    const char* const clips[] = {"idle", "walk", "run", "turn"};
    // The files are put under the paths that the table and the skeleton ask for, before anything
    // loads. A clip is renamed on the way: fixture "humanoid_idle" becomes "idle.hkt" in the
    // humanoid's folder.
    AddFile("data\\meshes\\humanoid.hkt", AnimationTest::FixtureFile("humanoid"));
    for (const char* clip : clips)
        AddFile(std::string("data\\animations\\humanoid\\") + clip + ".hkt",
                AnimationTest::FixtureFile((std::string("humanoid_") + clip).c_str()));
    std::ifstream in(std::string(IRONVALE_SOURCE_DATA) + "/scripts/blendtrees/player.nut");
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the text empty, so this also catches a wrong data
    // path.
    ASSERT_FALSE(text.str().empty());
    ASSERT_TRUE(GSquirrel.RunCode(text.str().c_str()));
    const CScriptObject table = GSquirrel.m_rootTable.GetSubElement("q_PlayerBlendTree");
    ASSERT_TRUE(table.IsTable());
    EXPECT_EQ(table.GetInt("Class"), 8);

    // Earlier messages are cleared so that the exact list of warnings below holds just those of
    // building this tree.
    m_recorder.m_messages.clear();
    MakeAgent();
    CAnimAnimatedSkeleton skeleton(String("data\\meshes\\humanoid"));
    // The tree comes from the factory, as chosen by the table's class, and not from the fixture's
    // bare controller. It is given the address of the local skeleton, which is declared first and
    // so outlives it.
    std::unique_ptr<CBlendTreeController> tree(GBlendTreeFactory.CreateBlendTree(m_agent.get(), &skeleton, table));
    ASSERT_NE(tree, nullptr);
    // The humanoid has neither layer's bone: the layers mask nothing.
    EXPECT_EQ(Logged(LOG_WARNING), (PlayerNames{"Unable to find bone 'LeftShoulder' in skeleton!\n",
                                                "Unable to find bone 'Spine1' in skeleton!\n"}));
    EXPECT_EQ(Logged(LOG_ERROR), PlayerNames{});
    auto* player = dynamic_cast<CPlayerBlendTreeController*>(tree.get());
    ASSERT_NE(player, nullptr);
    const CBlendTreeControllerDefinition& definition = *tree->GetDefinition();
    const SDefinitionClips boundClips = DefinitionClipsBound(definition);
    EXPECT_EQ(boundClips.unboundMachines, PlayerNames{}) << "every clip binds";
    EXPECT_GT(boundClips.leaves, 10);

    Behavior().SetMovementInput(Vec2(0.0f, 1.0f));
    // The animation set is the weapon's name, and here the player's controller chooses the weapon
    // itself instead of the test setting the state of "Torso".
    EXPECT_TRUE(player->SetAnimationSet(String("Rifle")));
    for (int frame = 0; frame < 10; ++frame)
    {
        // Step and time are advanced together so that they agree for anything that reads the clock
        // during the frame. Ten frames make a third of a second.
        m_clock.m_step = 1.0f / 30.0f;
        m_clock.m_time += m_clock.m_step;
        // The controller updates first, then the skeleton advances by the same step, and sampling
        // comes last so that it sees this frame's state.
        player->Update();
        skeleton.Tick(m_clock.m_step);
        skeleton.Sample(nullptr, false);
        // Crouching starts after the fifth frame, which leaves five frames to run with the switch
        // under way.
        if (frame == 4)
        {
            EXPECT_TRUE(player->SetCrouch(true));
        }
    }
    EXPECT_TRUE(player->IsCrouching());
    EXPECT_TRUE(player->PlayAnimation(String("Fire")));
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    // The tree is destroyed before the factory that made it is shut down.
    tree.reset();
    CBlendTreeFactory::Shutdown();
}
