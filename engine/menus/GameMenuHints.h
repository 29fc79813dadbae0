#pragma once
// CGameMenuHints: the in-game page of "hints": the gameplay hints of the
// area, newest (last in the template's list) first, each as its lines
// wrapped to 0.78 of the render height with a spacer between two hints, in
// a list that scrolls vertically only; then a Back row. Its texts ("Hints",
// "Back", "[ NO HINTS ]") are the same in every language. A hint whose text
// is empty is left out. The hints are read once, when the page is built.
// Keys and Back are the menu base's.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenu.h"

class CGameMenuHints : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuHints();
};
