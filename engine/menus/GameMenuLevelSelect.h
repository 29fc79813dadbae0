#pragma once
// CGameMenuLevelSelect: the developers' window of "level_select": a list of
// the levels of the script table "q_levels" (by their localised names
// "levelname_<level>", valued by their place in the table from "0"), a
// difficulty choice from 0 to 3 starting at 1, "Start game" and back. Its
// own texts are plain English. "Start game" runs "start_level <place>
// <difficulty>" and goes back; with no level in the table it only goes
// back. A changed choice does nothing more. It opens no dialog.
//
// Teardown releases the start button, the difficulty choice, the level
// list, then the base.
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

class CUIControlButton;
class CUIControlComboBox;
class CUIControlListBox;

class CGameMenuLevelSelect : public CGameMenu, public CUIDialogObserver
{
public:
    // The difficulties offered, 0 up to this one, and the one chosen first.
    static constexpr int HighestDifficulty = 3;
    static constexpr int FirstDifficulty = 1;

    // Built from "q_levels" as it is now, shown and focused.
    CGameMenuLevelSelect();
    ~CGameMenuLevelSelect() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;

    Ptr<CUIControlListBox> m_levelList;
    Ptr<CUIControlComboBox> m_difficultyCombo;
    Ptr<CUIControlButton> m_startButton;
};
