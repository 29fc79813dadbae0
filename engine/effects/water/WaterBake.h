#pragma once
// CJobGenerateWater: bakes the open water's mesh, a flat square grid around
// an origin in three detail rings (0.5 m cells in the middle 48 m, 2 m cells
// out to 72 m, 8 m cells out to 216 m), the seams between rings closed by
// zero-area fans, edge weights fading from 160 m to 205 m and the outermost
// vertices pushed out to r_farZ + 10 so that the water reaches the horizon.
// Process writes it as a geometry resource: "<path>.qzm" (the raw vertex and
// index data) and "<path>.meta" (its text metadata). The water renderer runs
// it on its own thread and deletes it; it is never queued.
//
// Failure: a file that cannot be written is logged; Process still answers
// true and the renderer reloads whatever files exist.
//
// Thread-safety: one thread per job.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/jobs/Job.h"

#include <cstdint>
#include <memory>

class CJobGenerateWater final : public IJob
{
public:
    // The geometry's vertex format 1.
    struct SWaterVertex
    {
        float m_x, m_y, m_z;
        uint16_t m_tex0u, m_tex0v; // position × texture scale 0, half floats
        uint16_t m_tex1u, m_tex1v; // position × texture scale 1, half floats
        float m_weight;            // 1, faded toward the outer edge
        float m_fill;              // the fill operation's value
    };
    static_assert(sizeof(SWaterVertex) == 28, "the water vertex is 28 packed bytes");

    static constexpr uint32_t VERTEX_COUNT = 34200;
    static constexpr uint32_t TRIANGLE_COUNT = 33336;
    static constexpr uint32_t INDEX_COUNT = TRIANGLE_COUNT * 3;

    // origin points at the grid origin's X and Y.
    CJobGenerateWater(String path, String material, const Vec3& textureScale0, const Vec3& textureScale1,
                      const int* origin, float originZ);

    // Builds the mesh and writes both files; true even when a write failed.
    bool Process() override;
    const char* GetName() const override { return "CJobGenerateWater"; }
    uint32_t GetColor() const override { return 0xff00ffffu; }

    // Appends one patch of columns × rows cells of the given size, centred,
    // as one strip of two vertices per column line for each row.
    void FillVertices(float fill, uint32_t columns, uint32_t rows, const Vec3& centre, const Vec2& size);
    // Appends the fans that close the seam around a fine patch of columns ×
    // rows cells and the ring four times coarser around it.
    void FillGaps(float fill, uint32_t columns, uint32_t rows, const Vec3& centre, const Vec2& size);
    // Fades the weights of vertices [first, end) past inner to 0 at outer;
    // past limit they move radially to distance.
    void ExtendEdges(uint32_t first, uint32_t end, float inner, float outer, float limit, float distance);
    void SaveRawData() const;
    void SaveMetaData() const;

    // The half-float form of the texture coordinates: round to nearest even,
    // 65,520 or more (infinities and NaN too) become 0x7FFF with the sign.
    static uint16_t ToHalf(float value);

    const SWaterVertex* GetVertices() const { return m_vertices.get(); }
    const uint16_t* GetIndices() const { return m_indices.get(); }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }

private:
    void PutVertex(float x, float y, float fill);
    void SetTextureCoordinates(SWaterVertex& vertex) const;

    String m_path;
    String m_material;
    Vec3 m_origin;
    Vec3 m_textureScale0;
    Vec3 m_textureScale1;
    int m_originX = 0;
    int m_originY = 0;
    std::unique_ptr<SWaterVertex[]> m_vertices;
    std::unique_ptr<uint16_t[]> m_indices;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
};
