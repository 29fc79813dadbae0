// Foot placement of a skinned mesh standing across two treads of the sample
// map's steps, with the world's IK host and a move agent: each frame the test
// puts the mesh where the agent's movement would (its place lifted by the
// vertical offset) and runs the mesh's pre-physics tick, which samples with
// IK against the level's physics.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/console/CVar.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/movement/WorldAnimIKHost.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/animation/AnimIKTestSupport.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
class CFrameHost final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameDelta = clocks.m_realDelta = 0.1f;
        return clocks;
    }
    void Unpause(uint32_t) override {}
};

class SampleMapFootPlacement : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        CSampleMapScene::SetUp();
        if (HasFatalFailure())
            return;
        GWorldHost.Install(m_clocks);
        GAnimIKHost.Install(WorldAnimIKHost());
        CMoveAgent::s_frameTimeStep = 0.1f;
        std::ofstream("data/ikrig.hkt", std::ios::binary) << AnimIKTest::LegsFile("IKRig", false);
    }
    void TearDown() override
    {
        if (m_mesh)
        {
            m_mesh->Detach(&World());
            delete m_mesh;
        }
        if (m_agentAttached)
            World().DetachAgent(&m_agent);
        CMoveAgent::s_frameTimeStep = 0.0f;
        GAnimIKHost.Reset();
        GWorldHost.Reset();
        GHavokRes.Shutdown();
        CSampleMapScene::TearDown();
    }

    // Where the agent's movement puts the mesh: its place lifted by the
    // vertical offset.
    void Place()
    {
        m_mesh->SetLocalTransformContinuous(m_agent.GetPosition() + Vec3(0, 0, m_agent.GetVerticalOffset()),
                                            Quaternion(1, 0, 0, 0));
        World().m_transformManager.UpdateResursive(m_mesh->m_transformId);
    }
    float AnkleZ(const char* bone) const
    {
        CAnimAnimatedSkeleton& skeleton = *m_mesh->GetSkeleton();
        return skeleton.GetPose()->getBoneModelSpace(skeleton.GetBoneIndex(bone)).m_translation(2) +
               World().m_transformManager.GetWorldMatrix(m_mesh->m_transformId).GetTranslation().z;
    }

    CFrameHost m_clocks;
    CMoveAgent m_agent{3, 0};
    bool m_agentAttached = false;
    CEntitySkinnedMesh* m_mesh = nullptr;
};

TEST_F(SampleMapFootPlacement, FeetOnTwoTreadsArePlantedWithTheAgentLoweredToTheLowerFoot)
{
    // The treads are 0.4 deep and 0.2 high from x = 2: at x = 2.4 the left
    // foot (x + 0.1) stands on the second tread, 0.4 high, and the right one
    // (x - 0.1) on the first, 0.2 high. The agent stands on the higher.
    World().AttachAgent(&m_agent);
    m_agentAttached = true;
    m_agent.SetPosition(Vec3(2.4f, 5.0f, 0.4f));
    m_mesh = new CEntitySkinnedMesh();
    ASSERT_TRUE(m_mesh->Create(String("data\\ikrig"), String(), String(), String()));
    m_mesh->Attach(&World());
    m_mesh->SetAgent(m_agent.GetId());
    m_mesh->IKSetFilterParams(5.0f, 1.0f); // half the way a frame
    m_mesh->GetSkeleton()->IKCreateFootPlacementSolver(AnimIKTest::Feet(1.0f));
    m_mesh->IKEnable(true);

    // The offset halves its way to the lower ground each frame; the feet
    // take their ground by the solver's on/off gain, 0.2 a frame.
    float expected = 0.0f;
    for (int frame = 0; frame < 20; ++frame)
    {
        Place();
        m_mesh->PrePhysicsTick();
        expected += 0.5f * (-0.2f - expected);
        ASSERT_NEAR(m_agent.GetVerticalOffset(), expected, 1e-4f) << "frame " << frame;
    }
    Place();
    // The rig's ankles stand 0.1 above the model's ground.
    EXPECT_NEAR(AnkleZ("foot_l"), 0.5f, 0.01f);
    EXPECT_NEAR(AnkleZ("foot_r"), 0.3f, 0.01f);
}
} // namespace
