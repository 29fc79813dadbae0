// The skinned decal's spawn job over a mesh of 131,072 triangles (two flat
// grid chunks of 128 x 256 cells of 5 cm, one over the other), a 0.5 m
// decal at the middle (subject: the decal and its job made, the job's
// search from the triangle nearest the hit over the adjacency with its set
// of visited triangles, the kept vertices' coordinates and tangents, the
// hand-over, then both deleted), against the same search with a bit set for
// the visited triangles, keeping the corners (peer). Both first keep the
// same triangles.

#include "engine/effects/DecalManager.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "tests/engine/effects/DecalGridMesh.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
constexpr uint32_t Chunks = 2;
constexpr uint32_t Columns = 128;
constexpr uint32_t Rows = 256;
constexpr float Cell = 0.05f;
constexpr float DecalSize = 0.5f;
// A triangle's centre at the middle of the grid, where the nearest-triangle
// search ends early.
const Vec3 Hit(64.0f * Cell + Cell * 2.0f / 3.0f, 128.0f * Cell + Cell / 3.0f, 0.0f);

CPath GridPath()
{
    CPath path;
    path.Set("meshes\\bench_grid");
    return path;
}

struct SGrid
{
    SGrid()
        : m_mesh(GridPath())
    {
        m_loaded = DecalGrid::Make(m_mesh, Columns, Rows, Cell, std::vector<bool>(Chunks, true));
        // The grid's own reference: the jobs' come and go.
        m_mesh.AddRef(false, 0);
    }
    DecalGrid::CGridRes m_mesh;
    bool m_loaded = false;
};

// The job's own search: the decal's positions as its vertices keep them.
class CJobSubject
{
public:
    explicit CJobSubject(SGrid& grid)
        : m_grid(grid)
    {
    }
    void operator()()
    {
        auto* decal = new CSkinnedDecal();
        auto* job = new CJobSpawnSkinnedDecal();
        DecalGrid::SetUpJob(*job, decal, m_grid.m_mesh, Hit, DecalSize, Chunks);
        job->Process();
        m_positions.assign(decal->m_vertices, decal->m_vertices + decal->m_vertexCount);
        delete job;
        delete decal;
    }

    SGrid& m_grid;
    std::vector<SkinnedVertex> m_positions;
};

// The same search with a bit set of visited triangles; a job set up alike
// (never run) gives the nearest triangle and the skinned positions.
class CBitSetPeer
{
public:
    explicit CBitSetPeer(SGrid& grid)
        : m_res(grid.m_mesh)
    {
        DecalGrid::SetUpJob(m_probe, nullptr, grid.m_mesh, Hit, DecalSize, Chunks);
        const Vec3& n = m_probe.m_direction;
        m_axisX = Cross(m_probe.m_up, n).Normalized();
        m_axisY = Cross(n, m_axisX).Normalized();
        m_origin = Hit;
        const float extent = 0.75f * DecalSize;
        m_extents = Vec3(extent, extent, extent);
        m_visited.resize((Chunks * 2 * Columns * Rows + 63) / 64);
    }
    void operator()()
    {
        m_kept.clear();
        std::fill(m_visited.begin(), m_visited.end(), 0);
        for (uint32_t chunk = 0; chunk < m_res.GetChunks().Count(); ++chunk)
            for (uint32_t island = 0; island < m_res.GetAdjencyGroupCounts()[chunk]; ++island)
            {
                const int start = m_probe.FindHitTriangleForChunk(chunk, island);
                if (start >= 0)
                    Search(chunk, uint32_t(start));
            }
    }

    std::vector<SkinnedVertex> m_kept;

private:
    bool Visit(uint32_t t)
    {
        uint64_t& word = m_visited[t / 64];
        const uint64_t bit = uint64_t(1) << (t % 64);
        const bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    }
    bool Inside(const Vec3& p) const
    {
        const Vec3 d = p - m_origin;
        return std::fabs(Dot(d, m_axisX)) < m_extents.x && std::fabs(Dot(d, m_axisY)) < m_extents.y &&
               std::fabs(Dot(d, m_probe.m_direction)) < m_extents.z;
    }
    void Search(uint32_t chunk, uint32_t start)
    {
        const CChunk& record = m_res.GetChunks()[chunk];
        const uint32_t first = record.m_startIndex / 3;
        const uint32_t end = first + record.m_primCount;
        Visit(start);
        std::deque<uint32_t> queue{start};
        bool firstTriangle = true;
        while (!queue.empty() && m_kept.size() < CJobSpawnSkinnedDecal::FULL_VERTICES)
        {
            const uint32_t t = queue.front();
            queue.pop_front();
            const SkinnedVertex* corners[3];
            Vec3 p[3];
            for (int k = 0; k < 3; ++k)
            {
                corners[k] = &m_res.GetVertices()[record.m_baseIndex + m_res.GetIndices()[3 * t + k]];
                p[k] = m_probe.GetSkinnedPosition(*corners[k]);
            }
            if (firstTriangle && DecalSize * DecalSize > Cross(p[1] - p[0], p[2] - p[0]).Length() * 0.5f)
                firstTriangle = false;
            if (!Inside(p[0]) && !Inside(p[1]) && !Inside(p[2]) && !firstTriangle)
                continue;
            for (const SkinnedVertex* corner : corners)
                m_kept.push_back(*corner);
            for (const uint32_t neighbour : m_res.GetAdjency()[t].m_neighbours)
                if (neighbour >= first && neighbour < end && Visit(neighbour))
                    queue.push_back(neighbour);
            firstTriangle = false;
        }
    }

    const CAnimSkinnedMeshRes& m_res;
    CJobSpawnSkinnedDecal m_probe;
    Vec3 m_axisX{0, 0, 0}, m_axisY{0, 0, 0}, m_origin{0, 0, 0}, m_extents{0, 0, 0};
    std::vector<uint64_t> m_visited;
};

bool SamePositions(const std::vector<SkinnedVertex>& a, const std::vector<SkinnedVertex>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].m_position, b[i].m_position, sizeof(a[i].m_position)) != 0)
            return false;
    return true;
}

void BM_SkinnedDecalJob(benchmark::State& state)
{
    // Made once and kept to the end of the program.
    static SGrid& grid = *new SGrid;
    if (!PeerPair::SameResult(state, grid.m_loaded, "the grid loads"))
        return;
    CJobSubject subject(grid);
    CBitSetPeer peer(grid);
    subject();
    peer();
    if (!PeerPair::SameResult(state, !peer.m_kept.empty() && SamePositions(subject.m_positions, peer.m_kept),
                              "the kept triangles"))
        return;
    PeerPair::Run(state, subject, peer);
    GDecalManager.Shutdown();
}
BENCHMARK(BM_SkinnedDecalJob)->Unit(benchmark::kMicrosecond);
} // namespace
