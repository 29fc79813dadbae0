// The process entry: takes the single-instance lock, prepares SDL, installs
// the event handler, joins the command line and drives GSystem through
// start-up, the main loop and shutdown. Exit code 0 after a normal run and
// when another instance is running, -1 when start-up fails or is quit before
// it finishes, DisplayLostExitCode when the display went away.
#include "core/log/Log.h"
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/input/Input.h"
#include "platform/steam/UsersSteam.h"
#include "engine/shell/InstanceLock.h"
#include "engine/shell/run/DisplayLoss.h"
#include "engine/shell/run/MainWndProc.h"
#include "engine/shell/run/QuitSignal.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"

#include <SDL.h>
#include <clocale>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

namespace
{
const char* const CursorFiles[4] = {"cursor24.bmp", "cursor32.bmp", "cursor48.bmp", "cursor64.bmp"};
constexpr Uint32 ColourKeyRed = 0xFF0000;
constexpr int StartupFailedExitCode = -1;

void PrepareSDL()
{
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    VMouseRawInput.SetDefaultValue(String("0"));
    if (VMouseRawInput.GetInt() == 0)
        SDL_SetHint("SDL_MOUSE_RELATIVE_MODE_WARP", "1");
    VMouseRawInput.Observe(&OnVMouseRawInputChange);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        GLogSystem.PrintF(nullptr, LOG_INFO, "SDL failed to Init due to: %s", SDL_GetError());
    if (SDL_GetNumVideoDisplays() >= 2)
        SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");
}

// The four colour cursors; pure red is transparent. The surfaces are freed
// once their cursors exist (nothing reads them afterwards).
void LoadCursors()
{
    SDL_Surface* surfaces[4];
    for (int i = 0; i < 4; ++i)
        surfaces[i] = SDL_LoadBMP(CursorFiles[i]);
    SDL_ClearError();
    for (int i = 0; i < 4; ++i)
    {
        if (!surfaces[i])
            continue;
        SDL_SetColorKey(surfaces[i], SDL_TRUE, ColourKeyRed);
        GSystem.m_cursors[i] = SDL_CreateColorCursor(surfaces[i], 0, 0);
        SDL_FreeSurface(surfaces[i]);
    }
}

void FreeCursors()
{
    for (SDL_Cursor*& cursor : GSystem.m_cursors)
    {
        if (cursor && cursor != GSystem.m_currentCursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (GSystem.m_currentCursor)
        SDL_FreeCursor(GSystem.m_currentCursor);
    GSystem.m_currentCursor = nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    // Texts of the game's files are UTF-8: the multibyte conversions follow it.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (TakeInstanceLock(GetInstanceLockPath()) == EInstanceLock::HeldElsewhere)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "An instance of this application is already running.\n");
        return 0;
    }
    InstallDisplayLossHandler();
    InstallQuitSignalHandler();
    PrepareSDL();
    LoadCursors();
    GSystem.m_eventHandler = &MainWndProc;
    GSystem.m_running = true;

    TDynArray<String> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.PushBack(String(argv[i]));
    const String commandLine =
        arguments.Count() ? String::Join(String(" "), &arguments[0], arguments.Count()) : String();
    GSystem.m_commandLine = commandLine.c_str();

    GSystem.PreInit();
    GUsers.Init();
    int exitCode = 0;
    if (GSystem.Init())
    {
        while (GSystem.m_running)
        {
            if (GSystem.m_minimised)
                QZSys::Sleep(100);
            GInput.Frame();
            GSystem.Frame();
        }
    }
    else
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "GSystem.Init() failed. Game will not be run.\n");
        if (GSystem.IsInitThreadStuck())
        {
            // A script that does not return holds the "Init" thread and the
            // script machine: shutting down under it would crash or hang.
            GLogSystem.PrintF(nullptr, LOG_ERROR, "The Init thread is still running; ending without shutdown\n");
            EndWithoutShutdown(StartupFailedExitCode);
        }
        // The job system stops inside the shutdown below, after the
        // renderer's last frame, which is a render job.
        exitCode = StartupFailedExitCode;
    }
    NoteShutdownBegun();
    GSystem.Shutdown();
    GUsers.Shutdown();
    FreeCursors();
#if defined(__SANITIZE_ADDRESS__)
    // Leaks are looked for while the GL driver is still loaded: SDL_Quit
    // closes the display, which unloads Mesa's driver, and the blocks it
    // kept would then show as leaks of an unknown library that no
    // suppression can name. What is ours after this point is held by
    // static storage.
    __lsan_do_leak_check();
#endif
    SDL_Quit();
    return exitCode;
}
