#pragma once
// CGameMenuManager (one global, GGameMenuManager): the native side of the
// game menus. The menu stack itself lives in the script object
// "q_menuManager" (m_scriptMenuManager): the manager asks it to push, pop,
// clear and report, and the script calls back through the script menu object
// ("QMenu"): Start when a menu must be shown, HideAnimReady when the hide
// animation has ended, ShowAnimReady when the window may be built.
//
// Life: static initialisation constructs it (it listens for
// "eventViewportResized", fills the key placeholder table and observes
// ui_font_vertical_shift); Init, on the "Init" thread, builds the menu skin,
// binds the script stack and pushes the ids queued before; the frame ticks
// it; Shutdown drops the skin and the window before the script host goes.
//
// Menu switch: Push while a menu is shown stores the id (m_pendingMenu) and
// starts the hide animation (Reset); HideAnimReady pushes it to the script;
// the script calls Start, which asks for the show animation or, for the ids
// without one, builds at once.
//
// Rules of the stack's native side (checked in the checked trees): once
// m_initialized is published no id waits in m_pendingPushes, so the queued
// ids reach the script in their order before any later one; m_currentWindow
// is null or the window of the named menu m_currentMenu, the one shown on
// top; m_pendingMenu holds an id only from a deferred Push to the next
// HideAnimReady, whose push finds the menus hidden and hands it on.
//
// The skin: ten sounds, fifteen colours over the forms manager's default
// skin, six fonts ("ui_font" + "_" + size) and 22 image styles; every
// "eventViewportResized" chooses its metrics and fonts for the screen height
// anew (GameMenuSkin.cpp). Texts pass through MessageCheckKeyCodes, which
// names the bound keys (GameMenuKeyCodes.cpp).
//
// Threads: main thread, but Init (the "Init" thread, while the main thread
// may push: m_pendingPushes is under m_pendingLock and m_initialized is
// published only once the queue is drained) and the loading thread of a
// load request (the state part's m_loadingMutex; GameMenuLoading.cpp).

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/messaging/EventListener.h"
#include "core/system/Mutex.h"
#include "engine/menus/GameMenuMain.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/menus/GameMenuLevelCompleted.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

class CVar;
class CVuriviruObject;

// What the loading screen's installation wait asks: the chunked install
// (the shell's stub reports every level installed) and the pad's cancel
// button. Tests install their own in GMenuLevelInstall.
class IMenuLevelInstall
{
public:
    virtual ~IMenuLevelInstall() = default;
    // Any thread.
    virtual bool IsLevelAvailable(const String& name) const;
    virtual void FetchLevelProgress(const String& name, uint64_t& done, uint64_t& total) const;
    // Gamepad B went down since the last reading; main thread (it reads the pad).
    virtual bool CancelPressed();
};
extern IMenuLevelInstall GDefaultMenuLevelInstall;
extern constinit TInstalledService<IMenuLevelInstall> GMenuLevelInstall;
inline IMenuLevelInstall& LevelInstall() { return GMenuLevelInstall.Get(); }

class CGameMenuManager : public CUIDialogObserver,
                         public IEventListener,
                         public CUIWindowObserver,
                         public CGameMenuManagerState
{
public:
    // The "Loading" thread of a load request (GameMenuLoading.cpp).
    class CLoadingThread;

    // One row of the font metrics table, by falling screen height.
    struct SFontMetrics
    {
        float m_screenHeight;
        int m_fontSize;
        float m_windowPadding;
        float m_spacing;
        float m_scrollBarSize;
        float m_controlPadding;
    };
    static constexpr int FontMetricsRows = 8;
    static const SFontMetrics FontMetrics[FontMetricsRows];

    CGameMenuManager();
    ~CGameMenuManager() override;
    CGameMenuManager(const CGameMenuManager&) = delete;
    CGameMenuManager& operator=(const CGameMenuManager&) = delete;

    // --- Start-up and the skin (GameMenuSkin.cpp) ---
    // The second stage, on the "Init" thread: the menu video instance, the
    // skin, the script stack, then the queued pushes.
    void Init();
    // "eventViewportResized": fonts, metrics and cursor for the new screen
    // height. A resize before Init is kept and applied at Init's end.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    // The resize handling for a screen height H.
    void ApplyScreenHeight(float height);
    Ptr<CUIWindowSkin> GetSkin() const { return m_skin; }
    // The body font of the skin ("vx_20" before Init).
    String GetSkinFont() const;

    // --- The menu stack (GameMenuManager.cpp) ---
    bool Push(String id, int param) override;
    void Pop(bool flag);
    String Top() const override;
    String Bottom() const;
    int Size() const override;
    void Clear(bool flag) override;
    void Reset(bool immediate, bool cancelOptions);
    bool Start(String id, int param);
    bool HideAnimReady();
    // The window factory: builds the window of m_startingMenu, or asks the
    // exit, return-to-main and restart questions, or resumes the latest
    // save (GameMenuFactory.cpp).
    bool ShowAnimReady();
    // The answers to the questions.
    void OnDialogAnswer(int dialogId, int answer) override;
    // A closing window the factory waited for is gone: build now.
    void OnWindowDestroyed(Ptr<CUIWindow> window) override;
    void SetCurrentMenu(String id, Ptr<CUIWindow> window);
    void SetCurrentMenuWindowPosition(float x, float y);
    void SetCurrentMenuWindowVuriviruSuffix(String suffix) { m_windowVuriviruSuffix = suffix; }
    void SetCurrentMenuWindowFadeTimes(float fadeIn, float fadeOut)
    {
        m_windowFadeIn = fadeIn;
        m_windowFadeOut = fadeOut;
    }
    void SetCurrentMenuWindowVuriviruReverseOnDestroy(bool reverse) { m_windowVuriviruReverseOnDestroy = reverse; }
    void QueueMainMenuMessage(int message) { CGameMenuMain::m_queuedMainMenuMessage = message; }
    void SetDrawMenuLevel(int level) { m_drawMenuLevel = level; }
    // d_draw_menu_level when not 0, else the script's level.
    int GetDrawMenuLevel() const;
    // A key or mouse button held, or a pad button down.
    bool AnyKeyDown() const;
    // An agent's script event waiting for the world's tick: agent id, event
    // (EAgentEvents) and the text argument.
    struct SQueuedScriptEvent
    {
        int m_agentId = 0;
        unsigned m_event = 0;
        String m_argument;
    };
    // Sends the queued script events in order and empties the queue (its
    // storage stays). Nothing of the menus queues one: their own events go
    // out at once, and the queue keeps the delivery for one that must wait.
    void SendEvents();
    void Shutdown();

    // --- Key placeholders (GameMenuKeyCodes.cpp) ---
    // The text with "$KEY_...$" and "$KEYS_MOVE$" replaced by the names of
    // the bound keys, or of the pad's buttons while the pad is in use.
    UniString MessageCheckKeyCodes(UniString text) const;

    // --- Loads (GameMenuLoading.cpp) ---
    // The request kinds of m_loadRequest.
    enum ELoadRequest : int
    {
        LoadNone = 0,
        LoadMap = 1,
        LoadWorld = 2,
        LoadWorldNormalSave = 3,
        LoadScriptScreen = 4,
        LoadRestart = 5,
        LoadMapState = 6,
        LoadCancelled = 7,
    };
    // The loading states of m_loadingState.
    enum EMenuLoadingState : int
    {
        LoadingNone = 0,
        LoadingRequested = 1,
        LoadingRunning = 2,
        LoadingWarmup = 3,
        LoadingWarmupDone = 5,
        LoadingStarted = 6,
        LoadingWaitKey = 7,
    };
    // Once a frame (GameMenuTick.cpp): while a load is in progress only the
    // loading step; otherwise the menu video, the menu script, the skin's
    // shadow and focus pulse, the overlay and automatic pauses, the queued
    // events and the cursor lock.
    void Tick();
    // Each request is refused (false, nothing changed) while another is
    // pending or running.
    bool RequestLoadMap();
    bool RequestLoadWorld(bool fullSave);
    bool LoadingStart(bool pause);
    float LoadingStop(bool unused);
    void RequestRestartMap() override;
    // Called by the world when its sections must change: refused while any
    // load is pending or running. gatherOnce: the first loading frame also
    // gathers the world once (mode 1, else 2); value is kept for the end.
    void RequestMapStateChange(bool gatherOnce, int value);
    // The common start of kinds 1 to 5: the screen, the pauses, the thread.
    // False when s_disable_loading_thread ran the phases here instead.
    bool RequestLoad(bool pause);
    // Progress from the scripts; target -1 for none.
    void LoadingTick(float progress, float target);
    // A level not yet installed makes the next load wait for it.
    void SetLoadingLevelName(const String& name);
    void SetLoadingVideo(const String& name) { m_loadingVideo = name; }
    void SetLevelStartsWithChapter(bool chapter) { m_levelStartsWithChapter = chapter; }
    void SetLoadingState(int state)
    {
        CMutex::CScopedLock lock(&m_loadingMutex);
        m_loadingState = state;
    }
    void LoadingFinalize() override;
    void MapStateChangeFinalize();
    // Asks a running loading thread to stop, waits for it and ends the load.
    void ForceStopLoading();
    // Moves the shown value forward only.
    void SetProgressBarPosition(const Ptr<CVuriviruObject>& screen, float position, float& shown, bool) override;

    // --- Menu videos (GameMenuVideo.cpp) ---
    // Plays "data\cs\" + name on the menu instance; false during a load or
    // when the player refuses. skipLock: negative no letterbox and no skip,
    // else seconds of real time before a held key may skip.
    bool PlayVideo(const String& name, float skipLock, bool loop, bool holdLastFrame, bool blockInput, bool pauseGame,
                   int agentId, bool duckSound, int scaling, float stereoDepth);
    // Stores name without ".bik" for the script and pushes "play_video".
    void PushPlayVideo(const String& name);
    // Each listed file with a "video_title_" text goes to the profile.
    void VideoPlayed(const String& file) override;
    // A key or button held or released while a video plays.
    void VideoSkipKey(bool down) override;
    // Stops the instance (only drops queued input inside the skip lock); the
    // next frame's video step ends the video state.
    void StopVideo();
    // Ends the video state: the pause, the ducking, the input block, the
    // letterbox, then the agent's "VideoStopped" and "VideoDone".
    void HandleVideoStop();

    // --- Messages, hints, floating messages and briefings
    // (GameMenuMessages.cpp; drawn by Render, GameMenuRender.cpp) ---
    enum EMessageType : int
    {
        EMT_Message = 0,
        EMT_Hint = 1,
        EMT_LevelUp = 2,
    };
    // One display line: wrapped and trimmed, the stack's spacing after it
    // (1.5 on a message's last line, 1.1 before), the agent told when it has
    // been typed (-1 none; only a message's last line carries it).
    class CMessage
    {
    public:
        UniString m_text;           // as drawn: without markup
        TDynArray<unsigned> m_tags; // its characters' values (a key's button run); empty: all plain
        float m_spacing = 0.0f;
        int m_agentId = -1;
        EMessageType m_type = EMT_Message;
        // Tells the line's agent "MessageShown", unless a save is written.
        void OnShown() const;
    };
    // One of the ten places on screen; an empty text is a free slot. While
    // its line is typed m_age is the typing timer.
    class CMessageSlot : public CMessage
    {
    public:
        float m_age = 0.0f;
        float m_showTime = 0.0f; // fully visible this long, then a fade of 0.3 s
        float m_x = 0.0f;        // left edge, window pixels
        float m_y = 0.0f;        // offset from the newest line (0, older lines above)
    };
    // A text typed into the "text" item of a playing Vuriviru object.
    class CFloatingMessage
    {
    public:
        int m_id = 0;
        UniString m_text;
        String m_key;                              // names the voice-over "VO/strings/" + key
        TDynArray<UniString> m_lines;              // wrapped on the first visible frame, as drawn
        TDynArray<TDynArray<unsigned>> m_lineTags; // each line's character values; empty: plain
        int m_typedLine = 0;
        int m_typedChar = 0;
        float m_typeTimer = 0.0f;
        float m_scrollWait = 0.0f;
        int m_firstLine = 0;
        float m_scrollOffset = 0.0f;
        int m_vuriviruId = -1;
        String m_font;
        float m_time = 10.0f; // display time: a reading time, 0 while a voice-over plays
        bool m_scrolling = false;
        float m_scrollAnim = 0.0f;
        bool m_paused = false;
        bool m_briefing = false; // shows a briefing: it goes before every other
        String m_voice;
        float m_voiceEndTime = -1.0f; // game clock when the voice was found ended
        // What the frames find of its Vuriviru and items, kept while they stay.
        CVuriviruManager::CPlayingLookup m_playing;
        CVuriviruObject::SItemLookup m_textItem;
        CVuriviruObject::SItemLookup m_arrowsItem;
    };
    // A floating message that waits for a quiet moment in "vx\hud\briefing".
    class CBriefing
    {
    public:
        int m_floatingId = -1;
        int m_vuriviruId = -1;
        String m_key;
        UniString m_text;
        String m_extra;           // kept, not read
        float m_startTime = 0.0f; // when it appeared, later when it began to close
        int m_agentId = -1;       // told "BriefingEnd"; -1 none
        bool m_hint = false;      // hint sounds; closes at once while hints are off
    };
    static constexpr int MessageSlotCount = 10;

    // The text as lines (its key placeholders replaced and its markup taken
    // out, at every line feed, then wrapped to 0.7 times the viewport height
    // in the skin's huge font), queued in order.
    void PushMessage(const UniString& text, EMessageType type, int agentId, const String& tag);
    // The localised "UI_prefix_hint" and the text, unless g_enable_hints is 0.
    void AddHint(const UniString& text, int agentId);
    // The localised "UI_msg_level_up"; the level is not used.
    void LevelUp(int level);
    // r_show_grid to 0; the floating messages and briefings go (their
    // Vuriviru stopped at once); with all also the queued and shown lines.
    void ClearMessages(bool all);
    // A line queued, a shown line younger than minAge, or more than maxCount
    // shown lines.
    bool HasMessages(float minAge, int maxCount) const;
    // Ids 0, 1, 2, ... for the process's life.
    int CreateFloatingMessage(const String& key, const UniString& text, int vuriviruId);
    void DeleteFloatingMessage(int) {}
    // 0 for an unknown id.
    float FloatingMessageTime(int id) const;
    void PauseFloatingMessage(int id, bool pause);
    void PushBriefing(const String& key, const UniString& text, const String& extra, bool hint, int agentId);
    // The achievement (tier below 0) or its tiers 0 to min(tier, 3), in
    // order, unlocked or locked with the user service.
    void AchievementUnlocked(const String& name, const String& text, int tier, bool flag);
    void AchievementLocked(const String& name, int tier);
    // Once an ordinary frame, after the tick: advances and draws the
    // briefing, the floating messages and the message lines (nothing while
    // the loading screen is up).
    void Render();

    // --- Game state and result hooks (GameMenuResults.cpp) ---
    // The localised name of a difficulty level 0 to 4; empty for others.
    static UniString DifficultyName(int level);
    // Asked of the script user "qm_User" of "q_World".
    bool IsSurvival() const override;
    int GetCurrentDifficulty() const override;
    // The stack cleared, floating messages and briefings gone (lines kept),
    // "level_completed" pushed with the agent.
    void LevelCompleted(int agentId);
    // Everything cleared but the stack; the rates kept; "level_completed" -1.
    void BenchmarkCompleted(float average, float minimum, float maximum);
    // Opens the in-game statistics (-2) over a running level, or closes them.
    void ToggleInGameStats();
    // "AgentEvent"(agent, event, text) of the script world, unless a save is written.
    static void ScriptEvent(int agentId, unsigned event, const String& text);
    void SecretFound() {}
    void ObjectiveAdded(const UniString&, const String&) {}
    void ObjectiveChanged(const UniString&, const String&) {}
    void ObjectiveRemoved(const UniString&, const String&) {}
    void CreateSurvivalInfo() {}

    // --- Fields (the menu stack's and the skin's; the shared ones are the
    // state part's) ---
    std::atomic<bool> m_initialized{false}; // published by Init once the queue is drained
    std::atomic<bool> m_stackBound{false};  // Init has bound the script stack: Start works
    mutable CMutex m_pendingLock;           // guards m_pendingPushes and m_resizePending
    TDynArray<String> m_pendingPushes;      // ids pushed before Init; under m_pendingLock
    bool m_resizePending = false;           // a resize arrived before Init; under m_pendingLock
    int m_menuVideoId = 0;
    int m_mapStateValue = -1;        // of the running map-state switch
    bool m_loadingThreadDone = true; // under m_loadingMutex; false from a request to the thread's end
    bool m_loadingFinalized = true;  // false from a request to its end
    String m_loadingVideo;
    bool m_levelStartsWithChapter = false;
    String m_videoToPlay; // queued to play; empty for none
    String m_windowVuriviruSuffix;
    float m_windowFadeIn = 0.0f;
    float m_windowFadeOut = 0.0f;
    bool m_windowVuriviruReverseOnDestroy = true;
    Ptr<CUIWindowSkin> m_skin;
    unsigned m_primaryFocusColor = 0;
    TMap<UniString, UniString> m_keyCodes; // placeholder to console command
    String m_startingMenu;
    int m_startingMenuParam = 0;
    String m_pendingMenu; // pushed again when the hide animation ends
    int m_pendingMenuParam = 0;
    Ptr<CUIWindow> m_currentWindow;
    String m_currentMenu;
    String m_focusReturnMenu;
    CUIWindow* m_windowBeingDestroyed = nullptr; // not owned; while it reports its end
    UniString m_pendingInfoText;                 // shown, already localised, over the next window or question
    float m_benchmarkFpsAvg = 0.0f;
    float m_benchmarkFpsMin = 0.0f;
    float m_benchmarkFpsMax = 0.0f;
    int m_restartRequests = 0; // RequestRestartMap calls, accepted or not
    int m_finalizeCount = 0;   // LoadingFinalize calls that ended a load

    // The load in progress (GameMenuLoading.cpp). Under m_loadingMutex: the
    // state part's m_loadingState, and m_loadingPhase, m_loadingThreadDone,
    // the progress values, m_loadRequest's writes by the thread and the
    // installation flags.
    int m_loadingPhase = 0;                  // 0 to 12, moved in turns by the thread and the step
    float m_loadingProgress = 0.0f;          // shown, 0 to 1
    float m_loadingProgressConfirmed = 0.0f; // reported, or reached by the streaming
    float m_loadingProgressTarget = -1.0f;   // where the shown value creeps to; -1 none
    float m_loadingWarmupTime = 0.0f;        // seconds of warm-up left
    int m_loadingCompletion = 0;             // 0 "LoadingIsCompleted", 1 "...NormalSave"
    bool m_loadingStopRequested = false;     // the script closed its loading screen
    int m_loadingPeakCount = 0;              // most resources seen loading after the thread
    String m_loadingLevelName;
    bool m_levelDownloadPending = false;
    bool m_levelDownloadDone = false;
    bool m_installCancelPressed = false; // the frame saw the pad's B during the wait
    bool m_installScreen = false;        // the screen shows the installation (download items and hints)
    CVuriviruObject::CAbsoluteInfo m_loadingVuriviruInfo; // the screen over the viewport
    float m_progressBarPosition = 0.0f;                   // what the bar shows; forward only
    uint64_t m_loadRequestStamp = 0;                      // processor ticks at the request
    uint64_t m_loadingTickStamp = 0;                      // of the last redraw without a thread
    float m_loadingAnimTime = 0.0f;
    CVuriviruObjectPtr m_loadingVuriviru; // private copy of the loading screen; null none
    bool m_levelCompletedShown = false;
    String m_loadingFailedCall; // the thread's continuation that returned nothing
    // The loading frames of the current load and the longest, for the log.
    unsigned m_loadingFrames = 0;
    float m_longestLoadingFrame = 0.0f;
    // The frame's own state (GameMenuTick.cpp): the shadow's wander step and
    // the overlay as last seen.
    float m_shadowTime = 0.0f;
    float m_shadowInterval = 0.0f;
    Vec2 m_shadowFrom{0.0f, 0.0f};
    Vec2 m_shadowTo{0.0f, 0.0f};
    bool m_externalInterfaceUp = false;
    bool m_menusOpen = false; // the stack held a menu at the last tick
    // The menu video (GameMenuVideo.cpp).
    int m_videoLoopCount = 0;
    int m_videoAgentId = -1; // told of loops and the end; -1 none
    bool m_videoBlocksInput = false;
    bool m_videoPausesGame = false;
    float m_videoSkipHeldSince = 0.0f; // real time the skip key went down; 0 none
    int m_letterboxId = -1;
    // The message lines' display (GameMenuRender.cpp): 0 idle, 1 typing
    // slot 0, 2 moving the stack up.
    float m_msgPhaseTime = 0.0f; // runs at twice the time while moving
    float m_msgShiftDuration = -1.0f;
    int m_msgState = 0;
    int m_msgCharIndex = 0; // typed so far; negative: the wait before the first
    int m_msgCharLimit = 0; // where the cursor after the last character ends
    float m_msgCharInterval = 0.0f;
    float m_msgBlinkTime = 0.4f;
    float m_msgBlinkPeriod = 0.4f;
    CMessageSlot m_messageSlots[MessageSlotCount]; // 0 the newest
    TMap<int, CMessage> m_messages;                // queued, by ascending id
    TMap<int, CFloatingMessage> m_floatingMessages;
    TDynArray<CBriefing> m_briefings;                   // 0 is the current one
    TDynArray<SQueuedScriptEvent> m_queuedScriptEvents; // main thread; sent by SendEvents

private:
    // The frame's parts (GameMenuTick.cpp).
    bool AutoPauseDue(bool cutscene, bool noArea) const;
    // When the first menu opened or the last one closed since the last tick,
    // every gameplay button lets go: a key held into a menu and released
    // there, or still held when it closes, leaves the player standing.
    void ReleaseButtonsOnMenuChange();
    void WanderShadow(float dt);
    void PulseFocus();
    void LockCursor();
    // The menu video's part of the frame (GameMenuVideo.cpp).
    void VideoStep(float dt);
    CVuriviruObjectPtr LetterboxItem(const char* name) const;
    static void SendVideoEvent(int agent, const char* event);
    // The loading step, once a frame while a load is in progress.
    void LoadingStep();
    // The main thread's move of the current phase (true when it has one);
    // inline, a wait redraws the screen.
    bool MainPhaseMove(bool inlineLoad);
    bool LoadPending();
    void JoinLoadingThread();
    void UndoCancelledLoad();
    // The warm-up, the start of the level and the prompt.
    void WarmupStep(float dt);
    void LevelNotFound();
    // The level's video (held on its last frame, marked as played) or a
    // generic one (looping) on the menu instance; false when it does not start.
    bool PlayLoadingVideo(const String& file, bool levelVideo);
    // A request's screen: the level's video, the generic one, else images.
    void ChooseLoadingBackground();
    void DropLoadingScreen();
    // An open dialog or a window being left refuses every push.
    bool PushRefused() const;
    // Push's "ingame" rules; true when they decided, the result in accepted.
    bool PushInGame(int param, bool& accepted);
    // Push's last steps: to the script at once, or after the hide animation.
    bool PushToScript(String id, int param);
    void FillKeyCodes();
    void BuildSkin();
    // Ten sounds, fifteen colours and 22 styles of the menu skin.
    void FillSkinTables();
    // The skin's font of large texts, in which messages are laid out.
    const String& HugeFont() const;
    // Render's parts (GameMenuRender.cpp).
    void BriefingStep();
    void FloatingMessagesStep(float dt);
    void RenderFloatingMessage(CFloatingMessage& message, CVuriviruObject& root, CVuriviruObject& text, float step);
    // The drawing and pause of a message's Vuriviru, set where they differ.
    static void ShowFloatingMessage(const CFloatingMessage& message, bool shown);
    // The lines wrapped into the box, the font shrunk until they fit (at
    // most six sizes), the reading time or the voice-over.
    void LayOutFloatingMessage(CFloatingMessage& message, float width, float height, int& lastVisible);
    void ScrollFloatingMessage(CFloatingMessage& message, int lastVisible, float lineHeight, float step);
    void MessagesStep(float dt);
    // One step of at most 0.03 s of the lines' display; shift is the stack's
    // rise while it moves.
    void MessageSubStep(float s, float& shift);
    void DrawMessages(float dt, float shift, unsigned colour);
    // A slot's place as a frame rounded it down, kept while the place stays
    // to the bit (the first, NaN, matches nothing): most frames move no line.
    struct SRoundedPlace
    {
        Vec2 m_from{std::numeric_limits<float>::quiet_NaN(), 0.0f};
        Vec2 m_rounded{0.0f, 0.0f};
    };
    SRoundedPlace m_roundedPlaces[MessageSlotCount];
    // The values of a line's typed part, so that the cursor after it prints
    // plain; kept to spare an allocation a frame.
    TDynArray<unsigned> m_typedTags;
    void StartMessageMove();
    // A value of the C library's generator scaled into [0, 1).
    static float RandomUnit();
    void SetAchievement(const String& name, int tier, bool unlocked);

public:
    // Whether a level is loaded: the script world's area.
    static bool AreaLoaded();

private:
    // The factory's question: the texts of the keys, its dialog id.
    void Ask(const char* textKey, const char* firstKey, const char* secondKey, int dialogId);
    // The notice the profile system left, over the current window.
    void ShowPendingNotice();
    void Refocus(const String& menu);
    // "UpdateProfile" on the script user, then the profile saved at once.
    void SaveProfileOfGame(bool survivalScore);
};

// Copies ui_font_vertical_shift into the menu skin.
void OnMenuManagerVarChanged(String name, CVar* var);

// A name from outside the game made usable. Profile mode (false): the
// characters whose lower-case form is both in the localised
// "UI_profile_allowed_chars" and among the letters, digits, "_", "-" and
// blank (the name becomes a folder), their case kept, at most
// MaxProfileNameLength of them. Display mode (true): every character, "?"
// for one the skin's body font lacks, cut to MaxDisplayNameLength with "...".
constexpr size_t MaxProfileNameLength = 16;
constexpr size_t MaxDisplayNameLength = 40;
UniString MakeAcceptableProfileName(const UniString& name, bool displayMode);
// The characters a typed profile name may hold: the localised list within
// the same safe set, each letter in both cases (as MakeAcceptableProfileName
// takes them).
UniString ProfileNameAllowedChars();

extern CGameMenuManager GGameMenuManager;
