// The kit's look-at solve by geometry: at full gain the forward axis points
// from the eye at the target, the gain scales the turn, the cone and the
// range angles hold the aim back (whatever the angles' signs), the bone keeps
// its place and scale, and inputs without a direction change nothing.
#include "platform/havok/KitLookAtIk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr float LookAtTestDeg = std::numbers::pi_v<float> / 180.0f;

hkVector4f LookAtTestUnit(hkVector4f v)
{
    v(3) = 0.0f;
    v.normalize3();
    return v;
}

// The bone's forward axis in model space.
hkVector4f LookAtTestForward(const hkaLookAtIkSolver::Setup& setup, const hkQsTransformf& bone)
{
    hkVector4f forward;
    forward.setRotatedDir(bone.m_rotation, setup.m_fwdLS);
    return LookAtTestUnit(forward);
}

float LookAtTestAngle(const hkVector4f& a, const hkVector4f& b)
{
    return std::acos(std::clamp(LookAtTestUnit(a).dot3(LookAtTestUnit(b)), -1.0f, 1.0f));
}

// A bone at (0, 0, 1.7) looking along +y, a wide cone about +y.
class KitLookAtIk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bone.setIdentity();
        m_bone.m_translation.set(0.0f, 0.0f, 1.7f);
        m_setup.m_limitAngle = 170.0f * LookAtTestDeg;
    }

    // The target relative to the bone's place.
    hkVector4f Around(float x, float y, float z) const
    {
        hkVector4f target(x, y, z);
        target.add(m_bone.m_translation);
        return target;
    }

    hkaLookAtIkSolver::Setup m_setup;
    hkQsTransformf m_bone;
};

TEST_F(KitLookAtIk, FullGainPointsTheForwardAxisAtTheTarget)
{
    const hkVector4f offsets[] = {{0, 5, 0}, {3, 4, 0}, {-2, 1, 1}, {0, 2, -2}, {1, -0.2f, 0}, {1, -3, 0.1f}};
    for (const hkVector4f& offset : offsets)
    {
        SCOPED_TRACE(testing::Message() << offset(0) << ", " << offset(1) << ", " << offset(2));
        SetUp();
        EXPECT_TRUE(hkaLookAtIkSolver::solve(m_setup, Around(offset(0), offset(1), offset(2)), 1.0f, m_bone));
        EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(LookAtTestUnit(offset), 1e-4f));
    }
}

TEST_F(KitLookAtIk, ForwardAxisOfAnyBoneFrameAndPlaceAndScaleKept)
{
    // The bone's own forward axis is x, and the bone is already turned.
    m_setup.m_fwdLS.set(1, 0, 0);
    m_bone.m_rotation.setAxisAngle(hkVector4f(0, 0, 1), 90.0f * LookAtTestDeg);
    m_bone.m_scale.set(2, 2, 2, 1);
    const hkQsTransformf before = m_bone;

    hkaLookAtIkSolver::solve(m_setup, Around(-1, 1, 1), 1.0f, m_bone);
    EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(LookAtTestUnit(hkVector4f(-1, 1, 1)), 1e-4f));
    EXPECT_TRUE(m_bone.m_translation.equals3(before.m_translation, 1e-6f));
    EXPECT_TRUE(m_bone.m_scale.equals4(before.m_scale, 1e-6f));
    EXPECT_NEAR(m_bone.m_rotation.m_vec.dot4(m_bone.m_rotation.m_vec), 1.0f, 1e-5f);
}

TEST_F(KitLookAtIk, GainScalesTheTurnInItsPlane)
{
    // 90 degrees to the side: each gain turns that share of it, toward the target.
    for (float gain : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
    {
        SCOPED_TRACE(gain);
        SetUp();
        hkaLookAtIkSolver::solve(m_setup, Around(4, 0, 0), gain, m_bone);
        const hkVector4f forward = LookAtTestForward(m_setup, m_bone);
        EXPECT_NEAR(LookAtTestAngle(forward, hkVector4f(0, 1, 0)), gain * 90.0f * LookAtTestDeg, 1e-4f);
        EXPECT_NEAR(forward(2), 0.0f, 1e-5f);
        EXPECT_GE(forward(0), 0.0f);
    }
    // Gains past the ends count as the ends.
    hkaLookAtIkSolver::solve(m_setup, Around(4, 0, 0), 3.0f, m_bone);
    EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(hkVector4f(1, 0, 0), 1e-4f));
    SetUp();
    hkaLookAtIkSolver::solve(m_setup, Around(4, 0, 0), -1.0f, m_bone);
    EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(hkVector4f(0, 1, 0), 1e-6f));
}

TEST_F(KitLookAtIk, AimsFromTheEyeNotFromTheBone)
{
    // The eye 0.5 to the bone's side: the aim is from there.
    m_setup.m_eyePositionLS.set(0.5f, 0, 0);
    hkaLookAtIkSolver::solve(m_setup, Around(0.5f, 2, 0), 1.0f, m_bone);
    EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(hkVector4f(0, 1, 0), 1e-5f));
}

TEST_F(KitLookAtIk, TheAimNeverLeavesTheCone)
{
    m_setup.m_limitAngle = 30.0f * LookAtTestDeg;
    m_setup.m_limitAxisMS.set(0, 2, 0); // any length
    struct SCase
    {
        hkVector4f offset;
        bool inside;
    };
    const SCase cases[] = {
        {{1, 4, 0}, true},  {{4, 1, 0}, false}, {{0, 1, 3}, false},
        {{-3, -3, 1}, false}, {{0, -5, 0}, false}, // straight behind: any side, at the cone's edge
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset(0) << ", " << c.offset(1) << ", " << c.offset(2));
        SetUp();
        m_setup.m_limitAngle = 30.0f * LookAtTestDeg;
        EXPECT_EQ(hkaLookAtIkSolver::solve(m_setup, Around(c.offset(0), c.offset(1), c.offset(2)), 1.0f, m_bone),
                  c.inside);
        const hkVector4f forward = LookAtTestForward(m_setup, m_bone);
        const float fromAxis = LookAtTestAngle(forward, hkVector4f(0, 1, 0));
        if (c.inside)
        {
            EXPECT_TRUE(forward.equals3(LookAtTestUnit(c.offset), 1e-4f));
            continue;
        }
        EXPECT_NEAR(fromAxis, 30.0f * LookAtTestDeg, 1e-4f);
        // On the cone's edge toward the target: in the plane of axis and target.
        if (std::fabs(c.offset(0)) + std::fabs(c.offset(2)) > 0.0f)
        {
            hkVector4f normal;
            normal.setCross(hkVector4f(0, 1, 0), c.offset);
            EXPECT_NEAR(forward.dot3(LookAtTestUnit(normal)), 0.0f, 1e-4f);
            EXPECT_GT(forward.dot3(c.offset) - forward(1) * c.offset(1), 0.0f);
        }
    }
}

TEST_F(KitLookAtIk, RangeLimitsHoldTheSideAndHeightAngles)
{
    // Up is z; 20 degrees left, 40 right, 10 up, 30 down, read as magnitudes.
    hkaLookAtIkSolver::RangeLimits range;
    range.m_upAxisMS.set(0, 0, 1);
    struct SCase
    {
        hkVector4f offset;
        float side;   // expected, degrees, left positive
        float height; // expected, degrees
        bool inside;
    };
    const SCase cases[] = {
        {{-1, 10, 0}, std::atan2(1.0f, 10.0f) / LookAtTestDeg, 0.0f, true},
        {{-10, 10, 0}, 20.0f, 0.0f, false}, // 45 degrees left
        {{10, 10, 0}, -40.0f, 0.0f, false}, // 45 degrees right
        {{0, 5, 5}, 0.0f, 10.0f, false},
        {{0, 5, -5}, 0.0f, -30.0f, false},
        {{10, 10, -5}, -40.0f, -19.471221f, false}, // height within, side held
    };
    for (float sign : {1.0f, -1.0f})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << sign << ": " << c.offset(0) << ", " << c.offset(1) << ", "
                                            << c.offset(2));
            SetUp();
            range.m_limitAngleLeft = sign * 20.0f * LookAtTestDeg;
            range.m_limitAngleRight = -sign * 40.0f * LookAtTestDeg;
            range.m_limitAngleUp = sign * 10.0f * LookAtTestDeg;
            range.m_limitAngleDown = -sign * 30.0f * LookAtTestDeg;
            EXPECT_EQ(hkaLookAtIkSolver::solve(m_setup, Around(c.offset(0), c.offset(1), c.offset(2)), 1.0f, m_bone,
                                               &range),
                      c.inside);
            const hkVector4f forward = LookAtTestForward(m_setup, m_bone);
            EXPECT_NEAR(std::atan2(-forward(0), forward(1)) / LookAtTestDeg, c.side, 1e-2f);
            EXPECT_NEAR(std::asin(forward(2)) / LookAtTestDeg, c.height, 1e-2f);
        }
}

TEST_F(KitLookAtIk, NoDirectionChangesNothing)
{
    const hkQsTransformf before = m_bone;
    // The target at the eye.
    EXPECT_FALSE(hkaLookAtIkSolver::solve(m_setup, m_bone.m_translation, 1.0f, m_bone));
    EXPECT_TRUE(m_bone.isApproximatelyEqual(before, 1e-6f));
    // No forward axis.
    m_setup.m_fwdLS.setZero();
    EXPECT_FALSE(hkaLookAtIkSolver::solve(m_setup, Around(1, 1, 0), 1.0f, m_bone));
    EXPECT_TRUE(m_bone.isApproximatelyEqual(before, 1e-6f));
    // A target that is not a number.
    m_setup.m_fwdLS.set(0, 1, 0);
    EXPECT_FALSE(hkaLookAtIkSolver::solve(m_setup, hkVector4f(NAN, 0, 0), 1.0f, m_bone));
    EXPECT_TRUE(m_bone.isApproximatelyEqual(before, 1e-6f));
}

TEST_F(KitLookAtIk, ZeroLimitAxisDropsTheCone)
{
    m_setup.m_limitAngle = 10.0f * LookAtTestDeg;
    m_setup.m_limitAxisMS.setZero();
    EXPECT_TRUE(hkaLookAtIkSolver::solve(m_setup, Around(5, 0, 0), 1.0f, m_bone));
    EXPECT_TRUE(LookAtTestForward(m_setup, m_bone).equals3(hkVector4f(1, 0, 0), 1e-4f));
}
} // namespace
