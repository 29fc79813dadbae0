// The shell's services to the core and the job system, the custom-log names and the install
// progress service's one instance.
#include "engine/shell/SystemServices.h"

#include "core/base/UniString.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/jobs/JobSystem.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/System.h"

CPlayGo GPlayGo;

namespace
{
float EngineTime() { return GSystem.GetEngineTime(); }
void PumpMessages() { GSystem.PumpMessages(); }
// The pad-oriented interface is never used on this platform.
class CShellLocalisationSettings final : public ILocalisationSettings
{
public:
    bool FontAlwaysUpper() const override { return VUIFontAlwaysUpper.GetInt() != 0; }
    bool PadOrientedUI() const override { return false; }
    UniString ForceCondition() const override { return UniString::FromString(VLocalisationForceCondition.GetValue()); }
};
CShellLocalisationSettings GShellLocalisationSettings;
} // namespace

void PlugShellIntoCore()
{
    GEngineTimeSource.Install(EngineTime);
    GJobMessagePump.Install(PumpMessages);
    GLocalisationSettings.Install(GShellLocalisationSettings);
}
void DumpMemoryInformation(bool) {}

void CSystem::RegisterCustomLog(const char* name)
{
    CMutex::CScopedLock lock(&m_customLogLock);
    m_customLogs.Insert(name);
}

void CSystem::UnregisterCustomLog(const char* name)
{
    CMutex::CScopedLock lock(&m_customLogLock);
    m_customLogs.Erase(name);
}
