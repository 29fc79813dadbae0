#pragma once
// Showing and hiding a named item of the loading screen; nothing without a
// screen or without such an item.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/vuriviru/VuriviruStandIn.h"

inline void SetLoadingScreenItemVisible(const Ptr<CVuriviruObject>& screen, const char* item, bool visible)
{
    if (!screen)
        return;
    if (const CVuriviruObjectPtr found = screen->FindItem(String(item), true))
        found->visible = visible;
}
