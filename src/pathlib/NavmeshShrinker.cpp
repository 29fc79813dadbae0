// The navigation mesh shrinker. Every moved vertex is a new id keyed by
// (corner, vertex it slides towards); a triangle whose edge moved records
// each old corner and its replacement as partners, so that a neighbour
// sliding the same corner towards either partner finds the same new vertex.

#include "src/pathlib/NavmeshShrinker.h"

#include "core/log/Log.h"

#include <cmath>

namespace PathLib
{
namespace
{
// Doubles as the upper limit for ids: real vertices stop at 65534, so this value can mean "none"
// in lookups, in a refused addition and in the renumbering table of WriteResult.
constexpr u16 kNavmeshShrinkNoVertex = 0xFFFF;
// Below this sine a corner's two edges count as collinear.
constexpr float kNavmeshShrinkMinSine = 1e-6f;
} // namespace

// All the work happens during construction. When it returns, the mesh has either received its new
// geometry or been left alone, and navmesh may be null.
CNavmeshShrinker::CNavmeshShrinker(CNavmesh* navmesh, float radius)
    : m_navmesh(navmesh)
    , m_radius(radius)
{
    Shrink();
}

// Tries the exact pair first, then each partner of the towards vertex. If 7 was replaced by 12, a
// vertex stored for (3, 7) is also found when asked for (3, 12). Only the towards side is
// translated this way; the corner must match exactly.
u16 CNavmeshShrinker::FindMovedVertex(u16 corner, u16 towards) const
{
    const auto* fromCorner = m_movedVertices.Find(corner);
    if (!fromCorner)
        return kNavmeshShrinkNoVertex;
    if (const auto* made = fromCorner->second.Find(towards))
        return made->second;
    if (const auto* partners = m_replacements.Find(towards))
    {
        for (auto it = partners->second.begin(); !it.IsEnd(); ++it)
        {
            if (const auto* made = fromCorner->second.Find(*it))
                return made->second;
        }
    }
    return kNavmeshShrinkNoVertex;
}

// Running out of ids sets m_refused instead of wrapping to 0, which would alias an original
// vertex. Callers go on with the "none" id, and Shrink discards the whole result afterwards.
u16 CNavmeshShrinker::AddMovedVertex(u16 corner, u16 towards, const Vec3& position)
{
    if (m_nextVertexId == kNavmeshShrinkNoVertex)
    {
        m_refused = true;
        return kNavmeshShrinkNoVertex;
    }
    const u16 id = m_nextVertexId++;
    m_movedVertices[corner].Insert(towards, id);
    m_positions.Insert(id, position);
    return id;
}

// Stored in both directions, because a later triangle may ask with the old id or with the new one.
void CNavmeshShrinker::AddReplacement(u16 from, u16 to)
{
    m_replacements[from].Insert(to);
    m_replacements[to].Insert(from);
}

// Slides the corner by exactly the radius along the edge. A vertex that already exists for the
// pair wins, whatever distance it was placed at, which keeps neighbouring triangles joined along
// the shared edge.
unsigned short CNavmeshShrinker::GetVertexToVertex(unsigned short corner, unsigned short towards)
{
    const u16 found = FindMovedVertex(corner, towards);
    if (found != kNavmeshShrinkNoVertex)
        return found;
    const Vec3 a = m_positions[corner];
    const Vec3 along = (m_positions[towards] - a).Normalized();
    return AddMovedVertex(corner, towards, a + along * m_radius);
}

// Slides the corner far enough that its perpendicular distance from the line corner-other equals
// the radius. With radius 1 and a 30 degree corner the sine is 0.5, so it slides 2 along the edge
// and ends 2 * 0.5 = 1 from the line.
unsigned short CNavmeshShrinker::GetVertexToVertex(unsigned short corner, unsigned short towards, unsigned short other)
{
    const u16 found = FindMovedVertex(corner, towards);
    if (found != kNavmeshShrinkNoVertex)
        return found;
    const Vec3 a = m_positions[corner];
    const Vec3 along = (m_positions[towards] - a).Normalized();
    const Vec3 line = (m_positions[other] - a).Normalized();
    // The sine from the cross product stays exact near 0, where
    // sqrt(1 - cos²) would give a large distance for collinear edges.
    const float sine = Cross(along, line).Length();
    // Nearly collinear edges would make the quotient explode or divide by zero, so they fall back
    // to a plain slide by the radius.
    const float distance = sine > kNavmeshShrinkMinSine ? m_radius / sine : m_radius;
    return AddMovedVertex(corner, towards, a + along * distance);
}

// Moves one border edge inwards by rewriting the triangle in place. A second border edge of the
// same triangle therefore starts from the corners already moved by the first.
void CNavmeshShrinker::ShrinkTriangleFromLine(unsigned short triangle, unsigned edge)
{
    CNavmesh::CTriangleVertexes& t = m_triangles[triangle];
    // A copy, since the second slide and the partner loop both need the old corners after t has
    // been written.
    const CNavmesh::CTriangleVertexes before = t;
    // The two ends of the edge slide along the other two edges towards the
    // opposite vertex, the lower corner first: that order gives the new
    // vertices their ids.
    const int first = static_cast<int>(edge % 3);
    const int second = (first + 1) % 3;
    const int opposite = (first + 2) % 3;
    // Matters only for edge 2, which runs from corner 2 to corner 0: first is 2 and second is 0,
    // so lower becomes 0 and upper 2, with corner 1 opposite.
    const int lower = first < second ? first : second;
    const int upper = first < second ? second : first;
    t[lower] = GetVertexToVertex(before[lower], before[opposite], before[upper]);
    t[upper] = GetVertexToVertex(before[upper], before[opposite], before[lower]);
    for (int c = 0; c < 3; ++c)
    {
        if (t[c] != before[c])
            AddReplacement(before[c], t[c]);
    }
}

// Cuts off a corner that touches the border only at its point. The triangle itself is not changed,
// only the split record, so several corners of one triangle can be cut independently of each
// other.
void CNavmeshShrinker::ShrinkTriangleFromPoint(unsigned short triangle, unsigned short corner, TriangleToSplit& split)
{
    const CNavmesh::CTriangleVertexes& t = m_triangles[triangle];
    const u16 v = t[corner % 3];
    const u16 next = t[(corner + 1) % 3];
    const u16 previous = t[(corner + 2) % 3];
    const u16 towardsNext = GetVertexToVertex(v, next);
    const u16 towardsPrevious = GetVertexToVertex(v, previous);
    split.m_cut[corner % 3] = 1;
    // The point towards the previous corner goes first, so that walking the corners 0, 1, 2 gives
    // the outline in the triangle's own winding.
    split.m_vertexes[corner % 3][0] = towardsPrevious;
    split.m_vertexes[corner % 3][1] = towardsNext;
}

void CNavmeshShrinker::Shrink()
{
    struct LineInfo
    {
        unsigned m_count = 0;
    };

    m_refused = false;
    m_positions.Clear();
    m_movedVertices.Clear();
    m_newTriangles.Clear();
    m_removedTriangles.Clear();
    m_replacements.Clear();
    m_borderVertices.Clear();
    m_triangles.Clear();
    if (!m_navmesh || !m_navmesh->IsNavmeshLoaded())
        return;

    const u16 triangleCount = m_navmesh->GetTriangleCount();
    const u16 vertexCount = m_navmesh->GetVertexCount();
    const CNavmesh::CTriangleVertexes* triangles = m_navmesh->GetTriangles();
    const Vec3* vertices = m_navmesh->GetVertices();

    // Each edge is counted under both directions, so the lookup works whichever way a triangle
    // winds it. A count of 1 means no other triangle shares the edge, which makes it border.
    TMap<u16, TMap<u16, LineInfo>> edgeCounts;
    for (u16 t = 0; t < triangleCount; ++t)
    {
        for (int i = 0; i < 3; ++i)
        {
            const u16 a = triangles[t][i];
            const u16 b = triangles[t][(i + 1) % 3];
            ++edgeCounts[a][b].m_count;
            ++edgeCounts[b][a].m_count;
        }
    }
    auto count = [&edgeCounts](u16 a, u16 b) { return edgeCounts[a][b].m_count; };
    for (u16 t = 0; t < triangleCount; ++t)
    {
        for (int i = 0; i < 3; ++i)
        {
            const u16 a = triangles[t][i];
            const u16 b = triangles[t][(i + 1) % 3];
            if (count(a, b) < 2)
            {
                m_borderVertices.Insert(a);
                m_borderVertices.Insert(b);
            }
        }
    }

    // New ids continue after the original ones, so an id below vertexCount is always an unmoved
    // vertex.
    m_nextVertexId = vertexCount;
    m_nextTriangleId = triangleCount;
    for (u16 v = 0; v < vertexCount; ++v)
        m_positions.Insert(v, vertices[v]);
    m_triangles.Resize(triangleCount);
    for (u16 t = 0; t < triangleCount; ++t)
        m_triangles[t] = triangles[t];

    // Corner cuts wait until every border edge has moved, so that they pick up the vertices placed
    // by the edge pass instead of creating their own at the plain radius.
    TMap<u16, TDynArray<u16>> cornersToCut;
    for (u16 t = 0; t < triangleCount && !m_refused; ++t)
    {
        // A copy of the original corners: the edge moves below rewrite m_triangles[t], while the
        // counts and border vertices are known only by original ids.
        const CNavmesh::CTriangleVertexes v = m_triangles[t];
        const unsigned c01 = count(v[0], v[1]);
        const unsigned c12 = count(v[1], v[2]);
        const unsigned c02 = count(v[0], v[2]);
        const bool border0 = m_borderVertices.Contains(v[0]);
        const bool border1 = m_borderVertices.Contains(v[1]);
        const bool border2 = m_borderVertices.Contains(v[2]);
        if (c01 < 2)
            ShrinkTriangleFromLine(t, 0);
        if (c12 < 2)
            ShrinkTriangleFromLine(t, 1);
        // Corner 0 lies between edges 0 and 2, so it is cut only when both are shared and the
        // vertex still lies on the border. The else supplies the test of edge 2; corners 1 and 2
        // spell out both tests.
        if (c02 < 2)
            ShrinkTriangleFromLine(t, 2);
        else if (c01 >= 2 && border0)
            cornersToCut[t].PushBack(0);
        if (c01 >= 2 && c12 >= 2 && border1)
            cornersToCut[t].PushBack(1);
        if (c12 >= 2 && c02 >= 2 && border2)
            cornersToCut[t].PushBack(2);
    }

    for (auto it = cornersToCut.begin(); !it.IsEnd() && !m_refused; ++it)
    {
        const u16 t = it->first;
        TriangleToSplit split;
        for (uint32_t i = 0; i < it->second.Count(); ++i)
            ShrinkTriangleFromPoint(t, it->second[i], split);

        // Each cut corner contributes two points and each kept corner one, so three cuts fill all
        // six entries.
        u16 outline[6];
        unsigned points = 0;
        for (int c = 0; c < 3; ++c)
        {
            if (split.m_cut[c])
            {
                outline[points++] = split.m_vertexes[c][0];
                outline[points++] = split.m_vertexes[c][1];
            }
            else
                outline[points++] = m_triangles[t][c];
        }
        // Fans the convex outline from its first point into points - 2 triangles: one cut gives 4
        // points and 2 triangles, three cuts give 6 points and 4 triangles.
        for (unsigned p = 1; p + 1 < points; ++p)
        {
            if (m_nextTriangleId == INVALID_TRIANGLE)
            {
                m_refused = true;
                break;
            }
            m_newTriangles.Insert(m_nextTriangleId++,
                                  CNavmesh::CTriangleVertexes{{outline[0], outline[p], outline[p + 1]}});
        }
        // The fan replaces the triangle. Its id is not reused, so removed triangles still count
        // towards the id limit.
        m_removedTriangles.Insert(t);
    }

    // The mesh is written only in WriteResult, so returning here leaves it untouched however far
    // the passes got.
    if (m_refused)
    {
        GLogSystem.PrintF(
            nullptr, LOG_WARNING,
            "Navmesh shrinking needs more than 65535 vertices or triangles; the mesh is left unchanged\n");
        return;
    }
    WriteResult();
}

void CNavmeshShrinker::WriteResult()
{
    TDynArray<CNavmesh::CTriangleVertexes> result;
    result.Reserve(m_triangles.Count() - m_removedTriangles.Count() + m_newTriangles.Count());
    for (uint32_t t = 0; t < m_triangles.Count(); ++t)
    {
        if (!m_removedTriangles.Contains(static_cast<u16>(t)))
            result.PushBack(m_triangles[t]);
    }
    for (auto it = m_newTriangles.begin(); !it.IsEnd(); ++it)
        result.PushBack(it->second);

    // Used vertices keep their order (old ids before new ones) and are
    // numbered from 0.
    TDynArray<u16> newIndex;
    // One entry per id ever given out, original or new, since the triangles may name either kind.
    newIndex.Resize(m_nextVertexId);
    for (uint32_t v = 0; v < newIndex.Count(); ++v)
        newIndex[v] = kNavmeshShrinkNoVertex;
    uint32_t usedCount = 0;
    for (uint32_t t = 0; t < result.Count(); ++t)
    {
        for (int c = 0; c < 3; ++c)
        {
            u16& index = newIndex[result[t][c]];
            if (index == kNavmeshShrinkNoVertex)
            {
                // Zero is only a "used" mark here; the pass over newIndex below replaces it with
                // the final number. If ids 0, 2 and 5 are used, they become 0, 1 and 2.
                index = 0;
                ++usedCount;
            }
        }
    }
    TDynArray<Vec3> usedVertices;
    usedVertices.Reserve(usedCount);
    for (uint32_t v = 0; v < newIndex.Count(); ++v)
    {
        if (newIndex[v] == kNavmeshShrinkNoVertex)
            continue;
        newIndex[v] = static_cast<u16>(usedVertices.Count());
        usedVertices.PushBack(m_positions[static_cast<u16>(v)]);
    }
    for (uint32_t t = 0; t < result.Count(); ++t)
    {
        for (int c = 0; c < 3; ++c)
            result[t][c] = newIndex[result[t][c]];
    }

    // An empty result passes null pointers, because taking the address of element 0 needs an
    // element. The u16 casts lose nothing, as both counts are bounded by the id checks made
    // earlier.
    m_navmesh->SetGeometry(usedVertices.Count() ? &usedVertices[0] : nullptr, static_cast<u16>(usedVertices.Count()),
                           result.Count() ? &result[0] : nullptr, static_cast<u16>(result.Count()));
}
} // namespace PathLib
