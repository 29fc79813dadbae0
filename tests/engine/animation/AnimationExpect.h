#pragma once
// Shared checks of the animation tests.

#include "core/math/Vector.h"

#include <gtest/gtest.h>

namespace AnimationTest
{
inline void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
} // namespace AnimationTest
