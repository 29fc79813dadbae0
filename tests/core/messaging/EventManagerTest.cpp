// The event bus: immediate, queued and delayed delivery, its order within a
// tick, targeted events, cancelling, and listeners that change the bus while
// they are called.
#include "core/messaging/EventManager.h"

#include "tests/core/messaging/TestEngineTime.h"

#include "tests/core/messaging/EventTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class EventBus : public ::testing::Test
{
protected:
    void SetUp() override { SetTestEngineTime(0.0f); }

    void TickAt(float engineTime)
    {
        SetTestEngineTime(engineTime);
        m_bus.Tick();
    }

    // "listener:event" of each delivery, in order; the journal starts over.
    std::vector<std::string> Delivered()
    {
        std::vector<std::string> delivered;
        for (const SDelivery& delivery : m_journal)
            delivered.push_back(delivery.m_listener + ":" + delivery.m_event);
        m_journal.clear();
        return delivered;
    }

    // Listeners named "0", "1", ... at ascending addresses.
    std::vector<CJournalListener> MakeListeners(int count)
    {
        std::vector<CJournalListener> listeners;
        listeners.reserve(count);
        for (int i = 0; i < count; ++i)
            listeners.emplace_back(m_journal, std::to_string(i));
        return listeners;
    }

    std::vector<SDelivery> m_journal;
    CEventManager m_bus;
};

using Deliveries = std::vector<std::string>;

TEST_F(EventBus, SyncEventCallsEveryListenerAtOnce)
{
    CJournalListener a(m_journal, "a"), b(m_journal, "b");
    m_bus.RegisterListener("refresh", &a);
    m_bus.RegisterListener("refresh", &b);
    int payload = 0;

    EXPECT_FALSE(m_bus.SyncEvent("refresh", &payload));
    ASSERT_EQ(m_journal.size(), 2u);
    for (const SDelivery& delivery : m_journal)
    {
        EXPECT_EQ(delivery.m_data, &payload);
        EXPECT_EQ(delivery.m_ticks, 0);
        EXPECT_EQ(delivery.m_seconds, 0.0f);
    }
    m_journal.clear();

    b.m_result = true; // one true is enough, and every listener is still called
    EXPECT_TRUE(m_bus.SyncEvent("refresh", &payload));
    EXPECT_EQ(m_journal.size(), 2u);
    EXPECT_FALSE(m_bus.SyncEvent("nobody", nullptr));
}

TEST_F(EventBus, ListenersAreCalledInAddressOrderAndOnlyOnce)
{
    std::vector<CJournalListener> listeners = MakeListeners(3);
    for (int i = 2; i >= 0; --i)
    {
        m_bus.RegisterListener("e", &listeners[i]);
        m_bus.RegisterListener("e", &listeners[i]);
    }
    m_bus.SyncEvent("e", nullptr);
    EXPECT_EQ(Delivered(), (Deliveries{"0:e", "1:e", "2:e"}));
}

TEST_F(EventBus, AsyncEventWaitsForTheNextTick)
{
    CJournalListener a(m_journal, "a");
    m_bus.RegisterListener("save", &a);
    SetTestEngineTime(2.0f);
    m_bus.AsyncEvent("save", nullptr);
    EXPECT_TRUE(m_journal.empty());

    TickAt(2.5f);
    ASSERT_EQ(m_journal.size(), 1u);
    EXPECT_EQ(m_journal[0].m_ticks, 0);
    EXPECT_FLOAT_EQ(m_journal[0].m_seconds, 0.5f);
    TickAt(3.0f);
    EXPECT_EQ(m_journal.size(), 1u);
}

TEST_F(EventBus, TargetedEventReachesOnlyItsTarget)
{
    CJournalListener registered(m_journal, "registered"), target(m_journal, "target");
    m_bus.RegisterListener("refresh", &registered);
    m_bus.AsyncEvent("refresh", nullptr, &target);
    m_bus.DelayEventByTicks(0, "refresh", nullptr, &target);
    m_bus.DelayEventByTime(0.0f, "refresh", nullptr, &target);
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"target:refresh", "target:refresh", "target:refresh"}));
}

TEST_F(EventBus, DeliveryOrderIsQueuedThenByDueTimeThenByDueTick)
{
    CJournalListener a(m_journal, "a");
    for (const char* name : {"q1", "q2", "late", "early", "tie1", "tie2", "tick-b", "tick-a", "tick-c"})
        m_bus.RegisterListener(name, &a);

    TickAt(10.0f);
    m_bus.DelayEventByTicks(1, "tick-b", nullptr); // due one tick later than tick-a
    m_bus.DelayEventByTime(0.5f, "late", nullptr);
    m_bus.DelayEventByTime(0.25f, "tie1", nullptr);
    m_bus.DelayEventByTicks(0, "tick-a", nullptr);
    m_bus.AsyncEvent("q1", nullptr);
    m_bus.DelayEventByTime(0.125f, "early", nullptr);
    m_bus.DelayEventByTime(0.25f, "tie2", nullptr);
    m_bus.DelayEventByTicks(0, "tick-c", nullptr);
    m_bus.AsyncEvent("q2", nullptr);

    TickAt(9.0f); // the time-delayed events are not due yet
    EXPECT_EQ(Delivered(), (Deliveries{"a:q1", "a:q2", "a:tick-a", "a:tick-c"}));
    m_bus.AsyncEvent("q1", nullptr);
    TickAt(11.0f);
    EXPECT_EQ(Delivered(), (Deliveries{"a:q1", "a:early", "a:tie1", "a:tie2", "a:late", "a:tick-b"}));
}

TEST_F(EventBus, TickDelayOfNArrivesAtTheNPlusFirstTick)
{
    for (unsigned n : {0u, 1u, 3u})
    {
        SCOPED_TRACE(n);
        CJournalListener a(m_journal, "a");
        m_bus.DelayEventByTicks(n, "later", nullptr, &a);
        for (unsigned tick = 1; tick <= n; ++tick)
            m_bus.Tick();
        EXPECT_TRUE(m_journal.empty());
        m_bus.Tick();
        ASSERT_EQ(m_journal.size(), 1u);
        EXPECT_EQ(m_journal[0].m_ticks, static_cast<int>(n));
        m_journal.clear();
    }
}

TEST_F(EventBus, TimeDelayArrivesAtTheFirstTickReachingItsDueTime)
{
    CJournalListener a(m_journal, "a");
    SetTestEngineTime(10.0f);
    m_bus.DelayEventByTime(0.5f, "later", nullptr, &a);
    TickAt(10.25f);
    TickAt(10.4999f);
    EXPECT_TRUE(m_journal.empty());
    TickAt(10.75f);
    ASSERT_EQ(m_journal.size(), 1u);
    EXPECT_FLOAT_EQ(m_journal[0].m_seconds, 0.75f);
    EXPECT_EQ(m_journal[0].m_ticks, 2);
}

TEST_F(EventBus, EventsQueuedDuringDeliveryWaitForTheNextTick)
{
    CJournalListener a(m_journal, "a");
    a.m_onEvent = [this, &a](const String& event)
    {
        if (event == String("first"))
        {
            m_bus.AsyncEvent("second", nullptr, &a);
            m_bus.DelayEventByTicks(0, "delay0", nullptr, &a);
            m_bus.DelayEventByTicks(1, "delay1", nullptr, &a);
            m_bus.DelayEventByTicks(2, "delay2", nullptr, &a);
        }
    };
    m_bus.AsyncEvent("first", nullptr, &a);
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"a:first"}));
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"a:second", "a:delay0", "a:delay1"}));
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"a:delay2"}));
}

TEST_F(EventBus, RemovedDataDropsOnlyWhatTheNextTickCollects)
{
    CJournalListener a(m_journal, "a");
    m_bus.RegisterListener("e", &a);
    int p = 0, q = 0;
    m_bus.AsyncEvent("e", &p);
    m_bus.AsyncEvent("e", &q);
    m_bus.DelayEventByTicks(0, "e", &p);
    m_bus.DelayEventByTicks(3, "e", &p); // falls due after the marks are gone
    m_bus.RemoveEventsWithData(&p);
    m_bus.RemoveEventsWithData(nullptr);
    m_bus.Tick();
    ASSERT_EQ(m_journal.size(), 1u);
    EXPECT_EQ(m_journal[0].m_data, &q);
    m_journal.clear();

    for (int i = 0; i < 3; ++i)
        m_bus.Tick();
    ASSERT_EQ(m_journal.size(), 1u);
    EXPECT_EQ(m_journal[0].m_data, &p);
}

// An object that goes and a new one made at its address before the next tick:
// the new one's event, queued after the mark, is delivered; the old one's is not.
TEST_F(EventBus, RemovedDataSparesEventsQueuedAfterTheMark)
{
    CJournalListener a(m_journal, "a");
    m_bus.RegisterListener("old", &a);
    m_bus.RegisterListener("new", &a);
    int p = 0, q = 0;
    m_bus.AsyncEvent("old", &p);
    m_bus.AsyncEvent("old", &q);
    m_bus.RemoveEventsWithData(&p);
    m_bus.AsyncEvent("new", &p);
    m_bus.Tick();
    ASSERT_EQ(m_journal.size(), 2u);
    EXPECT_EQ(m_journal[0].m_data, &q);
    EXPECT_EQ(m_journal[1].m_event, "new");
    EXPECT_EQ(m_journal[1].m_data, &p);
}

// A listener that marks data while the tick delivers: the tick's later events
// carrying it are not delivered (their object is gone), the others keep their order.
TEST_F(EventBus, RemovedDataDuringDeliveryDropsTheTicksLaterEvents)
{
    CJournalListener a(m_journal, "a");
    m_bus.RegisterListener("e", &a);
    m_bus.RegisterListener("go", &a);
    int p = 0, q = 0;
    a.m_onEvent = [&](const String& event)
    {
        if (event == "go")
            m_bus.RemoveEventsWithData(&p);
    };
    m_bus.AsyncEvent("e", &p);
    m_bus.AsyncEvent("go", nullptr);
    m_bus.AsyncEvent("e", &p);
    m_bus.AsyncEvent("e", &q);
    m_bus.DelayEventByTicks(0, "e", &p);
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"a:e", "a:go", "a:e"}));
}

TEST_F(EventBus, ClearListenerEventsDropsOnlyItsTargetedEvents)
{
    CJournalListener a(m_journal, "a"), b(m_journal, "b");
    m_bus.RegisterListener("e", &a);
    m_bus.AsyncEvent("targeted", nullptr, &a);
    m_bus.AsyncEvent("other", nullptr, &b);
    m_bus.AsyncEvent("e", nullptr);
    m_bus.DelayEventByTime(0.0f, "targeted", nullptr, &a);
    m_bus.DelayEventByTicks(0, "targeted", nullptr, &a);
    m_bus.DelayEventByTicks(0, "other", nullptr, &b);
    m_bus.ClearListenerEvents(&a);
    m_bus.Tick();
    // The last queued event took the place of the removed one.
    EXPECT_EQ(Delivered(), (Deliveries{"a:e", "b:other", "b:other"}));
}

// A listener destroyed while events addressed to it are pending: they are gone
// (with sanitizers a late delivery would be caught as a use after free); the
// others still get theirs.
TEST_F(EventBus, DestroyedListenerGetsNothingByAddress)
{
    GEventManager.Clear();
    CJournalListener stays(m_journal, "stays");
    auto leaves = std::make_unique<CJournalListener>(m_journal, "leaves");
    GEventManager.RegisterListener("e", &stays);
    GEventManager.RegisterListener("e", leaves.get());
    GEventManager.AsyncEvent("targeted", nullptr, leaves.get());
    GEventManager.DelayEventByTicks(1, "targeted", nullptr, leaves.get());
    GEventManager.AsyncEvent("e", nullptr);

    GEventManager.UnregisterListener(leaves.get());
    leaves.reset();
    GEventManager.Tick();
    GEventManager.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"stays:e"}));
    GEventManager.Clear();
}

// A listener removed by another one during a tick receives none of the events
// the tick has still to deliver to it, by address or by name.
TEST_F(EventBus, ListenerRemovedDuringTheTickGetsNothingMoreInIt)
{
    GEventManager.Clear();
    CJournalListener remover(m_journal, "remover");
    auto removed = std::make_unique<CJournalListener>(m_journal, "removed");
    remover.m_onEvent = [&removed](const String&)
    {
        GEventManager.UnregisterListener(removed.get());
        removed.reset(); // clears its pending events
    };
    GEventManager.RegisterListener("by-name", removed.get());
    GEventManager.AsyncEvent("before", nullptr, removed.get());
    GEventManager.AsyncEvent("go", nullptr, &remover);
    GEventManager.AsyncEvent("after", nullptr, removed.get());
    GEventManager.AsyncEvent("by-name", nullptr);
    GEventManager.DelayEventByTicks(0, "after", nullptr, removed.get());
    GEventManager.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"removed:before", "remover:go"}));
    GEventManager.Clear();

    // The same through ClearListenerEvents alone, on a bus of its own.
    CJournalListener target(m_journal, "target");
    CJournalListener clearer(m_journal, "clearer");
    clearer.m_onEvent = [this, &target](const String&) { m_bus.ClearListenerEvents(&target); };
    m_bus.AsyncEvent("x", nullptr, &target);
    m_bus.AsyncEvent("go", nullptr, &clearer);
    m_bus.AsyncEvent("y", nullptr, &target);
    m_bus.AsyncEvent("z", nullptr, &clearer);
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"target:x", "clearer:go", "clearer:z"}));
}

TEST_F(EventBus, ListenersMayRegisterAndUnregisterWhileCalled)
{
    std::vector<CJournalListener> listeners = MakeListeners(4);
    // 1 unregisters 2 (not called any more) and registers 0 and 3 (new in
    // this round: not called before the next one).
    listeners[1].m_onEvent = [this, &listeners](const String&)
    {
        m_bus.UnregisterListener("e", &listeners[2]);
        m_bus.RegisterListener("e", &listeners[0]);
        m_bus.RegisterListener("e", &listeners[3]);
    };
    m_bus.RegisterListener("e", &listeners[1]);
    m_bus.RegisterListener("e", &listeners[2]);
    m_bus.SyncEvent("e", nullptr);
    EXPECT_EQ(Delivered(), (Deliveries{"1:e"}));

    listeners[1].m_onEvent = nullptr;
    m_bus.AsyncEvent("e", nullptr);
    m_bus.Tick();
    EXPECT_EQ(Delivered(), (Deliveries{"0:e", "1:e", "3:e"}));

    // A listener that clears the whole bus ends the round safely.
    listeners[0].m_onEvent = [this](const String&) { m_bus.Clear(); };
    m_bus.SyncEvent("e", nullptr);
    EXPECT_EQ(Delivered(), (Deliveries{"0:e"}));
    EXPECT_FALSE(m_bus.SyncEvent("e", nullptr));
}

TEST_F(EventBus, ClearDropsEverythingButKeepsTheTickCounter)
{
    CJournalListener a(m_journal, "a");
    m_bus.RegisterListener("e", &a);
    m_bus.Tick();
    m_bus.Tick();
    m_bus.AsyncEvent("e", nullptr);
    m_bus.DelayEventByTicks(1, "e", nullptr, &a);
    m_bus.DelayEventByTime(0.0f, "e", nullptr);
    m_bus.Clear();
    EXPECT_EQ(m_bus.GetTick(), 2u);
    m_bus.Tick();
    m_bus.Tick();
    EXPECT_FALSE(m_bus.SyncEvent("e", nullptr));
    EXPECT_TRUE(m_journal.empty());
    EXPECT_EQ(m_bus.GetTick(), 4u);
}

} // namespace
