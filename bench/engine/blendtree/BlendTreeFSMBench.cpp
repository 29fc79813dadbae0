// Transition lookup of one blend-tree state with 8 or 64 transitions, half
// on name events (PLAY and CUSTOM) and half on id events (ANIM_FINISHED and
// TURN), as a definition reader makes them: the state's sorted table
// searched by halving, against std::map and std::unordered_map holding the
// same events and transitions (the hash mixes type, id and the interned
// name's container), interleaved. Each run looks up a long stream of
// present and absent events drawn at random; reports lookups per second and
// the table's time against the map's.

#include "engine/blendtree/BlendTreeFSM.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using Transition = CBlendTreeFSMState::CTransition;

struct SEventHash
{
    size_t operator()(const CBlendTreeEvent& event) const
    {
        const size_t name = std::hash<const void*>()(event.m_name.GetContainer());
        return name ^ (size_t(uint32_t(event.m_type)) * 0x9e3779b97f4a7c15ull) ^ (size_t(event.m_id) << 17);
    }
};

constexpr int kQueries = 1 << 16;

struct SEvents
{
    explicit SEvents(int count)
    {
        std::mt19937 random(7);
        for (int i = 0; i < count; ++i)
        {
            const std::string text = "anim_" + std::to_string(i);
            switch (i % 4)
            {
                case 0: m_events.emplace_back(CBlendTreeEvent::PLAY, String(text.c_str())); break;
                case 1: m_events.emplace_back(CBlendTreeEvent::CUSTOM, String(text.c_str())); break;
                case 2: m_events.emplace_back(CBlendTreeEvent::ANIM_FINISHED, uint32_t(i)); break;
                default: m_events.emplace_back(CBlendTreeEvent::TURN, uint32_t(i)); break;
            }
            m_absent.emplace_back(CBlendTreeEvent::STOP, String(text.c_str()));
        }
        // Present and absent events alike, drawn at random: a stream far longer
        // than the branch predictor's memory, so that neither side is timed
        // on a sequence it has learnt by heart.
        std::uniform_int_distribution<int> pick(0, 2 * count - 1);
        for (int i = 0; i < kQueries; ++i)
        {
            const int n = pick(random);
            m_queries.push_back(n < count ? m_events[size_t(n)] : m_absent[size_t(n - count)]);
        }
    }
    std::vector<CBlendTreeEvent> m_events;
    std::vector<CBlendTreeEvent> m_absent;
    std::vector<CBlendTreeEvent> m_queries;
};

// The state's table against one of the standard maps holding the same
// transitions, interleaved; both first give the same answer to every query.
template <class TMap>
void BM_StateTableVs(benchmark::State& state)
{
    const SEvents events(int(state.range(0)));
    CBlendTreeFSMState fsmState(0, String("S"), nullptr, nullptr);
    TMap map;
    for (size_t i = 0; i < events.m_events.size(); ++i)
    {
        fsmState.AddTransition(int(i), events.m_events[i], 0.2f, nullptr);
        map.emplace(events.m_events[i], Transition{int(i), 0.2f, nullptr});
    }
    const auto inMap = [&](const CBlendTreeEvent& event) -> int
    {
        const auto found = map.find(event);
        return found == map.end() ? -1 : found->second.m_target;
    };
    const auto inTable = [&](const CBlendTreeEvent& event) -> int
    {
        const Transition* found = fsmState.FindTransition(event);
        return found ? found->m_target : -1;
    };
    bool same = true;
    for (const CBlendTreeEvent& event : events.m_queries)
        same = same && inTable(event) == inMap(event);
    if (!PeerPair::SameResult(state, same, "a query found another transition"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            for (const CBlendTreeEvent& event : events.m_queries)
                benchmark::DoNotOptimize(inTable(event));
        },
        [&]
        {
            for (const CBlendTreeEvent& event : events.m_queries)
                benchmark::DoNotOptimize(inMap(event));
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.m_queries.size()));
}
} // namespace

BENCHMARK_TEMPLATE(BM_StateTableVs, std::map<CBlendTreeEvent, Transition>)->Arg(8)->Arg(64);
BENCHMARK_TEMPLATE(BM_StateTableVs, std::unordered_map<CBlendTreeEvent, Transition, SEventHash>)->Arg(8)->Arg(64);
