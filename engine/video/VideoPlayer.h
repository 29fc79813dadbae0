#pragma once
// CVideoPlayer (the one player, GVideoPlayer): plays videos in numbered
// instances. The game side (main thread) creates instances, resolves files
// and playlists, starts an instance's external sound and sends each request
// as a pre-draw command to the render side (the render job), which runs the
// instances and draws the fullscreen one of highest priority (the lowest id
// of equal ones) or an instance into a render target of its own. The two
// sides meet at the list swap (OnThreadSynch), where a finished instance
// becomes idle. The player installs itself as the renderer's video player.
//
// Ids start at 1 and are never reused, so 0 names no instance; requests and
// queries for an id that names none do nothing and answer false, 0 or null.
//
// Threads: the mutex guards the game-side list and the id counter; queries
// search the list without it (only the main thread changes it) and read the
// instances' atomic members. The external sounds are the main thread's; the
// render-side list is the render job's.

#include "core/base/ArrayMap.h"
#include "core/base/String.h"
#include "core/system/Mutex.h"
#include "engine/render/VideoPlayerRender.h"

#include <atomic>

class CVideoPlayerInstance;

class CVideoPlayer : public IVideoPlayerRender
{
public:
    CVideoPlayer();
    ~CVideoPlayer() override;
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    // --- Game side ---
    // Starts the videos' own sound output.
    void Init();
    void SetSoundSystem() {}
    int CreateInstance(const String& name, bool fullscreen, int priority);
    void DestroyInstance(int id);
    // Resolves the file (a bare name: name.lst, else name.ogv; ".bik" plays
    // the ".ogv"), starts the external sound and requests playing; false
    // when no file is found. Writes the external sound's handle into options.
    bool Play(int id, SVideoOptionsPlay& options);
    void Stop(int id, float fadeSeconds);
    void Pause(int id);
    void Resume(int id);
    void GoTo(int id, float seconds);
    void SetAlpha(int id, float alpha);
    void SetTimeMultiplier(float multiplier);
    bool IsFullscreenVideoPlaying() const { return m_fullscreenPlaying.load(std::memory_order_acquire) != 0; }
    bool IsVideoPlaying(int id) const;
    bool IsLastFrameLoop(int id) const;
    // The loop count while playing, else -1; 0 for an id that names none.
    int GetLoopCounter(int id) const;
    bool IsVideoPaused(int id) const;
    CVideoPlayerInstance* GetInstance(int id) const;
    // Destroys every instance and closes the videos' sound output.
    void Shutdown();
    // One line per instance for the debug overlay.
    void GatherRenderListDebug();
    // The external sound's handle of an instance; 0 without one.
    unsigned GetExternalSound(int id) const;

    // --- Render side ---
    void Renderer_OnNewInstance(int id, CVideoPlayerInstance* instance) override;
    void Renderer_OnDestroyInstance(int id) override;
    void Renderer_OnPlay(int id, SVideoOptionsPlay* options) override;
    void Renderer_OnStop(int id, float fade) override;
    void Renderer_OnPause(int id) override;
    void Renderer_OnResume(int id) override;
    void Renderer_OnGoTo(int id, float seconds) override;
    void Renderer_OnSetAlpha(int id, float alpha) override;
    void Renderer_OnSetTimeMultiplier(float multiplier) override;
    bool Renderer_DrawFullscreen(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                                 float dt, bool dim, unsigned eye) override;
    bool Renderer_Draw(int id, unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                       float dt, bool dim) override;
    void Renderer_UpdateFullscreenInstance();
    CVideoPlayerInstance* Renderer_GetInstance(int id) const;
    CVideoPlayerInstance* Renderer_GetFullscreenInstance() const { return m_renderFullscreen; }
    bool Renderer_IsVideoPlaying() const;
    bool Renderer_IsVideoWait() const;
    bool Renderer_IsFadingOut() const;
    bool Renderer_IsPaused() const;
    // Around a re-creation of the graphics device: the plane textures go
    // and come back, the instances keep their flag.
    void Render_BeforeReset() override;
    void Render_AfterReset() override;
    // The lists have changed sides (both command mutexes held).
    void OnThreadSynch() override;

private:
    using TInstances = TArrayMap<int, CVideoPlayerInstance*>;

    static CVideoPlayerInstance* Find(const TInstances& list, int id);
    void SetVideoPlaying(int id, int state);
    // Stops and unregisters the instance's external sound, if any.
    void DeleteExternalAudio(int id);
    void PauseExternalAudio(int id, bool paused);

    CMutex m_mutex;
    float m_timeMultiplier = 1.0f;
    int m_nextId = 1;
    TInstances m_instances; // game side, under m_mutex
    // 0: no fullscreen video plays, 1: one plays, 2: one was just requested.
    std::atomic<int> m_fullscreenPlaying{0};
    TInstances m_renderInstances; // render side
    CVideoPlayerInstance* m_renderFullscreen = nullptr;
    TArrayMap<int, unsigned> m_externalSounds; // id to the sound's event id; main thread
};

extern CVideoPlayer GVideoPlayer;
