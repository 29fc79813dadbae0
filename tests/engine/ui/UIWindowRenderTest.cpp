// The window's frame read back from the line renderer's batches and the
// font renderer's record: what a default-skin window draws and in which
// order, dimmed without the focus, the boxes' places, the centred caption,
// the separator row, the content's shadow, the global alphas and the debug
// outline.
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIVars.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using UIWindowRender = UIFrameFixture;

// A container that notes the global alphas and the place of each drawing.
class CAlphaContainer : public CUIContainerOrder
{
public:
    // The alphas are read before the base class draws, so a record holds what the window had set
    // for this pass.
    void Render(Vec2 position, Vec2 size, Rect* clip) override
    {
        m_draws.push_back({position, GLineRender.m_alphaScale, GFontRender.m_textAlpha});
        CUIContainerOrder::Render(position, size, clip);
    }
    struct SDraw
    {
        Vec2 m_position;
        float m_lineAlpha, m_textAlpha;
    };
    // Nothing empties this list, so it holds the drawings of each frame since the container was
    // made. The tests therefore read it from the back, where the latest frame's entries are.
    std::vector<SDraw> m_draws;
};

// The window's content is a CAlphaContainer, which is what lets the tests cast m_container back to
// it and read its records. The window comes back visible but without the focus; a test of the
// focused look must call SetFocus itself.
Ptr<CTestWindow> Shown(const char* caption, int flags = -1)
{
    Ptr<CTestWindow> window(
        new CTestWindow(Ptr<CUIContainer>(new CAlphaContainer), UniString::FromString(caption), flags));
    window->SetVisible(true);
    return window;
}

// A window 300 wide, drawn for two frames (the first lays it out); the
// drawings of the second.
class UIWindowFrame : public UIWindowRender
{
protected:
    // The place and size fields below are filled from the window only after the second drawing.
    // Expected strings that use x, y, w, h or hc must be built after this call, since before it
    // the fields are all 0.
    std::vector<std::string> Draw(CUIWindow& window)
    {
        window.SetFixedWidth(300.0f);
        window.Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        StartFrame();
        window.Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        x = window.m_position.x;
        y = window.m_position.y;
        w = window.m_size.x;
        h = window.m_size.y;
        // hc is the whole caption's height. Without a separator it equals the bar's, 2 x 10 + 20 =
        // 40; with one it is greater, so the tests write the bar as 2 * S + Fc where the two
        // differ.
        hc = window.m_captionSize.y;
        return Drawings();
    }
    static std::string Box(const char* kind, unsigned colour, float x0, float y0, float x1, float y1)
    {
        return std::string(kind) + " " + Hex(colour) + " " + At(x0, y0) + " " + At(x1, y1);
    }
    float x = 0, y = 0, w = 0, h = 0, hc = 0;
    // Spacing 10 (half the font), caption font 20 high, inset floor(7.5).
    static constexpr float S = 10.0f, Fc = 20.0f, G = 7.0f;
};

// A box is inset by G = 7 in a caption 40 high, so its side is 40 - 14 = 26. The close box runs
// from w - 33 to w - 7, and the minimise box is the same shape moved left by 33, from w - 66 to w
// - 40, which leaves a gap of 7 between them.
TEST_F(UIWindowFrame, FocusedDefaultWindowDrawsBarBackgroundBorderBoxesCaptionInOrder)
{
    Ptr<CTestWindow> window = Shown("Sample");
    window->SetFocus(true, true);
    const std::vector<std::string> drawn = Draw(*window);
    ASSERT_EQ(hc, 2 * S + Fc) << "no separator: the bar is the caption height";
    const float right = w - (hc - G); // left of the close box
    const std::vector<std::string> expected = {
        Box("quad", 0xFF570000u, x, y, x + w, y + 2 * S + Fc),
        Box("quad", 0xFF300000u, x, y + hc, x + w, y + h),
        Box("rect", 0xFFFFFFFFu, x, y, x + w, y + h),
        Box("rect", 0xFFFFFFFFu, x + w - hc + G, y + G, x + w - G, y + hc - G),
        Box("lines 4", 0xFFFFFFFFu, x + w - hc + G, y + G, x + w - G, y + hc - G),
        Box("rect", 0xFFFFFFFFu, x + right - hc + G, y + G, x + right - G, y + hc - G),
        Box("lines 2", 0xFFFFFFFFu, x + right - hc + G + 3, y + hc - G - 3, x + right - G - 4, y + hc - G - 3),
        "print 'Sample' FFFFFFFF " + At(x + S, y + S),
    };
    EXPECT_EQ(drawn, expected);
    // The empty container adds nothing to the drawings, so its turn shows only in its own record.
    // Its place is one spacing in from the left and one below the caption: x + 10, y + 50.
    auto* content = static_cast<CAlphaContainer*>(window->m_container.Get());
    ASSERT_FALSE(content->m_draws.empty()) << "the content is drawn last";
    EXPECT_EQ(content->m_draws.back().m_position, Vec2(x + S, y + hc + S));
}

// SetFocus is not called here. An alpha of FF at transparency 0.5 is 127.5 and reads back as 80,
// while the red, green and blue digits stay those of the focused window. The prefixes compared end
// just after the colour, so places play no part.
TEST_F(UIWindowFrame, WithoutTheFocusBarAndTextKeepTheirColourAtTheSkinsTransparency)
{
    DefaultSkin().m_transparency = 0.5f;
    Ptr<CTestWindow> window = Shown("Sample");
    const std::vector<std::string> drawn = Draw(*window);
    // The count is the same as with the focus, so 0, 1 and 7 are again the bar, the background and
    // the caption.
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0].substr(0, 13), "quad 80570000");
    EXPECT_EQ(drawn[1].substr(0, 13), "quad 80300000");
    EXPECT_EQ(drawn[7].substr(0, 23), "print 'Sample' 80FFFFFF");
}

TEST_F(UIWindowFrame, AnOnlyMinimiseBoxStandsRightmost)
{
    Ptr<CTestWindow> window = Shown("Sample", CUIWindow::DefaultFlags & ~CUIWindow::WINDOW_CLOSE_BOX);
    window->SetFocus(true, true);
    const std::vector<std::string> drawn = Draw(*window);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[3], Box("rect", 0xFFFFFFFFu, x + w - hc + G, y + G, x + w - G, y + hc - G));
    EXPECT_EQ(drawn[4].substr(0, 7), "lines 2");
}

TEST_F(UIWindowFrame, CentredCaptionStandsMidwayLeftOfTheBoxes)
{
    DefaultSkin().m_captionAlign = 2;
    Ptr<CTestWindow> window = Shown("Sample");
    window->SetFocus(true, true);
    const std::vector<std::string> drawn = Draw(*window);
    // The caption is centred between the window's left edge and the close box. At a width of 300
    // that space is 267, and the six characters take 60, so the offset is 0.5 x 207 = 103.5, which
    // is floored to a whole pixel together with x.
    const float right = w - (hc - G);
    const float tw = 6 * 10.0f; // the test font's advance
    EXPECT_EQ(drawn.back(),
              "print 'Sample' " + Hex(0xFFFFFFFFu) + " " + At(std::floor(x + 0.5f * (right - tw)), y + S));
}

// The separator adds one drawing, at index 7, and moves the caption to 8. It starts at y + 30,
// directly under the caption's text, and is inset by the spacing on both sides.
TEST_F(UIWindowFrame, SeparatorStyleMakesTheCaptionTallerThanTheBarAndDrawsBetween)
{
    AddTaggedStyle(DefaultSkin(), "window_separator", 5);
    Ptr<CTestWindow> window = Shown("Sample");
    window->SetFocus(true, true);
    const std::vector<std::string> drawn = Draw(*window);
    ASSERT_GT(hc, 2 * S + Fc);
    EXPECT_EQ(drawn[0], Box("quad", 0xFF570000u, x, y, x + w, y + 2 * S + Fc)) << "the bar keeps its height";
    EXPECT_EQ(drawn[1], Box("quad", 0xFF300000u, x, y + hc, x + w, y + h)) << "the background starts below";
    // The separator's styled quad comes after the boxes, before the caption.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[7], Box("quad", 0xFFFFFFFFu, x + S, y + S + Fc, x + w - S, y + S + Fc + 20));
}

TEST_F(UIWindowFrame, ShadowDrawsTheContentTwiceShadowFirstAtTheShadowAlpha)
{
    DefaultSkin().m_shadow = true;
    // The fractions tell truncation from rounding: 2.7 must become 2, where rounding would give 3.
    DefaultSkin().m_shadowOffset = Vec2(2.7f, 3.2f);
    DefaultSkin().m_shadowAlpha = 0.25f;
    Ptr<CTestWindow> window = Shown("Sample");
    window->SetFocus(true, true);
    Draw(*window);
    auto* content = static_cast<CAlphaContainer*>(window->m_container.Get());
    ASSERT_GE(content->m_draws.size(), 2u);
    // With a shadow the content is drawn twice a frame, so the last two records are the second
    // frame's pair, shadow first.
    const CAlphaContainer::SDraw& shadow = content->m_draws[content->m_draws.size() - 2];
    const CAlphaContainer::SDraw& plain = content->m_draws.back();
    EXPECT_EQ(shadow.m_position, plain.m_position + Vec2(2, 3)) << "offset in whole pixels";
    EXPECT_FLOAT_EQ(shadow.m_lineAlpha, 0.25f);
    EXPECT_FLOAT_EQ(shadow.m_textAlpha, 0.25f);
    EXPECT_FLOAT_EQ(plain.m_lineAlpha, 1.0f);
    EXPECT_FLOAT_EQ(plain.m_textAlpha, 1.0f);
}

// The test animations give an element "window" of size 0 and alpha 0.25:
// such a window returns before drawing, and must not leave its alpha.
TEST_F(UIWindowRender, BothGlobalAlphasAreOneAfterEveryWindowOneOfSizeZeroIncluded)
{
    CTestAnimations animations;
    animations.AddFile("vx\\window", {"window"});
    GUIWindowAnimations.Install(animations);
    struct SCase
    {
        const char* what;
        const char* animation;
    };
    const SCase cases[] = {{"drawn", ""}, {"size 0 from its animation", "vx\\window"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CTestWindow> window = Shown("Sample");
        // Shown has already made the window visible without a name, so it is hidden and shown
        // again with the animation's name in place.
        window->m_vuriviruName = String(c.animation);
        window->SetVisible(false);
        window->SetVisible(true);
        window->SetFixedWidth(300.0f);
        // Both alphas start at a value that is neither 1 nor the animation's 0.25. A 1 afterwards
        // must then have been set by Render, also on the path that returns early.
        GLineRender.m_alphaScale = GFontRender.m_textAlpha = 0.3f;
        window->Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        EXPECT_FLOAT_EQ(GLineRender.m_alphaScale, 1.0f);
        EXPECT_FLOAT_EQ(GFontRender.m_textAlpha, 1.0f);
        window->Destroy();
    }
    // The animations are a local object, so they are uninstalled before it goes out of scope.
    GUIWindowAnimations.Uninstall(animations);
}

TEST_F(UIWindowFrame, DebugVariableOutlinesTheWindowInRedLastWithoutScissor)
{
    VDebugUIForms.ForceSet(1);
    Ptr<CTestWindow> window = Shown("Sample");
    const std::vector<std::string> drawn = Draw(*window);
    EXPECT_EQ(drawn.back(), Box("rect", 0xFFFF0000u, x, y, x + w, y + h));
    EXPECT_FALSE(GLineRender.m_scissorEnabled);
}
} // namespace

namespace
{
// With the line renderer merging consecutive batches, as in the game: a
// window of labels in one font and colour issues the same few fragments
// however many labels it holds, and draws the same vertices as call by call.
TEST_F(UIWindowRender, AWindowOfLabelsInOneFontIsAFewFragmentsWhateverTheirNumber)
{
    struct SFrame
    {
        unsigned fragments = 0;
        std::vector<UtilVertex> vertices;
    };
    // Merging is on only while the window draws and is switched off again at once, so later
    // drawing in the test is not affected. The vertices are joined in fragment order, which makes
    // the result independent of where one batch ends and the next begins.
    const auto frame = [this](CUIWindow& window, bool merge)
    {
        GLineRender.m_mergeBatches = merge;
        StartFrame();
        window.Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        GLineRender.m_mergeBatches = false;
        SFrame out;
        out.fragments = FragmentCount();
        for (unsigned f = 0; f < out.fragments; ++f)
            out.vertices.insert(out.vertices.end(), Vertices(Fragment(f)), Vertices(Fragment(f)) + Fragment(f).m_count);
        return out;
    };
    unsigned fragments[2] = {};
    const unsigned counts[2] = {10, 100};
    for (unsigned k = 0; k < 2; ++k)
    {
        Ptr<CUIContainerOrder> content(new CUIContainerOrder(true));
        for (unsigned i = 0; i < counts[k]; ++i)
            content->Add(
                Ptr<CUIItem>(new CUIControlLabel(UniString::FromString("Label"), String(), Vec2(0, 0), 0, String())),
                UniString(), -1, false);
        Ptr<CTestWindow> window(new CTestWindow(Ptr<CUIContainer>(content), UniString::FromString("Labels"), -1));
        window->SetVisible(true);
        window->SetFocus(true, true);
        // This first drawing lays the window out, so the two measured frames differ in merging
        // alone.
        window->Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        const SFrame apart = frame(*window, false);
        const SFrame merged = frame(*window, true);
        EXPECT_GE(apart.fragments, counts[k]) << "a print a label";
        fragments[k] = merged.fragments;
        // The same drawing, in the same order.
        ASSERT_EQ(merged.vertices.size(), apart.vertices.size());
        // The comparison is byte by byte. The sizes were asserted equal first, so it cannot read
        // past the shorter vector.
        EXPECT_EQ(
            std::memcmp(merged.vertices.data(), apart.vertices.data(), merged.vertices.size() * sizeof(UtilVertex)), 0);
        window->Destroy();
    }
    // Ten times the labels must not add a single fragment once batches are merged.
    EXPECT_EQ(fragments[1], fragments[0]);
    EXPECT_LE(fragments[1], 8u);
}
} // namespace
