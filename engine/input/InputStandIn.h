#pragma once
// Stand-in for the SDL input devices and the gamepad input until they are
// built: what the process entry, start-up, the SDL event handler and shutdown
// call, under the real names. Mouse motion and controller events are dropped;
// the cursor lock is a flag.
// The input devices replace this file.

union SDL_Event;

class CInput
{
public:
    void Init() {}
    void Frame() {}
    void Activate(bool active) { m_active = active; }
    void UpdateWindow() {}
    void Shutdown() {}
    // The cursor lock is only remembered: there is no window to lock it to.
    void SetCursorLocked(bool locked, bool) { m_cursorLocked = locked; }
    void RestoreCursorLocked(bool) { m_cursorLocked = m_cursorLockWanted; }

    bool m_active = false;
    bool m_cursorLocked = false;
    bool m_cursorLockWanted = false;
};

inline CInput GInput;

class CGamepadInput
{
public:
    void Init() {}
    void Shutdown() {}
};

inline CGamepadInput GGamepadInput;

class CMouseSDL2
{
public:
    static void MouseMoved(const SDL_Event&) {}
};

inline void SDLOnControllerEvent(const SDL_Event&) {}
