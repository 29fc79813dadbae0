// IK settings read from script tables: every key of a foot-placement and a
// three-joint table, and missing keys (and sub-tables) read as 0, false and
// empty names.
#include "engine/animation/AnimIK.h"

#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Runs a small Squirrel script that leaves tables in root slots, then hands a slot's object to a
// settings struct's static Read and compares the fields that come back. The script must have run
// before Root can find a table, so a failed script ends the test at once. Both tests pair a filled
// table with a sparse or empty one, which pins what Read gives when a key is absent.
class AnimIKSettings : public ScriptHostTest
{
};

TEST_F(AnimIKSettings, FootPlacementTableGivesEveryKeyAndZerosForMissingOnes)
{
    // Some numbers are script integers (150, 2, 3) and others are floats; both kinds must arrive
    // as floats.
    ASSERT_TRUE(RunScript(R"SQ(
        feet <- {
            KneeAxisBS = { X = 1.0, Y = 0.5, Z = -0.25 },
            AnkleHeightPlanted = 0.1, AnkleHeightRaised = 0.3, AnkleHeightMax = 0.6, AnkleHeightMin = -0.4,
            KneeAngleMax = 150, KneeAngleMin = 3.5,
            RaycastDistanceUp = 0.8, RaycastDistanceDown = 1.2, UseFootLocking = true,
            GroundAscendingGain = 2, GroundDescendingGain = 3, PlantedGain = 0.7, RaisedGain = 0.2, ErrorWeight = 0.5,
            LegLeft = { BoneHip = "hip_l", BoneKnee = "knee_l", BoneFoot = "foot_l" },
            LegRight = { BoneHip = "hip_r", BoneKnee = "knee_r", BoneFoot = "foot_r" }
        }
        bare <- { ErrorWeight = 1, LegLeft = { BoneFoot = "foot" } }
    )SQ"));
    const SIKFootPlacementSettings s = SIKFootPlacementSettings::Read(Root("feet"));
    EXPECT_TRUE(s.m_kneeAxisBS.equals3(hkVector4f(1.0f, 0.5f, -0.25f), 1e-6f));
    // This list and the expected one run in parallel: entry i of one is compared with entry i of
    // the other, so a new key goes into both at the same place. The loop is bounded by this list
    // alone, and a shorter expected list would be read past its end.
    const float numbers[] = {s.m_ankleHeightPlanted,   s.m_ankleHeightRaised,   s.m_ankleHeightMax,
                             s.m_ankleHeightMin,       s.m_kneeAngleMax,        s.m_kneeAngleMin,
                             s.m_raycastDistanceUp,    s.m_raycastDistanceDown, s.m_groundAscendingGain,
                             s.m_groundDescendingGain, s.m_plantedGain,         s.m_raisedGain,
                             s.m_errorWeight};
    const float expected[] = {0.1f, 0.3f, 0.6f, -0.4f, 150, 3.5f, 0.8f, 1.2f, 2, 3, 0.7f, 0.2f, 0.5f};
    for (size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_FLOAT_EQ(numbers[i], expected[i]) << "key " << i;
    EXPECT_TRUE(s.m_useFootLocking);
    EXPECT_STREQ(s.m_left.m_hip.c_str(), "hip_l");
    EXPECT_STREQ(s.m_left.m_knee.c_str(), "knee_l");
    EXPECT_STREQ(s.m_left.m_foot.c_str(), "foot_l");
    EXPECT_STREQ(s.m_right.m_hip.c_str(), "hip_r");
    EXPECT_STREQ(s.m_right.m_foot.c_str(), "foot_r");

    // The bare table has two sorts of gap: LegLeft exists but lacks BoneHip, while LegRight is
    // absent as a whole. Both must give empty names.
    const SIKFootPlacementSettings b = SIKFootPlacementSettings::Read(Root("bare"));
    EXPECT_TRUE(b.m_kneeAxisBS.equals3(hkVector4f(0, 0, 0), 0.0f));
    EXPECT_EQ(b.m_ankleHeightRaised, 0.0f);
    EXPECT_EQ(b.m_kneeAngleMax, 0.0f);
    EXPECT_FALSE(b.m_useFootLocking);
    EXPECT_EQ(b.m_errorWeight, 1.0f);
    EXPECT_STREQ(b.m_left.m_hip.c_str(), "");
    EXPECT_STREQ(b.m_left.m_foot.c_str(), "foot");
    EXPECT_STREQ(b.m_right.m_knee.c_str(), "");
}

TEST_F(AnimIKSettings, ThreeJointTableGivesItsKeys)
{
    // TraceOffsetMS has no Y, so the vector must come back as (0.1, 0, 0.2), the gap filled with
    // 0.
    ASSERT_TRUE(RunScript(R"SQ(
        arm <- { Joint1 = "shoulder", Effector = "hand", TraceOffsetMS = { X = 0.1, Z = 0.2 },
                 HeightMinToJoint1 = -0.5, HeightMaxToJoint1 = 0.4, HeightPlanted = 0.05, HeightRaised = 0.3,
                 Joint2 = "ignored" }
        none <- {}
    )SQ"));
    const SIKThreeJointSettings s = SIKThreeJointSettings::Read(Root("arm"));
    EXPECT_STREQ(s.m_joint.c_str(), "shoulder");
    EXPECT_STREQ(s.m_effector.c_str(), "hand");
    EXPECT_TRUE(s.m_traceOffsetMS.equals3(hkVector4f(0.1f, 0.0f, 0.2f), 1e-6f));
    EXPECT_FLOAT_EQ(s.m_heightMinToJoint, -0.5f);
    EXPECT_FLOAT_EQ(s.m_heightMaxToJoint, 0.4f);
    EXPECT_FLOAT_EQ(s.m_heightPlanted, 0.05f);
    EXPECT_FLOAT_EQ(s.m_heightRaised, 0.3f);

    const SIKThreeJointSettings n = SIKThreeJointSettings::Read(Root("none"));
    EXPECT_STREQ(n.m_joint.c_str(), "");
    EXPECT_EQ(n.m_heightRaised, 0.0f);
    EXPECT_TRUE(n.m_traceOffsetMS.equals3(hkVector4f(0, 0, 0), 0.0f));
}
} // namespace
