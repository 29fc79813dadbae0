// The triangle under a point on a flat grid of 16 × 16, 64 × 64 and
// 128 × 128 cells (512, 8192 and 32768 triangles, from the navigation mesh
// writer): through the triangle tree's FindTriangle against a scan of every
// triangle with the same test (inside in x and y, surface in the window).
// Each run looks up 1024 random points over the grid, about a fifth of them off
// it. Both are checked first to find the same triangle for every point, then
// run interleaved in one process (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/math/Geometry2D.h"
#include "src/pathlib/BinTree.h"
#include "src/pathlib/Navmesh.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
using PathLib::CNavmesh;

constexpr float BinTreeBenchCell = 2.0f;

struct SBinTreeBenchMesh
{
    explicit SBinTreeBenchMesh(uint32_t cells)
    {
        NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(cells, cells, BinTreeBenchCell, 0.0f), *m_mesh);
        std::mt19937 random(79);
        const float size = float(cells) * BinTreeBenchCell;
        std::uniform_real_distribution<float> coordinate(-0.05f * size, 1.05f * size);
        for (int i = 0; i < 1024; ++i)
            m_points.emplace_back(coordinate(random), coordinate(random));
    }

    // Every triangle in index order, as the tree's leaf tests one.
    uint16_t Scan(const Vec2& p, float minZ, float maxZ) const
    {
        const Vec3* v = m_mesh->GetVertices();
        const Vec3* normals = m_mesh->GetNormals();
        for (uint16_t t = 0; t < m_mesh->GetTriangleCount(); ++t)
        {
            const CNavmesh::CTriangleVertexes& c = m_mesh->GetTriangles()[t];
            const Vec3 &a = v[c[0]], &b = v[c[1]], &d = v[c[2]];
            if (!Math::IsPointInsideTriangle2D(p, {a.x, a.y}, {b.x, b.y}, {d.x, d.y}))
                continue;
            if ((a.z <= minZ && b.z <= minZ && d.z <= minZ) || (a.z >= maxZ && b.z >= maxZ && d.z >= maxZ))
                continue;
            const float h = a.z - ((p.x - a.x) * normals[t].x + (p.y - a.y) * normals[t].y) / normals[t].z;
            if (h >= minZ && h <= maxZ)
                return t;
        }
        return PathLib::INVALID_TRIANGLE;
    }

    std::unique_ptr<CNavmesh> m_mesh = std::make_unique<CNavmesh>();
    std::vector<Vec2> m_points;
};

SBinTreeBenchMesh& BinTreeBenchMesh(uint32_t cells)
{
    static std::unique_ptr<SBinTreeBenchMesh> meshes[129];
    if (!meshes[cells])
        meshes[cells] = std::make_unique<SBinTreeBenchMesh>(cells);
    return *meshes[cells];
}

void TreeLookups(SBinTreeBenchMesh& bench, std::vector<uint16_t>& found)
{
    PathLib::CBinTree* tree = bench.m_mesh->GetBinTree();
    for (size_t i = 0; i < bench.m_points.size(); ++i)
        found[i] = tree->FindTriangle(bench.m_points[i], -1.0f, 1.0f, bench.m_mesh.get());
    benchmark::DoNotOptimize(found.data());
}

void ScanLookups(const SBinTreeBenchMesh& bench, std::vector<uint16_t>& found)
{
    for (size_t i = 0; i < bench.m_points.size(); ++i)
        found[i] = bench.Scan(bench.m_points[i], -1.0f, 1.0f);
    benchmark::DoNotOptimize(found.data());
}

void BM_FindTriangleTreeVsScan(benchmark::State& state)
{
    SBinTreeBenchMesh& bench = BinTreeBenchMesh(uint32_t(state.range(0)));
    std::vector<uint16_t> tree(bench.m_points.size()), scan(bench.m_points.size());
    TreeLookups(bench, tree);
    ScanLookups(bench, scan);
    if (!PeerPair::SameResult(state, tree == scan, "the tree and the scan find different triangles"))
        return;
    PeerPair::Run(
        state, [&] { TreeLookups(bench, tree); }, [&] { ScanLookups(bench, scan); });
    state.counters["off_mesh"] =
        double(std::count(scan.begin(), scan.end(), PathLib::INVALID_TRIANGLE)) / double(scan.size());
}
} // namespace

BENCHMARK(BM_FindTriangleTreeVsScan)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
