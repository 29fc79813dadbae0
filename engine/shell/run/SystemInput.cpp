// The shell's side of the input client: the event ring drained into the
// client once per frame, an event's debugging line with the client's key
// names, and the client's mouse multiplier, which follows bullet time.
#include "engine/input/Client.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/System.h"

#include <cstdio>

namespace
{
constexpr int HoldOffFrames = 2;

const char* KeyName(int code)
{
    // Codes outside the key table get an empty name, which keeps the lookup below within the array
    // for whatever value an event carries.
    if (code < 0 || code >= CClient::KeyCount)
        return "";
    return GClient.m_keyStates[code].m_name.c_str();
}
} // namespace

// The text lives in one static buffer, so it lasts only until the next call; copy it before
// dumping a second event.
const char* CSystemEvent::Dump() const
{
    static char buffer[256];
    switch (type)
    {
        case ESET_NONE: std::snprintf(buffer, sizeof(buffer), "ESET_NONE"); break;
        case ESET_KEY:
            std::snprintf(buffer, sizeof(buffer), "ESET_KEY (%i='%s',%i,%i)", value, KeyName(value), pressed, scancode);
            break;
        case ESET_CHAR: std::snprintf(buffer, sizeof(buffer), "ESET_CHAR (%i='%s')", value, KeyName(value)); break;
        case ESET_MOUSE: std::snprintf(buffer, sizeof(buffer), "ESET_MOUSE (%i,%i)", value, pressed); break;
        default: buffer[0] = '\0'; break;
    }
    return buffer;
}

void CSystem::EventLoop()
{
    m_inputSeen = false;

    // A pause or an inactive player sets the count back to 2. Once both are over, each call takes
    // one off, 2 to 1 to 0, and the suppression has run out.
    if (m_pauseWord != 0)
        GClient.m_lookSuppressFrames = HoldOffFrames;
    else
    {
        if (ShellScripts::CallBool(ShellScripts::GetUser(), "IsPlayerActive"))
        {
            if (GClient.m_lookSuppressFrames > 0)
                --GClient.m_lookSuppressFrames;
        }
        else
            GClient.m_lookSuppressFrames = HoldOffFrames;
    }

    // The flag works for one call: it is copied and cleared first, and the loop still drains the
    // ring but drops what it fetches.
    const bool discard = m_discardEvents;
    m_discardEvents = false;

    CSystemEvent event;
    while (FetchEvent(event))
    {
        if (event.type == ESET_NONE)
            break;
        if (discard)
            continue;
        switch (event.type)
        {
            case ESET_MOUSE:
                GClient.MouseEvent(Vec2(static_cast<float>(event.value), static_cast<float>(event.pressed)));
                break;
            case ESET_CHAR: GClient.CharEvent(event.value); break;
            case ESET_KEY: GClient.KeyEvent(event.value, event.pressed != 0, event.scancode); break;
            default: break;
        }
    }
}

void CSystem::SetBulletTime(float bulletTime)
{
    m_bulletTime = bulletTime;
    m_timeMultiplier = bulletTime * m_userTimeMultiplier;
    // The mouse gets the inverse of the time scale: bullet time 0.5 with a user multiplier of 1
    // gives 2. The product must not be zero.
    GClient.m_mouseMultiplier = 1.0f / m_timeMultiplier;
}

// Holds until the next SetBulletTime, which overwrites it.
void CSystem::SetMouseMultiplier(float multiplier) { GClient.m_mouseMultiplier = multiplier; }
