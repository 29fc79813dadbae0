#pragma once
// Numeric constants of the engine units that have no other home yet: the
// particle emitters' light-cube normals and the character controller's
// circle of twelve directions. Constant data, readable from any thread at
// any time (no start-up code builds them).

#include "core/math/Vector.h"

// The normals of the six faces of a diffuse-light cube: +x, -x, +y, -y, +z, -z.
extern const Vec4 gDiffuseLightCubeNormals[6];

// The cosine and sine of (i + 1) * 30 degrees, for i = 0 to 11: a circle of
// twelve directions that ends where it starts (angle 360).
extern const float cos12[12];
extern const float sin12[12];
