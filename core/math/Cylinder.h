#pragma once
// Cylinder: a capped, possibly hollow cylinder standing on its base disc.
// (axis, planeD) is the base plane; an inner radius of 0 makes it solid.
// Math::IntersectLineCylinder3D tests lines against it.

#include "core/math/Vector.h"

struct Cylinder
{
    Vec3 position; // centre of the base disc
    float height;
    float outerRadius;
    float innerRadius;
    Vec3 axis;    // unit length
    float planeD; // −axis·position

    // The axis is direction normalised, or (1, 0, 0) when its length is
    // kDegenerateLength or less.
    void Set(const Vec3& position_, const Vec3& direction, float height_, float outerRadius_, float innerRadius_)
    {
        position = position_;
        height = height_;
        outerRadius = outerRadius_;
        innerRadius = innerRadius_;
        axis = direction.Normalized();
        planeD = -Dot(axis, position);
    }
};
