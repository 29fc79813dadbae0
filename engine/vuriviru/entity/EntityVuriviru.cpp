/*
 * Maps a tree's (u, v') space onto a surface of the level and keeps its drawing, fade and cursor
 * in step with the manager. Create first reads the mesh to derive the matrix, polygon, surface
 * boxes and ray-cast triangles, and only then registers the tree on that polygon. StartBlended and
 * StopBlended move the record between m_playingId and m_fadingId, and the tick and the drawing do
 * their work only while one of them is set. PostTransformTick stores the fade, cursor and facing
 * that PrepareDraw and GetUVToWorld later read. DrawsOnMesh decides between mesh and flat drawing
 * for matrix, box and facing alike.
 */
#include "engine/vuriviru/entity/EntityVuriviru.h"

#include "engine/console/CVar.h"
#include "core/log/Log.h"
#include "core/math/polygons/Polygon2D.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruRender.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <cmath>
#include <cstring>

extern CVar VVis;              // "r_vis"
extern CVar VShowBoxVuriviru;  // "r_show_box_vuriviru"
extern CVar VVuriviruPPEnable; // "r_vuriviru_pp_enable"

namespace
{
constexpr float Degenerate = 1e-7f;
constexpr uint32_t BoxColour = 0xFFFF0000u;
// Compared with ==, so it has to stay the same value as the initialiser of m_cursor.
const Vec2 NoCursor(FLT_MAX, FLT_MAX);

// An IEEE half float: exponent 31 holds the infinities and NaNs.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    uint32_t bits = 0;
    // Half exponents are biased by 15 and float ones by 127, hence the 112 added below: 0x3C00 has
    // exponent 15, which becomes 127 and gives 1.0.
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa != 0)
    {
        // Subnormal: normalise into a float.
        uint32_t shifted = mantissa;
        // Each shift halves the value the exponent stands for until the leading one reaches bit
        // 10. Mantissa 0x200 needs one shift, so e ends at 112 and the result is 2^-15.
        uint32_t e = 113;
        while ((shifted & 0x400u) == 0)
        {
            shifted <<= 1;
            --e;
        }
        // The mask drops the leading one, which a normal float implies and does not store.
        bits = sign | (e << 23) | ((shifted & 0x3FFu) << 13);
    }
    else
        bits = sign;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// One corner of a mesh triangle: its position and (u, v').
struct SCorner
{
    Vec3 m_position;
    Vec2 m_uv;
};

// The triangles of a "(CPU)" mesh, file data checked as it is read.
class CTriangleReader
{
public:
    explicit CTriangleReader(const CGeometryRes& mesh)
        : m_mesh(mesh)
    {
        mesh.GetVertices(&m_vertexCount, &m_vertices);
        mesh.GetIndicies(&m_indexCount, &m_indices);
    }

    // The corners of the triangle; false for one that names a vertex past
    // its chunk's or the mesh's vertices, or has a non-finite value.
    bool Read(uint32_t chunk, uint32_t triangle, SCorner corners[3]) const
    {
        const CChunk& record = m_mesh.GetChunks()[chunk];
        // The sum is 64 bits wide, so a huge start or triangle number from the file cannot wrap
        // round and pass the range test.
        const uint64_t first = record.m_startIndex + 3 * static_cast<uint64_t>(triangle);
        if (!m_indices || first + 3 > m_indexCount)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t index = m_indices[first + i];
            // Indices count from the chunk's base vertex. With base 100 and 4 vertices, index 5 is
            // refused even if the mesh has a vertex 105.
            const uint64_t vertex = static_cast<uint64_t>(record.m_baseIndex) + index;
            if (index >= record.m_numVertices || vertex >= m_vertexCount)
                return false;
            const MeshVertex& v = m_vertices[vertex];
            corners[i].m_position = Vec3(v.m_position[0], v.m_position[1], v.m_position[2]);
            corners[i].m_uv = Vec2(HalfToFloat(v.m_uv0[0]), 1.0f - HalfToFloat(v.m_uv0[1]));
            const SCorner& c = corners[i];
            // Tested after the conversion because a half with exponent 31 turns into an infinity
            // or NaN here. Corners may be partly written when false is returned, so callers must
            // not use them then.
            if (!std::isfinite(c.m_position.x) || !std::isfinite(c.m_position.y) || !std::isfinite(c.m_position.z) ||
                !std::isfinite(c.m_uv.x) || !std::isfinite(c.m_uv.y))
                return false;
        }
        return true;
    }
    uint32_t Triangles(uint32_t chunk) const { return m_mesh.GetChunks()[chunk].m_primCount; }

private:
    // Neither this reference nor the pointers below hold a count on the mesh, so the reader must
    // not outlive the caller's reference to it.
    const CGeometryRes& m_mesh;
    unsigned m_vertexCount = 0;
    MeshVertex* m_vertices = nullptr;
    unsigned m_indexCount = 0;
    unsigned short* m_indices = nullptr;
};

// An extreme value and the index of the point that reached it.
void Keep(bool better, float value, int index, float& extreme, int& extremeIndex)
{
    if (!better)
        return;
    extreme = value;
    extremeIndex = index;
}

// A w of 0 keeps the matrix row a pure direction; only the origin row carries 1.
Vec4 Direction(const Vec3& v) { return Vec4(v.x, v.y, v.z, 0.0f); }

void SetUnitSquare(CEntityVuriviru::TPolygon& polygon)
{
    polygon.Clear();
    for (const Vec2& corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)})
        polygon.PushBack(corner);
}

Box TransformBox(const Box& local, const Matrix& matrix, const Vec3& origin)
{
    // An empty box (a mesh without triangles) has no extent to transform.
    if (local.min.x > local.max.x)
        return Box(origin, origin);
    return CEntityStaticMesh::TransformBox(local, matrix);
}
} // namespace

CEntityVuriviru::CEntityVuriviru()
    : CEntityRenderable(TYPE_VURIVIRU)
{
    m_distanceVisibility = NoDistanceLimit;
    SetUnitSquare(m_uvPolygon);
}

CEntityVuriviru::~CEntityVuriviru()
{
    if (m_renderMesh)
        m_renderMesh->RemoveRef(0);
    m_renderMesh = nullptr;
    if (m_vuriviru)
        GVuriviruManager.Destroy(m_vuriviru);
}

void CEntityVuriviru::Create(const String& vuriviruName, const String& meshName, const String& surfaceName,
                             bool renderOnMesh)
{
    // Reset before the mesh is read, so that every early way out of the build leaves a usable
    // mapping and polygon.
    SetUnitSquare(m_uvPolygon);
    m_uvToLocal = Matrix::Identity();
    m_meshName = meshName;
    m_surfaceName = surfaceName;
    m_surfaceUVBounds.Clear();
    if (!meshName.IsEmpty())
    {
        CGeometryRes* mesh = GGeomRes.GetRes(meshName + "(CPU)", 0);
        if (mesh && mesh->IsMetaLoaded() && mesh->GetRawData())
        {
            BuildMapping(*mesh);
            BuildSurfaceBounds(*mesh);
        }
        else
            GLogSystem.PrintF(nullptr, LOG_ERROR, "CEntityVuriviru: Cannot load geometry %s\n", meshName.c_str());
        // The CPU mesh is needed only while building. The release stands outside the success
        // branch so that a resource whose data did not load is given back too.
        if (mesh)
            mesh->RemoveRef(0);
    }
    // The polygon must be final by now, as the tree is registered on it: the hull of a mapped mesh
    // or else the unit square.
    m_vuriviru = GVuriviruManager.Create(vuriviruName, m_uvPolygon);
    SetRenderOnMesh(renderOnMesh);
}

// Solves the affine map from (u, v') to local position out of three points. For a stable result
// these lie far apart: the two extremes along the wider texture axis and the point farthest from
// the line through them. The surface is thereby treated as flat, while the ray caster keeps the
// real triangles.
void CEntityVuriviru::BuildMapping(const CGeometryRes& mesh)
{
    const CTriangleReader reader(mesh);
    TDynArray<Vec2> points;
    TDynArray<Vec3> positions;
    TDynArray<Vec3> values; // u then v' of each good triangle
    uint32_t skipped = 0;
    Vec2 minimum(FLT_MAX, FLT_MAX);
    Vec2 maximum(-FLT_MAX, -FLT_MAX);
    int minU = 0, maxU = 0, minV = 0, maxV = 0;
    for (uint32_t chunk = 0; chunk < mesh.GetNumChunks(); ++chunk)
        for (uint32_t triangle = 0; triangle < reader.Triangles(chunk); ++triangle)
        {
            SCorner corners[3];
            if (!reader.Read(chunk, triangle, corners))
            {
                ++skipped;
                continue;
            }
            for (const SCorner& corner : corners)
            {
                // points and positions grow together, so one index names the same corner in both.
                const int index = static_cast<int>(points.Count());
                const Vec2 uv = corner.m_uv;
                // A later equal value keeps the first point that reached it.
                Keep(uv.x < minimum.x, uv.x, index, minimum.x, minU);
                Keep(uv.x > maximum.x, uv.x, index, maximum.x, maxU);
                Keep(uv.y < minimum.y, uv.y, index, minimum.y, minV);
                Keep(uv.y > maximum.y, uv.y, index, maximum.y, maxV);
                points.PushBack(uv);
                positions.PushBack(corner.m_position);
            }
            values.PushBack(Vec3(corners[0].m_uv.x, corners[1].m_uv.x, corners[2].m_uv.x));
            values.PushBack(Vec3(corners[0].m_uv.y, corners[1].m_uv.y, corners[2].m_uv.y));
        }
    if (skipped != 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CEntityVuriviru: %u bad triangles of %s skipped\n", skipped,
                          m_meshName.c_str());
    const int triangles = static_cast<int>(positions.Count() / 3);
    // Filled before the mapping is judged, so a mesh with degenerate texture coordinates can still
    // be hit by the cursor ray. Triangle 3 takes positions 9 to 11 and values 6 and 7.
    m_rayCaster.SetTrisNum(triangles, 2);
    for (int t = 0; t < triangles; ++t)
        m_rayCaster.SetTri(t, positions[3 * t], positions[3 * t + 1], positions[3 * t + 2], &values[2 * t]);
    // Points come in threes, so this means no good triangle was found; the extremes still hold
    // their FLT_MAX starting values and must not become the bounds.
    if (points.Count() <= 2)
        return;

    m_uvBounds = Box(Vec3(minimum.x, minimum.y, 0.0f), Vec3(maximum.x, maximum.y, 0.0f));
    const bool alongU = maximum.x - minimum.x > maximum.y - minimum.y;
    const int first = alongU ? minU : minV;
    const int second = alongU ? maxU : maxV;
    const Vec2 a = points[first];
    const Vec2 b = points[second];
    const Vec3 A = positions[first];
    const Vec3 B = positions[second];
    int third = 0;
    float best = 0.0f;
    for (uint32_t i = 0; i < points.Count(); ++i)
    {
        const Vec2 p = points[i];
        // Proportional to the distance from line a-b; the constant length of a-b does not change
        // which point wins, so it is not divided out.
        const float distance = std::fabs((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y));
        Keep(distance > best, distance, static_cast<int>(i), best, third);
    }
    const Vec2 c = points[third];
    const Vec3 C = positions[third];

    // The operands are in the opposite order to surfaceNormal below, so the plane's normal points
    // away from row 2. That is why PostTransformTick takes a negative plane value as faced.
    Vec3 normal = Cross(C - A, B - A);
    normal = normal.Length() > Degenerate ? normal / normal.Length() : Vec3(1.0f, 0.0f, 0.0f);
    m_plane[0] = normal.x;
    m_plane[1] = normal.y;
    m_plane[2] = normal.z;
    m_plane[3] = -Dot(normal, A);

    // Twice the signed area of the texture triangle, and the divisor of all three rows below.
    const float q = a.x * (b.y - c.y) + a.y * (c.x - b.x) + (b.x * c.y - b.y * c.x);
    // A NaN or infinite Q maps as badly as a zero one.
    if (!(std::fabs(q) >= Degenerate) || !std::isfinite(q))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "CEntityVuriviru: surface '%s' of mesh '%s' has severely bad texture mapping\n",
                          m_surfaceName.c_str(), m_meshName.c_str());
        return;
    }
    // Example: a (0,0), b (2,0), c (0,1) at A (0,0,0), B (4,0,0), C (0,0,3) give q = 2, rowU = B /
    // 2 = (2,0,0), rowV = (0,0,3) and origin (0,0,0). The point (1, 1) then maps to (2,0,3).
    const Vec3 rowU = (A * (b.y - c.y) + B * (c.y - a.y) + C * (a.y - b.y)) / q;
    const Vec3 rowV = (A * (c.x - b.x) + B * (a.x - c.x) + C * (b.x - a.x)) / q;
    const Vec3 origin = (A * (b.x * c.y - b.y * c.x) + B * (c.x * a.y - a.x * c.y) + C * (a.x * b.y - b.x * a.y)) / q;
    Vec3 surfaceNormal = Cross(B - A, C - A);
    if (surfaceNormal.Length() > Degenerate)
        surfaceNormal = surfaceNormal / surfaceNormal.Length();
    m_uvToLocal.SetRow(0, Direction(rowU));
    m_uvToLocal.SetRow(1, Direction(rowV));
    m_uvToLocal.SetRow(2, Direction(surfaceNormal));
    m_uvToLocal.SetRow(3, Vec4(origin.x, origin.y, origin.z, 1.0f));
    // The hull spans all triangles of the mesh, so the polygon also covers notches and gaps
    // between them.
    TDynArray<Vec2> hull;
    Math::ComputeConvexHull2D(points, hull);
    m_uvPolygon.Clear();
    for (const Vec2& corner : hull)
        m_uvPolygon.PushBack(corner);
}

void CEntityVuriviru::BuildSurfaceBounds(const CGeometryRes& mesh)
{
    const CTriangleReader reader(mesh);
    for (const CMesh& surface : mesh.GetMeshes())
    {
        Box bounds = Box::Empty();
        for (uint32_t k = 0; k < surface.m_chunkCount; ++k)
        {
            const uint32_t chunk = surface.m_chunkStart + k;
            // The chunk range comes from the mesh data, so it is cut off at the chunks that exist.
            if (chunk >= mesh.GetNumChunks())
                break;
            for (uint32_t triangle = 0; triangle < reader.Triangles(chunk); ++triangle)
            {
                SCorner corners[3];
                if (!reader.Read(chunk, triangle, corners))
                    continue;
                for (const SCorner& corner : corners)
                {
                    const Vec3 uv(corner.m_uv.x, corner.m_uv.y, 0.0f);
                    bounds = Box(Min(bounds.min, uv), Max(bounds.max, uv));
                }
            }
        }
        if (bounds.min.x <= bounds.max.x)
            bounds.min.z = bounds.max.z = 0.0f;
        // Pushed even when no triangle was readable, so that entry i stays surface i of the mesh.
        m_surfaceUVBounds.PushBack(bounds);
    }
}

void CEntityVuriviru::SetRenderOnMesh(bool renderOnMesh)
{
    if (renderOnMesh == m_renderOnMesh)
        return;
    // Set before loading and taken back on failure, so a later call with true tries the load again
    // instead of returning at the test above.
    m_renderOnMesh = renderOnMesh;
    if (m_renderMesh)
        m_renderMesh->RemoveRef(0);
    // Cleared at once because the ways out below would otherwise leave a released pointer for the
    // destructor to release again.
    m_renderMesh = nullptr;
    m_renderSurfaces.Reset();
    if (!renderOnMesh)
        return;
    m_meshBounds = Box::Empty();
    CGeometryRes* mesh = m_meshName.IsEmpty() ? nullptr : GGeomRes.GetRes(m_meshName, 0);
    if (!mesh || !mesh->IsMetaLoaded())
    {
        if (mesh)
            mesh->RemoveRef(0);
        m_renderOnMesh = false;
        return;
    }
    // The reference from GetRes is kept here until the flag changes or the entity is destroyed.
    m_renderMesh = mesh;
    const auto& surfaces = mesh->GetMeshes();
    m_renderSurfaces.Reserve(surfaces.Count());
    m_renderSurfaces.ClearAll();
    // The bits and m_meshBounds cover the same surfaces. A name that matches none leaves no bit
    // set and the box empty.
    for (uint32_t i = 0; i < surfaces.Count(); ++i)
        if (m_surfaceName.IsEmpty() || surfaces[i].m_name == m_surfaceName)
        {
            m_renderSurfaces.SetIndex(i);
            m_meshBounds =
                Box(Min(m_meshBounds.min, surfaces[i].m_bounds.min), Max(m_meshBounds.max, surfaces[i].m_bounds.max));
        }
}

int CEntityVuriviru::StartBlended(float fadeIn, bool soundEnabled)
{
    if (!m_vuriviru)
    {
        m_playingId = -1;
        return -1;
    }
    // A start from the stopped state forgets the old cursor, so the first hit counts as a change
    // and reaches the manager. A restart while playing keeps it.
    if (m_playingId == -1)
        m_cursor = NoCursor;
    const Vec3 size(m_uvBounds.max.x - m_uvBounds.min.x, m_uvBounds.max.y - m_uvBounds.min.y, 0.0f);
    m_playingId = GVuriviruManager.StartEntityVuriviru(m_vuriviru, fadeIn, size, this, soundEnabled);
    return m_playingId;
}

bool CEntityVuriviru::StopBlended(float fadeOut)
{
    // Must come before m_playingId is cleared, since the fading record is the one that was
    // playing.
    m_fadingId = fadeOut != 0.0f ? m_playingId : -1;
    m_playingId = -1;
    if (!m_vuriviru)
        return false;
    return GVuriviruManager.StopEntityVuriviru(m_vuriviru, fadeOut);
}

bool CEntityVuriviru::AllowTick() const
{
    if (VVis.GetInt() < 2 || m_alwaysTick || m_alwaysVisibleLevel != 0 || m_renderSceneId == 0xFFFF)
        return true;
    return GWorld->GetRenderScene()->WasEntityVisibleLastFrame(m_renderSceneId);
}

int CEntityVuriviru::UsePostTransformTick() { return IsAttached() ? 4 : 0; }

void CEntityVuriviru::PostTransformTick()
{
    const bool running = m_playingId != -1 || m_fadingId != -1;
    if (!m_vuriviru || !m_vuriviru->m_rootInfo || !running || !AllowTick())
    {
        // A tree that stops ticking while playing loses its cursor. The comparison makes this one
        // message rather than one in every tick.
        if (m_playingId != -1 && m_cursor != NoCursor)
        {
            m_cursor = NoCursor;
            GVuriviruManager.EntityCursorMove(m_playingId, m_cursor);
        }
        return;
    }
    if (m_playingId != -1)
    {
        const CVuriviruManager::CPlaying* record = GVuriviruManager.FindPlaying(m_playingId);
        m_fade = record ? record->m_fade : 0.0f;
    }
    else
    {
        const CVuriviruManager::CPlaying* record = GVuriviruManager.FindPlaying(m_fadingId);
        m_fade = record ? record->m_fade : 0.0f;
        // With the record gone or fully faded the id is dropped, after which PrepareDraw draws
        // nothing.
        if (m_fade <= 0.0f)
        {
            m_fade = 0.0f;
            m_fadingId = -1;
        }
    }
    RefreshCursorIntersection(
        Vec2(static_cast<float>(GRender.m_renderWidth) * 0.5f, static_cast<float>(GRender.m_renderHeight) * 0.5f));
    const CEntityCamera* camera = GWorld->GetCamera();
    // Drawing on the mesh counts as faced, so m_alphaNotFaced has no effect there. Without a
    // camera the last facing stays.
    if (DrawsOnMesh())
        m_faced = true;
    else if (camera)
    {
        // A plane goes to world space through the inverse matrix, its elements summed along the
        // rows. For an entity moved to y = 5 with local plane (0,1,0,0), the world plane is
        // (0,1,0,-5); a camera at y = 3 gives -2 and is faced.
        const Matrix& inverse =
            m_transformId != -1 ? GTransformManager->GetInverseWorldMatrix(m_transformId) : Matrix::s_identityMat;
        float plane[4];
        for (int j = 0; j < 4; ++j)
        {
            plane[j] = 0.0f;
            for (int i = 0; i < 4; ++i)
                plane[j] += inverse(j, i) * m_plane[i];
        }
        const Vec3 p = camera->GetWorldPosition();
        m_faced = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] < 0.0f;
    }
}

bool CEntityVuriviru::RefreshCursorIntersection(const Vec2& screenPoint)
{
    Vec2 cursor = NoCursor;
    const CEntityCamera* camera = GWorld->GetCamera();
    const float reach = m_cursorMaxDistance;
    // The distance is measured to the entity's position, not to the point hit. A reach of 0 or
    // less turns the cursor off.
    if (reach > 0.0f && camera && (GetWorldPosition() - camera->GetWorldPosition()).LengthSq() <= reach * reach)
    {
        Vec3 nearPoint;
        Vec3 farPoint;
        camera->GetRay(screenPoint, nearPoint, farPoint);
        const Matrix& inverse =
            m_transformId != -1 ? GTransformManager->GetInverseWorldMatrix(m_transformId) : Matrix::s_identityMat;
        // The ray caster holds unscaled mesh positions, so the scale is divided out of the ray: at
        // scale 2 a local (4,0,0) becomes (2,0,0).
        nearPoint = inverse.TransformPoint(nearPoint) / m_scale;
        farPoint = inverse.TransformPoint(farPoint) / m_scale;
        const Ray ray{nearPoint, (farPoint - nearPoint).Normalized()};
        Hit hit{};
        float values[2] = {0.0f, 0.0f};
        // The two values at the hit are u and v', so they serve as the tree's cursor without
        // further mapping.
        if (m_rayCaster.RayCast(ray, hit, values))
            cursor = Vec2(values[0], values[1]);
    }
    if (cursor != m_cursor)
    {
        m_cursor = cursor;
        GVuriviruManager.EntityCursorMove(m_playingId, m_cursor);
    }
    return m_cursor != NoCursor;
}

bool CEntityVuriviru::PrepareDraw(unsigned short passFlags, SDraw& draw) const
{
    if ((passFlags & 1) == 0 || !m_vuriviru || !m_vuriviru->m_rootInfo || (m_playingId == -1 && m_fadingId == -1) ||
        !AllowTick() || m_alpha * m_fade <= 0.0f)
        return false;
    // Asked for first, because GetBoundingBox brings a dirty transform up to date before the
    // matrices below read it.
    draw.m_worldBox = GetBoundingBox();
    draw.m_matrix = DrawsOnMesh() ? GetObjectToWorld() : GetUVToWorld();
    // Alpha 0.8, fade 0.5 and a not-faced factor of 0.25 give 0.1 from behind.
    draw.m_alpha = m_alpha * m_fade * (m_faced ? 1.0f : m_alphaNotFaced);
    return true;
}

void CEntityVuriviru::GatherRenderListPerChunk(unsigned short, unsigned short passFlags, const Box&) const
{
    SDraw draw;
    if (!PrepareDraw(passFlags, draw))
        return;
    if (VShowBoxVuriviru.GetInt() != 0)
        GLineRender.DrawBox(static_cast<int>(BoxColour), draw.m_worldBox, SG_Translucent1);
    GVuriviruRender.Draw(m_vuriviru.Get(), m_sortGroup, draw.m_matrix, draw.m_alpha, &m_uvBounds, &draw.m_worldBox,
                         m_cullTest, m_renderMesh, &m_renderSurfaces, m_surfaceUVBounds.Data(),
                         m_renderMesh ? m_surfaceUVBounds.Count() : 0);
}

const Matrix& CEntityVuriviru::WorldMatrix() const
{
    return m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
}

bool CEntityVuriviru::DrawsOnMesh() const { return m_renderMesh && VVuriviruPPEnable.GetInt() != 0; }

Matrix CEntityVuriviru::GetObjectToWorld() const
{
    // Only the three axis rows are scaled; row 3, the entity's position, stays where it is.
    Matrix matrix = WorldMatrix();
    for (int row = 0; row < 3; ++row)
        matrix.SetRow(row, matrix.Row(row) * m_scale);
    return matrix;
}

Matrix CEntityVuriviru::GetUVToWorld() const
{
    Matrix mapping = m_uvToLocal;
    // Mirrors u within its own bounds by mapping u to min + max - u and leaves v' alone. With
    // bounds 0 to 2, u = 0.5 lands where 1.5 was, so the picture flips without leaving the
    // surface.
    if ((m_faceCamera == 1 && m_faced) || (m_faceCamera == 2 && !m_faced))
    {
        const Vec4 u = mapping.Row(0);
        mapping.SetRow(3, mapping.Row(3) + u * (m_uvBounds.min.x + m_uvBounds.max.x));
        mapping.SetRow(0, u * -1.0f);
    }
    Matrix scale = Matrix::Identity();
    scale(0, 0) = scale(1, 1) = scale(2, 2) = m_scale;
    // Row vectors pass through the factors from left to right: the mapped local point is scaled
    // about the entity's origin and then placed in the world. Scaling last would move the entity
    // itself.
    return mapping * scale * WorldMatrix();
}

Box CEntityVuriviru::GetBoundingBox() const
{
    if (m_transformId != -1 && GTransformManager->IsDirty(m_transformId))
        GTransformManager->UpdateResursiveNoCheck(m_transformId);
    return TransformBox(GetBoundingBoxOS(), GetTransformForBoundingBoxOS(), WorldMatrix().GetTranslation());
}

// The mesh box is in local space and the other in (u, v'), so this choice must match the one in
// GetTransformForBoundingBoxOS.
Box CEntityVuriviru::GetBoundingBoxOS() const { return DrawsOnMesh() ? m_meshBounds : m_uvBounds; }

Matrix CEntityVuriviru::GetTransformForBoundingBoxOS() const
{
    return DrawsOnMesh() ? GetObjectToWorld() : GetUVToWorld();
}
