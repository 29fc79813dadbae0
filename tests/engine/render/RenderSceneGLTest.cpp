// A whole frame from the world to the back buffer: the world's gather writes
// the camera and the entities placed into it (their fragments with their
// constants) into the write list, the render job files, sorts and draws it through the camera
// view, and the overlay and console fragments land at their pixels.
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ShaderRes.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestDrawable.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace RenderSceneTest
{
constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

// The utility vertex: position, colour 0xAARRGGBB, texture coordinates.
struct SUtilVertex
{
    float position[3];
    uint32_t colour;
    float uv[2];
};
static_assert(sizeof(SUtilVertex) == 24, "the utility vertex is 24 bytes");

// A clip-space rectangle (x0, y0, x1, y1), y up.
struct SQuad
{
    float x0, y0, x1, y1;
};

// RGBA8 as the back buffer holds it.
struct SPixel
{
    uint8_t r, g, b, a;
    bool operator==(const SPixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const SPixel& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

constexpr SPixel Black{0, 0, 0, 255};
constexpr SPixel Red{255, 0, 0, 255};
constexpr SPixel Green{0, 255, 0, 255};
constexpr SPixel Blue{0, 0, 255, 255};

// The frames run as render jobs on the job system the suite starts. Each
// test gets the sample "colour" program and a stream of quads.
class RenderSceneGL : public CGlobalStateTest
{
protected:
    static constexpr unsigned MaxQuads = 4;

    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite()
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GJobSystem.Shutdown();
    }

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        GRender.RenderThreadSync(false);
        CGLContextGrab grab;
        CShaderRes* colour = SampleShaders::Get("colour");
        ASSERT_NE(colour, nullptr) << "the sample shaders lack \"colour\"";
        m_colour = colour->GetRenderObjectIndex();
        // Two triangles per quad over its corners 0, 1, 2, 3.
        const unsigned short quad[6] = {0, 1, 2, 2, 1, 3};
        for (unsigned i = 0; i < MaxQuads * 6; ++i)
            m_indices[i] = static_cast<unsigned short>(4 * (i / 6) + quad[i % 6]);
        m_stream = GRender.CreateStream(VF_UTIL, MaxQuads * 4, MaxQuads * 6, m_indices, true, true, "scene quads");
        ASSERT_NE(m_stream, 0);
        m_quads.Attach(m_world.Get());
    }

    void TearDown() override
    {
        if (m_stream != 0)
        {
            m_quads.m_fragments.clear();
            GRender.DiscardGeometry(m_stream);
            DrawFrame();
        }
        if (m_quads.IsAttached())
            m_quads.Detach(m_world.Get());
        CGlobalStateTest::TearDown();
    }

    // Uploads the quads' corners; quad i is drawn by indices 6i .. 6i + 5.
    void SetQuads(const std::vector<SQuad>& quads)
    {
        std::vector<SUtilVertex> vertices(MaxQuads * 4, SUtilVertex{});
        for (size_t q = 0; q < quads.size(); ++q)
        {
            const SQuad& r = quads[q];
            const float corners[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
            for (unsigned c = 0; c < 4; ++c)
                vertices[4 * q + c] = SUtilVertex{{corners[c][0], corners[c][1], 0.5f}, 0xFFFFFFFFu, {0.0f, 0.0f}};
        }
        CGLContextGrab grab;
        GRender.UploadStream(GRender.m_geometries[m_stream], vertices.data(), m_indices);
    }

    // A fragment of quad i in the group, coloured by fColoring.
    STestFragment Quad(unsigned i, ESortGroup group, const Vec4& colour) const
    {
        STestFragment quad;
        SFragmentObject& fragment = quad.m_fragment;
        fragment.m_geometry = m_stream;
        fragment.m_shader = m_colour;
        fragment.m_sortGroup = group;
        fragment.m_startIndex = 6 * i;
        fragment.m_count = 6;
        fragment.m_depthStencilState = 3; // no depth test: screen drawing
        fragment.m_rasterizerState = 2;   // no culling
        quad.m_constants.push_back({SP_fColoring, {colour.x, colour.y, colour.z, colour.w}});
        return quad;
    }

    // One frame as the game makes it: the world's gather, the hand-off, the
    // render job.
    void DrawFrame(int menuLevel = 0)
    {
        m_world->RunGatherRenderListJobs(menuLevel, true);
        m_world->WaitForGatherRenderListJobs(menuLevel, true);
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    static std::vector<SPixel> ReadBackBuffer()
    {
        CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_BackBuffer];
        EXPECT_EQ(target.GetWidth(), Width);
        EXPECT_EQ(target.GetHeight(), Height);
        std::vector<SPixel> pixels(size_t(Width) * Height);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels.data());
        CGLContextGrab grab;
        target.CopyToCPU(bytes, static_cast<int>(pixels.size() * sizeof(SPixel)));
        return pixels;
    }

    CTestWorld m_world;
    CTestDrawable m_quads; // the quads as one entity of the world
    uint16_t m_colour = 0;
    unsigned short m_stream = 0;
    unsigned short m_indices[MaxQuads * 6] = {};
};

// Red (group 35) in the top-left quarter, green (group 36) across the top
// middle, blue (console, group 42) in the lower right reaching up into the
// green: each later group draws over the earlier ones.
const std::vector<SQuad> LayeredQuads = {
    {-1.0f, 0.0f, 0.0f, 1.0f}, {-0.5f, 0.0f, 0.5f, 1.0f}, {0.0f, -1.0f, 1.0f, 0.5f}};

struct SProbe
{
    unsigned x, y; // from the top-left
    SPixel expected;
};

// Probes the back buffer, whose rows come bottom-up.
void ExpectPixels(const std::vector<SPixel>& pixels, std::initializer_list<SProbe> probes)
{
    for (const SProbe& p : probes)
    {
        const SPixel actual = pixels[size_t(Height - 1 - p.y) * Width + p.x];
        EXPECT_EQ(actual, p.expected) << "pixel (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(RenderSceneGL, OverlayAndConsoleFragmentsLandAtTheirPixels)
{
    SetQuads(LayeredQuads);
    m_quads.m_fragments.push_back(Quad(2, SG_Console, Vec4(0, 0, 1, 1)));
    m_quads.m_fragments.push_back(Quad(1, SG_Overlay2, Vec4(0, 1, 0, 1)));
    m_quads.m_fragments.push_back(Quad(0, SG_Overlay1, Vec4(1, 0, 0, 1)));
    // Written in the opposite order of the passes: the groups order them.
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {
                                       {160, 90, Red},    // group 35 alone
                                       {480, 90, Green},  // 36 over 35
                                       {800, 90, Green},  // 36 alone
                                       {800, 270, Blue},  // the console over 36
                                       {1120, 600, Blue}, // the console alone
                                       {160, 600, Black}, // nothing
                                       {639, 359, Green}, // inside the edges
                                       {640, 180, Blue},
                                   });
}

// The overlay draws only with r_draw_overlay, the console only with
// r_draw_hud_console; what is not drawn leaves the cleared frame.
TEST_F(RenderSceneGL, OverlayAndConsoleFollowTheirSwitches)
{
    SetQuads({{-1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 1.0f, 0.0f}});
    m_quads.m_fragments.push_back(Quad(0, SG_Overlay1, Vec4(1, 0, 0, 1)));
    m_quads.m_fragments.push_back(Quad(1, SG_Console, Vec4(0, 0, 1, 1)));
    struct SCase
    {
        int overlay, console;
        SPixel overlayPixel, consolePixel;
    };
    const SCase cases[] = {{1, 1, Red, Blue}, {0, 1, Black, Blue}, {1, 0, Red, Black}, {0, 0, Black, Black}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "r_draw_overlay " << c.overlay << ", r_draw_hud_console " << c.console);
        VDrawOverlay.ForceSet(c.overlay);
        VDrawHUDConsole.ForceSet(c.console);
        DrawFrame();
        ExpectPixels(ReadBackBuffer(), {{320, 180, c.overlayPixel}, {960, 540, c.consolePixel}});
    }
}

// The entities are gathered anew into every frame's list: a fragment taken
// out of the entity is gone from the next frame.
TEST_F(RenderSceneGL, EveryFrameDrawsTheSceneAsItStands)
{
    SetQuads({{-1.0f, -1.0f, 1.0f, 1.0f}});
    m_quads.m_fragments.push_back(Quad(0, SG_Console, Vec4(0, 1, 0, 1)));
    DrawFrame();
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{10, 10, Green}, {1270, 710, Green}});
    m_quads.m_fragments.clear();
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{10, 10, Black}, {1270, 710, Black}});
}

// The camera entity reaches the frame's camera view: its projection (clip
// depth 0..1) and the shader form with clip depth -1..1; the menu level 2
// makes a menu frame; the world block says no fog volume and no mirror.
TEST_F(RenderSceneGL, CameraAndWorldBlocksReachTheDrawnFrame)
{
    CTestWorld world;
    CEntityCamera camera;
    camera.Attach(world.Get());
    world->m_camera = &camera;
    camera.SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
    const float n = 0.5f, f = 50.0f;
    VNearZ.ForceSet(n);
    VFarZ.ForceSet(f);
    camera.m_fov[CAMERA_MODE_WORLD] = camera.m_baseFov[CAMERA_MODE_WORLD] = 1.25f;
    camera.SetAnimatedFOV(true);
    camera.TransformUpdateCamera();

    struct SCase
    {
        int menuLevel;
        uint8_t menuFrame;
    };
    for (const SCase& c : {SCase{2, 1}, SCase{1, 0}, SCase{0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "menu level " << c.menuLevel);
        world->RunGatherRenderListJobs(c.menuLevel, true);
        world->WaitForGatherRenderListJobs(c.menuLevel, true);
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        const CRenderList& drawn = GRender.GetReadList();
        EXPECT_EQ(drawn.m_menuFrame, c.menuFrame);
        EXPECT_EQ(drawn.m_nearZ, n);
        EXPECT_EQ(drawn.m_farZ, f);
        EXPECT_EQ(drawn.m_cameraFov, 1.25f);
        EXPECT_EQ(drawn.m_fogVolumeFactor, 1.0f);
        EXPECT_EQ(drawn.m_mirrorVisibleCount, 0u);

        const SRenderView& view = GRender.m_frameState.m_views[ERV_Camera];
        EXPECT_EQ(view.m_invView.GetTranslation(), Vec3(1.0f, 2.0f, 3.0f));
        // Points straight ahead of the camera at the near and far planes.
        struct SDepth
        {
            float distance, depth, shaderDepth;
        };
        for (const SDepth& d : {SDepth{n, 0.0f, -1.0f}, SDepth{f, 1.0f, 1.0f}})
        {
            const Vec4 p(1.0f, 2.0f, 3.0f - d.distance, 1.0f);
            const Vec4 clip = view.m_viewProj[0].Transform(p);
            const Vec4 shaderClip = view.m_shaderViewProj[0].Transform(p);
            EXPECT_NEAR(clip.z / clip.w, d.depth, 1e-5f) << d.distance;
            EXPECT_NEAR(shaderClip.z / shaderClip.w, d.shaderDepth, 1e-5f) << d.distance;
            EXPECT_EQ(shaderClip.x, clip.x);
            EXPECT_EQ(shaderClip.y, clip.y);
        }
    }
    world->m_camera = nullptr;
    camera.Detach(world.Get());
    VNearZ.ForceSet(0.1f);
    VFarZ.ForceSet(3000.0f);
}
} // namespace RenderSceneTest
