// Threads post queued and delayed events while the main thread ticks the bus
// and destroys listeners that have events pending.
#include "core/messaging/EventManager.h"

#include "tests/core/messaging/TestEngineTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Counts what it receives from each posting thread. (Order is not checked:
// clearing a listener's events moves other events within their array.)
class CCountingListener : public IEventListener
{
public:
    static constexpr int ThreadCount = 4;

    bool ProcessEvent(String, void* data, int, float) override
    {
        ++m_received[reinterpret_cast<uintptr_t>(data) >> 24];
        return true;
    }

    int m_received[ThreadCount] = {};
};

TEST(EventBusThreads, EventsPostedFromManyThreadsArriveExactlyOnce)
{
    constexpr int PerThread = 3000;
    GEventManager.Clear();
    SetTestEngineTime(0.0f);
    CCountingListener listener;
    GEventManager.RegisterListener("queued", &listener);
    GEventManager.RegisterListener("by-ticks", &listener);

    const String queued = "queued";
    const String byTicks = "by-ticks";
    const String byTime = "by-time";
    std::atomic<int> running{CCountingListener::ThreadCount};
    std::vector<std::thread> threads;
    for (int t = 0; t < CCountingListener::ThreadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < PerThread; ++i)
                {
                    void* data = reinterpret_cast<void*>((static_cast<uintptr_t>(t) << 24) | static_cast<uintptr_t>(i));
                    switch (i % 3)
                    {
                        case 0: GEventManager.AsyncEvent(queued, data); break;
                        case 1: GEventManager.DelayEventByTicks(static_cast<unsigned>(i % 5), byTicks, data); break;
                        default:
                            GEventManager.DelayEventByTime(0.01f * static_cast<float>(i % 4), byTime, data, &listener);
                    }
                }
                running.fetch_sub(1);
            });
    }

    // Meanwhile the main thread ticks, and listeners with events pending come
    // and go.
    const String doomed = "doomed";
    float now = 0.0f;
    int extraTicks = 0;
    while (running.load() > 0 || extraTicks++ < 10)
    {
        {
            auto shortLived = std::make_unique<IEventListener>();
            GEventManager.AsyncEvent(doomed, nullptr, shortLived.get());
            GEventManager.DelayEventByTicks(2, doomed, nullptr, shortLived.get());
            GEventManager.DelayEventByTime(0.5f, doomed, nullptr, shortLived.get());
        }
        now += 0.01f;
        SetTestEngineTime(now);
        GEventManager.Tick();
    }
    for (std::thread& thread : threads)
        thread.join();
    SetTestEngineTime(now + 1.0f);
    for (int i = 0; i < 6; ++i)
        GEventManager.Tick();

    for (int t = 0; t < CCountingListener::ThreadCount; ++t)
        EXPECT_EQ(listener.m_received[t], PerThread) << "thread " << t;
    GEventManager.UnregisterListener(&listener);
    GEventManager.Clear();
}

} // namespace
