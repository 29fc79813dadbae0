// The navigation debug renderers' engine side: graph lines and labels, the
// mesh's triangles and edges and the occluders' walls, tops and corners as
// line-renderer batches.

#include "engine/visibility/visualdebug/NavigationDebugRenderers.h"

#include "core/base/String.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "src/pathlib/Navmesh.h"

#include <cstdio>

namespace
{
constexpr ESortGroup NavDebugGroup = SG_Translucent1;
constexpr EBlendState NavDebugBlend = BS_ALPHA_RGB;
constexpr ESortGroup NavDebugLabelGroup = SG_HUD3;
constexpr uint32_t NavDebugLabelColor = 0xFFFFFFFF;
constexpr uint32_t NavDebugMeshColor = 0xA01040FF;
constexpr uint32_t NavDebugMeshEdgeColor = 0xFFFFFFFF;
constexpr float NavDebugMeshLift = 0.1f;
constexpr uint32_t NavDebugWallPersistantColor = 0x901080D0;
constexpr uint32_t NavDebugWallDynamicColor = 0x9010D010;
constexpr uint32_t NavDebugCornerPersistantColor = 0xFF0070FF;
constexpr uint32_t NavDebugCornerDynamicColor = 0xFF00FF00;

// count is in vertices, not primitives. A null result means there is nothing to fill and no Unlock
// to make; otherwise the caller fills the batch and then unlocks it.
UtilVertex* NavDebugLock(unsigned count, EPrimType prim)
{
    return GLineRender.Lock(count, NavDebugGroup, prim, nullptr, nullptr, NavDebugBlend, 0.0f, nullptr);
}

// Advances the caller's pointer and checks no bound, so the number of calls must not exceed the
// count that was locked.
void NavDebugPut(UtilVertex*& out, const Vec3& position, uint32_t color)
{
    out->m_pos = position;
    out->m_color = color;
    out->m_uv = Vec2(0.0f, 0.0f);
    ++out;
}
} // namespace

void CMothGraphRenderer::RenderGraph()
{
    const uint32_t debugLines = GetDebugLinesCount();
    for (uint32_t i = 0; i < LINE_LISTS; ++i)
    {
        const TDynArray<Vec3>& list = m_lines[i];
        if (list.Empty() && debugLines == 0)
            continue;
        // Only the classified lists have a colour; the others are never filled.
        if (i >= sizeof(COLOR_TYPE) / sizeof(COLOR_TYPE[0]))
            continue;
        // A line list takes vertices in pairs, so an odd total is rounded down: with no debug
        // lines, 7 points lock 6 and the last is dropped, and a single point gives 0 and is
        // skipped below.
        const unsigned count = (list.Count() + 2 * debugLines) & ~1u;
        if (count == 0)
            continue;
        UtilVertex* out = NavDebugLock(count, PT_LINE_LIST);
        if (!out)
            continue;
        for (unsigned v = 0; v < count && v < list.Count(); ++v)
            NavDebugPut(out, list[v], COLOR_TYPE[i]);
        GLineRender.Unlock();
    }

    // The longest 32-bit value, -2147483648, needs 12 bytes with its terminator, so labels are not
    // cut.
    char text[16];
    for (const SLabel& label : m_labels)
    {
        std::snprintf(text, sizeof(text), "%d", int(label.m_number));
        GFontRender.Print3D(label.m_position, NavDebugLabelColor, text, StringGeneric,
                            CFontRender::FONT_FLAG_PIXEL_SNAP, Vec2(0.0f, 0.0f), NavDebugLabelGroup);
    }
}

void CMothNavmeshRenderer::Render()
{
    if (!m_navmesh || m_navmesh->GetTriangleCount() == 0)
        return;
    const unsigned n = m_navmesh->GetTriangleCount();
    const Vec3* vertices = m_navmesh->GetVertices();
    const PathLib::CNavmesh::CTriangleVertexes* triangles = m_navmesh->GetTriangles();
    const Vec3 lift(0.0f, 0.0f, NavDebugMeshLift);

    // Fill and edges are separate batches, so either can still draw when the other gets no room.
    // The fill is locked first, and both use the same lift to stay in one plane.
    if (UtilVertex* out = NavDebugLock(3 * n, PT_TRIANGLE_LIST))
    {
        for (unsigned t = 0; t < n; ++t)
            for (int c = 0; c < 3; ++c)
                NavDebugPut(out, vertices[triangles[t][c]] + lift, NavDebugMeshColor);
        GLineRender.Unlock();
    }
    // Three edges of two vertices make 6 per triangle. An edge shared by two triangles is put
    // twice.
    if (UtilVertex* out = NavDebugLock(6 * n, PT_LINE_LIST))
    {
        for (unsigned t = 0; t < n; ++t)
            for (int c = 0; c < 3; ++c)
            {
                NavDebugPut(out, vertices[triangles[t][c]] + lift, NavDebugMeshEdgeColor);
                // The modulo closes the outline: corner 2 joins back to corner 0.
                NavDebugPut(out, vertices[triangles[t][(c + 1) % 3]] + lift, NavDebugMeshEdgeColor);
            }
        GLineRender.Unlock();
    }
}

// Corners are taken in order around a convex outline. The walls and top go in one batch, the
// corner points in a second.
void CMothOccludersRenderer::RenderOccluder(const TDynArray<Vec2>& corners, float minZ, float maxZ, bool persistant)
{
    const unsigned n = corners.Count();
    // Fewer than two corners make no wall.
    if (n < 2)
        return;
    auto low = [&](unsigned i) { return Vec3(corners[i].x, corners[i].y, minZ); };
    auto high = [&](unsigned i) { return Vec3(corners[i].x, corners[i].y, maxZ); };

    const uint32_t wall = persistant ? NavDebugWallPersistantColor : NavDebugWallDynamicColor;
    // Walls take 6 vertices per side and the top 3 for each of its n - 2 triangles, hence 6n + 3(n
    // - 2) = 9n - 6. Four corners give 24 + 6 = 30; two give 12 and no top. A change to either
    // loop must change this count too.
    if (UtilVertex* out = NavDebugLock(9 * n - 6, PT_TRIANGLE_LIST))
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const unsigned j = (i + 1) % n;
            NavDebugPut(out, low(i), wall);
            NavDebugPut(out, high(i), wall);
            NavDebugPut(out, low(j), wall);
            NavDebugPut(out, low(j), wall);
            NavDebugPut(out, high(i), wall);
            NavDebugPut(out, high(j), wall);
        }
        // A fan around corner 0, which covers the outline only if it is convex; four corners give
        // triangles 0-2-1 and 0-3-2. Written as i + 2 < n, the test needs no unsigned subtraction.
        for (unsigned i = 0; i + 2 < n; ++i)
        {
            NavDebugPut(out, high(0), wall);
            NavDebugPut(out, high(i + 2), wall);
            NavDebugPut(out, high(i + 1), wall);
        }
        GLineRender.Unlock();
    }

    const uint32_t corner = persistant ? NavDebugCornerPersistantColor : NavDebugCornerDynamicColor;
    if (UtilVertex* out = NavDebugLock(n, PT_POINT_LIST))
    {
        // Points mark the foot of the walls, at minZ.
        for (unsigned i = 0; i < n; ++i)
            NavDebugPut(out, low(i), corner);
        GLineRender.Unlock();
    }
}

PathLib::CAreaRenderer* CSpawnMothRenderer::SpawnRenderer(PathLib::CAreaDescription* area, PathLib::CNavmesh* navmesh)
{
    // The graph renderer is tied to the area and the mesh renderer to navmesh, but the occluder
    // renderer gets the global manager whichever area is asked for.
    return new PathLib::CAreaRenderer(new CMothGraphRenderer(area), new CMothNavmeshRenderer(navmesh),
                                      new CMothOccludersRenderer(&GPathfindManager));
}
