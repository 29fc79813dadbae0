#pragma once
// View-projection matrices shared by the maths tests and benchmarks.

#include "core/math/Matrix.h"

// A view-projection with depth 0 to 1 for a camera at the origin looking
// along −z: clip w = −z, x and y unscaled (a 90-degree field of view), clip z
// 0 at the near distance and w at the far distance.
inline Matrix LookDownNegativeZ(float nearDist, float farDist)
{
    Matrix m{};
    m(0, 0) = 1.0f;
    m(1, 1) = 1.0f;
    m(2, 2) = -farDist / (farDist - nearDist);
    m(3, 2) = -nearDist * farDist / (farDist - nearDist);
    m(2, 3) = -1.0f;
    return m;
}
