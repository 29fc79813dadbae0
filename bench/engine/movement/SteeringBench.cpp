// 100 NPCs steering on the sample level's navigation mesh (the writer's
// "sample" shape), placed at random open spots (GRand seeded), each
// following a straight path to another spot:
// - a steering tick of all of them (path following, walls, agents and the
//   navigation-mesh guard), reported as ticks per second;
// - agent avoidance through the agents manager's X-sorted list (subject)
//   against a brute-force scan of every agent with the same window,
//   distance and push rules (peer), interleaved; both first give the same
//   push for every agent.

#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/world/WorldHost.h"
#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/PathfindManager.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int NPCCount = 100;

class CBenchClock final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {1.0f / 30.0f, 1.0f / 30.0f, m_time, m_time}; }
    void Unpause(uint32_t) override {}
    float m_time = 1.0f;
};

float Uniform(float min, float max) { return min + (max - min) * GRand.Random(); }

// The level's mesh lent to the manager, and the NPCs on it.
struct SLevel
{
    SLevel()
    {
        GWorldHost.Install(m_clock);
        NavmeshWriter::SShape shape;
        NavmeshWriter::MakeNamedShape("sample", shape);
        NavmeshWriter::ApplyShape(shape, m_area.GetNavmesh());
        m_savedArea = GPathfindManager.m_area;
        GPathfindManager.m_area = &m_area;
        GRand.RandomInit(110);
        auto open = [&]()
        {
            for (;;)
            {
                const Vec3 p(Uniform(-9.0f, 9.0f), Uniform(-9.0f, 9.0f), 0.0f);
                if (GPathfindManager.TestLocation(p, 0.6f, 0, -1))
                    return p;
            }
        };
        for (int i = 0; i < NPCCount; ++i)
        {
            m_agents.push_back(std::make_unique<CMoveAgent>(i + 1, CMovementBehavior::CREATURE));
            CMoveAgent& agent = *m_agents.back();
            agent.SetRadius(0.3f);
            agent.m_position = open();
            GAgentsManager.RemoveAgent(&agent);
            GAgentsManager.InsertAgent(&agent);
            CSteeringAgent& steering = Steering(i);
            steering.m_path.PushBack(agent.m_position);
            steering.m_path.PushBack(open());
            steering.m_destination = steering.m_path[1];
            steering.OnPathfindRequestDone();
        }
    }
    ~SLevel()
    {
        m_agents.clear();
        GPathfindManager.m_area = m_savedArea;
        GWorldHost.Uninstall(m_clock);
    }
    CSteeringAgent& Steering(int i)
    {
        return static_cast<CNPCMoveBehavior*>(m_agents[size_t(i)]->GetBehavior())->GetSteeringAgent();
    }

    CBenchClock m_clock;
    PathLib::CAreaDescription m_area;
    PathLib::CAreaDescription* m_savedArea = nullptr;
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
};

// The agent-avoidance push of one agent by scanning every agent.
Vec2 ScannedPush(const SLevel& level, const CMoveAgent& own, float& randomUses)
{
    const Vec3& p = own.GetPosition();
    Vec2 sum(0.0f, 0.0f);
    for (const auto& other : level.m_agents)
    {
        const Vec3& q = other->GetPosition();
        if (other.get() == &own || std::fabs(q.x - p.x) > 9.0f || std::fabs(q.y - p.y) > 9.0f || q.z < p.z - 0.5f ||
            q.z > p.z + 2.5f)
            continue;
        const Vec2 o(p.x - q.x, p.y - q.y);
        const float length = o.Length();
        if (length > other->GetRadius() + 4.0f)
            continue;
        if (length <= 0.0f)
        {
            randomUses += 1.0f;
            continue;
        }
        const float gap = length - (own.GetRadius() + other->GetRadius());
        const float push = gap < 0.0f ? 2.0f : gap * gap / 8.0f + 2.0f - gap;
        const float weight = static_cast<CNPCMoveBehavior*>(other->GetBehavior())->GetSteeringAgent().m_steeringWeight;
        sum = sum + o * (push * weight / length);
    }
    return sum;
}

void BM_SteeringTick(benchmark::State& state)
{
    SLevel level;
    for (auto _ : state)
    {
        for (int i = 0; i < NPCCount; ++i)
        {
            float heading = level.Steering(i).m_heading;
            Vec3 velocity;
            level.Steering(i).Steer(heading, velocity);
            benchmark::DoNotOptimize(velocity);
        }
        level.m_clock.m_time += 1.0f / 30.0f;
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * NPCCount);
}
BENCHMARK(BM_SteeringTick)->Unit(benchmark::kMicrosecond);

void BM_SteeringAgentAvoidance(benchmark::State& state)
{
    SLevel level;
    std::vector<Vec2> subjectPushes(NPCCount), peerPushes(NPCCount);
    auto runSubject = [&]()
    {
        for (int i = 0; i < NPCCount; ++i)
        {
            CSteeringAgent::SteerState wish;
            level.Steering(i).Steer_AvoidAgents(wish);
            subjectPushes[size_t(i)] = wish.m_direction * wish.m_directionWeight;
        }
    };
    auto runPeer = [&]()
    {
        for (int i = 0; i < NPCCount; ++i)
        {
            float randomUses = 0.0f;
            const Vec2 sum = ScannedPush(level, *level.m_agents[size_t(i)], randomUses);
            // The same wish as the subject's: the sum, at most of length 1.
            const float length = sum.Length();
            const float importance = level.Steering(i).GetConstant(IMPORTANCE_AVOIDAGENTS);
            peerPushes[size_t(i)] = length > 1.0f ? sum * (importance / length) : sum * (importance * length);
        }
    };
    runSubject();
    runPeer();
    bool same = true;
    int pushed = 0;
    for (int i = 0; i < NPCCount; ++i)
    {
        same = same && (subjectPushes[size_t(i)] - peerPushes[size_t(i)]).Length() < 1e-4f;
        pushed += subjectPushes[size_t(i)].LengthSq() > 0.0f ? 1 : 0;
    }
    if (!PeerPair::SameResult(state, same && pushed > 0, "the pushes"))
        return;
    PeerPair::Run(state, runSubject, runPeer, 10);
    state.SetItemsProcessed(int64_t(state.iterations()) * NPCCount);
}
BENCHMARK(BM_SteeringAgentAvoidance)->Unit(benchmark::kMicrosecond);
} // namespace
