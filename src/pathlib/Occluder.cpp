// Occluders: creation, the convex polygon's geometry, its tests and queries,
// and the group that forwards to its pieces. Every convex test runs the edges
// in one order (corner 0 with the last corner, then corner i with corner
// i − 1) and skips the edges whose box misses the query's box, so a polygon
// costs little away from the query.
#include "src/pathlib/Occluder.h"

#include "core/math/Geometry2D.h"
#include "core/math/polygons/Polygon2D.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/ConvexShape.h"
#include "src/pathlib/Navmesh.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace PathLib
{
namespace
{
// Corners this close in both x and y count as one.
constexpr float OCCLUDER_SAME_VERTEX_EPSILON = 0.001f;
// How far past the radius a safe spot lies outside the edge.
constexpr float OCCLUDER_SAFE_SPOT_MARGIN = 0.01f;
// Height above a point or a segment that an occluder is looked for.
constexpr float OCCLUDER_WINDOW_HEIGHT = 2.0f;

// An axis-aligned window in x and y used to discard edges before the exact geometry runs; height
// plays no part in it.
struct SOccluderRect
{
    Vec2 m_min;
    Vec2 m_max;
};

SOccluderRect OccluderRectAround(const Vec2& p, float radius)
{
    return {{p.x - radius, p.y - radius}, {p.x + radius, p.y + radius}};
}

// The segment's box widened by radius on every side, so an edge within radius of the segment
// always touches it. Without the widening, the distance tests would skip edges that lie beside the
// segment yet too close to it.
SOccluderRect OccluderRectOfSegment(const Vec2& a, const Vec2& b, float radius)
{
    return {{std::fmin(a.x, b.x) - radius, std::fmin(a.y, b.y) - radius},
            {std::fmax(a.x, b.x) + radius, std::fmax(a.y, b.y) + radius}};
}

// Compares boxes only, borders included, so it may accept an edge that stays clear of the
// rectangle but does not reject one that reaches it. The edge (0,0)–(10,10) passes for the window
// x 8..10, y 0..2 although it runs well away from it; the exact test in the visitor settles such
// cases.
bool OccluderEdgeTouchesRect(const Vec2& a, const Vec2& b, const SOccluderRect& rect)
{
    return std::fmin(a.x, b.x) <= rect.m_max.x && std::fmax(a.x, b.x) >= rect.m_min.x &&
           std::fmin(a.y, b.y) <= rect.m_max.y && std::fmax(a.y, b.y) >= rect.m_min.y;
}

// Calls visit(from, to) for each edge in the fixed order; visit returns false
// to stop, and so does the loop.
template <class TVisit>
bool OccluderForEachEdge(const TDynArray<Vec2>& corners, TVisit&& visit)
{
    // True means that every edge was visited, false that visit stopped the loop; the callers build
    // their answers on this. An empty list visits nothing and gives true, and a single corner
    // gives one edge from that corner to itself.
    const uint32_t count = corners.Count();
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vec2& from = corners[i == 0 ? count - 1 : i - 1];
        if (!visit(from, corners[i]))
            return false;
    }
    return true;
}

// The edges of the loop above whose box touches rect.
template <class TVisit>
bool OccluderForEachEdgeNear(const TDynArray<Vec2>& corners, const SOccluderRect& rect, TVisit&& visit)
{
    // A skipped edge counts as "go on", the same as a visitor returning true. The rectangle must
    // therefore cover everything the visitor could object to, or a blocking edge passes unnoticed.
    return OccluderForEachEdge(corners, [&](const Vec2& from, const Vec2& to)
                               { return !OccluderEdgeTouchesRect(from, to, rect) || visit(from, to); });
}

// Widens x and y only and never shrinks, so the box must start out empty; z is left to the caller.
void OccluderGrowBox2D(Box& box, const Vec2& p)
{
    box.min.x = std::fmin(box.min.x, p.x);
    box.min.y = std::fmin(box.min.y, p.y);
    box.max.x = std::fmax(box.max.x, p.x);
    box.max.y = std::fmax(box.max.y, p.y);
}

void OccluderGrowBox(Box& box, const Vec3& p)
{
    OccluderGrowBox2D(box, Vec2(p.x, p.y));
    box.min.z = std::fmin(box.min.z, p.z);
    box.max.z = std::fmax(box.max.z, p.z);
}

// Touching borders count as overlap on all three axes, which lets a window of zero size, with min
// equal to max, serve as a point test.
bool OccluderBoxesOverlap(const Box& box, const Vec3& min, const Vec3& max)
{
    return box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y && box.min.z <= max.z &&
           box.max.z >= min.z;
}

Vec2 OccluderFlat(const Vec3& p) { return {p.x, p.y}; }

// The limit applies to each axis separately, so two corners 0.0009 apart in both x and y are the
// same although they lie about 0.0013 apart.
bool OccluderAlmostSame(const Vec2& a, const Vec2& b)
{
    return std::fabs(a.x - b.x) <= OCCLUDER_SAME_VERTEX_EPSILON && std::fabs(a.y - b.y) <= OCCLUDER_SAME_VERTEX_EPSILON;
}

// v turned by the orientation: v + 2w(v × u) + 2((v × u) × u), u the
// quaternion's vector part.
Vec3 OccluderTurn(const Quaternion& q, const Vec3& v)
{
    // Expects a unit quaternion. The order of the cross products fixes the sense of the turn: with
    // z = w = 0.7071 and x = y = 0, the vector (1,0,0) becomes (0,-1,0). Swapping the operands in
    // v × u would turn the other way.
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 vu = Cross(v, u);
    return v + vu * (2.0f * q.w) + Cross(vu, u) * 2.0f;
}

// Builds the occluder for a chain of shapes linked by m_next: a lone shape gives a plain convex
// occluder, a longer chain a group with one piece per shape. compute fills in the polygon, so the
// angle and quaternion forms share everything else. The shape must not be null, and the caller
// receives a new object.
template <class TKind>
COccluder* OccluderCreate(bool persistant, CConvexShape* shape, uint32_t groupFlags, TKind&& compute)
{
    auto makePiece = [&](CConvexShape* piece) -> COccluder*
    {
        CConvexOccluder* occluder = persistant ? static_cast<CConvexOccluder*>(new CPersistantOccluder)
                                               : static_cast<CConvexOccluder*>(new CDynamicOccluder);
        // The polygon and its box must be ready before the piece is returned, because
        // AddSubOccluder reads the box once, at the moment the piece joins the group.
        compute(*occluder, piece);
        occluder->m_groupFlags = groupFlags;
        return occluder;
    };
    if (shape->m_next == nullptr)
        return makePiece(shape);
    COccludersGroup* group = new COccludersGroup(persistant);
    for (CConvexShape* piece = shape; piece != nullptr; piece = piece->m_next)
        group->AddSubOccluder(makePiece(piece));
    group->m_groupFlags = groupFlags;
    return group;
}
} // namespace

// --- Selection windows ---

bool OccluderSelectedByPoint(const Box& box, const Vec3& p) { return OccluderBoxesOverlap(box, p, p); }

bool OccluderSelectedByPoint(const Box& box, const Vec3& p, float radius)
{
    return OccluderBoxesOverlap(box, Vec3(p.x - radius, p.y - radius, p.z),
                                Vec3(p.x + radius, p.y + radius, p.z + OCCLUDER_WINDOW_HEIGHT));
}

// In height the window runs from the lower end of the segment to 2 above the higher end, so a
// sloping segment also selects occluders that it passes well above or below at their own place.
bool OccluderSelectedByLine(const Box& box, const Vec3& a, const Vec3& b, float radius)
{
    const Vec3 min(std::fmin(a.x, b.x) - radius, std::fmin(a.y, b.y) - radius, std::fmin(a.z, b.z));
    const Vec3 max(std::fmax(a.x, b.x) + radius, std::fmax(a.y, b.y) + radius,
                   std::fmax(a.z, b.z) + OCCLUDER_WINDOW_HEIGHT);
    return OccluderBoxesOverlap(box, min, max);
}

// --- COccluder ---

COccluder* COccluder::CreateFromShape(bool persistant, CConvexShape* shape, Vec3 position, float angle,
                                      uint32_t groupFlags)
{
    return OccluderCreate(persistant, shape, groupFlags,
                          [&](CConvexOccluder& occluder, CConvexShape* piece)
                          { occluder.ComputeFromShape(piece, position, angle); });
}

COccluder* COccluder::CreateFromShapeFull(bool persistant, CConvexShape* shape, Vec3 position,
                                          const Quaternion& orientation, uint32_t groupFlags)
{
    return OccluderCreate(persistant, shape, groupFlags,
                          [&](CConvexOccluder& occluder, CConvexShape* piece)
                          { occluder.ComputeFromShape(piece, position, orientation); });
}

// The defaults describe an occluder that blocks nothing and is near nothing: tests pass, distances
// are FLT_MAX with the out points untouched, and no free spot is found. The two-argument TestLine
// forwards to the three-argument one. CConvexOccluder forwards the other way for radius 0, so it
// has to override both forms, or the two would call each other endlessly.
bool COccluder::TestLine(const Vec3&, const Vec3&, float) { return true; }
bool COccluder::TestLine(const Vec3& from, const Vec3& to) { return TestLine(from, to, 0.0f); }
bool COccluder::TestPos(const Vec3&) { return true; }
bool COccluder::TestPos(const Vec3&, float) { return true; }
float COccluder::GetClosestPoint(const Vec3&, float, Vec3&) { return FLT_MAX; }
float COccluder::GetClosestPointInDirection(const Vec2&, const Vec3&, float, Vec3&) { return FLT_MAX; }
float COccluder::GetClosestPoint(const Vec3&, const Vec3&, float, Vec3&, Vec3&) { return FLT_MAX; }
bool COccluder::ComputeSafeSpot(CAreaDescription*, const Vec3&, float, Vec3&) { return false; }

// --- CConvexOccluder: building the polygon ---

void CConvexOccluder::ComputeFromVertexes(Vec2* vertices, uint32_t count, float minZ, float maxZ)
{
    // The heights are assigned while x and y are only widened by the corners, so the box must
    // still be empty in x and y when this is called. The corners are taken in the given order,
    // without a check for duplicates or direction.
    m_bbox.min.z = minZ;
    m_bbox.max.z = maxZ;
    m_vertices.Clear();
    m_vertices.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_vertices.PushBack(vertices[i]);
        OccluderGrowBox2D(m_bbox, vertices[i]);
    }
}

bool CConvexOccluder::ComputeFromShape(CConvexShape* shape, Vec3 position, float angle)
{
    m_vertices = shape->m_vertices;
    m_bbox.min.z = shape->m_bbox.min.z + position.z;
    m_bbox.max.z = shape->m_bbox.max.z + position.z;
    // A turn about the vertical axis keeps the polygon convex and its corners in order, so no new
    // hull is needed, and the heights only shift by position.z.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (Vec2& v : m_vertices)
    {
        // Turns first, then moves: with angle 90° and position (5,5), the corner (1,0) becomes
        // (0,1) and ends at (5,6).
        v = Vec2(c * v.x - s * v.y + position.x, s * v.x + c * v.y + position.y);
        OccluderGrowBox2D(m_bbox, v);
    }
    // A shape whose bottom lies above its top is flattened to its bottom height, so that the
    // overlap tests get an ordered z range.
    if (m_bbox.min.z > m_bbox.max.z)
        m_bbox.max.z = m_bbox.min.z;
    return true;
}

bool CConvexOccluder::ComputeFromShape(CConvexShape* shape, Vec3 position, const Quaternion& orientation)
{
    // The list is shared by all calls to avoid allocating each time, so it must be emptied first
    // and the method must not run on two threads at once.
    static TDynArray<Vec2> aInput;
    aInput.Clear();
    for (const Vec2& corner : shape->m_vertices)
    {
        // Each corner goes in at the bottom and at the top height, because a tilt moves the two
        // apart in plan. Four corners give eight points, whose hull is the footprint of the tilted
        // prism. Without a tilt the two points of a corner coincide in x and y.
        for (float z : {shape->m_bbox.min.z, shape->m_bbox.max.z})
        {
            const Vec3 turned = OccluderTurn(orientation, Vec3(corner.x, corner.y, z)) + position;
            OccluderGrowBox(m_bbox, turned);
            aInput.PushBack(OccluderFlat(turned));
        }
    }
    m_vertices.Clear();
    Math::ComputeConvexHull2D(aInput, m_vertices);
    // The result tells whether the hull needed no merging; false still leaves a filled polygon,
    // and OccluderCreate ignores it.
    return EnsureNoAlmostSameVertexes(m_vertices);
}

// Removes corners that nearly coincide with the one before them, then checks the last against the
// first, as they are neighbours across the closing edge. Returns true when nothing was removed.
bool CConvexOccluder::EnsureNoAlmostSameVertexes(TDynArray<Vec2>& corners)
{
    const uint32_t before = corners.Count();
    if (corners.Count() >= 2)
    {
        for (uint32_t i = 1; i < corners.Count(); ++i)
        {
            // The comparison is with the last corner kept, not the last one seen. For x values 0,
            // 0.0008 and 0.0016 the second goes, and the third stays because it is 0.0016 from the
            // first. RemoveAt moves the next corner into place i, so i must not advance here.
            while (i < corners.Count() && OccluderAlmostSame(corners[i], corners[i - 1]))
                corners.RemoveAt(i);
        }
    }
    if (!corners.Empty() && OccluderAlmostSame(corners[0], corners.Back()))
        corners.PopBack();
    return corners.Count() == before;
}

// Makes the corners run counter-clockwise; returns true when the order was kept and false when it
// was reversed. The clockwise square (0,0), (0,1), (1,1), (1,0) has the closing edge (1,0)–(0,0),
// whose ray starts at (0.5,0) and points up. It meets only the edge at y = 1, and one crossing is
// odd, so the list is reversed.
bool CConvexOccluder::EnsurePointListProperDirection(TDynArray<Vec2>& corners)
{
    const uint32_t count = corners.Count();
    if (count < 2)
        return true;
    // A ray from the closing edge's midpoint along its right-hand normal; an
    // odd number of edges ahead means the right-hand side is inside.
    const Vec2 first = corners[0];
    const Vec2 last = corners[count - 1];
    const Vec2 origin = (first + last) * 0.5f;
    const Vec2 closing = first - last;
    const Vec2 ray(closing.y, -closing.x);
    constexpr float epsilon = 1e-7f;
    // Where on its edge the last counted crossing lay, 1 being the edge's end. Starting at 1 makes
    // a crossing right at corner 0 count as already handled.
    float lastCounted = 1.0f;
    uint32_t crossings = 0;
    for (uint32_t i = 1; i < count; ++i)
    {
        const Vec2 start = corners[i - 1];
        const Vec2 edge = corners[i] - start;
        const float denominator = Cross(edge, ray);
        if (denominator == 0.0f)
        {
            // This edge has no crossing, so the mark is cleared; otherwise a crossing at the start
            // of the next edge could be taken for a corner that was already counted.
            lastCounted = -1.0f;
            continue;
        }
        // t is the place along the edge where the ray's whole line cuts it, 0 at the start and 1
        // at the end. Whether that point lies ahead of or behind the origin is decided by the dot
        // product further down.
        const float t = Cross(origin - start, ray) / denominator;
        if (t < -epsilon || t > 1.0f + epsilon)
        {
            lastCounted = -1.0f;
            continue;
        }
        // The corner shared with the edge counted just before.
        if (t < epsilon && lastCounted >= 1.0f - epsilon)
            continue;
        const Vec2 crossing = start + edge * t;
        if (Dot(crossing - origin, ray) >= 0.0f)
        {
            ++crossings;
            lastCounted = t;
        }
    }
    if ((crossings & 1) == 0)
        return true;
    for (uint32_t i = 0, j = count - 1; i < j; ++i, --j)
        std::swap(corners[i], corners[j]);
    return false;
}

// Looks at x and y only, as do all the tests of the convex occluder. Height enters through the box
// selection, so a caller has to select by m_bbox first, or an occluder on another floor would
// block.
bool CConvexOccluder::IsPointInside(const Vec3& p) const
{
    return Math::IsPointInPolygon2D(OccluderFlat(p), m_vertices);
}

bool CConvexOccluder::IsCrossingLineSegment(const Vec3& a, const Vec3& b) const
{
    const Vec2 a2 = OccluderFlat(a);
    const Vec2 b2 = OccluderFlat(b);
    // The visitor goes on while the edges are not crossed, so a loop that ran to its end means no
    // crossing, hence the negation. A segment wholly inside the polygon crosses nothing and gives
    // false.
    return !OccluderForEachEdgeNear(m_vertices, OccluderRectOfSegment(a2, b2, 0.0f),
                                    [&](const Vec2& from, const Vec2& to)
                                    { return !Math::IsLineSegmentsCrossing2D(a2, b2, from, to); });
}

// --- CConvexOccluder: tests ---

bool CConvexOccluder::TestLine(const Vec3& from, const Vec3& to, float radius)
{
    if (radius == 0.0f)
        return TestLine(from, to);
    // Testing one end is enough: if only from is inside, the segment must cut an edge, which gives
    // distance 0 and fails the test below. If both ends are inside, this check catches it.
    if (IsPointInside(to))
        return false;
    const Vec2 a = OccluderFlat(from);
    const Vec2 b = OccluderFlat(to);
    return OccluderForEachEdgeNear(m_vertices, OccluderRectOfSegment(a, b, radius),
                                   [&](const Vec2& e0, const Vec2& e1)
                                   { return Math::DistanceLineSegments2D(a, b, e0, e1) > radius; });
}

bool CConvexOccluder::TestLine(const Vec3& from, const Vec3& to)
{
    // The crossing test misses a segment that lies wholly inside, and the check of from covers
    // that case.
    return !IsCrossingLineSegment(from, to) && !IsPointInside(from);
}

bool CConvexOccluder::TestPos(const Vec3& p) { return !IsPointInside(p); }

bool CConvexOccluder::TestPos(const Vec3& p, float radius)
{
    if (IsPointInside(p))
        return false;
    const Vec2 p2 = OccluderFlat(p);
    // A distance equal to the radius already blocks; the disc has to stay strictly clear of each
    // edge.
    return OccluderForEachEdgeNear(m_vertices, OccluderRectAround(p2, radius),
                                   [&](const Vec2& e0, const Vec2& e1)
                                   { return Math::DistancePointSegment2D(p2, e0, e1) > radius; });
}

// --- CConvexOccluder: closest points ---

float CConvexOccluder::GetClosestPoint(const Vec3& p, float radius, Vec3& out)
{
    // A point inside is its own closest point, at distance 0 and with its own z, whereas points
    // found on an edge get the bottom of the box as z.
    if (IsPointInside(p))
    {
        out = p;
        return 0.0f;
    }
    const Vec2 p2 = OccluderFlat(p);
    // Squared distances avoid a root per edge. As the comparison is strict, an edge exactly at the
    // radius is not found: with radius 5, an edge at distance 3 gives 9 < 25 and the result 3, one
    // at distance 5 gives FLT_MAX and leaves out untouched.
    float best = radius * radius;
    bool found = false;
    OccluderForEachEdgeNear(m_vertices, OccluderRectAround(p2, radius),
                            [&](const Vec2& e0, const Vec2& e1)
                            {
                                const Vec2 c = Math::ClosestPointOnSegment2D(p2, e0, e1);
                                const float distanceSq = (c - p2).LengthSq();
                                if (distanceSq < best)
                                {
                                    out = Vec3(c.x, c.y, 0.0f);
                                    best = distanceSq;
                                    found = true;
                                }
                                return true;
                            });
    if (!found)
        return FLT_MAX;
    out.z = m_bbox.min.z;
    return std::sqrt(best);
}

// Like GetClosestPoint, but only the half-plane ahead of p counts, the line across direction
// included. Only the sign and the ratio of side values are used, so direction need not have unit
// length. A zero direction makes each side value 0, and the search then equals the plain one.
float CConvexOccluder::GetClosestPointInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out)
{
    if (IsPointInside(p))
    {
        out = p;
        return 0.0f;
    }
    const Vec2 p2 = OccluderFlat(p);
    // The crossbar through p, across the direction; side ≥ 0 is on or ahead.
    const Vec2 across = Vec2(-direction.y, direction.x) * radius;
    const Vec2 left = p2 + across;
    const Vec2 bar = (p2 - across) - left;
    auto side = [&](const Vec2& x) { return Cross(bar, x - left); };
    float best = radius * radius;
    bool found = false;
    OccluderForEachEdgeNear(m_vertices, OccluderRectAround(p2, radius),
                            [&](const Vec2& e0, const Vec2& e1)
                            {
                                const Vec2 c = Math::ClosestPointOnSegment2D(p2, e0, e1);
                                // c is the nearest point of the whole edge, so when it does not
                                // beat best, no part of the edge ahead of p can.
                                if ((c - p2).LengthSq() >= best)
                                    return true;
                                const float side0 = side(e0);
                                const float side1 = side(e1);
                                Vec2 candidate = c;
                                if (side(c) < 0.0f)
                                {
                                    if (side0 < 0.0f && side1 < 0.0f)
                                        return true;
                                    // The edge runs from behind to ahead: where it crosses the bar.
                                    if (side0 != side1)
                                        candidate = e0 + (e1 - e0) * (side0 / (side0 - side1));
                                }
                                // The point on the bar is farther away than c, so it must be
                                // compared with best again.
                                const float distanceSq = (candidate - p2).LengthSq();
                                if (distanceSq < best)
                                {
                                    out = Vec3(candidate.x, candidate.y, 0.0f);
                                    best = distanceSq;
                                    found = true;
                                }
                                return true;
                            });
    if (!found)
        return FLT_MAX;
    out.z = m_bbox.min.z;
    return std::sqrt(best);
}

float CConvexOccluder::GetClosestPoint(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment,
                                       Vec3& outOnOccluder)
{
    // Only a needs the inside check: if b alone is inside, the segment cuts an edge and the loop
    // finds distance 0, provided the radius is above 0.
    if (IsPointInside(a))
    {
        outOnSegment = a;
        outOnOccluder = a;
        return 0.0f;
    }
    const Vec2 a2 = OccluderFlat(a);
    const Vec2 b2 = OccluderFlat(b);
    float best = radius * radius;
    bool found = false;
    OccluderForEachEdgeNear(m_vertices, OccluderRectOfSegment(a2, b2, radius),
                            [&](const Vec2& e0, const Vec2& e1)
                            {
                                Vec2 onSegment;
                                Vec2 onEdge;
                                Math::ClosestPointsOnTwoSegments2D(a2, b2, e0, e1, onSegment, onEdge);
                                const float distanceSq = (onSegment - onEdge).LengthSq();
                                if (distanceSq < best)
                                {
                                    // Both points take the height of a, even where the segment
                                    // slopes; neither is a height on the occluder.
                                    outOnSegment = Vec3(onSegment.x, onSegment.y, a.z);
                                    outOnOccluder = Vec3(onEdge.x, onEdge.y, a.z);
                                    best = distanceSq;
                                    found = true;
                                }
                                return true;
                            });
    return found ? std::sqrt(best) : FLT_MAX;
}

// Pushes p out through an edge, so p must be inside the polygon; from outside, the same step would
// lead inwards. Returns false, with out unchanged, when no edge offers a free spot.
bool CConvexOccluder::ComputeSafeSpot(CAreaDescription* area, const Vec3& p, float radius, Vec3& out)
{
    const Vec2 p2 = OccluderFlat(p);
    // The first edge past which a free spot lies wins, not the nearest.
    return !OccluderForEachEdge(m_vertices,
                                [&](const Vec2& e0, const Vec2& e1)
                                {
                                    const Vec2 towards = Math::ClosestPointOnSegment2D(p2, e0, e1) - p2;
                                    const float distance = towards.Length();
                                    // A point lying on the edge gives no direction to push in, and
                                    // the division below would fail, so this edge is passed over.
                                    if (distance == 0.0f)
                                        return true;
                                    // Stretches the way to the edge so that it ends radius + 0.01
                                    // beyond it. With the edge 2 away and radius 0.5, the factor
                                    // is 2.51 / 2 = 1.255 and the spot lies 0.51 outside; without
                                    // the margin it would sit right at the radius, which TestPos
                                    // rejects.
                                    const Vec2 spot =
                                        p2 + towards * ((distance + radius + OCCLUDER_SAFE_SPOT_MARGIN) / distance);
                                    Vec3 candidate(spot.x, spot.y, p.z);
                                    float height;
                                    // The spot must have ground under it, and its z has to be set
                                    // to that ground before TestLocation looks for obstacles
                                    // there.
                                    if (!area->GetNavmesh().ComputeHeight(candidate, height))
                                        return true;
                                    candidate.z = height;
                                    if (!area->TestLocation(candidate, radius, 0))
                                        return true;
                                    out = candidate;
                                    return false;
                                });
}

// --- COccludersGroup ---

COccludersGroup::~COccludersGroup()
{
    // The group owns its pieces from AddSubOccluder on, so a piece must not be deleted elsewhere
    // or added to two groups.
    for (COccluder* piece : m_subOccluders)
        delete piece;
}

void COccludersGroup::AddSubOccluder(COccluder* occluder)
{
    m_subOccluders.PushBack(occluder);
    // The group's box is widened here only; a piece whose box changes after it was added could be
    // missed when the group is selected by its box.
    const Box& piece = occluder->m_bbox;
    m_bbox.min = Vec3(std::fmin(m_bbox.min.x, piece.min.x), std::fmin(m_bbox.min.y, piece.min.y),
                      std::fmin(m_bbox.min.z, piece.min.z));
    m_bbox.max = Vec3(std::fmax(m_bbox.max.x, piece.max.x), std::fmax(m_bbox.max.y, piece.max.y),
                      std::fmax(m_bbox.max.z, piece.max.z));
}

void COccludersGroup::OnAddition(CNavigationGraph* graph)
{
    for (COccluder* piece : m_subOccluders)
        piece->OnAddition(graph);
}

void COccludersGroup::OnRemoval(CNavigationGraph* graph)
{
    for (COccluder* piece : m_subOccluders)
        piece->OnRemoval(graph);
}

void COccludersGroup::OnGraphGeneration(CNavigationGraph* graph)
{
    for (COccluder* piece : m_subOccluders)
        piece->OnGraphGeneration(graph);
}

bool COccludersGroup::TestLine(const Vec3& from, const Vec3& to, float radius)
{
    for (COccluder* piece : m_subOccluders)
    {
        // The box check is not just a shortcut: the pieces ignore height, so this is what lets a
        // line pass above or below a piece. The other queries of the group select their pieces in
        // the same way.
        if (OccluderSelectedByLine(piece->m_bbox, from, to, radius) && !piece->TestLine(from, to, radius))
            return false;
    }
    return true;
}

bool COccludersGroup::TestLine(const Vec3& from, const Vec3& to)
{
    for (COccluder* piece : m_subOccluders)
    {
        if (OccluderSelectedByLine(piece->m_bbox, from, to, 0.0f) && !piece->TestLine(from, to))
            return false;
    }
    return true;
}

bool COccludersGroup::TestPos(const Vec3& p)
{
    for (COccluder* piece : m_subOccluders)
    {
        if (OccluderSelectedByPoint(piece->m_bbox, p) && !piece->TestPos(p))
            return false;
    }
    return true;
}

bool COccludersGroup::TestPos(const Vec3& p, float radius)
{
    for (COccluder* piece : m_subOccluders)
    {
        if (OccluderSelectedByPoint(piece->m_bbox, p, radius) && !piece->TestPos(p, radius))
            return false;
    }
    return true;
}

float COccludersGroup::GetClosestPoint(const Vec3& p, float radius, Vec3& out)
{
    float best = FLT_MAX;
    for (COccluder* piece : m_subOccluders)
    {
        if (!OccluderSelectedByPoint(piece->m_bbox, p, radius))
            continue;
        Vec3 point;
        // The piece writes to a local point, and out changes only when the distance improves. A
        // miss returns FLT_MAX, which is not below the starting value, so out stays untouched if
        // all pieces miss. On a tie the earlier piece wins.
        const float distance = piece->GetClosestPoint(p, radius, point);
        if (distance < best)
        {
            best = distance;
            out = point;
        }
    }
    return best;
}

float COccludersGroup::GetClosestPointInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out)
{
    float best = FLT_MAX;
    for (COccluder* piece : m_subOccluders)
    {
        if (!OccluderSelectedByPoint(piece->m_bbox, p, radius))
            continue;
        Vec3 point;
        const float distance = piece->GetClosestPointInDirection(direction, p, radius, point);
        if (distance < best)
        {
            best = distance;
            out = point;
        }
    }
    return best;
}

float COccludersGroup::GetClosestPoint(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment,
                                       Vec3& outOnOccluder)
{
    float best = FLT_MAX;
    for (COccluder* piece : m_subOccluders)
    {
        // Each piece is asked with the full radius rather than the best distance so far, so the
        // order of the pieces matters only for ties.
        if (!OccluderSelectedByLine(piece->m_bbox, a, b, radius))
            continue;
        Vec3 onSegment;
        Vec3 onOccluder;
        const float distance = piece->GetClosestPoint(a, b, radius, onSegment, onOccluder);
        if (distance < best)
        {
            best = distance;
            outOnSegment = onSegment;
            outOnOccluder = onOccluder;
        }
    }
    return best;
}

bool COccludersGroup::ComputeSafeSpot(CAreaDescription* area, const Vec3& p, float radius, Vec3& out)
{
    for (COccluder* piece : m_subOccluders)
    {
        // The first piece that contains p gives the answer, even when it finds no spot; later
        // pieces are not asked. Checking TestPos first also meets the piece's need for a point
        // inside it.
        if (OccluderSelectedByPoint(piece->m_bbox, p) && !piece->TestPos(p))
            return piece->ComputeSafeSpot(area, p, radius, out);
    }
    // Nothing holds p: it is already safe where it stands.
    out = p;
    return true;
}

} // namespace PathLib
