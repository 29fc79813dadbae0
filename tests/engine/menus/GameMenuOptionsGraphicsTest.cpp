// The video page over two monitors of the renderer's lists (a 4:3 and a
// 16:9 desktop, two refresh rates a mode): construction with empty
// full-screen settings, the lists that follow each other, the presets, the
// video restart of Apply, Default, Undo and Cancel putting back the
// monitor, aspect, resolution and stereo setting, the gamma picture's
// fitting, the stereo event, and SplitToWidth.
#include "engine/console/CVar.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Number of calls to the measuring function below. Tests zero it right before the step whose
// measuring they want to see.
int GMeasures = 0;
// The start-up stage from which the default commands run.
constexpr int StartupFinishedStage = 5;

// Ten pixels a character, spaces included and whatever the font, which makes line breaks
// predictable: "aa" is 20 wide and "aa bb" 50.
float CountedTenPixels(const wchar_t* text, const String&)
{
    ++GMeasures;
    return 10.0f * static_cast<float>(std::wcslen(text));
}

// Kept apart from the other variables because their choice lists are saved along with their
// values. TearDown pairs them with m_information by index.
CVar* const FullScreenVars[] = {&VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes};
// The preset test lists its expected values in this order, so moving an entry here means moving
// its value there.
CVar* const QualityVars[] = {&VParticleQuality, &VShadowsQuality, &VPPQuality,  &VTexQuality, &VAnisotropy,
                             &VRemainsQuality,  &VPhysicsQuality, &VDrawMirror, &VSSAO,       &VFoliageQuality};
CVar* const OtherVars[] = {&VFullscreen, &VStereoEnable, &VFov, &VGamma, &VVsync, &VAAQuality};

// Replaces the renderer's adapters and modes with a small known set, so that the page's lists can
// be checked literally. The page writes console variables, their choice lists and the render
// list's restart request, all of which outlive it; SetUp saves or clears them and TearDown does so
// again.
class GameMenuOptionsGraphicsPage : public GameMenuOptionsTest
{
protected:
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        SetOptionTexts({{"UI_option_quality_low", L"Low"},
                        {"UI_option_quality_medium", L"Medium"},
                        {"UI_option_quality_high", L"High"},
                        {"UI_option_quality_ultra", L"Ultra"},
                        {"UI_option_video_gamma_info", L"aaaa bbbb cccc dddd eeee ffff"}});
        // The renderer's own lists are copied before they are cleared below, and come back in
        // TearDown.
        m_adapters = GRender.m_adapters;
        m_modes = GRender.m_videoModes;
        m_renderHeight = GRender.m_renderHeight;
        for (CVar* var : FullScreenVars)
            m_information.push_back(var->GetInformation());
        for (CVar* var : AllVars())
            m_values.push_back(var->GetValue());
        GRender.m_adapters.Clear();
        GRender.m_videoModes.Clear();
        // The order gives the monitor numbers: "Square" is 0 and "Wide" is 1, and the first
        // argument of AddMode refers to them.
        AddAdapter(L"Square", 1024, 768);
        AddAdapter(L"Wide", 1920, 1080);
        AddMode(0, 1024, 768, {60, 75});
        // Each monitor also has a mode outside its desktop's aspect, 1280x720 on the 4:3 one and
        // 1280x1024 on the 16:9 one. Without them a list that ignored the aspect would look right.
        AddMode(0, 1280, 720, {60, 50});
        AddMode(1, 1280, 1024, {60, 75});
        AddMode(1, 1600, 900, {60, 120});
        AddMode(1, 1920, 1080, {60, 144});
        GRender.m_renderHeight = 720;
        VFullscreen.ForceSet(1);
        // The monitor is given while aspect, resolution and rate are left empty, so a page under
        // construction has to choose those from monitor 0.
        VFullscreenMonitor.ForceSet(0);
        for (CVar* var : {&VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes})
            var->ForceSet(StringEmpty);
        for (CVar* var : QualityVars)
            var->ForceSet(var->GetDefault());
        VStereoEnable.ForceSet(0);
        GRender.GetCurrentRenderList().m_videoRestart = 0;
        // The default commands run once start-up has finished.
        m_initStage = GSystem.GetInitStage();
        // Without this the console commands a page issues, such as the video restart, would not
        // run and TakeRestart would have nothing to report. The former stage is read first so that
        // it can be restored.
        GSystem.SetInitStage(StartupFinishedStage);
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/video\"];"));
        GGameMenuManager.m_currentMenu = String("options/video");
    }
    void TearDown() override
    {
        CloseAllWindows();
        GUITextMeasure.Reset();
        // A restart that a test asked for and did not take must not reach the next frame or the
        // next test.
        GRender.GetCurrentRenderList().m_videoRestart = 0;
        GSystem.SetInitStage(m_initStage);
        // AllVars builds its list in the same order on every call, so entry i matches the value
        // SetUp stored at i.
        const std::vector<CVar*> vars = AllVars();
        for (size_t i = 0; i < vars.size(); ++i)
            vars[i]->ForceSet(m_values[i]);
        for (size_t i = 0; i < std::size(FullScreenVars); ++i)
            FullScreenVars[i]->SetInformation(m_information[i]);
        GRender.m_adapters = m_adapters;
        GRender.m_videoModes = m_modes;
        GRender.m_renderHeight = m_renderHeight;
        GameMenuOptionsTest::TearDown();
    }

    // Four full-screen, ten quality and six other variables, 20 in all. Add a variable to one of
    // the three arrays and it is saved and restored without further change.
    static std::vector<CVar*> AllVars()
    {
        std::vector<CVar*> vars(std::begin(FullScreenVars), std::end(FullScreenVars));
        vars.insert(vars.end(), std::begin(QualityVars), std::end(QualityVars));
        vars.insert(vars.end(), std::begin(OtherVars), std::end(OtherVars));
        return vars;
    }
    static void AddAdapter(const wchar_t* name, uint32_t width, uint32_t height)
    {
        SAdapter adapter;
        adapter.m_name = UniString(name);
        adapter.m_desktopWidth = width;
        adapter.m_desktopHeight = height;
        adapter.m_attached = true;
        GRender.m_adapters.PushBack(adapter);
    }
    // A rate is stored as a fraction over 1, so 60 becomes 60/1 and turns up in the choices as
    // "60/1".
    static void AddMode(uint32_t adapter, uint32_t width, uint32_t height, std::initializer_list<uint32_t> rates)
    {
        SDeviceMode mode;
        mode.m_adapter = adapter;
        mode.m_width = width;
        mode.m_height = height;
        for (const uint32_t rate : rates)
            mode.m_refreshRates.PushBack(SRefreshRate{rate, 1});
        GRender.m_videoModes.PushBack(mode);
    }

    static Ptr<CUIControl> Control(CGameMenuOptionsBase& page, CVar& var)
    {
        const CGameMenuOptionsBase::CVarInfo* info = page.FindVar(&var);
        return info ? info->control : Ptr<CUIControl>();
    }
    // What the control shows, which for a row waiting for Apply differs from the variable that
    // Value reads. A page without the row gives "-", so the comparison fails with a readable text
    // instead of a null access.
    static std::wstring Shown(CGameMenuOptionsBase& page, CVar& var)
    {
        const Ptr<CUIControl> control = Control(page, var);
        return control ? std::wstring(control->GetAsString().c_str()) : L"-";
    }
    // Changes a row through its control, so the page reacts as it does to a user's edit. ForceSet
    // on the variable would bypass that.
    static void Edit(CGameMenuOptionsBase& page, CVar& var, const wchar_t* text)
    {
        const Ptr<CUIControl> control = Control(page, var);
        ASSERT_TRUE(control);
        control->SetValue(UniString(text));
    }
    // Expects the row to exist; there is no null test as in Shown and Edit.
    static bool Locked(CGameMenuOptionsBase& page, CVar& var) { return Control(page, var)->m_readOnly; }
    // The stored values in list order, without the texts displayed for them.
    static std::vector<std::string> Choices(const CVar& var)
    {
        std::vector<std::string> values;
        for (const auto& choice : var.GetInformation().m_choices)
            values.push_back(choice.first.ToString().c_str());
        return values;
    }
    // Hands the button to the page's change handler directly. The assertion on m_readOnly matters,
    // since this path would otherwise press a button that a user could not.
    static void Press(CGameMenuOptionsBase& page, const Ptr<CUIControlButton>& button)
    {
        ASSERT_TRUE(button);
        ASSERT_FALSE(button->m_readOnly);
        page.OnControlValueChanged(Ptr<CUIControl>(button));
    }
    // Takes the entry's value: the name for the four presets, and the empty string for the custom
    // entry.
    static void ChoosePreset(CGameMenuOptionsBase& page, const wchar_t* name)
    {
        ASSERT_TRUE(page.m_optionSetCombo);
        page.m_optionSetCombo->SetValue(UniString(name));
    }
    static std::string Value(const CVar& var) { return var.GetValue().c_str(); }
    // The video restart the commands asked of the render list being built
    // (0 none, 1 "vid_restart", 2 "vid_restart_full"), taken.
    static uint32_t TakeRestart()
    {
        CRenderList& list = GRender.GetCurrentRenderList();
        // Reading also clears the request, so a second call reports just what was asked since the
        // first. The Undo test relies on that to tell Apply's restart from the one that follows
        // it.
        return std::exchange(list.m_videoRestart, 0u);
    }

    TDynArray<SAdapter> m_adapters;
    TDynArray<SDeviceMode> m_modes;
    uint32_t m_renderHeight = 0;
    int m_initStage = 0;
    std::vector<CVar::CVarInformation> m_information;
    std::vector<String> m_values;
};

// Monitor 0 has a desktop of 1024x768, so the page settles on aspect 0 and that resolution and
// writes both to the variables. The monitor's 1280x720 is missing from the choices because it has
// another aspect.
TEST_F(GameMenuOptionsGraphicsPage, EmptyAspectAndResolutionTakeTheMonitorsPreferredOnes)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    EXPECT_EQ(Value(VFullscreenAspect), "0");
    EXPECT_EQ(Value(VFullscreenModes), "1024x768");
    EXPECT_EQ(page->m_monitor, 0);
    EXPECT_EQ(page->m_aspect, 0);
    EXPECT_EQ(page->m_mode, String("1024x768"));
    EXPECT_EQ(Choices(VFullscreenModes), (std::vector<std::string>{"1024x768"}));
    // The mode brings 60 and 75; "0/1" comes from the page and stands first.
    EXPECT_EQ(Choices(VFullscreenRefreshes), (std::vector<std::string>{"0/1", "60/1", "75/1"}));
    ASSERT_EQ(page->m_rows.Count(), 22u);
    EXPECT_EQ(page->m_rows[2].item, Ptr<CUIItem>(page->m_gammaTestLabel));
    EXPECT_EQ(page->m_rows[3].item, Ptr<CUIItem>(page->m_gammaInfoLabel));
    // The preset row comes directly before the rows it controls: 11 is the preset, 12 to 21 are
    // the ten quality variables, which makes 22 rows.
    EXPECT_TRUE(page->m_rows[11].optionSet);
    EXPECT_EQ(page->m_rows[12].var, &VTexQuality);
    EXPECT_EQ(page->m_rows[21].var, &VFoliageQuality);
    EXPECT_FALSE(Locked(*page, VFullscreenMonitor));
    EXPECT_FALSE(Locked(*page, VFullscreenRefreshes));
}

TEST_F(GameMenuOptionsGraphicsPage, WindowedTheMonitorAndRateRowsAreReadOnlyUntilFullScreenIsChosen)
{
    VFullscreen.ForceSet(0);
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    EXPECT_TRUE(Locked(*page, VFullscreenMonitor));
    EXPECT_TRUE(Locked(*page, VFullscreenRefreshes));
    EXPECT_FALSE(Locked(*page, VFullscreenAspect));
    // The locks follow the control and not the variable, which stays at "0" until Apply.
    Edit(*page, VFullscreen, L"1");
    EXPECT_FALSE(Locked(*page, VFullscreenMonitor));
    EXPECT_FALSE(Locked(*page, VFullscreenRefreshes));
    EXPECT_EQ(Value(VFullscreen), "0") << "written only by Apply";
}

TEST_F(GameMenuOptionsGraphicsPage, TheFullScreenListsFollowEachOther)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    // Another monitor: its preferred aspect and resolution, written at once.
    Edit(*page, VFullscreenMonitor, L"1");
    EXPECT_EQ(Value(VFullscreenMonitor), "0") << "written only by Apply";
    // The aspect and resolution are written although the monitor itself still waits. Monitor 1 has
    // a desktop of 1920x1080, hence aspect 2 and that mode; its 1280x1024 drops out of the list.
    EXPECT_EQ(Value(VFullscreenAspect), "2");
    EXPECT_EQ(Value(VFullscreenModes), "1920x1080");
    EXPECT_EQ(Shown(*page, VFullscreenModes), L"1920x1080");
    EXPECT_EQ(Choices(VFullscreenModes), (std::vector<std::string>{"1600x900", "1920x1080"}));
    EXPECT_EQ(Choices(VFullscreenRefreshes), (std::vector<std::string>{"0/1", "60/1", "144/1"}));
    // Another aspect: its resolutions.
    Edit(*page, VFullscreenAspect, L"0");
    EXPECT_EQ(Value(VFullscreenModes), "1280x1024");
    EXPECT_EQ(Choices(VFullscreenModes), (std::vector<std::string>{"1280x1024"}));
    EXPECT_EQ(Choices(VFullscreenRefreshes), (std::vector<std::string>{"0/1", "60/1", "75/1"}));
    // Another resolution: only the rates.
    Edit(*page, VFullscreenAspect, L"2");
    // The aspect was set back to 2 first, because 1600x900 is not among the resolutions of aspect
    // 0.
    Edit(*page, VFullscreenModes, L"1600x900");
    EXPECT_EQ(Value(VFullscreenAspect), "2");
    EXPECT_EQ(page->m_mode, String("1600x900"));
    EXPECT_EQ(Choices(VFullscreenModes), (std::vector<std::string>{"1600x900", "1920x1080"}));
    // The 144 of 1920x1080 has given way to the 120 of 1600x900, while the list of resolutions is
    // unchanged.
    EXPECT_EQ(Choices(VFullscreenRefreshes), (std::vector<std::string>{"0/1", "60/1", "120/1"}));
    // Full screen off: the lists back to the variables, stereo off, two rows
    // locked.
    VStereoEnable.ForceSet(1);
    // Stereo was forced on just before, so its "0" below must come from this edit. It reaches the
    // variable at once, without Apply.
    Edit(*page, VFullscreen, L"0");
    EXPECT_EQ(Value(VStereoEnable), "0");
    EXPECT_EQ(Shown(*page, VFullscreenMonitor), L"0") << "the pending monitor dropped";
    EXPECT_TRUE(Locked(*page, VFullscreenMonitor));
    EXPECT_TRUE(Locked(*page, VFullscreenRefreshes));
}

TEST_F(GameMenuOptionsGraphicsPage, PresetsSetTheTenQualityRows)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    ASSERT_TRUE(page->m_optionSetCombo);
    std::vector<std::wstring> entries;
    for (const auto& entry : page->m_optionSetCombo->m_entries)
        entries.push_back(entry.second.c_str());
    EXPECT_EQ(entries,
              (std::vector<std::wstring>{L"Low", L"Medium", L"High", L"Ultra", L"<UI_option_quality_custom>"}));

    ChoosePreset(*page, L"Low");
    // In the order of QualityVars. The one "2" belongs to VTexQuality, whose low setting is not 0.
    const wchar_t* const low[] = {L"0", L"0", L"0", L"2", L"0", L"0", L"0", L"0", L"0", L"0"};
    for (size_t i = 0; i < std::size(QualityVars); ++i)
    {
        SCOPED_TRACE(QualityVars[i]->GetName().c_str());
        EXPECT_EQ(Shown(*page, *QualityVars[i]), low[i]);
        EXPECT_TRUE(Locked(*page, *QualityVars[i]));
    }
    EXPECT_EQ(Value(VParticleQuality), "0") << "an instant row is applied at once";
    EXPECT_EQ(Value(VTexQuality), VTexQuality.GetDefault().c_str()) << "a session row waits for Apply";
    // Still the value from SetUp although the control shows "0": shadows wait for Apply like the
    // textures.
    EXPECT_EQ(Value(VShadowsQuality), "2");

    // The custom entry unlocks; one changed value shows it.
    ChoosePreset(*page, L"");
    // Choosing the custom entry frees the rows. Going back to Low must select and show that preset
    // again before the last step edits a single row.
    EXPECT_FALSE(Locked(*page, VSSAO));
    ChoosePreset(*page, L"Low");
    EXPECT_EQ(page->m_optionSetCombo->GetAsString(), UniString(L"Low"));
    ChoosePreset(*page, L"");
    Edit(*page, VSSAO, L"1");
    EXPECT_EQ(page->m_optionSetCombo->GetAsString(), UniString());
}

TEST_F(GameMenuOptionsGraphicsPage, ApplyRestartsTheVideoFullyForTexturesAndUnlocksTheCursor)
{
    struct SCase
    {
        CVar* var;
        const wchar_t* value;
        uint32_t restart;
    };
    // Textures and the monitor need the full restart, 2; shadows and the aspect are content with
    // 1. Aspect 2 is possible on monitor 0 through its 1280x720 mode.
    for (const SCase& c : {SCase{&VTexQuality, L"2", 2}, SCase{&VShadowsQuality, L"0", 1},
                           SCase{&VFullscreenMonitor, L"1", 2}, SCase{&VFullscreenAspect, L"2", 1}})
    {
        SCOPED_TRACE(c.var->GetName().c_str());
        // Locked anew for each case, as the Apply of the case before has released it.
        GInput.m_mouse.m_cursorLocked = true;
        Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
        Edit(*page, *c.var, c.value);
        Press(*page, page->m_applyButton);
        EXPECT_EQ(TakeRestart(), c.restart);
        EXPECT_FALSE(GInput.m_mouse.m_cursorLocked);
        EXPECT_TRUE(page->m_keepChangesQuestion);
        // Apply has written the variables, so the page is closed and they are put back by hand.
        // Empty aspect and resolution make the next page choose from monitor 0 again.
        CloseAllWindows();
        for (CVar* var : {&VTexQuality, &VShadowsQuality})
            var->ForceSet(var->GetDefault());
        VFullscreenMonitor.ForceSet(0);
        VFullscreenAspect.ForceSet(StringEmpty);
        VFullscreenModes.ForceSet(StringEmpty);
    }
}

TEST_F(GameMenuOptionsGraphicsPage, DefaultLeavesTheFiveFullScreenRowsAlone)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    for (CVar* var : {&VFullscreen, &VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes})
        EXPECT_TRUE(page->SkipDefault(var)) << var->GetName().c_str();
    for (CVar* var : {&VFov, &VGamma, &VVsync, &VTexQuality, &VStereoEnable})
        EXPECT_FALSE(page->SkipDefault(var)) << var->GetName().c_str();
    // Two pending edits, one on each side of the rule: the field of view returns from 80 to 65,
    // while the full-screen row keeps its edited "0".
    Edit(*page, VFov, L"80");
    Edit(*page, VFullscreen, L"0");
    Press(*page, page->m_defaultButton);
    EXPECT_EQ(Shown(*page, VFov), L"65");
    EXPECT_EQ(Value(VFov), "65");
    EXPECT_EQ(Shown(*page, VFullscreen), L"0");
}

// The restored values are checked in three places, since each could lag behind the others: the
// variables, the controls with their choices, and the page's own m_monitor and m_mode.
TEST_F(GameMenuOptionsGraphicsPage, UndoAndTheCountdownPutBackMonitorAspectAndResolution)
{
    for (const bool countdown : {false, true})
    {
        SCOPED_TRACE(countdown ? "the countdown" : "Undo");
        Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
        Edit(*page, VFullscreenMonitor, L"1");
        Press(*page, page->m_applyButton);
        ASSERT_TRUE(page->m_keepChangesQuestion);
        EXPECT_EQ(Value(VFullscreenMonitor), "1");
        EXPECT_EQ(Value(VFullscreenAspect), "2");
        // Takes Apply's request away, so that the 2 expected further down can come only from the
        // restored monitor.
        EXPECT_EQ(TakeRestart(), 2u);
        if (countdown)
        {
            GSystem.m_engineDelta = 0.1f;
            // At 0.1 seconds a frame the limit of 400 frames allows 40 seconds. A countdown that
            // did not end would leave the loop here and fail the check below instead of hanging
            // the test.
            for (int frame = 0; frame < 400 && page->m_keepChangesQuestion; ++frame)
                page->UpdateKeepChangesCountdown();
        }
        else
            page->OnDialogAnswer(CGameMenuOptionsBase::DialogKeepChanges, 1);
        EXPECT_FALSE(page->m_keepChangesQuestion);
        EXPECT_EQ(TakeRestart(), 2u) << "the restored monitor restarts fully";
        EXPECT_EQ(Value(VFullscreenMonitor), "0");
        EXPECT_EQ(Value(VFullscreenAspect), "0");
        EXPECT_EQ(Value(VFullscreenModes), "1024x768");
        EXPECT_EQ(Shown(*page, VFullscreenMonitor), L"0");
        EXPECT_EQ(Shown(*page, VFullscreenAspect), L"0");
        EXPECT_EQ(Shown(*page, VFullscreenModes), L"1024x768");
        EXPECT_EQ(Choices(VFullscreenModes), (std::vector<std::string>{"1024x768"}));
        EXPECT_EQ(page->m_monitor, 0);
        EXPECT_EQ(page->m_mode, String("1024x768"));
        CloseAllWindows();
    }
}

// The edit clears the stereo variable at once while the full-screen variable waits for Apply, so
// the two can part. Cancel and Undo must bring both back to "1"; keeping the changes leaves both
// at "0".
TEST_F(GameMenuOptionsGraphicsPage, CancelAndUndoPutBackTheStereoSettingThatFullScreenOffCleared)
{
    for (const char* ending : {"cancel", "undo", "keep"})
    {
        SCOPED_TRACE(ending);
        // Each round sets its own start, because the page's edits and answers change these
        // variables.
        VStereoEnable.ForceSet(1);
        VFullscreen.ForceSet(1);
        Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
        Edit(*page, VFullscreen, L"0");
        EXPECT_EQ(Value(VStereoEnable), "0");
        const std::string ended(ending);
        if (ended == "cancel")
            Press(*page, page->m_cancelButton);
        else
        {
            Press(*page, page->m_applyButton);
            // Answer 1 undoes the changes and answer 0 keeps them.
            page->OnDialogAnswer(CGameMenuOptionsBase::DialogKeepChanges, ended == "undo" ? 1 : 0);
        }
        EXPECT_EQ(Value(VStereoEnable), ended == "keep" ? "0" : "1");
        EXPECT_EQ(Value(VFullscreen), ended == "keep" ? "0" : "1");
        CloseAllWindows();
    }
}

TEST_F(GameMenuOptionsGraphicsPage, TheGammaPictureAndTextFitTheGammaRowsDrawnWidth)
{
    // Installed before the page is built, so no text on it is measured with another function.
    GUITextMeasure.Install(CountedTenPixels);
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    CUIControlLabel& picture = *page->m_gammaTestLabel;
    CUIControlLabel& text = *page->m_gammaInfoLabel;
    const Ptr<CUIControl> gamma = Control(*page, VGamma);
    ASSERT_TRUE(gamma);
    const float margin = page->m_skin->m_padding;
    const String font = page->m_skin->m_font5;
    // Both widths lose one pixel and two margins, but the margins differ: the picture has its own
    // and the text uses the skin's padding. The height of 9999.9 leaves the width to decide the
    // picture's size.
    const auto fitted = [&](float width)
    {
        EXPECT_EQ(picture.m_imageBox, Vec2(width - 1.0f - 2.0f * picture.m_margin, 9999.9f));
        EXPECT_EQ(text.GetAsString(),
                  SplitToWidth(UniString(L"aaaa bbbb cccc dddd eeee ffff"), width - 1.0f - 2.0f * margin, font));
        EXPECT_FALSE(text.GetAsString().IsEmpty());
    };
    const auto collapsed = [&]
    {
        EXPECT_EQ(picture.m_imageBox, Vec2(0.0f, 0.0f));
        EXPECT_TRUE(text.GetAsString().IsEmpty());
    };

    // A row that has not been drawn has no width yet, and the page must hide both parts instead of
    // fitting them to nothing.
    gamma->m_renderSize.x = 0.0f;
    page->FitGammaPicture();
    collapsed();
    gamma->m_renderSize.x = 200.0f;
    page->FitGammaPicture();
    fitted(200.0f);
    // Unchanged: no measuring, no label touched.
    const int pictureVersion = picture.m_version;
    const int textVersion = text.m_version;
    // Zeroed after fitted, which calls SplitToWidth itself and so adds to the count.
    GMeasures = 0;
    page->FitGammaPicture();
    EXPECT_EQ(GMeasures, 0);
    EXPECT_EQ(picture.m_version, pictureVersion);
    EXPECT_EQ(text.m_version, textVersion);
    // A taller viewport while the row keeps its width: collapsed until the
    // width follows.
    GRender.m_renderHeight = 1080;
    page->FitGammaPicture();
    collapsed();
    // The second call matters: the height is no longer new to the page, but the row still has the
    // width of 200 from the old viewport, so nothing may be fitted yet.
    page->FitGammaPicture();
    collapsed();
    gamma->m_renderSize.x = 300.0f;
    page->FitGammaPicture();
    fitted(300.0f);
    // Both together refit at once.
    GRender.m_renderHeight = 720;
    // Height and width change before the same call, so there is no collapsed step in between as
    // there was above.
    gamma->m_renderSize.x = 200.0f;
    page->FitGammaPicture();
    fitted(200.0f);
}

TEST_F(GameMenuOptionsGraphicsPage, ThePictureDrawsUnderAnOpenDialog)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    page->FitGammaPicture();
    EXPECT_EQ(page->m_gammaTestLabel->m_imageSortGroup, CGameMenuOptionsGraphics::PictureSortGroup);
    // Applying a changed quality row opens the question about keeping the changes, which is the
    // dialog this test needs.
    Edit(*page, VShadowsQuality, L"0");
    Press(*page, page->m_applyButton);
    ASSERT_NE(CUIDialogs::m_dialogsActive, 0);
    // The sort group is chosen anew on each fitting, even though neither the width nor the
    // viewport has changed since the first call.
    page->FitGammaPicture();
    EXPECT_EQ(page->m_gammaTestLabel->m_imageSortGroup, CGameMenuOptionsGraphics::PictureSortGroupUnderDialog);
    page->OnDialogAnswer(CGameMenuOptionsBase::DialogKeepChanges, 0);
    page->m_keepChangesQuestion = nullptr;
    CloseAllWindows();
}

TEST_F(GameMenuOptionsGraphicsPage, TheStereoEventIsTakenAndOthersAreNot)
{
    Ptr<CGameMenuOptionsGraphics> page(new CGameMenuOptionsGraphics);
    EXPECT_TRUE(page->ProcessEvent(String("r_stereo_enable"), nullptr, 0, 0.0f));
    EXPECT_FALSE(page->ProcessEvent(String("something_else"), nullptr, 0, 0.0f));
}

// Runs without the page fixture, so it installs and resets the measuring function itself.
TEST(SplitToWidth, JoinsTheLinesWithBreaksAndAnswersNoWidthWithoutSplitting)
{
    GUITextMeasure.Install(CountedTenPixels);
    struct SCase
    {
        const wchar_t* text;
        float width;
        const wchar_t* result;
    };
    // At ten pixels a character "aa" takes 20 and fits into 25, while "aa bb" takes 50 and does
    // not, so each word gets its own line. At 100 the same 50 fit and the text stays whole.
    const SCase cases[] = {
        {L"aa bb cc", 0.0f, L""},     {L"aa bb cc", -5.0f, L""}, {L"aa bb cc", 25.0f, L"aa\nbb\ncc"},
        {L"aa bb", 100.0f, L"aa bb"}, {L"", 100.0f, L""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.width);
        GMeasures = 0;
        EXPECT_EQ(SplitToWidth(UniString(c.text), c.width, String("generic")), UniString(c.result));
        // A width of zero or less must be answered before any text is measured; for the other
        // cases the number of measurements is left open.
        if (c.width <= 0.0f)
        {
            EXPECT_EQ(GMeasures, 0);
        }
    }
    GUITextMeasure.Reset();
}
} // namespace
