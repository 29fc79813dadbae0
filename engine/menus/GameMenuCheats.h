#pragma once
// CGameMenuCheats: the developers' page of "cheats": one list of console
// command lines under fixed English captions, and a back row. While a level
// area is loaded the list starts with the thirteen cheats (debug scripts run
// by "sqrun"); then the safe region's display on and off, "map" for every
// level of the scripts' "q_levels" in order, and the test map. Enter,
// Space, a double click or the pad's accept key on the list runs the
// chosen row's line; the page stays open. The rows are decided once, when
// the page is built.
//
// A level name that would not stay one word of its "map" line (a blank, a
// ";", a quote or a backslash in it, or no name at all) is left out of the
// list, with a log line, so that no name can run commands of its own.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlListBox.h"

class CGameMenuCheats : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuCheats();

    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;

    // The rows as built now: (command line, caption), top to bottom.
    static TUIValueCaptions Rows();

    Ptr<CUIControlListBox> m_list;
};
