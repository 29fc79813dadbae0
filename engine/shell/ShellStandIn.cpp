/*
 * Keeps the engine time in an atomic that SetEngineTime writes and GGetEngineTime reads, and
 * answers the other services from console variables or with a fixed value.
 */
#include "engine/shell/ShellStandIn.h"

#include "core/base/UniString.h"
#include "core/log/ShellServices.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/shell/System.h"

#include <atomic>

namespace
{
// Relaxed order is enough, because no other data is published along with the time.
std::atomic<float> GEngineTime{0.0f};
} // namespace

CSystem GSystem;

void CSystem::PumpMessages() {}

float GGetEngineTime() { return GEngineTime.load(std::memory_order_relaxed); }
bool GUIFontAlwaysUpper() { return VUIFontAlwaysUpper.GetInt() != 0; }
bool GUsePadOrientedUI() { return false; }
UniString GLocalisationForceCondition() { return UniString::FromString(VLocalisationForceCondition.GetValue()); }

namespace ShellStandIn
{
void SetEngineTime(float seconds) { GEngineTime.store(seconds, std::memory_order_relaxed); }
} // namespace ShellStandIn
