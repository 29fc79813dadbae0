// The level select window: the level list from the script's level table,
// the difficulty choice and the start.
#include "engine/menus/GameMenuLevelSelect.h"

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/localisation/LocStringTable.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlListBox.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
// No separator or spacer.
constexpr int LevelSelectSeparatorKind = 0;

// The digits double as entry values and as command arguments, so OnControlValueChanged can paste
// them into the command without converting them.
UniString DecimalText(int value) { return UniString::FromString(String::PrintfToString("%d", value)); }

// The levels of "q_levels" in the order of its walk: (place, localised name).
TUIValueCaptions LevelEntries()
{
    TUIValueCaptions entries;
    CScriptObjectIteration levels(GetScriptHostRootTable().GetSubElement("q_levels"));
    // The place advances for every entry and none is skipped, because "start_level" is given this
    // number: dropping an entry here would shift the places of the levels behind it.
    for (int place = 0; levels.Next(); ++place)
    {
        const String key = String("levelname_") + levels.m_value.GetString();
        entries.PushBack(TPair<UniString, UniString>{DecimalText(place), GLocStringTable.GetString(key)});
    }
    return entries;
}
} // namespace

CGameMenuLevelSelect::CGameMenuLevelSelect()
    : CGameMenu(UniString(L"Select level"), LevelSelectSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    const TUIValueCaptions levels = LevelEntries();
    TUIValueCaptions difficulties;
    for (int difficulty = 0; difficulty <= HighestDifficulty; ++difficulty)
        difficulties.PushBack(
            TPair<UniString, UniString>{DecimalText(difficulty), CGameMenuManager::DifficultyName(difficulty)});

    // The first level starts out chosen. An empty table has no element 0 to read, so the list then
    // gets the empty value that OnControlValueChanged takes as "no level".
    m_levelList =
        Ptr<CUIControlListBox>(new CUIControlListBox(levels, levels.Count() > 0 ? levels[0].first : UniStringEmpty));
    m_levelList->SetObserver(this);
    // The starting value has to equal the value of one of the entries, hence the same DecimalText:
    // 1 gives "1", the second of the four.
    m_difficultyCombo = Ptr<CUIControlComboBox>(new CUIControlComboBox(difficulties, DecimalText(FirstDifficulty)));
    m_difficultyCombo->SetObserver(this);
    m_startButton = Ptr<CUIControlButton>(new CUIControlButton(UniString(L"Start game"), false));
    m_startButton->SetObserver(this);

    AddItemCustom(Ptr<CUIItem>(m_levelList), -1, true, UniString());
    AddItemCustom(Ptr<CUIItem>(m_difficultyCombo), -1, false, UniString(L"Difficulty"));
    AddItemCustom(Ptr<CUIItem>(m_startButton), -1, false, UniString());
    AddItemSubMenu(UniString(L"Back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
}

CGameMenuLevelSelect::~CGameMenuLevelSelect() = default;

void CGameMenuLevelSelect::OnControlValueChanged(Ptr<CUIControl> control)
{
    // The base sees every change first; only the start button has more to do here. The two choices
    // are not tracked, their values are read when the button is pressed.
    CGameMenu::OnControlValueChanged(control);
    if (control.Get() != m_startButton.Get())
        return;
    // Without a level there is nothing to start.
    const String level = m_levelList->GetAsSimpleString();
    // With the third level and difficulty 1 chosen, the command's name is followed by " 2 1".
    if (!level.IsEmpty())
        GCommands.Execute(GCommandStartLevel + StringSpace + level + StringSpace +
                              m_difficultyCombo->GetAsSimpleString(),
                          CCommands::eCommandCallExecute);
    // Leaving comes last, after the command text has been read from this window's controls.
    Back();
}
