/*
 * Forwards the questions of skeletal IK to the world, the transform manager, the entity or the
 * agent, through one stateless host object shared by all callers.
 */
#include "engine/movement/WorldAnimIKHost.h"

#include "engine/animation/AnimIK.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/Entity.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

namespace
{
// The entity is the skinned mesh that samples with IK.
class CWorldAnimIKHost final : public IAnimIKHost
{
public:
    CMoveAgent* GetAgent(int id) const override { return id >= 0 ? GWorld->GetAgent(id) : nullptr; }
    Matrix GetWorldMatrix(const CEntity* entity) const override
    {
        // An entity without a transform has no matrix to look up; identity leaves its mesh space
        // equal to world space.
        if (!entity || entity->m_transformId == -1)
            return Matrix::Identity();
        return GTransformManager->GetWorldMatrix(entity->m_transformId);
    }
    float GetTimeDelta(const CEntity* entity) const override { return entity ? entity->GetTimeDelta() : 0.0f; }
    void UpdateAgentPosition(CMoveAgent& agent, bool continuous) override { agent.UpdatePosition(continuous); }
    float GetAgentVerticalOffset(const CMoveAgent& agent) const override { return agent.GetVerticalOffset(); }
    void SetAgentVerticalOffset(CMoveAgent& agent, float offset) override { agent.SetVerticalOffset(offset); }
    void SetAgentVerticalOffsetFiltered(CMoveAgent& agent, float target, float rate, float limit) override
    {
        agent.SetVerticalOffsetFiltered(target, rate, limit);
    }
};
} // namespace

IAnimIKHost& WorldAnimIKHost()
{
    // Built on the first call and kept until the program exits, so the returned reference can be
    // stored.
    static CWorldAnimIKHost host;
    return host;
}
