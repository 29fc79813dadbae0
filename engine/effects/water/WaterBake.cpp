/*
 * Builds the water mesh in memory and writes it out as a raw file and a text file. Process lays
 * down patches and seams in a fixed order; the helpers append at shared vertex and index counters,
 * so triangles name vertices by running number. ExtendEdges then reworks the finished vertices,
 * and the two writers come last because they store the fixed counts, not the counters. The
 * counters are not reset, so a job object is good for one Process call.
 */
#include "engine/effects/water/WaterBake.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "core/system/Timer.h"
#include "engine/resource/GeometryRes.h"
#include "engine/world/WorldVars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The fixed bounds the metadata gives the mesh and its chunk.
constexpr float MetaBoundsXY = 500.0f;
constexpr float MetaBoundsZ = 5.0f;
} // namespace

CJobGenerateWater::CJobGenerateWater(String path, String material, const Vec3& textureScale0, const Vec3& textureScale1,
                                     const int* origin, float originZ)
    : m_path(std::move(path))
    , m_material(std::move(material))
    , m_origin(float(origin[0]), float(origin[1]), originZ)
    , m_textureScale0(textureScale0)
    , m_textureScale1(textureScale1)
    , m_originX(origin[0])
    , m_originY(origin[1])
    , m_vertices(new SWaterVertex[VERTEX_COUNT])
    , m_indices(new uint16_t[INDEX_COUNT])
{
}

bool CJobGenerateWater::Process()
{
    const Vec3 o = m_origin;
    // The patches and fans add up to exactly VERTEX_COUNT and INDEX_COUNT; this one gives 96 × 97
    // × 2 = 18,624 vertices and 96 × 96 × 2 = 18,432 triangles. If a cell count changes, the
    // totals must follow, as the buffers have no spare room, and vertex numbers must still fit 16
    // bits.
    FillVertices(2.0f, 96, 96, o, Vec2(48.0f, 48.0f));

    // Two full-width patches and two short side ones cover the ring's corners once; 144 m over 72
    // columns gives 2 m cells.
    FillVertices(2.0f, 72, 24, o + Vec3(0.0f, 48.0f, 0.0f), Vec2(144.0f, 48.0f));
    FillVertices(2.0f, 72, 24, o + Vec3(0.0f, -48.0f, 0.0f), Vec2(144.0f, 48.0f));
    FillVertices(2.0f, 24, 24, o + Vec3(-48.0f, 0.0f, 0.0f), Vec2(48.0f, 48.0f));
    FillVertices(2.0f, 24, 24, o + Vec3(48.0f, 0.0f, 0.0f), Vec2(48.0f, 48.0f));
    FillGaps(2.0f, 96, 96, o, Vec2(48.0f, 48.0f));

    FillVertices(2.0f, 54, 18, o + Vec3(0.0f, 144.0f, 0.0f), Vec2(432.0f, 144.0f));
    FillVertices(2.0f, 54, 18, o + Vec3(0.0f, -144.0f, 0.0f), Vec2(432.0f, 144.0f));
    FillVertices(2.0f, 18, 18, o + Vec3(-144.0f, 0.0f, 0.0f), Vec2(144.0f, 144.0f));
    FillVertices(2.0f, 18, 18, o + Vec3(144.0f, 0.0f, 0.0f), Vec2(144.0f, 144.0f));
    FillGaps(2.0f, 72, 72, o, Vec2(144.0f, 144.0f));

    // The last grid lines lie at 208 m and 216 m, so a limit of 210 m moves the outermost line
    // alone. The far distance is read at bake time; a later change reaches the mesh only through a
    // new bake.
    ExtendEdges(0, m_vertexCount, 160.0f, 205.0f, 210.0f, VFarZ.GetFloat() + 10.0f);
    SaveRawData();
    SaveMetaData();
    return true;
}

// The test is negated so that NaN, for which the comparison is false, saturates too. 65,520 lies
// halfway between 65,504, the largest finite half, and 65,536.
uint16_t CJobGenerateWater::ToHalf(float value)
{
    // Half4's packing goes on past 65,520 into the top exponent; the water's
    // saturates there.
    if (!(std::fabs(value) < 65520.0f))
        return static_cast<uint16_t>((std::signbit(value) ? 0x8000u : 0u) | 0x7FFFu);
    return Half4::FloatToHalf(value);
}

void CJobGenerateWater::SetTextureCoordinates(SWaterVertex& vertex) const
{
    vertex.m_tex0u = ToHalf(vertex.m_x * m_textureScale0.x);
    vertex.m_tex0v = ToHalf(vertex.m_y * m_textureScale0.y);
    vertex.m_tex1u = ToHalf(vertex.m_x * m_textureScale1.x);
    vertex.m_tex1v = ToHalf(vertex.m_y * m_textureScale1.y);
}

void CJobGenerateWater::PutVertex(float x, float y, float fill)
{
    SWaterVertex& vertex = m_vertices[m_vertexCount++];
    vertex.m_x = x;
    vertex.m_y = y;
    vertex.m_z = m_origin.z;
    SetTextureCoordinates(vertex);
    vertex.m_weight = 1.0f;
    vertex.m_fill = fill;
}

void CJobGenerateWater::FillVertices(float fill, uint32_t columns, uint32_t rows, const Vec3& centre, const Vec2& size)
{
    for (uint32_t i = 0; i < rows; ++i)
    {
        const float p = float(i) / float(rows) - 0.5f;
        const float q = float(i + 1) / float(rows) - 0.5f;
        for (uint32_t j = 0; j <= columns; ++j)
        {
            const float u = float(j) / float(columns) - 0.5f;
            if (j > 0)
            {
                // n is the number the next vertex will get: n - 2 and n - 1 are the previous
                // column's lower and upper vertex, n and n + 1 the pair appended below. In the
                // first row at j = 1, n is 2 and the triangles are 0, 2, 1 and 2, 3, 1, both
                // counter-clockwise seen from +Z.
                const uint32_t n = m_vertexCount;
                const uint32_t strip[6] = {n - 2, n, n - 1, n, n + 1, n - 1};
                for (uint32_t index : strip)
                    m_indices[m_indexCount++] = static_cast<uint16_t>(index);
            }
            PutVertex(centre.x + size.x * u, centre.y + size.y * p, fill);
            PutVertex(centre.x + size.x * u, centre.y + size.y * q, fill);
        }
    }
}

// Four fine cells span one coarse cell, so the cell count must be a multiple of four or the last
// fan would run past the corner. A fan's five vertices lie on one line; it opens only where the
// three inner ones leave the straight coarse edge.
void CJobGenerateWater::FillGaps(float fill, uint32_t columns, uint32_t rows, const Vec3& centre, const Vec2& size)
{
    // Bottom, top, left, right: the fixed coordinate, whether the edge runs
    // along X, and whether its fans wind the other way.
    struct SEdge
    {
        float m_side;
        bool m_alongX;
        bool m_reversed;
    };
    const SEdge edges[4] = {{-0.5f, true, false}, {0.5f, true, true}, {-0.5f, false, true}, {0.5f, false, false}};
    for (const SEdge& edge : edges)
    {
        const uint32_t cells = edge.m_alongX ? columns : rows;
        for (uint32_t k = 0; k < cells; k += 4)
        {
            // Indices are written before their vertices. With n = 0 and no reversal the fan is 0,
            // 2, 1, then 0, 3, 2, then 0, 4, 3.
            const uint32_t n = m_vertexCount;
            for (uint32_t t = 1; t <= 3; ++t)
            {
                const uint32_t fan[3] = {n, edge.m_reversed ? n + t : n + t + 1, edge.m_reversed ? n + t + 1 : n + t};
                for (uint32_t index : fan)
                    m_indices[m_indexCount++] = static_cast<uint16_t>(index);
            }
            for (uint32_t m = 0; m <= 4; ++m)
            {
                const float along = float(k + m) / float(cells) - 0.5f;
                if (edge.m_alongX)
                    PutVertex(centre.x + size.x * along, centre.y + size.y * edge.m_side, fill);
                else
                    PutVertex(centre.x + size.x * edge.m_side, centre.y + size.y * along, fill);
            }
        }
    }
}

void CJobGenerateWater::ExtendEdges(uint32_t first, uint32_t end, float inner, float outer, float limit, float distance)
{
    for (uint32_t i = first; i < end; ++i)
    {
        SWaterVertex& vertex = m_vertices[i];
        const float ax = std::fabs(vertex.m_x);
        const float ay = std::fabs(vertex.m_y);
        const float r = std::sqrt(vertex.m_x * vertex.m_x + vertex.m_y * vertex.m_y);
        if (ax > inner)
            vertex.m_weight = 1.0f - std::clamp((ax - inner) / (outer - inner), 0.0f, 1.0f);
        if (ay > inner)
            vertex.m_weight *= 1.0f - std::clamp((ay - inner) / (outer - inner), 0.0f, 1.0f);
        // Squaring eases the fade: at x = 184, y = 0 the linear weight 1 - 24 / 45 = 0.467 becomes
        // 0.218.
        if (ax > inner || ay > inner)
            vertex.m_weight *= vertex.m_weight;
        if (ax > outer || ay > outer)
        {
            vertex.m_weight = 0.0f;
            if (ax > limit || ay > limit)
            {
                // r was taken before the move, so both divisions use the old length and the
                // direction is kept. The texture coordinates depend on the position and must be
                // computed again afterwards.
                vertex.m_x = vertex.m_x / r * distance;
                vertex.m_y = vertex.m_y / r * distance;
                vertex.m_z = 0.0f;
                SetTextureCoordinates(vertex);
            }
        }
    }
}

void CJobGenerateWater::SaveRawData() const
{
    const String path = m_path + CGeometryRes::RAW_EXT;
    const auto file = GFileSystem.OpenFileForWrite(path);
    if (!file->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot write water raw data, file %s\n", path.c_str());
        return;
    }
    const uint32_t version = CGeometryRes::QZM_FILE_VERSION;
    const uint32_t stamp = static_cast<uint32_t>(QZSys::GetTSCValue());
    const uint32_t zero = 0;
    file->Write(CGeometryRes::QZM_HEADER, sizeof(CGeometryRes::QZM_HEADER));
    file->Put(version);
    file->Put(stamp);
    file->Put(zero);
    file->Write(m_vertices.get(), VERTEX_COUNT * sizeof(SWaterVertex));
    file->Write(m_indices.get(), INDEX_COUNT * sizeof(uint16_t));
}

void CJobGenerateWater::SaveMetaData() const
{
    const std::string bounds =
        String::PrintfToString("Bounds = ( %.6f, %.6f, %.6f )( %.6f, %.6f, %.6f )\r\n", -MetaBoundsXY, -MetaBoundsXY,
                               -MetaBoundsZ, MetaBoundsXY, MetaBoundsXY, MetaBoundsZ)
            .c_str();
    std::string text = "[Geometry]\r\nMeshes = 1\r\n";
    // These counts have to match what SaveRawData writes: 33,336 triangles × 3 = 100,008 indices.
    text += String::PrintfToString("Vertices = %d\r\nIndices = %d\r\n", int(VERTEX_COUNT), int(INDEX_COUNT)).c_str();
    text += "VertexFormat = 1\r\n[Mesh]\r\nName = \"Mesh01\"\r\nChunkStart = 0\r\nChunkCount = 1\r\nChildNum = 0\r\n";
    text += bounds;
    text += "[Chunk]\r\nBaseIndex = 0\r\nStartIndex = 0\r\n";
    text += String::PrintfToString("PrimCount = %d\r\n", int(TRIANGLE_COUNT)).c_str();
    text += bounds;
    text += String::PrintfToString("Material = \"%s\"\r\n", m_material.c_str()).c_str();

    const String path = m_path + CGeometryBaseRes::META_EXT;
    if (!GFileSystem.WriteStringToFile(path, String(text.c_str())))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot write water meta, file %s\n", path.c_str());
}
