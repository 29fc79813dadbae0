// The window: defaults, placement in the safe region, the caption bar's
// size and cut caption, placement by hand, the caption boxes and dragging,
// read-only input and the menus' first navigation key, modal and minimised
// state, the remembered control, the focus given back on destruction, the
// window animation's start, failure and closing, and the debug line.
#include "tests/engine/ui/UIWindowTestSupport.h"
#include "tests/support/WarningLog.h"

namespace
{
using UIWindow = UIWindowFixture;

// With a caption font of 20, these give a caption bar of 10 + 20 + 10 = 40 and an inset of
// floor(7.5) = 7. The expected positions and sizes below are built from them, so a change of the
// test font's metrics has to be carried through here.
constexpr float WindowSpacing = 10.0f;    // half the font height
constexpr float GlyphAdvance = 10.0f;     // the test font's advance
constexpr float CaptionBarHeight = 40.0f; // spacing, caption font, spacing
constexpr float ButtonInset = 7.0f;       // floor(0.75 x spacing)

TEST_F(UIWindow, MinusOneTakesTheDefaultStyleAndAlignment)
{
    EXPECT_EQ(MakeWindow("a")->m_flags, 127);
    EXPECT_EQ(MakeWindow("a")->m_align, 0x802);
    EXPECT_EQ(MakeWindow("a", 0x20, 0x4)->m_flags, 0x20);
    EXPECT_EQ(MakeWindow("a", 0x20, 0x4)->m_align, 0x4);
    Ptr<CTestWindow> w = MakeWindow("a");
    EXPECT_EQ(w->m_position, Vec2(0.0f, 0.0f)) << "values before the first layout are 0";
    EXPECT_EQ(w->m_captionSize, Vec2(0.0f, 0.0f));
    EXPECT_EQ(w->m_size, Vec2(-1.0f, -1.0f));
}

TEST_F(UIWindow, DefaultWindowIsCentredInTheSafeRegionWithinItsMargins)
{
    Ptr<CTestWindow> w = MakeWindow("a");
    LayOut(*w);
    ASSERT_GT(w->m_size.x, 0.0f);
    // The margin of 10 on both sides leaves SafeW - 20 to place the window in. Half of what the
    // window does not use goes to its left, so a window as wide as that space would start exactly
    // at SafeX + 10.
    EXPECT_FLOAT_EQ(w->m_position.x, SafeX + 10.0f + (SafeW - 20.0f - w->m_size.x) * 0.5f);
    EXPECT_FLOAT_EQ(w->m_position.y, SafeY + 10.0f + (SafeH - 20.0f - w->m_size.y) * 0.5f);

    // A position of -1 means that this axis gets no exact check, only the lower bound at the end
    // of the loop. Centring alone would push a 2000 wide window off to the left, since its free
    // space is negative; it has to start at the margin instead.
    const struct
    {
        const char* what;
        float width, height;
        Vec2 position;
    } oversized[] = {
        {"wider than the region", 2000.0f, -1.0f, Vec2(SafeX + 10.0f, -1.0f)},
        {"taller than the region", -1.0f, 2000.0f, Vec2(-1.0f, SafeY + 10.0f)},
    };
    for (const auto& c : oversized)
    {
        SCOPED_TRACE(c.what);
        Ptr<CTestWindow> big = MakeWindow("big");
        big->SetFixedWidth(c.width);
        big->SetFixedHeight(c.height);
        LayOut(*big);
        if (c.position.x != -1.0f)
        {
            EXPECT_EQ(big->m_position.x, c.position.x);
        }
        if (c.position.y != -1.0f)
        {
            EXPECT_EQ(big->m_position.y, c.position.y);
        }
        EXPECT_GE(big->m_position.x, SafeX + 10.0f);
        EXPECT_GE(big->m_position.y, SafeY + 10.0f);
    }
}

TEST_F(UIWindow, ADraggedWindowIsClampedUnlessItMayGoOffscreen)
{
    for (const bool offscreen : {false, true})
    {
        SCOPED_TRACE(offscreen ? "offscreen" : "clamped");
        // Only the offscreen bit differs between the two passes, so the different end positions
        // come from that flag alone.
        Ptr<CTestWindow> w = MakeWindow("a", offscreen ? 127 : 127 & ~CUIWindow::WINDOW_OFFSCREEN);
        w->SetVisible(true);
        LayOut(*w);
        const Vec2 start = w->m_position;
        // The point is at the left end of the bar and halfway down its 40, well away from the
        // caption boxes on the right, which would take the press without starting a drag.
        EXPECT_TRUE(w->OnMouseClicked(Vec2(5.0f, 20.0f), true)) << "the caption bar takes the press";
        EXPECT_TRUE(w->m_dragging);
        // The move returns false although it shifts the window, so the result says nothing about
        // whether a drag took place.
        EXPECT_FALSE(w->OnMouseMove(Vec2(0.0f, 0.0f), Vec2(-500.0f, -400.0f)));
        EXPECT_EQ(w->m_position, start + Vec2(-500.0f, -400.0f)) << "a drag moves by the offset";
        EXPECT_FALSE(w->m_autoPosition);
        w->OnMouseClicked(Vec2(5.0f, 20.0f), false);
        EXPECT_FALSE(w->m_dragging);
        // The drag itself does not clamp: the check above expects the raw sum in both passes. The
        // limit is applied by the next layout, so a second one is needed before the final position
        // can be compared.
        w->SetNewVersion();
        LayOut(*w);
        EXPECT_EQ(w->m_position, offscreen ? start + Vec2(-500.0f, -400.0f) : Vec2(SafeX + 10.0f, SafeY + 10.0f));
    }
}

TEST_F(UIWindow, CaptionBarIsAtLeastTheMinimumCharactersWide)
{
    Ptr<CTestWindow> w = MakeWindow("Hi");
    w->PrecalculateSize();
    // "Hi" needs only 2 x 10 = 20, so the minimum of 20 characters decides: 20 x 10 + 2 x 10 =
    // 220.
    EXPECT_EQ(w->m_captionSize.x, 20.0f * GlyphAdvance + 2.0f * WindowSpacing);
    EXPECT_EQ(w->m_captionSize.y, CaptionBarHeight);
    EXPECT_EQ(w->m_minSize, Vec2(12.0f * GlyphAdvance, 20.0f + CaptionBarHeight));
    // The caption stays the same and only the minimum number of characters grows, which gives 30 x
    // 10 + 20 = 320.
    w->SetCaption(w->m_caption, 30);
    w->PrecalculateSize();
    EXPECT_EQ(w->m_captionSize.x, 30.0f * GlyphAdvance + 2.0f * WindowSpacing);
}

TEST_F(UIWindow, ACaptionThatDoesNotFitShowsItsFittingPrefixLessThreeAndDots)
{
    // The room for the text: the available width less both boxes (2 spacings
    // and the caption font each, the close box its inset too) and 2 spacings.
    const float boxes =
        (2.0f * WindowSpacing + 20.0f + ButtonInset) + (2.0f * WindowSpacing + 20.0f) + 2.0f * WindowSpacing;
    // Ten glyphs show the whole caption uncut. With nine fitting, three give way to the dots and 9
    // - 3 = 6 letters stay. From three down no letter is left, and the dots are shown even where
    // they do not fit themselves; the prefix length must not become negative.
    const struct
    {
        int fitting;
        const wchar_t* shown;
    } cases[] = {
        {10, L"ABCDEFGHIJ"}, {9, L"ABCDEF..."}, {6, L"ABC..."}, {3, L"..."}, {2, L"..."}, {0, L"..."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fitting);
        Ptr<CTestWindow> w = MakeWindow("ABCDEFGHIJ");
        w->PrecalculateSize();
        // The boxes and spacings take 47 + 40 + 20 = 107, so nine glyphs give 107 + 90 + 1 = 198.
        // The extra 1 keeps the width off the exact edge of a glyph, where rounding could decide,
        // and is too little for another glyph of 10.
        w->PreCalculate(Vec2(boxes + GlyphAdvance * static_cast<float>(c.fitting) + 1.0f, 300.0f));
        EXPECT_EQ(w->m_shownCaption, UniString(c.shown));
    }
}

TEST_F(UIWindow, SetPositionAndSizeMovesOrSizesAndRefusesFarCorners)
{
    // A corner at 850 or 600 is still accepted, and one unit further is refused, leaving both
    // parts automatic. A corner at 800 with a width of 300 is accepted but moved to 600, which
    // puts the right edge at 900. In the last case the width of 100 is too small, and the height
    // of 200 is dropped along with it.
    const struct
    {
        Vec4 given;
        Vec2 position; // -1: still automatic
        Vec2 size;     // -1: still automatic
    } cases[] = {
        {Vec4(-1.0f, -1.0f, 300.0f, 200.0f), Vec2(-1.0f, -1.0f), Vec2(300.0f, 200.0f)},
        {Vec4(200.0f, 100.0f, -1.0f, -1.0f), Vec2(200.0f, 100.0f), Vec2(-1.0f, -1.0f)},
        {Vec4(850.0f, 600.0f, -1.0f, -1.0f), Vec2(850.0f, 600.0f), Vec2(-1.0f, -1.0f)},
        {Vec4(851.0f, 100.0f, -1.0f, -1.0f), Vec2(-1.0f, -1.0f), Vec2(-1.0f, -1.0f)},
        {Vec4(200.0f, 601.0f, -1.0f, -1.0f), Vec2(-1.0f, -1.0f), Vec2(-1.0f, -1.0f)},
        {Vec4(800.0f, 100.0f, 300.0f, 200.0f), Vec2(600.0f, 100.0f), Vec2(300.0f, 200.0f)},
        {Vec4(-1.0f, -1.0f, 100.0f, 200.0f), Vec2(-1.0f, -1.0f), Vec2(-1.0f, -1.0f)}, // below the minimum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.given.x << ", " << c.given.y << ", " << c.given.z << ", " << c.given.w);
        Ptr<CTestWindow> w = MakeWindow("a");
        LayOut(*w);
        // GetPositionAndSize reports -1 for an automatic part while the members keep the laid out
        // values. Both are compared, so a refused or omitted part must leave the current layout as
        // it was.
        const Vec2 position = w->m_position;
        const Vec2 size = w->m_size;
        w->SetPositionAndSize(c.given);
        const Vec4 got = w->GetPositionAndSize();
        EXPECT_EQ(Vec2(got.x, got.y), c.position);
        EXPECT_EQ(Vec2(got.z, got.w), c.size);
        if (c.position.x == -1.0f)
        {
            EXPECT_EQ(w->m_position, position);
        }
        if (c.size.x == -1.0f)
        {
            EXPECT_EQ(w->m_size, size);
        }
    }
}

TEST_F(UIWindow, CaptionBoxesCloseOrMinimise)
{
    constexpr int NoClose = 127 & ~CUIWindow::WINDOW_CLOSE_BOX;
    // A press 8 from the right edge is just inside the rightmost box, and 41 is beyond that box's
    // place. Without a close box the minimise box moves to the rightmost place, so the press at 41
    // changes nothing there, yet it is still taken and starts no drag.
    const struct
    {
        const char* what;
        int flags;
        float fromRight; // the press's distance from the right edge
        bool visible, minimized;
    } cases[] = {
        {"rightmost box, close box", 127, ButtonInset + 1.0f, false, false},
        {"rightmost box, minimise box only", NoClose, ButtonInset + 1.0f, true, true},
        {"second box, both boxes", 127, CaptionBarHeight + 1.0f, true, true},
        {"second box, minimise box only", NoClose, CaptionBarHeight + 1.0f, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CTestWindow> w = MakeWindow("a", c.flags);
        w->SetVisible(true);
        LayOut(*w);
        EXPECT_TRUE(w->OnMouseClicked(Vec2(w->m_size.x - c.fromRight, CaptionBarHeight * 0.5f), true));
        EXPECT_EQ(w->m_visible, c.visible);
        EXPECT_EQ(w->m_minimized, c.minimized);
        EXPECT_FALSE(w->m_dragging);
    }
}

// A content container that records the keys and presses reaching it.
class CInputContainer : public CUIContainerOrder
{
public:
    bool OnKeyEvent(int key, bool) override
    {
        // The down flag is dropped, so a release would count like a press. The tests using this
        // container send presses only.
        m_keys.push_back(key);
        return true;
    }
    bool OnMouseClicked(Vec2, bool down) override
    {
        // Stores the direction, so that a press and a release can be told apart in the record.
        m_clicks.push_back(down);
        return true;
    }
    std::vector<int> m_keys;
    std::vector<bool> m_clicks;
};

TEST_F(UIWindow, ReadOnlyWindowTakesKeysAndReleasesButNoCharactersOrPresses)
{
    // The window's pointer owns the container; this raw one only reads the record and is valid
    // while the window keeps its content.
    CInputContainer* content = new CInputContainer;
    Ptr<CUIWindow> w(new CUIWindow(Ptr<CUIContainer>(content), UniString(L"a")));
    LayOut(*w);
    w->SetReadOnly(true);
    // 20 below the caption bar, so the press is meant for the content and not for the bar.
    const Vec2 inside(20.0f, CaptionBarHeight + 20.0f);
    EXPECT_TRUE(w->OnKeyEvent(65, true));
    EXPECT_FALSE(w->OnCharEvent('a'));
    EXPECT_FALSE(w->OnMouseClicked(inside, true));
    // The result and the delivery are separate things: the key and the release count as handled,
    // but the content sees neither of them.
    EXPECT_TRUE(w->OnMouseClicked(inside, false));
    EXPECT_TRUE(content->m_keys.empty());
    EXPECT_TRUE(content->m_clicks.empty());
    w->SetReadOnly(false);
    EXPECT_TRUE(w->OnMouseClicked(inside, true));
    // The same point now reaches the content, so it was the read-only state that held the earlier
    // press back. A single entry also shows that the earlier release was not delivered late.
    EXPECT_EQ(content->m_clicks, std::vector<bool>{true});
}

// An arrow only shows the focus; a confirm key (Return, Space, the pad's
// accept) also presses the focused control, so that Return answers a
// question at once.
TEST_F(UIWindow, TheFirstNavigationKeyInAMouseDrivenMenuSwitchesToTheKeyboard)
{
    const struct
    {
        int key;
        bool pad;      // the gamepad drives the menus already
        bool switches; // the press switches the menus to the keyboard
        bool swallow;  // the first press only switches
    } cases[] = {
        {13, false, true, false}, {32, false, true, false},  {182, false, true, false},
        {132, false, true, true}, {135, false, true, true},  {184, false, true, true},
        {185, false, true, true}, {65, false, false, false}, {13, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << (c.pad ? " with the gamepad" : ""));
        CTestMenus menus;
        menus.m_size = 1;
        menus.m_pad = c.pad;
        // The menus object lives for one pass, so it has to be uninstalled before the pass ends,
        // or the global would be left with a destroyed object.
        GUIMenus.Install(menus);
        CInputContainer* content = new CInputContainer;
        Ptr<CUIWindow> w(new CUIWindow(Ptr<CUIContainer>(content), UniString(L"a")));
        EXPECT_TRUE(w->OnKeyEvent(c.key, true));
        EXPECT_EQ(menus.m_key, c.switches);
        // Key 132 is swallowed once, so the counts are 0 and then 1. Key 13 switches too but goes
        // through at once, giving 1 and then 2.
        EXPECT_EQ(content->m_keys.size(), c.swallow ? 0u : 1u);
        EXPECT_TRUE(w->OnKeyEvent(c.key, true));
        EXPECT_EQ(content->m_keys.size(), c.swallow ? 1u : 2u) << "the next press reaches the content";
        GUIMenus.Uninstall(menus);
        w->Destroy();
    }
}

TEST_F(UIWindow, AModalWindowRefusesToBeMinimised)
{
    Ptr<CTestWindow> w = MakeWindow("a");
    w->SetModal(true);
    EXPECT_TRUE(w->m_visible) << "made visible by the manager";
    EXPECT_FALSE(w->SetMinimized(true));
    EXPECT_FALSE(w->m_minimized);
    // The window is not made non-modal again; turning the modal rules off is enough to let it be
    // minimised.
    VUIEnableModal.ForceSet(0);
    EXPECT_TRUE(w->SetMinimized(true));
}

TEST_F(UIWindow, TheRememberedControlRegainsTheFocus)
{
    CUIContainerOrder* content = new CUIContainerOrder;
    Ptr<CUIWindow> w(new CUIWindow(Ptr<CUIContainer>(content), UniString(L"a")));
    Ptr<CCountingItem> first(new CCountingItem), second(new CCountingItem);
    content->Add(Ptr<CUIItem>(first), UniString(), -1, false);
    content->Add(Ptr<CUIItem>(second), UniString(), -1, false);
    w->SetVisible(true);
    // Focusing the second control and not the first keeps a remembered control apart from one
    // merely picked by order.
    second->SetGlobalFocus();
    ASSERT_TRUE(w->m_hasFocus);
    ASSERT_EQ(w->GetControlWithFocus(), Ptr<CUIItem>(second));
    // Losing the focus stores the control in m_focusedItem. Regaining it hands the focus back and
    // clears the member, so an old control is not kept for later.
    w->SetFocus(false, true);
    EXPECT_EQ(w->m_focusedItem, Ptr<CUIItem>(second));
    w->SetFocus(true, true);
    EXPECT_TRUE(second->m_hasFocus);
    EXPECT_FALSE(first->m_hasFocus);
    EXPECT_FALSE(w->m_focusedItem);
}

TEST_F(UIWindow, DestroyGivesTheFocusBackUnlessTheItemWasDestroyed)
{
    for (const bool destroyedMeanwhile : {false, true})
    {
        SCOPED_TRACE(destroyedMeanwhile ? "destroyed meanwhile" : "alive");
        CUIContainerOrder* content = new CUIContainerOrder;
        Ptr<CUIWindow> opener(new CUIWindow(Ptr<CUIContainer>(content), UniString(L"opener")));
        Ptr<CCountingItem> control(new CCountingItem);
        content->Add(Ptr<CUIItem>(control), UniString(), -1, false);
        opener->SetVisible(true);
        Ptr<CTestWindow> dialog = MakeWindow("dialog");
        dialog->SetVisible(true);
        dialog->SetFocus(true, true);
        // The item is set after the dialog has taken the focus, and it is used when the dialog is
        // destroyed. Giving the focus to the control also makes its window, the opener, the focus
        // window again.
        dialog->SetItemToLostFocus(Ptr<CUIItem>(control));
        if (destroyedMeanwhile)
            control->Destroy();
        dialog->Destroy();
        EXPECT_EQ(control->m_hasFocus, !destroyedMeanwhile);
        EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), destroyedMeanwhile ? "" : "opener");
        // The opener is not destroyed by the test, so the manager is shut down after each pass to
        // keep it out of the next one's focus results.
        GUIFormsManager.Shutdown();
    }
}

TEST_F(UIWindow, AnAnimationThatCannotStartIsLoggedAndTheWindowShownPlainly)
{
    CTestAnimations animations;
    animations.AddFile("vx\\no_window", {"bg"});
    GUIWindowAnimations.Install(animations);
    // The two names fail at different points: "missing" was never added and cannot start, while
    // the other starts but has only a "bg" element. Both must end in the same state, with one log
    // line, no name, an id of -1 and full alpha.
    for (const char* name : {"missing", "vx\\no_window"})
    {
        SCOPED_TRACE(name);
        CWarningLog log(LOG_ERROR);
        Ptr<CTestWindow> w = MakeWindow("a");
        w->m_vuriviruName = String(name);
        EXPECT_TRUE(w->SetVisible(true));
        EXPECT_EQ(log.m_lines, std::vector<std::string>{std::string("Cannot start window vuriviru: ") + name + "\n"});
        EXPECT_TRUE(w->m_vuriviruName.IsEmpty());
        EXPECT_EQ(w->m_vuriviruId, -1);
        EXPECT_TRUE(GUIFormsManager.m_shownWindows.Contains(Ptr<CUIWindow>(w)));
        EXPECT_EQ(w->CalculateWindowAlpha(), 1.0f);
        EXPECT_TRUE(animations.m_playing.empty()) << "a started animation without a window element is stopped";
    }
    GUIWindowAnimations.Uninstall(animations);
}

class CDestroyObserver final : public CUIWindowObserver
{
public:
    void OnWindowDestroyed(Ptr<CUIWindow>) override { ++m_destroyed; }
    int m_destroyed = 0;
};

TEST_F(UIWindow, TheFirstDestroyOfAnAnimatedWindowOnlyPlaysItsClosing)
{
    CTestAnimations animations;
    animations.AddFile("vx\\window", {"window", "window_border", "bg", "window_caption"});
    GUIWindowAnimations.Install(animations);
    CDestroyObserver observer;
    Ptr<CTestWindow> w = MakeWindow("a");
    w->m_vuriviruName = String("vx\\window");
    w->m_animateClose = true;
    // The observer is declared before the window pointer, so it is destroyed after it.
    w->m_observer = &observer;
    w->SetVisible(true);
    EXPECT_EQ(animations.m_record,
              (std::vector<std::string>{"start vx\\window", "engine time 7", "in video 7", "inside window"}));
    EXPECT_EQ(animations.m_inside, Ptr<CUIWindow>(w));
    EXPECT_EQ(w->CalculateWindowAlpha(), 0.25f) << "the playing alpha and fade times the element's alpha";
    // Emptied so that the next comparison holds only the calls made by closing.
    animations.m_record.clear();

    w->Destroy();
    // The second call comes while the closing is still playing. The record below lists each
    // reversed element once, so it neither restarts the closing nor destroys the window.
    w->Destroy();
    EXPECT_EQ(animations.m_record, (std::vector<std::string>{"reverse window", "reverse window_border", "reverse bg"}));
    EXPECT_TRUE(w->m_closing);
    EXPECT_FALSE(w->m_destroyed);
    EXPECT_EQ(observer.m_destroyed, 0);

    w->m_animateClose = false; // as the frame's sweep does when the closing has played
    // With m_animateClose off, Destroy goes through: the observer is told once, the manager drops
    // the window, and the animation is stopped under the id 7 it was started with.
    w->Destroy();
    EXPECT_EQ(observer.m_destroyed, 1);
    EXPECT_TRUE(w->m_destroyed);
    EXPECT_FALSE(GUIFormsManager.m_windows.Contains(Ptr<CUIWindow>(w)));
    EXPECT_EQ(animations.m_record.back(), "stop 7");
    EXPECT_EQ(w->m_vuriviruId, -1);
    GUIWindowAnimations.Uninstall(animations);
}

TEST_F(UIWindow, InformationNamesTheCaptionAndTheModalState)
{
    // modal:1 needs both the window's own flag and the modal rules. Without the caption flag the
    // name stays empty, although "Title" was given.
    const struct
    {
        int flags;
        bool modal, rules;
        const char* information;
    } cases[] = {
        {127, true, true, "caption:'Title', modal:1"},
        {127, true, false, "caption:'Title', modal:0"},
        {127, false, true, "caption:'Title', modal:0"},
        {127 & ~CUIWindow::WINDOW_CAPTION, true, true, "caption:'', modal:1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.information);
        Ptr<CTestWindow> w = MakeWindow("Title", c.flags);
        // Set directly, since SetModal would also make the window visible.
        w->m_modal = c.modal;
        VUIEnableModal.ForceSet(c.rules ? 1 : 0);
        EXPECT_STREQ(w->GetInformation().c_str(), c.information);
    }
}
} // namespace
