// The new game plus window: its difficulties and the load of the chosen save.
#include "engine/menus/GameMenuNewGamePlus.h"

#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/save/SaveSystem.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
// A spacer goes before the last row, back.
constexpr int NewGamePlusSeparatorKind = 1;
// The page posts this event to itself. ProcessEvent answers it by its name and hands other names
// to the base.
const char* const RefreshFocusEvent = "refresh_focus";
} // namespace

CGameMenuNewGamePlus::CGameMenuNewGamePlus()
    : CGameMenu(LocalisedText("UI_menu_continue_game"), NewGamePlusSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    for (int difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        Ptr<CUIControlButton> button(new CUIControlButton(CGameMenuManager::DifficultyName(difficulty), false));
        m_difficultyButtons[difficulty] = button;
        button->SetObserver(this);
        AddItemCustom(Ptr<CUIItem>(button), -1, false, UniString());
    }
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
    // Delivered to this page alone, one tick after the constructor, so the focus lands on
    // difficulty 0 after whatever Show does with the focus.
    GEventManager.DelayEventByTicks(1, String(RefreshFocusEvent), nullptr, this);
}

CGameMenuNewGamePlus::~CGameMenuNewGamePlus()
{
    for (Ptr<CUIControlButton>& button : m_difficultyButtons)
        button = Ptr<CUIControlButton>();
}

bool CGameMenuNewGamePlus::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (name == String(RefreshFocusEvent))
    {
        m_difficultyButtons[0]->SetGlobalFocus();
        return true;
    }
    return CGameMenu::ProcessEvent(name, data, ticks, seconds);
}

void CGameMenuNewGamePlus::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    int difficulty = 0;
    // The buttons are told apart by pointer, and the index found is the difficulty itself: the
    // third button stops the loop at 2. A control that is none of them, such as back, runs to
    // DifficultyCount and is left to the base call above.
    while (difficulty < DifficultyCount && m_difficultyButtons[difficulty].Get() != control.Get())
        ++difficulty;
    if (difficulty == DifficultyCount)
        return;
    GGameMenuManager.SetLoadingVideo(String());
    // Script world and console variable both take the new difficulty before Load, so the load runs
    // with it in place.
    MenuScript::SetWorldDifficulty(difficulty);
    VGameDifficulty.ForceSet(difficulty);
    VEnableArrow.ForceSet(0);
    // Leave and Clear come only after a successful load. On failure the early return skips both
    // and the loading state is ended, which keeps the page and its buttons in place.
    if (!GSaveSystem.Load(m_saveId, false))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot load savegame!\n");
        GGameMenuManager.LoadingStop(false);
        return;
    }
    Leave();
    GGameMenuManager.Clear(true);
}
