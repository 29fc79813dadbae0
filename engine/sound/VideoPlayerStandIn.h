#pragma once
// Stand-in for the video player until it is built: what start-up, the frame,
// shutdown and the renderer's pre-draw messages call, under the real names.
// Instances get ids but nothing ever plays; the render-side operations only
// note their last call. The video player replaces this file and its source.

#include <cstdint>

// How a video fits the rectangle it is drawn into.
enum EVideoScaling : int32_t
{
    EVS_FitAll = 0,       // the whole picture is visible
    EVS_FitWidth = 1,     // the width fills the rectangle
    EVS_FitHeight = 2,    // the height fills the rectangle
    EVS_Stretch = 3,      // the picture fills the rectangle, aspect ignored
    EVS_FitAllInside = 4, // the picture covers the rectangle
};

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

class CVideoPlayer
{
public:
    // The render-side operation called last, with its arguments.
    enum ERendererCall
    {
        ERC_None,
        ERC_NewInstance,
        ERC_DestroyInstance,
        ERC_Play,
        ERC_Stop,
        ERC_Pause,
        ERC_Resume,
        ERC_GoTo,
        ERC_SetAlpha,
        ERC_SetTimeMultiplier,
    };
    struct SRendererCall
    {
        ERendererCall m_call = ERC_None;
        unsigned m_instance = 0;
        unsigned m_value = 0;  // second value, position
        float m_number = 0.0f; // fade, alpha, multiplier
        SVideoOptionsPlay m_options;
    };

    void Init() {}
    void Shutdown() {}
    int CreateInstance(const char*, bool, int) { return ++m_lastInstance; }
    void Play(int, const SVideoOptionsPlay&) {}
    bool IsPlaying(int) const { return false; }
    void Stop(int, float) {}
    void SetTimeMultiplier(float) {}
    // Hook for a re-created sound engine.
    void SetSoundSystem() {}
    void GatherRenderListDebug() {}
    // The renderer's lists have just changed sides (both command mutexes held).
    void OnThreadSynch() {}

    // --- Render side: run from the renderer's pre-draw messages ---
    void Renderer_OnNewInstance(unsigned id, unsigned value) { Note(ERC_NewInstance, id, value, 0.0f); }
    void Renderer_OnDestroyInstance(unsigned id) { Note(ERC_DestroyInstance, id, 0, 0.0f); }
    void Renderer_OnPlay(unsigned id, SVideoOptionsPlay* options);
    void Renderer_OnStop(unsigned id, float fade) { Note(ERC_Stop, id, 0, fade); }
    void Renderer_OnPause(unsigned id) { Note(ERC_Pause, id, 0, 0.0f); }
    void Renderer_OnResume(unsigned id) { Note(ERC_Resume, id, 0, 0.0f); }
    void Renderer_OnGoTo(unsigned id, unsigned position) { Note(ERC_GoTo, id, position, 0.0f); }
    void Renderer_OnSetAlpha(unsigned id, float alpha) { Note(ERC_SetAlpha, id, 0, alpha); }
    void Renderer_OnSetTimeMultiplier(float multiplier) { Note(ERC_SetTimeMultiplier, 0, 0, multiplier); }

    // The full-screen video of the camera view: no video plays, so nothing
    // is drawn (false). The calls are counted, the last one kept.
    struct SFullscreenDraw
    {
        unsigned m_x = 0;
        unsigned m_y = 0;
        unsigned m_width = 0;
        unsigned m_height = 0;
        unsigned m_renderWidth = 0;
        unsigned m_renderHeight = 0;
        float m_time = 0.0f;
        bool m_background = false;
        unsigned m_eye = 0;
    };
    bool Renderer_DrawFullscreen(unsigned x, unsigned y, unsigned width, unsigned height, unsigned renderWidth,
                                 unsigned renderHeight, float time, bool background, unsigned eye);

    // A video instance's frame into the bound target: no instance plays, so
    // there is none to draw (false).
    bool Renderer_Draw(int, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned, float, bool) { return false; }

    SRendererCall m_lastRendererCall;
    SFullscreenDraw m_lastFullscreenDraw;
    unsigned m_fullscreenDrawCount = 0;

private:
    void Note(ERendererCall call, unsigned id, unsigned value, float number);

    int m_lastInstance = 0;
};

extern CVideoPlayer GVideoPlayer;
