// The sample-count rules, the quaternion interpolation and the instances of
// the curve template.
#include "engine/reflection/Curve.h"

#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/reflection/CurveImpl.h"

namespace
{
constexpr int kDefaultSizeMin = 32;
constexpr int kDefaultSizeMax = 1024;
} // namespace

int ClampCurveDefaultSize(int value)
{
    if (value < kDefaultSizeMin)
        return kDefaultSizeMin;
    return value > kDefaultSizeMax ? kDefaultSizeMax : value;
}

int CurveSampleCount(int requested)
{
    // Only -1 goes through the 32..1024 clamp: an explicit 5000 stays 5000, while 0 and -7 both
    // become 2.
    if (requested == -1)
        return ClampCurveDefaultSize(VAnimCurveDefaultSize.GetInt());
    return requested < 2 ? 2 : requested;
}

Vec4 CalculateQuaternion::Interpolate(const Vec4& a, const Vec4& b, float f)
{
    float c = Dot(a, b);
    Vec4 to = b;
    // b and -b are the same rotation, so negating b on a negative dot product takes the shorter
    // arc.
    if (c < 0.0f)
    {
        c = -c;
        to = -b;
    }
    float w0 = 1.0f - f;
    float w1 = f;
    // Nearly equal rotations keep the linear weights, since sinTheta would approach zero as a
    // divisor; this also keeps a c rounded above 1 out of acos. With c = 0 and f = 0.5 both
    // weights are about 0.707.
    if (1.0f - c >= 0.001f)
    {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        w0 = std::sin((1.0f - f) * theta) / sinTheta;
        w1 = std::sin(f * theta) / sinTheta;
    }
    return a * w0 + to * w1;
}

template class CCurve<Vec2, CalculateVec<Vec2>>;
template class CCurve<Vec3, CalculateVec<Vec3>>;
template class CCurve<Vec4, CalculateVec<Vec4>>;
template class CCurve<Vec4, CalculateQuaternion>;
