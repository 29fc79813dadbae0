// The shell's services to the core, the custom-log names and the install
// progress service's one instance.
#include "engine/shell/SystemServices.h"

#include "core/base/UniString.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/System.h"

CPlayGo GPlayGo;

float GGetEngineTime() { return GSystem.GetEngineTime(); }
bool GUsePadOrientedUI() { return false; }
bool GUIFontAlwaysUpper() { return VUIFontAlwaysUpper.GetInt() != 0; }
UniString GLocalisationForceCondition() { return UniString::FromString(VLocalisationForceCondition.GetValue()); }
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
