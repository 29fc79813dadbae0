#pragma once
// CVisBeamTree: a two-way tree of planes describing the space seen from one
// eye point (or along one light direction): a view frustum minus the shadow
// volumes of the occluders in front of it. A point on the positive side of a
// node's plane goes to its front link, else to its back link; a link of 0 is
// a leaf, visible space in front and hidden space behind. Node 0 is the
// root, so 0 never names a child.
//
// Per frame: Clear, one frustum insertion, then occluders nearest first
// (InsertConvex), then queries.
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

    CVisBeamTree() = default;
    void Clear() { m_nodes.Clear(); }
    bool IsEmpty() const { return m_nodes.Count() == 0; }

    uint32_t GetNewNodeIndex(const Vec4& plane);
    uint32_t GetNewNodeIndex(const Vec3& p0, const Vec3& p1, const Vec3& p2);

    // The camera frustum's four side planes through the eye.
    void InsertFrustum(const Matrix& invViewProj, const Vec3& eye);
    // The shadow cascades' beam along the light direction.
    void InsertFrustum(const Matrix& cameraInvViewProj, const Matrix& cameraViewProj, const Matrix& shadowMatrix,
                       Vec3 lightDirection, float nearDistance, float farDistance);
    void InsertMirrorFrustum(const Matrix& invViewProj, const Vec3& eye, const Vec4& mirrorPlane);
    // One occluder polygon; directional for the cascade tree.
    template <bool directional>
    void InsertConvex(const CVisConvex& polygon, Vec4 plane, bool flip);

    // Where the box lies, from node on: SIDE_*; straddleNode is the node
    // whose plane cuts it.
    uint32_t GetPlaneSideRecursive(uint32_t node, const Box& box, uint32_t& straddleNode) const;
    bool IsVisible(const Box& box, uint32_t = 0) const { return IsVisible(0, box); }
    bool IsVisible(uint32_t node, const Box& box) const;
    // The box's faces towards the eye as polygons: finer than IsVisible.
    bool IsVisibleCheckConvex(const Box& box, uint32_t = 0) const;

    // Debug drawing through the line renderer ("v_show_beamtree").
    void DrawBeamTree(const CVisConvex& region) const;
    void DrawFrustum() const {}

    Vec3 m_eye = {0.0f, 0.0f, 0.0f};
    Vec3 m_direction = {0.0f, 0.0f, 0.0f};
    TDynArray<SVisBeamNode> m_nodes;

private:
    template <bool directional>
    void InsertConvexRecursive(uint32_t node, const CVisConvex& polygon, const Vec4& plane);
    bool IsVisibleRecursive(uint32_t node, const CVisConvex& polygon) const;
    void DrawBeamTreeRecursive(uint32_t node, const CVisConvex& region) const;
    void DrawSplit(uint32_t node, const CVisConvex& region, uint32_t colour) const;
    void DrawConvex(const CVisConvex& polygon) const;
};

extern template void CVisBeamTree::InsertConvex<false>(const CVisConvex&, Vec4, bool);
extern template void CVisBeamTree::InsertConvex<true>(const CVisConvex&, Vec4, bool);
