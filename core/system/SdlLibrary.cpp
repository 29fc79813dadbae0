/*
 * Opens SDL at run time and fills a table of function pointers that the other system code calls
 * through. GetSdl() runs Load() on first use; Load() opens the library and FindAll() looks up the
 * entries by name through Find(). The table is handed out only when complete, so a caller needs to
 * test just the table pointer, not the single entries.
 */
#include "core/system/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace
{
// TFunction is deduced from the table field, whose type comes from SDL's own declaration, so the
// cast always matches the field being filled.
template <typename TFunction>
bool Find(void* library, const char* name, TFunction& function)
{
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    if (!function)
        std::fprintf(stderr, "SDL could not be loaded: it lacks %s\n", name);
    return function != nullptr;
}

// Stops at the first call missing: without every one of them there is no SDL.
bool FindAll(void* library, QZSys::SSdlCalls& sdl)
{
    // A field added to SSdlCalls needs its lookup here too; without one it stays null while
    // GetSdl() still reports success.
    return Find(library, "SDL_CreateSemaphore", sdl.createSemaphore) &&
           Find(library, "SDL_DestroySemaphore", sdl.destroySemaphore) && Find(library, "SDL_SemPost", sdl.semPost) &&
           Find(library, "SDL_SemWait", sdl.semWait) && Find(library, "SDL_SemWaitTimeout", sdl.semWaitTimeout) &&
           Find(library, "SDL_CreateThread", sdl.createThread) && Find(library, "SDL_WaitThread", sdl.waitThread) &&
           Find(library, "SDL_DetachThread", sdl.detachThread) && Find(library, "SDL_ThreadID", sdl.threadId) &&
           Find(library, "SDL_Delay", sdl.delay) &&
           Find(library, "SDL_GetPerformanceCounter", sdl.performanceCounter) &&
           Find(library, "SDL_GetPerformanceFrequency", sdl.performanceFrequency) &&
           Find(library, "SDL_GetCPUCount", sdl.cpuCount) && Find(library, "SDL_GetSystemRAM", sdl.systemRam) &&
           Find(library, "SDL_GetBasePath", sdl.basePath) && Find(library, "SDL_GetPrefPath", sdl.prefPath) &&
           Find(library, "SDL_iconv_string", sdl.iconvString) && Find(library, "SDL_free", sdl.free) &&
           Find(library, "SDL_ShowSimpleMessageBox", sdl.showSimpleMessageBox) &&
           Find(library, "SDL_ShowMessageBox", sdl.showMessageBox) &&
           Find(library, "SDL_GL_GetCurrentWindow", sdl.currentGLWindow);
}

// Loaded once; the library stays open for the rest of the process, as the
// threads and semaphores made through it may live until exit.
const QZSys::SSdlCalls* Load()
{
    // Static, because the returned pointer must outlive this call.
    static QZSys::SSdlCalls sdl{};
    // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails the
    // load rather than a later call.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        std::fprintf(stderr, "SDL could not be loaded: %s\n", dlerror());
        return nullptr;
    }
    return FindAll(library, sdl) ? &sdl : nullptr;
}
} // namespace

namespace QZSys
{
const SSdlCalls* GetSdl()
{
    // The language runs this initialiser once even when threads arrive together. A null result is
    // kept as well, so a failed load is not tried again.
    static const SSdlCalls* const sdl = Load();
    return sdl;
}
} // namespace QZSys
