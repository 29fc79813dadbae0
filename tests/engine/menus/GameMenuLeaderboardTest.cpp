// The leaderboards window over a user service whose board states come from
// a script, whose score tables the test writes, whose downloads are logged
// with a result the test sets and whose avatars are known by handle: the
// window and its choices, the request cycle with its wait box and failure,
// the rows and their colours, the refresh in place, and the mended faults.
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/resource/TextureRes.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "platform/steam/UsersSteam.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// An avatar texture the service holds.
class CAvatarTexture : public CTextureRes
{
public:
    explicit CAvatarTexture(int64_t handle)
        : CTextureRes(Path(handle))
    {
    }
    // Static because the base class is constructed from its result, before there is an object to
    // call it on. Handle 21 gives the path "21", so different handles get different paths.
    static CPath Path(int64_t handle)
    {
        CPath path;
        path.Set(std::to_string(handle).c_str());
        return path;
    }
};

// The overrides replace the state, download and avatar calls, while the score tables are the
// base's own m_boards, which SetScores writes. The script and the logs are public, so a test can
// steer the service between two ticks and count afterwards what the window asked of it.
class CLeaderboardTestUsers : public CUsersSteam
{
public:
    bool IsUsingExternalProfile(int) const override { return m_external; }
    UniString GetUserName(int) const override { return m_userName; }
    using CUsersSteam::GetBoardState;
    // The scripted states one call each; the last one stays.
    int GetBoardState(const char* board) override
    {
        m_stateAsked.push_back(board);
        // A state is removed only while another one follows it. The script {0x02, 0x01} thus
        // answers 0x02 once and 0x01 from then on, so a test need not know how many polls will
        // come. An empty script answers 0.
        if (m_states.size() > 1)
        {
            const int state = m_states.front();
            m_states.pop_front();
            return state;
        }
        return m_states.empty() ? 0 : m_states.front();
    }
    bool DownloadScores(const char* board, int32_t first, int32_t last, EBoardRequestType type, int user) override
    {
        // One line per call in the order board, first, last, type, user, as in "Total Score 0 50 0
        // -1". It is written before the result is returned, so refused downloads are in the log
        // too.
        m_downloads.push_back(std::string(board) + " " + std::to_string(first) + " " + std::to_string(last) + " " +
                              std::to_string(int(type)) + " " + std::to_string(user));
        return m_downloadResult;
    }
    CTextureRes* GetImage(int64_t handle) override
    {
        // The lookup makes an empty slot for a new handle, which is filled once. Later calls with
        // that handle return the same object, so the tests can compare texture pointers to see
        // whose avatar a label shows.
        std::unique_ptr<CAvatarTexture>& texture = m_textures[handle];
        if (!texture)
            texture = std::make_unique<CAvatarTexture>(handle);
        texture->AddRef(false, 0);
        return texture.get();
    }
    bool GetHandleData(int64_t handle, void*&, uint32_t&) override
    {
        // The data pointer and size stay untouched; the answer is only whether the handle has
        // arrived. The count tells how many refreshes ran, as one refresh of three rows without
        // avatars asks three times.
        ++m_dataAsked;
        return m_arrived.count(handle) != 0;
    }

    // The board's table of these entries (name, score, rank, avatar).
    struct SRow
    {
        const wchar_t* name;
        int64_t score;
        int32_t rank;
        int64_t avatar;
    };
    // Overwrites the first entries of the board's table and its count; entries beyond rows.size()
    // keep their former contents. The caller must keep rows within the room of m_entries.
    void SetScores(const char* board, const std::vector<SRow>& rows)
    {
        SBoardScores& table = m_boards[GetBoardId(board)];
        table.m_count = static_cast<int32_t>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            CBoardEntry& entry = table.m_entries[i];
            entry.m_name = UniString(rows[i].name);
            entry.m_score = rows[i].score;
            entry.m_rank = rows[i].rank;
            entry.m_image.m_handle = rows[i].avatar;
        }
    }

    bool m_external = true;
    UniString m_userName = UniString(L"Player");
    std::deque<int> m_states;
    std::vector<std::string> m_stateAsked;
    std::vector<std::string> m_downloads;
    bool m_downloadResult = true;
    std::set<int64_t> m_arrived;
    int m_dataAsked = 0;
    std::map<int64_t, std::unique_ptr<CAvatarTexture>> m_textures;
};

// The expected row colours are built on this value: a plain row keeps 7F3333 and takes a new top
// byte, as in 0x307F3333, while the player's own row reads 0x957F3301.
constexpr unsigned PrimaryRO = 0xFF7F3333u;

class GameMenuLeaderboard : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        GUsersService.Install(m_users);
        GGameMenuManager.m_skin->m_colors[GUIWindowColorPrimaryRO] = PrimaryRO;
        SetTexts({{"UI_menu_leaderboard", L"Leaderboard"},
                  {"UI_label_back", L"Back"},
                  {"UI_label_ok", L"Ok"},
                  {"UI_label_steam_retriving_data", L"Retrieving"},
                  {"UI_label_steam_error", L"Platform error"},
                  {"UI_label_leaderboard_top", L"Top %i"},
                  {"UI_label_leaderboard_around", L"Around"},
                  {"UI_label_leaderboard_friends", L"Friends"},
                  {"UI_label_leaderboard_empty", L"Empty"},
                  {"UI_leaderboard_total_score", L"Total"},
                  {"UI_leaderboard_achievements_score", L"Achievements"},
                  {"UI_leaderboard_survival_name_1", L"Cemetery"},
                  {"UI_leaderboard_survival_name_2", L"Old Town"},
                  {"UI_leaderboard_survival_name_3", L"Fortress"}});
        // The second name equals m_userName, which makes row 1 the player's own. The ranks 1, 7
        // and 9 differ from the row numbers, so printing the row index instead would be noticed.
        m_users.SetScores("Total Score", {{L"Marrow", 5400, 1, 21}, {L"Player", 1200, 7, 22}, {L"Vesper", 300, 9, 23}});
        TakeLog();
    }
    void TearDown() override
    {
        // Windows close while the test's service is still installed, since an open window may have
        // a poll or refresh pending. The suffix is state of the global manager and would otherwise
        // lengthen delays in the next test.
        CloseAllWindows();
        GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String());
        GUsersService.Uninstall(m_users);
        GameMenuWindowsTest::TearDown();
    }

    static CUIControlLabel* Label(CUIContainerGrid& grid, int row, int column)
    {
        return dynamic_cast<CUIControlLabel*>(At(grid, row, column));
    }
    static std::vector<std::string> Captions(const CUIControlComboBox& combo)
    {
        std::vector<std::string> captions;
        for (const auto& entry : combo.m_entries)
            captions.push_back(String::FromLocString(entry.first).c_str() + std::string("=") +
                               String::FromLocString(entry.second).c_str());
        return captions;
    }
    // As the player's choice: the choice tells its observer, the window.
    static void Choose(CUIControlComboBox& combo, const wchar_t* value)
    {
        ASSERT_TRUE(combo.SetValue(UniString(value)));
    }
    // Ticks of 0.05 s until the window takes input again, at most a few.
    static void RunRequest(CGameMenuLeaderboard& window)
    {
        // Twenty ticks of 0.05 s make one second at most. A request still waiting then ends the
        // loop without a failure, so the caller has to check m_readOnly or the rows itself.
        for (int i = 0; i < 20 && window.m_readOnly; ++i)
            Tick(0.05f);
    }
    // A window whose first request has shown the rows of the sample table.
    Ptr<CGameMenuLeaderboard> Shown()
    {
        // One state per poll: 0 keeps the window waiting, 0x02 makes it ask for the download, 0x06
        // keeps it waiting for the result and 0x0A lets it build the rows. With polls 0.05 s apart
        // this takes four ticks.
        m_users.m_states = {0, 0x02, 0x06, 0x0A};
        Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
        RunRequest(*window);
        return window;
    }

    CLeaderboardTestUsers m_users;
};

TEST_F(GameMenuLeaderboard, TheWindowOffersTheFiveBoardsAndThreeViewsAndWaitsBeforeItsFirstPoll)
{
    struct SCase
    {
        const char* suffix;
        float before, after;
    };
    // The two waits add up around the expected delay. Without a suffix the first poll falls
    // between 0.04 and 0.06 s, with "_wide" between 0.45 and 0.55 s.
    const SCase cases[] = {{"", 0.04f, 0.02f}, {"_wide", 0.45f, 0.1f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.suffix);
        // Set before the window is built, because the first request and its delay start in the
        // constructor.
        GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String(c.suffix));
        m_users.m_stateAsked.clear();
        Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
        EXPECT_EQ(Text(window->m_boardCombo.Get()), "Total Score");
        EXPECT_EQ(String::FromLocString(window->m_boardCombo->GetAsString()), String("Total Score"));
        EXPECT_EQ(Captions(*window->m_boardCombo),
                  (std::vector<std::string>{"Total Score=Total", "Achievements Score=Achievements",
                                            "Survival: Fortress=Fortress", "Survival: Old Town=Old Town",
                                            "Survival: Cemetery=Cemetery"}));
        EXPECT_EQ(window->m_boardCombo->m_visibleRows, 5);
        EXPECT_EQ(Captions(*window->m_viewCombo), (std::vector<std::string>{"0=Top 50", "1=Around", "2=Friends"}));
        EXPECT_GE(window->m_viewCombo->m_visibleRows, 3);
        EXPECT_TRUE(window->m_boardCombo->m_fixedSize && window->m_viewCombo->m_fixedSize);
        EXPECT_EQ(window->m_boardName, String("Total Score"));
        EXPECT_EQ(window->m_entriesCount, 50);
        EXPECT_TRUE(window->m_readOnly);
        Tick(c.before);
        EXPECT_TRUE(m_users.m_stateAsked.empty()) << "not yet";
        Tick(c.after);
        EXPECT_EQ(m_users.m_stateAsked, std::vector<std::string>{"Total Score"});
        CloseAllWindows();
    }
}

TEST_F(GameMenuLeaderboard, WithoutTheLinkedProfileChoicesAreOnlyKept)
{
    m_users.m_external = false;
    Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
    EXPECT_FALSE(window->m_readOnly);
    Choose(*window->m_viewCombo, L"1");
    Choose(*window->m_boardCombo, L"Survival: Old Town");
    // The 2.5 s in all exceed both request delays, 0.05 s and 0.5 s, so a request started by
    // either choice would have polled by now.
    for (int i = 0; i < 5; ++i)
        Tick(0.5f);
    EXPECT_EQ(window->m_boardName, String("Survival: Old Town"));
    EXPECT_EQ(Text(window->m_viewCombo.Get()), "1");
    EXPECT_TRUE(m_users.m_stateAsked.empty());
    EXPECT_TRUE(m_users.m_downloads.empty());
    EXPECT_TRUE(Questions().empty());
    EXPECT_FALSE(window->m_readOnly);
}

TEST_F(GameMenuLeaderboard, ARequestWaitsBehindOneBoxAsksOneDownloadAndBuildsARowPerEntry)
{
    m_users.m_states = {0, 0x02, 0x06, 0x0A};
    Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
    Tick(0.05f);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"}) << "state 0";
    // These two polls get 0x02 and 0x06. The download is asked for once, on the first of them, and
    // the open box is kept rather than joined by a second one.
    Tick(0.05f);
    Tick(0.05f);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"}) << "one box while downloading";
    EXPECT_EQ(m_users.m_downloads, std::vector<std::string>{"Total Score 0 50 0 -1"});
    EXPECT_TRUE(window->m_readOnly);
    // This poll gets 0x0A and builds the rows. The box is destroyed later, not on the spot, so
    // PerformDestroy has to run before the questions are counted.
    Tick(0.05f);
    CUIItem::PerformDestroy();
    EXPECT_TRUE(Questions().empty()) << "the box goes with the rows";
    EXPECT_FALSE(window->m_readOnly);
    EXPECT_EQ(m_users.m_downloads.size(), 1u);
    EXPECT_EQ(window->m_rowsReady, 1);

    CUIContainerGrid& grid = *window->m_entriesGrid;
    EXPECT_EQ(grid.m_childExtraInfo.Count(), 12u);
    ASSERT_EQ(window->m_entries.Count(), 3u);
    EXPECT_EQ(Text(Label(grid, 1, 0)), " 7.  ");
    EXPECT_EQ(Text(Label(grid, 1, 3)), "  1200  ");
    EXPECT_EQ(Text(Label(grid, 0, 2)), "Marrow");
    EXPECT_EQ(Label(grid, 0, 0)->m_align, 4);
    EXPECT_EQ(Label(grid, 0, 3)->m_align, 4);
    EXPECT_EQ(Label(grid, 0, 2)->m_align, 1);
    EXPECT_TRUE(Label(grid, 0, 1)->m_imageFrame);
    EXPECT_EQ(window->m_entries[2].m_nameLabel.Get(), Label(grid, 2, 2));
    EXPECT_EQ(window->m_entries[2].m_avatarLabel.Get(), Label(grid, 2, 1));
    EXPECT_EQ(window->m_entries[2].m_avatarHandle, 23);
    EXPECT_EQ(Label(grid, 2, 1)->m_images[0].m_texture, m_users.m_textures[23].get());
    // Row 1 is the player's own.
    const unsigned colours[] = {0x307F3333u, 0x957F3301u, 0x307F3333u};
    // The four cells of a row must share its colour. Rows 0 and 2 take the plain colour of even
    // rows; an odd row of another player would have 00 as its top byte.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            CUIControlLabel* label = Label(grid, row, column);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->m_drawBackground);
            EXPECT_EQ(label->m_backgroundColor, colours[row]);
            EXPECT_TRUE(label->m_customMargin);
        }
    }
    // These columns must have an entry that switches expansion off. Finding no entry would not do,
    // since that is the state of the name column, left to the grid's default.
    for (int column : {0, 1, 3})
    {
        const auto* expand = grid.m_columnExpand.Find(column);
        ASSERT_NE(expand, nullptr) << column;
        EXPECT_FALSE(expand->second) << column;
    }
    EXPECT_EQ(grid.m_columnExpand.Find(2), nullptr) << "the name column as the grid makes it";
    EXPECT_FALSE(window->OnKeyScroll(133, true)) << "the rows fit";
}

TEST_F(GameMenuLeaderboard, EachViewAsksItsRangeAndEachChangeEmptiesTheRowsBeforeItsDelay)
{
    struct SCase
    {
        const wchar_t* view;
        const char* board;
        float delay;
        const char* download;
    };
    // The view's value is also the request type in the log. View "1" asks for -2 to 47, which
    // spans 50 places but starts two before zero; the other requests ask for 0 to 50.
    const SCase cases[] = {
        {L"1", nullptr, 0.05f, "Total Score -2 47 1 -1"},
        {L"2", nullptr, 0.05f, "Total Score 0 50 2 -1"},
        {nullptr, "Survival: Fortress", 0.05f, "Survival: Fortress 0 50 0 -1"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.download);
        Ptr<CGameMenuLeaderboard> window = Shown();
        ASSERT_EQ(window->m_entries.Count(), 3u);
        m_users.m_downloads.clear();
        m_users.m_stateAsked.clear();
        // The last download's state, then the new one's.
        m_users.m_states = {0x0A, 0x06, 0x0A};
        if (c.view)
            Choose(*window->m_viewCombo, c.view);
        else
            Choose(*window->m_boardCombo, UniString::FromString(c.board).c_str());
        // The change acts at once, before any poll. The reset of m_requestSent matters most: the
        // next poll still sees the old download's 0x0A and must answer it with a new download, not
        // with rows.
        EXPECT_TRUE(window->m_readOnly);
        EXPECT_EQ(window->m_entries.Count(), 0u);
        EXPECT_EQ(window->m_rowsReady, 0);
        EXPECT_EQ(window->m_requestSent, 0);
        Tick(c.delay - 0.01f);
        EXPECT_TRUE(m_users.m_stateAsked.empty());
        Tick(0.02f);
        EXPECT_EQ(m_users.m_downloads, std::vector<std::string>{c.download});
        RunRequest(*window);
        EXPECT_FALSE(window->m_readOnly);
        CloseAllWindows();
    }
    // With a suffixed window animation a board change waits 0.5 s, a view
    // change still 0.05 s.
    Ptr<CGameMenuLeaderboard> window = Shown();
    // Set after the first request is over, so that it affects just the board change below: the
    // delay is chosen when a request starts, not when the window is built.
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String("_wide"));
    m_users.m_stateAsked.clear();
    Choose(*window->m_boardCombo, L"Survival: Cemetery");
    Tick(0.3f);
    EXPECT_TRUE(m_users.m_stateAsked.empty());
    Tick(0.25f);
    EXPECT_EQ(m_users.m_stateAsked.size(), 1u);
    EXPECT_EQ(window->m_boardName, String("Survival: Cemetery"));
}

TEST_F(GameMenuLeaderboard, AFailureShowsTheStatusLineAndOneMessageWhoseAnswerClosesTheMenu)
{
    m_users.m_states = {0x02, 0x01};
    Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
    RunRequest(*window);
    EXPECT_EQ(m_users.m_downloads.size(), 1u);
    CUIContainerGrid& grid = *window->m_entriesGrid;
    ASSERT_EQ(grid.m_childExtraInfo.Count(), 1u);
    EXPECT_EQ(Text(Label(grid, 0, 0)), "Empty");
    EXPECT_EQ(grid.m_childExtraInfo.begin()->second.m_align, 0x402);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Platform error"});
    EXPECT_TRUE(window->m_messageShown);
    // A second failure while the message is up.
    window->ProcessEvent(String("external_profile"), nullptr, 0, 0.0f);
    // The script stays at 0x01, so this event fails as well. While m_messageShown is set no second
    // box opens, and the status line is again the one cell at the top.
    EXPECT_EQ(Questions(), std::vector<std::string>{"Platform error"});
    EXPECT_EQ(Text(Label(*window->m_entriesGrid, 0, 0)), "Empty");
    // Puts a menu on the script's stack for the answer to pop. The pop is not done inside
    // OnDialogAnswer, so the log is empty right after it and shows "Pop" after the following
    // ticks.
    ASSERT_TRUE(Run("::stack.push(\"leaderboard\");"));
    TakeLog();
    window->OnDialogAnswer(-1, 0);
    EXPECT_EQ(TakeLog(), "");
    Tick();
    Tick();
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_FALSE(window->m_messageShown);
}

TEST_F(GameMenuLeaderboard, TheRefreshChangesOnlyWhatArrivedAndStopsWhileARequestRuns)
{
    Ptr<CGameMenuLeaderboard> window = Shown();
    CUIContainerGrid& grid = *window->m_entriesGrid;
    // These pointers are compared after the refreshes: finding the same labels proves that the
    // cells were updated in place, as a rebuild would have made new ones.
    CUIControlLabel* rank = Label(grid, 0, 0);
    CUIControlLabel* avatar = Label(grid, 0, 1);
    CUIControlLabel* name = Label(grid, 1, 2);
    ASSERT_TRUE(rank && avatar && name);
    CTextureRes* first = avatar->m_images[0].m_texture;
    EXPECT_FALSE(window->m_entries[0].m_hasAvatar);
    // Three seconds later the avatar's data is there and a name changed.
    Tick(1.0f);
    Tick(1.0f);
    m_users.m_arrived.insert(21);
    m_users.SetScores("Total Score", {{L"Marrow", 5400, 1, 21}, {L"Renamed", 1200, 7, 22}, {L"Vesper", 300, 9, 23}});
    Tick(1.0f);
    EXPECT_TRUE(window->m_entries[0].m_hasAvatar);
    EXPECT_EQ(Label(grid, 0, 0), rank) << "no rebuild";
    EXPECT_EQ(Label(grid, 0, 1), avatar);
    EXPECT_EQ(avatar->m_images[0].m_texture, first) << "the handle's texture set again";
    EXPECT_EQ(Text(name), "Renamed");
    EXPECT_EQ(window->m_entries[1].m_name, UniString(L"Renamed"));
    // A changed handle takes the new one's image.
    m_users.SetScores("Total Score", {{L"Marrow", 5400, 1, 31}, {L"Renamed", 1200, 7, 22}, {L"Vesper", 300, 9, 23}});
    Tick(1.0f);
    EXPECT_EQ(window->m_entries[0].m_avatarHandle, 31);
    EXPECT_EQ(avatar->m_images[0].m_texture, m_users.m_textures[31].get());
    // Handle 31 was not marked as arrived, so the flag earned by handle 21 must fall back to false
    // with the change.
    EXPECT_FALSE(window->m_entries[0].m_hasAvatar);
    // A new request that waits: the pending refresh does nothing and ends
    // the chain.
    m_users.m_states = {0};
    Choose(*window->m_viewCombo, L"2");
    // Reset after the choice, so that just the refresh still pending is counted. A refresh
    // normally posts the next one; this one finds a request running, clears m_refreshPosted and
    // posts nothing.
    m_users.m_dataAsked = 0;
    Tick(1.0f);
    EXPECT_FALSE(window->m_refreshPosted);
    Tick(1.0f);
    EXPECT_EQ(m_users.m_dataAsked, 0);
}

TEST_F(GameMenuLeaderboard, AnyOtherEventRebuildsTheRowsFromTheCurrentTable)
{
    for (const char* name : {"", "something_else"})
    {
        SCOPED_TRACE(name);
        Ptr<CGameMenuLeaderboard> window = Shown();
        m_users.SetScores("Total Score", {{L"Other", 10, 1, 0}});
        EXPECT_TRUE(window->ProcessEvent(String(name), nullptr, 0, 0.0f));
        CUIContainerGrid& grid = *window->m_entriesGrid;
        EXPECT_EQ(grid.m_childExtraInfo.Count(), 4u);
        EXPECT_EQ(Text(Label(grid, 0, 2)), "Other");
        EXPECT_EQ(window->m_entries.Count(), 1u);
        m_users.SetScores("Total Score", {{L"Marrow", 5400, 1, 21}, {L"Player", 1200, 7, 22}, {L"Vesper", 300, 9, 23}});
        CloseAllWindows();
    }
    // A board without data shows the status line alone.
    Ptr<CGameMenuLeaderboard> window = Shown();
    m_users.m_states = {0x01};
    window->ProcessEvent(String(), nullptr, 0, 0.0f);
    EXPECT_EQ(window->m_entriesGrid->m_childExtraInfo.Count(), 1u);
    EXPECT_EQ(Text(Label(*window->m_entriesGrid, 0, 0)), "Empty");
}

TEST_F(GameMenuLeaderboard, MendedFaults)
{
    {
        SCOPED_TRACE("a refused download is a failure");
        m_users.m_downloadResult = false;
        // 0x0A follows the refused download, so a window that ignored the result would build the
        // sample rows on its next poll.
        m_users.m_states = {0x02, 0x0A};
        Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
        RunRequest(*window);
        EXPECT_EQ(m_users.m_downloads.size(), 1u);
        EXPECT_EQ(window->m_entriesGrid->m_childExtraInfo.Count(), 1u);
        EXPECT_EQ(Text(Label(*window->m_entriesGrid, 0, 0)), "Empty");
        EXPECT_EQ(Questions(), std::vector<std::string>{"Platform error"});
        EXPECT_EQ(window->m_rowsReady, 0);
        EXPECT_FALSE(window->m_readOnly);
        CloseAllWindows();
        m_users.m_downloadResult = true;
    }
    {
        SCOPED_TRACE("a nameless user owns no entry");
        // An empty user name equals the empty entry names here. A plain comparison would mark both
        // rows as the player's; instead they keep the alternating top bytes 0x30 and 0x00.
        m_users.m_userName = UniString();
        m_users.SetScores("Total Score", {{L"", 5, 1, 0}, {L"", 4, 2, 0}});
        Ptr<CGameMenuLeaderboard> window = Shown();
        EXPECT_EQ(Label(*window->m_entriesGrid, 0, 0)->m_backgroundColor, 0x307F3333u);
        EXPECT_EQ(Label(*window->m_entriesGrid, 1, 0)->m_backgroundColor, 0x007F3333u);
        CloseAllWindows();
        m_users.m_userName = UniString(L"Player");
    }
    {
        SCOPED_TRACE("a reported count past the table's room");
        m_users.SetScores("Total Score", {});
        // Written straight into board 0, the total score table, since SetScores would set the
        // count to the number of rows given. The window must cut 60 to the table's 50 entries,
        // which makes 50 times 4 cells.
        m_users.m_boards[0].m_count = 60;
        Ptr<CGameMenuLeaderboard> window = Shown();
        EXPECT_EQ(window->m_entries.Count(), 50u);
        EXPECT_EQ(window->m_entriesGrid->m_childExtraInfo.Count(), 200u);
        Tick(1.0f); // the refresh keeps within the rows too
        CloseAllWindows();
    }
    {
        SCOPED_TRACE("two rebuilds, one refresh chain");
        m_users.SetScores("Total Score", {{L"A", 3, 1, 41}, {L"B", 2, 2, 42}, {L"C", 1, 3, 43}});
        Ptr<CGameMenuLeaderboard> window = Shown();
        // Rebuilds the rows while the refresh of the first build is still pending. A second chain
        // would ask six times in the first second; one chain asks 3 times, then 6 in total.
        window->ProcessEvent(String(), nullptr, 0, 0.0f);
        m_users.m_dataAsked = 0;
        Tick(1.0f);
        EXPECT_EQ(m_users.m_dataAsked, 3) << "one refresh of three rows";
        Tick(1.0f);
        EXPECT_EQ(m_users.m_dataAsked, 6);
        CloseAllWindows();
    }
    {
        SCOPED_TRACE("a score above 32 bits");
        // Above 2147483647, so a signed 32-bit conversion on the way to the label would change the
        // digits.
        m_users.SetScores("Total Score", {{L"Big", 3000000000LL, 1, 0}});
        Ptr<CGameMenuLeaderboard> window = Shown();
        EXPECT_EQ(Text(Label(*window->m_entriesGrid, 0, 3)), "  3000000000  ");
    }
}

TEST_F(GameMenuLeaderboard, DestroyWithTheWaitBoxOpenLetsItGoWithoutFocus)
{
    m_users.m_states = {0};
    Ptr<CGameMenuLeaderboard> window(new CGameMenuLeaderboard);
    Tick(0.05f);
    ASSERT_TRUE(window->m_question);
    // The second reference keeps the box alive for the checks, as the window drops its own in
    // Destroy.
    Ptr<CUIDialogQuestion> box = window->m_question;
    window->m_animateClose = false;
    window->Destroy();
    EXPECT_FALSE(window->m_question);
    EXPECT_TRUE(box->IsDestroyLater());
    // With no item stored here the box has nothing to return the focus to when it goes, which
    // matters because the window under it is going as well.
    EXPECT_FALSE(box->m_itemToLostFocus);
    // Its pending poll never reaches the destroyed window.
    m_users.m_stateAsked.clear();
    Tick(0.05f);
    EXPECT_TRUE(m_users.m_stateAsked.empty());
}
} // namespace
