// The physical and ragdoll behaviours: the entity filed in the entities map
// and followed twice a second.
#include "engine/movement/PhysicalBehavior.h"

#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldHost.h"

namespace
{
constexpr float PhysicalUpdateInterval = 0.5f; // seconds
}

void CPhysicalBehavior::OnAttach(CWorld*)
{
    if (!m_agent || !m_agent->GetEntity())
        return;
    m_nextUpdateTime = WorldHost().GetClocks().m_gameTime + PhysicalUpdateInterval * GRand.Random();
    GAgentsManager.m_entitiesMap.RegisterObject(this);
    // Read after registering, because the agent takes the filed position rather than asking the
    // entity directly.
    m_agent->m_position = GetCachedPosition();
}

void CPhysicalBehavior::OnDetach(CWorld*) { GAgentsManager.m_entitiesMap.UnregisterObject(this); }

void CPhysicalBehavior::PostPhysicsTick()
{
    const float now = WorldHost().GetClocks().m_gameTime;
    if (now < m_nextUpdateTime || !m_agent)
        return;
    // Counted from now, not from the missed due time, so a long frame causes one update and no
    // burst: due at 10.0 but run at 10.3, the next is due at 10.8. Being set before the update, it
    // also makes a failed one wait the full interval.
    m_nextUpdateTime = now + PhysicalUpdateInterval;
    if (!UpdatePosition())
        return;
    m_agent->m_position = GetCachedPosition();
    // Only agents flagged as listed are reported to the manager; the others just have their
    // position changed.
    if (m_agent->GetCollisionFlags() & COLLISION_IS_LISTED)
        GAgentsManager.AgentMoved(m_agent, m_agent->m_position, true);
}

Vec3 CPhysicalBehavior::InternalGetEntityPosition() const
{
    const CEntity* entity = InternalGetEntity();
    // Without an entity this gives the world origin, which callers cannot tell from a real
    // position there.
    return entity ? entity->GetCenterOfMass() : Vec3(0.0f, 0.0f, 0.0f);
}

CEntity* CPhysicalBehavior::InternalGetEntity() const { return m_agent ? m_agent->GetEntity() : nullptr; }

Box CRagdollMoveBehavior::InternalGetBBox() const
{
    // The cast gives null both for no entity and for one that is not a skinned mesh, so both end
    // in the empty box.
    const auto* mesh = dynamic_cast<const CEntitySkinnedMesh*>(InternalGetEntity());
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    return ragdoll ? ragdoll->GetBBoxOfBone(0) : Box::Empty();
}
