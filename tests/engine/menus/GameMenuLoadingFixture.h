#pragma once
// The menu manager's fixture with a level script fake: the root's map-load
// phases, the world object's save-load and restart phases and its
// map-state end, the root's q_World (the world object) and the area's
// warm-up and start methods, each call logged in ::log. ::cont and ::cont2
// are what the second and third phase methods answer, ::keep what
// TrySaveGameFromMapstateChange answers. A small loading screen stands in
// the data folder unless a test takes it away. The test runs the frames: it
// moves a request's state from 1 to 2 as the frame loop does and ticks the
// manager with a fixed frame time. A load still running is stopped after
// each test. A test world is published throughout, as the game publishes
// its own before any load.

#include "core/files/FileSystem.h"
#include "core/system/Thread.h"
#include "engine/shell/System.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

inline const char* const LoadingScriptFake = R"(
    ::cont <- 2;
    ::cont2 <- 1;
    ::keep <- false;
    function LoadMapInternal() { ::log.push("LoadMapInternal"); }
    function LoadMapInternalCont() { ::log.push("LoadMapInternalCont"); return ::cont; }
    function LoadMapInternalCont2() { ::log.push("LoadMapInternalCont2"); return ::cont2; }
    function LoadMapInternalCont3() { ::log.push("LoadMapInternalCont3"); }
    ::world.LoadSaveGameInternal <- function() { ::log.push("LoadSaveGameInternal"); };
    ::world.LoadSaveGameInternalCont <- function() { ::log.push("LoadSaveGameInternalCont"); return ::cont; };
    ::world.LoadSaveGameInternalCont2 <- function() { ::log.push("LoadSaveGameInternalCont2"); return ::cont2; };
    ::world.LoadSaveGameInternalCont3 <- function() { ::log.push("LoadSaveGameInternalCont3"); };
    ::world.RestartGame <- function(flag) { ::log.push("RestartGame " + flag); };
    ::world.RestartGameCont <- function() { ::log.push("RestartGameCont"); return ::cont; };
    ::world.RestartGameCont2 <- function() { ::log.push("RestartGameCont2"); return ::cont2; };
    ::world.RestartGameCont3 <- function() { ::log.push("RestartGameCont3"); };
    ::world.TrySaveGameFromMapstateChange <- function(value) {
        ::log.push("TrySaveGameFromMapstateChange " + value); return ::keep; };
    ::world.qm_Area <- ::loadedArea;
    ::world.StopGame <- function() { ::log.push("StopGame"); };
    ::world.Release <- function() { ::log.push("Release"); };
    ::world.Initialize <- function() { ::log.push("Initialize"); };
    ::loadedArea.LoadingWarmup <- function() { ::log.push("LoadingWarmup"); };
    ::loadedArea.LoadingWarmupEnded <- function() { ::log.push("LoadingWarmupEnded"); };
    ::loadedArea.InitTime <- function() { ::log.push("InitTime"); };
    ::loadedArea.LoadingIsCompleted <- function() { ::log.push("LoadingIsCompleted"); };
    ::loadedArea.LoadingIsCompletedNormalSave <- function() { ::log.push("LoadingIsCompletedNormalSave"); };
    ::q_menuManager.StartInitAnimation <- function() { ::log.push("StartInitAnimation"); };
    ::q_World <- ::world;
)";

// The loading screen's items the loads show and hide.
inline const char* const LoadingScreenXml = R"(<object id="loading" timeline_length="1">
  <object id="bg_images" timeline_length="-1"><object id="bg_image_0" timeline_length="-1" />
    <object id="bg_image_1" timeline_length="-1" /></object>
  <object id="hints" timeline_length="-1" />
  <object id="progress_all" timeline_length="-1"><object id="progress" timeline_length="-1" />
    <object id="progress_indicator" timeline_length="-1" /></object>
  <object id="playgo_downloading" timeline_length="-1" visible="0" />
  <object id="playgo_skip_hint" timeline_length="-1" visible="0" />
  <object id="press_any_key_to_continue" timeline_length="-1" />
  <object id="loading_left" timeline_length="-1" />
</object>
)";

class GameMenuLoadingTest : public GameMenuManagerTest
{
protected:
    void SetUp() override
    {
        GameMenuManagerTest::SetUp();
        ASSERT_TRUE(Run(LoadingScriptFake));
        SetLoadingScreen(true);
        m_delta = GSystem.m_engineDelta;
        GSystem.m_engineDelta = 0.5f;
    }
    void TearDown() override
    {
        GGameMenuManager.ForceStopLoading();
        GSystem.m_engineDelta = m_delta;
        GSystem.BlockEvents(false);
        GSystem.SetPauseState(0);
        SetLoadingScreen(false);
        GameMenuManagerTest::TearDown();
    }

    // The screen file in the data folder, or none; the manager reads it anew.
    void SetLoadingScreen(bool present)
    {
        GVuriviruManager.Shutdown();
        const String path = GFileSystem.GetDataFolder() + "\\vuriviru\\vx\\hud\\loading.aix";
        if (present)
            ASSERT_TRUE(GFileSystem.SetVirtualFile(path, LoadingScreenXml,
                                                   static_cast<uint32_t>(std::strlen(LoadingScreenXml))));
        else
            GFileSystem.RemoveVirtualFile(path);
    }

    // The script's calls since the last look.
    static std::string TakeCalls() { return TakeLog(); }

    // Frames until done() holds: state 1 becomes 2 as the frame loop does,
    // then the manager's tick; each new state is appended to states. The
    // thread is waited for by polling, without a time limit of its own.
    static void RunFramesUntil(std::vector<int>& states, const std::function<bool()>& done)
    {
        while (!done())
        {
            {
                CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
                if (GGameMenuManager.m_loadingState == 1)
                    GGameMenuManager.m_loadingState = 2;
            }
            Note(states);
            if (GGameMenuManager.m_loadingFinalized)
                return;
            GGameMenuManager.Tick();
            Note(states);
            CThread::Sleep(1);
        }
    }
    static int Phase()
    {
        CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
        return GGameMenuManager.m_loadingPhase;
    }
    static void Note(std::vector<int>& states)
    {
        const int state = GGameMenuManager.GetLoadingState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }

    CTestWorld m_world;
    float m_delta = 0.0f;
};
