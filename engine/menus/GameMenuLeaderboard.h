#pragma once
// CGameMenuLeaderboard: the window of "leaderboard". It shows one of the
// user service's five boards (total score, achievement score, the three
// survival arenas) in one of three views (the top 50, the ranks around the
// player, the player's friends): a board choice at the left and a view
// choice at the right above the rows area, and Back.
//
// While the active profile is the user service's, every change of board or
// view starts a request (GameMenuLeaderboardRows.cpp): the window turns
// read-only, polls the board's state every 0.05 s behind a wait box, asks
// the service for the view's download, then builds one row per entry (rank,
// avatar, name, score; the player's own entry marked) and refreshes names
// and avatars in place once a second. A failed lookup or download shows a
// status line and one error box, whose answer closes the menu. Without the
// service's profile the choices are only stored and nothing is asked.
//
// The rows follow the service's score table, at most its 50 entries
// whatever count it reports; scores print in 64 bits. One refresh chain runs
// per window however often the rows are rebuilt.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

#include <cstdint>

class CUIContainerGrid;
class CUIControlComboBox;
class CUIControlLabel;
class CUIDialogQuestion;
struct CBoardEntry;

class CGameMenuLeaderboard : public CGameMenu, public CUIDialogObserver
{
public:
    // The entries a request asks for.
    static constexpr int32_t EntriesCount = 50;
    // The wait before the first poll of a request, and with a suffixed
    // window animation; the wait between polls; the refresh period.
    static constexpr float RequestDelay = 0.05f;
    static constexpr float RequestDelayAnimated = 0.5f;
    static constexpr float PollDelay = 0.05f;
    static constexpr float RefreshDelay = 1.0f;
    // The board state bits of the user service.
    static constexpr int StateFailed = 0x01;
    static constexpr int StateKnown = 0x02;
    static constexpr int StateDownloading = 0x04;
    static constexpr int StateCopied = 0x08;

    // The record of one row shown, kept to update its labels in place.
    class CEntry
    {
    public:
        UniString m_name; // the user name last shown
        int64_t m_avatarHandle = 0;
        bool m_hasAvatar = false; // the image data was there when last set
        Ptr<CUIControlLabel> m_nameLabel;
        Ptr<CUIControlLabel> m_avatarLabel;
    };

    // Built and shown; with the service's profile the first request for
    // "Total Score" in the top view follows.
    CGameMenuLeaderboard();
    ~CGameMenuLeaderboard() override;

    // Closes an open wait box as well.
    void Destroy() override;
    // The rows' scrolling, while they show their scroll bar.
    bool OnKeyScroll(int key, bool down) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // "pop", "external_profile" (a poll), "external_profile_refresh"; any
    // other name rebuilds the rows.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    // Any answer closes the menu a tick later.
    void OnDialogAnswer(int dialogId, int answer) override;

    // The texts of a row's rank and score labels.
    static UniString RankText(int32_t rank);
    static UniString ScoreText(int64_t score);
    // The background of a row: own entry, even or odd row, from the skin's
    // read-only primary colour.
    static unsigned RowColour(unsigned primaryRO, bool own, int row);

    // --- Members, in declaration order ---
    Ptr<CUIDialogQuestion> m_question; // the wait box while one is open
    Ptr<CUIContainerGrid> m_entriesGrid;
    Ptr<CUIControlComboBox> m_viewCombo;  // values "0" top, "1" around, "2" friends
    Ptr<CUIControlComboBox> m_boardCombo; // values: the service's board names
    int32_t m_entriesCount = 0;
    int32_t m_requestSent = 0; // the download of this board and view was asked for
    String m_boardName;
    bool m_messageShown = false;  // the error box is up
    int64_t m_rowsReady = 0;      // rows were built from a board with data
    TDynArray<CEntry> m_entries;  // row i's record
    bool m_refreshPosted = false; // the refresh chain's next event is pending

private:
    // Read-only, the rows' records emptied, the first poll after delay.
    void StartRequest(float delay);
    void PollRequest();
    void ShowFailure();
    void FinishRequest();
    void RebuildRows();
    void RefreshRows();
    // The grid holds only the "empty" status line.
    void ShowStatusLine();
    void AddRow(int row, const CBoardEntry& entry, bool own, unsigned primaryRO, float fontHeight);
    void PostRefresh();
    void Post(float seconds, const String& name);
};
