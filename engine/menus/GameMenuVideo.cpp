// Menu videos: full-screen videos the scripts play on the menu instance,
// with the letterbox and its skip hint, the skip by a held key, the input
// block, the game pause and the sound ducking, the agent's loop and end
// events, and the record of titled videos in the player's profile. Main
// thread only; nothing plays while a loading thread runs.
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/movement/MoveAgent.h"
#include "engine/render/VideoPlayerRender.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoPlaylist.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* LetterboxFile = "vx\\letterbox_video.aix";
// The agent event of gameplay notices.
constexpr unsigned AgentEventGameplay = 19;

// A null handle counts as not playing, so callers may pass whatever LetterboxItem gives. An item
// running in reverse, on its way out, counts as not playing either, which lets a new key press
// start it forwards again.
bool PlaysForwards(const CVuriviruObjectPtr& item) { return item && item->visible && !item->timeline_reversedp; }
} // namespace

// Gives null when no letterbox is up, when the manager no longer knows its id or when the item is
// not found, so each caller tests the result before using it.
CVuriviruObjectPtr CGameMenuManager::LetterboxItem(const char* name) const
{
    if (m_letterboxId == -1)
        return CVuriviruObjectPtr();
    const CVuriviruObjectPtr letterbox = GVuriviruManager.GetById(m_letterboxId);
    return letterbox ? letterbox->FindItem(String(name), false) : CVuriviruObjectPtr();
}

bool CGameMenuManager::PlayVideo(const String& name, float skipLock, bool loop, bool holdLastFrame, bool blockInput,
                                 bool pauseGame, int agentId, bool duckSound, int scaling, float stereoDepth)
{
    if (m_loadingThread)
        return false;
    SVideoOptionsPlay options;
    options.SetFileName((String("data\\cs\\") + name).c_str());
    options.m_loopVideo = loop;
    // Looping wins when both are asked for: a looping video is not also told to hold its last
    // frame.
    options.m_loopOnLastFrame = holdLastFrame && !loop;
    options.m_doFirstFrame = false;
    options.m_alphaPlane = true;
    options.m_resetAlpha = true;
    options.m_markAsPlayed = true;
    options.m_scaling = static_cast<EVideoScaling>(scaling);
    options.m_stereoDepth = stereoDepth;
    options.m_singleFile = false;
    if (!GVideoPlayer.Play(m_menuVideoId, options))
    {
        m_videoMode = 0;
        return false;
    }
    if (duckSound)
        GSoundEngine->SetLoadingState(3);
    // Both flags are kept for HandleVideoStop, which unblocks the events and clears the pause bit
    // only when the matching flag is set.
    m_videoBlocksInput = blockInput;
    m_videoPausesGame = pauseGame;
    if (blockInput)
    {
        GSystem.BlockEvents(true);
        GSystem.ClearEvents();
    }
    // Only bit 0 of the pause word is set here and the other bits stay as they are: a word of 4
    // becomes 5, and the listeners are told the previous 4. With a menu open the word is left
    // alone.
    if (pauseGame && Size() == 0 && (GSystem.GetPauseWord() & 1u) == 0)
    {
        const uint32_t previous = GSystem.GetPauseWord();
        GSystem.m_pauseWord = previous | 1u;
        GSystem.OnPauseStateUpdated(previous);
    }
    m_videoAgentId = agentId;
    // The count starts at 0, so VideoStep sends the first "VideoDone" when the player's loop
    // counter reaches 1.
    m_videoLoopCount = 0;
    m_videoMode = 1;
    m_videoSkipLock = skipLock;
    m_videoSkipHeldSince = 0.0f;
    // A negative lock means no letterbox and no hints. Keys still work, since VideoSkipKey refuses
    // them only while the lock is above zero.
    if (skipLock < 0.0f)
    {
        m_letterboxId = -1;
        return true;
    }
    m_letterboxId = GVuriviruManager.StartFile(String(LetterboxFile), 0.0f, 10000.0f, false, true);
    if (m_letterboxId != -1)
    {
        GVuriviruManager.SetUseEngineTime(m_letterboxId, true);
        GVuriviruManager.SetDrawInPause(m_letterboxId, true);
        GVuriviruManager.SetDrawInVideo(m_letterboxId, true);
    }
    if (const CVuriviruObjectPtr text = LetterboxItem("text"))
    {
        // With next to no lock the hint shows at once; otherwise it stays hidden until VideoStep
        // has counted the lock down and starts it.
        if (skipLock < 0.01f)
            text->ForceStart(0.0f, 1.0f, false);
        else
            text->visible = false;
    }
    return true;
}

void CGameMenuManager::PushPlayVideo(const String& name)
{
    m_videoToPlay = String(name).ReplaceF(String(".bik"), String(""), 0);
    Push(GMenuGameIdPlayVideo, 0);
}

void CGameMenuManager::VideoPlayed(const String& file)
{
    // Titles come from the string table and the record goes to the scripts, so without either one
    // nothing is noted.
    if (!GSquirrel.m_initialized || !GLocStringTable.m_loaded)
        return;
    TDynArray<String> files;
    GetVideoFiles(file, files, false);
    for (const String& each : files)
    {
        const String name = CFileSystem::GetFullFileName(each);
        if (!GLocStringTable.HasString(String("video_title_") + CFileSystem::FileName(name)))
            continue;
        const CScriptObject user = MenuScript::World();
        // The user is the same for every file of the list, so a missing one ends the whole loop,
        // while a file without a title is merely passed over.
        if (user.IsNull() || user.IsNull("qm_User"))
            return;
        const CScriptObject profile = user.GetSubElement("qm_User").GetSubElement("qm_Profile");
        if (!profile.IsNull())
            CScriptCallObject(profile).CallMethod("SetVideo").Argument(name.c_str());
    }
}

// A press only notes when the hold began; the skip itself happens in VideoStep once the key has
// been held long enough.
void CGameMenuManager::VideoSkipKey(bool down)
{
    // A NaN lock takes keys as a positive one does.
    if (!(m_videoSkipLock <= 0.0f))
        return;
    if (down)
    {
        // Zero stands for "not held". A repeated key-down during a hold must not move the start,
        // or the hold would never reach its delay.
        if (m_videoSkipHeldSince != 0.0f)
            return;
        m_videoSkipHeldSince = GSystem.GetEngineTime();
        const CVuriviruObjectPtr skip = LetterboxItem("skip");
        if (skip && !PlaysForwards(skip))
        {
            skip->ForceStart(0.0f, 1.0f, false);
            if (const CVuriviruObjectPtr value = skip->FindItem(String("skip_value"), false))
                value->ForceStart(0.0f, 1.0f, false);
        }
        return;
    }
    // Letting go early forgets the hold entirely; the next press counts from the start again.
    m_videoSkipHeldSince = 0.0f;
    const CVuriviruObjectPtr skip = LetterboxItem("skip");
    if (PlaysForwards(skip))
        skip->ForceStart(0.0f, 1.0f, true);
}

void CGameMenuManager::StopVideo()
{
    if (m_loadingThread)
        return;
    if (m_videoMode == 1)
    {
        // While the lock runs, a request to stop is dropped along with the pending events.
        // Afterwards only the player is stopped here: m_videoMode stays 1, so that the next
        // VideoStep sees the video gone and calls HandleVideoStop.
        if (m_videoSkipLock > 0.0f)
        {
            GSystem.ClearEvents();
            return;
        }
        GLogSystem.PrintF(nullptr, LOG_INFO, "CGameMenuManager::StopVideo()\n");
        GVideoPlayer.Stop(m_menuVideoId, 0.0f);
        return;
    }
    // Outside mode 1 the same player id may still be playing or holding its last frame; it is
    // stopped without events or any change to pause and input.
    if (GVideoPlayer.IsVideoPlaying(m_menuVideoId) || GVideoPlayer.IsLastFrameLoop(m_menuVideoId))
        GVideoPlayer.Stop(m_menuVideoId, 0.0f);
}

void CGameMenuManager::SendVideoEvent(int agent, const char* event)
{
    ScriptEvent(agent, AgentEventGameplay, String(event));
}

void CGameMenuManager::HandleVideoStop()
{
    if (m_videoPausesGame && Size() == 0 && (GSystem.GetPauseWord() & 1u) != 0)
    {
        const uint32_t previous = GSystem.GetPauseWord();
        GSystem.m_pauseWord = previous & ~1u;
        GSystem.OnPauseStateUpdated(previous);
    }
    GSoundEngine->SetLoadingState(0);
    // Counts the end of the video as a user action, so that AutoPauseDue does not take the time
    // spent watching for idleness.
    GSystem.m_userActionTime = GSystem.GetEngineTime();
    GSystem.m_inputSeen = true;
    if (m_videoBlocksInput)
    {
        GSystem.BlockEvents(false);
        GSystem.ClearEvents();
    }
    m_videoMode = 0;
    if (m_letterboxId != -1)
    {
        GVuriviruManager.Stop(m_letterboxId, 0.2f);
        m_letterboxId = -1;
    }
    // The id is copied and cleared before the events go out: should a handler start another video,
    // the agent set by that PlayVideo is not wiped afterwards.
    const int agent = m_videoAgentId;
    m_videoAgentId = -1;
    if (agent != -1)
    {
        SendVideoEvent(agent, "VideoStopped");
        SendVideoEvent(agent, "VideoDone");
    }
}

void CGameMenuManager::VideoStep(float dt)
{
    if (!GVideoPlayer.IsVideoPlaying(m_menuVideoId) || (VCanSkipAllCutscenes.GetInt() != 0 && m_videoSkipLock > 0.0f))
    {
        HandleVideoStop();
        return;
    }
    if (m_videoAgentId != -1)
    {
        const int loops = GVideoPlayer.GetLoopCounter(m_menuVideoId);
        // A jump of several loops within one step, say from 1 to 3, sends a single "VideoDone".
        if (loops != -1 && loops > m_videoLoopCount)
        {
            m_videoLoopCount = loops;
            SendVideoEvent(m_videoAgentId, "VideoDone");
        }
    }
    if (m_videoSkipLock > 0.0f)
    {
        m_videoSkipLock -= dt;
        if (m_videoSkipLock <= 0.0f)
        {
            // Keys pressed during the lock are thrown away as it ends, so they cannot act on the
            // video that has just become skippable.
            m_videoSkipLock = 0.0f;
            GSystem.ClearEvents();
            const CVuriviruObjectPtr text = LetterboxItem("text");
            if (text && !text->visible)
                text->ForceStart(0.0f, 1.0f, false);
        }
    }
    if (m_videoSkipHeldSince > 0.0f)
    {
        const float held = GSystem.GetEngineTime() - m_videoSkipHeldSince;
        const float delay = VCutsceneSkipDelay.GetFloat();
        // The share of the delay already held: 0.5 of a delay of 2 gives 0.25. A delay of zero or
        // less counts as full, which avoids the division and lets the first step skip.
        const float f = delay > 0.0f ? std::clamp(held / delay, 0.0f, 1.0f) : 1.0f;
        if (const CVuriviruObjectPtr value = LetterboxItem("skip_value"))
            value->ForceStart(-f, 1.0f, false);
        if (held >= delay)
        {
            // StopVideo must come first, because HandleVideoStop sets m_videoMode to 0 and
            // StopVideo would then take its other branch. Its lock test cannot refuse here, as a
            // hold begins only once the lock is no longer positive.
            StopVideo();
            HandleVideoStop();
        }
    }
}
