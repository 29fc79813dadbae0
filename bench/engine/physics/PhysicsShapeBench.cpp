// The physics shape resource's two ways to its shapes, over a level of eight
// terrain meshes (a 64 x 64 quad grid each, every triangle with corners of
// its own as exporters write them): reading the cache file against building
// from the render geometry (welding and the tree jobs). Items are triangles.
//
// Welding one chunk: the resource's bucketed welder against a plain
// std::unordered_map from the position's bits to the vertex number, over the
// corners of a 128 x 128 quad grid. Items are corners.
//
// Each pair is timed in alternating blocks (PeerPair) after a check that
// both make the same.

#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/physics/objects/PhysicsShapeBuild.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tools/meshwriter/MeshWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kLevelMeshes = 8;
constexpr int kLevelGrid = 64;
constexpr int kWeldGrid = 128;

// The corners of a rolling grid of size x size quads, two triangles a quad,
// three corners a triangle, at (x0, y0).
std::vector<Vec3> GridCorners(int size, float x0, float y0)
{
    auto height = [](int i, int j) { return std::sin(0.3f * float(i)) * std::cos(0.2f * float(j)); };
    std::vector<Vec3> corners;
    corners.reserve(size_t(size) * size * 6);
    for (int i = 0; i < size; ++i)
    {
        for (int j = 0; j < size; ++j)
        {
            const Vec3 a(x0 + float(i), y0 + float(j), height(i, j));
            const Vec3 b(x0 + float(i + 1), y0 + float(j), height(i + 1, j));
            const Vec3 c(x0 + float(i + 1), y0 + float(j + 1), height(i + 1, j + 1));
            const Vec3 d(x0 + float(i), y0 + float(j + 1), height(i, j + 1));
            for (const Vec3& corner : {a, b, c, a, c, d})
                corners.push_back(corner);
        }
    }
    return corners;
}

// Eight grid meshes, one chunk each, every corner a vertex of its own.
MeshWriter::SMeshData TerrainLevel()
{
    std::vector<MeshWriter::SMeshData> pieces;
    for (int m = 0; m < kLevelMeshes; ++m)
    {
        MeshWriter::SMeshData piece = MeshWriter::MakeRamp("Terrain" + std::to_string(m), 1.0f, 1.0f, 0.0f, "ground");
        piece.vertices.clear();
        piece.indices.clear();
        const float up[3] = {0, 0, 1}, uv[2] = {0, 0};
        for (const Vec3& corner : GridCorners(kLevelGrid, float(m * kLevelGrid), 0.0f))
        {
            const float position[3] = {corner.x, corner.y, corner.z};
            piece.indices.push_back(uint16_t(piece.vertices.size() % 65536));
            piece.vertices.push_back(MeshWriter::MakeVertex(position, up, uv));
        }
        piece.chunks[0].primCount = uint32_t(piece.indices.size() / 3);
        piece.chunks[0].numVertices = uint32_t(piece.vertices.size());
        pieces.push_back(piece);
    }
    return MeshWriter::Combine(pieces);
}

// The level's files in a folder of their own for the process's lifetime.
class CBenchLevel
{
public:
    CBenchLevel()
    {
        m_folder = std::filesystem::temp_directory_path() / ("ironvale-shapebench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "data" / "meshes");
        std::filesystem::current_path(m_folder);
        MeshWriter::WriteMeshFiles(TerrainLevel(), "data/meshes/terrain");
        m_path.Set("data\\meshes\\terrain");
    }
    ~CBenchLevel()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    const CPath& GetPath() const { return m_path; }

private:
    std::filesystem::path m_folder;
    CPath m_path;
};

CBenchLevel& BenchLevel()
{
    static CBenchLevel level;
    return level;
}

// How much of a resource there is: vertices, indices, chunks and meshes.
std::vector<size_t> ShapeCounts(const CPhysicsShapeRes& res)
{
    return {size_t(res.GetVertices().Count()), size_t(res.GetIndices().Count()), size_t(res.GetChunks().Count()),
            size_t(res.GetMeshes().Count())};
}

// Reading the cache (the subject) against building from the render
// geometry, after a check that both make a resource of the same size.
void BenchShapeCacheReadVsBuild(benchmark::State& state)
{
    CPhysicsShapeRes built(BenchLevel().GetPath());
    CGeometryRes* geometry = GGeomRes.GetRes(built.GetPath().AsString() + "(CPU)", 0);
    built.CreateBuffersMeshesAndChunks(*geometry);
    const String fileName = built.GetCacheFileName();
    CPhysicsShapeRes read(BenchLevel().GetPath());
    if (!built.WriteData(fileName, 0) || !read.ReadData(fileName))
    {
        state.SkipWithError("the cache cannot be written or read");
        geometry->RemoveRef(0);
        return;
    }
    if (PeerPair::SameResult(state,
                             ShapeCounts(read) == ShapeCounts(built) && read.GetHavokShape(0) && built.GetHavokShape(0),
                             "the read resource and the built one"))
    {
        bool readable = true;
        PeerPair::Run(
            state,
            [&]
            {
                read.Unload();
                readable = read.ReadData(fileName) && readable;
                benchmark::DoNotOptimize(read.GetHavokShape(0));
            },
            [&]
            {
                built.Unload();
                built.CreateBuffersMeshesAndChunks(*geometry);
                benchmark::DoNotOptimize(built.GetHavokShape(0));
            });
        state.SetItemsProcessed(state.iterations() * kLevelMeshes * kLevelGrid * kLevelGrid * 2);
        if (!readable)
            state.SkipWithError("the cache cannot be read");
    }
    geometry->RemoveRef(0);
}
BENCHMARK(BenchShapeCacheReadVsBuild)->Unit(benchmark::kMillisecond);

// One chunk's corners through the welder's buckets: the vertices and the
// corners' numbers.
void WeldBuckets(const std::vector<Vec3>& corners, CPhysicsChunkWelder& welder, TDynArray<Vec3>& vertices,
                 TDynArray<uint16_t>& indices)
{
    vertices.Clear();
    indices.Clear();
    welder.BeginChunk(vertices);
    for (const Vec3& corner : corners)
        indices.PushBack(welder.Weld(corner, vertices));
    benchmark::DoNotOptimize(indices.Data());
}

struct SBitsHash
{
    size_t operator()(const std::array<uint32_t, 3>& bits) const
    {
        return size_t(bits[0]) * 73856093u ^ size_t(bits[1]) * 19349663u ^ size_t(bits[2]) * 83492791u;
    }
};

// The same through a std::unordered_map keyed by the corners' bits.
void WeldUnorderedMap(const std::vector<Vec3>& corners,
                      std::unordered_map<std::array<uint32_t, 3>, uint16_t, SBitsHash>& numbers,
                      std::vector<Vec3>& vertices, std::vector<uint16_t>& indices)
{
    numbers.clear();
    vertices.clear();
    indices.clear();
    for (const Vec3& corner : corners)
    {
        std::array<uint32_t, 3> key;
        std::memcpy(key.data(), &corner, 12);
        const auto found = numbers.emplace(key, uint16_t(vertices.size()));
        if (found.second)
            vertices.push_back(corner);
        indices.push_back(found.first->second);
    }
    benchmark::DoNotOptimize(indices.data());
}

// The buckets against the map, after a check that both number the corners
// the same.
void BenchWeldBucketsVsUnorderedMap(benchmark::State& state)
{
    const std::vector<Vec3> corners = GridCorners(kWeldGrid, 0.0f, 0.0f);
    CPhysicsChunkWelder welder;
    TDynArray<Vec3> vertices;
    TDynArray<uint16_t> indices;
    std::unordered_map<std::array<uint32_t, 3>, uint16_t, SBitsHash> numbers;
    std::vector<Vec3> plainVertices;
    std::vector<uint16_t> plainIndices;
    WeldBuckets(corners, welder, vertices, indices);
    WeldUnorderedMap(corners, numbers, plainVertices, plainIndices);
    const bool same =
        size_t(vertices.Count()) == plainVertices.size() &&
        std::equal(plainIndices.begin(), plainIndices.end(), indices.Data(), indices.Data() + indices.Count());
    if (!PeerPair::SameResult(state, same, "the corners' numbers"))
        return;
    PeerPair::Run(
        state, [&] { WeldBuckets(corners, welder, vertices, indices); },
        [&] { WeldUnorderedMap(corners, numbers, plainVertices, plainIndices); });
    state.counters["vertices"] = double(vertices.Count());
    state.SetItemsProcessed(state.iterations() * int64_t(corners.size()));
}
BENCHMARK(BenchWeldBucketsVsUnorderedMap);
} // namespace
