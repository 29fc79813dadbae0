// The visibility grid over a level of 50,000 object boxes (2,000 x 2,000
// units, clustered in towns): its box query against a linear scan of the same
// boxes; the camera's visibility query against a beam tree with eight wall
// occluders (node jobs on the job system, waited for) against a brute-force
// frustum test of every object (Frustum::Cull, one thread) and a beam-tree
// test of every object (IsVisible, one thread), each with the fraction of
// objects it culls; and a tick of moves (FlushPendingUpdates and
// MergeRecursive after 5,000 moves) against rebuilding the grid from the
// same boxes.

#include "core/math/Frustum.h"
#include "engine/jobs/JobSystem.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t ObjectCount = 50000;
constexpr uint32_t MovesPerTick = 5000;

const void* Thing(uintptr_t n) { return reinterpret_cast<const void*>(0x1000 + n * 16); }

struct SWall
{
    float x0, x1, height, distance;
};
// Across the view, nearest first, as the occluder tree hands them over.
constexpr SWall Walls[] = {{-30, -18, 6, 30}, {10, 22, 8, 35},    {-4, 6, 5, 50},      {-90, -60, 12, 80},
                           {40, 70, 10, 90},  {-20, 10, 15, 140}, {100, 160, 20, 200}, {-220, -150, 25, 260}};

bool Touch(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
           a.max.z >= b.min.z;
}

struct SLevel
{
    SLevel()
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> level(-1000.0f, 1000.0f), spread(-60.0f, 60.0f), height(0.0f, 20.0f),
            half(0.3f, 3.0f);
        std::vector<Vec3> towns;
        for (int i = 0; i < 40; ++i)
            towns.push_back(Vec3(level(random), level(random), 0.0f));
        for (uint32_t i = 0; i < ObjectCount; ++i)
        {
            // Two thirds in towns, the rest scattered.
            const Vec3 c = i % 3 != 0 ? towns[i % towns.size()] + Vec3(spread(random), spread(random), height(random))
                                      : Vec3(level(random), level(random), height(random));
            const float h = half(random);
            m_boxes.push_back(Box(c - Vec3(h, h, h * 0.5f), c + Vec3(h, h, h * 0.5f)));
            m_grid.Insert(Thing(i), 0, m_boxes.back(), -1.0f, EAVL_None);
            m_packed.push_back(m_grid.GetObjectBox(uint16_t(i)));
            m_simdBoxes.push_back(SIMDBox(m_packed.back()));
        }

        // The camera at (0, -600, 2) looking along +y, z up, 90 degrees
        // vertically, 16:9, depth 0..1.
        const float yScale = 1.0f, aspect = 16.0f / 9.0f, n = 0.5f, f = 3000.0f, q = f / (n - f);
        const Matrix view{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -m_eye.x, -m_eye.z, m_eye.y, 1}};
        m_viewProj = view * Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, n * q, 0}};
        Math::MatInverseFull(&m_invViewProj, m_viewProj);
        m_frustum.SetFromMatrixDXClip(m_viewProj);
        m_tree.InsertFrustum(m_invViewProj, m_eye);
        for (const SWall& wall : Walls)
        {
            // Wound so that the normal faces away from the eye; the plane
            // handed over faces the eye.
            const float y = m_eye.y + wall.distance;
            CVisConvex polygon;
            polygon.Add(Vec3(wall.x0, y, 0.0f), 0);
            polygon.Add(Vec3(wall.x0, y, wall.height), 0);
            polygon.Add(Vec3(wall.x1, y, wall.height), 0);
            polygon.Add(Vec3(wall.x1, y, 0.0f), 0);
            m_tree.InsertConvex<false>(polygon, Vec4(0.0f, -1.0f, 0.0f, y), false);
        }
    }

    CVisGrid m_grid{1024.0f, 12, 8, 12};
    std::vector<Box> m_boxes;
    std::vector<Box> m_packed;
    std::vector<SIMDBox> m_simdBoxes;
    Vec3 m_eye = Vec3(0.0f, -600.0f, 2.0f);
    Matrix m_viewProj, m_invViewProj;
    Frustum m_frustum;
    CVisBeamTree m_tree;
};

SLevel& Level()
{
    static SLevel level;
    return level;
}

// Query boxes of one half extent around object centres.
std::vector<Box> QueryBoxes(float half)
{
    std::mt19937 random(23);
    std::vector<Box> queries;
    const SLevel& level = Level();
    for (int i = 0; i < 256; ++i)
    {
        const Vec3 c = level.m_boxes[random() % ObjectCount].Center();
        queries.push_back(Box(c - Vec3(half, half, half), c + Vec3(half, half, half)));
    }
    return queries;
}

void ReportCulled(benchmark::State& state, uint32_t culled)
{
    state.SetItemsProcessed(state.iterations() * ObjectCount);
    state.counters["culled"] = static_cast<double>(culled) / ObjectCount;
}
} // namespace

// --- Box query ---

static void BM_GridBoxQuery(benchmark::State& state)
{
    const SLevel& level = Level();
    const std::vector<Box> queries = QueryBoxes(float(state.range(0)));
    TDynArray<uint16_t> found;
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Box& query : queries)
        {
            found.Clear();
            level.m_grid.GetObjectIntersectingBox(query, found);
            hits += found.Count();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries.size());
    state.counters["found"] = double(hits) / double(queries.size());
    // Objects across the root's middle planes (z = 0 runs through the
    // ground) stay in the root and are tested by every query.
    state.counters["inRoot"] = level.m_grid.m_nodes[0].m_objectCount;
}
BENCHMARK(BM_GridBoxQuery)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

static void BM_LinearScanBoxQuery(benchmark::State& state)
{
    const SLevel& level = Level();
    const std::vector<Box> queries = QueryBoxes(float(state.range(0)));
    std::vector<uint16_t> found;
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Box& query : queries)
        {
            found.clear();
            for (uint32_t i = 0; i < ObjectCount; ++i)
            {
                if (Touch(level.m_packed[i], query))
                    found.push_back(uint16_t(i));
            }
            hits += found.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries.size());
    state.counters["found"] = double(hits) / double(queries.size());
}
BENCHMARK(BM_LinearScanBoxQuery)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

// --- The camera's visibility query ---

static void BM_GridQueryBeamTree(benchmark::State& state)
{
    const SLevel& level = Level();
    if (!GJobSystem.IsStarted())
        GJobSystem.Init();
    SVisQueryContext query;
    TDynArray<uint16_t> visible;
    uint32_t straddling = 0, culled = 0;
    for (auto _ : state)
    {
        visible.Clear();
        level.m_grid.RunUpdateVisibleObjectsJobs(level.m_tree, query, visible, true, true, state.range(0) != 0,
                                                 straddling, culled, 1.0f);
        // Blocking: WaitActive's 1 ms naps would dominate the time.
        GJobSystem.Wait(JOB_GROUP_VISIBILITY);
    }
    ReportCulled(state, ObjectCount - visible.Count());
    state.counters["jobs"] = query.m_bsJobs.Count() + query.m_ssJobs.Count();
}
BENCHMARK(BM_GridQueryBeamTree)->ArgName("asConvex")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_BruteForceFrustum(benchmark::State& state)
{
    const SLevel& level = Level();
    uint32_t culled = 0;
    for (auto _ : state)
    {
        culled = 0;
        for (const SIMDBox& box : level.m_simdBoxes)
            culled += level.m_frustum.Cull(box) == 0;
        benchmark::DoNotOptimize(culled);
    }
    ReportCulled(state, culled);
}
BENCHMARK(BM_BruteForceFrustum)->Unit(benchmark::kMicrosecond);

static void BM_BruteForceBeamTree(benchmark::State& state)
{
    const SLevel& level = Level();
    uint32_t culled = 0;
    for (auto _ : state)
    {
        culled = 0;
        for (const Box& box : level.m_packed)
            culled += !level.m_tree.IsVisible(box);
        benchmark::DoNotOptimize(culled);
    }
    ReportCulled(state, culled);
}
BENCHMARK(BM_BruteForceBeamTree)->Unit(benchmark::kMicrosecond);

// --- A tick of moves ---

namespace
{
// The boxes of one tick: every tenth object moves, one in ten of those far;
// the same tick eight ticks later moves them back.
struct SMoves
{
    explicit SMoves(uint32_t tick)
    {
        std::mt19937 random(tick);
        std::uniform_real_distribution<float> level(-1000.0f, 1000.0f), step(-0.3f, 0.3f);
        const SLevel& scene = Level();
        for (uint32_t k = 0; k < MovesPerTick; ++k)
        {
            const uint32_t i = (k * 10 + tick) % ObjectCount;
            const Box& box = scene.m_boxes[i];
            Vec3 offset(step(random), step(random), 0.0f);
            if (k % 10 == 0)
                offset = Vec3(level(random), level(random), 0.0f) - box.Center() + Vec3(0, 0, box.Center().z);
            m_indices.push_back(uint16_t(i));
            m_boxes[0].push_back(Box(box.min + offset, box.max + offset));
            m_boxes[1].push_back(box);
        }
    }
    std::vector<uint16_t> m_indices;
    std::vector<Box> m_boxes[2]; // there, and back
};
} // namespace

static void BM_GridMovesFlushAndMerge(benchmark::State& state)
{
    const SLevel& level = Level();
    std::unique_ptr<CVisGrid> grid = std::make_unique<CVisGrid>(1024.0f, 12, 8, 12);
    for (uint32_t i = 0; i < ObjectCount; ++i)
        grid->Insert(Thing(i), 0, level.m_boxes[i], -1.0f, EAVL_None);
    std::vector<SMoves> ticks;
    for (uint32_t t = 0; t < 8; ++t)
        ticks.emplace_back(t);
    uint32_t tick = 0;
    size_t queued = 0;
    for (auto _ : state)
    {
        const SMoves& moves = ticks[tick % ticks.size()];
        const std::vector<Box>& boxes = moves.m_boxes[(tick / ticks.size()) % 2];
        ++tick;
        for (size_t k = 0; k < moves.m_indices.size(); ++k)
            grid->UpdateMT(moves.m_indices[k], boxes[k], -1.0f, EAVL_None);
        queued = grid->m_pendingUpdates.Count();
        grid->FlushPendingUpdates();
        grid->MergeRecursive(0);
    }
    state.SetItemsProcessed(state.iterations() * MovesPerTick);
    state.counters["queued"] = double(queued) / MovesPerTick;
    state.counters["nodes"] = grid->m_nodes.Count() - grid->m_freeNodes.Count();
}
BENCHMARK(BM_GridMovesFlushAndMerge)->Unit(benchmark::kMicrosecond);

static void BM_GridRebuild(benchmark::State& state)
{
    const SLevel& level = Level();
    for (auto _ : state)
    {
        CVisGrid grid(1024.0f, 12, 8, 12);
        for (uint32_t i = 0; i < ObjectCount; ++i)
            grid.Insert(Thing(i), 0, level.m_boxes[i], -1.0f, EAVL_None);
        benchmark::DoNotOptimize(grid.m_nodes.Data());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_GridRebuild)->Unit(benchmark::kMicrosecond);
