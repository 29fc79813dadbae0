// The player's behaviour: its reading of the input client, the crouch and
// jump decisions, its character, the ticks by control state (the input, the
// root motion, a restored interpolation), the landing correction, the
// rotating ground, and the look and input multipliers its blend tree sets.
#include "engine/movement/PlayerMoveBehavior.h"

#include "engine/console/CVar.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <algorithm>
#include <numbers>

// Turns one frame of client input into a velocity for the physics character and keeps the agent's
// position and facing in step with it. PlayerControl stores its result in the yaw, the aim pitch,
// the eased local movement and the jump flags; PrePhysicsTick later reads these, so the input has
// to be handled before the physics step. The control state decides which tick runs, and the input,
// the root motion or the interpolation target then drives the character. The yaw is held both as
// an angle and inside the agent's orientation, so code that changes one also writes the other.
extern CVar VMoveSpeed;         // "g_player_speed"
extern CVar VMoveAcceleration;  // "g_player_acceleration"
extern CVar VMoveBackwardRatio; // "g_player_backward_ratio"
extern CVar VMoveCanChangeDir;  // "g_player_jumping_control_direction"
extern CVar VPlayerMaxPitch;    // "g_player_maxpitch", degrees

namespace
{
class CNoPlayerClientInput final : public IPlayerClientInput
{
public:
    bool JumpHeld(const CClient&) const override { return false; }
    bool CrouchHeld(const CClient&) const override { return false; }
    Vec3 LookDelta(const CClient&) const override { return Vec3(0.0f, 0.0f, 0.0f); }
    Vec3 Move(const CClient&) const override { return Vec3(0.0f, 0.0f, 0.0f); }
};
// Constant-initialised, so the reading with no input exists before any dynamic initialiser runs,
// and PlayerControl can use the service without testing for an installed client.
constinit CNoPlayerClientInput GNoPlayerClientInput;

constexpr float PlayerPi = std::numbers::pi_v<float>;
constexpr float PlayerDegreesToRadians = 0.017453292f;
constexpr float PlayerLookYawLimit = 1.0471976f; // 60 degrees
// Pin bits of the player's character.
constexpr unsigned short PlayerPinInterpolation = CPhysicsCharacter::PIN_INTERPOLATION;
constexpr unsigned short PlayerPinStopped = CPhysicsCharacter::PIN_STOPPED;
constexpr unsigned short PlayerPinAnimation = CPhysicsCharacter::PIN_ANIMATION;

// Brings an angle into -pi..pi by whole turns; 3.5 becomes about -2.783. Yaw differences go
// through it too, so that a turn takes the shorter way round. It loops once per surplus turn,
// which suits angles that are only slightly out of range.
float WrapPlayerAngle(float angle)
{
    while (angle > PlayerPi)
        angle -= 2.0f * PlayerPi;
    while (angle < -PlayerPi)
        angle += 2.0f * PlayerPi;
    return angle;
}

Quaternion PlayerQz(float yaw) { return Quaternion(std::cos(0.5f * yaw), 0.0f, 0.0f, std::sin(0.5f * yaw)); }

// For a turn about Z alone x and y are 0, which leaves atan2(2wz, 1 - 2z*z), the sine and cosine
// of the yaw, so this undoes PlayerQz.
float PlayerYawOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

float PlayerGameDelta() { return WorldHost().GetClocks().m_gameDelta; }
// The time the physics world steps in this frame, 0 when none.
float PlayerPhysicsDelta() { return GPhysicsWorld->m_simulatedTime; }
// v turned by the rotation q (q v q*).
Vec3 PlayerRotated(const Quaternion& q, const Vec3& v)
{
    // The two cross products give q v q* without building a matrix. This holds only for a unit
    // quaternion; another length would also scale the vector.
    const Vec3 axis(q.x, q.y, q.z);
    const Vec3 t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}
float PlayerGameTime() { return WorldHost().GetClocks().m_gameTime; }

// The world script object's qm_User when it has the method, else null: a
// game without the handler does not hear of it.
CScriptObject PlayerUser(const CScriptString& method)
{
    if (GSquirrel.m_world.IsNull() || !GSquirrel.m_world.Exist(GSQStr_qm_User))
        return CScriptObject();
    CScriptObject user = GSquirrel.m_world.GetSubElement(GSQStr_qm_User);
    return !user.IsNull() && user.Exist(method) ? user : CScriptObject();
}
} // namespace

constinit TInstalledService<IPlayerClientInput> GPlayerClientInput{GNoPlayerClientInput};

CPlayerMoveBehavior::CPlayerMoveBehavior(CMoveAgent* agent)
    : CCreatureMoveBehavior(agent, PLAYER_CREATURE)
{
    SetControlState(CS_PLAYER);
    SetMass(Mass);
    SetMaxForce(MaxForce);
}

// Builds the character from what this behaviour has stored so far, so settings made before it
// existed are not lost. The caller receives the new object.
CPhysicsCharacter* CPlayerMoveBehavior::SpawnPhysicsCharacter()
{
    const float radius = m_agent ? m_agent->GetRadius() : Radius;
    const float height = m_agent ? m_agent->GetHeight() : Height;
    auto* character = new CPlayerPhysicsCharacter(this, radius, height, GetMass());
    TDynArray<CCharacterCollisionShapes> shapes = GetCollisionShapes();
    if (shapes.Empty())
    {
        // The last value marks the standing shape with 0 and the crouch shape with 1. Both are
        // made up front, so crouching switches between shapes instead of rebuilding the
        // controller.
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, Height, 0.0f, 0});
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, CrouchHeight, 0.0f, 1});
    }
    character->CreateCharacterController(shapes, GetMaxForce(), 0.0f);
    // Starts with the standing shape, in agreement with m_crouched, which begins as false.
    character->SetCrouchShapesEnabled(false);
    character->m_jumpStrength = m_jumpStrength;
    character->SetMovementSpeed(GetMovementSpeed());
    return character;
}

float CPlayerMoveBehavior::Speed() const { return GetMovementSpeed() * VMoveSpeed.GetFloat(); }

// The local movement has length 1 at full input, so multiplying by Speed() gives world units per
// second. Without an agent the stored yaw takes the place of its orientation.
Vec3 CPlayerMoveBehavior::MovementVelocity() const
{
    const Quaternion orientation = m_agent ? m_agent->GetOrientation() : PlayerQz(m_yaw);
    return PlayerRotated(orientation, Vec3(m_localMovement.x, m_localMovement.y, 0.0f)) * Speed();
}

bool CPlayerMoveBehavior::InWorld() const { return GetCharacter() && GetCharacter()->IsAddedToWorld(); }

void CPlayerMoveBehavior::ResetControls()
{
    CCreatureMoveBehavior::ResetControls();
    m_localMovement = Vec2(0.0f, 0.0f);
}

// The pin holds the physics body, while the flag makes both physics ticks return early.
// ResumeMovement undoes the two together; the reason argument is not used.
void CPlayerMoveBehavior::StopMovement(unsigned)
{
    Pin(true, PlayerPinStopped);
    m_stopped = true;
}

void CPlayerMoveBehavior::ResumeMovement(unsigned)
{
    m_stopped = false;
    Pin(false, PlayerPinStopped);
}

bool CPlayerMoveBehavior::PerformDash(const Vec3& v)
{
    const float c = std::cos(m_yaw);
    const float s = std::sin(m_yaw);
    if (CPlayerPhysicsCharacter* character = GetCharacter())
        character->PerformDash(Vec3(v.x * c + v.y * s, v.y * c - v.x * s, v.z));
    return true;
}

// The strength is kept here as well as in the character, because it may be set before the
// character is made; SpawnPhysicsCharacter then hands it over.
void CPlayerMoveBehavior::SetJumpStrength(float strength)
{
    if (strength == m_jumpStrength)
        return;
    m_jumpStrength = strength;
    if (CPlayerPhysicsCharacter* character = GetCharacter())
        character->m_jumpStrength = strength;
}

// The multiplier is stored in the character alone, so the call does nothing until there is one.
void CPlayerMoveBehavior::SetGravityMultiplier(float multiplier)
{
    if (CPlayerPhysicsCharacter* character = GetCharacter())
        character->m_gravityMultiplier = multiplier;
}

// The crouch is decided again at once, so the shape, the blend tree and the scripts follow without
// waiting for the next input.
void CPlayerMoveBehavior::SetForceCrouch(bool on)
{
    m_forceCrouch = on;
    UpdateCrouch();
}

void CPlayerMoveBehavior::SetForceCrouchDisabled(bool on)
{
    m_forceCrouchDisabled = on;
    UpdateCrouch();
}

void CPlayerMoveBehavior::SetExternalInputMultiplier(float multiplier)
{
    if (multiplier >= 0.99f)
    {
        m_inputMultiplier = 1.0f;
        m_lookYawOffset = 0.0f;
        return;
    }
    // Shrinks the held look offset by the ratio of the shares withheld after and before. Going
    // from 0.5 to 0.75 gives 0.25 / 0.5, so half the offset stays. The divisor cannot be 0 here:
    // the old multiplier is below the new one, which is itself below 0.99. A falling multiplier
    // leaves the offset as it is.
    if (multiplier > m_inputMultiplier)
        m_lookYawOffset *= (1.0f - multiplier) / (1.0f - m_inputMultiplier);
    m_inputMultiplier = multiplier;
}

void CPlayerMoveBehavior::SetLookDirections(float yawOffset, float pitch)
{
    m_lookYawOffset = yawOffset;
    m_aimPitch = pitch;
}

// The limit is applied on reading and the stored offset stays whole, so raising the mouse
// multiplier again brings back the part that was cut. At 0.5 the limit is about 0.52 radians.
void CPlayerMoveBehavior::GetLookDirections(float& yawOffset, float& pitch) const
{
    const float limit = m_mouseInputMultiplier * PlayerLookYawLimit;
    yawOffset = std::clamp(m_lookYawOffset, -limit, limit);
    pitch = m_aimPitch;
}

int CPlayerMoveBehavior::ReadScriptId(const char* member) const
{
    if (!m_agent)
        return -1;
    const CScriptObject player = CMoveAgent::GetScriptObject(m_agent->GetId());
    if (player.IsNull() || !player.Exist(member))
        return -1;
    return player.GetSubElement(member).GetInt();
}

// --- The client's input ---

bool CPlayerMoveBehavior::PlayerControl(CClient* client)
{
    if (!client)
        return false;
    // The client's look delta is taken away: a negative yaw delta turns left
    // (the yaw grows) and a negative pitch delta looks up.
    const IPlayerClientInput& reading = GPlayerClientInput.Get();
    const Vec3 lookDelta = reading.LookDelta(*client);
    const float yawDelta = lookDelta.y;
    // The share of the look that turns the body; the rest goes into the look-yaw offset below.
    // With a share of 0.25 and a yaw delta of 0.4 the yaw changes by 0.1 and the offset by 0.3, so
    // the view still turns by the full amount until the offset reaches its limit.
    const float turnShare = m_inputMultiplier * m_rotationSpeedMultiplier;
    m_yaw = WrapPlayerAngle(m_yaw - yawDelta * turnShare);
    // The crouch factor is the one left by the previous UpdateCrouch, since this frame's crouch is
    // decided further down.
    const float pitchLimit = VPlayerMaxPitch.GetFloat() * PlayerDegreesToRadians * m_lookFreedom * m_crouchFactor;
    m_aimPitch = std::clamp(m_aimPitch - lookDelta.x, -pitchLimit, pitchLimit);
    const float yawLimit = m_lookFreedom * PlayerLookYawLimit;
    m_lookYawOffset = std::clamp(m_lookYawOffset - (1.0f - turnShare) * yawDelta, -yawLimit, yawLimit);
    if (m_agent)
        m_agent->m_orientation = PlayerQz(m_yaw);

    m_crouchHeld = reading.CrouchHeld(*client);
    CPlayerPhysicsCharacter* character = GetCharacter();
    const bool onGround = InWorld() && character->IsOnGround();
    const bool pushedOff = character && character->m_pushedOff;
    // Has to come after the button is read and before jumpWanted, which tests the crouch state
    // this call may change.
    UpdateCrouch();
    const bool jumpWanted =
        reading.JumpHeld(*client) && !m_crouched && !m_crouchHeld && !m_forceCrouch && m_lookFreedom > 0.25f;

    // The keys: x right, z backward.
    const Vec3 move = reading.Move(*client);
    Vec2 input(move.x * m_inputMultiplier, -move.z * m_inputMultiplier);
    // Limits the input to length 1, so a diagonal of (1, 1) becomes about (0.707, 0.707) and is no
    // faster than straight ahead. The backward ratio comes afterwards; applied earlier, it could
    // be undone in part by this scaling.
    const float length = std::sqrt(input.x * input.x + input.y * input.y);
    if (length > 1.0f)
        input = input * (1.0f / length);
    if (input.y < 0.0f)
        input = input * VMoveBackwardRatio.GetFloat();

    float step = PlayerGameDelta() * VMoveAcceleration.GetFloat() * GetAccelerationMultiplier();
    const auto lengthSq = [](const Vec2& v) { return v.x * v.x + v.y * v.y; };
    if (lengthSq(input) < lengthSq(m_localMovement))
        step *= 0.5f; // slowing down
    const Vec2 d = input - m_localMovement;
    // Within 0.01 of the input the movement snaps to it, which ends the easing and keeps the
    // division below away from a zero distance. Otherwise it covers at most the remaining
    // distance: with 0.5 to go and a step of 0.1 it moves a fifth of the way and never overshoots.
    if (lengthSq(d) <= 0.0001f)
        m_localMovement = input;
    else
        m_localMovement = m_localMovement + d * std::min(1.0f, step / std::sqrt(lengthSq(d)));

    // Follows the movement only while grounded, so in the air it keeps the value from the last
    // grounded frame.
    if (onGround)
        m_airMovement = m_localMovement;
    m_controls = Vec3(m_localMovement.x, m_localMovement.y, 0.0f);
    // Valid for a single input frame: PlayerTick uses it to start the jump and to tell the
    // take-off from a landing.
    m_jumpStarted = false;
    if (!m_jumpLatch && jumpWanted && onGround && !pushedOff)
    {
        m_jumpLatch = true;
        m_jumping = true;
        m_jumpStarted = true;
        const CScriptObject user = PlayerUser(GSQStr_OnJump);
        if (!user.IsNull())
            CScriptCallObject(user).CallMethod(GSQStr_OnJump).Argument(m_localMovement.y > 0.5f);
        if (PlayerGameTime() >= m_landingTime)
            m_airMovement = m_localMovement;
        else
        {
            m_airMovement = m_airMovement * 1.15f;
            const float air = std::sqrt(lengthSq(m_airMovement));
            if (air > 1.5f)
                m_airMovement = m_airMovement * (1.5f / air);
        }
    }
    // The latch opens only on the ground with no jump wanted, so a button held through the landing
    // does not jump again. Crouching also makes jumpWanted false and so opens it.
    if (m_jumpLatch && !jumpWanted && onGround)
        m_jumpLatch = false;
    return true;
}

bool CPlayerMoveBehavior::UpdateCrouch()
{
    bool want = false;
    if (!m_forceCrouchDisabled)
    {
        want = m_crouchHeld || m_forceCrouch;
        if (want && m_agent)
        {
            // Too deep in water to crouch.
            const Vec3& p = m_agent->GetPosition();
            const Vec3 eye(p.x, p.y, p.z + 1.5f);
            CPhysicsContactInfo hit;
            // The trace runs from 1.5 above the agent's position to just below it. A hit less than
            // 1.05 under the start means the surface is more than 0.45 above the position: water
            // 0.6 deep is hit 0.9 down and forbids the crouch, even a forced one.
            if (GPhysicsWorld->TraceWater(eye, Vec3(p.x - 0.1f, p.y - 0.1f, p.z - 0.1f), hit, false) &&
                eye.z - hit.m_position.z < 1.05f)
                want = false;
        }
    }
    // Animation control skips this request, so the character's shape is left alone while an
    // animation drives the player.
    if (GetControlState() != CS_ANIMATION && InWorld() && !GetCharacter()->Crouch(want))
        want = true; // no room to stand up

    if (m_crouched != want)
    {
        CBlendTreeController* tree = GetBlendTreeController();
        if (!tree || GBlendTreeControllerCalls.Get().SetCrouch(*tree, want))
        {
            m_crouched = want;
            if (m_agent && CMoveAgent::CanSendScriptEvents())
                m_agent->ScriptEvent(GAMEPLAY).Argument(want ? "CrouchPressed" : "CrouchReleased");
        }
        else
            want = m_crouched;
    }

    const float dt = PlayerGameDelta();
    // Runs at 3 per second, so a full change takes a third of a second, and turning back midway
    // continues from the progress reached.
    m_crouchProgress = std::clamp(m_crouchProgress + (want ? -3.0f : 3.0f) * dt, 0.0f, 1.0f);
    const float t = m_crouchProgress;
    // The bracket equals 3t^2 - 2t^3, which starts and ends gently. Halfway, at t = 0.5, it gives
    // 0.5 and a factor of 0.875.
    m_crouchFactor = 0.75f + 0.25f * (t * t * t + 3.0f * (1.0f - t) * t * t);
    return want;
}

// --- Ticks ---

Vec3 CPlayerMoveBehavior::OnLand()
{
    const float speed = Speed();
    const CPlayerPhysicsCharacter* character = GetCharacter();
    const Vec3 velocity = character ? character->vLastVelocityOutput : Vec3(0.0f, 0.0f, 0.0f);
    // A character still moving vertically has not settled; m_jumping then stays set and PlayerTick
    // tries again on its next grounded tick.
    if (std::fabs(velocity.z) < 0.1f)
    {
        if (std::fabs(velocity.x) > 0.001f || std::fabs(velocity.y) > 0.001f)
        {
            const float c = std::cos(m_yaw);
            const float s = std::sin(m_yaw);
            // Projects the world velocity onto the right and forward directions of the yaw, the
            // axes in which m_localMovement is kept.
            const Vec2 local(velocity.x * c + velocity.y * s, velocity.y * c - velocity.x * s);
            const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
            const float u = speed > 0.0f ? length / speed : 0.0f;
            // Above the movement speed the input becomes full and only the surplus is handed on.
            // Landing at 6 with a speed of 4 gives u = 1.5, a movement of length 1 and a landing
            // force of length 2. Landing at 2 gives a movement of length 0.5 and no force. A speed
            // of 0 gives u = 0 and no movement.
            if (u > 1.001f)
            {
                m_localMovement = local * (1.0f / length);
                const float excess = (u - 1.0f) * speed / length;
                GetCharacter()->ApplyLandingForce(Vec2(velocity.x * excess, velocity.y * excess));
            }
            else
                m_localMovement = local * (u / length);
        }
        m_jumping = false;
        m_landingTime = PlayerGameTime();
    }
    return MovementVelocity();
}

void CPlayerMoveBehavior::OnFallenFromHeight(float height)
{
    const CScriptObject user = PlayerUser(GSQStr_OnLand);
    if (!user.IsNull())
        CScriptCallObject(user).CallMethod(GSQStr_OnLand).Argument(height);
}

void CPlayerMoveBehavior::PrePhysicsTick()
{
    CCreatureMoveBehavior::PrePhysicsTick();
    if (m_stopped)
    {
        // The entity leads; the character is left alone.
        if (m_agent && m_agent->GetEntity())
        {
            m_agent->m_position = m_agent->GetEntity()->GetWorldPosition();
            m_agent->m_orientation = m_agent->GetEntity()->GetWorldRotation();
        }
        return;
    }
    if (!InWorld() || !m_agent)
        return;
    switch (GetControlState())
    {
        case CS_PLAYER: PlayerTick(); break;
        case CS_ANIMATION: AnimationTick(); break;
        case CS_INTERPOLATION: InterpolationTick(); break;
        case CS_STEERING: break;
    }
}

void CPlayerMoveBehavior::PlayerTick()
{
    CPlayerPhysicsCharacter& character = *GetCharacter();
    Vec3 velocity = MovementVelocity();
    Vec3 air(0.0f, 0.0f, 0.0f);
    if (VMoveCanChangeDir.GetInt() == 0)
    {
        // On the take-off tick the character is still on the ground with m_jumping set; without
        // the m_jumpStarted test that would count as the landing.
        if (m_jumping && character.IsOnGround() && !m_jumpStarted)
            velocity = OnLand();
    }
    else
        air = PlayerRotated(m_agent->GetOrientation(), Vec3(m_airMovement.x, m_airMovement.y, 0.0f));
    if (m_crouched && character.IsOnGround() && m_inputMultiplier > 0.8f)
        velocity = velocity * 0.5f;
    character.PrePhysicsTick(velocity, air, m_jumpStarted);

    // A rotating ground turns the player with it.
    const Vec3 w = character.m_groundAngularVelocity;
    const float rate = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    const float physDt = PlayerPhysicsDelta();
    // With no rotation there is no axis to divide out, and with no physics time the ground has not
    // turned. At 1 radian per second and a step of 0.02 the player turns by 0.02 radians.
    if (rate > 0.0f && physDt > 0.0f)
    {
        const float half = -0.5f * rate * physDt;
        const float s = std::sin(half) / rate;
        const Quaternion turn(std::cos(half), w.x * s, w.y * s, w.z * s);
        m_agent->m_orientation = turn * m_agent->m_orientation;
        // PlayerControl rebuilds the orientation from m_yaw, so the turn would be lost on the next
        // input if it were not read back here.
        m_yaw = PlayerYawOf(m_agent->m_orientation);
    }
}

void CPlayerMoveBehavior::AnimationTick()
{
    CPlayerPhysicsCharacter& character = *GetCharacter();
    const float dt = PlayerGameDelta();
    Vec3 translation(0.0f, 0.0f, 0.0f);
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (CBlendTreeController* tree = GetBlendTreeController())
        GBlendTreeControllerCalls.Get().GetAnimationControlDelta(*tree, dt, translation, rotation);
    // The translation is relative to the root, so it is turned by the root's yaw from before this
    // frame's rotation. Without a blend tree both deltas are neutral and the root stays in place.
    const Vec3 root = GetRootPosition() + PlayerRotated(PlayerQz(GetRootYaw()), translation);
    const float rootYaw = WrapPlayerAngle(GetRootYaw() + PlayerYawOf(rotation));
    SetRoot(root, rootYaw);

    // The input's share (1 - the multiplier the tree sets) follows the root;
    // the rest is the player's own movement.
    const float physDt = PlayerPhysicsDelta();
    const float follow = 1.0f - m_inputMultiplier;
    if (physDt > 0.0f)
    {
        // Covers the followed part of the gap in one physics step. With an input multiplier of
        // 0.25, a gap of 0.04 and a step of 0.02, the part is 0.03 and the velocity 1.5, to which
        // the player's own movement is added. When no physics time passes the root still advances
        // and the gap is closed on a later step.
        const Vec3 diff = (root - character.GetWorldPosition()) * follow;
        character.SetLinearVelocity(diff * (1.0f / physDt) + MovementVelocity());
        m_agent->m_position = m_agent->m_position + diff;
    }
    m_yaw = WrapPlayerAngle(m_yaw + follow * WrapPlayerAngle(rootYaw - m_yaw));
    m_agent->m_orientation = PlayerQz(m_yaw);
    m_agent->UpdatePosition(true);
}

void CPlayerMoveBehavior::InterpolationTick()
{
    CPlayerPhysicsCharacter& character = *GetCharacter();
    const float physDt = PlayerPhysicsDelta();
    const float left = GetInterpolationTime();
    // Taking this step's share of the time left gives an even approach: 0.02 out of 0.1 covers a
    // fifth, then 0.02 out of 0.08 a quarter of the rest. Once the step reaches the time left the
    // ratio is 1 and the target is met exactly.
    const float ratio = left > 0.0f ? std::clamp(physDt / left, 0.0f, 1.0f) : 1.0f;
    m_yaw = WrapPlayerAngle(m_yaw + ratio * WrapPlayerAngle(GetInterpolationYaw() - m_yaw));
    m_agent->m_orientation = PlayerQz(m_yaw);
    const Vec3 diff = (GetInterpolationTarget() - character.GetWorldPosition()) * ratio;
    character.SetLinearVelocity(physDt > 0.0f ? diff * (1.0f / physDt) : Vec3(0.0f, 0.0f, 0.0f));
    m_agent->m_position = m_agent->m_position + diff;
    m_agent->UpdatePosition(true);
    SetInterpolationTime(left - physDt);
}

void CPlayerMoveBehavior::PostPhysicsTick()
{
    if (m_stopped || !InWorld() || !m_agent)
        return;
    CCreatureMoveBehavior::PostPhysicsTick();
    // The interpolation ends only after the step that carried out its last velocity. That velocity
    // is then cleared, so it does not carry on into player control.
    if (GetControlState() == CS_INTERPOLATION && GetInterpolationTime() <= 0.0f)
    {
        Pin(false, PlayerPinInterpolation);
        ZeroVelocity();
        SetControlState(CS_PLAYER);
    }
}

// --- The world ---

void CPlayerMoveBehavior::OnSetOrientation()
{
    if (!m_agent)
        return;
    const Quaternion& q = m_agent->GetOrientation();
    const float s = 2.0f * (q.w * q.x - q.y * q.z);
    // At straight up or down the yaw cannot be told from the orientation, so it is set to 0. The
    // test also keeps asin within its domain when rounding pushes s past 1.
    if (s <= -1.0f || s >= 1.0f)
    {
        m_aimPitch = s <= -1.0f ? -0.5f * PlayerPi : 0.5f * PlayerPi;
        m_yaw = 0.0f;
    }
    else
    {
        m_yaw = PlayerYawOf(q);
        m_aimPitch = std::asin(s);
    }
    CCreatureMoveBehavior::OnSetOrientation();
}

void CPlayerMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CPlayerPhysicsCharacter* character = GetCharacter();
    if (on)
    {
        if ((flags & ACF_KEYFRAMED) && character)
        {
            character->Pin(PlayerPinAnimation);
            character->ZeroVelocity();
        }
        SetAnimationControlFlags(flags);
        SetControlState(CS_ANIMATION);
        // A root given beforehand is kept; otherwise the motion starts where the agent stands.
        if (!IsRootPositionSet() && m_agent)
            SetRoot(m_agent->GetPosition(), m_yaw);
        return;
    }
    // Off without being on would put the player back at a stale root.
    if (GetControlState() != CS_ANIMATION)
        return;
    if (character)
    {
        character->ZeroVelocity();
        // Character and agent are both put at the root, so that neither pulls the other back on
        // the next tick.
        character->SetWorldPositionContinuous(GetRootPosition());
    }
    m_yaw = GetRootYaw();
    if (m_agent)
    {
        m_agent->m_position = GetRootPosition();
        m_agent->m_orientation = PlayerQz(m_yaw);
        m_agent->UpdatePosition(false);
    }
    // Tests the flags stored when control began, so this must come before they are overwritten
    // with those of the switch-off call.
    if ((GetAnimationControlFlags() & ACF_KEYFRAMED) && character)
        character->UnPin(PlayerPinAnimation);
    SetAnimationControlFlags(flags);
    SetControlState(CS_PLAYER);
    // Lets the next start take its root from the agent's position then, not from where this
    // animation ended.
    ClearRootPositionSet();
}
