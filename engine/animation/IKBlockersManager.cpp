/*
 * Turns placed rectangles into precomputed frames and tests segments against them. Adding a
 * blocker does the costly part once: axes, inverse transform, world bounds and half sizes. A trace
 * then walks the id-sorted array, rejects on the bounds, and moves both segment ends into the
 * blocker's frame, where the rectangle is simply z = 0. Adding and removing share one binary
 * search, which relies on the array staying sorted.
 */
#include "engine/animation/IKBlockersManager.h"

#include "core/math/Geometry3D.h"

#include <algorithm>
#include <cmath>

CIKBlockersManager GIKBlockersManager;

namespace
{
CIKBlockersManager::SIKBlocker MakeBlocker(const Vec3& p, const Quaternion& q, float sizeX, float sizeY)
{
    // The quaternion must be of unit length; nothing here normalises it. The sign convention
    // matters: w = z = 0.7071 gives ax = (0, -1, 0) and ay = (1, 0, 0).
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    const Vec3 ax(1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y);
    const Vec3 ay(2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x);
    const Vec3 az(2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y);

    CIKBlockersManager::SIKBlocker b;
    // The axes go in as columns, which inverts the rotation. With row 3 a point's local x becomes
    // Dot(point - p, ax), and likewise for y and z.
    b.m_worldToLocal.SetRow(0, Vec4(ax.x, ay.x, az.x, 0.0f));
    b.m_worldToLocal.SetRow(1, Vec4(ax.y, ay.y, az.y, 0.0f));
    b.m_worldToLocal.SetRow(2, Vec4(ax.z, ay.z, az.z, 0.0f));
    b.m_worldToLocal.SetRow(3, Vec4(-Dot(p, ax), -Dot(p, ay), -Dot(p, az), 1.0f));
    b.m_normal = az;

    const Vec3 hx = ax * (sizeX * 0.5f);
    const Vec3 hy = ay * (sizeY * 0.5f);
    const Vec3 corners[4] = {p + hx + hy, p + hx - hy, p - hx + hy, p - hx - hy};
    b.m_minX = b.m_maxX = corners[0].x;
    b.m_minY = b.m_maxY = corners[0].y;
    for (const Vec3& c : corners)
    {
        b.m_minX = std::min(b.m_minX, c.x);
        b.m_maxX = std::max(b.m_maxX, c.x);
        b.m_minY = std::min(b.m_minY, c.y);
        b.m_maxY = std::max(b.m_maxY, c.y);
    }
    b.m_halfSizeX = std::fabs(sizeX * 0.5f);
    b.m_halfSizeY = std::fabs(sizeY * 0.5f);
    return b;
}

bool TraceBlocker(const CIKBlockersManager::SIKBlocker& b, const Vec3& from, const Vec3& to, float& fraction)
{
    // Only the start's x and y are held against the bounds; its height is left to the plane test.
    if (from.x < b.m_minX || from.x > b.m_maxX || from.y < b.m_minY || from.y > b.m_maxY)
        return false;
    const Vec3 f = b.m_worldToLocal.TransformPoint(from);
    const Vec3 t = b.m_worldToLocal.TransformPoint(to);
    const Vec3 dir = (t - f).Normalized();
    Vec3 hit;
    float s;
    if (!Math::IntersectLinePlane3D(f, dir, Vec4(0.0f, 0.0f, 1.0f, 0.0f), hit, s))
        return false;
    // Strict comparisons leave out the rectangle's edge, so a blocker of zero size is never hit.
    // The z tests demand a start on or above the plane and an end on or below it.
    if (!(std::fabs(hit.x) < b.m_halfSizeX && std::fabs(hit.y) < b.m_halfSizeY && hit.z <= f.z && t.z <= hit.z))
        return false;
    // Local heights give the fraction: from z = 2 to z = -6 with the hit at 0 is 2 / 8 = 0.25.
    fraction = (f.z - hit.z) / (f.z - t.z);
    return true;
}
} // namespace

uint32_t CIKBlockersManager::LowerBound(int id) const
{
    // With ids 2, 5, 9, id 6 gives 2 and id 10 gives 3, which equals Count(), so callers check the
    // range before indexing.
    const SEntry* it =
        std::lower_bound(m_blockers.begin(), m_blockers.end(), id, [](const SEntry& e, int v) { return e.m_id < v; });
    return static_cast<uint32_t>(it - m_blockers.begin());
}

void CIKBlockersManager::AddBlocker(int id, const Vec3& position, const Quaternion& orientation, float sizeX,
                                    float sizeY)
{
    const uint32_t at = LowerBound(id);
    if (at < m_blockers.Count() && m_blockers[at].m_id == id)
        return;
    m_blockers.InsertAt(at, SEntry{id, MakeBlocker(position, orientation, sizeX, sizeY)});
}

void CIKBlockersManager::RemoveBlocker(int id)
{
    const uint32_t at = LowerBound(id);
    if (at < m_blockers.Count() && m_blockers[at].m_id == id)
        m_blockers.RemoveAt(at);
}

bool CIKBlockersManager::Trace(const Vec3& from, const Vec3& to, float& fraction, Vec3& normal) const
{
    for (const SEntry& e : m_blockers)
    {
        if (TraceBlocker(e.m_blocker, from, to, fraction))
        {
            normal = e.m_blocker.m_normal;
            return true;
        }
    }
    return false;
}
