// Quitting: a request from the window, the console or the game, which the
// exit menu may answer first; the frame loop ends once m_running is false.
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"

#include <SDL.h>

void CSystem::RequestQuitFromSignal()
{
    m_quitSignalled.store(true, std::memory_order_release);
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void CSystem::Quit(bool force)
{
    if (!force)
    {
        if (!m_inputBlocked && !(m_pauseWord & FullPause))
        {
            if (GameMenuState().Top() == GMenuGameIdExit)
                return;
            if (GameMenuState().GetLoadingState() == 0 && ShellScripts::IsAreaLoaded())
            {
                GameMenuState().Push(GMenuGameIdExit, 0);
                return;
            }
        }
        if (GameMenuState().GetLoadingState() != 0 || GSaveSystem.IsSaving())
            return;
    }
    if (GetInitStage() >= 5)
        GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0, 0, 0));
    m_running = false;
}
