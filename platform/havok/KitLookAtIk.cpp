// The look-at solve: the aim from the eye to the target, limited first by
// the range angles and then by the cone (moving toward the cone's axis along
// a great circle never takes the aim out of a range that holds the axis),
// then the shortest turn of the forward axis onto the aim, scaled by the
// gain.
#include "platform/havok/KitLookAtIk.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr hkReal LookAtIkTiny = 1e-6f;

// x, y and z to length 1, w = 0; false (and zero) for a vector too short
// to have a direction.
bool LookAtIkUnit(const hkVector4f& v, hkVector4f& out)
{
    out.set(v(0), v(1), v(2), 0.0f);
    const hkReal length = out.length3();
    if (!(length > LookAtIkTiny))
    {
        out.setZero();
        return false;
    }
    out.mul(1.0f / length);
    return true;
}

// Some unit vector across the unit vector a.
hkVector4f LookAtIkAcross(const hkVector4f& a)
{
    const hkVector4f other = std::fabs(a(0)) < 0.9f ? hkVector4f(1.0f, 0.0f, 0.0f) : hkVector4f(0.0f, 1.0f, 0.0f);
    hkVector4f across;
    across.setCross(a, other);
    LookAtIkUnit(across, across);
    return across;
}

// Keeps the unit aim within angle of the unit axis; true when it moved.
bool LookAtIkCone(hkVector4f& aim, const hkVector4f& axis, hkReal angle)
{
    const hkReal cosine = std::clamp(aim.dot3(axis), -1.0f, 1.0f);
    if (std::acos(cosine) <= angle)
        return false;
    hkVector4f across = aim;
    across.addMul(axis, -cosine);
    if (!LookAtIkUnit(across, across))
        across = LookAtIkAcross(axis);
    aim.setMul(axis, std::cos(angle));
    aim.addMul(across, std::sin(angle));
    return true;
}

// Keeps the unit aim's side and up/down angles about the up axis, measured
// from the limit axis, within the range; true when it moved. Without an up
// axis, or with a limit axis along it, there is no range to keep.
bool LookAtIkRange(hkVector4f& aim, const hkVector4f& limitAxis, const hkaLookAtIkSolver::RangeLimits& range)
{
    hkVector4f up;
    if (!LookAtIkUnit(range.m_upAxisMS, up))
        return false;
    hkVector4f forward = limitAxis;
    forward.addMul(up, -limitAxis.dot3(up));
    if (!LookAtIkUnit(forward, forward))
        return false;
    hkVector4f left;
    left.setCross(up, forward);

    const hkReal side = std::atan2(aim.dot3(left), aim.dot3(forward));
    const hkReal height = std::asin(std::clamp(aim.dot3(up), -1.0f, 1.0f));
    const hkReal limitedSide =
        std::clamp(side, -std::fabs(range.m_limitAngleRight), std::fabs(range.m_limitAngleLeft));
    const hkReal limitedHeight =
        std::clamp(height, -std::fabs(range.m_limitAngleDown), std::fabs(range.m_limitAngleUp));
    if (limitedSide == side && limitedHeight == height)
        return false;
    aim.setMul(forward, std::cos(limitedHeight) * std::cos(limitedSide));
    aim.addMul(left, std::cos(limitedHeight) * std::sin(limitedSide));
    aim.addMul(up, std::sin(limitedHeight));
    return true;
}
} // namespace

bool hkaLookAtIkSolver::solve(const Setup& setup, const hkVector4f& targetMS, hkReal gain,
                              hkQsTransformf& boneModelSpaceInOut, const RangeLimits* range)
{
    hkQsTransformf& bone = boneModelSpaceInOut;
    if (!targetMS.isOk3() || !bone.m_translation.isOk3() || !bone.m_rotation.m_vec.isOk3() || !std::isfinite(gain))
        return false;
    gain = std::clamp(gain, 0.0f, 1.0f);

    hkVector4f forward;
    forward.setRotatedDir(bone.m_rotation, setup.m_fwdLS);
    if (!LookAtIkUnit(forward, forward))
        return false;
    hkVector4f eye;
    eye.setTransformedPos(bone, setup.m_eyePositionLS);
    hkVector4f aim;
    aim.setSub(targetMS, eye);
    if (!aim.isOk3() || !LookAtIkUnit(aim, aim))
        return false;

    bool limited = false;
    hkVector4f limitAxis;
    const bool haveAxis = LookAtIkUnit(setup.m_limitAxisMS, limitAxis);
    if (range && haveAxis)
        limited = LookAtIkRange(aim, limitAxis, *range);
    if (haveAxis && std::isfinite(setup.m_limitAngle))
        limited = LookAtIkCone(aim, limitAxis, std::max(setup.m_limitAngle, 0.0f)) || limited;

    // The shortest turn of forward onto the aim; opposite directions turn
    // about any axis across them.
    const hkReal cosine = std::clamp(forward.dot3(aim), -1.0f, 1.0f);
    hkVector4f axis;
    axis.setCross(forward, aim);
    if (!LookAtIkUnit(axis, axis))
    {
        if (cosine > 0.0f)
            return !limited;
        axis = LookAtIkAcross(forward);
    }
    hkQuaternionf turn;
    turn.setAxisAngle(axis, std::acos(cosine) * gain);
    hkQuaternionf turned;
    turned.setMul(turn, bone.m_rotation);
    turned.normalize();
    bone.m_rotation = turned;
    return !limited;
}
