// The achievements list over a scripted user and a user service double:
// the points, tier and progress texts, the rows with their colours,
// pictures and separators, hidden rows, the description's parameter, and
// the wait for a profile kept outside with its polls, boxes and failure.
#include "engine/menus/GameMenuAchievements.h"
#include "engine/render/Render.h"
#include "engine/ui/UIControlLabel.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptCall.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The user service as the page asks it; Load and Save are recorded in the
// script log.
class CAchievementsTestUsers : public CUsersSteam
{
public:
    // Answered from m_external at the moment of the call, so a test sets the flag before it
    // constructs the page.
    bool IsUsingExternalProfile(int) const override { return m_external; }
    void LoadFromExternalProfile(int) override { Record("Load"); }
    void SaveToExternalProfile(int) override { Record("Save"); }
    // Each poll leaves one "Status" in the log, which lets the tests count polls against the time
    // they tick away.
    int GetLoadExternalProfileStatus(int) override
    {
        Record("Status");
        return m_status;
    }
    // Pushes onto the script array ::log, the same one that receives script entries such as "Pop".
    // TakeLog therefore shows service calls and menu calls in one sequence, as in "Save;Load".
    static void Record(const char* call)
    {
        CScriptCallObject(GSquirrel.m_rootTable.GetSubElement("log")).CallMethod("push").Argument(call).ReturnValue();
    }

    bool m_external = false;
    // As the page treats it here: 1 keeps it polling, 2 ends the wait and lets the list be built,
    // 3 brings up the error box.
    int m_status = 1;
};

// The user: the achievements of ::table, unlocked when in ::unlocked, with
// the points and tiers of ::points and ::tiers.
const char* const UserScript = R"(
    ::unlocked <- {};
    ::points <- {};
    ::tiers <- {};
    ::table <- [];
    ::world.qm_User <- {
        function GetAchievements() { return ::table; }
        function IsAchievementUnlocked(id) { return id in ::unlocked; }
        function GetAchievementPoints(id) { return id in ::points ? ::points[id] : "10"; }
        function GetAchievementTier(id) { return id in ::tiers ? ::tiers[id] : ""; }
    };
    ::q_World <- ::world;
    // An achievement: details shown, no progress and no parameter unless given.
    function Achievement(id, extra = null)
    {
        local a = { qm_Id = id, qm_Name = "name_" + id, qm_Description = "desc_" + id, qm_Texture = "ach_" + id,
                    qm_ShowUnlockedDetails = true, progress = null, parameter = null,
                    function GetProgressDetails() { return progress; }
                    function GetParameter(i) { return parameter; } };
        if (extra != null)
            foreach (k, v in extra)
                a[k] = v;
        return a;
    }
)";

// Drives a real page against the scripted ::q_World. A test fills ::table, ::unlocked, ::points
// and ::tiers, builds a page, then reads the finished controls back as plain strings through
// Layout and Row.
class GameMenuAchievementsPage : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        // m_users is a member of the fixture, so TearDown has to uninstall it before the fixture
        // is destroyed.
        GUsersService.Install(m_users);
        CUIWindowSkin& skin = *GGameMenuManager.m_skin;
        // The names set here must match those of the two CTestFont members, vx_10 and vx_14.
        skin.m_font = String("vx_10");
        skin.m_font2 = String("vx_14");
        skin.m_font5 = String("vx_10");
        skin.m_hintFont = String("vx_10");
        skin.m_colors[GUIWindowColorPrimary] = Primary;
        skin.m_colors[GUIWindowColorPrimaryRO] = PrimaryRO;
        skin.m_padding = 4.0f;
        // Kept for TearDown, since the renderer outlives the test. Sizes on the page follow the
        // output height: at 500 a progress bar is 0.4 * 500 = 200 wide.
        m_height = GRender.m_outputHeight;
        GRender.m_outputHeight = 500;
        ASSERT_TRUE(Run(UserScript));
        SetTexts({{"UI_menu_achievements", L"Achievements"},
                  {"UI_label_back", L"Back"},
                  {"UI_label_ok", L"OK"},
                  {"UI_label_steam_retriving_data", L"Retrieving"},
                  {"UI_label_steam_error", L"Service error"},
                  {"UI_label_achiev_hidden", L"Hidden"},
                  {"ach_points", L"%i pts"},
                  {"ach_points_range", L"%i-%i pts"},
                  {"ach_points_without_tier", L"%ls"},
                  {"ach_points_with_tier", L"%ls (%ls)"},
                  {"ach_progress", L"%i of %i"},
                  {"tier_gold", L"Gold"},
                  {"places", L"ten places"},
                  {"name_a", L"Alpha"},
                  {"name_b", L"Beta"},
                  {"name_c", L"Gamma"},
                  {"desc_a", L"Find %1 and %1"},
                  {"desc_b", L"Second"},
                  {"desc_c", L"Third"}});
        // Empties the log of whatever the setup wrote, so that the first TakeLog of a test holds
        // only what the test caused.
        TakeLog();
    }
    void TearDown() override
    {
        // The windows go first, while the service, the output height and the skin they were opened
        // with are still in place.
        CloseAllWindows();
        GRender.m_outputHeight = m_height;
        GUsersService.Uninstall(m_users);
        // Cleared here as well, so the suffix set by the animation test cannot reach a later test.
        GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String());
        GameMenuWindowsTest::TearDown();
    }

    // The page, its list built by the events that reach it at once.
    static Ptr<CGameMenuAchievements> Built()
    {
        // The constructor only queues the work, and the two ticks deliver it. This suits a profile
        // that is not kept outside; with m_external set, the list comes only after the polls have
        // ended.
        Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
        Tick();
        Tick();
        return page;
    }
    // Collects the items in the first 16 cells along one direction and leaves out empty cells. A
    // position in the result is therefore not a cell number once there is a gap, and anything past
    // cell 15 is not seen.
    static std::vector<CUIItem*> Items(CUIContainerGrid& grid, bool vertical)
    {
        std::vector<CUIItem*> items;
        for (int i = 0; i < 16; ++i)
        {
            if (CUIItem* item = vertical ? At(grid, i, 0) : At(grid, 0, i))
                items.push_back(item);
        }
        return items;
    }
    static std::string Colour(unsigned colour)
    {
        // Turns colours into names so that a failed comparison can be read. A colour that is
        // neither of the two becomes "other" and fails the comparison of the whole layout.
        return colour == Primary ? "Primary" : colour == PrimaryRO ? "PrimaryRO" : "other";
    }
    // The list, top to bottom: "row" and "separator <colour>".
    static std::vector<std::string> Layout(CGameMenuAchievements& page)
    {
        std::vector<std::string> shown;
        for (CUIItem* item : Items(*page.m_list, true))
        {
            // Separators are plain labels lying directly in the list, while rows are containers.
            // The cast alone tells them apart.
            if (auto* line = dynamic_cast<CUIControlLabel*>(item))
                shown.push_back("separator " + Colour(line->m_textColor));
            else
                shown.push_back("row");
        }
        return shown;
    }
    // A row's parts: the icon, and the texts of its column (the title line
    // as "name | points").
    struct SRow
    {
        // Stays null, with both vectors empty, when the list has no row of the asked index.
        CUIControlLabel* icon = nullptr;
        std::vector<std::string> texts;
        // Runs one behind texts, because the title line has no entry here: labels[0] belongs to
        // texts[1], and a bar shown as texts[2] is labels[1].
        std::vector<CUIControlLabel*> labels; // the column's labels below the title line
    };
    // Finds the row by counting containers, then takes its first part as the icon and its third as
    // the text column.
    static SRow Row(CGameMenuAchievements& page, int index)
    {
        SRow row;
        int rows = 0;
        for (CUIItem* item : Items(*page.m_list, true))
        {
            auto* order = dynamic_cast<CUIContainerOrder*>(item);
            // The count rises only for containers, since the test for order comes first. In "row,
            // separator, row" index 1 is thus the third item.
            if (!order || rows++ != index)
                continue;
            const std::vector<CUIItem*> parts = Items(*order, false);
            row.icon = dynamic_cast<CUIControlLabel*>(parts[0]);
            auto* column = dynamic_cast<CUIContainerOrder*>(parts[2]);
            for (CUIItem* part : Items(*column, true))
            {
                // The title line is a container of its own inside the column, unlike the
                // description and the progress, which are single labels.
                if (auto* title = dynamic_cast<CUIContainerOrder*>(part))
                {
                    std::string line;
                    // The joint is " |" without a blank after it, because the points label brings
                    // its own leading blank: "Beta" + " |" + " 10 pts". A title with one piece, as
                    // on a hidden row, gets no bar.
                    for (CUIItem* piece : Items(*title, false))
                        line += (line.empty() ? "" : " |") + Text(piece);
                    row.texts.push_back(line);
                }
                else
                {
                    row.texts.push_back(Text(part));
                    row.labels.push_back(dynamic_cast<CUIControlLabel*>(part));
                }
            }
        }
        return row;
    }

    // Two values that differ, so that Colour can tell an unlocked row's colour from a locked
    // one's.
    static constexpr unsigned Primary = 0xFF10A020u;
    static constexpr unsigned PrimaryRO = 0xFF505050u;
    // As members, the fonts exist before SetUp names them in the skin and last until TearDown has
    // closed the windows.
    CTestFont m_font{"vx_10", 10, 10};
    CTestFont m_nameFont{"vx_14", 14, 12};
    CAchievementsTestUsers m_users;
    uint32_t m_height = 0;
};

// A single number fills ach_points and a pair fills ach_points_range. The result then goes through
// the format with or without a tier: "10,50" with tier_gold becomes "10-50 pts" and then "10-50
// pts (Gold)".
TEST_F(GameMenuAchievementsPage, PointsRangesAndTiersFillTheirFormats)
{
    struct SCase
    {
        const char* points;
        const char* tier;
        std::string text;
    };
    // The edge cases: a third number is dropped, and text that is no number counts as 0, as does
    // an empty string.
    const SCase cases[] = {
        {"25", "", "25 pts"},
        {"10,50", "", "10-50 pts"},
        {"10,50,90", "", "10-50 pts"},
        {"many", "", "0 pts"},
        {"", "", "0 pts"},
        {"25", "tier_gold", "25 pts (Gold)"},
        {"10,50", "tier_gold", "10-50 pts (Gold)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.points) + " " + c.tier);
        EXPECT_EQ(String::FromLocString(AchievementPointsText(String(c.points), String(c.tier))).c_str(), c.text);
    }
}

// The shown value is held between 0 and the total, and the bar is that share of the total. A
// started achievement gets at least 0.03, while one at 0 stays empty.
TEST_F(GameMenuAchievementsPage, ProgressShowsItsClampedValueOverABarWithALeastFill)
{
    struct SCase
    {
        int current, total;
        int shown;
        float bar;
    };
    // 1 of 100 would be 0.01 and is raised to 0.03. 15 of 10 shows 10 with a full bar, and -5
    // shows 0. A total of 0 clamps the value to 0 and gives a full bar instead of a division by
    // zero.
    const SCase cases[] = {{3, 10, 3, 0.3f},   {0, 10, 0, 0.0f},  {1, 100, 1, 0.03f},
                           {15, 10, 10, 1.0f}, {-5, 10, 0, 0.0f}, {5, 0, 0, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.total));
        EXPECT_EQ(AchievementProgressShown(c.current, c.total), c.shown);
        EXPECT_FLOAT_EQ(AchievementProgressBar(c.current, c.total), c.bar);
    }

    // On the page: a locked row's bar under its description.
    ASSERT_TRUE(Run("::table <- [Achievement(\"b\", { progress = [3, 10] })];"));
    Ptr<CGameMenuAchievements> page = Built();
    const SRow row = Row(*page, 0);
    ASSERT_EQ(row.texts, (std::vector<std::string>{"Beta | 10 pts", "Second", "3 of 10"}));
    // labels[0] is the description "Second", so the bar with "3 of 10" comes next.
    const CUIControlLabel* bar = row.labels[1];
    EXPECT_FLOAT_EQ(bar->m_progress, 0.3f);
    EXPECT_FLOAT_EQ(bar->m_fixedWidth, 0.4f * 500.0f);
    EXPECT_FLOAT_EQ(bar->m_margin, 2.0f);
    EXPECT_EQ(bar->m_align, 2050);
    EXPECT_EQ(bar->m_progressInset, Vec2(4.0f, 2.0f));
    EXPECT_EQ(bar->m_textColor, PrimaryRO);
}

// A separator takes the unlocked colour as soon as the row above or below it is unlocked. With
// only b unlocked both lines are Primary; with only a unlocked the line between b and c stays
// PrimaryRO.
TEST_F(GameMenuAchievementsPage, RowsAreDrawnInTheirColoursWithOneSeparatorBetweenNeighbours)
{
    struct SCase
    {
        const char* unlocked;
        std::vector<std::string> layout;
    };
    const SCase cases[] = {
        {"{}", {"row", "separator PrimaryRO", "row", "separator PrimaryRO", "row"}},
        {"{ b = 1 }", {"row", "separator Primary", "row", "separator Primary", "row"}},
        {"{ a = 1 }", {"row", "separator Primary", "row", "separator PrimaryRO", "row"}},
        {"{ a = 1, b = 1, c = 1 }", {"row", "separator Primary", "row", "separator Primary", "row"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.unlocked);
        // The functions of qm_User look up ::unlocked and ::table when called, so replacing the
        // tables is enough and the user need not be made again.
        ASSERT_TRUE(Run(std::string("::unlocked <- ") + c.unlocked +
                        ";\n::table <- [Achievement(\"a\"), Achievement(\"b\"), Achievement(\"c\")];"));
        Ptr<CGameMenuAchievements> page = Built();
        EXPECT_EQ(Layout(*page), c.layout);
        CloseAllWindows();
    }
    // A skin without the style draws none.
    GGameMenuManager.m_skin->m_styles.Clear();
    ASSERT_TRUE(Run("::unlocked <- {};\n::table <- [Achievement(\"a\"), Achievement(\"b\")];"));
    Ptr<CGameMenuAchievements> page = Built();
    // Both rows are still there; only the line between them is gone.
    EXPECT_EQ(Layout(*page), (std::vector<std::string>{"row", "row"}));
    // No achievements: an empty list.
    ASSERT_TRUE(Run("::table <- [];"));
    // The temporary Ptr lives to the end of the full expression, so the page still exists while
    // Layout reads it.
    EXPECT_TRUE(Layout(*Built()).empty());
}

TEST_F(GameMenuAchievementsPage, UnlockedLockedAndHiddenRowsShowTheirOwnParts)
{
    // Achievement a is unlocked, b is locked with its details shown, and c is locked with its
    // details withheld. Each one has a progress, so its absence from a and c comes from the row's
    // state and not from missing data.
    ASSERT_TRUE(Run(R"(
        ::unlocked <- { a = 1 };
        ::tiers <- { a = "tier_gold" };
        ::points <- { a = "25", b = "10,50" };
        ::table <- [Achievement("a", { progress = [1, 2], parameter = "x" }),
                    Achievement("b", { progress = [1, 100] }),
                    Achievement("c", { qm_ShowUnlockedDetails = false, progress = [1, 2] })];
    )"));
    Ptr<CGameMenuAchievements> page = Built();
    // Unlocked: the picture over the background, description, points with
    // the tier, no progress.
    const SRow unlocked = Row(*page, 0);
    // The parameter "x" has no "LOC:" prefix and is put in as it stands.
    EXPECT_EQ(unlocked.texts, (std::vector<std::string>{"Alpha | 25 pts (Gold)", "Find x and x"}));
    EXPECT_EQ(unlocked.icon->m_imageNames[0], String("ach_a_bg"));
    EXPECT_EQ(unlocked.icon->m_imageNames[1], String("ach_a"));
    EXPECT_EQ(unlocked.icon->m_imageColor, Primary);
    EXPECT_EQ(unlocked.icon->m_imageBox, Vec2(50.0f, 50.0f));
    // Locked with details: its picture tinted, points and progress.
    const SRow locked = Row(*page, 1);
    EXPECT_EQ(locked.texts, (std::vector<std::string>{"Beta | 10-50 pts", "Second", "1 of 100"}));
    EXPECT_EQ(locked.icon->m_imageNames[0], String("ach_b"));
    EXPECT_TRUE(locked.icon->m_imageNames[1].IsEmpty());
    EXPECT_EQ(locked.icon->m_imageColor, PrimaryRO);
    // Hidden and locked: the name and the note, nothing else.
    const SRow hidden = Row(*page, 2);
    // One piece in the title line means no points at all, although the script would answer "10"
    // for c. The note "Hidden" takes the place of the description "Third".
    EXPECT_EQ(hidden.texts, (std::vector<std::string>{"Gamma", "Hidden"}));
    EXPECT_EQ(hidden.icon->m_imageNames[0], String("ach_c"));
    EXPECT_EQ(hidden.icon->m_imageColor, PrimaryRO);
}

TEST_F(GameMenuAchievementsPage, TheDescriptionsParameterReplacesEveryPlaceholder)
{
    struct SCase
    {
        const char* parameter;
        std::string description;
    };
    // A string with the prefix "LOC:" is looked up, so "LOC:places" gives "ten places", and
    // another string is used as it is. A number counts as an empty text, so 7 leaves "Find  and ".
    // With null nothing is replaced and %1 stays visible.
    const SCase cases[] = {
        {"\"LOC:places\"", "Find ten places and ten places"},
        {"\"three\"", "Find three and three"},
        {"7", "Find  and"}, // wrapping drops the line's last blank
        {"null", "Find %1 and %1"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        // The parameter is pasted in as script source, which is why the string cases carry their
        // own quotes.
        ASSERT_TRUE(Run(std::string("::table <- [Achievement(\"a\", { parameter = ") + c.parameter + " })];"));
        Ptr<CGameMenuAchievements> page = Built();
        EXPECT_EQ(Row(*page, 0).texts.at(1), c.description);
        CloseAllWindows();
    }
}

TEST_F(GameMenuAchievementsPage, AProfileKeptOutsideIsWaitedForBehindOneBox)
{
    m_users.m_external = true;
    ASSERT_TRUE(Run("::table <- [Achievement(\"a\")];"));
    Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
    // No tick has run yet, so the load is requested by the constructor itself.
    EXPECT_EQ(TakeLog(), "Load") << "no level: not saved first";
    EXPECT_TRUE(page->m_readOnly);
    Tick(0.04f);
    EXPECT_EQ(TakeLog(), "") << "the first poll comes after 0.05 s";
    // The status is still 1. The first of these ticks brings the time to 0.09 s, past the first
    // poll, and each later one fits exactly one more.
    for (int poll = 0; poll < 4; ++poll)
    {
        Tick(0.05f);
        EXPECT_EQ(TakeLog(), "Status");
    }
    EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"});
    EXPECT_TRUE(Layout(*page).empty());

    m_users.m_status = 2;
    Tick(0.05f);
    EXPECT_EQ(TakeLog(), "Status");
    // Carries out pending destructions, so that a box merely marked to go is no longer counted.
    CUIItem::PerformDestroy();
    EXPECT_TRUE(Questions().empty());
    EXPECT_FALSE(page->m_readOnly);
    Tick(0.05f);
    EXPECT_TRUE(Layout(*page).empty()) << "the list comes 0.1 s later";
    // Brings the time since the successful poll to 0.11 s, just past the 0.1 s the list waits.
    Tick(0.06f);
    EXPECT_EQ(Layout(*page), std::vector<std::string>{"row"});
    // Long enough for twenty polls at the earlier pace.
    Tick(1.0f);
    EXPECT_EQ(TakeLog(), "") << "no more polls";
}

TEST_F(GameMenuAchievementsPage, AFailedLoadShowsOneErrorBoxWhoseAnswerLeaves)
{
    m_users.m_external = true;
    m_users.m_status = 3;
    // Two menus on the stack, so that leaving the page has a menu to return to.
    ASSERT_TRUE(Run("::stack.push(\"profile\"); ::stack.push(\"achievements\"); ::table <- [Achievement(\"a\")];"));
    Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
    Tick(0.05f);
    Tick(0.05f);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Service error"});
    EXPECT_FALSE(page->m_readOnly);
    // Drops "Load" and "Status", so that the log after the click shows the click's effect alone.
    TakeLog();
    std::vector<CUIDialogQuestion*> open = Open<CUIDialogQuestion>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->m_answers[0], UniString(L"OK"));
    EXPECT_EQ(open[0]->m_answerCount, 1);
    open[0]->ClickButton(0);
    EXPECT_EQ(TakeLog(), "Pop");
    // The achievement in ::table would give a row; a failed load must not build it even a second
    // later.
    Tick(1.0f);
    EXPECT_TRUE(Layout(*page).empty());
}

TEST_F(GameMenuAchievementsPage, TheProfileIsStoredOutsideFirstOnlyFromALevelWithOneMenu)
{
    m_users.m_external = true;
    struct SCase
    {
        const char* setup;
        std::string log;
    };
    // Saving first needs both a loaded area and a stack with a single menu. The second case fails
    // the stack condition and the third the area condition, and both go straight to "Load".
    const SCase cases[] = {
        {"::area <- ::loadedArea; ::stack <- [\"achievements\"];", "Save;Load"},
        {"::area <- ::loadedArea; ::stack <- [\"profile\", \"achievements\"];", "Load"},
        {"::area <- null; ::stack <- [\"achievements\"];", "Load"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.setup);
        ASSERT_TRUE(Run(c.setup));
        TakeLog();
        Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
        EXPECT_EQ(TakeLog(), c.log);
        CloseAllWindows();
        // No tick runs between the cases, so the closed page's queued poll is still waiting and
        // would otherwise arrive during the next one.
        GEventManager.Clear();
    }
}

// With a window suffix set, the first poll comes after 0.5 s instead of 0.05 s: nothing at 0.45 s,
// one "Status" at 0.51 s.
TEST_F(GameMenuAchievementsPage, TheFirstPollWaitsLongerBehindAWindowAnimationAndALeftPageBuildsNothing)
{
    m_users.m_external = true;
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String("_fast"));
    Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
    TakeLog();
    Tick(0.45f);
    EXPECT_EQ(TakeLog(), "");
    Tick(0.06f);
    EXPECT_EQ(TakeLog(), "Status");
    CloseAllWindows();
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String());

    // Without a profile kept outside: left before its start arrives.
    m_users.m_external = false;
    // Replaces GetAchievements by one that writes to the log. An empty log at the end then shows
    // that the page left early did not even ask for the list.
    ASSERT_TRUE(Run("::table <- [Achievement(\"a\")]; ::world.qm_User.GetAchievements <- "
                    "function() { ::log.push(\"GetAchievements\"); return ::table; };"));
    Ptr<CGameMenuAchievements> left(new CGameMenuAchievements());
    left->m_animateClose = false;
    left->Destroy();
    // The same two ticks that fill the list in Built. The Ptr still holds the page after Destroy,
    // so its list can be read below.
    Tick();
    Tick();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_TRUE(Layout(*left).empty());
}
} // namespace
