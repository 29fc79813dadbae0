// Generated meshes are made of rings of 16 vertices, (cos θj x r, y,
// sin θj x r, w) with θj = j x 2π / 16, closed by a fan around one vertex at
// each end. Every face is wound so that (b - a) x (c - a) points out of the
// volume; the tube's two halves meet at height 0 and are stretched apart by
// the light shader through w, so its upper bands are wound the other way
// round from its lower ones.
#include "engine/render/LightMesh.h"

#include "core/log/Log.h"
#include "core/system/DiskFile.h"
#include "engine/resource/VertexCacheOptimizer.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

// ReadCache and WriteCache copy vertices as raw blocks of 16 bytes, so padding or another field
// would change the file layout.
static_assert(sizeof(SimplePos4Vertex) == 16, "a light-mesh vertex is four floats");

namespace
{
constexpr uint32_t RingSize = 16;
constexpr float PointScale = 1.0395663f;
constexpr float SpotScale = 1.1990392f;
constexpr float TubeRadius = 1.1215503f;

// The generated mesh's triangles, 32-bit until the optimiser has ordered them.
struct SBuilder
{
    CLightMesh::SData m_data;
    std::vector<uint32_t> m_triangles;

    uint32_t Vertex(float x, float y, float z, float w)
    {
        m_data.m_vertices.PushBack(SimplePos4Vertex{x, y, z, w});
        return m_data.m_vertices.Count() - 1;
    }
    // The first vertex of the new ring.
    uint32_t Ring(float radius, float y, float w)
    {
        const uint32_t first = m_data.m_vertices.Count();
        for (uint32_t j = 0; j < RingSize; ++j)
        {
            // 0.0625 is 1 / 16, so j = 4 lands at a quarter turn. The last vertex stops one step
            // short of the first; At closes the gap by index.
            const float theta = static_cast<float>(j) * 2.0f * std::numbers::pi_v<float> * 0.0625f;
            Vertex(std::cos(theta) * radius, y, std::sin(theta) * radius, w);
        }
        return first;
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { m_triangles.insert(m_triangles.end(), {a, b, c}); }

    // Wraps around the ring: after j = 15 comes j = 0 again, so no seam vertex is stored twice.
    static uint32_t At(uint32_t ring, uint32_t j) { return ring + j % RingSize; }
    void BottomFan(uint32_t bottom, uint32_t ring)
    {
        for (uint32_t j = 0; j < RingSize; ++j)
            Triangle(bottom, At(ring, j), At(ring, j + 1));
    }
    void TopFan(uint32_t top, uint32_t ring)
    {
        for (uint32_t j = 0; j < RingSize; ++j)
            Triangle(top, At(ring, j + 1), At(ring, j));
    }
    // From the lower ring p to the next ring q.
    void Band(uint32_t p, uint32_t q)
    {
        for (uint32_t j = 0; j < RingSize; ++j)
        {
            // Each quad between the rings is split along the diagonal from p's vertex j to q's
            // vertex j + 1, giving 32 triangles per band.
            Triangle(At(q, j + 1), At(p, j + 1), At(p, j));
            Triangle(At(q, j), At(q, j + 1), At(p, j));
        }
    }
    // The other winding, for the tube's upper half (p above q).
    void BandDown(uint32_t p, uint32_t q)
    {
        for (uint32_t j = 0; j < RingSize; ++j)
        {
            Triangle(At(q, j + 1), At(p, j), At(p, j + 1));
            Triangle(At(q, j), At(p, j), At(q, j + 1));
        }
    }

    // The triangles in the optimiser's order, narrowed to 16 bits.
    CLightMesh::SData Finish(float boundingScale)
    {
        // Three indices make a triangle. The optimiser reads one array and writes another, so the
        // result needs its own buffer of the same size.
        const uint32_t triangleCount = static_cast<uint32_t>(m_triangles.size() / 3);
        std::vector<uint32_t> ordered(m_triangles.size());
        VertexCacheOptimizerHillclimberUserData rounds = {1};
        VertexCacheOptimizerHillclimber(m_triangles.data(), triangleCount, &rounds, ordered.data(), 256);
        m_data.m_indices.Resize(static_cast<uint32_t>(ordered.size()));
        // The narrowing loses nothing for the meshes built here: the largest, the point light, has
        // 7 x 16 + 2 = 114 vertices.
        for (size_t i = 0; i < ordered.size(); ++i)
            m_data.m_indices[static_cast<uint32_t>(i)] = static_cast<uint16_t>(ordered[i]);
        m_data.m_boundingScale = boundingScale;
        // The builder's data is moved out, so a builder can finish one mesh and is then spent.
        return std::move(m_data);
    }
};

template <class T>
T ReadValue(const uint8_t* data)
{
    // Copied byte by byte because the values need not be aligned: with 3 vertices and 3 indices
    // the closing float starts at byte 62.
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <class T>
void AppendBytes(TDynArray<uint8_t>& out, const T* values, size_t count)
{
    // The old end is noted before the resize, since that is where the new values go.
    const uint32_t at = out.Count();
    out.Resize(at + static_cast<uint32_t>(sizeof(T) * count));
    if (count != 0)
        std::memcpy(out.Data() + at, values, sizeof(T) * count);
}
} // namespace

CLightMesh::SData CLightMesh::GeneratePointLight()
{
    SBuilder mesh;
    const uint32_t bottom = mesh.Vertex(0.0f, -PointScale, 0.0f, 0.0f);
    uint32_t rings[7];
    for (uint32_t k = 1; k <= 7; ++k)
    {
        // Latitudes run from -67.5 to 67.5 degrees in steps of 22.5. For k = 1 the ring has radius
        // 0.398 at height -0.960; k = 4 is the equator with the full radius. PointScale is about 1
        // / cos²(π / 16), which makes up for the flat faces cutting inside the round shape: none
        // comes nearer to the centre than 1.
        const float phi = static_cast<float>(k) * std::numbers::pi_v<float> * 0.125f - std::numbers::pi_v<float> / 2;
        rings[k - 1] = mesh.Ring(std::cos(phi) * PointScale, std::sin(phi) * PointScale, 0.0f);
    }
    const uint32_t top = mesh.Vertex(0.0f, PointScale, 0.0f, 0.0f);
    mesh.BottomFan(bottom, rings[0]);
    for (uint32_t k = 0; k + 1 < 7; ++k)
        mesh.Band(rings[k], rings[k + 1]);
    mesh.TopFan(top, rings[6]);
    return mesh.Finish(PointScale);
}

CLightMesh::SData CLightMesh::GenerateSpotlight()
{
    SBuilder mesh;
    const uint32_t apex = mesh.Vertex(0.0f, 0.0f, 0.0f, 0.0f);
    // The rings and the centre all lie at height 1 and differ by radius and w. Radius and w
    // together keep the length 1.0705707, at 0, 22.5, 45 and 90 degrees: for the inner ring both
    // are 0.7570078. The cap is therefore flat in x, y and z, and its shape is carried by w.
    const uint32_t rim = mesh.Ring(1.0705707f, 1.0f, 0.0f);
    const uint32_t middle = mesh.Ring(0.98907834f, 1.0f, 0.40968969f);
    const uint32_t inner = mesh.Ring(0.7570078f, 1.0f, 0.7570078f);
    const uint32_t centre = mesh.Vertex(0.0f, 1.0f, 0.0f, 1.0705707f);
    mesh.BottomFan(apex, rim);
    mesh.Band(rim, middle);
    mesh.Band(middle, inner);
    mesh.TopFan(centre, inner);
    return mesh.Finish(SpotScale);
}

CLightMesh::SData CLightMesh::GenerateTubeLight()
{
    SBuilder mesh;
    const uint32_t bottom = mesh.Vertex(0.0f, -TubeRadius, 0.0f, -1.0f);
    // The rings follow a sphere of TubeRadius at 60, 30 and 0 degrees from the equator: half the
    // radius is 0.5607751, and 0.8660 of it is 0.9712911. The lower half has w = -1 and the upper
    // half repeats it mirrored with w = 1.
    const uint32_t lower0 = mesh.Ring(0.5607751f, -0.9712911f, -1.0f);
    const uint32_t lower1 = mesh.Ring(0.97129107f, -0.5607751f, -1.0f);
    const uint32_t lower2 = mesh.Ring(TubeRadius, 0.0f, -1.0f);
    const uint32_t upper0 = mesh.Ring(0.5607751f, 0.9712911f, 1.0f);
    const uint32_t upper1 = mesh.Ring(0.97129107f, 0.5607751f, 1.0f);
    const uint32_t upper2 = mesh.Ring(TubeRadius, 0.0f, 1.0f);
    const uint32_t top = mesh.Vertex(0.0f, TubeRadius, 0.0f, 1.0f);
    mesh.BottomFan(bottom, lower0);
    mesh.Band(lower0, lower1);
    mesh.Band(lower1, lower2);
    // Joins the two equator rings into the tube's wall. They coincide in x, y and z, so these
    // triangles have no area until w separates the halves; they are wound for the upper ring lying
    // above the lower one.
    for (uint32_t j = 0; j < RingSize; ++j)
    {
        mesh.Triangle(SBuilder::At(lower2, j), SBuilder::At(upper2, j), SBuilder::At(lower2, j + 1));
        mesh.Triangle(SBuilder::At(lower2, j + 1), SBuilder::At(upper2, j), SBuilder::At(upper2, j + 1));
    }
    mesh.BandDown(upper0, upper1);
    mesh.BandDown(upper1, upper2);
    mesh.TopFan(top, upper0);
    return mesh.Finish(TubeRadius);
}

CLightMesh::SData CLightMesh::GenerateBox()
{
    SBuilder mesh;
    // The bits of k choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, so k = 5 is (1, -1, 1).
    // The triangle list below depends on this numbering; its first triangle, 0 3 1, lies on the z
    // = -1 side.
    for (uint32_t k = 0; k < 8; ++k)
        mesh.Vertex(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f, 0.0f);
    mesh.m_triangles = {0, 3, 1, 3, 0, 2, 3, 2, 6, 3, 6, 7, 7, 5, 1, 7, 1, 3,
                        1, 4, 0, 4, 1, 5, 0, 4, 6, 0, 6, 2, 7, 4, 5, 4, 7, 6};
    return mesh.Finish(0.0f);
}

// Layout: vertex count, vertices of 16 bytes, index count, indices of 2 bytes, bounding scale. A
// box with 8 vertices and 36 indices takes 4 + 128 + 4 + 72 + 4 = 212 bytes. The output is written
// after the last check, so a refused file leaves it untouched; the reason is set on failure alone.
bool CLightMesh::ReadCache(const uint8_t* data, size_t size, SData& out, const char** reason)
{
    // Counts come from the file: sizes are worked out on 64 bits.
    if (size < 4)
    {
        *reason = "shorter than its counts";
        return false;
    }
    const uint64_t vertexCount = ReadValue<uint32_t>(data);
    const uint64_t indexCountAt = 4 + 16 * vertexCount;
    // Must pass before the index count is read, because its position depends on the vertex count
    // just taken from the file.
    if (size < indexCountAt + 4)
    {
        *reason = "shorter than its counts";
        return false;
    }
    const uint64_t indexCount = ReadValue<uint32_t>(data + indexCountAt);
    const uint64_t indicesAt = indexCountAt + 4;
    const uint64_t scaleAt = indicesAt + 2 * indexCount;
    // The size has to match exactly, so trailing bytes are refused as well as missing ones.
    if (size != scaleAt + 4)
    {
        *reason = "size differs from what its counts declare";
        return false;
    }
    if (indexCount % 3 != 0)
    {
        *reason = "index count not a multiple of 3";
        return false;
    }
    for (uint64_t i = 0; i < indexCount; ++i)
    {
        if (ReadValue<uint16_t>(data + indicesAt + 2 * i) >= vertexCount)
        {
            *reason = "an index past its vertices";
            return false;
        }
    }
    out.m_vertices.Resize(static_cast<uint32_t>(vertexCount));
    if (vertexCount != 0)
        std::memcpy(out.m_vertices.Data(), data + 4, 16 * vertexCount);
    out.m_indices.Resize(static_cast<uint32_t>(indexCount));
    if (indexCount != 0)
        std::memcpy(out.m_indices.Data(), data + indicesAt, 2 * indexCount);
    out.m_boundingScale = ReadValue<float>(data + scaleAt);
    return true;
}

void CLightMesh::WriteCache(const SimplePos4Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount, float boundingScale, TDynArray<uint8_t>& out)
{
    out.Resize(0);
    // The 12 bytes are the two counts and the scale. Reserving the total first lets the appends
    // below fill one block, in the order ReadCache expects.
    out.Reserve(12 + 16 * vertexCount + 2 * indexCount);
    AppendBytes(out, &vertexCount, 1);
    AppendBytes(out, vertices, vertexCount);
    AppendBytes(out, &indexCount, 1);
    AppendBytes(out, indices, indexCount);
    AppendBytes(out, &boundingScale, 1);
}

CLightMesh::~CLightMesh() { m_indexBuffer.Destroy(); }

void CLightMesh::InitPointLight() { Init("data/meshes/point_light.qzlm", &GeneratePointLight); }
void CLightMesh::InitSpotlight() { Init("data/meshes/spot_light.qzlm", &GenerateSpotlight); }
void CLightMesh::InitTubeLight() { Init("data/meshes/tube_light.qzlm", &GenerateTubeLight); }
void CLightMesh::InitBox() { Init("data/meshes/box.qzlm", &GenerateBox); }

void CLightMesh::Init(const char* path, SData (*generate)())
{
    // A missing cache file and a refused one both end in the generated mesh; only the refused one
    // logs a warning.
    if (!Load(String(path)))
        CreateBuffers(generate());
}

bool CLightMesh::Load(const String& path)
{
    const QZSys::FileHandle file = QZSys::OpenFile(path.c_str(), QZSys::EFileMode::Read);
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    const int64_t size = QZSys::SeekFile(file, 0, QZSys::EFileSeekMethod::End);
    // The size found by seeking to the end is limited to 32 bits because ReadFile is given a
    // 32-bit count. The position must return to the start before reading.
    bool read = size >= 0 && size <= UINT32_MAX && QZSys::SeekFile(file, 0, QZSys::EFileSeekMethod::Begin) == 0;
    if (read)
    {
        bytes.resize(static_cast<size_t>(size));
        read = QZSys::ReadFile(file, bytes.data(), static_cast<uint32_t>(size)) == size;
    }
    QZSys::CloseFile(file);

    SData data;
    const char* reason = "could not be read";
    // ReadCache is skipped when the read failed, which leaves the preset reason for the log.
    if (!read || !ReadCache(bytes.data(), bytes.size(), data, &reason))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CLightMesh: cache file %s refused: %s\n", path.c_str(), reason);
        return false;
    }
    CreateBuffers(data);
    return true;
}

bool CLightMesh::Save(String& path, SimplePos4Vertex* vertices, unsigned short* indices)
{
    TDynArray<uint8_t> bytes;
    // The counts come from the mesh, so the arrays passed in must hold m_vertexCount vertices and
    // m_indexCount indices.
    WriteCache(vertices, m_vertexCount, indices, m_indexCount, m_boundingScale, bytes);
    const QZSys::FileHandle file = QZSys::OpenFile(path.c_str(), QZSys::EFileMode::Write);
    if (!file)
        return false;
    const bool written = QZSys::WriteFile(file, bytes.Data(), bytes.Count()) == bytes.Count();
    // CloseFile stands first so that the file is closed even after a failed write; success needs
    // both.
    return QZSys::CloseFile(file) && written;
}

void CLightMesh::Release()
{
    m_indexBuffer.Destroy();
    m_vertexBuffer.Destroy();
}

void CLightMesh::CreateBuffers(const SData& data)
{
    // A mesh initialised a second time gives up its old buffers before new ones are created; one
    // existing buffer is enough to trigger this.
    if (m_indexBuffer.GetBuffer() || m_vertexBuffer.GetBuffer(0))
        Release();
    m_vertexCount = data.m_vertices.Count();
    m_indexCount = data.m_indices.Count();
    m_boundingScale = data.m_boundingScale;
    m_vertexBuffer.Create(data.m_vertices.Data(), m_vertexCount * sizeof(SimplePos4Vertex), VF_SIMPLE_POS4,
                          sizeof(SimplePos4Vertex), false);
    m_indexBuffer.Create(data.m_indices.Data(), m_indexCount * sizeof(uint16_t));
}
