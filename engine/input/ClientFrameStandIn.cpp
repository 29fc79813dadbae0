// Stand-in for the client's per-frame input routing until it is built: key
// events only track the held state and, while the start prompt waits, count
// as the start key; characters and mouse motion are not consumed. The input
// frame replaces this file.
#include "engine/input/Client.h"
#include "engine/shell/System.h"

bool CClient::KeyEvent(int key, bool pressed, int scancode)
{
    if (key <= 0 || key >= KeyCount)
        return false;
    m_keyStates[key].m_down = pressed;
    m_keyStates[key].m_scanCode = scancode;
    if (pressed && GSystem.GetInitStage() == 4)
        GSystem.m_startKeyPressed = true;
    return false;
}

bool CClient::CharEvent(int) { return false; }

bool CClient::MouseEvent(const Vec2&) { return false; }

void CClient::Frame() {}

void CClient::Shutdown()
{
    UnbindAll();
    for (CKeyState& state : m_keyStates)
        state.m_down = false;
}
