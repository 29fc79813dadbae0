// The agents manager (subject) against a linear scan of every agent (peer),
// interleaved, with 2,000 NPC agents of radius 0.5 on a level of 400 × 400
// units (GRand seeded):
// - TestLocation of 1,024 random spots with radius 1 and TestLine of 1,024
//   random segments of up to 10 units with radius 0.5: the manager searches
//   its X-sorted list, the peer tests every agent with the same window and
//   distance rules;
// - AgentMoved: a frame in which every agent moves by up to 2 units and the
//   manager re-sorts it by its local step and merges its zones (64 zones of
//   20 × 20 units); the peer finds each agent's place by walking the whole
//   list and its zones by testing every zone.
// Both sides first give the same answers: the same free and blocked
// queries, the same order after the frame and the same zones per agent.

#include "core/math/Geometry2D.h"
#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/TriggerZone.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int AgentCount = 2000;
constexpr int QueryCount = 1024;
constexpr int ZoneCount = 64;
constexpr float LevelSize = 400.0f;

float Uniform(float min, float max) { return min + (max - min) * GRand.Random(); }

struct SQuery
{
    Vec3 from, to;
};

// The agents, listed by the manager; the zones, made by it.
struct SLevel
{
    SLevel()
    {
        GRand.RandomInit(108);
        for (int i = 0; i < AgentCount; ++i)
        {
            m_agents.push_back(std::make_unique<CMoveAgent>(i + 1, CMovementBehavior::CREATURE));
            CMoveAgent& agent = *m_agents.back();
            agent.m_position = Vec3(Uniform(0.0f, LevelSize), Uniform(0.0f, LevelSize), Uniform(0.0f, 3.0f));
            GAgentsManager.RemoveAgent(&agent); // filed where it stands
            GAgentsManager.InsertAgent(&agent);
        }
        for (int i = 0; i < ZoneCount; ++i)
        {
            CAreaTrigger* zone = GAgentsManager.CreateNewTriggerZone(0, i);
            const float x = Uniform(0.0f, LevelSize - 20.0f), y = Uniform(0.0f, LevelSize - 20.0f);
            for (const Vec3& corner : {Vec3(x, y, 0.0f), Vec3(x + 20.0f, y, 0.0f), Vec3(x + 20.0f, y + 20.0f, 0.0f),
                                       Vec3(x, y + 20.0f, 0.0f)})
                zone->AddPoint(corner);
            zone->SetHeight(4.0f);
            m_zones.push_back(static_cast<CTriggerZone*>(zone));
        }
        for (int i = 0; i < QueryCount; ++i)
        {
            const Vec3 from(Uniform(0.0f, LevelSize), Uniform(0.0f, LevelSize), Uniform(0.0f, 3.0f));
            m_queries.push_back({from, from + Vec3(Uniform(-7.0f, 7.0f), Uniform(-7.0f, 7.0f), 0.0f)});
        }
    }
    ~SLevel()
    {
        for (CTriggerZone* zone : m_zones)
            GAgentsManager.DestroyTriggerZone(zone->GetId());
    }

    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
    std::vector<CTriggerZone*> m_zones;
    std::vector<SQuery> m_queries;
};

// The manager's window rules, for every agent.
bool InWindow(const CMoveAgent& agent, const Vec3& min, const Vec3& max, int ignore)
{
    const Vec3& p = agent.GetPosition();
    return agent.GetId() != ignore && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
}

bool ScanLocation(const SLevel& level, const Vec3& spot, float radius)
{
    const Vec3 reach(radius + 5.0f, radius + 5.0f, 2.0f);
    for (const auto& agent : level.m_agents)
    {
        if (!InWindow(*agent, spot - reach, spot + reach, -1))
            continue;
        const float dx = agent->GetPosition().x - spot.x, dy = agent->GetPosition().y - spot.y;
        const float r = agent->GetRadius() + radius;
        if (r * r >= dx * dx + dy * dy)
            return false;
    }
    return true;
}

bool ScanLine(const SLevel& level, const SQuery& query, float radius)
{
    const Vec3 reach(radius + 5.0f, radius + 5.0f, 2.0f);
    const Vec3 min(std::min(query.from.x, query.to.x), std::min(query.from.y, query.to.y),
                   std::min(query.from.z, query.to.z));
    const Vec3 max(std::max(query.from.x, query.to.x), std::max(query.from.y, query.to.y),
                   std::max(query.from.z, query.to.z));
    for (const auto& agent : level.m_agents)
        if (InWindow(*agent, min - reach, max + reach, -1) &&
            Math::IntersectCircleSegment2D(Vec2(agent->GetPosition().x, agent->GetPosition().y),
                                           agent->GetRadius() + radius, Vec2(query.from.x, query.from.y),
                                           Vec2(query.to.x, query.to.y)))
            return false;
    return true;
}

void BM_AgentsManagerTests(benchmark::State& state)
{
    SLevel level;
    std::vector<char> subject(QueryCount * 2), peer(QueryCount * 2);
    const auto runSubject = [&]
    {
        for (int i = 0; i < QueryCount; ++i)
        {
            const SQuery& q = level.m_queries[size_t(i)];
            subject[size_t(2 * i)] = GAgentsManager.TestLocation(q.from, 1.0f, -1);
            subject[size_t(2 * i + 1)] = GAgentsManager.TestLine(q.from, q.to, 0.5f, -1);
        }
        benchmark::DoNotOptimize(subject.data());
    };
    const auto runPeer = [&]
    {
        for (int i = 0; i < QueryCount; ++i)
        {
            const SQuery& q = level.m_queries[size_t(i)];
            peer[size_t(2 * i)] = ScanLocation(level, q.from, 1.0f);
            peer[size_t(2 * i + 1)] = ScanLine(level, q, 0.5f);
        }
        benchmark::DoNotOptimize(peer.data());
    };
    runSubject();
    runPeer();
    if (!PeerPair::SameResult(state, subject == peer, "a test answered otherwise"))
        return;
    int64_t blocked = std::count(subject.begin(), subject.end(), 0);
    if (!PeerPair::SameResult(state, blocked > 0 && blocked < 2 * QueryCount, "every test answered alike"))
        return;
    PeerPair::Run(state, runSubject, runPeer);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * QueryCount);
}
BENCHMARK(BM_AgentsManagerTests)->Unit(benchmark::kMicrosecond);

// The peer's frame: each agent's place by a walk over the whole order, its
// zones by testing every zone, as the manager's rules put them.
struct SPeerFrame
{
    explicit SPeerFrame(const SLevel& level)
    {
        for (const auto& agent : level.m_agents)
            m_order.push_back({agent.get(), agent->m_listedPosition.x});
        std::sort(m_order.begin(), m_order.end(), Before);
        m_zones.resize(level.m_agents.size());
    }
    struct SEntry
    {
        const CMoveAgent* agent;
        float x;
    };
    static bool Before(const SEntry& a, const SEntry& b) { return a.x != b.x ? a.x < b.x : a.agent < b.agent; }

    void Moved(const SLevel& level, const CMoveAgent& agent, const Vec3& position)
    {
        const Vec3 point = position + Vec3(0.0f, 0.0f, 0.05f);
        for (size_t i = 0; i < m_order.size(); ++i)
            if (m_order[i].agent == &agent)
            {
                m_order.erase(m_order.begin() + std::ptrdiff_t(i));
                break;
            }
        const SEntry entry{&agent, point.x};
        size_t at = 0;
        while (at < m_order.size() && Before(m_order[at], entry))
            ++at;
        m_order.insert(m_order.begin() + std::ptrdiff_t(at), entry);
        std::vector<unsigned>& zones = m_zones[size_t(agent.GetId() - 1)];
        zones.clear();
        for (const CTriggerZone* zone : level.m_zones)
        {
            const Box& b = zone->GetBounds();
            if (point.x >= b.min.x && point.x <= b.max.x && point.y >= b.min.y && point.y <= b.max.y &&
                point.z >= b.min.z && point.z <= b.max.z && zone->InsideInternalCheck(Vec2(point.x, point.y)))
                zones.push_back(zone->GetId());
        }
    }

    std::vector<SEntry> m_order;
    std::vector<std::vector<unsigned>> m_zones; // by agent id - 1
};

void BM_AgentsManagerAgentMoved(benchmark::State& state)
{
    SLevel level;
    SPeerFrame peer(level);
    // Each frame's steps, the same for both sides: the frames alternate
    // between moving out and moving back.
    std::vector<Vec3> steps;
    for (int i = 0; i < AgentCount; ++i)
        steps.push_back(Vec3(Uniform(-2.0f, 2.0f), Uniform(-2.0f, 2.0f), 0.0f));
    bool subjectOut = true, peerOut = true;
    std::vector<Vec3> peerPositions;
    for (const auto& agent : level.m_agents)
        peerPositions.push_back(agent->GetPosition());
    const auto runSubject = [&]
    {
        for (size_t i = 0; i < level.m_agents.size(); ++i)
        {
            CMoveAgent& agent = *level.m_agents[i];
            agent.m_position = agent.m_position + (subjectOut ? steps[i] : Vec3(0.0f, 0.0f, 0.0f) - steps[i]);
            GAgentsManager.AgentMoved(&agent, agent.m_position, false);
        }
        subjectOut = !subjectOut;
    };
    const auto runPeer = [&]
    {
        for (size_t i = 0; i < level.m_agents.size(); ++i)
        {
            peerPositions[i] = peerPositions[i] + (peerOut ? steps[i] : Vec3(0.0f, 0.0f, 0.0f) - steps[i]);
            peer.Moved(level, *level.m_agents[i], peerPositions[i]);
        }
        peerOut = !peerOut;
    };
    runSubject();
    runPeer();
    bool same = true;
    unsigned count = 0;
    GAgentsManager.GetFirstIndex(0.0f, count);
    same = count == peer.m_order.size();
    for (unsigned i = 0; same && i < count; ++i)
        same = GAgentsManager.GetListedAgent(i) == peer.m_order[i].agent;
    if (!PeerPair::SameResult(state, same, "the order after a frame"))
        return;
    size_t members = 0;
    for (const auto& agent : level.m_agents)
    {
        const CTriggerable::TZoneIds& zones = agent->GetBehavior()->AsTriggerable()->GetZones();
        const std::vector<unsigned>& expected = peer.m_zones[size_t(agent->GetId() - 1)];
        same = same && std::equal(zones.begin(), zones.end(), expected.begin(), expected.end());
        members += expected.size();
    }
    if (!PeerPair::SameResult(state, same && members > 0, "the zones after a frame"))
        return;
    PeerPair::Run(state, runSubject, runPeer);
    state.SetItemsProcessed(int64_t(state.iterations()) * AgentCount);
}
BENCHMARK(BM_AgentsManagerAgentMoved)->Unit(benchmark::kMicrosecond);
} // namespace
