// The forms manager's input routing: nothing while inactive, the keys it
// wants, presses on empty space, with hidden windows, on overlapping
// windows, on minimised bars and edge bands, resizing within the minimum,
// presses outside a modal window, the double click, and the pointer chosen
// by the window height.
#include "engine/input/Client.h"
#include "engine/shell/System.h"
#include "engine/ui/UIVars.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A window that notes the presses and keys it receives.
class CInputWindow : public CTestWindow
{
public:
    using CTestWindow::CTestWindow;
    // Keeps the position as it arrives, relative to the window's corner, and claims the press, so
    // the manager sees it as handled.
    bool OnMouseClicked(Vec2 position, bool down) override
    {
        m_clicks.push_back({position, down});
        return true;
    }
    // Claims a key going down but not its release.
    bool OnKeyEvent(int key, bool down) override
    {
        m_keys.push_back(key);
        return down;
    }
    struct SClick
    {
        Vec2 m_position;
        bool m_down;
    };
    std::vector<SClick> m_clicks;
    std::vector<int> m_keys;
};

// Counts the lost focus reports; the window passed in does not matter to the test.
class CLostFocusObserver final : public CUIWindowObserver
{
public:
    void OnWindowLostFocus(Ptr<CUIWindow>) override { ++m_lost; }
    int m_lost = 0;
};

// Mouse buttons reach the manager through KeyEvent as key numbers, side by side with ordinary keys
// such as 65.
constexpr int MouseLeft = 164;
constexpr int DoubleClick = 165;

// Switches the global manager on for one test and puts back what the tests change in it. The
// pointer position belongs to the client and is saved here as well, since Press overwrites it.
class UIFormsInput : public UIWindowFixture
{
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        m_savedPointer = GClient.m_mousePos;
        GUIFormsManager.SetActive(true);
    }
    void TearDown() override
    {
        GUIFormsManager.SetActive(false);
        // A test may end in the middle of a drag, as the one about the minimum size does, and the
        // next test must not start with a resize still running.
        GUIFormsManager.m_resizing = false;
        GClient.m_mousePos = m_savedPointer;
        UIWindowFixture::TearDown();
    }
    // Shown at (x, y) with size (w, h), not placed automatically.
    static Ptr<CInputWindow> Placed(const char* caption, float x, float y, float w, float h, int flags = -1)
    {
        Ptr<CInputWindow> window(
            new CInputWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString::FromString(caption), flags));
        window->SetVisible(true);
        // Position and size are written after the window is shown, with automatic placing off, so
        // the tests can rely on the exact numbers.
        window->m_autoPosition = false;
        window->m_position = Vec2(x, y);
        window->m_size = Vec2(w, h);
        return window;
    }
    static bool Press(float x, float y)
    {
        // KeyEvent takes no position; the manager reads the pointer from the client, so it has to
        // be set first.
        GClient.m_mousePos = Vec2(x, y);
        return GUIFormsManager.KeyEvent(MouseLeft, true);
    }

private:
    Vec2 m_savedPointer{0.0f, 0.0f};
};

TEST_F(UIFormsInput, InactiveTakesNothing)
{
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100);
    // The window gets the focus while the manager is still active. The refusals below therefore
    // come from the manager being inactive and not from a missing focus window.
    window->SetFocus(true, true);
    GUIFormsManager.SetActive(false);
    EXPECT_FALSE(GUIFormsManager.KeyUsable(MouseLeft));
    EXPECT_FALSE(GUIFormsManager.KeyUsable(65));
    EXPECT_FALSE(Press(150, 150));
    EXPECT_FALSE(GUIFormsManager.KeyEvent(65, true));
    EXPECT_FALSE(GUIFormsManager.CharEvent(65));
    EXPECT_FALSE(GUIFormsManager.MouseMove(Vec2(150, 150)));
    EXPECT_TRUE(window->m_clicks.empty());
}

TEST_F(UIFormsInput, WithoutAFocusWindowOnlyTheLeftButtonIsUsable)
{
    EXPECT_TRUE(GUIFormsManager.KeyUsable(MouseLeft));
    EXPECT_FALSE(GUIFormsManager.KeyUsable(DoubleClick));
    EXPECT_FALSE(GUIFormsManager.KeyUsable(65));
}

// With forced focus, a press that hits no window is claimed exactly when some window holds the
// focus, and that window keeps it. Without forcing, the press takes the focus away and is left to
// others.
TEST_F(UIFormsInput, APressOnEmptySpaceWithForcedFocusAnswersWhetherAWindowHoldsIt)
{
    VUIForceWindowFocus.ForceSet(1);
    EXPECT_FALSE(Press(10, 10)) << "no focus window";
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100);
    window->SetFocus(true, true);
    EXPECT_TRUE(Press(10, 10));
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(window)) << "the focus stays";
    VUIForceWindowFocus.ForceSet(0);
    EXPECT_FALSE(Press(10, 10));
    EXPECT_FALSE(GUIFormsManager.m_focusWindow) << "without forcing the focus goes";
}

TEST_F(UIFormsInput, WithWindowsHiddenOnlyPressesAndDoubleClicksReachTheFocusWindow)
{
    Ptr<CInputWindow> focus = Placed("A", 100, 100, 200, 100);
    Ptr<CInputWindow> other = Placed("B", 400, 100, 200, 100);
    focus->SetFocus(true, true);
    VUIWindowsVisible.ForceSet(0);
    EXPECT_TRUE(GUIFormsManager.KeyUsable(MouseLeft));
    EXPECT_TRUE(GUIFormsManager.KeyUsable(DoubleClick));
    EXPECT_FALSE(GUIFormsManager.KeyUsable(65));
    // The point lies on window B, but with windows hidden the press goes to the focus window A. It
    // arrives relative to A's corner: 450 - 100 = 350 and 150 - 100 = 50.
    EXPECT_TRUE(Press(450, 150));
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(focus)) << "no hit test";
    ASSERT_EQ(focus->m_clicks.size(), 1u);
    EXPECT_EQ(focus->m_clicks[0].m_position, Vec2(350, 50));
    EXPECT_TRUE(other->m_clicks.empty());
}

TEST_F(UIFormsInput, TheTopOfTwoOverlappingWindowsTakesThePress)
{
    Ptr<CInputWindow> low = Placed("Low", 100, 100, 200, 100);
    Ptr<CInputWindow> top = Placed("Top", 150, 120, 200, 100);
    low->SetFocus(true, true); // now on top: the other is below it
    top->SetFocus(true, true);
    // Drops anything noted while the focus changed, so the empty list at the end speaks for this
    // press alone.
    low->m_clicks.clear();
    // The point (200, 150) lies inside both windows: they share x from 150 to 300 and y from 120
    // to 200.
    EXPECT_TRUE(Press(200, 150));
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(top));
    EXPECT_EQ(top->m_clicks.size(), 1u);
    EXPECT_TRUE(low->m_clicks.empty());
}

TEST_F(UIFormsInput, APressOnAMinimisedBarRestoresAndFocusesWithoutTheWindowSeeingIt)
{
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100);
    window->SetMinimized(true);
    CUIFormsManager::CWindowMinimized& bar = GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(window)];
    // A rendered frame would fill in the bar's place and size. None is drawn here, so the test
    // writes them: the bar covers x 110 to 210 and y 600 to 640, and the press hits its far
    // corner.
    bar.m_barPosition = Vec2(110, 600);
    bar.m_barSize = Vec2(100, 40);
    EXPECT_TRUE(Press(210, 640)) << "edges included";
    EXPECT_FALSE(window->m_minimized);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(window));
    EXPECT_TRUE(window->m_clicks.empty());
}

TEST_F(UIFormsInput, TheEdgeBandIsThreePixelsEitherSide)
{
    struct SCase
    {
        float x, y;
        Vec2 edge;
    };
    // The window covers x 100 to 300 and y 100 to 200. 97 is exactly 3 outside and counts, 96.5 is
    // 3.5 outside and does not. At (97, 99) the point is left of the window and above it, beside
    // neither side's own length, so no edge is hit. At (101, 101) it is inside and near two sides,
    // which gives the corner.
    const SCase cases[] = {
        {97.0f, 150.0f, Vec2(-1, 0)},   {96.5f, 150.0f, Vec2(0, 0)},  {303.0f, 150.0f, Vec2(1, 0)},
        {200.0f, 97.0f, Vec2(0, -1)},   {200.0f, 203.0f, Vec2(0, 1)}, {97.0f, 99.0f, Vec2(0, 0)},
        {101.0f, 101.0f, Vec2(-1, -1)}, {200.0f, 150.0f, Vec2(0, 0)},
    };
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100, CUIWindow::DefaultFlags);
    window->SetFocus(true, true);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(GUIFormsManager.GetResizeType(Vec2(c.x, c.y)), c.edge);
    }
    EXPECT_TRUE(Press(97, 150));
    EXPECT_TRUE(GUIFormsManager.m_resizing);
    EXPECT_EQ(GUIFormsManager.m_resizeHorizontal, -1.0f);
    EXPECT_TRUE(window->m_clicks.empty()) << "the window does not see an edge press";
    // Releasing the button ends the resize, so the next press is judged afresh.
    GUIFormsManager.KeyEvent(MouseLeft, false);
    EXPECT_FALSE(GUIFormsManager.m_resizing);
    Press(96.5f, 150);
    EXPECT_FALSE(GUIFormsManager.m_resizing);
}

TEST_F(UIFormsInput, AResizeBelowTheMinimumIsIgnoredAndBackInRangeApplied)
{
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100);
    window->m_minSize = Vec2(120, 60);
    window->SetFocus(true, true);
    // The press takes hold of the right edge at x 300; the left edge stays at 100 during the moves
    // that follow.
    ASSERT_TRUE(Press(300, 150)); // right edge
    const int version = window->m_container->m_version;
    // 210 - 100 = 110 is below the minimum of 120. The move is dropped and the width stays 200; it
    // is not set to the minimum.
    EXPECT_FALSE(GUIFormsManager.MouseMove(Vec2(210, 150))) << "width 110";
    EXPECT_EQ(window->m_size, Vec2(200, 100));
    // The drag goes on after the refused move: 250 - 100 = 150 is allowed and is applied.
    GUIFormsManager.MouseMove(Vec2(250, 150));
    EXPECT_EQ(window->m_size, Vec2(150, 100));
    EXPECT_EQ(window->m_position, Vec2(100, 100));
    // A size chosen by hand switches automatic sizing off.
    EXPECT_FALSE(window->m_autoSize);
    EXPECT_GT(window->m_container->m_version, version) << "the layout is invalidated";
}

TEST_F(UIFormsInput, APressOutsideAFocusedModalWindowTellsItsObserverAndStillReachesIt)
{
    VUIEnableModal.ForceSet(1);
    Ptr<CInputWindow> modal =
        Placed("Modal", 100, 100, 200, 100, CUIWindow::DefaultFlags & ~CUIWindow::WINDOW_RESIZABLE);
    CLostFocusObserver observer;
    modal->m_observer = &observer;
    modal->SetModal(true);
    // SetModal alone has brought the window the focus; the test never asks for it.
    ASSERT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(modal));
    EXPECT_TRUE(Press(50, 60));
    EXPECT_EQ(observer.m_lost, 1);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(modal));
    ASSERT_EQ(modal->m_clicks.size(), 1u);
    // The window also receives presses outside its area, so its coordinates can be negative: 50 -
    // 100 = -50 and 60 - 100 = -40.
    EXPECT_EQ(modal->m_clicks[0].m_position, Vec2(-50, -40));
    // The observer is a local object, so the window lets go of it before the test returns.
    modal->m_observer = nullptr;
}

TEST_F(UIFormsInput, ADoubleClickReachesTheKeyEvent)
{
    Ptr<CInputWindow> window = Placed("A", 100, 100, 200, 100);
    window->SetFocus(true, true);
    EXPECT_TRUE(GUIFormsManager.KeyEvent(DoubleClick, true));
    // A double click arrives as a key and not as a press, so a window that handles only presses
    // does not notice it.
    EXPECT_EQ(window->m_keys, std::vector<int>{DoubleClick});
    EXPECT_TRUE(window->m_clicks.empty());
}

TEST_F(UIFormsInput, ThePointerClassFollowsTheWindowHeight)
{
    // Stand-in handles: SDL only compares them with its own list.
    SDL_Cursor* const fake[4] = {reinterpret_cast<SDL_Cursor*>(0x1000), reinterpret_cast<SDL_Cursor*>(0x2000),
                                 reinterpret_cast<SDL_Cursor*>(0x3000), reinterpret_cast<SDL_Cursor*>(0x4000)};
    SDL_Cursor* saved[4];
    for (int i = 0; i < 4; ++i)
    {
        saved[i] = GSystem.m_cursors[i];
        GSystem.m_cursors[i] = fake[i];
    }
    SDL_Cursor* const savedCurrent = GSystem.m_currentCursor;
    const uint32_t savedHeight = GRender.m_renderHeight;
    struct SCase
    {
        uint32_t height;
        int cursor;
    };
    // The pairs sit on both sides of the limits 768, 1024 and 1200; a limit itself already belongs
    // to the larger pointer.
    const SCase cases[] = {{767, 0}, {768, 1}, {1023, 1}, {1024, 2}, {1199, 2}, {1200, 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.height);
        GRender.m_renderHeight = c.height;
        GUIFormsManager.UpdateCursor();
        EXPECT_EQ(GUIFormsManager.m_arrowCursor, fake[c.cursor]);
        EXPECT_EQ(GSystem.m_currentCursor, fake[c.cursor]);
    }
    // The height is still 1200 from the last case, so the pointer now missing is the one that
    // would be chosen.
    GSystem.m_cursors[3] = nullptr;
    GUIFormsManager.UpdateCursor();
    for (SDL_Cursor* cursor : fake)
        EXPECT_NE(GUIFormsManager.m_arrowCursor, cursor) << "a missing cursor gives SDL's arrow";
    for (int i = 0; i < 4; ++i)
        GSystem.m_cursors[i] = saved[i];
    GSystem.m_currentCursor = savedCurrent;
    GRender.m_renderHeight = savedHeight;
    // The manager must not keep a made-up handle after the test, so its pointer is cleared once
    // the system's own are back.
    GUIFormsManager.m_arrowCursor = nullptr;
}
} // namespace
