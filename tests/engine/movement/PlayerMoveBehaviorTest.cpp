// The player's behaviour over the movement fixture, a client the test fills
// in and a world host of a fixed step: the jump latch and qm_User.OnJump, the
// pitch limit and the look freedom, the eased movement input, the input
// multiplier's hold on the look-yaw offset, the crouch events, a stopped
// player following its entity, and the dash's turn; the character made on
// the first attach of the shapes asked for, the root motion it follows under
// animation control, a restored interpolation, and the crouch shapes left
// alone by a restored save.
#include "engine/input/Client.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/world/Entity.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/PhysicsTestPhantom.h"
#include "tests/engine/animation/InstalledBlendTreeCalls.h"
#include "tests/engine/movement/MovementFixture.h"
#include "tests/engine/world/WorldStepClock.h"

#include <numbers>

namespace
{
// Drives one attached player frame by frame: a test fills in m_client and m_buttons, Control
// passes them to PlayerControl, and the result is read from the behaviour, its physics character
// or GCalls, where the script handlers leave a line for each call. Frame time comes from
// m_clock.m_delta, which makes eased values exact enough to predict. Tests of the physics side run
// no simulation: they write the simulated time themselves and call PrePhysicsTick and
// PostPhysicsTick directly.
const char* const PlayerScript = R"SQ(
function AgentEvent(id, event, ...) { ::RecordCall(format("%d %d %s", id, event, vargc > 0 ? vargv[0].tostring() : "")); }
world.qm_User.OnJump <- function(forward) { ::RecordCall(format("OnJump %s", forward.tostring())); }
)SQ";

// The buttons the behaviour reads, as the test holds them.
class CHeldButtons final : public IPlayerClientInput
{
public:
    // Jump and crouch ignore the client and answer from the flags below, while look and move pass
    // the client's fields through. A test therefore presses buttons on m_buttons and moves the
    // sticks on m_client.
    bool JumpHeld(const CClient&) const override { return m_jump; }
    bool CrouchHeld(const CClient&) const override { return m_crouch; }
    Vec3 LookDelta(const CClient& client) const override { return client.m_lookDelta; }
    Vec3 Move(const CClient& client) const override { return client.m_move; }
    bool m_jump = false;
    bool m_crouch = false;
};

// Multiplies degrees into radians: 80 × Degrees is about 1.396.
constexpr float Degrees = std::numbers::pi_v<float> / 180.0f;

class PlayerMovement : public Movement
{
protected:
    void SetUp() override
    {
        Movement::SetUp();
        // Has to follow the base SetUp, because the script adds OnJump to world.qm_User, which
        // must exist by then. A crouch event of the player is recorded as "1 19 CrouchPressed":
        // agent id, event, first argument.
        ASSERT_TRUE(GSquirrel.RunCode(PlayerScript));
        GWorldHost.Install(m_clock);
        GPlayerClientInput.Install(m_buttons);
        m_clock.m_delta = 0.1f;
        m_agent = &Spawned(1, 3);
        m_agent->Attach(m_world->Get());
        m_player = static_cast<CPlayerMoveBehavior*>(m_agent->GetBehavior());
        // Drops whatever was recorded while attaching, since the tests compare the whole list of
        // calls.
        GCalls.clear();
    }
    void TearDown() override
    {
        // Undone in reverse order: the agent leaves the world while the buttons, the clock and the
        // fixture's world are still in place.
        m_agent->Detach(m_world->Get());
        GPlayerClientInput.Uninstall(m_buttons);
        GWorldHost.Uninstall(m_clock);
        Movement::TearDown();
    }
    // Frames of the client's look and move.
    void Control(int frames = 1)
    {
        // The same input is read again in each pass, and no physics step runs in between, so the
        // ground state and velocity stay as the test left them.
        for (int i = 0; i < frames; ++i)
            m_player->PlayerControl(&m_client);
    }
    float Length(const Vec2& v) const { return std::sqrt(v.x * v.x + v.y * v.y); }

    CWorldStepClock m_clock;
    CHeldButtons m_buttons;
    CClient m_client;
    CMoveAgent* m_agent = nullptr;
    CPlayerMoveBehavior* m_player = nullptr;
};

TEST_F(PlayerMovement, AJumpStartsOncePerPressOnTheGround)
{
    CPlayerPhysicsCharacter& character = *m_player->GetCharacter();
    character.m_onGround = true;
    m_buttons.m_jump = true;
    Control();
    character.m_onGround = false; // in the air, then landing with the button held
    Control();
    character.m_onGround = true;
    // Three more frames on the ground with the button still held must add no second call.
    Control(3);
    EXPECT_EQ(GCalls, std::vector<std::string>{"OnJump false"});
    m_buttons.m_jump = false;
    Control(); // let go on the ground: armed again
    m_buttons.m_jump = true;
    m_client.m_move = Vec3(0.0f, 0.0f, -1.0f); // forward
    // A whole second at 8 a second brings the movement input to full forward in one frame, so the
    // handler gets true; the first jump had no movement and got false.
    m_clock.m_delta = 1.0f;
    Control();
    EXPECT_EQ(GCalls, (std::vector<std::string>{"OnJump false", "OnJump true"}));

    m_buttons.m_jump = false;
    // Arms the latch again, so that the refusal below comes from the look freedom and not from a
    // button still held.
    Control();
    m_player->SetLookFreedom(0.25f);
    m_buttons.m_jump = true;
    Control();
    EXPECT_EQ(GCalls.size(), 2u) << "too little look freedom to jump";
}

TEST_F(PlayerMovement, ThePitchLimitShrinksWithTheLookFreedomAndCrouching)
{
    const struct
    {
        float freedom;
        bool crouched;
        float limitDegrees;
    } cases[] = {{1.0f, false, 80.0f}, {0.5f, false, 40.0f}, {1.0f, true, 60.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limitDegrees);
        m_buttons.m_crouch = c.crouched;
        m_player->SetLookFreedom(c.freedom);
        m_client.m_lookDelta = Vec3(0.0f, 0.0f, 0.0f);
        // The look delta is zero meanwhile, so the pitch takes no new input while four steps of
        // 0.1 s ease the crouch factor in.
        Control(4); // the crouch factor settles
        for (float sign : {1.0f, -1.0f})
        {
            // The client's pitch delta is taken away: a negative one looks up.
            m_client.m_lookDelta = Vec3(-sign * 3.0f, 0.0f, 0.0f);
            Control();
            EXPECT_NEAR(m_player->GetAimPitch(), sign * c.limitDegrees * Degrees, 1e-4f);
        }
    }
}

TEST_F(PlayerMovement, FullDiagonalBackwardInputEasesToALocalMovementOf0_7)
{
    // Makes the diagonal a unit vector (0.5 + 0.5 = 1), so the expected lengths are the speed
    // factors themselves.
    const float k = std::sqrt(0.5f);
    m_client.m_move = Vec3(k, 0.0f, k); // right and backward
    m_clock.m_delta = 0.05f;
    Control();
    EXPECT_NEAR(Length(m_player->GetMovementInput()), 0.4f, 1e-4f) << "one step of 0.05 s at 8 a second";
    // Ten more steps could add 4.0, far beyond the target, so the input must stop at 0.7 instead
    // of overshooting. The client's z points backward and the local y forward, hence the negative
    // y.
    Control(10);
    EXPECT_NEAR(m_player->GetMovementInput().x, 0.7f * k, 1e-4f);
    EXPECT_NEAR(m_player->GetMovementInput().y, -0.7f * k, 1e-4f);
    m_client.m_move = Vec3(0.0f, 0.0f, 0.0f);
    Control();
    // Half of 8 a second over 0.05 s takes off 0.2, leaving 0.5.
    EXPECT_NEAR(Length(m_player->GetMovementInput()), 0.7f - 0.2f, 1e-4f) << "slowing down at half the rate";
}

TEST_F(PlayerMovement, ARisingInputMultiplierLetsGoOfTheLookYawOffset)
{
    m_player->SetExternalInputMultiplier(0.5f);
    m_player->SetLookDirections(0.4f, 0.0f);
    // The share left to the look falls from 0.5 to 0.25, and the offset halves with it, from 0.4
    // to 0.2.
    m_player->SetExternalInputMultiplier(0.75f);
    float yaw = 0.0f, pitch = 0.0f;
    m_player->GetLookDirections(yaw, pitch);
    EXPECT_NEAR(yaw, 0.2f, 1e-6f);
    EXPECT_EQ(m_player->GetExternalInputMultiplier(), 0.75f);
    // Close enough to 1 to be taken as 1, which leaves the look no offset at all.
    m_player->SetExternalInputMultiplier(0.99f);
    m_player->GetLookDirections(yaw, pitch);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(m_player->GetExternalInputMultiplier(), 1.0f);

    // Half the turn the body leaves to the look; the client's yaw delta is
    // taken away from both.
    m_player->SetExternalInputMultiplier(0.5f);
    m_client.m_lookDelta = Vec3(0.0f, 0.2f, 0.0f);
    Control();
    m_player->GetLookDirections(yaw, pitch);
    EXPECT_NEAR(yaw, -0.1f, 1e-6f);
    EXPECT_NEAR(m_player->GetYaw(), -0.1f, 1e-6f);
}

TEST_F(PlayerMovement, CrouchingAndStandingReachTheScripts)
{
    m_buttons.m_crouch = true;
    // Two frames with the button held must give one CrouchPressed: the event marks the change, not
    // the held state.
    Control(2);
    EXPECT_TRUE(m_player->IsCrouching());
    m_buttons.m_crouch = false;
    Control();
    EXPECT_FALSE(m_player->IsCrouching());
    // Both setters take effect at once, with no Control in between: forcing crouches the player
    // with the button up, and disabling the force stands it up again, each with its own event.
    m_player->SetForceCrouch(true);
    m_player->SetForceCrouchDisabled(true);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"1 19 CrouchPressed", "1 19 CrouchReleased", "1 19 CrouchPressed",
                                                "1 19 CrouchReleased"}));
}

TEST_F(PlayerMovement, CrouchingIsRefusedInWaterTooDeep)
{
    // Declared outside the loop because the Havok phantom of each case points to it through its
    // user data.
    CTestPhantom water(IPhantom::PHANTOM_WATER, 9);
    const struct
    {
        float surface; // the water's top over the feet at 0
        bool crouches;
    } cases[] = {{0.5f, false}, {0.4f, true}, {-2.0f, true}};
    hkpWorld* world = (*m_world)->m_physicsWorld.m_world;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.surface);
        // The box takes half extents, so it reaches 1 above its centre. Placing the centre at
        // surface - 1 puts the top at the surface: for 0.5 the water spans -1.5 to 0.5.
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(2, 2, 1), 0.0f);
        hkTransformf place;
        place.setIdentity();
        place.setTranslation(hkVector4f(0, 0, c.surface - 1.0f));
        hkpSimpleShapePhantom* phantom =
            new hkpSimpleShapePhantom(shape, place, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Phantom));
        // The phantom holds its own reference to the shape, so the one from new is given up here.
        shape->removeReference();
        phantom->setUserData(reinterpret_cast<hkUlong>(&water));
        world->addPhantom(phantom);
        m_buttons.m_crouch = true;
        Control();
        EXPECT_EQ(m_player->IsCrouching(), c.crouches);
        m_buttons.m_crouch = false;
        // Stands the player up again, so the next case begins from the same state.
        Control();
        // Out of the world first, then the last reference dropped; a phantom left behind would add
        // its water to the next case.
        world->removePhantom(phantom);
        phantom->removeReference();
    }
}

TEST_F(PlayerMovement, AStoppedPlayerFollowsItsEntityAndLeavesTheCharacterAlone)
{
    CEntity entity(CEntity::TYPE_DUMMY);
    entity.Attach(m_world->Get());
    m_agent->ControlEntity(&entity);
    const Vec3 before = m_player->GetCharacter()->GetWorldPosition();
    m_player->StopMovement(1);
    entity.SetLocalTransform(Vec3(4.0f, 5.0f, 6.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Brings the transforms up to date, so that the ticks below see the entity at its new place.
    GTransformManager->Update();
    m_agent->PrePhysicsTick();
    m_agent->PostPhysicsTick();
    EXPECT_EQ(m_agent->GetPosition(), Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(m_player->GetCharacter()->GetWorldPosition(), before);
    EXPECT_TRUE(m_player->IsStopped());
    // Bit 32 of the pins is held while the player is stopped and must go when ResumeMovement gets
    // the same argument.
    EXPECT_NE(m_player->GetCharacter()->m_pins & 32u, 0u);
    m_player->ResumeMovement(1);
    EXPECT_EQ(m_player->GetCharacter()->m_pins & 32u, 0u);
    // The entity lives on the test's stack, so the agent has to let go of it before it goes out of
    // scope.
    m_agent->ControlEntity(nullptr);
    entity.Detach(m_world->Get());
}

TEST_F(PlayerMovement, ADashIsTurnedByTheNegativeYaw)
{
    // A quaternion takes half the angle, so pi/4 here is a yaw of pi/2. Turned by the positive
    // yaw, (1, 0, 0) would become (0, 1, 0); the negative yaw gives the (0, -1, 0) expected below.
    const float half = std::numbers::pi_v<float> / 4.0f; // a yaw of pi/2
    m_agent->SetOrientation(Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half)));
    CPlayerPhysicsCharacter& character = *m_player->GetCharacter();
    // The dash adds to the velocity, so the difference is what gets compared.
    const Vec3 before = character.linearVelocity;
    EXPECT_TRUE(m_player->PerformDash(Vec3(1.0f, 0.0f, 0.0f)));
    const Vec3 dash = character.linearVelocity - before;
    EXPECT_NEAR(dash.x, 0.0f, 1e-5f);
    EXPECT_NEAR(dash.y, -1.0f, 1e-5f);
    EXPECT_NEAR(dash.z, 0.0f, 1e-5f);
}

TEST_F(PlayerMovement, TheCharacterIsMadeOfTheShapesAskedForOrOfTheDefaultOnes)
{
    // The fixture's player: no shapes asked for, a standing and a crouching capsule.
    ASSERT_NE(m_player->GetCharacter(), nullptr);
    EXPECT_EQ(m_player->GetCharacter()->m_shapes.Count(), 2u);
    EXPECT_EQ(m_player->GetCharacter()->m_crouchFlags[1], 1u);

    CMoveAgent& other = Spawned(2, 3, Vec3(3.0f, 0.0f, 0.0f));
    auto& player = static_cast<CPlayerMoveBehavior&>(*other.GetBehavior());
    EXPECT_EQ(player.GetControlState(), CCreatureMoveBehavior::CS_PLAYER);
    other.CreateCapsule(EPL_Player, 0.4f, 2.1f, 0.0f, 0);
    other.CreateCapsule(EPL_Player, 0.4f, 1.2f, 0.0f, 1);
    other.CreateCapsule(EPL_CharacterGhost, 0.4f, 2.1f, 0.0f, 0);
    // There is no character yet, so the behaviour has to keep these values and hand them over when
    // attaching makes one; the speed arrives as 0.5 × 6.6 = 3.3.
    player.SetJumpStrength(4.5f);
    player.SetMovementSpeed(0.5f, 1.0f);
    EXPECT_EQ(player.GetCharacter(), nullptr) << "made on the first attach";
    other.Attach(m_world->Get());
    CPlayerPhysicsCharacter* character = player.GetCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->m_shapes.Count(), 3u);
    EXPECT_EQ(character->m_jumpStrength, 4.5f);
    EXPECT_FLOAT_EQ(character->m_movementSpeed, 0.5f * 6.6f);
    EXPECT_EQ(character->GetWorldPosition(), Vec3(3.0f, 0.0f, 0.0f));
    // TearDown detaches m_agent alone, so this second player is taken out here.
    other.Detach(m_world->Get());
}

TEST_F(PlayerMovement, PlayerControlLeavesTheLocalMovementAsTheControls)
{
    m_client.m_move = Vec3(1.0f, 0.0f, 0.0f);
    // One second at 8 a second reaches the full input in a single frame. Sideways movement keeps
    // its length of 1, unlike the backward diagonal cut to 0.7.
    m_clock.m_delta = 1.0f;
    Control();
    EXPECT_EQ(m_player->GetControls(), Vec3(1.0f, 0.0f, 0.0f));
    m_player->ResetControls();
    EXPECT_EQ(m_player->GetControls(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_player->GetMovementInput().x, 0.0f);
}

// Controller calls whose one controller moves its root 1 forward (+y) and
// turns it by 0.2 a second.
class CRootMotionCalls final : public CInstalledBlendTreeCalls
{
public:
    void GetAnimationControlDelta(const CBlendTreeController&, float dt, Vec3& translation,
                                  Quaternion& rotation) override
    {
        translation = Vec3(0.0f, dt, 0.0f);
        // Half the angle again: for dt 0.5 this is 0.05, a yaw of 0.1, along with a translation of
        // 0.5.
        rotation = Quaternion(std::cos(0.1f * dt), 0.0f, 0.0f, std::sin(0.1f * dt));
    }
};

TEST_F(PlayerMovement, UnderAnimationControlTheCharacterFollowsTheRootByTheShareTheInputLeaves)
{
    CRootMotionCalls calls;
    m_player->SetBlendTree(calls.Controller());
    CPlayerPhysicsCharacter& character = *m_player->GetCharacter();
    (*m_world)->m_physicsWorld.m_simulatedTime = 0.5f;
    m_clock.m_delta = 0.5f;
    const struct
    {
        // The followed share is 1 minus the multiplier, and 0.99 counts as 1. At 0.5 the agent
        // moves 0.25 and turns 0.05 while the root goes the full 0.5 and 0.1.
        float inputMultiplier;
        float follow; // of the root's half metre and 0.1 radians
    } cases[] = {{0.0f, 1.0f}, {0.5f, 0.5f}, {0.99f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inputMultiplier);
        // The previous case left the player at the root, so position and yaw are put back before
        // control is taken again.
        m_agent->SetPosition(Vec3(1.0f, 0.0f, 0.0f));
        m_agent->SetOrientation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        m_player->SetExternalInputMultiplier(c.inputMultiplier);
        m_player->AnimationControl(true, CCreatureMoveBehavior::ACF_KEYFRAMED);
        EXPECT_TRUE(m_player->IsUnderAnimationControl());
        EXPECT_NE(character.GetPins() & CPhysicsCharacter::PIN_ANIMATION, 0u);
        m_player->PrePhysicsTick();
        EXPECT_NEAR(m_player->GetRootPosition().y, 0.5f, 1e-5f);
        EXPECT_NEAR(m_player->GetRootYaw(), 0.1f, 1e-5f);
        EXPECT_NEAR(m_agent->GetPosition().y, 0.5f * c.follow, 1e-5f);
        EXPECT_NEAR(m_player->GetYaw(), 0.1f * c.follow, 1e-5f);
        // The distance over the step time: 0.5 × follow / 0.5 s is the share itself.
        EXPECT_NEAR(character.vLastVelocityInput.y, c.follow, 1e-5f) << "the followed share over the step";

        // Off: the player stands at the root, let go.
        m_player->AnimationControl(false, 0);
        EXPECT_FALSE(m_player->IsUnderAnimationControl());
        // Holds for each share: even with follow 0, where the player had not moved, switching off
        // places it at the root.
        EXPECT_NEAR(m_agent->GetPosition().y, 0.5f, 1e-5f);
        EXPECT_NEAR(m_player->GetYaw(), 0.1f, 1e-5f);
        EXPECT_EQ(character.GetPins() & CPhysicsCharacter::PIN_ANIMATION, 0u);
    }
    // Takes the controller off the player before calls, which provides it, goes out of scope.
    m_player->SetBlendTree(nullptr);
}

TEST_F(PlayerMovement, ARestoredInterpolationMovesThePlayerToItsTargetAndHandsBackTheInput)
{
    CPlayerPhysicsCharacter& character = *m_player->GetCharacter();
    // Pinned by hand, so that the last check can show the finished interpolation removing the pin.
    character.Pin(CPhysicsCharacter::PIN_INTERPOLATION);
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    CScriptObject table = CScriptObject::CreateTable();
    table.CreateField(CScriptObject("Serialize_ControlState"), CScriptObject(2));
    table.CreateField(CScriptObject("Serialize_InterpolatePositionX"), CScriptObject(2.0f));
    table.CreateField(CScriptObject("Serialize_InterpolatePositionY"), CScriptObject(0.0f));
    table.CreateField(CScriptObject("Serialize_InterpolatePositionZ"), CScriptObject(0.0f));
    table.CreateField(CScriptObject("Serialize_InterpolateYaw"), CScriptObject(quarter));
    table.CreateField(CScriptObject("Serialize_InterpolateTime"), CScriptObject(0.2f));
    // Set beforehand so that the false after Deserialize proves the restore cleared it.
    character.m_crouchReevaluation = true;
    ASSERT_TRUE(m_player->Deserialize(table));
    EXPECT_FALSE(character.m_crouchReevaluation) << "the crouch shapes wait for the next change";
    EXPECT_TRUE(m_player->IsInterpolatingPosition());

    // Half the time left in this frame's step: half the way and the turn.
    (*m_world)->m_physicsWorld.m_simulatedTime = 0.1f;
    // A step of 0.1 s out of the 0.2 s left covers half: x goes from 0 to 1, the yaw to pi/4, and
    // the velocity is 1 / 0.1 = 10.
    m_player->PrePhysicsTick();
    EXPECT_NEAR(m_agent->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(m_player->GetYaw(), quarter / 2.0f, 1e-5f);
    EXPECT_NEAR(character.vLastVelocityInput.x, 10.0f, 1e-4f);
    // The post tick takes the step off the time left, so this one leaves 0.1 s and the state
    // stays.
    m_player->PostPhysicsTick();
    EXPECT_TRUE(m_player->IsInterpolatingPosition()) << "0.1 s left";
    // The step now equals the time left, so it covers all of the remaining turn; the post tick
    // after it then returns the player to normal control.
    m_player->PrePhysicsTick();
    EXPECT_NEAR(m_player->GetYaw(), quarter, 1e-5f);
    m_player->PostPhysicsTick();
    EXPECT_EQ(m_player->GetControlState(), CCreatureMoveBehavior::CS_PLAYER);
    EXPECT_EQ(character.GetPins() & CPhysicsCharacter::PIN_INTERPOLATION, 0u);
}
} // namespace
