// The skinned decal's spawn job: the decal's frame at the hit, the search
// outwards from the triangle nearest the hit over the triangle adjacency
// (breadth first, each triangle once), the texture coordinates, angle fade
// and tangents of the kept triangles, and the hand-over of the vertices.
//
// Positions are skinned with the job's copy of the mesh's matrices (three
// columns of four floats per bone); the kept vertices keep the mesh's own
// unskinned positions, normals and bone data, so the GPU skins them with
// the mesh.
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "core/system/Timer.h"
#include "engine/console/CVar.h"
#include "engine/effects/DecalManager.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

// Process drives the job: it derives the decal's axes and search box, then takes the visible
// chunks that allow decals, island by island. For an island, FindHitTriangleForChunk picks the
// start and GetDecalTrianglesForChunk spreads from it, appending three vertices per kept triangle
// to m_output. m_visited and m_outputCount are shared across the whole run, and the box must be
// set before Inside is asked. Geometry is tested in skinned space, while the output stays
// unskinned. The mesh reference and matrices are dropped before the vertices are handed to the
// decal.
extern CVar VDebugDecals; // "d_decals": each built skinned decal's size and time

namespace
{
// A triangle centre this close (squared) to the hit ends its bone's search.
constexpr float CloseEnough = 0.0004f;
// The search box's half extents, in decal sizes.
constexpr float SearchMargin = 0.75f;

// A vector too short to normalize comes back unchanged, so the result is not guaranteed to have
// unit length.
Vec3 NormalizedOrSame(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}

Vec3 HalfPosition(const SkinnedVertex& v)
{
    return {Half4::HalfToFloat(v.m_position[0]), Half4::HalfToFloat(v.m_position[1]),
            Half4::HalfToFloat(v.m_position[2])};
}

// Three 10-bit fields, x lowest: 511 gives 0, 1023 gives 1 and 0 gives about -0.998. The top two
// bits are ignored.
Vec3 UnpackNormal(uint32_t packed)
{
    auto field = [packed](int shift) { return (float((packed >> shift) & 0x3FFu) - 511.0f) / 512.0f; };
    return {field(0), field(10), field(20)};
}

// Maps -1 to 0, 0 to 511 and 1 to 1023. The clamp keeps a component from spilling into its
// neighbour's bits; handedness takes the top two.
uint32_t PackTangent(const Vec3& t, uint32_t handedness)
{
    auto code = [](float c) { return uint32_t(std::clamp((c + 1.0f) * 511.5f, 0.0f, 1023.0f)); };
    return code(t.x) | code(t.y) << 10 | code(t.z) << 20 | handedness << 30;
}
} // namespace

CJobSpawnSkinnedDecal::~CJobSpawnSkinnedDecal() { DeleteSpawnInfo(); }

// Called at the end of the search and again by the destructor; clearing the pointer keeps the
// reference from being dropped twice.
void CJobSpawnSkinnedDecal::DeleteSpawnInfo()
{
    m_skinningMatrices.Clear();
    if (m_resource)
        m_resource->RemoveRef(0);
    m_resource = nullptr;
}

// p blended over the vertex's four bones; w 1 for a position, 0 for a
// direction (the rotation parts only).
Vec3 CJobSpawnSkinnedDecal::Skin(const SkinnedVertex& v, const Vec3& p, float w) const
{
    const float* matrices = reinterpret_cast<const float*>(m_skinningMatrices.Data());
    Vec3 out(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        // The bone test keeps the read inside the copied matrices. A skipped bone's weight is not
        // spread over the others.
        if (v.m_weights[k] == 0 || v.m_bones[k] >= m_boneCount)
            continue;
        // Twelve floats per bone, so bone 2 starts at float 24; every fourth float is the
        // translation, which w switches on or off.
        const float* m = matrices + size_t(v.m_bones[k]) * 12;
        const Vec3 skinned(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * w,
                           m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * w,
                           m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * w);
        out = out + skinned * (float(v.m_weights[k]) / 255.0f);
    }
    return out;
}

Vec3 CJobSpawnSkinnedDecal::GetSkinnedPosition(const SkinnedVertex& v) const { return Skin(v, HalfPosition(v), 1.0f); }

Vec3 CJobSpawnSkinnedDecal::GetSkinnedNormal(const SkinnedVertex& v) const
{
    // The blend is not normalized again, so it can be shorter than 1 where the bones turn the
    // normal differently.
    return Skin(v, UnpackNormal(v.m_normal), 0.0f);
}

// The box is turned with the decal and m_extents holds half sizes, so a point exactly on a face
// counts as outside.
bool CJobSpawnSkinnedDecal::Inside(const Vec3& p) const
{
    const Vec3 d = p - m_origin;
    return std::fabs(Dot(d, m_axisX)) < m_extents.x && std::fabs(Dot(d, m_axisY)) < m_extents.y &&
           std::fabs(Dot(d, m_direction)) < m_extents.z;
}

int CJobSpawnSkinnedDecal::FindHitTriangleForChunk(uint32_t chunk, uint32_t island) const
{
    if (m_bones.Count() == 0)
        return -1;
    const CAnimSkinnedMeshRes& res = *m_resource;
    const CAnimSkinnedMeshRes::SBoneToFaceMapping& mapping = res.GetBoneToFaceMapping()[chunk];
    const uint32_t base = res.GetChunks()[chunk].m_baseIndex;
    int best = -1;
    float bestDistance = FLT_MAX;
    for (const int bone : m_bones)
    {
        // The face lists exist only for bone numbers below MAX_DECAL_BONES.
        if (bone < 0 || uint32_t(bone) >= CAnimSkinnedMeshRes::MAX_DECAL_BONES)
            continue;
        for (const uint32_t triangle : mapping.m_faces[bone])
        {
            if (res.GetAdjency()[triangle].m_group != island)
                continue;
            Vec3 centre(0.0f, 0.0f, 0.0f);
            // Triangle numbers count through the whole mesh's index buffer, while the indices
            // themselves are relative to the chunk's base vertex.
            for (int k = 0; k < 3; ++k)
                centre = centre + GetSkinnedPosition(res.GetVertices()[base + res.GetIndices()[3 * triangle + k]]);
            const float d = (centre / 3.0f - m_position).LengthSq();
            if (d < bestDistance)
            {
                best = int(triangle);
                bestDistance = d;
                // The squared limit is a distance of 0.02. This leaves the current bone's list
                // only; the remaining bones can still offer a nearer triangle.
                if (d < CloseEnough)
                    break;
            }
        }
    }
    return best;
}

bool CJobSpawnSkinnedDecal::GetDecalTrianglesForChunk(uint32_t chunk, uint32_t start)
{
    const CAnimSkinnedMeshRes& res = *m_resource;
    const CChunk& record = res.GetChunks()[chunk];
    const uint32_t first = record.m_startIndex / 3;
    const uint32_t end = first + record.m_primCount;
    m_visited.insert(start);
    std::deque<uint32_t> queue{start};
    bool firstTriangle = true;
    while (!queue.empty())
    {
        // Tested before a triangle is added. Returning false makes Process stop searching the
        // mesh, but the vertices gathered so far are still used.
        if (m_outputCount >= FULL_VERTICES)
        {
            const CTextureRes* diffuse = m_decal ? m_decal->m_common.m_diffuse : nullptr;
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CJobSpawnSkinnedDecal max vertices reached! ( skinned mesh %s, diffuse filename %s, "
                              "decal size [%.2f, %.2f] )\n",
                              res.GetPath().AsString().c_str(), diffuse ? diffuse->GetPath().AsString().c_str() : "",
                              double(m_sizeX), double(m_sizeY));
            return false;
        }
        const uint32_t t = queue.front();
        queue.pop_front();
        const SkinnedVertex* mesh[3];
        Vec3 p[3];
        for (int k = 0; k < 3; ++k)
        {
            mesh[k] = &res.GetVertices()[record.m_baseIndex + res.GetIndices()[3 * t + k]];
            p[k] = GetSkinnedPosition(*mesh[k]);
        }
        // A decal smaller than the hit triangle can lie wholly within it, with no corner in the
        // box, so that triangle is kept regardless. A 0.1 by 0.1 decal (0.01) on a triangle of
        // area 0.125 is such a case; a decal of larger area drops the exemption.
        if (firstTriangle && m_sizeX * m_sizeY > Cross(p[1] - p[0], p[2] - p[0]).Length() * 0.5f)
            firstTriangle = false;
        // A rejected triangle does not queue its neighbours, which ends the spread at the box.
        if (!Inside(p[0]) && !Inside(p[1]) && !Inside(p[2]) && !firstTriangle)
            continue;

        SkinnedVertex* out = m_output + m_outputCount;
        float uv[3][2];
        for (int k = 0; k < 3; ++k)
        {
            // The whole vertex is copied; the steps below replace just the coordinates, the
            // colour's low byte and, where it can be computed, the tangent.
            out[k] = *mesh[k];
            // The hit point itself gets the centre coordinates. With size 0.2 and centre 0.5, a
            // point 0.05 along the U axis gets 0.75. Corners beyond the decal's edge fall outside
            // 0 to 1 and are stored so.
            uv[k][0] = Dot(m_axisU, p[k] - m_position) / m_sizeX + m_centerX;
            uv[k][1] = Dot(m_axisV, p[k] - m_position) / m_sizeY + m_centerY;
            out[k].m_uv[0] = Half4::FloatToHalf(uv[k][0]);
            out[k].m_uv[1] = Half4::FloatToHalf(uv[k][1]);
            // A normal along m_direction gives 255, a perpendicular one 127 and an opposite one 0.
            // The lower bound comes before the cast because converting a negative float to
            // unsigned is undefined.
            const uint32_t angle =
                m_useAngleFadeOut
                    ? uint32_t(std::max(0.0f, Dot(GetSkinnedNormal(*mesh[k]), m_direction) * 127.5f + 127.5f))
                    : 255u;
            out[k].m_color = (out[k].m_color & 0xFFFFFF00u) | std::min(angle, 255u);
        }
        // The tangent from the unskinned positions and the stored coordinates.
        const Vec3 q0 = HalfPosition(out[0]);
        const Vec3 e1 = HalfPosition(out[1]) - q0;
        const Vec3 e2 = HalfPosition(out[2]) - q0;
        float st[3][2];
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 2; ++c)
                st[k][c] = Half4::HalfToFloat(out[k].m_uv[c]);
        const float du1 = st[1][0] - st[0][0], dv1 = st[1][1] - st[0][1];
        const float du2 = st[2][0] - st[0][0], dv2 = st[2][1] - st[0][1];
        const float det = du1 * dv2 - du2 * dv1;
        // det is twice the triangle's area in texture space. Near zero the division would blow up,
        // so the tangent copied from the mesh stays.
        if (std::fabs(det) > 1e-4f)
        {
            const Vec3 tangent = NormalizedOrSame((e1 * dv2 - e2 * dv1) / det);
            const Vec3 bitangent = NormalizedOrSame((e2 * du1 - e1 * du2) / det);
            for (int k = 0; k < 3; ++k)
            {
                // Handedness is decided per vertex, since the three normals may differ while the
                // tangent is shared.
                const Vec3 n = UnpackNormal(out[k].m_normal);
                out[k].m_tangent = PackTangent(tangent, Dot(Cross(n, tangent), bitangent) > 0.0f ? 3u : 0u);
            }
        }
        m_outputCount += 3;

        for (const uint32_t neighbour : res.GetAdjency()[t].m_neighbours)
        {
            // Other chunks' triangles use another base vertex, so the spread stays within this
            // one. Marking on queueing, not on removal, keeps two neighbours from queueing the
            // same triangle.
            if (neighbour < first || neighbour >= end || !m_visited.insert(neighbour).second)
                continue;
            queue.push_back(neighbour);
        }
        firstTriangle = false;
    }
    return true;
}

bool CJobSpawnSkinnedDecal::Process()
{
    const uint64_t started = QZSys::GetTSCValue();
    const Vec3& n = m_direction;
    // m_up must not be parallel to the direction, or the cross product gives no axis.
    m_axisX = NormalizedOrSame(Cross(m_up, n));
    m_axisY = NormalizedOrSame(Cross(n, m_axisX));
    // Moves from the hit point to the box's middle: with size 0.2 and centre 0.75 that is -0.05
    // along X and +0.05 along Y, as the Y centre counts from the +Y edge.
    m_origin = m_position - m_axisX * (m_sizeX * (m_centerX - 0.5f)) + m_axisY * (m_sizeY * (m_centerY - 0.5f));
    const float flip = m_randomHorizontalFlip && std::rand() % 2 == 1 ? -1.0f : 1.0f;
    m_axisU = m_axisX * flip;
    m_axisV = m_axisY * -1.0f;
    const float ex = SearchMargin * m_sizeX;
    const float ey = SearchMargin * m_sizeY;
    m_extents = Vec3(ex, ey, std::max(ex, ey));
    m_outputCount = 0;
    m_visited.clear();
    // Marks the "no neighbour" value as visited, so open edges are never queued.
    m_visited.insert(CAnimSkinnedMeshRes::INVALID_TRIANGLE);

    if (m_resource && m_decal && m_resource->GetVertices() && m_resource->GetAdjency() &&
        m_resource->GetBoneToFaceMapping())
    {
        const CAnimSkinnedMeshRes& res = *m_resource;
        const uint32_t chunks = res.GetChunks().Count();
        m_decal->m_chunkStarts.Resize(chunks);
        bool full = false;
        for (uint32_t i = 0; i < chunks; ++i)
        {
            // Recorded for skipped chunks too, which then come out empty: 12 vertices in chunk 0
            // and a hidden chunk 1 give the starts 0, 12, 12. This is why the loop continues after
            // the buffer is full.
            m_decal->m_chunkStarts[i] = m_outputCount;
            const bool allowed = i < res.GetChunkMaterials().Count() && res.GetChunkMaterials()[i].m_decalsAllowed;
            const uint32_t islands = i < res.GetAdjencyGroupCounts().Count() ? res.GetAdjencyGroupCounts()[i] : 0;
            if (full || i >= m_visibleChunks.GetBitCount() || !m_visibleChunks.GetIndex(i) || !allowed)
                continue;
            for (uint32_t j = 0; j < islands && !full; ++j)
            {
                const int start = FindHitTriangleForChunk(i, j);
                if (start >= 0 && !GetDecalTrianglesForChunk(i, uint32_t(start)))
                    full = true;
            }
        }
    }
    if (m_decal)
        m_decal->m_size = std::max(m_sizeX, m_sizeY);
    // Nothing below may use the mesh or the matrices.
    DeleteSpawnInfo();
    if (m_outputCount == 0 || !m_decal)
        return false;
    m_decal->CopyVertices(m_output, m_outputCount);
    if (VDebugDecals.GetInt() != 0)
    {
        const double ms = double(QZSys::GetTSCValue() - started) * 1000.0 / double(QZSys::GetTSCFrequency());
        GLogSystem.PrintF(nullptr, LOG_INFO, "Decal mem size %d, tris %d, created in %.2f ms\n",
                          int(m_decal->GetMemSize()), int(m_outputCount / 3), ms);
    }
    return true;
}
