// The new survival window: the arena choice, the difficulty buttons and the
// start of a survival game.
#include "engine/menus/GameMenuNewSurvival.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
// A spacer goes before the last row, the back button.
constexpr int SurvivalSeparatorKind = 1;

// The arenas in the order the choice shows them: map name, caption key.
constexpr const char* Arenas[][2] = {
    {"arena_3", "survival_map_name_3"},
    {"arena_2", "survival_map_name_2"},
    {"arena_1", "survival_map_name_1"},
};
} // namespace

// Builds the rows top to bottom: the arena combo, the difficulty buttons, back. The combo and the
// difficulty buttons report to this page as observer, and OnControlValueChanged sorts them by
// pointer.
CGameMenuNewSurvival::CGameMenuNewSurvival()
    : CGameMenu(LocalisedText("UI_menu_new_survival"), SurvivalSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    for (const auto& arena : Arenas)
        m_arenaEntries.PushBack(TPair<UniString, UniString>{UniString::FromString(arena[0]), LocalisedText(arena[1])});
    // Each entry is a value and its caption. The first entry's value, "arena_3", is the initial
    // choice, so Start has a map name even if the player leaves the combo alone.
    m_arenaCombo = Ptr<CUIControlComboBox>(new CUIControlComboBox(m_arenaEntries, m_arenaEntries[0].first));
    AddItemCustom(Ptr<CUIItem>(m_arenaCombo), -1, false, UniString());
    m_arenaCombo->SetObserver(this);
    for (int difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        Ptr<CUIControlButton> button(new CUIControlButton(CGameMenuManager::DifficultyName(difficulty), false));
        m_difficultyButtons[difficulty] = button;
        button->SetObserver(this);
        button->m_style = GUISkinStyleButtonMenu;
        AddItemCustom(Ptr<CUIItem>(button), -1, false, UniString());
    }
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
}

CGameMenuNewSurvival::~CGameMenuNewSurvival() = default;

void CGameMenuNewSurvival::Start(int difficulty)
{
    // Set before anything else, so that a press arriving while the window waits for its
    // destruction is ignored.
    m_started = true;
    // Difficulty and arrow setting are in place before the map command runs, as the load starts
    // from that command.
    MenuScript::SetWorldDifficulty(difficulty);
    VGameDifficulty.ForceSet(difficulty);
    VEnableArrow.ForceSet(0);
    // The combo yields the entry's value, not its caption: with the first arena chosen the command
    // is "map arena_3".
    GCommands.Execute(GCommandMap + StringSpace + m_arenaCombo->GetAsSimpleString(), CCommands::eCommandCallExecute);
    // Queued, not immediate: this runs inside the pressed button's own notification, and both
    // button and page are still in use until it returns.
    DestroyLater();
}

void CGameMenuNewSurvival::OnControlValueChanged(Ptr<CUIControl> control)
{
    for (int difficulty = 0; difficulty < DifficultyCount; ++difficulty)
    {
        if (control.Get() != m_difficultyButtons[difficulty].Get())
            continue;
        // Started already: the window only waits for its destruction.
        if (!m_started)
            Start(difficulty);
        return;
    }
    // A new arena needs no action, since Start reads the combo when it runs. Returning here also
    // keeps the page from being locked below.
    if (control.Get() == m_arenaCombo.Get())
        return;
    CGameMenu::OnControlValueChanged(control);
    // What is left, such as back, is handled by the base; the page then takes no more input.
    SetReadOnly(true);
}
