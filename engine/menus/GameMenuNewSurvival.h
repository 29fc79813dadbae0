#pragma once
// CGameMenuNewSurvival: the window of "new_survival": a choice of arena
// ("arena_3", "arena_2", "arena_1", shown by their localised names), one
// button per difficulty from 0 to 3, a spacer, then back. A difficulty
// button starts the game at once: the world's SetDifficulty, "g_difficulty"
// and "g_enable_arrow" forced, "map <arena>", and the window queued for
// destruction. It takes one such press: a second one before the window is
// gone would ask for a second load. The arena choice lives only in its
// combo box.
//
// Teardown releases the arena entries, the buttons from difficulty 3 down
// to 0, the combo box, then the base.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"

class CUIControlButton;
class CUIControlComboBox;

class CGameMenuNewSurvival : public CGameMenu
{
public:
    static constexpr int DifficultyCount = 4;

    // Built, shown and focused.
    CGameMenuNewSurvival();
    ~CGameMenuNewSurvival() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;

    Ptr<CUIControlComboBox> m_arenaCombo;
    Ptr<CUIControlButton> m_difficultyButtons[DifficultyCount]; // index: the difficulty
    TDynArray<TPair<UniString, UniString>> m_arenaEntries;      // (map name, caption)
    bool m_started = false;                                     // a difficulty button was pressed

private:
    void Start(int difficulty);
};
