/*
 * Fixes the conventions that the maths types share: vectors are rows, translation sits in the last
 * matrix row, and in a product of matrices or quaternions the left factor acts first. The
 * quaternion tests tie rotation, composition and conversion to their matrix counterparts, so a
 * sign or order change in one type shows up against the other. The last group covers the general
 * matrix inverse, including its results for a zero and a NaN determinant.
 */
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>

namespace
{
// Multiplying by this turns degrees into the radians that FromAxisAngle and std::cos take.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

Matrix Scale(float s)
{
    Matrix m = Matrix::Identity();
    // Element (3, 3) stays 1, so points keep w = 1 and are not rescaled by it.
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}
} // namespace

TEST(MathTypes, Vec4AxisConstantsCarryWOne)
{
    EXPECT_EQ(Vec4::EX, Vec4(1, 0, 0, 1));
    EXPECT_EQ(Vec4::EY, Vec4(0, 1, 0, 1));
    EXPECT_EQ(Vec4::EZ, Vec4(0, 0, 1, 1));
    EXPECT_EQ(Vec4::ZERO_W, Vec4(0, 0, 0, 1));
    EXPECT_EQ(Vec4::ZERO, Vec4(0, 0, 0, 0));
    EXPECT_EQ(Vec4::ONE, Vec4(1, 1, 1, 1));
    EXPECT_EQ(Vec3::EZ, Vec3(0, 0, 1));
    EXPECT_EQ(Vec2::EY, Vec2(0, 1));
}

TEST(MathTypes, LayoutsFollowTheStoredOrder)
{
    // w is stored first, so Quaternion(0, 1, 0, 0) further down is a half turn about x, whereas
    // Vec4 keeps w last.
    EXPECT_EQ(offsetof(Quaternion, w), 0u);
    EXPECT_EQ(offsetof(Quaternion, x), 4u);
    EXPECT_EQ(offsetof(Quaternion, z), 12u);
    EXPECT_EQ(offsetof(Vec4, w), 12u);

    Matrix m = Matrix::Identity();
    m(3, 1) = 7.0f;
    // Storage is row by row: row 3, column 1 is element 3 * 4 + 1 = 13.
    EXPECT_EQ(m.m[13], 7.0f);
}

TEST(MathTypes, DegenerateDirectionsNormaliseToX)
{
    // The zero vector has no direction, and dividing by its length would give NaN, so the x axis
    // stands in.
    EXPECT_EQ(Vec3(0, 0, 0).Normalized(), Vec3(1, 0, 0));
    EXPECT_EQ(Vec3(5e-8f, 0, 0).Normalized(), Vec3(1, 0, 0));
    EXPECT_TRUE(VecNear(Vec3(0, 3, 4).Normalized(), Vec3(0, 0.6f, 0.8f)));
}

TEST(Matrix, PointsAreRowVectorsWithTranslationInLastRow)
{
    const Matrix t = Matrix::Translation({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.TransformPoint({10, 20, 30}), Vec3(11, 22, 33));
    // Directions ignore the translation row; points take it as if their w were 1.
    EXPECT_EQ(t.TransformVector({10, 20, 30}), Vec3(10, 20, 30));
    EXPECT_EQ(t.Transform({10, 20, 30, 1}), Vec4(11, 22, 33, 1));
}

TEST(Matrix, ProductAppliesLeftFactorFirst)
{
    const Matrix scale = Scale(2.0f);
    const Matrix move = Matrix::Translation({1, 0, 0});
    // Scaling first gives 1 * 2 + 1 = 3; moving first gives (1 + 1) * 2 = 4.
    EXPECT_EQ((scale * move).TransformPoint({1, 0, 0}), Vec3(3, 0, 0));
    EXPECT_EQ((move * scale).TransformPoint({1, 0, 0}), Vec3(4, 0, 0));
}

TEST(Quaternion, ToMatrixGivesTheEngineRotationRows)
{
    // A quarter turn about z: row 0 is (0, −1, 0), row 1 is (1, 0, 0), so the
    // x axis goes to −y for row vectors.
    const Quaternion q = Quaternion::FromAxisAngle(Vec3::EZ, 90.0f * kDegrees);
    const Matrix m = q.ToMatrix();
    // Compared with a tolerance because the float angle is not exactly a quarter turn, so the
    // zeros may come out as tiny values.
    EXPECT_TRUE(VecNear(m.Row(0), Vec4(0, -1, 0, 0)));
    EXPECT_TRUE(VecNear(m.Row(1), Vec4(1, 0, 0, 0)));
    EXPECT_TRUE(VecNear(m.Row(2), Vec4(0, 0, 1, 0)));
    EXPECT_TRUE(VecNear(m.Row(3), Vec4(0, 0, 0, 1)));
    EXPECT_TRUE(VecNear(q.Rotate(Vec3::EX), Vec3(0, -1, 0)));
}

// The sun's direction is (0, 0, 1) rotated by a turn of (pitch − 90) degrees
// about x times a turn of yaw degrees about z; it must come out as
// (−cos p·sin y, −cos p·cos y, sin p).
TEST(Quaternion, ProductRotatesByLeftFactorFirst)
{
    const float cases[][2] = {{90, 0}, {0, 0}, {0, 90}, {30, 45}, {-20, 200}, {60, -120}};
    for (const auto& c : cases)
    {
        const float p = c[0] * kDegrees;
        const float y = c[1] * kDegrees;
        // For pitch 0 and yaw 90 the left factor takes z to −y, then the yaw takes −y to −x,
        // giving (−1, 0, 0). In the other order the yaw would leave z where it is and the result
        // would be −y.
        const Quaternion q =
            Quaternion::FromAxisAngle(Vec3::EX, p - 90.0f * kDegrees) * Quaternion::FromAxisAngle(Vec3::EZ, y);
        const Vec3 expected(-std::cos(p) * std::sin(y), -std::cos(p) * std::cos(y), std::sin(p));
        EXPECT_TRUE(VecNear(q.Rotate(Vec3::EZ), expected)) << "pitch " << c[0] << " yaw " << c[1];
    }
}

TEST(Quaternion, ProductMatchesMatrixProduct)
{
    const Quaternion a = Quaternion::FromAxisAngle(Vec3(1, 2, 3).Normalized(), 0.7f);
    const Quaternion b = Quaternion::FromAxisAngle(Vec3(-2, 0.5f, 1).Normalized(), -1.9f);
    // Both products keep the same factor order, so converting before or after composing gives the
    // same rotation.
    EXPECT_TRUE(MatrixNear((a * b).ToMatrix(), a.ToMatrix() * b.ToMatrix()));
}

// Each branch of the conversion: the trace, and the largest diagonal element
// on x, y and z (half turns).
TEST(Quaternion, FromMatrixInvertsToMatrix)
{
    // The 0.7 turn has trace 1 + 2·cos 0.7, about 2.53. Half turns have trace −1, and the turns of
    // 3.0 and −2.9 stay close to that, with y and z as their largest diagonal elements.
    const Quaternion cases[] = {
        Quaternion::FromAxisAngle(Vec3(1, 2, 3).Normalized(), 0.7f),
        Quaternion(0, 1, 0, 0),
        Quaternion(0, 0, 1, 0),
        Quaternion(0, 0, 0, 1),
        Quaternion::FromAxisAngle(Vec3(0.2f, -1, 0.1f).Normalized(), 3.0f),
        Quaternion::FromAxisAngle(Vec3(0.1f, 0.2f, -1).Normalized(), -2.9f),
    };
    for (const Quaternion& q : cases)
    {
        Matrix m = q.ToMatrix();
        // The translation must not leak into the result: the conversion may depend on the rotation
        // part only.
        m.SetTranslation({5, 6, 7});
        const Quaternion back(m);
        // q and −q describe the same rotation, so the result is flipped to the sign of q before
        // comparing components.
        const float sign = back.Dot(q) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
    }
}

TEST(MatInverseFull, MatrixWithZeroRowGivesIdentity)
{
    const Matrix general{{2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1}};
    for (int row = 0; row < 4; ++row)
    {
        Matrix m = general;
        // A zero row makes the determinant zero, so there is no inverse and identity is expected
        // instead.
        m.SetRow(row, Vec4::ZERO);
        Matrix out;
        // A marker value: it shows that the function really writes the identity rather than
        // leaving the output as it was.
        out.m[0] = 99.0f;
        Math::MatInverseFull(&out, m);
        EXPECT_EQ(out, Matrix::Identity()) << "zero row " << row;
    }
}

TEST(MatInverseFull, IdentityAndTranslationInvertExactly)
{
    Matrix out;
    Math::MatInverseFull(&out, Matrix::Identity());
    EXPECT_EQ(out, Matrix::Identity());

    Math::MatInverseFull(&out, Matrix::Translation({1, 2, 3}));
    EXPECT_EQ(out, Matrix::Translation({-1, -2, -3}));
}

TEST(MatInverseFull, ProductWithInverseIsIdentity)
{
    // A perspective-like matrix with a non-trivial last column.
    const Matrix m{{1.5f, 0.2f, 0, 0.1f, -0.3f, 2.0f, 0.4f, 0, 0.1f, 0.5f, 1.01f, 1, 3, -2, -0.5f, 0.7f}};
    Matrix inv;
    Math::MatInverseFull(&inv, m);
    EXPECT_TRUE(MatrixNear(m * inv, Matrix::Identity(), 1e-5f));
    EXPECT_TRUE(MatrixNear(inv * m, Matrix::Identity(), 1e-5f));
}

TEST(MatInverseFull, NaNDeterminantGivesNaN)
{
    Matrix m = Matrix::Identity();
    m.m[5] = std::nanf("");
    Matrix out;
    Math::MatInverseFull(&out, m);
    // A NaN determinant must not be taken for a zero one: the NaN has to reach the output instead
    // of being hidden behind the identity.
    EXPECT_TRUE(std::isnan(out.m[0]));
}
