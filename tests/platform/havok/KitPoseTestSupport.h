#pragma once
// Helpers of the pose tests: a kit rotation about an axis of any length, and
// the check that two transforms agree.
#include "platform/havok/KitMath.h"

#include <gtest/gtest.h>

inline hkQuaternionf KitAxisAngle(hkReal x, hkReal y, hkReal z, hkReal angle)
{
    hkQuaternionf q;
    hkVector4f axis(x, y, z);
    axis.normalize3();
    q.setAxisAngle(axis, angle);
    return q;
}

// what names the transform (and bone) in the failure.
inline void ExpectSameTransform(const hkQsTransformf& a, const hkQsTransformf& b, const char* what, int bone)
{
    EXPECT_TRUE(a.isApproximatelyEqual(b, 1e-4f)) << what << " of bone " << bone;
}
