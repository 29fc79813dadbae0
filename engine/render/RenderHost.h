#pragma once
// IRenderHost: what the renderer needs of the application that runs it: the
// frame clocks it stores into each render list, the application's window
// handle, safe mode, the safe-region ratio, and telling input that the window
// changed. The application shell implements it and installs itself
// (GRenderHost) before the renderer starts; without a host the renderer
// sees the neutral answers (clocks at 0, not safe mode, ratio 1, nothing
// told), which is what its tests run with unless they install their own.
//
// Thread-safety: the host is installed and read on the main thread.

#include "core/base/InstalledService.h"

struct SDL_Window;

// The four frame times of the application's clocks, in seconds.
struct SRenderClocks
{
    float m_gameTime = 0.0f;
    float m_gameDelta = 0.0f;
    float m_realTime = 0.0f;
    float m_realDelta = 0.0f;
};

class IRenderHost
{
public:
    virtual ~IRenderHost() = default;
    virtual SRenderClocks GetClocks() const = 0;
    // The window the renderer made (null when it is handed back).
    virtual void SetWindow(SDL_Window* window) = 0;
    virtual bool IsSafeMode() const = 0;
    virtual float GetSafeRegionRatio() const = 0;
    // The window was made or reconfigured: input re-reads it.
    virtual void OnWindowUpdated() = 0;
    // A new render list was begun (after each frame's draw): what every
    // list shows, such as the statistics row, is added to it here, so that
    // frames drawn in the middle of a frame (the screenshot's wait for
    // textures) carry it too. Not called after the last frame.
    virtual void OnRenderListStarted() {}
};

// The installed host, else a neutral one.
extern constinit TInstalledService<IRenderHost> GRenderHost;
inline IRenderHost& RenderHost() { return GRenderHost.Get(); }
