// The movement behaviour base: the spawn table, the attachment lookup, the
// yaw of the agent's orientation and the script wrappers.
#include "engine/movement/MovementBehavior.h"

#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/PhysicalBehavior.h"
#include "engine/movement/StaticMoveBehavior.h"

#include <cmath>

// Makes the behaviour object that fits a type, which the caller then owns, and gives all
// behaviours the parts that need more than a neutral answer. The script wrappers turn C strings
// into String, call the virtual animation operations that derived behaviours override, and replace
// a failure by a plain value. Blend-tree private values go through the controller that
// GetBlendTreeController answers, which is null in the base.
CMovementBehavior* CMovementBehavior::Spawn(CMoveAgent* agent, eType type)
{
    switch (type)
    {
        case PLAYER_CREATURE: return new CPlayerMoveBehavior(agent);
        case CREATURE: return new CNPCMoveBehavior(agent);
        case CUSTOM: return new CCustomMoveBehavior(agent);
        case STATIC: return new CStaticMoveBehavior(agent, STATIC);
        case STATIC_ANIMABLE: return new CStaticAnimableBehavior(agent);
        case PHYSICAL: return new CPhysicalBehavior(agent, PHYSICAL);
        case RAGDOLL: return new CRagdollMoveBehavior(agent, RAGDOLL);
        case FLYER: return new CFlyerMovementBehavior(agent);
        // Built as a static animable: its own type reads 48.
        case DYNAMIC_ANIMABLE: return new CAnimableBehaviorWithCol(agent);
        // BASE_CREATURE (1) ends here too, as the bare family bit has no behaviour of its own, so
        // callers must expect null.
        default: return nullptr;
    }
}

int CMovementBehavior::GetRegisteredAttachment(const String& name) const
{
    const auto* found = m_attachments.Find(name);
    return found == m_attachments.end() ? -1 : found->second;
}

float CMovementBehavior::GetYaw() const
{
    if (!m_agent)
        return 0.0f;
    // x² + z², as the heading of a rotation about the vertical axis needs.
    const Quaternion& q = m_agent->GetOrientation();
    // Example: w = z = 0.7071 gives atan2(1, 0), a yaw of pi/2.
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

float CMovementBehavior::ScriptGetAnimationLength(const char* name)
{
    float length = 0.0f;
    // The output is used just when the query succeeds, so a value left behind by a failing one
    // does not reach the script.
    return GetAnimationLength(String(name), length) ? length : 0.0f;
}

float CMovementBehavior::ScriptGetAnimationLength_R(const char* name)
{
    float length = 0.0f;
    return GetAnimationLength_R(String(name), length) ? length : 0.0f;
}

float CMovementBehavior::ScriptGetAnimationProgress(const char* name)
{
    float progress = 0.0f;
    return GetAnimationProgress(String(name), progress) ? progress : 0.0f;
}

Vec3 CMovementBehavior::ScriptGetAnimationTransposition(const char* name)
{
    Vec3 transposition(0.0f, 0.0f, 0.0f);
    return GetAnimationTransposition(String(name), transposition) ? transposition : Vec3(0.0f, 0.0f, 0.0f);
}

int CMovementBehavior::ScriptGetBlendTreePrivateValueId(const char* name)
{
    const CBlendTreeController* controller = GetBlendTreeController();
    return controller ? GBlendTreeControllerCalls.Get().GetPrivateValueId(*controller, String(name)) : -1;
}

void CMovementBehavior::ScriptSetBlendTreePrivateValue(int id, float value)
{
    CBlendTreeController* controller = GetBlendTreeController();
    // An id of -1, as the lookup above answers without a controller, is dropped here, so scripts
    // may pass its result on untested.
    if (id != -1 && controller)
        GBlendTreeControllerCalls.Get().SetPrivateValue(*controller, id, value);
}
