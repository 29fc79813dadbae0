#pragma once
// CVisHalfEdgeMesh: the connected form of a level's occluder polygons while
// the occluder BSP is built. Corners are welded (exact equality), every
// polygon edge knows its neighbour's edge along the same two corners
// (twin), and a cell cut by a plane stays connected: the neighbour's edge is
// cut at the same point, so no T-junction is left. Read back as CVisConvex,
// an edge is flagged inner when its neighbour was read out earlier in the
// same pass.
//
// Indices are 16 bits: at most 65,535 vertices (0xFFFF is NoVertex, the
// answer of a refused AddVertex), 65,536 half-edges (entry 0 is the null
// edge, "none", and the answer of a refused AddEdge) and 65,536 cells. What
// would pass a limit is refused and leaves the mesh as it was; the first
// refusal logs a warning, and the mesh reports HasOverflowed() until Clear,
// so that a build reading it can drop it. No call, refused or not, breaks the
// invariants: every loop closed, twins symmetric along the same two corners.
//
// Welding and the twin search go through hashes of the vertices' positions
// and of the half-edges' corner pairs, kept in step by every call. The
// public arrays may be appended to or emptied directly (the hashes are
// rebuilt when a count no longer matches); stored entries must not be
// changed from outside.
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
    static constexpr uint32_t MaxVertices = 0xFFFF;
    static constexpr uint16_t NoVertex = 0xFFFF;
    static constexpr uint32_t MaxEdges = 0x10000;
    static constexpr uint32_t MaxCells = 0x10000;
    // The most half-edges of a cell that SplitConvex cuts; a larger cell
    // that straddles the plane is left uncut (answered as in front).
    static constexpr unsigned MaxSplitEdges = 31;

    CVisHalfEdgeMesh() { Clear(); }

    // Empties the mesh and appends the null edge.
    void Clear();
    // The index of a stored vertex equal to v, else of v appended; NoVertex
    // when the mesh is full.
    uint16_t AddVertex(const Vec3& v);
    // Appends a half-edge of the cell being built, whose first half-edge is
    // first, pairing it with an earlier cell's edge along the same corners
    // ("Occluders in T shape!" when that edge is paired already). 0 when
    // refused: the mesh is full, or from, to or first is not valid.
    uint16_t AddEdge(uint16_t from, uint16_t to, uint16_t first);
    // Appends a cell whose loop starts at half-edge first; refused when the
    // mesh holds MaxCells cells or first is not a half-edge.
    void AddConvex(uint16_t first);
    // Cuts a half-edge and its twin at an existing vertex: edge keeps the
    // first half, secondHalf is the new one. Refused (secondHalf = 0, edge
    // uncut) when the mesh is full or edge or vertex is not valid.
    void SplitEdge(uint16_t edge, uint16_t vertex, uint16_t& firstHalf, uint16_t& secondHalf);
    // CVisConvex::ESplitResult; the front piece keeps the cell's index, the
    // back piece is appended. A straddling cell that cannot be cut (more than
    // MaxSplitEdges half-edges, not convex against the plane, or a full mesh)
    // is left whole and answered SPLIT_FRONT, with a warning.
    int SplitConvex(uint16_t cell, const Vec4& plane, uint16_t& frontCell, uint16_t& backCell, float epsilon);
    int SplitConvexCheck(uint16_t cell, const Vec4& plane, float epsilon) const;
    // Appends the cell's corners with their edge flags to out; visited has
    // one bit per half-edge, cleared by the caller once per pass.
    void GetConvex(unsigned cell, CVisConvex& out, CBitSet& visited) const;
    // Walks every cell's loop; the number of cells.
    unsigned Check();
    void DumpStats() {}
    void DumpStatsConvex(uint16_t cell);
    // A vertex, half-edge or cell was refused for want of indices since the
    // last Clear.
    bool HasOverflowed() const { return m_overflowed; }

    TDynArray<Vec3> m_vertices;
    TDynArray<SVisHalfEdge> m_edges;
    TDynArray<uint16_t> m_cells;

private:
    // Marks the mesh overflowed; warns the first time.
    void Overflow(const char* what);
    // Rebuilds a hash whose array was changed from outside.
    void SyncHashes();
    void RehashVertices();
    void RehashEdges();
    // Appends a half-edge and hashes it.
    void AppendEdge(const SVisHalfEdge& edge);
    // Moves the end of a stored half-edge, keeping it hashed by its corners.
    void SetEdgeEnd(uint16_t edge, uint16_t to);
    void LinkEdge(uint16_t edge);
    void UnlinkEdge(uint16_t edge);
    uint16_t& EdgeBucket(uint16_t from, uint16_t to);

    bool m_overflowed = false;
    // Per bucket the first of a chain of vertices (index + 1; 0 ends it),
    // linked through m_vertexChain, one entry per vertex.
    TDynArray<uint16_t> m_vertexBuckets;
    TDynArray<uint16_t> m_vertexChain;
    // Per bucket the first of a chain of half-edges by their unordered
    // corner pair, in falling index order (0 ends it), linked through
    // m_edgeChain, one entry per half-edge (entry 0 unused).
    TDynArray<uint16_t> m_edgeBuckets;
    TDynArray<uint16_t> m_edgeChain;
};
