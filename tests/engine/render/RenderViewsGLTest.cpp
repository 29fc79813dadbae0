// The camera and mirror views on the device, pinned from the ordered record
// of driver calls: the pass order with its targets (by number), viewports,
// clears and markers; which groups each pass draws with which view (one
// fragment per group, told apart by its base vertex; the view by the
// matrices of the global buffer uploaded last); the frame-flag variants,
// menu frames, the mirror on and off and two eyes in a stereo frame.
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ShaderRes.h"
#include "tests/support/RecordingVideoPlayer.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ViewPassesGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace ViewPassesGL;

// One fragment draw: its group, the view of the global buffer it saw (-1
// none known) and that buffer's stereo x (-1 eye 0, +1 eye 1, 0 mono).
struct SGroupDraw
{
    uint32_t m_group;
    int m_view;
    float m_stereo = 0.0f;
    bool operator==(const SGroupDraw& o) const
    {
        return m_group == o.m_group && m_view == o.m_view && m_stereo == o.m_stereo;
    }
};

std::ostream& operator<<(std::ostream& out, const SGroupDraw& d)
{
    return out << "{group " << d.m_group << ", view " << d.m_view << ", stereo " << d.m_stereo << "}";
}

// Base vertices of the test fragments: the group number, and this offset
// for the weapon-only fragment of group 27.
constexpr int WeaponOnlyBase = 100;

std::vector<SGroupDraw> GroupDraws(const CDriverCallRecord& record)
{
    std::vector<SGroupDraw> out;
    int view = -1;
    float stereo = 0.0f;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        const SDriverCall& c = e.m_call;
        if (c.m_kind == SDriverCall::ConstantBuffer && c.m_values[0] == CB_GLOBAL)
        {
            view = ViewOf(e.m_data);
            std::memcpy(&stereo, e.m_data.data() + 0x0B0, sizeof(stereo));
        }
        // Fragments draw their six indices; blits and screen rectangles draw
        // unindexed quads and triangles from vertex 0.
        if (c.m_kind == SDriverCall::Draw && c.m_values[0] == FragmentIndexCount && c.m_values[2] > 0)
        {
            const uint32_t base = static_cast<uint32_t>(c.m_values[2]);
            out.push_back({base % WeaponOnlyBase, view, stereo});
        }
    }
    // The outlines belong to their own pass (and its own work).
    out.erase(std::remove_if(out.begin(), out.end(), [](const SGroupDraw& d) { return d.m_group == SG_Outlines; }),
              out.end());
    return out;
}

std::string Target(const void* target)
{
    const uint32_t index = CDriverCallRecord::TargetIndex(target);
    return index == RT_None ? "-" : std::to_string(index);
}

// The pass skeleton: markers of the views and passes, targets, viewports,
// clears, clip plane, resolves and occlusion brackets, in order. Whatever a
// pass of other work draws inside its own marker (blits, outlines, the clear
// rectangle) is left out.
std::vector<std::string> Skeleton(const CDriverCallRecord& record)
{
    static const char* const Own[] = {
        "Mirror",  "GBuffer", "GBuffer compose", "SSAO",          "Occlusion queries", "Translucent", "Post processing",
        "Overlay", "HUD",     "Console",         "VuriviruVideo", "VuriviruText"};
    std::vector<std::string> out;
    std::vector<bool> open; // per open marker: one of ours
    auto foreign = [&] { return std::find(open.begin(), open.end(), false) != open.end(); };
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        const SDriverCall& c = e.m_call;
        if (c.m_kind == SDriverCall::MarkerBegin)
        {
            const bool own = std::find_if(std::begin(Own), std::end(Own),
                                          [&](const char* name) { return e.m_text == name; }) != std::end(Own);
            if (own && !foreign())
                out.push_back("<" + e.m_text);
            open.push_back(own);
            continue;
        }
        if (c.m_kind == SDriverCall::MarkerEnd)
        {
            const bool own = !open.empty() && open.back();
            if (!open.empty())
                open.pop_back();
            if (own && !foreign())
                out.push_back(">");
            continue;
        }
        if (foreign())
            continue;
        switch (c.m_kind)
        {
            case SDriverCall::SetTargets:
                out.push_back("T " + Target(c.m_objects[0]) + "," + Target(c.m_objects[1]) + "," +
                              Target(c.m_objects[2]) + "," + std::to_string(c.m_values[0]));
                break;
            case SDriverCall::Viewport:
                out.push_back("V " + std::to_string(c.m_values[0]) + "," + std::to_string(c.m_values[1]) + "," +
                              std::to_string(c.m_values[2]) + "," + std::to_string(c.m_values[3]));
                break;
            case SDriverCall::Clear: out.push_back("C " + std::to_string(c.m_values[0])); break;
            case SDriverCall::ClipPlane: out.push_back("CP " + std::to_string(c.m_values[0])); break;
            case SDriverCall::ResolveDepth: out.push_back("RD " + Target(c.m_objects[0])); break;
            case SDriverCall::ResolveESRAM: break;
            case SDriverCall::OcclusionBegin: out.push_back("Q+"); break;
            case SDriverCall::OcclusionEnd: out.push_back("Q-"); break;
            default: break;
        }
    }
    return out;
}

// Every group a view draws, as the frame's passes draw them with all flags
// and the default settings: normal pass, compose, occlusion quads,
// translucents, post-process overlay, overlay, HUD, console.
std::vector<SGroupDraw> CameraGroups(float stereo = 0.0f, bool weapon = true)
{
    const std::vector<std::pair<uint32_t, int>> all = {
        {5, 3},  {13, 4}, {6, 3},  {7, 0},  {8, 0},  {9, 0},  {26, 0}, {10, 0}, {12, 0}, {11, 0},
        {14, 1}, {15, 3}, {16, 3}, {22, 4}, {17, 0}, {18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1},
        {23, 0}, {27, 0}, {28, 3}, {29, 3}, {31, 0}, {32, 0}, {33, 0}, {30, 3}, {34, 0}, {35, 0},
        {36, 0}, {37, 2}, {38, 2}, {39, 2}, {40, 2}, {41, 2}, {42, 2}};
    const uint32_t weaponGroups[] = {5, 13, 6, 15, 16, 22, 28, 29, 30};
    std::vector<SGroupDraw> out;
    for (const auto& [group, view] : all)
    {
        if (!weapon && std::find(std::begin(weaponGroups), std::end(weaponGroups), group) != std::end(weaponGroups))
            continue;
        out.push_back({group, view, stereo});
        if (group == 27 && weapon)
            out.push_back({27, 0, stereo}); // the weapon-only fragment
    }
    return out;
}

std::vector<SGroupDraw> Without(std::vector<SGroupDraw> draws, std::vector<uint32_t> groups)
{
    draws.erase(std::remove_if(draws.begin(), draws.end(),
                               [&](const SGroupDraw& d)
                               { return std::find(groups.begin(), groups.end(), d.m_group) != groups.end(); }),
                draws.end());
    return draws;
}

// The suite runs the job system; each test draws frames through the render
// job, or replays the camera view of the frame just drawn on this thread.
class RenderViewsGL : public CViewPassesGLTest
{
protected:
    void SetUp() override
    {
        CViewPassesGLTest::SetUp();
        m_safe[0] = GRender.m_safeX;
        m_safe[1] = GRender.m_safeY;
        m_safe[2] = GRender.m_safeWidth;
        m_safe[3] = GRender.m_safeHeight;
    }
    void TearDown() override
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GRender.m_safeX = m_safe[0];
        GRender.m_safeY = m_safe[1];
        GRender.m_safeWidth = m_safe[2];
        GRender.m_safeHeight = m_safe[3];
        CViewPassesGLTest::TearDown();
    }

    // Distinct matrices for every view, and one fragment in every group the
    // views draw (1 to 42) plus a weapon-only one in group 27.
    void FillScene(CRenderList& list, bool fragments = true)
    {
        SetNumberedViews(list);
        list.m_mirrorShaderViewProj = Numbered(80.0f);
        if (!fragments)
            return;
        CFragmentListMT& fragmentList = list.m_fragmentLists[0];
        for (uint32_t g = SG_Mirror1; g <= SG_Console; ++g)
            AddFragment(fragmentList, g, g, 1);
        AddFragment(fragmentList, SG_Translucent1, WeaponOnlyBase + SG_Translucent1, 2);
    }

    // Draws the write list through the render job, recording the driver.
    void DrawRecordedFrame(CDriverCallRecord& record)
    {
        record.Clear();
        GGFXDriver.SetCallObserver(&record);
        GRender.RenderThreadSync(false);
        GGFXDriver.SetCallObserver(nullptr);
    }

    // The camera view of the frame just drawn, again with other flags.
    static void ReplayCameraView(CDriverCallRecord& record, uint32_t flags)
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        CGLContextGrab grab;
        GGFXDriver.SetCallObserver(&record);
        record.Clear();
        GRender.RenderCameraView(flags);
        GGFXDriver.SetCallObserver(nullptr);
    }

    static std::string RenderViewport()
    {
        return "V 0,0," + std::to_string(GRender.m_frameState.m_renderWidth) + "," +
               std::to_string(GRender.m_frameState.m_renderHeight);
    }
    static std::string OutputViewport()
    {
        return "V 0,0," + std::to_string(GRender.m_frameState.m_outputWidth) + "," +
               std::to_string(GRender.m_frameState.m_outputHeight);
    }

    uint32_t m_safe[4] = {};
};
} // namespace

// An empty frame with every flag: the passes in order with their targets,
// viewports and clears; no mirror is visible, the sun and ambient cube are
// off (the light accumulation is cleared).
TEST_F(RenderViewsGL, CameraViewRunsThePassesInOrderWithTheirTargetsAndClears)
{
    FillScene(GRender.GetCurrentRenderList(), false);
    CDriverCallRecord record;
    DrawRecordedFrame(record);
    const std::string R = RenderViewport();
    const std::string O = OutputViewport();
    const std::string H = "V 0,0,640,360"; // the half-size targets of the 1280 x 720 output
    const std::vector<std::string> expected = {"<Mirror",
                                               ">", // no mirror visible
                                               "T 0,-,3,1",
                                               R,
                                               "C 7", // back buffer and depth cleared
                                               "<GBuffer",
                                               "T 6,-,3,1",
                                               R,
                                               ">",
                                               "RD 3", // normal pass, depth resolved
                                               "T 9,-,-,0",
                                               R,
                                               "C 1",   // light accumulation cleared
                                               "<SSAO", // r_ssao on: half-size depth, occlusion, blur
                                               "T 16,-,-,1",
                                               H,
                                               "T 18,-,-,0",
                                               H,
                                               "T 20,-,-,0",
                                               H,
                                               "T 21,-,-,0",
                                               H,
                                               "T 22,-,3,0", // upsample, stencil-masked
                                               O,
                                               ">",
                                               "T 12,-,3,0",
                                               R,
                                               "C 1",
                                               "<GBuffer compose",
                                               R,
                                               ">", // compose
                                               "T 12,-,3,0",
                                               R,
                                               "<Occlusion queries",
                                               "Q+",
                                               "Q-",
                                               ">", // occlusion quads
                                               "<Translucent",
                                               "T 12,-,3,0",
                                               R,
                                               ">", // translucents
                                               "T 0,-,-,0",
                                               R,
                                               "<Post processing",
                                               ">", // post-processing to the back buffer
                                               "T 0,-,3,0",
                                               "C 2",
                                               R, // depth cleared for the 2D layers
                                               "<Overlay",
                                               ">",
                                               O,
                                               "<HUD",
                                               ">", // overlay, output viewport, HUD
                                               O,
                                               "<Console",
                                               ">"};
    EXPECT_EQ(Skeleton(record), expected);
}

TEST_F(RenderViewsGL, EveryPassDrawsItsGroupsWithItsView)
{
    FillScene(GRender.GetCurrentRenderList());
    CDriverCallRecord record;
    DrawRecordedFrame(record);
    EXPECT_EQ(GroupDraws(record), CameraGroups());
}

// r_draw_weapon 0 gives the frame flags 0xFFFE: no weapon group in either
// G-buffer pass or the translucents, and the weapon-only fragment of group
// 27 is culled; overlay, HUD and console stay.
TEST_F(RenderViewsGL, WithoutTheWeaponItsGroupsAndItsTranslucentsAreSkipped)
{
    VDrawWeapon.ForceSet(0);
    FillScene(GRender.GetCurrentRenderList());
    CDriverCallRecord record;
    DrawRecordedFrame(record);
    EXPECT_EQ(GroupDraws(record), CameraGroups(0.0f, false));
}

TEST_F(RenderViewsGL, FrameFlagsGateTheOverlayHUDConsoleAndPostProcessOverlay)
{
    FillScene(GRender.GetCurrentRenderList());
    CDriverCallRecord record;
    DrawRecordedFrame(record);
    struct SCase
    {
        uint32_t m_flags;
        std::vector<uint32_t> m_missing;
    };
    const SCase cases[] = {
        {0xFFFF, {}},         {0xFFFF & ~2u, {35, 36, 37, 38, 39, 40, 41}}, {0xFFFF & ~4u, {42}},
        {0xFFFF & ~8u, {34}}, {1u, {34, 35, 36, 37, 38, 39, 40, 41, 42}},
    };
    for (const SCase& c : cases)
    {
        ReplayCameraView(record, c.m_flags);
        EXPECT_EQ(GroupDraws(record), Without(CameraGroups(), c.m_missing)) << "flags 0x" << std::hex << c.m_flags;
    }
}

// Settings that switch groups off in the passes of later work.
TEST_F(RenderViewsGL, DrawSettingsSwitchTheirGroupsOff)
{
    FillScene(GRender.GetCurrentRenderList());
    CDriverCallRecord record;
    DrawRecordedFrame(record);
    struct SCase
    {
        CVar* m_var;
        std::vector<uint32_t> m_missing;
    };
    const SCase cases[] = {
        {&VDrawOpaques, {8, 9, 26, 10, 12, 11, 15, 16, 22, 17}},
        {&VDrawOpaquesSkyBox, {12, 11}},
        {&VDrawDecals, {13, 14, 22, 19, 20, 21}},
        {&VDrawWaterSS, {26, 18}},
        {&VDrawInvisibleSunShaftBlockers, {25}},
        {&VDrawTranslucentsGun, {28}},
        {&VDrawTranslucentsGun2, {29}},
        {&VDrawOverlay, {34, 35, 36}},
        {&VDrawHUD, {37, 38, 39, 40, 41}},
        {&VDrawHUDRefraction, {38}},
        {&VDrawHUDConsole, {42}},
    };
    for (const SCase& c : cases)
    {
        c.m_var->ForceSet(0);
        ReplayCameraView(record, 0xFFFF);
        c.m_var->ForceSet(1);
        EXPECT_EQ(GroupDraws(record), Without(CameraGroups(), c.m_missing)) << c.m_var->GetName().c_str();
    }
}

// A menu frame draws the video behind the scene and none in the HUD branch;
// then no video counts as drawn, so the border clear runs: one band on each
// side of the safe rectangle, the left and right ones over the whole height.
TEST_F(RenderViewsGL, MenuFramesDrawTheVideoBehindAndClearTheBorders)
{
    const unsigned w = GRender.m_renderWidth;
    const unsigned h = GRender.m_renderHeight;
    GRender.m_safeX = 16;
    GRender.m_safeY = 8;
    GRender.m_safeWidth = w - 32;
    GRender.m_safeHeight = h - 16;
    struct SCase
    {
        uint8_t m_menuFrame;
        bool m_background;
    };
    for (const SCase c : {SCase{1, true}, SCase{0, false}})
    {
        CRenderList& list = GRender.GetCurrentRenderList();
        FillScene(list, false);
        list.m_menuFrame = c.m_menuFrame;
        list.m_clearBorders = 1;
        CRecordingVideoPlayer player;
        CDriverCallRecord record;
        DrawRecordedFrame(record);
        EXPECT_EQ(player.m_fullscreenDrawCount, 1u) << "menu " << int(c.m_menuFrame);
        const CRecordingVideoPlayer::SFullscreenDraw& draw = player.m_lastFullscreenDraw;
        EXPECT_EQ(draw.m_background, c.m_background);
        EXPECT_EQ(draw.m_x, 16u);
        EXPECT_EQ(draw.m_y, 8u);
        EXPECT_EQ(draw.m_width, w - 32);
        EXPECT_EQ(draw.m_height, h - 16);
        EXPECT_EQ(draw.m_renderWidth, w);
        EXPECT_EQ(draw.m_renderHeight, h);

        // Between the overlay and the HUD: output viewport, four bands, the
        // output viewport again.
        const std::vector<std::string> skeleton = Skeleton(record);
        const auto overlay = std::find(skeleton.begin(), skeleton.end(), "<Overlay");
        const auto hud = std::find(skeleton.begin(), skeleton.end(), "<HUD");
        ASSERT_TRUE(overlay != skeleton.end() && hud != skeleton.end());
        const std::vector<std::string> between(overlay + 2, hud);
        const std::string W = std::to_string(w);
        const std::string H = std::to_string(h);
        const std::vector<std::string> expected = {OutputViewport(),
                                                   "V 0,0,16," + H,
                                                   "V " + std::to_string(w - 16) + ",0," + W + "," + H,
                                                   "V 16,0," + std::to_string(w - 16) + ",8",
                                                   "V 16," + std::to_string(h - 8) + "," + std::to_string(w - 16) +
                                                       "," + H,
                                                   OutputViewport()};
        EXPECT_EQ(between, expected) << "menu " << int(c.m_menuFrame);
    }
}

// A visible mirror draws groups 1 to 4 with the mirror view into the mirror
// targets (no resolve target here), grey, between the clip plane's on and
// off; without one only the marker remains.
TEST_F(RenderViewsGL, MirrorViewDrawsItsGroupsOnlyWhenAMirrorIsVisible)
{
    for (uint32_t visible : {1u, 0u})
    {
        CRenderList& list = GRender.GetCurrentRenderList();
        FillScene(list);
        list.m_mirrorVisibleCount = visible;
        CDriverCallRecord record;
        DrawRecordedFrame(record);
        const std::vector<std::string> skeleton = Skeleton(record);
        const std::vector<std::string> on = {"<Mirror", "CP 1", "T 25,-,27,1", "V 0,0,512,512", "C 7", "CP 0", ">"};
        const std::vector<std::string> off = {"<Mirror", ">"};
        const std::vector<std::string>& expected = visible ? on : off;
        ASSERT_GE(skeleton.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(skeleton.begin(), skeleton.begin() + expected.size()), expected);

        std::vector<SGroupDraw> draws = GroupDraws(record);
        std::vector<SGroupDraw> mirror;
        if (visible)
            mirror = {{1, ERV_Mirror}, {2, ERV_Mirror}, {3, ERV_Mirror}, {4, ERV_Mirror}};
        ASSERT_GE(draws.size(), mirror.size());
        EXPECT_EQ(std::vector<SGroupDraw>(draws.begin(), draws.begin() + mirror.size()), mirror);
        EXPECT_EQ(std::vector<SGroupDraw>(draws.begin() + mirror.size(), draws.end()), CameraGroups());
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
            if (e.m_call.m_kind == SDriverCall::Clear && e.m_call.m_values[0] == 7 && visible)
            {
                EXPECT_FLOAT_EQ(e.m_call.m_colour.x, 0.3f);
                break;
            }
    }
}

// A stereo frame clears and fills the G-buffer for both eyes first, lights
// once, then runs the rest per eye against the eye's own depth target; every
// buffer carries the eye's stereo vector.
TEST_F(RenderViewsGL, StereoFramesDrawEveryPassForBothEyes)
{
    CRenderList& list = GRender.GetCurrentRenderList();
    FillScene(list);
    list.m_stereo = 1;
    CDriverCallRecord record;
    DrawRecordedFrame(record);

    const std::vector<SGroupDraw> left = CameraGroups(-1.0f);
    const std::vector<SGroupDraw> right = CameraGroups(1.0f);
    const size_t normal = 11; // groups of the normal pass
    std::vector<SGroupDraw> expected(left.begin(), left.begin() + normal);
    expected.insert(expected.end(), right.begin(), right.begin() + normal);
    expected.insert(expected.end(), left.begin() + normal, left.end());
    expected.insert(expected.end(), right.begin() + normal, right.end());
    EXPECT_EQ(GroupDraws(record), expected);

    const std::vector<std::string> skeleton = Skeleton(record);
    const std::vector<std::string> start = {"<Mirror", ">",         "T 0,-,3,1",      RenderViewport(),
                                            "C 7",     "T 0,-,4,1", RenderViewport(), "C 7"};
    ASSERT_GE(skeleton.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(skeleton.begin(), skeleton.begin() + start.size()), start);
    EXPECT_EQ(std::count(skeleton.begin(), skeleton.end(), "RD 3"), 1);
    EXPECT_EQ(std::count(skeleton.begin(), skeleton.end(), "RD 4"), 1);
    // Compose, occlusion quads and translucents bind the scene colour with
    // the eye's depth, as often for either eye.
    const auto eye0 = std::count(skeleton.begin(), skeleton.end(), "T 12,-,3,0");
    EXPECT_GE(eye0, 3);
    EXPECT_EQ(std::count(skeleton.begin(), skeleton.end(), "T 12,-,4,0"), eye0);
    // The second eye's depth target is never created, so its binds leave the
    // framebuffer incomplete and its clears and draws raise errors: take them
    // off the context so later tests start clean.
    CGLContextGrab grab;
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// On this device markers, the clip plane, the resolves and the occlusion
// brackets reach the observer but make no OpenGL call.
TEST_F(RenderViewsGL, HooksWithoutWorkMakeNoGLCall)
{
    CGLContextGrab grab;
    GLCallCounter::Install();
    GLCallCounter::Reset();
    CDriverCallRecord record;
    GGFXDriver.DebugMarkerBegin("Hook");
    GGFXDriver.SetUserClipPlane0(true);
    GGFXDriver.SetUserClipPlane0(false);
    GGFXDriver.ResolveESRAM(GRender.m_renderTargets[RT_MirrorColor], GRender.m_renderTargets[RT_MirrorResolve]);
    GGFXDriver.ResolveDepthToTexture(GRender.m_renderTargets[RT_DepthStencil]);
    GGFXDriver.OcclusionQueryBegin();
    GGFXDriver.OcclusionQueryEnd();
    GGFXDriver.DebugMarkerEnd();
    const SGLCallCounts counts = GLCallCounter::Counts();
    GLCallCounter::Uninstall();
    EXPECT_EQ(record.m_entries.size(), 8u);
    const SGLCallCounts none{};
    EXPECT_EQ(std::memcmp(&counts, &none, sizeof(counts)), 0);
}

// The refraction copy of the HUD: a box in screen pixels (y up) grows by 3
// pixels and flips to y down; without a box, or forced, the whole screen is
// copied; switched off, nothing is copied and the rectangle stays.
TEST_F(RenderViewsGL, RefractionCopyCoversTheHUDBoxOrTheWholeScreen)
{
    const float w = static_cast<float>(GRender.m_frameState.m_renderWidth);
    const float h = static_cast<float>(GRender.m_frameState.m_renderHeight);
    const float tw = static_cast<float>(GRender.m_renderTargets[RT_Temp13].GetWidth());
    const float th = static_cast<float>(GRender.m_renderTargets[RT_Temp13].GetHeight());
    const Box box({100.0f, 50.0f, 0.0f}, {300.0f, 200.0f, 0.0f});
    const Vec4 unchanged(-5.0f, -5.0f, -5.0f, -5.0f);
    const Vec4 whole(1.0f / tw, 1.0f / th, (w - 1.0f) / tw, (h - 1.0f) / th);
    struct SCase
    {
        const char* m_what;
        CVar* m_off;
        CVar* m_on;
        const Box* m_box;
        Vec4 m_rect;
    };
    const SCase cases[] = {
        {"box", nullptr, nullptr, &box,
         Vec4(98.0f / tw, (h - 203.0f + 1.0f) / th, 302.0f / tw, (h - 50.0f + 3.0f - 1.0f) / th)},
        {"no box", nullptr, nullptr, nullptr, whole},
        {"forced", nullptr, &VRefractionForceFSCopy, &box, whole},
        {"refraction off", &VRefraction, nullptr, &box, unchanged},
        {"HUD refraction off", &VRefractionHUD, nullptr, &box, unchanged},
    };
    CGLContextGrab grab;
    for (const SCase& c : cases)
    {
        if (c.m_off)
            c.m_off->ForceSet(0);
        if (c.m_on)
            c.m_on->ForceSet(1);
        GRender.m_refractionRect = unchanged;
        CDriverCallRecord record;
        GRender.UpdateRefractionTexture(SG_HUD2, ESE_Left, c.m_box);
        if (c.m_off)
            c.m_off->ForceSet(1);
        if (c.m_on)
            c.m_on->ForceSet(0);
        const Vec4& r = GRender.m_refractionRect;
        EXPECT_FLOAT_EQ(r.x, c.m_rect.x) << c.m_what;
        EXPECT_FLOAT_EQ(r.y, c.m_rect.y) << c.m_what;
        EXPECT_FLOAT_EQ(r.z, c.m_rect.z) << c.m_what;
        EXPECT_FLOAT_EQ(r.w, c.m_rect.w) << c.m_what;
        // After a copy the copy target is bound for the refracting shaders.
        const bool copied =
            std::any_of(record.m_entries.begin(), record.m_entries.end(),
                        [](const CDriverCallRecord::SEntry& e)
                        { return e.m_call.m_kind == SDriverCall::PSTexture && e.m_call.m_values[0] == 11; });
        EXPECT_EQ(copied, c.m_rect.x != unchanged.x) << c.m_what;
    }
}

namespace
{
struct SUtilVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A clip-space quad from x0 to x1 over the full height, as an indexed
// stream of utility vertices on the GPU.
unsigned short MakeQuadStream(float x0, float x1)
{
    static const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    const SUtilVertex vertices[4] = {
        {x0, -1, 0, 0, 0, 0}, {x1, -1, 0, 0, 1, 0}, {x0, 1, 0, 0, 0, 1}, {x1, 1, 0, 0, 1, 1}};
    const unsigned short id = GRender.CreateStream(VF_UTIL, 4, 6, indices, false, false, "views test");
    GRender.UploadStream(GRender.m_geometries[id], vertices, indices);
    GRender.m_geometries[id].m_ready = true;
    return id;
}

void DestroyStream(unsigned short id)
{
    CGeometryObject& object = GRender.m_geometries[id];
    object.m_vertexBuffer.Destroy();
    object.m_indexBuffer.Destroy();
    object.m_ready = false;
    object.Discard();
}

// The back buffer's texel at (x, y), y downwards, as 0xRRGGBB.
uint32_t BackBufferRGB(unsigned x, unsigned y)
{
    CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_BackBuffer];
    std::vector<unsigned char> pixels(size_t(target.GetWidth()) * target.GetHeight() * 4);
    unsigned char* data = pixels.data();
    target.CopyToCPU(data, static_cast<int>(pixels.size()));
    const unsigned char* p = &pixels[(size_t(target.GetHeight() - 1 - y) * target.GetWidth() + x) * 4];
    return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
}
} // namespace

// The least post-processing copies the composed scene into the back buffer,
// under the 2D layers drawn after it: a compose fragment fills the screen
// red, an overlay fragment the left half green.
TEST_F(RenderViewsGL, ComposedSceneReachesTheBackBufferUnderTheOverlay)
{
    CShaderRes* colour = nullptr;
    unsigned short full = 0;
    unsigned short left = 0;
    {
        CGLContextGrab grab;
        colour = SampleShaders::Get("colour");
        full = MakeQuadStream(-1.0f, 1.0f);
        left = MakeQuadStream(-1.0f, 0.0f);
    }
    CRenderList& list = GRender.GetCurrentRenderList();
    FillScene(list, false);
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    auto add = [&](uint32_t group, unsigned short geometry, const Vec4& rgba)
    {
        const uint16_t shader = colour->GetRenderObjectIndex();
        const uint32_t block = fragments.BeginConstBlock(shader);
        fragments.SetConst(SP_fColoring, &rgba, sizeof(rgba));
        fragments.EndConstBlock();
        SFragmentObject& f = *fragments.CreateFragment();
        f.m_bounds = Box({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        f.m_sortGroup = group;
        f.m_geometry = geometry;
        f.m_shader = shader;
        f.m_baseVertex = 0;
        f.m_startIndex = 0;
        f.m_count = 6;
        f.m_rasterizerState = 2;   // no culling
        f.m_depthStencilState = 3; // no depth test
        f.m_constBlock = block;
    };
    add(SG_ComposeMaterial, full, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    add(SG_Overlay1, left, Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    GRender.RenderThreadSync(false);

    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    CGLContextGrab grab;
    const unsigned w = GRender.m_frameState.m_renderWidth;
    const unsigned h = GRender.m_frameState.m_renderHeight;
    EXPECT_EQ(BackBufferRGB(w / 4, h / 2), 0x00FF00u) << "overlay";
    EXPECT_EQ(BackBufferRGB(3 * w / 4, h / 2), 0xFF0000u) << "composed scene";
    DestroyStream(full);
    DestroyStream(left);
}

// A Vuriviru video that does not play leaves its target pink; the bound
// targets and viewport come back afterwards.
TEST_F(RenderViewsGL, MissingVuriviruVideoLeavesItsTargetPink)
{
    CGLContextGrab grab;
    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, 64, 32);
    CDriverCallRecord record;
    GRender.VuriviruVideo(7, SG_HUD1, ESE_Left);
    const std::vector<std::string> expected = {"<VuriviruVideo", "T 24,-,-,0", "V 0,0,2048,1024", "C 1", "T 0,-,-,0",
                                               "V 0,0,64,32",    ">"};
    std::vector<std::string> skeleton = Skeleton(record);
    EXPECT_EQ(skeleton, expected);

    CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_Vuriviru];
    std::vector<unsigned char> pixels(size_t(target.GetWidth()) * target.GetHeight() * 4);
    unsigned char* data = pixels.data();
    target.CopyToCPU(data, static_cast<int>(pixels.size()));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_NEAR(pixels[2], 128, 1);
    EXPECT_EQ(pixels[3], 255);
}

// A text group redraws into the Vuriviru target: its dirty rectangle grows
// by up to 1.5 pixels right and down before it is cleared (or, with partial
// clears off, the whole target is); the target's pixel matrix replaces the
// first 64 bytes of the global buffer while the group draws, and the view's
// come back after.
TEST_F(RenderViewsGL, VuriviruTextClearsItsDirtyRectangleAndDrawsWithTheTargetMatrix)
{
    CGLContextGrab grab;
    CVuriviruTextFragmentGroup group{};
    group.m_rectX0 = 0.5f;
    group.m_rectY0 = 0.75f;
    group.m_rectX1 = 0.25f;
    group.m_rectY1 = 0.5f;
    CVuriviruTextFragmentGroup empty{};
    empty.m_rectX0 = empty.m_rectX1 = 0.25f;
    empty.m_rectY0 = empty.m_rectY1 = 0.25f;
    struct SCase
    {
        const char* m_what;
        const CVuriviruTextFragmentGroup* m_group;
        int m_partial;
        std::vector<std::string> m_clear;
    };
    const SCase cases[] = {
        {"dirty rectangle", &group, 1, {"V 512,512,1025,769", "V 0,0,2048,1024"}},
        {"equal corners: the growth alone", &empty, 1, {"V 512,256,513,257", "V 0,0,2048,1024"}},
        {"partial clears off", &group, 0, {"V 0,0,2048,1024", "C 1"}},
    };
    for (const SCase& c : cases)
    {
        VVuriviruTextPartialClear.ForceSet(c.m_partial);
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 64, 32);
        float viewMatrix[16];
        for (int i = 0; i < 16; ++i)
            viewMatrix[i] = static_cast<float>(i + 1);
        std::memcpy(GRender.m_globalCB, viewMatrix, sizeof(viewMatrix));
        CDriverCallRecord record;
        GRender.VuriviruText(*c.m_group, SG_HUD1, ESE_Left);

        std::vector<std::string> expected = {"<VuriviruText", "T 24,-,-,0"};
        expected.insert(expected.end(), c.m_clear.begin(), c.m_clear.end());
        expected.insert(expected.end(), {"T 0,-,-,0", "V 0,0,64,32", ">"});
        EXPECT_EQ(Skeleton(record), expected) << c.m_what;

        std::vector<std::vector<unsigned char>> uploads;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
            if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_GLOBAL)
                uploads.push_back(e.m_data);
        ASSERT_EQ(uploads.size(), 2u) << c.m_what;
        const float target[16] = {2.0f / 2048.0f, 0, 0, -1, 0, -2.0f / 1024.0f, 0, -1, 0, 0, -1, 0, 0, 0, 0, 1};
        EXPECT_EQ(std::memcmp(uploads[0].data(), target, sizeof(target)), 0) << c.m_what;
        EXPECT_EQ(std::memcmp(uploads[1].data(), viewMatrix, sizeof(viewMatrix)), 0) << c.m_what;
        EXPECT_EQ(std::memcmp(GRender.m_globalCB, viewMatrix, sizeof(viewMatrix)), 0) << c.m_what;
    }
}
