// The label on the line renderer without a device and the test font (20
// high, glyphs 10 wide): lines and size hints, alignment, a line cut with
// "..." or shrunk, the text fade, pictures fitted to their box, the
// checkerboard and the progress bar, the animation placed over its
// rectangle, the comment and what Destroy gives back.
#include "core/base/Path.h"
#include "engine/shell/System.h"
#include "engine/resource/TextureRes.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIWindowAnimations.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class UIControlLabel : public UIFrameFixture
{
protected:
    void SetUp() override
    {
        UIFrameFixture::SetUp();
        // Items in no window fade by the skin's transparency: none here.
        DefaultSkin().m_transparency = 1.0f;
        DefaultSkin().m_colors[GUIWindowColorPrimary] = 0xFFFFFFFFu;
    }

    static Ptr<CUIControlLabel> Label(const wchar_t* text)
    {
        return Ptr<CUIControlLabel>(
            new CUIControlLabel(UniString(text), String(), Vec2(99999, 99999), 0xFFFFFFFFu, String()));
    }
    static CPath PathOf(const char* name)
    {
        CPath path;
        path.Set(name);
        return path;
    }
    // Lays out, then draws one frame at the position and size.
    std::vector<std::string> Draw(CUIControlLabel& label, Vec2 position, Vec2 size, Rect* clip = nullptr)
    {
        label.PrecalculateSize();
        StartFrame();
        label.Render(position, size, clip);
        return Drawings();
    }
};

TEST_F(UIControlLabel, LinesBreakOnlyAtLineBreaksAndSizeTheLabel)
{
    Ptr<CUIControlLabel> label = Label(L"a\n\nb");
    ASSERT_TRUE(label->PrecalculateSize());
    ASSERT_EQ(label->m_lines.Count(), 3u);
    EXPECT_TRUE(label->m_lines[1].IsEmpty());
    EXPECT_EQ(label->m_margin, 4.0f) << "the skin's padding";
    EXPECT_EQ(label->m_preferredSize, Vec2(10 + 8, 3 * 20 + 8 + 8));
    EXPECT_FALSE(label->PrecalculateSize()) << "unchanged";

    label->m_noHeightWhenEmpty = true;
    label->SetValue(UniString());
    label->PrecalculateSize();
    EXPECT_EQ(label->m_preferredSize.y, 0.0f);
    EXPECT_TRUE(Draw(*label, Vec2(0, 0), Vec2(50, 20)).empty()) << "no text drawn";
}

TEST_F(UIControlLabel, AlignmentPlacesTheLineBetweenTheMargins)
{
    struct SCase
    {
        int align;
        float x;
    };
    // "ab" is 20 wide in a label 200 wide with margins 4.
    const SCase cases[] = {{1, 104}, {2, 100 + 4 + (192 - 20) / 2.0f}, {4, 100 + 200 - 4 - 20}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.align);
        Ptr<CUIControlLabel> label = Label(L"ab");
        label->m_align = c.align;
        const std::vector<std::string> drawn = Draw(*label, Vec2(100, 50), Vec2(200, 40));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], "print 'ab' FFFFFFFF " + At(c.x, 60));
    }
}

TEST_F(UIControlLabel, ALineTooWideIsCutWithDotsAndKeepsItsHint)
{
    Ptr<CUIControlLabel> label = Label(std::wstring(30, L'w').c_str());
    label->m_hint = UniString(L"kept");
    Draw(*label, Vec2(0, 0), Vec2(200, 30));
    // 192 minus the dots' 30 leaves 162: sixteen glyphs.
    EXPECT_EQ(Printed(), std::vector<std::string>{std::string(16, 'w') + "..."});
    EXPECT_EQ(label->m_hint, UniString(L"kept"));

    label->SetValue(UniString(L"short"));
    Draw(*label, Vec2(0, 0), Vec2(200, 30));
    EXPECT_EQ(Printed(), std::vector<std::string>{"short"});
    EXPECT_TRUE(label->m_hint.IsEmpty()) << "a line that fits clears the hint";
}

TEST_F(UIControlLabel, FittingTheFontFirstLowersTheScaleToOne)
{
    Ptr<CUIControlLabel> label = Label(L"0123456789"); // 100 at scale 1
    label->m_fitFont = true;
    label->m_textScale = 1.2f;
    label->SetMargin(0.0f);
    Draw(*label, Vec2(0, 0), Vec2(111, 30));
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    EXPECT_NEAR(GFontRender.m_printed[0].m_scale, 1.1f, 1e-4f) << "1.2 and 1.15 are too wide";
    EXPECT_EQ(Printed(), std::vector<std::string>{"0123456789"}) << "whole, not cut";

    label->m_textScale = 1.2f;
    Draw(*label, Vec2(0, 0), Vec2(90, 30));
    EXPECT_NEAR(GFontRender.m_printed[0].m_scale, 1.0f, 1e-4f) << "no smaller font: the smallest reached";
}

TEST_F(UIControlLabel, AFadeReachesHalfAlphaAfterHalfItsLength)
{
    Ptr<CUIControlLabel> label = Label(L"fade");
    label->m_fadeDuration = 2.0f;
    label->m_fadeFrom = 0.0f;
    label->m_fadeTo = 1.0f;
    GSystem.m_engineDelta = 0.5f;
    const auto alpha = [&]
    {
        Draw(*label, Vec2(0, 0), Vec2(100, 30));
        return GFontRender.m_printed.Count() ? GFontRender.m_printed[0].m_colour >> 24 : 999u;
    };
    alpha();
    EXPECT_EQ(alpha(), 0x80u) << "one second";
    alpha();
    alpha();
    EXPECT_EQ(alpha(), 0xFFu) << "over";
}

TEST_F(UIControlLabel, APictureIsFittedToItsBoxAndCentred)
{
    CTextureRes texture(PathOf("picture"));
    texture.AddRef(false, 0);
    struct SCase
    {
        const char* what;
        Vec2 picture;
        bool stretch;
        const char* quad;
    };
    const SCase cases[] = {
        {"shrunk", Vec2(100, 50), false, "quad FFFFFFFF 10,25 70,55"},
        {"stretched", Vec2(20, 10), true, "quad FFFFFFFF 10,25 70,55"},
        {"small, unstretched", Vec2(20, 10), false, "quad FFFFFFFF 30,35 50,45"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlLabel> label(new CUIControlLabel(UniString(), String(), Vec2(60, 60), 0xFFFFFFFFu, String()));
        label->SetMargin(0.0f);
        label->m_stretchImage = c.stretch;
        // From an atlas: the label gives back no reference of it.
        label->m_images[0] = CUIImageInfo(&texture, c.picture, Vec2(0, 0), Vec2(1, 1), true);
        label->PrecalculateSize();
        EXPECT_EQ(label->m_preferredSize, c.stretch || c.picture.x > 60 ? Vec2(60, 30) : c.picture);
        const std::vector<std::string> drawn = Draw(*label, Vec2(10, 10), Vec2(60, 60));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], c.quad);
        label->Destroy();
    }
    EXPECT_EQ(texture.GetRefCount(), 1);

    // A picture without a width lays out as text and draws nothing.
    Ptr<CUIControlLabel> empty = Label(L"");
    empty->m_images[0] = CUIImageInfo(&texture, Vec2(0, 50), Vec2(0, 0), Vec2(1, 1), true);
    EXPECT_TRUE(Draw(*empty, Vec2(0, 0), Vec2(60, 60)).empty());
    EXPECT_EQ(empty->m_preferredSize, Vec2(8, 28));
}

TEST_F(UIControlLabel, ACheckerboardOfSquaresUnderABackgroundThatShowsThrough)
{
    struct SCase
    {
        unsigned colour;
        float fade;               // the line renderer's alpha scale while the label draws
        const char* squaresAlpha; // the squares' drawn alpha byte, null when none are drawn
        const char* backgroundDrawn;
    };
    const SCase cases[] = {
        {0x80FF0000u, 1.0f, "FF", "80FF0000"},
        {0x00FF0000u, 1.0f, "FF", "00FF0000"},
        // Opaque: the colour covers the squares whole.
        {0xFFFF0000u, 1.0f, nullptr, "FFFF0000"},
        {0xFFFF0000u, 0.999f, nullptr, "FFFF0000"},
        // Opaque, but drawn translucent by a fading window: they show.
        {0xFFFF0000u, 0.5f, "80", "80FF0000"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " fade " << c.fade);
        Ptr<CUIControlLabel> label = Label(L"");
        label->SetMargin(0.0f);
        label->SetBackgroundColor(c.colour);
        label->m_checkerBackground = true;
        GLineRender.m_alphaScale = c.fade;
        const std::vector<std::string> drawn = Draw(*label, Vec2(0, 0), Vec2(20, 12));
        GLineRender.m_alphaScale = 1.0f;
        std::vector<std::string> expected;
        // Squares of 0.6 x 20: two columns, the second cut at the edge, one row.
        if (c.squaresAlpha)
            expected = {std::string("quad ") + c.squaresAlpha + "AAAAAA 0,0 12,12",
                        std::string("quad ") + c.squaresAlpha + "555555 12,0 20,12"};
        expected.push_back(std::string("quad ") + c.backgroundDrawn + " 0,0 20,12");
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(UIControlLabel, AProgressBarIsAnOutlineAndAFillOfItsFraction)
{
    DefaultSkin().m_colors[GUIWindowColorComboBackground] = 0xFF123456u;
    Ptr<CUIControlLabel> label = Label(L"");
    label->m_progress = 0.5f;
    // The preferred height: one empty line and two margins.
    const std::vector<std::string> drawn = Draw(*label, Vec2(0, 0), Vec2(100, 28));
    EXPECT_EQ(drawn, (std::vector<std::string>{"rect FFFFFFFF 0,0 100,28", "quad FF123456 0,0 50,28"}));
}

TEST_F(UIControlLabel, TheAnimationFollowsTheLabelAndHidesOutOfView)
{
    CTestAnimations animations;
    animations.AddFile("clock", {});
    IUIWindowAnimations& saved = GUIWindowAnimations.Install(animations);
    Ptr<CUIControlLabel> label = Label(L"");
    label->SetVuriviru(String("missing"), 0.0f, 0.0f, false);
    EXPECT_EQ(label->m_vuriviruId, -1);
    label->SetVuriviru(String("clock"), 0.0f, 0.0f, false);
    ASSERT_EQ(label->m_vuriviruId, 7);
    EXPECT_EQ(animations.m_record, (std::vector<std::string>{"start missing", "start clock", "in pause 7", "in video 7",
                                                             "engine time 7", "hide 7"}));
    animations.m_record.clear();

    EXPECT_EQ(animations.m_owned, std::set<int>{7}) << "drawn where the label draws, not in the animations' pass";

    // 1280 x 720: the centre (640, 360) is the middle of the screen.
    Draw(*label, Vec2(600, 340), Vec2(80, 40));
    EXPECT_EQ(animations.m_record, std::vector<std::string>{"draw 7"});
    EXPECT_EQ(animations.m_drawnNow, std::vector<int>{7});
    const CVuriviruObjectPtr tree = animations.GetById(7);
    ASSERT_EQ(tree->position->m_nodes.Count(), 1u);
    EXPECT_EQ(tree->position->m_nodes[0].m_value, Vec2(0.5f, 0.5f));
    ASSERT_EQ(tree->clipping->m_nodes.Count(), 4u);
    EXPECT_NEAR(tree->clipping->m_nodes[0].m_value.x, 600.0f / 1280 - 0.5f, 1e-5f);
    EXPECT_NEAR(tree->clipping->m_nodes[2].m_value.y, (720.0f - 380) / 720 - 0.5f, 1e-5f);
    // The object's own size (in pixels, 128 x 72: a tenth of the screen)
    // moves the corners by half of it in screen units.
    tree->m_absolute.m_size = Vec2(128.0f, 72.0f);
    Draw(*label, Vec2(600, 340), Vec2(80, 40));
    EXPECT_NEAR(tree->clipping->m_nodes[0].m_value.x, 600.0f / 1280 - 0.5f + 0.05f, 1e-5f);
    EXPECT_NEAR(tree->clipping->m_nodes[2].m_value.y, (720.0f - 380) / 720 - 0.5f + 0.05f, 1e-5f);
    tree->m_absolute.m_size = Vec2(0.0f, 0.0f);

    animations.m_record.clear();
    label->NotVisibleInContainer();
    Rect outside{0, 0, 10, 10};
    Draw(*label, Vec2(600, 340), Vec2(80, 40), &outside);
    EXPECT_EQ(animations.m_record, (std::vector<std::string>{"hide 7", "hide 7"}));

    animations.m_record.clear();
    label->Destroy();
    EXPECT_EQ(animations.m_record, std::vector<std::string>{"stop 7"});
    EXPECT_EQ(label->m_vuriviruId, -1);
    GUIWindowAnimations.Install(saved);
}

TEST_F(UIControlLabel, AnUnchangedCommentRequestsNoLayout)
{
    Ptr<CUIControlLabel> label = Label(L"row");
    label->SetComment(UniString(L"note"));
    const int32_t version = label->m_version;
    label->SetComment(UniString(L"note"));
    EXPECT_EQ(label->m_version, version);
    label->PrecalculateSize();
    EXPECT_EQ(label->m_preferredSize.x, 30 + 40 + 1 + 8) << "the comment and a pixel after one line";
    Draw(*label, Vec2(0, 0), Vec2(200, 30));
    EXPECT_EQ(Printed(), (std::vector<std::string>{"row", "note"}));
}

TEST_F(UIControlLabel, DestroyGivesBackOnlyTheTexturesNotFromTheAtlas)
{
    CTextureRes own(PathOf("own")), atlas(PathOf("atlas"));
    own.AddRef(false, 0);
    atlas.AddRef(false, 0);
    Ptr<CUIControlLabel> label = Label(L"");
    label->m_images[0] = CUIImageInfo(&own, Vec2(4, 4), Vec2(0, 0), Vec2(1, 1), false);
    label->m_images[1] = CUIImageInfo(&atlas, Vec2(4, 4), Vec2(0, 0), Vec2(1, 1), true);
    label->Destroy();
    EXPECT_EQ(own.GetRefCount(), 0);
    EXPECT_EQ(atlas.GetRefCount(), 1);
    EXPECT_FALSE(label->m_images[0].m_texture);
}
} // namespace

// Fonts unloaded and loaded again with other metrics (the same name): the
// label, though unchanged, places its lines by the font as it is now.
TEST_F(UIControlLabel, AFontLoadedAgainPlacesTheLinesByItsNewMetrics)
{
    Ptr<CUIControlLabel> label = Label(L"ab\ncd");
    label->m_align = 4;
    // Right-aligned in 200 with margins 4, two lines centred in 100 with a
    // gap of 2: each line 20 wide and 20 high, then 30 and 30.
    EXPECT_EQ(Draw(*label, Vec2(100, 50), Vec2(200, 100)),
              (std::vector<std::string>{"print 'ab' FFFFFFFF " + At(276, 78), "print 'cd' FFFFFFFF " + At(276, 100)}));
    CTestFont larger("generic", 30, 15);
    GFontRender.UnloadFonts();
    GFontRes.Shutdown();
    EXPECT_EQ(Draw(*label, Vec2(100, 50), Vec2(200, 100)),
              (std::vector<std::string>{"print 'ab' FFFFFFFF " + At(266, 68), "print 'cd' FFFFFFFF " + At(266, 100)}));
}

// One label whose text changes between plain and marked lines: each frame
// draws the marks of the text it shows now, and none once they are gone.
TEST_F(UIControlLabel, MarksFollowTheTextTheLabelShowsNow)
{
    const struct
    {
        const wchar_t* text;
        std::vector<std::string> drawn;
    } cases[] = {
        {L"AB", {"print 'AB' FFFFFFFF 4,4"}},
        // The dots of the second character (10 wide, from x 14) on the line
        // y + 20 - 3, floored.
        {L"A\x03", {"print 'A ' FFFFFFFF 4,4", "lines 6 FFFFFFFF 15,21 23,21"}},
        // The arrow of the second line's second character.
        {L"x\nA\x01"
         L"B",
         {"print 'x' FFFFFFFF 4,4", "print 'A B' FFFFFFFF 4,26", "lines 6 FFFFFFFF 10,28 18,44"}},
        {L"AB", {"print 'AB' FFFFFFFF 4,4"}},
    };
    Ptr<CUIControlLabel> label = Label(L"");
    label->m_align = 0x401;
    for (const auto& c : cases)
    {
        label->SetValue(UniString(c.text));
        EXPECT_EQ(Draw(*label, Vec2(0, 0), Vec2(200, 60)), c.drawn) << "text of " << wcslen(c.text) << " characters";
    }
}

// A label bound to a number shows it as it is at each frame: the text is
// pulled from the number and split again only when it changed.
TEST_F(UIControlLabel, ABoundNumberIsShownAsItIsAtEachFrame)
{
    int32_t bound = 5;
    Ptr<CUIControlLabel> label = Label(L"");
    label->m_align = 0x401;
    label->Bind(&bound);
    const struct
    {
        int32_t value;
        const char* printed;
    } cases[] = {{5, "5"}, {5, "5"}, {42, "42"}, {-1, "-1"}, {-1, "-1"}};
    for (const auto& c : cases)
    {
        bound = c.value;
        Draw(*label, Vec2(0, 0), Vec2(200, 30));
        EXPECT_EQ(Printed(), std::vector<std::string>{c.printed}) << "value " << c.value;
    }
}
