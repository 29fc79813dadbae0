#pragma once
// The input front GInput and its mouse device CMouseSDL2: cursor lock (SDL's
// relative mode and window grab), cursor visibility, and mouse motion turned
// into ESET_MOUSE events of the system event ring (relative motion while the
// cursor is locked, the position in render pixels while it is free). The
// front also keeps whether the window is active, whether the mouse device is
// activated and whether the gamepad is the device in use.
//
// Failure: nothing reports errors; without a game window the mouse device
// does nothing.
//
// Threads: main thread only.

union SDL_Event;

class CMouseSDL2
{
public:
    void Init() {}
    void Frame() {}
    void UpdateWindow() {}
    void Activate();
    void Deactivate();
    void SetPadActive(bool active);
    // Unless force, nothing when the lock does not change. Drops the next
    // frame's mouse look; an unlock recentres the cursor in the focused window.
    void SetCursorLocked(bool lock, bool force);
    // Inversion, then smoothing over this and the last reading, of one
    // relative motion.
    void FilterRelative(int& dx, int& dy);
    // A position in a window of the given size in the renderer's pixels: a
    // full-screen window larger than the mode shows the mode stretched over
    // it. Unscaled while either size is not known.
    static void ScaleToRender(int& x, int& y, int windowWidth, int windowHeight);
    // Called for every SDL mouse-motion event; reads SDL's current state.
    static void MouseMoved(const SDL_Event& event);

    bool m_cursorLocked = false;
    int m_lastRelX = 0;
    int m_lastRelY = 0;
};

class CInput
{
public:
    void Init() {}
    void Shutdown() {}
    void UpdateWindow() {}
    void RestoreCursorLocked(bool) {}
    // The mouse device follows on the next Frame; deactivation is at once.
    void Activate(bool active);
    void Frame();
    void ActivateMouse();
    void DeactivateMouse();
    void SetCursorLocked(bool lock, bool force);
    void SetPadActive(bool active);

    CMouseSDL2 m_mouse;
    bool m_windowActive = false;
    bool m_mouseActive = false;
    bool m_padActive = false;
};

extern CInput GInput;
