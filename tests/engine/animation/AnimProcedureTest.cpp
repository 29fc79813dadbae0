// Procedural bone transforms on an animated skeleton of three bones in a
// row: the rotation's wrapped angle and its speed ramp, the skeleton's
// list (replacing, clearing, ownership, bad bones), the local-space offset
// and model-space override on the sampled pose, and the look-at's axes,
// weight, aim and missing targets through a fake target host.
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/animation/AnimTransformProcedureLookAt.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "tests/engine/animation/AnimationExpect.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/platform/havok/KitPoseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using AnimationTest::ExpectNear;
// Radians in one degree: 90 * Degrees is about 1.5708, the form in which the procedures hold
// angles and speeds that their setters take in degrees.
constexpr float Degrees = 0.017453292f;

// "data\\row": root at the origin, spine one up, head one more up.
class AnimProcedures : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // Each translation is relative to the parent bone, so in model space the spine is at (0,
        // 0, 1) and the head at (0, 0, 2); the expected positions below build on these two points.
        AddFile("data\\row.hkt",
                AnimationTest::SkeletonFile(
                    "Row", {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}, {"head", 1, {0, 0, 1}}}));
    }
    void TearDown() override
    {
        // The skeletons are locals of the test bodies and already destroyed here, so the resources
        // go after their users and before the base fixture they were loaded through.
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    void ClearLogged() { m_recorder.m_messages.clear(); }
    // Compares the whole logged text, a trailing newline included, so an expected string must end
    // exactly as the message does.
    bool Warned(const std::string& text) const
    {
        const std::vector<std::string> lines = Logged(LOG_WARNING);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // Gives null both for a bone without a procedure and for one with a procedure of another type.
    // The skeleton owns the result, and creating a new procedure on the same bone replaces it, so
    // fetch it again after each creation.
    static CAnimTransformProcedureRotation* Rotation(CAnimAnimatedSkeleton& skeleton, unsigned bone)
    {
        CAnimAnimatedSkeleton::SProceduralTransform* pair = skeleton.ProceduralTransformGet(bone);
        return pair ? dynamic_cast<CAnimTransformProcedureRotation*>(pair->m_procedure) : nullptr;
    }
};

// Counts its deletion; destroyed by its owner when asked to be.
class CProbe : public IAnimTransformProcedure
{
public:
    // Keeps a reference to the counter, which therefore has to outlive the probe and whatever list
    // owns it.
    CProbe(int& deleted, bool external)
        : m_deleted(deleted)
        , m_external(external)
    {
    }
    ~CProbe() override { ++m_deleted; }
    // The answer decides ownership: on false the skeleton deletes the probe when it is replaced,
    // cleared or refused, on true it only forgets the pointer.
    bool IsDestroyedExternally() override { return m_external; }
    void ApplyTransform(CEntity*, hkQsTransformf&) override {}

    int& m_deleted;
    bool m_external;
};

// Turns a direction by the quaternion. Comparing turned axes instead of quaternion components
// avoids the sign ambiguity, since q and -q are the same rotation.
Vec3 Rotated(const hkQuaternionf& q, float x, float y, float z)
{
    hkVector4f v;
    v.setRotatedDir(q, hkVector4f(x, y, z));
    return HavokVectorToVec3(v);
}

} // namespace

// Whole turns are taken off until the angle lies within half a turn either way: 270 - 360 = -90
// degrees, 181 - 360 = -179, and -270 + 360 = 90.
TEST_F(AnimProcedures, RotationAngleIsWrappedIntoHalfTurns)
{
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    struct SCase
    {
        float degrees;
        float radians;
    };
    for (const SCase& c : {SCase{270.0f, -1.5707964f}, SCase{181.0f, -179.0f * Degrees}, SCase{720.0f, 0.0f},
                           SCase{-270.0f, 1.5707964f}, SCase{90.0f, 1.5707964f}})
    {
        // Each pass replaces the procedure of the pass before on bone 1, which is why the rotation
        // is looked up anew for both checks.
        skeleton.ProceduralTransformCreateRotation(1, Vec3(0, 0, 1), c.degrees, 0.0f);
        ASSERT_NE(Rotation(skeleton, 1), nullptr);
        EXPECT_NEAR(Rotation(skeleton, 1)->m_angle, c.radians, 1e-5f) << c.degrees;
    }
    // The loop tolerates 1e-5; two whole turns must also come out as exactly zero, with no
    // remainder from the conversion to radians.
    skeleton.ProceduralTransformCreateRotation(1, Vec3(0, 0, 1), 720.0f, 0.0f);
    EXPECT_EQ(Rotation(skeleton, 1)->m_angle, 0.0f);
}

TEST_F(AnimProcedures, RotationSpeedsUpToItsTargetAndStays)
{
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    // Starts at angle 0 with a speed of 90 degrees per second. Without a target speed of its own
    // the ramp would have nowhere to go, so the next lines set one.
    skeleton.ProceduralTransformCreateRotation(1, Vec3(0, 0, 1), 0.0f, 90.0f);
    EXPECT_TRUE(skeleton.ProceduralTransformSetFloat(1, "TargetSpeed", 180.0f));
    EXPECT_TRUE(skeleton.ProceduralTransformSetFloat(1, "Acceleration", -90.0f)); // taken as 90
    // Parameter names are case-sensitive, and a bone without a procedure refuses the value as
    // well; both are reported by the return value.
    EXPECT_FALSE(skeleton.ProceduralTransformSetFloat(1, "speed", 1.0f));
    EXPECT_FALSE(skeleton.ProceduralTransformSetFloat(0, "Speed", 1.0f));
    CAnimTransformProcedureRotation* rotation = Rotation(skeleton, 1);
    ASSERT_NE(rotation, nullptr);
    // The tree is not active: procedures are updated all the same.
    const float expected[] = {112.5f, 135.0f, 157.5f, 180.0f, 180.0f, 180.0f};
    // Each tick adds 90 * 0.25 = 22.5 degrees per second: 90 becomes 112.5, and the fourth tick
    // reaches 180, where the speed stays. The six steps turn 236.25 degrees in total, which wraps
    // to -123.75.
    for (float speed : expected)
    {
        skeleton.Tick(0.25f);
        EXPECT_NEAR(rotation->m_speed, speed * Degrees, 1e-5f);
    }
    // The angle sums the steps at each step's new speed.
    EXPECT_NEAR(rotation->m_angle, WrapProcedureAngle((28.125f + 33.75f + 39.375f + 45.0f + 45.0f + 45.0f) * Degrees),
                1e-4f);
    // Slowing down stops at the target.
    EXPECT_TRUE(skeleton.ProceduralTransformSetFloat(1, "TargetSpeed", 0.0f));
    // One second at this rate could take off 1000 degrees per second while only 180 are left, so
    // the result must be held at zero and not run on into a reverse turn.
    EXPECT_TRUE(skeleton.ProceduralTransformSetFloat(1, "Deceleration", 1000.0f));
    skeleton.Tick(1.0f);
    EXPECT_EQ(rotation->m_speed, 0.0f);
}

TEST_F(AnimProcedures, RotationTurnsTheSampledBoneAboutItsOwnAxis)
{
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    // No tick follows, so the pose shows the creation angle alone. An axis of length 2 must give
    // the same quarter turn as one of length 1.
    skeleton.ProceduralTransformCreateRotation(1, Vec3(0, 0, 2), 90.0f, 0.0f); // axis normalised
    skeleton.Sample(nullptr, false);
    const hkQsTransformf& spine = skeleton.GetPose()->getBoneLocalSpace(1);
    ExpectNear(Rotated(spine.m_rotation, 1, 0, 0), Vec3(0, 1, 0), "x turned a quarter about z");
    ExpectNear(HavokVectorToVec3(spine.m_translation), Vec3(0, 0, 1), "translation kept");
    // The head follows its parent in model space.
    ExpectNear(skeleton.GetBoneLocalTranslation(2), Vec3(0, 0, 2), "head above");
}

// Follows two deletion counts through the list's operations. Probes that answer false belong to
// the skeleton once added; the external one stays with this test throughout.
TEST_F(AnimProcedures, ListReplacesInPlaceClearsAndOwns)
{
    int deleted = 0;
    int externalDeleted = 0;
    {
        // Outlives the skeleton, which must not delete it.
        CProbe external(externalDeleted, true);
        {
            CAnimAnimatedSkeleton skeleton{String("data\\row")};
            skeleton.ProceduralTransformAdd(0, new CProbe(deleted, false));
            skeleton.ProceduralTransformAdd(2, new CProbe(deleted, false));
            skeleton.ProceduralTransformCreateLocalSpace(0);
            EXPECT_EQ(deleted, 1) << "the first procedure of bone 0 is replaced";
            ASSERT_EQ(skeleton.GetProceduralTransformCount(), 2u);
            EXPECT_NE(dynamic_cast<CAnimLocalSpaceTransform*>(skeleton.ProceduralTransformGet(0)->m_procedure),
                      nullptr);
            // Compares the two entries' addresses as positions in the list: the replacement sits
            // before bone 2's entry and was not appended behind it.
            EXPECT_LT(skeleton.ProceduralTransformGet(0), skeleton.ProceduralTransformGet(2)) << "kept its place";

            // 0xFFFFFFFF is -1 converted to unsigned, the value a failed bone lookup turns into; 3
            // is one past the last of the three bones.
            for (unsigned bad : {0xFFFFFFFFu, 3u})
            {
                // A refused procedure is still taken over and deleted, so the caller must not use
                // it afterwards: two refusals raise the count from 1 to 3.
                skeleton.ProceduralTransformAdd(bad, new CProbe(deleted, false));
                EXPECT_TRUE(Warned("ProceduralTransformCreateRotation invalid bone index\n"));
            }
            EXPECT_EQ(deleted, 3);
            EXPECT_EQ(skeleton.GetProceduralTransformCount(), 2u);

            EXPECT_FALSE(skeleton.ProceduralTransformClear(1u));
            EXPECT_TRUE(skeleton.ProceduralTransformClear(2u));
            EXPECT_EQ(deleted, 4);
            // Clearing by pointer answers -1 when the procedure is not in the list, and leaves the
            // list as it is.
            EXPECT_EQ(skeleton.ProceduralTransformClear(&external), -1);
            skeleton.ProceduralTransformAdd(1, &external);
            // Replacing or clearing a procedure its owner destroys lets it go.
            skeleton.ProceduralTransformCreateLocalSpace(1);
            EXPECT_EQ(externalDeleted, 0) << "replaced";
            skeleton.ProceduralTransformAdd(1, &external);
            EXPECT_TRUE(skeleton.ProceduralTransformClear(1u));
            EXPECT_EQ(externalDeleted, 0) << "cleared";
            skeleton.ProceduralTransformAdd(3, &external);
            EXPECT_EQ(externalDeleted, 0) << "refused bone";
            skeleton.ProceduralTransformAdd(1, &external);
            auto* taken = new CProbe(deleted, false);
            skeleton.ProceduralTransformAdd(2, taken);
            // Unlike clearing by bone, clearing by pointer hands the procedure back to the caller,
            // who has to delete it.
            EXPECT_EQ(skeleton.ProceduralTransformClear(taken), 2);
            EXPECT_EQ(deleted, 4) << "taken out, not deleted";
            delete taken;
            // Starts the count afresh, so the check after the scope sees only what the skeleton's
            // destructor deletes. At this point the list holds a local-space transform on bone 0
            // and the external probe on bone 1.
            deleted = 0;
        }
        // The local-space transform went with the skeleton.
        EXPECT_EQ(deleted, 0) << "probes";
        EXPECT_EQ(externalDeleted, 0);
    }
    // The single deletion is the probe's own scope ending; a count of 2 would mean that the
    // skeleton had deleted it too.
    EXPECT_EQ(externalDeleted, 1);
}

TEST_F(AnimProcedures, LocalOffsetAndModelOverrideOnTheSampledPose)
{
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    skeleton.ProceduralTransformCreateLocalSpace(1);
    EXPECT_TRUE(skeleton.ProceduralTransformSetVec4(1, "Rotation", Vec4(0, 0, 0, 1)));
    // The local-space transform has no parameter of this name, and says so by returning false.
    EXPECT_FALSE(skeleton.ProceduralTransformSetVec4(1, "Scale", Vec4(2, 2, 2, 2)));
    skeleton.Sample(nullptr, false);
    ExpectNear(Rotated(skeleton.GetPose()->getBoneLocalSpace(1).m_rotation, 1, 0, 0), Vec3(1, 0, 0),
               "identity rotation changes nothing");
    ExpectNear(skeleton.GetBoneLocalTranslation(1), Vec3(0, 0, 1), "no offset");

    // A quarter turn about z (w = d), then an offset along x turned with it.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(skeleton.ProceduralTransformSetVec4(1, "Rotation", Vec4(0, 0, h, h)));
    skeleton.Sample(nullptr, false);
    const Vec3 x = Rotated(skeleton.GetPose()->getBoneLocalSpace(1).m_rotation, 1, 0, 0);
    // The absolute value accepts a quarter turn in either direction; only the axis and the amount
    // are checked.
    EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-4f) << "turned a quarter about z";
    EXPECT_TRUE(skeleton.ProceduralTransformSetVec4(1, "Translation", Vec4(1, 0, 0, 0)));
    // Back to the identity, so the offset is added unturned: (0, 0, 1) from the sampled pose plus
    // (1, 0, 0) gives (1, 0, 1).
    EXPECT_TRUE(skeleton.ProceduralTransformSetVec4(1, "Rotation", Vec4(0, 0, 0, 1)));
    skeleton.Sample(nullptr, false);
    ExpectNear(skeleton.GetBoneLocalTranslation(1), Vec3(1, 0, 1), "offset");

    // The override holds the model transform it was made with; descendants
    // follow it.
    skeleton.ProceduralTransformClear(1u);
    // Sampling after the clear puts the plain pose back before the override captures it. Without
    // this step it would start from the offset spine at (1, 0, 1).
    skeleton.Sample(nullptr, false);
    skeleton.ProceduralTransformCreateOverride(1);
    EXPECT_TRUE(skeleton.ProceduralTransformSetVec4(1, "Translation", Vec4(0, 5, 1, 0)));
    skeleton.Sample(nullptr, false);
    ExpectNear(skeleton.GetBoneLocalTranslation(1), Vec3(0, 5, 1), "overridden");
    ExpectNear(skeleton.GetBoneLocalTranslation(2), Vec3(0, 5, 2), "head follows");
}

namespace
{
// Targets by id: entity 7 at a model-space point, its attachment "eye"
// one up; the sampled entity is never looked at.
class CFakeLookAtHost final : public IAnimLookAtHost
{
public:
    // The entity id is checked before the attachment name, and the point is written only when a
    // target is found.
    eTarget GetTargetInModelSpace(CEntity*, unsigned targetId, const String& attachment, Vec3& point) override
    {
        if (targetId != 7)
            return TARGET_MISSING;
        if (attachment.IsEmpty())
        {
            point = m_point;
            return TARGET_FOUND;
        }
        if (!(attachment == String("eye")))
            return ATTACHMENT_MISSING;
        point = m_point + Vec3(0, 0, 1);
        return TARGET_FOUND;
    }
    // Level with the spine, which is at (0, 0, 1), so the direction from bone to target is exactly
    // the y axis.
    Vec3 m_point{0, 5, 1};
};

// Only passed through to the fake host, never used as an entity.
int SampledTag = 0;
// It has to be non-null, because sampling without an entity skips the target lookup. The address
// is that of an int, so nothing may dereference it.
CEntity* const Sampled = reinterpret_cast<CEntity*>(&SampledTag);
} // namespace

TEST_F(AnimProcedures, LookAtSideAxisAndSignFollowAimAndUp)
{
    struct SCase
    {
        unsigned aim, up;
        int side;
        float sign;
    };
    // The expected side is the cross product of the aim and up axes, with indices taken modulo 3.
    // Aim 0 and up 2 give x cross z = -y, hence side 1 and sign -1; aim 4 counts as y, and y cross
    // z = x gives side 0 and sign 1.
    for (const SCase& c : {SCase{0, 2, 1, -1.0f}, SCase{0, 1, 2, 1.0f}, SCase{4, 2, 0, 1.0f}, SCase{2, 0, 1, 1.0f}})
    {
        CAnimTransformProcedureLookAt lookAt(7, "", Vec3(0, 0, 3), c.aim, c.up, 1.0f);
        EXPECT_EQ(lookAt.GetAimAxis(), int(c.aim % 3));
        EXPECT_EQ(lookAt.GetSideAxis(), c.side) << c.aim << " " << c.up;
        EXPECT_EQ(lookAt.GetSideSign(), c.sign) << c.aim << " " << c.up;
    }
}

TEST_F(AnimProcedures, LookAtFadesInAndAimsTheBone)
{
    CFakeLookAtHost host;
    // The global host now refers to a local of this test, so it is reset at the end, before that
    // local goes out of scope.
    GAnimLookAtHost.Install(host);
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    // The spine's x axis toward entity 7, its z axis up.
    skeleton.ProceduralTransformCreateLookAt(1, 7, "", Vec3(0, 0, 2), 0, 2, 2.0f);
    // Valid only until the look-at for the attachment replaces this procedure further down.
    auto* lookAt = dynamic_cast<CAnimTransformProcedureLookAt*>(skeleton.ProceduralTransformGet(1)->m_procedure);
    ASSERT_NE(lookAt, nullptr);
    skeleton.Sample(Sampled, false);
    ExpectNear(Rotated(skeleton.GetPose()->getBoneModelSpace(1).m_rotation, 1, 0, 0), Vec3(1, 0, 0),
               "weight 0 changes nothing");
    // The weight grows by 2 per second: five ticks of 0.05 s give 0.5, and five more give 1.
    for (int i = 0; i < 5; ++i)
        skeleton.Tick(0.05f);
    EXPECT_NEAR(lookAt->GetWeight(), 0.5f, 1e-5f);
    skeleton.Sample(Sampled, false);
    const float h = std::sqrt(0.5f);
    // At half weight the aim lies midway between its sampled direction x and the target direction
    // y, at 45 degrees.
    ExpectNear(Rotated(skeleton.GetPose()->getBoneModelSpace(1).m_rotation, 1, 0, 0), Vec3(h, h, 0), "halfway");
    for (int i = 0; i < 5; ++i)
        skeleton.Tick(0.05f);
    EXPECT_NEAR(lookAt->GetWeight(), 1.0f, 1e-5f);
    // This tick alone would add a further 1.0; the weight must stay at exactly 1.
    skeleton.Tick(0.5f);
    EXPECT_EQ(lookAt->GetWeight(), 1.0f);
    skeleton.Sample(Sampled, false);
    const hkQuaternionf& full = skeleton.GetPose()->getBoneModelSpace(1).m_rotation;
    ExpectNear(Rotated(full, 1, 0, 0), Vec3(0, 1, 0), "aim axis on the target");
    ExpectNear(Rotated(full, 0, 0, 1), Vec3(0, 0, 1), "up axis up");
    ExpectNear(skeleton.GetBoneLocalTranslation(2), Vec3(0, 0, 2), "head turns in place above the spine");

    // An attachment of the target: one up from the entity.
    skeleton.ProceduralTransformCreateLookAt(1, 7, "eye", Vec3(0, 0, 1), 0, 2, 10.0f);
    // At 10 per second one tick is ample for full weight. The attachment is at (0, 5, 2), so from
    // the spine the direction is (0, 5, 1), whose length is the square root of 26.
    skeleton.Tick(1.0f);
    skeleton.Sample(Sampled, false);
    ExpectNear(Rotated(skeleton.GetPose()->getBoneModelSpace(1).m_rotation, 1, 0, 0),
               Vec3(0, 5, 1) * (1.0f / std::sqrt(26.0f)), "aimed at the attachment");
    GAnimLookAtHost.Reset();
}

TEST_F(AnimProcedures, LookAtWithoutTargetKeepsTheBoneAndWarns)
{
    CFakeLookAtHost host;
    GAnimLookAtHost.Install(host);
    CAnimAnimatedSkeleton skeleton{String("data\\row")};
    struct SCase
    {
        unsigned target;
        const char* attachment;
        unsigned aim, up;
        const char* warning; // null: no warning
    };
    // In the third case aim 1 and up 4 name the same axis, as 4 % 3 = 1. No side axis can be
    // formed, so the bone is left alone without a warning.
    for (const SCase& c :
         {SCase{8, "", 0, 2, "CAnimTransformProcedureLookAt invalid target"},
          SCase{7, "ear", 0, 2, "CAnimTransformProcedureLookAt invalid attachment ear"}, SCase{7, "", 1, 4, nullptr}})
    {
        ClearLogged();
        skeleton.ProceduralTransformCreateLookAt(1, c.target, c.attachment, Vec3(0, 0, 1), c.aim, c.up, 1.0f);
        // Brings the weight to 1, so an unchanged bone cannot be put down to a look-at that has
        // not faded in yet.
        skeleton.Tick(1.0f);
        skeleton.Sample(Sampled, false);
        ExpectNear(Rotated(skeleton.GetPose()->getBoneModelSpace(1).m_rotation, 1, 0, 0), Vec3(1, 0, 0), c.attachment);
        if (c.warning)
            EXPECT_TRUE(Warned(c.warning)) << c.warning;
        else
            EXPECT_TRUE(Logged(LOG_WARNING).empty());
    }
    // No entity sampled: nothing is looked up.
    ClearLogged();
    // Uses the id that warned in the first case: a lookup would show in the log, so an empty log
    // proves that none took place.
    skeleton.ProceduralTransformCreateLookAt(1, 8, "", Vec3(0, 0, 1), 0, 2, 1.0f);
    skeleton.Tick(1.0f);
    skeleton.Sample(nullptr, false);
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    GAnimLookAtHost.Reset();
}
