// A creature's senses (subject) against an all-pairs scan (peer),
// interleaved: 500 NPCs on a level of 200 × 200 units (GRand seeded), each
// seeing 20 units and hearing 3 with masks that meet, update what they
// perceive. The subject walks the agents manager's X-sorted list from the
// window of the visibility range plus 5; the peer tests every creature
// against every other with the same rules and the same line test (clear
// without a physics world). Both first give the same perceived sets.

#include "core/math/Geometry3D.h"
#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int CreatureCount = 500;
constexpr float LevelSize = 200.0f;
constexpr float Visibility = 20.0f;
constexpr float Hearing = 3.0f;

float Uniform(float min, float max) { return min + (max - min) * GRand.Random(); }

struct SLevel
{
    SLevel()
    {
        GRand.RandomInit(105);
        for (int i = 0; i < CreatureCount; ++i)
        {
            m_agents.push_back(std::make_unique<CMoveAgent>(i + 1, CMovementBehavior::CREATURE));
            CMoveAgent& agent = *m_agents.back();
            agent.m_position = Vec3(Uniform(0.0f, LevelSize), Uniform(0.0f, LevelSize), Uniform(0.0f, 3.0f));
            GAgentsManager.RemoveAgent(&agent); // filed where it stands
            GAgentsManager.InsertAgent(&agent);
            auto& creature = static_cast<CCreatureMoveBehavior&>(*agent.GetBehavior());
            creature.SetVisibilityRange(Visibility, Hearing);
            creature.SetVisibilityMask(1);
            creature.SetVisibilityObserveMask(1);
        }
    }
    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
};

// The peer's rules for one perceiver: every other agent, ids ascending.
void ScanPerceived(const SLevel& level, const CMoveAgent& self, std::vector<int>& seen)
{
    seen.clear();
    const Vec3& p = self.GetPosition();
    for (const auto& other : level.m_agents)
    {
        if (other.get() == &self || (other->GetCollisionFlags() & COLLISION_IS_VISIBLE) == 0)
            continue;
        const Vec3 bottom = other->GetPosition() + Vec3(0.0f, 0.0f, other->GetCollisionVerticalOffset());
        const float d =
            Math::DistancePointAndAACylinder3D(p, bottom, bottom.z + other->GetHeight(), other->GetRadius());
        if (d <= Visibility && (d <= Hearing || self.TestVisiblity(other.get())))
            seen.push_back(other->GetId());
    }
    std::sort(seen.begin(), seen.end());
}

void BM_VisibilityUpdate(benchmark::State& state)
{
    SLevel level;
    std::vector<std::vector<int>> subject(CreatureCount), peer(CreatureCount);
    const auto runSubject = [&]
    {
        for (int i = 0; i < CreatureCount; ++i)
        {
            CVisibilityAgent& senses =
                static_cast<CCreatureMoveBehavior&>(*level.m_agents[size_t(i)]->GetBehavior()).GetVisibilityAgent();
            senses.UpdateVisibility();
            const TDynArray<int>& perceived = senses.GetPerceived();
            subject[size_t(i)].assign(perceived.begin(), perceived.end());
        }
        benchmark::DoNotOptimize(subject.data());
    };
    const auto runPeer = [&]
    {
        for (int i = 0; i < CreatureCount; ++i)
            ScanPerceived(level, *level.m_agents[size_t(i)], peer[size_t(i)]);
        benchmark::DoNotOptimize(peer.data());
    };
    runSubject();
    runPeer();
    if (!PeerPair::SameResult(state, subject == peer, "a creature perceived otherwise"))
        return;
    size_t perceived = 0;
    for (const auto& seen : subject)
        perceived += seen.size();
    if (!PeerPair::SameResult(state, perceived > 0 && perceived < size_t(CreatureCount) * (CreatureCount - 1),
                              "every creature perceived all or none"))
        return;
    PeerPair::Run(state, runSubject, runPeer);
    state.SetItemsProcessed(int64_t(state.iterations()) * CreatureCount);
}
BENCHMARK(BM_VisibilityUpdate)->Unit(benchmark::kMicrosecond);
} // namespace
