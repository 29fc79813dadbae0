/*
 * Compares vectors and quaternions component by component with an absolute tolerance; the gtest
 * result it returns names the first component that is off and prints them all.
 */
#pragma once
// Helpers of the curve tests: vector comparisons with a tolerance and small
// curve builders.
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

// T may hold nothing but floats, with x first, because it is read as a float array.
template <class T>
::testing::AssertionResult VecNear(const T& actual, const T& expected, float tolerance)
{
    const float* a = &actual.x;
    const float* e = &expected.x;
    for (int i = 0; i < static_cast<int>(sizeof(T) / sizeof(float)); ++i)
    {
        // The negated <= makes a NaN difference fail too; a tolerance of 0 asks for equality.
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
        {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "component " << i << ": " << a[i] << " expected " << e[i] << " (all:";
            for (int j = 0; j < static_cast<int>(sizeof(T) / sizeof(float)); ++j)
                failure << ' ' << a[j];
            return failure << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult QuatNear(const Quaternion& actual, const Quaternion& expected, float tolerance)
{
    // Component 0 in a failure text is w here, and q and -q count as different.
    return VecNear(Vec4(actual.w, actual.x, actual.y, actual.z), Vec4(expected.w, expected.x, expected.y, expected.z),
                   tolerance);
}
