#pragma once
// CGameMenuObjectives: the in-game page of "objectives": every main
// objective of the area with its subobjectives indented beneath it, each a
// read-only check box (ticked when completed), its wrapped title and, while
// active, its wrapped description, coloured by status from the
// g_color_objective_* variables; failed titles are struck through. One Back
// button stands under the list. Everything is read once, when the page is
// built; a change in the scripts shows the next time it is built.
//
// Without objectives (or without an area) the list holds the text of
// "UI_label_no_objectives" instead.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/menus/MissionObjective.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"

class CGameMenuObjectives : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuObjectives();

    // Appends the rows of objective and, below them, of its subobjectives;
    // level 0 for a main objective. rows counts the objective rows added so
    // far: every one but the first is preceded by a separator.
    void AddObjective(const CMissionObjective& objective, Ptr<CUIContainerOrder> list, int level, int& rows);

    // Back pops the menu stack and leaves the page.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Scroll keys go to the list only while it shows its scroll bar.
    bool OnKeyScroll(int key, bool down) override;

    Ptr<CUIContainerOrder> m_list;
    Ptr<CUIControlButton> m_back;
};
