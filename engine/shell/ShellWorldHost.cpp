#include "engine/shell/ShellWorldHost.h"

#include "engine/shell/System.h"
#include "engine/world/TriggerZoneScript.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "squirrel/bind/ScriptWorld.h"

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
    void Pause(uint32_t reasons) override { GSystem.Pause(reasons); }
    void SetFullPause() override { GSystem.SetFullPause(true); }
    void ClearFullPause() override { GSystem.ClearFullPause(); }
    void Recorder_OnChangeMapState(const String& state) override { GSystem.Recorder_OnChangeMapState(state); }
};

class CShellScriptWorld : public IScriptWorld
{
public:
    void DeletePendingEntities() override
    {
        if (GWorld)
            GWorld->DeletePendingEntities();
    }
    void RegisterScriptClasses() override { TriggerZoneScript::RegisterClasses(); }
    void ExportScriptConstants(IExporterImpl& exporter) override { TriggerZoneScript::ExportConstants(exporter); }
};
} // namespace

IWorldHost& ShellWorldHost()
{
    static CShellWorldHost host;
    return host;
}

IScriptWorld& ShellScriptWorld()
{
    static CShellScriptWorld world;
    return world;
}
