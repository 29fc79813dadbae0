#pragma once
// CGameMenuExtras: the extras hub of "extras": rows that open the mods list
// (only while g_mods_enabled is on, read once when the page is built), the
// artbook, the movies and the credits, and back. The rows are the menu
// base's: a push the menu manager refuses leaves the page as it was, and
// coming back from a page opened here focuses the row that opened it.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"

class CGameMenuExtras : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuExtras();

    void OnControlValueChanged(Ptr<CUIControl> control) override;
};
