#pragma once
// CVisBSP: the level's occluder polygons in one binary space partition. The
// render scene clears it, adds every polygon with its occluder's name and
// builds it whenever the set of occluders changes; every frame the occluder
// jobs walk it front to back from their beam tree's eye and insert the active
// cells, nearest first. After a build every leaf holds exactly one cell;
// cell k of the half-edge mesh is entry k of m_names, m_planes and m_active,
// so neighbouring cells of one surface share their inner edges.
//
// Failures: a polygon without a supporting plane is dropped with a warning;
// when the mesh runs out of indices the build leaves the BSP empty, so that
// nothing is hidden rather than something wrongly.
//
// Thread-safety: Clear, Add, Build and ActiveOccluder on one thread while no
// job reads the BSP; the walk and the insertions are const and keep their
// working state on the caller's stack, so several jobs may read at once. The
// debug drawing reads it like a job.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/visibility/VisConvex.h"
#include "engine/visibility/VisHalfEdgeMesh.h"

#include <cstdint>

class CVisBeamTree;

struct SVisBSPNode
{
    int32_t m_firstChild; // -1 leaf; else the front child, the back one follows it
    int32_t m_firstCell;  // head of the node's cell list, -1 empty
    Vec4 m_plane;         // splitting plane of an inner node; front = positive side
};

class CVisBSP
{
public:
    // Leaves beyond this many in view order are not inserted.
    static constexpr unsigned MaxWalkLeaves = 1000;
    static constexpr float SplitEpsilon = 0.001f;

    CVisBSP() { Clear(); }

    // Empties the mesh and every array; the root is an empty leaf.
    void Clear();
    // Appends a source polygon and its occluder name to the root's list.
    void Add(const CVisConvex& convex, String name);
    unsigned GetNewConvex();
    unsigned GetNewNode();
    // Pushes a cell onto the front of a node's list.
    void InsertConvexToNode(unsigned node, unsigned cell);
    // Builds the tree from the polygons added since Clear; false, with the
    // BSP left empty, when the mesh ran out of indices.
    bool Build();
    // How many other cells of the node's list the cell's plane would cut.
    unsigned SplitNodeCheck(unsigned node, unsigned cell) const;
    // Sets the flag of every cell of that name; false when none has it. A
    // build makes every cell active again.
    bool ActiveOccluder(String name, bool active);
    // Appends leaf indices front to back from the tree's eye; at most
    // MaxWalkLeaves are kept in leaves (count counts only those kept).
    void WalkFrontToBackRecursive(unsigned node, const CVisBeamTree& tree, unsigned* leaves, unsigned& count) const;
    // The active cells, nearest first: from an eye point (camera, mirror)
    // or, directional, along the cascade tree's direction.
    template <bool directional>
    void InsertIntoBeamTree(CVisBeamTree& tree) const;
    void DumpStats() {}

    // Debug drawing through the line renderer, for a debug pass. The active
    // cells in view order from the tree's eye, numbered (at most 1000);
    // v_show_bsp 2 adds the numbers, 3 the outlines, 4 the corner indices.
    void DrawBSP(const CVisBeamTree& tree) const;
    // One polygon filled as a fan, with the texts and outline of v_show_bsp.
    void DrawConvex(const CVisConvex& polygon, unsigned number) const;
    // The cell chosen by v_show_convex, if there is one.
    void DrawConvex() const;
    // Every half-edge, labelled; v_show_halfedge 2 labels the vertices too.
    void DrawHalfEdge() const;

    TDynArray<SVisBSPNode> m_nodes;
    TDynArray<CVisConvex> m_convexes; // source polygons; after a build the valid ones in order
    TDynArray<String> m_names;        // per cell (per source polygon until Build)
    TDynArray<Vec4> m_planes;         // per cell: plane of its source polygon
    TDynArray<int32_t> m_nextInNode;  // per cell: next in its node's list, -1 end
    TDynArray<uint32_t> m_active;     // per cell: 1 active, anything else inactive
    CVisHalfEdgeMesh m_mesh;

private:
    void CreateRootNode();
    void CreateHalfEdge();
    void SplitNodeRecursive(unsigned node);
    unsigned SplitNode(unsigned node, unsigned splitter);
    void DrawBSPRecursive(unsigned node, const CVisBeamTree& tree, CBitSet& visited, unsigned& number) const;
};

extern template void CVisBSP::InsertIntoBeamTree<false>(CVisBeamTree&) const;
extern template void CVisBSP::InsertIntoBeamTree<true>(CVisBeamTree&) const;
