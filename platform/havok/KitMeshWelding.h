#pragma once
// Welding of a mesh's internal edges: a body sliding over two neighbouring
// triangles of a mesh should not be caught on the edge between them. The
// kit computes welding information per triangle edge once, after the mesh's
// tree is made.
//
// Not done yet: the layer keeps no welding information, and contacts with
// mesh triangles keep Bullet's own normals (Bullet's internal-edge
// adjustment does not reach meshes under a list). The call checks its
// arguments only, so that callers are written as they will stay.
//
// Failure: a tree that is not over that mesh is refused (HK_FAILURE).
// Threads: as building the tree.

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
