#pragma once
// Quaternion: a rotation as four 32-bit floats held in the memory order
// w, x, y, z (w first); scripts see the members as "X", "Y", "Z" and "W".
//
// ToMatrix() gives the rotation rows
//   (1 − 2(y² + z²), 2(xy − wz), 2(xz + wy))
//   (2(xy + wz), 1 − 2(x² + z²), 2(yz − wx))
//   (2(xz − wy), 2(yz + wx), 1 − 2(x² + y²))
// for row vectors (p·M). The product is Hamilton's, so that
// ToMatrix(a * b) == ToMatrix(a) * ToMatrix(b): a rotates first, then b.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cmath>

struct Quaternion
{
    float w, x, y, z;

    Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_)
        : w(w_)
        , x(x_)
        , y(y_)
        , z(z_)
    {
    }

    // The rotation of m's upper 3x3: from the trace when it is above 0,
    // otherwise from the largest diagonal element (ties to the lower index),
    // the other two axes following it in the cycle x → y → z → x.
    explicit Quaternion(const Matrix& m)
    {
        const float trace = m(0, 0) + m(1, 1) + m(2, 2);
        if (trace > 0.0f)
        {
            const float s = std::sqrt(trace + 1.0f);
            const float h = 0.5f / s;
            w = 0.5f * s;
            x = (m(2, 1) - m(1, 2)) * h;
            y = (m(0, 2) - m(2, 0)) * h;
            z = (m(1, 0) - m(0, 1)) * h;
            return;
        }
        static constexpr int next[3] = {1, 2, 0};
        int i = 0;
        if (m(1, 1) > m(0, 0))
            i = 1;
        if (m(2, 2) > m(i, i))
            i = 2;
        const int j = next[i];
        const int k = next[j];
        const float s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
        const float h = 0.5f / s;
        float v[3];
        v[i] = 0.5f * s;
        v[j] = (m(i, j) + m(j, i)) * h;
        v[k] = (m(i, k) + m(k, i)) * h;
        w = (m(k, j) - m(j, k)) * h;
        x = v[0];
        y = v[1];
        z = v[2];
    }

    static constexpr Quaternion Identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }

    // angle radians about a unit axis: (cos(angle/2), axis·sin(angle/2)).
    static Quaternion FromAxisAngle(const Vec3& axis, float angle)
    {
        const float s = std::sin(angle * 0.5f);
        return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
    }

    // Hamilton product.
    constexpr Quaternion operator*(const Quaternion& b) const
    {
        return {w * b.w - x * b.x - y * b.y - z * b.z, w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x, w * b.z + x * b.y - y * b.x + z * b.w};
    }
    constexpr bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }

    constexpr Quaternion Conjugate() const { return {w, -x, -y, -z}; }
    constexpr float Dot(const Quaternion& o) const { return w * o.w + x * o.x + y * o.y + z * o.z; }
    float Length() const { return std::sqrt(Dot(*this)); }
    // Unit quaternion; the identity when the length is kDegenerateLength or less.
    Quaternion Normalized() const
    {
        const float len = Length();
        if (len <= kDegenerateLength)
            return Identity();
        const float inv = 1.0f / len;
        return {w * inv, x * inv, y * inv, z * inv};
    }

    // Rotation rows as above, translation zero, m[15] = 1.
    Matrix ToMatrix() const
    {
        const float xx = x * x, yy = y * y, zz = z * z;
        const float xy = x * y, xz = x * z, yz = y * z;
        const float wx = w * x, wy = w * y, wz = w * z;
        return Matrix{{1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy), 0.0f, 2.0f * (xy + wz),
                       1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx), 0.0f, 2.0f * (xz - wy), 2.0f * (yz + wx),
                       1.0f - 2.0f * (xx + yy), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
    }

    // v·ToMatrix(), the engine's sense of rotating a vector by this quaternion.
    Vec3 Rotate(const Vec3& v) const { return ToMatrix().TransformVector(v); }
};

static_assert(sizeof(Quaternion) == 16, "a quaternion is four packed floats");
