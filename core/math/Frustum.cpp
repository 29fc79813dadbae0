#include "core/math/Frustum.h"

#include <cmath>

int32_t Frustum::m_frustumPlaneBitsToEgdeOffset[64];
int32_t Frustum::m_frustumPlaneBitsToEgdeNum[64];
uint32_t Frustum::m_frustumEdgesVertexIndex[Frustum::kEdgeIndexCount];
bool Frustum::m_frustumEdgeDataInitialized = Frustum::ComputeFrustumEgdeData();

namespace
{
// Each plane as a combination k0·C0 + k1·C1 + k2·C2 + k3·C3 of the matrix
// columns, so that plane·(x, y, z, 1) is that combination of clip x, y, z, w.
constexpr float kDXClipCoefficients[6][4] = {
    {0, 0, -1, 0},  // near
    {0, 0, 1, -1},  // far
    {-1, 0, 0, -1}, // left
    {1, 0, 0, -1},  // right
    {0, -1, 0, -1}, // bottom
    {0, 1, 0, -1},  // top
};
constexpr float kInwardCoefficients[6][4] = {
    {0, 0, -1, 1}, // far
    {-1, 0, 0, 1}, // right
    {1, 0, 0, 1},  // left
    {0, -1, 0, 1}, // top
    {0, 1, 0, 1},  // bottom
    {0, 0, 1, 1},  // near
};

Vec4 CombineColumns(const Matrix& m, const float* k)
{
    return m.Column(0) * k[0] + m.Column(1) * k[1] + m.Column(2) * k[2] + m.Column(3) * k[3];
}

// The twelve frustum edges: the two planes meeting in each (outside-plane
// order) and its two corners.
struct SFrustumEdge
{
    int firstPlane, secondPlane;
    uint32_t firstCorner, secondCorner;
};
constexpr SFrustumEdge kFrustumEdges[12] = {
    {Frustum::PLANE_NEAR, Frustum::PLANE_TOP, 3, 2},    {Frustum::PLANE_NEAR, Frustum::PLANE_RIGHT, 2, 1},
    {Frustum::PLANE_NEAR, Frustum::PLANE_BOTTOM, 1, 0}, {Frustum::PLANE_NEAR, Frustum::PLANE_LEFT, 0, 3},
    {Frustum::PLANE_FAR, Frustum::PLANE_TOP, 6, 7},     {Frustum::PLANE_FAR, Frustum::PLANE_RIGHT, 5, 6},
    {Frustum::PLANE_FAR, Frustum::PLANE_BOTTOM, 4, 5},  {Frustum::PLANE_FAR, Frustum::PLANE_LEFT, 7, 4},
    {Frustum::PLANE_RIGHT, Frustum::PLANE_TOP, 2, 6},   {Frustum::PLANE_RIGHT, Frustum::PLANE_BOTTOM, 5, 1},
    {Frustum::PLANE_LEFT, Frustum::PLANE_TOP, 7, 3},    {Frustum::PLANE_LEFT, Frustum::PLANE_BOTTOM, 0, 4},
};
constexpr unsigned kMaxLoop = 6;
} // namespace

void Frustum::SetPlane(int index, const Vec4& plane)
{
    m_planes[index] = plane;
    m_cullPlanes[index] = plane;
}

void Frustum::SetFromMatrixDXClip(const Matrix& viewProj)
{
    for (int i = 0; i < kPlaneCount; ++i)
        SetPlane(i, CombineColumns(viewProj, kDXClipCoefficients[i]));
}

void Frustum::SetFromMatrix(const Matrix& viewProj)
{
    for (int i = 0; i < kPlaneCount; ++i)
        SetPlane(i, CombineColumns(viewProj, kInwardCoefficients[i]));
}

int Frustum::Cull(const SIMDBox& box) const
{
    const Vec4 c((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f, 1.0f);
    const Vec3 e(box.max.x - c.x, box.max.y - c.y, box.max.z - c.z);
    int result = 2;
    for (const Vec4& p : m_cullPlanes)
    {
        const float f = Dot(p, c);
        const float g = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        if (f > g)
            return 0;
        if (f > -g)
            result = 1;
    }
    return result;
}

void Frustum::GetFrustumVerts(Vec3* out, const Matrix& invViewProj)
{
    static constexpr Vec3 kClipCorners[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                             {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const Vec4 p = invViewProj.Transform(Vec4(kClipCorners[i], 1.0f));
        out[i] = p.Xyz() / p.w;
    }
}

void Frustum::GetFrustumVertsCustomNearFar(Vec3* out, const Matrix& invViewProj, float nearDist, float farDist)
{
    Vec3 p[8];
    GetFrustumVerts(p, invViewProj);
    const Vec3 n = Cross(p[3] - p[0], p[2] - p[0]).Normalized();
    for (int i = 0; i < 4; ++i)
    {
        const Vec3 d = p[i + 4] - p[i];
        const float dn = Dot(n, d);
        out[i] = p[i] + d * (nearDist / dn);
        out[i + 4] = dn >= farDist ? p[i] + d * (farDist / dn) : p[i + 4];
    }
}

unsigned Frustum::ComputeFrustumEgdeDataForVoronoi(int planeMask, uint32_t* out)
{
    // The silhouette edges: those between a plane in the mask and one not in
    // it, directed from the first corner when the first plane is the one in
    // the mask.
    uint32_t starts[12], ends[12];
    unsigned collected = 0;
    for (const SFrustumEdge& edge : kFrustumEdges)
    {
        const int side = ((planeMask >> edge.firstPlane) & 1) - ((planeMask >> edge.secondPlane) & 1);
        if (side == 0)
            continue;
        starts[collected] = side > 0 ? edge.firstCorner : edge.secondCorner;
        ends[collected] = side > 0 ? edge.secondCorner : edge.firstCorner;
        ++collected;
    }
    if (collected == 0 || collected > kMaxLoop)
        return 0;

    // Chain them into one loop; a break means there is none. The loop is built
    // aside so that a failed chain writes nothing.
    uint32_t loop[kMaxLoop];
    loop[0] = starts[0];
    uint32_t end = ends[0];
    for (unsigned j = 1; j < collected; ++j)
    {
        unsigned next = 1;
        while (next < collected && starts[next] != end)
            ++next;
        if (next == collected)
            return 0;
        loop[j] = end;
        end = ends[next];
    }
    for (unsigned j = 0; j < collected; ++j)
        out[j] = loop[j];
    return collected;
}

bool Frustum::ComputeFrustumEgdeData()
{
    for (int32_t& v : m_frustumPlaneBitsToEgdeOffset)
        v = 0;
    for (int32_t& v : m_frustumPlaneBitsToEgdeNum)
        v = 0;
    for (uint32_t& v : m_frustumEdgesVertexIndex)
        v = 0;

    unsigned offset = 0;
    for (int mask = 0; mask < 64; ++mask)
    {
        uint32_t loop[kMaxLoop];
        unsigned count = ComputeFrustumEgdeDataForVoronoi(mask, loop);
        if (offset + count > kEdgeIndexCount)
            count = 0; // cannot happen with the fixed edge table; keeps the fill in bounds
        m_frustumPlaneBitsToEgdeOffset[mask] = static_cast<int32_t>(offset);
        for (unsigned j = 0; j < count; ++j)
            m_frustumEdgesVertexIndex[offset + j] = loop[j];
        m_frustumPlaneBitsToEgdeNum[mask] = static_cast<int32_t>(count);
        offset += count;
    }
    return true;
}
