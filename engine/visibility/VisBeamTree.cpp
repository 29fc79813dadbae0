// The beam tree: frustum insertions, occluder shadow chains, box queries and
// the debug drawing.
//
// Invariant: nodes are only appended, and every link names a node appended
// after the one holding it, so every walk ends. Links are read by index,
// never through a reference held across an append (the array may move).

#include "engine/visibility/VisBeamTree.h"

#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/visibility/LineRender.h"

#include <cmath>

// "v_show_beamtree": 0 off; 1 the cuts of the region, 3 its visible parts
// filled, 5 the closing planes of occluders.
extern CVar VVisShowBeamTree;

namespace
{
// Corners within this distance of a plane count as on it.
constexpr float SplitEpsilon = 0.1f;

// The walk stack of IsVisible: a node and the sides of it still to visit.
struct SWalkEntry
{
    uint32_t m_node;
    uint32_t m_sides;
};

// The box faces as corner lists (corner k takes max x for bit 0, max y for
// bit 1, max z for bit 2), in the order of BoxFaceNormals.
constexpr int BoxFaces[6][4] = {{0, 1, 3, 2}, {6, 7, 5, 4}, {5, 1, 0, 4}, {3, 7, 6, 2}, {6, 4, 0, 2}, {5, 7, 3, 1}};
constexpr float BoxFaceNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// The two ends of the segment along which plane cuts region; false when it
// does not cut it.
bool CutSegment(const CVisConvex& region, const Vec4& plane, Vec3& a, Vec3& b)
{
    CVisConvex front, back;
    if (region.Split(plane, front, back, SplitEpsilon) != CVisConvex::SPLIT_BOTH)
        return false;
    unsigned found = 0;
    const unsigned n = region.m_vertexCount;
    for (unsigned i = 0; i < n; ++i)
    {
        const Vec3& v = region.m_vertices[i];
        const Vec3& w = region.m_vertices[(i + 1) % n];
        const float dv = plane.PlaneValue(v), dw = plane.PlaneValue(w);
        Vec3 p;
        if (std::fabs(dv) <= SplitEpsilon)
            p = v;
        else if ((dv > SplitEpsilon && dw < -SplitEpsilon) || (dv < -SplitEpsilon && dw > SplitEpsilon))
            p = v + (w - v) * (dv / (dv - dw));
        else
            continue;
        (found++ == 0 ? a : b) = p;
    }
    return found >= 2;
}

// A polygon as a triangle fan, in world space.
void DrawFilled(const CVisConvex& polygon, uint32_t colour, ESortGroup group)
{
    const unsigned n = polygon.m_vertexCount;
    if (n < 3)
        return;
    UtilVertex* out =
        GLineRender.Lock(3 * (n - 2), group, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = GLineRender.ScaleAlpha(colour);
    for (unsigned i = 1; i + 1 < n; ++i)
    {
        for (unsigned k : {0u, i, i + 1})
        {
            out->m_pos = polygon.m_vertices[k];
            out->m_color = c;
            out->m_uv = Vec2(0.0f, 0.0f);
            ++out;
        }
    }
    GLineRender.Unlock();
}
} // namespace

// --- Building ---

uint32_t CVisBeamTree::GetNewNodeIndex(const Vec4& plane)
{
    m_nodes.PushBack(SVisBeamNode{plane, 0, 0});
    return m_nodes.Count() - 1;
}

uint32_t CVisBeamTree::GetNewNodeIndex(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    const Vec3 normal = Cross(p1 - p0, p2 - p0).Normalized();
    return GetNewNodeIndex(Vec4(normal, -Dot(normal, p0)));
}

void CVisBeamTree::ChainFront(uint32_t first)
{
    for (uint32_t i = first + 1; i < m_nodes.Count(); ++i)
        m_nodes[i - 1].m_front = i;
}

void CVisBeamTree::AppendFrustumPlanes(const Matrix& invViewProj, const Vec3& eye)
{
    Vec3 c[8];
    Frustum::GetFrustumVerts(c, invViewProj);
    // Bottom, top, right, left: with the engine's camera matrices each
    // normal faces into the frustum.
    static constexpr int Pairs[4][2] = {{5, 4}, {7, 6}, {6, 5}, {4, 7}};
    const uint32_t first = m_nodes.Count();
    for (const auto& pair : Pairs)
        GetNewNodeIndex(eye, c[pair[0]], c[pair[1]]);
    ChainFront(first);
}

void CVisBeamTree::InsertFrustum(const Matrix& invViewProj, const Vec3& eye)
{
    AppendFrustumPlanes(invViewProj, eye);
    m_eye = eye;
    m_direction = Vec3(0.0f, 0.0f, 0.0f);
}

void CVisBeamTree::InsertMirrorFrustum(const Matrix& invViewProj, const Vec3& eye, const Vec4& mirrorPlane)
{
    AppendFrustumPlanes(invViewProj, eye);
    const uint32_t mirror = GetNewNodeIndex(mirrorPlane);
    m_nodes[mirror - 1].m_front = mirror;
    m_eye = eye;
    m_direction = Vec3(0.0f, 0.0f, 0.0f);
}

void CVisBeamTree::InsertFrustum(const Matrix& cameraInvViewProj, const Matrix& cameraViewProj,
                                 const Matrix& shadowMatrix, Vec3 lightDirection, float nearDistance, float farDistance)
{
    Vec3 c[8];
    Frustum::GetFrustumVertsCustomNearFar(c, cameraInvViewProj, nearDistance, farDistance);
    m_eye = lightDirection * 10000.0f;
    m_direction = lightDirection;

    // The outline of the frustum seen along the light direction: the corner
    // loop between the planes facing the light and those facing away.
    Frustum camera;
    camera.SetFromMatrixDXClip(cameraViewProj);
    int mask = 0;
    for (int i = 0; i < Frustum::kPlaneCount; ++i)
        if (Dot(camera.Plane(i).Xyz(), lightDirection) > 0.0f)
            mask |= 1 << i;
    const int n = Frustum::m_frustumPlaneBitsToEgdeNum[mask];
    const uint32_t* loop = Frustum::m_frustumEdgesVertexIndex + Frustum::m_frustumPlaneBitsToEgdeOffset[mask];

    const uint32_t first = m_nodes.Count();
    if (n >= 4)
    {
        for (int i = 1; i <= n; ++i)
        {
            const Vec3& a = c[loop[i - 1]];
            const Vec3& b = c[loop[i % n]];
            const Vec3 p = a + lightDirection;
            const Vec3 normal = Cross(a - p, b - p);
            if (!(normal.LengthSq() > 0.001f))
                continue;
            const Vec3 unit = normal.Normalized();
            GetNewNodeIndex(Vec4(unit, -Dot(unit, a)));
        }
    }
    else
    {
        // No outline: the shadow matrix's side planes, turned inwards.
        Frustum shadow;
        shadow.SetFromMatrixDXClip(shadowMatrix);
        for (int i = Frustum::PLANE_LEFT; i <= Frustum::PLANE_TOP; ++i)
        {
            Vec4 plane = -shadow.Plane(i);
            const float length = plane.Xyz().Length();
            if (length > kDegenerateLength)
                plane = plane / length;
            GetNewNodeIndex(plane);
        }
    }
    ChainFront(first);
}

template <bool directional>
void CVisBeamTree::InsertConvex(const CVisConvex& polygon, Vec4 plane, bool flip)
{
    if (IsEmpty())
        return;
    if (!flip)
    {
        InsertConvexRecursive<directional>(0, polygon, plane);
        return;
    }
    // Reversed winding; each edge keeps its flag.
    const unsigned n = polygon.m_vertexCount;
    CVisConvex reversed;
    for (unsigned i = 0; i < n; ++i)
        reversed.Add(polygon.m_vertices[n - 1 - i], (polygon.m_edgeFlags >> ((2 * n - i - 2) % n)) & 1u);
    InsertConvexRecursive<directional>(0, reversed, -plane);
}
template void CVisBeamTree::InsertConvex<false>(const CVisConvex&, Vec4, bool);
template void CVisBeamTree::InsertConvex<true>(const CVisConvex&, Vec4, bool);

template <bool directional>
void CVisBeamTree::InsertConvexRecursive(uint32_t node, const CVisConvex& polygon, const Vec4& plane)
{
    CVisConvex front, back;
    const int side = polygon.Split(m_nodes[node].m_plane, front, back, SplitEpsilon);
    if (side & CVisConvex::SPLIT_FRONT)
    {
        if (m_nodes[node].m_front != 0)
            InsertConvexRecursive<directional>(m_nodes[node].m_front, front, plane);
        else
            AppendShadowChain<directional>(node, front, plane);
    }
    if (side & CVisConvex::SPLIT_BACK)
    {
        const uint32_t next = m_nodes[node].m_back;
        // A node with two leaves closes an earlier (nearer) occluder: the
        // space behind it is hidden already.
        if (next != 0 && (m_nodes[next].m_front != 0 || m_nodes[next].m_back != 0))
            InsertConvexRecursive<directional>(next, back, plane);
    }
}

template <bool directional>
void CVisBeamTree::AppendShadowChain(uint32_t node, const CVisConvex& polygon, const Vec4& plane)
{
    // One plane per outline edge, facing away from the polygon, linked by
    // back links; the polygon's own plane closes the chain, its back leaf
    // being the shadow.
    uint32_t last = 0;
    auto link = [&](uint32_t made)
    {
        if (last == 0)
            m_nodes[node].m_front = made;
        else
            m_nodes[last].m_back = made;
        last = made;
    };
    const unsigned n = polygon.m_vertexCount;
    for (unsigned i = 0; i < n; ++i)
    {
        if ((polygon.m_edgeFlags >> i) & 1u)
            continue;
        const Vec3& v = polygon.m_vertices[i];
        const Vec3& w = polygon.m_vertices[(i + 1) % n];
        if constexpr (directional)
        {
            const Vec3 p = w + m_direction;
            // An edge along the light direction bounds nothing.
            if (!(Cross(w - p, v - p).LengthSq() > 1e-4f))
                continue;
            link(GetNewNodeIndex(p, w, v));
        }
        else
        {
            link(GetNewNodeIndex(m_eye, w, v));
        }
    }
    link(GetNewNodeIndex(plane));
}

// --- Queries ---

uint32_t CVisBeamTree::GetPlaneSide(const Vec4& plane, const Vec3& centre, const Vec3& half)
{
    const float s = plane.PlaneValue(centre);
    const float r = std::fabs(plane.x * half.x) + std::fabs(plane.y * half.y) + std::fabs(plane.z * half.z);
    if (-r > s)
        return SIDE_HIDDEN;
    if (r < s)
        return SIDE_VISIBLE;
    return SIDE_STRADDLE;
}

uint32_t CVisBeamTree::GetPlaneSideRecursive(uint32_t node, const Box& box, uint32_t& straddleNode) const
{
    if (IsEmpty())
        return SIDE_HIDDEN;
    return GetPlaneSideRecursiveHelper(node, box.Center(), (box.max - box.min) * 0.5f, straddleNode);
}

uint32_t CVisBeamTree::GetPlaneSideRecursiveHelper(uint32_t node, const Vec3& centre, const Vec3& half,
                                                   uint32_t& straddleNode) const
{
    for (;;)
    {
        const SVisBeamNode& n = m_nodes[node];
        switch (GetPlaneSide(n.m_plane, centre, half))
        {
            case SIDE_HIDDEN:
                if (n.m_back == 0)
                    return SIDE_HIDDEN;
                node = n.m_back;
                break;
            case SIDE_VISIBLE:
                if (n.m_front == 0)
                    return SIDE_VISIBLE;
                node = n.m_front;
                break;
            default: straddleNode = node; return SIDE_STRADDLE;
        }
    }
}

bool CVisBeamTree::IsVisible(uint32_t node, const Box& box) const
{
    if (IsEmpty())
        return false;
    const Vec3 centre = box.Center();
    const Vec3 half = (box.max - box.min) * 0.5f;
    SWalkEntry stack[MaxWalkDepth];
    uint32_t depth = 0;
    stack[depth++] = {node, GetPlaneSide(m_nodes[node].m_plane, centre, half)};
    while (depth > 0)
    {
        SWalkEntry& top = stack[depth - 1];
        const SVisBeamNode& n = m_nodes[top.m_node];
        uint32_t next;
        if (top.m_sides & SIDE_VISIBLE)
        {
            top.m_sides &= ~SIDE_VISIBLE;
            if (n.m_front == 0)
                return true;
            next = n.m_front;
        }
        else if ((top.m_sides & SIDE_HIDDEN) && n.m_back != 0)
        {
            top.m_sides &= ~SIDE_HIDDEN;
            next = n.m_back;
        }
        else
        {
            --depth;
            continue;
        }
        // A path deeper than the stack cannot be decided: keep the box.
        if (depth == MaxWalkDepth)
            return true;
        stack[depth++] = {next, GetPlaneSide(m_nodes[next].m_plane, centre, half)};
    }
    return false;
}

bool CVisBeamTree::IsVisibleCheckConvex(const Box& box, uint32_t) const
{
    if (IsEmpty())
        return false;
    const float faceOffsets[6] = {box.min.z, -box.max.z, box.min.y, -box.max.y, box.min.x, -box.max.x};
    bool facing = false;
    for (int f = 0; f < 6; ++f)
    {
        const Vec3 normal(BoxFaceNormals[f][0], BoxFaceNormals[f][1], BoxFaceNormals[f][2]);
        if (!(Dot(normal, m_eye) + faceOffsets[f] > 0.0f))
            continue;
        facing = true;
        CVisConvex face;
        for (int k : BoxFaces[f])
            face.Add(box.Corner(k), 0);
        if (IsVisibleRecursive(0, face, 1))
            return true;
    }
    // No face towards the eye: the eye is inside the box.
    return !facing;
}

bool CVisBeamTree::IsVisibleRecursive(uint32_t node, const CVisConvex& polygon, uint32_t depth) const
{
    // The same limit as IsVisible's stack, for the same answer.
    if (depth > MaxWalkDepth)
        return true;
    const SVisBeamNode& n = m_nodes[node];
    CVisConvex front, back;
    const int side = polygon.Split(n.m_plane, front, back, SplitEpsilon);
    if ((side & CVisConvex::SPLIT_FRONT) && (n.m_front == 0 || IsVisibleRecursive(n.m_front, front, depth + 1)))
        return true;
    if ((side & CVisConvex::SPLIT_BACK) && n.m_back != 0)
        return IsVisibleRecursive(n.m_back, back, depth + 1);
    return false;
}

// --- Debug drawing ---

void CVisBeamTree::DrawBeamTree(const CVisConvex& region) const
{
    const int level = VVisShowBeamTree.GetInt();
    if (level <= 0 || IsEmpty())
        return;
    DrawBeamTreeRecursive(0, region, level, 1);
}

void CVisBeamTree::DrawBeamTreeRecursive(uint32_t node, const CVisConvex& region, int level, uint32_t depth) const
{
    if (depth > MaxWalkDepth)
        return;
    const SVisBeamNode& n = m_nodes[node];
    DrawSplit(node, region, 0xFF8888FF);
    CVisConvex front, back;
    const int side = region.Split(n.m_plane, front, back, SplitEpsilon);
    if (side & CVisConvex::SPLIT_FRONT)
    {
        if (n.m_front != 0)
            DrawBeamTreeRecursive(n.m_front, front, level, depth + 1);
        else if (level >= 3)
            DrawFilled(front, 0x888888FF, SG_Translucent1);
    }
    if ((side & CVisConvex::SPLIT_BACK) && n.m_back != 0)
    {
        const SVisBeamNode& next = m_nodes[n.m_back];
        if (next.m_front != 0 || next.m_back != 0)
            DrawBeamTreeRecursive(n.m_back, back, level, depth + 1);
        else if (level >= 5)
            GLineRender.DrawPlane3D(0x88FF88FF, next.m_plane, Vec3(0.0f, 0.0f, 0.0f), 100.0f, SG_Translucent1);
    }
}

void CVisBeamTree::DrawSplit(uint32_t node, const CVisConvex& region, uint32_t colour) const
{
    Vec3 a, b;
    if (CutSegment(region, m_nodes[node].m_plane, a, b))
        GLineRender.DrawLine3D(colour, a, b, SG_Translucent1);
}

void CVisBeamTree::DrawConvex(const CVisConvex& polygon) const
{
    DrawFilled(polygon, 0x88FF8888, SG_Translucent1);
    const unsigned n = polygon.m_vertexCount;
    if (n < 2)
        return;
    UtilVertex* out = GLineRender.Lock(2 * n, SG_Overlay1, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = GLineRender.ScaleAlpha(0xFFFFFFFF);
    for (unsigned i = 0; i < 2 * n; ++i, ++out)
    {
        out->m_pos = polygon.m_vertices[((i + 1) / 2) % n];
        out->m_color = c;
        out->m_uv = Vec2(0.0f, 0.0f);
    }
    GLineRender.Unlock();
}
