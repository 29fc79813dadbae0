// The creature behaviour's saved state over the movement fixture: the keys
// Serialize writes for each control state, what Deserialize restores (the
// vertical velocity alone without a control state, a pin of 0x80 moving the
// agent to its target, an unknown state mended), and the pin and ghost calls
// over a real character, neutral before one exists; the character made on
// the first attach with the shapes asked for, the agent following it, and
// the owner callbacks as script events, reached through the character too;
// the facing (yaw, aim pitch, their orientation), the forces, velocity and
// speed handed to the character, and the animation calls reaching the
// controller (answering false without one).
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/objects/NPCPhysicsCharacter.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/support/WarningLog.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
// Overrides nothing, so the callbacks of a character it owns take their default course and no
// script events get mixed into the tests.
class CNoOwner final : public CPhysicsCharacter::COwner
{
};

// Holds one behaviour under test beside the agents of the movement fixture. That behaviour is not
// the agent's own one, so calls the agent forwards do not reach it, and the tests call its methods
// directly.
class Creature : public Movement
{
protected:
    void TearDown() override
    {
        // The behaviour points to an agent and may hold a character, so it has to go before the
        // base fixture takes down the agents and the world.
        m_creature.reset();
        Movement::TearDown();
    }

    // A creature behaviour of its own over a static agent at (1, 2, 3).
    CCreatureMoveBehavior& Make()
    {
        CMoveAgent& agent = Spawned(1, 16, Vec3(1.0f, 2.0f, 3.0f));
        // Replaces the behaviour of an earlier call and thereby destroys it, so a reference
        // returned before is no longer valid. The agent is a new one each time and is the last in
        // m_agents.
        m_creature = std::make_unique<CCreatureMoveBehavior>(&agent);
        return *m_creature;
    }
    // The creature given an NPC character with one capsule, not in a world.
    CCreatureMoveBehavior& MakeWithCharacter()
    {
        CCreatureMoveBehavior& creature = Make();
        // The owner is the silent one and not the behaviour, as it would be for a character the
        // behaviour makes itself. Callbacks during these tests therefore raise no agent events.
        auto* character = new CNPCPhysicsCharacter(&m_owner, 0.4f, 1.8f, 70.0f);
        TDynArray<CCharacterCollisionShapes> shapes;
        // The capsule has the same radius and height as the character, 0.4 and 1.8.
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Character, 0.4f, 1.8f, 0.0f, 0});
        character->CreateCharacterController(shapes, 1000.0f, 0.0f);
        creature.SetPhysicsCharacter(character);
        return creature;
    }
    // The names of a table's fields as a sorted set, so that a comparison does not depend on the
    // order in which the table lists them.
    static std::set<std::string> Keys(const CScriptObject& table)
    {
        TDynArray<String> names;
        table.GetFieldsName(names);
        std::set<std::string> keys;
        for (const String& name : names)
            keys.insert(name.c_str());
        return keys;
    }

    // Declared before m_creature and so destroyed after it: a character must not outlive the owner
    // it points to.
    CNoOwner m_owner;
    std::unique_ptr<CCreatureMoveBehavior> m_creature;
};

// The sets are compared whole, so an additional key fails as well as a missing one. Steering and
// player state write three keys. Animation writes seven: the two common ones, the four root values
// and the vertical velocity. Interpolation also writes seven, but has its five target values in
// place of the velocity and the root.
TEST_F(Creature, SerializeWritesTheKeysOfItsControlState)
{
    const std::set<std::string> always = {"Serialize_ControlState", "Serialize_AnimControlFlags"};
    const std::set<std::string> root = {
        "Serialize_rootPositionAndOrientationYawX", "Serialize_rootPositionAndOrientationYawY",
        "Serialize_rootPositionAndOrientationYawZ", "Serialize_rootPositionAndOrientationYawW"};
    const std::set<std::string> interpolation = {"Serialize_InterpolatePositionX", "Serialize_InterpolatePositionY",
                                                 "Serialize_InterpolatePositionZ", "Serialize_InterpolateYaw",
                                                 "Serialize_InterpolateTime"};
    struct SCase
    {
        CCreatureMoveBehavior::eControlState state;
        std::set<std::string> extra;
    } cases[] = {
        {CCreatureMoveBehavior::CS_STEERING, {"Serialize_VelocityZ"}},
        {CCreatureMoveBehavior::CS_ANIMATION, {}},
        {CCreatureMoveBehavior::CS_INTERPOLATION, interpolation},
        {CCreatureMoveBehavior::CS_PLAYER, {"Serialize_VelocityZ"}},
    };
    cases[1].extra = root;
    cases[1].extra.insert("Serialize_VelocityZ");
    for (const SCase& c : cases)
    {
        // No character exists here, which keeps the pin, keyframe and ghost keys out of the table.
        CCreatureMoveBehavior& creature = Make();
        creature.SetControlState(c.state);
        CScriptObject table = CScriptObject::CreateTable();
        EXPECT_TRUE(creature.Serialize(table));
        std::set<std::string> expected = always;
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(Keys(table), expected) << "state " << c.state;
        EXPECT_EQ(table.GetInt("Serialize_ControlState"), int(c.state));
    }
}

TEST_F(Creature, SavedStateRoundTrips)
{
    CCreatureMoveBehavior& saved = Make();
    saved.SetControlState(CCreatureMoveBehavior::CS_ANIMATION);
    // Several bits at once, 0x80, 0x04 and 0x01, so that a mask losing one of them would show.
    saved.SetAnimationControlFlags(0x85);
    saved.SetRootPositionAndOrientation(4.0f, 5.0f, 6.0f, 0.5f);
    CScriptObject table = CScriptObject::CreateTable();
    saved.Serialize(table);

    // Restoring needs no agent as long as the table holds no saved pin target, which would have to
    // move one.
    CCreatureMoveBehavior restored(nullptr);
    EXPECT_TRUE(restored.Deserialize(table));
    EXPECT_EQ(restored.GetControlState(), CCreatureMoveBehavior::CS_ANIMATION);
    EXPECT_EQ(restored.GetAnimationControlFlags(), 0x85u);
    EXPECT_EQ(restored.GetRootPosition(), Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(restored.GetRootYaw(), 0.5f);

    // The second table is read into the same restored object, which has to pass from the animation
    // state to interpolation without being made anew.
    saved.SetControlState(CCreatureMoveBehavior::CS_INTERPOLATION);
    saved.SetInterpolation(Vec3(7.0f, 8.0f, 9.0f), 1.5f, 0.25f);
    CScriptObject interpolating = CScriptObject::CreateTable();
    saved.Serialize(interpolating);
    EXPECT_TRUE(restored.Deserialize(interpolating));
    EXPECT_TRUE(restored.IsInterpolatingPosition());
    EXPECT_EQ(restored.GetInterpolationTarget(), Vec3(7.0f, 8.0f, 9.0f));
    EXPECT_FLOAT_EQ(restored.GetInterpolationYaw(), 1.5f);
    EXPECT_FLOAT_EQ(restored.GetInterpolationTime(), 0.25f);
}

// The control state key decides how much is read. Without it the saved flags 0x02 are passed over
// and the 0x10 set before stays, while the vertical velocity is taken all the same, with x and y
// at zero.
TEST_F(Creature, ATableWithoutAControlStateRestoresOnlyTheVerticalVelocity)
{
    CCreatureMoveBehavior& creature = Make();
    creature.SetAnimationControlFlags(0x10);
    CScriptObject table = CScriptObject::CreateTable();
    table.CreateField(CScriptObject("Serialize_VelocityZ"), CScriptObject(-3.0f));
    table.CreateField(CScriptObject("Serialize_AnimControlFlags"), CScriptObject(0x02));
    EXPECT_TRUE(creature.Deserialize(table));
    EXPECT_EQ(creature.GetVelocity(), Vec3(0.0f, 0.0f, -3.0f));
    EXPECT_EQ(creature.GetAnimationControlFlags(), 0x10u) << "not restored without a control state";
}

TEST_F(Creature, AnUnknownSavedControlStateRestoresTheInitialOneWithAWarning)
{
    for (int state : {4, -1, 1000})
    {
        CCreatureMoveBehavior& creature = Make();
        // Starts in another state than the one expected, so that ending in CS_STEERING shows that
        // the state was really set and not just left.
        creature.SetControlState(CCreatureMoveBehavior::CS_ANIMATION);
        CScriptObject table = CScriptObject::CreateTable();
        table.CreateField(CScriptObject("Serialize_ControlState"), CScriptObject(state));
        CWarningLog warnings;
        // A bad state is mended and not refused: the call still answers true, and only the warning
        // tells of it.
        EXPECT_TRUE(creature.Deserialize(table));
        EXPECT_EQ(creature.GetControlState(), CCreatureMoveBehavior::CS_STEERING) << state;
        EXPECT_TRUE(warnings.Has("control state")) << state;
    }
}

// The bit 0x80 in the saved pins is handled apart from the others: it moves the agent to the saved
// target and is then dropped.
TEST_F(Creature, ASavedContinuousPinAloneMovesTheAgentAndPinsNothing)
{
    CCreatureMoveBehavior& creature = MakeWithCharacter();
    CScriptObject table = CScriptObject::CreateTable();
    // Has to be in the table, because without a control state only the vertical velocity would be
    // restored and the pin never looked at.
    table.CreateField(CScriptObject("Serialize_ControlState"), CScriptObject(0));
    // The spelling belongs to the saved format. A key spelt otherwise would not be found and the
    // target would be lost.
    table.CreateField(CScriptObject("Serialize_PinnedTragetPosX"), CScriptObject(10.0f));
    table.CreateField(CScriptObject("Serialize_PinnedTragetPosY"), CScriptObject(11.0f));
    table.CreateField(CScriptObject("Serialize_PinnedTragetPosZ"), CScriptObject(12.0f));
    table.CreateField(CScriptObject("Serialize_Pinned"), CScriptObject(0x80));
    EXPECT_TRUE(creature.Deserialize(table));
    // The agent began at (1, 2, 3), so its new place can only come from the saved target.
    EXPECT_EQ(m_agents.back()->GetPosition(), Vec3(10.0f, 11.0f, 12.0f));
    EXPECT_EQ(creature.GetPinned(), 0u);
    EXPECT_FALSE(creature.GetPin());

    // With other bits those are pinned.
    table.SetValue("Serialize_Pinned", CScriptObject(0x80 | 0x20));
    // The table now holds 0xA0. The 0x80 part is taken off as before and 0x20 remains as the pin.
    EXPECT_TRUE(creature.Deserialize(table));
    EXPECT_EQ(creature.GetPinned(), 0x20u);
}

TEST_F(Creature, PinsKeyframingAndGhostModeAreSavedAndRestored)
{
    CCreatureMoveBehavior& saved = MakeWithCharacter();
    // The two bits together are 0x24, the number expected in the table and again after restoring.
    saved.Pin(true, 0x20 | 0x04);
    saved.SetGhostMode(true);
    // Keyframing is set on the character itself, yet the behaviour saves it with its own state, as
    // it does the pins and the ghost mode.
    saved.GetPhysicsCharacter()->ForceKeyframed();
    EXPECT_TRUE(saved.GetGhostMode());
    CScriptObject table = CScriptObject::CreateTable();
    saved.Serialize(table);
    EXPECT_EQ(table.GetInt("Serialize_Pinned"), 0x24);
    EXPECT_TRUE(table.GetBool("Serialize_Keyframed"));
    EXPECT_TRUE(table.GetBool("Serialize_GhostMode"));
    EXPECT_FALSE(table.Exist("Serialize_PinnedTragetPosX")) << "no continuous pin";

    // MakeWithCharacter replaces m_creature, which would destroy the saved behaviour. Moved out
    // first, it lives on beside the restored one until the test ends.
    std::unique_ptr<CCreatureMoveBehavior> keep = std::move(m_creature);
    CCreatureMoveBehavior& restored = MakeWithCharacter();
    EXPECT_TRUE(restored.Deserialize(table));
    EXPECT_EQ(restored.GetPinned(), 0x24u);
    EXPECT_TRUE(restored.GetPhysicsCharacter()->IsForcedKeyframed());
    EXPECT_TRUE(restored.GetGhostMode());
    // The last agent is the one under the restored behaviour, so the ghost flag must have come
    // from the table and not from the first agent.
    EXPECT_TRUE(m_agents.back()->GetCollisionFlags() & COLLISION_IS_GHOST);
}

// With no character to hold a pin or the ghost mode, the setters must do no harm and the getters
// answer false or 0, even right after a setter was called.
TEST_F(Creature, CharacterCallsBeforeTheFirstAttachAreNeutral)
{
    CCreatureMoveBehavior& creature = Make();
    creature.Pin(true, 0x20);
    creature.SetGhostMode(true);
    EXPECT_FALSE(creature.GetPin());
    EXPECT_EQ(creature.GetPinned(), 0u);
    EXPECT_FALSE(creature.GetGhostMode());
}
// A creature whose first attach makes an NPC character.
class CNPCCharacterCreature final : public CCreatureMoveBehavior
{
public:
    using CCreatureMoveBehavior::CCreatureMoveBehavior;
    // Called by the behaviour when it is attached without having a character. It builds the
    // controller from the shapes gathered so far and the behaviour's maximum force, and counts the
    // calls so the test can tell a second character from a second attach.
    CPhysicsCharacter* SpawnPhysicsCharacter() override
    {
        ++m_spawned;
        auto* character = new CNPCPhysicsCharacter(&m_owner, 0.4f, 1.8f, 70.0f);
        character->CreateCharacterController(GetCollisionShapes(), GetMaxForce(), 0.0f);
        return character;
    }
    int m_spawned = 0;
    CNoOwner m_owner;
};

TEST_F(Creature, TheFirstAttachMakesTheCharacterWhichTheAgentFollows)
{
    CMoveAgent& agent = Spawned(1, 16, Vec3(1.0f, 2.0f, 3.0f));
    CNPCCharacterCreature creature(&agent);
    // Asking for a shape before the attach only records it. The list is read when the character is
    // made, so the shapes have to be asked for first.
    creature.OnCreateCapsule(EPL_Character, 0.4f, 1.8f, 0.0f, 7);
    creature.OnCreateCandy(EPL_Character, 0.3f, 1.0f, 0.2f, 0);
    ASSERT_EQ(creature.GetCollisionShapes().Count(), 2u);
    EXPECT_EQ(creature.GetCollisionShapes()[0].m_extra, 7u);
    // The list keeps the kind of each shape: the one from OnCreateCandy is stored as kind 2, while
    // the capsule carries its last argument, 7, as m_extra.
    EXPECT_EQ(creature.GetCollisionShapes()[1].m_kind, 2u);
    EXPECT_EQ(creature.GetPhysicsCharacter(), nullptr);

    creature.OnAttach(m_world->Get());
    ASSERT_NE(creature.GetPhysicsCharacter(), nullptr);
    EXPECT_TRUE(creature.GetPhysicsCharacter()->IsAddedToWorld());
    // A detach takes the character out of the world but does not delete it, so the next attach
    // puts the same one back and the count stays at 1.
    creature.OnDetach(m_world->Get());
    EXPECT_FALSE(creature.GetPhysicsCharacter()->IsAddedToWorld());
    creature.OnAttach(m_world->Get());
    EXPECT_EQ(creature.m_spawned, 1) << "made once";

    // Positions flow both ways. After a physics tick the character leads and PostPhysicsTick
    // copies its place to the agent; when the agent is placed from outside, OnSetPosition hands
    // that place to the character and also makes it the root position.
    creature.GetPhysicsCharacter()->SetWorldPosition(Vec3(4.0f, 5.0f, 6.0f));
    creature.PostPhysicsTick();
    EXPECT_EQ(agent.GetPosition(), Vec3(4.0f, 5.0f, 6.0f));
    agent.SetPosition(Vec3(7.0f, 8.0f, 9.0f)); // the agent's own behaviour is the static one
    creature.OnSetPosition();
    EXPECT_EQ(creature.GetPhysicsCharacter()->GetWorldPosition(), Vec3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(creature.GetRootPosition(), Vec3(7.0f, 8.0f, 9.0f));

    creature.OnClearCollisionShape();
    EXPECT_EQ(creature.GetCollisionShapes().Count(), 0u);
    // Takes the character out of the world before the local behaviour, and with it the owner the
    // character points to, comes to its end.
    creature.OnDetach(m_world->Get());
}

TEST_F(Creature, OwnerCallbacksReachTheScriptsAsAgentEvents)
{
    CCreatureMoveBehavior& creature = Make();
    // Making the agent may itself have recorded calls, and the comparison below is with the whole
    // list.
    GCalls.clear();
    creature.OnHighVelocity(Vec3(1.0f, 2.0f, 3.0f));
    creature.OnFall();
    creature.OnFallenFromHeight(4.0f);
    // Each entry gives the agent's id, the event number and how many arguments follow. A velocity
    // goes over as three numbers, a fall has none and a height is one.
    EXPECT_EQ(GCalls, (std::vector<std::string>{"AgentEvent 1 8 +3", "AgentEvent 1 9 +0", "AgentEvent 1 10 +1"}));
}

// Unlike the other tests this one goes through the agent: the shape, the mass and the attach are
// given to the agent and have to reach the NPC behaviour it owns.
TEST_F(Creature, AnNPCsCharacterIsMadeOnItsFirstAttachAndCallsItsOwner)
{
    CMoveAgent& agent = Spawned(1, 5, Vec3(1.0f, 2.0f, 0.0f));
    // The cast holds because agents of type 5 are made with an NPC behaviour; with another type it
    // would be undefined.
    auto& npc = static_cast<CNPCMoveBehavior&>(*agent.GetBehavior());
    agent.SetMass(60.0f);
    // Asked for before the attach, since the first attach is when the character gets its shapes.
    agent.CreateCapsule(EPL_Character, 0.3f, 1.7f, 0.0f, 0);
    agent.Attach(m_world->Get());
    auto* character = dynamic_cast<CNPCPhysicsCharacter*>(npc.GetPhysicsCharacter());
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->IsAddedToWorld());
    EXPECT_EQ(character->GetWorldPosition(), Vec3(1.0f, 2.0f, 0.0f)) << "it enters where the agent stands";
    EXPECT_EQ(character->m_mass, 60.0f);
    ASSERT_EQ(character->m_shapes.Count(), 1u) << "the shape asked for";

    // The character's owner is the behaviour, whose agent events it raises.
    CPhysicsCharacter::COwner* owner = character->GetOwner();
    // Compared as COwner pointers, because a base class inside an object may have another address
    // than the object itself.
    ASSERT_EQ(owner, static_cast<CPhysicsCharacter::COwner*>(&npc));
    EXPECT_EQ(owner->GetMoveAgent(), &agent);
    GCalls.clear();
    // Called through the owner interface, the way the character does it, and expected to give the
    // same events as direct calls on the behaviour.
    owner->OnHighVelocity(Vec3(0.0f, 0.0f, -20.0f));
    owner->OnFall();
    owner->OnFallenFromHeight(3.0f);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"AgentEvent 1 8 +3", "AgentEvent 1 9 +0", "AgentEvent 1 10 +1"}));
    agent.Detach(m_world->Get());
}

// Yaw turns about z and pitch about x, and the expected product is the pitch quaternion times the
// yaw quaternion. With both at a quarter turn each component is 0.5 in size and the result is
// (0.5, 0.5, -0.5, 0.5). The opposite order would differ only in the sign of y.
TEST_F(Creature, TheYawOrientationIsTheAimPitchAfterTheYaw)
{
    CMoveAgent& agent = Spawned(1, 5);
    auto& npc = static_cast<CNPCMoveBehavior&>(*agent.GetBehavior());
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const struct
    {
        // Only the last two pairs, where both angles differ from zero, can tell the order of the
        // product; in the others y is 0 either way.
        float yaw, pitch;
    } cases[] = {{0.0f, 0.0f}, {quarter, 0.0f}, {0.0f, quarter}, {quarter, quarter}, {0.7f, -0.3f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch);
        // The components are given as w, x, y, z, and a quaternion holds half the angle, hence the
        // division by two.
        agent.SetOrientation(Quaternion(std::cos(c.yaw / 2.0f), 0.0f, 0.0f, std::sin(c.yaw / 2.0f)));
        npc.SetAimPitch(c.pitch);
        EXPECT_NEAR(agent.GetYaw(), c.yaw, 1e-5f);
        const float cy = std::cos(c.yaw / 2.0f), sy = std::sin(c.yaw / 2.0f);
        const float cp = std::cos(c.pitch / 2.0f), sp = std::sin(c.pitch / 2.0f);
        const Quaternion q = agent.GetYawOrientation();
        EXPECT_NEAR(q.w, cp * cy, 1e-5f);
        EXPECT_NEAR(q.x, sp * cy, 1e-5f);
        EXPECT_NEAR(q.y, -sp * sy, 1e-5f);
        EXPECT_NEAR(q.z, cp * sy, 1e-5f);
        // The pitch alone must stay free of the yaw, so w and x are compared with the pitch terms
        // only.
        const Quaternion pitch = agent.GetPitchOrientation();
        EXPECT_NEAR(pitch.w, cp, 1e-5f);
        EXPECT_NEAR(pitch.x, sp, 1e-5f);
    }
}

TEST_F(Creature, ForcesVelocityAndSpeedReachTheCharacter)
{
    CCreatureMoveBehavior& creature = MakeWithCharacter();
    CPhysicsCharacter& character = *creature.GetPhysicsCharacter();
    // The two values part ways: the speed is handed on to the character, while the multiplier
    // stays with the behaviour.
    creature.SetMovementSpeed(0.5f, 2.0f);
    EXPECT_EQ(character.m_movementSpeed, 0.5f);
    EXPECT_EQ(creature.GetAccelerationMultiplier(), 2.0f);

    CForceInfo force;
    force.OverwriteForce(3.0f, -1.0f, 0.0f);
    creature.ApplyForce(force, true, 1); // set: the NPC character dashes at it
    EXPECT_EQ(character.linearVelocity, Vec3(3.0f, -1.0f, 0.0f));

    // Written and read through the behaviour while a character exists, so the dash velocity from
    // the force above must be replaced and not added to.
    creature.SetVelocity(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(creature.GetVelocity(), Vec3(1.0f, 2.0f, 3.0f));
    creature.ZeroVelocity();
    EXPECT_EQ(creature.GetVelocity(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(creature.CheckIsCapsuleNonColliding()) << "outside a world nothing is near";
}

// Controller calls that record what a creature forwards to its controller;
// every play fails.
class CForwardedCalls final : public CInstalledBlendTreeCalls
{
public:
    bool CustomEvent(CBlendTreeController&, const String& name) override { return Record("event", name); }
    void SetMasterWeight(CBlendTreeController&, unsigned index, float value) override
    {
        // The weight is written in whole tenths to keep the text exact: 0.5 on index 10 becomes
        // "weight 10 5", and 1.0 on index 4 becomes "weight 4 10".
        m_calls.push_back("weight " + std::to_string(index) + " " + std::to_string(int(value * 10.0f)));
    }
    bool PlayAnimation(CBlendTreeController&, const String& name) override
    {
        // Recorded although it fails, so a test can see both that the call arrived and that its
        // false answer was passed on.
        Record("play", name);
        return false;
    }
    bool StopAnimation(CBlendTreeController&, const String& name) override { return Record("stop", name); }
    bool IsAnimationPlaying(const CBlendTreeController&, const String& name) override
    {
        return Record("playing", name);
    }
    bool SetAnimationSpeed(CBlendTreeController&, const String& name, float) override { return Record("speed", name); }
    bool BlendedTurn(CBlendTreeController&, unsigned weight, float) override
    {
        return Record("turn", String(std::to_string(weight).c_str()));
    }
    void OverwriteSpeed(CBlendTreeController&, float) override { Record("overwrite speed", String()); }
    bool OverrideCurrentAnimationSpeed(CBlendTreeController&, float) override
    {
        return Record("current speed", String());
    }
    bool SetAnimationSet(CBlendTreeController&, const String& name) override { return Record("set", name); }
    // Answers without recording. It returns text instead of a success flag, so the test reads it
    // apart from the table of cases.
    String GetCurrentAnimationSet(const CBlendTreeController&) override { return String("Rifle"); }
    bool SetPose(CBlendTreeController&, const String& name) override { return Record("pose", name); }
    bool GetAnimationTransposition(CBlendTreeController&, const String& name, Vec3&) override
    {
        return Record("transposition", name);
    }
    bool GetAnimationLength(const CBlendTreeController&, const String& name, bool reversed, float&) override
    {
        // The direction goes into the recorded word, which lets the test tell the plain length
        // call from the reversed one although both arrive here.
        return Record(reversed ? "length_R" : "length", name);
    }
    bool GetAnimationProgress(const CBlendTreeController&, const String& name, float&) override
    {
        return Record("progress", name);
    }
    bool PlayCustomAnimationFile(CBlendTreeController&, const String& name, float, bool loop) override
    {
        return Record(loop ? "file loop" : "file", name);
    }
    void SetBlendTreeActive(CBlendTreeController&, bool active) override
    {
        Record(active ? "active" : "inactive", String());
    }

    std::vector<std::string> m_calls;

private:
    // Adds one line to the list and answers true, so that an override can record and report
    // success in one statement. Without a name the space is left out too: "inactive" stands alone,
    // while a pose gives "pose Sit".
    bool Record(const char* what, const String& name)
    {
        m_calls.push_back(std::string(what) + (name.IsEmpty() ? "" : " ") + name.c_str());
        return true;
    }
};

// Every case runs twice, first with no controller and then with one, so the same call shows both
// that it is harmless alone and that it is forwarded.
TEST_F(Creature, AnimationCallsReachTheControllerAndAnswerFalseWithoutOne)
{
    CCreatureMoveBehavior& creature = Make();
    float value = 0.0f;
    Vec3 translation(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        // The lambdas refer to creature, value and translation by reference, so these have to be
        // declared before the cases and live as long.
        std::function<bool()> call;
        // The order counts: for the play calls the weight has to come before the play itself, and
        // it comes even though the play then fails.
        std::vector<std::string> forwarded;
        bool answer; // with the controller
    } cases[] = {
        {"a complex animation's weight is set even when it fails to play",
         [&] { return creature.PlayComplexAnimation(String("Wave"), 0.5f); },
         {"weight 10 5", "play Wave"},
         false},
        {"a blended one on its slot",
         [&] { return creature.PlayBlendedAnimation(String("Nod"), 4, 1.0f); },
         {"weight 4 10", "play Nod"},
         false},
        {"a blended turn on the turn slot", [&] { return creature.BlendedTurn(90.0f); }, {"turn 9"}, true},
        {"a custom event", [&] { return creature.DoCustomAnimationEvent(String("Hit")); }, {"event Hit"}, true},
        {"stop", [&] { return creature.StopAnimation(String("Wave")); }, {"stop Wave"}, true},
        {"playing", [&] { return creature.IsAnimationPlaying(String("Wave")); }, {"playing Wave"}, true},
        {"a named speed", [&] { return creature.SetAnimationSpeed(String("Wave"), 2.0f); }, {"speed Wave"}, true},
        {"the current animation's speed", [&] { return creature.SetCurrentAnimSpeed(2.0f); }, {"current speed"}, true},
        {"the set", [&] { return creature.SetAnimationSet(String("Rifle")); }, {"set Rifle"}, true},
        {"a pose", [&] { return creature.SetPose(String("Sit")); }, {"pose Sit"}, true},
        {"a transposition",
         [&] { return creature.GetAnimationTransposition(String("Walk"), translation); },
         {"transposition Walk"},
         true},
        {"a length", [&] { return creature.GetAnimationLength(String("Walk"), value); }, {"length Walk"}, true},
        {"a reversed length",
         [&] { return creature.GetAnimationLength_R(String("Walk"), value); },
         {"length_R Walk"},
         true},
        {"a progress", [&] { return creature.GetAnimationProgress(String("Walk"), value); }, {"progress Walk"}, true},
        {"a custom file",
         [&] { return creature.PlayCustomAnimationFile(String("dance"), 0.2f, true); },
         {"file loop dance"},
         true},
        {"the whole tree's speed",
         [&]
         {
             // The method returns nothing, so the lambda supplies the true itself; what this case
             // checks is the recorded call.
             creature.OverrideAnimationSpeed(2.0f);
             return true;
         },
         {"overwrite speed"},
         true},
        {"the complex weight",
         [&]
         {
             // Lands on index 10, the same slot PlayComplexAnimation sets, and 0.3 is recorded as
             // 3.
             creature.OverrideAnimationWeight(0.3f);
             return true;
         },
         {"weight 10 3"},
         true},
        {"the tree switched off",
         [&]
         {
             creature.SetBlendTreeActive(false);
             return true;
         },
         {"inactive"},
         true},
    };
    CForwardedCalls calls;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls.m_calls.clear();
        // Lambdas around calls without a result answer true by themselves, so the missing
        // controller is part of the condition as well.
        EXPECT_FALSE(c.call() && creature.GetBlendTreeController()) << "no controller";
        // Without a controller nothing may be forwarded, and this holds for the calls that return
        // nothing too.
        EXPECT_TRUE(calls.m_calls.empty());
        creature.SetBlendTree(calls.Controller());
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(calls.m_calls, c.forwarded);
        // Taken off again so that the next case begins without a controller.
        creature.SetBlendTree(nullptr);
    }
    EXPECT_EQ(creature.GetCurrentAnimationSet(), String());
    creature.SetBlendTree(calls.Controller());
    EXPECT_EQ(creature.GetCurrentAnimationSet(), String("Rifle"));
    // The controller belongs to the local calls object, which ends before the behaviour does, so
    // the behaviour must not keep it.
    creature.SetBlendTree(nullptr);
}
} // namespace

namespace
{
// A behaviour deleted while still attached has to clean up for itself, since no detach comes first
// to take its character out.
TEST_F(Creature, ACreatureDeletedInTheWorldTakesItsCharacterOutOfThePhysicsWorld)
{
    CMoveAgent& agent = Spawned(1, 5);
    agent.Attach(m_world->Get());
    CPhysicsWorld& physics = (*m_world)->m_physicsWorld;
    // The body joins the physics world in this step and not in the attach, so the count below has
    // to be taken after it.
    physics.PostTransformTick(); // the character's body enters
    ASSERT_TRUE(static_cast<CCreatureMoveBehavior*>(agent.GetBehavior())->GetPhysicsCharacter()->IsAddedToWorld());
    const int bodies = physics.m_world->getEntities().getSize();
    // Destroys the agent and with it the behaviour it owns, while the physics world lives on.
    m_agents.clear(); // deleted without a detach
    // The body must be gone at once, with no tick in between, and exactly one may go.
    EXPECT_EQ(physics.m_world->getEntities().getSize(), bodies - 1);
    // The world steps on without it.
    physics.PreTick(1.0f / 30.0f);
    // A full step after the deletion: a body or character still registered would be reached here,
    // after its memory was released.
    physics.Tick();
    physics.PostTransformTick();
}
} // namespace
