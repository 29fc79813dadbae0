// The in-game menu: its rows, whether saving is possible, and the save row.
#include "engine/menus/GameMenuInGame.h"

#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuMain.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptCall.h"

namespace
{
// A spacer goes before the last row, back to the game.
constexpr int InGameSeparatorKind = 1;
// The highest difficulty that still allows saving from the menu.
constexpr int HighestSavingDifficulty = 3;
// The start-up stage of a finished start.
constexpr int StartedStage = 5;
// Polled each tick after a save from this menu until the save has ended.
const char* const EventSaveWatch = "save_watch";
} // namespace

bool CGameMenuInGame::IsSavingPossible()
{
    if (GSystem.GetInitStage() != StartedStage)
        return false;
    if (GGameMenuManager.GetLoadingState() != 0)
        return false;
    if (GGameMenuManager.IsSurvival() || GGameMenuManager.m_benchmarkMode)
        return false;
    if (GGameMenuManager.GetCurrentDifficulty() > HighestSavingDifficulty)
        return false;
    const CScriptObject world = MenuScript::World();
    if (world.IsNull())
        return false;
    return MenuScript::IsTrue(CScriptCallObject(world).CallMethod("IsQuickSavePossible").ReturnValue());
}

CGameMenuInGame::CGameMenuInGame()
    : CGameMenu(LocalisedText("UI_menu_in_game"), InGameSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    const bool savingPossible = IsSavingPossible();
    m_saveButton = Ptr<CUIControlButton>(new CUIControlButton(LocalisedText("UI_menu_save_game"), false));
    m_saveButton->SetObserver(this);
    m_saveButton->SetReadOnly(!savingPossible);
    AddItemCustom(Ptr<CUIItem>(m_saveButton), -1, false, UniString());

    m_loadRow = AddItemSubMenu(LocalisedText("UI_menu_load_game"), GMenuGameIdLoadGame, -1, false, -1, String());
    RefreshLoadRow();
    AddItemSubMenu(LocalisedText("UI_menu_restart_level"), GMenuGameIdRestartLevel, -1, false, -1, String());
    AddItemSubMenu(LocalisedText("UI_menu_options"), GMenuGameIdOptions, -1, false, -1, String());
    AddItemSubMenu(LocalisedText("UI_menu_profile"), GMenuGameIdProfile, -1, false, -1, String());
    if (VDebugEnableCheatsMenu.GetInt() != 0)
        AddItemSubMenu(UniString(L"CHEATS"), GMenuGameIdCheats, -1, false, -1, String());
    AddItemSubMenu(LocalisedText("UI_menu_return_to_menu"), GMenuGameIdReturnToMainMenu, -1, false, -1, String());
    AddItemSubMenu(LocalisedText("UI_menu_back_to_game"), GMenuGameIdBackToGame, -1, false, -1, String());
    Show();
}

CGameMenuInGame::~CGameMenuInGame() = default;

void CGameMenuInGame::RefreshLoadRow()
{
    auto* load = m_items.Find(m_loadRow);
    if (!load)
        return;
    load->second.m_disabled = GSaveSystem.CountSaves(false) == 0;
    if (load->second.m_control)
        load->second.m_control->SetReadOnly(load->second.m_disabled);
}

void CGameMenuInGame::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    if (control.Get() != m_saveButton.Get())
        return;
    const CScriptObject world = MenuScript::World();
    if (world.IsNull() || world.IsNull("qm_User"))
        return;
    CScriptCallObject(world.GetSubElement("qm_User")).CallMethod("SaveGameFromMenu");
    // The first save of a profile makes Load usable while the menu stays.
    GEventManager.DelayEventByTicks(1, String(EventSaveWatch), nullptr, this);
}

bool CGameMenuInGame::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds) || name != EventSaveWatch)
        return true;
    // The count is read once the archive is written (the save system holds
    // the profile folder while it writes); it touches no script.
    if (GSaveSystem.IsSaving())
        GEventManager.DelayEventByTicks(1, name, nullptr, this);
    else
        RefreshLoadRow();
    return true;
}
