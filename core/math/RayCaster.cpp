/*
 * Finds the nearest triangle along a ray by testing them in turn. SetTri turns corners into plane
 * equations, RayCastTri evaluates these and lowers hit.distance on success, and RayCast blends the
 * winner's attributes. Indices must stay below the count given to SetTrisNum, as nothing checks
 * them.
 */
#include "core/math/RayCaster.h"

#include "core/memory/Memory.h"

#include <cstddef>

RayCaster::~RayCaster() { Release(); }

void RayCaster::Release()
{
    GFree(m_triangles);
    GFree(m_attributes);
    m_triangles = nullptr;
    m_attributes = nullptr;
    m_triangleCount = 0;
    m_attributeCount = 0;
}

void RayCaster::SetTrisNum(int triangleCount, int attributeCount)
{
    Release();
    m_triangleCount = triangleCount;
    m_attributeCount = attributeCount;
    const size_t triangles = static_cast<size_t>(triangleCount);
    m_triangles = static_cast<STriangle*>(GMalloc(triangles * sizeof(STriangle)));
    m_attributes = static_cast<Vec3*>(GMalloc(triangles * static_cast<size_t>(attributeCount) * sizeof(Vec3)));
}

void RayCaster::SetTri(int index, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3* attributes)
{
    STriangle& t = m_triangles[index];
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    t.n = Cross(ac, ab);
    t.nd = Dot(t.n, a);
    const float invLenSq = 1.0f / t.n.LengthSq();
    // Perpendicular to AC and scaled so that e1·AB = 1: with e1d the result is 0 along AC and 1 at
    // B.
    t.e1 = Cross(t.n, ac) * invLenSq;
    t.e1d = -Dot(t.e1, a);
    t.e2 = Cross(ab, t.n) * invLenSq;
    t.e2d = -Dot(t.e2, a);

    Vec3* slots = m_attributes + static_cast<size_t>(index) * static_cast<size_t>(m_attributeCount);
    for (int j = 0; j < m_attributeCount; ++j)
        slots[j] = attributes[j];
}

bool RayCaster::RayCastTri(int index, const Ray& ray, Hit& hit) const
{
    const STriangle& t = m_triangles[index];
    // Everything is scaled by det so that nothing is divided before a hit.
    const float det = Dot(t.n, ray.direction);
    const float dist = t.nd - Dot(t.n, ray.origin);
    if (!(hit.distance * det > dist))
        return false;

    const Vec3 p = ray.origin * det + ray.direction * dist;
    const float u = Dot(t.e1, p) + t.e1d * det;
    // With det zero or negative no u meets both bounds, which rejects parallel rays and those
    // travelling against n. A point exactly on an edge is a miss.
    if (!(u > 0.0f && u < det))
        return false;
    const float v = Dot(t.e2, p) + t.e2d * det;
    if (!(v > 0.0f && v < det && u + v < det))
        return false;

    hit.point = p / det;
    // With det 2, dist 2 and u 0.5, the distance is 1 and B's weight 0.25.
    hit.distance = dist / det;
    hit.u = u / det;
    hit.v = v / det;
    hit.triangle = index;
    return true;
}

bool RayCaster::RayCast(const Ray& ray, Hit& hit, float* values) const
{
    // Each accepted triangle lowers this limit; if it is still unchanged after the loop, nothing
    // was hit and values stays unwritten.
    hit.distance = kFloatMax;
    if (m_triangleCount <= 0)
        return false;
    for (int i = 0; i < m_triangleCount; ++i)
        RayCastTri(i, ray, hit);
    if (hit.distance == kFloatMax)
        return false;

    const Vec3* slots = m_attributes + static_cast<size_t>(hit.triangle) * static_cast<size_t>(m_attributeCount);
    const float w = 1.0f - hit.u - hit.v;
    for (int j = 0; j < m_attributeCount; ++j)
        values[j] = w * slots[j].x + hit.u * slots[j].y + hit.v * slots[j].z;
    return true;
}
