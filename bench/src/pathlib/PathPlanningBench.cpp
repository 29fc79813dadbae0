// Paths planned and shortened by line of sight (galloping then halving),
// against a linear scan that tests from the origin to each next point until
// one fails, on two scenes:
// - an open floor of 48 × 48 with sixteen blocks standing on it. The blocks
//   are the pieces of one occluder that counts the line tests put to it;
//   every test there lies inside the floor, so each line test reaches it
//   exactly once and line_tests is the number of line tests per path (the
//   scan's own count, scan_tests, checks it);
// - the sample level (the navigation mesh writer's "sample" shape, one graph
//   of 0.75), whose walls are holes in the mesh: there only the scan can
//   count its tests.
// The counters are per path: line tests, planned points and kept points.
// The shortening is timed against the scan over every planned path, after
// a check that both shorten every path validly (from its start to its goal,
// planned points only, in order, a free line between each two kept; they
// may keep different points), interleaved in one process
// (bench/support/PeerPair.h); the whole request (planning and shortening)
// is timed on its own.

#include "bench/support/PeerPair.h"
#include "core/math/Random.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/PathfindData.h"
#include "src/pathlib/PathfindManager.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using PathLib::CPathfindData;

namespace
{

constexpr int PLAN_BENCH_SIZE = 48;
constexpr int PLAN_BENCH_PAIRS = 256;

// The blocks; counts every line test asked of it.
class CPlanBenchBlocks : public PathLib::COccludersGroup
{
public:
    CPlanBenchBlocks()
        : COccludersGroup(true)
    {
    }
    bool TestLine(const Vec3& from, const Vec3& to, float radius) override
    {
        ++m_lineTests;
        return COccludersGroup::TestLine(from, to, radius);
    }
    long m_lineTests = 0;
};

// Puts an area in the manager for the scope's life.
struct SPlanBenchAreaScope
{
    explicit SPlanBenchAreaScope(PathLib::CAreaDescription& area)
        : saved(GPathfindManager.m_area)
    {
        GPathfindManager.m_area = &area;
    }
    ~SPlanBenchAreaScope() { GPathfindManager.m_area = saved; }
    SPlanBenchAreaScope(const SPlanBenchAreaScope&) = delete;
    SPlanBenchAreaScope& operator=(const SPlanBenchAreaScope&) = delete;
    PathLib::CAreaDescription* saved;
};

struct SPlanBenchScene
{
    PathLib::CAreaDescription area;
    CPlanBenchBlocks* blocks = nullptr;
    std::vector<Vec3> starts;
    std::vector<Vec3> goals;
    // The planned paths before shortening, one per pair.
    std::vector<std::vector<Vec3>> planned;

    explicit SPlanBenchScene(bool sampleLevel)
    {
        if (sampleLevel)
        {
            NavmeshWriter::SShape shape;
            NavmeshWriter::MakeNamedShape("sample", shape);
            NavmeshWriter::ApplyShape(shape, area.GetNavmesh());
            area.GetOccludersMap().Initialize();
            PathLib::CGenerationInput input;
            input.Initialize4Use();
            area.GeneratePathfindData(input);
            area.PaintGraphs();
            const Box& box = area.GetBoundingBox();
            PickPairs(Vec3(box.min.x, box.min.y, 0.0f), Vec3(box.max.x, box.max.y, 0.0f));
            return;
        }
        NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(PLAN_BENCH_SIZE, PLAN_BENCH_SIZE, 1.0f, 0.0f),
                                  area.GetNavmesh());
        area.GetOccludersMap().Initialize();
        blocks = new CPlanBenchBlocks;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
            {
                // Alternately long in x and in y, so that paths wind.
                const float x = 5.0f + 11.0f * float(i), y = 5.0f + 11.0f * float(j);
                const float w = (i + j) % 2 ? 7.0f : 2.0f, h = (i + j) % 2 ? 2.0f : 7.0f;
                auto* block = new PathLib::CPersistantOccluder;
                Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                block->ComputeFromVertexes(corners, 4, -1.0f, 3.0f);
                blocks->AddSubOccluder(block);
            }
        }
        area.GetOccludersMap().AddOccluder(blocks);
        PathLib::CGenerationInput input;
        input.Initialize4Use();
        area.GeneratePathfindData(input);
        area.PaintGraphs();
        // Every line of the bench selects the blocks.
        blocks->m_bbox = Box(Vec3(-1.0f, -1.0f, -10.0f), Vec3(PLAN_BENCH_SIZE + 1.0f, PLAN_BENCH_SIZE + 1.0f, 10.0f));
        PickPairs(Vec3(2.0f, 2.0f, 0.0f), Vec3(PLAN_BENCH_SIZE - 2.0f, PLAN_BENCH_SIZE - 2.0f, 0.0f));
    }

    // Pairs of floor points between lo and hi that need a search and find a
    // path, with their planned paths.
    void PickPairs(const Vec3& lo, const Vec3& hi)
    {
        SPlanBenchAreaScope scope(area);
        TRandomMersenne rng(82);
        const Vec3 span = hi - lo;
        while (int(starts.size()) < PLAN_BENCH_PAIRS)
        {
            const Vec3 a(lo.x + rng.Random() * span.x, lo.y + rng.Random() * span.y, 0.0f);
            const Vec3 b(lo.x + rng.Random() * span.x, lo.y + rng.Random() * span.y, 0.0f);
            CPathfindData data;
            data.m_start = a;
            data.m_destination = b;
            // Only pairs on the floor that need a search and find a path.
            if (!area.TestLocation(a, data.m_radius, 0) || !area.TestLocation(b, data.m_radius, 0) ||
                area.TestLine(a, b, data.m_radius, 0) || !GPathfindManager.PlotPath(data))
                continue;
            starts.push_back(a);
            goals.push_back(b);
            planned.emplace_back(data.m_path.begin(), data.m_path.end());
        }
    }

    ~SPlanBenchScene() = default;
};

// range 0: the floor of blocks; 1: the sample level.
SPlanBenchScene& PlanBenchScene(int64_t which)
{
    static SPlanBenchScene blocks(false);
    if (which == 0)
        return blocks;
    static SPlanBenchScene sample(true);
    return sample;
}

long PlanBenchCountedTests(const SPlanBenchScene& scene) { return scene.blocks ? scene.blocks->m_lineTests : 0; }

// The linear scan: from the last kept point, test each next point in turn
// and keep the one before the first that fails. tests counts its line tests
// (which checks the blocks' count).
unsigned PlanBenchLinearShorten(PathLib::CAreaDescription& area, const CPathfindData& data, const Vec3* points,
                                unsigned count, Vec3* out, long& tests)
{
    unsigned outCount = 0;
    out[outCount++] = points[0];
    unsigned index = 1;
    while (index < count)
    {
        const Vec3 origin = out[outCount - 1];
        unsigned next = index + 1;
        while (next < count && (++tests, area.TestLine(origin, points[next], data.m_radius, data.m_testFlags)))
            ++next;
        index = next;
        out[outCount++] = points[index - 1];
    }
    return outCount;
}

void PlanBenchReport(benchmark::State& state, long lineTests, long pointsIn, long pointsOut)
{
    if (state.range(0) == 0)
        state.counters["line_tests"] = benchmark::Counter(double(lineTests), benchmark::Counter::kAvgIterations);
    state.counters["points_in"] = benchmark::Counter(double(pointsIn), benchmark::Counter::kAvgIterations);
    state.counters["points_out"] = benchmark::Counter(double(pointsOut), benchmark::Counter::kAvgIterations);
}

} // namespace

// A whole request: PlotPath then OptimizePath.
static void BM_PlanAndShortenPath(benchmark::State& state)
{
    SPlanBenchScene& scene = PlanBenchScene(state.range(0));
    SPlanBenchAreaScope scope(scene.area);
    const long testsBefore = PlanBenchCountedTests(scene);
    long pointsIn = 0, pointsOut = 0;
    size_t q = 0;
    for (auto _ : state)
    {
        CPathfindData data;
        data.m_start = scene.starts[q];
        data.m_destination = scene.goals[q];
        const bool found = GPathfindManager.PlotPath(data);
        benchmark::DoNotOptimize(found);
        pointsIn += data.m_path.Count();
        GPathfindManager.OptimizePath(data);
        pointsOut += data.m_path.Count();
        q = (q + 1) % scene.starts.size();
    }
    PlanBenchReport(state, PlanBenchCountedTests(scene) - testsBefore, pointsIn, pointsOut);
}
BENCHMARK(BM_PlanAndShortenPath)->Arg(0)->Arg(1);

namespace
{
// Every planned path shortened into kept, one way or the other.
template <class TShorten>
void PlanBenchShortenAll(const SPlanBenchScene& scene, TShorten&& shorten, std::vector<std::vector<Vec3>>& kept)
{
    std::vector<Vec3> out(512);
    for (size_t q = 0; q < scene.planned.size(); ++q)
    {
        const std::vector<Vec3>& path = scene.planned[q];
        const unsigned outCount = shorten(path, out.data());
        kept[q].assign(out.begin(), out.begin() + outCount);
    }
    benchmark::DoNotOptimize(kept.data());
}

// Each shortened path runs from its planned path's start to its goal, keeps
// planned points only, in their order, and has a free line between each two
// kept points.
bool PlanBenchValidShortening(SPlanBenchScene& scene, const CPathfindData& data,
                              const std::vector<std::vector<Vec3>>& kept)
{
    for (size_t q = 0; q < kept.size(); ++q)
    {
        const std::vector<Vec3>& path = scene.planned[q];
        const std::vector<Vec3>& out = kept[q];
        if (out.size() < 2 || !(out.front() == path.front()) || !(out.back() == path.back()))
            return false;
        size_t at = 0;
        for (size_t k = 1; k < out.size(); ++k)
        {
            while (at < path.size() && !(path[at] == out[k]))
                ++at;
            if (at == path.size() || !scene.area.TestLine(out[k - 1], out[k], data.m_radius, data.m_testFlags))
                return false;
        }
    }
    return true;
}
} // namespace

// The shortening alone, on the planned paths: galloping and halving against
// the linear scan.
static void BM_ShortenGallopVsLinearScan(benchmark::State& state)
{
    SPlanBenchScene& scene = PlanBenchScene(state.range(0));
    SPlanBenchAreaScope scope(scene.area);
    CPathfindData data;
    long gallopTests = 0, scanTests = 0;
    const auto gallop = [&](const std::vector<Vec3>& path, Vec3* out)
    {
        const long before = PlanBenchCountedTests(scene);
        unsigned outCount = 0;
        GPathfindManager.OptimizePath(data, path.data(), unsigned(path.size()), out, outCount);
        gallopTests += PlanBenchCountedTests(scene) - before;
        return outCount;
    };
    const auto scan = [&](const std::vector<Vec3>& path, Vec3* out)
    { return PlanBenchLinearShorten(scene.area, data, path.data(), unsigned(path.size()), out, scanTests); };
    std::vector<std::vector<Vec3>> gallopKept(scene.planned.size()), scanKept(scene.planned.size());
    PlanBenchShortenAll(scene, gallop, gallopKept);
    PlanBenchShortenAll(scene, scan, scanKept);
    if (!PeerPair::SameResult(
            state, PlanBenchValidShortening(scene, data, gallopKept) && PlanBenchValidShortening(scene, data, scanKept),
            "a shortened path leaves its plan or crosses a wall"))
        return;
    const double paths = double(scene.planned.size());
    long pointsIn = 0, gallopOut = 0, scanOut = 0;
    for (size_t q = 0; q < scene.planned.size(); ++q)
    {
        pointsIn += long(scene.planned[q].size());
        gallopOut += long(gallopKept[q].size());
        scanOut += long(scanKept[q].size());
    }
    const long gallopTestsOnce = gallopTests, scanTestsOnce = scanTests;
    PeerPair::Run(
        state, [&] { PlanBenchShortenAll(scene, gallop, gallopKept); },
        [&] { PlanBenchShortenAll(scene, scan, scanKept); });
    state.counters["subject_path_us"] = state.counters["subject_us"] / paths;
    state.counters["peer_path_us"] = state.counters["peer_us"] / paths;
    if (state.range(0) == 0)
        state.counters["line_tests"] = double(gallopTestsOnce) / paths;
    state.counters["scan_tests"] = double(scanTestsOnce) / paths;
    state.counters["points_in"] = double(pointsIn) / paths;
    state.counters["subject_points_out"] = double(gallopOut) / paths;
    state.counters["peer_points_out"] = double(scanOut) / paths;
}
BENCHMARK(BM_ShortenGallopVsLinearScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
