#pragma once
// Stand-in for the menu windows of the game menus and the game pages until
// they are built, under the real names: each is a CGameMenu with its
// caption and a back row, but the level-completed menu keeps its mode. Each
// constructor leaves its window shown and focused.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenu.h"

// The window with the caption of key, a back row, shown.
class CGameMenuCaptionAndBack : public CGameMenu
{
public:
    CGameMenuCaptionAndBack(const char* captionKey, int menuParameter = 1);
};

#define IRONVALE_LEAST_MENU(Name, key)          \
    class Name : public CGameMenuCaptionAndBack \
    {                                           \
    public:                                     \
        Name()                                  \
            : CGameMenuCaptionAndBack(key)      \
        {                                       \
        }                                       \
    };

IRONVALE_LEAST_MENU(CGameMenuAchievements, "UI_menu_achievements")
IRONVALE_LEAST_MENU(CGameMenuHints, "UI_menu_hints")
IRONVALE_LEAST_MENU(CGameMenuObjectives, "UI_menu_objectives")
IRONVALE_LEAST_MENU(CGameMenuPDA, "UI_menu_pda")
IRONVALE_LEAST_MENU(CGameMenuMods, "UI_menu_mods")

#undef IRONVALE_LEAST_MENU

// -1: benchmark results, -2: in-game statistics, else the id of the
// movement agent whose level was completed. The delayed initial save that
// the scripts ask of it is kept here.
class CGameMenuLevelCompleted : public CGameMenuCaptionAndBack
{
public:
    explicit CGameMenuLevelCompleted(int mode);
    int m_mode;

    static inline String m_delayedSaveLevelName;
    static inline String m_delayedSaveCheckpoint;
    static inline bool m_delayedSaveIsUberfinalSafe = false;
    static inline bool m_delayedSave = false;
};
