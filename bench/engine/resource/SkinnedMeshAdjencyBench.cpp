// The neighbour search of the skinned mesh adjacency over a large mesh:
// four chunks of 128 x 128 grid cells, each cell a quad of its own four
// vertices (every edge a seam, as split normals and texture seams make
// them), 131,072 triangles in all: through the ordered map the decal data
// is built with (subject: SkinPositionMap, an AVL tree) against a
// std::unordered_map of the same position keys (peer), interleaved; both
// first fill the same records. The connected groups, which use no position
// map, are timed apart.

#include "core/math/HalfFloat.h"
#include "engine/resource/SkinnedMeshAdjency.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
constexpr uint32_t Cells = 128;
constexpr uint32_t Chunks = 4;

struct SMesh
{
    std::vector<SkinnedVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<CChunk> chunks;

    SMesh()
    {
        for (uint32_t c = 0; c < Chunks; ++c)
        {
            CChunk chunk;
            chunk.m_baseIndex = static_cast<uint32_t>(vertices.size());
            chunk.m_startIndex = static_cast<uint32_t>(indices.size());
            chunk.m_primCount = 2 * Cells * Cells;
            for (uint32_t y = 0; y < Cells; ++y)
            {
                for (uint32_t x = 0; x < Cells; ++x)
                {
                    const uint32_t first = static_cast<uint32_t>(vertices.size()) - chunk.m_baseIndex;
                    const uint32_t corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
                    for (const auto& corner : corners)
                    {
                        const float position[3] = {0.01f * corner[0], 0.01f * corner[1], 0.5f * c};
                        Half4 packed;
                        packed.Set3(position);
                        SkinnedVertex vertex{};
                        std::memcpy(vertex.m_position, &packed, sizeof(packed));
                        vertices.push_back(vertex);
                    }
                    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                        indices.push_back(static_cast<uint16_t>(first + i));
                }
            }
            chunk.m_numVertices = 4 * Cells * Cells - 1;
            chunks.push_back(chunk);
        }
    }

    uint32_t Triangles() const { return static_cast<uint32_t>(indices.size() / 3); }
};

using SAdjency = CAnimSkinnedMeshRes::SAdjency;
using UnorderedPositionMap = std::unordered_map<uint64_t, SVectorAdjency>;

template <class TPositionMap>
void FindAllNeighbours(const SMesh& mesh, std::vector<SAdjency>& records)
{
    std::memset(static_cast<void*>(records.data()), 0xFF, records.size() * sizeof(SAdjency));
    for (const CChunk& chunk : mesh.chunks)
    {
        TPositionMap positions;
        SkinAdjency::FindNeighbours(chunk, mesh.vertices.data(), mesh.indices.data(), positions, records.data());
    }
}

const SMesh& Mesh()
{
    static const SMesh mesh;
    return mesh;
}

void BM_Neighbours(benchmark::State& state)
{
    const SMesh& mesh = Mesh();
    std::vector<SAdjency> ordered(mesh.Triangles());
    std::vector<SAdjency> unordered(mesh.Triangles());
    FindAllNeighbours<SkinPositionMap>(mesh, ordered);
    FindAllNeighbours<UnorderedPositionMap>(mesh, unordered);
    if (!PeerPair::SameResult(state,
                              std::memcmp(ordered.data(), unordered.data(), ordered.size() * sizeof(SAdjency)) == 0,
                              "the neighbours found"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            FindAllNeighbours<SkinPositionMap>(mesh, ordered);
            benchmark::DoNotOptimize(ordered.data());
        },
        [&]
        {
            FindAllNeighbours<UnorderedPositionMap>(mesh, unordered);
            benchmark::DoNotOptimize(unordered.data());
        });
    state.SetItemsProcessed(state.iterations() * mesh.Triangles());
}

void BM_Groups(benchmark::State& state)
{
    const SMesh& mesh = Mesh();
    std::vector<SAdjency> found(mesh.Triangles());
    FindAllNeighbours<SkinPositionMap>(mesh, found);
    std::vector<SAdjency> records;
    for (auto _ : state)
    {
        records = found;
        for (const CChunk& chunk : mesh.chunks)
            benchmark::DoNotOptimize(SkinAdjency::NumberGroups(chunk, records.data()));
    }
    state.SetItemsProcessed(state.iterations() * mesh.Triangles());
}
} // namespace

BENCHMARK(BM_Neighbours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Groups)->Unit(benchmark::kMillisecond);
