#include "core/messaging/EventManager.h"

#include "core/messaging/EngineTime.h"
#include "core/system/Atomic.h"

#include <utility>

__attribute__((init_priority(130))) CEventManager GEventManager;

namespace
{
// Set when GEventManager is gone at exit: listeners destroyed later have
// nothing left to clear.
bool GEventManagerDestroyed = false;
} // namespace

bool IEventListener::ProcessEvent(String, void*, int, float) { return false; }

IEventListener::~IEventListener()
{
    if (!GEventManagerDestroyed)
        GEventManager.ClearListenerEvents(this);
}

CEventManager::CEventQueued::CEventQueued(String name, void* data, IEventListener* target, uint32_t tick)
    : m_name(std::move(name))
    , m_data(data)
    , m_time(GGetEngineTime())
    , m_tick(tick)
    , m_target(target)
{
}

CEventManager::~CEventManager()
{
    if (this == &GEventManager)
        GEventManagerDestroyed = true;
}

uint32_t CEventManager::GetTick() const { return QZSys::AtomicLoadRelaxed(&m_tick); }

// --- Registration ---

void CEventManager::RegisterListener(String name, IEventListener* listener) { m_listeners[name].Insert(listener); }

void CEventManager::UnregisterListener(String name, IEventListener* listener) { m_listeners[name].Erase(listener); }

void CEventManager::UnregisterListener(IEventListener* listener)
{
    for (auto it = m_listeners.begin(); !it.IsEnd(); ++it)
        it->second.Erase(listener);
}

// --- Sending ---

bool CEventManager::CallListeners(const String& name, void* data, int ticks, float seconds)
{
    bool handled = false;
    ++m_deliveries;
    // The set's iterator survives listeners that register or unregister
    // while they are called.
    for (CListenerSet::iterator it(m_listeners[name]); !it.IsEnd(); ++it)
        handled |= (*it)->ProcessEvent(name, data, ticks, seconds);
    --m_deliveries;
    return handled;
}

bool CEventManager::SyncEvent(String name, void* data) { return CallListeners(name, data, 0, 0.0f); }

void CEventManager::PostQueued(CEventQueued&& event)
{
    CMutex::CScopedLock lock(&m_mutex);
    m_queued.PushBack(std::move(event));
    QZSys::AtomicStoreRelaxed(&m_pending, 1);
}

void CEventManager::AsyncEvent(String name, void* data, IEventListener* target)
{
    PostQueued(CEventQueued(std::move(name), data, target, GetTick()));
}

void CEventManager::DelayEventByTime(float seconds, String name, void* data, IEventListener* target)
{
    CEventQueued event(std::move(name), data, target, GetTick());
    CMutex::CScopedLock lock(&m_mutex);
    const float due = seconds + GGetEngineTime();
    m_delayedByTime[due].PushBack(std::move(event));
    QZSys::AtomicStoreRelaxed(&m_pending, 1);
}

void CEventManager::DelayEventByTicks(unsigned ticks, String name, void* data, IEventListener* target)
{
    CEventQueued event(std::move(name), data, target, GetTick());
    CMutex::CScopedLock lock(&m_mutex);
    const uint32_t due = GetTick() + ticks;
    m_delayedByTicks[due].PushBack(std::move(event));
    QZSys::AtomicStoreRelaxed(&m_pending, 1);
}

// --- Cancelling ---

// Removes, keeping the order of the rest, the events from index from on that
// the predicate picks; the removed events go to removed.
template <class TPredicate>
static void TakeIf(CEventManager::CEventArray& events, uint32_t from, TPredicate picked,
                   CEventManager::CEventArray& removed)
{
    uint32_t kept = from;
    for (uint32_t i = from; i < events.Count(); ++i)
    {
        if (picked(events[i]))
        {
            removed.PushBack(std::move(events[i]));
            continue;
        }
        if (kept != i)
            events[kept] = std::move(events[i]);
        ++kept;
    }
    while (events.Count() > kept)
        events.PopBack();
}

void CEventManager::RemoveEventsWithData(void* data)
{
    if (!data)
        return;
    // Delayed events carrying it that the next tick collects are dropped then.
    m_removedData.Insert(data);
    // Events already queued, and those the running tick has still to deliver,
    // go now: an event queued after this call may carry a new object at the
    // same address, and is delivered. Names are released outside the lock.
    const auto carries = [data](const CEventQueued& event) { return event.m_data == data; };
    CEventArray removed;
    if (QZSys::AtomicLoadRelaxed(&m_pending) != 0)
    {
        CMutex::CScopedLock lock(&m_mutex);
        TakeIf(m_queued, 0, carries, removed);
    }
    if (m_inTick)
        TakeIf(m_dispatch, m_dispatchNext, carries, removed);
}

void CEventManager::TakeTargeted(CEventArray& events, IEventListener* listener, CEventArray& removed)
{
    for (uint32_t i = events.Count(); i-- > 0;)
    {
        if (events[i].m_target != listener)
            continue;
        removed.PushBack(std::move(events[i]));
        events.RemoveAtSwap(i);
    }
}

void CEventManager::ClearListenerEvents(IEventListener* listener)
{
    // The removed events keep their names until the lock is left: no string
    // is released under m_mutex.
    CEventArray removed;
    if (QZSys::AtomicLoadRelaxed(&m_pending) != 0)
    {
        CMutex::CScopedLock lock(&m_mutex);
        TakeTargeted(m_queued, listener, removed);
        for (auto it = m_delayedByTime.begin(); !it.IsEnd(); ++it)
            TakeTargeted(it->second, listener, removed);
        for (auto it = m_delayedByTicks.begin(); !it.IsEnd(); ++it)
            TakeTargeted(it->second, listener, removed);
    }

    // Events the running tick has still to deliver to it go too (in order).
    if (m_inTick)
    {
        for (uint32_t i = m_dispatch.Count(); i-- > m_dispatchNext;)
        {
            if (m_dispatch[i].m_target == listener)
                m_dispatch.RemoveAt(i);
        }
    }
}

void CEventManager::Clear()
{
    CEventArray queued;
    TMap<float, CEventArray, Allocator> delayedByTime;
    TMap<uint32_t, CEventArray, Allocator> delayedByTicks;
    {
        CMutex::CScopedLock lock(&m_mutex);
        queued = std::move(m_queued);
        delayedByTime = std::move(m_delayedByTime);
        delayedByTicks = std::move(m_delayedByTicks);
        QZSys::AtomicStoreRelaxed(&m_pending, 0);
    }

    // Emptying each set first keeps a walk over one of them valid when a
    // listener clears the bus while it is called.
    for (auto it = m_listeners.begin(); !it.IsEnd(); ++it)
        it->second.Clear();
    if (m_deliveries == 0)
        m_listeners.Clear();
}

// --- Delivery ---

void CEventManager::UpdatePending()
{
    const bool pending = !m_queued.Empty() || !m_delayedByTime.Empty() || !m_delayedByTicks.Empty();
    QZSys::AtomicStoreRelaxed(&m_pending, pending ? 1 : 0);
}

// Moves the events of every entry due at limit or before, in ascending key
// order, to the end of dispatch, and removes those entries.
template <class TKey, class TEvents>
static void MoveDueEntries(TMap<TKey, TEvents, CEventManager::Allocator>& delayed, TKey limit, TEvents& dispatch)
{
    while (!delayed.Empty())
    {
        TEvents* due = nullptr;
        TKey key{};
        {
            auto first = delayed.begin();
            if (first->first > limit)
                return;
            key = first->first;
            due = &first->second;
        }
        for (auto& event : *due)
            dispatch.PushBack(std::move(event));
        delayed.Erase(key);
    }
}

uint32_t CEventManager::CollectDue(float now)
{
    for (CEventQueued& event : m_queued)
        m_dispatch.PushBack(std::move(event));
    m_queued.Clear();
    const uint32_t immediate = m_dispatch.Count();
    MoveDueEntries(m_delayedByTime, now, m_dispatch);
    MoveDueEntries(m_delayedByTicks, GetTick(), m_dispatch);
    UpdatePending();
    return immediate;
}

void CEventManager::DropRemovedData(uint32_t from)
{
    if (m_removedData.Empty())
        return;
    CEventArray dropped;
    TakeIf(
        m_dispatch, from, [this](const CEventQueued& event) { return m_removedData.Contains(event.m_data); }, dropped);
}

void CEventManager::Deliver(const CEventQueued& event, float now)
{
    const int ticks = static_cast<int>(GetTick() - event.m_tick);
    const float seconds = now - event.m_time;
    if (event.m_target)
    {
        ++m_deliveries;
        event.m_target->ProcessEvent(event.m_name, event.m_data, ticks, seconds);
        --m_deliveries;
    }
    else
    {
        CallListeners(event.m_name, event.m_data, ticks, seconds);
    }
}

void CEventManager::Tick()
{
    m_inTick = true;
    const float now = GGetEngineTime();
    if (QZSys::AtomicLoadRelaxed(&m_pending) != 0)
    {
        uint32_t delayed = 0;
        {
            CMutex::CScopedLock lock(&m_mutex);
            delayed = CollectDue(now);
        }
        // Delivery runs without the lock, so listeners may queue new events
        // (they wait for the next tick).
        DropRemovedData(delayed);
        for (m_dispatchNext = 0; m_dispatchNext < m_dispatch.Count();)
        {
            const uint32_t index = m_dispatchNext++;
            Deliver(m_dispatch[index], now);
        }
        m_dispatch.Clear();
        m_dispatchNext = 0;
    }
    m_removedData.Clear();
    QZSys::AtomicStoreRelaxed(&m_tick, GetTick() + 1);
    m_inTick = false;
}
