// The kit's foot placement by geometry: over flat ground at a chosen height
// the ankle ends on the ground plus its animated height, within the ankle
// height limits, with the knee angle within its limits and the foot's
// orientation kept; raised feet and misses stay animated; gains below 1
// settle over repeated solves; a broken bone chain changes nothing.
#include "platform/havok/KitFootPlacement.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Flat ground at a world height, or nothing.
class CFlatGround final : public hkaRaycastInterface
{
public:
    using hkaRaycastInterface::castRay;
    bool castRay(const hkVector4f& from, const hkVector4f& to, hkReal& fraction, hkVector4f& normal) override
    {
        ++m_casts;
        if (!m_present || from(2) < m_height || to(2) > m_height)
            return false;
        fraction = (from(2) - m_height) / (from(2) - to(2));
        normal.set(0, 0, 1);
        return true;
    }

    bool m_present = true;
    float m_height = 0.0f;
    int m_casts = 0;
};

constexpr int Hip = 1, Knee = 2, Ankle = 3, Toe = 4;
constexpr float Deg = 0.017453292f;

// pelvis - hip - knee - ankle - toe: a leg of 0.45 + 0.45, the
// knee bent forward, the animated ankle 0.1 above the model's ground.
class KitFootPlacement : public CKitTest
{
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_skeleton = KitWriter::MakeSkeleton("Leg", {{"pelvis", -1, {0, 0, 0.948528f}},
                                                     {"hip", 0, {0.1f, 0, 0}},
                                                     {"knee", 1, {0, 0.15f, -0.424264f}},
                                                     {"ankle", 2, {0, -0.15f, -0.424264f}},
                                                     {"toe", 3, {0, 0.15f, -0.1f}}});
        m_setup.m_skeleton = m_skeleton;
        m_setup.m_hipIndex = Hip;
        m_setup.m_kneeIndex = Knee;
        m_setup.m_ankleIndex = Ankle;
        m_setup.m_kneeAxisLS.set(1, 0, 0);
        m_setup.m_footPlantedAnkleHeightMS = 0.15f;
        m_setup.m_footRaisedAnkleHeightMS = 0.4f;
        m_setup.m_maxAnkleHeightMS = 0.7f;
        m_setup.m_minAnkleHeightMS = -0.7f;
        m_setup.m_cosineMaxKneeAngle = std::cos(120 * Deg);
        m_setup.m_cosineMinKneeAngle = std::cos(5 * Deg);
        m_setup.m_raycastDistanceUp = 1.0f;
        m_setup.m_raycastDistanceDown = 1.0f;
        m_input.m_worldFromModel.setIdentity();
        m_input.m_onOffGain = 1.0f;
        m_input.m_raycastInterface = &m_ground;
    }
    void TearDown() override
    {
        m_skeleton->removeReference();
        CKitTest::TearDown();
    }

    // One solve on the animated (reference) pose; the ankle starts raised by
    // lift above its reference place.
    void Solve(hkaFootPlacementIkSolver& solver, hkaPose& pose, float lift = 0.0f)
    {
        pose.setToReferencePose();
        pose.accessBoneModelSpace(Ankle, hkaPose::PROPAGATE).m_translation(2) += lift;
        m_input.m_originalAnkleTransformMS = pose.getBoneModelSpace(Ankle);
        hkaFootPlacementIkSolver::Output output;
        solver.doFootPlacement(m_input, output, pose);
        m_hit = output.m_hitSomething;
    }
    static float KneeCosine(const hkaPose& pose)
    {
        hkVector4f thigh, shin;
        thigh.setSub(pose.getBoneModelSpace(Knee).m_translation, pose.getBoneModelSpace(Hip).m_translation);
        shin.setSub(pose.getBoneModelSpace(Ankle).m_translation, pose.getBoneModelSpace(Knee).m_translation);
        return thigh.dot3(shin) / (thigh.length3() * shin.length3());
    }
    static hkVector4f At(const hkaPose& pose, int bone) { return pose.getBoneModelSpace(bone).m_translation; }

    hkaSkeleton* m_skeleton = nullptr;
    hkaFootPlacementIkSolver::Setup m_setup;
    hkaFootPlacementIkSolver::Input m_input;
    CFlatGround m_ground;
    bool m_hit = false;
};

TEST_F(KitFootPlacement, PutsTheAnkleOnTheGroundWithinItsLimits)
{
    const float cosMax = m_setup.m_cosineMaxKneeAngle, cosMin = m_setup.m_cosineMinKneeAngle;
    struct SCase
    {
        const char* m_name;
        float m_ground;     // world height of the ground
        float m_modelZ;     // world height of the model
        float m_lift;       // animated ankle raised above its reference
        float m_maxAnkle;   // ankle height limit
        bool m_present;     // ground under the foot at all
        float m_ankleZ;     // expected model height of the ankle, or
        float m_kneeCosine; // the knee at its limit (NAN: only within limits)
    } cases[] = {
        {"a step up", 0.2f, 0, 0, 0.7f, true, 0.3f, NAN},
        {"a step down", -0.04f, 0, 0, 0.7f, true, 0.06f, NAN},
        {"a moved model", 5.2f, 5.0f, 0, 0.7f, true, 0.3f, NAN},
        {"a deep step: the leg stretches to its least knee angle", -0.3f, 0, 0, 0.7f, true, NAN, cosMin},
        {"a high step: the knee bends to its largest angle", 0.8f, 0, 0, 0.7f, true, NAN, cosMax},
        {"the ankle height limit", 0.2f, 0, 0, 0.25f, true, 0.25f, NAN},
        {"a raised foot stays", 0.2f, 0, 0.3f, 0.7f, true, 0.4f, NAN},
        {"halfway raised: half the step", 0.2f, 0, 0.175f, 0.7f, true, 0.375f, NAN},
        {"no ground: the animated pose", 0.2f, 0, 0, 0.7f, false, 0.1f, NAN},
    };
    for (const SCase& c : cases)
    {
        m_setup.m_maxAnkleHeightMS = c.m_maxAnkle;
        hkaFootPlacementIkSolver solver(m_setup);
        hkaPose pose(m_skeleton);
        m_ground.m_present = c.m_present;
        m_ground.m_height = c.m_ground;
        m_input.m_worldFromModel.setIdentity();
        m_input.m_worldFromModel.m_translation.set(3, -2, c.m_modelZ);
        Solve(solver, pose, c.m_lift);
        EXPECT_EQ(m_hit, c.m_present) << c.m_name;

        const float knee = KneeCosine(pose);
        EXPECT_GE(knee, cosMax - 1e-4f) << c.m_name;
        EXPECT_LE(knee, cosMin + 1e-4f) << c.m_name;
        if (!std::isnan(c.m_kneeCosine))
        {
            EXPECT_NEAR(knee, c.m_kneeCosine, 1e-3f) << c.m_name;
        }
        if (!std::isnan(c.m_ankleZ))
        {
            EXPECT_NEAR(At(pose, Ankle)(2), c.m_ankleZ, 1e-3f) << c.m_name;
            EXPECT_NEAR(At(pose, Ankle)(0), 0.1f, 1e-3f) << c.m_name;
            EXPECT_NEAR(At(pose, Ankle)(1), 0.0f, 1e-3f) << c.m_name;
        }
        // The hip stays where it is; the foot keeps its animated orientation
        // and the toe follows it.
        EXPECT_TRUE(At(pose, Hip).equals3(hkVector4f(0.1f, 0, 0.948528f), 1e-5f)) << c.m_name;
        EXPECT_TRUE(pose.getBoneModelSpace(Ankle).m_rotation.m_vec.equals4(hkVector4f(0, 0, 0, 1), 1e-4f)) << c.m_name;
        hkVector4f toe;
        toe.setSub(At(pose, Toe), At(pose, Ankle));
        EXPECT_TRUE(toe.equals3(hkVector4f(0, 0.15f, -0.1f), 1e-4f)) << c.m_name;
    }
}

TEST_F(KitFootPlacement, GainsBelowOneSettleOnTheGround)
{
    m_input.m_onOffGain = 0.2f;
    m_input.m_groundAscendingGain = 0.5f;
    m_input.m_footPlantedGain = 0.5f;
    m_ground.m_height = 0.2f;
    hkaFootPlacementIkSolver solver(m_setup);
    hkaPose pose(m_skeleton);
    Solve(solver, pose);
    const float first = At(pose, Ankle)(2);
    EXPECT_GT(first, 0.1f + 1e-3f);
    EXPECT_LT(first, 0.2f);
    for (int i = 0; i < 40; ++i)
        Solve(solver, pose);
    EXPECT_NEAR(At(pose, Ankle)(2), 0.3f, 1e-3f);

    // Switched off, the leg goes back to its animated pose.
    m_input.m_footPlacementOn = false;
    for (int i = 0; i < 40; ++i)
        Solve(solver, pose);
    EXPECT_NEAR(At(pose, Ankle)(2), 0.1f, 1e-3f);
}

TEST_F(KitFootPlacement, ABrokenChainLeavesThePoseAlone)
{
    struct SCase
    {
        int m_hip, m_knee, m_ankle;
    } cases[] = {{-1, Knee, Ankle}, {Hip, Knee, 9}, {Knee, Hip, Ankle}, {Hip, Hip, Ankle}};
    m_ground.m_height = 0.2f;
    for (const SCase& c : cases)
    {
        m_setup.m_hipIndex = hkInt16(c.m_hip);
        m_setup.m_kneeIndex = hkInt16(c.m_knee);
        m_setup.m_ankleIndex = hkInt16(c.m_ankle);
        hkaFootPlacementIkSolver solver(m_setup);
        hkaPose pose(m_skeleton);
        pose.setToReferencePose();
        m_input.m_originalAnkleTransformMS = pose.getBoneModelSpace(Ankle);
        hkaFootPlacementIkSolver::Output output;
        solver.doFootPlacement(m_input, output, pose);
        EXPECT_FALSE(output.m_hitSomething);
        EXPECT_NEAR(At(pose, Ankle)(2), 0.1f, 1e-5f) << c.m_hip << " " << c.m_knee << " " << c.m_ankle;
        EXPECT_EQ(m_ground.m_casts, 0);
    }
}
} // namespace
