// The leaderboards window's request cycle and its rows. A request polls the
// board's state word every 0.05 s: 0, or 0x02 with 0x04 (a download under
// way), waits behind the wait box; 0x01 after the download was asked for
// fails; otherwise the first poll asks for the view's download and a later
// one builds the rows. The rows come from the service's score table, row i
// from entry i, at most the table's room; the refresh then changes only the
// labels whose name or avatar changed.
#include "core/base/UniStringBuffer.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "platform/steam/UsersSteam.h"

namespace
{
const String LeaderboardPopEvent("pop");
const String LeaderboardNextPollEvent("external_profile");
const String LeaderboardRefreshEvent("external_profile_refresh");
// The status line: centred at the top of its cell.
constexpr int LeaderboardStatusAlign = EUA_Center | EUA_Top;
// Of the skin font's height.
constexpr float LeaderboardAvatarSize = 1.5f;
constexpr float LeaderboardPadding = 0.2f;
// The grid's columns.
constexpr int LeaderboardRankColumn = 0;
constexpr int LeaderboardAvatarColumn = 1;
constexpr int LeaderboardNameColumn = 2;
constexpr int LeaderboardScoreColumn = 3;

Ptr<CUIControlLabel> LeaderboardText(const UniString& text)
{
    return Ptr<CUIControlLabel>(new CUIControlLabel(text, String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

void AllowLeaderboardNumberColumnsExpand(CUIContainerGrid& grid, bool allow)
{
    // The name column is left out. The grid object is kept between the status line and the rows,
    // so both paths set the other three columns explicitly instead of relying on what the last one
    // left.
    for (int column : {LeaderboardRankColumn, LeaderboardAvatarColumn, LeaderboardScoreColumn})
        grid.AllowColumnExpand(column, allow);
}

// The entries of the table that rows may show: its count, within its room.
int ShownLeaderboardEntries(const SBoardScores* table)
{
    // A null table or a count of 0 or less gives 0, so a loop bounded by this result never touches
    // the table then. With room for 50, a reported 12 stays 12 and a reported 70 becomes 50.
    if (!table || table->m_count <= 0)
        return 0;
    return table->m_count < SBoardScores::MaxEntries ? table->m_count : SBoardScores::MaxEntries;
}
} // namespace

UniString CGameMenuLeaderboard::RankText(int32_t rank) { return UniString::PrintfToString(L" %i.  ", rank); }

UniString CGameMenuLeaderboard::ScoreText(int64_t score)
{
    return UniString::PrintfToString(L"  %lld  ", static_cast<long long>(score));
}

unsigned CGameMenuLeaderboard::RowColour(unsigned primaryRO, bool own, int row)
{
    // The own entry is tested first, so its colour ignores the row's parity. A primary of
    // 0xFF8090A0 gives 0x95809080 here, because the mask's 0x85 also cuts the lowest byte; an even
    // row gives 0x308090A0 and an odd one 0x008090A0.
    if (own)
        return (primaryRO & 0x00FFFF85u) | 0x95000000u;
    return row % 2 == 0 ? (primaryRO & 0x00FFFFFFu) | 0x30000000u : primaryRO & 0x00FFFFFFu;
}

bool CGameMenuLeaderboard::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    // The base class goes first; a name it handles must not fall through to the last branch, which
    // would rebuild the rows.
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == LeaderboardPopEvent)
    {
        GGameMenuManager.Pop(false);
        m_messageShown = false;
    }
    else if (name == LeaderboardNextPollEvent)
        PollRequest();
    else if (name == LeaderboardRefreshEvent)
        RefreshRows();
    else
        RebuildRows();
    return true;
}

void CGameMenuLeaderboard::PollRequest()
{
    IUsers& users = UsersService();
    const int state = users.GetBoardState(m_boardName.c_str());
    // 0x00 and 0x06 mean wait; 0x02 or 0x04 alone does not. With the failed bit as well, as in
    // 0x07, the wait is skipped so that the checks below can decide.
    const bool working = state == 0 || (state & (StateKnown | StateDownloading)) == (StateKnown | StateDownloading);
    if (working && !(state & StateFailed))
    {
        // Polls repeat while the wait lasts, so the box is opened once and kept in m_question
        // until FinishRequest drops it.
        if (!m_question)
            m_question =
                CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_retriving_data"),
                                     UniString(), nullptr, m_skin, Ptr<CUIItem>());
        Post(PollDelay, LeaderboardNextPollEvent);
        return;
    }
    // A failed bit counts only after this request has asked for its download. Seen earlier, it
    // falls through and the download is still tried.
    if (m_requestSent == 1 && (state & StateFailed))
    {
        ShowFailure();
        return;
    }
    if (m_requestSent == 0)
    {
        // Set before the call: the next poll that need not wait then goes on to the rows instead
        // of asking a second time.
        m_requestSent = 1;
        const UniString view = m_viewCombo->GetAsString();
        const char* board = m_boardName.c_str();
        bool asked = true;
        // For a count of 50 the view around the player passes -2 and 47, which is 50 places with
        // both ends counted.
        if (view == UniString(L"0"))
            asked = users.DownloadScores(board, 0, m_entriesCount, BoardRequestGlobal, -1);
        else if (view == UniString(L"1"))
            asked = users.DownloadScores(board, -2, m_entriesCount - 3, BoardRequestAroundUser, -1);
        else if (view == UniString(L"2"))
            asked = users.DownloadScores(board, 0, m_entriesCount, BoardRequestFriends, -1);
        // A refused download would leave the rows to whatever table the
        // service holds: it is a failure.
        if (!asked)
        {
            ShowFailure();
            return;
        }
        Post(PollDelay, LeaderboardNextPollEvent);
        return;
    }
    // Reached once the download was asked for, no failure is set and the state no longer means
    // waiting. The rows are built before FinishRequest makes the window usable again.
    ProcessEvent(String(), nullptr, 0, 0.0f);
    FinishRequest();
}

void CGameMenuLeaderboard::ShowStatusLine()
{
    // The grid is not cleared here, so the callers in this file empty it first. The text sits in
    // column 0, one of the columns that the rows keep from expanding, hence the switch back.
    AllowLeaderboardNumberColumnsExpand(*m_entriesGrid, true);
    m_entriesGrid->Add(Ptr<CUIItem>(LeaderboardText(LocalisedText("UI_label_leaderboard_empty"))), 0, 0, UniString(),
                       LeaderboardStatusAlign);
}

void CGameMenuLeaderboard::ShowFailure()
{
    m_entriesGrid->Clear(true);
    ShowStatusLine();
    if (!m_messageShown)
    {
        m_messageShown = true;
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_error"),
                             LocalisedText("UI_label_ok"), this, m_skin, Ptr<CUIItem>());
    }
    FinishRequest();
}

void CGameMenuLeaderboard::FinishRequest()
{
    SetReadOnly(false);
    if (!m_question)
        return;
    m_question->DestroyLater();
    // Dropping the pointer lets the next request open a box of its own, since PollRequest tests
    // m_question.
    m_question = Ptr<CUIDialogQuestion>();
}

void CGameMenuLeaderboard::RebuildRows()
{
    const unsigned primaryRO = GetSkinColor(GUIWindowColorPrimaryRO);
    m_entriesGrid->Clear(true);
    IUsers& users = UsersService();
    const int state = users.GetBoardState(m_boardName.c_str());
    // A state with neither bit, such as 0x04 alone, gives the status line and posts no refresh.
    if (!(state & (StateKnown | StateCopied)))
    {
        ShowStatusLine();
        return;
    }
    const float h = GFontRender.GetFontHeight(m_skin ? m_skin->m_font : String());
    AllowLeaderboardNumberColumnsExpand(*m_entriesGrid, false);
    const SBoardScores* table = users.GetScores(m_boardName.c_str());
    // The player's own entry is told by the user's name; a nameless user
    // owns no entry.
    const UniString own = users.GetUserName(-1);
    const int count = ShownLeaderboardEntries(table);
    // The records are made in full before the first AddRow, which writes to m_entries by row
    // number.
    m_entries.Clear();
    m_entries.Reserve(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        m_entries.PushBack(CEntry());
    m_rowsReady = 1;
    for (int i = 0; i < count; ++i)
    {
        const CBoardEntry& entry = table->m_entries[i];
        AddRow(i, entry, !own.IsEmpty() && entry.m_name == own, primaryRO, h);
    }
    PostRefresh();
}

void CGameMenuLeaderboard::AddRow(int row, const CBoardEntry& entry, bool own, unsigned primaryRO, float h)
{
    IUsers& users = UsersService();
    CEntry& record = m_entries[static_cast<uint32_t>(row)];
    const int64_t handle = entry.m_image.m_handle;
    // The record keeps the name as the service gave it, not the label's adapted text, because
    // RefreshRows compares it with the service's name. Storing the adapted form could make an
    // unchanged name look new on each pass.
    record.m_name = entry.m_name;
    record.m_avatarHandle = handle;
    record.m_hasAvatar = users.HasHandleData(handle);

    const float padding = LeaderboardPadding * h;
    Ptr<CUIControlLabel> rank = LeaderboardText(RankText(entry.m_rank));
    rank->m_align = EUA_Right;
    Ptr<CUIControlLabel> name = LeaderboardText(MakeAcceptableProfileName(entry.m_name, true));
    Ptr<CUIControlLabel> avatar(
        new CUIControlLabel(users.GetImage(handle), true, Vec2(LeaderboardAvatarSize * h, LeaderboardAvatarSize * h)));
    avatar->m_imageFrame = true;
    Ptr<CUIControlLabel> score = LeaderboardText(ScoreText(entry.m_score));
    score->m_align = EUA_Right;
    record.m_nameLabel = name;
    record.m_avatarLabel = avatar;

    const unsigned colour = RowColour(primaryRO, own, row);
    const Ptr<CUIControlLabel> cells[] = {rank, avatar, name, score};
    const int columns[] = {LeaderboardRankColumn, LeaderboardAvatarColumn, LeaderboardNameColumn,
                           LeaderboardScoreColumn};
    for (int i = 0; i < 4; ++i)
    {
        cells[i]->SetMargin(padding);
        cells[i]->SetBackgroundColor(colour);
        m_entriesGrid->Add(Ptr<CUIItem>(cells[i]), row, columns[i], UniString(), -1);
    }
}

void CGameMenuLeaderboard::PostRefresh()
{
    // One chain per window: a rebuild while one is pending starts no other.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    Post(RefreshDelay, LeaderboardRefreshEvent);
}

void CGameMenuLeaderboard::RefreshRows()
{
    // Cleared on arrival; otherwise PostRefresh at the end would take the event just handled for a
    // pending one and the chain would stop.
    m_refreshPosted = false;
    if (m_rowsReady == 0)
        return;
    IUsers& users = UsersService();
    const SBoardScores* table = users.GetScores(m_boardName.c_str());
    const int count = ShownLeaderboardEntries(table);
    // The table may have grown or shrunk since the rows were built. With 10 records and 12
    // entries, rows 0 to 9 are updated and the last two entries wait for a rebuild.
    for (int i = 0; i < count && i < static_cast<int>(m_entries.Count()); ++i)
    {
        const CBoardEntry& entry = table->m_entries[i];
        CEntry& record = m_entries[static_cast<uint32_t>(i)];
        if (!(entry.m_name == record.m_name))
        {
            record.m_nameLabel->SetValue(MakeAcceptableProfileName(entry.m_name, true));
            record.m_name = entry.m_name;
        }
        const int64_t handle = entry.m_image.m_handle;
        // An unchanged handle needs its image set again only when the data has arrived since the
        // last look; otherwise the label is left alone.
        if (handle == record.m_avatarHandle)
        {
            if (!record.m_hasAvatar && users.HasHandleData(handle))
            {
                record.m_avatarLabel->SetImageRes(users.GetImage(handle), 0);
                record.m_hasAvatar = true;
            }
        }
        else
        {
            // A new handle is set at once even without data; m_hasAvatar is then false and the
            // branch above sets the image on a later pass.
            record.m_avatarLabel->SetImageRes(users.GetImage(handle), 0);
            record.m_avatarHandle = handle;
            record.m_hasAvatar = users.HasHandleData(handle);
        }
    }
    PostRefresh();
}
