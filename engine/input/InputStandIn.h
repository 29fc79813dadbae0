#pragma once
// Stand-in for the SDL input devices and the gamepad input until they are
// built: what the process entry, start-up, the SDL event handler and shutdown
// call, under the real names. Mouse motion and controller events are dropped.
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

    bool m_active = false;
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
