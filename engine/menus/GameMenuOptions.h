#pragma once
// CGameMenuOptions: the options hub, the window of the menu id "options":
// a column of the game, video, audio and controls page buttons, a spacer,
// then back. Everything it does on input is the common menu's.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenu.h"

class CGameMenuOptions : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuOptions();
    ~CGameMenuOptions() override = default;
};
