// Line and position tests through the occluders map's collision map against
// testing every occluder of the area with the same box windows and polygon
// tests, over a 4,096-unit area holding 4,000 small square occluders. The
// "blocked" counter is the share of queries an occluder blocks; both sides
// must agree on it.

#include "core/math/Random.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using PathLib::CAreaDescription;
using PathLib::CDynamicOccluder;
using PathLib::COccluder;
using PathLib::COccludersMap;

namespace
{

constexpr int OCCLUDERS_BENCH_COUNT = 4000;
constexpr int OCCLUDERS_BENCH_QUERIES = 1024;
constexpr float OCCLUDERS_BENCH_SIDE = 4096.0f;

struct SOccludersBenchLine
{
    Vec3 a;
    Vec3 b;
};

struct SOccludersBenchScene
{
    CAreaDescription area;
    std::vector<SOccludersBenchLine> lines;
    std::vector<Vec3> positions;

    SOccludersBenchScene()
    {
        NavmeshWriter::ApplyShape(NavmeshWriter::MakePlane(64, 64, OCCLUDERS_BENCH_SIDE / 64.0f, 0.0f),
                                  area.GetNavmesh());
        COccludersMap& map = area.GetOccludersMap();
        map.Initialize();
        TRandomMersenne rng(81);
        for (int i = 0; i < OCCLUDERS_BENCH_COUNT; ++i)
        {
            const float x = rng.Random() * OCCLUDERS_BENCH_SIDE;
            const float y = rng.Random() * OCCLUDERS_BENCH_SIDE;
            const float half = 1.0f + rng.Random() * 3.0f;
            Vec2 corners[] = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
            auto* occluder = new CDynamicOccluder();
            occluder->ComputeFromVertexes(corners, 4, -1.0f, 3.0f);
            map.AddOccluder(occluder);
        }
        for (int i = 0; i < OCCLUDERS_BENCH_QUERIES; ++i)
        {
            const Vec3 a(rng.Random() * OCCLUDERS_BENCH_SIDE, rng.Random() * OCCLUDERS_BENCH_SIDE, 0.5f);
            const Vec3 step((rng.Random() - 0.5f) * 60.0f, (rng.Random() - 0.5f) * 60.0f, 0.0f);
            lines.push_back({a, a + step});
            positions.emplace_back(rng.Random() * OCCLUDERS_BENCH_SIDE, rng.Random() * OCCLUDERS_BENCH_SIDE, 0.5f);
        }
    }
};

SOccludersBenchScene& OccludersBenchScene()
{
    static SOccludersBenchScene scene;
    return scene;
}

// The scans the collision map replaces.
bool OccludersBenchScanLine(const COccludersMap& map, const Vec3& a, const Vec3& b, float radius)
{
    for (const COccludersMap::SOccluderEntry& entry : map.GetOccluders())
    {
        COccluder* occluder = entry.m_occluder;
        if (PathLib::OccluderSelectedByLine(occluder->m_bbox, a, b, radius) && !occluder->TestLine(a, b, radius))
            return false;
    }
    return true;
}

bool OccludersBenchScanPosition(const COccludersMap& map, const Vec3& p, float radius)
{
    for (const COccludersMap::SOccluderEntry& entry : map.GetOccluders())
    {
        COccluder* occluder = entry.m_occluder;
        if (PathLib::OccluderSelectedByPoint(occluder->m_bbox, p, radius) && !occluder->TestPos(p, radius))
            return false;
    }
    return true;
}

void OccludersBenchReport(benchmark::State& state, long blocked)
{
    state.counters["blocked"] = benchmark::Counter(double(blocked), benchmark::Counter::kAvgIterations);
}

} // namespace

// range(0): the agent radius.
static void BM_OccludersMapTestLine(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    const float radius = float(state.range(0));
    long blocked = 0;
    size_t q = 0;
    for (auto _ : state)
    {
        const SOccludersBenchLine& line = scene.lines[q];
        const bool free = scene.area.GetOccludersMap().TestLine(line.a, line.b, radius, 0u);
        benchmark::DoNotOptimize(free);
        blocked += !free;
        q = (q + 1) % scene.lines.size();
    }
    OccludersBenchReport(state, blocked);
}
BENCHMARK(BM_OccludersMapTestLine)->Arg(0)->Arg(2);

static void BM_OccludersScanTestLine(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    const float radius = float(state.range(0));
    long blocked = 0;
    size_t q = 0;
    for (auto _ : state)
    {
        const SOccludersBenchLine& line = scene.lines[q];
        const bool free = OccludersBenchScanLine(scene.area.GetOccludersMap(), line.a, line.b, radius);
        benchmark::DoNotOptimize(free);
        blocked += !free;
        q = (q + 1) % scene.lines.size();
    }
    OccludersBenchReport(state, blocked);
}
BENCHMARK(BM_OccludersScanTestLine)->Arg(0)->Arg(2);

static void BM_OccludersMapTestPosition(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    const float radius = float(state.range(0));
    long blocked = 0;
    size_t q = 0;
    for (auto _ : state)
    {
        const bool free = scene.area.GetOccludersMap().TestPosition(scene.positions[q], radius, 0u);
        benchmark::DoNotOptimize(free);
        blocked += !free;
        q = (q + 1) % scene.positions.size();
    }
    OccludersBenchReport(state, blocked);
}
BENCHMARK(BM_OccludersMapTestPosition)->Arg(2)->Arg(8);

static void BM_OccludersScanTestPosition(benchmark::State& state)
{
    SOccludersBenchScene& scene = OccludersBenchScene();
    const float radius = float(state.range(0));
    long blocked = 0;
    size_t q = 0;
    for (auto _ : state)
    {
        const bool free = OccludersBenchScanPosition(scene.area.GetOccludersMap(), scene.positions[q], radius);
        benchmark::DoNotOptimize(free);
        blocked += !free;
        q = (q + 1) % scene.positions.size();
    }
    OccludersBenchReport(state, blocked);
}
BENCHMARK(BM_OccludersScanTestPosition)->Arg(2)->Arg(8);
