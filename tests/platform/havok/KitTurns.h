#pragma once
// Turns for the kit tests: a rotation about any axis with a length, and a
// body's turn about a world axis since a start rotation, followed frame by
// frame so that it runs past pi without wrapping (the swing off the axis
// taken out).
//
// Threads: the test's thread.

#include "platform/havok/KitMath.h"

#include <algorithm>
#include <cmath>

inline constexpr hkReal KitPi = 3.14159265f;

inline hkReal KitWrapAngle(hkReal angle) { return std::remainder(angle, 2.0f * KitPi); }

// A rotation by angle (radians) about the axis, normalised here.
inline hkQuaternionf KitTurn(const hkVector4f& axis, hkReal angle)
{
    hkVector4f unit = axis;
    unit.normalize3();
    hkQuaternionf turn;
    turn.setAxisAngle(unit, angle);
    return turn;
}

struct SKitTurnTracker
{
    // axis: a unit world axis; start: the body's rotation at angle 0.
    SKitTurnTracker(const hkVector4f& unitAxis, const hkQuaternionf& startRotation)
        : axis(unitAxis)
        , start(startRotation)
    {
    }

    // Takes the body's rotation now; steps must turn less than pi.
    void Update(const hkQuaternionf& now)
    {
        hkQuaternionf inverse;
        inverse.setInverse(start);
        hkQuaternionf turned;
        turned.setMul(now, inverse);
        const hkReal wrapped = KitWrapAngle(2.0f * std::atan2(turned.getImag().dot3(axis), turned.getReal()));
        angle += KitWrapAngle(wrapped - KitWrapAngle(angle));
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
    }

    hkVector4f axis;
    hkQuaternionf start;
    hkReal angle = 0.0f;
    hkReal lowest = 0.0f;
    hkReal highest = 0.0f;
};
