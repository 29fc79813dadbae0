// The colour swatch in a window on the line renderer without a device and
// the test font (20 high, glyphs 10 wide): colours from linear vectors and
// back, the "HDR" mark, alpha over the checkerboard and in a bound Vec4,
// the size hints, and the "Pick color" dialog: how it is built, followed,
// cancelled, kept, refused while open or just closed, and closed with the
// swatch. The swatch is drawn 120 x 46 at (100, 100): its area starts at
// (103, 103), 114 x 40.
#include "engine/editor/UIControlColorPicker.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIEditorControls.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Stores the colour the control reports at the moment of each notice, so a test can compare both
// the number of notices and their order. A control that gave no unsigned value would be recorded
// as 0.
class CValueRecorder : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        uint32_t value = 0;
        control->GetValueToUInt(value, false);
        m_values.push_back(value);
    }
    std::vector<uint32_t> m_values;
};

class UIControlColor : public UIFrameFixture
{
protected:
    static constexpr float X = 100, Y = 100, W = 120, H = 46;

    void SetUp() override
    {
        UIFrameFixture::SetUp();
        DefaultSkin().m_transparency = 1.0f;
        m_window = MakeWindow("swatches");
        m_window->SetVisible(true);
        m_window->SetFocus(true, true);
    }
    // The swatches go before the window that contains them, and destroying a swatch also closes a
    // dialog it still has open, so a test may end without answering it.
    void TearDown() override
    {
        for (const Ptr<CUIControlColor>& swatch : m_swatches)
            swatch->Destroy();
        m_swatches.clear();
        m_window->Destroy();
        UIFrameFixture::TearDown();
    }

    // The swatches of a test share one recorder, so a test that counts notices clears it first.
    // The cast to CUIContainerOrder is unchecked and relies on the kind of container MakeWindow
    // builds. HDR is on unless a test turns it off.
    Ptr<CUIControlColor> Swatch(unsigned colour, float intensity = 1.0f, bool alpha = false, bool hdr = true,
                                int widthChars = -1)
    {
        Ptr<CUIControlColor> swatch(new CUIControlColor(alpha, hdr, ColorHDR(colour, intensity), widthChars));
        static_cast<CUIContainerOrder&>(*m_window->m_container).Add(Ptr<CUIItem>(swatch), UniString(), -1, false);
        swatch->SetObserver(&m_counter);
        m_swatches.push_back(swatch);
        return swatch;
    }
    void Frame(CUIControlColor& swatch)
    {
        StartFrame();
        swatch.Render(Vec2(X, Y), Vec2(W, H), nullptr);
    }
    // The swatch's own fill: the quad drawn just before its white outline.
    std::string SwatchFill()
    {
        const std::vector<std::string> drawn = Drawings();
        // Starts at 1 so that there is an entry before the outline to return. If no white outline
        // was drawn, the result is the word none, which matches no expected fill.
        for (size_t i = 1; i < drawn.size(); ++i)
            if (drawn[i].rfind("rect FFFFFFFF", 0) == 0)
                return drawn[i - 1];
        return "none";
    }
    // Opens the dialog by a press in the swatch's band.
    void Open(CUIControlColor& swatch)
    {
        // Rendered first because the press is placed from m_boxTop, the top of the band within the
        // item.
        Frame(swatch);
        swatch.OnMouseClicked(Vec2(10, swatch.m_boxTop + 5), true);
        // A failed assertion leaves this helper but not the test that called it, so the caller
        // goes on with a null dialog.
        ASSERT_TRUE(swatch.m_dialogWindow);
        ASSERT_TRUE(swatch.m_picker);
    }
    // A pick in the dialog's wheel.
    static void Pick(CUIControlColor& swatch, unsigned colour)
    {
        float h = 0, s = 0, l = 0;
        CUIForms::RGB2HSL(colour, h, s, l);
        // Sets the colour on the wheel inside the picker, not on the swatch, so the change has to
        // travel through the picker to reach the swatch, its bound vector and its observer as a
        // user's pick would.
        static_cast<CUIControlColorPicker&>(*swatch.m_picker).m_circle->SetColorHSL(colour, h, s, l);
    }
    // Tests compare this with a count taken beforehand, since the window holding the swatches is
    // registered too.
    static int Windows() { return static_cast<int>(GUIFormsManager.m_windows.Count()); }

    Ptr<CTestWindow> m_window;
    std::vector<Ptr<CUIControlColor>> m_swatches;
    CValueRecorder m_counter;
};

// A colour brighter than 1 is divided by its largest component, which becomes the intensity: (2,
// 1, 0.5) gives 2 and (1, 0.5, 0.25), packed as FF, 80, 40. One within 1 is not scaled up and
// keeps intensity 1. With the NaN taken as 0, 0.5 / 3 x 255 = 42.5 rounds to 43, hex 2B.
TEST_F(UIControlColor, ALinearColourGivesTheIntensityAndBack)
{
    struct SCase
    {
        const char* what;
        Vec3 linear;
        unsigned colour;
        float intensity;
        bool hdr;
        Vec3 back;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SCase cases[] = {
        {"bright, in HDR", Vec3(2, 1, 0.5f), 0xFFFF8040u, 2.0f, true, Vec3(2, 1, 0.5f)},
        {"bright, without HDR", Vec3(2, 1, 0.5f), 0xFFFF8040u, 2.0f, false, Vec3(1, 0.5f, 0.25f)},
        {"within full brightness", Vec3(0.5f, 0.25f, 0), 0xFF804000u, 1.0f, true, Vec3(0.5f, 0.25f, 0)},
        {"a NaN component counts as 0", Vec3(0.5f, nan, 3), 0xFF2B00FFu, 3.0f, true, Vec3(0.5f, 0, 3)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlColor> swatch = Swatch(0xFF000000u, 1.0f, false, c.hdr);
        m_counter.m_values.clear();
        swatch->SetValue(c.linear);
        EXPECT_EQ(swatch->Value(), c.colour);
        // The intensity is kept even when HDR is off; it is reading the colour back that leaves it
        // out, so (2, 1, 0.5) returns as (1, 0.5, 0.25).
        EXPECT_EQ(swatch->m_intensity, c.intensity);
        EXPECT_TRUE(m_counter.m_values.empty()) << "no notice";
        const Vec3 back = swatch->GetAsVec3();
        // Packing to 8 bits loses up to part of a step of 1/255, and the intensity multiplies that
        // loss on the way back, so the tolerance grows with it.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c.back[i], c.intensity / 255.0f) << i;
    }
}

// Hex 80 is 128, and twice that is 256: past 255, so it is clipped to FF and marked. Hex 7F is 127
// and gives 254, hex FE, with no mark. Reaching exactly 255, as plain white does, is not enough.
TEST_F(UIControlColor, TheHDRMarkShowsOnlyWhenTheScaledColourPassesFullBrightness)
{
    struct SCase
    {
        unsigned colour;
        float intensity;
        bool hdr;
        bool marked;
        const char* fill;
    };
    const SCase cases[] = {
        {0xFFFF0000u, 2.0f, true, true, "quad FFFF0000"},
        {0xFF800000u, 2.0f, true, true, "quad FFFF0000"}, // 128 x 2 passes 255
        {0xFF7F0000u, 2.0f, true, false, "quad FFFE0000"},
        {0xFFFFFFFFu, 1.0f, true, false, "quad FFFFFFFF"},
        {0xFFFF0000u, 2.0f, false, false, "quad FFFF0000"}, // without HDR the intensity is 1
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " x " << c.intensity);
        Ptr<CUIControlColor> swatch = Swatch(c.colour, c.intensity, false, c.hdr);
        Frame(*swatch);
        const std::vector<std::string> printed = Printed();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "HDR"), c.marked ? 1 : 0);
        EXPECT_EQ(SwatchFill(), std::string(c.fill) + " 107,107 212,138");
        if (c.marked)
        {
            EXPECT_EQ(GFontRender.m_printed[0].m_font, StringGeneric);
        }
    }
}

TEST_F(UIControlColor, AlphaShowsTheCheckerboardOrIsForcedOpaqueInABoundVec4)
{
    // Kept: the swatch lets the checkerboard through.
    Ptr<CUIControlColor> kept = Swatch(0x80FF0000u, 1.0f, true);
    Frame(*kept);
    const std::vector<std::string> drawn = Drawings();
    // The cells are 11 square and alternate between light and dark, starting light in the corner
    // of the area at (103, 103).
    EXPECT_EQ(drawn.front(), "quad FFAAAAAA 103,103 114,114") << "the checkerboard's first cell";
    EXPECT_EQ(drawn[1], "quad FF555555 103,114 114,125") << "below it, dark";
    EXPECT_EQ(SwatchFill(), "quad 80FF0000 107,107 212,138");

    // Not kept: a bound Vec4's w is ignored when drawn and written back as 1.
    Ptr<CUIControlColor> forced = Swatch(0xFF000000u, 1.0f, false);
    Vec4 bound(1.0f, 0.0f, 0.0f, 0.5f);
    // Once bound, the vector is what gets drawn: the swatch was built black, but the next frame
    // shows the vector's red, with its w of 0.5 replaced by full opacity.
    forced->m_boundVec4 = &bound;
    Frame(*forced);
    EXPECT_EQ(SwatchFill(), "quad FFFF0000 107,107 212,138");
    Open(*forced);
    // The pick carries an alpha of hex 80 to show that it is dropped: w comes back as 1 and not as
    // a half.
    Pick(*forced, 0x800000FFu);
    EXPECT_EQ(bound, Vec4(0.0f, 0.0f, 1.0f, 1.0f));

    Ptr<CUIControlColor> withAlpha = Swatch(0xFF000000u, 1.0f, true);
    Vec4 kept4(0.0f, 1.0f, 0.0f, 0.5f);
    withAlpha->m_boundVec4 = &kept4;
    Frame(*withAlpha);
    EXPECT_EQ(SwatchFill(), "quad 8000FF00 107,107 212,138");
}

// Picks reach the bound vector at once, scaled by the intensity of 2, so pure blue is stored as
// (0, 0, 2). Cancel sends one more notice with the opening colour. Ok repeats the last pick in a
// final notice, but sends none if that pick equals the opening colour.
TEST_F(UIControlColor, CancelRestoresTheOpeningColourAndOkKeepsTheLastPick)
{
    struct SCase
    {
        const char* what;
        bool ok;
        std::vector<unsigned> picks;
        std::vector<uint32_t> notices; // after the opening
        unsigned kept;
        Vec3 vector; // the bound vector after closing
    };
    const unsigned opening = 0xFFFF0000u;
    const SCase cases[] = {
        {"Cancel after picks",
         false,
         {0xFF00FF00u, 0xFF0000FFu},
         {0xFF00FF00u, 0xFF0000FFu, opening},
         opening,
         Vec3(2, 0, 0)},
        {"Ok after picks",
         true,
         {0xFF00FF00u, 0xFF0000FFu},
         {0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu},
         0xFF0000FFu,
         Vec3(0, 0, 2)},
        {"Ok back at the opening colour", true, {0xFF00FF00u, opening}, {0xFF00FF00u, opening}, opening, Vec3(2, 0, 0)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlColor> swatch = Swatch(opening, 2.0f);
        Vec3 bound(2, 0, 0);
        swatch->m_boundVec3 = &bound;
        Open(*swatch);
        // Drops whatever was recorded before this point, so the list compared below starts with
        // the first pick.
        m_counter.m_values.clear();
        for (unsigned pick : c.picks)
            Pick(*swatch, pick);
        ASSERT_EQ(swatch->Value(), c.picks.back()) << "followed live";
        // Held here because the swatch lets go of its own pointer when the dialog closes, and the
        // checks below still look at the window.
        const Ptr<CUIWindow> dialog = swatch->m_dialogWindow;
        (c.ok ? swatch->m_okButton : swatch->m_cancelButton)->Clicked();
        EXPECT_FALSE(swatch->m_dialogWindow);
        EXPECT_FALSE(dialog->m_visible);
        // Closing from a button hides the dialog at once but merely queues its destruction; the
        // window itself goes when PerformDestroy runs at the end of the case.
        EXPECT_TRUE(dialog->IsDestroyLater());
        EXPECT_EQ(m_counter.m_values, c.notices);
        EXPECT_EQ(swatch->Value(), c.kept);
        EXPECT_EQ(swatch->m_intensity, 2.0f);
        EXPECT_EQ(bound, c.vector);
        EXPECT_TRUE(swatch->m_hasFocus) << "the focus back on the swatch";
        CUIItem::PerformDestroy();
    }
}

// With n characters asked, the maximum is 10 n + 6, and it also caps the usual 86 preferred and 46
// minimum. Two characters give 26, which pulls all three down; ten give 106, which leaves the
// other two alone. With -1 there is no limit, and the maximum is -1 as well.
TEST_F(UIControlColor, WidthsFollowTheCharactersAsked)
{
    struct SCase
    {
        int chars;
        float preferred, minimum, maximum;
    };
    const SCase cases[] = {{-1, 86, 46, -1}, {2, 26, 26, 26}, {10, 86, 46, 106}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.chars);
        Ptr<CUIControlColor> swatch = Swatch(0xFF000000u, 1.0f, false, false, c.chars);
        EXPECT_TRUE(swatch->PrecalculateSize());
        EXPECT_EQ(swatch->m_preferredSize, Vec2(c.preferred, 46));
        EXPECT_EQ(swatch->m_minSize, Vec2(c.minimum, 46));
        EXPECT_EQ(swatch->m_maxSize, Vec2(c.maximum, -1));
    }
}

TEST_F(UIControlColor, TheDialogIsAModalPickerOverCancelAndOk)
{
    Ptr<CUIControlColor> swatch = Swatch(0xFF102030u);
    const int before = Windows();
    Open(*swatch);
    EXPECT_EQ(Windows(), before + 1);
    CUIWindow& dialog = *swatch->m_dialogWindow;
    EXPECT_EQ(dialog.m_caption, UniString(L"Pick color"));
    EXPECT_TRUE(dialog.m_modal);
    EXPECT_TRUE(dialog.m_visible);
    // The four flags are tested together against 0, so a single one of them being set fails the
    // check.
    EXPECT_EQ(dialog.m_flags & (CUIWindow::WINDOW_CLOSE_BOX | CUIWindow::WINDOW_MINIMIZE_BOX |
                                CUIWindow::WINDOW_RESIZABLE | CUIWindow::WINDOW_OFFSCREEN),
              0);
    EXPECT_NE(dialog.m_flags & CUIWindow::WINDOW_KEEP_FOCUS, 0);
    EXPECT_NE(dialog.m_flags & CUIWindow::WINDOW_CAPTION, 0);
    EXPECT_FALSE(dialog.m_autoPosition);
    // The corner of the swatch's area, moved down by a text height of 20 and 4 more: (103, 127).
    EXPECT_EQ(dialog.m_position, Vec2(103, 103 + 20 + 4));
    EXPECT_EQ(dialog.m_observer, static_cast<CUIWindowObserver*>(swatch.Get()));
    EXPECT_EQ(dialog.m_skin, swatch->GetSkin());
    EXPECT_EQ(static_cast<CUIControlColorPicker&>(*swatch->m_picker).Value(), 0xFF102030u);
    EXPECT_EQ(swatch->m_picker->m_focusFrame, 0);
    EXPECT_EQ(swatch->m_picker->m_parent, Ptr<CUIItem>(dialog.m_container));

    // The button row below the picker, at the right and lower end, Cancel
    // then Ok.
    const auto& content = static_cast<CUIContainerOrder&>(*dialog.m_container);
    // The picker is a direct child of the dialog's container, but the buttons sit one level
    // deeper, in a row of their own, so the row's place and the order of the buttons are looked up
    // in two different containers.
    const Ptr<CUIItem> row = swatch->m_cancelButton->m_parent;
    ASSERT_TRUE(row);
    EXPECT_EQ(row, swatch->m_okButton->m_parent);
    EXPECT_EQ(row->m_parent, Ptr<CUIItem>(dialog.m_container));
    const auto* extra = content.m_childExtraInfo.Find(row);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->second.m_row, 1);
    // Compared with both bits and not just with nonzero, since one alignment alone would pass the
    // weaker test.
    EXPECT_EQ(extra->second.m_align & (CUIForms::AlignRight | CUIForms::AlignBottom),
              CUIForms::AlignRight | CUIForms::AlignBottom);
    const auto& buttons = dynamic_cast<const CUIContainerOrder&>(*row);
    // The results of Find are used unchecked here; the row was shown above to be the parent of
    // both buttons.
    EXPECT_LT(buttons.m_childExtraInfo.Find(Ptr<CUIItem>(swatch->m_cancelButton))->second.m_column,
              buttons.m_childExtraInfo.Find(Ptr<CUIItem>(swatch->m_okButton))->second.m_column);
    EXPECT_EQ(swatch->m_cancelButton->GetAsString(), UniString(L"Cancel"));
    EXPECT_EQ(swatch->m_okButton->GetAsString(), UniString(L"Ok"));
}

TEST_F(UIControlColor, NoSecondDialogWhileOneIsOpenOrInTheFrameItClosed)
{
    Ptr<CUIControlColor> swatch = Swatch(0xFF102030u);
    const int before = Windows();
    Open(*swatch);
    const Ptr<CUIWindow> first = swatch->m_dialogWindow;
    // The press is answered with true although it opens nothing, so input is still taken while the
    // dialog is up. The same goes for Enter below.
    EXPECT_TRUE(swatch->OnMouseClicked(Vec2(10, swatch->m_boxTop + 5), true));
    EXPECT_TRUE(swatch->OnCharEvent(13));
    EXPECT_EQ(swatch->m_dialogWindow, first);
    EXPECT_EQ(Windows(), before + 1);

    swatch->m_okButton->Clicked();
    ASSERT_FALSE(swatch->m_dialogWindow);
    // The dialog pointer is already null here, so it cannot be what refuses the new dialog; the
    // swatch has to remember that it closed one in this frame.
    EXPECT_TRUE(swatch->OnMouseClicked(Vec2(10, swatch->m_boxTop + 5), true));
    EXPECT_TRUE(swatch->OnCharEvent(32));
    EXPECT_FALSE(swatch->m_dialogWindow) << "the frame it closed in";
    CUIItem::PerformDestroy();

    Frame(*swatch);
    struct SCase
    {
        const char* what;
        bool byKey;
        int key;
        float y; // of the press, in the item
        bool opens;
    };
    // The band is the swatch's area, 40 high and starting 3 below the item's top: 2 lies above it,
    // 10 inside and 44 just below its end at 43.
    const SCase cases[] = {
        {"a press above the band", false, 0, 2.0f, false},
        {"a press in the band", false, 0, 10.0f, true},
        {"a press below the band", false, 0, 44.0f, false},
        {"Enter", true, 13, 0, true},
        {"Space", true, 32, 0, true},
        {"the pad's A", true, 182, 0, true},
        {"another key", true, 'a', 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.byKey)
            swatch->OnCharEvent(c.key);
        else
            swatch->OnMouseClicked(Vec2(10, c.y), true);
        EXPECT_EQ(static_cast<bool>(swatch->m_dialogWindow), c.opens);
        if (swatch->m_dialogWindow)
            swatch->m_cancelButton->Clicked();
        // The queue is emptied and a frame drawn before the next case; without them, a case that
        // should open the dialog would still count as being in the frame of the last closing.
        CUIItem::PerformDestroy();
        Frame(*swatch);
    }
}

TEST_F(UIControlColor, DestroyingTheSwatchClosesItsDialog)
{
    struct SCase
    {
        const char* what;
        bool closedFirst; // by Ok, still queued when the swatch goes
    };
    for (const SCase& c : {SCase{"open", false}, SCase{"just closed", true}})
    {
        SCOPED_TRACE(c.what);
        // Built by hand and not by Swatch(), which would keep another reference in m_swatches; the
        // swatch has to be freed in the middle of this test.
        Ptr<CUIControlColor> swatch(new CUIControlColor(false, false, ColorHDR(0xFF00FF00u, 1.0f), -1));
        static_cast<CUIContainerOrder&>(*m_window->m_container).Add(Ptr<CUIItem>(swatch), UniString(), -1, false);
        const int before = Windows();
        Open(*swatch);
        // This reference keeps the window readable after the swatch is gone and the manager has
        // dropped it.
        const Ptr<CUIWindow> dialog = swatch->m_dialogWindow;
        if (c.closedFirst)
            swatch->m_okButton->Clicked();
        // Takes away the container's reference, so that the local pointer is the last one when it
        // is cleared below.
        m_window->m_container->RemoveChild(Ptr<CUIItem>(swatch));
        swatch->Destroy();
        EXPECT_FALSE(swatch->m_dialogWindow);
        EXPECT_FALSE(swatch->m_picker);
        EXPECT_FALSE(swatch->m_okButton);
        EXPECT_FALSE(swatch->m_cancelButton);
        swatch = nullptr; // the last reference: the swatch is gone
        // The observer is a plain pointer and does not keep the swatch alive. Left set, it would
        // point to freed memory when the queued dialog is destroyed.
        EXPECT_EQ(dialog->m_observer, nullptr) << "the dialog holds no freed observer";
        if (!c.closedFirst)
        {
            // Unlike a close by button, this one is not queued: the window count is back to its
            // old value before PerformDestroy has run.
            EXPECT_TRUE(dialog->m_destroyed) << "closed at once";
            EXPECT_FALSE(dialog->m_modal);
            EXPECT_EQ(Windows(), before);
        }
        // Whatever is still queued goes without reaching the swatch.
        CUIItem::PerformDestroy();
        EXPECT_EQ(Windows(), before);
    }
}

TEST_F(UIControlColor, WithoutTheEditorsPickerTheSwatchOpensNoDialog)
{
    // The reference is taken before the reset so that the same object can be installed again at
    // the end.
    IUIEditorControls& installed = GUIEditorControls.Get();
    GUIEditorControls.Reset();
    Ptr<CUIControlColor> swatch = Swatch(0xFF102030u);
    const int before = Windows();
    Frame(*swatch);
    swatch->OnMouseClicked(Vec2(10, swatch->m_boxTop + 5), true);
    EXPECT_FALSE(swatch->m_dialogWindow);
    EXPECT_FALSE(swatch->m_picker);
    EXPECT_EQ(Windows(), before);
    EXPECT_EQ(swatch->Value(), 0xFF102030u);
    // Puts the shared picker back for the tests that follow. The checks above are EXPECT and not
    // ASSERT, which would return on failure and skip this line.
    GUIEditorControls.Install(installed);
}
} // namespace
