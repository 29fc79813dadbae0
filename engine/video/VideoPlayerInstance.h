#pragma once
// CVideoPlayerInstance: one video slot of the video player. The game side
// makes it and reads its atomic members; everything else runs on the render
// job: a play request fills the list of files (one video or a playlist's)
// and opens them one after the other, each at the cutscene sound level
// scaled by the video's own ".info" file (section "Main", key "Volume"; 1.0
// without one). Each draw advances the picture (by the video clock, or by
// the stored position of an external sound), uploads it into three
// single-channel plane textures and draws it with the "video" shader, with
// fades, loops, last-frame holds and the scaling modes.
//
// Failure: a file that cannot be opened is logged and stops the instance;
// without an open video Draw draws nothing.
// Threads: the render job, except the atomic members the game side reads
// and the debug view, which the synchronisation at the frame swap fills.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "engine/render/VideoPlayerRender.h"

#include <atomic>

struct VideoPlay;

class CVideoPlayerInstance
{
public:
    CVideoPlayerInstance(int id, const String& name, bool fullscreen, int priority, float timeMultiplier);
    ~CVideoPlayerInstance();
    CVideoPlayerInstance(const CVideoPlayerInstance&) = delete;
    CVideoPlayerInstance& operator=(const CVideoPlayerInstance&) = delete;

    void Play(const SVideoOptionsPlay& options);
    // Ends playing at once (0) or after a fade-out of that many seconds.
    void Stop(float fadeSeconds);
    // Opens the first file of the list and removes it from the list; true
    // when a video is open. A looping request caches the pictures of its last
    // file only (the one opened when it is alone in the list).
    bool BOpenNext();
    void BClose();
    void Pause();
    void Resume();
    // The seek is carried out by the next draw whose picture is due.
    void GoTo(float seconds);
    void SetAlpha(float alpha) { m_alpha = alpha; }
    void SetTimeMultiplier(float multiplier) { m_timeMultiplier = multiplier; }

    void CreateTextures();
    void DestroyTextures();
    // The three planes of the current picture into the textures.
    void UploadVideoTextures();
    // The cutscene level times the file's factor, given to the video sound
    // when it changed (or always with force).
    void UpdateVolume(bool force);

    // Requested or playing, a held last frame counting as finished unless
    // it is fading out.
    bool IsVideoPlaying() const;
    // A video is open and its next picture is not yet due.
    bool IsVideoWait() const;
    // At the frame swap: a stopped instance becomes idle unless a new
    // request is pending.
    void OnThreadSynch();
    // Seeks to the external sound's stored position once the picture is a
    // whole frame behind it; true when a new picture was taken.
    bool SyncWithExternalAudio();

    // One frame into the bound target's rectangle (x, y, w, h) of a screen
    // of screenW x screenH pixels; false without an open video.
    bool Draw(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH, float dt, bool dim,
              unsigned eye);
    // The textures as they are, without advancing the video.
    void RenderFrame(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH, bool dim,
                     unsigned eye);
    void DrawQuad(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                  const Vec4& colour, unsigned eye);

    // The quad (x0, y0, x1, y1 in device units, y down) of a video of
    // videoW x videoH in the rectangle, before the stereo shift.
    static Vec4 QuadRect(EVideoScaling scaling, int videoW, int videoH, unsigned x, unsigned y, unsigned w, unsigned h,
                         unsigned screenW, unsigned screenH);
    // The volume factor of a video's info file ("<folder>\<name>.info").
    static float ReadInfoVolume(const String& file);
    // The info file's path for a video file.
    static String InfoPath(const String& file);

    int GetId() const { return m_id; }
    const String& GetName() const { return m_name; }
    uint32_t GetFileCount() const { return m_fileCount.load(std::memory_order_acquire); }
    bool AreTexturesCreated() const { return m_texturesCreated; }
    const CDynamicTextureOpenGL& GetPlane(int plane) const { return m_planes[plane]; }

    int m_id;
    uint32_t m_externalSoundHandle = 0;
    String m_name;
    bool m_fullscreen;
    int m_priority;
    bool m_stopped = false;
    VideoPlay* m_video = nullptr;
    CDynamicTextureOpenGL m_planes[3]; // Y, V, U
    float m_appliedVolume = 1.0f;
    float m_infoVolume = 1.0f;
    float m_timeMultiplier;
    int m_width = 0;
    int m_height = 0;
    float m_fadeDuration = 0.0f;
    std::atomic<float> m_fadeRemaining{0.0f}; // read by the game side's playing rule
    bool m_loopVideo = false;
    bool m_streamedLoop = false; // the loop outgrew its cache: each pass opens the file again
    bool m_uploadPending = false;
    bool m_wasLastFrame = false;
    std::atomic<int> m_loopOnLastFrame{0};
    std::atomic<int> m_isLastFrame{0};
    std::atomic<int> m_loopNo{0};
    std::atomic<int> m_isPlaying{0}; // 0 idle, 2 requested, 1 playing
    std::atomic<int> m_paused{0};
    TDynArray<String> m_files; // still to open; the first is the next
    String m_currentFile;
    int m_gotoFrame = -1;
    EVideoScaling m_scaling = EVS_FitAll;
    bool m_doFirstFrame = false;
    bool m_alphaPlane = true;
    float m_alpha = 1.0f;
    float m_stereoDepth = 0.0f;
    bool m_texturesCreated = false;

    // The render side's plain members as the debug overlay prints them,
    // copied at each synchronisation: the overlay runs on the main thread
    // while the render job changes the members themselves (a file name
    // replaced there may free the text the overlay would be reading).
    struct SDebugView
    {
        String m_currentFile;
        int m_gotoFrame = -1;
        bool m_loopVideo = false;
        bool m_doFirstFrame = false;
    };
    SDebugView m_debugView;

private:
    // The colour of a draw: dimmed or full, faded and times the alpha.
    Vec4 Colour(bool dim) const;
    // The file list changed: the count the game side reads follows.
    void FilesChanged() { m_fileCount.store(m_files.Count(), std::memory_order_release); }

    std::atomic<uint32_t> m_fileCount{0};
};
