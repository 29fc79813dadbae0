// The game page: its rows in the main menu, in a level and in survival; the
// difficulty question and what reaches the world when the page leaves the
// stack; the language loaded on leaving; and the custom crosshair block
// (the count of crosshair images, the preview following each edit, the
// crosshair switch, Default, and a preview without its object).
#include "core/files/FileSystem.h"
#include "engine/menus/GameMenuOptionsGame.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlSlider.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The preview: a root over the atlas named and the crosshair object.
const char* const PreviewXml = R"xml(<object id="preview" timeline_length="1" timeline_loop="1" %ATLAS%>
  <object id="crosshair" timeline_length="-1" base_size="(1,1)" sprite="hud_a_crosshair_01" />
</object>)xml";
// This text carries no %ATLAS% mark, so AddPreview writes it unchanged whatever atlas name it
// gets. The root still plays, but a search for "crosshair" below it finds nothing.
const char* const PreviewWithoutCrosshairXml = R"xml(<object id="preview" timeline_length="1">
  <object id="other" timeline_length="-1" />
</object>)xml";

// The shell's language refresh: a load when s_language names another
// language than the one loaded.
String GLoadedLanguage("EN");
// Counts the loads since it was last zeroed, which SetUp does and the language test repeats for
// each of its cases.
int GLanguageLoads = 0;
// Answers whether a load took place. With "EN" loaded and s_language at "DE" the first call counts
// one load and remembers "DE"; a second unforced call then answers false. A forced call counts
// even when the language is the same.
bool CountingRefresh(bool force)
{
    if (!force && VLanguage.GetValue() == GLoadedLanguage)
        return false;
    GLoadedLanguage = VLanguage.GetValue();
    ++GLanguageLoads;
    return true;
}

// The order matters twice. The row test compares the page's rows with this list in sequence and
// drops the difficulty by starting at the second entry, so VGameDifficulty has to stay first.
// SetUp and TearDown also pair these entries with m_saved by index.
CVar* const PageVars[] = {&VGameDifficulty,
                          &VLanguage,
                          &VEnableSubtitles,
                          &VCheckpointsEnabled,
                          &VEnableHints,
                          &VBlinkEnabled,
                          &VContainersAutoCollect,
                          &VWeaponOutOfAmmoAutoChange,
                          &VPlayerSword,
                          &VKatanaUseMouseDirection,
                          &VPlayerModelInertiaRange,
                          &VHudExpBonusMessages,
                          &VHudVisible,
                          &VHudCrosshair,
                          &VHudCrosshairCustom,
                          &VHudCrosshairCustomScale,
                          &VHudCrosshairCustomColor,
                          &VHudCrosshairCustomAlpha,
                          &VHudCrosshairCustomOutline,
                          &VDisableSprintEffects};

// Opens the page against a scripted world whose difficulty, survival state and level a test can
// switch between two pages. Variables, choice lists, the language refresh, virtual files and
// texture entries are process-wide, so whatever a test changes through the helpers here is
// recorded and put back in TearDown.
class GameMenuOptionsGamePage : public GameMenuOptionsTest
{
protected:
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        SetOptionTexts({{"UI_menu_label_options_game", L"Game"},
                        {"UI_question_change_diff", L"<from %s to %s>"},
                        {"UI_difficulty_1", L"Normal"},
                        {"UI_difficulty_2", L"Hard"}});
        // The values are read before the defaults are forced further down; the other way round
        // TearDown would restore the defaults instead of what was there.
        for (CVar* var : PageVars)
            m_saved.push_back(var->GetValue());
        // The two choice lists as the language refresh fills them.
        m_difficultyInfo = VGameDifficulty.GetInformation();
        // Both lists are copied before they are replaced, since SetInformation overwrites the only
        // other holder of them.
        m_languageInfo = VLanguage.GetInformation();
        using Choice = TPair<String, String>;
        VGameDifficulty.SetInformation(CVar::CVarInformation(
            "Game difficulty", Choice{"0", "Easy"}, Choice{"1", "Normal"}, Choice{"2", "Hard"}, Choice{"3", "Brutal"}));
        VLanguage.SetInformation(CVar::CVarInformation("", Choice{"EN", "English"}, Choice{"DE", "Deutsch"}));
        // Tests start from the defaults and deviate from them explicitly. The difficulty is forced
        // to 1 after this loop, which would otherwise overwrite it; 1 is also what the scripted
        // world answers, so a fresh page has no difference to ask about.
        for (CVar* var : PageVars)
            var->ForceSet(var->GetDefault());
        VGameDifficulty.ForceSet(1);
        // The functions read ::worldDifficulty and ::survival when called, so a later Run can
        // change the answers without defining them again. SetDifficulty writes to the log and
        // leaves ::worldDifficulty alone: the world keeps answering 1 even after it was told 2.
        // ::q_World and ::world name the same table.
        ASSERT_TRUE(Run(R"(
            ::worldDifficulty <- 1;
            ::survival <- null;
            ::world.GetDifficulty <- function() { return ::worldDifficulty; };
            ::world.SetDifficulty <- function(d) { ::log.push("SetDifficulty " + d); };
            ::world.qm_User <- { function GetSurvivalController() { return ::survival; } };
            ::q_World <- ::world;
            ::stack <- ["main", "options", "options/game"];
        )"));
        GGameMenuManager.m_currentMenu = String("options/game");
        // Taken after the defaults were forced, so the refresh sees the chosen and the loaded
        // language agree until a test changes one of them.
        GLoadedLanguage = VLanguage.GetValue();
        GLanguageLoads = 0;
        // Install hands back the refresh it replaces. Its address is kept because TearDown has to
        // install that same one again.
        m_previousRefresh = &GMenuLanguageRefresh.Install(CountingRefresh);
    }
    void TearDown() override
    {
        // The windows go first, while the refresh and the choice lists they were built with are
        // still in place.
        CloseAllWindows();
        GMenuLanguageRefresh.Install(*m_previousRefresh);
        VGameDifficulty.SetInformation(m_difficultyInfo);
        VLanguage.SetInformation(m_languageInfo);
        // Index i means the same variable in both arrays because SetUp filled m_saved by walking
        // PageVars from the front.
        for (size_t i = 0; i < m_saved.size(); ++i)
            PageVars[i]->ForceSet(m_saved[i]);
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        // AddTexture leaves two traces, a repository entry and a virtual file. The file is removed
        // by the loop above, through AddFile's record; this loop takes out the entry.
        for (const std::string& name : m_textures)
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(name.c_str()));
        GTexRes.Shutdown();
        Run("delete ::q_World;");
        GameMenuOptionsTest::TearDown();
    }

    // Being in a level comes down to the script variable ::area, null or not. Call this before
    // OpenPage when the rows matter, as they are built with the page. A failed assertion in here
    // ends this helper and not the calling test.
    static void InLevel(bool loaded) { ASSERT_TRUE(Run(loaded ? "::area <- ::loadedArea;" : "::area <- null;")); }

    // The page, as the menu manager holds the window on top.
    Ptr<CGameMenuOptionsGame> OpenPage()
    {
        // A difficulty question that arrives later takes its observer from the manager's current
        // window, so a page that was merely constructed would not hear the answer.
        Ptr<CGameMenuOptionsGame> page(new CGameMenuOptionsGame);
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(page);
        return page;
    }
    // Null when the page has no row for the variable, as with VGameDifficulty in the main menu.
    // Most callers dereference the result at once and so may ask only for rows they know to exist.
    static Ptr<CUIControl> Control(CGameMenuOptionsGame& page, CVar& var)
    {
        const CGameMenuOptionsBase::CVarInfo* info = page.FindVar(&var);
        return info ? info->control : Ptr<CUIControl>();
    }
    // Goes from the page's preview label to the playing object through the id the label holds.
    // Null covers two cases: a page without the label, and an id under which nothing plays, for
    // instance because the preview file is absent.
    static CVuriviruObjectPtr Preview(CGameMenuOptionsGame& page)
    {
        return page.m_crosshairPreview ? GVuriviruManager.GetById(page.m_crosshairPreview->m_vuriviruId)
                                       : CVuriviruObjectPtr();
    }
    // Null when no preview plays, and also when one plays whose root has no object called
    // "crosshair".
    static CVuriviruObjectPtr Crosshair(CGameMenuOptionsGame& page)
    {
        const CVuriviruObjectPtr root = Preview(page);
        return root ? root->FindItem(String("crosshair"), false) : CVuriviruObjectPtr();
    }
    // The open difficulty questions.
    static std::vector<CUIDialogQuestion*> Questions()
    {
        // Filtering by dialog id keeps other question dialogs out of the count. The pointers do
        // not own the dialogs, so they must not be used once the windows have been destroyed.
        std::vector<CUIDialogQuestion*> found;
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
            if (question->m_dialogId == CGameMenuOptionsGame::DialogChangeDifficulty)
                found.push_back(question);
        return found;
    }

    // The path is recorded after the file was accepted, so TearDown removes exactly the files that
    // were set. The length passed is that of the text without its terminating zero.
    void AddFile(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), uint32_t(text.size())));
        m_files.push_back(path);
    }
    // The preview's file, its root over the atlas of that name (none: no
    // atlas).
    void AddPreview(const std::string& atlas, const char* xml = PreviewXml)
    {
        // A copy is edited, since the constant serves several tests. The 7 below is the length of
        // "%ATLAS%". The name "crosshair_test_atlas" turns the mark into
        // atlas="crosshair_test_atlas", while an empty name removes it and leaves a root without
        // the attribute.
        std::string text = xml;
        const size_t at = text.find("%ATLAS%");
        if (at != std::string::npos)
            text.replace(at, 7, atlas.empty() ? std::string() : "atlas=\"" + atlas + "\"");
        AddFile((GFileSystem.GetDataFolder() + "\\vuriviru\\vx\\hud\\crosshair_custom.aix").c_str(), text);
    }
    // Makes a loose texture known by name: the repository maps the name to its path under
    // data/textures, and a file exists at that path. The file holds the single byte "x", so it is
    // there without being a readable image.
    void AddTexture(const std::string& name)
    {
        CPath full;
        full.Set(("data/textures/" + name + ".dds").c_str());
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name.c_str()), full);
        m_textures.push_back(name);
        AddFile(full.AsString().c_str(), "x");
    }
    // An atlas with the crosshair images 1 to count.
    static void RegisterCrosshairAtlas(const char* name, int count)
    {
        // The entries are named by the page's own CrosshairImage, so type 3 becomes
        // "hud_a_crosshair_03" just as the page will look it up. Register the atlas before opening
        // the page, because the preview that refers to it starts with the page.
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        atlas->m_name = String(name);
        for (int type = 1; type <= count; ++type)
        {
            CVuriviruAtlas::CAtlasEntry& entry = atlas->m_entries[CGameMenuOptionsGame::CrosshairImage(type)];
            entry.m_uvSize = Vec2(0.25f, 0.25f);
            entry.m_pixelSize = Vec2(16.0f, 16.0f);
        }
        GVuriviruManager.RegisterAtlas(atlas);
    }

    // Parallel to PageVars: entry i is the value PageVars[i] had before SetUp.
    std::vector<String> m_saved;
    CVar::CVarInformation m_difficultyInfo;
    CVar::CVarInformation m_languageInfo;
    std::vector<std::string> m_files;
    std::vector<std::string> m_textures;
    // The refresh that was installed before CountingRefresh; not owned here.
    TMenuLanguageRefresh* m_previousRefresh = nullptr;
};

// The five cases differ in one condition at a time. A level at difficulty 3 shows the row and the
// same level at 4 does not, which pins the limit from both sides; survival hides it even at
// difficulty 1.
TEST_F(GameMenuOptionsGamePage, TheDifficultyRowIsOfferedOnlyInALevelOutsideSurvivalUpToDifficultyThree)
{
    struct SCase
    {
        const char* name;
        bool level;
        int worldDifficulty;
        bool survival;
        bool difficultyRow;
    };
    const SCase cases[] = {
        {"main menu", false, 1, false, false},
        {"a level at difficulty 1", true, 1, false, true},
        {"a level at difficulty 3", true, 3, false, true},
        {"a level at difficulty 4", true, 4, false, false},
        {"survival", true, 1, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        InLevel(c.level);
        // Any table that is not null counts as a survival controller, so an empty one is enough.
        // Both script values must be set before the page is opened, because its rows are fixed
        // from then on.
        ASSERT_TRUE(Run(("::worldDifficulty <- " + std::to_string(c.worldDifficulty) + ";" +
                         (c.survival ? "::survival <- {};" : "::survival <- null;"))
                            .c_str()));
        Ptr<CGameMenuOptionsGame> page = OpenPage();
        EXPECT_EQ(page->m_caption, UniString(L"Game"));
        std::vector<CVar*> rows;
        int captions = 0;
        for (const CGameMenuOptionsBase::COrder& row : page->m_rows)
        {
            // A row carries a variable, a free item such as the preview label, or neither. The
            // last kind is a caption, so free items are skipped and do not disturb the count.
            if (row.var)
                rows.push_back(row.var);
            else if (!row.item)
                ++captions;
        }
        // The comparison covers the order as well as the set: 20 variables with the difficulty
        // row, 19 without it.
        const std::vector<CVar*> expected(c.difficultyRow ? std::begin(PageVars) : std::begin(PageVars) + 1,
                                          std::end(PageVars));
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(captions, 2) << "weapons and HUD";
        EXPECT_EQ(Control(*page, VLanguage)->m_readOnly, c.level);
        EXPECT_TRUE(page->m_defaultButton);
        for (CVar* var : PageVars)
        {
            // The difficulty has no info in the cases without its row, hence the null test. The
            // rows that exist must be instant ones, which write their variable on the edit itself.
            const CGameMenuOptionsBase::CVarInfo* info = page->FindVar(var);
            EXPECT_TRUE(!info || info->type == CGameMenuOptionsBase::EVT_Instant) << var->GetName().c_str();
        }
        // Registered for the question's event in every case.
        GEventManager.DelayEventByTicks(1, String("diff_changed"), reinterpret_cast<void*>(intptr_t(1)));
        // The event was sent with a delay of one tick, so it has been delivered after the second.
        // Exactly one question also shows that the pages of earlier cases no longer respond to it.
        Tick();
        Tick();
        EXPECT_EQ(Questions().size(), 1u);
        CloseAllWindows();
    }
}

// Follows one choice through its stages: the edit writes the variable at once, the question opens
// some ticks later, its answer keeps or reverts the variable, and closing the page decides whether
// the world hears of it.
TEST_F(GameMenuOptionsGamePage, ADifficultyChosenInALevelIsAskedAboutAndReachesTheWorldOnlyWhenThePageCloses)
{
    struct SCase
    {
        const char* name;
        int answer; // -1: the question's Escape
        bool pageOk;
        int difficulty;
        bool told; // the world heard SetDifficulty(2)
    };
    const SCase cases[] = {
        {"OK, then OK on the page", 0, true, 2, true},
        {"Cancel in the question", 1, true, 1, false},
        {"Escape in the question", -1, true, 1, false},
        {"OK, then Cancel on the page", 0, false, 1, false},
    };
    InLevel(true);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A case that ended with OK leaves the variable at 2, and the edit below would then change
        // nothing.
        VGameDifficulty.ForceSet(1);
        Ptr<CGameMenuOptionsGame> page = OpenPage();
        Control(*page, VGameDifficulty)->SetValue(UniString(L"2"));
        EXPECT_EQ(VGameDifficulty.GetInt(), 2) << "at once";
        EXPECT_TRUE(Questions().empty());
        Tick();
        Tick();
        const std::vector<CUIDialogQuestion*> asked = Questions();
        ASSERT_EQ(asked.size(), 1u);
        // By now the variable already holds 2, so "Normal" must name the difficulty being left and
        // not the variable's present value.
        EXPECT_EQ(asked[0]->m_message, UniString(L"<from Normal to Hard>"));
        EXPECT_EQ(asked[0]->m_dialogObserver, static_cast<CUIDialogObserver*>(page.Get()));
        if (c.answer < 0)
            asked[0]->OnKeyEvent(CGameMenu::KeyEscape, true);
        else
            asked[0]->ClickButton(c.answer);
        // The answered question may be gone after this step, so nothing below goes through the raw
        // pointers in asked.
        CUIItem::PerformDestroy();
        EXPECT_EQ(VGameDifficulty.GetInt(), c.answer == 0 ? 2 : 1);
        EXPECT_EQ(Control(*page, VGameDifficulty)->GetAsString(), UniString(c.answer == 0 ? L"2" : L"1"));
        // Empties the log, so what is read after the page's action was written by that action
        // alone.
        TakeLog();
        page->Action(c.pageOk ? CGameMenuOptionsBase::ActionOk : CGameMenuOptionsBase::ActionCancel);
        // In the last case the question was accepted and the variable stood at 2; cancelling the
        // page still returns it to 1.
        EXPECT_EQ(VGameDifficulty.GetInt(), c.difficulty);
        const std::string log = TakeLog();
        const size_t told = log.find("SetDifficulty");
        EXPECT_EQ(told != std::string::npos, c.told) << log;
        // Looks for a second call behind the first. When there was none, told is npos and the
        // search simply starts at 0 and again has to find nothing.
        EXPECT_EQ(log.find("SetDifficulty", told == std::string::npos ? 0 : told + 1), std::string::npos) << "once";
        EXPECT_NE(log.find("Pop"), std::string::npos) << "the page left the stack: " << log;
        if (c.told)
        {
            // Cutting from the call up to "Pop" must give this one entry, so nothing else is
            // logged between telling the world and leaving the stack.
            EXPECT_EQ(log.substr(told, log.find("Pop") - told), "SetDifficulty 2;") << "before the stack is popped";
        }
        // Closing the page may have moved the variable back; two more ticks give a question raised
        // by that the time to appear.
        Tick();
        Tick();
        EXPECT_TRUE(Questions().empty()) << "asked once";
        CloseAllWindows();
        // The page's action popped the scripted stack, so the next case needs it filled again.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/game\"];"));
    }
}

TEST_F(GameMenuOptionsGamePage, WithoutALevelADifficultyChangeAsksNothing)
{
    InLevel(false);
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    VGameDifficulty.ForceSet(2);
    // In the main menu the page has no difficulty row to edit, so the variable is forced and the
    // page's handler called directly.
    page->VarChanged(&VGameDifficulty);
    Tick();
    Tick();
    EXPECT_TRUE(Questions().empty());
    // The world's difficulty, the same in a level, asks nothing either.
    InLevel(true);
    // Now a level is present, but the variable and the world both say 1, so there is no change to
    // ask about.
    VGameDifficulty.ForceSet(1);
    page->VarChanged(&VGameDifficulty);
    Tick();
    Tick();
    EXPECT_TRUE(Questions().empty());
}

TEST_F(GameMenuOptionsGamePage, AQuestionArrivingOverAnotherWindowHasNoParentAndNoObserver)
{
    InLevel(true);
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    Control(*page, VGameDifficulty)->SetValue(UniString(L"2"));
    Ptr<CUIWindow> other(new CUIWindow(UniString(L"other")));
    // Swapped after the edit and before the ticks: the question is already on its way and finds
    // another window on top when it opens.
    GGameMenuManager.m_currentWindow = other;
    Tick();
    Tick();
    const std::vector<CUIDialogQuestion*> asked = Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->m_dialogObserver, nullptr);
    EXPECT_FALSE(asked[0]->m_refocusItem);
    // Button 1 is Cancel, which would put the variable back to 1 if the page were listening.
    asked[0]->ClickButton(1);
    EXPECT_EQ(VGameDifficulty.GetInt(), 2) << "nobody heard the Cancel";
    other->Destroy();
}

TEST_F(GameMenuOptionsGamePage, ALanguageChosenIsLoadedWhenThePageClosesAndOnlyThen)
{
    struct SCase
    {
        const char* name;
        const wchar_t* language; // null: left as it was
        int action;
        int loads;
    };
    const SCase cases[] = {
        {"changed, OK", L"DE", CGameMenuOptionsBase::ActionOk, 1},
        {"changed, Cancel", L"DE", CGameMenuOptionsBase::ActionCancel, 0},
        {"unchanged, Cancel", nullptr, CGameMenuOptionsBase::ActionCancel, 0},
    };
    InLevel(false);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLanguage.ForceSet("EN");
        // The first case ends with "DE" both chosen and loaded. Both have to return to "EN", or
        // choosing "DE" again would count no load.
        GLoadedLanguage = String("EN");
        GLanguageLoads = 0;
        Ptr<CGameMenuOptionsGame> page = OpenPage();
        if (c.language)
            Control(*page, VLanguage)->SetValue(UniString(c.language));
        EXPECT_EQ(GLanguageLoads, 0) << "nothing while the page is open";
        TakeLog();
        page->Action(c.action);
        EXPECT_EQ(GLanguageLoads, c.loads);
        // The expected number of loads doubles as the expected language: "DE" stays only where it
        // was loaded, and Cancel has put "EN" back.
        EXPECT_EQ(VLanguage.GetValue(), String(c.loads ? "DE" : "EN"));
        EXPECT_EQ(TakeLog().find("SetDifficulty"), std::string::npos);
        CloseAllWindows();
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/game\"];"));
    }
}

TEST_F(GameMenuOptionsGamePage, DefaultLeavesTheLockedLanguageOfALevelAlone)
{
    for (const bool level : {true, false})
    {
        SCOPED_TRACE(level ? "in a level" : "main menu");
        InLevel(level);
        // Both variables start away from their defaults, "EN" and "1", so a row that Default
        // skipped can be told from one it reset.
        VLanguage.ForceSet("DE");
        VHudVisible.ForceSet("0");
        Ptr<CGameMenuOptionsGame> page = OpenPage();
        page->Action(CGameMenuOptionsBase::ActionDefault);
        EXPECT_EQ(VLanguage.GetValue(), String(level ? "DE" : "EN"));
        EXPECT_EQ(VHudVisible.GetValue(), String("1")) << "the other rows take their defaults";
        CloseAllWindows();
    }
}

// --- The crosshair block ---

TEST_F(GameMenuOptionsGamePage, TheTypeSliderRunsToTheLastCrosshairImageInARow)
{
    for (int type = 1; type <= 12; ++type)
        AddTexture(CGameMenuOptionsGame::CrosshairImage(type).c_str());
    // Image 13 is missing on purpose. Thirteen textures exist, but the count stops at the gap and
    // gives 12, as the slider must not offer a type without an image.
    AddTexture("hud_a_crosshair_14");
    EXPECT_EQ(CGameMenuOptionsGame::CountCrosshairTypes(CVuriviruObjectPtr()), 12);
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    auto* slider = dynamic_cast<CUIControlSlider*>(Control(*page, VHudCrosshairCustom).Get());
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->m_min, 1.0f);
    EXPECT_FLOAT_EQ(slider->m_max, 12.0f) << "no preview played: the textures counted";
}

TEST_F(GameMenuOptionsGamePage, APreviewWithAnAtlasCountsItsEntriesAndNotTheLooseTextures)
{
    // Five atlas entries against nine loose textures: a maximum of 5 can come only from the atlas.
    RegisterCrosshairAtlas("crosshair_test_atlas", 5);
    for (int type = 1; type <= 9; ++type)
        AddTexture(CGameMenuOptionsGame::CrosshairImage(type).c_str());
    AddPreview("crosshair_test_atlas");
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    ASSERT_TRUE(Preview(*page));
    ASSERT_TRUE(Preview(*page)->m_atlas);
    // Drawn only once its label has placed it, not over the page wherever
    // it was started.
    EXPECT_FALSE(GVuriviruManager.FindPlaying(page->m_crosshairPreview->m_vuriviruId)->m_draw);
    auto* slider = dynamic_cast<CUIControlSlider*>(Control(*page, VHudCrosshairCustom).Get());
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->m_max, 5.0f);
}

TEST_F(GameMenuOptionsGamePage, EachEditRestylesThePreviewAtOnce)
{
    RegisterCrosshairAtlas("crosshair_test_atlas", 4);
    AddPreview("crosshair_test_atlas");
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    // Taken once and used for the whole test, so the checks also show that edits change the object
    // already playing and do not start another.
    const CVuriviruObjectPtr crosshair = Crosshair(*page);
    ASSERT_TRUE(crosshair);
    Control(*page, VHudCrosshairCustom)->SetValue(UniString(L"3"));
    EXPECT_EQ(VHudCrosshairCustom.GetValue(), String("3"));
    EXPECT_STREQ(crosshair->sprite.c_str(), "hud_a_crosshair_03");

    auto* colours = dynamic_cast<CUIControlComboBox*>(Control(*page, VHudCrosshairCustomColor).Get());
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(colours->m_colorValues);
    ASSERT_EQ(colours->m_entries.Count(), 17u);
    // An entry's first part is the value written to the variable. The tenth entry is the one whose
    // value is checked below.
    colours->SetValue(colours->m_entries[9].first);
    EXPECT_EQ(VHudCrosshairCustomColor.GetValue(), String("0xFF0000FF"));
    EXPECT_EQ(crosshair->colors[0], 0xFF0000FFu);

    // Earlier nodes go: one node each.
    for (const wchar_t* value : {L"0.7", L"0.2"})
        Control(*page, VHudCrosshairCustomScale)->SetValue(UniString(value));
    Control(*page, VHudCrosshairCustomAlpha)->SetValue(UniString(L"0"));
    ASSERT_TRUE(crosshair->scale);
    // Scale was set to 0.7 and then to 0.2. A node added per edit would make two; instead one is
    // left, at x 0 with the later value 0.2.
    ASSERT_EQ(crosshair->scale->m_nodes.Count(), 1u);
    EXPECT_FLOAT_EQ(crosshair->scale->m_nodes[0].m_value.x, 0.0f);
    EXPECT_FLOAT_EQ(crosshair->scale->m_nodes[0].m_value.y, 0.2f);
    EXPECT_FALSE(crosshair->scale_two_dimensions);
    ASSERT_TRUE(crosshair->alpha);
    ASSERT_EQ(crosshair->alpha->m_nodes.Count(), 1u);
    EXPECT_FLOAT_EQ(crosshair->alpha->m_nodes[0].m_value.y, 0.0f);

    // The outline belongs to the preview's root and not to the crosshair object, unlike the
    // sprite, colour, scale and alpha above.
    EXPECT_TRUE(Preview(*page)->sprite_outline_enabled);
    Control(*page, VHudCrosshairCustomOutline)->SetValue(UniString(L"0"));
    EXPECT_FALSE(Preview(*page)->sprite_outline_enabled);
}

TEST_F(GameMenuOptionsGamePage, WithTheCrosshairOffTheBlockIsReadOnlyAndTheCrosshairStopped)
{
    RegisterCrosshairAtlas("crosshair_test_atlas", 4);
    AddPreview("crosshair_test_atlas");
    // Both are forced before the page opens, so the block has to come up locked from construction,
    // without any edit to trigger it.
    VHudCrosshair.ForceSet("0");
    VHudCrosshairCustom.ForceSet("2");
    CVar* const block[] = {&VHudCrosshairCustom, &VHudCrosshairCustomScale, &VHudCrosshairCustomColor,
                           &VHudCrosshairCustomAlpha, &VHudCrosshairCustomOutline};
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    const CVuriviruObjectPtr crosshair = Crosshair(*page);
    ASSERT_TRUE(crosshair);
    for (CVar* var : block)
        EXPECT_TRUE(Control(*page, *var)->m_readOnly) << var->GetName().c_str();
    EXPECT_FALSE(crosshair->visible);
    // Switching on has to do more than show the object: it also applies the values held meanwhile,
    // here type 2.
    Control(*page, VHudCrosshair)->SetValue(UniString(L"1"));
    for (CVar* var : block)
        EXPECT_FALSE(Control(*page, *var)->m_readOnly) << var->GetName().c_str();
    EXPECT_TRUE(crosshair->visible);
    EXPECT_STREQ(crosshair->sprite.c_str(), "hud_a_crosshair_02") << "with the current values";
}

TEST_F(GameMenuOptionsGamePage, DefaultPutsTheBlocksDefaultsInItsControlsTheVariablesAndThePreview)
{
    RegisterCrosshairAtlas("crosshair_test_atlas", 4);
    AddPreview("crosshair_test_atlas");
    // All five values are moved off their defaults first, so every check below depends on Default
    // having acted.
    VHudCrosshairCustom.ForceSet("3");
    VHudCrosshairCustomScale.ForceSet("0.8");
    VHudCrosshairCustomColor.ForceSet("0xFF00FF00");
    VHudCrosshairCustomAlpha.ForceSet("0.3");
    VHudCrosshairCustomOutline.ForceSet("0");
    Ptr<CGameMenuOptionsGame> page = OpenPage();
    page->Action(CGameMenuOptionsBase::ActionDefault);
    struct SCase
    {
        CVar* var;
        const char* value;
    };
    for (const SCase& c : {SCase{&VHudCrosshairCustom, "1"}, SCase{&VHudCrosshairCustomScale, "0.5"},
                           SCase{&VHudCrosshairCustomColor, "0xFFFFFFFF"}, SCase{&VHudCrosshairCustomAlpha, "1.0"},
                           SCase{&VHudCrosshairCustomOutline, "1"}})
    {
        SCOPED_TRACE(c.var->GetName().c_str());
        // Control and variable are checked apart: this line reads what the control holds, the next
        // one what the variable holds.
        EXPECT_TRUE(CompareValues(c.var, page->FindVar(c.var)->control->GetAsSimpleString(), String(c.value)));
        EXPECT_TRUE(c.var->CompareDefault(c.var->GetValue()));
    }
    const CVuriviruObjectPtr crosshair = Crosshair(*page);
    ASSERT_TRUE(crosshair);
    EXPECT_STREQ(crosshair->sprite.c_str(), "hud_a_crosshair_01");
    EXPECT_EQ(crosshair->colors[0], 0xFFFFFFFFu);
    EXPECT_TRUE(Preview(*page)->sprite_outline_enabled);
}

TEST_F(GameMenuOptionsGamePage, APreviewWithoutItsObjectOrNotPlayingIsLeftAlone)
{
    // The pass without a file must come first, because a file once added stays until TearDown.
    for (const bool file : {false, true})
    {
        SCOPED_TRACE(file ? "no crosshair object" : "no preview file");
        if (file)
            AddPreview(std::string(), PreviewWithoutCrosshairXml);
        Ptr<CGameMenuOptionsGame> page = OpenPage();
        EXPECT_EQ(bool(Preview(*page)), file);
        Control(*page, VHudCrosshairCustomColor)->SetValue(UniString(L"0xFF0000FF"));
        EXPECT_EQ(VHudCrosshairCustomColor.GetValue(), String("0xFF0000FF")) << "the variable still follows";
        if (file)
        {
            // The object that is there keeps its white: the colour finds no crosshair and must not
            // land on a neighbour.
            EXPECT_EQ(Preview(*page)->FindItem(String("other"), false)->colors[0], 0xFFFFFFFFu);
        }
        CloseAllWindows();
    }
}
} // namespace
