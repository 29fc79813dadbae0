// The vertex cache optimiser's orders against three peers, as misses per
// triangle on the optimiser's cache model (GetCacheCost): the order the mesh
// is built in, a plain greedy order (emit the alive triangle with the most
// vertices in a 14-entry FIFO cache, else the next one in build order), and
// one miss per vertex, the least any order can reach. The meshes are the
// generated light volumes, rebuilt here ring by ring in their build order
// (checked against the generated triangles), and a 100 x 100 quad grid.
// Timed in pairs, each checked first to give orders of the mesh's own
// triangles, then run interleaved in one process (bench/support/PeerPair.h):
// one greedy run of the optimiser against the plain greedy order; the hill
// climber with the one round the light meshes use against it with no round,
// the ratio being what the round adds (the first run with the default
// weights, one candidate run, and their costs) over the first run.
//
// Counters: subject_misses_per_triangle and peer_misses_per_triangle of the
// two orders, build_misses_per_triangle of the build order,
// ideal_per_triangle = vertices / triangles.
#include "bench/support/PeerPair.h"
#include "engine/render/LightMesh.h"
#include "engine/resource/VertexCacheOptimizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace
{
struct SMesh
{
    std::string m_name;
    std::vector<uint32_t> m_indices; // build order
    uint32_t m_vertices = 0;
    uint32_t Triangles() const { return static_cast<uint32_t>(m_indices.size() / 3); }
};

// The ring topology of the light meshes: a fan at each end and bands between
// rings of 16 vertices, wound as the generator winds them.
struct SRingBuilder
{
    std::vector<uint32_t> m_indices;
    static uint32_t At(uint32_t ring, uint32_t j) { return ring + j % 16; }
    void Add(uint32_t a, uint32_t b, uint32_t c) { m_indices.insert(m_indices.end(), {a, b, c}); }
    void BottomFan(uint32_t b, uint32_t r)
    {
        for (uint32_t j = 0; j < 16; ++j)
            Add(b, At(r, j), At(r, j + 1));
    }
    void TopFan(uint32_t t, uint32_t r)
    {
        for (uint32_t j = 0; j < 16; ++j)
            Add(t, At(r, j + 1), At(r, j));
    }
    void Band(uint32_t p, uint32_t q)
    {
        for (uint32_t j = 0; j < 16; ++j)
        {
            Add(At(q, j + 1), At(p, j + 1), At(p, j));
            Add(At(q, j), At(q, j + 1), At(p, j));
        }
    }
    void BandDown(uint32_t p, uint32_t q)
    {
        for (uint32_t j = 0; j < 16; ++j)
        {
            Add(At(q, j + 1), At(p, j), At(p, j + 1));
            Add(At(q, j), At(p, j), At(q, j + 1));
        }
    }
};

std::vector<std::array<uint32_t, 3>> Sorted(const std::vector<uint32_t>& indices)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i < indices.size(); i += 3)
        triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The build order of a generated mesh; stops the program when it is not the
// same set of triangles.
SMesh LightMesh(const char* name, CLightMesh::SData (*generate)(), const std::vector<uint32_t>& built)
{
    const CLightMesh::SData data = generate();
    const std::vector<uint32_t> generated(data.m_indices.Data(), data.m_indices.Data() + data.m_indices.Count());
    if (Sorted(generated) != Sorted(built))
    {
        std::fprintf(stderr, "%s: the rebuilt triangles differ from the generated ones\n", name);
        std::abort();
    }
    return {name, built, data.m_vertices.Count()};
}

const std::vector<SMesh>& Meshes()
{
    static const std::vector<SMesh> meshes = []
    {
        std::vector<SMesh> list;
        SRingBuilder point;
        point.BottomFan(0, 1);
        for (uint32_t k = 0; k < 6; ++k)
            point.Band(1 + 16 * k, 17 + 16 * k);
        point.TopFan(113, 97);
        list.push_back(LightMesh("point", &CLightMesh::GeneratePointLight, point.m_indices));

        SRingBuilder spot;
        spot.BottomFan(0, 1);
        spot.Band(1, 17);
        spot.Band(17, 33);
        spot.TopFan(49, 33);
        list.push_back(LightMesh("spot", &CLightMesh::GenerateSpotlight, spot.m_indices));

        SRingBuilder tube;
        tube.BottomFan(0, 1);
        tube.Band(1, 17);
        tube.Band(17, 33);
        for (uint32_t j = 0; j < 16; ++j)
        {
            tube.Add(SRingBuilder::At(33, j), SRingBuilder::At(81, j), SRingBuilder::At(33, j + 1));
            tube.Add(SRingBuilder::At(33, j + 1), SRingBuilder::At(81, j), SRingBuilder::At(81, j + 1));
        }
        tube.BandDown(49, 65);
        tube.BandDown(65, 81);
        tube.TopFan(97, 49);
        list.push_back(LightMesh("tube", &CLightMesh::GenerateTubeLight, tube.m_indices));

        list.push_back(
            LightMesh("box", &CLightMesh::GenerateBox, {0, 3, 1, 3, 0, 2, 3, 2, 6, 3, 6, 7, 7, 5, 1, 7, 1, 3,
                                                        1, 4, 0, 4, 1, 5, 0, 4, 6, 0, 6, 2, 7, 4, 5, 4, 7, 6}));

        SMesh grid{"grid100", {}, 101 * 101};
        for (uint32_t j = 0; j < 100; ++j)
        {
            for (uint32_t i = 0; i < 100; ++i)
            {
                const uint32_t a = j * 101 + i, b = a + 1, c = a + 101, d = c + 1;
                grid.m_indices.insert(grid.m_indices.end(), {a, c, b, b, c, d});
            }
        }
        list.push_back(grid);
        return list;
    }();
    return meshes;
}

// Emits the alive triangle with the most vertices in a 14-entry FIFO cache
// (looking only at triangles of cached vertices), else the next alive one in
// build order.
std::vector<uint32_t> PlainGreedy(const SMesh& mesh)
{
    const uint32_t len = mesh.Triangles();
    std::vector<std::vector<uint32_t>> byVertex(mesh.m_vertices);
    for (uint32_t t = 0; t < len; ++t)
    {
        for (uint32_t k = 0; k < 3; ++k)
            byVertex[mesh.m_indices[3 * t + k]].push_back(t);
    }
    std::vector<bool> alive(len, true);
    std::deque<uint32_t> cache;
    auto cached = [&](uint32_t v) { return std::find(cache.begin(), cache.end(), v) != cache.end(); };
    std::vector<uint32_t> out;
    out.reserve(mesh.m_indices.size());
    uint32_t next = 0;
    for (uint32_t emitted = 0; emitted < len; ++emitted)
    {
        int best = -1, bestHits = -1;
        for (uint32_t v : cache)
        {
            for (uint32_t t : byVertex[v])
            {
                if (!alive[t])
                    continue;
                int hits = 0;
                for (uint32_t k = 0; k < 3; ++k)
                    hits += cached(mesh.m_indices[3 * t + k]) ? 1 : 0;
                if (hits > bestHits)
                {
                    best = static_cast<int>(t);
                    bestHits = hits;
                }
            }
        }
        if (best < 0)
        {
            while (!alive[next])
                ++next;
            best = static_cast<int>(next);
        }
        alive[best] = false;
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t v = mesh.m_indices[3 * best + k];
            out.push_back(v);
            if (!cached(v))
            {
                cache.push_back(v);
                if (cache.size() > 14)
                    cache.pop_front();
            }
        }
    }
    return out;
}

double MissesPerTriangle(const SMesh& mesh, const std::vector<uint32_t>& order)
{
    return static_cast<double>(GetCacheCost(order.data(), mesh.Triangles())) / mesh.Triangles();
}

// The triangles of an order, each turned to start at its least index (the
// winding kept), sorted.
std::vector<std::array<uint32_t, 3>> Triangles(const std::vector<uint32_t>& order)
{
    std::vector<uint32_t> turned;
    for (size_t i = 0; i + 2 < order.size(); i += 3)
    {
        const size_t first = std::min_element(order.begin() + i, order.begin() + i + 3) - (order.begin() + i);
        for (size_t k = 0; k < 3; ++k)
            turned.push_back(order[i + (first + k) % 3]);
    }
    return Sorted(turned);
}

// Checks that both orders hold the mesh's triangles, times them interleaved
// and reports their misses beside the build order's.
template <class FSubject, class FPeer>
void RunOrders(benchmark::State& state, const SMesh& mesh, FSubject&& subject, FPeer&& peer)
{
    state.SetLabel(mesh.m_name);
    const std::vector<uint32_t> subjectOrder = subject();
    const std::vector<uint32_t> peerOrder = peer();
    const auto own = Triangles(mesh.m_indices);
    if (!PeerPair::SameResult(state, Triangles(subjectOrder) == own && Triangles(peerOrder) == own,
                              "an order does not hold the mesh's triangles"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(subject().data()); }, [&] { benchmark::DoNotOptimize(peer().data()); });
    state.counters["subject_misses_per_triangle"] = MissesPerTriangle(mesh, subjectOrder);
    state.counters["peer_misses_per_triangle"] = MissesPerTriangle(mesh, peerOrder);
    state.counters["build_misses_per_triangle"] = MissesPerTriangle(mesh, mesh.m_indices);
    state.counters["ideal_per_triangle"] = static_cast<double>(mesh.m_vertices) / mesh.Triangles();
}

std::vector<uint32_t> Optimized(const SMesh& mesh)
{
    std::vector<uint32_t> out(mesh.m_indices.size());
    VertexCacheOptimizerUserData weights = {1.0f, 0.5f, 1.3f};
    VertexCacheOptimizer(mesh.m_indices.data(), mesh.Triangles(), &weights, out.data(), 256);
    return out;
}

std::vector<uint32_t> HillClimbed(const SMesh& mesh, uint32_t rounds)
{
    std::vector<uint32_t> out(mesh.m_indices.size());
    VertexCacheOptimizerHillclimberUserData data = {rounds};
    VertexCacheOptimizerHillclimber(mesh.m_indices.data(), mesh.Triangles(), &data, out.data(), 256);
    return out;
}

void BM_OptimizerVsPlainGreedy(benchmark::State& state)
{
    const SMesh& mesh = Meshes()[state.range(0)];
    RunOrders(
        state, mesh, [&] { return Optimized(mesh); }, [&] { return PlainGreedy(mesh); });
}

void BM_HillclimberRoundVsNone(benchmark::State& state)
{
    const SMesh& mesh = Meshes()[state.range(0)];
    RunOrders(
        state, mesh, [&] { return HillClimbed(mesh, 1); }, [&] { return HillClimbed(mesh, 0); });
}
} // namespace

BENCHMARK(BM_OptimizerVsPlainGreedy)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HillclimberRoundVsNone)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
