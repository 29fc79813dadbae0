#pragma once
// CVisHalfEdgeMesh: the connected form of a level's occluder polygons while
// the occluder BSP is built. Corners are welded (exact equality), every
// polygon edge knows its neighbour's edge along the same two corners
// (twin), and a cell cut by a plane stays connected: the neighbour's edge is
// cut at the same point, so no T-junction is left. Read back as CVisConvex,
// an edge is flagged inner when its neighbour was read out earlier in the
// same pass.
//
// Indices are 16 bits: at most 65,536 vertices, half-edges (entry 0 is the
// null edge, "none") and cells.
//
// Thread-safety: one thread at a time (the BSP build).

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/visibility/VisConvex.h"

#include <cstdint>

struct SVisHalfEdge
{
    uint16_t m_next; // next half-edge of the same cell
    uint16_t m_twin; // the neighbouring cell's half-edge along the same corners; 0 none
    uint16_t m_from;
    uint16_t m_to;
};

class CVisHalfEdgeMesh
{
public:
    CVisHalfEdgeMesh() { Clear(); }

    // Empties the mesh and appends the null edge.
    void Clear();
    // The index of a stored vertex equal to v, else of v appended.
    uint16_t AddVertex(const Vec3& v);
    // Appends a half-edge of the cell being built, whose first half-edge is
    // first, pairing it with an earlier cell's edge along the same corners.
    uint16_t AddEdge(uint16_t from, uint16_t to, uint16_t first);
    // Appends a cell whose loop starts at half-edge first.
    void AddConvex(uint16_t first);
    // Cuts a half-edge and its twin at an existing vertex.
    void SplitEdge(uint16_t edge, uint16_t vertex, uint16_t& firstHalf, uint16_t& secondHalf);
    // CVisConvex::ESplitResult; the front piece keeps the cell's index, the
    // back piece is appended.
    int SplitConvex(uint16_t cell, const Vec4& plane, uint16_t& frontCell, uint16_t& backCell, float epsilon);
    int SplitConvexCheck(uint16_t cell, const Vec4& plane, float epsilon) const;
    // Appends the cell's corners with their edge flags to out; visited has
    // one bit per half-edge, cleared by the caller once per pass.
    void GetConvex(unsigned cell, CVisConvex& out, CBitSet& visited) const;
    // Walks every cell's loop; the number of cells.
    unsigned Check();
    void DumpStats() {}
    void DumpStatsConvex(uint16_t cell);

    TDynArray<Vec3> m_vertices;
    TDynArray<SVisHalfEdge> m_edges;
    TDynArray<uint16_t> m_cells;
};
