#pragma once
// What the Vuriviru benches' plain peers share: a curve of two nodes on a
// tree node, and a node's placement as the accumulated state computes it.

#include "engine/vuriviru/VuriviruManager.h"

#include <cmath>

namespace PlainNodes
{
inline void Curve(CVuriviruObject& node, CVuriviruCurvePtr& curve, Vec2 from, Vec2 to)
{
    node.CheckCurve(curve);
    curve->AddNode(from, false, -1.0f);
    curve->AddNode(to, false, -1.0f);
}

inline float Clamp(float v, float a, float b) { return v < a ? a : (v <= b ? v : b); }

// A child's centre from its position curve's point (0.5 the parent's
// centre), in the parent's frame turned by sin and cos.
inline Vec2 PlaceInParent(const Vec2& point, const Vec2& parentPosition, const Vec2& parentSize, float parentSin,
                          float parentCos)
{
    const float dx = (point.x - 0.5f) * parentSize.x;
    const float dy = (point.y - 0.5f) * parentSize.y;
    return Vec2(parentPosition.x + dx * parentCos - dy * parentSin, parentPosition.y + dx * parentSin + dy * parentCos);
}

// The four corners of a node's rectangle turned about its centre, with the
// texture corners the state gives them.
inline void TurnedCorners(const Vec2& centre, const Vec2& size, float sin, float cos, float w,
                          CVuriviruPoint (&points)[4])
{
    const float hw = 0.5f * size.x;
    const float hh = 0.5f * size.y;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
        points[k] = CVuriviruPoint{corners[k][0] * cos - corners[k][1] * sin + centre.x,
                                   corners[k][0] * sin + corners[k][1] * cos + centre.y,
                                   uv[k][0],
                                   uv[k][1],
                                   0.0f,
                                   w};
}

// Equal within the rounding the two sides' float orders allow.
inline bool Close(float a, float b) { return std::fabs(a - b) <= 1e-2f + 1e-4f * std::fabs(b); }
} // namespace PlainNodes
