#include "core/log/messagebox/MessageBox.h"

#include "core/system/SdlLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL is loaded when the first box is to be shown; without it no box can be.
// SDL would try a display that is not there and, on some set-ups, wait for it;
// without one we report on standard error straight away.
static bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int GErrorSystem_ShowError(const char* text)
{
    int result = -1;
    const QZSys::SSdlCalls* sdl = HasDisplay() ? QZSys::GetSdl() : nullptr;
    if (sdl)
        result = sdl->showSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error!", text, sdl->currentGLWindow());
    if (result < 0)
        std::fprintf(stderr, "Error! %s\n", text);
    return result;
}

int DoWarning(const char*, unsigned, const char* text)
{
    char buffer[4096];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;

    int result = -1;
    const QZSys::SSdlCalls* sdl = HasDisplay() ? QZSys::GetSdl() : nullptr;
    if (sdl)
    {
        SDL_MessageBoxButtonData button = {};
        button.flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        button.buttonid = 1;
        button.text = "OK";

        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_WARNING;
        box.window = sdl->currentGLWindow();
        box.title = "Warning!";
        box.message = buffer;
        box.numbuttons = 1;
        box.buttons = &button;
        box.colorScheme = nullptr;

        int pressed = 0;
        result = sdl->showMessageBox(&box, &pressed);
    }
    if (result < 0)
        std::fprintf(stderr, "Warning! %s\n", buffer);
    return result;
}

void GDoError(const char*, unsigned, const char*) {}
void GDoError(const char*) {}
void GErrorSystem_SetLevelName(const char*, const char*) {}
void GErrorSystem_SetWindowHandle(void*) {}
