/*
 * Supplies the renderer with the system object's clocks and settings, and passes window changes
 * and the start of a render list back to the engine. It holds nothing itself, so each query reads
 * the current value.
 */
#include "engine/shell/run/ShellRenderHost.h"

#include "engine/input/Input.h"
#include "engine/render/RenderHost.h"
#include "engine/shell/System.h"

namespace
{
class CShellRenderHost : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override
    {
        SRenderClocks clocks;
        clocks.m_gameTime = GSystem.GetGameTime();
        clocks.m_gameDelta = GSystem.GetGameDelta();
        clocks.m_realTime = GSystem.GetEngineTime();
        clocks.m_realDelta = GSystem.GetEngineDelta();
        return clocks;
    }
    void SetWindow(SDL_Window* window) override { GSystem.m_window = window; }
    bool IsSafeMode() const override { return GSystem.m_safeMode; }
    float GetSafeRegionRatio() const override { return GSystem.m_safeRegionRatio; }
    void OnWindowUpdated() override { GInput.UpdateWindow(); }
    // The statistics row, once the 2D layers draw (their fonts are up).
    void OnRenderListStarted() override
    {
        // Before init stage 4 the row is skipped, so a render list started during early start-up
        // draws no statistics.
        if (GSystem.GetInitStage() >= 4)
            GSystem.DrawStatistics();
    }
};
} // namespace

IRenderHost& ShellRenderHost()
{
    static CShellRenderHost host;
    return host;
}
