// The entities map (subject) against a brute-force walk over every object
// (peer), interleaved, with 1,000
// and 10,000 objects of 1 to 4 units scattered over a level of 1,024 × 1,024
// units (65 × 65 cells):
// - neighbourhood queries: boxes of 16 units around random points (a range
//   query's box), each reporting every object it overlaps once;
// - zone updates: a frame in which a tenth of the objects move by up to 8
//   units (re-filed in the map; the brute force only stores the new box) and
//   then 64 zones of 32 × 32 units each collect the objects inside them.
// Both sides first find the same objects for every query and zone. Each
// reports the time per query or frame and the objects found per second.

#include "src/pathlib/PathfindManager.h"
#include "engine/world/EntitiesMap.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

    // The indices of the objects found, in order.
    std::vector<size_t> Indices(const std::vector<CEntityMapObject*>& found) const
    {
        std::vector<size_t> indices;
        for (CEntityMapObject* object : found)
            indices.push_back(size_t(static_cast<CBenchObject*>(object) - m_objects.data()));
        std::sort(indices.begin(), indices.end());
        return indices;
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
    std::vector<CEntityMapObject*> peerFound;
    bool same = true;
    for (const Box& query : level.m_queries)
    {
        level.QueryMap(query, found);
        level.QueryAll(query, peerFound);
        same = same && level.Indices(found) == level.Indices(peerFound);
    }
    if (!PeerPair::SameResult(state, same, "a query found other objects"))
        return;
    size_t objects = 0;
    PeerPair::Run(
        state,
        [&]
        {
            for (const Box& query : level.m_queries)
                objects += level.QueryMap(query, found);
            benchmark::DoNotOptimize(found.data());
        },
        [&]
        {
            for (const Box& query : level.m_queries)
                benchmark::DoNotOptimize(level.QueryAll(query, peerFound));
            benchmark::DoNotOptimize(peerFound.data());
        });
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapQuery)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame: a tenth of the objects move (re-filed in the map, or only
// stored for the brute force), then every zone collects what is inside;
// returns the objects found.
size_t ZoneFrame(SLevel& level, bool useMap, std::vector<CEntityMapObject*>& found,
                 std::vector<std::vector<size_t>>* zones = nullptr)
{
    level.MoveSome(useMap);
    size_t objects = 0;
    for (const Box& zone : level.m_zones)
    {
        objects += useMap ? level.QueryMap(zone, found) : level.QueryAll(zone, found);
        if (zones)
            zones->push_back(level.Indices(found));
    }
    benchmark::DoNotOptimize(found.data());
    return objects;
}

// Each side moves the objects of its own copy of the level (made alike).
void BM_EntitiesMapZoneUpdate(benchmark::State& state)
{
    SLevel subjectLevel(int(state.range(0)));
    SLevel peerLevel(int(state.range(0)));
    std::vector<CEntityMapObject*> found;
    std::vector<CEntityMapObject*> peerFound;
    std::vector<std::vector<size_t>> zones;
    std::vector<std::vector<size_t>> peerZones;
    ZoneFrame(subjectLevel, true, found, &zones);
    ZoneFrame(peerLevel, false, peerFound, &peerZones);
    if (!PeerPair::SameResult(state, zones == peerZones, "a zone collected other objects"))
        return;
    size_t objects = 0;
    PeerPair::Run(
        state, [&] { objects += ZoneFrame(subjectLevel, true, found); },
        [&] { benchmark::DoNotOptimize(ZoneFrame(peerLevel, false, peerFound)); });
    state.SetItemsProcessed(int64_t(objects));
}
BENCHMARK(BM_EntitiesMapZoneUpdate)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
