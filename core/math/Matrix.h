#pragma once
// Matrix: a 4x4 matrix of 32-bit floats, element (r, c) at index 4·r + c.
//
// Points and directions are row vectors multiplied on the left: a point p
// transforms as p·M, so component c of the result is
// x·m[c] + y·m[4 + c] + z·m[8 + c] + m[12 + c]. The translation sits in
// indices 12, 13 and 14; index 15 is 1 for an affine matrix. A product A·B
// applies A first and B second. A view-projection matrix maps a world point
// to clip space (x, y, z, w) the same way; the frustum and the screen
// projections of boxes rely on it.

#include "core/math/Vector.h"

struct Matrix
{
    float m[16];

    static constexpr Matrix Identity() { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
    // The identity as a shared constant, for code that keeps a reference.
    static const Matrix s_identityMat;
    static constexpr Matrix Translation(const Vec3& t)
    {
        return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1}};
    }

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }

    Vec4 Row(int r) const { return {m[4 * r], m[4 * r + 1], m[4 * r + 2], m[4 * r + 3]}; }
    void SetRow(int r, const Vec4& v)
    {
        m[4 * r] = v.x;
        m[4 * r + 1] = v.y;
        m[4 * r + 2] = v.z;
        m[4 * r + 3] = v.w;
    }
    // Column j: the coefficients that give component j of p·M.
    Vec4 Column(int j) const { return {m[j], m[4 + j], m[8 + j], m[12 + j]}; }

    Vec3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    void SetTranslation(const Vec3& t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    // (x, y, z, w)·M.
    Vec4 Transform(const Vec4& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
                v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]};
    }
    // (x, y, z, 1)·M without the division by w.
    Vec3 TransformPoint(const Vec3& p) const
    {
        return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    }
    // (x, y, z, 0)·M: a direction, untouched by the translation.
    Vec3 TransformVector(const Vec3& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                v.x * m[2] + v.y * m[6] + v.z * m[10]};
    }

    Matrix operator*(const Matrix& b) const
    {
        Matrix r;
        for (int row = 0; row < 4; ++row)
        {
            const float* a = m + 4 * row;
            for (int c = 0; c < 4; ++c)
                r.m[4 * row + c] = a[0] * b.m[c] + a[1] * b.m[4 + c] + a[2] * b.m[8 + c] + a[3] * b.m[12 + c];
        }
        return r;
    }

    Matrix Transposed() const
    {
        Matrix r;
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                r.m[4 * c + row] = m[4 * row + c];
        return r;
    }

    bool operator==(const Matrix& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i])
                return false;
        return true;
    }
};

inline constexpr Matrix Matrix::s_identityMat = Matrix::Identity();

static_assert(sizeof(Matrix) == 64, "a matrix is sixteen packed floats");

namespace Math
{
// Writes the inverse of m to out (out and m are distinct). The adjugate is
// built from 2x2 sub-determinants in single precision without pivoting and
// scaled by one reciprocal of the determinant. A determinant of exactly 0
// gives the identity; a NaN determinant gives a NaN matrix.
void MatInverseFull(Matrix* out, const Matrix& m);
} // namespace Math
