#pragma once
// Welding of a mesh's internal edges: a body sliding over two neighbouring
// triangles of a mesh is not caught on the edge between them. The kit
// computes welding information per triangle edge once, after the mesh's
// tree is made (Bullet's internal-edge information of the tree's
// triangles); from then on contact points on the tree's triangles have
// their normals corrected at internal edges (Bullet's internal-edge
// adjustment), in a tree alone or under a list. Every welding type but
// WELDING_TYPE_NONE welds both faces; weldOpenEdges and disableEdges are
// taken and change nothing.
//
// Failure: a tree that is not over that mesh is refused (HK_FAILURE); a
// mesh without triangles has nothing to weld.
// Threads: as building the tree, before bodies use it.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitShapes.h"

namespace hkpWeldingUtility
{
enum WeldingType
{
    WELDING_TYPE_ANTICLOCKWISE = 0,
    WELDING_TYPE_CLOCKWISE = 4,
    WELDING_TYPE_TWO_SIDED = 5,
    WELDING_TYPE_NONE = 6
};
} // namespace hkpWeldingUtility

struct hkpMeshWeldingUtility
{
    static hkResult computeWeldingInfo(const hkpExtendedMeshShape* mesh, const hkpMoppBvTreeShape* tree,
                                       hkpWeldingUtility::WeldingType weldingType, bool weldOpenEdges = false,
                                       bool disableEdges = false);
};
