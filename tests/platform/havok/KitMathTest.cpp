// The kit's maths: quaternions and rotation matrices describe the same
// rotations, transforms compose and invert, 4x4 layouts round-trip, and the
// degenerate inputs give their documented results.
#include "platform/havok/KitMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// These tests check the maths types mostly through identities: two routes to the same result must
// agree, and an operation followed by its inverse must give back the input. One table of axis and
// angle pairs feeds the quaternion, rigid transform and scaled transform tests, so a new row there
// reaches all three. Exact comparisons, with tolerance 0, mark results that must be copied or set
// rather than computed approximately. Quaternions are compared up to sign, since q and -q are the
// same rotation.
struct SRotationCase
{
    hkVector4f axis;
    hkReal angle;
};

// The result of normalize3 is not checked, so the axis passed in must not be zero.
hkVector4f UnitAxis(hkReal x, hkReal y, hkReal z)
{
    hkVector4f axis(x, y, z);
    axis.normalize3();
    return axis;
}

// The angles include no turn, a half turn, where the quaternion's real part is nearly 0, a
// negative angle, and 5.5, past a half turn, where the real part cos(2.75) is about -0.92.
const SRotationCase RotationCases[] = {{UnitAxis(0, 0, 1), 0.0f},          {UnitAxis(0, 0, 1), 1.5707964f},
                                       {UnitAxis(1, 0, 0), 3.1415926f},    {UnitAxis(0, 1, 0), -2.0f},
                                       {UnitAxis(1, 2, 3), 0.7f},          {UnitAxis(-1, 0.5f, 0.25f), 3.0f},
                                       {UnitAxis(0.3f, -0.9f, 0.1f), 5.5f}};

TEST(KitMath, QuaternionsAndMatricesRotateAlike)
{
    // The components differ in size and sign, so swapped axes or a lost minus would show in the
    // result.
    const hkVector4f probe(0.3f, -1.2f, 2.5f);
    for (const SRotationCase& c : RotationCases)
    {
        hkQuaternionf q;
        q.setAxisAngle(c.axis, c.angle);
        hkRotationf r;
        r.set(q);
        EXPECT_TRUE(r.isOrthonormal()) << c.angle;

        hkVector4f byQuaternion, byMatrix;
        byQuaternion.setRotatedDir(q, probe);
        byMatrix.setRotatedDir(r, probe);
        EXPECT_TRUE(byQuaternion.equals3(byMatrix, 1e-5f)) << c.angle;

        hkVector4f back;
        back.setRotatedInverseDir(q, byQuaternion);
        EXPECT_TRUE(back.equals3(probe, 1e-5f)) << c.angle;

        hkQuaternionf fromMatrix;
        fromMatrix.set(r);
        hkVector4f negated;
        // The matrix does not tell which sign the quaternion had. For the angle 5.5 the real part
        // of q is negative, and the conversion may well return the positive twin.
        negated.setNeg(q.m_vec);
        EXPECT_TRUE(fromMatrix.m_vec.equals4(q.m_vec, 1e-5f) || fromMatrix.m_vec.equals4(negated, 1e-5f)) << c.angle;

        // Composition: q * q rotates twice.
        hkQuaternionf twice;
        twice.setMul(q, q);
        hkVector4f stepped, direct;
        stepped.setRotatedDir(q, byQuaternion);
        direct.setRotatedDir(twice, probe);
        EXPECT_TRUE(stepped.equals3(direct, 1e-4f)) << c.angle;
    }
}

TEST(KitMath, TransformsComposeInvertAndRoundTripTheirLayout)
{
    const hkVector4f point(1.0f, 2.0f, -3.0f);
    for (const SRotationCase& c : RotationCases)
    {
        hkQuaternionf q;
        q.setAxisAngle(c.axis, c.angle);
        const hkTransformf t(q, hkVector4f(4.0f, -5.0f, 6.0f));
        hkTransformf inverse, product;
        inverse.setInverse(t);
        // The order counts in these products: the right operand is applied first, so this undoes t
        // and then applies it again.
        product.setMul(t, inverse);
        EXPECT_TRUE(product.isApproximatelyEqual(hkTransformf::getIdentity(), 1e-5f)) << c.angle;
        // The mixed products against a second transform: inverse(t) * u and
        // u * inverse(t), each undone by t on its side.
        const hkTransformf u(hkQuaternionf(0.0f, 0.6f, 0.0f, 0.8f), hkVector4f(-1.0f, 0.5f, 2.0f));
        hkTransformf left, right, undone;
        left.setMulInverseMul(t, u);
        undone.setMul(t, left);
        EXPECT_TRUE(undone.isApproximatelyEqual(u, 1e-5f)) << c.angle;
        right.setMulMulInverse(u, t);
        undone.setMul(right, t);
        EXPECT_TRUE(undone.isApproximatelyEqual(u, 1e-5f)) << c.angle;

        hkVector4f moved, back;
        moved.setTransformedPos(t, point);
        back.setTransformedInversePos(t, moved);
        EXPECT_TRUE(back.equals3(point, 1e-4f)) << c.angle;

        // The same point through the 4x4 layout.
        hkReal values[16];
        t.get4x4ColumnMajor(values);
        // In a column-major layout elements 3, 7, 11 and 15 form the bottom row, which is 0, 0, 0,
        // 1 for a rigid transform. The translation sits in 12 to 14.
        EXPECT_EQ(values[3], 0.0f);
        EXPECT_EQ(values[7], 0.0f);
        EXPECT_EQ(values[11], 0.0f);
        EXPECT_EQ(values[15], 1.0f);
        hkMatrix4f matrix;
        matrix.set4x4ColumnMajor(values);
        hkVector4f viaMatrix;
        matrix.transformPosition(point, viaMatrix);
        EXPECT_TRUE(viaMatrix.equals3(moved, 1e-5f)) << c.angle;
        hkTransformf reread;
        reread.set4x4ColumnMajor(values);
        // Tolerance 0 asks for an exact round trip: the layout only moves the numbers, and reading
        // it back must not renormalize them.
        EXPECT_TRUE(reread.isApproximatelyEqual(t, 0.0f)) << c.angle;
    }
}

TEST(KitMath, ScaledTransformsSplitAndRebuildTheirMatrices)
{
    // The set covers no scale, uniform, uneven and mirroring scale. With 7 rotations that makes 28
    // matrices to split.
    const hkVector4f scales[] = {hkVector4f(1, 1, 1), hkVector4f(2, 2, 2), hkVector4f(0.5f, 3, 1.5f),
                                 hkVector4f(-2, -2, -2)};
    const hkVector4f point(0.25f, -1.0f, 2.0f);
    for (const hkVector4f& scale : scales)
        for (const SRotationCase& c : RotationCases)
        {
            hkQuaternionf q;
            q.setAxisAngle(c.axis, c.angle);
            const hkQsTransformf qs(hkVector4f(-1, 7, 2), q, scale);
            hkReal values[16];
            qs.get4x4ColumnMajor(values);
            hkQsTransformf split;
            split.set4x4ColumnMajor(values);
            // The rebuilt matrix is compared rather than the parts, because the split is not
            // unique: a scale of -2 on all axes equals (2, 2, -2) after a half turn about z.
            hkReal rebuilt[16];
            split.get4x4ColumnMajor(rebuilt);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(rebuilt[i], values[i], 1e-4f) << "element " << i << ", angle " << c.angle;

            // Composition agrees with applying both, where the scale is uniform
            // (otherwise the product is no scale-rotation-translation).
            if (scale(0) != scale(1) || scale(1) != scale(2))
                continue;
            hkQsTransformf twice;
            twice.setMul(qs, qs);
            hkVector4f stepped, direct;
            stepped.setTransformedPos(qs, point);
            // The vector is both input and output here, so setTransformedPos must read its input
            // before overwriting it.
            stepped.setTransformedPos(qs, stepped);
            direct.setTransformedPos(twice, point);
            EXPECT_TRUE(stepped.equals3(direct, 1e-3f)) << c.angle;
        }

    const hkReal flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}; // a column of length 0
    hkQsTransformf degenerate;
    degenerate.set4x4ColumnMajor(flat);
    // A column of length 0 gives no direction to take a rotation from, so the result is the
    // identity exactly, while the translation is still read.
    EXPECT_TRUE(degenerate.getRotation().m_vec.equals4(hkQuaternionf::getIdentity().m_vec, 0.0f));
    EXPECT_TRUE(degenerate.getTranslation().equals3(hkVector4f(5, 6, 7), 0.0f));
}

TEST(KitMath, DegenerateInputsGiveTheirDocumentedResults)
{
    hkVector4f zero;
    EXPECT_EQ(zero.normalize3(), HK_FAILURE);
    EXPECT_TRUE(zero.equals4(hkVector4f::getZero(), 0.0f));
    hkQuaternionf nothing(0, 0, 0, 0);
    // Normalizing fails for length 0, yet the quaternion is left with a real part of 1 instead of
    // staying all zero as the vector above does.
    EXPECT_EQ(nothing.normalize(), HK_FAILURE);
    EXPECT_EQ(nothing.getReal(), 1.0f);

    hkMatrix3f singular;
    // The second column is twice the first, so the determinant is 0. Inversion works in place, and
    // a copy is kept to show that failure leaves the matrix as it was.
    singular.setCols(hkVector4f(1, 2, 3), hkVector4f(2, 4, 6), hkVector4f(0, 0, 1));
    const hkMatrix3f kept = singular;
    EXPECT_EQ(singular.invert(), HK_FAILURE);
    EXPECT_TRUE(singular.isApproximatelyEqual(kept, 0.0f));
    hkMatrix3f regular;
    // The determinant is 2 * 12 + 0 * -4 + 1 * 1 = 25, well away from singular.
    regular.setCols(hkVector4f(2, 0, 1), hkVector4f(1, 3, 0), hkVector4f(0, 1, 4));
    hkMatrix3f inverse = regular;
    ASSERT_EQ(inverse.invert(), HK_SUCCESS);
    hkMatrix3f product;
    product.setMul(regular, inverse);
    EXPECT_TRUE(product.isApproximatelyEqual(hkMatrix3f(), 1e-5f));

    hkVector4f cross;
    // The fourth components are 9 on purpose: the result's must be 0 and not depend on them. In
    // the same way isOk3 below ignores an infinite fourth component.
    cross.setCross(hkVector4f(1, 0, 0, 9), hkVector4f(0, 1, 0, 9));
    EXPECT_TRUE(cross.equals4(hkVector4f(0, 0, 1, 0), 0.0f));
    EXPECT_FALSE(hkVector4f(1, NAN, 0).isOk3());
    EXPECT_TRUE(hkVector4f(1, 2, 3, INFINITY).isOk3());
}

TEST(KitMath, BoxesMeetWhenTheyTouch)
{
    hkAabb box;
    // The box has to be emptied before points are added, so that the first point alone sets both
    // corners.
    box.setEmpty();
    EXPECT_TRUE(box.isEmpty());
    box.includePoint(hkVector4f(0, 0, 0));
    box.includePoint(hkVector4f(1, 2, 3));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.containsPoint(hkVector4f(1, 2, 3)));
    EXPECT_FALSE(box.containsPoint(hkVector4f(1, 2, 3.01f)));
    // The boxes share only the corner (1, 2, 3), and that counts as overlap. In the next check a
    // gap of 0.01 along x is enough to part them, although y and z overlap.
    EXPECT_TRUE(box.overlaps(hkAabb(hkVector4f(1, 2, 3), hkVector4f(5, 5, 5))));
    EXPECT_FALSE(box.overlaps(hkAabb(hkVector4f(1.01f, 0, 0), hkVector4f(5, 5, 5))));
    hkVector4f center, half;
    box.getCenter(center);
    box.getHalfExtents(half);
    EXPECT_TRUE(center.equals3(hkVector4f(0.5f, 1, 1.5f), 0.0f));
    EXPECT_TRUE(half.equals3(hkVector4f(0.5f, 1, 1.5f), 0.0f));
}
} // namespace

// Slerp turns at constant speed along the shorter arc, whichever sign the
// quaternions carry, and stays of unit length for nearly equal rotations.
TEST(KitMath, SlerpFollowsTheShorterArcAtConstantSpeed)
{
    struct SCase
    {
        hkReal from, to, t, expected; // degrees about z
        bool negateTo;
    };
    // From 10 to 350 the short way is 20 degrees back, so halfway is 0, and from -170 to 170 a
    // quarter of the way is -170 - 5 = -175. At t = 0.25 of 90 degrees a normalized straight blend
    // would give about 21.6 instead of 22.5. The 0.001 degree case has an arc whose sine is almost
    // 0, which a plain slerp divides by.
    const SCase cases[] = {
        {0, 90, 0, 0, false},
        {0, 90, 1, 90, false},
        {0, 90, 0.25f, 22.5f, false},
        {0, 90, 0.5f, 45, true},
        {10, 350, 0.5f, 0, false},
        {30, 30.001f, 0.5f, 30.0005f, false},
        {-170, 170, 0.25f, -175, false},
    };
    for (const SCase& c : cases)
    {
        hkQuaternionf a, b, q;
        a.setAxisAngle(hkVector4f(0, 0, 1), c.from * 0.017453292f);
        b.setAxisAngle(hkVector4f(0, 0, 1), c.to * 0.017453292f);
        // The negated quaternion is the same rotation but lies on the far side of the sphere, so
        // the expected 45 degrees comes out only if the interpolation flips one sign.
        if (c.negateTo)
            b.m_vec.setNeg(b.m_vec);
        q.setSlerp(a, b, c.t);
        // Length is checked apart from direction, to a finer tolerance of 1e-6, so drift away from
        // unit length shows up on its own.
        EXPECT_NEAR(std::sqrt(q.m_vec.dot4(q.m_vec)), 1.0f, 1e-6f) << c.from << " " << c.to;
        hkQuaternionf expected;
        expected.setAxisAngle(hkVector4f(0, 0, 1), c.expected * 0.017453292f);
        hkVector4f negated;
        negated.setNeg(expected.m_vec);
        EXPECT_TRUE(q.m_vec.equals4(expected.m_vec, 1e-5f) || q.m_vec.equals4(negated, 1e-5f))
            << c.from << " " << c.to << " at " << c.t;
    }
}
