// SDL event translation. Keyboard auto-repeat is filtered by the per-scancode
// key-down bytes of CSystem; Return, Escape, Backspace and Tab repeat as
// characters so that text lines can be edited by holding them.
#include "engine/shell/run/MainWndProc.h"

#include "core/log/Log.h"
#include "core/log/messagebox/MessageBox.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/ShellKeys.h"
#include "engine/shell/System.h"

namespace
{
// Engine key codes of SDL scancodes 0 to 98.
const uint8_t scanToKey[99] = {
    0,   0,   0,   0,                                                // 0-3
    97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, // a-m
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, // n-z
    49,  50,  51,  52,  53,  54,  55,  56,  57,  48,                 // 1-9, 0
    13,  27,  8,   9,   32,                                          // return .. space
    45,  61,  91,  93,  92,  92,                                     // - = [ ] \ nonus-hash
    59,  39,  96,  44,  46,  47,                                     // ; ' ` , . /
    129,                                                             // capslock
    149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160,      // f1-f12
    0,   0,   131,                                                   // printscreen, scrolllock, pause
    140, 144, 143, 141, 145, 142,                                    // ins home pgup del end pgdn
    135, 134, 133, 132,                                              // right left down up
    0,   0,                                                          // numlock, kp divide
    42,  146, 147, 0,                                                // kp * - + enter
    173, 174, 175, 176, 177, 178, 179, 180, 181,                     // kp 1-9
    172,                                                             // kp 0
};
// Engine key codes of the modifier scancodes 224 to 231.
const uint8_t modifierToKey[8] = {137, 138, 136, 137, 137, 139, 136, 137};

// The key event and the character are decided separately: the first depends on the key-down byte,
// the second does not.
void OnKeyDown(const SDL_KeyboardEvent& key)
{
    const int scancode = key.keysym.scancode;
    // Protects the index into m_keyDown; a scancode outside the array yields neither a key event
    // nor a character.
    if (scancode < 0 || scancode >= CSystem::KeyDownCount)
        return;
    if (!GSystem.m_keyDown[scancode])
    {
        GSystem.m_keyDown[scancode] = 1;
        // Carries the engine code and the raw scancode. MapKey gives 0 for a key without an engine
        // code, and the event is queued all the same.
        GSystem.QueueEvent(ESET_KEY, MapKey(key.keysym.scancode), 1, scancode);
    }
    // Relies on SDL numbering Return, Escape, Backspace and Tab consecutively, 40 to 43. Their key
    // symbols equal the control characters 13, 27, 8 and 9, so sym can be queued as a character.
    // It stands outside the test above so that auto-repeat gets through.
    if (scancode >= SDL_SCANCODE_RETURN && scancode <= SDL_SCANCODE_TAB)
        GSystem.QueueEvent(ESET_CHAR, key.keysym.sym, 0, 0);
}

// A release is passed on only if its press was recorded, so the queue gets no release for a key
// whose byte is already 0.
void OnKeyUp(const SDL_KeyboardEvent& key)
{
    const int scancode = key.keysym.scancode;
    if (scancode < 0 || scancode >= CSystem::KeyDownCount || !GSystem.m_keyDown[scancode])
        return;
    GSystem.m_keyDown[scancode] = 0;
    GSystem.QueueEvent(ESET_KEY, MapKey(key.keysym.scancode), 0, scancode);
}

// SDL counts the middle button as 2 and the right one as 3. Buttons above 4 are dropped, and the
// scancode argument is 0 because no key is involved.
void OnMouseButton(const SDL_MouseButtonEvent& button, bool pressed)
{
    int code = 0;
    switch (button.button)
    {
        case 1: code = ShellKeys::MouseLeft; break;
        case 2: code = ShellKeys::MouseMiddle; break;
        case 3: code = ShellKeys::MouseRight; break;
        case 4: code = ShellKeys::Mouse4; break;
        default: return;
    }
    GSystem.QueueEvent(ESET_KEY, code, pressed ? 1 : 0, 0);
}

// A wheel has no held state, so each event queues a press followed at once by a release. The
// distance is ignored: y = 3 gives one pair, just like y = 1.
void OnMouseWheel(const SDL_MouseWheelEvent& wheel)
{
    if (!GSystem.m_window || SDL_GetMouseFocus() != GSystem.m_window)
        return;
    int code = 0;
    // Negative movement is tested first and wins: x = -1 with y = 1 is WheelDown.
    if (wheel.x < 0 || wheel.y < 0)
        code = ShellKeys::WheelDown;
    else if (wheel.x > 0 || wheel.y > 0)
        code = ShellKeys::WheelUp;
    else
        return;
    GSystem.QueueEvent(ESET_KEY, code, 1, 0);
    GSystem.QueueEvent(ESET_KEY, code, 0, 0);
}

void OnWindowMoved(const SDL_WindowEvent& window)
{
    // In fullscreen the position is not stored, so the variables keep the last place of the window
    // for the return to windowed mode.
    if (VFullscreen.GetInt() == 0 && GSystem.m_window)
    {
        VWindowPosX.Set(window.data1);
        VWindowPosY.Set(window.data2);
        if (GSystem.m_active)
            GInput.Activate(true);
    }
    GInput.UpdateWindow();
    GSystem.AppActivate(true, false);
}

void OnWindowSizeChanged(const SDL_WindowEvent& window)
{
    if (VFullscreen.GetInt() == 0 && GSystem.m_window)
    {
        // An event that merely reports the size already stored must not restart the video.
        if (window.data1 != VWindowWidth.GetInt() || window.data2 != VWindowHeight.GetInt())
        {
            // Stored before the viewport update and the restart command, so the variables already
            // hold the new size when those run.
            VWindowWidth.Set(window.data1);
            VWindowHeight.Set(window.data2);
            if (VWindowFixedSize.GetInt() != 0)
                GRender.UpdateViewport(true);
            GCommands.Execute(String("vid_restart"), CCommands::eCommandCallExecute);
        }
        if (GSystem.m_active)
            GInput.Activate(true);
    }
    GSystem.m_minimised = false;
    GSystem.AppActivate(true, false);
}

// AppActivate takes the active state and the minimised state together. An event that says nothing
// about one of them passes the current value back: losing the focus keeps m_minimised, being
// hidden or maximised keeps m_active.
void OnWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event)
    {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: GSystem.AppActivate(true, false); break;
        case SDL_WINDOWEVENT_HIDDEN: GSystem.AppActivate(GSystem.m_active, true); break;
        case SDL_WINDOWEVENT_MOVED: OnWindowMoved(window); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: OnWindowSizeChanged(window); break;
        case SDL_WINDOWEVENT_MINIMIZED: GSystem.AppActivate(false, true); break;
        case SDL_WINDOWEVENT_MAXIMIZED: GSystem.AppActivate(GSystem.m_active, false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: GSystem.AppActivate(false, GSystem.m_minimised); break;
        case SDL_WINDOWEVENT_CLOSE:
            GSystem.Quit(false);
            GErrorSystem_SetWindowHandle(nullptr);
            break;
        default: break;
    }
}
} // namespace

// Scancode 4, the A key, gives 97, and left Shift, 225, gives modifierToKey[1] = 138. Scancodes
// between the two tables or beyond them give 0.
int MapKey(SDL_Scancode scancode)
{
    const int code = scancode;
    // sizeof equals the number of entries only because they are single bytes; a wider element type
    // would let the index run past the table.
    if (code >= 0 && code < static_cast<int>(sizeof(scanToKey)))
        return scanToKey[code];
    if (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI)
        return modifierToKey[code - SDL_SCANCODE_LCTRL];
    return 0;
}

void MainWndProc(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_KEYDOWN: OnKeyDown(event.key); break;
        case SDL_KEYUP: OnKeyUp(event.key); break;
        case SDL_TEXTINPUT:
            // SDL delivers UTF-8, and each byte becomes an event of its own. The cast makes bytes
            // above 127 negative: "é", 0xC3 0xA9, is queued as -61 and -87, so readers of
            // ESET_CHAR receive bytes, not whole characters.
            for (const char* c = event.text.text; *c; ++c)
                GSystem.QueueEvent(ESET_CHAR, static_cast<int8_t>(*c), 0, 0);
            break;
        case SDL_MOUSEMOTION: CMouseSDL2::MouseMoved(event); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN); break;
        case SDL_MOUSEWHEEL: OnMouseWheel(event.wheel); break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: SDLOnControllerEvent(event); break;
        case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
        default: break;
    }
}

// The hint has the opposite sense of the variable: "1" makes SDL emulate relative mode by warping
// the cursor, so raw input switched on sets "0". Without a variable the hint stays as it is.
void OnVMouseRawInputChange(String, CVar* variable)
{
    if (!variable)
        return;
    SDL_SetHint("SDL_MOUSE_RELATIVE_MODE_WARP", variable->GetInt() != 0 ? "0" : "1");
}
