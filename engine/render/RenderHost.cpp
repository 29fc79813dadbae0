#include "engine/render/RenderHost.h"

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
} // namespace

constinit TInstalledService<IRenderHost> GRenderHost{GRenderHostNone};
