// The profile screen: its buttons and what they do, the caption, the load
// of a linked profile behind the retrieving box, the statistics pages with
// their layout and number formats, key scrolling and the caption rows.
#include "engine/console/CVar.h"
#include "engine/menus/GameMenuProfile.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlLabel.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptCall.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/TestFont.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The user service as the profile screen asks it; Load and Save are
// recorded in the script log, so their order against the script's calls
// shows.
class CProfileTestUsers : public CUsersSteam
{
public:
    // The overrides ignore the user index they are given and answer from the fields below, which a
    // test sets before it builds a screen.
    bool IsInternalProfileChangeAllowed(int) const override { return m_changeAllowed; }
    bool IsSignedIn(int) const override { return m_signedIn; }
    bool IsUsingExternalProfile(int) const override { return m_external; }
    void LoadFromExternalProfile(int) override { Record("Load"); }
    void SaveToExternalProfile(int) override { Record("Save"); }
    // Counts the polls, so a test can tell that none was made as well as how many. The tests use 1
    // for a load still running, 2 for a finished one and 3 for a failed one.
    int GetLoadExternalProfileStatus(int) override
    {
        ++m_statusAsked;
        return m_status;
    }
    // Zero lets the leaderboard open; the test for unavailable leaderboards uses 4, which leads to
    // the question instead.
    int IsLeaderboardAvailable(int) const override { return m_leaderboards; }
    bool IsUsingExternalErrorDialogs() const override { return m_ownDialogs; }
    bool IsExternalInterfaceUp() const override { return m_interfaceUp; }

    static void Record(const char* call)
    {
        // Pushes onto the same script array that the functions in ProfileScript push to. One list
        // for both sides is what lets a test compare the position of "Save" with that of "max 0".
        CScriptCallObject(GSquirrel.m_rootTable.GetSubElement("log")).CallMethod("push").Argument(call).ReturnValue();
    }

    // These defaults describe a plain local profile whose change is allowed: nothing is loaded
    // from outside, and a poll would report a finished load at once.
    bool m_changeAllowed = true;
    bool m_signedIn = false;
    bool m_external = false;
    int m_status = 2;
    int m_statusAsked = 0;
    int m_leaderboards = 0;
    bool m_ownDialogs = false;
    bool m_interfaceUp = false;
};

// The scripts' world, user and profile: sample statistics, three levels
// (the second without points), and every call logged.
const char* const ProfileScript = R"(
    ::levelMax <- [500, 0, 300];
    ::levelPoints <- [120, 7, 45];
    ::q_levels <- ["sample", "sample_open", "third"];
    ::q_World <- {
        function GetArea() { ::log.push("GetArea"); return ::area; }
        qm_User = {
            function UpdateProfile() { ::log.push("UpdateProfile"); }
            function LevelPoints(i) { ::log.push("max " + i); return ::levelMax[i]; }
            qm_Profile = {
                qm_ProfileTime = 3725.0,
                qm_ProfileDeaths = 123456,
                qm_ProfileSecretsCnt = 4,
                qm_ProfileKills = 12340,
                qm_ProfileViolenceActions = 2500000,
                qm_ProfileDestructions = 77,
                qm_ProfileDamageApplied = 12340.7,
                qm_ProfileDamageReceived = 12.0,
                function AchievementsUnlocked() { return 3; }
                function AchievementsPoints() { return 30; }
                function TotalPoints() { return 4242; }
                function GetSurvivalPoints(arena) { return 100 + arena; }
                function AchievementsMax() { return 6; }
                function SecretsMax() { return 9; }
                function AchievementsPointsMax() { return 90; }
                function LevelPoints(i) { ::log.push("points " + i); return ::levelPoints[i]; }
            }
        }
    };
)";

class GameMenuProfile : public GameMenuWindowsTest
{
protected:
    // Puts a known service, save state, skin and script world in place before a screen exists,
    // because the screen's constructor already reads them.
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        GUsersService.Install(m_users);
        // Both flags live in the global save system, so their values are kept here for TearDown to
        // put back.
        m_external = GSaveSystem.m_activeProfileIsExternal;
        m_exchanged = GSaveSystem.m_externalProfileLoadHandled;
        GSaveSystem.m_activeProfileIsExternal = false;
        GSaveSystem.m_externalProfileLoadHandled = true;
        // The names must match the two test fonts declared as members below. The layout test
        // derives its sizes from them, such as an icon box of 48 from the 24 high text font.
        GGameMenuManager.m_skin->m_font = String("vx_24");
        GGameMenuManager.m_skin->m_font2 = String("vx_30");
        ASSERT_TRUE(Run(ProfileScript));
        SetTexts({{"UI_label_profiles", L"Profiles"},
                  {"UI_label_leaderboard", L"Leaderboard"},
                  {"UI_label_achiev", L"Achievements"},
                  {"UI_label_back", L"Back"},
                  {"UI_label_ok", L"Ok"},
                  {"UI_label_service_unavailable", L"Unavailable"},
                  {"UI_label_steam_retriving_data", L"Retrieving"},
                  {"UI_label_steam_error", L"Platform error"},
                  {"UI_prefix_profile", L"Profile: "},
                  {"UI_prefix_profile_local", L"Local: "},
                  {"UI_prefix_profile_steam", L"Linked: "},
                  {"UI_time_format", L"%i:%02i:%02i"},
                  {"UI_label_stats_time", L"Time"},
                  {"UI_label_stats_enemies", L"Kills"},
                  {"UI_label_stats_total_points", L"Total"},
                  {"levelname_sample", L"Sample"},
                  {"levelname_third", L"Third"},
                  {"survival_map_name_1", L"Arena one"},
                  {"survival_map_name_2", L"Arena two"},
                  {"survival_map_name_3", L"Arena three"}});
        // Throws away what the setup itself logged, so a test sees only calls made after this
        // point.
        TakeLog();
    }
    // Undoes SetUp from the top down: windows go first, while the service they ask is still
    // installed, and the base fixture goes last.
    void TearDown() override
    {
        CloseAllWindows();
        // The service object is a member of this fixture, so it has to leave the global before the
        // fixture is destroyed.
        GUsersService.Uninstall(m_users);
        GSaveSystem.m_activeProfileIsExternal = m_external;
        GSaveSystem.m_externalProfileLoadHandled = m_exchanged;
        // The caption test ends with this variable at 0, and the other tests count on 1.
        VUseSteam.ForceSet(1);
        GameMenuWindowsTest::TearDown();
    }

    // Finds the layout record of the child that starts at the given row and column, or null if
    // none does. A child spanning two columns is found only under its first one. The pointer leads
    // into the grid's own container, so use it before the grid changes.
    static const CUIContainerGrid::CChildExtraInfo* Cell(CUIContainerGrid& grid, int row, int column)
    {
        for (const auto& cell : grid.m_childExtraInfo)
        {
            if (cell.second.m_row == row && cell.second.m_column == column)
                return &cell.second;
        }
        return nullptr;
    }
    static CUIContainerGrid* GridAt(CUIContainerGrid& grid, int row, int column)
    {
        // Gives null both for an empty cell and for a child of another type, so callers assert on
        // it where the type is in question.
        return dynamic_cast<CUIContainerGrid*>(At(grid, row, column));
    }
    // The button row's captions, left to right.
    static std::vector<std::string> ButtonRow(CGameMenuProfile& screen)
    {
        std::vector<CUIItem*> column = Column(screen);
        // The button row is the last item of the window's column. If that item is of another type
        // the list stays empty, and the comparison in the test fails instead of the cast crashing.
        auto* row = dynamic_cast<CUIContainerOrder*>(column.back());
        std::vector<std::string> captions;
        if (!row)
            return captions;
        // Eight columns are more than the four buttons need. Columns without an item are skipped,
        // so a missing button shows as a shorter list and not as a gap.
        for (int i = 0; i < 8; ++i)
        {
            if (CUIItem* button = At(*row, 0, i))
                captions.push_back(Text(button));
        }
        return captions;
    }
    // Ticks until the pages are built, at most a few times; the ticks taken.
    static int TicksToBuild(CGameMenuProfile& screen)
    {
        int ticks = 0;
        // The limit keeps a screen that never builds its pages from hanging the test. A result of
        // 5 can therefore mean failure, which is why callers also check m_pagesBuilt or the exact
        // count.
        while (!screen.m_pagesBuilt && ticks < 5)
        {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    // For tests that look only at finished pages. It relies on the default service state, in which
    // no outside load stands between the constructor and the pages.
    Ptr<CGameMenuProfile> Built(int param = 0)
    {
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(param));
        TicksToBuild(*screen);
        EXPECT_TRUE(screen->m_pagesBuilt);
        return screen;
    }

    CTestFont m_textFont{"vx_24", 24, 10};
    CTestFont m_hugeFont{"vx_30", 30, 12};
    CProfileTestUsers m_users;
    bool m_external = false;
    bool m_exchanged = false;
};

TEST_F(GameMenuProfile, TheButtonRowFollowsTheParameterTheProfileChangeAndTheSignIn)
{
    struct SCase
    {
        int param;
        bool changeAllowed;
        bool signedInAndLinked;
        std::vector<std::string> row;
    };
    // The profiles button needs parameter 0 and an allowed profile change; 1 and 3 both remove it.
    // The leaderboard button needs the sign-in and the linked profile, which the third column
    // switches together. The captions carry two blanks on either side.
    const SCase cases[] = {
        {0, true, false, {"  Profiles  ", "  Achievements  ", "  Back  "}},
        {1, true, false, {"  Achievements  ", "  Back  "}},
        {0, false, false, {"  Achievements  ", "  Back  "}},
        {0, true, true, {"  Profiles  ", "  Leaderboard  ", "  Achievements  ", "  Back  "}},
        {3, true, true, {"  Leaderboard  ", "  Achievements  ", "  Back  "}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "param " << c.param << ", allowed " << c.changeAllowed << ", linked "
                                        << c.signedInAndLinked);
        m_users.m_changeAllowed = c.changeAllowed;
        m_users.m_signedIn = c.signedInAndLinked;
        GSaveSystem.m_activeProfileIsExternal = c.signedInAndLinked;
        // Has to exist before the screen is constructed, because both the leaderboard message and
        // the failed frame animation are logged by the constructor.
        CWarningLog log(LOG_INFO | LOG_ERROR);
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(c.param));
        EXPECT_EQ(ButtonRow(*screen), c.row);
        EXPECT_EQ(log.Count("Show leaderboards!"), c.signedInAndLinked ? 1 : 0);
        for (const Ptr<CUIControlButton>* button : {&screen->m_buttonProfiles, &screen->m_buttonLeaderboard,
                                                    &screen->m_buttonAchievements, &screen->m_buttonBack})
        {
            // A button left out of the row is a null pointer here, so only those present have a
            // style to check.
            if (*button)
            {
                EXPECT_EQ((*button)->m_style, GUISkinStyleButtonHeavy);
            }
        }
        // The profiles entry is there without its button and focuses nothing.
        const auto* profiles = screen->m_focusReturnItems.Find(GMenuGameIdChangeProfile);
        ASSERT_NE(profiles, nullptr);
        // With the profiles button absent both sides are null: the entry for the menu exists all
        // the same. The leaderboard entry, checked next, exists only together with its button.
        EXPECT_EQ(profiles->second.Get(), static_cast<CUIItem*>(screen->m_buttonProfiles.Get()));
        EXPECT_EQ(screen->m_focusReturnItems.Find(GMenuGameIdLeaderboard) != nullptr, c.signedInAndLinked);
        // Frame: the empty top row, the page area (growing), the separator,
        // the centred button row.
        ASSERT_EQ(Column(*screen).size(), 4u);
        EXPECT_EQ(Column(*screen)[1], static_cast<CUIItem*>(screen->m_statsGrid.Get()));
        // The frame animation was asked for (the test data has none).
        EXPECT_TRUE(log.Has("Cannot start window vuriviru: vx\\menu\\window_3x2\n"));
        CloseAllWindows();
    }
}

// Presses each button by handing it to OnControlValueChanged, as a control would report a change.
// A move that succeeds locks the window and marks it for destruction; a refused push must change
// neither, or the player would be left with a dead screen.
TEST_F(GameMenuProfile, ButtonsPushOrPopAndLeaveAndARefusedPushLeavesTheWindowUsable)
{
    m_users.m_signedIn = true;
    GSaveSystem.m_activeProfileIsExternal = true;
    // The active profile counts as linked, which brings up the leaderboard button, but no load is
    // started. A running load would set m_readOnly and spoil the check on the refused cases.
    m_users.m_external = false;
    struct SCase
    {
        const char* button;
        bool accept;
        std::string log;
        bool leaves;
    };
    const SCase cases[] = {
        {"back", true, "Pop", true},
        {"profiles", true, "Push profile_change 0", true},
        {"achievements", true, "Push achievements 0", true},
        {"leaderboard", true, "Push leaderboard 0", true},
        {"achievements", false, "Push achievements 0", false},
        {"profiles", false, "Push profile_change 0", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + (c.accept ? "" : ", refused"));
        // The screen sits on top of the main menu, so "back" has something to return to. The
        // accept flag decides whether the scripts take a push.
        ASSERT_TRUE(
            Run(std::string("::stack <- [\"main\", \"profile\"]; ::accept <- ") + (c.accept ? "true;" : "false;")));
        GGameMenuManager.m_currentMenu = GMenuGameIdProfile;
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
        // Drops the calls of the constructor, so that the comparison below sees the push or pop
        // alone.
        TakeLog();
        const std::string name = c.button;
        // Any name other than the first three falls through to the achievements button, so a new
        // row in the table needs a new branch here.
        const Ptr<CUIControlButton>& button = name == "back"          ? screen->m_buttonBack
                                              : name == "profiles"    ? screen->m_buttonProfiles
                                              : name == "leaderboard" ? screen->m_buttonLeaderboard
                                                                      : screen->m_buttonAchievements;
        ASSERT_TRUE(button);
        screen->OnControlValueChanged(Ptr<CUIControl>(button));
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(screen->m_readOnly, c.leaves);
        EXPECT_EQ(screen->IsDestroyLater(), c.leaves);
        // The menu to give the focus back to is recorded only if the window really leaves. The
        // manager is global, so the value is cleared by hand before the next case.
        EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, c.leaves ? GMenuGameIdProfile : String());
        GGameMenuManager.m_focusReturnMenu = String();
        CloseAllWindows();
    }
    // The last case left pushes refused; later script calls should find them accepted again.
    ASSERT_TRUE(Run("::accept <- true;"));
}

TEST_F(GameMenuProfile, UnavailableLeaderboardsAskUnlessTheServiceShowsItsOwnDialog)
{
    m_users.m_signedIn = true;
    // Together with the sign-in above, this makes the leaderboard button exist, so that it can be
    // pressed below.
    GSaveSystem.m_activeProfileIsExternal = true;
    m_users.m_leaderboards = 4;
    struct SCase
    {
        bool ownDialogs;
        bool interfaceUp;
        bool asks;
    };
    // The question is left out only if the service has its own error dialogs and its interface is
    // up at that moment. One of the two alone is not enough, because the player might then see no
    // message at all.
    for (const SCase& c :
         {SCase{false, false, true}, SCase{true, false, true}, SCase{false, true, true}, SCase{true, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "own dialogs " << c.ownDialogs << ", interface up " << c.interfaceUp);
        m_users.m_ownDialogs = c.ownDialogs;
        m_users.m_interfaceUp = c.interfaceUp;
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
        TakeLog();
        screen->OnControlValueChanged(Ptr<CUIControl>(screen->m_buttonLeaderboard));
        EXPECT_EQ(TakeLog(), "") << "nothing pushed";
        // Whether or not the question appears, nothing is pushed and the window stays open and
        // usable, which the next two checks confirm.
        EXPECT_EQ(Questions(), c.asks ? std::vector<std::string>{"Unavailable"} : std::vector<std::string>{});
        EXPECT_FALSE(screen->m_readOnly);
        EXPECT_FALSE(screen->IsDestroyLater());
        CloseAllWindows();
    }
}

TEST_F(GameMenuProfile, TheCaptionIsThePrefixAndTheProfileInCapitals)
{
    GSaveSystem.m_activeProfile = String("player");
    struct SCase
    {
        int useSteam;
        bool linked;
        std::string caption;
    };
    // The use of the service is decided first: with it off, the plain prefix appears whether the
    // profile is linked or not. Only with it on does the link choose between the other two
    // prefixes.
    const SCase cases[] = {
        {1, false, "Local: PLAYER"},
        {1, true, "Linked: PLAYER"},
        {0, true, "Profile: PLAYER"},
        {0, false, "Profile: PLAYER"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // Set before the construction, since the caption is read straight from the new screen
        // without a tick.
        VUseSteam.ForceSet(c.useSteam);
        GSaveSystem.m_activeProfileIsExternal = c.linked;
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
        EXPECT_EQ(String::FromLocString(screen->m_caption).c_str(), c.caption);
        EXPECT_EQ(screen->m_captionMinChars, 20);
        CloseAllWindows();
    }
}

TEST_F(GameMenuProfile, InTheGameTheProfileIsUpdatedBeforeAnythingIsRead)
{
    // The bottom entry of the menu stack tells the two situations apart: "ingame" means the
    // running game holds newer statistics than the profile, so they are written to it first.
    for (const char* bottom : {"ingame", "main"})
    {
        SCOPED_TRACE(bottom);
        ASSERT_TRUE(Run(std::string("::stack <- [\"") + bottom + "\", \"profile\"];"));
        // Linked, so the constructor also asks for the area.
        m_users.m_external = true;
        Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
        const std::string log = TakeLog();
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix: in the game UpdateProfile must be the first call of all, and from the main menu
        // it must not come before GetArea. The std::string makes the comparison one of text and
        // not of pointers.
        EXPECT_EQ(log.rfind(bottom == std::string("ingame") ? "UpdateProfile;GetArea" : "GetArea", 0), 0u) << log;
        CloseAllWindows();
    }
}

TEST_F(GameMenuProfile, WithoutALinkedProfileThePagesAreBuiltOnTheNextTick)
{
    Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
    EXPECT_FALSE(screen->m_pagesBuilt);
    EXPECT_FALSE(screen->m_readOnly);
    // The first tick only posts the event and the second handles it, so the constructor never
    // builds the pages itself.
    EXPECT_EQ(TicksToBuild(*screen), 2) << "posted for the tick after this one";
    EXPECT_EQ(m_users.m_statusAsked, 0);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(TakeLog().find("Load"), std::string::npos);
    // Later events build nothing again.
    CUIItem* total = At(*screen->m_statsGrid, 0, 0);
    screen->ProcessEvent(String("other"), nullptr, 0, 0.0f);
    // Compares pointers: if the unrelated event had rebuilt the pages, another item would sit in
    // this cell.
    EXPECT_EQ(At(*screen->m_statsGrid, 0, 0), total);
}

// Follows a load from start to end: the locked window, the polls with their box, the good answer,
// the wait for the save system, and the pages. The clock is moved by hand, so the sizes of the
// ticks matter.
TEST_F(GameMenuProfile, ALinkedProfileLoadsBehindOneRetrievingBoxThenBuildsThePages)
{
    m_users.m_external = true;
    m_users.m_status = 1;
    // No area means no level is loaded, and then the profile is to be stored again after the load;
    // m_storeAfterLoad notes that in the constructor.
    ASSERT_TRUE(Run("::area <- null;"));
    // Stands for values that have arrived from the service but are not yet in the profile. While
    // it is false the pages must wait, even after a good poll.
    GSaveSystem.m_externalProfileLoadHandled = false;
    Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
    EXPECT_TRUE(screen->m_readOnly);
    EXPECT_TRUE(screen->m_storeAfterLoad);
    Tick(0.04f);
    EXPECT_EQ(m_users.m_statusAsked, 0) << "the first poll waits 0.05 s";
    // A round adds 0.02 and 0.04 s, so 0.06 s in all, and exactly one further poll is expected in
    // it. The first round passes the 0.05 s mark with its first tick, at 0.06 s.
    for (int poll = 1; poll <= 3; ++poll)
    {
        Tick(0.02f);
        Tick(0.04f);
        EXPECT_EQ(m_users.m_statusAsked, poll);
        EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"}) << "one box however many polls";
        EXPECT_TRUE(screen->m_readOnly);
    }
    // The window has lost the focus (to the box, in the game); the
    // service's values reach the profile with the save system's tick after
    // the good poll.
    screen->m_buttonBack->SetGlobalFocus();
    // Back holds the focus and the window does not, so the later checks can show that building the
    // pages moves the focus to the first button even in this state.
    screen->SetFocus(false, false);
    ASSERT_FALSE(screen->WindowGotFocus());
    m_users.m_status = 2;
    Tick(0.06f);
    // The good poll unlocks the window and lets go of the box, but the pages are still missing
    // because the values have not been handed over.
    EXPECT_FALSE(screen->m_readOnly);
    EXPECT_FALSE(screen->m_questionRetrieving);
    EXPECT_FALSE(screen->m_pagesBuilt);
    GSaveSystem.m_externalProfileLoadHandled = true;
    // One tick is enough here, against two without a load, because the screen is already waiting
    // for the flag set above.
    EXPECT_EQ(TicksToBuild(*screen), 1);
    EXPECT_TRUE(screen->m_buttonProfiles->m_hasFocus);
    EXPECT_FALSE(screen->m_buttonBack->m_hasFocus);
    // Closing the box only marks it; it stays in the list of open windows until the pending
    // destruction is carried out.
    CUIItem::PerformDestroy();
    EXPECT_TRUE(Questions().empty());
    // Loaded first, stored once the values came back, before the pages read
    // the profile.
    const std::string log = TakeLog();
    // "max 0" is logged when the pages ask the user for the first level's maximum, so it marks the
    // moment they begin to read.
    const size_t load = log.find("Load"), save = log.find("Save"), read = log.find("max 0");
    ASSERT_NE(load, std::string::npos) << log;
    ASSERT_NE(save, std::string::npos) << log;
    EXPECT_LT(load, save);
    EXPECT_LT(save, read);
    // A second "Save" would mean that the profile is stored more than once for a single load.
    EXPECT_EQ(log.find("Save", save + 1), std::string::npos);
}

TEST_F(GameMenuProfile, WithALevelLoadedTheLinkedProfileIsOnlyLoaded)
{
    m_users.m_external = true;
    // Any area that is not null counts as a loaded level. The profile is then loaded from outside
    // but not stored back, unlike in the test before.
    ASSERT_TRUE(Run("::area <- ::loadedArea;"));
    // The suffix has two effects checked here: it is added to the name of the window animation,
    // and it stretches the wait before the first poll from 0.05 to 0.5 s.
    GGameMenuManager.m_windowVuriviruSuffix = String("_b");
    CWarningLog errors(LOG_ERROR);
    Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
    EXPECT_TRUE(errors.Has("Cannot start window vuriviru: vx\\menu\\window_3x2_b\n"));
    Tick(0.3f);
    EXPECT_EQ(m_users.m_statusAsked, 0) << "with a suffix the first poll waits 0.5 s";
    // Brings the time to 0.6 s, past the 0.5 s mark. The service reports a finished load by
    // default, so this single poll is enough.
    Tick(0.3f);
    EXPECT_EQ(m_users.m_statusAsked, 1);
    TicksToBuild(*screen);
    EXPECT_TRUE(screen->m_pagesBuilt);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Load"), std::string::npos) << log;
    EXPECT_EQ(log.find("Save"), std::string::npos) << log;
    // The manager outlives the test, and a suffix left in it would delay the first poll in others.
    GGameMenuManager.m_windowVuriviruSuffix = String();
}

// A failed load ends the polling but builds no pages. The message comes up first, and only its
// answer puts the error into the page area and locks the two buttons.
TEST_F(GameMenuProfile, AFailedLoadShowsTheErrorWhoseAnswerLocksAchievementsAndLeaderboard)
{
    m_users.m_external = true;
    m_users.m_signedIn = true;
    // Needed for the leaderboard button to exist at all; its locking is checked at the end through
    // the pointer.
    GSaveSystem.m_activeProfileIsExternal = true;
    m_users.m_status = 3;
    ASSERT_TRUE(Run("::area <- null;"));
    Ptr<CGameMenuProfile> screen(new CGameMenuProfile(0));
    Tick(0.06f);
    EXPECT_FALSE(screen->m_readOnly);
    std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(String::FromLocString(open[0]->m_message).c_str(), std::string("Platform error"));
    EXPECT_EQ(open[0]->m_answers[0], UniString(L"Ok"));
    // Another 0.24 s, several times the waiting time, to show that neither the pages nor a store
    // follow later.
    for (int i = 0; i < 4; ++i)
        Tick(0.06f);
    EXPECT_FALSE(screen->m_pagesBuilt) << "no pages after a failed load";
    EXPECT_EQ(TakeLog().find("Save"), std::string::npos) << "nothing stored after a failed load";
    open[0]->ClickButton(0);
    // The page area is looked at only after the click, because the error cell is created by the
    // answer and not by the failed poll.
    const CUIContainerGrid::CChildExtraInfo* error = Cell(*screen->m_statsGrid, 1, 1);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_align, 2050);
    EXPECT_EQ(Text(At(*screen->m_statsGrid, 1, 1)), "Platform error");
    EXPECT_TRUE(screen->m_buttonAchievements->m_readOnly);
    EXPECT_TRUE(screen->m_buttonLeaderboard->m_readOnly);
    // Back and the profiles button stay usable, so the player can leave the screen or choose
    // another profile.
    EXPECT_FALSE(screen->m_buttonBack->m_readOnly);
    EXPECT_FALSE(screen->m_buttonProfiles->m_readOnly);
}

TEST_F(GameMenuProfile, ThePagesAreLaidOutInSixRowsOfSevenGrids)
{
    Ptr<CGameMenuProfile> screen = Built();
    CUIContainerGrid& pages = *screen->m_statsGrid;
    struct SCell
    {
        int row, column, columnSpan;
    };
    // Rows 0, 2 and 4 hold one child across both columns, and rows 1, 3 and 5 hold two side by
    // side. That makes nine children: seven grids and the two caption rows.
    for (const SCell& cell : {SCell{0, 0, 2}, SCell{1, 0, 1}, SCell{1, 1, 1}, SCell{2, 0, 2}, SCell{3, 0, 1},
                              SCell{3, 1, 1}, SCell{4, 0, 2}, SCell{5, 0, 1}, SCell{5, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "cell " << cell.row << ", " << cell.column);
        const CUIContainerGrid::CChildExtraInfo* info = Cell(pages, cell.row, cell.column);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_columnSpan, cell.columnSpan);
        EXPECT_EQ(info->m_rowSpan, 1);
        // The mask keeps the low nine bits of the alignment, so flags above them do not disturb
        // the comparison.
        EXPECT_EQ(info->m_align & 0x1FF, int(EUA_Center));
    }
    EXPECT_EQ(pages.m_childExtraInfo.Count(), 9u);
    const float spacing = CUIForms::DefaultSpacing(screen->m_skin);
    struct SGrid
    {
        int row, column;
        float gap;
        float labelWidth;
        bool hugeLabels;
    };
    // The gap and the label width depend on the row: the total has the full spacing, the
    // statistics none but a label width of 0.2, and the levels and survival points half the
    // spacing.
    for (const SGrid& g :
         {SGrid{0, 0, spacing, 0.0f, true}, SGrid{1, 0, 0.0f, 0.2f, false}, SGrid{1, 1, 0.0f, 0.2f, false},
          SGrid{3, 0, 0.5f * spacing, 0.0f, false}, SGrid{3, 1, 0.5f * spacing, 0.0f, false},
          SGrid{5, 0, 0.5f * spacing, 0.0f, false}, SGrid{5, 1, 0.5f * spacing, 0.0f, false}})
    {
        SCOPED_TRACE(testing::Message() << "grid " << g.row << ", " << g.column);
        CUIContainerGrid* grid = GridAt(pages, g.row, g.column);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->m_spacing, 0.0f);
        EXPECT_EQ(grid->m_align, CUIContainerGrid::NormaliseAlign(EUA_Top));
        EXPECT_TRUE(grid->m_labelDots);
        EXPECT_FLOAT_EQ(grid->m_columnGap, g.gap);
        EXPECT_FLOAT_EQ(grid->m_rowGap, g.gap);
        EXPECT_FLOAT_EQ(grid->m_maxLabelWidth, g.labelWidth);
        EXPECT_EQ(grid->m_labelSkinFont, g.hugeLabels) << "only the total row in the huge font";
    }
    // The statistics: an icon of twice the text font's height, the value
    // right-aligned under its label.
    CUIContainerGrid& left = *GridAt(pages, 1, 0);
    // A statistic takes two cells, its icon in column 0 and its value in column 1, and the label
    // belongs to the value's cell.
    auto* icon = dynamic_cast<CUIControlLabel*>(At(left, 0, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->m_imageNames[0], String("hud_a_icon_01"));
    // Twice the height of vx_24, so 2 * 24 = 48 on both sides; with another text font this number
    // changes.
    EXPECT_EQ(icon->m_imageBox, Vec2(48.0f, 48.0f));
    EXPECT_TRUE(icon->m_atlas);
    EXPECT_EQ(Cell(left, 0, 1)->m_label, UniString(L"Time"));
    EXPECT_EQ(Cell(left, 0, 1)->m_align & 0x1FF, int(EUA_Right));
    EXPECT_EQ(Cell(left, 3, 1)->m_label, UniString(L"Kills"));
    // The total: its own width in the huge font, over a spacer of 0.4 of the
    // screen height.
    CUIContainerGrid& total = *GridAt(pages, 0, 0);
    auto* points = dynamic_cast<CUIControlLabel*>(At(total, 0, 1));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(Text(points), "4242");
    EXPECT_EQ(points->m_font, String("vx_30"));
    EXPECT_TRUE(points->m_maxWidthIsPreferred);
    EXPECT_EQ(Cell(total, 0, 1)->m_label, UniString(L"Total"));
    EXPECT_EQ(dynamic_cast<CUIControlLabel*>(At(total, 0, 0))->m_imageNames[0], String("hud_a_icon_19"));
    auto* spacer = dynamic_cast<CUIControlLabel*>(At(total, 1, 1));
    ASSERT_NE(spacer, nullptr);
    // An otherwise empty label that only sets the width of its column. It takes no height while it
    // has no text, so the row does not show as a gap.
    EXPECT_FLOAT_EQ(spacer->m_fixedWidth, 0.4f * float(OutputHeight));
    EXPECT_TRUE(spacer->m_noHeightWhenEmpty);
    // Every other value label keeps the default font.
    EXPECT_TRUE(dynamic_cast<CUIControlLabel*>(At(left, 0, 1))->m_font.IsEmpty());
    // The survival points: the spacer row, then the three arenas.
    CUIContainerGrid& survivalLeft = *GridAt(pages, 5, 0);
    CUIContainerGrid& survivalRight = *GridAt(pages, 5, 1);
    EXPECT_FLOAT_EQ(dynamic_cast<CUIControlLabel*>(At(survivalLeft, 0, 0))->m_fixedWidth, 0.3f * float(OutputHeight));
    // The script returns 100 plus the index it is given, so the texts show which arena was asked:
    // 0 and 1 fill the first row left and right, and 2 goes to the left again. The map names count
    // from 1, so index 0 is "survival_map_name_1".
    EXPECT_EQ(Text(At(survivalLeft, 1, 0)), "100");
    EXPECT_EQ(Cell(survivalLeft, 1, 0)->m_label, UniString(L"Arena one"));
    EXPECT_EQ(Text(At(survivalRight, 1, 0)), "101");
    EXPECT_EQ(Cell(survivalRight, 1, 0)->m_label, UniString(L"Arena two"));
    EXPECT_EQ(Text(At(survivalLeft, 2, 0)), "102");
    EXPECT_EQ(Cell(survivalLeft, 2, 0)->m_label, UniString(L"Arena three"));
    // The section captions are caption rows.
    EXPECT_NE(dynamic_cast<CUIContainerOrder*>(At(pages, 2, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CUIContainerOrder*>(At(pages, 4, 0)), nullptr);
}

TEST_F(GameMenuProfile, StatisticsAreFormattedByKind)
{
    struct SCase
    {
        const char* script;
        int gridColumn;
        int row;
        std::string text;
    };
    // Kills, violence and damage are shortened from 10000 upwards with two decimals, so 12340
    // reads "12.34K"; deaths and destructions stay whole at any size shown here. Damage below the
    // limit has one decimal. Time drops the fraction: 3725 s is 1 h, 2 min and 5 s, and 59.9 s
    // reads as 59.
    const SCase cases[] = {
        {"qm_ProfileKills = 9999", 0, 3, "9999"},
        {"qm_ProfileKills = 10000", 0, 3, "10.00K"},
        {"qm_ProfileKills = 12340", 0, 3, "12.34K"},
        {"qm_ProfileKills = 2500000", 0, 3, "2.50M"},
        {"qm_ProfileViolenceActions = 2500000", 1, 2, "2.50M"},
        {"qm_ProfileDeaths = 123456", 1, 0, "123456"},
        {"qm_ProfileDestructions = 123456", 1, 3, "123456"},
        {"qm_ProfileDamageApplied = 12.0", 0, 4, "12.0"},
        {"qm_ProfileDamageApplied = 12340.7", 0, 4, "12.34K"},
        {"qm_ProfileDamageReceived = 9999.94", 1, 4, "9999.9"},
        {"qm_ProfileTime = 3725.0", 0, 0, "1:02:05"},
        {"qm_ProfileTime = 59.9", 0, 0, "0:00:59"},
        {"qm_ProfileSecretsCnt = 4", 0, 2, "4 / 9"},
        {"qm_ProfileTime = 0.0", 0, 1, "3 / 6"},
        {"qm_ProfileTime = 0.0", 1, 1, "30 / 90"},
        // A statistic the profile lacks reads 0.
        {"qm_ProfileKills = null", 0, 3, "0"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        // Changes one value in the scripts' profile, and earlier changes stay in place. A row
        // therefore looks only at the value it has set, or at one that comes from a function; the
        // achievement rows set the time merely to have something to run.
        ASSERT_TRUE(Run(std::string("::q_World.qm_User.qm_Profile.") + c.script + ";"));
        Ptr<CGameMenuProfile> screen = Built();
        CUIContainerGrid* grid = GridAt(*screen->m_statsGrid, 1, c.gridColumn);
        ASSERT_NE(grid, nullptr);
        // Column 1 holds the value; column 0 of the same row is the icon.
        EXPECT_EQ(Text(At(*grid, c.row, 1)), c.text);
        CloseAllWindows();
    }
}

// Levels whose maximum is 0 are left out. The others are split in the middle, not dealt out in
// turn, and the left column takes the odd one: five levels give three and two, and a single one
// goes to the left.
TEST_F(GameMenuProfile, LevelsWithPointsSplitIntoTwoColumnsKeepingTheirIndex)
{
    struct SCase
    {
        const char* maxima;
        std::vector<std::string> left;
        std::vector<std::string> right;
    };
    // The points belong to the level's own index. With the second level left out, "third" still
    // reads 45 of 300 from index 2. A level without a text shows its key in brackets, and an entry
    // that is not a string adds no name to that key.
    const SCase cases[] = {
        {"[500, 0, 300]", {"Sample 120 / 500"}, {"Third 45 / 300"}},
        {"[500, 0, 0]", {"Sample 120 / 500"}, {}},
        {"[0, 0, 0]", {}, {}},
        {"[1, 2, 3, 4, 5]",
         {"Sample 120 / 1", "?[levelname_b] 7 / 2", "Third 45 / 3"},
         {"?[levelname_] 0 / 4", "?[levelname_] 0 / 5"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.maxima);
        // All three arrays are set together. The slice cuts the level names to the number of
        // maxima, so three maxima leave "sample", "b" and "third".
        ASSERT_TRUE(Run(std::string("::levelMax <- ") + c.maxima +
                        "; ::levelPoints <- [120, 7, 45, 0, 0]; ::q_levels <- [\"sample\", \"b\", \"third\", 4, "
                        "null].slice(0, ::levelMax.len());"));
        TakeLog();
        Ptr<CGameMenuProfile> screen = Built();
        for (int column = 0; column < 2; ++column)
        {
            CUIContainerGrid& grid = *GridAt(*screen->m_statsGrid, 3, column);
            // The level rows start below this spacer, at row 6, which is why the loop begins
            // there.
            auto* spacer = dynamic_cast<CUIControlLabel*>(At(grid, 5, 0));
            ASSERT_NE(spacer, nullptr);
            EXPECT_FLOAT_EQ(spacer->m_fixedWidth, 0.3f * float(OutputHeight));
            std::vector<std::string> rows;
            for (int row = 6; row < 12; ++row)
            {
                if (const CUIContainerGrid::CChildExtraInfo* cell = Cell(grid, row, 0))
                    rows.push_back(std::string(String::FromLocString(cell->m_label).c_str()) + " " +
                                   Text(At(grid, row, 0)));
            }
            EXPECT_EQ(rows, column == 0 ? c.left : c.right);
            // The spacer is the one extra child. This also catches a level placed outside the rows
            // the loop looks at.
            EXPECT_EQ(grid.m_childExtraInfo.Count(), rows.size() + 1);
        }
        // A level without points is asked for its maximum only.
        const std::string log = TakeLog();
        if (std::string(c.maxima) == "[500, 0, 300]")
        {
            // After "max 1" comes "max 2" directly: the second level's maximum of 0 ends its
            // handling before its points are asked for.
            EXPECT_NE(log.find("max 0;points 0;max 1;max 2;points 2"), std::string::npos) << log;
        }
        CloseAllWindows();
    }
}

TEST_F(GameMenuProfile, KeyScrollingIsUnusedWhileThePagesFit)
{
    Ptr<CGameMenuProfile> screen = Built();
    // The bar stands for pages taller than their area. Without it the key has to be reported as
    // unused, so that others may still act on it.
    screen->m_statsGrid->m_verticalBarShown = false;
    // Page down.
    EXPECT_FALSE(screen->OnKeyScroll(142, true));
}

TEST_F(GameMenuProfile, ACaptionRowIsThreeLabelsWithDecorationsAsHighAsTheFont)
{
    // The atlas name is read while the caption is made, so each round sets it first and then
    // creates a new row.
    for (const char* atlas : {"menu_test_atlas", ""})
    {
        SCOPED_TRACE(std::string("atlas '") + atlas + "'");
        VUITexturesAtlas.ForceSet(atlas);
        Ptr<CUIContainerOrder> row = CreateCaption(UniString(L"Missions"), String("vx_24"));
        ASSERT_EQ(row->m_childExtraInfo.Count(), 3u);
        EXPECT_FALSE(row->m_vertical);
        const char* images[] = {"ui_caption_left", "", "ui_caption_right"};
        for (int i = 0; i < 3; ++i)
        {
            auto* label = dynamic_cast<CUIControlLabel*>(At(*row, 0, i));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->m_imageNames[0], String(images[i]));
            // If a cell could grow, the decorations would be pushed away from the text in a wide
            // page.
            EXPECT_FALSE(row->m_columnExpand.Find(i)->second) << "no cell grows";
            // The middle label has only the text. Its font stays unset, so the font name passed to
            // CreateCaption shows in the height of the decorations alone.
            if (i == 1)
            {
                EXPECT_EQ(Text(label), "Missions");
                EXPECT_FALSE(label->m_atlas);
                EXPECT_TRUE(label->m_font.IsEmpty());
                continue;
            }
            // The height of vx_24 is the upper limit for the decorations; a smaller image is
            // allowed, so this is not a test for equality.
            EXPECT_LE(label->m_imageBox.y, 24.0f);
            EXPECT_EQ(bool(label->m_atlas), atlas[0] != 0);
        }
        // A row in no window is the caller's to destroy.
        row->Destroy();
    }
}
} // namespace
