// The extras hub (its rows with and without mods, its keys, the focus on
// return), the movies page (its rows from the profile's videos, the keys
// that start the chosen one) and the artbook (its pages, paging, the
// picture loading with its cross-fade and loading line, the picture fit, the
// counter and the references it gives back).
#include "engine/menus/GameMenuArtbook.h"
#include "engine/menus/GameMenuExtras.h"
#include "engine/menus/GameMenuMovies.h"
#include "tests/engine/menus/GameMenuExtrasFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using GameMenuExtrasPage = GameMenuExtrasTest;
using GameMenuMoviesPage = GameMenuExtrasTest;
using GameMenuArtbookPage = GameMenuExtrasTest;

// "caption>target" of each row, in key order.
std::vector<std::string> Rows(CGameMenu& menu)
{
    // Captions are resolved to their text here, at the time of the call, so a test has to set its
    // texts before it compares rows. The target is what a row opens, or "__back" for the row that
    // pops.
    std::vector<std::string> rows;
    for (const auto& item : menu.m_items)
        rows.push_back(std::string(String::FromLocString(item.second.m_caption).c_str()) + ">" +
                       item.second.m_menuId.c_str());
    return rows;
}

const std::vector<std::pair<const char*, const wchar_t*>> ExtrasTexts = {
    {"UI_menu_extras", L"Extras"},          {"UI_menu_mods", L"Mods"},       {"UI_menu_artbook", L"Artbook"},
    {"UI_menu_movies", L"Movies"},          {"UI_menu_credits", L"Credits"}, {"UI_menu_back", L"Back"},
    {"video_title_logo_qmk", L"7#Opening"},
};

// The switch is a variable that outlives the test, so its value is read first and put back at the
// end. Each case makes a new page after the switch is set, and the rows are compared on that new
// page.
TEST_F(GameMenuExtrasPage, TheModsRowComesFirstOnlyWhileModsAreSwitchedOn)
{
    SetTexts(ExtrasTexts);
    CVar& mods = ModsEnabled();
    const int before = mods.GetInt();
    struct Case
    {
        int enabled;
        std::vector<std::string> rows;
    };
    // With the switch at 0 the artbook has key 0 and Back has key 3. At 1 the mods row takes key 0
    // and the other four move up by one, so Back ends at key 4.
    const Case cases[] = {
        {0, {"Artbook>artbook", "Movies>movies", "Credits>credits", "Back>__back"}},
        {1, {"Mods>mods", "Artbook>artbook", "Movies>movies", "Credits>credits", "Back>__back"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.enabled);
        mods.ForceSet(c.enabled);
        Ptr<CGameMenuExtras> page(new CGameMenuExtras);
        EXPECT_EQ(page->m_caption, UniString(L"Extras"));
        EXPECT_EQ(Rows(*page), c.rows);
        EXPECT_EQ(page->m_items.Find(int(c.rows.size()) - 1)->first, int(c.rows.size()) - 1) << "keys without a gap";
        EXPECT_EQ(Column(*page).size(), c.rows.size()) << "no spacer";
        // The page is taken down inside the loop, with its closing animation off, so that the
        // second case doesn't start with the first one's window still there.
        page->m_animateClose = false;
        page->Destroy();
        CUIItem::PerformDestroy();
    }
    // The loop uses only EXPECT checks, which don't leave the test when they fail, so this restore
    // is reached after a failed case too.
    mods.ForceSet(before);
}

// Mods are forced off so that the row numbers in the cases are fixed: 0 artbook, 1 movies, 2
// credits and 3 Back. With the mods row present, each of them would be one higher.
TEST_F(GameMenuExtrasPage, RowsPushTheirPagesAndBackEscapeAndPadBackPop)
{
    SetTexts(ExtrasTexts);
    ModsEnabled().ForceSet(0);
    struct Case
    {
        int row; // -1: Escape, -2: the pad's back key
        const char* log;
    };
    const Case cases[] = {{0, "Push artbook 0"}, {1, "Push movies 0"}, {2, "Push credits 0"}, {3, "Pop"},
                          {-1, "Pop"},           {-2, "Pop"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        // Each case starts from the same script-side stack with this page on top, whatever the
        // case before did to it.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"extras\"];"));
        Ptr<CGameMenuExtras> page(new CGameMenuExtras);
        // Taking the log also empties it. This drops what making the page recorded, so that the
        // check below sees only what the row or key caused.
        TakeLog();
        if (c.row >= 0)
            Press(*page, c.row);
        else
            EXPECT_TRUE(page->OnKeyEvent(c.row == -1 ? CGameMenu::KeyEscape : CGameMenu::KeyPadBack, true));
        // Only the start of the log is compared, over the length of the expected text: for "Pop"
        // that is the first three characters. Calls recorded after the first one don't fail the
        // case.
        EXPECT_EQ(TakeLog().substr(0, std::string(c.log).size()), c.log);
        // This holds for the Back row as well: row 3 pops and makes the page read-only, while
        // Escape and the pad's key pop and leave it as it was.
        EXPECT_EQ(page->m_readOnly, c.row >= 0) << "a chosen row closes the page";
        CloseAllWindows();
    }
}

TEST_F(GameMenuExtrasPage, BackFromTheMoviesTheMoviesRowHasTheFocus)
{
    SetTexts(ExtrasTexts);
    ModsEnabled().ForceSet(1);
    // The name is matched with a row's target, not with its caption, and it must be set before the
    // page is made. With mods on, "movies" is the target of row 2, after mods and artbook.
    GGameMenuManager.m_focusReturnMenu = String("movies");
    Ptr<CGameMenuExtras> page(new CGameMenuExtras);
    Tick();
    Tick();
    EXPECT_TRUE(Button(*page, 2)->m_hasFocus);
    EXPECT_FALSE(Button(*page, 0)->m_hasFocus);
    ModsEnabled().ForceSet(0);
}

// A video's key is cut down to its bare name, which picks the text "video_title_" plus that name.
// The text's part before the first # is the sorting number and the rest is the caption. The intro
// stands outside this: it is always the first row and shows its own text whole, number included.
TEST_F(GameMenuMoviesPage, TheIntroComesFirstThenTheTitledVideosInTheirOrder)
{
    SetTexts({{"UI_menu_movies", L"Movies"},
              {"UI_menu_back", L"Back"},
              {"video_title_logo_qmk", L"7#Opening"},
              {"video_title_a", L"2#Ay"},
              {"video_title_b", L"1#Bee"},
              {"video_title_c", L"abc#C"},
              {"video_title_d", L"-4# Dee#side"},
              {"video_title_x", L"3#"},
              {"video_title_y", L"no number sign"},
              {"video_title_intro", L"0#Intro"}});
    struct Case
    {
        const char* name;
        const char* videos;
        std::vector<std::string> rows;
    };
    // In the second case b has number 1 and a has 2, so b comes first though it is named later. In
    // the third, d has -4, c has no digits and counts as 0, and b has 1, which gives d, c, b.
    // Folders and extensions are dropped, so "videos/b.ogv" becomes "b.bik".
    const Case cases[] = {
        {"none seen", "{}", {"intro.bik=7#Opening"}},
        {"two, ordered by number",
         "{ [\"videos/b.ogv\"] = true, a = 1 }",
         {"intro.bik=7#Opening", "b.bik=Bee", "a.bik=Ay"}},
        {"no digits, a negative number, a second # and a blank kept",
         "{ [\"data\\\\cs\\\\c.bik\"] = 0, d = 0, b = 0 }",
         {"intro.bik=7#Opening", "d.bik= Dee#side", "c.bik=C", "b.bik=Bee"}},
        {"nothing after #, no #, no title, not a name",
         "{ x = 0, y = 0, z = 0, [5] = 0, a = 0 }",
         {"intro.bik=7#Opening", "a.bik=Ay"}},
        {"the opening film, once seen, keeps its one row",
         "{ intro = true, [\"videos/intro.ogv\"] = true, a = 0 }",
         {"intro.bik=7#Opening", "a.bik=Ay"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows are built from the profile's answer at each call, so replacing the script table
        // is enough to change them and no page is needed here.
        ASSERT_TRUE(Run(std::string("::videos <- ") + c.videos + ";"));
        EXPECT_EQ(ValueCaptions(CGameMenuMovies::Rows()), c.rows);
    }

    // Of two with one number, the one the walk meets last stays.
    SetTexts({{"video_title_logo_qmk", L"Opening"}, {"video_title_p", L"1#Pea"}, {"video_title_q", L"1#Queue"}});
    ASSERT_TRUE(Run("::videos <- { p = 0, q = 0 };"));
    // A script table isn't walked in the order in which it was written, so the test can't know
    // whether p or q comes last. It has the script walk the same table and takes the expected row
    // from that.
    ASSERT_TRUE(
        Run("function LastVideo() { local last = null; foreach (key, value in ::videos) last = key; return last; }"));
    const std::string last = ScriptValue("LastVideo()").GetText().c_str();
    EXPECT_EQ(ValueCaptions(CGameMenuMovies::Rows()),
              (std::vector<std::string>{"intro.bik=Opening", last + ".bik=" + (last == "p" ? "Pea" : "Queue")}));
}

// Two failures have to be told apart: a profile that answers with no videos still gives the intro
// row, while a call that fails gives no rows. The second page is made after the function is
// deleted, since the list is filled while the page is made.
TEST_F(GameMenuMoviesPage, TheFirstRowIsChosenAndAFailedCallGivesAnEmptyList)
{
    SetTexts({{"UI_menu_movies", L"Movies"}, {"UI_menu_back", L"Back"}, {"video_title_logo_qmk", L"Opening"}});
    Ptr<CGameMenuMovies> page(new CGameMenuMovies);
    EXPECT_EQ(page->m_caption, UniString(L"Movies"));
    EXPECT_EQ(page->m_videoList->GetAsString(), UniString(L"intro.bik"));
    EXPECT_TRUE(page->m_videoList->m_shrinkFontToFit);
    const std::vector<CUIItem*> column = Column(*page);
    ASSERT_EQ(column.size(), 2u);
    EXPECT_EQ(column[0], page->m_videoList.Get());
    EXPECT_TRUE(page->m_items.Find(0)->second.m_grow);
    EXPECT_EQ(Rows(*page)[1], "Back>__back");

    ASSERT_TRUE(Run("delete ::world.qm_User.qm_Profile.GetVideos;"));
    Ptr<CGameMenuMovies> failed(new CGameMenuMovies);
    EXPECT_TRUE(failed->m_videoList->m_entries.Empty()) << "not even the intro";
    EXPECT_TRUE(failed->m_videoList->GetAsString().IsEmpty());
    // The list control and the Back row are still there, so a page with nothing to play can be
    // left.
    EXPECT_EQ(Column(*failed).size(), 2u);
}

TEST_F(GameMenuMoviesPage, TheStartKeysOnTheListCloseThePageAndPushTheVideo)
{
    SetTexts({{"video_title_logo_qmk", L"Opening"}, {"video_title_b", L"1#Bee"}});
    ASSERT_TRUE(Run("::videos <- { [\"videos/b.ogv\"] = 0 };"));
    struct Case
    {
        int key;
        bool pressed;
        bool starts;
    };
    // The first four keys start the video when pressed. 13 is tried again as a release, which must
    // do nothing, and the last three are keys that start nothing even when pressed.
    const Case cases[] = {{13, true, true},   {32, true, true},   {165, true, true}, {182, true, true},
                          {13, false, false}, {164, true, false}, {27, true, false}, {38, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.key) + (c.pressed ? " pressed" : " released"));
        ASSERT_TRUE(Run("::stack <- [\"main\", \"extras\", \"movies\"]; ::hidden <- true;"));
        Ptr<CGameMenuMovies> page(new CGameMenuMovies);
        // The page is made the manager's current menu, as it would be in play, so that starting a
        // video has a page to close.
        GGameMenuManager.SetCurrentMenu(String("movies"), Ptr<CUIWindow>(page));
        // The manager keeps this name from one case to the next. Without clearing it, the cases
        // that start nothing would find the "b" left by the earlier ones.
        GGameMenuManager.m_videoToPlay = String();
        // The second row is chosen instead of the intro, which is the default, so the check shows
        // that the chosen value is used. The row's value is "b.bik" and the name handed to the
        // manager is "b", without the extension.
        page->m_videoList->SetValue(UniString(L"b.bik"));
        TakeLog();
        page->OnControlKeyEvent(Ptr<CUIControl>(page->m_videoList), c.key, c.pressed);
        const std::string log = TakeLog();
        if (c.starts)
        {
            // The push is searched for in the log instead of compared with all of it, because
            // closing the page may record other calls around it.
            EXPECT_NE(log.find("Push play_video 0"), std::string::npos) << log;
            EXPECT_EQ(log.find("Pop"), std::string::npos) << "movies stays under the video";
            EXPECT_EQ(GGameMenuManager.m_videoToPlay, String("b"));
            EXPECT_TRUE(page->m_readOnly);
            EXPECT_TRUE(page->IsDestroyLater());
        }
        else
        {
            EXPECT_EQ(log, "");
            EXPECT_TRUE(GGameMenuManager.m_videoToPlay.IsEmpty());
            EXPECT_FALSE(page->m_readOnly);
        }
        CloseAllWindows();
    }
    // A key another control reports starts nothing.
    Ptr<CGameMenuMovies> page(new CGameMenuMovies);
    // Control 1 is the Back row. Key 13 does start a video when the list reports it, so the empty
    // log shows that the page looks at which control sent the key.
    page->OnControlKeyEvent(Ptr<CUIControl>(Button(*page, 1)), 13, true);
    EXPECT_EQ(TakeLog(), "");
}

// The pages of the folder as the page lists them.
std::vector<std::string> Pages(const CGameMenuArtbook& page)
{
    std::vector<std::string> names;
    for (const String& name : page.m_pages)
        names.push_back(name.c_str());
    return names;
}

// A picture's level is read from the digits after the fourteen characters "artbook_level_". A
// level above 0 is unlocked when the points of the level before it are above zero; level 0 is open
// without asking the profile.
TEST_F(GameMenuArtbookPage, PagesAreTheUnlockedPicturesSortedWithoutCase)
{
    // Level 3 asks for entry 2, which is 1, and is unlocked. Level 5 asks for entry 4, which is 0,
    // and stays locked.
    ASSERT_TRUE(Run("::points[2] <- 1; ::points[4] <- 0;"));
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> pages;
        int percent;
        std::vector<std::string> asked;
    };
    // In the first case two of three pictures are open, 66.7 percent, shown as 67.
    // "fourteen_chars" ends just where the digits would begin and "short" ends before that, so
    // both check that names without a level part still give level 0. An empty folder gives 0
    // percent, with no division by its zero files.
    const Case cases[] = {
        {"levels 0, 3 and 5",
         {"artbook_level_05_c", "artbook_level_03_b", "artbook_level_00_a"},
         {"artbook_level_00_a", "artbook_level_03_b"},
         67,
         {"LevelPoints 2", "LevelPoints 4"}},
        {"fourteen characters and no digits are level 0",
         {"fourteen_chars", "artbook_level_xx", "short"},
         {"artbook_level_xx", "fourteen_chars", "short"},
         100,
         {}},
        {"case is ignored", {"c_name", "B_name", "a_name"}, {"a_name", "B_name", "c_name"}, 100, {}},
        {"an empty folder", {}, {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The page lists the files on disk, so the folder is emptied for each case. Otherwise the
        // pictures of the case before would be counted too.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        for (const std::string& file : c.files)
            AddPicture(file);
        TakeLog();
        Ptr<CGameMenuArtbook> page(new CGameMenuArtbook);
        EXPECT_EQ(Pages(*page), c.pages);
        EXPECT_EQ(page->m_unlockedPercent, c.percent);
        // The listing's order is the disk's.
        std::vector<std::string> asked;
        std::stringstream log(TakeLog());
        // The log joins its calls with semicolons. They are split and sorted before comparing,
        // because the order of the calls follows the order in which the files were listed.
        for (std::string call; std::getline(log, call, ';');)
            asked.push_back(call);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, c.asked);
        // The shown page is -1 until a picture has been switched in, while the current page, the
        // one asked for, starts at 0 even when there are no pages.
        EXPECT_EQ(page->m_shownPage, -1);
        EXPECT_EQ(page->m_currentPage, 0u);
        CloseAllWindows();
    }
}

TEST_F(GameMenuArtbookPage, PreviousAndNextWrapBackPopsAndWithoutPagesNothingChanges)
{
    SetTexts({{"UI_label_back", L"Back"}, {"UI_info_image_prev", L"Prev"}, {"UI_info_image_next", L"Next"}});
    // All three are of level 0, so they are unlocked whatever the profile's points are.
    for (const char* name : {"artbook_level_00_a", "artbook_level_00_b", "artbook_level_00_c"})
        AddPicture(name);
    ASSERT_TRUE(Run("::stack <- [\"main\", \"extras\", \"artbook\"];"));
    Ptr<CGameMenuArtbook> page(new CGameMenuArtbook);
    EXPECT_EQ(page->m_buttonBack->GetAsString(), UniString(L"Back"));
    EXPECT_EQ(page->m_buttonPrev->GetAsString(), UniString(L"Prev"));
    // A button press reaches the page as a changed value of that button, so the test sends the
    // change straight to the page.
    const auto press = [&](const Ptr<CUIControlButton>& button)
    { page->OnControlValueChanged(Ptr<CUIControl>(button)); };
    press(page->m_buttonPrev);
    EXPECT_EQ(page->m_currentPage, 2u) << "from the first to the last";
    press(page->m_buttonNext);
    EXPECT_EQ(page->m_currentPage, 0u) << "from the last to the first";
    press(page->m_buttonNext);
    EXPECT_EQ(page->m_currentPage, 1u);
    GGameMenuManager.SetCurrentMenu(String("artbook"), Ptr<CUIWindow>(page));
    TakeLog();
    press(page->m_buttonBack);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(page->m_readOnly);
    EXPECT_TRUE(page->IsDestroyLater()) << "the page closes, not only the stack";
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("artbook"));
    EXPECT_EQ(page->m_items.Find(0)->second.m_align, 4100);

    // The folder is gone, not merely empty, and the page must still come up with an empty list.
    // With zero pages there is nothing to wrap around, so both buttons leave the current page at
    // 0.
    std::filesystem::remove_all(m_folder);
    Ptr<CGameMenuArtbook> empty(new CGameMenuArtbook);
    for (const Ptr<CUIControlButton>& button : {empty->m_buttonPrev, empty->m_buttonNext})
        empty->OnControlValueChanged(Ptr<CUIControl>(button));
    EXPECT_EQ(empty->m_currentPage, 0u);
    EXPECT_TRUE(empty->m_pages.Empty());
}

TEST_F(GameMenuArtbookPage, AFittedPictureKeepsItsShapeCentredInTheRectangle)
{
    struct Case
    {
        Vec2 picture, at, size, corner, fitted;
    };
    // The scale is the smaller of the two side ratios, and half of what is left over goes on each
    // side. For 200 x 100 in 400 x 400 it is min(2, 4) = 2, giving 400 x 200 with 100 below. For
    // 300 x 300 in 400 x 200 at (10, 20) the height decides: 200 x 200, with x = 10 + (400 - 200)
    // / 2 = 110.
    const Case cases[] = {
        {{200, 100}, {0, 0}, {400, 400}, {0, 100}, {400, 200}},
        {{100, 200}, {0, 0}, {400, 400}, {100, 0}, {200, 400}},
        {{1920, 1080}, {64, 36}, {896, 504}, {64, 36}, {896, 504}},
        {{300, 300}, {10, 20}, {400, 200}, {110, 20}, {200, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.picture.x) + "x" + std::to_string(c.picture.y));
        Vec2 corner, fitted;
        CGameMenuArtbook::FitImage(c.picture.x, c.picture.y, c.at, c.size, corner, fitted);
        EXPECT_FLOAT_EQ(corner.x, c.corner.x);
        EXPECT_FLOAT_EQ(corner.y, c.corner.y);
        EXPECT_FLOAT_EQ(fitted.x, c.fitted.x);
        EXPECT_FLOAT_EQ(fitted.y, c.fitted.y);
    }
}

// The artbook over three unlocked pictures (two of level 0, one of level 1:
// wide, square, tall) and a locked one, in a safe region of 400 x 400 at
// (0, 0).
class GameMenuArtbookFrames : public GameMenuExtrasTest
{
protected:
    // The order matters: the base set-up comes first because it saves the safe region and the
    // clock that are changed here, and the page is made last because it lists and unlocks its
    // pictures while it is made.
    void SetUp() override
    {
        GameMenuExtrasTest::SetUp();
        SetTexts({{"UI_info_image_page", L"%1 of %2 (%3%)"}, {"UI_info_loading_please_wait", L"Loading"}});
        // Level 1 asks for entry 0 and is unlocked by its 5 points. Level 2 asks for entry 1,
        // which is missing and answers 0, so it stays locked: three of four, the 75 percent in the
        // counter.
        ASSERT_TRUE(Run("::points[0] <- 5;"));
        AddPicture("artbook_level_00_wide", Vec2(200, 100));
        AddPicture("artbook_level_00_zz", Vec2(100, 100));
        AddPicture("artbook_level_01_tall", Vec2(100, 200));
        AddPicture("artbook_level_02_locked", Vec2(100, 100));
        GRender.m_safeX = 0;
        GRender.m_safeY = 0;
        GRender.m_safeWidth = 400;
        GRender.m_safeHeight = 400;
        GSystem.m_engineTime.store(1.0f);
        m_page = Ptr<CGameMenuArtbook>(new CGameMenuArtbook);
        ASSERT_EQ(m_page->m_pages.Count(), 3u);
    }
    void TearDown() override
    {
        // The test's own hold on the page is let go before the base tears down, because the base
        // empties the texture manager and the page may still have references to give back.
        m_page = Ptr<CGameMenuArtbook>();
        GameMenuExtrasTest::TearDown();
    }

    // This only changes the page asked for. The texture is requested by the next Frame, so two
    // calls with no frame between them would never ask for the page in the middle.
    void Next() { m_page->OnControlValueChanged(Ptr<CUIControl>(m_page->m_buttonNext)); }
    // The lookup adds no reference of its own, so the counts read through Refs are those held by
    // the page.
    CTextureRes* Texture(const char* name) { return GTexRes.FindRes(Path(name)); }
    static CPath Path(const char* name)
    {
        CPath path;
        path.Set(name);
        return path;
    }
    static int Refs(CTextureRes* texture) { return texture ? texture->GetRefCount() : 0; }

    Ptr<CGameMenuArtbook> m_page;
};

TEST_F(GameMenuArtbookFrames, TheCounterShowsPageZeroUntilTheFirstPictureLoadsThenItFadesIn)
{
    Frame(*m_page, 1.0f, 0.1f);
    EXPECT_EQ(Printed(2), (std::vector<std::string>{"Loading", "0 of 3 (75%)"}));
    EXPECT_EQ(m_page->m_shownPage, -1);
    ASSERT_NE(m_page->m_pendingTexture, nullptr);
    // Quads come in drawing order with the text left out. While no picture is there the backdrop
    // is followed at once by the counter's box; once there is one, the picture stands at index 1.
    const std::vector<SDrawnQuad> waiting = Quads(2);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].m_texture, 0u) << "the backdrop";
    // The alpha is the top byte of the vertex colour, hence the shift by 24.
    EXPECT_EQ(waiting[0].m_colour >> 24, 255u);
    EXPECT_FLOAT_EQ(waiting[0].m_high.x, 400.0f);
    EXPECT_FLOAT_EQ(waiting[0].m_high.y, 400.0f);
    EXPECT_EQ(waiting[1].m_colour >> 24, 119u) << "the counter's box comes next, no picture yet";

    m_render.m_loaded.insert("artbook_level_00_wide");
    Frame(*m_page, 1.1f, 0.1f);
    EXPECT_EQ(m_page->m_shownPage, 0);
    EXPECT_EQ(m_page->m_pendingTexture, nullptr);
    EXPECT_FLOAT_EQ(m_page->m_switchTime, 1.1f);
    // The loading line's alpha moves by dt / 0.2. The first frame raised it by 0.1 / 0.2 to 0.5
    // and this one lowers it by the same amount to 0, where the line isn't printed.
    EXPECT_EQ(Printed(1), (std::vector<std::string>{"1 of 3 (75%)"})) << "the loading line faded out again";
    const std::vector<SDrawnQuad> switched = Quads(2);
    EXPECT_EQ(switched[1].m_texture, m_page->m_texture->GetRenderObjectIndex());
    EXPECT_EQ(switched[1].m_colour >> 24, 0u) << "fades in from nothing";
    // The wide picture, 200 x 100, is doubled to 400 x 200 in the 400 x 400 region, so it spans y
    // from 100 to 300.
    EXPECT_FLOAT_EQ(switched[1].m_low.y, 100.0f);
    EXPECT_FLOAT_EQ(switched[1].m_high.x, 400.0f);
    EXPECT_FLOAT_EQ(switched[1].m_high.y, 300.0f);

    // 0.1 s after the switch the alpha is half of 255, 127.5. The tolerance of 1 lets the colour
    // be rounded either way.
    Frame(*m_page, 1.2f, 0.1f);
    EXPECT_NEAR(double(Quads(2)[1].m_colour >> 24), 127.5, 1.0);
    Frame(*m_page, 1.3f, 0.1f);
    EXPECT_EQ(Quads(2)[1].m_colour >> 24, 255u) << "full 0.2 s after the switch";
}

TEST_F(GameMenuArtbookFrames, TheLoadingLineFadesInAndOutInAFifthOfASecond)
{
    // Each frame of 0.05 s moves the alpha by 0.05 / 0.2 = 0.25. It is full after four frames and
    // held at 1 in the fifth. The picture is there in the sixth, so the alpha goes down to 0.75.
    const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 0.75f};
    float time = 1.0f;
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        SCOPED_TRACE(frame);
        if (frame == 5)
            m_render.m_loaded.insert("artbook_level_00_wide");
        Frame(*m_page, time += 0.05f, 0.05f);
        EXPECT_NEAR(m_page->m_loadingAlpha, expected[frame], 1e-5f);
    }
    // The line while the next picture loads: centred, below the top by the
    // padding and the margin, in the faded white.
    Next();
    // The next picture isn't loaded, so the alpha rises again from 0.75 to 1.
    Frame(*m_page, time += 0.05f, 0.05f);
    ASSERT_FALSE(GFontRender.m_printed.Empty());
    // The loading line is printed before the counter, which makes it the first text of the frame.
    const CFontRender::SPrinted& line = GFontRender.m_printed[0];
    EXPECT_EQ(std::string(line.m_text.c_str()), "Loading");
    EXPECT_EQ(line.m_flags, int(CFontRender::FONT_FLAG_OUTLINE));
    EXPECT_EQ(line.m_colour, (unsigned(int(m_page->m_loadingAlpha * 255.0f + 0.5f)) << 24) + 0xFFFFFFu);
    EXPECT_FLOAT_EQ(line.m_position.x, (400.0f - GFontRender.GetSize(L"Loading", line.m_font)) * 0.5f);
    // y grows upwards here, so the spacing, the skin's padding and the top margin are taken off
    // the region's height of 400. A page without a skin counts its padding as 0.
    EXPECT_FLOAT_EQ(line.m_position.y, 400.0f - CUIForms::DefaultSpacing(m_page->m_skin) -
                                           (m_page->m_skin ? m_page->m_skin->m_padding : 0.0f) -
                                           CUIWindow::m_viewPortMarginTop);
}

TEST_F(GameMenuArtbookFrames, TwoQuickNextsAskOnlyForTheLastPageAndTheOldPictureGoesAfterTheFade)
{
    m_render.m_loaded.insert("artbook_level_00_wide");
    // The picture is already loaded, so a single frame both asks for it and switches to it.
    Frame(*m_page, 1.0f);
    ASSERT_EQ(m_page->m_shownPage, 0);
    CTextureRes* wide = Texture("artbook_level_00_wide");

    Next();
    Frame(*m_page, 1.5f);
    CTextureRes* square = Texture("artbook_level_00_zz");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(m_page->m_pendingTexture, square);
    Next();
    // This frame passes a time step, unlike the one before. With the default of 0 the loading
    // alpha would stay at 0 and the check below would fail.
    Frame(*m_page, 1.6f, 0.05f);
    CTextureRes* tall = Texture("artbook_level_01_tall");
    EXPECT_EQ(m_page->m_pendingTexture, tall) << "only the last page asked for";
    EXPECT_EQ(Refs(square), 0) << "the dropped request is given back";
    EXPECT_EQ(m_page->m_shownPage, 0) << "the counter still shows the old page";
    EXPECT_GT(m_page->m_loadingAlpha, 0.0f);

    m_render.m_loaded.insert("artbook_level_01_tall");
    // The switch happens in this frame, so the fade runs from 2.0 to 2.2. The old picture is drawn
    // at full alpha and the new one fades in over it, which is why the old reference has to be
    // kept until the fade is over.
    Frame(*m_page, 2.0f);
    EXPECT_EQ(m_page->m_shownPage, 2);
    EXPECT_EQ(m_page->m_texture, tall);
    EXPECT_EQ(m_page->m_previousTexture, wide);
    const std::vector<SDrawnQuad> fading = Quads(3);
    ASSERT_EQ(fading.size(), 3u);
    EXPECT_EQ(fading[1].m_texture, wide->GetRenderObjectIndex()) << "the old picture under the new";
    EXPECT_EQ(fading[1].m_colour >> 24, 255u);
    EXPECT_EQ(fading[2].m_texture, tall->GetRenderObjectIndex());
    // 100 x 200 is doubled to 200 x 400, which leaves 100 on each side.
    EXPECT_FLOAT_EQ(fading[2].m_low.x, 100.0f) << "the tall one is centred across";
    EXPECT_FLOAT_EQ(fading[2].m_high.y, 400.0f);
    Frame(*m_page, 2.15f);
    EXPECT_EQ(m_page->m_previousTexture, wide);
    Frame(*m_page, 2.2f);
    EXPECT_EQ(m_page->m_previousTexture, nullptr) << "dropped at the first frame at or after 0.2 s";
    EXPECT_EQ(Refs(wide), 0);
    // The page holds one reference for the shown picture. The one taken with the request carries
    // over to it and isn't added to.
    EXPECT_EQ(Refs(tall), 1);
}

TEST_F(GameMenuArtbookFrames, EveryReferenceTakenIsGivenBackAtDestruction)
{
    // The first two pictures are loaded and the third isn't. The second switch comes at 1.05 and
    // the last frame at 1.1, well inside the 0.2 s fade, so the page holds a current, a previous
    // and a pending texture at once.
    m_render.m_loaded.insert("artbook_level_00_wide");
    m_render.m_loaded.insert("artbook_level_00_zz");
    Frame(*m_page, 1.0f);
    Next();
    Frame(*m_page, 1.05f);
    Next();
    Frame(*m_page, 1.1f);
    ASSERT_NE(m_page->m_texture, nullptr);
    ASSERT_NE(m_page->m_previousTexture, nullptr) << "mid cross-fade";
    ASSERT_NE(m_page->m_pendingTexture, nullptr) << "the tall one loading";
    // The textures are looked up before the page goes. They stay in the manager after their last
    // reference is given back, so their counts can still be read at the end.
    std::vector<CTextureRes*> taken;
    for (const char* name : {"artbook_level_00_wide", "artbook_level_00_zz", "artbook_level_01_tall"})
        taken.push_back(Texture(name));
    CloseAllWindows();
    // Closing the windows doesn't end the test's own hold on the page. It is dropped here so that
    // the page's references are given back before they are counted.
    m_page = Ptr<CGameMenuArtbook>();
    for (CTextureRes* texture : taken)
        EXPECT_EQ(Refs(texture), 0);
}

TEST_F(GameMenuArtbookPage, AnEmptyFolderShowsTheBackdropTheCounterAndNoPicture)
{
    SetTexts({{"UI_info_image_page", L"%1 of %2 (%3%)"}});
    // The region starts away from (0, 0), so that a quad placed without the region's corner would
    // show up in the checks below.
    GRender.m_safeX = 10;
    GRender.m_safeY = 20;
    GRender.m_safeWidth = 300;
    GRender.m_safeHeight = 200;
    Ptr<CGameMenuArtbook> page(new CGameMenuArtbook);
    Frame(*page, 1.0f, 0.1f);
    EXPECT_EQ(Printed(1), (std::vector<std::string>{"0 of 0 (0%)"}));
    EXPECT_EQ(page->m_pendingTexture, nullptr);
    // A frame of 0.1 s would raise the alpha to 0.5 if a picture were being waited for. With no
    // pages nothing is requested, so the loading line never starts.
    EXPECT_FLOAT_EQ(page->m_loadingAlpha, 0.0f);
    const std::vector<SDrawnQuad> quads = Quads(2);
    ASSERT_EQ(quads.size(), 2u);
    // The backdrop covers the whole safe region: from 10 to 10 + 300 = 310 across and from 20 to
    // 20 + 200 = 220 upwards.
    EXPECT_FLOAT_EQ(quads[0].m_low.x, 10.0f);
    EXPECT_FLOAT_EQ(quads[0].m_low.y, 20.0f);
    EXPECT_FLOAT_EQ(quads[0].m_high.x, 310.0f);
    EXPECT_FLOAT_EQ(quads[0].m_high.y, 220.0f);
    EXPECT_FLOAT_EQ(quads[1].m_low.x, 10.0f + CUIWindow::m_viewPortMarginLeft) << "the counter's box";
    EXPECT_FLOAT_EQ(quads[1].m_low.y, 20.0f + CUIWindow::m_viewPortMarginBottom);
}
} // namespace
