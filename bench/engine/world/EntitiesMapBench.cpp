// The entities map against a brute-force walk over every object, with 1,000
// and 10,000 objects of 1 to 4 units scattered over a level of 1,024 × 1,024
// units (65 × 65 cells):
// - neighbourhood queries: boxes of 16 units around random points (a range
//   query's box), each reporting every object it overlaps once;
// - zone updates: a frame in which a tenth of the objects move by up to 8
//   units (re-filed in the map; the brute force only stores the new box) and
//   then 64 zones of 32 × 32 units each collect the objects inside them.
// Each reports the time per query or frame and the objects found per second.

#include "src/pathlib/PathfindManager.h"
#include "engine/world/EntitiesMap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr float LevelSize = 1024.0f;
constexpr int QueryCount = 256;
constexpr int ZoneCount = 64;

class CBenchObject : public CEntityMapObject
{
public:
    Vec3 InternalGetEntityPosition() const override { return m_box.Center(); }
    CEntity* InternalGetEntity() const override { return nullptr; }
    Box InternalGetBBox() const override { return m_box; }
    Box m_box;
};

bool Overlap(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.max[axis] < b.min[axis] || a.min[axis] > b.max[axis])
            return false;
    return true;
}

Box Around(float x, float y, float half) { return Box(Vec3(x - half, y - half, 0.0f), Vec3(x + half, y + half, 2.0f)); }

struct SLevel
{
    explicit SLevel(int objectCount)
        : m_objects(size_t(objectCount))
    {
        Vec3 corners[] = {Vec3(0.0f, 0.0f, 0.0f), Vec3(LevelSize, LevelSize, 10.0f)};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        m_map.Initialize();

        std::uniform_real_distribution<float> place(0.0f, LevelSize), size(0.5f, 2.0f);
        for (CBenchObject& object : m_objects)
        {
            object.m_box = Around(place(m_random), place(m_random), size(m_random));
            m_map.RegisterObject(&object);
        }
        for (int q = 0; q < QueryCount; ++q)
            m_queries.push_back(Around(place(m_random), place(m_random), 8.0f));
        for (int z = 0; z < ZoneCount; ++z)
            m_zones.push_back(Around(place(m_random), place(m_random), 16.0f));
    }
    ~SLevel()
    {
        for (CBenchObject& object : m_objects)
            m_map.UnregisterObject(&object);
        m_map.Shutdown();
    }

    // Moves every tenth object (a different tenth each frame) by up to 8
    // units, re-filing it in the map when asked to.
    void MoveSome(bool refile)
    {
        std::uniform_real_distribution<float> step(-8.0f, 8.0f);
        for (size_t i = m_frame % 10; i < m_objects.size(); i += 10)
        {
            CBenchObject& object = m_objects[i];
            const Vec3 d(step(m_random), step(m_random), 0.0f);
            object.m_box = Box(object.m_box.min + d, object.m_box.max + d);
            if (refile)
                m_map.ObjectMoved(&object, object.InternalGetEntityPosition());
        }
        ++m_frame;
    }

    size_t QueryMap(const Box& query, std::vector<CEntityMapObject*>& found) const
    {
        found.clear();
        m_map.VisitObjects(query, [&](CEntityMapObject* object) { found.push_back(object); });
        return found.size();
    }

    size_t QueryAll(const Box& query, std::vector<CEntityMapObject*>& found)
    {
        found.clear();
        for (CBenchObject& object : m_objects)
            if (Overlap(object.m_box, query))
                found.push_back(&object);
        return found.size();
    }

    CEntitiesMap m_map;
    std::vector<CBenchObject> m_objects;
    std::vector<Box> m_queries;
    std::vector<Box> m_zones;
    std::mt19937 m_random{7};
    size_t m_frame = 0;
};

void BM_EntitiesMapQuery(benchmark::State& state)
{
    SLevel level(int(state.range(0)));
    std::vector<CEntityMapObject*> found;
    size_t objects = 0, q = 0;
    for (auto _ : state)
    {
        objects += level.QueryMap(level.m_queries[q++ % QueryCount], found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapQuery)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EntitiesMapQueryBruteForce(benchmark::State& state)
{
    SLevel level(int(state.range(0)));
    std::vector<CEntityMapObject*> found;
    size_t objects = 0, q = 0;
    for (auto _ : state)
    {
        objects += level.QueryAll(level.m_queries[q++ % QueryCount], found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapQueryBruteForce)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EntitiesMapZoneUpdate(benchmark::State& state)
{
    SLevel level(int(state.range(0)));
    std::vector<CEntityMapObject*> found;
    size_t objects = 0;
    for (auto _ : state)
    {
        level.MoveSome(true);
        for (const Box& zone : level.m_zones)
            objects += level.QueryMap(zone, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapZoneUpdate)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EntitiesMapZoneUpdateBruteForce(benchmark::State& state)
{
    SLevel level(int(state.range(0)));
    std::vector<CEntityMapObject*> found;
    size_t objects = 0;
    for (auto _ : state)
    {
        level.MoveSome(false);
        for (const Box& zone : level.m_zones)
            objects += level.QueryAll(zone, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapZoneUpdateBruteForce)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
