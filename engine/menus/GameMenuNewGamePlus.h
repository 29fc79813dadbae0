#pragma once
// CGameMenuNewGamePlus: the window of "new_game_plus": one button per
// difficulty from 0 to 3, a spacer and back. A difficulty loads the save
// the load game menu chose (m_saveId) at that difficulty, not at the
// save's own; a failed load leaves the window usable.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlButton.h"

class CGameMenuNewGamePlus : public CGameMenu
{
public:
    static constexpr int DifficultyCount = 4;

    // Built, shown, and difficulty 0 focused one tick later.
    CGameMenuNewGamePlus();
    ~CGameMenuNewGamePlus() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The save a difficulty loads; set by the load game menu, kept after
    // the window.
    static inline String m_saveId;

    Ptr<CUIControlButton> m_difficultyButtons[DifficultyCount];
};
