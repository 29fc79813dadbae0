#pragma once
// CVisBeamTree: a two-way tree of planes describing the space seen from one
// eye point (or along one light direction): a view frustum minus the shadow
// volumes of the occluders in front of it. A point on the positive side of a
// node's plane goes to its front link, else to its back link; a link of 0 is
// a leaf, visible space in front and hidden space behind. Node 0 is the
// root, so 0 never names a child, and every link names a later node.
//
// Per frame: Clear, one frustum insertion on the cleared tree, then
// occluders nearest first (InsertConvex), then queries. An empty tree holds
// no visible space: its queries answer hidden and occluders add nothing.
//
// Limits: a query walk holds at most MaxWalkDepth nodes on its path; a
// deeper path answers visible, so nothing is culled wrongly.
//
// Thread-safety: written by its occluder job only; read by any number of
// visibility and node jobs after that job has finished.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/visibility/VisConvex.h"

#include <cstdint>

struct SVisBeamNode
{
    Vec4 m_plane;
    uint32_t m_front;
    uint32_t m_back;
};

class CVisBeamTree
{
public:
    enum ESide : uint32_t
    {
        SIDE_VISIBLE = 1,
        SIDE_HIDDEN = 2,
        SIDE_STRADDLE = 3,
    };

    // Nodes on the path of one query walk.
    static constexpr uint32_t MaxWalkDepth = 512;

    CVisBeamTree() = default;
    void Clear() { m_nodes.Clear(); }
    bool IsEmpty() const { return m_nodes.Count() == 0; }

    // --- Building ---
    // Appends a node with links 0 and returns its index.
    uint32_t GetNewNodeIndex(const Vec4& plane);
    // The plane through p0 with normal (p1 - p0) x (p2 - p0), normalised;
    // (1, 0, 0) when degenerate.
    uint32_t GetNewNodeIndex(const Vec3& p0, const Vec3& p1, const Vec3& p2);

    // The camera frustum's four side planes through the eye (no near or far
    // plane), chained by front links.
    void InsertFrustum(const Matrix& invViewProj, const Vec3& eye);
    // The shadow cascades' beam: planes through the outline of the camera
    // frustum cut to nearDistance..farDistance, parallel to the light
    // direction; the shadow matrix's side planes when there is no outline.
    void InsertFrustum(const Matrix& cameraInvViewProj, const Matrix& cameraViewProj, const Matrix& shadowMatrix,
                       Vec3 lightDirection, float nearDistance, float farDistance);
    // The camera frustum's planes and then the mirror's plane.
    void InsertMirrorFrustum(const Matrix& invViewProj, const Vec3& eye, const Vec4& mirrorPlane);
    // One occluder polygon; directional for the cascade tree. flip reverses
    // the polygon and negates the plane, so that the eye (or the direction)
    // ends on the plane's positive side.
    template <bool directional>
    void InsertConvex(const CVisConvex& polygon, Vec4 plane, bool flip);

    // --- Queries ---
    // Where the box lies, from node on: SIDE_*; straddleNode is the node
    // whose plane cuts it. A child box may start at its parent's straddle
    // node.
    uint32_t GetPlaneSideRecursive(uint32_t node, const Box& box, uint32_t& straddleNode) const;
    // Whether the box reaches visible space, by plane tests of the whole box
    // (the second argument, an object index, is not used).
    bool IsVisible(const Box& box, uint32_t = 0) const { return IsVisible(0, box); }
    bool IsVisible(uint32_t node, const Box& box) const;
    // The box's faces towards the eye cut as polygons by the planes: slower
    // and finer than IsVisible. True when the eye is inside the box.
    bool IsVisibleCheckConvex(const Box& box, uint32_t = 0) const;

    // --- Debug drawing (v_show_beamtree) ---
    // The tree's cuts of the region (the camera's far quad) and, by level,
    // its visible parts and the closing planes of occluders.
    void DrawBeamTree(const CVisConvex& region) const;
    void DrawFrustum() const {}

    Vec3 m_eye = {0.0f, 0.0f, 0.0f};       // camera or mirror eye; light direction x 10000
    Vec3 m_direction = {0.0f, 0.0f, 0.0f}; // zero, or the light direction of the cascade tree
    TDynArray<SVisBeamNode> m_nodes;       // node 0 is the root

private:
    void AppendFrustumPlanes(const Matrix& invViewProj, const Vec3& eye);
    // Makes each appended node from first on the front link of the one before.
    void ChainFront(uint32_t first);
    template <bool directional>
    void InsertConvexRecursive(uint32_t node, const CVisConvex& polygon, const Vec4& plane);
    template <bool directional>
    void AppendShadowChain(uint32_t node, const CVisConvex& polygon, const Vec4& plane);

    // SIDE_* of a box given by its centre and half size.
    static uint32_t GetPlaneSide(const Vec4& plane, const Vec3& centre, const Vec3& half);
    uint32_t GetPlaneSideRecursiveHelper(uint32_t node, const Vec3& centre, const Vec3& half,
                                         uint32_t& straddleNode) const;
    bool IsVisibleRecursive(uint32_t node, const CVisConvex& polygon, uint32_t depth) const;

    void DrawBeamTreeRecursive(uint32_t node, const CVisConvex& region, int level, uint32_t depth) const;
    void DrawSplit(uint32_t node, const CVisConvex& region, uint32_t colour) const;
    void DrawConvex(const CVisConvex& polygon) const;
};

extern template void CVisBeamTree::InsertConvex<false>(const CVisConvex&, Vec4, bool);
extern template void CVisBeamTree::InsertConvex<true>(const CVisConvex&, Vec4, bool);
