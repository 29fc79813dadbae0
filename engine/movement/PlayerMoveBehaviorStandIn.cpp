// The player's behaviour, until movement is built: its physics character,
// its reading of the input client (the move, the yaw turn of this frame's
// look and the jump button), the character's ticks and attachment, the look
// and input multipliers its blend tree sets, and its hand-over of the
// movement to the animation.
#include "engine/input/Client.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// The reading in place until a client installs its own. It reports the jump button as not held, so
// PlayerControl needs no test for a missing reading.
class CNoPlayerClientInput final : public IPlayerClientInput
{
public:
    bool JumpHeld(const CClient&) const override { return false; }
};
constinit CNoPlayerClientInput GNoPlayerClientInput;
} // namespace

constinit TInstalledService<IPlayerClientInput> GPlayerClientInput{GNoPlayerClientInput};

// The character is a member and exists as long as the behaviour does. It gets its standing and
// crouch shapes here, starts upright, and enters the physics world only in OnAttach.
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

void CPlayerMoveBehavior::ResetControls()
{
    m_move = Vec3(0.0f, 0.0f, 0.0f);
    m_jump = false;
}

// The reason goes to the base and to the character alike, so pin and unpin calls must use the same
// bits for both to agree.
void CPlayerMoveBehavior::Pin(bool pin, unsigned short reason)
{
    CMovementBehavior::Pin(pin, reason);
    if (pin)
        m_character.Pin(reason);
    else
        m_character.UnPin(reason);
}

void CPlayerMoveBehavior::SetExternalInputMultiplier(float multiplier)
{
    if (multiplier >= 0.99f)
    {
        m_externalInputMultiplier = 1.0f;
        m_heldYawOffset = 0.0f;
        return;
    }
    // A rising multiplier releases the held yaw in proportion: from 0.2 to 0.6 the factor is 0.4 /
    // 0.8, which keeps half. The early return above holds the new value below 0.99, so the divisor
    // stays above 0.
    if (multiplier > m_externalInputMultiplier)
        m_heldYawOffset *= (1.0f - multiplier) / (1.0f - m_externalInputMultiplier);
    m_externalInputMultiplier = multiplier;
}

void CPlayerMoveBehavior::SetLookDirections(float heldYawOffset, float pitch)
{
    m_heldYawOffset = heldYawOffset;
    m_lookPitch = pitch;
}

void CPlayerMoveBehavior::GetLookDirections(float& yawOffset, float& pitch) const
{
    const float limit = m_mouseInputMultiplier * 1.0471976f;
    // Only the returned value is limited; the held offset keeps its full size.
    yawOffset = std::min(limit, std::max(-limit, m_heldYawOffset));
    pitch = m_lookPitch;
}

// Detaches only a character that was attached, and only while the physics world still exists. The
// flag is cleared either way, so a second call does nothing.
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

bool CPlayerMoveBehavior::PlayerControl(CClient* client)
{
    if (!client)
        return false;
    // Move and jump stay stored until the next input or ResetControls, and PrePhysicsTick reads
    // them from there.
    m_move = client->m_move;
    m_yaw += client->m_lookDelta.y;
    m_jump = GPlayerClientInput.Get().JumpHeld(*client);
    return true;
}

void CPlayerMoveBehavior::PrePhysicsTick()
{
    if (!m_inWorld)
        return;
    Vec3 direction = GetInputDirection();
    m_character.PrePhysicsTick(GetWantedVelocity(), direction, m_jump);
}

void CPlayerMoveBehavior::PostPhysicsTick()
{
    if (!m_inWorld || !m_agent)
        return;
    m_character.PostPhysicsTick();
    // The agent follows the character; the character is already there.
    m_agent->m_position = m_character.GetWorldPosition();
    m_agent->UpdatePosition(false);
}

void CPlayerMoveBehavior::OnAttach(CWorld* world)
{
    CCreatureMoveBehavior::OnAttach(world);
    if (!GPhysicsWorld || !m_agent)
        return;
    // Facing and position are taken from the agent before the character enters the world, so it
    // does not first appear at an old place. A repeated attach moves the character but does not
    // add it twice.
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
    // The facing: the orientation's turn about Z.
    const Quaternion& q = m_agent->GetOrientation();
    // A turn about Z has w = cos(yaw / 2) and z = sin(yaw / 2), so twice their angle is the yaw; x
    // and y are left out.
    m_yaw = 2.0f * std::atan2(q.z, q.w);
}

void CPlayerMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CMovementBehavior::AnimationControl(on, flags);
    // Cleared when control starts and when it ends, so movement stored earlier does not carry over
    // in either direction.
    m_move = Vec3(0.0f, 0.0f, 0.0f);
    if (on)
    {
        m_underAnimationControl = true;
        m_animationControlFlags = flags;
        if (m_agent)
            m_controlPosition = m_agent->GetPosition();
        m_controlYaw = m_yaw;
        if (flags & 16)
            Pin(true, 16);
        return;
    }
    // Switching off without having been on would move the agent to a control position that no
    // animation had set.
    if (!m_underAnimationControl)
        return;
    m_underAnimationControl = false;
    if (m_agent)
        m_agent->SetPosition(m_controlPosition);
    m_yaw = m_controlYaw;
    // Uses the flags remembered from the start, because the pin set then has to be released
    // whatever the switch-off call passes.
    if (m_animationControlFlags & 16)
        Pin(false, 16);
    m_animationControlFlags = 0;
}
