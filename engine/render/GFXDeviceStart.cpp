#include "engine/render/GFXDeviceStart.h"

#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"

#include <SDL.h>

void SetGLWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
}

bool StartGFXDevice(const char* title, unsigned width, unsigned height, TDynArray<SAdapter>& adapters,
                    TDynArray<SDeviceMode>& modes)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SDL video cannot start: %s\n", SDL_GetError());
        return false;
    }
    GGFXDriver.GatherVideoModes(adapters, modes);
    GGFXDriver.Init(adapters, 0);
    SetGLWindowAttributes();
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                         static_cast<int>(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "The window cannot be created: %s\n", SDL_GetError());
        return false;
    }
    GGFXDriver.CreateGLContext(window, adapters, 0);
    const SRefreshRate rate{60, 1};
    return GGFXDriver.SetMode(width, height, rate, false, false, window);
}

void StopGFXDevice(TDynArray<SAdapter>& adapters, TDynArray<SDeviceMode>& modes)
{
    GGFXDriver.Shutdown(false);
    GGFXDriver.ReleaseAdapetrs(adapters, modes);
}
