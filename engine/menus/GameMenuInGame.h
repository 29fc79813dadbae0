#pragma once
// CGameMenuInGame: the pause menu of "ingame" over a running level: save,
// load, restart, options, profile, "CHEATS" when d_enable_cheats_menu is
// set, return to the main menu, a spacer and back to the game. Whether the
// save row takes presses is decided once, when the window is built; the
// load row is disabled while the profile has no save to load, and follows
// the save count again once a save asked for here has ended.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlButton.h"

class CGameMenuInGame : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuInGame();
    ~CGameMenuInGame() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // Start-up finished, no load, no survival or benchmark, difficulty 3 or
    // lower, and the world allows a quick save; asked in this order.
    static bool IsSavingPossible();

    // The load row's disabled state from the profile's save count.
    void RefreshLoadRow();

    Ptr<CUIControlButton> m_saveButton;
    int m_loadRow = -1;
};
