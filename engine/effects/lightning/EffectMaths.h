#pragma once
// Direction helpers of the effects: perpendiculars of a direction (fixed or
// at a random azimuth), random directions within a cone around an axis, and
// the orientation whose local Z axis is a normal. Random draws come from the
// effects' per-thread generator (ParticleRandom), so each thread draws its own
// sequence.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

// A draw in [range.x, range.y) (the minimum and maximum of a setting).
float GetRandInRange(const Vec2& range);

// A unit vector perpendicular to the unit vector v at an azimuth drawn over
// the full circle (one draw).
Vec3 GetRandOrto(const Vec3& v);

// The unit vector v tilted by an angle drawn in [minAngle, maxAngle) and then
// turned about v by an azimuth drawn over the full circle (two draws, the
// tilt first).
Vec3 GetRandFromCone(const Vec3& v, float minAngle, float maxAngle);

// a and b: unit vectors perpendicular to dir and to each other, each times
// scale. A direction along the x axis gives a = (0, 1, 0); the zero direction
// gives a = (1, 0, 0) unscaled and leaves b as it is.
void GetOrto(const Vec3& dir, Vec3& a, Vec3& b, float scale);

// An orientation whose local Z axis is the normalised n.
Quaternion QuaternionFromNormal(const Vec3& n);
