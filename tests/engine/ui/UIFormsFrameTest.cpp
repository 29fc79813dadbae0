// The forms manager's frame pass: nothing while inactive, what
// ui_windows_visible 0 keeps, modal windows last, the draw order of
// animated windows, the minimised bar, the hint's delay, fade, place, reset
// and text, and the debug line.
#include "engine/ui/UIVars.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Renders single frames of the forms manager and compares the recorded drawing with the expected
// order, text and places. A test makes windows, sets the clock or the pointer, calls StartFrame to
// drop what was recorded before, renders, and reads the result through Printed, Drawings or
// FragmentCount. Some tests render twice, because the first frame lays out sizes that the second
// one uses. The manager, console variables and animations are global, so a test that opens several
// windows in a loop or installs animations removes them again itself.
class UIFormsFrame : public UIFrameFixture
{
protected:
    // Shown, 300 pixels wide.
    static Ptr<CTestWindow> Shown(const char* caption)
    {
        Ptr<CTestWindow> window = MakeWindow(caption);
        window->SetFixedWidth(300.0f);
        window->SetVisible(true);
        return window;
    }
};

TEST_F(UIFormsFrame, InactiveRendersNothingNotEvenTheHint)
{
    Ptr<CTestWindow> window = Shown("A");
    // With no delay and the clock moved on to 5, the hint is due, so an empty frame can only come
    // from the manager being inactive.
    GUIFormsManager.SetHint(UniString(L"hint"), 0.0f, Vec2(10, 10));
    SetTime(5.0f);
    GUIFormsManager.SetActive(false);
    StartFrame();
    EXPECT_FALSE(GUIFormsManager.Render());
    EXPECT_EQ(FragmentCount(), 0u);
    GUIFormsManager.SetActive(true);
    // The same window and hint appear once the manager is active again; the inactive frame
    // discarded neither.
    EXPECT_TRUE(GUIFormsManager.Render());
    EXPECT_GT(FragmentCount(), 0u);
}

TEST_F(UIFormsFrame, WindowsHiddenKeepOnlyTheHintTheDebugLineAndTheTimer)
{
    Ptr<CTestWindow> window = Shown("Window");
    GUIFormsManager.CreateMenu(0, false, nullptr);
    VUIWindowsVisible.ForceSet(0);
    VDebugUIForms.ForceSet(1);
    // The hint is set at time 0 and drawn at time 1, long enough for its fade to finish.
    SetTime(0.0f);
    GUIFormsManager.SetHint(UniString(L"hint"), 0.0f, Vec2(10, 10));
    SetTime(1.0f);
    GSystem.m_engineDelta = 0.1f;
    // One frame of 0.1 seconds takes the timer from 0.25 to 0.15, so the menu's time runs on while
    // the menu itself is not drawn.
    GUIFormsManager.m_menuTimer = 0.25f;
    StartFrame();
    ASSERT_TRUE(GUIFormsManager.Render());
    const std::vector<std::string> printed = Printed();
    // Just two prints, the hint and the debug line: neither the window's caption nor anything from
    // the menu.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], "hint");
    EXPECT_EQ(printed[1].substr(0, 6), "mouse=");
    EXPECT_NEAR(GUIFormsManager.m_menuTimer, 0.15f, 1e-6f);
    // The hint's fallback box first: no window, bar or menu before it, and
    // no caption bar anywhere (the font renderer outlines its own prints
    // while d_ui_forms is set).
    const std::vector<std::string> drawn = Drawings();
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].substr(0, 13), "quad FF300000");
    EXPECT_EQ(drawn[1].substr(0, 13), "rect FFFFFFFF");
    EXPECT_EQ(drawn[2].substr(0, 12), "print 'hint'");
    for (const std::string& d : drawn)
        EXPECT_EQ(d.find("FF570000"), std::string::npos) << d;
}

TEST_F(UIFormsFrame, AModalWindowLowInTheOrderIsDrawnLastOnlyWithModalRules)
{
    struct SCase
    {
        int modalRules;
        std::vector<std::string> order;
    };
    // Both rounds use the same window order, Modal below Plain. With the rules on, the modal
    // window moves to the end of the drawing; with them off, the plain order decides.
    const SCase cases[] = {{1, {"Plain", "Modal"}}, {0, {"Modal", "Plain"}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.modalRules);
        VUIEnableModal.ForceSet(c.modalRules);
        Ptr<CTestWindow> modal = Shown("Modal");
        Ptr<CTestWindow> plain = Shown("Plain");
        modal->m_modal = true; // low in the order: the report would raise it
        // Confirms that setting the field directly left the modal window low; otherwise the first
        // case would prove nothing.
        ASSERT_EQ(GUIFormsManager.m_windowOrder.Back(), Ptr<CUIWindow>(plain));
        GUIFormsManager.Render(); // lays the windows out
        StartFrame();
        GUIFormsManager.Render();
        // Each window prints its caption when it is drawn, so the order of the prints is the order
        // of drawing.
        std::vector<std::string> captions;
        for (const std::string& text : Printed())
            captions.push_back(text);
        EXPECT_EQ(captions, c.order);
        // Both windows go before the next round, whose prints and window order would otherwise
        // include them.
        modal->Destroy();
        plain->Destroy();
    }
}

// The numbers count up from 1000 in window order. The orders 5, -3, 7 become 1000, -3, 1001: the
// negative one is kept and uses up no number, so the third window gets 1001 and not 1002.
TEST_F(UIFormsFrame, AnimatedWindowsTakeTheNextDrawOrdersANegativeOneKeepsItsOwn)
{
    CTestAnimations animations;
    animations.AddFile("vx\\window", {"window"});
    GUIWindowAnimations.Install(animations);
    std::vector<Ptr<CTestWindow>> windows;
    for (float order : {5.0f, -3.0f, 7.0f})
    {
        Ptr<CTestWindow> window = MakeWindow("a");
        window->m_vuriviruName = String("vx\\window");
        window->m_vuriviruDrawOrder = order;
        window->SetVisible(true);
        // An id other than -1 shows that the window's animation did start, without which its order
        // would not be handed out.
        ASSERT_NE(window->m_vuriviruId, -1);
        windows.push_back(window);
    }
    GUIFormsManager.Render();
    std::vector<float> orders;
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windowOrder)
        orders.push_back(window->m_vuriviruDrawOrder);
    EXPECT_EQ(orders, (std::vector<float>{1000.0f, -3.0f, 1001.0f}));
    for (Ptr<CTestWindow>& window : windows)
        window->Destroy();
    // The animations object is local to the test, so the global pointer to it is taken back before
    // it goes out of scope.
    GUIWindowAnimations.Uninstall(animations);
}

// A question opened with an animation over a page without one is drawn at
// its turn in the window order, after the page (modal windows last), so it
// covers the page; its tree is left out of the animations' own pass.
TEST_F(UIFormsFrame, AnAnimatedWindowIsDrawnAtItsTurnOverThePageBelowIt)
{
    CTestAnimations animations;
    animations.AddFile("vx\\question", {"window"});
    animations.m_rectSize = Vec2(300.0f, 100.0f);
    GUIWindowAnimations.Install(animations);
    Ptr<CTestWindow> question = MakeWindow("Question");
    question->m_vuriviruName = String("vx\\question");
    question->m_modal = true;
    question->SetVisible(true);
    ASSERT_NE(question->m_vuriviruId, -1);
    // The owned set holds the animations the window drawing has taken over, here the question's
    // alone.
    EXPECT_EQ(animations.m_owned, std::set<int>{question->m_vuriviruId});
    Ptr<CTestWindow> page = Shown("Page");
    ASSERT_EQ(GUIFormsManager.m_windowOrder.Back(), Ptr<CUIWindow>(page)) << "the page is the later window";
    GUIFormsManager.Render();
    StartFrame();
    // StartFrame does not touch this list, which belongs to the test's animations, so the first
    // frame's entry is cleared by hand.
    animations.m_drawnNow.clear();
    GUIFormsManager.Render();
    // One entry, not two: the question is drawn at its turn and not a second time by the general
    // pass.
    EXPECT_EQ(animations.m_drawnNow, std::vector<int>{question->m_vuriviruId});
    // The page is later in the window order, yet the modal question is printed after it.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Page", "Question"}));
    question->Destroy();
    page->Destroy();
    GUIWindowAnimations.Uninstall(animations);
}

// A caption of 16 or more characters keeps its first 12 and gets three dots, 15 in total; one of
// 15 stays whole. The three captions therefore end up equally long and their bars equally wide.
TEST_F(UIFormsFrame, MinimisedCaptionsAreCutFromSixteenCharactersAndTheBarStartsAtTheMargin)
{
    Ptr<CTestWindow> a = Shown("Seventeen chars!!"), b = Shown("Sixteen chars!!!"), c = Shown("Fifteen chars!!");
    for (CTestWindow* window : {a.Get(), b.Get(), c.Get()})
        window->SetMinimized(true);
    StartFrame();
    GUIFormsManager.Render();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Seventeen ch...", "Sixteen char...", "Fifteen chars!!"}));
    // Bars 15 x 10 + 2 x 10 wide and 20 + 2 x 10 high, from safe x + 10 at the
    // safe region's bottom less the margin.
    const float y = SafeY + SafeH - 10 - 40;
    const Vec2 first = GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(a)].m_barPosition;
    EXPECT_EQ(first, Vec2(SafeX + 10, y));
    // The second bar starts one bar width and one gap of 10 after the first: 10 + 170 + 10 from
    // the safe region's left.
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(b)].m_barPosition, Vec2(SafeX + 10 + 170 + 10, y));
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(a)].m_barSize, Vec2(170, 40));

    // A bottom menu moves the bar beside it.
    const int menu = GUIFormsManager.CreateMenu(CUIForms::AlignBottom, false, nullptr);
    GUIFormsManager.AddMenu(menu, 1, String("Menu"), -1);
    // This frame lays out the menu, so its width is known only afterwards. The next frame can then
    // place the bars beside it.
    GUIFormsManager.Render();
    const float menuWidth = GUIFormsManager.m_menus[menu]->m_root->m_size.x;
    ASSERT_GT(menuWidth, 0.0f);
    GUIFormsManager.Render();
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(a)].m_barPosition,
              Vec2(SafeX + 10 + menuWidth + 10, y));
}

// Spacing 10: the at-pointer box lies 40 pixels right of and below it.
TEST_F(UIFormsFrame, HintWaitsItsDelayFadesInAtThePointerAndGoesWhenThePointerLeaves)
{
    SetPointer(200, 100);
    SetTime(10.0f);
    // This position means "at the pointer", as the box drawn near (200, 100) shows.
    GUIFormsManager.SetHint(UniString(L"tip"), 0.5f, Vec2(-1000, -1000));
    struct SStep
    {
        float now;
        bool shown;
        unsigned alpha;
    };
    // The delay ends at 10.5, when nothing is drawn yet. The fade then takes 0.2 seconds: at 10.6
    // it is half done, 0.5 x 255 rounded to 128, and from 10.7 on it is complete.
    const SStep steps[] = {{10.5f, false, 0}, {10.6f, true, 128}, {10.7f, true, 255}, {11.5f, true, 255}};
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.now);
        SetTime(step.now);
        StartFrame();
        GUIFormsManager.Render();
        const std::vector<std::string> drawn = Drawings();
        if (!step.shown)
        {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 3u);
        // Text 30 x 20, box + (80, 40).
        EXPECT_EQ(drawn[0], "quad " + Hex(static_cast<unsigned>(VUIColorWindowInside.GetInt())) + " 240,140 350,200");
        EXPECT_EQ(drawn[2], "print 'tip' " + Hex((step.alpha << 24) | 0xFFFFFFu) + " 280,160");
    }
    SetPointer(204, 103); // 7 away
    StartFrame();
    GUIFormsManager.Render();
    // The stored text is emptied, not just left undrawn, so moving the pointer back does not bring
    // the hint back.
    EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty());
    EXPECT_TRUE(Drawings().empty());
}

TEST_F(UIFormsFrame, RepeatedHintWithinTwoPixelsKeepsItsStart)
{
    struct SCase
    {
        float dx;
        bool restarted;
    };
    // A caller may set the same hint again and again. A shift of 2 pixels keeps the old start time
    // and position, so the delay can run out; a shift of 3 counts as a new hint and starts at time
    // 2.
    const SCase cases[] = {{2.0f, false}, {3.0f, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.dx);
        SetTime(1.0f);
        GUIFormsManager.SetHint(UniString(L"tip"), 0.5f, Vec2(100, 100));
        SetTime(2.0f);
        GUIFormsManager.SetHint(UniString(L"tip"), 0.5f, Vec2(100 + c.dx, 100));
        EXPECT_EQ(GUIFormsManager.m_hintStartTime, c.restarted ? 2.0f : 1.0f);
        EXPECT_EQ(GUIFormsManager.m_hintPosition, Vec2(c.restarted ? 100 + c.dx : 100, 100));
        // An empty text removes the hint, so the next round starts without one.
        GUIFormsManager.SetHint(UniString(), -1.0f, Vec2(-9999, -9999));
    }
}

TEST_F(UIFormsFrame, HintTextKeepsEmptyLinesWrapsAtTheHeightsShareAndPrintsNoBreakAsBlank)
{
    struct SCase
    {
        const wchar_t* text;
        const wchar_t* prepared;
    };
    // Wrap width 0.56 x 720 = 403 pixels: 40 characters of the test font.
    const SCase cases[] = {
        {L"one\n\ntwo", L"one\n\ntwo"},
        {L"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb cccc", L"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb\ncccc"},
        {L"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb\u00ACcccc", L"aaaaaaaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbbbbbb cccc"},
    };
    for (const SCase& c : cases)
    {
        GUIFormsManager.SetHint(UniString(c.text), 0.0f, Vec2(10, 10));
        EXPECT_EQ(std::wstring(GUIFormsManager.m_hintText.c_str()), std::wstring(c.prepared));
        EXPECT_EQ(GUIFormsManager.m_hintFont, String("generic")) << "the default skin names none";
    }
}

TEST_F(UIFormsFrame, DebugLineShowsThePointerAndNoFocus)
{
    VDebugUIForms.ForceSet(1);
    // The coordinates are rounded, not cut off: 34.6 is shown as 35.
    SetPointer(12.4f, 34.6f);
    StartFrame();
    GUIFormsManager.Render();
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    EXPECT_STREQ(GFontRender.m_printed[0].m_text.c_str(), "mouse=(12,35) focus=none");
    EXPECT_EQ(GFontRender.m_printed[0].m_position, Vec2(300, 200));
}
} // namespace
