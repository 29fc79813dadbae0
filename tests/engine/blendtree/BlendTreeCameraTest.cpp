// The camera blend tree over in-memory kit files: the fixed tree read from a
// camera table (the three layers on their bones, the node ids, the two
// machines and their blend times, a table missing a key, a bone nobody has);
// shakes felt by distance, repeats and types, their end on the update that
// finds none, the vibration and the explosion glow; rolls; what destroying
// a controller clears; the sample camera table over the kit writer's rig.
#include "engine/blendtree/BlendTreeCamera.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/console/CVar.h"
#include "engine/input/GamepadInput.h"
#include "engine/render/SceneParams.h"
#include "engine/world/Entity.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Both are global settings, so the fixture's TearDown forces them back to 1; a case that changes
// one would otherwise leak into the next.
extern CVar VExplosionsGlowStrengthMod;
extern CVar VExplosionsGlowThresholdMod;

namespace
{
// The camera table's entries, one a line, so a case can leave one out.
const std::vector<std::pair<std::string, std::string>> CameraEntries = {
    {"IdleAnimation", R"("idle")"},
    {"ShakeBone", R"("cam_shake")"},
    {"RollBone", R"("cam_roll")"},
    {"MovementBone", R"("cam_move")"},
    {"ShakeAnimations", R"(["shake_blast", "shake_rumble"])"},
    {"RollAnimations", R"({ RollLeft = "roll_left" })"},
    {"MovementAnimations", R"({ Bob = "bob" })"},
};

// Builds the table text from the entries above. A key passed as without is left out, and shakeBone
// replaces the listed ShakeBone value, so passing "lens" yields ShakeBone = "lens" with the other
// entries unchanged.
std::string CameraTable(const std::string& without = "", const std::string& shakeBone = "cam_shake")
{
    // Path stands outside the entries, so the case that drops one key after another does not cover
    // it. Having it first also lets each entry bring its own leading comma.
    std::string table = R"({ Path = "cam/")";
    for (const auto& [key, value] : CameraEntries)
        if (key != without)
            table += ", " + key + " = " + (key == "ShakeBone" ? "\"" + shakeBone + "\"" : value);
    return table + " }";
}

// Shared setting for the cases: a four-bone rig, a camera entity at (10, 20, 0) and an agent
// controlling it. Cases usually call Start for a new controller, or ReadSampleTable and then build
// their own. Glow parameters, gamepad vibration and GCameraBlendTree are globals that outlive a
// controller, which is why both ends of a case take care of them.
class BlendTreeCamera : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        GAnimationHost.Install(m_clock);
        // Bone 0 the camera, then a bone per layer, each below the last.
        AddFile("data\\camera.hkt", AnimationTest::SkeletonFile("Camera", {{"camera", -1, {0, 0, 0}},
                                                                           {"cam_shake", 0, {0, 0, 0}},
                                                                           {"cam_roll", 1, {0, 0, 0}},
                                                                           {"cam_move", 2, {0, 0, 0}}}));
        // These names match the animations listed in the camera table, placed under its Path
        // "cam/". The clips belong to the "Camera" skeleton added above.
        for (const char* name : {"idle", "shake_blast", "shake_rumble", "roll_left", "bob"})
            AddAnimationFile(std::string("cam\\animations\\") + name, Clips({1.0f}), "Camera");
        m_camera.Attach(m_world.Get());
        m_camera.SetLocalPosition(Vec3(10.0f, 20.0f, 0.0f));
        // Runs after the position is set so that the camera's place in the world is up to date
        // before a case measures a distance from it.
        m_world->m_transformManager.Update();
        m_agent.m_id = 7;
        m_agent.ControlEntity(&m_camera);
        // The update case overwrites these two global multipliers, so their values are kept here
        // for TearDown to put back.
        m_savedThresholdMultiplier = GSceneParams.m_glowThresholdModMultiplier;
        m_savedStrengthMultiplier = GSceneParams.m_glowStrengthModMultiplier;
    }
    void TearDown() override
    {
        // The controller goes first: it was built on the definition and initialised with the
        // skeleton. Its destruction also writes the glow offsets and vibration, so it has to
        // happen while the rest of the setup still stands.
        m_controller.reset();
        m_skeleton.reset();
        m_definition.reset();
        GSceneParams.m_glowThresholdModMultiplier = m_savedThresholdMultiplier;
        GSceneParams.m_glowStrengthModMultiplier = m_savedStrengthMultiplier;
        VExplosionsGlowStrengthMod.ForceSet(1.0f);
        VExplosionsGlowThresholdMod.ForceSet(1.0f);
        m_agent.ControlEntity(nullptr); // the camera is the fixture's
        // The entity leaves the world only after the agent has let go of it, the reverse of the
        // order in SetUp.
        m_camera.Detach(m_world.Get());
        GAnimationHost.Reset();
        CBlendTreeDefinitionTest::TearDown();
    }

    // A definition read from the table; null when the read fails.
    std::unique_ptr<CCameraBlendTreeControllerDefinition> Read(const std::string& table)
    {
        auto definition = std::make_unique<CCameraBlendTreeControllerDefinition>();
        // The path given here is the skeleton's, without its extension: "data\camera" stands for
        // the file added as "data\camera.hkt".
        if (!definition->ReadDefinition(ScriptValue(table), String("data\\camera")))
            return nullptr;
        return definition;
    }
    // A fresh controller over a fresh skeleton (the first read on demand).
    void Start()
    {
        // The old controller must be gone before the new one is made. Destroying a controller sets
        // GCameraBlendTree to null even when a newer one owns it, so assigning over the old
        // pointer directly would construct the new one, then wipe its registration. It also has to
        // go before its skeleton is replaced.
        m_controller.reset();
        if (!m_definition)
            m_definition = Read(CameraTable());
        // A failed assertion returns from this helper alone; the calling test would carry on with
        // whatever was set up so far.
        ASSERT_NE(m_definition, nullptr);
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\camera"));
        m_controller = std::make_unique<CCameraBlendTreeController>(m_agent, *m_definition);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 3));
    }
    // The sample table (data/scripts/blendtrees/camera.nut) read over the
    // kit writer's rig and clips; the skeleton and controller are the
    // caller's.
    void ReadSampleTable()
    {
        // The rig and clips go into the in-memory files under the paths the sample table is read
        // with, while the table's own text comes from the source tree on disk.
        AddFile("data\\meshes\\camera.hkt", AnimationTest::FixtureFile("camera"));
        for (const char* clip : {"idle", "shake_blast", "shake_rumble", "roll_left", "roll_right", "bob"})
            AddFile(std::string("data\\animations\\camera\\") + clip + ".hkt",
                    AnimationTest::FixtureFile((std::string("camera_") + clip).c_str()));
        std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/scripts/blendtrees/camera.nut");
        std::stringstream text;
        text << file.rdbuf();
        // Running the script leaves its table in the root table as q_CameraBlendTree, from where
        // it is fetched below.
        ASSERT_TRUE(GSquirrel.RunCode(text.str().c_str()));
        // Cleared after the script has run, so that a caller checking the log sees just what
        // reading the definition reported.
        m_recorder.m_messages.clear();
        m_definition = std::make_unique<CCameraBlendTreeControllerDefinition>();
        ASSERT_TRUE(m_definition->ReadDefinition(GSquirrel.m_rootTable.GetSubElement("q_CameraBlendTree"),
                                                 String("data\\meshes\\camera")));
    }
    // A source at that distance from the camera, along x.
    Vec3 Away(float distance) const { return Vec3(10.0f + distance, 20.0f, 0.0f); }
    float MasterWeight(unsigned index) const { return m_skeleton->GetBlendTreeMasterWeight(index); }
    // A reference to the global slot, not a copy, so it shows the current values and can still be
    // read after the controller is destroyed.
    static const CGamepadInput::SVibration& Vibration() { return GGamepadInput.m_vibration[eVibrationCameraShake]; }
    // The id comes from the definition and the machine from the controller, so both must exist and
    // the controller must be initialised. The name has to be one the definition knows, as the id
    // is not checked here.
    CAnimNodeSelect* Machine(const char* name) const
    {
        return m_controller->GetFSM(m_definition->GetFSMId(String(name)))->GetSelectNode();
    }

    BlendTreeFSMTest::CTestClock m_clock;
    CTestWorld m_world;
    CEntity m_camera{CEntity::TYPE_DUMMY};
    CMoveAgent m_agent;
    // Declared in the order they depend on each other. Members are destroyed in reverse, so the
    // controller would go before the skeleton and the definition even without the resets in
    // TearDown.
    std::unique_ptr<CCameraBlendTreeControllerDefinition> m_definition;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    std::unique_ptr<CCameraBlendTreeController> m_controller;
    float m_savedThresholdMultiplier = 1.0f;
    float m_savedStrengthMultiplier = 1.0f;
};
} // namespace

TEST_F(BlendTreeCamera, TheTableBuildsThreeLayersOnTheirBones)
{
    Start();
    const CCameraBlendTreeControllerDefinition& definition = *m_definition;
    EXPECT_EQ(definition.GetShakeAnimationCount(), 2u);
    EXPECT_EQ(definition.GetMovementFSMId(), definition.GetFSMId(String("Movement")));
    // Two failed lookups could also compare equal above, so the id itself must be a real one.
    ASSERT_GE(definition.GetMovementFSMId(), 0);
    // The shake select, its override and the roll override take the last
    // three node ids.
    const int next = definition.GetNextNodeId();
    EXPECT_EQ(definition.GetShakeSelect()->m_nodeId, next - 3);
    EXPECT_EQ(definition.GetShakeOverride()->m_nodeId, next - 2);
    EXPECT_EQ(definition.GetRollOverride()->m_nodeId, next - 1);
    EXPECT_EQ(definition.GetRootNodeDefinition(), definition.GetShakeOverride());

    // Each override on its one bone, from the root down: shake, movement, roll.
    CAnimNodeOverride* shake = m_controller->GetShakeOverrideNode();
    ASSERT_NE(shake, nullptr);
    auto* movement = dynamic_cast<CAnimNodeOverride*>(shake->GetChildren(0));
    ASSERT_NE(movement, nullptr);
    auto* roll = dynamic_cast<CAnimNodeOverride*>(movement->GetChildren(0));
    ASSERT_EQ(roll, m_controller->GetRollOverrideNode());
    struct SLayer
    {
        const char* what;
        const CAnimNodeOverride* node;
        unsigned bone;
        float balance;
    };
    // Bones follow the rig's order: 1 cam_shake, 2 cam_roll, 3 cam_move. Movement starts at
    // balance 1 because nothing switches its layer on later, while shake and roll start at 0 and
    // wait for a request.
    const SLayer layers[] = {{"shake", shake, 1, 0.0f}, {"movement", movement, 3, 1.0f}, {"roll", roll, 2, 0.0f}};
    for (const SLayer& layer : layers)
    {
        SCOPED_TRACE(layer.what);
        // One weight per bone of the rig, which also keeps the loop below within the mask.
        ASSERT_EQ(layer.node->GetMask().Count(), 4u);
        for (unsigned bone = 0; bone < 4; ++bone)
            EXPECT_EQ(layer.node->GetMask()[bone], bone == layer.bone ? 1.0f : 0.0f) << bone;
        EXPECT_EQ(layer.node->GetBalance(), layer.balance);
    }
    EXPECT_EQ(movement->GetChildren(1), Machine("Movement"));
    EXPECT_EQ(roll->GetChildren(1), Machine("Roll"));
    // One child for each name in ShakeAnimations, so a shake type is the index of its animation in
    // that list.
    EXPECT_EQ(m_controller->GetShakeSelectNode()->GetChildrenCount(), 2);

    // The shake strength splits its layer between the still pose and the shakes.
    CAnimNode* blend = shake->GetChildren(1);
    ASSERT_EQ(blend->GetChildren(1), m_controller->GetShakeSelectNode());
    // The two weights add up to 1: a strength of 0.25 leaves 1 - 0.25 = 0.75 for the still pose.
    m_controller->UpdateShake(0.25f);
    EXPECT_FLOAT_EQ(blend->GetChildren(0)->GetWeight(), 0.75f);
    EXPECT_FLOAT_EQ(blend->GetChildren(1)->GetWeight(), 0.25f);
    m_controller->UpdateRoll(0.5f);
    EXPECT_FLOAT_EQ(Machine("Roll")->GetWeight(), 0.5f);
    EXPECT_FLOAT_EQ(Machine("Roll")->GetChildren(0)->GetWeight(), 0.5f) << "the roll's still Default";

    // Movement states blend in over 0.25 s, roll states at once.
    ASSERT_TRUE(m_controller->PlayAnimation(String("Bob")));
    EXPECT_EQ(Machine("Movement")->GetCurrentChildIndex(), 1u);
    // The rate is the inverse of the blend time: 1 / 0.25 s = 4 a second.
    EXPECT_FLOAT_EQ(Machine("Movement")->GetEntry(1).m_blendRate, 4.0f);
    ASSERT_TRUE(m_controller->PlayAnimation(String("RollLeft")));
    EXPECT_EQ(Machine("Roll")->GetEntry(1).m_currentWeight, 1.0f);
}

TEST_F(BlendTreeCamera, ATableWithoutOneOfItsKeysFailsAndABoneNobodyHasIsLogged)
{
    for (const auto& entry : CameraEntries)
    {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(Read(CameraTable(entry.first)), nullptr);
    }
    // Drops whatever the failed reads above logged, since the list of warnings is compared
    // exactly.
    m_recorder.m_messages.clear();
    // An unknown bone does not fail the read as a missing key does. The definition is still
    // returned, with a mask of zeros, so the shake layer touches no bone.
    m_definition = Read(CameraTable("", "lens"));
    ASSERT_NE(m_definition, nullptr);
    EXPECT_EQ(Logged(LOG_WARNING), (std::vector<std::string>{"Unable to find bone 'lens' in skeleton\n"}));
    for (float weight : m_definition->GetShakeOverride()->GetMask())
        EXPECT_EQ(weight, 0.0f);
}

TEST_F(BlendTreeCamera, AShakeIsFeltWeakerWithDistanceInsideItsRadius)
{
    struct SCase
    {
        float distance;
        bool taken;
        float strength;
    };
    // Strength falls off linearly, as strength * (1 - distance / radius): at distance 5 of 10 a
    // request of 1 is felt as 0.5. The radius itself is already outside, so distance 10 is
    // refused.
    const SCase cases[] = {{0.0f, true, 1.0f}, {5.0f, true, 0.5f}, {10.0f, false, 0.0f}, {12.0f, false, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // A new controller for each distance, because a shake still running from the previous case
        // would turn down a weaker request of the same type.
        Start();
        EXPECT_EQ(m_controller->NoticeShake(1.0f, 10.0f, Away(c.distance), 1), c.taken);
        EXPECT_FLOAT_EQ(m_controller->GetShakeStrength(), c.strength);
        EXPECT_EQ(m_controller->IsShaking(), c.taken);
        // A refused request leaves the type at its initial 0, although type 1 was asked for.
        EXPECT_EQ(m_controller->GetShakeType(), c.taken ? 1u : 0u);
    }

    // A camera agent without an entity feels nothing.
    Start();
    // The distance is measured from the agent's entity, so without one even a source at the
    // camera's own position is refused.
    m_agent.ControlEntity(nullptr);
    EXPECT_FALSE(m_controller->NoticeShake(1.0f, 10.0f, Away(0.0f), 1));
    EXPECT_FALSE(m_controller->IsShaking());
}

TEST_F(BlendTreeCamera, ARunningTypeTakesOnlyStrongerRequestsAndAnotherTypeAny)
{
    Start();
    // Halfway out in a radius of 10, so the running strength becomes 1 * (1 - 5 / 10) = 0.5, the
    // bar for the requests that follow.
    ASSERT_TRUE(m_controller->NoticeShake(1.0f, 10.0f, Away(5.0f), 0));
    // At distance 0 this one arrives at its full 0.5. Equal strength is refused; a request of the
    // running type has to be stronger.
    EXPECT_FALSE(m_controller->NoticeShake(0.5f, 100.0f, Away(0.0f), 0)) << "not above 0.5";
    EXPECT_FALSE(m_controller->SetCameraShake(0.4f, 0));
    EXPECT_FLOAT_EQ(m_controller->GetShakeStrength(), 0.5f);
    EXPECT_TRUE(m_controller->SetCameraShake(0.75f, 0));
    EXPECT_FLOAT_EQ(m_controller->GetShakeStrength(), 0.75f);

    // Another type while shaking: weaker, yet taken, and cross-faded in.
    EXPECT_TRUE(m_controller->SetCameraShake(0.1f, 1));
    EXPECT_FLOAT_EQ(m_controller->GetShakeStrength(), 0.1f);
    EXPECT_EQ(m_controller->GetShakeType(), 1u);
    const CAnimNodeSelect& select = *m_controller->GetShakeSelectNode();
    EXPECT_EQ(select.GetCurrentChildIndex(), 1u);
    for (unsigned i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(select.GetEntry(i).m_targetWeight, i == 1 ? 1.0f : 0.0f);
        // A cross-fade of 0.15 s, as 1 / 0.15 = 6.6666665 a second. No node has been ticked yet,
        // so the progress is still 0.
        EXPECT_FLOAT_EQ(select.GetEntry(i).m_blendRate, 6.6666665f);
        EXPECT_EQ(select.GetEntry(i).m_blendProgress, 0.0f);
    }
}

TEST_F(BlendTreeCamera, ATypeWithoutAnAnimationKeepsTheOldTypeButStillShakes)
{
    Start();
    EXPECT_TRUE(m_controller->SetCameraShake(0.3f, 1));
    // With no shake running there is nothing to fade from, so the animation has its full weight
    // without a tick.
    ASSERT_EQ(m_controller->GetShakeSelectNode()->GetEntry(1).m_currentWeight, 1.0f) << "at once before shaking";
    // It takes two updates to end a shake: the first passes the strength on and sets it to 0, the
    // second finds 0 and stops.
    m_controller->Update();
    m_controller->Update(); // ended

    // The table lists two shake animations, so the valid types are 0 and 1. Type 2 leaves the
    // selection where it was, yet the strength is taken and the layer fades in again with the old
    // animation.
    EXPECT_TRUE(m_controller->SetCameraShake(0.3f, 2));
    EXPECT_EQ(m_controller->GetShakeType(), 1u);
    EXPECT_EQ(m_controller->GetShakeSelectNode()->GetCurrentChildIndex(), 1u);
    EXPECT_TRUE(m_controller->IsShaking());
    EXPECT_FLOAT_EQ(m_controller->GetShakeStrength(), 0.3f);
    EXPECT_EQ(m_controller->GetShakeOverrideNode()->GetTargetBalance(), 1.0f);
    // Setting the type directly obeys the same limit: an index past the animations changes
    // nothing.
    m_controller->SetShakeType(7);
    EXPECT_EQ(m_controller->GetShakeType(), 1u);
}

TEST_F(BlendTreeCamera, UpdatesHandOnTheShakeThenEndItWhenNoneIsAsked)
{
    // Values other than 1, and different from each other, make it visible that these factors take
    // part in the glow.
    GSceneParams.m_glowThresholdModMultiplier = 2.0f;
    GSceneParams.m_glowStrengthModMultiplier = 0.5f;
    VExplosionsGlowThresholdMod.ForceSet(3.0f);
    struct SCase
    {
        float strength;
        unsigned type;
        float threshold, tint; // glow offsets
    };
    // The threshold offset is the strength, capped at 1, times the multiplier 2 and the setting 3:
    // 0.5 * 2 * 3 = 3, and for a strength of 2 it is 1 * 2 * 3 = 6. The tint comes to twice the
    // capped strength here, 1 and 2.
    const SCase cases[] = {
        {0.5f, 0, 3.0f, 1.0f},
        {2.0f, 0, 6.0f, 2.0f}, // the glow takes at most 1
        {0.5f, 1, 0.0f, 0.0f}, // only type 0 glows
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.strength << " type " << c.type);
        Start();
        // A leftover value that no case expects, so the 0 of type 1 shows that the offset was
        // really written. It is set after Start because destroying the previous controller clears
        // the offset.
        GSceneParams.m_glowThresholdOffset = 9.0f;
        ASSERT_TRUE(m_controller->SetCameraShake(c.strength, c.type));
        // The node belongs to this round's controller, so the reference must not be used past the
        // next Start.
        CAnimNodeOverride& layer = *m_controller->GetShakeOverrideNode();
        layer.Tick(0.5f);
        EXPECT_FLOAT_EQ(layer.GetBalance(), 0.5f) << "fading in over 1 s";
        // Takes the balance to its full 1, the starting point for the fade out measured at the
        // end.
        layer.Tick(1.0f);

        m_controller->Update();
        // The layer's master weight and the vibration get the strength uncapped, 2 in the second
        // case; the limit of 1 applies to the glow.
        EXPECT_FLOAT_EQ(MasterWeight(0), c.strength);
        EXPECT_EQ(Vibration().m_strengths, Vec2(c.strength, c.strength));
        EXPECT_FLOAT_EQ(Vibration().m_rate, 100000.0f);
        EXPECT_EQ(Vibration().m_level, 1.0f);
        EXPECT_FLOAT_EQ(GSceneParams.m_glowThresholdOffset, c.threshold);
        EXPECT_EQ(GSceneParams.m_glowTintOffset, Vec4(c.tint, c.tint, c.tint, c.tint));
        // Handing the strength on also uses it up. A shake that should last has to be requested
        // again before each update, and IsShaking stays true until an update finds no request.
        EXPECT_EQ(m_controller->GetShakeStrength(), 0.0f);
        EXPECT_TRUE(m_controller->IsShaking());

        // Nothing new: the end.
        m_controller->Update();
        EXPECT_EQ(MasterWeight(0), 0.0f);
        EXPECT_EQ(Vibration().m_strengths, Vec2(0.0f, 0.0f));
        EXPECT_EQ(GSceneParams.m_glowThresholdOffset, 0.0f);
        EXPECT_EQ(GSceneParams.m_glowTintOffset, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(m_controller->IsShaking());
        EXPECT_EQ(layer.GetTargetBalance(), 0.0f);
        layer.Tick(0.1f);
        // One tick of 0.1 s at 5 a second takes 0.5 off the full balance of 1.
        EXPECT_FLOAT_EQ(layer.GetBalance(), 0.5f) << "fading out at 5 a second";
    }
}

TEST_F(BlendTreeCamera, ARollIsItsSizeAtMostOneUntilTheUpdateThatFindsNone)
{
    struct SCase
    {
        float value, roll;
    };
    // The sign is dropped and the size capped at 1: -3 becomes 1 and -0.5 becomes 0.5. The
    // direction comes from the state played on the Roll machine, not from this value.
    const SCase cases[] = {{-3.0f, 1.0f}, {0.25f, 0.25f}, {-0.5f, 0.5f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        Start();
        m_controller->SetRoll(c.value);
        EXPECT_EQ(m_controller->GetRoll(), c.roll);
        EXPECT_TRUE(m_controller->IsRolling());
        EXPECT_EQ(m_controller->GetRollOverrideNode()->GetBalance(), 1.0f) << "no fade in";

        // Works like a shake: the value goes to master weight 1 and is reset, and the next update
        // without a new value ends the roll.
        m_controller->Update();
        EXPECT_EQ(MasterWeight(1), c.roll);
        EXPECT_EQ(m_controller->GetRoll(), 0.0f);
        m_controller->Update();
        EXPECT_EQ(MasterWeight(1), 0.0f);
        EXPECT_EQ(m_controller->GetRollOverrideNode()->GetBalance(), 0.0f) << "no fade out";
        EXPECT_FALSE(m_controller->IsRolling());
    }
}

TEST_F(BlendTreeCamera, DestroyingAControllerClearsVibrationGlowAndTheGlobal)
{
    Start();
    EXPECT_EQ(GCameraBlendTree, m_controller.get());
    ASSERT_TRUE(m_controller->SetCameraShake(0.8f, 0));
    m_controller->Update();
    // Makes sure there is a glow to clear; otherwise the checks after the reset would pass without
    // proving anything.
    ASSERT_NE(GSceneParams.m_glowThresholdOffset, 0.0f);
    m_controller.reset(); // while the shake runs
    EXPECT_EQ(GCameraBlendTree, nullptr);
    EXPECT_EQ(Vibration().m_strengths, Vec2(0.0f, 0.0f));
    EXPECT_EQ(GSceneParams.m_glowThresholdOffset, 0.0f);
    EXPECT_EQ(GSceneParams.m_glowTintOffset, Vec4(0.0f, 0.0f, 0.0f, 0.0f));

    // The last one made wins; any one destroyed leaves none.
    auto first = std::make_unique<CCameraBlendTreeController>(m_agent, *m_definition);
    auto second = std::make_unique<CCameraBlendTreeController>(m_agent, *m_definition);
    EXPECT_EQ(GCameraBlendTree, second.get());
    // The global points to the second controller at this moment, yet destroying the first still
    // sets it to null. Code that replaces a controller must therefore destroy the old one before
    // making the new one.
    first.reset();
    EXPECT_EQ(GCameraBlendTree, nullptr);
}

TEST_F(BlendTreeCamera, TheSampleTableReadsOverTheKitWritersRig)
{
    ReadSampleTable();
    // A failed assertion in the helper returns only from the helper, so the test has to stop here
    // itself before it uses a definition that may be missing.
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    EXPECT_EQ(m_definition->GetShakeAnimationCount(), 2u);
    for (const char* machine : {"Movement", "Roll"})
        ASSERT_GE(m_definition->GetFSMId(String(machine)), 0) << machine;
    // The counts fit one still state plus one for each clip supplied: bob for Movement, roll_left
    // and roll_right for Roll.
    EXPECT_EQ(m_definition->GetFSM(m_definition->GetFSMId(String("Movement")))->GetStatesCount(), 2);
    EXPECT_EQ(m_definition->GetFSM(m_definition->GetFSMId(String("Roll")))->GetStatesCount(), 3);

    // On the rig: every layer on a bone of its own, every animation valid.
    m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\meshes\\camera"));
    m_controller = std::make_unique<CCameraBlendTreeController>(m_agent, *m_definition);
    ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 3));
    for (const CAnimNodeOverrideDefinition* layer : {m_definition->GetShakeOverride(), m_definition->GetRollOverride()})
    {
        float sum = 0.0f;
        for (float weight : layer->GetMask())
            sum += weight;
        // A bone missing from the rig would leave the mask empty with a sum of 0, as the "lens"
        // case shows.
        EXPECT_EQ(sum, 1.0f);
    }
    for (const CAnimNodeDefinition* shake : m_definition->GetShakeSelect()->GetChildren())
        EXPECT_TRUE(static_cast<const CAnimNodeAnimationDefinition*>(shake)->m_valid);
    EXPECT_TRUE(m_controller->PlayAnimation(String("RollLeft")));
    EXPECT_TRUE(m_controller->PlayAnimation(String("Bob")));
    // Halfway out in a radius of 20, a strength of 2 is felt as 2 * (1 - 10 / 20) = 1, the master
    // weight expected after the update.
    EXPECT_TRUE(m_controller->NoticeShake(2.0f, 20.0f, Away(10.0f), 1));
    m_controller->SetRoll(0.5f);
    m_controller->Update();
    EXPECT_EQ(m_controller->GetShakeSelectNode()->GetCurrentChildIndex(), 1u);
    EXPECT_EQ(MasterWeight(0), 1.0f);
    EXPECT_EQ(MasterWeight(1), 0.5f);
}

// On the kit writer's rig the movement bone's "Bob" moves the eye bone
// (cam_eye, the rig's origin at rest) up and down with each step and a
// little to the sides, although sampling keeps every bone's translation:
// the movement bone turns about a pivot behind the eye. Without it the eye
// stays at rest.
TEST_F(BlendTreeCamera, TheSampleBobLiftsAndLowersTheRigsEye)
{
    ReadSampleTable();
    if (HasFatalFailure())
        return;
    m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\meshes\\camera"));
    m_controller = std::make_unique<CCameraBlendTreeController>(m_agent, *m_definition);
    ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 3));
    // This case reads the sampled pose itself, where the others look at nodes, weights and
    // globals.
    m_skeleton->SetBlendTreeActive(true);
    const int eye = m_skeleton->GetBoneIndex("cam_eye");
    ASSERT_GE(eye, 0);
    // The eye's lowest and highest and its widest sway over a second, 20
    // samples.
    const auto watch = [&](float& low, float& high, float& sway)
    {
        // The start values lie beyond the few hundredths the eye moves, so the first sample
        // replaces both low and high. Resetting them on each call means a second call discards
        // what the first one measured.
        low = 1.0f, high = -1.0f, sway = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            // The order follows a frame: the controller updates its nodes, the skeleton advances
            // by 0.05 s, then the pose is sampled. Twenty rounds make one second.
            m_controller->Update();
            m_skeleton->Tick(0.05f);
            m_skeleton->Sample(nullptr, false);
            const hkQsTransformf& at = m_skeleton->GetPose()->getBoneModelSpace(eye);
            // In model space component 2 is height, 0 is sideways and 1 is forward and back, the
            // one that should stay still.
            low = std::min(low, at.m_translation(2));
            high = std::max(high, at.m_translation(2));
            sway = std::max(sway, std::abs(at.m_translation(0)));
            EXPECT_NEAR(at.m_translation(1), 0.0f, 0.001f) << "no step forward or back";
        }
    };
    float low = 0.0f, high = 0.0f, sway = 0.0f;
    watch(low, high, sway);
    EXPECT_NEAR(low, 0.0f, 1e-5f) << "at rest";
    EXPECT_NEAR(high, 0.0f, 1e-5f) << "at rest";
    ASSERT_TRUE(m_controller->PlayAnimation(String("Bob")));
    watch(low, high, sway); // blending in over the first quarter second
    watch(low, high, sway);
    EXPECT_NEAR(high, 0.03f, 0.004f) << "a step's rise";
    EXPECT_NEAR(low, -0.03f, 0.004f) << "and fall";
    EXPECT_NEAR(sway, 0.02f, 0.004f);
    ASSERT_TRUE(m_controller->StopAnimation(String("Bob")));
    // This pass lets the blend back to Default run out; the next one overwrites its results and
    // measures the settled eye.
    watch(low, high, sway);
    watch(low, high, sway);
    EXPECT_NEAR(low, 0.0f, 1e-4f) << "settled";
    EXPECT_NEAR(high, 0.0f, 1e-4f) << "settled";
}

TEST_F(BlendTreeCamera, AControllerWithoutItsTreeKeepsRequestsButMovesNoNode)
{
    m_definition = Read(CameraTable());
    ASSERT_NE(m_definition, nullptr);
    // Built by hand because Start would initialise it. As a local it is destroyed when the test
    // ends, before TearDown releases the definition it was built on.
    CCameraBlendTreeController controller(m_agent, *m_definition); // never initialised
    EXPECT_TRUE(controller.SetCameraShake(0.5f, 1));
    // The type is accepted although there is no select node to switch; the number of animations
    // comes from the definition.
    EXPECT_EQ(controller.GetShakeType(), 1u);
    controller.SetRoll(2.0f);
    // Without nodes there is no layer to weight, but the vibration is still driven, and the second
    // update ends both the shake and the roll as usual.
    controller.Update();
    EXPECT_EQ(Vibration().m_strengths, Vec2(0.5f, 0.5f));
    controller.Update();
    EXPECT_FALSE(controller.IsShaking());
    EXPECT_FALSE(controller.IsRolling());
    EXPECT_EQ(Vibration().m_strengths, Vec2(0.0f, 0.0f));
}
