// The world's answers to skeletal IK: agents by id from the world, the
// entity's world matrix from the transform manager (the identity without a
// transform), its game time step.
#include "engine/movement/WorldAnimIKHost.h"

#include "engine/animation/AnimIK.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldHost.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
// Installs a stub world host, builds a test world within its lifetime and asks the IK host for
// agents, matrices and the time step. The stub's game and real steps differ, 0.025 against 0.5, so
// an answer taken from the wrong clock fails. The agent and the transform id are given back before
// the world ends.
class CStepHost final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameDelta = 0.025f;
        clocks.m_realDelta = 0.5f;
        return clocks;
    }
    void Unpause(uint32_t) override {}
};

TEST(WorldAnimIKHost, AnswersAgentsMatricesAndStepsFromTheWorld)
{
    IAnimIKHost& host = WorldAnimIKHost();
    CStepHost steps;
    // The host is a local object, so the inner block ends the world first and Reset runs while the
    // host still exists.
    GWorldHost.Install(steps);
    {
        CTestWorld world;
        CMoveAgent agent;
        agent.m_id = 5;
        GWorld->AttachAgent(&agent);
        EXPECT_EQ(host.GetAgent(5), &agent);
        EXPECT_EQ(host.GetAgent(6), nullptr);
        EXPECT_EQ(host.GetAgent(-1), nullptr);

        CEntity entity(CEntity::TYPE_DUMMY);
        const Matrix none = host.GetWorldMatrix(&entity);
        EXPECT_EQ(none.GetTranslation().z, 0.0f);
        EXPECT_EQ(none(0, 0), 1.0f);
        entity.m_transformId = GTransformManager->GetTransformId(&entity);
        GTransformManager->SetLocalPosition(entity.m_transformId, Vec3(1, 2, 3));
        // The new local position is invalidated and updated before the matrix is read; no parent
        // is set here, so the world translation equals (1, 2, 3).
        GTransformManager->InvalidateRecursiveMT(entity.m_transformId);
        GTransformManager->UpdateResursive(entity.m_transformId);
        const Vec3 at = host.GetWorldMatrix(&entity).GetTranslation();
        EXPECT_EQ(at.x, 1.0f);
        EXPECT_EQ(at.y, 2.0f);
        EXPECT_EQ(at.z, 3.0f);
        EXPECT_EQ(host.GetTimeDelta(&entity), 0.025f);
        GTransformManager->FreeTransformId(entity.m_transformId);
        entity.m_transformId = -1;
        GWorld->DetachAgent(&agent);
    }
    GWorldHost.Reset();
}
} // namespace
