// The menu skin Init builds, and its fonts and metrics for a screen height,
// over fonts whose height equals their size and an atlas that has every
// texture of the skin's styles.
#include "engine/menus/GameMenuSkinFonts.h"
#include "engine/render/Render.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"

namespace
{
// Takes a font's size for its height, so a test can work out the expected fonts from the screen
// height alone: "vx_30" counts as 30 high.
float HeightIsSize(const String& font) { return static_cast<float>(GetFontSize(font)); }

class GameMenuSkin : public GameMenuManagerTest
{
protected:
    // The measuring function goes in before the manager is reset and Init runs again, so the skin
    // under test is built with it. Init also writes to the script log, and the last TakeLog
    // empties that before the test body starts.
    void SetUp() override
    {
        GameMenuManagerTest::SetUp();
        // Install hands back the function it replaces; TearDown installs that one again.
        m_fonts = &GMenuFontHeight.Install(HeightIsSize);
        m_renderHeight = GRender.m_renderHeight;
        ResetManager();
        GGameMenuManager.Init();
        TakeLog();
    }
    // The render height and the font measure are global, so both are put back before the base
    // fixture is torn down.
    void TearDown() override
    {
        GRender.m_renderHeight = m_renderHeight;
        GMenuFontHeight.Install(*m_fonts);
        GameMenuManagerTest::TearDown();
    }
    static CUIWindowSkin& Skin() { return *GGameMenuManager.m_skin; }
    // The order here is the order of the expected lists: index 0 is m_font, the one the screen
    // height is worked out for in these tests, and the hint font comes last.
    static std::vector<std::string> Fonts()
    {
        const CUIWindowSkin& s = Skin();
        std::vector<std::string> fonts;
        for (const String* font : {&s.m_font, &s.m_font2, &s.m_captionFont, &s.m_font4, &s.m_font5, &s.m_hintFont})
            fonts.emplace_back(font->c_str());
        return fonts;
    }

    MenuFontHeight* m_fonts = nullptr;
    uint32_t m_renderHeight = 0;
};
} // namespace

TEST_F(GameMenuSkin, InitBuildsTheSkinTables)
{
    CUIWindowSkin& skin = Skin();
    EXPECT_EQ(skin.m_sounds.Count(), 10u);
    EXPECT_EQ(skin.m_sounds[GUISkinSoundButtonClicked], String("gui/gui/selected-load"));
    EXPECT_EQ(skin.m_sounds[GUISkinSoundButtonHover], String("gui/gui/menu_options_highlight"));
    EXPECT_EQ(skin.m_sounds[GUISkinSoundLineEditKeys], String("gui/gui/select"));
    EXPECT_TRUE(skin.m_sounds[GUISkinSoundWindowCreated].IsEmpty());
    EXPECT_EQ(skin.m_colors[GUIWindowColorPrimaryRO], 0xFF7F3333u);
    // The top byte is the alpha: 0x99 is 153 of 255, a cursor at 60 percent, while the window's
    // inside below has alpha 0 and is fully transparent.
    EXPECT_EQ(skin.m_colors[GUIWindowColorCursor], 0x99FFFFFFu);
    EXPECT_EQ(skin.m_colors[GUIWindowColorFocus], 0xFF700101u);
    EXPECT_EQ(skin.m_colors[GUIWindowColorWindowInside], 0x00000000u);
    EXPECT_EQ(GGameMenuManager.m_primaryFocusColor, 0xFFFFFFFFu);

    struct SStyle
    {
        const String* name;
        CUIWindowSkin::ESkinStyleType type;
        // Follows from the type: one for SINGLE, three for HORIZONTAL3 and VERTICAL3, eight for
        // FRAME8 and nine for FRAME9.
        uint32_t images;
    };
    const SStyle styles[] = {
        {&GUISkinStyleButtonMenu, CUIWindowSkin::SKIN_STYLE_HORIZONTAL3, 3},
        {&GUISkinStyleCheckBoxBg, CUIWindowSkin::SKIN_STYLE_SINGLE, 1},
        {&GUISkinStyleComboBoxDropDown, CUIWindowSkin::SKIN_STYLE_FRAME9, 9},
        {&GUISkinStyleListBox, CUIWindowSkin::SKIN_STYLE_FRAME9, 9},
        {&GUISkinStyleScrollVerticalButton, CUIWindowSkin::SKIN_STYLE_VERTICAL3, 3},
        {&GUISkinStyleImageFrame, CUIWindowSkin::SKIN_STYLE_FRAME8, 8},
        {&GUISkinStyleHintBg, CUIWindowSkin::SKIN_STYLE_HORIZONTAL3, 3},
    };
    EXPECT_EQ(skin.m_styles.Count(), 22u);
    // The empty style has no entry, so looking it up finds nothing.
    EXPECT_FALSE(skin.m_styles.Find(GUISkinStyleEmpty));
    for (const SStyle& s : styles)
    {
        SCOPED_TRACE(s.name->c_str());
        const auto* style = skin.m_styles.Find(*s.name);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->second.m_type, s.type);
        EXPECT_EQ(style->second.m_images.Count(), s.images);
    }

    EXPECT_FLOAT_EQ(skin.m_hoverZoom, 1.15f);
    EXPECT_FLOAT_EQ(skin.m_focusPulseSpeed, 8.0f);
    EXPECT_FLOAT_EQ(skin.m_shadowAlpha, 0.18f);
    EXPECT_FLOAT_EQ(skin.m_textShift, 0.1f);
    EXPECT_FALSE(skin.m_plainControls);
    EXPECT_FALSE(skin.m_drawWindowBorder);
    EXPECT_EQ(skin.m_captionAlign, 2);
    EXPECT_EQ(skin.m_styleMode, 2);
    EXPECT_EQ(skin.m_windowVuriviru, String("vx\\menu\\window_3x1"));
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"vx_32", "vx_36", "vx_34", "vx_34", "vx_30", "vx_28"}));
    // Until the first resize, the metrics of the smallest screen.
    EXPECT_FLOAT_EQ(skin.m_spacing, 2.0f);
    EXPECT_FLOAT_EQ(skin.m_scrollBarWidth, 15.0f);
    EXPECT_FLOAT_EQ(skin.m_containerSpacing, 4.0f);
    // Padding is the exception: it stays 0 until a height is applied, while a height of 480 gives
    // 3.
    EXPECT_FLOAT_EQ(skin.m_padding, 0.0f);

    // The new value reaches the skin at once, without a resize or another Init.
    VUIFontVerticalShift.ForceSet("0.25");
    EXPECT_FLOAT_EQ(skin.m_textShift, 0.25f);
}

TEST_F(GameMenuSkin, MetricsFollowTheScreenHeight)
{
    struct SCase
    {
        float height;
        float spacing, scrollBar, padding;
    };
    // From 1400 up the values no longer grow, so 2000 gives the same as 1400. At 1300 they are
    // fractions between those of 1080 and 1400: metrics are not rounded to whole pixels.
    const SCase cases[] = {
        {2000.0f, 7.0f, 33.0f, 10.5f}, {1400.0f, 7.0f, 33.0f, 10.5f}, {1300.0f, 6.75f, 32.25f, 9.75f},
        {1080.0f, 6.0f, 30.0f, 7.5f},  {480.0f, 2.0f, 15.0f, 3.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.height);
        GGameMenuManager.ApplyScreenHeight(c.height);
        EXPECT_FLOAT_EQ(Skin().m_spacing, c.spacing);
        EXPECT_FLOAT_EQ(Skin().m_scrollBarWidth, c.scrollBar);
        EXPECT_FLOAT_EQ(Skin().m_padding, c.padding);
        // Derived from the spacing: 6.75 at a height of 1300 gives 13.5.
        EXPECT_FLOAT_EQ(Skin().m_containerSpacing, c.spacing * 2.0f);
        EXPECT_FLOAT_EQ(Skin().m_windowSpacing.x, 0.0f);
        EXPECT_FLOAT_EQ(Skin().m_windowSpacing.y, 0.0f);
    }
    // Below the last row the metrics stay, and the font search still runs.
    GGameMenuManager.ApplyScreenHeight(479.0f);
    // These are the values of 480, the last case of the loop; with another case at the end, other
    // values would be kept.
    EXPECT_FLOAT_EQ(Skin().m_spacing, 2.0f);
    EXPECT_FLOAT_EQ(Skin().m_scrollBarWidth, 15.0f);
    EXPECT_FLOAT_EQ(Skin().m_padding, 3.0f);
    // 479 x 0.028 is about 13.4, which is under the minimum size, so the font ends at 15.
    EXPECT_EQ(Fonts()[0], "vx_15");
}

TEST_F(GameMenuSkin, FontsAreSearchedForTheTargetHeight)
{
    // 1080 x 0.028 = 30.24: growing from the minimum 15 to the largest not above it.
    GGameMenuManager.ApplyScreenHeight(1080.0f);
    // Against the first font the others come out 4, 4 and 2 sizes larger, then 2 and 4 smaller.
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"vx_30", "vx_34", "vx_34", "vx_32", "vx_28", "vx_26"}));

    // Below the table the search starts from the current font: shrinking from
    // 32 to the smallest still above 400 x 0.028 = 11.2.
    ResetManager();
    GGameMenuManager.Init();
    // Lowered before the search, because the usual minimum of 15 would stop the shrinking before
    // it reached 12.
    VUIFontSizeMin.ForceSet(10);
    GGameMenuManager.ApplyScreenHeight(400.0f);
    // The same distances from 12 give 16, 16, 14 and 10; the hint font would be 8 and is held at
    // the minimum of 10.
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"vx_12", "vx_16", "vx_16", "vx_14", "vx_10", "vx_10"}));

    // Equal bounds give every font that size.
    VUIFontSizeMin.ForceSet(20);
    VUIFontSizeMax.ForceSet(20);
    // The target would be 1300 x 0.028 = 36.4, but the bounds win over it and over the distances
    // between the fonts.
    GGameMenuManager.ApplyScreenHeight(1300.0f);
    EXPECT_EQ(Fonts(), (std::vector<std::string>(6, "vx_20")));
}

TEST_F(GameMenuSkin, AResizeBeforeInitIsAppliedOnceAfterIt)
{
    ResetManager();
    GRender.m_renderHeight = 1080;
    // The event carries no size, so the height comes from the renderer's 1080 set above. The
    // resize is taken (true) and remembered, while the skin change is turned down (false).
    EXPECT_TRUE(GGameMenuManager.ProcessEvent(GEventViewportResized, nullptr, 0, 0.0f));
    EXPECT_FALSE(GGameMenuManager.ProcessEvent(GEventSkinChanged, nullptr, 0, 0.0f));
    EXPECT_FALSE(GGameMenuManager.m_skin) << "kept, not applied to a skin that is not there";
    GGameMenuManager.Init();
    // Init still leaves its own starting font; the remembered resize arrives with the event
    // manager's next tick, which brings the 30 of a 1080 screen.
    EXPECT_EQ(Fonts()[0], "vx_32");
    GEventManager.Tick();
    EXPECT_EQ(Fonts()[0], "vx_30");
    EXPECT_FALSE(GGameMenuManager.m_resizePending);
}

// A threshold belongs to the range above it: 768, 1024 and 1200 start the indices 1, 2 and 3, and
// the height one below each still has the previous index.
TEST(GameMenuCursor, TheColourCursorFollowsTheWindowHeight)
{
    for (const auto& [height, index] : {std::pair{1200, 3}, {1199, 2}, {1024, 2}, {1023, 1}, {768, 1}, {767, 0}})
        EXPECT_EQ(CUIFormsManager::CursorIndex(height), index) << height;
}
