#include "core/log/MessageBox.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// SDL's message box calls, looked up when the first box is to be shown: a
// program that never shows one does not load SDL and the libraries it brings
// at start-up. In a process that already uses SDL this is the same library.
// Any call missing means no box can be shown.
struct SSdlBoxes
{
    decltype(&SDL_ShowSimpleMessageBox) showSimple = nullptr;
    decltype(&SDL_ShowMessageBox) show = nullptr;
    decltype(&SDL_GL_GetCurrentWindow) currentWindow = nullptr;

    bool Loaded() const { return showSimple && show && currentWindow; }
};

template <typename TFunction>
void Find(void* library, const char* name, TFunction& function)
{
    function = reinterpret_cast<TFunction>(dlsym(library, name));
}

const SSdlBoxes& SdlBoxes()
{
    static const SSdlBoxes boxes = []
    {
        SSdlBoxes found;
        if (void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL))
        {
            Find(library, "SDL_ShowSimpleMessageBox", found.showSimple);
            Find(library, "SDL_ShowMessageBox", found.show);
            Find(library, "SDL_GL_GetCurrentWindow", found.currentWindow);
        }
        return found;
    }();
    return boxes;
}
} // namespace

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
    if (HasDisplay() && SdlBoxes().Loaded())
        result = SdlBoxes().showSimple(SDL_MESSAGEBOX_ERROR, "Error!", text, SdlBoxes().currentWindow());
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
    if (HasDisplay() && SdlBoxes().Loaded())
    {
        SDL_MessageBoxButtonData button = {};
        button.flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        button.buttonid = 1;
        button.text = "OK";

        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_WARNING;
        box.window = SdlBoxes().currentWindow();
        box.title = "Warning!";
        box.message = buffer;
        box.numbuttons = 1;
        box.buttons = &button;
        box.colorScheme = nullptr;

        int pressed = 0;
        result = SdlBoxes().show(&box, &pressed);
    }
    if (result < 0)
        std::fprintf(stderr, "Warning! %s\n", buffer);
    return result;
}

void GDoError(const char*, unsigned, const char*) {}
void GDoError(const char*) {}
void GErrorSystem_SetLevelName(const char*, const char*) {}
void GErrorSystem_SetWindowHandle(void*) {}
