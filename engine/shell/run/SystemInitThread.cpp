// The second half of start-up on the "Init" thread (CoInit), and the loading
// loop that the main thread runs meanwhile. The main thread reads only the
// stage and the progress target, which CoInit publishes with release stores;
// the stage is written last. CoInit gives up, leaving the stage at 0, when the
// entry scripts fail or a quit during start-up asks it to stop; the loading
// loop then ends without waiting for the stage.
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "core/system/SystemPaths.h"
#include "core/system/SystemThread.h"
#include "core/system/Timer.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/console/CVar.h"
#include "engine/devtools/FoliageEditor.h"
#include "engine/devtools/UIScriptsProfiler.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/input/Client.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/render/ShaderCache.h"
#include "engine/save/SaveSystem.h"
#include "platform/steam/UsersSteam.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/editor/UISample.h"
#include "engine/video/VideoPlayer.h"
#include "engine/visibility/SectorManager.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitBaseSystem.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{
constexpr int InstallPathSize = 1024;

// Keeps g_player_sword one of its options and observes it.
void RegisterPlayerSwordObserver()
{
    // The direct call deals with the value the variable already holds, the observer with later
    // changes.
    OnVPlayerSwordChanged(VPlayerSword.GetName(), &VPlayerSword);
    VPlayerSword.Observe(&OnVPlayerSwordChanged);
}

// Checked between the long steps of CoInit: a quit during start-up ends it there.
bool CoInitStopped()
{
    if (!GSystem.IsInitStopRequested())
        return false;
    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem::CoInit: stopped by a quit request\n");
    return true;
}
} // namespace

void CSystem::CSystemInitThread::ThreadFunction()
{
    hkMemoryRouter router;
    // Havok needs a memory router for each thread that uses it, set up before the base system. The
    // router lives on this stack, so CoInit must run inside the bracket, and the two are ended in
    // reverse order.
    hkMemorySystem::getInstance().threadInit(router, "Init thread", hkMemorySystem::FLAG_ALL);
    hkBaseSystem::initThread(&router);
    GSystem.CoInit();
    hkBaseSystem::quitThread();
    hkMemorySystem::getInstance().threadQuit(router, hkMemorySystem::FLAG_ALL);
    // Stored last, whether CoInit finished or gave up: a reader that sees true with an acquire
    // load also sees the stage as CoInit left it and knows that Havok's thread data is gone.
    GSystem.m_initThreadEnded.store(true, std::memory_order_release);
}

void CSystem::InitFolders()
{
    if (VUseMyDocumentsProfiles.GetInt() != 0)
    {
        char base[InstallPathSize];
        QZSys::GetInstallPath(base, sizeof(base));
        GDirectoryLocal = String(base) + "Vexmoor DX11";
    }
    else
        GDirectoryLocal = String("local");
    // The cache stays under "local" whichever branch ran; only the screenshots follow
    // GDirectoryLocal.
    GDirectoryLocalCache = String("local") + CShaderCache::CACHE_DIR;
    GDirectoryLocalScreenshots = GDirectoryLocal + "\\screenshots";
    GFileSystem.CreateDirectory(GDirectoryLocalScreenshots);
}

// Waits for a bounded time. With a grace of 50 ms it sleeps five times, then logs the error and
// returns without joining; Shutdown later finds m_initThread still set and joins it. The count
// adds up the requested sleeps, so the real wait can be longer.
void CSystem::StopInitThread()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem::Init: quit requested during start-up\n");
    m_initThread->RequestStop();
    for (unsigned waited = 0; !m_initThreadEnded.load(std::memory_order_acquire); waited += 10)
    {
        if (waited >= InitStopGraceMilliseconds)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "CSystem::Init: the Init thread did not stop within %u ms\n",
                              InitStopGraceMilliseconds);
            return;
        }
        QZSys::Sleep(10);
    }
    JoinInitThread();
}

// Stands in for Frame, which asserts a published world and so cannot run yet: each pass pumps
// events, ticks the clock and draws by itself. True means the stage rose above 0, false that
// start-up ended without reaching it.
bool CSystem::LoadingLoop()
{
    BlockEvents(true);
    bool clockStarted = false;
    float clock = 0.0f;
    uint64_t lastCounter = 0;
    while (GetInitStage() <= 0)
    {
        // The stage is set before the thread ends: re-read it once the thread has.
        if (m_initThreadEnded.load(std::memory_order_acquire))
        {
            JoinInitThread();
            return GetInitStage() > 0;
        }
        if (!m_running) // Quit: a signal, the window closed
        {
            StopInitThread();
            // A quit can still give true here, if CoInit reached its last line before it noticed
            // the request.
            return GetInitStage() > 0;
        }
        Ptr<CVuriviruObject> screen = GVuriviruManager.GetById(m_loadingScreenId);
        // The screen is looked up by id in each pass and may be null; until it and its textures
        // are there, the loop draws without it.
        if (InitTexturesReady() && screen)
        {
            // The progress items stay as they are while the intro video plays and are switched on
            // once it has ended.
            if (!GVideoPlayer.IsVideoPlaying(m_introVideo))
            {
                SetLoadingScreenItemVisible(screen, "progress_all", true);
                GVuriviruManager.SetUseSafeViewport(screen, true);
            }
            const uint64_t now = QZSys::GetTSCValue();
            // The first pass only records the counter, so the screen's clock starts at 0 and not
            // at the counter's full value. Later passes add the difference in seconds: 30,000,000
            // counts at 3,000,000,000 a second add 0.01.
            if (clockStarted)
                clock += static_cast<float>(static_cast<double>(now - lastCounter) /
                                            static_cast<double>(QZSys::GetTSCFrequency()));
            clockStarted = true;
            lastCounter = now;
            GVuriviruManager.SetDelta(false, screen, clock);
            RefreshSystemInitProgress(screen);
            m_loadingScreenShown = true;
            screen->Render(1.0f);
        }
        EventLoop();
        TickTimer();
        if (VDebugVideoPlayer.GetInt() == 1)
            GVideoPlayer.GatherRenderListDebug();
        GUsers.Update();
        GRender.DrawScene(false);
        QZSys::Sleep(10);
        GPlayGo.SetSpeedSuspended();
    }
    return true;
}

void CSystem::ScanLanguages()
{
    m_languages.Clear();
    // English is listed first even if no file for it is found, and the test at the end of the loop
    // keeps its file from adding it twice.
    m_languages.PushBack(String("EN"));
    CFileSystem::CFileList files;
    GFileSystem.FindFiles(StringUniFilesDirectory, String("*.uni"), files, false);
    for (uint32_t i = 0; i < files.Count(); ++i)
    {
        // "database_fr.uni" loses its extension, becomes "DATABASE_FR" and ends as "FR". Raising
        // the case first lets the prefix match however the file name is written; a name without
        // the prefix is listed whole.
        std::string code = files[i].GetFilenameNoExtFromPath().c_str();
        for (char& c : code)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const size_t prefix = code.find("DATABASE_");
        if (prefix != std::string::npos)
            code.erase(prefix, std::strlen("DATABASE_"));
        if (code != "EN")
            m_languages.PushBack(String(code.c_str()));
    }
}

void CSystem::CoInit()
{
    CBlendTreeFactory::Init();
    SetProgressTarget(0.02f);
    CWorld* world = new CWorld();
    // Published from here until shutdown deletes it: every frame relies on it.
    GWorld = world;
    // These point into the world object itself and are valid only as long as it is, so Shutdown
    // clears them together with GWorld.
    GPhysicsWorld = &world->m_physicsWorld;
    GTransformManager = &world->m_transformManager;
    SetProgressTarget(0.05f);

    CSoundEngine::MarkForWrite();
    const bool entryScriptRan = GSquirrel.Init();
    CSoundEngine::UnmarkForWrite();
    // Without the entry script the menu scripts never become ready: give up
    // rather than wait for them.
    if (!entryScriptRan)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CSystem::CoInit: init.nut could not be run; start-up cannot finish\n");
        return;
    }
    if (CoInitStopped())
        return;
    GUsers.PostSquirrelInit();

    // Levels keep the order in which the script table is iterated, and the first one met becomes
    // m_firstLevel. Without a q_levels table the list and the first level stay empty.
    m_levels.Clear();
    m_firstLevel = String();
    CScriptObject levels = GSquirrel.m_rootTable.GetSubElement("q_levels");
    if (!levels.IsNull())
    {
        CScriptObjectIteration it(levels);
        while (it.Next())
        {
            const String level(it.m_value.GetString());
            if (m_levels.Count() == 0)
                m_firstLevel = level;
            m_levels.PushBack(level);
        }
    }

    SetProgressTarget(0.75f);
    GSaveSystem.InitProfile();
    // Order matters: the languages are scanned before one is chosen, safe mode may then override
    // the choice with English, and only after that does RefreshLanguage apply the result.
    ScanLanguages();
    GUsers.ChooseLanguage();
    if (m_safeMode && SafeModeChooseEnglish())
        VLanguage.ForceSet("EN");
    RefreshLanguage(true);
    ApplyCommandLineSettings();
    GLensFlareManager.Init();
    // The main thread's loading loop owns the clock meanwhile.
    RequestTimerReset();

    GSectorManager.Initialize();
    GFoliageManager.Init();
    // The world was constructed before the scripts started but is initialised only here, after the
    // sector and foliage managers and before the script that begins the game.
    world->Init();
    GSquirrel.RunScript("gameplay/beginGame.nut", false, nullptr);
    if (CoInitStopped())
        return;

    GUIFormsManager.Init();
    if (VUIEnabled.GetInt() != 0)
        GUIFormsManager.SetActive(true);
    RegisterUISampleCommand();
    RegisterScriptsProfilerCommand();
    RegisterFoliageEditorCommand();
    GGameMenuManager.Init();
    if (GGameMenuManager.m_scriptMenuManager.IsNull())
    {
        GLogSystem.PrintF(
            nullptr, LOG_ERROR,
            "CSystem::CoInit: the scripts made no menu manager (q_menuManager); start-up cannot finish\n");
        return;
    }
    GClient.RefreshBindings();
    GEventManager.DelayEventByTime(HeartbeatSeconds, String(), nullptr, this);
    RegisterPlayerSwordObserver();

    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem::Init() --end\n");
    SetProgressTarget(0.8f);
    // Must come before the stage: SetInitStage publishes with a release store, so a main thread
    // that reads stage 1 also sees this value and the rest of CoInit's work.
    m_resourcesLeftAtStart = -1;
    SetInitStage(1);
}
