// The least movement behaviours, until movement is built: the NPC's
// character, facing and animation control.
#include "engine/movement/MoveAgentStandIn.h"

#include "engine/physics/NPCPhysicsCharacter.h"

#include <cmath>

// Builds the NPC's physics character and, before the physics step, hands it a zero velocity while
// it is in the world and the behaviour is steering. The agent's orientation is mirrored into
// m_yaw, and animation control switches the same control state that gates this tick.
CPhysicsCharacter* CNPCMoveBehavior::SpawnPhysicsCharacter()
{
    const float radius = m_agent ? m_agent->GetRadius() : 0.0f;
    const float height = m_agent ? m_agent->GetHeight() : 0.0f;
    auto* character = new CNPCPhysicsCharacter(this, radius, height, GetMass());
    character->CreateCharacterController(GetCollisionShapes(), GetMaxForce(), 0.0f);
    return character;
}

void CNPCMoveBehavior::PrePhysicsTick()
{
    CCreatureMoveBehavior::PrePhysicsTick();
    auto* character = static_cast<CNPCPhysicsCharacter*>(GetPhysicsCharacter());
    if (character && character->IsAddedToWorld() && GetControlState() == CS_STEERING)
        character->PrePhysicsTick(Vec3(0.0f, 0.0f, 0.0f));
}

void CNPCMoveBehavior::OnSetOrientation()
{
    if (!m_agent)
        return;
    const Quaternion& q = m_agent->GetOrientation();
    m_yaw = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

void CNPCMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    if (on)
    {
        SetAnimationControlFlags(flags | ACF_SET);
        // Any other state, such as an interpolation under way, is left as it is; just the flags
        // are stored.
        if (GetControlState() == CS_STEERING)
            SetControlState(CS_ANIMATION);
        return;
    }
    if (GetControlState() == CS_ANIMATION)
        SetControlState(CS_STEERING);
    SetAnimationControlFlags(0);
}
