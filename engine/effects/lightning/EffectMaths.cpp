#include "engine/effects/lightning/EffectMaths.h"

#include "core/math/Matrix.h"
#include "engine/effects/particles/ParticleEmitter.h"

#include <cmath>

namespace
{
constexpr float FullCircle = 6.2831855f;
constexpr float QuarterTurn = 1.5707964f;

// Normalised when longer than the degenerate length, else as it is.
Vec3 NormalisedIfLong(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}

// The world axis on which v has its smallest component: x when |x| is
// strictly below both others, else z when |z| ≤ |y|, else y.
Vec3 SmallestAxis(const Vec3& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax < ay && ax < az)
        return Vec3(1.0f, 0.0f, 0.0f);
    return az <= ay ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
}

// The unit axis about which v tilts away from itself.
Vec3 TiltAxis(const Vec3& v) { return NormalisedIfLong(Cross(Cross(v, SmallestAxis(v)), v)); }

Vec3 Turned(const Vec3& v, const Vec3& axis, float angle) { return Quaternion::FromAxisAngle(axis, angle).Rotate(v); }
} // namespace

float GetRandInRange(const Vec2& range) { return ParticleRandom::Uniform() * (range.y - range.x) + range.x; }

Vec3 GetRandOrto(const Vec3& v)
{
    const Vec3 reference = Turned(v, TiltAxis(v), QuarterTurn);
    return Turned(reference, v, ParticleRandom::Uniform() * FullCircle);
}

Vec3 GetRandFromCone(const Vec3& v, float minAngle, float maxAngle)
{
    const float tilt = ParticleRandom::Uniform() * (maxAngle - minAngle) + minAngle;
    const Vec3 tilted = Turned(v, TiltAxis(v), tilt);
    return Turned(tilted, v, ParticleRandom::Uniform() * FullCircle);
}

void GetOrto(const Vec3& dir, Vec3& a, Vec3& b, float scale)
{
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f)
    {
        a = Vec3(1.0f, 0.0f, 0.0f);
        return;
    }
    if (dir.z != 0.0f)
        a = NormalisedIfLong(Vec3(1.0f, 0.0f, -dir.x / dir.z));
    else if (dir.y != 0.0f)
        a = NormalisedIfLong(Vec3(1.0f, -dir.x / dir.y, 0.0f));
    else
        a = Vec3(0.0f, 1.0f, 0.0f); // along x: the construction above has no first vector
    b = Cross(dir, a).Normalized();
    a *= scale;
    b *= scale;
}

Quaternion QuaternionFromNormal(const Vec3& n)
{
    const Vec3 z = NormalisedIfLong(n);
    const Vec3 x = NormalisedIfLong(Cross(Cross(SmallestAxis(z), z), z));
    const Vec3 y = Cross(z, x);
    Matrix m = Matrix::Identity();
    for (int row = 0; row < 3; ++row)
    {
        m(row, 0) = x[row];
        m(row, 1) = y[row];
        m(row, 2) = z[row];
    }
    Quaternion q(m);
    q.w = -q.w;
    return q;
}
