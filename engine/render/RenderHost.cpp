#include "engine/render/RenderHost.h"

#include <atomic>

namespace
{
// What the renderer sees without an application: clocks at 0, not safe mode,
// the whole screen safe, nothing to tell.
class CRenderHostNone : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override { return {}; }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return 1.0f; }
    void OnWindowUpdated() override {}
};

CRenderHostNone GRenderHostNone;
IRenderHost* GRenderHostInstalled = nullptr;
} // namespace

IRenderHost& RenderHost() { return GRenderHostInstalled ? *GRenderHostInstalled : GRenderHostNone; }

void SetRenderHost(IRenderHost* host) { GRenderHostInstalled = host; }
