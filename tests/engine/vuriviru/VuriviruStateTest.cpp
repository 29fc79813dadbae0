// The accumulated state of small trees on a 1280 x 720 viewport, advanced
// once by SetDelta under the manager's record for a root: place, size,
// turn, alpha, colour, rectangles, aspect and margins, the polygon and its
// clipping; the root state's post-process values; and a steady tree that
// allocates nothing in the Vuriviru memory group over 100 frames (this
// executable wraps the tagged allocation functions to count them).

#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

namespace
{
// Counts calls, not bytes or live blocks: it rises on allocation and reallocation and does not
// fall on a free. It is shared by the whole process, so a test resets it before the span it
// measures. Being atomic, it stays exact if several threads allocate at once.
std::atomic<int> GVuriviruAllocations{0};
}

// The linker's wrap option matches symbols by plain name, so these four need C linkage; with C++
// mangling the names would not meet. A wrapped call to GMallocTagged lands in
// __wrap_GMallocTagged, and __real_GMallocTagged leads on to the real allocator.
extern "C"
{
    void* __real_GMallocTagged(size_t size, uint8_t tag);
    void* __real_GReallocTagged(void* block, size_t size, uint8_t tag);

    // Forwards the size and tag unchanged, so wrapping alters nothing but the count. The count
    // goes up before the real call, so a request that fails is counted as well.
    void* __wrap_GMallocTagged(size_t size, uint8_t tag)
    {
        if (tag == MEMTAG_VURIVIRU)
            ++GVuriviruAllocations;
        return __real_GMallocTagged(size, tag);
    }

    // Reallocations count too, because an array that grows in place of a fresh allocation would
    // otherwise slip past the zero check of the steady tree. Resizing counts even when the block
    // does not move.
    void* __wrap_GReallocTagged(void* block, size_t size, uint8_t tag)
    {
        if (tag == MEMTAG_VURIVIRU)
            ++GVuriviruAllocations;
        return __real_GReallocTagged(block, size, tag);
    }
}

namespace
{
// The expected values below are worked out from this size: the viewport's centre is (640, 360),
// and a full-size node spans 0 to 1280 by 0 to 720.
constexpr float Width = 1280.0f;
constexpr float Height = 720.0f;

class VuriviruState : public TFakeRenderTest<::testing::Test>
{
protected:
    // The render size is set before the manager ticks and fills m_rootState, since the cases
    // expect that state to describe a 1280 x 720 viewport. The old size is kept first because
    // GRender is global and outlives the test.
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = static_cast<uint32_t>(Width);
        GRender.m_renderHeight = static_cast<uint32_t>(Height);
        GVuriviruManager.Tick();
        GVuriviruManager.SetViewportState(m_rootState);
    }
    // The trees are locals of the test bodies, so they are gone before m_rootState is destroyed
    // here; that order matters because nodes keep a plain pointer to it. The test's textures are
    // released before the texture manager shuts down, and the base fixture, set up first, is torn
    // down last.
    void TearDown() override
    {
        m_rootState.Destroy();
        GVuriviruManager.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        TFakeRenderTest::TearDown();
    }

    // One call on the root computes the whole tree below it, so tests read the children's
    // m_absolute straight afterwards. With the default time of 0 the timed curves are read at
    // their start, which is why a single key at 0 is enough to set a value.
    void Advance(const CVuriviruObjectPtr& root, float time = 0.0f)
    {
        root->SetDelta(false, time, m_rootState, CVuriviruAtlasPtr());
    }

    CLooseTextures m_textures;
    // Stands in for the state the manager's record gives a root. Nodes point at this member
    // instead of copying it, so it must stay in place while a tree lives.
    CVuriviruObject::CAbsoluteInfo m_rootState;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
};

// The left, top, right and bottom of a polygon.
struct SBounds
{
    float left, top, right, bottom;
};

// Starts from an inside-out box, so the first point sets all four sides. A state without points
// leaves left at 1e9 and right at -1e9, which fails the checks instead of passing as a plausible
// box. Here y grows downwards, so top is the smallest y.
SBounds Bounds(const CVuriviruObject::CAbsoluteInfo& state)
{
    SBounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const CVuriviruPoint& p : state.m_points)
    {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// The tolerance of a thousandth absorbs float rounding in sums and turns while still catching an
// error of a pixel or a wrong fraction.
void ExpectVec(const Vec2& actual, float x, float y, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
}

// Size type 2 takes base_size as pixels, independent of the parent's size, which lets the cases
// below state their results as whole numbers.
void PixelSize(CVuriviruObject& node, float w, float h)
{
    node.base_size_type = 2;
    node.base_size = Vec2(w, h);
}

// A root over the viewport with one child "n", and under it "g".
struct SStateCase
{
    const char* name;
    // Runs on a fresh default tree before the advance; check runs after it and sees only the
    // computed state. A value set any later would not be in m_absolute.
    std::function<void(CVuriviruObject& root, CVuriviruObject& n, CVuriviruObject& g)> build;
    std::function<void(const CVuriviruObject& n, const CVuriviruObject& g)> check;
};

// Each table entry changes a few properties of a default tree, advances it once and compares the
// result, so a new rule needs only a new entry.
TEST_F(VuriviruState, SmallTrees)
{
    // Added before the loop because the aspect and size type 1 cases take their sizes from this
    // texture's 200 x 100 pixels.
    m_textures.Add(m_render, "pic", 200, 100);
    const SStateCase cases[] = {
        {"a default node covers its parent", [](CVuriviruObject&, CVuriviruObject&, CVuriviruObject&) {},
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             // m_position is the node's centre, not its corner: half of 1280 and half of 720.
             ExpectVec(n.m_absolute.m_position, 640, 360, "position");
             ExpectVec(n.m_absolute.m_size, Width, Height, "size");
             ExpectVec(g.m_absolute.m_size, Width, Height, "grandchild size");
             EXPECT_FLOAT_EQ(n.m_absolute.m_alpha, 1.0f);
             EXPECT_FLOAT_EQ(n.m_absolute.m_rotation, 0.0f);
             const SBounds b = Bounds(n.m_absolute);
             EXPECT_FLOAT_EQ(b.left, 0.0f);
             EXPECT_FLOAT_EQ(b.right, Width);
             EXPECT_FLOAT_EQ(b.top, 0.0f);
             EXPECT_FLOAT_EQ(b.bottom, Height);
         }},
        {"left base position puts the centre on the parent's left edge",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             // From the left edge the horizontal offset counts from 0, so 0.0 adds nothing and x
             // is 0. The keys of a position curve are points (x, y), not time and value.
             n.base_position_horizontal = String("left");
             n.position = MakeCurve({Vec2(0.0f, 0.5f)});
             PixelSize(n, 100, 50);
         },
         [](const CVuriviruObject& n, const CVuriviruObject&)
         { ExpectVec(n.m_absolute.m_position, 0, 360, "position"); }},
        {"a left anchor then moves it right by half its width",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             n.base_position_horizontal = String("left");
             n.anchor_horizontal = String("left");
             n.position = MakeCurve({Vec2(0.0f, 0.5f)});
             PixelSize(n, 100, 50);
         },
         [](const CVuriviruObject& n, const CVuriviruObject&)
         {
             // The centre starts at 0 and moves by 100 / 2 = 50, which brings the left side to 50
             // - 50 = 0.
             ExpectVec(n.m_absolute.m_position, 50, 360, "position");
             EXPECT_NEAR(Bounds(n.m_absolute).left, 0.0f, 1e-3f);
         }},
        {"base position type 3 scales offsets by the viewport height",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // From the default centre base, offsets count from 0.5, so 0.75 means 0.25 of the
             // scale. For n that is 640 + 0.25 * 720 = 820; g starts from n's centre and adds 0.25
             // * 1280 = 320, giving 1140.
             n.base_position_type = 3;
             n.position = MakeCurve({Vec2(0.75f, 0.5f)});
             g.position = MakeCurve({Vec2(0.75f, 0.5f)}); // type 0: the parent's width
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             ExpectVec(n.m_absolute.m_position, 640 + 0.25f * Height, 360, "type 3");
             ExpectVec(g.m_absolute.m_position, 640 + 0.25f * Height + 0.25f * Width, 360, "type 0");
         }},
        {"a quarter turn is inherited and turns the children's offsets",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // Rotation curves are in whole turns and the state is in radians: 0.25 becomes about
             // 1.5708. The child has no rotation of its own, so it ends with exactly the parent's.
             n.rotation = MakeCurve({Vec2(0.0f, 0.25f)});
             g.position = MakeCurve({Vec2(1.0f, 0.5f)});
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             EXPECT_NEAR(n.m_absolute.m_rotation, 0.25f * 6.28319f, 1e-5f);
             EXPECT_NEAR(g.m_absolute.m_rotation, 0.25f * 6.28319f, 1e-5f);
             // Half the parent's width to the right, turned: straight down.
             ExpectVec(g.m_absolute.m_position, 640, 360 + 640, "turned offset");
         }},
        {"alpha multiplies with the parent's unless absolute",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // 0.5 of the parent times 0.5 of its own gives 0.25; the next case differs only in
             // the absolute flag and keeps 0.5.
             n.alpha = MakeCurve({Vec2(0.0f, 0.5f)});
             g.alpha = MakeCurve({Vec2(0.0f, 0.5f)});
         },
         [](const CVuriviruObject&, const CVuriviruObject& g) { EXPECT_FLOAT_EQ(g.m_absolute.m_alpha, 0.25f); }},
        {"an absolute alpha ignores the parent's",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             n.alpha = MakeCurve({Vec2(0.0f, 0.5f)});
             g.alpha = MakeCurve({Vec2(0.0f, 0.5f)});
             g.alpha_absolute = true;
         },
         [](const CVuriviruObject&, const CVuriviruObject& g) { EXPECT_FLOAT_EQ(g.m_absolute.m_alpha, 0.5f); }},
        {"intensity stays at most 4, scale within 0 and 999.9",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // The power of 100 is cut to 4, the scale of 5000 to 999.9 and the scale of -3 to 0,
             // so a negative scale cannot mirror a node. One scale value serves both axes.
             n.intensity_power = 100.0f;
             n.scale = MakeCurve({Vec2(0.0f, 5000.0f)});
             g.scale = MakeCurve({Vec2(0.0f, -3.0f)});
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             EXPECT_FLOAT_EQ(n.m_absolute.m_intensity, 4.0f);
             ExpectVec(n.m_absolute.m_scale, 999.9f, 999.9f, "large scale");
             ExpectVec(g.m_absolute.m_scale, 0.0f, 0.0f, "negative scale");
         }},
        {"a colour curve mixes the low bytes and drops the top one",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             // Halfway between the two colours, the low byte goes from 255 to 0 and the second
             // from 0 to 255; both give 127.5, which ends as 0x80. The top byte is 0xFF in both
             // yet comes out as 0, so a node's opacity has to come from alpha.
             n.colors[0] = 0xFF0000FFu;
             n.colors[1] = 0xFF00FF00u;
             n.color = MakeCurve({Vec2(0.0f, 0.5f)});
         },
         [](const CVuriviruObject& n, const CVuriviruObject&) { EXPECT_EQ(n.m_absolute.m_color, 0x00008080u); }},
        {"uv mask 1 keeps the sprite whole and moves the mask rectangle",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // Both nodes get the same rectangle and differ only in uv_mask, so the checks show
             // which of the two rectangles the curves drive. The other one stays whole, from (0,
             // 0) to (1, 1).
             for (CVuriviruObject* node : {&n, &g})
             {
                 node->uv_left_top = MakeCurve({Vec2(0.25f, 0.25f)});
                 node->uv_right_bottom = MakeCurve({Vec2(0.5f, 0.75f)});
             }
             n.uv_mask = 1;
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             ExpectVec(n.m_absolute.m_sprite.m_uvLeftTop, 0, 0, "sprite left-top");
             ExpectVec(n.m_absolute.m_sprite.m_uvRightBottom, 1, 1, "sprite right-bottom");
             ExpectVec(n.m_absolute.m_mask.m_uvLeftTop, 0.25f, 0.25f, "mask left-top");
             ExpectVec(n.m_absolute.m_mask.m_uvRightBottom, 0.5f, 0.75f, "mask right-bottom");
             // uv_mask 0: the other way round.
             ExpectVec(g.m_absolute.m_sprite.m_uvRightBottom, 0.5f, 0.75f, "0: sprite right-bottom");
             ExpectVec(g.m_absolute.m_mask.m_uvLeftTop, 0, 0, "0: mask left-top");
         }},
        {"keep aspect x with a 200 x 100 texture at width 300 gives height 150",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             // The width is kept and the height follows the texture: 300 * 100 / 200 = 150. The
             // height of 10 given below is replaced.
             n.sprite = String("pic");
             n.sprite_keep_aspect = String("x");
             PixelSize(n, 300, 10);
         },
         [](const CVuriviruObject& n, const CVuriviruObject&) { ExpectVec(n.m_absolute.m_size, 300, 150, "size"); }},
        {"fit to parent shrinks 400 x 100 in 200 x 200 to 200 x 50",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // The tighter side decides: 200 / 400 = 0.5 against 200 / 100 = 2, so both sides
             // shrink by 0.5 and the shape is kept.
             PixelSize(n, 200, 200);
             PixelSize(g, 400, 100);
             g.fit_to_parent = true;
         },
         [](const CVuriviruObject&, const CVuriviruObject& g) { ExpectVec(g.m_absolute.m_size, 200, 50, "size"); }},
        {"a size margin of 0.1, type 0 widens 100 to 110",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             // The margin is a share of the node's own size and is added once, not on each side:
             // 100 + 0.1 * 100 = 110.
             PixelSize(n, 100, 100);
             n.size_margin = Vec2(0.1f, 0.0f);
         },
         [](const CVuriviruObject& n, const CVuriviruObject&) { ExpectVec(n.m_absolute.m_size, 110, 100, "size"); }},
        {"base size type 1 without a texture has no size",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // Type 1 takes the size from the texture, so n, which has none, gets 0 x 0. The child
             // still gets its full 200 x 100, since its size does not depend on the parent's.
             n.base_size_type = 1;
             g.base_size_type = 1;
             g.sprite = String("pic");
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             ExpectVec(n.m_absolute.m_size, 0, 0, "without");
             ExpectVec(g.m_absolute.m_size, 200, 100, "with");
         }},
        {"a clipping curve of 2 keys clips nothing, of 4 keys cuts the polygon",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // Clipping keys are corner points in fractions of the node. Two points enclose no
             // area and are ignored; the four on g frame its left half, so its right side falls at
             // 0.5 * 1280 = 640.
             n.clipping = MakeCurve({Vec2(0.0f, 0.0f), Vec2(0.5f, 1.0f)});
             g.clipping = MakeCurve({Vec2(0.0f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.5f, 1.0f), Vec2(0.0f, 1.0f)});
         },
         [](const CVuriviruObject& n, const CVuriviruObject& g)
         {
             EXPECT_EQ(n.m_absolute.m_points.Count(), 4u);
             EXPECT_FLOAT_EQ(Bounds(n.m_absolute).right, Width);
             const SBounds b = Bounds(g.m_absolute);
             EXPECT_NEAR(b.left, 0.0f, 1e-3f);
             EXPECT_NEAR(b.right, 640.0f, 1e-3f);
             EXPECT_NEAR(b.bottom, Height, 1e-3f);
         }},
        {"clip to parent clips by the parent",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // Both are centred on x = 640: g would span 440 to 840, and n cuts it to 590 to 690.
             PixelSize(n, 100, 100);
             PixelSize(g, 400, 400);
             g.clip_to_parent = true;
         },
         [](const CVuriviruObject&, const CVuriviruObject& g)
         {
             const SBounds b = Bounds(g.m_absolute);
             EXPECT_NEAR(b.left, 590.0f, 1e-3f);
             EXPECT_NEAR(b.right, 690.0f, 1e-3f);
         }},
        {"clip to viewport with clip to parent clips by the root polygon alone",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject& g)
         {
             // The parent's 590 to 690 no longer applies, so g keeps its full width from 440 to
             // 840. Its height would run from 360 - 500 = -140 to 860 and is cut to 0 to 720.
             PixelSize(n, 100, 100);
             PixelSize(g, 400, 1000);
             g.clip_to_parent = true;
             g.clip_to_viewport = true;
         },
         [](const CVuriviruObject&, const CVuriviruObject& g)
         {
             const SBounds b = Bounds(g.m_absolute);
             EXPECT_NEAR(b.left, 440.0f, 1e-3f);
             EXPECT_NEAR(b.right, 840.0f, 1e-3f);
             EXPECT_NEAR(b.top, 0.0f, 1e-3f);
             EXPECT_NEAR(b.bottom, Height, 1e-3f);
         }},
        {"keep inside the viewport moves a node 20 pixels past the edge back by 20",
         [](CVuriviruObject&, CVuriviruObject& n, CVuriviruObject&)
         {
             PixelSize(n, 100, 100);
             n.base_position_horizontal = String("left");
             n.base_position_type = 4;
             // Puts the centre 30 pixels from the left edge, so half of the 100 pixel width
             // reaches out to 30 - 50 = -20. Moving the node by 20 gives a centre of 50, and the
             // polygon moves along with it.
             n.position = MakeCurve({Vec2(30.0f / Width, 0.5f)});
             n.keep_inside_viewport = true;
         },
         [](const CVuriviruObject& n, const CVuriviruObject&)
         {
             ExpectVec(n.m_absolute.m_position, 50, 360, "position");
             EXPECT_NEAR(Bounds(n.m_absolute).left, 0.0f, 1e-3f);
         }},
    };
    for (const SStateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps one case's properties out of the next. Only m_rootState
        // is shared, so a case that writes root values would leave them for those after it.
        CTreeGuard root(MakeNode("root"));
        const CVuriviruObjectPtr n = root->CreateItem(String("n"));
        const CVuriviruObjectPtr g = n->CreateItem(String("g"));
        c.build(*root.Get(), *n, *g);
        Advance(root.Get());
        c.check(*n, *g);
        // Children hold the address of the very state passed to the root, not a copy. A failure
        // here ends the whole test, whereas a failed expectation in check lets the remaining cases
        // run.
        ASSERT_EQ(n->m_rootInfo, &m_rootState);
        ASSERT_EQ(g->m_rootInfo, &m_rootState);
    }
}

// Siblings advance in the order they were created, so second writes its amplitude of 3 over
// first's 2. It has no desaturation curve and so leaves first's 0.25 alone, and the frequency that
// neither sets stays 0.
TEST_F(VuriviruState, TheLastNodeAdvancedWinsARootStateValue)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr first = root->CreateItem(String("first"));
    const CVuriviruObjectPtr second = root->CreateItem(String("second"));
    first->enable_postprocess = true;
    first->distortion_amplitude = 2.0f;
    first->desaturation_strength = MakeCurve({Vec2(0.0f, 0.25f)});
    second->enable_postprocess = true;
    second->distortion_amplitude = 3.0f;
    Advance(root.Get());
    EXPECT_TRUE(m_rootState.m_postProcess);
    EXPECT_FLOAT_EQ(m_rootState.m_distortionAmplitude, 3.0f);
    // Values a later node does not write keep what an earlier one wrote.
    EXPECT_FLOAT_EQ(m_rootState.m_desaturationStrength, 0.25f);
    EXPECT_FLOAT_EQ(m_rootState.m_distortionFrequency, 0.0f);
}

TEST_F(VuriviruState, ProgressFollowsTheTimeThroughTheCurves)
{
    CTreeGuard root(MakeNode("root"));
    // With a length of 4, a time of 1 is a progress of 0.25, which the straight alpha curve
    // returns unchanged.
    root->timeline_length = 4.0f;
    root->alpha = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)});
    root->CheckCurve(root->alpha);
    // The rotation follows the eased progress: the speed curve holds at 1.
    root->rotation_use_speed = true;
    // Holding the speed at 1 separates the two kinds of progress: the rotation reads its curve at
    // 1 and gives half a turn, about 3.1416, where the plain progress of 0.25 would give an eighth
    // of a turn.
    root->speed = MakeCurve({Vec2(0.0f, 1.0f)});
    root->rotation = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 0.5f)});
    root->CheckCurve(root->rotation);
    Advance(root.Get(), 1.0f);
    EXPECT_NEAR(root->m_absolute.m_alpha, 0.25f, 1e-3f);
    EXPECT_NEAR(root->m_absolute.m_rotation, 0.5f * 6.28319f, 1e-3f);
    // Past the end the progress stays at 1 (kept on screen in its final
    // state).
    root->timeline_keep_final_visible = 1;
    Advance(root.Get(), 9.0f);
    EXPECT_NEAR(root->m_absolute.m_alpha, 1.0f, 1e-3f);
}

// Builds a tree that uses masks, curves, clipping and inherited sprites together, so that the
// parts of an advance likely to need working memory are run on each frame.
TEST_F(VuriviruState, ASteadyTreeAllocatesNothingOver100Frames)
{
    m_textures.Add(m_render, "pic", 64, 64);
    CTreeGuard root(MakeNode("root"));
    root->sprite_base_mask = String("pic");
    for (int i = 0; i < 4; ++i)
    {
        const CVuriviruObjectPtr child = root->CreateItem(String::PrintfToString("c%d", i));
        child->sprite = String("pic");
        child->alpha = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)});
        child->position = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)});
        child->rotation = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)});
        // Four slanted corners make a real polygon, so clipping does its work; a curve of two keys
        // would be skipped.
        child->clipping = MakeCurve({Vec2(0.0f, 0.0f), Vec2(1.0f, 0.2f), Vec2(0.8f, 1.0f), Vec2(0.1f, 0.9f)});
        child->keep_inside_viewport = true;
        const CVuriviruObjectPtr leaf = child->CreateItem(String("leaf"));
        leaf->clip_to_parent = true;
        // The leaf names no sprite itself and takes its parent's, while size type 1 makes its size
        // depend on a texture.
        leaf->sprite_from_parent = true;
        leaf->base_size_type = 1;
    }
    // Two advances come before the count starts, so that one-time work such as filling point
    // arrays or taking textures is not held against the steady frames. Resetting the counter any
    // earlier would include it.
    Advance(root.Get(), 0.0f);
    Advance(root.Get(), 0.1f);
    GVuriviruAllocations = 0;
    for (int frame = 0; frame < 100; ++frame)
        Advance(root.Get(), 0.05f * static_cast<float>(frame));
    EXPECT_EQ(GVuriviruAllocations.load(), 0);
    // The counter does count the group: a new node is one allocation.
    CTreeGuard extra(MakeNode("extra"));
    // Shows that the zero above means something: if nodes were allocated under another tag or by
    // another route, the counter would stay at 0 whatever the frames did. It has to come after the
    // zero check, as the counter is not reset in between.
    EXPECT_GT(GVuriviruAllocations.load(), 0);
}
} // namespace
