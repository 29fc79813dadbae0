// The system event ring: a fixed ring of 1024 input events that the SDL event
// handler, the mouse device and the input frame fill, drained once per frame
// into the client. Counters only grow; the slot of count n is n & 1023. When
// the ring is full the oldest event gives way. Main thread only, no lock.
#include "core/log/Log.h"
#include "engine/shell/System.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellKeys.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr float DoubleClickTime = 0.4f;
constexpr float DoubleClickDistance = 5.0f;

Vec2 CursorAtOrigin() { return Vec2(0.0f, 0.0f); }
} // namespace

// Constant-initialised, so the client may plug its source in from any static
// constructor.
constinit TInstalledService<CursorPositionSource> GCursorPositionSource{CursorAtOrigin};

void CSystem::StoreEvent(ESystemEventType type, int value, int pressed, int scancode)
{
    if (m_eventsWritten - m_eventsRead >= EventRingSize)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "System event queue overflow\nevents queued:\n");
        ++m_eventsRead;
    }
    CSystemEvent& slot = m_events[m_eventsWritten & (EventRingSize - 1)];
    slot.type = type;
    slot.value = value;
    slot.pressed = pressed;
    slot.scancode = scancode;
    ++m_eventsWritten;
}

void CSystem::QueueEvent(ESystemEventType type, int value, int pressed, int scancode)
{
    const float now = GetEngineTime();
    if (type == ESET_KEY || type == ESET_CHAR || type == ESET_MOUSE)
    {
        m_userActionTime = now;
        m_inputSeen = true;
    }
    StoreEvent(type, value, pressed, scancode);

    if (type != ESET_KEY || value != ShellKeys::MouseLeft || !pressed)
        return;
    const float sincePrevious = now - m_lastLeftPressTime;
    const Vec2 previous = m_lastLeftPressPosition;
    m_lastLeftPressTime = now;
    m_lastLeftPressPosition = GCursorPositionSource.Get()();
    if (sincePrevious >= DoubleClickTime)
        return;
    const float dx = m_lastLeftPressPosition.x - previous.x;
    const float dy = m_lastLeftPressPosition.y - previous.y;
    if (std::sqrt(dx * dx + dy * dy) < DoubleClickDistance)
    {
        m_userActionTime = now;
        m_inputSeen = true;
        StoreEvent(ESET_KEY, ShellKeys::MouseDoubleClick, 1, 0);
    }
    // A third quick click is not tested against the second.
    m_lastLeftPressTime = 0.0f;
}

void CSystem::PumpMessages()
{
    // Before SDL is up (tools, tests) there is nothing to pump.
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
        {
            // Events behind the quit stay in SDL's queue for the next pump.
            Quit(m_quitSignalled.load(std::memory_order_acquire));
            return;
        }
        if (m_eventHandler)
            m_eventHandler(event);
    }
}

bool CSystem::FetchEvent(CSystemEvent& out)
{
    if (m_eventsRead >= m_eventsWritten)
        PumpMessages();
    if (m_eventsRead >= m_eventsWritten)
        return false;
    out = m_events[m_eventsRead & (EventRingSize - 1)];
    ++m_eventsRead;
    return true;
}

CSystemEvent CSystem::GetEvent()
{
    CSystemEvent event;
    if (!FetchEvent(event))
        return CSystemEvent();
    return event;
}

void CSystem::ClearEvents()
{
    m_discardEvents = true;
    m_eventsRead = m_eventsWritten;
}

void CSystem::BlockEvents(bool block)
{
    if (block == m_inputBlocked)
        return;
    m_inputBlocked = block;
    // Nothing gathered while blocked reaches the game.
    if (!block)
        ClearEvents();
}
