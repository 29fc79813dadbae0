// The NPC's tree over the creature fixture's rig: which turns and pose
// flags a movement table gives, the steering driving movement and turning on
// the spot, strict and blended turns playing once and handing the behaviour
// to the animation, pose flags following the movement state, and the
// override side's plain movement.
#include "engine/blendtree/BlendTreeNPC.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "tests/engine/blendtree/BlendTreeCreatureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Turning states are given to the steering agent in radians, whereas StrictTurn and BlendedTurn
// take degrees.
constexpr float NPCTestPi = std::numbers::pi_v<float>;

// The turn clips the NPC tables name beside the creature fixture's, with
// their lengths in seconds.
const std::vector<std::pair<std::string, float>>& NPCTestClips()
{
    // Built on the first call and returned by reference after that. The lengths are part of the
    // expectations: the frame counts in the turn tests follow from 0.75, 0.9 and 0.5 seconds, so
    // changing one here moves the frame in which a turn ends.
    static const std::vector<std::pair<std::string, float>> clips = {
        {"walk_b", 1.0f},    {"walk_r", 1.0f},    {"walk_l", 1.0f},    {"walk_fr", 1.0f},  {"walk_fl", 1.0f},
        {"walk_br", 1.0f},   {"walk_bl", 1.0f},   {"turn_l", 1.0f},    {"turn_r", 1.0f},   {"turn90_l", 0.75f},
        {"turn90_r", 0.75f}, {"turn180_l", 0.9f}, {"turn180_r", 0.9f}, {"tb_l0", 0.5f},    {"tb_l90_1", 0.5f},
        {"tb_l90_2", 0.5f},  {"tb_l180", 0.5f},   {"tb_r0", 0.5f},     {"tb_r90_1", 0.5f}, {"tb_r90_2", 0.5f},
        {"tb_r180", 0.5f},
    };
    return clips;
}

// The eight blended-turn keys and their files.
const char* const NPCTestBlendedKeys =
    R"(turnBlendedL0 = "tb_l0", turnBlendedL90_1 = "tb_l90_1", turnBlendedL90_2 = "tb_l90_2",
       turnBlendedL180 = "tb_l180", turnBlendedR0 = "tb_r0", turnBlendedR90_1 = "tb_r90_1",
       turnBlendedR90_2 = "tb_r90_2", turnBlendedR180 = "tb_r180")";

// A movement table with every kind of turn.
std::string NPCTestFullMovement(const std::string& extra = "")
{
    // The extra text goes in as the last keys, after a comma that is added only when there is
    // some. Pass it without a comma of its own, as in "TurnSpeedMultiplier = 1.5".
    return std::string(R"({ idle = "idle", walk = "walk", run = "run", turnL = "turn_l", turnR = "turn_r",
        turn90L = "turn90_l", turn90R = "turn90_r", turn180L = "turn180_l", turn180R = "turn180_r", )") +
           NPCTestBlendedKeys + (extra.empty() ? "" : ", " + extra) + " }";
}

// An NPC table whose set "Default" is that movement with the special
// "Attack", with more sets after.
std::string NPCTestTable(const std::string& movement, const std::string& moreSets = "")
{
    // The movement is pasted in as script text, so it may be a table or a quoted string. With no
    // further sets the comma after "Default" is left trailing before the closing brace, and the
    // script reader has to accept that.
    return R"({ Class = 3, Path = "data/", AnimationSets = { Default = { Movement = )" + movement +
           R"(, Special = { Attack = { Animation = "attack" } } }, )" + moreSets + " } }";
}

// A test gives Start a table, then drives the controller through m_npc or the behaviour's steering
// and moves time on with Tick. Read alone is enough when only node definitions are looked at,
// since it starts no controller.
class BlendTreeNPC : public BlendTreeCreatureTest::CBlendTreeCreatureTest
{
protected:
    void SetUp() override
    {
        // The creature fixture is set up first, as the NPC's clips are added to its files.
        CBlendTreeCreatureTest::SetUp();
        for (const auto& [name, duration] : NPCTestClips())
            AddCreatureClip(name, duration);
    }

    CNPCBlendTreeControllerDefinition* Read(const std::string& table)
    {
        return ReadCreature<CNPCBlendTreeControllerDefinition>(table);
    }
    // The controller of the table over the fixture's agent, whose behaviour
    // starts with those pose flags.
    CNPCBlendTreeController* Start(const std::string& table, unsigned poseFlags = 0)
    {
        // A table that is rejected gives null here, which is why the tests wrap Start in a fatal
        // assertion before they touch m_npc.
        if (!Read(table))
            return nullptr;
        // The flags are set before the controller exists, so a test can see whether starting it
        // replaced them or left them alone.
        Behavior()->SetPoseFlags(poseFlags);
        m_npc = StartController<CNPCBlendTreeController, CNPCBlendTreeControllerDefinition>();
        return m_npc;
    }

    BlendTreeCreatureTest::CCreatureTestBehavior& NPCBehavior() { return *Behavior(); }
    // As the tests below use them, weights 0 to 7 are the directions clockwise from forward, 8 is
    // ten times the current speed and 9 is the amount of turn.
    float Weight(unsigned index) const { return Skeleton()->GetBlendTreeMasterWeight(index); }
    // The weight a node definition has under the skeleton's master weights.
    float NodeWeight(const CAnimNodeDefinition& node) const
    {
        // Evaluates the definition against the live master weights, so it gives the share a node
        // should have now, without looking at the running node.
        return node.m_weight.GetWeight(Skeleton()->GetMasterWeights(), Skeleton()->GetBlendTreeMasterWeightsCount());
    }
    // The run-time node of the machine's state of that name.
    CAnimNode* StateNode(const char* machine, const char* state) const
    {
        const CBlendTreeFSM* fsm = Machine(machine);
        return fsm ? fsm->GetStateNode(StateId(machine, state)) : nullptr;
    }
    const CAnimNodeDefinition* StateNodeDefinition(const char* machine, const char* state) const
    {
        const int id = StateId(machine, state);
        // An unknown state gives null; the machine itself must exist.
        return id < 0 ? nullptr : MachineDefinition(machine)->GetState(id).GetNode();
    }
    // The select entry of the machine's state of that name.
    const CAnimNodeSelect::SEntry& SelectEntry(const char* machine, const char* state) const
    {
        // Callers name a machine and a state that exist, since the id is used as the index
        // straight away. The entry is returned by reference, so it shows the running select node's
        // present values.
        return Machine(machine)->GetSelectNode()->GetEntry(unsigned(StateId(machine, state)));
    }

    // Set by Start and null until then; this fixture never deletes it.
    CNPCBlendTreeController* m_npc = nullptr;
};
} // namespace

// --- Reading ---

TEST_F(BlendTreeNPC, MovementKeysGiveTheirTurnsAndPoseFlagsAndMissingPartnersBuildNone)
{
    struct SCase
    {
        const char* what;
        std::string movement;
        unsigned poseFlags;
        std::vector<std::string> states; // of the set's machine "Default"
    };
    // Each kind of turn is all or nothing and has its own flag: 1 for turnL with turnR, 2 for the
    // 90 pair, 4 for the 180 pair, 8 for all eight blended keys. Flag 16 comes with the
    // eight-direction walk. A key whose partner is missing adds neither a state nor a flag, as
    // with turn90L alone beside both 180s, which gives just 4. The turnL pair adds a flag but no
    // state, because it plays inside the movement state.
    const SCase cases[] = {
        {"every turn",
         NPCTestFullMovement(),
         1 | 2 | 4 | 8,
         {"Default", "Default_TurnL90", "Default_TurnR90", "Default_TurnL180", "Default_TurnR180", "BlendedTurn",
          "Attack"}},
        {"idle and walk only", R"({ idle = "idle", walk = "walk" })", 0, {"Default", "Attack"}},
        {"no gait: a state that plays nothing",
         "{ turn90L = \"turn90_l\", turn90R = \"turn90_r\" }",
         2,
         {"Default", "Default_TurnL90", "Default_TurnR90", "Attack"}},
        {"turnL without turnR", R"({ idle = "idle", turnL = "turn_l" })", 0, {"Default", "Attack"}},
        {"turn90L without turn90R, both 180s",
         R"({ idle = "idle", turn90L = "turn90_l", turn180L = "turn180_l", turn180R = "turn180_r" })",
         4,
         {"Default", "Default_TurnL180", "Default_TurnR180", "Attack"}},
        {"turn90R without turn90L", R"({ idle = "idle", turn90R = "turn90_r" })", 0, {"Default", "Attack"}},
        {"seven of the eight blended turns",
         R"({ idle = "idle", turnBlendedL0 = "tb_l0", turnBlendedL90_1 = "tb_l90_1", turnBlendedL90_2 = "tb_l90_2",
              turnBlendedL180 = "tb_l180", turnBlendedR0 = "tb_r0", turnBlendedR90_1 = "tb_r90_1",
              turnBlendedR90_2 = "tb_r90_2" })",
         0,
         {"Default", "Attack"}},
        {"eight blended turns alone",
         std::string(R"({ idle = "idle", )") + NPCTestBlendedKeys + " }",
         8,
         {"Default", "BlendedTurn", "Attack"}},
        {"eight-direction walk",
         R"({ idle = "idle", walk = "walk", walk_b = "walk_b", walk_r = "walk_r", walk_l = "walk_l",
              walk_fr = "walk_fr", walk_fl = "walk_fl", walk_br = "walk_br", walk_bl = "walk_bl",
              turnL = "turn_l", turnR = "turn_r" })",
         1 | 16,
         {"Default", "Attack"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 0xff differs from every expected value, so a behaviour that was never written to can be
        // told from one that was given 0.
        ASSERT_NE(Start(NPCTestTable(c.movement), 0xff), nullptr);
        // The order counts as well: movement first, then the strict turns, the blended turn and
        // the special.
        EXPECT_EQ(StateNames("Default"), c.states);
        EXPECT_EQ(CurrentState("Default"), "Default");
        // The movement state's handler hands its flags over on entry; a
        // state without flags has no pose handler and leaves the behaviour.
        EXPECT_EQ(m_npc->GetPoseFlags(), c.poseFlags);
        // For "idle and walk only" the controller reports 0 while the behaviour still holds 0xff;
        // for "every turn" both read 15.
        EXPECT_EQ(NPCBehavior().GetPoseFlags(), c.poseFlags ? c.poseFlags : 0xffu);
        // State 0 is the movement state, the first name in every list above.
        EXPECT_EQ(MachineDefinition("Default")->GetState(0).GetHandler() != nullptr, c.poseFlags != 0);
    }
}

TEST_F(BlendTreeNPC, DefinitionAddsTwoInputPropertiesAndTheControllerElevenMasterWeights)
{
    // The controller has to be started, not just its definition read, because the master weights
    // counted below are the skeleton's.
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement())), nullptr);
    // The order is fixed by use: property 0 is the velocity and property 1 the turn.
    const auto& properties = m_definition->GetInputPropertyDefs();
    ASSERT_EQ(properties.Count(), 2u);
    EXPECT_EQ(properties[0].m_kind, uint32_t(CBlendTreeControllerDefinition::CInputPropertyDef::VECTOR));
    EXPECT_FLOAT_EQ(properties[0].m_rate, 2.0f);
    EXPECT_EQ(properties[0].m_vectorUpdater, &CNPCBlendTreeController::VelocityPropertyUpdater);
    EXPECT_EQ(properties[1].m_kind, uint32_t(CBlendTreeControllerDefinition::CInputPropertyDef::SCALAR));
    EXPECT_FLOAT_EQ(properties[1].m_rate, 4.0f);
    // The template argument is the master weight written to, the same 9 that the turn animations
    // are remapped on.
    EXPECT_EQ(properties[1].m_floatUpdater, &CBlendTreeController::BasicPropertyUpdater<9>);
    // Eleven weights make the indices 0 to 10; the bare arrays in the next test have that same
    // length.
    EXPECT_EQ(Skeleton()->GetBlendTreeMasterWeightsCount(), 11u);

    // A table the creature reader rejects gets no properties either.
    CNPCBlendTreeControllerDefinition rejected;
    // AnimationSets must be a table, so the 5 makes the read fail.
    EXPECT_FALSE(rejected.ReadDefinition(ScriptValue(R"({ Class = 3, AnimationSets = 5 })"),
                                         String(BlendTreeCreatureTest::CreatureRig)));
    EXPECT_EQ(rejected.GetInputPropertyDefs().Count(), 0u);
}

TEST_F(BlendTreeNPC, TurnsPlayTheirFilesOnceAtTheTurnSpeedMultiplier)
{
    ASSERT_NE(Read(NPCTestTable(NPCTestFullMovement("TurnSpeedMultiplier = 1.5"))), nullptr);
    const struct
    {
        const char* state;
        const char* file;
    } turns[] = {{"Default_TurnL90", "animations\\turn90_l"},
                 {"Default_TurnR90", "animations\\turn90_r"},
                 {"Default_TurnL180", "animations\\turn180_l"},
                 {"Default_TurnR180", "animations\\turn180_r"}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.state);
        const auto* animation =
            dynamic_cast<const CAnimNodeAnimationDefinition*>(StateNodeDefinition("Default", turn.state));
        ASSERT_NE(animation, nullptr);
        ASSERT_NE(animation->m_resource, nullptr);
        const std::string path = animation->m_resource->GetPath().AsString().c_str();
        // A search for a part of the path, so neither the folder in front nor an extension behind
        // matters.
        EXPECT_NE(path.find(turn.file), std::string::npos) << path;
        EXPECT_FALSE(animation->m_loop);
        EXPECT_FLOAT_EQ(animation->m_speedScale, 1.5f);
        // A turn plays once and its end has to be noticed, so it carries an id of 0 or more.
        EXPECT_GE(animation->m_nodeId, 0);
    }
    // The blended turn: eight children remapped on weight 9, each reporting
    // its end under the blend's id.
    const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(StateNodeDefinition("Default", "BlendedTurn"));
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->GetChildren().Count(), 8u);
    // The children run from the farthest left to the farthest right. Two of them peak at 0, one
    // for each side, which makes eight children over seven values.
    const float peaks[8] = {-3, -2, -1, 0, 0, 1, 2, 3};
    for (uint32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const auto* child = dynamic_cast<const CAnimNodeAnimationDefinition*>(blend->GetChildren()[i]);
        ASSERT_NE(child, nullptr);
        EXPECT_NE(child->m_resource, nullptr);
        EXPECT_FALSE(child->m_loop);
        EXPECT_FLOAT_EQ(child->m_speedScale, 1.5f);
        // With one id for all, the end of whichever child finishes first ends the whole turn.
        EXPECT_EQ(child->m_nodeId, blend->m_nodeId);
        EXPECT_EQ(child->m_weight.GetMasterWeightIndex(), 9);
        // Only weight 9 is set, so a child that listened to any other weight would come out wrong.
        float master[11] = {};
        master[9] = peaks[i];
        EXPECT_NEAR(child->m_weight.GetWeight(master, 11), 1.0f, 1e-5f);
    }
    // Between two peaks the two neighbours share the turn; "L0" and "R0"
    // only fall away from 0 on their own side.
    const struct
    {
        float turn;
        float weights[8];
    } shares[] = {
        {2.5f, {0, 0, 0, 0, 0, 0, 0.5f, 0.5f}},
        {-1.5f, {0, 0.5f, 0.5f, 0, 0, 0, 0, 0}},
        {0.5f, {0, 0, 0, 0, 0.5f, 0.5f, 0, 0}},
        {-0.25f, {0, 0, 0.25f, 0.75f, 0, 0, 0, 0}},
    };
    // The weights of each row add up to 1. At 0.5 the right-hand child that peaks at 0 has a half,
    // while its left-hand twin has nothing.
    for (const auto& share : shares)
    {
        SCOPED_TRACE(share.turn);
        float master[11] = {};
        master[9] = share.turn;
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_NEAR(blend->GetChildren()[i]->m_weight.GetWeight(master, 11), share.weights[i], 1e-5f) << i;
    }
}

// --- Controller ---

TEST_F(BlendTreeNPC, TurningStateMovesPropertyOneAtFourPerSecondWithinOneWithTheTurningIdle)
{
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement())), nullptr);
    // The whole movement blend of the state, in spite of the variable's name; the turning idle is
    // its first child.
    const auto* idle = dynamic_cast<const CAnimNodeBlendDefinition*>(StateNodeDefinition("Default", "Default"));
    ASSERT_NE(idle, nullptr);
    // The movement blend of idle, walk and run; its first child the idle
    // blend of "idle", "turnL" and "turnR".
    const auto* turning = dynamic_cast<const CAnimNodeBlendDefinition*>(idle->GetChildren()[0]);
    ASSERT_NE(turning, nullptr);
    ASSERT_EQ(turning->GetChildren().Count(), 3u);

    struct SStep
    {
        float turningState; // radians
        float weight9;      // after one frame of 0.1 s
    };
    // Each step goes on from the weight the one before left, so the order matters. At 4 per second
    // a frame of 0.1 s moves the weight by at most 0.4. A state of -pi/2 aims at the limit of -1,
    // so the third frame stops there instead of at -1.2. The way back to 0 goes -0.6, -0.2, 0. For
    // pi/8 the target is 0.5, reached from 0.4 by a shorter step, and pi is held at 1.
    const SStep steps[] = {
        {-NPCTestPi / 2, -0.4f},
        {-NPCTestPi / 2, -0.8f},
        {-NPCTestPi / 2, -1.0f},
        {-NPCTestPi / 2, -1.0f},
        {0.0f, -0.6f},
        {0.0f, -0.2f},
        {0.0f, 0.0f},
        {NPCTestPi / 8, 0.4f},
        {NPCTestPi / 8, 0.5f},
        {NPCTestPi, 0.9f},
        {NPCTestPi, 1.0f},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.turningState << " -> " << step.weight9);
        NPCBehavior().GetSteeringAgent().SetTurningState(step.turningState);
        Tick(0.1f);
        EXPECT_NEAR(Weight(9), step.weight9, 1e-4f);
        // The comparison is with the literal in the table, not the computed weight, so exact
        // equality works.
        if (step.weight9 == -1.0f)
        {
            EXPECT_NEAR(NodeWeight(*turning->GetChildren()[0]), 0.0f, 1e-5f); // idle
            EXPECT_NEAR(NodeWeight(*turning->GetChildren()[1]), 1.0f, 1e-5f); // turnL
            EXPECT_NEAR(NodeWeight(*turning->GetChildren()[2]), 0.0f, 1e-5f); // turnR
        }
        if (step.weight9 == 0.0f)
        {
            EXPECT_NEAR(NodeWeight(*turning->GetChildren()[0]), 1.0f, 1e-5f);
        }
    }
}

TEST_F(BlendTreeNPC, WithoutTheTurningIdleTheTurningStateIsNotFed)
{
    ASSERT_NE(Start(NPCTestTable(R"({ idle = "idle", walk = "walk", turn90L = "turn90_l", turn90R = "turn90_r" })")),
              nullptr);
    // Flag 1, the one the turnL pair gives, is not set.
    EXPECT_EQ(m_npc->GetPoseFlags(), 2u);
    NPCBehavior().GetSteeringAgent().SetTurningState(-NPCTestPi / 2);
    // Five frames at 0.4 each would be more than enough to reach -1 if the turning state were fed.
    for (int i = 0; i < 5; ++i)
        Tick(0.1f);
    EXPECT_EQ(Weight(9), 0.0f);
}

TEST_F(BlendTreeNPC, SteeringMovementDrivesSpeedAndDirectionsAndGetCurrentSpeed)
{
    // The vector below has a length of 0.5, so the speed goes 0.2, 0.4 and then 0.5, the last step
    // cut short at the target.
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement())), nullptr);
    NPCBehavior().SetSteeringMovement(Vec3(0.3f, 0.4f, 0.0f));
    // Property 0 moves 2.0 per second: 0.2 a frame, so three frames.
    Tick(0.1f);
    EXPECT_NEAR(m_npc->GetCurrentSpeed(), 0.2f, 1e-4f);
    Tick(0.1f);
    Tick(0.1f);
    // The master weight is ten times the speed that GetCurrentSpeed returns.
    EXPECT_NEAR(Weight(8), 5.0f, 1e-4f);
    EXPECT_NEAR(m_npc->GetCurrentSpeed(), 0.5f, 1e-5f);
    // Forward is +y and right is +x, so (0.3, 0.4) points 36.87 degrees clockwise from forward.
    // That is 0.82 of the 45 degrees to front-right, which leaves 0.18 for forward.
    EXPECT_NEAR(Weight(0), 0.18f, 0.005f);
    EXPECT_NEAR(Weight(1), 0.82f, 0.005f);
    // Only the two directions beside the heading share the weight; the others are exactly 0.
    for (unsigned i = 2; i < 8; ++i)
        EXPECT_EQ(Weight(i), 0.0f) << i;
}

TEST_F(BlendTreeNPC, VelocityUpdaterSharesThePlayersDirectionsButLeavesTheSpeedUnlimited)
{
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement())), nullptr);
    // Both components of a unit diagonal, so "back-left" has length 1 and speed 10.
    const float r = std::sqrt(0.5f);
    struct SCase
    {
        const char* what;
        Vec2 movement;
        float speed;
        float directions[8]; // forward, then clockwise
    };
    // The second row moves slightly to the right, yet its directions read forward while the speed
    // weight still shows 0.05. The last row keeps the full 25.
    const SCase cases[] = {
        {"standing reads forward", {0.0f, 0.0f}, 0.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"barely moving reads forward", {0.005f, 0.0f}, 0.05f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"back-left", {-r, -r}, 10.0f, {0, 0, 0, 0, 0, 1, 0, 0}},
        {"right", {1.0f, 0.0f}, 10.0f, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"sprint length", {0.0f, 1.5f}, 15.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"past the player's limit", {0.0f, -2.5f}, 25.0f, {0, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Called directly, the updater skips the limit of 2.0 per second, so the weights are there
        // at once. Each call writes all the weights checked here, so the cases need no reset
        // between them.
        CNPCBlendTreeController::VelocityPropertyUpdater(*m_npc, c.movement);
        EXPECT_NEAR(Weight(8), c.speed, 1e-4f);
        EXPECT_NEAR(m_npc->GetCurrentSpeed(), c.speed / 10.0f, 1e-5f);
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_NEAR(Weight(i), c.directions[i], 1e-4f) << "direction " << i;
    }
}

TEST_F(BlendTreeNPC, StrictTurnPlaysItsStateOnceAtTheControllersSpeedAndReturnsOverFifteenHundredths)
{
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement("TurnSpeedMultiplier = 2.0"))), nullptr);
    // Set before the turn, because its speed is worked out when it starts.
    m_npc->OverwriteSpeed(1.5f);
    // Only 90 and 180 to either side have a strict turn; another angle is refused and changes
    // nothing.
    EXPECT_FALSE(m_npc->StrictTurn(45));
    EXPECT_EQ(CurrentState("Default"), "Default");

    // Positive angles turn right, negative ones left.
    ASSERT_TRUE(m_npc->StrictTurn(90));
    EXPECT_EQ(CurrentState("Default"), "Default_TurnR90");
    CAnimNode* turn = StateNode("Default", "Default_TurnR90");
    ASSERT_NE(turn, nullptr);
    EXPECT_FLOAT_EQ(turn->GetSpeed(), 3.0f); // the controller's 1.5 times 2
    EXPECT_EQ(turn->GetProgress(), 0.0f);
    // A rate per second: 1 / 0.15 is about 6.67, so the fade into the turn takes 0.15 s. The way
    // back to the movement state uses the same rate.
    EXPECT_FLOAT_EQ(SelectEntry("Default", "Default_TurnR90").m_blendRate, 1.0f / 0.15f);
    EXPECT_EQ(NPCBehavior().GetAnimationControlFlags(), 4u | 64u);
    // The movement state is left: no pose flags while turning.
    EXPECT_EQ(m_npc->GetPoseFlags(), 0u);
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 0u);

    // 0.75 s at speed 3 ends within the third frame of 0.1 s.
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_EQ(CurrentState("Default"), "Default_TurnR90");
    // The turn lasts 0.75 / 3 = 0.25 s, which lies between the second frame's 0.2 and this one's
    // 0.3.
    Tick(0.1f);
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_FLOAT_EQ(SelectEntry("Default", "Default").m_blendRate, 1.0f / 0.15f);
    // Leaving the state stops its animation, so it does not play on unseen.
    EXPECT_EQ(turn->GetSpeed(), 0.0f);
    EXPECT_FALSE(NPCBehavior().IsUnderAnimationControl());
    // 1 | 2 | 4 | 8, given again by the movement state on entry.
    EXPECT_EQ(m_npc->GetPoseFlags(), 15u);
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 15u);
    // Once: the turn does not come back by itself.
    for (int i = 0; i < 5; ++i)
        Tick(0.1f);
    EXPECT_EQ(CurrentState("Default"), "Default");

    // Each pass needs the one before to have ended. The 180 turns last 0.9 / 3 = 0.3 s and the 90
    // turn 0.25 s, so four frames of 0.1 s cover them all.
    const struct
    {
        int angle;
        const char* state;
    } others[] = {{-90, "Default_TurnL90"}, {180, "Default_TurnR180"}, {-180, "Default_TurnL180"}};
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.angle);
        ASSERT_TRUE(m_npc->StrictTurn(other.angle));
        // The refused turn must also not be queued: after the frames below the machine is back in
        // "Default", not in a 90 turn.
        EXPECT_EQ(CurrentState("Default"), other.state);
        // A second turn waits for the first to end.
        EXPECT_FALSE(m_npc->StrictTurn(90));
        for (int i = 0; i < 4; ++i)
            Tick(0.1f);
        EXPECT_EQ(CurrentState("Default"), "Default");
    }
}

TEST_F(BlendTreeNPC, BlendedTurnPlaysEveryChildAndEndsWhenOneFinishesOrOnItsStopEvent)
{
    // This table has no TurnSpeedMultiplier, so the children run at the controller's own speed.
    ASSERT_NE(Start(NPCTestTable(NPCTestFullMovement())), nullptr);
    m_npc->OverwriteSpeed(0.5f);
    // The input properties settle on the first update.
    Tick(0.1f);
    ASSERT_TRUE(m_npc->BlendedTurn(9, 135.0f));
    // 135 degrees is halfway from 90 to 180, and 2.5 halfway between the peaks 2 and 3, so the
    // last two children share the turn equally.
    EXPECT_FLOAT_EQ(Weight(9), 2.5f);
    EXPECT_EQ(CurrentState("Default"), "BlendedTurn");
    EXPECT_FLOAT_EQ(SelectEntry("Default", "BlendedTurn").m_blendRate, 1.0f / 0.15f);
    CAnimNode* blend = StateNode("Default", "BlendedTurn");
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->GetChildrenCount(), 8);
    // Every child is started, including those whose weight is 0 at this angle.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(blend->GetChildren(i)->GetSpeed(), 0.5f) << i;
    EXPECT_EQ(NPCBehavior().GetAnimationControlFlags(), 4u | 64u);
    // The turning idle's feed stops with the pose flags, so weight 9 stays.
    NPCBehavior().GetSteeringAgent().SetTurningState(0.0f);
    Tick(0.1f);
    EXPECT_FLOAT_EQ(Weight(9), 2.5f);

    // The event bears the state's name and ends the turn long before its clips are over.
    ASSERT_TRUE(m_npc->StopAnimation(String("BlendedTurn")));
    EXPECT_EQ(CurrentState("Default"), "Default");
    // All eight are stopped, just as all eight were started.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(blend->GetChildren(i)->GetSpeed(), 0.0f) << i;
    EXPECT_FALSE(NPCBehavior().IsUnderAnimationControl());
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 15u);

    // Again from the start; 0.5 s at speed 0.5 ends after one second.
    ASSERT_TRUE(m_npc->BlendedTurn(9, -30.0f));
    // 30 is a third of 90 degrees, and the minus sign means left: the left child that peaks at 0
    // gets two thirds and the one that peaks at -1 the rest.
    EXPECT_NEAR(Weight(9), -1.0f / 3.0f, 1e-5f);
    // The children had already advanced in the first turn, so entering the state again has to
    // rewind them.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(blend->GetChildren(i)->GetProgress(), 0.0f) << i;
    // Nine frames at speed 0.5 play 0.45 s of the 0.5 s clips, so the turn is still running.
    for (int i = 0; i < 9; ++i)
        Tick(0.1f);
    EXPECT_EQ(CurrentState("Default"), "BlendedTurn");
    // The longer frame brings the total to 1.05 s, clearly past the one-second end instead of
    // right on it, where rounding could decide.
    Tick(0.15f);
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_FALSE(NPCBehavior().IsUnderAnimationControl());
}

TEST_F(BlendTreeNPC, PoseFlagsFollowTheMovementStateAcrossSetsAndSpecials)
{
    // "Combat" has only the 90 pair, which gives flag 2, and "Plain" is a bare string, which gives
    // none.
    const std::string table = NPCTestTable(
        NPCTestFullMovement(), R"(Combat = { Movement = { idle = "idle", turn90L = "turn90_l", turn90R = "turn90_r" } },
                                  Plain = { Movement = "walk" })");
    ASSERT_NE(Start(table), nullptr);
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 15u);

    struct SStep
    {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer; they get
        // the controller as an argument.
        bool (*action)(CNPCBlendTreeController&);
        unsigned poseFlags;
    };
    // All steps run on one controller, each from the state the last one left. "to Plain" therefore
    // interrupts Combat's turn, and must succeed. Plain's movement state has no handler, so the 0
    // read there was left by the turn, which had cleared the flags on the way out of Combat's
    // movement.
    const SStep steps[] = {
        {"to Combat", [](CNPCBlendTreeController& c) { return c.SetAnimationSet(String("Combat")); }, 2},
        {"Combat's turn", [](CNPCBlendTreeController& c) { return c.StrictTurn(-90); }, 0},
        {"to Plain", [](CNPCBlendTreeController& c) { return c.SetAnimationSet(String("Plain")); }, 0},
        {"back to Default", [](CNPCBlendTreeController& c) { return c.SetAnimationSet(String("Default")); }, 15},
        {"a special", [](CNPCBlendTreeController& c) { return c.PlayAnimation(String("Attack")); }, 0},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(step.action(*m_npc));
        EXPECT_EQ(m_npc->GetPoseFlags(), step.poseFlags);
        EXPECT_EQ(NPCBehavior().GetPoseFlags(), step.poseFlags);
    }
    // The special's end (1 s) returns to the movement state and its flags.
    for (int i = 0; i < 11; ++i)
        Tick(0.1f);
    // The 1.1 s played above is enough for the one-second special to end by itself.
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 15u);
}

TEST_F(BlendTreeNPC, OverrideSideReadsPlainMovementWithoutTurnsOrPoseHandler)
{
    // Both sides get the same movement text, so whatever differs below comes from the side it is
    // read for.
    const std::string table = std::string(R"({ Class = 3, Path = "data/", AnimationSets = { Default = { Override = {
        OverrideBone = "Spine",
        InputAnimations = { Movement = )") +
                              NPCTestFullMovement() + R"( },
        OverrideAnimations = { Movement = )" +
                              NPCTestFullMovement() + R"( } } } } })";
    ASSERT_NE(Start(table), nullptr);
    // The input side builds every turn; "Attack" is absent because this table has no Special.
    EXPECT_EQ(StateNames("Default_D_Input"),
              (std::vector<std::string>{"Default", "Default_TurnL90", "Default_TurnR90", "Default_TurnL180",
                                        "Default_TurnR180", "BlendedTurn"}));
    // The turn keys are ignored here, and the movement state is all that remains.
    EXPECT_EQ(StateNames("Default_D_Override"), (std::vector<std::string>{"Default"}));
    // Without a handler this side has no flags to hand over, so it cannot disturb those of the
    // input side.
    EXPECT_EQ(MachineDefinition("Default_D_Override")->GetState(0).GetHandler(), nullptr);
    // The input side's flags are the controller's.
    EXPECT_EQ(NPCBehavior().GetPoseFlags(), 15u);
    EXPECT_EQ(m_npc->GetPoseFlags(), 15u);
}
