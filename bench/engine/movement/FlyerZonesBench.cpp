// The flyer zones' graph (subject) against plain peers, interleaved, over a
// grid of 20 × 20 overlapping flyer zones of one group (each 12 × 12 on a
// pitch of 10, so each touches up to eight others; GRand seeded):
// - FindPath between 256 random pairs of zones, from the start zone's
//   centre: the graph's uniform-cost search over doors against Dijkstra with
//   std::priority_queue over the same doors and door distances. Both give
//   the same route costs.
// - ExtendedLineInsideTest of 1,024 random segments of up to 40 units from
//   zone centres: the walk through neighbour lists against a walk that looks
//   for the next zone among every zone of the group (those that contain the
//   exit, overlap the zone and were not entered yet, in group order). Both
//   give the same answers and exit points.

#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerZone.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int GridSide = 20;
constexpr float Pitch = 10.0f;
constexpr float Side = 12.0f;
constexpr int PairCount = 256;
constexpr int LineCount = 1024;

float Uniform(float min, float max) { return min + (max - min) * GRand.Random(); }

using ZoneAstar::CAstar;
using ZoneAstar::CConnectionsArray;

// The grid of zones, filed and connected by the level's start.
struct SGrid
{
    SGrid()
    {
        GRand.RandomInit(93);
        for (int y = 0; y < GridSide; ++y)
            for (int x = 0; x < GridSide; ++x)
            {
                CAreaTrigger* zone = GAgentsManager.CreateNewTriggerZone(static_cast<int>(ETriggerType::FLYER), -1);
                const float x0 = float(x) * Pitch, y0 = float(y) * Pitch;
                for (const Vec3& c : {Vec3(x0, y0, 0.0f), Vec3(x0 + Side, y0, 0.0f), Vec3(x0 + Side, y0 + Side, 0.0f),
                                      Vec3(x0, y0 + Side, 0.0f)})
                    zone->AddPoint(c);
                zone->SetHeight(10.0f);
                zone->SetTriggerGroupId("grid");
                zone->PostConstruction();
                m_zones.push_back(static_cast<CFlyerZone*>(zone));
            }
        GFlyerZonesManager.StartLevel();
        for (size_t i = 0; i < m_zones.size(); ++i)
            m_index[m_zones[i]] = int(i);
    }
    ~SGrid()
    {
        for (CFlyerZone* zone : m_zones)
            GAgentsManager.DestroyTriggerZone(zone->GetId());
        GFlyerZonesManager.EndLevel();
    }
    std::vector<CFlyerZone*> m_zones;
    std::unordered_map<const ZoneAstar::CNode*, int> m_index;
};

// The length of a route's polyline.
float RouteCost(const TDynArray<CAstar::COutputNode>& path)
{
    float cost = 0.0f;
    for (uint32_t i = 1; i < path.Count(); ++i)
        cost += (path[i].m_point - path[i - 1].m_point).Length();
    return cost;
}

// Dijkstra over door states (zone left, zone entered): the cheapest cost of
// a route reaching the goal, or -1.
float DijkstraCost(const SGrid& grid, CFlyerZone* start, CFlyerZone* goal, const Vec3& from)
{
    struct SState
    {
        float cost;
        const ZoneAstar::CNode* left;
        const ZoneAstar::CNode* entered;
        bool operator>(const SState& o) const { return cost > o.cost; }
    };
    std::priority_queue<SState, std::vector<SState>, std::greater<SState>> open;
    std::unordered_map<uint64_t, float> best;
    auto key = [&grid](const ZoneAstar::CNode* a, const ZoneAstar::CNode* b)
    { return uint64_t(grid.m_index.at(a)) << 32 | uint64_t(grid.m_index.at(b)); };
    for (const CConnectionsArray::SDoor& door : start->GetConnections().m_doors)
    {
        const float c = (from - door.m_point).Length();
        best[key(start, door.m_neighbour)] = c;
        open.push({c, start, door.m_neighbour});
    }
    while (!open.empty())
    {
        const SState s = open.top();
        open.pop();
        if (best[key(s.left, s.entered)] < s.cost)
            continue;
        if (s.entered == goal)
            return s.cost;
        const CConnectionsArray& doors = s.entered->GetConnections();
        const int e = doors.FindDoor(s.left);
        for (uint32_t i = 0; i < doors.m_doors.Count(); ++i)
        {
            if (int(i) == e)
                continue;
            const float c = s.cost + doors.Distance(unsigned(e), i);
            auto [it, fresh] = best.try_emplace(key(s.entered, doors.m_doors[i].m_neighbour), c);
            if (fresh || c < it->second)
            {
                it->second = c;
                open.push({c, s.entered, doors.m_doors[i].m_neighbour});
            }
        }
    }
    return -1.0f;
}

void BM_FlyerZonesFindPath(benchmark::State& state)
{
    SGrid grid;
    std::vector<std::pair<CFlyerZone*, CFlyerZone*>> pairs;
    for (int i = 0; i < PairCount; ++i)
        pairs.emplace_back(grid.m_zones[size_t(GRand.IRandom(0, int(grid.m_zones.size()) - 1))],
                           grid.m_zones[size_t(GRand.IRandom(0, int(grid.m_zones.size()) - 1))]);
    std::vector<float> subjectCosts(pairs.size()), peerCosts(pairs.size());
    TDynArray<CAstar::COutputNode> path;
    auto runSubject = [&]
    {
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            path.Clear();
            subjectCosts[i] =
                GFlyerZonesManager.FindPath(pairs[i].first, pairs[i].second, pairs[i].first->GetCentre(), path)
                    ? RouteCost(path)
                    : -1.0f;
        }
    };
    auto runPeer = [&]
    {
        for (size_t i = 0; i < pairs.size(); ++i)
            peerCosts[i] = DijkstraCost(grid, pairs[i].first, pairs[i].second, pairs[i].first->GetCentre());
    };
    runSubject();
    runPeer();
    bool same = true;
    int found = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        same = same && std::fabs(subjectCosts[i] - peerCosts[i]) <= 1e-3f * std::max(1.0f, peerCosts[i]);
        found += subjectCosts[i] > 0.0f;
    }
    if (!PeerPair::SameResult(state, same && found > PairCount / 2, "the route costs"))
        return;
    PeerPair::Run(state, runSubject, runPeer);
    state.SetItemsProcessed(int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_FlyerZonesFindPath)->Unit(benchmark::kMicrosecond);

// The peer's line test: the next zone among every zone of the group.
bool LineThroughGroup(const std::vector<CFlyerZone*>& group, CFlyerZone* zone, const Vec3& from, const Vec3& to,
                      Vec3& exit, std::vector<char>& entered, const SGrid& grid)
{
    std::fill(entered.begin(), entered.end(), 0);
    entered[size_t(grid.m_index.at(zone))] = 1;
    bool inside = zone->IsLineInside(from, to, exit, false);
    while (!inside)
    {
        CFlyerZone* next = nullptr;
        for (CFlyerZone* other : group)
            if (!entered[size_t(grid.m_index.at(other))] && other->Contains(exit) && zone->IsColliding(other))
            {
                next = other;
                break;
            }
        if (!next)
            return false;
        zone = next;
        entered[size_t(grid.m_index.at(zone))] = 1;
        const Vec3 entry = exit;
        inside = zone->IsLineInside(entry, to, exit, false);
    }
    return true;
}

void BM_FlyerZonesLineTest(benchmark::State& state)
{
    SGrid grid;
    struct SLine
    {
        CFlyerZone* zone;
        Vec3 from, to;
    };
    std::vector<SLine> lines;
    for (int i = 0; i < LineCount; ++i)
    {
        CFlyerZone* zone = grid.m_zones[size_t(GRand.IRandom(0, int(grid.m_zones.size()) - 1))];
        const Vec3 from = zone->GetCentre();
        lines.push_back(
            {zone, from, from + Vec3(Uniform(-40.0f, 40.0f), Uniform(-40.0f, 40.0f), Uniform(-6.0f, 6.0f))});
    }
    const std::vector<CFlyerZone*>& group = grid.m_zones;
    std::vector<char> entered(group.size());
    std::vector<int> subjectAnswers(lines.size()), peerAnswers(lines.size());
    std::vector<Vec3> subjectExits(lines.size()), peerExits(lines.size());
    auto runSubject = [&]
    {
        for (size_t i = 0; i < lines.size(); ++i)
            subjectAnswers[i] = lines[i].zone->ExtendedLineInsideTest(lines[i].from, lines[i].to, subjectExits[i]);
    };
    auto runPeer = [&]
    {
        for (size_t i = 0; i < lines.size(); ++i)
            peerAnswers[i] =
                LineThroughGroup(group, lines[i].zone, lines[i].from, lines[i].to, peerExits[i], entered, grid);
    };
    runSubject();
    runPeer();
    bool same = subjectAnswers == peerAnswers;
    int inside = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        inside += subjectAnswers[i];
        same = same && (subjectAnswers[i] || (subjectExits[i] - peerExits[i]).Length() < 1e-4f);
    }
    if (!PeerPair::SameResult(state, same && inside > 0 && inside < LineCount, "the line answers"))
        return;
    PeerPair::Run(state, runSubject, runPeer);
    state.SetItemsProcessed(int64_t(state.iterations()) * LineCount);
}
BENCHMARK(BM_FlyerZonesLineTest)->Unit(benchmark::kMicrosecond);
} // namespace
