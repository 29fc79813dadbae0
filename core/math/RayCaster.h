#pragma once
// RayCaster: a small ray-versus-triangle-list picker with per-vertex
// attributes; the cursor on in-world user-interface surfaces uses it to find
// the surface point and its interpolated attributes (such as texture
// coordinates).
//
// Each triangle A, B, C is kept as precomputed planes so that a test needs no
// division before a hit: the plane n = (C − A) × (B − A) with nd = n·A, and two
// edge planes scaled by 1 / |n|² that give the barycentric weight of B (e1) and
// of C (e2). Only rays travelling along n hit a triangle, and there is no lower
// bound on the distance: a triangle behind the origin gives a negative one.
//
// Calling order: construct, SetTrisNum once, SetTri for every index, then any
// number of RayCast calls.

#include "core/math/Ray.h"
#include "core/math/Vector.h"

#include <cstdint>

class RayCaster
{
public:
    RayCaster() = default;
    ~RayCaster();
    RayCaster(const RayCaster&) = delete;
    RayCaster& operator=(const RayCaster&) = delete;

    // Allocates triangleCount triangle records and triangleCount ·
    // attributeCount attribute triples, contents undefined until SetTri. A
    // second call releases the arrays of the first.
    void SetTrisNum(int triangleCount, int attributeCount);

    // Triangle index from corners A, B, C; attributes points to this
    // triangle's attribute triples, one Vec3 per slot holding the values at A,
    // B and C in x, y and z.
    void SetTri(int index, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3* attributes);

    // True, with hit updated, when triangle index is hit nearer than
    // hit.distance.
    bool RayCastTri(int index, const Ray& ray, Hit& hit) const;

    // The nearest hit over all triangles (the lower index on equal distances).
    // On a hit, values[j] receives attribute slot j interpolated with the hit's
    // barycentric weights.
    bool RayCast(const Ray& ray, Hit& hit, float* values) const;

    int TriangleCount() const { return m_triangleCount; }
    int AttributeCount() const { return m_attributeCount; }

private:
    struct STriangle
    {
        Vec3 n;
        float nd;
        Vec3 e1;
        float e1d;
        Vec3 e2;
        float e2d;
    };
    static_assert(sizeof(STriangle) == 12 * sizeof(float), "twelve floats per triangle");

    void Release();

    STriangle* m_triangles = nullptr;
    Vec3* m_attributes = nullptr;
    int m_triangleCount = 0;
    int m_attributeCount = 0;
};
