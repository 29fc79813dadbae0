// The option lists of the graphics page's four full-screen choices (monitor,
// aspect, resolution, refresh rate), built from the displays and modes the
// driver enumerated, in the driver's order. Each list becomes the choice list
// of its console variable; the operations also choose defaults and fill
// empty variables with them.
#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"

#include <cstdio>
#include <cstdlib>

namespace
{

using ChoiceList = CVar::ChoiceList;
using Choice = TPair<UniString, UniString>;

constexpr uint32_t AspectClassCount = 4;

// The adapter of a monitor index; null when there is none (the index comes
// from a console variable).
const SAdapter* FindMonitor(const TDynArray<SAdapter>& adapters, int monitor)
{
    return monitor >= 0 && static_cast<uint32_t>(monitor) < adapters.Count() ? &adapters[monitor] : nullptr;
}

bool IsMonitorMode(const SDeviceMode& mode, int monitor) { return static_cast<int64_t>(mode.m_adapter) == monitor; }

bool IsDesktopMode(const SDeviceMode& mode, const SAdapter* adapter)
{
    return adapter && mode.m_width == adapter->m_desktopWidth && mode.m_height == adapter->m_desktopHeight;
}

// Installs the choices and keeps the variable's value: the lists only offer
// values (the options page and the start-up choose among them), and an empty
// value must stay empty until the caller fills in its default. The variable's
// own check would move a value the new list lacks to its first entry, or
// clear it when the list is empty.
void SetChoices(CVar& variable, const char* description, const ChoiceList& choices)
{
    const String value = variable.GetValue();
    variable.SetInformation(CVar::CVarInformation(UniString::FromString(description), choices));
    if (variable.GetValue() != value)
        variable.ForceSet(value);
}

} // namespace

void CRender::VarRefreshAdapters()
{
    ChoiceList choices;
    TDynArray<uint32_t> seen;
    for (const SDeviceMode& mode : m_videoModes)
    {
        const uint32_t index = mode.m_adapter;
        if (seen.Contains(index) || index >= m_adapters.Count() || !m_adapters[index].m_attached)
            continue;
        seen.PushBack(index);
        choices.PushBack(Choice{UniString::PrintfToString(L"%u", index), m_adapters[index].m_name});
    }
    if (!choices.Empty())
        SetChoices(VFullscreenMonitor, "Full screen monitors", choices);
}

int CRender::VarRefreshAspects(int monitor)
{
    const SAdapter* adapter = FindMonitor(m_adapters, monitor);
    String defaultText = StringEmpty;
    bool present[AspectClassCount] = {};
    for (const SDeviceMode& mode : m_videoModes)
    {
        if (!IsMonitorMode(mode, monitor))
            continue;
        const uint32_t aspect = GetAspect(mode);
        if (aspect < AspectClassCount)
            present[aspect] = true;
        if (IsDesktopMode(mode, adapter))
            defaultText = String::PrintfToString("%u", aspect);
    }
    if (VFullscreenAspect.GetDefault().IsEmpty())
        VFullscreenAspect.SetDefaultValue(defaultText);

    uint32_t smallest = 0;
    while (smallest < AspectClassCount && !present[smallest])
        ++smallest;
    if (GLocStringTable.m_loaded)
    {
        ChoiceList choices;
        for (uint32_t aspect = 0; aspect < AspectClassCount; ++aspect)
        {
            if (!present[aspect])
                continue;
            const String key = String::PrintfToString("UI_option_video_full_screen_aspect_%u", aspect);
            choices.PushBack(Choice{UniString::PrintfToString(L"%u", aspect), GLocStringTable.GetString(key)});
        }
        if (defaultText.IsEmpty() && !choices.Empty())
            defaultText = String::FromLocString(choices[0].first);
        SetChoices(VFullscreenAspect, "Full screen aspect", choices);
    }
    else if (smallest < AspectClassCount && defaultText.IsEmpty())
        defaultText = String::PrintfToString("%u", smallest);

    if (VFullscreenAspect.GetValue().IsEmpty())
        VFullscreenAspect.ForceSet(defaultText);
    return std::atoi(defaultText.c_str());
}

String CRender::VarRefreshModes(int monitor, int aspect)
{
    const SAdapter* adapter = FindMonitor(m_adapters, monitor);
    String defaultText = StringEmpty;
    ChoiceList choices;
    for (const SDeviceMode& mode : m_videoModes)
    {
        if (!IsMonitorMode(mode, monitor) || (aspect != -1 && GetAspect(mode) != static_cast<uint32_t>(aspect)))
            continue;
        const UniString text =
            UniString::PrintfToString(L"%dx%d", static_cast<int>(mode.m_width), static_cast<int>(mode.m_height));
        choices.PushBack(Choice{text, text});
        if (IsDesktopMode(mode, adapter))
            defaultText = String::FromLocString(text);
    }
    if (defaultText.IsEmpty() && !choices.Empty())
        defaultText = String::FromLocString(choices[0].first);
    if (VFullscreenModes.GetDefault().IsEmpty())
        VFullscreenModes.SetDefaultValue(defaultText);
    SetChoices(VFullscreenModes, "Full screen modes", choices);
    if (VFullscreenModes.GetValue().IsEmpty())
        VFullscreenModes.ForceSet(defaultText);
    return defaultText;
}

void CRender::VarRefreshRates(int monitor, int aspect, String mode)
{
    int width = 0;
    int height = 0;
    if (std::sscanf(mode.c_str(), "%dx%d", &width, &height) != 2)
        return;
    for (const SDeviceMode& record : m_videoModes)
    {
        if (!IsMonitorMode(record, monitor) || static_cast<int64_t>(record.m_width) != width ||
            static_cast<int64_t>(record.m_height) != height ||
            (aspect != -1 && GetAspect(record) != static_cast<uint32_t>(aspect)))
            continue;
        const UniString defaultLabel =
            GLocStringTable.m_loaded
                ? GLocStringTable.GetString(String("UI_option_video_full_screen_refresh_rate_default"))
                : UniStringEmpty;
        ChoiceList choices;
        choices.PushBack(Choice{UniString(L"0/1"), defaultLabel});
        for (const SRefreshRate& rate : record.m_refreshRates)
        {
            const float hertz = static_cast<float>(rate.m_numerator) / static_cast<float>(rate.m_denominator);
            choices.PushBack(Choice{UniString::PrintfToString(L"%u/%u", rate.m_numerator, rate.m_denominator),
                                    UniString::PrintfToString(L"%.2fHz", static_cast<double>(hertz))});
        }
        if (VFullscreenRefreshes.GetDefault().IsEmpty())
            VFullscreenRefreshes.SetDefaultValue(String("0/1"));
        SetChoices(VFullscreenRefreshes, "Fullscreen refresh rates for current mode", choices);
        return;
    }
}
