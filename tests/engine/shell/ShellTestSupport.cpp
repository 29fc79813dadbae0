/*
 * Puts the event fields of the global system object and the client's cursor back to a known start,
 * and empties the event ring by calling GetEvent until it returns an event of type ESET_NONE.
 */
#include "tests/engine/shell/ShellTestSupport.h"

#include "engine/input/Client.h"
#include "engine/shell/run/MainWndProc.h"

#include <cstring>

void CShellSDLTest::ResetSystemEvents()
{
    GSystem.m_eventHandler = &MainWndProc;
    // The read counter catches up with the write counter, so events still in the ring are dropped
    // unread.
    GSystem.m_eventsRead = GSystem.m_eventsWritten;
    GSystem.m_discardEvents = false;
    GSystem.m_inputBlocked = false;
    GSystem.m_lastLeftPressTime = 0.0f;
    GSystem.m_lastLeftPressPosition = Vec2(-999.0f, -999.0f);
    GSystem.m_running = true;
    std::memset(GSystem.m_keyDown, 0, sizeof(GSystem.m_keyDown));
    GClient.m_mousePos = Vec2(0.0f, 0.0f);
}

std::vector<CSystemEvent> CShellSDLTest::Drain()
{
    std::vector<CSystemEvent> events;
    for (CSystemEvent event = GSystem.GetEvent(); event.type != ESET_NONE; event = GSystem.GetEvent())
        events.push_back(event);
    return events;
}
