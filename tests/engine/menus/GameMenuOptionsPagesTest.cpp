// The options hub (its rows, window animation, class and the focus on
// return) and the audio page (its rows, the speaker-mode line's one
// rebuild, the force-stereo switch's rebuild in the main menu and its
// notice in a level, and a page destroyed while a rebuild waits).
#include "engine/menus/GameMenuOptions.h"
#include "engine/menus/GameMenuOptionsAudio.h"
#include "engine/sound/SoundVars.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GameMenuOptionsHub = GameMenuOptionsTest;

// The test data has no window animations: showing the window names the one
// it asked for, then forgets it.
bool AskedForAnimation(const CWarningLog& log, const std::string& name)
{
    // The name stands between a fixed prefix and the line end, so a request for window_1x1_wide
    // makes a different line from one for window_1x1.
    return log.HasLine("Cannot start window vuriviru: " + name + "\n");
}

TEST_F(GameMenuOptionsHub, FiveButtonsWithOneSpacerBeforeBack)
{
    // The log has to be there before the hub: the constructor already asks for the window
    // animation.
    CWarningLog log(LOG_ERROR);
    Ptr<CGameMenuOptions> hub(new CGameMenuOptions);
    EXPECT_STREQ(hub->GetClassName(), "CUIWindow");
    EXPECT_TRUE(AskedForAnimation(log, "vx\\menu\\window_1x1"));
    const char* const targets[] = {"options/game", "options/video", "options/audio", "options/controls", "__back"};
    const wchar_t* const captions[] = {L"  <UI_menu_options_game>  ", L"  <UI_menu_options_video>  ",
                                       L"  <UI_menu_options_audio>  ", L"  <UI_menu_options_controls>  ",
                                       L"  <UI_menu_back>  "};
    // The count is asserted because the loop dereferences Find(row) for rows 0 to 4 without
    // looking at the result.
    ASSERT_EQ(hub->m_items.Count(), 5u);
    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(hub->m_items.Find(row)->second.m_menuId, String(targets[row]));
        ASSERT_NE(Button(*hub, row), nullptr);
        EXPECT_EQ(Button(*hub, row)->GetAsString(), UniString(captions[row]));
    }
    const std::vector<CUIItem*> column = Column(*hub);
    // Six items for five buttons: the four option buttons at 0 to 3, the spacer at 4, and Back,
    // which is row 4 of the items, at 5.
    ASSERT_EQ(column.size(), 6u);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(column[size_t(row)], Button(*hub, row));
    EXPECT_NE(dynamic_cast<CUIControlLabel*>(column[4]), nullptr) << "the spacer";
    EXPECT_EQ(column[5], Button(*hub, 4));
}

TEST_F(GameMenuOptionsHub, TheWindowAnimationTakesTheSuffix)
{
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String("_wide"));
    CWarningLog log(LOG_ERROR);
    Ptr<CGameMenuOptions> hub(new CGameMenuOptions);
    // The suffix lives in the global manager, so it is emptied again for the tests that follow.
    // The hub has used it by now, so the check below still finds the long name.
    GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String());
    EXPECT_TRUE(AskedForAnimation(log, "vx\\menu\\window_1x1_wide"));
}

TEST_F(GameMenuOptionsHub, ComingBackFromTheAudioPageFocusesItsButton)
{
    // The name must be set before the hub is built. It matches the target of row 2, the audio
    // button.
    GGameMenuManager.m_focusReturnMenu = String("options/audio");
    Ptr<CGameMenuOptions> hub(new CGameMenuOptions);
    EXPECT_FALSE(Button(*hub, 2)->m_hasFocus);
    // The constructor does not give the focus itself; it arrives while the window ticks, so the
    // test looks after the second tick. The emptied name shows that the request is used up and
    // cannot move the focus again.
    Tick();
    Tick();
    EXPECT_TRUE(Button(*hub, 2)->m_hasFocus);
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String());
}

// Puts the menu on the audio page, in the script's stack as well as in the manager, and keeps the
// four sound variables at their defaults around each test. A test picks main menu or level with
// InLevel before it builds its page.
class GameMenuOptionsAudioPage : public GameMenuOptionsTest
{
protected:
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        for (CVar* var : {&VSoundVolume, &VMusicVolume, &VVOVolume, &VForceStereo})
            var->ForceSet(var->GetDefault());
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/audio\"];"));
        GGameMenuManager.m_currentMenu = String("options/audio");
    }
    void TearDown() override
    {
        // The windows go before the variables are reset: a page that is cancelled writes its old
        // values back, which would undo a reset done earlier.
        CloseAllWindows();
        for (CVar* var : {&VSoundVolume, &VMusicVolume, &VVOVolume, &VForceStereo})
            var->ForceSet(var->GetDefault());
        GameMenuOptionsTest::TearDown();
    }
    // A level counts as loaded when the script's area is not null. The page looks at this while it
    // is built, so call it first. A failed assertion here marks the test as failed but returns
    // only from this helper.
    static void InLevel(bool loaded) { ASSERT_TRUE(Run(loaded ? "::area <- ::loadedArea;" : "::area <- null;")); }
    static Ptr<CUIControl> ForceStereo(CGameMenuOptionsAudio& page)
    {
        // The row is found by its variable, not its position; the result is empty if no row holds
        // the variable.
        const CGameMenuOptionsBase::CVarInfo* info = page.FindVar(&VForceStereo);
        return info ? info->control : Ptr<CUIControl>();
    }
};

TEST_F(GameMenuOptionsAudioPage, TheRowsAreTheSpeakerLineTheVolumesAndTheSwitch)
{
    // Only these two texts exist. Any other caption shows its key in angle brackets, which is what
    // the checks on the title and the speaker line compare.
    SetOptionTexts({{"UI_option_audio_volume_global", L"Volume"}, {"UI_option_audio_volume_music", L"Music"}});
    CWarningLog log(LOG_ERROR);
    Ptr<CGameMenuOptionsAudio> page(new CGameMenuOptionsAudio);
    EXPECT_EQ(page->m_caption, UniString(L"<UI_menu_label_options_audio>"));
    EXPECT_TRUE(AskedForAnimation(log, "vx\\menu\\window_3x2"));
    ASSERT_EQ(page->m_rows.Count(), 5u);
    auto* label = dynamic_cast<CUIControlLabel*>(page->m_rows[0].item.Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(page->m_rows[0].caption, UniString(L"<sound_speakermode>"));
    EXPECT_EQ(label->GetAsString(), UniString(L"<sound_speakermode_unknown>")) << "no sound engine in the test";
    EXPECT_EQ(page->m_rows[1].caption, UniString(L"Volume"));
    EXPECT_EQ(page->m_rows[2].caption, UniString(L"  Music")) << "indented";
    const CVar* vars[] = {&VSoundVolume, &VMusicVolume, &VVOVolume, &VForceStereo};
    // Row 0 is the speaker line and has no variable, so row n belongs to vars[n - 1]: row 4 is the
    // force-stereo switch.
    for (int row = 1; row < 5; ++row)
    {
        EXPECT_EQ(page->m_rows[uint32_t(row)].var, vars[row - 1]);
        EXPECT_EQ(page->FindVar(vars[row - 1])->type, CGameMenuOptionsBase::EVT_Instant);
    }
    EXPECT_EQ(page->FindVar(&VSoundVolume)->style, 1);
    EXPECT_FALSE(page->m_applyButton) << "instant rows only";
    EXPECT_FALSE(ForceStereo(*page)->m_readOnly) << "editable in the main menu";
}

TEST_F(GameMenuOptionsAudioPage, AnUnknownSpeakerModeRebuildsTheEngineOnlyInTheMainMenu)
{
    for (const bool level : {false, true})
    {
        SCOPED_TRACE(level ? "in a level" : "main menu");
        InLevel(level);
        // The host outlives both passes, so its count starts again at zero before each page is
        // built.
        m_host.m_restarts = 0;
        Ptr<CGameMenuOptionsAudio> page(new CGameMenuOptionsAudio);
        EXPECT_EQ(m_host.m_restarts, level ? 0 : 1);
        EXPECT_EQ(ForceStereo(*page)->m_readOnly, level);
        // The first page must be gone before the second pass changes the area and builds another.
        CloseAllWindows();
    }
}

TEST_F(GameMenuOptionsAudioPage, ForceStereoInTheMainMenuRebuildsOnceBehindABox)
{
    InLevel(false);
    Ptr<CGameMenuOptionsAudio> page(new CGameMenuOptionsAudio);
    // Building the page in the main menu has already caused one rebuild for the unknown speaker
    // mode. Zeroing the count afterwards leaves only what the switch causes.
    m_host.m_restarts = 0;
    // The row is an instant one, so the variable changes within this call; only the rebuild waits.
    ForceStereo(*page)->SetValue(UniString(L"1"));
    EXPECT_EQ(VForceStereo.GetValue(), String("1"));
    EXPECT_TRUE(page->m_readOnly);
    CUIDialogQuestion* box = Dialog("UI_info_changing");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_answerCount, 0) << "no button";
    EXPECT_EQ(m_host.m_restarts, 0);
    Tick(0.1f);
    EXPECT_EQ(m_host.m_restarts, 0) << "0.2 s of engine time first";
    // 0.1 and 0.15 make 0.25 s, past the 0.2 s wait that the first tick left unfinished.
    Tick(0.15f);
    EXPECT_EQ(m_host.m_restarts, 1);
    // Closed windows are destroyed in a later pass, so that pass runs before the test looks for
    // the box.
    CUIItem::PerformDestroy();
    EXPECT_EQ(Dialog("UI_info_changing"), nullptr);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, 0);
    EXPECT_FALSE(page->m_readOnly);
    EXPECT_FALSE(page->m_changingQuestion);
    Tick(1.0f);
    EXPECT_EQ(m_host.m_restarts, 1);
}

TEST_F(GameMenuOptionsAudioPage, InALevelADefaultOfTheSwitchTellsOfTheRestartWithoutARebuild)
{
    InLevel(true);
    // The value is forced before the page is built, so "1" is what Cancel returns to after the
    // default has made it "0".
    VForceStereo.ForceSet("1");
    Ptr<CGameMenuOptionsAudio> page(new CGameMenuOptionsAudio);
    EXPECT_TRUE(ForceStereo(*page)->m_readOnly);
    m_host.m_restarts = 0;
    // The row is read-only in a level, yet the default action still changes its variable, and that
    // is the way to the notice.
    page->Action(CGameMenuOptionsBase::ActionDefault);
    EXPECT_EQ(VForceStereo.GetValue(), String("0"));
    CUIDialogQuestion* notice = Dialog("UI_info_changes_requires_restart");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_dialogId, 50);
    notice->ClickButton(0);
    // One second is well over the 0.2 s that a rebuild waits in the main menu, so a queued one
    // would have shown in the count.
    Tick(1.0f);
    EXPECT_EQ(m_host.m_restarts, 0);
    EXPECT_FALSE(page->m_readOnly);
    // Cancel puts the switch back without a word.
    page->Cancel();
    EXPECT_EQ(VForceStereo.GetValue(), String("1"));
    EXPECT_EQ(Dialog("UI_info_changes_requires_restart"), nullptr);
}

TEST_F(GameMenuOptionsAudioPage, APageDestroyedWhileTheRebuildWaitsRebuildsOnceAndLeavesNoBox)
{
    InLevel(false);
    Ptr<CGameMenuOptionsAudio> page(new CGameMenuOptionsAudio);
    m_host.m_restarts = 0;
    // No tick follows, so the rebuild is still waiting when the page is cancelled.
    ForceStereo(*page)->SetValue(UniString(L"1"));
    // Cancel in the main menu: the switch goes back, which asks for a rebuild too.
    GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(page);
    // Reset works on the manager's current window, which is why the page was put there. The switch
    // is back at "0" before the page is destroyed.
    GGameMenuManager.Reset(true, true);
    EXPECT_EQ(VForceStereo.GetValue(), String("0"));
    CUIItem::PerformDestroy();
    // The switch changed twice, to "1" and back to "0", but both changes share one rebuild, and it
    // comes with the page's destruction instead of after the wait.
    EXPECT_EQ(m_host.m_restarts, 1);
    // A second pass takes what the first one left to be destroyed, so no box may be open after it.
    CUIItem::PerformDestroy();
    EXPECT_TRUE(Open<CUIDialogQuestion>().empty());
    EXPECT_EQ(CUIDialogs::m_dialogsActive, 0);
    Tick(1.0f);
    EXPECT_EQ(m_host.m_restarts, 1) << "the queued event went with the page";
}
} // namespace
