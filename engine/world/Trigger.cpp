// The trigger volume. The corner list is the polygon, closed from the last
// corner to the first; the bounds carry the corners' XY extent and the
// vertical span, and m_bounds.max.z is rewritten from min.z + height by
// every change of either. Edge loops run from corner prev to corner i with
// prev starting at the last corner, so the closing edge comes first.
#include "engine/world/Trigger.h"

#include "core/log/Log.h"
#include "core/math/polygons/Clipping.h"
#include "core/math/Geometry2D.h"
#include "core/math/polygons/Polygon2D.h"
#include "core/math/Random.h"
#include "engine/visibility/LineRender.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
Vec2 XY(const Vec3& v) { return {v.x, v.y}; }

// Whether the closed ranges [a0, a1] and [b0, b1] (each in either order)
// overlap on both axes: edges outside a query's rectangle are skipped before
// their exact test.
bool RangesOverlap2D(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1)
{
    return std::max(a0.x, a1.x) >= std::min(b0.x, b1.x) && std::min(a0.x, a1.x) <= std::max(b0.x, b1.x) &&
           std::max(a0.y, a1.y) >= std::min(b0.y, b1.y) && std::min(a0.y, a1.y) <= std::max(b0.y, b1.y);
}

// Whether segment a-b crosses any edge of the polygon whose range overlaps it.
bool CrossesAnyEdge(const TDynArray<Vec2>& points, const Vec2& a, const Vec2& b)
{
    const uint32_t n = points.Count();
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        if (RangesOverlap2D(points[prev], points[i], a, b) &&
            Math::IsLineSegmentsCrossing2D(a, b, points[prev], points[i]))
            return true;
    }
    return false;
}

// A uniform draw between lo and hi.
float Between(float lo, float hi) { return lo + GRand.Random() * (hi - lo); }

// Twice the area of the fan triangle (p0, p[i], p[i + 1]), unsigned.
float FanArea(const TDynArray<Vec2>& p, uint32_t i) { return std::fabs(Cross(p[i + 1] - p[0], p[i] - p[0])); }

// One debug batch of six vertices per edge, placed by pattern: each entry
// picks the edge's start or end corner and the bottom or the top.
struct SEdgeCorner
{
    bool next;
    bool top;
};

void RenderEdges(const TDynArray<Vec2>& points, const Box& bounds, EPrimType prim, uint32_t colour,
                 const SEdgeCorner (&pattern)[6])
{
    const uint32_t n = points.Count();
    UtilVertex* v = GLineRender.Lock(6 * n, SG_Translucent1, prim, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (!v)
        return;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t j = i + 1 < n ? i + 1 : 0;
        for (const SEdgeCorner& c : pattern)
        {
            const Vec2& p = points[c.next ? j : i];
            v->m_pos = Vec3(p.x, p.y, c.top ? bounds.max.z : bounds.min.z);
            v->m_color = colour;
            v->m_uv = Vec2(0.0f, 0.0f);
            ++v;
        }
    }
    GLineRender.Unlock();
}

// The clipped overlap polygon; kept for the life of the process so that the
// overlap centre allocates only while it grows.
TDynArray<Vec2> GClippedScratch;
} // namespace

CTrigger::CTrigger()
    : m_bounds(Box::Empty())
    , m_height(0.0f)
{
}

CTrigger::~CTrigger() = default;

void CTrigger::ResetPoints()
{
    m_points.Clear();
    m_bounds = Box::Empty();
}

void CTrigger::SetHeight(float h)
{
    m_height = h;
    m_bounds.max.z = m_bounds.min.z + h;
}

void CTrigger::AddPoint(const Vec3& p)
{
    m_bounds.min = Min(m_bounds.min, p);
    m_bounds.max = Max(m_bounds.max, p);
    m_bounds.max.z = m_bounds.min.z + m_height;
    for (const Vec2& q : m_points)
    {
        if (q.x == p.x && q.y == p.y)
            return;
    }
    m_points.PushBack(XY(p));
}

void CTrigger::Move(float dx, float dy, float dz)
{
    const Vec2 shift(dx, dy);
    for (Vec2& q : m_points)
        q = q + shift;
    const Vec3 offset(dx, dy, dz);
    m_bounds.min = m_bounds.min + offset;
    m_bounds.max = m_bounds.max + offset;
}

bool CTrigger::InsideInternalCheck(const Vec2& p) const { return Math::IsPointInPolygon2D(p, m_points); }

bool CTrigger::IsInside(const Vec3& point, float margin) const
{
    const Box& b = m_bounds;
    if (point.x < b.min.x || point.x > b.max.x || point.y < b.min.y || point.y > b.max.y ||
        point.z < b.min.z - margin || point.z > b.max.z + margin)
        return false;
    return InsideInternalCheck(XY(point));
}

bool CTrigger::IsInside(const Box& box) const
{
    const Box& b = m_bounds;
    if (box.min.x < b.min.x || box.min.y < b.min.y || box.min.z < b.min.z || box.max.x > b.max.x ||
        box.max.y > b.max.y || box.max.z > b.max.z)
        return false;
    const Vec2 lo = XY(box.min);
    const Vec2 hi = XY(box.max);
    if (!InsideInternalCheck(lo))
        return false;
    const uint32_t n = m_points.Count();
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        if (RangesOverlap2D(m_points[prev], m_points[i], lo, hi) &&
            Math::LineIntersectsAABBBox2D(m_points[prev], m_points[i], lo, hi))
            return false;
    }
    return true;
}

bool CTrigger::LineCollide(const Vec3& a, const Vec3& b) const
{
    const Vec3 lo = Min(a, b);
    const Vec3 hi = Max(a, b);
    if (hi.x < m_bounds.min.x || lo.x > m_bounds.max.x || hi.y < m_bounds.min.y || lo.y > m_bounds.max.y ||
        hi.z < m_bounds.min.z || lo.z > m_bounds.max.z)
        return false;
    if (InsideInternalCheck(XY(b)))
        return true;
    return CrossesAnyEdge(m_points, XY(a), XY(b));
}

bool CTrigger::IsLineInside(const Vec3& a, const Vec3& b, bool checkEnd) const
{
    const float minZ = m_bounds.min.z;
    const float maxZ = m_bounds.max.z;
    if (b.z < minZ || b.z > maxZ)
        return false;
    if (checkEnd && (a.z < minZ || a.z > maxZ || !InsideInternalCheck(XY(b))))
        return false;
    return !CrossesAnyEdge(m_points, XY(a), XY(b));
}

bool CTrigger::IsLineInside(const Vec3& start, const Vec3& end, Vec3& exitPoint, bool checkStart) const
{
    const float minZ = m_bounds.min.z;
    const float maxZ = m_bounds.max.z;
    if (checkStart && (start.z < minZ || start.z > maxZ || !InsideInternalCheck(XY(start))))
    {
        exitPoint = start;
        return false;
    }

    // Clip the end to the top or bottom plane it lies beyond.
    constexpr float kMinRise = 1e-7f;
    Vec3 clippedEnd = end;
    const bool clipped = end.z > maxZ || end.z < minZ;
    if (clipped)
    {
        const float dz = end.z - start.z;
        const float plane = end.z > maxZ ? maxZ : minZ;
        if ((end.z > maxZ && dz < kMinRise) || (end.z < minZ && -dz < kMinRise))
        {
            exitPoint = start;
            return false;
        }
        clippedEnd = start + (end - start) * ((plane - start.z) / dz);
    }

    // The first wall crossing along the clipped segment.
    const Vec2 s = XY(start);
    const Vec2 e = XY(clippedEnd);
    float first = std::numeric_limits<float>::infinity();
    const uint32_t n = m_points.Count();
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        float t;
        if (RangesOverlap2D(m_points[prev], m_points[i], s, e) &&
            Math::IsLineSegmentsCrossing2D(s, e, m_points[prev], m_points[i], t))
            first = std::min(first, t);
    }
    if (first <= 1.0f)
    {
        exitPoint = start + (clippedEnd - start) * first;
        return false;
    }
    if (!clipped)
        return true;
    exitPoint = clippedEnd;
    return false;
}

bool CTrigger::NearestEdgePoint(const Vec2& p, Vec2& nearest, float& distanceSq) const
{
    // Unbounded start: the nearest edge is found however far the point is.
    distanceSq = std::numeric_limits<float>::infinity();
    // Edges in corner order, the closing edge last: of equally near edges
    // the first one's point is kept.
    const uint32_t n = m_points.Count();
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vec2& a = m_points[i];
        const Vec2& b = m_points[i + 1 < n ? i + 1 : 0];
        // A zero-length edge (a single corner) has its corner as nearest point.
        const Vec2 q = (a.x == b.x && a.y == b.y) ? a : Math::ClosestPointOnSegment2D(p, a, b);
        const float d = (q - p).LengthSq();
        if (d < distanceSq)
        {
            distanceSq = d;
            nearest = q;
        }
    }
    return n > 0;
}

float CTrigger::PointDistanceSq(const Vec3& p) const
{
    const Box& b = m_bounds;
    if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z &&
        InsideInternalCheck(XY(p)))
        return 0.0f;
    Vec2 nearest;
    float d;
    if (!NearestEdgePoint(XY(p), nearest, d))
        return kFloatMax;
    if (p.z < b.min.z)
        d += (p.z - b.min.z) * (p.z - b.min.z);
    else if (p.z > b.max.z)
        d += (p.z - b.max.z) * (p.z - b.max.z);
    return d;
}

float CTrigger::PointDistance2DSq(const Vec2& p) const
{
    const Box& b = m_bounds;
    if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && InsideInternalCheck(p))
        return 0.0f;
    Vec2 nearest;
    float d;
    return NearestEdgePoint(p, nearest, d) ? d : kFloatMax;
}

Vec2 CTrigger::CalculateNearestPoint(const Vec2& p) const
{
    Vec2 nearest = p;
    float d;
    NearestEdgePoint(p, nearest, d);
    return nearest;
}

bool CTrigger::IsColliding(const CTrigger* other) const
{
    const Box& a = m_bounds;
    const Box& b = other->m_bounds;
    if (a.max.x < b.min.x || a.min.x > b.max.x || a.max.y < b.min.y || a.min.y > b.max.y || a.max.z < b.min.z ||
        a.min.z > b.max.z)
        return false;
    return Math::IsPolygonsIntersecting2D(m_points, other->m_points);
}

Vec3 CTrigger::GetCentralCollidingPoint(const CTrigger* other) const
{
    GClippedScratch.Clear();
    if (other->m_points.Count() >= 3)
        Math::ClipPolygon(m_points, other->m_points, GClippedScratch);
    if (GClippedScratch.Empty())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CTrigger::GetCentralCollidingPoint: the triggers do not overlap\n");
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    Vec2 mean(0.0f, 0.0f);
    for (uint32_t i = 0; i < GClippedScratch.Count(); ++i)
    {
        const float w = 1.0f / float(i + 1);
        mean = mean * (float(i) * w) + GClippedScratch[i] * w;
    }
    GClippedScratch.Clear();
    const float top = std::min(m_bounds.max.z, other->m_bounds.max.z);
    const float bottom = std::max(m_bounds.min.z, other->m_bounds.min.z);
    return Vec3(mean.x, mean.y, (top + bottom) * 0.5f);
}

Vec3 CTrigger::CalculateRandomPoint(int mode) const
{
    if (mode != RandomRejection)
        return RandomPointByArea();
    const Box& b = m_bounds;
    const float z = Between(b.min.z, b.max.z);
    for (int attempt = 0; attempt < RandomRejectionAttempts; ++attempt)
    {
        const float x = Between(b.min.x, b.max.x);
        const float y = Between(b.min.y, b.max.y);
        if (InsideInternalCheck(Vec2(x, y)))
            return Vec3(x, y, z);
    }
    // A polygon of little or no area: take a point of its fan instead.
    return RandomPointByArea();
}

Vec3 CTrigger::RandomPointByArea() const
{
    const TDynArray<Vec2>& p = m_points;
    const uint32_t n = p.Count();
    if (n == 0)
        return m_bounds.Center();
    if (n < 3)
        return Vec3(p[0].x, p[0].y, Between(m_bounds.min.z, m_bounds.max.z));

    // Fan triangle k is (p0, p[k + 1], p[k + 2]); weighed by its area, summed
    // again during the walk instead of kept in a table.
    uint32_t k = 0;
    if (n > 3)
    {
        float total = 0.0f;
        for (uint32_t i = 1; i + 1 < n; ++i)
            total += FanArea(p, i);
        const float target = GRand.Random() * total;
        float sum = 0.0f;
        for (k = 0; k + 3 < n; ++k)
        {
            sum += FanArea(p, k + 1);
            if (sum >= target)
                break;
        }
    }
    const float s = GRand.Random();
    const float t = GRand.Random();
    const Vec2 xy = p[0] * s + p[k + 1] * ((1.0f - s) * t) + p[k + 2] * ((1.0f - s) * (1.0f - t));
    return Vec3(xy.x, xy.y, Between(m_bounds.min.z, m_bounds.max.z));
}

void CTrigger::Render(uint32_t colour) const
{
    if (m_points.Count() < 2)
        return;
    // Per edge from corner i to corner j: the walls as two triangles, the
    // outline as its bottom, top and vertical line at i.
    static constexpr SEdgeCorner kWall[6] = {{false, false}, {true, false}, {false, true},
                                             {false, true},  {true, true},  {true, false}};
    static constexpr SEdgeCorner kOutline[6] = {{false, false}, {true, false},  {false, true},
                                                {true, true},   {false, false}, {false, true}};
    RenderEdges(m_points, m_bounds, PT_TRIANGLE_LIST, colour, kWall);
    RenderEdges(m_points, m_bounds, PT_LINE_LIST, 0xFFFFFFFFu, kOutline);
}
