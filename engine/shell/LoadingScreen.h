#pragma once
// Showing and hiding a named item of the loading screen; nothing without a
// screen or without such an item.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/vuriviru/VuriviruManager.h"

inline void SetLoadingScreenItemVisible(const Ptr<CVuriviruObject>& screen, const char* item, bool visible)
{
    if (!screen)
        return;
    // Hidden items too: an item hidden here must be found to be shown again.
    if (const CVuriviruObjectPtr found = screen->FindItem(String(item), false))
        found->visible = visible;
}
