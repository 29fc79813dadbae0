// The leaderboards window: its header line of choices, the rows area, the
// start of a request, the dialog answer, key scrolling and the teardown.
#include "engine/menus/GameMenuLeaderboard.h"

#include "core/messaging/EventManager.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalNames.h"
#include "platform/steam/UsersSteam.h"

namespace
{
// The separator goes between the rows area and Back.
constexpr int LeaderboardSeparatorKind = 2;
// The widest caption sets a choice's width.
constexpr int LeaderboardComboChars = 999;
// One event name serves both the poll posted by the constructor and the one from StartRequest.
const String LeaderboardPollEvent("external_profile");

// A row pairs the value a choice carries with the text key of its caption. The value is a fixed
// English string in every language, so only the caption goes through the localisation table.
struct SLeaderboardChoice
{
    const char* value;
    const char* captionKey;
};

// The survival arenas stand in the reverse of the service's order.
const SLeaderboardChoice LeaderboardBoards[] = {
    {"Total Score", "UI_leaderboard_total_score"},
    {"Achievements Score", "UI_leaderboard_achievements_score"},
    {"Survival: Fortress", "UI_leaderboard_survival_name_3"},
    {"Survival: Old Town", "UI_leaderboard_survival_name_2"},
    {"Survival: Cemetery", "UI_leaderboard_survival_name_1"},
};

// Makes a new empty label on each call, so the grid and the header line each hold their own.
Ptr<CUIControlLabel> LeaderboardSpacer()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

// The start value is matched to the entries by their first element, not by the caption, so callers
// pass "0" or a board's value. The observer is the window itself, which is how a change reaches
// OnControlValueChanged.
Ptr<CUIControlComboBox> LeaderboardChoice(const TUIValueCaptions& entries, const char* value, CUIItemObserver* observer)
{
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(entries, UniString::FromString(value)));
    combo->SetObserver(observer);
    combo->SetMaxChars(LeaderboardComboChars);
    combo->SetFixedSize(true);
    return combo;
}

// An empty window suffix selects RequestDelay, any other suffix RequestDelayAnimated. The
// constructor and a change of board use this; a change of view uses RequestDelay whatever the
// suffix.
float LeaderboardFirstPollDelay()
{
    return GGameMenuManager.m_windowVuriviruSuffix.IsEmpty() ? CGameMenuLeaderboard::RequestDelay
                                                             : CGameMenuLeaderboard::RequestDelayAnimated;
}
} // namespace

CGameMenuLeaderboard::CGameMenuLeaderboard()
    : CGameMenu(LocalisedText("UI_menu_leaderboard"), LeaderboardSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    // Must equal the value m_boardCombo starts with, LeaderboardBoards[0]. OnControlValueChanged
    // writes it only on a change, so reordering the table without changing this line would leave
    // the name and the shown choice apart.
    m_boardName = String("Total Score");
    // Set before the view captions are built, because the "top" caption is formatted with this
    // count.
    m_entriesCount = EntriesCount;
    m_separatorGrows = false;

    // The grid starts with a single empty label in cell 0, 0, so it is not without items before
    // rows arrive.
    m_entriesGrid = Ptr<CUIContainerGrid>(new CUIContainerGrid(0.0f, EUA_Top));
    m_entriesGrid->Add(Ptr<CUIItem>(LeaderboardSpacer()), 0, 0, UniString(), -1);
    m_entriesGrid->m_allowVerticalScroll = true;

    TUIValueCaptions views;
    views.PushBack(TPair<UniString, UniString>{UniString(L"0"),
                                               FormatLocalised(String("UI_label_leaderboard_top"), {m_entriesCount})});
    views.PushBack(TPair<UniString, UniString>{UniString(L"1"), LocalisedText("UI_label_leaderboard_around")});
    views.PushBack(TPair<UniString, UniString>{UniString(L"2"), LocalisedText("UI_label_leaderboard_friends")});
    m_viewCombo = LeaderboardChoice(views, "0", this);

    TUIValueCaptions boards;
    for (const SLeaderboardChoice& board : LeaderboardBoards)
        boards.PushBack(
            TPair<UniString, UniString>{UniString::FromString(board.value), LocalisedText(board.captionKey)});
    m_boardCombo = LeaderboardChoice(boards, LeaderboardBoards[0].value, this);
    // The table's length, five at present, so a board added to the table is counted here too.
    m_boardCombo->m_visibleRows = static_cast<int32_t>(sizeof(LeaderboardBoards) / sizeof(LeaderboardBoards[0]));

    Ptr<CUIContainerOrder> header(new CUIContainerOrder(false, 0.0f, EUA_FillHorizontal));
    header->Add(Ptr<CUIItem>(m_boardCombo), -1, -1, false);
    header->Add(Ptr<CUIItem>(LeaderboardSpacer()), UniString(), -1, true);
    header->Add(Ptr<CUIItem>(m_viewCombo), -1, -1, false);

    AddItemCustom(Ptr<CUIItem>(header), EUA_FillHorizontal, false, UniString());
    AddItemCustom(Ptr<CUIItem>(m_entriesGrid), -1, true, UniString());
    AddItemSubMenu(LocalisedText("UI_label_back"), GMenuGameIdBack, EUA_Center, false, -1, GUISkinStyleButtonHeavy);

    // With an external profile the window opens read-only and the first poll is queued. Without
    // one nothing is posted and the choices stay usable.
    if (UsersService().IsUsingExternalProfile(-1))
    {
        m_rowsReady = 0;
        m_requestSent = 0;
        SetReadOnly(true);
        Post(LeaderboardFirstPollDelay(), LeaderboardPollEvent);
    }
    Create();
    SetVisible(true);
    SetFocus(true, true);
}

CGameMenuLeaderboard::~CGameMenuLeaderboard() = default;

void CGameMenuLeaderboard::Post(float seconds, const String& name)
{
    GEventManager.DelayEventByTime(seconds, name, nullptr, static_cast<IEventListener*>(this));
}

// Drops the rows held so far and locks the window before the poll is queued, so entries of the
// previous board or view are not kept while the new request is pending. The request itself is not
// made here: it waits for the delayed event.
void CGameMenuLeaderboard::StartRequest(float delay)
{
    m_requestSent = 0;
    SetReadOnly(true);
    m_entries.Clear();
    m_rowsReady = 0;
    Post(delay, LeaderboardPollEvent);
}

// The base class sees the change first, then the sender is told apart by address. Picking the
// Cemetery board, for example, stores "Survival: Cemetery" in m_boardName, and a request starts
// only if an external profile is in use.
void CGameMenuLeaderboard::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    const CUIItem* changed = control.Get();
    if (!changed)
        return;
    // Without the service's profile a choice is only kept: the view lives in
    // its choice, the board in m_boardName.
    const bool external = UsersService().IsUsingExternalProfile(-1);
    if (changed == m_viewCombo.Get())
    {
        if (external)
            StartRequest(RequestDelay);
    }
    else if (changed == m_boardCombo.Get())
    {
        m_boardName = control->GetAsSimpleString();
        if (external)
            StartRequest(LeaderboardFirstPollDelay());
    }
}

// Both arguments are ignored, so every answer has the same effect. "pop" is queued for one tick
// later, which lets the dialog's call return before the window handles it.
void CGameMenuLeaderboard::OnDialogAnswer(int, int)
{
    GEventManager.DelayEventByTicks(1, String("pop"), nullptr, static_cast<IEventListener*>(this));
}

// False, when there is no grid or its vertical bar is not shown, tells the caller that the key was
// not used for scrolling.
bool CGameMenuLeaderboard::OnKeyScroll(int key, bool down)
{
    if (!m_entriesGrid || !m_entriesGrid->m_verticalBarShown)
        return false;
    return m_entriesGrid->OnKeyScroll(key, down);
}

// An open question is taken down with the window. Its lost-focus item is emptied before
// DestroyLater, as the dialog's own destruction is deferred past this call. Clearing m_question
// last means a repeated call runs only the base part.
void CGameMenuLeaderboard::Destroy()
{
    CUIWindow::Destroy();
    if (!m_question)
        return;
    m_question->SetItemToLostFocus(Ptr<CUIItem>());
    m_question->DestroyLater();
    m_question = Ptr<CUIDialogQuestion>();
}
