#pragma once
// Headings on the ground plane as the walking behaviours use them: measured
// from +Y toward +X, kept in [-pi, pi]; yaw-only orientations; a heading
// frame's local (right, forward) axes.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cmath>
#include <numbers>

namespace MovementAngles
{
inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float TwoPi = 6.2831855f;

// a moved into [-pi, pi] by whole turns.
inline float Wrap(float a)
{
    while (a > Pi)
        a -= TwoPi;
    while (a < -Pi)
        a += TwoPi;
    return a;
}

// The heading of the direction (dx, dy).
inline float HeadingOf(float dx, float dy) { return std::atan2(dx, dy); }

// The yaw-only orientation of heading a.
inline Quaternion Qz(float a) { return {std::cos(a * 0.5f), 0.0f, 0.0f, std::sin(a * 0.5f)}; }

// The heading of an orientation's yaw.
inline float YawOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

// (right, forward) of heading h turned into world axes, and back.
inline Vec2 ToWorld(float h, const Vec2& local)
{
    const float s = std::sin(h);
    const float c = std::cos(h);
    return {local.x * c + local.y * s, -local.x * s + local.y * c};
}
inline Vec2 ToLocal(float h, const Vec2& world)
{
    const float s = std::sin(h);
    const float c = std::cos(h);
    return {world.x * c - world.y * s, world.x * s + world.y * c};
}
} // namespace MovementAngles
