// The visibility grid over a level of 50,000 object boxes (2,000 x 2,000
// units, clustered in towns): its box query against a linear scan of the same
// boxes; the camera's visibility query against a beam tree with eight wall
// occluders (node jobs on the job system, waited for) against the same
// beam-tree test of every object on one thread (IsVisible, or
// IsVisibleCheckConvex for boxes tested as convexes), with the fraction of
// objects each culls and, for scale, the fraction a brute-force frustum test
// (Frustum::Cull) culls; and a tick of moves (FlushPendingUpdates and
// MergeRecursive after 5,000 moves) against rebuilding the grid from the
// same moved boxes. Each pair is checked first to find the same objects
// (the same visible set, the same boxes after the tick; the box query's
// grid may add objects that stick out of its bounds, counted as
// "found_outside_grid"), then run interleaved in one process
// (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/math/Frustum.h"
#include "engine/jobs/JobSystem.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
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

bool Inside(const Box& inner, const Box& outer)
{
    for (int axis = 0; axis < 3; ++axis)
        if (inner.min[axis] < outer.min[axis] || inner.max[axis] > outer.max[axis])
            return false;
    return true;
}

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

} // namespace

// --- Box query ---

namespace
{
// The objects found for each query box, each list sorted.
using FoundLists = std::vector<std::vector<uint16_t>>;

void GridBoxQueries(const std::vector<Box>& queries, FoundLists& found)
{
    const SLevel& level = Level();
    TDynArray<uint16_t> hits;
    for (size_t q = 0; q < queries.size(); ++q)
    {
        hits.Clear();
        level.m_grid.GetObjectIntersectingBox(queries[q], hits);
        found[q].assign(hits.begin(), hits.end());
    }
    benchmark::DoNotOptimize(found.data());
}

void ScanBoxQueries(const std::vector<Box>& queries, FoundLists& found)
{
    const SLevel& level = Level();
    for (size_t q = 0; q < queries.size(); ++q)
    {
        found[q].clear();
        for (uint32_t i = 0; i < ObjectCount; ++i)
        {
            if (Touch(level.m_packed[i], queries[q]))
                found[q].push_back(uint16_t(i));
        }
    }
    benchmark::DoNotOptimize(found.data());
}

// Whether the grid found every object the scan found, and besides them only
// objects that stick out of the grid's bounds: the grid keeps those in the
// border nodes and takes a node inside the query box whole, untested, so
// they come with it. Counts those extra objects.
bool SameLists(FoundLists grid, FoundLists scan, size_t& outside)
{
    const SLevel& level = Level();
    outside = 0;
    for (size_t q = 0; q < grid.size(); ++q)
    {
        std::sort(grid[q].begin(), grid[q].end());
        std::sort(scan[q].begin(), scan[q].end());
        std::vector<uint16_t> extra;
        std::set_difference(grid[q].begin(), grid[q].end(), scan[q].begin(), scan[q].end(), std::back_inserter(extra));
        if (!std::includes(grid[q].begin(), grid[q].end(), scan[q].begin(), scan[q].end()))
            return false;
        for (uint16_t i : extra)
        {
            const Box& box = level.m_packed[i];
            if (Inside(box, level.m_grid.m_bounds))
                return false;
        }
        outside += extra.size();
    }
    return true;
}

double Culled(size_t visible) { return static_cast<double>(ObjectCount - visible) / ObjectCount; }
} // namespace

static void BM_GridBoxQueryVsLinearScan(benchmark::State& state)
{
    const SLevel& level = Level();
    const std::vector<Box> queries = QueryBoxes(float(state.range(0)));
    FoundLists grid(queries.size()), scan(queries.size());
    GridBoxQueries(queries, grid);
    ScanBoxQueries(queries, scan);
    size_t outside = 0;
    if (!PeerPair::SameResult(state, SameLists(grid, scan, outside), "the grid and the scan find different objects"))
        return;
    PeerPair::Run(
        state, [&] { GridBoxQueries(queries, grid); }, [&] { ScanBoxQueries(queries, scan); });
    size_t hits = 0;
    for (const std::vector<uint16_t>& list : scan)
        hits += list.size();
    state.counters["found"] = double(hits) / double(queries.size());
    state.counters["found_outside_grid"] = double(outside) / double(queries.size());
    // Objects across the root's middle planes (z = 0 runs through the
    // ground) stay in the root and are tested by every query.
    state.counters["inRoot"] = level.m_grid.m_nodes[0].m_objectCount;
}
BENCHMARK(BM_GridBoxQueryVsLinearScan)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

// --- The camera's visibility query ---

static void BM_GridQueryBeamTreeVsBruteForce(benchmark::State& state)
{
    const SLevel& level = Level();
    if (!GJobSystem.IsStarted())
        GJobSystem.Init();
    const bool asConvex = state.range(0) != 0;
    SVisQueryContext query;
    TDynArray<uint16_t> gridVisible;
    std::vector<uint16_t> bruteVisible;
    uint32_t straddling = 0, culled = 0;
    const auto grid = [&]
    {
        gridVisible.Clear();
        level.m_grid.RunUpdateVisibleObjectsJobs(level.m_tree, query, gridVisible, true, true, asConvex, straddling,
                                                 culled, 1.0f);
        // Blocking: WaitActive's 1 ms naps would dominate the time.
        GJobSystem.Wait(JOB_GROUP_VISIBILITY);
    };
    const auto brute = [&]
    {
        bruteVisible.clear();
        for (uint32_t i = 0; i < ObjectCount; ++i)
        {
            const Box& box = level.m_packed[i];
            if (asConvex ? level.m_tree.IsVisibleCheckConvex(box) : level.m_tree.IsVisible(box))
                bruteVisible.push_back(uint16_t(i));
        }
        benchmark::DoNotOptimize(bruteVisible.data());
    };
    grid();
    brute();
    std::vector<uint16_t> sortedGrid(gridVisible.begin(), gridVisible.end());
    std::sort(sortedGrid.begin(), sortedGrid.end());
    if (!PeerPair::SameResult(state, sortedGrid == bruteVisible,
                              "the grid's query and the brute force see different objects"))
        return;
    PeerPair::Run(state, grid, brute);
    uint32_t frustumCulled = 0;
    for (const SIMDBox& box : level.m_simdBoxes)
        frustumCulled += level.m_frustum.Cull(box) == 0;
    state.counters["subject_culled"] = Culled(gridVisible.Count());
    state.counters["peer_culled"] = Culled(bruteVisible.size());
    state.counters["frustum_culled"] = static_cast<double>(frustumCulled) / ObjectCount;
    state.counters["jobs"] = query.m_bsJobs.Count() + query.m_ssJobs.Count();
}
BENCHMARK(BM_GridQueryBeamTreeVsBruteForce)->ArgName("asConvex")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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

// The grids hold the same boxes for every object.
bool SameBoxes(const CVisGrid& a, const CVisGrid& b)
{
    for (uint32_t i = 0; i < ObjectCount; ++i)
    {
        const Box x = a.GetObjectBox(uint16_t(i)), y = b.GetObjectBox(uint16_t(i));
        if (!(x.min == y.min) || !(x.max == y.max))
            return false;
    }
    return true;
}

static void BM_GridMovesFlushAndMergeVsRebuild(benchmark::State& state)
{
    const SLevel& level = Level();
    std::unique_ptr<CVisGrid> grid = std::make_unique<CVisGrid>(1024.0f, 12, 8, 12);
    for (uint32_t i = 0; i < ObjectCount; ++i)
        grid->Insert(Thing(i), 0, level.m_boxes[i], -1.0f, EAVL_None);
    std::vector<SMoves> ticks;
    for (uint32_t t = 0; t < 8; ++t)
        ticks.emplace_back(t);
    // Both sides run the same sequence of ticks: the grid's moves, and the
    // boxes moved in a plain array and the grid rebuilt from them.
    uint32_t gridTick = 0, rebuildTick = 0;
    std::vector<Box> boxes = level.m_boxes;
    std::unique_ptr<CVisGrid> rebuilt;
    size_t queued = 0;
    const auto moveGrid = [&]
    {
        const SMoves& moves = ticks[gridTick % ticks.size()];
        const std::vector<Box>& moved = moves.m_boxes[(gridTick / ticks.size()) % 2];
        ++gridTick;
        for (size_t k = 0; k < moves.m_indices.size(); ++k)
            grid->UpdateMT(moves.m_indices[k], moved[k], -1.0f, EAVL_None);
        queued = grid->m_pendingUpdates.Count();
        grid->FlushPendingUpdates();
        grid->MergeRecursive(0);
    };
    const auto rebuild = [&]
    {
        const SMoves& moves = ticks[rebuildTick % ticks.size()];
        const std::vector<Box>& moved = moves.m_boxes[(rebuildTick / ticks.size()) % 2];
        ++rebuildTick;
        for (size_t k = 0; k < moves.m_indices.size(); ++k)
            boxes[moves.m_indices[k]] = moved[k];
        rebuilt = std::make_unique<CVisGrid>(1024.0f, 12, 8, 12);
        for (uint32_t i = 0; i < ObjectCount; ++i)
            rebuilt->Insert(Thing(i), 0, boxes[i], -1.0f, EAVL_None);
        benchmark::DoNotOptimize(rebuilt->m_nodes.Data());
    };
    moveGrid();
    rebuild();
    if (!PeerPair::SameResult(state, SameBoxes(*grid, *rebuilt), "the moved grid and the rebuilt one differ"))
        return;
    PeerPair::Run(state, moveGrid, rebuild);
    state.counters["queued"] = double(queued) / MovesPerTick;
    state.counters["nodes"] = grid->m_nodes.Count() - grid->m_freeNodes.Count();
    state.counters["rebuilt_nodes"] = rebuilt->m_nodes.Count() - rebuilt->m_freeNodes.Count();
}
BENCHMARK(BM_GridMovesFlushAndMergeVsRebuild)->Unit(benchmark::kMicrosecond);
