#pragma once
// CNavmeshShrinker: pulls the border of a navigation mesh inwards by a
// radius, so that a mesh walkable by a point becomes one walkable by a disc
// of that radius. Border edges move inwards parallel to themselves, triangles
// that touch the border only at a corner have that corner cut off (the cut
// outline fanned into triangles), vertices no triangle uses are dropped and
// the mesh is re-initialised. Constructing the shrinker does all the work;
// the object keeps only its working maps.
//
// Vertex and triangle ids are 16-bit. Moved vertices are shared between
// neighbouring triangles through the replacement records, so edges shared
// before shrinking stay shared.
//
// Failure: a result that would need a vertex or triangle id of 0xFFFF or
// more (the mesh holds at most 65535 of each) is refused with a warning and
// the mesh is left unchanged. A corner between collinear edges slides the
// plain radius along its edge. A radius larger than a triangle allows makes
// edges cross over; the result is then whatever the moves give.
//
// Threads: main thread only, like the mesh it edits.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Set.h"
#include "src/pathlib/Navmesh.h"

#include <cstdint>

namespace PathLib
{
class CNavmeshShrinker
{
public:
    // The cut corners of one triangle: per corner a flag and its two new
    // vertices (the one towards the previous vertex, then the one towards the
    // next vertex).
    struct TriangleToSplit
    {
        std::uint8_t m_cut[3] = {0, 0, 0};
        u16 m_vertexes[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    };

    // Shrinks navmesh (not owned) by radius.
    CNavmeshShrinker(CNavmesh* navmesh, float radius);

    void Shrink();
    // Moves edge `edge` of the triangle (from vertex edge to vertex edge + 1)
    // inwards by the radius.
    void ShrinkTriangleFromLine(unsigned short triangle, unsigned edge);
    // Records the cut of one corner of the triangle in split.
    void ShrinkTriangleFromPoint(unsigned short triangle, unsigned short corner, TriangleToSplit& split);
    // The new vertex the radius away from corner towards `towards`.
    unsigned short GetVertexToVertex(unsigned short corner, unsigned short towards);
    // The new vertex on the edge corner–towards the radius away from the line
    // corner–other.
    unsigned short GetVertexToVertex(unsigned short corner, unsigned short towards, unsigned short other);

private:
    // The vertex made for (corner, towards) or for (corner, a replacement
    // partner of towards); 0xFFFF when none.
    u16 FindMovedVertex(u16 corner, u16 towards) const;
    // A new vertex at position for (corner, towards); 0xFFFF (and the result
    // refused) when the ids are used up.
    u16 AddMovedVertex(u16 corner, u16 towards, const Vec3& position);
    void AddReplacement(u16 from, u16 to);
    // Writes the kept and new triangles with the used vertices into the mesh.
    void WriteResult();

    CNavmesh* m_navmesh;
    u16 m_nextVertexId = 0;
    TMap<u16, Vec3> m_positions;
    TMap<u16, TMap<u16, u16>> m_movedVertices;
    u16 m_nextTriangleId = 0;
    TMap<u16, CNavmesh::CTriangleVertexes> m_newTriangles;
    TSet<u16> m_removedTriangles;
    TMap<u16, TSet<u16>> m_replacements;
    TSet<u16> m_borderVertices;
    float m_radius;
    // The mesh's triangles as the shrinking leaves them; the mesh itself is
    // written only once the whole result is known.
    TDynArray<CNavmesh::CTriangleVertexes> m_triangles;
    bool m_refused = false;
};
} // namespace PathLib
