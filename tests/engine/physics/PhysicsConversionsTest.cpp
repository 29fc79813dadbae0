// Conversions between the engine's and the kit's maths types: plain copies
// that round-trip, the conjugated quaternion, and the matrix layouts that
// make an engine matrix and a kit transform move points alike; skeletons
// compare by their structure and poses give model-space matrices.
#include "engine/physics/PhysicsConversions.h"

#include "platform/havok/KitAnimation.h"

#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Converts known values from the engine's maths types to the kit's and back, and checks element
// places as well as results. Values that are only copied or negated are compared exactly, in
// places bit by bit so that even the sign of a zero counts; values that pass through arithmetic
// get a small tolerance. The skeleton cases build a small arm with MakeArm, change a fresh copy
// for each comparison, and read model-space matrices from a pose of it. Kit objects made with new
// are released by the case that made them.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

TEST(PhysicsConversions, QuaternionsAreConjugatedBothWays)
{
    struct SCase
    {
        // The engine's constructor takes w first, while the kit stores it last.
        Quaternion engine;
        float kit[4]; // x, y, z, w
    };
    // The conversion negates x, y and z and keeps w: (w 0.6, z 0.8) becomes z -0.8, w 0.6. A zero
    // component turns into -0.0, which is why the expected zeros carry a sign.
    const SCase cases[] = {
        {Quaternion(1, 0, 0, 0), {-0.0f, -0.0f, -0.0f, 1}},
        {Quaternion(0.6f, 0, 0, 0.8f), {-0.0f, -0.0f, -0.8f, 0.6f}},
        {Quaternion(0.5f, 0.5f, -0.5f, 0.5f), {-0.5f, 0.5f, -0.5f, 0.5f}},
        {Quaternion(-0.1f, 0.7f, 0.1f, -0.7f), {-0.7f, -0.1f, 0.7f, -0.1f}},
    };
    for (const SCase& c : cases)
    {
        hkQuaternionf kit;
        QuaternionToHavokQuaternion(c.engine, kit);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(SameBits(kit.m_vec(i), c.kit[i])) << "component " << i << ": " << kit.m_vec(i);
        const Quaternion back = HavokQuaternionToQuaternion(kit);
        // Negating twice gives the starting value, so no tolerance is needed here.
        EXPECT_EQ(back.w, c.engine.w);
        EXPECT_EQ(back.x, c.engine.x);
        EXPECT_EQ(back.y, c.engine.y);
        EXPECT_EQ(back.z, c.engine.z);
    }
}

TEST(PhysicsConversions, EngineAndKitRotateAPointAlike)
{
    // The engine's rotation (row vectors) through its matrix, and the kit's
    // through the converted quaternion and through the converted matrix.
    const Quaternion rotations[] = {Quaternion(1, 0, 0, 0), Quaternion(0.6f, 0, 0, 0.8f),
                                    Quaternion(0.5f, 0.5f, -0.5f, 0.5f), Quaternion(0.9f, 0.1f, 0.3f, -0.3f)};
    const Vec3 point(1.5f, -2.0f, 0.25f);
    for (Quaternion q : rotations)
    {
        // The rotations already have unit length up to rounding, for the last 0.81 + 0.01 + 0.09 +
        // 0.09 = 1; this removes the rest so that the ways of rotating agree within 1e-5.
        q = q.Normalized();
        Matrix m = q.ToMatrix();
        // With row vectors the translation sits in elements 12 to 14.
        m.m[12] = 3;
        m.m[13] = 4;
        m.m[14] = 5;
        const Vec3 expected = m.TransformPoint(point);

        hkQuaternionf kitRotation;
        QuaternionToHavokQuaternion(q, kitRotation);
        hkVector4f kitPoint;
        Vec3ToHavokVector(point, kitPoint);
        hkVector4f rotated;
        rotated.setRotatedDir(kitRotation, kitPoint);
        // A quaternion carries no translation, so the matrix's is added by hand before comparing.
        const Vec3 byQuaternion = HavokVectorToVec3(rotated) + Vec3(3, 4, 5);

        hkTransformf transform;
        MatrixToHavokTransform(m, transform);
        hkVector4f moved;
        moved.setTransformedPos(transform, kitPoint);
        const Vec3 byTransform = HavokVectorToVec3(moved);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(byQuaternion[i], expected[i], 1e-5f);
            EXPECT_NEAR(byTransform[i], expected[i], 1e-5f);
        }

        Matrix back;
        HavokTransformToMatrix(&back, transform);
        // All 16 elements must match, so the way back also has to fill the fourth element of each
        // row, which holds neither rotation nor translation.
        EXPECT_EQ(std::memcmp(back.m, m.m, sizeof(m.m)), 0);
    }
}

TEST(PhysicsConversions, PlainValuesRoundTrip)
{
    const Vec4 v4(1, -2, 3.5f, -4);
    hkVector4f kit;
    Vec4ToHavokVector(v4, kit);
    const Vec4 backV4 = HavokVectorToVec4(kit);
    EXPECT_EQ(std::memcmp(&backV4, &v4, sizeof(v4)), 0);
    Vec3ToHavokVector(Vec3(7, 8, 9), kit);
    // The vector still held -4 in w from the Vec4 above, so this shows that w is written as 0 and
    // not left alone.
    EXPECT_EQ(kit(3), 0.0f);
    const Vec3 v3 = HavokVectorToVec3(kit);
    EXPECT_EQ(v3.x + v3.y + v3.z, 24.0f);

    hkVector4f lanes;
    SIMDVec4ToHavokVector(HavokVectorToSIMDVec4(hkVector4f(1, 2, 3, 4)), lanes);
    EXPECT_TRUE(lanes.equals4(hkVector4f(1, 2, 3, 4), 0.0f));

    hkAabb aabb;
    BoxToHavokAabb(Box(Vec3(-1, -2, -3), Vec3(4, 5, 6)), aabb);
    // The kit's corners have four lanes; the one the engine's box has no value for is expected to
    // be 0.
    EXPECT_TRUE(aabb.m_min.equals4(hkVector4f(-1, -2, -3, 0), 0.0f));
    EXPECT_TRUE(aabb.m_max.equals4(hkVector4f(4, 5, 6, 0), 0.0f));
    const Box box = HavokAabbToBox(aabb);
    EXPECT_EQ(box.min.z, -3.0f);
    EXPECT_EQ(box.max.x, 4.0f);

    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i) * 0.5f - 3.0f;
    hkMatrix4f kitMatrix;
    MatrixToHavokMatrix(m, kitMatrix);
    EXPECT_EQ(kitMatrix(1, 0), m.m[1]); // memory order = the kit's column-major order
    // The kit's arguments are row and column: row 0 of column 3 is element 3 * 4 + 0 = 12, which
    // is 3.0 here.
    EXPECT_EQ(kitMatrix(0, 3), m.m[12]);
    Matrix backM;
    HavokMatrixToMatrix(&backM, kitMatrix);
    EXPECT_EQ(std::memcmp(backM.m, m.m, sizeof(m.m)), 0);
    SIMDMatrix simd;
    // The same values again by way of the SIMD matrix, whose layout must keep the order too.
    HavokMatrixToSIMDMatrix(&simd, kitMatrix);
    hkMatrix4f fromSimd;
    SIMDMatrixToHavokMatrix(&simd, fromSimd);
    Matrix viaSimd;
    HavokMatrixToMatrix(&viaSimd, fromSimd);
    EXPECT_EQ(std::memcmp(viaSimd.m, m.m, sizeof(m.m)), 0);

    Matrix3x3 m3;
    for (int i = 0; i < 9; ++i)
        m3.m[i] = static_cast<float>(i + 1);
    hkRotationf rotation;
    Matrix3ToHavokRotation(m3, rotation);
    // The nine engine values are packed in threes, so column 1 starts at element 3, which holds 4.
    EXPECT_EQ(rotation.getColumn(1)(0), 4.0f);
    // The kit pads each column to four lanes, and the extra lane must be cleared.
    EXPECT_EQ(rotation.getColumn(2)(3), 0.0f);
    Matrix3x3 backM3;
    HavokRotationToMatrix3(rotation, backM3);
    EXPECT_EQ(std::memcmp(backM3.m, m3.m, sizeof(m3.m)), 0);
}

TEST(PhysicsConversions, ScaledMatricesKeepTheirScaleThroughTheKit)
{
    Matrix m = Quaternion(0.6f, 0, 0, 0.8f).ToMatrix();
    // Only the three axis rows are doubled; element 15 stays 1, and the translation is set
    // afterwards so that it is not scaled.
    for (int i = 0; i < 12; ++i)
        m.m[i] *= 2.0f;
    m.m[12] = -1;
    m.m[13] = 0.5f;
    m.m[14] = 9;
    // This transform keeps translation, rotation and scale apart, so the factor 2 has to be taken
    // out of the rows on the way in and multiplied back on the way out.
    hkQsTransformf qs;
    MatrixToHavokTransform(m, qs);
    EXPECT_TRUE(qs.getScale().equals3(hkVector4f(2, 2, 2), 1e-5f));
    EXPECT_TRUE(qs.getTranslation().equals3(hkVector4f(-1, 0.5f, 9), 0.0f));
    Matrix back;
    HavokTransformToMatrix(&back, qs);
    // Splitting off the scale and rebuilding the rows involves rounding, so unlike the plain
    // copies this is not compared bit by bit.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.m[i], m.m[i], 1e-5f) << i;
}

TEST(PhysicsConversions, FiniteTestLooksAtXYZOnly)
{
    struct SCase
    {
        hkVector4f v;
        bool finite;
    };
    // A NaN or infinity in w must not matter. The last case has large but finite values: 1e38 fits
    // in a float while its square does not, so a test by squared length would wrongly refuse it.
    const SCase cases[] = {{hkVector4f(1, 2, 3, NAN), true},
                           {hkVector4f(1, INFINITY, 3, 0), false},
                           {hkVector4f(NAN, 0, 0, 0), false},
                           {hkVector4f(0, 0, -INFINITY, 0), false},
                           {hkVector4f(-1e38f, 1e38f, 0, INFINITY), true}};
    for (const SCase& c : cases)
        EXPECT_EQ(IsHavokVectorFiniteXYZ(c.v), c.finite) << c.v(0) << " " << c.v(1) << " " << c.v(2);
}
} // namespace

namespace
{
// root -> arm -> hand, each one unit further along x, with one float slot.
hkaSkeleton* MakeArm()
{
    // The caller owns the returned reference and must call removeReference on it.
    hkaSkeleton* skeleton = new hkaSkeleton;
    skeleton->m_name = "Arm";
    const char* names[] = {"root", "arm", "hand"};
    for (int bone = 0; bone < 3; ++bone)
    {
        hkaBone& added = skeleton->m_bones.expandOne();
        added.m_name = names[bone];
        // The parents are -1, 0 and 1; -1 marks the root as having none.
        skeleton->m_parentIndices.pushBack(static_cast<hkInt16>(bone - 1));
        // Each pose is relative to the parent, so the bones end up at x = 1, 2 and 3 in model
        // space.
        skeleton->m_referencePose.pushBack(hkQsTransformf(hkVector4f(1, 0, 0), hkQuaternionf::getIdentity()));
    }
    skeleton->m_floatSlots.pushBack("blink");
    skeleton->m_referenceFloats.pushBack(0.0f);
    return skeleton;
}

using PhysicsSkeletons = CKitTest;

TEST_F(PhysicsSkeletons, SkeletonsCompareByCountsNamesAndParents)
{
    struct SCase
    {
        const char* change;
        void (*apply)(hkaSkeleton&);
        bool same;
    };
    // Names of bones are compared with their case, so "Arm" differs from "arm", while the
    // skeleton's own name and its reference pose play no part.
    const SCase cases[] = {
        {"nothing", [](hkaSkeleton&) {}, true},
        {"the skeleton's name", [](hkaSkeleton& s) { s.m_name = "Other"; }, true},
        {"a reference pose", [](hkaSkeleton& s) { s.m_referencePose[2].m_translation.set(5, 5, 5); }, true},
        {"a bone name", [](hkaSkeleton& s) { s.m_bones[1].m_name = "Arm"; }, false},
        {"a parent", [](hkaSkeleton& s) { s.m_parentIndices[2] = 0; }, false},
        {"a float slot more", [](hkaSkeleton& s) { s.m_floatSlots.pushBack("smile"); }, false},
        {"a local frame more", [](hkaSkeleton& s) { s.m_localFrames.expandOne(); }, false},
        {"a bone more",
         [](hkaSkeleton& s)
         {
             s.m_bones.expandOne().m_name = "finger";
             // Bones and parent indices run in parallel, so the new bone gets its parent, the
             // hand, as well.
             s.m_parentIndices.pushBack(2);
         },
         false},
    };
    hkaSkeleton* base = MakeArm();
    for (const SCase& c : cases)
    {
        // A fresh copy for each case, so that one change does not carry over into the next.
        hkaSkeleton* changed = MakeArm();
        c.apply(*changed);
        EXPECT_EQ(HavokCompareSkeleton(base, changed), c.same) << c.change;
        // Also compared the other way round, as an extra bone or slot could be overlooked when
        // only the shorter skeleton's entries are walked.
        EXPECT_EQ(HavokCompareSkeleton(changed, base), c.same) << c.change;
        changed->removeReference();
    }
    base->removeReference();
}

TEST_F(PhysicsSkeletons, PosesGiveTheirFirstBonesModelMatrices)
{
    hkaSkeleton* skeleton = MakeArm();
    {
        // The pose refers to the skeleton, so the inner block ends its life before the skeleton is
        // released.
        hkaPose pose(skeleton);
        Matrix untouched = Matrix::Identity();
        // A value that no bone here would give, to tell matrices that were written from those that
        // were not.
        untouched.m[0] = 42.0f;
        Matrix out[3] = {untouched, untouched, untouched};
        // Two matrices are asked for although the skeleton has three bones, so the third must stay
        // as it was.
        HavokPoseToMatricesModelSpace(out, 2, &pose);
        EXPECT_EQ(out[0].GetTranslation().x, 1.0f);
        // The root's 1 plus the arm's own 1: the parent's transform is included.
        EXPECT_EQ(out[1].GetTranslation().x, 2.0f);
        EXPECT_EQ(out[1].m[0], 1.0f);
        EXPECT_EQ(out[1].m[15], 1.0f);
        EXPECT_EQ(out[2].m[0], 42.0f);

        // The drawing calls have no result to compare; the case just runs them with a valid pose.
        HavokDrawPoseModelSpace(&pose, Matrix::Identity(), 0xffffffffu);
        HavokDrawPoseModelSpace2(*skeleton, pose.getSyncedPoseModelSpace().begin(), hkQsTransformf::getIdentity(), 0,
                                 1.0f, true);
    }
    skeleton->removeReference();
}
} // namespace
