/*
 * The near checks use an absolute tolerance per component and return a gtest result that carries
 * the differing values, so a failed EXPECT_TRUE prints them. Polygon and ToVector convert between
 * brace lists, engine arrays and std::vector, which lets tests write shapes inline and compare
 * them in order. SameLoop builds on VecNear to compare closed outlines.
 */
#pragma once
// Comparisons of maths values shared by the maths tests.

#include "core/base/DynArray.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "tests/core/math/TestViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

inline ::testing::AssertionResult VecNear(const Vec2& a, const Vec2& b, float tolerance = 1e-5f)
{
    // A NaN in either vector makes its comparison false, so the check fails rather than passes.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult VecNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

inline ::testing::AssertionResult VecNear(const Vec4& a, const Vec4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
    {
        // The negated <= matters: a NaN difference fails here, while a plain > test would let it
        // through. Two equal infinities fail as well, since their difference is NaN.
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                                 << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        // Stops at the first element out of tolerance, so the message names that one only; element
        // i is row i / 4, column i % 4.
        if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline TDynArray<Vec2> Polygon(std::initializer_list<Vec2> vertices)
{
    TDynArray<Vec2> polygon;
    for (const Vec2& v : vertices)
        polygon.PushBack(v);
    return polygon;
}

inline std::vector<Vec2> ToVector(const TDynArray<Vec2>& polygon)
{
    return std::vector<Vec2>(polygon.begin(), polygon.end());
}

// Whether two vertex loops are the same up to the choice of starting vertex.
inline ::testing::AssertionResult SameLoop(const TDynArray<Vec2>& actual, std::initializer_list<Vec2> expected,
                                           float tolerance = 1e-5f)
{
    // Copied because an initializer_list has no index operator.
    const std::vector<Vec2> want(expected);
    const uint32_t n = actual.Count();
    // Two empty loops match here; the search below would try no start and fall through to the
    // failure.
    if (n == 0 && want.empty())
        return ::testing::AssertionSuccess();
    // Equal counts also keep want[i] in range.
    if (n == want.size())
    {
        for (uint32_t start = 0; start < n; ++start)
        {
            bool same = true;
            // Indices wrap at the end: with n = 4 and start = 3, i = 1 reads actual[0]. Only the
            // start may shift, so a loop of three or more distinct vertices wound the other way
            // does not match.
            for (uint32_t i = 0; i < n && same; ++i)
                same = VecNear(actual[(start + i) % n], want[i], tolerance);
            if (same)
                return ::testing::AssertionSuccess();
        }
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got";
    for (const Vec2& v : actual)
        failure << " (" << v.x << ", " << v.y << ")";
    return failure;
}
