// The player's behaviour: its reading of the input client, the crouch and
// jump decisions, the character's ticks and attachment, the landing
// correction, the rotating ground, and the look and input multipliers its
// blend tree sets.
#include "engine/movement/PlayerMoveBehavior.h"

#include "engine/console/CVar.h"
#include "engine/input/Client.h"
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
};
constinit CNoPlayerClientInput GNoPlayerClientInput;

constexpr float PlayerPi = std::numbers::pi_v<float>;
constexpr float PlayerDegreesToRadians = 0.017453292f;
constexpr float PlayerLookYawLimit = 1.0471976f; // 60 degrees
// Pin bits of the player's character.
constexpr unsigned short PlayerPinInterpolation = 4;
constexpr unsigned short PlayerPinStopped = 32;

float WrapPlayerAngle(float angle)
{
    while (angle > PlayerPi)
        angle -= 2.0f * PlayerPi;
    while (angle < -PlayerPi)
        angle += 2.0f * PlayerPi;
    return angle;
}

Quaternion PlayerQz(float yaw) { return Quaternion(std::cos(0.5f * yaw), 0.0f, 0.0f, std::sin(0.5f * yaw)); }

float PlayerYawOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

float PlayerGameDelta() { return WorldHost().GetClocks().m_gameDelta; }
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
    , m_character(this, Radius, Height, Mass)
{
    TDynArray<CCharacterCollisionShapes> shapes;
    shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, Height, 0.0f, 0});
    shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, CrouchHeight, 0.0f, 1});
    m_character.CreateCharacterController(shapes, MaxForce, 0.0f);
    m_character.SetCrouchShapesEnabled(false);
}

float CPlayerMoveBehavior::Speed() const { return GetMovementSpeed() * VMoveSpeed.GetFloat(); }

void CPlayerMoveBehavior::ResetControls() { m_localMovement = Vec2(0.0f, 0.0f); }

void CPlayerMoveBehavior::Pin(bool pin, unsigned short reason)
{
    if (pin)
        m_character.Pin(reason);
    else
        m_character.UnPin(reason);
}

void CPlayerMoveBehavior::StopMovement(unsigned)
{
    m_character.Pin(PlayerPinStopped);
    m_stopped = true;
}

void CPlayerMoveBehavior::ResumeMovement(unsigned)
{
    m_stopped = false;
    m_character.UnPin(PlayerPinStopped);
}

bool CPlayerMoveBehavior::PerformDash(const Vec3& v)
{
    const float c = std::cos(m_yaw);
    const float s = std::sin(m_yaw);
    m_character.PerformDash(Vec3(v.x * c + v.y * s, v.y * c - v.x * s, v.z));
    return true;
}

void CPlayerMoveBehavior::SetJumpStrength(float strength)
{
    if (strength == m_jumpStrength)
        return;
    m_jumpStrength = strength;
    m_character.m_jumpStrength = strength;
}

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
    if (multiplier > m_inputMultiplier)
        m_lookYawOffset *= (1.0f - multiplier) / (1.0f - m_inputMultiplier);
    m_inputMultiplier = multiplier;
}

void CPlayerMoveBehavior::SetLookDirections(float yawOffset, float pitch)
{
    m_lookYawOffset = yawOffset;
    m_aimPitch = pitch;
}

void CPlayerMoveBehavior::GetLookDirections(float& yawOffset, float& pitch) const
{
    const float limit = m_mouseInputMultiplier * PlayerLookYawLimit;
    yawOffset = std::clamp(m_lookYawOffset, -limit, limit);
    pitch = m_aimPitch;
}

void CPlayerMoveBehavior::Leave()
{
    if (m_inWorld && GPhysicsWorld)
        m_character.DetachFromPhysicsWorld(GPhysicsWorld);
    m_inWorld = false;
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
    // Positive yaw and pitch deltas turn left and look up.
    const float yawDelta = client->m_lookDelta.y;
    const float turnShare = m_inputMultiplier * m_rotationSpeedMultiplier;
    m_yaw = WrapPlayerAngle(m_yaw + yawDelta * turnShare);
    const float pitchLimit = VPlayerMaxPitch.GetFloat() * PlayerDegreesToRadians * m_lookFreedom * m_crouchFactor;
    m_aimPitch = std::clamp(m_aimPitch + client->m_lookDelta.x, -pitchLimit, pitchLimit);
    const float yawLimit = m_lookFreedom * PlayerLookYawLimit;
    m_lookYawOffset = std::clamp(m_lookYawOffset + (1.0f - turnShare) * yawDelta, -yawLimit, yawLimit);
    if (m_agent)
        m_agent->m_orientation = PlayerQz(m_yaw);

    m_crouchHeld = GPlayerClientInput.Get().CrouchHeld(*client);
    const bool onGround = m_inWorld && m_character.IsOnGround();
    const bool pushedOff = m_character.m_pushedOff;
    UpdateCrouch();
    const bool jumpWanted = GPlayerClientInput.Get().JumpHeld(*client) && !m_crouched && !m_crouchHeld &&
                            !m_forceCrouch && m_lookFreedom > 0.25f;

    // The keys: x right, z backward.
    Vec2 input(client->m_move.x * m_inputMultiplier, -client->m_move.z * m_inputMultiplier);
    const float length = std::sqrt(input.x * input.x + input.y * input.y);
    if (length > 1.0f)
        input = input * (1.0f / length);
    if (input.y < 0.0f)
        input = input * VMoveBackwardRatio.GetFloat();

    float step = PlayerGameDelta() * VMoveAcceleration.GetFloat();
    const auto lengthSq = [](const Vec2& v) { return v.x * v.x + v.y * v.y; };
    if (lengthSq(input) < lengthSq(m_localMovement))
        step *= 0.5f; // slowing down
    const Vec2 d = input - m_localMovement;
    if (lengthSq(d) <= 0.0001f)
        m_localMovement = input;
    else
        m_localMovement = m_localMovement + d * std::min(1.0f, step / std::sqrt(lengthSq(d)));

    if (onGround)
        m_airMovement = m_localMovement;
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
        if (want && m_agent && GPhysicsWorld)
        {
            // Too deep in water to crouch.
            const Vec3& p = m_agent->GetPosition();
            const Vec3 eye(p.x, p.y, p.z + 1.5f);
            CPhysicsContactInfo hit;
            if (GPhysicsWorld->TraceWater(eye, Vec3(p.x - 0.1f, p.y - 0.1f, p.z - 0.1f), hit, false) &&
                eye.z - hit.m_position.z < 1.05f)
                want = false;
        }
    }
    if (m_controlState != CS_ANIMATION && m_inWorld && !m_character.Crouch(want))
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
    m_crouchProgress = std::clamp(m_crouchProgress + (want ? -3.0f : 3.0f) * dt, 0.0f, 1.0f);
    const float t = m_crouchProgress;
    m_crouchFactor = 0.75f + 0.25f * (t * t * t + 3.0f * (1.0f - t) * t * t);
    return want;
}

// --- Ticks ---

Vec3 CPlayerMoveBehavior::OnLand()
{
    const float speed = Speed();
    const Vec3 velocity = m_character.vLastVelocityOutput;
    if (std::fabs(velocity.z) < 0.1f)
    {
        if (std::fabs(velocity.x) > 0.001f || std::fabs(velocity.y) > 0.001f)
        {
            const float c = std::cos(m_yaw);
            const float s = std::sin(m_yaw);
            const Vec2 local(velocity.x * c + velocity.y * s, velocity.y * c - velocity.x * s);
            const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
            const float u = speed > 0.0f ? length / speed : 0.0f;
            if (u > 1.001f)
            {
                m_localMovement = local * (1.0f / length);
                const float excess = (u - 1.0f) * speed / length;
                m_character.ApplyLandingForce(Vec2(velocity.x * excess, velocity.y * excess));
            }
            else
                m_localMovement = local * (u / length);
        }
        m_jumping = false;
        m_landingTime = PlayerGameTime();
    }
    return GetWantedVelocity();
}

void CPlayerMoveBehavior::OnFallenFromHeight(float height)
{
    const CScriptObject user = PlayerUser(GSQStr_OnLand);
    if (!user.IsNull())
        CScriptCallObject(user).CallMethod(GSQStr_OnLand).Argument(height);
}

void CPlayerMoveBehavior::PrePhysicsTick()
{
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
    if (!m_inWorld || !m_agent)
        return;
    Vec3 velocity = GetWantedVelocity();
    Vec3 air(0.0f, 0.0f, 0.0f);
    if (m_controlState == CS_ANIMATION)
        velocity = Vec3(0.0f, 0.0f, 0.0f);
    else if (VMoveCanChangeDir.GetInt() == 0)
    {
        if (m_jumping && m_character.IsOnGround() && !m_jumpStarted)
            velocity = OnLand();
    }
    else
        air = GetRight() * m_airMovement.x + GetForward() * m_airMovement.y;
    if (m_crouched && m_character.IsOnGround() && m_inputMultiplier > 0.8f)
        velocity = velocity * 0.5f;
    m_character.PrePhysicsTick(velocity, air, m_jumpStarted);

    // A rotating ground turns the player with it.
    const Vec3 w = m_character.m_groundAngularVelocity;
    const float rate = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    const float physDt = GPhysicsWorld ? GPhysicsWorld->m_simulatedTime : 0.0f;
    if (rate > 0.0f && physDt > 0.0f)
    {
        const float half = -0.5f * rate * physDt;
        const float s = std::sin(half) / rate;
        const Quaternion turn(std::cos(half), w.x * s, w.y * s, w.z * s);
        m_agent->m_orientation = turn * m_agent->m_orientation;
        m_yaw = PlayerYawOf(m_agent->m_orientation);
    }
}

void CPlayerMoveBehavior::PostPhysicsTick()
{
    if (m_stopped || !m_inWorld || !m_agent)
        return;
    m_character.PostPhysicsTick();
    // The agent follows the character; the character is already there.
    m_agent->m_position = m_character.GetWorldPosition();
    m_agent->UpdatePosition(false);
    if (m_controlState == CS_INTERPOLATION)
    {
        m_character.UnPin(PlayerPinInterpolation);
        m_character.ZeroVelocity();
        m_controlState = CS_PLAYER;
    }
}

// --- The world ---

void CPlayerMoveBehavior::OnAttach(CWorld* world)
{
    CCreatureMoveBehavior::OnAttach(world);
    if (!GPhysicsWorld || !m_agent)
        return;
    OnSetOrientation();
    m_character.SetWorldPosition(m_agent->GetPosition());
    if (!m_inWorld)
        m_character.AttachToPhysicsWorld(GPhysicsWorld);
    m_inWorld = true;
}

void CPlayerMoveBehavior::OnSetPosition()
{
    if (m_inWorld && m_agent)
        m_character.SetWorldPosition(m_agent->GetPosition());
}

void CPlayerMoveBehavior::OnSetOrientation()
{
    if (!m_agent)
        return;
    const Quaternion& q = m_agent->GetOrientation();
    const float s = 2.0f * (q.w * q.x - q.y * q.z);
    if (s <= -1.0f || s >= 1.0f)
    {
        m_aimPitch = s <= -1.0f ? -0.5f * PlayerPi : 0.5f * PlayerPi;
        m_yaw = 0.0f;
        return;
    }
    m_yaw = PlayerYawOf(q);
    m_aimPitch = std::asin(s);
}

void CPlayerMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    m_localMovement = Vec2(0.0f, 0.0f);
    if (on)
    {
        m_controlState = CS_ANIMATION;
        m_animationControlFlags = flags;
        if (m_agent)
            m_controlPosition = m_agent->GetPosition();
        m_controlYaw = m_yaw;
        if (flags & 16)
            Pin(true, 16);
        return;
    }
    if (m_controlState != CS_ANIMATION)
        return;
    m_controlState = CS_PLAYER;
    if (m_agent)
        m_agent->SetPosition(m_controlPosition);
    m_yaw = m_controlYaw;
    if (m_animationControlFlags & 16)
        Pin(false, 16);
    m_animationControlFlags = 0;
}
