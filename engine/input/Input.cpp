// The input front and the mouse device over SDL: cursor lock, visibility and
// mouse motion for the system event ring.
#include "engine/input/Input.h"

#include "engine/input/Client.h"
#include "engine/input/InputVars.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"

#include <SDL.h>

CInput GInput;

void CMouseSDL2::Activate()
{
    SDL_Window* window = GSystem.m_window;
    // Until a window exists nothing reaches SDL, but the lock flag is kept for a later call.
    if (!window)
        return;
    if (m_cursorLocked)
    {
        SDL_SetRelativeMouseMode(SDL_TRUE);
        SDL_SetWindowGrab(window, SDL_TRUE);
        SDL_ShowCursor(SDL_DISABLE);
        // SDL accumulates relative motion between reads, so this read throws away what built up
        // before the lock; otherwise the first locked motion would include it.
        SDL_GetRelativeMouseState(nullptr, nullptr);
        return;
    }
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_ShowCursor(GInput.m_padActive ? SDL_DISABLE : SDL_ENABLE);
}

void CMouseSDL2::Deactivate()
{
    SDL_Window* window = GSystem.m_window;
    if (!window)
        return;
    // m_cursorLocked stays as it was, so the next Activate restores the lock.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
}

void CMouseSDL2::SetPadActive(bool active)
{
    // A locked cursor is already hidden; Activate picks up the pad flag at the unlock.
    if (!m_cursorLocked)
        SDL_ShowCursor(active ? SDL_DISABLE : SDL_ENABLE);
}

void CMouseSDL2::SetCursorLocked(bool lock, bool force)
{
    if (!force && lock == m_cursorLocked)
        return;
    m_cursorLocked = lock;
    GClient.m_lookSuppressFrames = 1;
    // Locking only records the flag here; the Activate that CInput::SetCursorLocked calls next
    // enters relative mode.
    if (lock)
        return;
    if (SDL_Window* focus = SDL_GetMouseFocus())
    {
        // Relative mode has to end before the warp, so that the warp places a free cursor.
        Activate();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(focus, &width, &height);
        SDL_WarpMouseInWindow(focus, width / 2, height / 2);
    }
}

void CMouseSDL2::FilterRelative(int& dx, int& dy)
{
    if (VMouseInvert.GetInt())
        dy = -dy;
    if (!VMouseSmooth.GetInt())
        return;
    // The unaveraged reading is kept, so a motion affects two results at most: after 10, a reading
    // of 4 gives 7, and a following 0 gives 2.
    const int x = dx;
    const int y = dy;
    dx = (dx + m_lastRelX) / 2;
    dy = (dy + m_lastRelY) / 2;
    m_lastRelX = x;
    m_lastRelY = y;
}

void CMouseSDL2::ScaleToRender(int& x, int& y, int windowWidth, int windowHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0 || GRender.m_renderWidth == 0 || GRender.m_renderHeight == 0)
        return;
    const float scaleX = static_cast<float>(GRender.m_renderWidth) / static_cast<float>(windowWidth);
    const float scaleY = static_cast<float>(GRender.m_renderHeight) / static_cast<float>(windowHeight);
    // Adding a half rounds to the nearest pixel: x 101 in a 1280 wide window rendered at 1920
    // gives 151.5, then 152.
    x = static_cast<int>(static_cast<float>(x) * scaleX + 0.5f);
    y = static_cast<int>(static_cast<float>(y) * scaleY + 0.5f);
}

void CMouseSDL2::MouseMoved(const SDL_Event& event)
{
    if (!GInput.m_windowActive)
        return;
    CMouseSDL2& mouse = GInput.m_mouse;
    int a = 0;
    int b = 0;
    if (mouse.m_cursorLocked)
    {
        // This takes all motion since the last read, so later events of the same batch can read
        // zero and queue nothing.
        SDL_GetRelativeMouseState(&a, &b);
        mouse.FilterRelative(a, b);
    }
    else
    {
        // Where this motion left the cursor, not where it is now: a frame
        // that takes a move, a click and a move away at once (a slow frame)
        // places the click where it was made.
        a = event.motion.x;
        b = event.motion.y;
        int width = 0;
        int height = 0;
        if (SDL_Window* focus = SDL_GetMouseFocus())
            SDL_GetWindowSize(focus, &width, &height);
        ScaleToRender(a, b, width, height);
    }
    if (a != 0 || b != 0)
        GSystem.QueueEvent(ESET_MOUSE, a, b, 0);
}

void CInput::Activate(bool active)
{
    m_windowActive = active;
    if (!active)
        DeactivateMouse();
}

void CInput::Frame()
{
    m_mouse.Frame();
    if (m_windowActive)
        ActivateMouse();
    else
        DeactivateMouse();
}

void CInput::ActivateMouse()
{
    // Frame calls this repeatedly; only the change from inactive reaches the device.
    if (m_mouseActive)
        return;
    m_mouseActive = true;
    m_mouse.UpdateWindow();
    m_mouse.Activate();
}

void CInput::DeactivateMouse()
{
    if (!m_mouseActive)
        return;
    m_mouseActive = false;
    m_mouse.Deactivate();
}

void CInput::SetCursorLocked(bool lock, bool force)
{
    m_mouse.SetCursorLocked(lock, force);
    // ActivateMouse would return early for an active mouse, so the device is called directly to
    // apply the new lock.
    m_mouse.Activate();
}

void CInput::SetPadActive(bool active)
{
    if (active == m_padActive)
        return;
    m_padActive = active;
    m_mouse.SetPadActive(active);
}
