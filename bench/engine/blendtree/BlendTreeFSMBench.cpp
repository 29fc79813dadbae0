// Transition lookup of one blend-tree state with 8 or 64 transitions, half
// on name events (PLAY and CUSTOM) and half on id events (ANIM_FINISHED and
// TURN), as a definition reader makes them: the state's sorted table
// searched by halving, against std::map and std::unordered_map holding the
// same events and transitions (the hash mixes type, id and the interned
// name's container). Each run looks up every event of the state in a
// shuffled order plus as many absent ones; reports lookups per second.

#include "engine/blendtree/BlendTreeFSM.h"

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
        m_queries = m_events;
        m_queries.insert(m_queries.end(), m_absent.begin(), m_absent.end());
        std::shuffle(m_queries.begin(), m_queries.end(), random);
    }
    std::vector<CBlendTreeEvent> m_events;
    std::vector<CBlendTreeEvent> m_absent;
    std::vector<CBlendTreeEvent> m_queries;
};

void BM_StateTable(benchmark::State& state)
{
    const SEvents events(int(state.range(0)));
    CBlendTreeFSMState fsmState(0, String("S"), nullptr, nullptr);
    for (size_t i = 0; i < events.m_events.size(); ++i)
        fsmState.AddTransition(int(i), events.m_events[i], 0.2f, nullptr);
    for (auto _ : state)
        for (const CBlendTreeEvent& event : events.m_queries)
            benchmark::DoNotOptimize(fsmState.FindTransition(event));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.m_queries.size()));
}

template <class TMap>
void BM_StdMap(benchmark::State& state)
{
    const SEvents events(int(state.range(0)));
    TMap map;
    for (size_t i = 0; i < events.m_events.size(); ++i)
        map.emplace(events.m_events[i], Transition{int(i), 0.2f, nullptr});
    for (auto _ : state)
        for (const CBlendTreeEvent& event : events.m_queries)
        {
            const auto found = map.find(event);
            benchmark::DoNotOptimize(found == map.end() ? nullptr : &found->second);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.m_queries.size()));
}
} // namespace

BENCHMARK(BM_StateTable)->Arg(8)->Arg(64);
BENCHMARK_TEMPLATE(BM_StdMap, std::map<CBlendTreeEvent, Transition>)->Arg(8)->Arg(64);
BENCHMARK_TEMPLATE(BM_StdMap, std::unordered_map<CBlendTreeEvent, Transition, SEventHash>)->Arg(8)->Arg(64);
