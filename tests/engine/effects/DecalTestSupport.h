#pragma once
// What the decal tests share: triangle soups, a wall of two triangles in the
// plane y = 5 facing -Y (x and z from -10 to 10), and the comparison of two
// Vec4 values.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace DecalTest
{
constexpr float WallY = 5.0f;

inline TDynArray<Vec3> Soup(std::initializer_list<Vec3> points)
{
    TDynArray<Vec3> soup;
    for (const Vec3& p : points)
        soup.PushBack(p);
    return soup;
}

// Two triangles of the wall, wound to face -Y.
inline TDynArray<Vec3> Wall()
{
    return Soup({Vec3(-10, WallY, -10), Vec3(10, WallY, -10), Vec3(10, WallY, 10), Vec3(-10, WallY, -10),
                 Vec3(10, WallY, 10), Vec3(-10, WallY, 10)});
}

inline void ExpectVec4(const Vec4& actual, const Vec4& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}
} // namespace DecalTest
