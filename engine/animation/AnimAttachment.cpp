// The attachment maths: model-space matrix, decomposition into a local
// position and rotation, and the field-of-view correction.
#include "engine/animation/AnimAttachment.h"

#include <cmath>

namespace
{
// Turns a bone's model-space matrix and an attachment's offset into the attachment's position and
// rotation. AttachmentMatrix composes the two, Decompose splits a matrix once Orthonormalised has
// cleaned its axes, and FovCorrected carries a matrix through two view-projections and back.
// Matrices hold row vectors, and no function keeps state.
constexpr float MinAxisLength = 0.0000001f;

Vec3 RowVec3(const Matrix& m, int r) { return Vec3(m(r, 0), m(r, 1), m(r, 2)); }

void SetRowVec3(Matrix& m, int r, const Vec3& v, float w) { m.SetRow(r, Vec4(v.x, v.y, v.z, w)); }

Vec3 NormalisedOrX(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length, which compares false, also takes the
    // fallback.
    if (!(length > MinAxisLength))
        return Vec3(1.0f, 0.0f, 0.0f);
    return Vec3(v.x / length, v.y / length, v.z / length);
}
} // namespace

namespace AnimAttachmentMath
{
Matrix AttachmentMatrix(const Matrix& offset, const Matrix& bone)
{
    Matrix out = Matrix::Identity();
    for (int i = 0; i < 4; ++i)
    {
        Vec3 row(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 3; ++k)
        {
            const Vec3 axis = RowVec3(bone, k);
            row = Vec3(row.x + offset(i, k) * axis.x, row.y + offset(i, k) * axis.y, row.z + offset(i, k) * axis.z);
        }
        // Only the position row takes the bone's origin, the other rows being directions. With
        // unit bone axes, offset position (0, 0, 2) and a bone at (5, 0, 0) give (5, 0, 2).
        if (i == 3)
        {
            const Vec3 origin = RowVec3(bone, 3);
            row = Vec3(row.x + origin.x, row.y + origin.y, row.z + origin.z);
        }
        SetRowVec3(out, i, row, i == 3 ? 1.0f : 0.0f);
    }
    return out;
}

Matrix Orthonormalised(const Matrix& m)
{
    const Vec3 x = NormalisedOrX(RowVec3(m, 0));
    const Vec3 y = NormalisedOrX(RowVec3(m, 1));
    // Parallel rows 0 and 1 have a zero cross product, so z then becomes (1, 0, 0).
    const Vec3 z = NormalisedOrX(Cross(x, y));
    Matrix out = Matrix::Identity();
    SetRowVec3(out, 0, x, 0.0f);
    SetRowVec3(out, 1, y, 0.0f);
    SetRowVec3(out, 2, z, 0.0f);
    SetRowVec3(out, 3, RowVec3(m, 3), 1.0f);
    return out;
}

void Decompose(const Matrix& m, Vec3& position, Quaternion& rotation)
{
    position = RowVec3(m, 3);
    rotation = Quaternion(Orthonormalised(m));
}

Matrix FovCorrected(const Matrix& m, const Matrix& world, const Matrix& firstPersonViewProj,
                    const Matrix& inverseWorldViewProj, const Matrix& inverseWorld)
{
    const Matrix through = world * firstPersonViewProj * inverseWorldViewProj * inverseWorld;
    const Matrix axes = Orthonormalised(m);
    Matrix out = Matrix::Identity();
    for (int r = 0; r < 4; ++r)
    {
        // Rows 0 to 2 carry w = 0 and row 3 carries w = 1, so translation moves the position only.
        const Vec4 row = through.Transform(axes.Row(r));
        SetRowVec3(out, r, Vec3(row.x, row.y, row.z), r == 3 ? 1.0f : 0.0f);
    }
    return out;
}
} // namespace AnimAttachmentMath
