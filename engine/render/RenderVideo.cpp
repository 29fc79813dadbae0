// The renderer's window, device and video mode: the adapters and their modes,
// the output size and safe region from the settings, the SDL window with its
// OpenGL context, the mode set that (re)creates everything sized by it, the
// video-mode restart, the default texture quality and the device shutdown.
// Everything here runs on the main thread while no render job draws.
#include "engine/render/RenderLocal.h"

#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDeviceStart.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/OcclusionQueryManager.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/render/VideoPlayerRender.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceVars.h"
#include "engine/resource/SDLLodePNG.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace
{
// Carries the video settings through to a usable device: UpdateViewport turns console variables
// into an output size, InitWindow fits or creates the window, SetDriverMode sets the mode, and the
// render targets are then built. InitVideo runs that chain at start-up, VideoModeRestart repeats
// it around the existing window and context, and RecreateDevice tears the device down first. The
// size must be known before InitWindow, and a context must exist before the mode is set. The
// stages share the output and render sizes, m_fullscreen, m_window and the adapter and mode lists.
constexpr SRefreshRate DefaultRefreshRate = {60, 1};
// The clear flags that clear the colour target only.
constexpr unsigned ClearColourOnly = 1;
} // namespace

// The monitor setting is read before the variable is forced to 0, so m_startAdapter keeps the
// chosen index: a setting of 1 leaves m_startAdapter at 1 and the variable at 0.
void CRender::UpdateAdapter()
{
    GGFXDriver.GatherVideoModes(m_adapters, m_videoModes);
    m_startAdapter = static_cast<uint32_t>(VFullscreenMonitor.GetInt());
    VFullscreenMonitor.ForceSet(0);
}

// Each list narrows the next, so the order is fixed: the monitor limits the aspects, both limit
// the modes, and the chosen mode selects the refresh rates.
void CRender::EnumModes()
{
    VarRefreshAdapters();
    const int monitor = VFullscreenMonitor.GetInt();
    int aspect = VarRefreshAspects(monitor);
    // The variable's own aspect wins over the default that VarRefreshAspects returned.
    if (!VFullscreenAspect.GetValue().IsEmpty())
        aspect = VFullscreenAspect.GetInt();
    const String defaultMode = VarRefreshModes(monitor, aspect);
    const String& mode = VFullscreenModes.GetValue();
    // VarRefreshModes has already filled an empty mode variable if it found any mode. With no
    // match both strings are empty, and VarRefreshRates returns without touching its list.
    VarRefreshRates(monitor, aspect, mode.IsEmpty() ? defaultMode : mode);
}

void CRender::InitD3D() { GGFXDriver.Init(m_adapters, m_startAdapter); }

// The window is created at the size UpdateViewport computes, and its creation also makes the
// context that SetMode and the video memory query use.
void CRender::InitVideo()
{
    UpdateViewport(false);
    InitWindow();
    SetMode(true);
    SetDefaultTexQuality();
    RenderHost().OnWindowUpdated();
}

// A resizable window takes its size from the window variables alone. Full screen and fixed-size
// windows start from the same variables, then let the mode string override them unless
// keepWindowSize is set. The refresh rate changes only on that second path.
void CRender::UpdateViewport(bool keepWindowSize)
{
    m_fullscreen = VFullscreen.GetInt() != 0;
    if (VWindowFixedSize.GetInt() == 0 && !m_fullscreen)
    {
        m_outputWidth = static_cast<uint32_t>(VWindowWidth.GetInt());
        m_outputHeight = static_cast<uint32_t>(VWindowHeight.GetInt());
    }
    else
    {
        if (VFullscreenModes.GetValue().IsEmpty())
        {
            EnumModes();
            // Aspect -1 switches the aspect filter off, so the start adapter's desktop mode can be
            // found whatever aspect is selected.
            VFullscreenModes.Set(VarRefreshModes(static_cast<int>(m_startAdapter), -1));
        }
        m_outputWidth = static_cast<uint32_t>(VWindowWidth.GetInt());
        m_outputHeight = static_cast<uint32_t>(VWindowHeight.GetInt());
        const char* mode = VFullscreenModes.GetValue().c_str();
        if (*mode && !keepWindowSize)
        {
            // "<width>x<height>"; a part that does not read keeps its value.
            int width = 0;
            int height = 0;
            const int read = std::sscanf(mode, "%dx%d", &width, &height);
            // "1920x1080" reads two numbers and sets both sizes; "1920" reads one and leaves the
            // height from VWindowHeight. Zero or negative parts are ignored.
            if (read >= 1 && width > 0)
                m_outputWidth = static_cast<uint32_t>(width);
            if (read == 2 && height > 0)
                m_outputHeight = static_cast<uint32_t>(height);
        }
        // Resetting first matters for a rate without a slash: "75" becomes 75/1, where a
        // denominator left from an earlier "60000/1001" would make it 75/1001.
        m_refreshRate = DefaultRefreshRate;
        const char* rate = VFullscreenRefreshes.GetValue().c_str();
        if (*rate)
        {
            int numerator = 0;
            if (std::sscanf(rate, "%d", &numerator) == 1)
                m_refreshRate.m_numerator = static_cast<uint32_t>(numerator);
            const char* slash = std::strchr(rate, '/');
            int denominator = 0;
            if (slash && std::sscanf(slash + 1, "%d", &denominator) == 1)
                m_refreshRate.m_denominator = static_cast<uint32_t>(denominator);
        }
    }
    // The scene is rendered at output size, and ComputeSafeRegion reads these two fields, so they
    // are set before it runs.
    m_renderWidth = m_outputWidth;
    m_renderHeight = m_outputHeight;
    ComputeSafeRegion();
    GEventManager.AsyncEvent(GEventViewportResized, nullptr, nullptr);
}

// Settings up to 4, negative ones included, centre the window on that axis; from 5 up they are
// used as the position, so 100 gives 100. InitWindow relies on this in full screen, where it
// passes 0 for both axes.
int CRender::WindowCreatePosition(int setting)
{
    if (setting <= -1001)
        setting = 0;
    return setting <= 4 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : setting;
}

// Without a window manager X keeps a desktop full-screen window at the size
// and place it had while SDL reports it covering the display: the picture
// would be cut and the pointer land elsewhere. Made the display's size
// first, the window covers it either way. The given size when SDL does not
// know the display (its error goes to the window set-up's log line).
static SDL_Rect DisplayBounds(int display, uint32_t width, uint32_t height)
{
    SDL_Rect bounds{0, 0, static_cast<int>(width), static_cast<int>(height)};
    if (SDL_GetDisplayBounds(display, &bounds) != 0)
        return {0, 0, static_cast<int>(width), static_cast<int>(height)};
    return bounds;
}

// m_window selects the path: an existing window is refitted and keeps its context, while a null
// one leads to a new window and a new context. Call UpdateViewport first, because m_fullscreen and
// the output size are read here.
void CRender::InitWindow()
{
    int x = 0;
    int y = 0;
    if (!m_fullscreen)
    {
        x = VWindowPosX.GetInt();
        y = VWindowPosY.GetInt();
        GLogSystem.PrintF(nullptr, LOG_INFO, "window @%d,%d\n", x, y);
    }

    if (m_window)
    {
        // The context stays; the position settings apply to a new window only.
        if (!m_fullscreen && !m_windowWasFullscreen && VUseSteam.GetInt() != 0)
            SDL_HideWindow(m_window);
        if (m_fullscreen)
        {
            const SDL_Rect display = DisplayBounds(SDL_GetWindowDisplayIndex(m_window), m_outputWidth, m_outputHeight);
            SDL_SetWindowSize(m_window, display.w, display.h);
            SDL_SetWindowPosition(m_window, display.x, display.y);
        }
        // Leaving full screen brings back the windowed size SDL had stored, so the new output size
        // is applied after the switch.
        SDL_SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_SetWindowSize(m_window, static_cast<int>(m_outputWidth), static_cast<int>(m_outputHeight));
        if (m_fullscreen)
            SDL_SetWindowPosition(m_window, 0, 0);
        SDL_ShowWindow(m_window);
    }
    else
    {
        // A new window starts hidden and this path does not show it, unlike the refit path, which
        // ends with SDL_ShowWindow.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (m_fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (VUseSteam.GetInt() == 0 && VWindowFixedSize.GetInt() == 0)
            flags |= SDL_WINDOW_RESIZABLE;
        // SDL reads the OpenGL attributes while it creates the window, so setting them later would
        // not affect its pixel format.
        SetGLWindowAttributes();
        const char* title = RenderHost().IsSafeMode() ? "Vexmoor - Safe Mode" : "Vexmoor";
        // A full-screen window opens centred on the first display.
        SDL_Rect size{0, 0, static_cast<int>(m_outputWidth), static_cast<int>(m_outputHeight)};
        if (m_fullscreen)
            size = DisplayBounds(0, m_outputWidth, m_outputHeight);
        m_window = SDL_CreateWindow(title, WindowCreatePosition(x), WindowCreatePosition(y), size.w, size.h, flags);
        RenderHost().SetWindow(m_window);
        if (SDL_Surface* icon = SDL_LodePNG("Icon.png"))
        {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
        else
        {
            SDL_ClearError(); // the icon is optional
        }
        // Ends the process with an error box when no context can be made.
        GGFXDriver.CreateGLContext(m_window, m_adapters, m_startAdapter);
    }

    // SDL keeps its last error until it is cleared, so one check covers the calls above, and
    // clearing it stops the same text from being logged again next time.
    const char* error = SDL_GetError();
    if (error && *error)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "SDL ERROR: %s\n", error);
        SDL_ClearError();
    }
    // Kept for the next call, which hides the window first only when it goes from windowed to
    // windowed.
    m_windowWasFullscreen = m_fullscreen;
}

// When the driver refuses the mode and fallBack is set, one more attempt is made in windowed mode.
// A second failure is only logged, and without fallBack the first is ignored, so callers get no
// result either way. The caller's name serves the log lines only.
void CRender::SetDriverMode(bool fallBack, const char* caller)
{
    if (GGFXDriver.SetMode(m_outputWidth, m_outputHeight, m_refreshRate, m_fullscreen, VTrippleBuffering.GetInt() != 0,
                           m_window) ||
        !fallBack)
        return;
    // UpdateViewport derives m_fullscreen from this variable, so it has to be 0 before the size
    // and window are worked out again.
    VFullscreen.ForceSet(0);
    UpdateViewport(false);
    InitWindow();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CRender::%s: emergency SetMode\n", caller);
    if (!GGFXDriver.SetMode(m_outputWidth, m_outputHeight, m_refreshRate, m_fullscreen, VTrippleBuffering.GetInt() != 0,
                            m_window))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CRender::%s: emergency SetMode failed\n", caller);
}

// The driver mode comes before the render targets because its emergency path can change the render
// size they depend on.
void CRender::SetMode(bool firstTime)
{
    EnumModes();
    SetDriverMode(true, "SetMode");
    GGFXDriver.SetVideoOutGamma(m_videoOutGammaInverse);
    InitRenderTargets();
    GOcclusionQueryManager.Init();
    InitCommonResources();
    // InitVideo passes true and RecreateDevice false, so these two buffers are made here at
    // start-up only.
    if (firstTime)
    {
        InitFlareBuffer();
        InitRainBoxBuffer();
    }
    ComputeSafeRegion();
}

// The NVX figure is preferred when both extensions exist. 8388608 KB dedicated gives 8192 MB;
// 3145728 KB free is raised by a third to 4194304 KB and gives 4096 MB. With neither, 512 MB is
// assumed.
uint32_t CRender::VideoMemoryMB(bool hasDedicatedNVX, int dedicatedKB, bool hasFreeATI, int freeKB)
{
    uint32_t kilobytes = 0;
    if (hasDedicatedNVX)
        kilobytes = static_cast<uint32_t>(dedicatedKB);
    else if (hasFreeATI)
        kilobytes = static_cast<uint32_t>(freeKB + static_cast<int>(freeKB / 3.0)); // free texture memory is about 3/4
    else
        return 512;
    return kilobytes / 1024;
}

// A lower number goes with more memory: 1500 MB and up gives 0, 950 to 1499 gives 1, less gives 2.
// The assumed 512 MB therefore ends at 2.
uint32_t CRender::TexQualityForVideoMemory(uint32_t megabytes)
{
    if (megabytes > 1499)
        return 0;
    return megabytes < 950 ? 2 : 1;
}

// Only a current value of -1 is replaced, so a quality already chosen survives. The default is
// updated in either case.
void CRender::ApplyDefaultTexQuality(uint32_t quality)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u", quality);
    if (VTexQuality.GetInt() == -1)
        VTexQuality.ForceSet(String(text));
    VTexQuality.SetDefaultValue(String(text));
}

// Without a context the assumed 512 MB stands. Otherwise the context is held for the queries,
// since OpenGL calls need one current on the thread.
void CRender::SetDefaultTexQuality() const
{
    GLContext* context = GGFXDriver.GetContext();
    uint32_t megabytes = VideoMemoryMB(false, 0, false, 0);
    if (context)
    {
        context->GrabContext();
        GLint dedicated = 0;
        // The ATI query writes four integers, so a single GLint would be overrun. The first is the
        // total free memory in kilobytes.
        GLint free[4] = {0, 0, 0, 0};
        if (GLEW_NVX_gpu_memory_info)
            glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &dedicated);
        else if (GLEW_ATI_meminfo)
            glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, free);
        megabytes = VideoMemoryMB(GLEW_NVX_gpu_memory_info, dedicated, GLEW_ATI_meminfo, free[0]);
        context->ReleaseContext(false);
    }
    ApplyDefaultTexQuality(TexQualityForVideoMemory(megabytes));
}

// The unused part is split evenly between opposite sides. At 1920 by 1080 with a ratio of 0.75 the
// border is 0.125, giving x 240, y 135, width 1440 and height 810; fractions are cut off.
void CRender::ComputeSafeRegion()
{
    const float ratio = RenderHost().GetSafeRegionRatio();
    const float border = (1.0f - ratio) * 0.5f;
    const float width = static_cast<float>(m_renderWidth);
    const float height = static_cast<float>(m_renderHeight);
    m_safeX = static_cast<uint32_t>(border * width);
    m_safeY = static_cast<uint32_t>(border * height);
    m_safeWidth = static_cast<uint32_t>(width * (1.0f - 2.0f * border));
    m_safeHeight = static_cast<uint32_t>(height * (1.0f - 2.0f * border));
    GLogSystem.PrintF(nullptr, LOG_INFO, "Safe region. x: %d y: %d w: %d h: %d\n", static_cast<int>(m_safeX),
                      static_cast<int>(m_safeY), static_cast<int>(m_safeWidth), static_cast<int>(m_safeHeight));
}

void CRender::UpdateSafeRegion() { ComputeSafeRegion(); }

// The existing window keeps its context, so only the render targets are rebuilt and common
// resources stay. The windowed fallback is requested only for a full-screen mode. The argument is
// ignored.
void CRender::VideoModeRestart(bool)
{
    UpdateViewport(false);
    InitWindow();
    DestroyRenderTargets();
    GGFXDriver.OnRenderCVarChanged();
    SetDriverMode(m_fullscreen, "VideoModeRestart");
    GGFXDriver.SetVideoOutGamma(m_videoOutGammaInverse);
    InitRenderTargets();
    RenderHost().OnWindowUpdated();
}

// Resources go before the driver because their OpenGL objects belong to its context. Passing false
// keeps the adapter lists for a following Init.
void CRender::ShutdownD3D(bool releaseAdapters)
{
    DestroyCommonResources();
    DestroyRenderTargets();
    GOcclusionQueryManager.Destroy();
    GGFXDriver.Shutdown(releaseAdapters);
    // The null also makes the next InitWindow create a window instead of refitting a destroyed
    // one.
    m_window = nullptr; // the driver destroyed it with the context
    if (releaseAdapters)
        ReleaseAdapters();
}

// Shaders are unloaded while the old context still exists and loaded once the new one has its
// mode. File I/O is paused throughout if its thread exists, and the video player is told before
// and after.
void CRender::RecreateDevice()
{
    const bool pause = GAsyncIO.IsThreadCreated();
    if (pause)
        GAsyncIO.Pause();
    GetVideoPlayerRender().Render_BeforeReset();
    GShaderRes.UnloadAllInstant();
    ShutdownD3D(false);
    GGFXDriver.Init(m_adapters, m_startAdapter);
    // The shutdown took the window with the context: a new window brings a
    // new context before the mode is set on it.
    InitWindow();
    SetMode(false);
    GShaderRes.LoadAll();
    DrawVideoRestartScreen();
    GetVideoPlayerRender().Render_AfterReset();
    RenderHost().OnWindowUpdated();
    if (!pause)
        return;
    GAsyncIO.Resume();
    // Blocks until no textures are waiting, handling completed reads on this thread between sleeps
    // of 100 ms.
    while (GetTexturesToLoad() > 0)
    {
        QZSys::Sleep(100);
        GAsyncIO.TickCompletedOps();
    }
}

// Draws a single frame, or nothing when there is no context or the texture does not load. Both
// checks come before GrabContext, so an early return leaves nothing held.
void CRender::DrawVideoRestartScreen()
{
    GLContext* context = GGFXDriver.GetContext();
    if (!context)
        return;
    CTextureWrapperOpenGL texture;
    LoadRepoTexture(texture, "hud_restarting_video");
    if (!texture.GetTexture())
        return;
    context->GrabContext();
    CRenderTargetOpenGL& backBuffer = m_renderTargets[RT_BackBuffer];
    GGFXDriver.BeginFrame(backBuffer);
    SetRenderTargets(&backBuffer, nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, m_renderWidth, m_renderHeight);
    GGFXDriver.ClearTargets(ClearColourOnly, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    GGFXDriver.SetPSSamplerState(2, SS_LINEAR_WRAP);
    // A square on screen: x scaled by the screen's height over its width.
    const float k = static_cast<float>(m_renderHeight) / static_cast<float>(m_renderWidth);
    // At 1920 by 1080, k is 0.5625: one unit across covers 960 * 0.5625 = 540 pixels, the same as
    // one unit down.
    const Vec4 constants[5] = {
        {-0.1f, -0.1f, 0.1f, 0.1f}, {k, 0.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},   {0.0f, 0.0f, 0.0f, 1.0f},
    };
    DrawScreenIcon(texture.GetTexture(), constants, BS_OPAQUE_RGB, RS_SOLID_CULL_BACK);
    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.EndFrame();
    context->ReleaseContext(false);
    texture.Destroy();
}

// Only hides the window and withdraws it from the host; m_window stays set, and ShutdownD3D clears
// it after the driver has destroyed the window.
void CRender::DestroyWindow()
{
    if (m_window)
        SDL_HideWindow(m_window);
    RenderHost().SetWindow(nullptr);
}

void CRender::ReleaseAdapters() { GGFXDriver.ReleaseAdapetrs(m_adapters, m_videoModes); }

uint32_t CRender::GetAspect(const SDeviceMode& mode) { return GetAspect(mode.m_width, mode.m_height); }

uint32_t CRender::GetAspect(uint32_t width, uint32_t height)
{
    // Each ratio matches within 5% either side, bounds included; the first
    // match in this order wins.
    struct SAspectRatio
    {
        float m_ratio;
        uint32_t m_class;
    };
    // Order matters where ranges overlap: 1280x768 is 1.667, within 5% of 16:10 (up to 1.68), so
    // it gets class 1 before 5:3 is tried. 1920x1080 is 1.778 and gets class 2.
    static constexpr SAspectRatio Ratios[] = {
        {4.0f / 3.0f, 0}, {5.0f / 4.0f, 0}, {16.0f / 10.0f, 1}, {16.0f / 9.0f, 2}, {5.0f / 3.0f, 2},
    };
    const double q = static_cast<float>(width) / static_cast<float>(height);
    for (const SAspectRatio& ratio : Ratios)
    {
        if (q >= ratio.m_ratio * 0.95 && q <= ratio.m_ratio * 1.05)
            return ratio.m_class;
    }
    // Wider or narrower shapes end here, such as 2560x1080 at 2.37. So does a zero height, whose
    // infinite or NaN quotient fails each comparison.
    return 3;
}
