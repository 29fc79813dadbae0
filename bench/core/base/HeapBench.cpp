// THeap beside std::priority_queue with the same comparison, on records like
// the timed events': a due time and a pointer.
#include "core/base/Heap.h"

#include <benchmark/benchmark.h>

#include <queue>
#include <random>
#include <vector>

namespace
{
struct STimed
{
    float due;
    void* event;
};
// Earliest first for THeap; std::priority_queue puts last what its
// comparison puts first, so it gets the reverse.
struct SEarlier
{
    bool operator()(const STimed& a, const STimed& b) const { return a.due < b.due; }
};
struct SLater
{
    bool operator()(const STimed& a, const STimed& b) const { return a.due > b.due; }
};

struct SEngineHeap
{
    THeap<STimed, SEarlier> heap;
    void Push(const STimed& value) { heap.PushHeap(value); }
    STimed Pop() { return heap.PopHeap(); }
    bool Empty() const { return heap.Empty(); }
};
struct SStdHeap
{
    std::priority_queue<STimed, std::vector<STimed>, SLater> heap;
    void Push(const STimed& value) { heap.push(value); }
    STimed Pop()
    {
        const STimed top = heap.top();
        heap.pop();
        return top;
    }
    bool Empty() const { return heap.empty(); }
};

std::vector<STimed> RandomEvents(int count)
{
    std::mt19937 random(75);
    std::uniform_real_distribution<float> due(0.0f, 10.0f);
    std::vector<STimed> events(static_cast<size_t>(count));
    for (STimed& event : events)
        event = STimed{due(random), &event};
    return events;
}

// Fills a fresh heap with every event, then takes them all out.
template <class THeapType>
void PushAllPopAll(benchmark::State& state)
{
    const std::vector<STimed> events = RandomEvents(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        THeapType heap;
        for (const STimed& event : events)
            heap.Push(event);
        float last = 0.0f;
        while (!heap.Empty())
            last = heap.Pop().due;
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * events.size());
}
BENCHMARK_TEMPLATE(PushAllPopAll, SEngineHeap)->Arg(64)->Arg(4096);
BENCHMARK_TEMPLATE(PushAllPopAll, SStdHeap)->Arg(64)->Arg(4096);

// A standing set of pending events: each step runs the earliest and pushes
// a new one a little later, as a controller's update does.
template <class THeapType>
void RunDueAndReschedule(benchmark::State& state)
{
    const std::vector<STimed> events = RandomEvents(static_cast<int>(state.range(0)));
    THeapType heap;
    for (const STimed& event : events)
        heap.Push(event);
    size_t next = 0;
    for (auto _ : state)
    {
        STimed due = heap.Pop();
        due.due += events[next].due;
        heap.Push(due);
        next = next + 1 == events.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(RunDueAndReschedule, SEngineHeap)->Arg(64)->Arg(4096);
BENCHMARK_TEMPLATE(RunDueAndReschedule, SStdHeap)->Arg(64)->Arg(4096);
} // namespace
