#pragma once
// CEventManager: the event bus, one global instance GEventManager. Parts of
// the system that do not know each other exchange named events (a String
// name and an untyped data pointer that the bus passes through and never
// owns). An event is delivered at once to every listener of its name
// (SyncEvent), or queued for the next Tick (AsyncEvent), or delayed by
// seconds of engine time or by a number of ticks; a queued or delayed event
// may instead go to one target listener, registered for the name or not.
//
// Within one tick, delivery order is: the queued events in the order queued,
// then the due time-delayed events by due time, then the due tick-delayed
// events by due tick (ties in the order queued). Listeners of a name are
// called in ascending order of their addresses; a listener may register,
// unregister or queue events while it is called (new events wait for the
// next tick).
//
// Threads: AsyncEvent, both DelayEvent calls and Clear may be called from any
// thread. Tick, registration, SyncEvent, RemoveEventsWithData and
// ClearListenerEvents belong to the main thread. m_mutex guards the pending
// events (m_queued, m_delayedByTime, m_delayedByTicks); no string is copied
// or released under it, so it never nests GRefCountedObjectMutex and a
// listener may be destroyed under that mutex.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/messaging/EventListener.h"
#include "core/memory/Memory.h"
#include "core/system/Mutex.h"

#include <cstdint>

class CEventManager
{
public:
    using Allocator = TaggedAllocator<MEMTAG_UTILS>;

    // One pending event.
    class CEventQueued
    {
    public:
        // Stamps the engine time now and the given bus tick.
        CEventQueued(String name, void* data, IEventListener* target, uint32_t tick);

        String m_name;
        void* m_data;             // passed through unchanged; never owned
        float m_time;             // engine time when queued
        uint32_t m_tick;          // bus tick when queued
        IEventListener* m_target; // the one receiver, or null for every listener of the name
    };

    CEventManager() = default;
    // Pending events are not delivered.
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    // --- Registration (main thread) ---
    // A listener is registered for a name at most once.
    void RegisterListener(String name, IEventListener* listener);
    void UnregisterListener(String name, IEventListener* listener);
    // Removes the listener from every name.
    void UnregisterListener(IEventListener* listener);

    // --- Sending ---
    // Calls every listener of the name now, on this thread, with 0 and 0;
    // true when at least one returned true. Main thread.
    bool SyncEvent(String name, void* data);
    // Delivers at the next tick. Any thread.
    void AsyncEvent(String name, void* data, IEventListener* target = nullptr);
    // Delivers at the first tick whose engine time reaches now + seconds. Any thread.
    void DelayEventByTime(float seconds, String name, void* data, IEventListener* target = nullptr);
    // Delivers at the first tick whose counter reaches the current one +
    // ticks; a delay asked for between two ticks arrives ticks + 1 ticks
    // later. Any thread.
    void DelayEventByTicks(unsigned ticks, String name, void* data, IEventListener* target = nullptr);

    // --- Cancelling (main thread) ---
    // The next tick (or the running one, for what it has still to collect)
    // drops every event it collects that carries data; null is ignored.
    // Events falling due later are not affected.
    void RemoveEventsWithData(void* data);
    // Drops every pending event addressed to the listener, the ones the
    // running tick has still to deliver included; events addressed by name
    // stay. The remaining events may change order: the last event of a
    // pending array takes the place of each removed one.
    void ClearListenerEvents(IEventListener* listener);
    // Drops every registration and every pending event; the tick counter and
    // the data marks stay. Any thread, as long as no other thread delivers.
    void Clear();

    // Delivers what is due; once per frame on the main thread.
    void Tick();

    uint32_t GetTick() const;

    using CEventArray = TDynArray<CEventQueued, Allocator>;

private:
    using CListenerSet = TSet<IEventListener*, Allocator>;

    void PostQueued(CEventQueued&& event);
    // Moves the due events into m_dispatch, the immediate ones first; returns
    // their count. Call under m_mutex.
    uint32_t CollectDue(float now);
    // Drops the collected events from index from on whose data is marked removed.
    void DropRemovedData(uint32_t from);
    void Deliver(const CEventQueued& event, float now);
    // Calls every listener of the name; true when one returned true.
    bool CallListeners(const String& name, void* data, int ticks, float seconds);
    void UpdatePending();

    // Removes the events addressed to listener by moving the last event into
    // each one's place; the removed events go to removed.
    static void TakeTargeted(CEventArray& events, IEventListener* listener, CEventArray& removed);

    uint32_t m_tick = 0; // +1 at the end of every tick; read by any thread (atomic)
    bool m_inTick = false;
    CMutex m_mutex;
    TMap<String, CListenerSet, Allocator> m_listeners;
    CEventArray m_queued;                                    // guarded by m_mutex
    TMap<float, CEventArray, Allocator> m_delayedByTime;     // guarded by m_mutex
    TMap<uint32_t, CEventArray, Allocator> m_delayedByTicks; // guarded by m_mutex
    int32_t m_pending = 0; // 1 when anything may be pending; written under m_mutex, read atomically by Tick
    TSet<void*, Allocator> m_removedData;
    CEventArray m_dispatch;      // the running tick's events; its buffer is kept between ticks
    uint32_t m_dispatchNext = 0; // the next m_dispatch index to deliver
    uint32_t m_deliveries = 0;   // listener calls running (SyncEvent and Tick), main thread
};

extern CEventManager GEventManager;
