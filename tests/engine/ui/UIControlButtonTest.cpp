// The button in a window on the line renderer without a device and the test
// font (20 high, glyphs 10 wide): the deferred click of a plain button and
// the window it locks, toggles, the press band, the size hints, the hover
// zoom, images, the bevel and a caption too narrow for its box.
#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "core/messaging/EventManager.h"
#include "engine/input/Client.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CClickRecorder : public CUIItemObserver
{
public:
    void OnControlClicked(Ptr<CUIControl>) override { m_record.push_back("clicked"); }
    void OnControlValueChanged(Ptr<CUIControl>) override { m_record.push_back("value"); }
    std::vector<std::string> m_record;
};

class UIControlButton : public UIFrameFixture
{
protected:
    static constexpr int KeyMouseLeft = 164, KeyEnter = 13;
    static constexpr float X = 100, Y = 100, W = 80, H = 28; // the box: 20 + 2 x 4

    void SetUp() override
    {
        UIFrameFixture::SetUp();
        DefaultSkin().m_transparency = 1.0f;
        m_window = MakeWindow("buttons");
        m_window->SetVisible(true);
        m_window->SetFocus(true, true);
    }
    void TearDown() override
    {
        // The key states and the event queue are global and outlast the test body. Queued clicks
        // are delivered while the window and both recorders still exist, and the window goes only
        // after that.
        GClient.m_keyStates[KeyMouseLeft].m_down = false;
        GEventManager.Tick();
        m_window->Destroy();
        UIFrameFixture::TearDown();
    }

    // Puts a fresh button into the fixture's window, because the lock the tests look at is the
    // window's. Two observers are attached so that a notice which reaches one and misses the other
    // shows up.
    Ptr<CUIControlButton> Button(const wchar_t* caption, bool toggle = false)
    {
        Ptr<CUIControlButton> button(new CUIControlButton(UniString(caption), toggle));
        static_cast<CUIContainerOrder&>(*m_window->m_container).Add(Ptr<CUIItem>(button), UniString(), -1, false);
        button->SetObserver(&m_first);
        button->SetObserver(&m_second);
        button->PrecalculateSize();
        return button;
    }
    // Renders the button directly and not through its window, so its place is known. The pointer
    // is set in screen coordinates while OnMouseClicked takes a position relative to the button:
    // pointer (110, 110) goes with a click at (10, 10).
    void Frame(CUIControlButton& button, Vec2 size = Vec2(W, H))
    {
        StartFrame();
        button.Render(Vec2(X, Y), size, nullptr);
    }
    // Sets just the polled key state. The event is a separate call to OnMouseClicked, and a
    // complete press or release needs both.
    static void Mouse(bool down) { GClient.m_keyStates[KeyMouseLeft].m_down = down; }
    static CPath PathOf(const char* name)
    {
        CPath path;
        path.Set(name);
        return path;
    }

    Ptr<CTestWindow> m_window;
    CClickRecorder m_first, m_second;
};

// A press alone reports nothing. The release decides by where the pointer is, and the notice then
// waits in the event queue until the next Tick. A press by key is reported wherever the pointer
// stands.
TEST_F(UIControlButton, APlainButtonReportsOneDispatchAfterTheReleaseOverIt)
{
    struct SCase
    {
        const char* what;
        bool byKey;
        Vec2 releasedAt;
        bool reported;
    };
    const SCase cases[] = {
        {"released over it", false, Vec2(X + 10, Y + 10), true},
        {"released outside", false, Vec2(X + W + 20, Y + 10), false},
        {"by Enter, pointer away", true, Vec2(0, 0), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_first.m_record.clear();
        m_second.m_record.clear();
        Ptr<CUIControlButton> button = Button(L"Ok");
        Frame(*button);
        SetPointer(X + 10, Y + 10);
        if (c.byKey)
            EXPECT_TRUE(button->OnKeyEvent(KeyEnter, true));
        else
        {
            Mouse(true);
            EXPECT_TRUE(button->OnMouseClicked(Vec2(10, 10), true));
        }
        EXPECT_EQ(m_window->m_readOnly, !c.byKey) << "the mouse locks the window, a key does not";
        if (!c.byKey)
        {
            Frame(*button);
            GEventManager.Tick();
            EXPECT_TRUE(m_window->m_readOnly) << "still held";
            EXPECT_TRUE(m_first.m_record.empty());
        }

        Mouse(false);
        SetPointer(c.releasedAt.x, c.releasedAt.y);
        // The release is turned into button coordinates: (110, 110) becomes (10, 10), inside, and
        // (200, 110) becomes (100, 10), which is 20 past the width of 80.
        EXPECT_TRUE(button->OnMouseClicked(c.releasedAt - Vec2(X, Y), false));
        Frame(*button);
        EXPECT_TRUE(m_first.m_record.empty()) << "queued, not yet delivered";
        GEventManager.Tick();
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"clicked", "value"} : std::vector<std::string>{};
        EXPECT_EQ(m_first.m_record, expected);
        EXPECT_EQ(m_second.m_record, expected);
        EXPECT_FALSE(m_window->m_readOnly) << "unlocked";
        GEventManager.Tick();
        EXPECT_EQ(m_first.m_record, expected) << "once";
        button->Destroy();
    }
}

// Unlike a plain button, a toggle changes its state and tells its observers inside OnMouseClicked
// itself. No release, frame or Tick is needed, and the window is not locked.
TEST_F(UIControlButton, AToggleReportsOnThePressItselfAndShowsItsOnImage)
{
    Ptr<CUIControlButton> button = Button(L"Toggle", true);
    CTextureRes normal(PathOf("normal")), on(PathOf("on"));
    // The slots are raw pointers, so storing a texture in one counts nothing. The references are
    // taken by hand to match what Destroy gives back, and the button has to be destroyed before
    // these locals leave the scope.
    normal.AddRef(false, 0);
    on.AddRef(false, 0);
    button->m_images[0] = &normal;
    // Slot 0 holds the normal image, 1 the read-only one and 2 the one for the pressed state. Slot
    // 1 stays empty, which the read-only check below depends on.
    button->m_images[2] = &on;
    EXPECT_EQ(button->ShownImage(), 0);
    Frame(*button);
    Mouse(true);
    button->OnMouseClicked(Vec2(10, 10), true);
    EXPECT_TRUE(button->m_pressed);
    EXPECT_EQ(m_first.m_record, (std::vector<std::string>{"clicked", "value"}));
    EXPECT_FALSE(m_window->m_readOnly);
    EXPECT_EQ(button->ShownImage(), 2);
    button->SetReadOnly(true);
    // The button is still pressed here, so read-only outranks the on state: with slot 1 empty the
    // choice falls back to slot 0 and not to slot 2.
    EXPECT_EQ(button->ShownImage(), 0) << "no read-only image: the normal one";
    button->SetReadOnly(false);
    Mouse(false);
    Frame(*button);
    GEventManager.Tick();
    EXPECT_EQ(m_first.m_record.size(), 2u) << "nothing queued";
    EXPECT_TRUE(button->m_pressed) << "stays on";
    button->OnKeyEvent(32, true);
    EXPECT_FALSE(button->m_pressed);
    EXPECT_EQ(m_first.m_record.size(), 4u);
    EXPECT_EQ(button->ShownImage(), 0);
    button->Destroy();
    EXPECT_EQ(normal.GetRefCount(), 0) << "given back";
    EXPECT_EQ(on.GetRefCount(), 0);
}

TEST_F(UIControlButton, APressOutsideTheBoxBandDoesNothing)
{
    Ptr<CUIControlButton> button = Button(L"Ok");
    // Taller than its box: the box stands 16 below the top.
    Frame(*button, Vec2(W, 60));
    // The box is 28 high and centred: (60 - 28) / 2 = 16, so the band that reacts runs from 16 to
    // 44. Of the presses below, 5 lies above it, 50 below it and 20 inside.
    EXPECT_EQ(button->m_boxTop, 16.0f);
    Mouse(true);
    for (float y : {5.0f, 50.0f})
    {
        // The click is taken even where it has no effect, so the return value does not tell
        // whether the button was pressed.
        EXPECT_TRUE(button->OnMouseClicked(Vec2(10, y), true));
        EXPECT_FALSE(button->m_pressed);
        EXPECT_FALSE(m_window->m_readOnly);
    }
    EXPECT_TRUE(button->OnMouseClicked(Vec2(10, 20), true));
    EXPECT_TRUE(button->m_pressed);
    EXPECT_TRUE(button->OnKeyEvent('a', true)) << "any key is taken";
}

// The minimum counts at most ten characters, the preferred width the whole caption. For twelve
// characters that may shrink, the minimum is 10 x 10 x 0.75 + 8 = 83 and the preferred width 12 x
// 10 + 8 = 128, without the factor.
TEST_F(UIControlButton, ShortCaptionsGetTwoFontHeightsLongOnesCountTen)
{
    struct SCase
    {
        const wchar_t* caption;
        bool shrink;
        float minimum, preferred;
    };
    const SCase cases[] = {
        // "abc" 30 wide: (30 + 2 x 20) x 0.75 when it may shrink; margins 8.
        {L"abc", true, 52.5f + 8, 52.5f + 8},
        {L"abc", false, 70 + 8, 70 + 8},
        // Twelve characters, 120 wide: the first ten count, with no extra.
        {L"abcdefghijkl", true, 75 + 8, 120 + 8},
        {L"abcdefghijkl", false, 100 + 8, 120 + 8},
        {L"", true, 8, 8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(String::FromLocString(c.caption).c_str());
        Ptr<CUIControlButton> button(new CUIControlButton(UniString(c.caption), false));
        button->m_shrinkFontToFit = c.shrink;
        ASSERT_TRUE(button->PrecalculateSize());
        EXPECT_EQ(button->m_minSize, Vec2(c.minimum, 28));
        EXPECT_EQ(button->m_preferredSize, Vec2(c.preferred, 28));
    }
    Ptr<CUIControlButton> menu(new CUIControlButton(UniString(L"abc"), false));
    // These limits are counted in font heights and replace the width got from the caption: 6 x 20
    // + 8 = 128, where "abc" alone gives 78 at most.
    menu->m_minWidth = 6;
    menu->m_maxWidth = 8;
    menu->PrecalculateSize();
    EXPECT_EQ(menu->m_minSize.x, 6 * 20 + 8);
    EXPECT_EQ(menu->m_maxSize, Vec2(8 * 20 + 8, 28));
}

// The scale moves by the distance between 1 and the skin's zoom, times the frame time, times 10:
// 0.5 x 0.04 x 10 = 0.2 a frame. It goes 1.2, 1.4 and then stops at 1.5 instead of reaching 1.6.
TEST_F(UIControlButton, TheHoverZoomGrowsTowardTheSkinsZoomAndBack)
{
    DefaultSkin().m_hoverZoom = 1.5f;
    Ptr<CUIControlButton> button = Button(L"Ok");
    GSystem.m_engineDelta = 0.04f;
    SetPointer(X + 5, Y + 5);
    Frame(*button);
    EXPECT_NEAR(button->m_scale, 1.0f + 0.5f * 0.04f * 10, 1e-5f);
    for (int i = 0; i < 5; ++i)
        Frame(*button);
    EXPECT_EQ(button->m_scale, 1.5f) << "not passing the zoom";
    SetPointer(0, 0);
    Frame(*button);
    EXPECT_NEAR(button->m_scale, 1.3f, 1e-5f);
}

TEST_F(UIControlButton, ImagesLoadOnceAndAFourthNameIsIgnored)
{
    Ptr<CUIControlButton> button = Button(L"Ok");
    TDynArray<String> names;
    for (const char* name : {"btn_normal", "btn_ro", "btn_on", "btn_fourth"})
        names.PushBack(String(name));
    const int32_t before = button->m_version;
    button->SetImage(names);
    EXPECT_GT(button->m_version, before);
    EXPECT_EQ(button->m_imageNames[2], String("btn_on"));
    // m_textColor serves as the neighbour that a write for the fourth name would spoil, so it must
    // still be 0.
    EXPECT_EQ(button->m_textColor, 0u) << "nothing written past the slots";
    const uint32_t loaded = GTexRes.GetResources().Count();
    const int32_t after = button->m_version;
    button->SetImage(names);
    EXPECT_EQ(button->m_version, after);
    EXPECT_EQ(GTexRes.GetResources().Count(), loaded);
    EXPECT_FALSE(button->m_images[0]) << "no such file: the slot stays empty";
}

TEST_F(UIControlButton, AButtonDestroyedWhileHeldLeavesItsWindowUnlocked)
{
    // In the held case the mouse is not released; in the other a frame has seen the key up but no
    // Tick has delivered the click. Destroy has to leave the window unlocked and the observers
    // silent in both.
    for (bool released : {false, true})
    {
        SCOPED_TRACE(released ? "released, the click queued" : "held");
        m_first.m_record.clear();
        Ptr<CUIControlButton> button = Button(L"Ok");
        Frame(*button);
        SetPointer(X + 10, Y + 10);
        Mouse(true);
        button->OnMouseClicked(Vec2(10, 10), true);
        ASSERT_TRUE(m_window->m_readOnly);
        if (released)
        {
            Mouse(false);
            Frame(*button);
        }
        button->Destroy();
        EXPECT_FALSE(m_window->m_readOnly);
        GEventManager.Tick();
        EXPECT_TRUE(m_first.m_record.empty()) << "a destroyed button reports nothing";
        Mouse(false);
    }
}

TEST_F(UIControlButton, TheFallbackBevelIsLightAboveAndDarkBelowSunkenWhilePressed)
{
    DefaultSkin().m_plainControls = false;
    DefaultSkin().m_colors[GUIWindowColorButtonBorder] = 0xFFFFFFFFu;
    DefaultSkin().m_colors[GUIWindowColorButtonBackground] = 0xFF202020u;
    Ptr<CUIControlButton> button = Button(L"Ok");
    Frame(*button);
    const std::vector<std::string> drawn = Drawings();
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], "quad FF202020 100,100 180,128");
    EXPECT_EQ(drawn[1], "rect FFFFFFFF 100,100 180,128") << "light left and top";
    EXPECT_EQ(drawn[2].substr(0, 10), "print 'Ok'");
    Mouse(true);
    button->OnMouseClicked(Vec2(10, 10), true);
    Frame(*button);
    // The pressed edge is the border colour at six tenths with its alpha kept: 255 x 0.6 = 153,
    // which is 0x99.
    EXPECT_EQ(Drawings()[1], "rect FF999999 100,100 180,128") << "dark left and top";
}

TEST_F(UIControlButton, ACaptionNarrowerThanThreeGlyphsShowsTheDotsAlone)
{
    struct SCase
    {
        float width;
        bool middle;
        const char* shown;
    };
    // The margins take 8 of the width and each glyph 10. With 60 left, three of the six places go
    // to the dots: "Can" stays when the end is cut, "Ca" and the last "e" when the middle is. The
    // full caption needs 11 x 10 = 110 and fits in 200.
    const SCase cases[] = {
        {30, false, "..."},              // 22 available: two glyphs
        {8 + 60, false, "Can..."},       // six glyphs
        {8 + 60, true, "Ca...e"},        // six glyphs, cut in the middle
        {8 + 200, false, "Cancel here"}, // fits
    };
    for (const SCase& c : cases)
    {
        Ptr<CUIControlButton> button = Button(L"Cancel here");
        button->m_shrinkFontToFit = false;
        button->m_ellipsisInMiddle = c.middle;
        Frame(*button, Vec2(c.width, H));
        EXPECT_EQ(Printed(), std::vector<std::string>{c.shown}) << c.width;
        button->Destroy();
    }
}
} // namespace

namespace
{
// A row of buttons inside a window that keeps the focus: Tab from the
// forms manager walks them and wraps to the first.
TEST_F(UIControlButton, TabWalksARowOfButtonsAndWraps)
{
    Ptr<CUIContainerOrder> row(new CUIContainerOrder(false));
    std::vector<Ptr<CUIControlButton>> buttons;
    for (const wchar_t* caption : {L"Ok", L"Toggle", L"Close"})
    {
        buttons.push_back(Ptr<CUIControlButton>(new CUIControlButton(UniString(caption), false)));
        row->Add(Ptr<CUIItem>(buttons.back()), UniString(), -1, false);
    }
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    // A fresh label refuses the focus, so although it comes first the window's focus goes to "Ok".
    content->Add(
        Ptr<CUIItem>(new CUIControlLabel(UniString(L"label"), String(), Vec2(99999, 99999), 0xFFFFFFFFu, String())),
        UniString(), -1, false);
    content->Add(Ptr<CUIItem>(row), UniString(), -1, false);
    Ptr<CTestWindow> window(new CTestWindow(Ptr<CUIContainer>(content), UniString(L"keeps"),
                                            CUIWindow::DefaultFlags | CUIWindow::WINDOW_KEEP_FOCUS));
    window->SetVisible(true);
    window->SetFocus(true, true);
    // Returns a std::string and not a pointer, because the String behind c_str() may be a
    // temporary that ends with the statement.
    const auto focused = [&]() -> std::string
    {
        for (const Ptr<CUIControlButton>& button : buttons)
            if (button->m_hasFocus)
                return button->GetAsSimpleString().c_str();
        return "none";
    };
    EXPECT_EQ(focused(), "Ok");
    for (const char* next : {"Toggle", "Close", "Ok"})
    {
        EXPECT_TRUE(GUIFormsManager.CharEvent(9));
        EXPECT_EQ(focused(), next);
    }
    window->Destroy();
}
TEST_F(UIControlButton, TheBoxFollowsTheSkinFontAndItsReload)
{
    // The box is the font's height and two margins of 4, centred in 60.
    static constexpr const char* Path = "data/fonts_unicode/button_tall.fnt";
    const auto writeFont = [](uint16_t lineHeight)
    {
        FontWriter::SFontFile font = FontTestSupport::Font("button_tall", {'O', 'k'});
        font.common.lineHeight = lineHeight;
        const std::vector<uint8_t> bytes = FontWriter::Write(font);
        GFileSystem.SetVirtualFile(String(Path), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    };
    const String saved = DefaultSkin().m_font;
    Ptr<CUIControlButton> button = Button(L"Ok");
    Frame(*button, Vec2(W, 60));
    EXPECT_EQ(button->m_boxTop, 16.0f) << "the 20-high test font";

    writeFont(40);
    DefaultSkin().m_font = String("button_tall");
    const float tall = GFontRender.GetFontHeight(String("button_tall"));
    // The height is asked of the renderer and not assumed. If it were 20 again, the next check
    // would hold without the button having noticed anything.
    ASSERT_GT(tall, 20.0f);
    // No caption or size of the button is set again between the frames, so Render itself has to
    // notice the other font.
    Frame(*button, Vec2(W, 60));
    EXPECT_EQ(button->m_boxTop, (60.0f - tall - 8.0f) * 0.5f) << "another font";

    // The same name loaded again with other metrics.
    GFontRender.UnloadFonts();
    // The renderer and the resource manager both have to forget the font; otherwise the old
    // metrics could still answer to the name "button_tall".
    GFontRes.Shutdown();
    writeFont(30);
    const float reloaded = GFontRender.GetFontHeight(String("button_tall"));
    ASSERT_LT(reloaded, tall);
    Frame(*button, Vec2(W, 60));
    EXPECT_EQ(button->m_boxTop, (60.0f - reloaded - 8.0f) * 0.5f) << "the font reloaded";

    DefaultSkin().m_font = saved;
    GFontRender.UnloadFonts();
    GFileSystem.RemoveVirtualFile(String(Path));
}
} // namespace
