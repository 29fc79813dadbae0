/*
 * Answers position queries with a KD tree of node pointers: the range query turns its centre and
 * range into a box and passes it to the box query, which moves the tree's result list into out.
 */
#include "src/pathlib/NodeFinder.h"

#include <utility>

namespace PathLib
{

void CNodeFinder::Build(TDynArray<CPathNode*>& nodes)
{
    KD::KDEntry<CPathNode*> entry{nodes.begin(), nodes.end()};
    m_tree.Build(entry, KD::FreshTreeBounds());
}

void CNodeFinder::FindNodesInRectangle(const Box& box, TDynArray<CPathNode*>& out) const
{
    KD::KDQuery<CPathNode*> query;
    query.m_box = box;
    m_tree.FindIntersectingElements(query);
    out = std::move(query.m_elements);
}

void CNodeFinder::FindNodesInRange(const Vec3& centre, float range, TDynArray<CPathNode*>& out) const
{
    const Vec3 extent(range, range, range);
    FindNodesInRectangle(Box(centre - extent, centre + extent), out);
}

} // namespace PathLib
