#pragma once
// What the renderer knows of the video player: the play request that travels
// through its pre-draw pipe, and the player's render side, which the render
// job calls from the pre-draw messages, the camera view, the Vuriviru video
// texture and the list swap. The player stands above the renderer and
// installs itself into GVideoPlayerRender; until it does, the default
// plays nothing and draws nothing (false).
//
// Threads: the handlers and draw calls run on the render job; OnThreadSynch
// on the thread that swaps the render lists, while it holds both command
// mutexes.

#include "core/base/InstalledService.h"

#include <cstdint>

class CVideoPlayerInstance;

// How a video fits the rectangle it is drawn into; with fw = rectangle width
// / video width and fh likewise, the picture is scaled by:
enum EVideoScaling : int32_t
{
    EVS_FitAll = 0,       // min(fw, fh): the whole picture is visible
    EVS_FitWidth = 1,     // fw
    EVS_FitHeight = 2,    // fh
    EVS_Stretch = 3,      // the rectangle is filled, aspect ignored
    EVS_FitAllInside = 4, // max(fw, fh): the picture covers the rectangle
};                        // any other value: one video pixel per screen pixel

// A play request; 548 bytes in the renderer's pipe (fields in this order).
struct SVideoOptionsPlay
{
    static constexpr uint32_t PipeSize = 548;

    // Stores name as the file name, cut to fit with its terminator.
    void SetFileName(const char* name);

    char m_fileName[256] = {};           // video file or playlist, NUL-terminated
    uint32_t m_externalSoundHandle = 0;  // the sound event started with the video
    char m_externalSoundEvent[256] = {}; // sound event to start with the video; empty none
    float m_externalSoundPosition[3] = {};
    bool m_loopVideo = false; // only for a single file
    bool m_loopOnLastFrame = false;
    bool m_doFirstFrame = false;
    bool m_alphaPlane = true;
    bool m_resetAlpha = true; // alpha back to 1 when playing starts
    bool m_markAsPlayed = true;
    EVideoScaling m_scaling = EVS_FitAll;
    float m_stereoDepth = 0.0f;
    bool m_singleFile = false; // the name is one file even if it names a playlist
};

class IVideoPlayerRender
{
public:
    virtual ~IVideoPlayerRender() = default;

    // --- The pre-draw messages of the video player ---
    virtual void Renderer_OnNewInstance(int, CVideoPlayerInstance*) {}
    virtual void Renderer_OnDestroyInstance(int) {}
    virtual void Renderer_OnPlay(int, SVideoOptionsPlay*) {}
    virtual void Renderer_OnStop(int, float) {}
    virtual void Renderer_OnPause(int) {}
    virtual void Renderer_OnResume(int) {}
    virtual void Renderer_OnGoTo(int, float) {}
    virtual void Renderer_OnSetAlpha(int, float) {}
    virtual void Renderer_OnSetTimeMultiplier(float) {}

    // The fullscreen video into the bound target's rectangle (x, y, width,
    // height) of a screen of renderWidth x renderHeight pixels; dt is the
    // list's frame time, dim draws it darkened behind the scene, eye 0 and
    // 1 are the stereo eyes. False when no fullscreen video is drawn.
    virtual bool Renderer_DrawFullscreen(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned, float, bool,
                                         unsigned)
    {
        return false;
    }
    // The instance's frame into the bound target; false when there is none.
    virtual bool Renderer_Draw(int, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned, float, bool)
    {
        return false;
    }

    // Around a re-creation of the graphics device: the player's textures
    // go with the old device and are made again on the new one.
    virtual void Render_BeforeReset() {}
    virtual void Render_AfterReset() {}

    // The render lists have just changed sides.
    virtual void OnThreadSynch() {}
};

extern constinit TInstalledService<IVideoPlayerRender> GVideoPlayerRender;
inline IVideoPlayerRender& GetVideoPlayerRender() { return GVideoPlayerRender.Get(); }
