#pragma once
// Stand-in for the menu windows of the game menus and the game pages until
// they are built, under the real names: each is a CGameMenu with its
// caption and a back row, but the extras menu (its rows). Each constructor
// leaves its window shown and focused.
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

IRONVALE_LEAST_MENU(CGameMenuMovies, "UI_menu_movies")
IRONVALE_LEAST_MENU(CGameMenuArtbook, "UI_menu_artbook")

#undef IRONVALE_LEAST_MENU

class CGameMenuExtras : public CGameMenu
{
public:
    CGameMenuExtras();
};
