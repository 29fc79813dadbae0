// THeap (subject) against std::priority_queue with the same comparison
// (peer), interleaved, on records like the timed events': a due time and a
// pointer. Both sides first give out the same due times in the same order.
#include "core/base/Heap.h"

#include "bench/support/PeerPair.h"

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

// Fills a fresh heap with every event, then takes them all out; returns
// the due times in the order taken, when asked.
template <class THeapType>
float PushAllPopAllOnce(const std::vector<STimed>& events, std::vector<float>* order = nullptr)
{
    THeapType heap;
    for (const STimed& event : events)
        heap.Push(event);
    float last = 0.0f;
    while (!heap.Empty())
    {
        last = heap.Pop().due;
        if (order)
            order->push_back(last);
    }
    return last;
}

void PushAllPopAll(benchmark::State& state)
{
    const std::vector<STimed> events = RandomEvents(static_cast<int>(state.range(0)));
    std::vector<float> subjectOrder;
    std::vector<float> peerOrder;
    PushAllPopAllOnce<SEngineHeap>(events, &subjectOrder);
    PushAllPopAllOnce<SStdHeap>(events, &peerOrder);
    if (!PeerPair::SameResult(state, subjectOrder == peerOrder, "the order taken out"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(PushAllPopAllOnce<SEngineHeap>(events)); },
        [&] { benchmark::DoNotOptimize(PushAllPopAllOnce<SStdHeap>(events)); });
    state.SetItemsProcessed(state.iterations() * events.size());
}
BENCHMARK(PushAllPopAll)->Arg(64)->Arg(4096);

// A standing set of pending events: each step runs the earliest and pushes
// a new one a little later, as a controller's update does.
template <class THeapType>
class CScheduler
{
public:
    explicit CScheduler(const std::vector<STimed>& events)
        : m_events(events)
    {
        for (const STimed& event : events)
            m_heap.Push(event);
    }
    float Step()
    {
        STimed due = m_heap.Pop();
        const float ran = due.due;
        due.due += m_events[m_next].due;
        m_heap.Push(due);
        m_next = m_next + 1 == m_events.size() ? 0 : m_next + 1;
        return ran;
    }

private:
    const std::vector<STimed>& m_events;
    THeapType m_heap;
    size_t m_next = 0;
};

constexpr int kStepsPerBlock = 1000;

void RunDueAndReschedule(benchmark::State& state)
{
    const std::vector<STimed> events = RandomEvents(static_cast<int>(state.range(0)));
    {
        CScheduler<SEngineHeap> subject(events);
        CScheduler<SStdHeap> peer(events);
        bool same = true;
        for (int i = 0; i < 4 * kStepsPerBlock; ++i)
            same = same && subject.Step() == peer.Step();
        if (!PeerPair::SameResult(state, same, "the events run"))
            return;
    }
    CScheduler<SEngineHeap> subject(events);
    CScheduler<SStdHeap> peer(events);
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(subject.Step()); }, [&] { benchmark::DoNotOptimize(peer.Step()); },
        kStepsPerBlock);
    state.SetItemsProcessed(state.iterations() * kStepsPerBlock);
}
BENCHMARK(RunDueAndReschedule)->Arg(64)->Arg(4096);
} // namespace
