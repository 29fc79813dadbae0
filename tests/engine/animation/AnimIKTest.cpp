// IK on the sample level over a two-legged skeleton with one arm, IK
// blockers as the ground (the published physics world is empty) and a test host answering the agent, the world
// matrix (the agent's place lifted by its vertical offset) and the time step:
// feet planted on a step with the agent lowered to the lower foot, the
// offset's filter rate and limit by error weight, foot placement winning
// over three-joint limbs, IK switched off by "a_ik_enabled" and by the
// nested count, the snap after IKEnable(true), the ground pull by effector
// height, and skipped entries with missing bones.
#include "engine/animation/AnimIK.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/IKBlockersManager.h"
#include "engine/console/CVar.h"
#include "engine/movement/MoveAgent.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "tests/engine/animation/AnimIKTestSupport.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/engine/physics/PublishedPhysicsWorld.h"
#include "tests/support/CallRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

extern CVar VAnimIKEnabled;

namespace
{
class CTestIKHost final : public IAnimIKHost
{
public:
    CMoveAgent* GetAgent(int id) const override { return id == m_agent->GetId() ? m_agent : nullptr; }
    Matrix GetWorldMatrix(const CEntity*) const override
    {
        return Matrix::Translation(m_agent->GetPosition() + Vec3(0, 0, m_agent->GetVerticalOffset()));
    }
    float GetTimeDelta(const CEntity*) const override { return m_dt; }
    void UpdateAgentPosition(CMoveAgent&, bool) override { GCallRecord.Record("UpdateAgentPosition"); }
    float GetAgentVerticalOffset(const CMoveAgent& agent) const override { return agent.GetVerticalOffset(); }
    void SetAgentVerticalOffset(CMoveAgent& agent, float offset) override { agent.SetVerticalOffset(offset); }
    void SetAgentVerticalOffsetFiltered(CMoveAgent& agent, float target, float rate, float limit) override
    {
        agent.SetVerticalOffsetFiltered(target, rate, limit);
    }

    CMoveAgent* m_agent = nullptr;
    float m_dt = 0.04f;
};

int GEntitySlot;
CEntity* Mesh() { return reinterpret_cast<CEntity*>(&GEntitySlot); }

// The legs rig with its arm (AnimIKTestSupport.h).
class AnimIK : public CAnimationFileTest
{
protected:
    static constexpr const char* Path = "data\\ikrig";
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        m_physics.emplace();
        AddFile(std::string(Path) + ".hkt", AnimIKTest::LegsFile("IKRig", true));
        m_skeleton = new CAnimAnimatedSkeleton(String(Path));
        ASSERT_EQ(m_skeleton->GetBoneCount(), 9);
        m_skeleton->m_agentId = 7;
        m_host.m_agent = &m_agent;
        GAnimIKHost.Install(m_host);
        CMoveAgent::s_frameTimeStep = 0.1f;
    }
    void TearDown() override
    {
        delete m_skeleton;
        for (int id : m_blockers)
            GIKBlockersManager.RemoveBlocker(id);
        GAnimIKHost.Reset();
        CMoveAgent::s_frameTimeStep = 0.0f;
        VAnimIKEnabled.ForceSet(1);
        GHavokRes.Shutdown();
        m_physics.reset();
        CAnimationFileTest::TearDown();
    }

    void Ground(int id, float x, float z)
    {
        GIKBlockersManager.AddBlocker(id, Vec3(x, 0, z), Quaternion(1, 0, 0, 0), 0.15f, 0.5f);
        m_blockers.push_back(id);
    }
    static SIKFootPlacementSettings Feet(float errorWeight) { return AnimIKTest::Feet(errorWeight); }
    static SIKThreeJointSettings Arm(float planted, float raised)
    {
        SIKThreeJointSettings s;
        s.m_joint = String("shoulder");
        s.m_effector = String("hand");
        s.m_heightMinToJoint = -0.5f;
        s.m_heightMaxToJoint = 0.5f;
        s.m_heightPlanted = planted;
        s.m_heightRaised = raised;
        return s;
    }
    void Sample(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_skeleton->Sample(Mesh(), true);
    }
    hkVector4f At(const char* bone) const
    {
        return m_skeleton->GetPose()->getBoneModelSpace(m_skeleton->GetBoneIndex(bone)).m_translation;
    }
    // The bone's world height: the model stands where the agent is, lifted.
    float WorldZ(const char* bone) const { return At(bone)(2) + m_agent.GetVerticalOffset(); }

    std::optional<CPublishedPhysicsWorld> m_physics;
    CAnimAnimatedSkeleton* m_skeleton = nullptr;
    CMoveAgent m_agent{7, 0};
    CTestIKHost m_host;
    std::vector<int> m_blockers;
};

TEST_F(AnimIK, FeetOnAStepArePlantedWithTheAgentAtTheLowerFoot)
{
    Ground(1, 0.1f, 0.0f);   // under the left foot
    Ground(2, -0.1f, -0.2f); // under the right foot, a step down
    m_skeleton->IKSetFilterParams(10.0f, 1.0f);
    m_skeleton->IKCreateFootPlacementSolver(Feet(1.0f));
    Sample(40);
    EXPECT_NEAR(m_agent.GetVerticalOffset(), -0.2f, 1e-4f);
    EXPECT_NEAR(WorldZ("foot_l"), 0.1f, 0.01f);
    EXPECT_NEAR(WorldZ("foot_r"), -0.1f, 0.01f);
    // The left leg bent to reach its higher ground within the knee limits.
    hkVector4f thigh, shin;
    thigh.setSub(At("knee_l"), At("hip_l"));
    shin.setSub(At("foot_l"), At("knee_l"));
    const float knee = thigh.dot3(shin) / (thigh.length3() * shin.length3());
    EXPECT_GE(knee, std::cos(120 * 0.017453292f) - 1e-4f);
    EXPECT_LE(knee, std::cos(5 * 0.017453292f) + 1e-4f);
}

TEST_F(AnimIK, TheOffsetFollowsTheErrorWeightsFootAtTheFiltersRateAndLimit)
{
    Ground(1, 0.1f, 0.1f);
    Ground(2, -0.1f, -0.2f);
    struct SCase
    {
        float m_errorWeight, m_limit;
        int m_samples;
        float m_offset;
    } cases[] = {
        {1.0f, 1.0f, 1, -0.1f},    // halfway to the lower foot
        {1.0f, 1.0f, 2, -0.15f},   // and half the rest
        {0.0f, 1.0f, 1, 0.05f},    // halfway to the higher foot
        {1.0f, 0.12f, 20, -0.12f}, // held at the limit
        {0.5f, 1.0f, 30, -0.05f},  // between the two
    };
    for (const SCase& c : cases)
    {
        m_skeleton->IKDeleteAll();
        m_agent.SetVerticalOffset(0.0f);
        m_skeleton->IKSetFilterParams(5.0f, c.m_limit); // k = 0.5 a frame
        m_skeleton->IKCreateFootPlacementSolver(Feet(c.m_errorWeight));
        Sample(c.m_samples);
        EXPECT_NEAR(m_agent.GetVerticalOffset(), c.m_offset, 1e-4f)
            << "error weight " << c.m_errorWeight << ", limit " << c.m_limit << ", samples " << c.m_samples;
    }
}

TEST_F(AnimIK, FootPlacementRunsAloneAndIKOffReturnsTheOffsetAtOnce)
{
    Ground(1, 0.1f, 0.0f);
    Ground(2, -0.1f, -0.2f);
    Ground(3, 0.7f, 0.5f); // under the hand
    m_skeleton->IKSetFilterParams(10.0f, 1.0f);
    m_skeleton->IKCreateThreeJointsSolver(Arm(2.0f, 3.0f));
    m_skeleton->IKCreateFootPlacementSolver(Feet(1.0f));
    const hkVector4f hand = At("hand");
    Sample();
    const CAnimIKState* ik = m_skeleton->GetIKState();
    ASSERT_NE(ik, nullptr);
    ASSERT_EQ(ik->m_threeJoints.Count(), 1u);
    EXPECT_TRUE(ik->m_threeJoints[0].m_previousTarget.equals3(hand, 1e-6f)) << "the limb did not run";
    EXPECT_TRUE(At("hand").equals3(hand, 1e-5f));
    EXPECT_NEAR(m_agent.GetVerticalOffset(), -0.2f, 1e-4f);

    // Off by the console variable, then by the count: the offset is 0 after
    // the same sample, the blend factor kept.
    GCallRecord.Start();
    VAnimIKEnabled.ForceSet(0);
    m_skeleton->IKEnable(true);
    Sample();
    EXPECT_EQ(m_agent.GetVerticalOffset(), 0.0f);
    EXPECT_EQ(m_skeleton->GetIKState()->m_blendFactor, 1.0f);
    EXPECT_EQ(GCallRecord.Calls(), std::vector<std::string>{"UpdateAgentPosition"});
    GCallRecord.Stop();
    VAnimIKEnabled.ForceSet(1);
    Sample();
    EXPECT_NEAR(m_agent.GetVerticalOffset(), -0.2f, 1e-4f);
    m_skeleton->IKEnable(false);
    m_skeleton->IKEnable(false);
    EXPECT_FALSE(m_skeleton->IsIKEnable());
    Sample();
    EXPECT_EQ(m_agent.GetVerticalOffset(), 0.0f);
    m_skeleton->IKEnable(true);
    EXPECT_TRUE(m_skeleton->IsIKEnable());
    Sample();
    EXPECT_NEAR(m_agent.GetVerticalOffset(), -0.2f, 1e-4f);
}

TEST_F(AnimIK, ACountOfTenStillSolvesThoughIsIKEnableIsFalse)
{
    Ground(1, 0.1f, 0.0f);
    Ground(2, -0.1f, -0.2f);
    m_skeleton->IKSetFilterParams(10.0f, 1.0f);
    m_skeleton->IKCreateFootPlacementSolver(Feet(1.0f));
    for (int i = 0; i < 9; ++i)
        m_skeleton->IKEnable(true);
    EXPECT_FALSE(m_skeleton->IsIKEnable());
    Sample();
    EXPECT_NEAR(m_agent.GetVerticalOffset(), -0.2f, 1e-4f);
}

TEST_F(AnimIK, TheLimbTakesTheGroundByItsHeightAndSnapsAfterEnabling)
{
    Ground(3, 0.7f, 0.7f); // under the hand, 0.248 below the shoulder
    const hkVector4f ground(0.7f, 0, 0.7f);
    m_skeleton->IKSetFilterParams(10.0f, 1.0f);
    struct SCase
    {
        const char* m_name;
        float m_planted, m_raised;
        bool m_snap;
        float m_targetZ; // the limb's target height after one sample
    } cases[] = {
        {"below the planted height: the full pull, snapped", 1.0f, 2.0f, true, 0.7f},
        {"below the planted height: the full pull, smoothed", 1.0f, 2.0f, false, 0.948528f - 0.248528f * 0.2f},
        {"above the raised height: no pull", -1.0f, 0.5f, true, 0.948528f},
        {"equal heights, the hand above them: the full pull", 0.5f, 0.5f, true, 0.7f},
        {"equal heights, the hand below them: no pull", 1.5f, 1.5f, true, 0.948528f},
    };
    for (const SCase& c : cases)
    {
        // A new limb starts from the effector's current place: the animated one.
        m_skeleton->IKDeleteAll();
        m_skeleton->GetPose()->setToReferencePose();
        m_skeleton->IKSetFilterParams(10.0f, 1.0f);
        m_skeleton->IKCreateThreeJointsSolver(Arm(c.m_planted, c.m_raised));
        if (c.m_snap)
            m_skeleton->IKEnable(true);
        Sample();
        const SIKThreeJointEntry& entry = m_skeleton->GetIKState()->m_threeJoints[0];
        EXPECT_NEAR(entry.m_previousTarget(2), c.m_targetZ, 1e-4f) << c.m_name;
        EXPECT_EQ(m_skeleton->GetIKState()->m_blendFactor, 0.0f) << c.m_name;
        // The shoulder points the hand at the target.
        hkVector4f aim, arm;
        aim.setSub(entry.m_previousTarget, At("shoulder"));
        arm.setSub(At("hand"), At("shoulder"));
        aim.normalize3();
        arm.normalize3();
        EXPECT_TRUE(aim.equals3(arm, 1e-4f)) << c.m_name;
        EXPECT_NEAR(m_agent.GetVerticalOffset(), 0.0f, 1e-6f) << c.m_name;
    }
}

TEST_F(AnimIK, GroundOutOfTheLimbsReachLowersTheAgentUpToTheLimit)
{
    Ground(3, 0.7f, 0.2f); // 0.248 below the limb's lowest target (shoulder - 0.5)
    struct SCase
    {
        float m_limit, m_offset;
    } cases[] = {{1.0f, -0.248528f}, {0.1f, -0.1f}};
    for (const SCase& c : cases)
    {
        m_skeleton->IKDeleteAll();
        m_skeleton->GetPose()->setToReferencePose();
        m_agent.SetVerticalOffset(0.0f);
        m_skeleton->IKSetFilterParams(10.0f, c.m_limit); // k = 1
        m_skeleton->IKCreateThreeJointsSolver(Arm(1.0f, 2.0f));
        m_skeleton->IKEnable(true);
        Sample();
        EXPECT_NEAR(m_agent.GetVerticalOffset(), c.m_offset, 1e-4f) << c.m_limit;
        // The target is held at the lowest the limb takes.
        EXPECT_NEAR(m_skeleton->GetIKState()->m_threeJoints[0].m_previousTarget(2), 0.948528f - 0.5f, 1e-4f)
            << c.m_limit;
    }
}

TEST_F(AnimIK, EntriesNamingNoBoneAreSkippedWithAWarning)
{
    SIKFootPlacementSettings feet = Feet(1.0f);
    feet.m_right.m_knee = String("Knee_r");
    m_skeleton->IKCreateFootPlacementSolver(feet);
    SIKThreeJointSettings arm = Arm(1, 2);
    arm.m_effector = String("");
    m_skeleton->IKCreateThreeJointsSolver(arm);
    const CAnimIKState* ik = m_skeleton->GetIKState();
    ASSERT_NE(ik, nullptr);
    EXPECT_NE(ik->m_leftFootSolver, nullptr);
    EXPECT_EQ(ik->m_rightFootSolver, nullptr);
    EXPECT_EQ(ik->m_threeJoints.Count(), 0u);
    const std::vector<std::string> warnings = m_recorder.Texts(LOG_WARNING);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("right leg skipped"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("IKCreateThreeJointsSolver: entry skipped"), std::string::npos) << warnings[1];
    // Without both legs and without limbs the solve changes nothing.
    const hkVector4f foot = At("foot_l");
    Sample();
    EXPECT_TRUE(At("foot_l").equals3(foot, 1e-6f));
}
} // namespace
