// The player behaviour's out-of-line parts, until movement is built: its
// reading of the input client (the move, the yaw turn of this frame's look
// and the jump button) and its physics character's ticks and attachment.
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
