#include "engine/shell/ShellWorldHost.h"

#include "engine/shell/System.h"
#include "engine/world/WorldHost.h"

namespace
{
class CShellWorldHost : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameDelta = GSystem.GetGameDelta();
        clocks.m_realDelta = GSystem.GetEngineDelta();
        clocks.m_gameTime = GSystem.GetGameTime();
        clocks.m_realTime = GSystem.GetEngineTime();
        return clocks;
    }
    void Unpause(uint32_t reasons) override { GSystem.Unpause(reasons); }
};
} // namespace

IWorldHost& ShellWorldHost()
{
    static CShellWorldHost host;
    return host;
}
