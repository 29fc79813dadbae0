// The load game window's refresh cycle, its choices and buttons, and the
// answers to the load and delete questions.
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuLoad.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuNewGamePlus.h"
#include "engine/menus/GameMenuScript.h"
#include "game/GlobalNames.h"

namespace
{
// Seconds between RefreshStart and the read. The wait dialog is already up during this gap, before
// RefreshRead runs on the main flow of events.
constexpr float ReadDelay = 0.3f;
// Seconds between ApplySaves and RefreshShow, so the rows are built in a later event than the one
// that read the saves.
constexpr float ShowDelay = 0.001f;

// Enables or disables the entry of that value; a value without an entry is skipped.
void EnableEntry(CUIControlComboBox& combo, const UniString& value, bool enabled)
{
    // The entries themselves stay untouched; only the set of disabled values changes. The search
    // comes first so that a value the combo never offered does not enter that set.
    bool found = false;
    for (const auto& entry : combo.m_entries)
        found = found || entry.first == value;
    if (!found)
        return;
    if (enabled)
        combo.m_disabledValues.Erase(value);
    else
        combo.m_disabledValues.Insert(value);
}

// Without a game under way a load asks nothing.
bool GameInProgress()
{
    // An empty menu stack has no bottom to ask for, so it is answered before Bottom is called.
    if (GGameMenuManager.Size() == 0)
        return false;
    const String bottom = GGameMenuManager.Bottom();
    return bottom != GMenuGameIdMain && bottom != GMenuGameIdDeath;
}
} // namespace

// The three refresh steps arrive here as separate events: "refresh" shows the wait dialog,
// "refresh_do" reads and counts the saves, "refresh_do2" builds the rows. The result is false even
// when a step has run; only the base class can report an event as handled.
bool CGameMenuLoad::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == String("refresh"))
        RefreshStart();
    else if (name == String("refresh_do"))
        RefreshRead();
    else if (name == String("refresh_do2"))
        RefreshShow();
    return false;
}

void CGameMenuLoad::RefreshStart()
{
    // A refresh asked for while one is running is dropped, not queued. RefreshShow lowers the flag
    // at its very end.
    if (m_refreshing)
        return;
    m_refreshing = true;
    if (!m_waitDialog)
        m_waitDialog = CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_info_please_wait"),
                                            UniString(), UniString(), UniString(), nullptr, m_skin, Ptr<CUIItem>());
    // The window stays locked until RefreshShow, so no choice can change while the saves are being
    // read.
    SetReadOnly(true);
    GEventManager.DelayEventByTime(ReadDelay, String("refresh_do"), nullptr, this);
}

void CGameMenuLoad::RefreshRead()
{
    m_saves.Clear();
    // Fills both inputs of ApplySaves again from nothing: m_finalSaves decides which kind of save
    // is wanted.
    GSaveSystem.GetSaves(m_saves, m_finalSaves, CSaveSystem::eCountSavesWithShots);
    ApplySaves();
}

// Turns the save list into counts per difficulty and level, then settles the selected pair and
// sets the combos from it. The difficulty is an index into m_saveCounts, so the filter must run
// before the counting.
void CGameMenuLoad::ApplySaves()
{
    // A difficulty no table holds would be counted nowhere: such saves are
    // left out of the list, the counts and the rows.
    TDynArray<CSaveSystem::CSave> listed;
    for (const CSaveSystem::CSave& save : m_saves)
    {
        if (save.m_difficulty < 0 || save.m_difficulty > HighestDifficulty)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Load game menu: save %s has difficulty %d, not listed\n",
                              save.m_name.c_str(), save.m_difficulty);
            continue;
        }
        listed.PushBack(save);
    }
    m_saves = listed;
    for (TMap<String, int>& counts : m_saveCounts)
        counts.Clear();
    int counted = 0;
    for (const CSaveSystem::CSave& save : m_saves)
    {
        // Saves of the other kind stay in m_saves but are not counted, so they do not enable a
        // difficulty or a level.
        if (save.m_final != m_finalSaves)
            continue;
        TMap<String, int>& counts = m_saveCounts[save.m_difficulty];
        // A level seen for the first time starts at 1, a known one goes up by 1: three saves of
        // one level on difficulty 2 leave 3 under that level in m_saveCounts[2].
        const auto* entry = counts.Find(save.m_level);
        counts.Insert(save.m_level, entry ? entry->second + 1 : 1);
        ++counted;
    }
    // -1 means that no difficulty was chosen yet. The first save decides, and 0 stands in for an
    // empty list so that the index below stays in range.
    if (m_selectedDifficulty == -1)
        m_selectedDifficulty = m_saves.Count() ? m_saves[0].m_difficulty : 0;
    // With nothing to show for the chosen difficulty the window closes instead of scheduling
    // RefreshShow. The focus target of the menu behind it changes only if no save at all is left.
    if (counted == 0 || m_saveCounts[m_selectedDifficulty].Count() == 0)
    {
        Back();
        if (m_saves.Count() == 0)
            GGameMenuManager.m_focusReturnMenu = GFocusFirst;
        return;
    }
    const TMap<String, int>& selected = m_saveCounts[m_selectedDifficulty];
    for (int difficulty = 0; difficulty <= HighestDifficulty; ++difficulty)
        EnableEntry(*m_difficultyCombo, DecimalText(difficulty), m_saveCounts[difficulty].Count() > 0);
    if (!m_finalSaves)
    {
        for (const String& level : m_levelNames)
            EnableEntry(*m_levelCombo, UniString::FromString(level), selected.Find(level) != nullptr);
    }
    if (m_finalSaves)
    {
        // Without a level choice the level follows the newest save of the
        // chosen difficulty, so every difficulty's saves can be reached.
        for (const CSaveSystem::CSave& save : m_saves)
        {
            if (save.m_difficulty == m_selectedDifficulty)
            {
                m_selectedLevel = save.m_level;
                break;
            }
        }
    }
    else if (m_selectedLevel.IsEmpty() && m_saves.Count())
        m_selectedLevel = m_saves[0].m_level;
    // The level settled so far may have no counted save on this difficulty, for example after the
    // difficulty was switched. Then the first level in the order of m_levelNames that has one
    // replaces it.
    if (selected.Find(m_selectedLevel) == nullptr)
    {
        for (const String& level : m_levelNames)
        {
            if (selected.Find(level) != nullptr)
            {
                m_selectedLevel = level;
                break;
            }
        }
    }
    m_difficultyCombo->SetValue(DecimalText(m_selectedDifficulty));
    if (m_levelCombo)
    {
        // The combo is made writable before its value is set and gets its final state afterwards;
        // RefreshShow keeps the same order.
        m_levelCombo->SetReadOnly(false);
        m_levelCombo->SetValue(UniString::FromString(m_selectedLevel));
        m_levelCombo->SetReadOnly(selected.Count() == 0);
    }
    GEventManager.DelayEventByTime(ShowDelay, String("refresh_do2"), nullptr, this);
}

void CGameMenuLoad::RefreshShow()
{
    SetReadOnly(false);
    m_difficultyCombo->SetValue(DecimalText(m_selectedDifficulty));
    m_difficultyCombo->SetReadOnly(false);
    if (m_levelCombo)
    {
        m_levelCombo->SetReadOnly(false);
        m_levelCombo->SetValue(UniString::FromString(m_selectedLevel));
        m_levelCombo->SetReadOnly(m_saveCounts[m_selectedDifficulty].Count() == 0);
    }
    // The handle is emptied as well, because RefreshStart creates a dialog only when it finds
    // none.
    if (m_waitDialog)
    {
        m_waitDialog->DestroyLater();
        m_waitDialog = Ptr<CUIDialogQuestion>();
    }
    BuildRows();
    // Set after a deletion, whose button goes away with its row. The focus moves to the first load
    // button, or to the first control if there is no row, and only after BuildRows.
    if (m_focusAfterRefresh)
    {
        if (m_loadButtons.Count())
            m_loadButtons[0]->SetGlobalFocus();
        else if (m_controlItems.Count())
            m_controlItems.begin()->first->SetGlobalFocus();
        m_focusAfterRefresh = false;
    }
    m_refreshing = false;
}

// A click on a save's picture acts as a press of that row's load button. Clicks on other controls,
// or during a refresh, do nothing.
void CGameMenuLoad::OnControlClicked(Ptr<CUIControl> control)
{
    const auto* picture = m_pictureLoadButtons.Find(control);
    if (!picture || m_refreshing)
        return;
    // The row's load button takes the focus, so that the keys go on from it.
    const Ptr<CUIControl> load = picture->second;
    load->SetFocus(true, true);
    OnControlValueChanged(load);
}

void CGameMenuLoad::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    if (control.Get() == m_difficultyCombo.Get())
    {
        int32_t difficulty = 0;
        // A value that does not parse as a number leaves the old difficulty in place; the refresh
        // follows either way.
        if (control->GetValueToInt(difficulty, false))
            m_selectedDifficulty = difficulty;
        Refresh(0.0f);
    }
    else if (m_levelCombo && control.Get() == m_levelCombo.Get())
    {
        m_selectedLevel = control->GetAsSimpleString();
        Refresh(0.0f);
    }
    else if (m_loadButtonSaves.Find(control))
    {
        // The button is kept, not the save, since OnDialogAnswer looks the save up again when the
        // answer comes.
        m_pendingLoadButton = control;
        if (!GameInProgress())
        {
            // Takes the same path as a confirmed question, so both ways of loading share one piece
            // of code.
            OnDialogAnswer(LoadQuestionId, 0);
            return;
        }
        // Both questions report to this window, and m_dialogId is what tells their answers apart
        // in OnDialogAnswer.
        Ptr<CUIDialogQuestion> question = CUIDialogs::Question(
            Ptr<CUIItem>(this), UniString(), LocalisedText("UI_question_load"), LocalisedText("UI_label_load"),
            LocalisedText("UI_label_cancel"), this, m_skin, Ptr<CUIItem>());
        if (question)
            question->m_dialogId = LoadQuestionId;
    }
    else if (const auto* name = m_deleteButtonSaves.Find(control))
    {
        m_deleteSaveName = name->second;
        m_deleteQuestion = CUIDialogs::Question(Ptr<CUIItem>(control), UniString(),
                                                LocalisedText("UI_question_delete_save"), LocalisedText("UI_label_ok"),
                                                LocalisedText("UI_label_cancel"), this, m_skin, Ptr<CUIItem>());
        if (m_deleteQuestion)
            m_deleteQuestion->m_dialogId = DeleteQuestionId;
    }
}

// Answer 0 is the confirming one; any other answer changes nothing here.
void CGameMenuLoad::OnDialogAnswer(int dialogId, int answer)
{
    if (answer != 0)
        return;
    if (dialogId == DeleteQuestionId)
    {
        if (m_deleteSaveName.IsEmpty())
            return;
        const String name = m_deleteSaveName;
        const bool deleted = GSaveSystem.DeleteSave(name);
        if (!deleted)
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot delete savegame: %s!\n", name.c_str());
        // Emptied so that a repeated answer deletes nothing. The list is read again only if the
        // deletion worked, as otherwise it has not changed.
        m_deleteSaveName = String();
        m_focusAfterRefresh = true;
        if (deleted)
            Refresh(0.0f);
        return;
    }
    if (dialogId != LoadQuestionId)
        return;
    // Taken and cleared before any work, so one choice is good for one load.
    const Ptr<CUIControl> button = m_pendingLoadButton;
    m_pendingLoadButton = Ptr<CUIControl>();
    if (GGameMenuManager.Bottom() == GMenuGameIdInGame)
        MenuScript::AskUser(MenuScript::World(), "UpdateProfile");
    GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0.0f, 0.0f, 0.0f));
    // The row may have been rebuilt since the question was asked; a button that is no longer
    // listed loads nothing.
    const auto* entry = m_loadButtonSaves.Find(button);
    if (!entry)
        return;
    // A copy, because closing the window must not pull the entry away from under the load.
    const CSaveSystem::CSave save = entry->second;
    if (save.m_final)
    {
        // Queued only once the window that continues from it is shown.
        CGameMenuNewGamePlus::m_saveId = save.m_name;
        if (GGameMenuManager.Push(GMenuGameIdNewGamePlus, 0))
            DestroyLater();
        return;
    }
    LoadChosen(save);
}

void CGameMenuLoad::LoadChosen(const CSaveSystem::CSave& save)
{
    GGameMenuManager.SetLoadingVideo(String());
    // The script world and the console variable both get the save's difficulty before Load is
    // called.
    MenuScript::SetWorldDifficulty(save.m_difficulty);
    VGameDifficulty.ForceSet(save.m_difficulty);
    // On failure the menus stay open, since Leave and Clear are reached only after Load has
    // succeeded.
    if (!GSaveSystem.Load(save.m_name, false))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot load savegame!\n");
        GGameMenuManager.LoadingStop(false);
        return;
    }
    Leave();
    GGameMenuManager.Clear(true);
}
