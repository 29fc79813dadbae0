#pragma once
// Frustum: six view planes (a, b, c, d), not normalised, built from a
// view-projection matrix in the engine's row vector convention.
//
// SetFromMatrixDXClip (depth 0 to 1) builds the planes that Cull, the
// silhouette tables and the renderer's culling use, positive side outside,
// in the order near, far, left, right, bottom, top. SetFromMatrix (depth −1
// to 1) builds inward planes, positive side inside, in the order far, right,
// left, top, bottom, near; decals clip against those with ConvexPolygon.
//
// The silhouette tables: for each six-bit mask of the outside-plane order
// above (bit 0 near ... bit 5 top), the loop of frustum corners that outlines
// the frustum seen from the region outside exactly those planes. Entry k's
// loop is m_frustumPlaneBitsToEgdeNum[k] corner indices at offset
// m_frustumPlaneBitsToEgdeOffset[k] of m_frustumEdgesVertexIndex. They are
// filled before the program's entry and read by the visibility beam tree.
//
// Corner numbering (GetFrustumVerts): clip-space (x, y, z) 0 (−1, −1, 0),
// 1 (1, −1, 0), 2 (1, 1, 0), 3 (−1, 1, 0) on the near plane and 4 to 7 the
// same on the far plane (z = 1).

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

class Frustum
{
public:
    enum EPlane
    {
        PLANE_NEAR = 0,
        PLANE_FAR = 1,
        PLANE_LEFT = 2,
        PLANE_RIGHT = 3,
        PLANE_BOTTOM = 4,
        PLANE_TOP = 5,
    };

    static constexpr int kPlaneCount = 6;
    static constexpr int kEdgeIndexCount = 240;

    // --- Building ---
    void SetFromMatrixDXClip(const Matrix& viewProj);
    void SetFromMatrix(const Matrix& viewProj);

    // --- Queries ---
    // 0 outside, 1 intersecting, 2 inside, against planes from
    // SetFromMatrixDXClip. A box beyond any plane is outside even when it
    // straddles an earlier one.
    int Cull(const SIMDBox& box) const;

    const Vec4& Plane(int index) const { return m_planes[index]; }

    // The eight corners: clip corners through the inverse view-projection,
    // divided by w.
    static void GetFrustumVerts(Vec3* out, const Matrix& invViewProj);
    // The corners with the near and far distances moved to nearDist and
    // farDist, measured along the near plane's normal from the near plane;
    // far corners never move beyond the matrix's own far plane.
    static void GetFrustumVertsCustomNearFar(Vec3* out, const Matrix& invViewProj, float nearDist, float farDist);

    // --- Silhouette tables ---
    // Writes the corner loop of one plane mask (0 to 63) to out (room for six)
    // and returns its length; 0, with nothing written, when the mask outlines
    // no single loop.
    static unsigned ComputeFrustumEgdeDataForVoronoi(int planeMask, uint32_t* out);
    // Refills the three tables; returns true.
    static bool ComputeFrustumEgdeData();

    static int32_t m_frustumPlaneBitsToEgdeOffset[64];
    static int32_t m_frustumPlaneBitsToEgdeNum[64];
    static uint32_t m_frustumEdgesVertexIndex[kEdgeIndexCount];
    static bool m_frustumEdgeDataInitialized;

private:
    // Stores the plane in both copies.
    void SetPlane(int index, const Vec4& plane);

    Vec4 m_planes[kPlaneCount];
    // The same planes, 16-byte aligned for four-lane reads by Cull.
    alignas(16) Vec4 m_cullPlanes[kPlaneCount];
};
