// Bone constraints through the constraint cache with the real script host:
// translation and rotation blends of one and two sources, the Euler
// rotation's scaled angles, bad source bones and skipped elements, the
// first table of a skeleton kept, caching rounds against live skeletons,
// and "a_constraints_enabled".
#include "engine/animation/AnimBoneConstraint.h"
#include "engine/animation/AnimConstraintCache.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/platform/havok/KitPoseTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// "data\\rig": root; "a" at (0, 0, 0) and "b" at (4, 0, 0) under it,
// "target" at (0, 0, 1) and its child "tip" one further up.
class AnimConstraints : public CResourceTest
{
protected:
    static constexpr const char* Rig = "data\\rig";

    void SetUp() override
    {
        CResourceTest::SetUp();
        // The order gives the bone indices used as bare numbers in the tests: root 0, a 1, b 2,
        // target 3, tip 4. Positions are relative to the parent, so "tip" is at model (0, 0, 2).
        AddFile(std::string(Rig) + ".hkt", AnimationTest::SkeletonFile("Rig", {{"root", -1, {0, 0, 0}},
                                                                               {"a", 0, {0, 0, 0}},
                                                                               {"b", 0, {4, 0, 0}},
                                                                               {"target", 0, {0, 0, 1}},
                                                                               {"tip", 3, {0, 0, 1}}}));
        // A second skeleton, so the cache can hold two entries. Its single bone is also called
        // "root", which lets one table serve both.
        AddFile("data\\other.hkt", AnimationTest::SkeletonFile("Other", {{"root", -1, {0, 0, 0}}}));
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    // By now the skeletons, being locals of the tests, are gone, so no entry is in use and
    // ClearCache can drop them all; it keeps those in use. The switch is global and is set back in
    // case a test stopped while it was off.
    void TearDown() override
    {
        VAnimConstraintsEnabled.ForceSet(1);
        GAnimConstraintCache.ClearCache();
        CloseScriptHostWithRootTable(m_previousAllocator);
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // The script value of the expression.
    CScriptObject Script(const std::string& expression)
    {
        // The slot "Value" is replaced by each call, and the object is fetched from the root table
        // right after. A script error is recorded as a failure but does not end the test.
        EXPECT_TRUE(GSquirrel.RunCode(("Value <- " + expression + ";").c_str())) << expression;
        return GSquirrel.m_rootTable.GetSubElement("Value");
    }

    // Gives the path under which the cache files a skeleton's entry, taken from the loaded
    // resource, not from the name passed in. The path is copied out before the reference from
    // GetRes is given back. An unknown resource gives an empty string.
    static String Path(const char* name)
    {
        CHavokRes* resource = GHavokRes.GetRes(String(name), 0);
        const String path = resource ? resource->GetPath().AsString() : String();
        if (resource)
            resource->RemoveRef(0);
        return path;
    }

    // Counts the nodes along m_next; a null list counts as 0.
    static int ListLength(const CAnimAnimatedSkeleton& skeleton)
    {
        int n = 0;
        for (const SAnimConstraintNode* node = skeleton.GetConstraintList(); node; node = node->m_next)
            ++n;
        return n;
    }

    // The text has to equal a whole logged line; a part of one does not match.
    bool Warned(const std::string& text) const
    {
        const std::vector<std::string> lines = Logged(LOG_WARNING);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // Replaces the bone's rotation relative to its parent and keeps the rest of its local
    // transform. The constraints read the pose later, so call this before ApplyConstraints.
    static void Turn(CAnimAnimatedSkeleton& skeleton, int bone, const Quaternion& rotation)
    {
        hkQsTransformf local = skeleton.GetPose()->getBoneLocalSpace(bone);
        QuaternionToHavokQuaternion(rotation, local.m_rotation);
        skeleton.GetPose()->setBoneLocalSpace(bone, local);
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};

void ExpectPoint(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, const char* what)
{
    // A quaternion and its negative are the same rotation, hence the absolute value. The product
    // is the cosine of half the angle between the two, so a tolerance of 1e-4 still accepts a
    // difference of about 1.6 degrees.
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, 1e-4f) << what;
}

// Angles about x, y and z composed as the Euler constraint does.
Quaternion Euler(double ax, double ay, double az)
{
    // Half angles in radians, combined so that x is applied first, then y, then z. Euler(0.5, 0,
    // 0), for example, is about (0.969, 0.247, 0, 0) with w first. Changing the order changes the
    // result as soon as two angles are nonzero.
    const double cx = std::cos(ax / 2), sx = std::sin(ax / 2), cy = std::cos(ay / 2), sy = std::sin(ay / 2);
    const double cz = std::cos(az / 2), sz = std::sin(az / 2);
    return Quaternion(float(cx * cy * cz + sx * sy * sz), float(sx * cy * cz - cx * sy * sz),
                      float(cx * sy * cz + sx * cy * sz), float(cx * cy * sz - sx * sy * cz));
}
} // namespace

TEST_F(AnimConstraints, TranslationAndRotationBlendTheirSources)
{
    const float h = std::sqrt(0.5f);
    const Quaternion quarter(h, 0, 0, h); // a quarter turn about z
    struct SCase
    {
        int type;
        const char* sources;
        Vec3 translation; // of the target
        Quaternion rotation;
    };
    // Translation: weights 1 and 3 put the target 75% of the way from a to
    // b; one source of weight 0.25 moves it a quarter of the way; weights 0
    // and 0 leave it on the first source; an unknown first source nothing.
    // Rotation: b turned a quarter about z; weight 2 copies it fully.
    for (const SCase& c : {
             // Here 3 / (1 + 3) = 0.75 of the 4 units between a and b gives x 3. With the single
             // source of weight 0.25, the blend starts at the target's own (0, 0, 1) and ends at
             // (1, 0, 0.75). A source without a Weight counts as 0. In the last case equal weights
             // halve b's quarter turn to 45 degrees, whose half angle is 0.3926991.
             SCase{0,
                   "SourceBone1 = { Name = \"a\", Weight = 1 }, SourceBone2 = { Name = \"b\", Weight = 3 }",
                   {3, 0, 0},
                   Quaternion::Identity()},
             SCase{0, "SourceBone1 = { Name = \"b\", Weight = 0.25 }", {1, 0, 0.75f}, Quaternion::Identity()},
             SCase{0,
                   "SourceBone1 = { Name = \"b\" }, SourceBone2 = { Name = \"a\" }",
                   {4, 0, 0},
                   Quaternion::Identity()},
             SCase{0, "SourceBone1 = { Name = \"nosuch\", Weight = 1 }", {0, 0, 1}, Quaternion::Identity()},
             SCase{1, "SourceBone1 = { Name = \"b\", Weight = 2.0 }", {0, 0, 1}, quarter},
             SCase{1,
                   "SourceBone1 = { Name = \"b\", Weight = 1 }, SourceBone2 = { Name = \"a\", Weight = 1 }",
                   {0, 0, 1},
                   Quaternion(std::cos(0.3926991f), 0, 0, std::sin(0.3926991f))},
         })
    {
        // The first table given for a skeleton is kept, so without this each case after the first
        // would run with the old constraints. The previous skeleton has already gone out of scope,
        // which leaves its entry free to be dropped.
        GAnimConstraintCache.ClearCache();
        GAnimConstraintCache.CreateSkeletonConstraints(
            Rig, Script("[ { Target = \"target\", Type = " + std::to_string(c.type) + ", " + c.sources + " } ]"));
        // The skeleton takes up its constraints when it is constructed, so the table has to be in
        // the cache before this line.
        CAnimAnimatedSkeleton skeleton{String(Rig)};
        // This holds for the unknown source bone too: the constraint stays in the list and has no
        // effect when applied.
        ASSERT_EQ(ListLength(skeleton), 1) << c.sources;
        Turn(skeleton, 2, quarter);
        skeleton.ApplyConstraints();
        // Despite the name, the value compared is in the skeleton's space, not relative to the
        // parent: "tip" is expected at z 2 below, although its offset from "target" is 1.
        ExpectPoint(skeleton.GetBoneLocalTranslation(3), c.translation, c.sources);
        ExpectSameRotation(skeleton.GetBoneLocalRotation(3), c.rotation, c.sources);
        // The target's child stays where it was in model space.
        ExpectPoint(skeleton.GetBoneLocalTranslation(4), Vec3(0, 0, 2), c.sources);
    }
    EXPECT_TRUE(Warned("Invalid bone defined: nosuch."));
}

// Each component of the result takes one of the source's angles times a factor, and a component
// that isn't given comes out as 0.
TEST_F(AnimConstraints, EulerRotationKeepsTheScaledAngles)
{
    struct SCase
    {
        const char* source;
        Quaternion expected; // from the source's angles (0.5, 0.3, 0.2)
    };
    // Factors are held between 0 and 1: X = 2 leaves 0.5 as it is, Y = 0.5 turns 0.3 into 0.15,
    // and Z = -1 gives 0. SourceX picks the angle by index, so 2 feeds the z angle 0.2 into x.
    // With SourceZ = 9, z still gets 0.2.
    for (const SCase& c : {
             SCase{"X = 1, Y = 0, Z = 0", Euler(0.5, 0, 0)},
             SCase{"X = 1, Y = 1, Z = 1", Euler(0.5, 0.3, 0.2)},
             SCase{"X = 2, Y = 0.5, Z = -1", Euler(0.5, 0.15, 0)},
             SCase{"X = 1, SourceX = 2, Z = 1, SourceZ = 9", Euler(0.2, 0, 0.2)},
         })
    {
        GAnimConstraintCache.ClearCache();
        GAnimConstraintCache.CreateSkeletonConstraints(
            Rig, Script(std::string("[ { Target = \"target\", Type = 2, SourceBone1 = { Name = \"b\", ") + c.source +
                        " } } ]"));
        CAnimAnimatedSkeleton skeleton{String(Rig)};
        Turn(skeleton, 2, Euler(0.5, 0.3, 0.2));
        skeleton.ApplyConstraints();
        // Read straight from the pose, because the angles are relative to the parent bone.
        const Quaternion local = HavokQuaternionToQuaternion(skeleton.GetPose()->getBoneLocalSpace(3).m_rotation);
        ExpectSameRotation(local, c.expected, c.source);
        ExpectPoint(skeleton.GetBoneLocalTranslation(3), Vec3(0, 0, 1), "translation untouched");
    }
}

TEST_F(AnimConstraints, ListsSkipBadElementsAndKeepTheFirstTable)
{
    // Of the six elements, the first and the last survive. The others lack a Type, lack a Target,
    // name a bone the skeleton doesn't have, or use a type number that isn't known. The last one
    // has no source bone and is kept all the same.
    GAnimConstraintCache.CreateSkeletonConstraints(
        Rig, Script("[ { Target = \"target\", Type = 0, SourceBone1 = { Name = \"a\", Weight = 1 } },"
                    "  { Target = \"target\" }, { Type = 1 }, { Target = \"nosuch\", Type = 1 },"
                    "  { Target = \"tip\", Type = 7 }, { Target = \"tip\", Type = 1 } ]"));
    GAnimConstraintCache.CreateSkeletonConstraints(Rig, Script("[ { Target = \"target\", Type = 1 } ]"));
    GAnimConstraintCache.CreateSkeletonConstraints("data\\nothing", Script("[ { Target = \"root\", Type = 1 } ]"));
    // Entries are counted per skeleton, not per table or constraint: the second table for the rig
    // adds nothing, and a name without a skeleton file gets no entry.
    EXPECT_EQ(GAnimConstraintCache.GetEntryCount(), 1u);
    CAnimAnimatedSkeleton skeleton{String(Rig)};
    ASSERT_EQ(ListLength(skeleton), 2);
    // The list keeps the order of the table: "target" comes before "tip".
    EXPECT_EQ(skeleton.GetConstraintList()->m_targetBone, 3);
    EXPECT_EQ(skeleton.GetConstraintList()->m_next->m_targetBone, 4);
    // Both tables aim at "target", so the bone index can't tell which one won. The type can: 0 is
    // a translation in the first table, 1 a rotation in the second.
    EXPECT_NE(dynamic_cast<CAnimConstraintTranslation*>(skeleton.GetConstraintList()->m_constraint), nullptr);
}

// An entry lives as long as it is either kept by the cache or counted by a skeleton. The test
// removes these two holds in different orders, with the inner blocks fixing when each skeleton
// goes.
TEST_F(AnimConstraints, CachingRoundsDropWhatNothingUses)
{
    const CScriptObject table = Script("[ { Target = \"root\", Type = 1 } ]");
    GAnimConstraintCache.CreateSkeletonConstraints(Rig, table);
    GAnimConstraintCache.CreateSkeletonConstraints("data\\other", table);
    const String rig = Path(Rig);
    const String other = Path("data\\other");
    {
        CAnimAnimatedSkeleton skeleton{String(Rig)};
        // The count covers skeletons alone; the cache's own hold on a created entry does not add
        // to it.
        EXPECT_EQ(GAnimConstraintCache.GetEntry(rig)->m_refCount, 1);
        // A round that creates neither: the unused one goes, the used one
        // stays until its skeleton goes.
        GAnimConstraintCache.BeginCacheing();
        GAnimConstraintCache.EndCacheing();
        EXPECT_EQ(GAnimConstraintCache.GetEntry(other), nullptr);
        ASSERT_NE(GAnimConstraintCache.GetEntry(rig), nullptr);
        EXPECT_EQ(ListLength(skeleton), 1);
    }
    // The round above had already ended the cache's hold, so the skeleton's destructor was what
    // removed the entry.
    EXPECT_EQ(GAnimConstraintCache.GetEntry(rig), nullptr);

    // Kept entries outlive their skeletons until a round or a clear.
    GAnimConstraintCache.CreateSkeletonConstraints(Rig, table);
    {
        CAnimAnimatedSkeleton skeleton{String(Rig)};
    }
    ASSERT_NE(GAnimConstraintCache.GetEntry(rig), nullptr);
    EXPECT_EQ(GAnimConstraintCache.GetEntry(rig)->m_refCount, 0);
    GAnimConstraintCache.BeginCacheing();
    // Creating the constraints again during the round renews the hold, so the entry survives
    // EndCacheing even with a count of 0.
    GAnimConstraintCache.CreateSkeletonConstraints(Rig, table);
    GAnimConstraintCache.EndCacheing();
    EXPECT_NE(GAnimConstraintCache.GetEntry(rig), nullptr);
    GAnimConstraintCache.ClearCache();
    EXPECT_EQ(GAnimConstraintCache.GetEntry(rig), nullptr);

    // A skeleton that acquires its constraints later: not kept, so it goes
    // with the skeleton; an empty list is counted all the same.
    {
        CAnimAnimatedSkeleton skeleton{String(Rig)};
        // The cache was cleared before this skeleton was built, so it starts without a list.
        EXPECT_EQ(skeleton.GetConstraintList(), nullptr);
        GAnimConstraintCache.AcquireSkeletonConstraints(&skeleton, Script("[]"));
        ASSERT_NE(GAnimConstraintCache.GetEntry(rig), nullptr);
        EXPECT_EQ(GAnimConstraintCache.GetEntry(rig)->m_refCount, 1);
        GAnimConstraintCache.ClearCache();
        // ClearCache leaves an entry that a skeleton still counts; the entry disappears when the
        // block ends.
        EXPECT_NE(GAnimConstraintCache.GetEntry(rig), nullptr) << "in use";
    }
    EXPECT_EQ(GAnimConstraintCache.GetEntry(rig), nullptr);
}

// The switch is read when constraints are applied, not when the skeleton is built: the same
// skeleton ignores its list while off and follows it once on. Weight 1 then carries the target all
// the way to b.
TEST_F(AnimConstraints, NothingAppliesWhileSwitchedOff)
{
    GAnimConstraintCache.CreateSkeletonConstraints(
        Rig, Script("[ { Target = \"target\", Type = 0, SourceBone1 = { Name = \"b\", Weight = 1 } } ]"));
    CAnimAnimatedSkeleton skeleton{String(Rig)};
    VAnimConstraintsEnabled.ForceSet(0);
    skeleton.ApplyConstraints();
    ExpectPoint(skeleton.GetBoneLocalTranslation(3), Vec3(0, 0, 1), "off");
    VAnimConstraintsEnabled.ForceSet(1);
    skeleton.ApplyConstraints();
    ExpectPoint(skeleton.GetBoneLocalTranslation(3), Vec3(4, 0, 0), "on");
}
