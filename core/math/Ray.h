#pragma once
// Ray and Hit: the query and answer of RayCaster. Distances are in units of
// the ray's direction, which may have any length.

#include "core/math/Vector.h"

#include <cstdint>

struct Ray
{
    Vec3 origin;
    Vec3 direction;
};

struct Hit
{
    Vec3 point;
    float distance; // along the ray, in units of its direction
    float u;        // barycentric weight of the triangle's second corner
    float v;        // barycentric weight of the triangle's third corner
    int32_t triangle;
};
