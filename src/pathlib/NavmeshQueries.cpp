// Navigation mesh queries: point lookups and heights through the triangle
// tree, and the flood queries. A flood starts at the triangle under its
// query point, stamps each triangle it reaches and crosses an edge only when
// the query's edge test passes; a boundary edge that passes is a wall the
// query either stops at or measures. Stamps make a fresh start cost one
// increment instead of clearing a flag per triangle.

#include "src/pathlib/Navmesh.h"

#include "core/math/Geometry2D.h"
#include "src/pathlib/BinTree.h"

#include <cfloat>
#include <cmath>

namespace PathLib
{
namespace
{
Vec2 NavmeshFlat(const Vec3& v) { return {v.x, v.y}; }

// Where the lines through a-b and c-d meet; false when they are parallel.
bool NavmeshLinesMeet(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, Vec2& at)
{
    const Vec2 r = b - a;
    const Vec2 s = d - c;
    const float denominator = Cross(r, s);
    if (denominator == 0.0f)
        return false;
    at = a + r * (Cross(c - a, s) / denominator);
    return true;
}
} // namespace

u16 CNavmesh::LookupTriangle(const Vec2& p, float zMin, float zMax)
{
    if (!m_binTree)
        return INVALID_TRIANGLE;
    return m_binTree->FindTriangle(p, zMin, zMax, this);
}

bool CNavmesh::TriangleSurfaceInWindow(u16 triangle, const Vec2& p, float zMin, float zMax) const
{
    const CTriangleVertexes& t = m_triangles[triangle];
    const float z0 = m_vertices[t[0]].z;
    const float z1 = m_vertices[t[1]].z;
    const float z2 = m_vertices[t[2]].z;
    if ((z0 >= zMax && z1 >= zMax && z2 >= zMax) || (z0 <= zMin && z1 <= zMin && z2 <= zMin))
        return false;
    if (z0 >= zMin && z0 <= zMax && z1 >= zMin && z1 <= zMax && z2 >= zMin && z2 <= zMax)
        return true;
    const float h = ComputeHeight(triangle, p);
    return h >= zMin && h <= zMax;
}

bool CNavmesh::FloodReachedPoint(u16 triangle, const Vec2& p, float zMin, float zMax) const
{
    // A point on an edge or corner belongs to every triangle around it, but
    // the lookup names only one, maybe on a side the flood could not enter
    // (a walk along an edge never crosses it). Any of them reached will do.
    TDynArray<u16> around;
    around.PushBack(triangle);
    for (uint32_t k = 0; k < around.Count(); ++k)
    {
        const u16 t = around[k];
        if (m_triangleStamps[t] == m_searchStamp)
            return true;
        for (int i = 0; i < 3; ++i)
        {
            const u16 n = m_neighbours[t][i];
            if (n == INVALID_TRIANGLE || around.Contains(n))
                continue;
            const CTriangleVertexes& v = m_triangles[n];
            if (Math::IsPointInsideTriangle2D(p, NavmeshFlat(m_vertices[v[0]]), NavmeshFlat(m_vertices[v[1]]),
                                              NavmeshFlat(m_vertices[v[2]])) &&
                TriangleSurfaceInWindow(n, p, zMin, zMax))
                around.PushBack(n);
        }
    }
    return false;
}

// --- Point lookup and heights ---

u16 CNavmesh::GetTriangle(const Vec3& p) { return LookupTriangle(NavmeshFlat(p), p.z - 1.0f, p.z + 1.0f); }

u16 CNavmesh::GetTriangleBelow(const Vec3& p) { return LookupTriangle(NavmeshFlat(p), -FLT_MAX, p.z + 1.0f); }

bool CNavmesh::ComputeHeight(const Vec3& p, float& height)
{
    return ComputeHeight(NavmeshFlat(p), p.z - 1.0f, p.z + 1.0f, height);
}

bool CNavmesh::ComputeHeight(const Vec2& p, float zMin, float zMax, float& height)
{
    const u16 triangle = LookupTriangle(p, zMin, zMax);
    if (triangle == INVALID_TRIANGLE)
        return false;
    height = ComputeHeight(triangle, p);
    return true;
}

float CNavmesh::ComputeHeight(u16 triangle, const Vec2& p) const
{
    const Vec3& p0 = m_vertices[m_triangles[triangle][0]];
    const Vec3& n = m_normals[triangle];
    return p0.z - (n.x * (p.x - p0.x) + n.y * (p.y - p0.y)) / n.z;
}

bool CNavmesh::ComputeHeightFrom(const Vec2& target, const Vec3& from, float& height)
{
    const u16 triangle = GetTriangleVisibleFrom(target, from);
    if (triangle == INVALID_TRIANGLE)
        return false;
    height = ComputeHeight(triangle, target);
    return true;
}

// --- The flood ---

// The visitor's EdgePasses(triangle, edge, from, to) is the edge test;
// OnBoundary(triangle, edge, from, to) and AfterTriangle(triangle) answer
// true to end the flood at once.
template <class TVisitor>
bool CNavmesh::FloodTriangles(u16 start, TVisitor& visitor)
{
    const u16 stamp = NextSearchStamp();
    StampAndPush(start);
    bool stopped = false;
    while (!stopped && !m_searchStack.Empty())
    {
        const u16 t = m_searchStack.Back();
        m_searchStack.PopBack();
        // The triangle's rows read once: every query of the mesh floods.
        const u16* const neighbours = m_neighbours[t].m_triangle;
        const u16* const corners = m_triangles[t].m_vertex;
        for (int i = 0; i < 3 && !stopped; ++i)
        {
            const u16 neighbour = neighbours[i];
            if (neighbour != INVALID_TRIANGLE && m_triangleStamps[neighbour] == stamp)
                continue;
            const Vec3& fromCorner = m_vertices[corners[i]];
            const Vec3& toCorner = m_vertices[corners[i == 2 ? 0 : i + 1]];
            const Vec2 from(fromCorner.x, fromCorner.y);
            const Vec2 to(toCorner.x, toCorner.y);
            if (!visitor.EdgePasses(t, i, from, to))
                continue;
            if (neighbour == INVALID_TRIANGLE)
                stopped = visitor.OnBoundary(t, i, from, to);
            else
                StampAndPush(neighbour);
        }
        if (!stopped)
            stopped = visitor.AfterTriangle(t);
    }
    m_searchStack.Clear();
    return stopped;
}

namespace
{
// Edge tests of the disc and segment floods; walls end them.
struct SNavmeshDiscWalk
{
    Vec2 centre;
    float radius;

    bool EdgePasses(u16, int, const Vec2& from, const Vec2& to) const
    {
        return Math::DistancePointSegment2D(centre, from, to) <= radius;
    }
    bool OnBoundary(u16, int, const Vec2&, const Vec2&) const { return true; }
    bool AfterTriangle(u16) const { return false; }
};

struct SNavmeshThickWalk
{
    Vec2 a, b;
    float radius;

    bool EdgePasses(u16, int, const Vec2& from, const Vec2& to) const
    {
        return Math::DistanceLineSegments2D(a, b, from, to) <= radius;
    }
    bool OnBoundary(u16, int, const Vec2&, const Vec2&) const { return true; }
    bool AfterTriangle(u16) const { return false; }
};

// The thin walk: an edge is crossed when the end lies right of or on it and
// the segment meets it. A triangle where no edge had the end on its right
// holds the end.
struct SNavmeshThinWalk
{
    Vec2 a, b;
    bool sidePassed = false;
    u16 endTriangle = INVALID_TRIANGLE;
    unsigned endTriangles = 0;

    bool EdgePasses(u16, int, const Vec2& from, const Vec2& to)
    {
        if (Cross(to - from, b - from) > 0.0f)
            return false;
        sidePassed = true;
        return Math::IsLineSegmentsCrossing2D(a, b, from, to);
    }
    bool OnBoundary(u16, int, const Vec2&, const Vec2&) const { return true; }
    bool AfterTriangle(u16 t)
    {
        if (!sidePassed)
        {
            endTriangle = t;
            ++endTriangles;
        }
        sidePassed = false;
        return false;
    }
};

// The straight walk toward a target: strictly right of an edge only, so a
// target on an edge counts as inside; the first triangle holding the target
// ends the walk.
struct SNavmeshVisibleWalk
{
    Vec2 from, target;
    bool sidePassed = false;
    u16 found = INVALID_TRIANGLE;
    u16 lastPopped = INVALID_TRIANGLE;

    bool EdgePasses(u16, int, const Vec2& e0, const Vec2& e1)
    {
        if (!(Cross(e1 - e0, target - e0) < 0.0f))
            return false;
        sidePassed = true;
        return Math::IsLineSegmentsCrossing2D(from, target, e0, e1);
    }
    bool OnBoundary(u16, int, const Vec2&, const Vec2&) const { return true; }
    bool AfterTriangle(u16 t)
    {
        lastPopped = t;
        if (!sidePassed)
        {
            found = t;
            return true;
        }
        sidePassed = false;
        return false;
    }
};

// The closest wall point to a point within a disc, optionally only in front
// of the point along a direction.
struct SNavmeshWallSearch
{
    Vec2 centre;
    float radius;
    bool directional = false;
    Vec2 cut0, cut1; // the cut line across the disc, for the directional form
    bool found = false;
    float bestSq = FLT_MAX;
    Vec2 best;

    bool InFront(const Vec2& q) const { return Cross(cut1 - cut0, q - cut0) >= 0.0f; }

    bool EdgePasses(u16, int, const Vec2& from, const Vec2& to) const
    {
        if (Math::DistancePointSegment2D(centre, from, to) > radius)
            return false;
        if (!directional)
            return true;
        const bool front0 = InFront(from);
        const bool front1 = InFront(to);
        if (front0 && front1)
            return true;
        return (front0 || front1) && Math::IsLineSegmentsCrossing2D(from, to, cut0, cut1);
    }
    bool OnBoundary(u16, int, const Vec2& from, const Vec2& to)
    {
        Vec2 candidate = Math::ClosestPointOnSegment2D(centre, from, to);
        if (directional && !InFront(candidate))
            NavmeshLinesMeet(from, to, cut0, cut1, candidate);
        const float sq = (candidate - centre).LengthSq();
        if (sq < bestSq)
        {
            bestSq = sq;
            best = candidate;
            found = true;
        }
        return false;
    }
    bool AfterTriangle(u16) const { return false; }
};

struct SNavmeshSegmentWallSearch
{
    Vec2 a, b;
    float range;
    bool found = false;
    float bestSq = FLT_MAX;
    Vec2 onSegment, onWall;

    bool EdgePasses(u16, int, const Vec2& from, const Vec2& to) const
    {
        return Math::DistanceLineSegments2D(a, b, from, to) <= range;
    }
    bool OnBoundary(u16, int, const Vec2& from, const Vec2& to)
    {
        Vec2 p, q;
        Math::ClosestPointsOnTwoSegments2D(a, b, from, to, p, q);
        const float sq = (q - p).LengthSq();
        if (sq < bestSq)
        {
            bestSq = sq;
            onSegment = p;
            onWall = q;
            found = true;
        }
        return false;
    }
    bool AfterTriangle(u16) const { return false; }
};
} // namespace

// --- Walkability and walls ---

bool CNavmesh::PositionWalkable(const Vec3& p, float radius)
{
    const u16 start = GetTriangle(p);
    if (start == INVALID_TRIANGLE)
        return false;
    SNavmeshDiscWalk walk{NavmeshFlat(p), radius};
    return !FloodTriangles(start, walk);
}

bool CNavmesh::LineWalkable(const Vec3& a, const Vec3& b, unsigned flags)
{
    const u16 start = GetTriangle(a);
    if (start == INVALID_TRIANGLE)
        return false;
    SNavmeshThinWalk walk;
    walk.a = NavmeshFlat(a);
    walk.b = NavmeshFlat(b);
    if (FloodTriangles(start, walk))
        return false;
    if (flags & NO_ENDPOINT)
        return true;
    const Vec2 end = NavmeshFlat(b);
    if (walk.endTriangles == 1)
        return TriangleSurfaceInWindow(walk.endTriangle, end, b.z - 1.0f, b.z + 1.0f);
    const u16 endTriangle = LookupTriangle(end, b.z - 1.0f, b.z + 1.0f);
    return endTriangle != INVALID_TRIANGLE && FloodReachedPoint(endTriangle, end, b.z - 1.0f, b.z + 1.0f);
}

bool CNavmesh::LineWalkable(const Vec3& a, const Vec3& b, float radius, unsigned flags)
{
    const u16 start = GetTriangle(a);
    if (start == INVALID_TRIANGLE)
        return false;
    SNavmeshThickWalk walk{NavmeshFlat(a), NavmeshFlat(b), radius};
    if (FloodTriangles(start, walk))
        return false;
    if (flags & NO_ENDPOINT)
        return true;
    const u16 endTriangle = LookupTriangle(NavmeshFlat(b), b.z - 1.0f, b.z + 1.0f);
    return endTriangle != INVALID_TRIANGLE && m_triangleStamps[endTriangle] == m_searchStamp;
}

float CNavmesh::GetWallInRange(const Vec3& p, float radius, Vec3& wall)
{
    const u16 start = GetTriangle(p);
    if (start == INVALID_TRIANGLE)
    {
        wall = p;
        return 0.0f;
    }
    SNavmeshWallSearch search;
    search.centre = NavmeshFlat(p);
    search.radius = radius;
    FloodTriangles(start, search);
    if (!search.found)
        return FLT_MAX;
    wall = Vec3(search.best.x, search.best.y, p.z);
    return std::sqrt(search.bestSq);
}

float CNavmesh::GetWallInRangeInDirection(const Vec2& dir, const Vec3& p, float radius, Vec3& wall)
{
    const u16 start = GetTriangle(p);
    if (start == INVALID_TRIANGLE)
    {
        wall = p;
        return 0.0f;
    }
    SNavmeshWallSearch search;
    search.centre = NavmeshFlat(p);
    search.radius = radius;
    search.directional = true;
    search.cut0 = search.centre + Vec2(-dir.y, dir.x) * radius;
    search.cut1 = search.centre + Vec2(dir.y, -dir.x) * radius;
    FloodTriangles(start, search);
    if (!search.found)
        return FLT_MAX;
    wall = Vec3(search.best.x, search.best.y, p.z);
    return std::sqrt(search.bestSq);
}

float CNavmesh::GetWallInRange(const Vec3& a, const Vec3& b, float range, Vec3& onSegment, Vec3& onWall)
{
    const u16 start = GetTriangle(a);
    if (start == INVALID_TRIANGLE)
    {
        onSegment = a;
        onWall = a;
        return 0.0f;
    }
    SNavmeshSegmentWallSearch search;
    search.a = NavmeshFlat(a);
    search.b = NavmeshFlat(b);
    search.range = range;
    FloodTriangles(start, search);
    if (!search.found)
        return FLT_MAX;
    onSegment = Vec3(search.onSegment.x, search.onSegment.y, a.z);
    onWall = Vec3(search.onWall.x, search.onWall.y, a.z);
    return std::sqrt(search.bestSq);
}

u16 CNavmesh::GetTriangleVisibleFrom(const Vec2& target, const Vec3& from)
{
    const u16 start = GetTriangle(from);
    if (start == INVALID_TRIANGLE)
        return INVALID_TRIANGLE;
    // One more stamp for the search after the flood: keep both clear of a wrap.
    NextSearchStamp(1);
    --m_searchStamp;
    SNavmeshVisibleWalk walk;
    walk.from = NavmeshFlat(from);
    walk.target = target;
    if (FloodTriangles(start, walk))
        return walk.found;
    return FindPointInFlood(walk.lastPopped, target);
}

u16 CNavmesh::FindPointInFlood(u16 start, const Vec2& target)
{
    const u16 flooded = m_searchStamp;
    const u16 stamp = ++m_searchStamp;
    // Depth first, neighbours 0, 1, 2 in order: pushed in reverse, and a
    // triangle already searched is skipped when popped.
    m_searchStack.PushBack(start);
    u16 answer = INVALID_TRIANGLE;
    while (!m_searchStack.Empty())
    {
        const u16 t = m_searchStack.Back();
        m_searchStack.PopBack();
        if (m_triangleStamps[t] == stamp)
            continue;
        const CTriangleVertexes& v = m_triangles[t];
        if (Math::IsPointInsideTriangle2D(target, NavmeshFlat(m_vertices[v[0]]), NavmeshFlat(m_vertices[v[1]]),
                                          NavmeshFlat(m_vertices[v[2]])))
        {
            answer = t;
            break;
        }
        m_triangleStamps[t] = stamp;
        for (int i = 2; i >= 0; --i)
        {
            const u16 neighbour = m_neighbours[t][i];
            if (neighbour != INVALID_TRIANGLE && m_triangleStamps[neighbour] == flooded)
                m_searchStack.PushBack(neighbour);
        }
    }
    m_searchStack.Clear();
    return answer;
}

float CNavmesh::GetClosestFloorInRange(const Vec3& p, float range, Vec3& floor)
{
    if (!m_binTree)
        return FLT_MAX;
    static TDynArray<u16> aTriangles;
    const Box box({p.x - range, p.y - range, p.z - 1.0f}, {p.x + range, p.y + range, p.z + 1.0f});
    m_binTree->GetTrianglesInside(box, aTriangles, this);
    const Vec2 centre = NavmeshFlat(p);
    float best = range;
    Vec2 bestPoint;
    u16 bestTriangle = INVALID_TRIANGLE;
    for (const u16 t : aTriangles)
    {
        for (int i = 0; i < 3; ++i)
        {
            const Vec2 from = NavmeshFlat(m_vertices[m_triangles[t][i]]);
            const Vec2 to = NavmeshFlat(m_vertices[m_triangles[t][(i + 1) % 3]]);
            const Vec2 point = Math::ClosestPointOnSegment2D(centre, from, to);
            const float d = (point - centre).Length();
            if (d < best)
            {
                best = d;
                bestPoint = point;
                bestTriangle = t;
            }
        }
    }
    aTriangles.Clear();
    if (bestTriangle == INVALID_TRIANGLE)
        return FLT_MAX;
    floor = Vec3(bestPoint.x, bestPoint.y, ComputeHeight(bestTriangle, bestPoint));
    return best;
}
} // namespace PathLib
