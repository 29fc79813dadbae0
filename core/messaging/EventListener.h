#pragma once
// IEventListener: a receiver of named events of the event bus
// (EventManager.h). Listeners register for names with
// CEventManager::RegisterListener; the owner unregisters a listener before it
// is destroyed. Destruction drops the events still addressed to the listener
// by address, so nothing reaches a destroyed listener that way.

#include "core/base/String.h"

class IEventListener
{
public:
    IEventListener() = default;
    IEventListener(const IEventListener&) = default;
    IEventListener& operator=(const IEventListener&) = default;

    // One event. ticksSinceQueued and secondsSinceQueued tell how long a
    // queued or delayed event waited (bus ticks, seconds of engine time); an
    // immediate event gets 0 and 0. The result matters only to SyncEvent.
    // The default does nothing and returns false.
    virtual bool ProcessEvent(String name, void* data, int ticksSinceQueued, float secondsSinceQueued);

    // Clears the events queued for this listener by address
    // (GEventManager.ClearListenerEvents); registrations are left alone.
    virtual ~IEventListener();
};
