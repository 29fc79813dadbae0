#pragma once
// A kit rotation by angle (radians) about an axis of any length, for the
// tests' poses.
#include "platform/havok/KitMath.h"

inline hkQuaternionf KitAxisAngle(hkReal x, hkReal y, hkReal z, hkReal angle)
{
    hkQuaternionf q;
    hkVector4f axis(x, y, z);
    axis.normalize3();
    q.setAxisAngle(axis, angle);
    return q;
}
