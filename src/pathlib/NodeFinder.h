#pragma once
// CNodeFinder: a waypoint graph's index of its nodes by position, a KD tree
// over node pointers keyed by node position. The graph builds it over its
// static nodes after generation or loading and adds and removes node-set
// nodes one by one through the tree. It collects the nodes in a box or in a
// cube around a point; nearest-node searches and box visits go through the
// tree with the caller's acceptor or functor (AcceptAll takes every node).
//
// Failure: a finder over no nodes finds nothing. Nodes are not owned; the
// graph rebuilds the finder when node addresses move.
//
// Threads: main thread, as its graph.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "src/pathlib/KDTree.h"
#include "src/pathlib/PathNode.h"

namespace PathLib
{

// The KD tree's view of a node pointer: its key is the node's position, and
// two elements are the same when the pointers are equal.
struct CNodeFinderElementHelper
{
    static const Vec3& GetKey(CPathNode* const& node) { return node->GetPosition(); }
    static bool AreEqual(CPathNode* const& a, CPathNode* const& b) { return a == b; }
};

class CNodeFinder
{
public:
    using Tree = KD::KDTree<CPathNode*, CNodeFinderElementHelper>;

    // Accepts every node.
    struct AcceptAll
    {
        bool operator()(CPathNode*) const { return true; }
    };

    // Replaces the tree by a fresh build over the nodes (reordering the
    // list), with the root bounds of a fresh tree.
    void Build(TDynArray<CPathNode*>& nodes);

    // out becomes the list of nodes inside the box (borders included).
    void FindNodesInRectangle(const Box& box, TDynArray<CPathNode*>& out) const;
    // out becomes the list of nodes inside the cube centre ± range on all
    // three axes (a cube, not a sphere).
    void FindNodesInRange(const Vec3& centre, float range, TDynArray<CPathNode*>& out) const;

    Tree& GetTree() { return m_tree; }
    const Tree& GetTree() const { return m_tree; }

private:
    Tree m_tree;
};

} // namespace PathLib
