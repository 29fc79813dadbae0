// The death page's rows.
#include "engine/menus/GameMenuDeath.h"

#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "game/GlobalNames.h"

namespace
{
// A spacer stands before the last row, the exit.
constexpr int DeathSeparatorKind = 1;
} // namespace

// Each row carries a menu id, and the menu manager decides what the id leads to: loading opens a
// window, while resuming and restarting are actions.
CGameMenuDeath::CGameMenuDeath()
    : CGameMenu(LocalisedText("UI_menu_death"), DeathSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    auto row = [this](const char* key, const String& id)
    { return AddItemSubMenu(LocalisedText(key), id, -1, false, -1, String()); };
    const int resume = row("UI_menu_resume_last", GMenuGameIdResumeGame);
    // AddItemSubMenu() returns the key under which m_items holds the new row, so the lookup right
    // after it finds that row.
    m_items.Find(resume)->second.m_disabled = !GSaveSystem.CanResumeGame();
    row("UI_menu_restart_level", GMenuGameIdRestartLevel);
    const int load = row("UI_menu_load_game", GMenuGameIdLoadGame);
    // This is a separate test from the resume row's, so the two rows can differ.
    m_items.Find(load)->second.m_disabled = GSaveSystem.CountSaves(false) == 0;
    row("UI_menu_return_to_menu", GMenuGameIdReturnToMainMenu);
    row("UI_menu_exit", GMenuGameIdExit);
    Show();
}
