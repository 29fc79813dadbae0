#include "core/localisation/LocalisationSettings.h"

#include "core/base/UniString.h"

#include <atomic>

namespace
{
std::atomic<bool (*)()> GFontAlwaysUpper{nullptr};
std::atomic<bool (*)()> GPadOrientedUI{nullptr};
std::atomic<UniString (*)()> GForceCondition{nullptr};
} // namespace

void SetLocalisationSettings(const SLocalisationSettings& settings)
{
    GFontAlwaysUpper.store(settings.fontAlwaysUpper, std::memory_order_release);
    GPadOrientedUI.store(settings.padOrientedUI, std::memory_order_release);
    GForceCondition.store(settings.forceCondition, std::memory_order_release);
}

bool GUIFontAlwaysUpper()
{
    const auto setting = GFontAlwaysUpper.load(std::memory_order_acquire);
    return setting && setting();
}

bool GUsePadOrientedUI()
{
    const auto setting = GPadOrientedUI.load(std::memory_order_acquire);
    return setting && setting();
}

UniString GLocalisationForceCondition()
{
    const auto setting = GForceCondition.load(std::memory_order_acquire);
    return setting ? setting() : UniString();
}
