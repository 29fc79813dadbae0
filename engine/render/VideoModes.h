#pragma once
// The display and video-mode records the driver fills for the renderer's
// option lists: one adapter per display, one device mode per distinct size
// of a display with the refresh rates seen for it.
//
// Thread-safety: plain data, owned by the renderer's main thread.

#include "core/base/DynArray.h"
#include "core/base/UniString.h"

#include <cstdint>

struct SRefreshRate
{
    uint32_t m_numerator;
    uint32_t m_denominator; // this driver stores hertz over 1
};

struct SAdapter
{
    UniString m_name;
    uint32_t m_desktopWidth = 0;
    uint32_t m_desktopHeight = 0;
    bool m_attached = false; // can carry a full-screen window: offered as a monitor
};

struct SDeviceMode
{
    uint32_t m_adapter = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    TDynArray<SRefreshRate> m_refreshRates;
};
