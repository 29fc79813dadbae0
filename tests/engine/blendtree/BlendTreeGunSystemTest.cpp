// The stationary-gun and animated-system trees, made by the factory from
// script tables over in-memory kit files: the gun's yaw wrapped or limited
// and its pitch limited, smoothing that moves the yaw only on frames with a
// physics step, the "PlayerControl" track scaling the pitch, the gun's life
// from use to rest; the system's running list switching its physics
// animation across two machines, one-shot ends and the custom slot, and the
// saved list switching it on while loading; the sample gun and door tables
// over the kit writer's rigs and clips.
#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/blendtree/BlendTreeStationaryGun.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/input/Client.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records the animated-system trees' switches, "on" or "off".
class CSwitches final : public IAnimatedSystemAnimation
{
public:
    CSwitches()
        : m_previous(GAnimatedSystemAnimation.Install(*this))
    {
    }
    ~CSwitches() { GAnimatedSystemAnimation.Install(m_previous); }
    void EnableAnimation(CPhysicsSystemController&, bool on) override { m_switches.push_back(on ? "on" : "off"); }

    IAnimatedSystemAnimation& m_previous;
    std::vector<std::string> m_switches;
};

using Switches = std::vector<std::string>;

// Kit files: the gun's skeleton "data\\gun" (root, barrel; the float track
// "PlayerControl") and the rig "data\\rig" without tracks; clips idle (2 s),
// use (1 s) and fire (0.5 s) under "data/animations/".
class BlendTreeGunSystem : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        AddFile("data\\gun.hkt",
                AnimationTest::SkeletonFile(SkeletonName, {{"root", -1, {0, 0, 0}}, {"barrel", 0, {0, 0, 1}}},
                                            {"Recoil", "PlayerControl"}));
        AddAnimationFile("data\\animations\\idle", Clips({2.0f}));
        AddAnimationFile("data\\animations\\use", Clips({1.0f}));
        AddAnimationFile("data\\animations\\fire", Clips({0.5f}));
        m_agent.m_id = 42;
        GClient.m_lookDelta = Vec3(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        GClient.m_lookDelta = Vec3(0.0f, 0.0f, 0.0f);
        m_tree.reset();
        m_skeleton.reset();
        CBlendTreeFactory::Shutdown();
        CBlendTreeDefinitionTest::TearDown();
    }

    // The factory's tree of the table on a new skeleton of that name.
    CBlendTreeController* Make(const std::string& table, const char* skeleton = "data\\gun")
    {
        m_tree.reset();
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String(skeleton));
        m_tree.reset(GBlendTreeFactory.CreateBlendTree(&m_agent, m_skeleton.get(), ScriptValue(table)));
        return m_tree.get();
    }

    // The tree of the sample table of that file under scripts/blendtrees
    // (its entry of the root table) on a new skeleton of that name, over the
    // kit writer's rig fixture as "<skeleton>.hkt" and its clip fixtures
    // "<folder>_<clip>" as "data\\animations\\<folder>\\<clip>.hkt";
    // reading it warns of nothing and binds every clip.
    CBlendTreeController* MakeSample(const char* file, const char* table, const char* skeleton, const char* rig,
                                     const char* folder, std::initializer_list<const char*> clips)
    {
        AddFile(std::string(skeleton) + ".hkt", AnimationTest::FixtureFile(rig));
        for (const char* clip : clips)
            AddFile(std::string("data\\animations\\") + folder + "\\" + clip + ".hkt",
                    AnimationTest::FixtureFile((std::string(folder) + "_" + clip).c_str()));
        std::ifstream in(std::string(IRONVALE_SOURCE_DATA) + "/scripts/blendtrees/" + file);
        std::stringstream text;
        text << in.rdbuf();
        if (!GSquirrel.RunCode(text.str().c_str()))
            return nullptr;
        m_recorder.m_messages.clear();
        m_tree.reset();
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String(skeleton));
        m_tree.reset(
            GBlendTreeFactory.CreateBlendTree(&m_agent, m_skeleton.get(), GSquirrel.m_rootTable.GetSubElement(table)));
        EXPECT_TRUE(Logged(LOG_WARNING).empty());
        EXPECT_TRUE(Logged(LOG_ERROR).empty());
        if (m_tree)
        {
            EXPECT_EQ(ExpectEveryClipBinds(), int(clips.size()));
        }
        return m_tree.get();
    }
    // The states' clips: each loaded and bound to the skeleton; their count.
    int ExpectEveryClipBinds() const
    {
        int clips = 0;
        for (const auto& pair : m_tree->GetDefinition()->GetFSMs())
            for (int state = 0; state < pair.second->GetStatesCount(); ++state)
            {
                const auto* clip =
                    dynamic_cast<const CAnimNodeAnimationDefinition*>(pair.second->GetState(state).GetNode());
                if (!clip)
                    continue; // the custom slot's states
                SCOPED_TRACE(pair.second->GetState(state).GetName().c_str());
                EXPECT_NE(clip->m_resource, nullptr);
                EXPECT_TRUE(clip->m_valid);
                ++clips;
            }
        return clips;
    }
    int NodeIdOf(const char* machine, const char* state) const
    {
        const CBlendTreeFSMDefinition* fsm =
            m_tree->GetDefinition()->GetFSM(m_tree->GetDefinition()->GetFSMId(String(machine)));
        return fsm->GetState(fsm->GetStateId(String(state))).GetNode()->m_nodeId;
    }

    // A gun whose state "Use" is marked "IsInUse".
    CStationaryGunBlendTreeController* MakeGun(const char* skeleton = "data\\gun", const char* bone = "barrel")
    {
        const std::string table = std::string("{ Class = 272, Path = \"data/\", ProceduralTransformBone = \"") + bone +
                                  "\", DefaultState = \"Rest\", Animations = { Rest = \"idle\", Use = { Animation = "
                                  "\"use\", Loop = true, IsInUse = true } } }";
        return dynamic_cast<CStationaryGunBlendTreeController*>(Make(table, skeleton));
    }

    // One frame: the client's look movement (x right, y down) and whether
    // the physics stepped, then the tree's update.
    void Frame(float x, float y, bool physicsStep = true)
    {
        GClient.m_lookDelta = Vec3(y, x, 0.0f);
        m_world->m_physicsWorld.m_simulatedTime = physicsStep ? 1.0f / 60.0f : 0.0f;
        m_tree->Update();
    }
    void SetControl(float value)
    {
        const int track = m_skeleton->GetFloatTrackIndex("PlayerControl");
        ASSERT_GE(track, 0);
        m_skeleton->GetPose()->getFloatSlotValues()[track] = value;
    }
    const String& StateName(const char* machine) const
    {
        const CBlendTreeFSM* fsm = m_tree->GetFSM(m_tree->GetDefinition()->GetFSMId(String(machine)));
        return fsm->GetDefinition()->GetState(fsm->GetCurrentState()).GetName();
    }

    CTestWorld m_world;
    CMoveAgent m_agent;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    std::unique_ptr<CBlendTreeController> m_tree;
};

// The rotation by pitch about x (on the left) and by yaw about z.
Quaternion Aim(float yaw, float pitch)
{
    const float a = yaw * 0.5f, b = pitch * 0.5f;
    return Quaternion(std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), -std::sin(a) * std::sin(b),
                      std::sin(a) * std::cos(b));
}

void ExpectRotation(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}
} // namespace

// --- Stationary gun ---

TEST_F(BlendTreeGunSystem, TheAimWrapsTheYawAndKeepsBothAnglesInTheirLimits)
{
    struct SCase
    {
        const char* name;
        float x, y;                 // one frame's look movement
        float yawLimit, pitchLimit; // -1 and 0.7853982 are the defaults
        float yaw, pitch;
    };
    const SCase cases[] = {
        {"past pi wraps", -3.5f, 0.0f, -1.0f, 0.7853982f, -2.7831855f, 0.0f},
        {"past minus pi wraps", 3.5f, 0.0f, -1.0f, 0.7853982f, 2.7831855f, 0.0f},
        {"within pi stays", -3.0f, 0.0f, -1.0f, 0.7853982f, 3.0f, 0.0f},
        {"pitch up to its limit", 0.0f, -1.0f, -1.0f, 0.7853982f, 0.0f, 0.7853982f},
        {"pitch down to its limit", 0.0f, 1.0f, -1.0f, 0.7853982f, 0.0f, -0.7853982f},
        {"yaw limit", -3.5f, 0.0f, 1.0f, 0.7853982f, 1.0f, 0.0f},
        {"negative yaw limit side", 3.5f, 0.0f, 1.0f, 0.7853982f, -1.0f, 0.0f},
        {"no pitch limit", 0.0f, -1.0f, -1.0f, -1.0f, 0.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStationaryGunBlendTreeController* made = MakeGun();
        ASSERT_NE(made, nullptr);
        CStationaryGunBlendTreeController& gun = *made;
        gun.SetAngleLimits(c.yawLimit, c.pitchLimit, 1.0f, 1.0f, -1.0f);
        ASSERT_TRUE(gun.PlayAnimation(String("Use")));
        ASSERT_TRUE(gun.IsInUse());
        SetControl(1.0f);
        Frame(c.x, c.y);
        EXPECT_FLOAT_EQ(gun.GetYaw(), c.yaw);
        EXPECT_FLOAT_EQ(gun.GetPitch(), c.pitch);
        ExpectRotation(gun.GetLookAt().m_rotation, Aim(c.yaw, c.pitch));
    }
}

TEST_F(BlendTreeGunSystem, SmoothingMovesTheYawOnlyOnFramesWithAPhysicsStep)
{
    struct SCase
    {
        float smoothing;
        float yaws[3]; // after the frames: 0.2 without step, 0.2 with, 0 with
        float pitch;   // after the three frames
    };
    const SCase cases[] = {
        // The yaw waits for the step, then takes all the movement gathered.
        {0.5f, {0.0f, -0.2f, -0.3f}, 0.0f},
        {0.0f, {-0.2f, -0.4f, -0.4f}, 0.0f},
        {1.0f, {-0.2f, -0.4f, -0.4f}, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.smoothing);
        CStationaryGunBlendTreeController* made = MakeGun();
        ASSERT_NE(made, nullptr);
        CStationaryGunBlendTreeController& gun = *made;
        gun.SetAngleLimits(-1.0f, 0.7853982f, 1.0f, 1.0f, c.smoothing);
        ASSERT_TRUE(gun.PlayAnimation(String("Use")));
        SetControl(1.0f);
        Frame(0.2f, 0.0f, false);
        EXPECT_FLOAT_EQ(gun.GetYaw(), c.yaws[0]);
        Frame(0.2f, 0.0f, true);
        EXPECT_FLOAT_EQ(gun.GetYaw(), c.yaws[1]);
        Frame(0.0f, 0.0f, true);
        EXPECT_FLOAT_EQ(gun.GetYaw(), c.yaws[2]);
    }
    // The pitch does not wait: half of a frame's movement at once.
    CStationaryGunBlendTreeController* made = MakeGun();
    ASSERT_NE(made, nullptr);
    CStationaryGunBlendTreeController& gun = *made;
    gun.SetAngleLimits(-1.0f, 0.7853982f, 2.0f, 1.0f, 0.5f);
    ASSERT_TRUE(gun.PlayAnimation(String("Use")));
    Frame(0.0f, -0.4f, false);
    EXPECT_FLOAT_EQ(gun.GetPitch(), 0.2f);
    EXPECT_FLOAT_EQ(gun.GetYaw(), 0.0f);
}

TEST_F(BlendTreeGunSystem, PlayerControlScalesThePitchAndEndsTheAimAfterTheUse)
{
    CStationaryGunBlendTreeController* made = MakeGun();
    ASSERT_NE(made, nullptr);
    CStationaryGunBlendTreeController& gun = *made;
    EXPECT_FALSE(gun.IsActive());
    ASSERT_TRUE(gun.PlayAnimation(String("Use")));
    EXPECT_TRUE(gun.IsActive());
    SetControl(0.5f);
    Frame(-0.6f, -0.4f);
    EXPECT_FLOAT_EQ(gun.GetControlValue(), 0.5f);
    // Half the pitch, the full yaw.
    ExpectRotation(gun.GetLookAt().m_rotation, Aim(0.6f, 0.2f));

    // Out of use the aim stays while the track keeps scaling the pitch.
    ASSERT_TRUE(gun.PlayAnimation(String("Rest")));
    EXPECT_FALSE(gun.IsInUse());
    EXPECT_TRUE(gun.IsActive());
    SetControl(0.25f);
    Frame(-1.0f, -1.0f);
    EXPECT_FLOAT_EQ(gun.GetYaw(), 0.6f);
    EXPECT_FLOAT_EQ(gun.GetPitch(), 0.4f);
    ExpectRotation(gun.GetLookAt().m_rotation, Aim(0.6f, 0.1f));

    // Below 1e-7 the gun rests: pitch 0, yaw kept, no more updates.
    SetControl(0.00000005f);
    Frame(0.0f, 0.0f);
    EXPECT_FALSE(gun.IsActive());
    EXPECT_FLOAT_EQ(gun.GetPitch(), 0.0f);
    EXPECT_FLOAT_EQ(gun.GetYaw(), 0.6f);
    EXPECT_FLOAT_EQ(gun.GetControlValue(), 0.0f);
    ExpectRotation(gun.GetLookAt().m_rotation, Aim(0.6f, 0.0f));

    // A new use resumes from the kept yaw.
    ASSERT_TRUE(gun.PlayAnimation(String("Use")));
    SetControl(1.0f);
    Frame(-0.1f, 0.0f);
    EXPECT_FLOAT_EQ(gun.GetYaw(), 0.7f);
}

TEST_F(BlendTreeGunSystem, ASkeletonWithoutTheControlTrackTurnsByTheYawAlone)
{
    CStationaryGunBlendTreeController* made = MakeGun("data\\rig", "spine");
    ASSERT_NE(made, nullptr);
    CStationaryGunBlendTreeController& gun = *made;
    ASSERT_TRUE(gun.PlayAnimation(String("Use")));
    m_recorder.m_messages.clear();
    Frame(-0.5f, -0.5f);
    EXPECT_FLOAT_EQ(gun.GetControlValue(), 0.0f);
    EXPECT_FLOAT_EQ(gun.GetPitch(), 0.5f);
    ExpectRotation(gun.GetLookAt().m_rotation, Aim(0.5f, 0.0f));
    EXPECT_TRUE(m_recorder.m_messages.empty()) << "the missing track reads 0 without a warning";
}

TEST_F(BlendTreeGunSystem, TheLookAtTurnsTheBoneAndLeavesTheSkeletonWithTheGun)
{
    CStationaryGunBlendTreeController* made = MakeGun();
    ASSERT_NE(made, nullptr);
    CStationaryGunBlendTreeController& gun = *made;
    const int barrel = m_skeleton->GetBoneIndex("barrel");
    CAnimAnimatedSkeleton::SProceduralTransform* procedure = m_skeleton->ProceduralTransformGet(unsigned(barrel));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->m_procedure, &gun.GetLookAt());

    // The bone's rotation on the left: a quarter turn about z after a
    // quarter turn about x.
    CStationaryGunBlendTreeController::CAnimTransformLookAt lookAt;
    lookAt.m_rotation = Aim(1.5707964f, 0.0f);
    hkQsTransformf transform;
    transform.setIdentity();
    transform.m_translation.set(1, 2, 3);
    QuaternionToHavokQuaternion(Aim(0.0f, 1.5707964f), transform.m_rotation);
    hkQuaternionf expected, aim;
    QuaternionToHavokQuaternion(lookAt.m_rotation, aim);
    expected.setMul(transform.m_rotation, aim);
    lookAt.ApplyTransform(nullptr, transform);
    EXPECT_NEAR(std::fabs(transform.m_rotation.m_vec.dot4(expected.m_vec)), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(transform.m_translation(2), 3.0f);

    m_tree.reset();
    EXPECT_EQ(m_skeleton->ProceduralTransformGet(unsigned(barrel)), nullptr);
}

TEST_F(BlendTreeGunSystem, AGunTableWithoutItsBoneGivesNoTree)
{
    const char* const tables[] = {
        "{ Class = 272, Animations = { Rest = \"idle\" } }",
        "{ Class = 272, ProceduralTransformBone = \"Barrel\", Animations = { Rest = \"idle\" } }",
        "{ Class = 272, ProceduralTransformBone = 3, Animations = { Rest = \"idle\" } }",
    };
    for (const char* table : tables)
    {
        SCOPED_TRACE(table);
        m_recorder.m_messages.clear();
        EXPECT_EQ(Make(table), nullptr);
        EXPECT_EQ(Logged(LOG_ERROR).size(), 1u) << "only the factory's line";
    }
}

TEST_F(BlendTreeGunSystem, TheSampleTableAimsOverTheKitWritersRigWhileAimIsCurrent)
{
    auto* made = dynamic_cast<CStationaryGunBlendTreeController*>(
        MakeSample("stationary_gun.nut", "q_StationaryGunBlendTree", "data\\meshes\\gun", "gun", "gun",
                   {"idle", "mount", "aim", "fire", "dismount"}));
    ASSERT_NE(made, nullptr);
    CStationaryGunBlendTreeController& gun = *made;
    ASSERT_GE(m_skeleton->GetFloatTrackIndex("PlayerControl"), 0);

    // Mounting is no use yet; once its clip ends "Aim" is, and the barrel
    // follows the look.
    ASSERT_TRUE(gun.PlayAnimation(String("Mount")));
    EXPECT_FALSE(gun.IsInUse());
    gun.OnAnimationFinished(NodeIdOf("Base", "Mount"));
    EXPECT_STREQ(StateName("Base").c_str(), "Aim");
    ASSERT_TRUE(gun.IsInUse());
    gun.SetAngleLimits(-1.0f, 0.7853982f, 1.0f, 1.0f, -1.0f);
    SetControl(1.0f);
    Frame(-0.5f, -0.2f);
    EXPECT_FLOAT_EQ(gun.GetYaw(), 0.5f);
    EXPECT_FLOAT_EQ(gun.GetPitch(), 0.2f);
    ExpectRotation(gun.GetLookAt().m_rotation, Aim(0.5f, 0.2f));

    // Dismounting lets go of the aim; the gun stays active on the track.
    ASSERT_TRUE(gun.PlayAnimation(String("Dismount")));
    EXPECT_FALSE(gun.IsInUse());
    EXPECT_TRUE(gun.IsActive());
}

// --- Animated system ---

namespace
{
// "Base": Closed (default), Open (looping), the one-shots Slam (back to
// Closed when it ends) and Knock (no transition on its end); "Level1": Still
// (default), Spin (looping); the custom slot on "Base".
const char* const DoorTable = "{ Class = 48, Path = \"data/\", DefaultState = \"Closed\", Animations = { Closed = "
                              "\"idle\", Open = { Animation = \"use\", Loop = true }, Slam = { Animation = \"fire\" }, "
                              "Knock = { Animation = \"fire\", Transitions = [] } }, Override = { DefaultState = "
                              "\"Still\", Animations = { Still = \"idle\", Spin = { "
                              "Animation = \"use\", Loop = true } } } }";
} // namespace

class BlendTreeAnimatedSystem : public BlendTreeGunSystem
{
protected:
    CAnimatedSystemBlendTreeController* MakeDoor()
    {
        auto* door = dynamic_cast<CAnimatedSystemBlendTreeController*>(Make(DoorTable, "data\\rig"));
        if (door)
            door->SetPhysicsSystemController(&m_system);
        return door;
    }
    CPhysicsSystemController m_system{9}; // installs its own switches: made first
    CSwitches m_switches;
};

TEST_F(BlendTreeAnimatedSystem, TwoRunningStatesKeepThePhysicsAnimationOnUntilBothStop)
{
    CAnimatedSystemBlendTreeController* doorMade = MakeDoor();
    ASSERT_NE(doorMade, nullptr);
    CAnimatedSystemBlendTreeController& door = *doorMade;
    EXPECT_TRUE(door.GetRunningAnimations().Empty()) << "the default states add no key";
    ASSERT_TRUE(door.PlayAnimation(String("Open")));
    ASSERT_TRUE(door.PlayAnimation(String("Spin")));
    ASSERT_TRUE(door.PlayAnimation(String("Open"))) << "restarts the state";
    EXPECT_EQ(door.GetRunningAnimations().Count(), 2u);
    EXPECT_EQ(m_switches.m_switches, Switches{"on"});

    ASSERT_TRUE(door.PlayAnimation(String("Closed")));
    EXPECT_EQ(m_switches.m_switches, Switches{"on"});
    const int level = door.GetDefinition()->GetFSMId(String("Level1"));
    const int spin = door.GetDefinition()->GetFSM(level)->GetStateId(String("Spin"));
    ASSERT_EQ(door.GetRunningAnimations().Count(), 1u);
    EXPECT_EQ(door.GetRunningAnimations()[0], CAnimatedSystemBlendTreeController::RunningKey(level, spin));
    ASSERT_TRUE(door.PlayAnimation(String("Still")));
    EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));

    // Stopping what is not running changes nothing.
    door.AnimationStop(level, spin);
    EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));
}

TEST_F(BlendTreeAnimatedSystem, AOneShotEndsItsKeyWhenItsAnimationFinishes)
{
    CAnimatedSystemBlendTreeController* doorMade = MakeDoor();
    ASSERT_NE(doorMade, nullptr);
    CAnimatedSystemBlendTreeController& door = *doorMade;
    struct SCase
    {
        const char* state;
        const char* after; // the state current once its animation has ended
    };
    const SCase cases[] = {{"Slam", "Closed"}, {"Knock", "Knock"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_switches.m_switches.clear();
        ASSERT_TRUE(door.PlayAnimation(String(c.state)));
        EXPECT_EQ(door.GetRunningAnimations().Count(), 1u);
        door.OnAnimationFinished(NodeIdOf("Base", c.state));
        EXPECT_STREQ(StateName("Base").c_str(), c.after);
        EXPECT_TRUE(door.GetRunningAnimations().Empty());
        EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));
    }
    // Leaving the ended state stops nothing more.
    ASSERT_TRUE(door.PlayAnimation(String("Closed")));
    EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));

    // A looping state does not end on its animation's finish.
    ASSERT_TRUE(door.PlayAnimation(String("Open")));
    door.OnAnimationFinished(NodeIdOf("Base", "Open"));
    EXPECT_EQ(door.GetRunningAnimations().Count(), 1u);
}

TEST_F(BlendTreeAnimatedSystem, ACustomAnimationRunsUntilItsSlotEndsOrStops)
{
    AddAnimationFile("a\\b\\attack", Clips({1.0f}));
    struct SCase
    {
        bool loop;
        Switches afterCycle; // once the file's first cycle has ended
    };
    const SCase cases[] = {{false, {"on", "off"}}, {true, {"on"}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.loop);
        CAnimatedSystemBlendTreeController* doorMade = MakeDoor();
        ASSERT_NE(doorMade, nullptr);
        CAnimatedSystemBlendTreeController& door = *doorMade;
        m_switches.m_switches.clear();
        ASSERT_TRUE(door.PlayCustomAnimationFile(String("a/b/attack"), 0.1f, c.loop, false));
        EXPECT_EQ(door.GetRunningAnimations().Count(), 1u);
        const CBlendTreeControllerDefinition& definition = *door.GetDefinition();
        const int slotState = definition.GetCustomSlotState(int(door.GetActiveSlot()));
        door.OnAnimationFinished(definition.GetCustomSlotFSM()->GetState(slotState).GetNode()->m_nodeId);
        EXPECT_EQ(m_switches.m_switches, c.afterCycle);
        // Stopping the custom animation ends its key.
        door.StopAnimation(String("CustomNode"));
        EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));
    }
}

TEST_F(BlendTreeAnimatedSystem, TheSampleDoorTableRunsOverTheKitWritersSystemWhileOpen)
{
    auto* made = dynamic_cast<CAnimatedSystemBlendTreeController*>(
        MakeSample("animated_door.nut", "q_AnimatedDoorBlendTree", "data\\meshes\\systems\\animated", "animated",
                   "door", {"closed", "open", "slam", "still", "swing"}));
    ASSERT_NE(made, nullptr);
    CAnimatedSystemBlendTreeController& door = *made;
    door.SetPhysicsSystemController(&m_system);

    EXPECT_TRUE(door.GetRunningAnimations().Empty());
    ASSERT_TRUE(door.PlayAnimation(String("Open")));
    door.Update();
    door.OnAnimationFinished(NodeIdOf("Base", "Open")); // a loop: it keeps running
    EXPECT_EQ(door.GetRunningAnimations().Count(), 1u);
    EXPECT_EQ(m_switches.m_switches, Switches{"on"});
    ASSERT_TRUE(door.PlayAnimation(String("Closed")));
    EXPECT_TRUE(door.GetRunningAnimations().Empty());
    EXPECT_EQ(m_switches.m_switches, (Switches{"on", "off"}));
}

TEST_F(BlendTreeAnimatedSystem, ASavedRunningListSwitchesTheAnimationOnWhenLoading)
{
    BinarySerialization::CSerializationBuffer saved(nullptr);
    {
        CAnimatedSystemBlendTreeController* doorMade = MakeDoor();
        ASSERT_NE(doorMade, nullptr);
        CAnimatedSystemBlendTreeController& door = *doorMade;
        ASSERT_TRUE(door.PlayAnimation(String("Open")));
        ASSERT_TRUE(door.PlayAnimation(String("Spin")));
        door.SerializeState(saved);
    }
    const TDynArray<uint32_t> keys = dynamic_cast<CAnimatedSystemBlendTreeController&>(*m_tree).GetRunningAnimations();
    m_switches.m_switches.clear();

    CAnimatedSystemBlendTreeController* loadedMade = MakeDoor();
    ASSERT_NE(loadedMade, nullptr);
    CAnimatedSystemBlendTreeController& loaded = *loadedMade;
    BinarySerialization::CDeserializationBuffer reading(nullptr);
    for (uint32_t i = 0; i < saved.GetSize(); ++i)
        reading.Data().PushBack(saved.GetData()[i]);
    loaded.DeserializeState(reading);
    EXPECT_EQ(m_switches.m_switches, Switches{"on"});
    ASSERT_EQ(loaded.GetRunningAnimations().Count(), keys.Count());
    for (uint32_t i = 0; i < keys.Count(); ++i)
        EXPECT_EQ(loaded.GetRunningAnimations()[i], keys[i]);

    // Bytes that hold no chunk leave the list and the animation alone.
    CAnimatedSystemBlendTreeController* freshMade = MakeDoor();
    ASSERT_NE(freshMade, nullptr);
    CAnimatedSystemBlendTreeController& fresh = *freshMade;
    m_switches.m_switches.clear();
    BinarySerialization::CDeserializationBuffer garbage(nullptr);
    for (uint8_t byte : {1, 2, 3, 4, 5, 6, 7, 8})
        garbage.Data().PushBack(byte);
    fresh.DeserializeState(garbage);
    EXPECT_TRUE(fresh.GetRunningAnimations().Empty());
    EXPECT_TRUE(m_switches.m_switches.empty());
}
