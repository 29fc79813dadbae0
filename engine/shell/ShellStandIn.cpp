#include "engine/shell/ShellStandIn.h"

#include "core/base/UniString.h"
#include "core/log/ShellServices.h"
#include "engine/shell/System.h"

#include <atomic>

namespace
{
    std::atomic<float> GEngineTime{0.0f};
    std::atomic<bool> GFontAlwaysUpper{true};

    UniString& ForceCondition()
    {
        static UniString s_condition;
        return s_condition;
    }
} // namespace

CSystem GSystem;

void CSystem::PumpMessages() {}

float GGetEngineTime() { return GEngineTime.load(std::memory_order_relaxed); }
bool GUIFontAlwaysUpper() { return GFontAlwaysUpper.load(std::memory_order_relaxed); }
bool GUsePadOrientedUI() { return false; }
UniString GLocalisationForceCondition() { return ForceCondition(); }

namespace ShellStandIn
{
    void SetEngineTime(float seconds) { GEngineTime.store(seconds, std::memory_order_relaxed); }
    void SetUIFontAlwaysUpper(bool upper) { GFontAlwaysUpper.store(upper, std::memory_order_relaxed); }
    void SetLocalisationForceCondition(const UniString& condition) { ForceCondition() = condition; }
} // namespace ShellStandIn
