#pragma once
// The kit's triangle test for meshes built from render geometry: whether a
// triangle is too thin or too small to collide with.
//
// A triangle is degenerate when its longest edge is shorter than the
// tolerance or its height over that edge is (twice its area under the
// tolerance times the longest edge): points that coincide or lie on one
// line, and slivers thinner than the tolerance.
// Threads: pure functions; any thread.

#include "platform/havok/KitMath.h"

constexpr hkReal hkDefaultTriangleDegeneracyTolerance = 1e-7f;

namespace hkcdTriangleUtil
{
bool isDegenerate(const hkVector4f& a, const hkVector4f& b, const hkVector4f& c,
                  hkReal tolerance = hkDefaultTriangleDegeneracyTolerance);
} // namespace hkcdTriangleUtil
