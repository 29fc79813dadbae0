// The player behaviour's out-of-line parts, until movement is built: its
// reading of the input client (the move, the yaw turn of this frame's look
// and the jump button), its physics character's ticks and attachment, and its
// hand-over of the movement to the animation.
#include "engine/input/Client.h"
#include "engine/movement/AgentsManagerStandIn.h"

void CPlayerMoveBehavior::PlayerControl(CClient* client)
{
    if (!client)
        return;
    m_move = client->m_move;
    m_yaw += client->m_lookDelta.y;
    m_jump = client->ButtonState(eButtonJump);
}

void CPlayerMoveBehavior::PrePhysicsTick(CMoveAgent&)
{
    if (!m_inWorld)
        return;
    Vec3 direction = GetInputDirection();
    m_character.PrePhysicsTick(GetWantedVelocity(), direction, m_jump);
}

void CPlayerMoveBehavior::PostPhysicsTick(CMoveAgent& agent)
{
    if (!m_inWorld)
        return;
    m_character.PostPhysicsTick();
    agent.SetPosition(m_character.GetWorldPosition());
}

void CPlayerMoveBehavior::OnAttach(CMoveAgent& agent)
{
    if (!GPhysicsWorld)
        return;
    // The facing: the orientation's turn about Z.
    const Quaternion& q = agent.GetOrientation();
    m_yaw = 2.0f * std::atan2(q.z, q.w);
    m_character.SetWorldPosition(agent.GetPosition());
    if (!m_inWorld)
        m_character.AttachToPhysicsWorld(GPhysicsWorld);
    m_inWorld = true;
}

void CPlayerMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CMovementBehavior::AnimationControl(on, flags);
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
    if (!m_underAnimationControl)
        return;
    m_underAnimationControl = false;
    if (m_agent)
        m_agent->SetPosition(m_controlPosition);
    m_yaw = m_controlYaw;
    if (m_animationControlFlags & 16)
        Pin(false, 16);
    m_animationControlFlags = 0;
}
