// The environment maps of a large fixture level chosen for the fragment
// boxes of a frame: through the world (subject: CWorld::GatherEnvMap over
// the render scene's environment-map grid, as the gather jobs ask it)
// against a plain loop that weighs every map of the level for every box
// (peer), interleaved. The level has 256
// or 4,096 maps with clip boxes on a square grid (every fifth turned about z,
// neighbours overlapping a little) and one map without a clip box per 64,
// which reaches a thousand units every way; 4,096 boxes spread over the
// level. Both sides must first pick maps of the same priority; reports the
// time per frame and the boxes per second.

#include "engine/world/EntityEnvMap.h"
#include "engine/world/World.h"
#include "tests/engine/world/EnvMapTestSupport.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float Spacing = 24.0f;  // between map centres
constexpr float ClipHalf = 13.0f; // neighbouring clip boxes overlap a little
constexpr int BoxCount = 4096;

// Distinct texture pointers the queries hand back without reading them.
alignas(16) char TextureStorage[4096 + 1][16];
const CTextureRes* Texture(int i) { return reinterpret_cast<const CTextureRes*>(TextureStorage[i]); }

// Whether two world boxes touch, as the grid's query takes a map's box.
bool Touch(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
           a.max.z >= b.min.z;
}

struct SEnvMapLevel
{
    explicit SEnvMapLevel(int mapCount)
    {
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(mapCount))));
        for (int i = 0; i < mapCount; ++i)
        {
            // Centred on the origin: the environment-map grid spans +-1024.
            const Vec3 centre((static_cast<float>(i % side) - 0.5f * static_cast<float>(side)) * Spacing,
                              (static_cast<float>(i / side) - 0.5f * static_cast<float>(side)) * Spacing, 0.0f);
            if (i % 64 == 63)
            {
                m_maps.push_back(PlaceTestEnvMap(*m_world, centre, Texture(i)));
                continue;
            }
            const Box clip(centre - Vec3(ClipHalf, ClipHalf, 8.0f), centre + Vec3(ClipHalf, ClipHalf, 8.0f));
            m_maps.push_back(PlaceTestEnvMap(*m_world, centre, Texture(i), &clip));
            if (i % 5 == 0)
            {
                m_maps.back()->SetClipBoxAngle(0.0f, 0.0f, 30.0f);
                m_maps.back()->SetEnabled(false);
                m_maps.back()->SetEnabled(true);
            }
        }
        const float extent = static_cast<float>(side) * Spacing;
        for (int i = 0; static_cast<int>(m_boxes.size()) < BoxCount; ++i)
        {
            // A scattered walk over the level (golden-ratio steps).
            const float u = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
            const float v = std::fmod(static_cast<float>(i) * 0.381966f * 0.618034f, 1.0f);
            const Vec3 c((u - 0.5f) * extent, (v - 0.5f) * extent, static_cast<float>(i % 7) - 3.0f);
            const Box box(c - Vec3(0.5f, 0.5f, 1.0f), c + Vec3(0.5f, 0.5f, 1.0f));
            if (!GrazesAMap(box))
                m_boxes.push_back(box);
        }
    }

    // The grid keeps boxes to 0.005 units: a box that all but touches a
    // map's box may count as touching there and not here, or the other way.
    bool GrazesAMap(const Box& box) const
    {
        constexpr float Margin = 0.05f;
        for (const std::unique_ptr<CTestEnvMap>& map : m_maps)
        {
            const Box reach = map->GetBoundingBox();
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(box.min[axis] - reach.max[axis]) < Margin ||
                    std::fabs(box.max[axis] - reach.min[axis]) < Margin)
                    return true;
        }
        return false;
    }

    // Every map of the level weighed for the box: those whose box touches it,
    // as the world weighs the grid's candidates; the
    // best priority too (INT_MIN when no map reaches the box).
    const CTextureRes* PlainChoice(const Box& box, int* bestPriority = nullptr) const
    {
        int best = INT_MIN;
        const CTextureRes* texture = nullptr;
        for (const std::unique_ptr<CTestEnvMap>& map : m_maps)
        {
            if (!Touch(map->GetBoundingBox(), box) || !map->IntersectBoxWS(box))
                continue;
            const int priority = map->GetGatherPriority(box);
            if (priority > best)
            {
                best = priority;
                texture = map->GetTexture();
            }
        }
        if (bestPriority)
            *bestPriority = best;
        return texture;
    }

    // Both sides pick a map of the same priority for every box (of maps
    // that tie, each side keeps the first it met, in its own order).
    bool Agree() const
    {
        for (const Box& box : m_boxes)
        {
            int best = INT_MIN;
            const CTextureRes* plain = PlainChoice(box, &best);
            const CTextureRes* chosen = m_world->GatherEnvMap(0, box, EAVL_None);
            if (!plain || !chosen)
            {
                if (plain != chosen)
                    return false;
                continue;
            }
            const auto index = (reinterpret_cast<const char*>(chosen) - TextureStorage[0]) / sizeof(TextureStorage[0]);
            const CTestEnvMap& map = *m_maps[static_cast<size_t>(index)];
            if (!map.IntersectBoxWS(box) || map.GetGatherPriority(box) != best)
                return false;
        }
        return true;
    }

    CTestWorld m_world;
    std::vector<std::unique_ptr<CTestEnvMap>> m_maps;
    std::vector<Box> m_boxes;
};

void BM_WorldEnvMapGather(benchmark::State& state)
{
    SEnvMapLevel level(static_cast<int>(state.range(0)));
    if (!PeerPair::SameResult(state, level.Agree(), "the world and the plain loop chose different maps"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            for (const Box& box : level.m_boxes)
                benchmark::DoNotOptimize(level.m_world->GatherEnvMap(0, box, EAVL_None));
        },
        [&]
        {
            for (const Box& box : level.m_boxes)
                benchmark::DoNotOptimize(level.PlainChoice(box));
        });
    state.SetItemsProcessed(state.iterations() * BoxCount);
}
} // namespace

BENCHMARK(BM_WorldEnvMapGather)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);
