// The window skin: styles made from loose textures (over the fake render
// side, which gives their sizes) and from a registered atlas, drawn on the
// line renderer without a device and read back from its queued vertices;
// the messages of what cannot be found; the focus pulse over a stepped real
// time and the menus' navigation flags.
#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "engine/render/RenderHost.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/ui/UIMenus.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/ui/SkinTestSupport.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <functional>
#include <vector>

namespace
{
using Skin = CUIWindowSkin;

// Each test builds its styles on m_skin, draws them and reads the result from the line renderer's
// queue with Quads or Pieces. NewFrame stands between drawings that are to be read apart.
class UIWindowSkin : public TFakeRenderTest<TUIFixture<LineRenderFixture>>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
        m_skin->m_font = String("generic");
    }
    // The order matters: styles hold references on their textures, so the skin goes first, then
    // the manager with its atlases, then the test's own references. Only then is the texture
    // manager shut down, and the base class comes last.
    void TearDown() override
    {
        m_skin = nullptr;
        GVuriviruManager.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        TFakeRenderTest::TearDown();
    }

    // A texture file of the name and pixel size, loaded and held by the test.
    CTextureRes* LooseTexture(const char* name, uint32_t width, uint32_t height)
    {
        return m_textures.Add(m_render, name, width, height);
    }

    // An atlas "ui" whose entries are cut at u = the entry's index.
    struct SEntry
    {
        const char* name;
        float width, height;
    };
    // The entries' order in the list is what Pieces reports later, so a test reads its expected
    // numbers off this list. Every atlas made here has the same name, "ui".
    void RegisterAtlas(std::initializer_list<SEntry> entries)
    {
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        atlas->m_name = String("ui");
        float index = 0;
        for (const SEntry& entry : entries)
        {
            CVuriviruAtlas::CAtlasEntry& e = atlas->m_entries[String(entry.name)];
            // Entry 3 spans u from 3 to 3.5, so the whole part of a quad's left u is its entry's
            // index. Coordinates beyond 1 do no harm, because the test has no device that would
            // sample them.
            e.m_uv = Vec2(index++, 0.0f);
            e.m_uvSize = Vec2(0.5f, 0.5f);
            e.m_pixelSize = Vec2(entry.width, entry.height);
        }
        GVuriviruManager.RegisterAtlas(atlas);
    }

    // Every quad queued since the last frame, in UI pixels.
    std::vector<SQueuedQuad> Quads() const
    {
        std::vector<SQueuedQuad> quads;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            // Line fragments, such as the debug outlines, are passed over. One quad is read from
            // each remaining fragment, so the count is right only while the renderer does not
            // merge batches.
            if (Fragment(i).m_primType == PT_TRIANGLE_LIST)
                quads.push_back(ReadQuad(Vertices(Fragment(i)), OutputHeight));
        }
        return quads;
    }
    // The atlas entry index each quad was cut from.
    std::vector<int> Pieces() const
    {
        std::vector<int> pieces;
        for (const SQueuedQuad& quad : Quads())
            pieces.push_back(static_cast<int>(quad.m_uvMin.x));
        return pieces;
    }

    Ptr<CUIWindowSkin> m_skin;
    CLooseTextures m_textures;
};

// The tolerance of a thousandth of a pixel leaves room for the float arithmetic of scaling and of
// turning queued vertices back into UI pixels.
void ExpectRect(const SQueuedQuad& quad, Vec2 position, Vec2 size)
{
    EXPECT_NEAR(quad.m_position.x, position.x, 1e-3f);
    EXPECT_NEAR(quad.m_position.y, position.y, 1e-3f);
    EXPECT_NEAR(quad.m_size.x, size.x, 1e-3f);
    EXPECT_NEAR(quad.m_size.y, size.y, 1e-3f);
}

TEST_F(UIWindowSkin, CreateStyleOnAnExistingNameReleasesAndEmptiesTheSameStyle)
{
    CTextureRes* a = LooseTexture("a", 8, 8);
    CTextureRes* b = LooseTexture("b", 8, 8);
    const int countA = a->GetRefCount();
    const int countB = b->GetRefCount();
    // The reference is kept across the second CreateStyle on purpose: the test compares addresses
    // to show that the style is reused in place, so callers may hold on to it.
    Skin::CSkinStyle& first = m_skin->CreateStyle(String("label"), Skin::SKIN_STYLE_SINGLE);
    // The three empty names add no image and log nothing, which is how fewer than five textures
    // are passed.
    first.AddTextures(String("a"), String("b"), String(), String(), String());
    ASSERT_EQ(first.m_images.Count(), 2u);
    EXPECT_EQ(first.m_images[0].m_texture, a);
    EXPECT_EQ(first.m_images[1].m_texture, b);
    EXPECT_EQ(a->GetRefCount(), countA + 1);

    // The atlas is set after the style was first made. The second CreateStyle must therefore take
    // up the skin's present atlas as well as the new type.
    RegisterAtlas({{"x", 4, 4}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    Skin::CSkinStyle& again = m_skin->CreateStyle(String("label"), Skin::SKIN_STYLE_FRAME9);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.m_type, Skin::SKIN_STYLE_FRAME9);
    EXPECT_EQ(again.m_images.Count(), 0u);
    EXPECT_EQ(again.m_atlas, m_skin->m_atlas);
    // Emptying the style gave back exactly the reference it had taken on each texture; the test's
    // own references remain.
    EXPECT_EQ(a->GetRefCount(), countA);
    EXPECT_EQ(b->GetRefCount(), countB);
}

TEST_F(UIWindowSkin, WhatCannotBeFoundIsLoggedAndSkipped)
{
    LooseTexture("a", 8, 8);
    LooseTexture("c", 8, 8);
    CWarningLog log(LOG_ERROR);
    Skin::CSkinStyle& style = m_skin->CreateStyle(String("bar"), Skin::SKIN_STYLE_HORIZONTAL3);
    style.AddTextures(String("a"), String("missing"), String("c"), String(), String());
    // The missing texture leaves no gap: "c" moves up to index 1. With two images where three are
    // needed, the style refuses to draw.
    ASSERT_EQ(style.m_images.Count(), 2u);
    EXPECT_FALSE(m_skin->RenderStyle(String("bar"), Vec2(0, 0), Vec2(100, 20), 0xFFFFFFFFu));
    EXPECT_TRUE(Quads().empty());

    // An atlas without a description is still an atlas, only empty.
    EXPECT_TRUE(m_skin->SetAtlas(String("nowhere")));
    // The style looks in the atlas that was set when it was created, so "left" fails here although
    // the next line registers an atlas that has it.
    m_skin->CreateStyle(String("none"), Skin::SKIN_STYLE_SINGLE).AddTexture(String("left"));
    RegisterAtlas({{"left", 4, 4}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    m_skin->CreateStyle(String("cut"), Skin::SKIN_STYLE_SINGLE).AddTexture(String("right"));
    const std::vector<std::string> expected = {
        "CUIWindowSkin::CSkinStyle: cannot open texture: missing\n",
        "[Vuriviru] Invalid or empty atlas: nowhere\n",
        "CUIWindowSkin::CSkinStyle: cannot open texture: left in defined atlas nowhere\n",
        "CUIWindowSkin::CSkinStyle: cannot open texture: right in defined atlas ui\n",
    };
    // The whole list is compared, so the refused RenderStyle above must not log a line of its own.
    EXPECT_EQ(log.m_lines, expected);
}

TEST_F(UIWindowSkin, StylesWithTooFewImagesOrNoTypeDrawNothing)
{
    RegisterAtlas({{"p0", 4, 4},
                   {"p1", 4, 4},
                   {"p2", 4, 4},
                   {"p3", 4, 4},
                   {"p4", 4, 4},
                   {"p5", 4, 4},
                   {"p6", 4, 4},
                   {"p7", 4, 4}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    struct SCase
    {
        Skin::ESkinStyleType type;
        int images;
        bool draws;
    };
    // The pairs stand on both sides of each limit: eight images are enough for FRAME8 and one
    // short for FRAME9. NONE and the value 9, which is no known type, get eight images, so it is
    // the type and not the count that stops them.
    const SCase cases[] = {
        {Skin::SKIN_STYLE_NONE, 8, false},
        {Skin::SKIN_STYLE_SINGLE, 0, false},
        {Skin::SKIN_STYLE_SINGLE, 1, true},
        {Skin::SKIN_STYLE_VERTICAL3, 2, false},
        {Skin::SKIN_STYLE_HORIZONTAL3, 3, true},
        {Skin::SKIN_STYLE_FRAME8, 7, false},
        {Skin::SKIN_STYLE_FRAME8, 8, true},
        {Skin::SKIN_STYLE_FRAME9, 8, false},
        {static_cast<Skin::ESkinStyleType>(9), 8, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", " << c.images << " images");
        NewFrame();
        // The same name is used for each case, which relies on CreateStyle emptying the style left
        // by the case before.
        Skin::CSkinStyle& style = m_skin->CreateStyle(String("s"), c.type);
        for (int i = 0; i < c.images; ++i)
            style.AddTexture(String(("p" + std::to_string(i)).c_str()));
        EXPECT_EQ(m_skin->RenderStyle(String("s"), Vec2(0, 0), Vec2(100, 100), 0xFFFFFFFFu), c.draws);
        EXPECT_EQ(Quads().empty(), !c.draws);
    }
    EXPECT_FALSE(m_skin->RenderStyle(String("unknown"), Vec2(0, 0), Vec2(100, 100), 0xFFFFFFFFu));
}

// A cap of 32 x 16 at width 64 is 64 x 16 / 32 = 32 high, so two caps take 64. At height 100 the
// middle gets the remaining 36, from y = 52. At 64 nothing remains and it is left out. At 50 the
// caps keep their height and overlap: the bottom one starts at 20 + 50 - 32 = 38, above the top
// one's end at 52.
TEST_F(UIWindowSkin, VerticalCapsKeepTheirAspectAtTheFullWidth)
{
    RegisterAtlas({{"top", 32, 16}, {"middle", 4, 4}, {"bottom", 32, 16}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    m_skin->CreateStyle(String("v"), Skin::SKIN_STYLE_VERTICAL3)
        .AddTextures(String("top"), String("middle"), String("bottom"), String(), String());
    struct SCase
    {
        float height;
        std::vector<int> pieces;
    };
    const SCase cases[] = {{64, {0, 2}}, {50, {0, 2}}, {100, {0, 1, 2}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.height);
        NewFrame();
        ASSERT_TRUE(m_skin->RenderStyle(String("v"), Vec2(10, 20), Vec2(64, c.height), 0xFF123456u));
        EXPECT_EQ(Pieces(), c.pieces);
        const std::vector<SQueuedQuad> quads = Quads();
        ExpectRect(quads.front(), Vec2(10, 20), Vec2(64, 32));
        ExpectRect(quads.back(), Vec2(10, 20 + c.height - 32), Vec2(64, 32));
        if (quads.size() == 3)
            ExpectRect(quads[1], Vec2(10, 52), Vec2(64, c.height - 64));
        EXPECT_EQ(quads.front().m_colour, 0xFF123456u);
        EXPECT_EQ(quads.front().m_uvMin, Vec2(0, 0));
        EXPECT_EQ(quads.front().m_uvMax, Vec2(0.5f, 0.5f));
    }
}

// The left cap is 64 x 16 / 32 = 32 wide and the right one 64 x 8 / 32 = 16, together 48. In a
// width of 40 the right cap still ends at the right edge, so it starts at 24 and covers the last 8
// pixels of the left one. In 100 the centre fills the 52 between them.
TEST_F(UIWindowSkin, HorizontalStyleNarrowerThanItsCapsDrawsOverlappingCaps)
{
    RegisterAtlas({{"left", 16, 32}, {"centre", 4, 4}, {"right", 8, 32}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    m_skin->CreateStyle(String("h"), Skin::SKIN_STYLE_HORIZONTAL3)
        .AddTextures(String("left"), String("centre"), String("right"), String(), String());
    // At height 64 the caps are 32 and 16 wide.
    ASSERT_TRUE(m_skin->RenderStyle(String("h"), Vec2(0, 0), Vec2(40, 64), 0xFFFFFFFFu));
    EXPECT_EQ(Pieces(), (std::vector<int>{0, 2}));
    ExpectRect(Quads()[0], Vec2(0, 0), Vec2(32, 64));
    ExpectRect(Quads()[1], Vec2(24, 0), Vec2(16, 64));
    NewFrame();
    ASSERT_TRUE(m_skin->RenderStyle(String("h"), Vec2(0, 0), Vec2(100, 64), 0xFFFFFFFFu));
    EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2}));
    ExpectRect(Quads()[1], Vec2(32, 0), Vec2(52, 64));
}

class UIWindowSkinFrame : public UIWindowSkin
{
protected:
    // A nine-part frame whose top corners are 2:1 (24 x 12) and whose lower
    // rows' corners have other proportions; rows 2 x padding + font height.
    void MakeFrame()
    {
        // The images are listed row by row, so piece row * 3 + column is also the quad's index.
        // The lower corners' sizes are deliberately unlike the top's: taken by itself, "bl" of 7 x
        // 70 would be 2.4 wide in a row 24 high, not 48.
        RegisterAtlas({{"tl", 24, 12},
                       {"t", 4, 4},
                       {"tr", 24, 12},
                       {"ml", 5, 50},
                       {"m", 4, 4},
                       {"mr", 50, 5},
                       {"bl", 7, 70},
                       {"b", 4, 4},
                       {"br", 70, 7}});
        ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
        m_skin->m_padding = 2.0f; // rows of 2 x 2 + 20 = 24
        // AddTextures takes five names and returns the style, so nine images need two chained
        // calls, the last name left empty.
        m_skin->CreateStyle(String("frame"), Skin::SKIN_STYLE_FRAME9)
            .AddTextures(String("tl"), String("t"), String("tr"), String("ml"), String("m"))
            .AddTextures(String("mr"), String("bl"), String("b"), String("br"), String());
    }
};

// The frame of 300 x 100 loses 2 x 48 to the corner columns and 2 x 24 to the outer rows. That
// leaves a centre of 204 x 52 at (148, 224), and a right column that starts at 100 + 300 - 48 =
// 352.
TEST_F(UIWindowSkinFrame, LowerRowsReuseTheTopRowsColumns)
{
    MakeFrame();
    ASSERT_TRUE(m_skin->RenderStyle(String("frame"), Vec2(100, 200), Vec2(300, 100), 0xFFFFFFFFu));
    EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::vector<SQueuedQuad> quads = Quads();
    // Columns 48 wide (24 x 12 at row height 24) in every row.
    const float rowY[3] = {200, 224, 276};
    const float rowH[3] = {24, 52, 24};
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        ExpectRect(quads[row * 3 + 0], Vec2(100, rowY[row]), Vec2(48, rowH[row]));
        ExpectRect(quads[row * 3 + 1], Vec2(148, rowY[row]), Vec2(204, rowH[row]));
        ExpectRect(quads[row * 3 + 2], Vec2(352, rowY[row]), Vec2(48, rowH[row]));
    }
}

// Two rows of 24 do not fit in a height of 10, so each gets half, 5, and the middle row is left
// out. The columns follow the row height: 5 x 24 / 12 = 10 wide. Quads 3 to 5 are therefore the
// bottom row, entries 6 to 8.
TEST_F(UIWindowSkinFrame, AFrameLowerThanTwoRowsDrawsHalfHighTopAndBottomRows)
{
    MakeFrame();
    ASSERT_TRUE(m_skin->RenderStyle(String("frame"), Vec2(0, 0), Vec2(300, 10), 0xFFFFFFFFu));
    EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 6, 7, 8}));
    const std::vector<SQueuedQuad> quads = Quads();
    ExpectRect(quads[0], Vec2(0, 0), Vec2(10, 5));
    ExpectRect(quads[3], Vec2(0, 5), Vec2(10, 5));
    ExpectRect(quads[5], Vec2(290, 5), Vec2(10, 5));
}

// Without a centre, "mr" follows "ml" directly, so the list has eight entries and the right side
// piece is quad 4. Rows of 20 make columns of 40, which puts that piece at 300 - 40 = 260 and
// leaves it 100 - 2 x 20 = 60 high.
TEST_F(UIWindowSkinFrame, EightPartFrameHasNoCentre)
{
    RegisterAtlas({{"tl", 24, 12},
                   {"t", 4, 4},
                   {"tr", 24, 12},
                   {"ml", 5, 50},
                   {"mr", 50, 5},
                   {"bl", 7, 70},
                   {"b", 4, 4},
                   {"br", 70, 7}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    m_skin->CreateStyle(String("frame"), Skin::SKIN_STYLE_FRAME8)
        .AddTextures(String("tl"), String("t"), String("tr"), String("ml"), String("mr"))
        .AddTextures(String("bl"), String("b"), String("br"), String(), String());
    ASSERT_TRUE(m_skin->RenderStyle(String("frame"), Vec2(0, 0), Vec2(300, 100), 0xFFFFFFFFu));
    EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ExpectRect(Quads()[4], Vec2(260, 20), Vec2(40, 60)); // rows 20: font 20, no padding
}

TEST_F(UIWindowSkinFrame, DebugFormsOutlineEveryRowInCyan)
{
    MakeFrame();
    // The outlines come on top of the normal drawing: one line fragment a row, with all nine quads
    // still queued.
    ASSERT_TRUE(VDebugUIForms.Set(1));
    ASSERT_TRUE(m_skin->RenderStyle(String("frame"), Vec2(0, 0), Vec2(300, 100), 0xFFFFFFFFu));
    unsigned outlines = 0;
    for (unsigned i = 0; i < FragmentCount(); ++i)
    {
        if (Fragment(i).m_primType != PT_LINE_LIST)
            continue;
        ++outlines;
        EXPECT_EQ(Vertices(Fragment(i))[0].m_color, 0xFF00FFFFu);
    }
    EXPECT_EQ(outlines, 3u);
    EXPECT_EQ(Quads().size(), 9u);
}

// A cap's size comes from its entry's proportions, so a height of 0 would divide by zero and put
// infinities or NaN into the vertices. The entries must still count as images: a three-part style
// with fewer than three would return false, yet both styles here draw, each with its centre alone.
TEST_F(UIWindowSkin, AZeroSizedEntryIsSkippedWithOneWarningAndQueuesNoNaN)
{
    RegisterAtlas({{"left", 0, 32}, {"centre", 4, 4}, {"right", 16, 0}, {"top", 32, 0}});
    ASSERT_TRUE(m_skin->SetAtlas(String("ui")));
    CWarningLog log(LOG_ERROR);
    m_skin->CreateStyle(String("h"), Skin::SKIN_STYLE_HORIZONTAL3)
        .AddTextures(String("left"), String("centre"), String("right"), String(), String());
    m_skin->CreateStyle(String("v"), Skin::SKIN_STYLE_VERTICAL3)
        .AddTextures(String("top"), String("centre"), String("right"), String(), String());
    // The warnings come when a texture is added, before any drawing, and once per addition:
    // "right" is used in both styles and so is reported twice.
    EXPECT_EQ(log.m_lines.size(), 4u); // left, right, top, right
    EXPECT_NE(log.m_lines[0].find("left"), std::string::npos);
    ASSERT_TRUE(m_skin->RenderStyle(String("h"), Vec2(0, 0), Vec2(100, 20), 0xFFFFFFFFu));
    ASSERT_TRUE(m_skin->RenderStyle(String("v"), Vec2(0, 0), Vec2(100, 20), 0xFFFFFFFFu));
    const std::vector<SQueuedQuad> quads = Quads();
    EXPECT_EQ(quads.size(), 2u); // the two centres
    for (const SQueuedQuad& quad : quads)
    {
        EXPECT_TRUE(std::isfinite(quad.m_position.x) && std::isfinite(quad.m_position.y));
        EXPECT_TRUE(std::isfinite(quad.m_size.x) && std::isfinite(quad.m_size.y));
    }
    // With both caps taking no room the centre fills the whole rectangle.
    ExpectRect(quads[0], Vec2(0, 0), Vec2(100, 20));
}

// --- Focus pulse ---

class CSteppedClock : public IRenderHost
{
public:
    // The pulse tests step m_now by hand and need no other clock, so the rest keep their defaults.
    SRenderClocks GetClocks() const override
    {
        SRenderClocks clocks;
        clocks.m_realTime = m_now;
        return clocks;
    }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return 1.0f; }
    void OnWindowUpdated() override {}

    float m_now = 100.0f;
};

class UIWindowSkinPulse : public UIWindowSkin
{
protected:
    // The clock and the menus are members of the fixture, so TearDown uninstalls them while they
    // still exist, in the reverse order of installing. At speed 2 a full swing from 0 to 1 takes a
    // real time of pi / 2.
    void SetUp() override
    {
        UIWindowSkin::SetUp();
        GRenderHost.Install(m_clock);
        GUIMenus.Install(m_menus);
        m_skin->m_focusPulseSpeed = 2.0f;
        m_skin->m_colors.Insert(String("Focus"), 0x80FFFFFFu);
    }
    void TearDown() override
    {
        GUIMenus.Uninstall(m_menus);
        GRenderHost.Uninstall(m_clock);
        UIWindowSkin::TearDown();
    }
    static unsigned Alpha(unsigned colour) { return colour >> 24; }

    CSteppedClock m_clock;
    CTestMenus m_menus;
    // Only the addresses of these two are used, to tell one focus owner from another; the values
    // mean nothing.
    int m_ownerA = 0, m_ownerB = 0;
};

// The alpha follows 0.5 - 0.5 cos(2t), with t counted from the owner's first request. It is 0 at
// the start, 127.5 and so 128 at t = pi / 4, and 255 at pi / 2. The pulse replaces the 80 that the
// Focus colour itself has as alpha and keeps its other three channels.
TEST_F(UIWindowSkinPulse, FocusColourPulsesFromTheOwnersStart)
{
    EXPECT_EQ(m_skin->GetFocusColor(&m_ownerA), 0x00FFFFFFu);
    m_clock.m_now += std::numbers::pi_v<float> / 4.0f; // a quarter turn at speed 2
    EXPECT_EQ(Alpha(m_skin->GetFocusColor(&m_ownerA)), 128u);
    m_clock.m_now += std::numbers::pi_v<float> / 4.0f;
    EXPECT_EQ(m_skin->GetFocusColor(&m_ownerA), 0xFFFFFFFFu);
    // Two owners asking in turn restart it each time.
    for (int frame = 0; frame < 10; ++frame)
    {
        m_clock.m_now += 0.1f;
        // The even frames ask for B and the first of them follows A, so the owner changes on each
        // request, and no request sees any time passed.
        EXPECT_EQ(Alpha(m_skin->GetFocusColor(frame % 2 ? &m_ownerA : &m_ownerB)), 0u) << frame;
    }
}

TEST_F(UIWindowSkinPulse, MakeFocusColourPulsesOnlyWhenFocusedAndDrivenWithoutTheMouse)
{
    const unsigned colour = 0x40000000u;
    // This makes A the owner, so the checks below can tell that B's unchanged colours did not take
    // the pulse over.
    m_skin->GetFocusColor(&m_ownerA);
    m_clock.m_now += 1.0f;
    // Unfocused, or with the mouse: unchanged and the pulse not restarted.
    EXPECT_EQ(m_skin->MakeFocusColor(&m_ownerB, false, colour, false), colour);
    // Neither the key nor the pad flag is set yet, which stands for driving with the mouse.
    EXPECT_EQ(m_skin->MakeFocusColor(&m_ownerB, true, colour, false), colour);
    EXPECT_EQ(m_skin->m_focusOwner, &m_ownerA);

    struct SCase
    {
        const char* what;
        bool key, pad, alphaOnly;
        unsigned start, quarter;
    };
    // f starts at 0 for the new owner and is 0.5 - 0.5 cos(pi / 2) = 0.5
    // after a quarter turn.
    const SCase cases[] = {
        {"keyboard: opaque, halfway to Focus", true, false, false, 0xFF000000u, 0xFF808080u},
        {"gamepad", false, true, false, 0xFF000000u, 0xFF808080u},
        {"alpha only", true, false, true, 0x00000000u, 0x20000000u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_menus.m_key = c.key;
        m_menus.m_pad = c.pad;
        EXPECT_EQ(m_skin->MakeFocusColor(&m_ownerB, true, colour, c.alphaOnly), c.start);
        m_clock.m_now += std::numbers::pi_v<float> / 4.0f;
        EXPECT_EQ(m_skin->MakeFocusColor(&m_ownerB, true, colour, c.alphaOnly), c.quarter);
        // B asks again in the next case. Without clearing the owner its pulse would go on from the
        // quarter turn instead of starting at 0.
        m_skin->m_focusOwner = nullptr;
    }
}

} // namespace

namespace
{
// A colour read by index answers what the same colour by name answers,
// through every way the colour map changes.
TEST_F(UIWindowSkin, AColourByIndexReadsAsByNameThroughEveryChange)
{
    CUIWindowSkin skin;
    const String& primary = CUIWindowSkin::ColourName(SKIN_COLOUR_PRIMARY);
    const String& focus = CUIWindowSkin::ColourName(SKIN_COLOUR_FOCUS);
    struct SStep
    {
        const char* what;
        std::function<void()> change;
    };
    CUIWindowSkin other;
    other.m_colors[primary] = 0x11111111u;
    // The steps build on each other: each one changes the map as the step before left it, so their
    // order is part of the test.
    const std::vector<SStep> steps = {
        {"missing: read as 0 and added", [] {}},
        {"written in place", [&] { skin.m_colors[primary] = 0xFF102030u; }},
        {"another colour added", [&] { skin.m_colors[String("Extra")] = 7u; }},
        {"removed", [&] { skin.m_colors.Erase(primary); }},
        {"added again", [&] { skin.m_colors[primary] = 0xFF405060u; }},
        {"the map assigned", [&] { skin.m_colors = other.m_colors; }},
        {"cleared", [&] { skin.m_colors.Clear(); }},
        {"the skin assigned from another", [&] { skin = other; }},
    };
    for (const SStep& step : steps)
    {
        // Read by index first, so that each change finds the places in use.
        skin.GetColor(SKIN_COLOUR_PRIMARY);
        skin.GetColor(SKIN_COLOUR_FOCUS);
        step.change();
        // The read by index comes first. A read may add a missing colour, so reading by name
        // before it could hide a wrong answer by index.
        const unsigned byIndex = skin.GetColor(SKIN_COLOUR_PRIMARY);
        EXPECT_EQ(byIndex, skin.GetColor(primary)) << step.what;
        EXPECT_EQ(skin.GetColor(SKIN_COLOUR_FOCUS), skin.GetColor(focus)) << step.what;
    }
    // A copy reads its own map, not the original's.
    CUIWindowSkin copy(skin);
    // The last step left both skins with the colour 0x11111111 taken from "other". Writing to the
    // copy must show in the copy's read by index and leave the original's as it was.
    copy.m_colors[primary] = 0xFF778899u;
    EXPECT_EQ(copy.GetColor(SKIN_COLOUR_PRIMARY), 0xFF778899u);
    EXPECT_EQ(skin.GetColor(SKIN_COLOUR_PRIMARY), 0x11111111u);
}
} // namespace

namespace
{
// A style found by index is the one found by name, or none, through every
// way the style map changes; drawn by index it draws as by name.
TEST_F(UIWindowSkin, AStyleByIndexIsFoundAsByNameThroughEveryChange)
{
    LooseTexture("a", 8, 8);
    // Held by a counted pointer: drawing hands the skin to its style.
    const Ptr<CUIWindowSkin> held(new CUIWindowSkin);
    CUIWindowSkin& skin = *held;
    const String& label = CUIWindowSkin::StyleName(SKIN_STYLE_NAME_LABEL);
    EXPECT_STREQ(label.c_str(), "label");
    EXPECT_STREQ(CUIWindowSkin::StyleName(SKIN_STYLE_NAME_DIALOG_SEPARATOR).c_str(), "dialog_separator");
    // This looks straight into the map and gives the address of the stored style, or null. It
    // serves as the reference that FindStyle is compared with.
    const auto byName = [&skin](const String& name) -> CUIWindowSkin::CSkinStyle*
    {
        TMap<String, CUIWindowSkin::CSkinStyle>::ElementType* found = skin.m_styles.Find(name);
        return found ? &found->second : nullptr;
    };
    CUIWindowSkin other;
    other.CreateStyle(label, Skin::SKIN_STYLE_SINGLE).AddTexture(String("a"));
    struct SStep
    {
        const char* what;
        std::function<void()> change;
    };
    // As with the colours, each step starts from the map the last one left. The final assignment
    // also gives the skin a single-image "label" again, which the drawing after the loop needs.
    const std::vector<SStep> steps = {
        {"missing", [] {}},
        {"created", [&] { skin.CreateStyle(label, Skin::SKIN_STYLE_SINGLE).AddTexture(String("a")); }},
        {"created again in place", [&] { skin.CreateStyle(label, Skin::SKIN_STYLE_HORIZONTAL3); }},
        {"another style added", [&] { skin.CreateStyle(String("extra"), Skin::SKIN_STYLE_SINGLE); }},
        {"removed", [&] { skin.m_styles.Erase(label); }},
        {"the map assigned", [&] { skin.m_styles = other.m_styles; }},
        {"cleared", [&] { skin.m_styles.Clear(); }},
        {"the skin assigned from another", [&] { skin = other; }},
    };
    for (const SStep& step : steps)
    {
        // Looked up by index first, so that each change finds the place in use.
        skin.FindStyle(SKIN_STYLE_NAME_LABEL);
        step.change();
        // Addresses are compared, not contents, so a place remembered from before an erase or an
        // assignment would be noticed. The list box style is not created in any step and must stay
        // unfound.
        EXPECT_EQ(skin.FindStyle(SKIN_STYLE_NAME_LABEL), byName(label)) << step.what;
        EXPECT_EQ(skin.FindStyle(SKIN_STYLE_NAME_LIST_BOX), nullptr) << step.what;
    }
    // The skin's own style drawn by index and by name: the same quads.
    ASSERT_NE(skin.FindStyle(SKIN_STYLE_NAME_LABEL), nullptr);
    EXPECT_TRUE(skin.RenderStyle(SKIN_STYLE_NAME_LABEL, Vec2(10, 20), Vec2(30, 40), 0xFFFFFFFFu));
    EXPECT_TRUE(skin.RenderStyle(label, Vec2(10, 20), Vec2(30, 40), 0xFFFFFFFFu));
    // NewFrame is not called between the two drawings, so the queue holds both: first the one by
    // index, then the one by name.
    const std::vector<SQueuedQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    ExpectRect(quads[0], Vec2(10, 20), Vec2(30, 40));
    ExpectRect(quads[1], Vec2(10, 20), Vec2(30, 40));
    EXPECT_FALSE(skin.RenderStyle(SKIN_STYLE_NAME_LIST_BOX, Vec2(10, 20), Vec2(30, 40), 0xFFFFFFFFu));
}

// An item asking for a style by index draws its own style in its place, and
// none when its own name is "empty" or it draws no skin styles.
TEST_F(UIWindowSkin, AnItemsOwnStyleNameReplacesTheStyleAskedByIndex)
{
    LooseTexture("a", 8, 8);
    DefaultSkin().CreateStyle(String("label"), Skin::SKIN_STYLE_SINGLE).AddTexture(String("a"));
    DefaultSkin().CreateStyle(String("own"), Skin::SKIN_STYLE_SINGLE).AddTexture(String("a"));
    Ptr<CCountingItem> item(new CCountingItem);
    struct SCase
    {
        const char* what;
        const char* own;
        bool styles;
        bool drawn;
    };
    // A name the skin lacks draws nothing; it does not fall back to "label". The last case leaves
    // the item's name empty, so only its m_useSkinStyles flag can stop the drawing.
    const SCase cases[] = {
        {"the style asked for", "", true, true},
        {"the item's own style", "own", true, true},
        {"an own style the skin lacks", "missing", true, false},
        {"empty", "empty", true, false},
        {"no skin styles", "", false, false},
    };
    for (const SCase& c : cases)
    {
        NewFrame();
        item->m_style = String(c.own);
        item->m_useSkinStyles = c.styles;
        EXPECT_EQ(item->RenderSkinStyle(SKIN_STYLE_NAME_LABEL, Vec2(0, 0), Vec2(5, 5), 0xFFFFFFFFu), c.drawn) << c.what;
        // A single-image style queues one fragment, so the count confirms what the return value
        // says.
        EXPECT_EQ(FragmentCount(), c.drawn ? 1u : 0u) << c.what;
    }
    // The textures go before the default skin does.
    DefaultSkin().m_styles.Clear();
}
} // namespace
