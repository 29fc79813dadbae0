// The engine clock and the pause word. The engine time follows the counter and
// never stops; the game time stands still while any pause bit is set, is
// scaled by the time multiplier and, unless a sound drives the clock, advances
// at most MaxGameDelta per frame so that a long frame cannot make the world
// jump.
#include "core/system/Timer.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "squirrel/host/ScriptInterface.h"
#include "engine/render/Render.h"
#include "engine/render/SceneParams.h"
#include "engine/console/CVar.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"
#include "engine/video/VideoPlayer.h"

#include <algorithm>

namespace
{
// The pause reason that pauses without the overlay.
constexpr uint32_t PauseWithoutOverlay = 2;
constexpr float AudioSyncTolerance = 0.024f;
constexpr float AudioSyncFar = 0.5f;
constexpr float OverlayScreenBlur = 0.1f;
} // namespace

float CSystem::AudioSyncFactor()
{
    if (!m_audioSyncActive)
        return -1.0f;
    const float position = GSoundEngine->GetStoredCurrentSoundPosition(m_audioSyncId);
    // A stored position reads 0 both before the sound is heard and once it
    // has ended: 0 after a reading above 0 is the end.
    if (position < 0.0f || (position == 0.0f && m_audioSyncHeard))
    {
        SetDeltaFromAudio("");
        return -1.0f;
    }
    if (position > 0.0f)
        m_audioSyncHeard = true;
    const float drift = m_gameTime - m_audioSyncStart - position;
    if (drift > AudioSyncTolerance)
        return drift > AudioSyncFar ? 0.5f : 0.8f;
    if (drift < -AudioSyncTolerance)
        return drift < -AudioSyncFar ? 2.0f : 1.25f;
    return -1.0f;
}

void CSystem::TickTimer()
{
    if (m_timerResetRequested.exchange(false, std::memory_order_acquire))
        ResetTimer();
    const float factor = AudioSyncFactor();
    const uint32_t pause = m_pauseWord;
    const uint64_t counter = QZSys::GetTSCValue();
    m_engineDelta =
        static_cast<float>(static_cast<double>(counter - m_lastCounter) / static_cast<double>(m_counterFrequency));
    if (factor >= 0.0f)
        m_engineDelta *= factor;
    m_lastCounter = counter;

    m_previousGameDelta = m_gameDelta;
    if (pause != 0)
        m_gameDelta = 0.0f;
    else
    {
        m_gameDelta = m_timeMultiplier == 1.0f ? m_engineDelta : m_engineDelta * m_timeMultiplier;
        if (factor < 0.0f)
            m_gameDelta = std::min(m_gameDelta, MaxGameDelta);
        m_gameTime += m_gameDelta;
    }
    m_engineTime.store(GetEngineTime() + m_engineDelta, std::memory_order_relaxed);
}

void CSystem::ResetTimer()
{
    m_gameTime = 0.0f;
    m_lastCounter = QZSys::GetTSCValue();
    m_gameDelta = 0.0f;
    m_previousGameDelta = 0.0f;
    m_engineDelta = 0.0f;
}

void CSystem::Pause(uint32_t reasons)
{
    if ((m_pauseWord & reasons) == reasons)
        return;
    const uint32_t previous = m_pauseWord;
    m_pauseWord |= reasons;
    OnPauseStateUpdated(previous);
}

void CSystem::Unpause(uint32_t reasons)
{
    if ((m_pauseWord & reasons) == 0)
        return;
    const uint32_t previous = m_pauseWord;
    m_pauseWord &= ~(reasons & PauseReasonsMask);
    OnPauseStateUpdated(previous);
}

void CSystem::SetPauseState(uint32_t state)
{
    const uint32_t previous = m_pauseWord;
    m_pauseWord = (m_pauseWord & ~PauseReasonsMask) | state;
    OnPauseStateUpdated(previous);
}

void CSystem::SetFullPause(bool immediate)
{
    const uint32_t previous = m_pauseWord;
    if (immediate)
    {
        if (m_pauseWord & FullPause)
            return;
        m_pauseWord |= FullPause;
    }
    else
    {
        if (m_pauseWord & ~PauseReasonsMask)
            return;
        m_pauseWord |= FullPauseRequested;
    }
    OnPauseStateUpdated(previous);
}

void CSystem::ClearFullPause()
{
    CSoundEngine::MarkForWrite();
    const uint32_t previous = m_pauseWord;
    m_pauseWord &= PauseReasonsMask;
    if (GSquirrel.m_initialized)
        OnPauseStateUpdated(previous);
    CSoundEngine::UnmarkForWrite();
}

void CSystem::OnPauseStateUpdated(uint32_t previous)
{
    const bool paused = m_pauseWord != 0;
    if (paused != (previous != 0))
    {
        GSoundEngine->SetGameMode(paused);
        ShellScripts::SetWorldPaused(paused);
    }
    const uint32_t overlayBefore = previous & ~PauseWithoutOverlay;
    const uint32_t overlayNow = m_pauseWord & ~PauseWithoutOverlay;
    if ((overlayBefore != 0) == (overlayNow != 0))
        return;
    if (overlayNow != 0)
    {
        CSceneParamBlock overlay = GSceneParams.m_currentBlock;
        overlay.m_screenBlur = OverlayScreenBlur;
        GSceneParams.ParamsSetOverlay(overlay);
    }
    else if (GameMenuState().GetLoadingState() != 2)
        GSceneParams.ParamsUnsetOverlay();
}

void CSystem::SetTimeMultiplier(float multiplier)
{
    m_userTimeMultiplier = multiplier;
    GVideoPlayer.SetTimeMultiplier(multiplier);
    m_timeMultiplier = m_bulletTime * multiplier;
}

bool CSystem::SetDeltaFromAudio(const char* sound)
{
    if (sound && sound[0])
    {
        CSoundInstance* instance = GSoundEngine->PlayAndForget(sound, nullptr, false, false);
        if (!instance)
            return false;
        m_audioSyncEvent = instance->GetEvent();
        m_audioSyncId = CSoundEngine::GetEventId(m_audioSyncEvent);
        GSoundEngine->LockPositions();
        GSoundEngine->SetStoredCurrentSoundPosition(m_audioSyncId, 0.0f);
        GSoundEngine->UnlockPositions();
        m_audioSyncActive = true;
        m_audioSyncHeard = false;
        m_audioSyncStart = m_gameTime;
        return true;
    }
    m_audioSyncActive = false;
    if (!m_audioSyncEvent)
        return false;
    GSoundEngine->LockPositions();
    GSoundEngine->RemoveStoredCurrentSoundPosition(m_audioSyncId);
    GSoundEngine->UnlockPositions();
    // A handle that has ended, or the one handle of an event that plays
    // once at a time, goes to the event's next play under a new id: the
    // sound is ours to stop only while its id still finds it (a script
    // may have started the event again).
    FMOD::Event* event = nullptr;
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    if (system && system->getEventById(m_audioSyncId, &event) == FMOD::OK)
        event->stop(false);
    m_audioSyncEvent = nullptr;
    m_audioSyncId = 0;
    return true;
}

int CSystem::ResourcesLeftToLoadOrStream()
{
    if (VLoadStreamingLock.GetInt() == 0)
        return 0;
    return GRender.GetTexturesToLoad() + GRender.GetTexturesToStream();
}

int CSystem::ResourcesLeftToLoad() { return VLoadStreamingLock.GetInt() == 0 ? 0 : GRender.GetTexturesToLoad(); }

int CSystem::ResourcesLeftToRelease() { return VLoadStreamingLock.GetInt() == 0 ? 0 : GRender.GetTexturesToRelease(); }
