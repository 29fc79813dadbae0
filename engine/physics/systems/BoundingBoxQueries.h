#pragma once
// What scripts ask of a world box (an entity's, or a physics system's parts'):
// the box grown by a margin, whether a corner can be seen from a point,
// where the line from a point to its centre or the camera's centre ray
// enters it. The entry points found are left as the scripts' last hit
// (EntitiesManagerLastHit.h).
//
// A margin below 0 scales each half-extent by 1 - margin about the centre; a
// margin of 0 or above moves each face out by it. Corners: bit 1 the maximum
// x, bit 2 the maximum y, bit 4 the maximum z; a negative corner is the
// centre; from 8 on, the same corner of the grown box, reached by a trace
// from the ungrown one.
//
// Failure: an empty box is never seen and never entered; without a physics
// world nothing is seen; without the world's camera nothing is selected.
// Threads: main thread.

#include "core/math/Box.h"

namespace BoundingBoxQueries
{
bool IsEmpty(const Box& box);
Box Grow(const Box& box, float margin);
// True when the traces meet nothing or only entities of the agent.
bool IsCornerVisible(const Box& box, const Vec3& point, int agentId, int corner, float margin);
// The distance from the point to where it enters the grown box on its way to
// the box's centre (0 inside); -1 when it misses.
float NearestBorder(const Box& box, const Vec3& point, float margin);
// The entry parameter (0 to 1) of the camera's centre ray into the grown
// box; -1 when it misses.
float Selected(const Box& box, float margin);
} // namespace BoundingBoxQueries
