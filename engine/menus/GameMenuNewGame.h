#pragma once
// CGameMenuNewGame: the new game hub of "new_game": a new campaign,
// continuing a finished campaign (the final saves' list), the hero mode, a
// new survival game, a spacer and back. Continue is disabled and the hero
// mode button read-only while the profile has no final save, unless
// d_force_enable_heroic is set; all of that is decided when the page is
// built.
//
// The hero mode button is the page's own (no caption margins, the button's
// own minimum width): it asks first, and OK runs "start_level 1 4", the
// hero mode game, and closes the page; Cancel and Escape in the question
// leave the page as it was, and so does a start that fails. The other rows
// are the menu base's; a push the menu manager refuses leaves the page
// usable.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"

class CGameMenuNewGame : public CGameMenu, public CUIDialogObserver
{
public:
    // The hero mode question's dialog id.
    static constexpr int HeroQuestionId = 0;
    // The difficulty of the hero mode game.
    static constexpr int HeroDifficulty = 4;

    // Built, shown and focused.
    CGameMenuNewGame();
    ~CGameMenuNewGame() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnDialogAnswer(int dialogId, int answer) override;

    Ptr<CUIControlButton> m_heroButton;
};
