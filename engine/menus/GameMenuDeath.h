#pragma once
// CGameMenuDeath: the page of "death", shown when the player has died:
// resume from the last save, restart the level, load a game, return to the
// main menu, a spacer, and quit. The rows that need a save are disabled
// while the profile has none; that is decided once, when the page is built.
// Everything else (the rows' pushes, the keys, the focus back on the load
// row after the saved-game list) is the menu base's: Escape and the pad's
// back key do nothing here.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenu.h"

class CGameMenuDeath : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuDeath();
};
