#pragma once
// CSystem, the application object, and its one global GSystem. It owns the
// start-up sequence (PreInit, Init on the main thread, CoInit on the "Init"
// thread), the frame loop with its clocks and pause word, the input event
// ring, the start-up stages that the frame loop advances, quitting and
// shutdown. The process entry (game/Main.cpp) drives it.
//
// Failure: Init reports false when start-up cannot finish: the entry scripts
// fail, or a quit is requested before CoInit is done. Everything else logs
// and goes on.
//
// Threads: the main thread, except CoInit (the "Init" thread), the custom-log
// set (under m_customLogLock, any thread) and the start-up progress, which the
// "Init" thread publishes with release stores and the main thread reads with
// acquire loads.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"
#include "core/system/Mutex.h"
#include "core/system/SystemHandles.h"
#include "core/system/Thread.h"
#include "engine/shell/Recorder.h"

#include <atomic>
#include <cstdint>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;
class CTextureRes;
class CVuriviruObject;
class CDebugPhysicsCollisions;
namespace FMOD
{
class Event;
}

// The input events of the system event ring.
enum ESystemEventType : int32_t
{
    ESET_NONE = 0,
    ESET_KEY = 1,  // key code, pressed flag, SDL scancode (0 mouse and synthetic keys)
    ESET_CHAR = 2, // character, 0, 0
    ESET_MOUSE = 3 // horizontal motion, vertical motion, 0
};

struct CSystemEvent
{
    ESystemEventType type = ESET_NONE;
    int32_t value = 0;
    int32_t pressed = 0;
    int32_t scancode = 0;

    // One line for debugging, in a static buffer that the next call overwrites.
    const char* Dump() const;
};

class CSystem : public IEventListener
{
public:
    using EventHandler = void (*)(const SDL_Event& event);

    static constexpr int EventRingSize = 1024;
    static constexpr int KeyDownCount = 512;
    static constexpr int FrameHistorySize = 60;
    static constexpr uint32_t PauseReasonsMask = 0xFFFF;
    static constexpr uint32_t FullPause = 0x10000;
    static constexpr uint32_t FullPauseRequested = 0x20000;
    // Without audio sync the game never advances more per frame than this.
    static constexpr float MaxGameDelta = 0.0667f;
    // Period of the heartbeat event that CSystem posts to itself.
    static constexpr float HeartbeatSeconds = 1.0f;
    // How long a quit during start-up waits for the "Init" thread to end.
    static constexpr unsigned InitStopGraceMilliseconds = 3000;

    // The "Init" thread: runs CoInit.
    class CSystemInitThread : public CThread
    {
    public:
        void ThreadFunction() override;
    };

    CSystem();
    ~CSystem() override;
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    // --- Start-up (SystemStartup.cpp; the loading screen's textures in
    // SystemStages.cpp) ---
    void PreInit();
    bool Init();
    void CoInit();
    // True once a quit during start-up asked CoInit to give up ("Init" thread).
    bool IsInitStopRequested() const { return m_initThread && m_initThread->IsStopRequested(); }
    // True when Init failed while the "Init" thread was still inside CoInit (a
    // script that does not return): nothing may be shut down under it.
    bool IsInitThreadStuck() const { return m_initThread != nullptr && GetInitStage() <= 0; }
    void SetSafeMode();
    void SetInitSquirrelProgress(float fraction);
    bool InitTexturesReady();
    void InitTexturesClear();
    // Reads the switches of the joined command line (safe mode, autoexec
    // file, benchmark mode, the -set:<variable>=<value> settings).
    void ParseCommandLine();
    // Sets the variables of the -set: switches, after the configuration
    // files; an unknown or read-only name, or a switch without "=", is
    // logged and skipped.
    void ApplyCommandLineSettings();
    // With d_screenshot_start_prompt, once: the first frame that shows the
    // start prompt with every texture in is photographed (as "screenshot
    // hud"), and then d_auto_start_menu may answer the prompt.
    void PhotographStartPrompt(const Ptr<CVuriviruObject>& screen);
    // The languages found under the localisation folder, "EN" first.
    void ScanLanguages();

    // --- Language (Language.cpp) ---
    // Applies s_language: its localisation database (English when it has
    // none), its configuration file, the fonts (unless forced), and the
    // localised choice lists of the option variables. Unforced, nothing
    // happens unless the language changed; true when it was applied.
    bool RefreshLanguage(bool force);
    // Asks whether to switch to English; true only for "Yes".
    bool SafeModeChooseEnglish();

    // --- Gameplay recorder (Recorder.cpp) ---
    // A frame line now, while recording (the scripts' RequestRecordingSave).
    void DoRecordingSave();
    // A map-state line, while recording; the world calls it.
    void Recorder_OnChangeMapState(String state);
    void SetRecorderEnabled(bool on) { m_recorder.SetEnabled(on); }
    void SetRecorderPlaying(bool on) { m_recorder.SetPlaying(on); }

    // --- Frame, timer and pause (SystemFrame.cpp, SystemTimer.cpp; bullet time
    // and the mouse multiplier in SystemInput.cpp) ---
    void Frame();
    void TickTimer();
    void Pause(uint32_t reasons);
    void Unpause(uint32_t reasons);
    void SetPauseState(uint32_t state);
    void SetFullPause(bool immediate);
    void ClearFullPause();
    void OnPauseStateUpdated(uint32_t previous);
    void SetTimeMultiplier(float multiplier);
    float GetTimeMultiplier() const { return m_timeMultiplier; }
    void SetBulletTime(float bulletTime);
    void SetMouseMultiplier(float multiplier);
    bool SetDeltaFromAudio(const char* sound);
    int ResourcesLeftToLoadOrStream();
    int ResourcesLeftToLoad();
    int ResourcesLeftToRelease();
    float GetSystemSafeRegionRatio() const { return 1.0f; }
    void SetSafeRegionRatio(float ratio);
    bool ShowSystemSafeRegionSettings() { return false; }
    void OnSystemSafeRegionSettingsClose() {}
    // The statistics row (frame rate, memory) printed into the render list
    // just begun; the render host calls it at the start of every list.
    void DrawStatistics();
    void RenderScene(int view);
    bool IsMainThread() const;
    bool IsEditorEnabled() const { return false; }
    // Game time and the deltas to 0, the counter re-read; the engine time runs
    // on. Main thread only.
    void ResetTimer();
    // The same from another thread: done by the main thread's next TickTimer.
    void RequestTimerReset() { m_timerResetRequested.store(true, std::memory_order_release); }

    // --- Event queue (SystemEvents.cpp; EventLoop, which feeds the input
    // client, in SystemInput.cpp) ---
    void QueueEvent(ESystemEventType type, int value, int pressed, int scancode);
    CSystemEvent GetEvent();
    void EventLoop();
    void PumpMessages();
    void ClearEvents();
    void BlockEvents(bool block);

    // --- Start-up stages and own events (SystemStages.cpp) ---
    void InitStageStep();
    void InitFinalize();
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // --- Quit (SystemQuit.cpp), shutdown, activation (SystemShutdown.cpp) ---
    void Quit(bool force);
    void Shutdown();
    void AppActivate(bool active, bool minimised);
    void ReInit();

    // --- Custom logs (SystemServices.cpp) ---
    void RegisterCustomLog(const char* name);
    void UnregisterCustomLog(const char* name);

    // --- Accessors ---
    float GetEngineTime() const { return m_engineTime.load(std::memory_order_relaxed); }
    float GetGameTime() const { return m_gameTime; }
    float GetGameDelta() const { return m_gameDelta; }
    float GetEngineDelta() const { return m_engineDelta; }
    uint32_t GetPauseWord() const { return m_pauseWord; }
    bool IsPaused() const { return m_pauseWord != 0; }
    int GetInitStage() const { return m_initStage.load(std::memory_order_acquire); }
    void SetInitStage(int stage) { m_initStage.store(stage, std::memory_order_release); }
    float GetProgressTarget() const { return m_progressTarget.load(std::memory_order_acquire); }
    void SetProgressTarget(float target) { m_progressTarget.store(target, std::memory_order_release); }
    uint32_t GetFrameNumber() const { return m_frameNumber; }
    float GetFPS() const { return m_fps; }
    bool IsRunning() const { return m_running; }
    // A quit signal's request (any thread): the next pump quits without the
    // exit question, as a forced Quit does.
    void RequestQuitFromSignal();

    // --- Data (field order of the application object) ---
    SDL_Window* m_window = nullptr;
    EventHandler m_eventHandler = nullptr;
    SDL_Cursor* m_cursors[4] = {};
    QZSys::ThreadID m_mainThreadId = 0;
    CThread* m_initThread = nullptr;     // the running CSystemInitThread; owned
    std::atomic<int32_t> m_initStage{0}; // written by the "Init" thread last, read by the main thread
    int32_t m_loadingScreenId = -1;
    bool m_loadingScreenShown = false;
    bool m_startKeyPressed = false;
    TDynArray<CTextureRes*> m_initTextures;
    std::atomic<float> m_progressTarget{0.0f}; // written by the "Init" thread
    float m_progressShown = 0.0f;
    int32_t m_resourcesLeftAtStart = -1;
    int32_t m_introVideo = 0;
    uint32_t m_pauseWord = 0;
    bool m_active = false;
    bool m_minimised = false;
    bool m_running = false;
    std::atomic<bool> m_quitSignalled{false}; // set by the quit-signal watcher, read by the main thread
    bool m_firstActivation = true;
    uint64_t m_counterFrequency = 1;
    uint64_t m_lastCounter = 0;
    float m_gameTime = 0.0f;
    std::atomic<float> m_engineTime{0.0f}; // written by the main thread, read by any thread
    float m_gameDelta = 0.0f;
    float m_previousGameDelta = 0.0f;
    float m_engineDelta = 0.0f;
    float m_timeMultiplier = 1.0f;
    const char* m_commandLine = "";
    uint8_t m_keyDown[KeyDownCount] = {};
    bool m_shutDown = false;
    bool m_benchmarkMode = false;
    String m_autoexecFile;
    TDynArray<String> m_commandLineSettings; // "<variable>=<value>" of each -set: switch
    bool m_startPromptShot = false;          // the start prompt has been photographed
    int m_startPromptFrames = 0;             // frames that showed it before
    bool m_audioSyncActive = false;
    FMOD::Event* m_audioSyncEvent = nullptr;
    unsigned int m_audioSyncId = 0; // its stored position's key
    bool m_audioSyncHeard = false;  // its position has read above 0
    float m_audioSyncStart = 0.0f;
    bool m_safeMode = false;
    float m_fps = 0.0f;
    float m_frameHistory[FrameHistorySize] = {};
    float m_lastLeftPressTime = 0.0f;
    Vec2 m_lastLeftPressPosition{-999.0f, -999.0f};
    bool m_largeAddressSpace = false;
    float m_safeRegionRatio = 1.0f;
    SDL_Cursor* m_currentCursor = nullptr;
    TDynArray<String> m_versionLines;
    CMutex m_customLogLock;
    TSet<const char*> m_customLogs; // keyed by address; guarded by m_customLogLock
    CSystemEvent m_events[EventRingSize];
    int32_t m_eventsWritten = 0;
    int32_t m_eventsRead = 0;
    bool m_discardEvents = false;
    String m_firstLevel;
    TDynArray<String> m_levels;
    CRecorder m_recorder;
    bool m_startHandled = false;
    uint32_t m_frameNumber = 0;
    float m_userActionTime = 0.0f;
    bool m_inputSeen = false;
    bool m_inputBlocked = false;
    float m_userTimeMultiplier = 1.0f;
    float m_bulletTime = 1.0f;
    TDynArray<String> m_languages;
    CDebugPhysicsCollisions* m_physicsCollisionDebugger = nullptr;
    String m_appliedLanguage;

private:
    // Set by the "Init" thread, taken by the main thread's TickTimer.
    std::atomic<bool> m_timerResetRequested{false};
    // Set by the "Init" thread as its last step, whether CoInit finished or not.
    std::atomic<bool> m_initThreadEnded{false};
    // Pops the oldest event, pumping SDL first when the ring is empty; false
    // when nothing is left.
    bool FetchEvent(CSystemEvent& out);
    void StoreEvent(ESystemEventType type, int value, int pressed, int scancode);
    // Draws the loading screen and pumps until CoInit has finished (true), has
    // given up, or a quit was requested and the "Init" thread stopped or
    // outlasted its grace time (false).
    bool LoadingLoop();
    // Asks CoInit to give up and waits up to the grace time for the "Init"
    // thread; joins it when it ended.
    void StopInitThread();
    void JoinInitThread();
    void DrawLoadingScreen(bool onlyWhenShown);
    void RefreshViewOnce();
    void TickWorldAndGather();
    void UpdateFrameRate();
    void ApplySafeRegion();
    bool BackgroundLoadFrame();
    float AudioSyncFactor();
    void ChooseCursor();
    void InitDrawingServices();
    void InitLoadingScreen();
    void InitFolders();
    // Plays the intro playlist on the intro video instance (not in benchmark mode).
    void PlayIntro();

    // Safe-region values kept across frames by the frame loop.
    float m_lastSafeRegionVariable = 1.0f;
    float m_lastPlatformSafeRegion = -1.0f;
};

extern CSystem GSystem;

// The cursor position that QueueEvent's double-click test reads. It belongs to
// the input client, which plugs its own in when it is built; until then the
// cursor stands at the origin.
using CursorPositionSource = Vec2();
extern constinit TInstalledService<CursorPositionSource> GCursorPositionSource;

// Moves the loading screen's progress bar towards the target.
void RefreshSystemInitProgress(Ptr<CVuriviruObject> screen);
