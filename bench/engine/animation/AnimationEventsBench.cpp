// Animation events handlers advanced over sorted containers (handler updates
// per second): 200 handlers of a looping 2 s line, each over one of 10
// shared containers of 64 IK events (without a leaf, so the delivery does
// nothing with them), each at its own phase and speed; a frame advances
// every handler and delivers. The peer: the same handlers kept as plain
// records that scan every event of their container at each update for the
// ones passed since the last (a wrap takes the end and the start) and keep
// them in a list emptied each frame. Interleaved, a frame per call; after
// a first frame, both sides first schedule the same events every frame for
// two seconds.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "engine/animation/AnimationEvents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kHandlers = 200;
constexpr int kContainers = 10;
constexpr int kEvents = 64;
constexpr float kLength = 2.0f;
constexpr float kFrame = 1.0f / 60.0f;

using AnimationEvent = CAnimationEventsContainer::AnimationEvent;

struct SBenchScene
{
    SBenchScene()
    {
        BenchOpenScriptHost();
        // The events' tables are read through the root table.
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        for (int c = 0; c < kContainers; ++c)
        {
            // Times spread over the line, different per container.
            std::string events = "[";
            for (int e = 0; e < kEvents; ++e)
                events += "{ type = \"IK_Control\", time = " + std::to_string(float((e * 37 + c * 11) % 997) / 997.0f) +
                          " },";
            events += "]";
            GSquirrel.RunCode(("::benchEvents <- " + events + ";").c_str());
            auto container = std::make_unique<CAnimationEventsContainer>(true);
            container->Initialize(GSquirrel.m_rootTable.GetSubElement("benchEvents"));
            container->SetAnimLen(kLength);
            containers.push_back(std::move(container));
        }
        GSquirrel.RunCode("delete ::benchEvents;");
        for (int h = 0; h < kHandlers; ++h)
        {
            auto handler = std::make_unique<CAnimationEventsHandler>(h, 0, nullptr, kLength);
            handler->AssignCustomContainer(containers[size_t(h % kContainers)].get());
            times.push_back(kLength * float(h) / float(kHandlers));
            speeds.push_back(0.75f + 0.5f * float(h % 7) / 7.0f);
            handler->OnProgressSet(times.back());
            handlers.push_back(std::move(handler));
        }
    }
    ~SBenchScene()
    {
        handlers.clear();
        containers.clear();
    }

    // The next time of handler h on its looping line.
    float Advance(size_t h)
    {
        float t = times[h] + kFrame * speeds[h];
        if (t > kLength)
            t -= kLength;
        times[h] = t;
        return t;
    }

    std::vector<std::unique_ptr<CAnimationEventsContainer>> containers;
    std::vector<std::unique_ptr<CAnimationEventsHandler>> handlers;
    std::vector<float> times;
    std::vector<float> speeds;
};

// The peer: every event of the container looked at on every update.
struct SPlainHandler
{
    const CAnimationEventsContainer* container;
    float time;
    float speed;
    float last;
};

class CPlainHandlers
{
public:
    explicit CPlainHandlers(const SBenchScene& scene)
    {
        for (size_t h = 0; h < scene.handlers.size(); ++h)
            m_handlers.push_back({scene.handlers[h]->GetContainer(), scene.times[h], scene.speeds[h], scene.times[h]});
    }
    // One frame; the events scheduled, kept until the next frame.
    const std::vector<const AnimationEvent*>& Frame()
    {
        m_scheduled.clear();
        for (SPlainHandler& handler : m_handlers)
        {
            float t = handler.time + kFrame * handler.speed;
            if (t > kLength)
                t -= kLength;
            handler.time = t;
            const bool wrapped = t < handler.last;
            for (const AnimationEvent& event : handler.container->GetEvents())
            {
                const bool passed = wrapped ? (event.m_time > handler.last || event.m_time <= t)
                                            : (event.m_time > handler.last && event.m_time <= t);
                if (passed)
                    m_scheduled.push_back(&event);
            }
            handler.last = t;
        }
        benchmark::DoNotOptimize(m_scheduled.data());
        return m_scheduled;
    }

private:
    std::vector<SPlainHandler> m_handlers;
    std::vector<const AnimationEvent*> m_scheduled;
};

// One frame of the handlers; the events scheduled, when asked.
size_t HandlersFrame(SBenchScene& scene, std::vector<const AnimationEvent*>* events = nullptr)
{
    for (size_t h = 0; h < scene.handlers.size(); ++h)
        scene.handlers[h]->UpdateProgress(scene.Advance(h));
    const auto& scheduled = CAnimationEventsHandler::GetScheduledEvents();
    const size_t fired = scheduled.Count();
    if (events)
        for (uint32_t i = 0; i < scheduled.Count(); ++i)
            events->push_back(scheduled[i].m_event);
    CAnimationEventsHandler::ProcessEvents();
    return fired;
}

void BM_HandlersOverSortedContainers(benchmark::State& state)
{
    SBenchScene scene;
    CPlainHandlers plain(scene);
    // The first update also fires an event lying exactly at a handler's
    // starting time, which the scan leaves out: both sides take that frame
    // before the check.
    HandlersFrame(scene);
    plain.Frame();
    bool same = true;
    for (int frame = 0; frame < 120; ++frame)
    {
        std::vector<const AnimationEvent*> fired;
        HandlersFrame(scene, &fired);
        std::vector<const AnimationEvent*> scanned = plain.Frame();
        std::sort(fired.begin(), fired.end());
        std::sort(scanned.begin(), scanned.end());
        same = same && fired == scanned;
    }
    if (!PeerPair::SameResult(state, same, "the events scheduled in a frame"))
        return;
    int64_t fired = 0;
    PeerPair::Run(
        state, [&] { fired += int64_t(HandlersFrame(scene)); },
        [&] { benchmark::DoNotOptimize(plain.Frame().size()); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kHandlers);
    state.counters["fired_per_frame"] = double(fired) / double(std::max<int64_t>(1, int64_t(state.iterations())));
}
BENCHMARK(BM_HandlersOverSortedContainers)->Unit(benchmark::kMicrosecond);
} // namespace
