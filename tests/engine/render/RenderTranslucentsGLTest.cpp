// Translucents and refraction on the device, read back from the targets:
// the refraction copy of a refracting fragment (its rectangle through the
// camera, the fallback to the whole screen, the skip below the size
// threshold while the rectangle still moves, the forced whole-screen copy,
// the decal group's switch), the HUD's copy of the back buffer, the
// half-resolution run composed over its box (premultiplied, depth-tested at
// the run's nearest point, nothing for a box behind the camera), and the
// translucent pass refreshing the half-size depth before it draws.
//
// The suite draws outside any frame, on the main thread with the context
// grabbed, from fragments it writes into the read list and files into the
// sort lists itself; no render job runs meanwhile.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace TranslucentsGLTest
{
namespace
{
struct SVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr unsigned W = RendererGLEnvironment::Width;
constexpr unsigned H = RendererGLEnvironment::Height;

const Vec4 Red(1, 0, 0, 1);
const Vec4 Green(0, 1, 0, 1);
const Vec4 Blue(0, 0, 1, 1);
const Vec4 Yellow(1, 1, 0, 1);

// A camera at the origin looking along -z (w = -z): a point at z = -1 lands
// at x, y in device coordinates (y up), at depth 100 * 0.9 / 99.9.
Matrix Projection()
{
    const float n = 0.1f, f = 100.0f;
    Matrix p = {};
    p(0, 0) = 1.0f;
    p(1, 1) = 1.0f;
    p(2, 2) = f / (n - f);
    p(2, 3) = -1.0f;
    p(3, 2) = n * f / (n - f);
    return p;
}
constexpr float DepthAtMinusOne = 100.0f * 0.9f / 99.9f;

// A target's pixels as floats, rows from the bottom (the picture's top).
struct SImage
{
    unsigned m_width = 0, m_height = 0;
    std::vector<float> m_pixels;
    const float* At(unsigned x, unsigned row) const { return &m_pixels[(size_t(row) * m_width + x) * 4]; }
};

SImage Read(ERenderTargets target)
{
    CRenderTargetOpenGL& t = GRender.m_renderTargets[target];
    SImage image{t.GetWidth(), t.GetHeight(), {}};
    image.m_pixels.resize(size_t(image.m_width) * image.m_height * 4);
    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    GGFXDriver.SetTargets(&t, nullptr, nullptr, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.m_width, image.m_height, GL_RGBA, GL_FLOAT, image.m_pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GGFXDriver.SetRenderTargetState(saved);
    return image;
}

std::string RGB(const float* p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

bool SameRGB(const float* p, const Vec4& c, float tolerance = 0.02f)
{
    return std::fabs(p[0] - c.x) <= tolerance && std::fabs(p[1] - c.y) <= tolerance &&
           std::fabs(p[2] - c.z) <= tolerance;
}

// The pixel of a device-coordinate point (y up): x from the left, row from
// the bottom of the target, which holds the picture's top.
struct SAt
{
    unsigned x, row;
};
SAt PixelOf(float x, float y, unsigned width = W, unsigned height = H)
{
    return {unsigned((x * 0.5f + 0.5f) * width), unsigned((0.5f - y * 0.5f) * height)};
}

// Fills the target with one colour, then the rectangles (pixels, rows from
// the bottom) with theirs.
struct SFill
{
    Rect m_rect;
    Vec4 m_colour;
};
void Paint(ERenderTargets target, const Vec4& background, const std::vector<SFill>& fills)
{
    GGFXDriver.SetTargets(&GRender.m_renderTargets[target], nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, GRender.m_renderTargets[target].GetWidth(),
                           GRender.m_renderTargets[target].GetHeight());
    GGFXDriver.ClearTargets(1, background, 1.0f, 0);
    GGFXDriver.SetDepthStencilState(DSS_3);
    for (const SFill& fill : fills)
    {
        GGFXDriver.SetViewport(fill.m_rect);
        GRender.RenderClearColorRect(fill.m_colour);
    }
}

class RenderTranslucentsGL : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        // The top-left quarter of the picture in the clip space it is drawn
        // in (y flipped: the picture's top is clip y -1).
        const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
        const SVertex quad[4] = {{-1, -1, 0, 0, 0, 0}, {0, -1, 0, 0, 1, 0}, {-1, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1}};
        s_quarter = GRender.CreateStream(VF_UTIL, 4, 6, indices, false, false, "translucents test");
        GRender.UploadStream(GRender.m_geometries[s_quarter], quad, indices);
        GRender.m_geometries[s_quarter].m_ready = true;
    }
    static void TearDownTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        CGeometryObject& object = GRender.m_geometries[s_quarter];
        object.m_vertexBuffer.Destroy();
        object.m_indexBuffer.Destroy();
        object.m_ready = false;
        object.Discard();
    }

    void SetUp() override
    {
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        // A frame presented before (on the render job) leaves GL state the
        // driver's shadow does not know of; a frame would reset it first.
        GGFXDriver.ResetStateShadow();
        m_colour = SampleShaders::Get("colour");
        m_slots = std::make_unique<SampleShaders::CScopedSlots>();
        m_slots->Install(&GResourceSystem.m_particleComposeShader, "particleCompose");
        m_slots->Install(&GResourceSystem.m_downsampleShaders[0], "downsample");
        ASSERT_TRUE(m_colour && m_slots->Complete() && GResourceSystem.m_blitShaders[0] &&
                    GResourceSystem.m_clearShaders[0])
            << "sample shaders missing";
        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        for (TDynArray<SFragmentId>& ids : GRender.m_sortLists)
            ids.Clear();
        m_saved = GRender.m_frameState;
        m_savedNear = list.m_nearZ;
        m_savedRect = GRender.m_refractionRect;
        m_composes = GRender.m_halfComposeCount;
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = fs.m_outputWidth = W;
        fs.m_renderHeight = fs.m_outputHeight = H;
        for (unsigned e = 0; e < ESM_Count; ++e)
            fs.m_views[ERV_Camera].m_viewProj[e] = Projection();
        list.m_nearZ = 0.1f;
    }
    void TearDown() override
    {
        if (!m_grab)
            return;
        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        for (TDynArray<SFragmentId>& ids : GRender.m_sortLists)
            ids.Clear();
        GRender.m_frameState = m_saved;
        list.m_nearZ = m_savedNear;
        GRender.m_refractionRect = m_savedRect;
        GRender.m_halfComposeCount = m_composes;
        for (unsigned slot = 0; slot < 17; ++slot)
            GGFXDriver.UnbindPSTexture(slot);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        m_slots.reset();
        m_grab.reset();
    }

    // A fragment of the colour shader over the picture's top-left quarter,
    // premultiplied into the half-size target (colour added, the scene's
    // share faded by its alpha), filed into group g with the world box.
    SFragmentObject& AddHalfResolution(ESortGroup g, const Vec4& premultiplied, const Box& bounds)
    {
        CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[0];
        const uint16_t shaderId = m_colour->GetRenderObjectIndex();
        const uint32_t block = list.BeginConstBlock(shaderId);
        list.SetConst(SP_fColoring, &premultiplied, sizeof(premultiplied));
        list.EndConstBlock();
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_bounds = bounds;
        fragment.m_sortGroup = g;
        fragment.m_geometry = s_quarter;
        fragment.m_shader = shaderId;
        fragment.m_count = 6;
        fragment.m_flags = 4;
        fragment.m_blendState = BS_PREMULTIPLIED_FADE_DEST_ALPHA;
        fragment.m_depthStencilState = DSS_3;
        fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
        fragment.m_constBlock = block;
        GRender.m_sortLists[g].PushBack(SFragmentId::Make(0, list.m_fragments.Count() - 1));
        return fragment;
    }

    static inline unsigned short s_quarter = 0;
    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<SampleShaders::CScopedSlots> m_slots;
    CShaderRes* m_colour = nullptr;
    CFrameState m_saved;
    float m_savedNear = 0.0f;
    Vec4 m_savedRect;
    uint32_t m_composes = 0;
};

// A scoped cvar value.
class CSetVar
{
public:
    CSetVar(CVar* var, int value)
        : m_var(var)
    {
        if (m_var)
        {
            m_old = m_var->GetInt();
            m_var->ForceSet(value);
        }
    }
    ~CSetVar()
    {
        if (m_var)
            m_var->ForceSet(m_old);
    }
    CSetVar(const CSetVar&) = delete;
    CSetVar& operator=(const CSetVar&) = delete;

private:
    CVar* m_var;
    int m_old = 0;
};
} // namespace

// The copy for a refracting fragment of the scene (group 27) or of the
// decals (group 21): the composed scene (green above the middle, blue
// below) lands in RT_Temp13 (red before) over the copy rectangle only, and
// the refraction rectangle is that rectangle shrunk by a pixel. A box
// behind the camera cannot be projected and copies the whole screen. The
// rectangle's margin is 3 texels of RT_Temp13, less than a pixel of a render
// size under a third of the output's, so there a box off the screen's left
// edge leaves a rectangle too thin to copy: the copy is skipped while the
// refraction rectangle still follows the box.
TEST_F(RenderTranslucentsGL, RefractionCopyFollowsTheFragmentsBox)
{
    const float tw = float(GRender.m_renderTargets[RT_Temp13].GetWidth());
    const float th = float(GRender.m_renderTargets[RT_Temp13].GetHeight());
    const Box inFront({-0.5f, -0.25f, -1.0f}, {0.5f, 0.5f, -1.0f});
    const Box behind({-0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 2.0f});
    const Box offTheEdge({-1.6f, 0.0f, -1.0f}, {-1.5f, 0.01f, -1.0f});
    // Pixels of the copy rectangle (x0, y0 from the picture's top).
    struct SCopy
    {
        float x0, y0, x1, y1;
    };
    const SCopy whole = {0, 0, float(W), float(H)};
    // (x * 0.5 + 0.5) * W and (0.5 - y * 0.5) * H grown by 3 pixels.
    const SCopy box = {320 - 3, 180 - 3, 960 + 3, 450 + 3};
    // A render size of 400 x 225: the margin is 3 * 400 / 1280 pixels.
    const unsigned smallW = 400, smallH = 225;
    const SCopy edge = {0, (0.495f - 3.0f / 720) * smallH, 0, (0.5f + 3.0f / 720) * smallH};
    const SCopy smallWhole = {0, 0, float(smallW), float(smallH)};
    const struct
    {
        const char* name;
        ESortGroup group;
        const Box* box;
        CVar* var;
        int value;
        unsigned width, height; // the render size
        bool copied, moved;
        SCopy rect;
    } cases[] = {
        {"box in front", SG_Translucent1, &inFront, nullptr, 0, W, H, true, true, box},
        {"box behind the camera", SG_Translucent1, &behind, nullptr, 0, W, H, true, true, whole},
        {"box behind the camera, small render size", SG_Translucent1, &behind, nullptr, 0, smallW, smallH, true, true,
         smallWhole},
        {"box off the edge, small render size", SG_Translucent1, &offTheEdge, nullptr, 0, smallW, smallH, false, true,
         edge},
        {"forced whole-screen copy", SG_Translucent1, &inFront, &VRefractionForceFSCopy, 1, W, H, true, true, whole},
        {"decals", SG_ComposeDecalsSorted2, nullptr, nullptr, 0, W, H, true, true, whole},
        {"decals without their refraction",
         SG_ComposeDecalsSorted2,
         nullptr,
         &VRefractionDecals,
         0,
         W,
         H,
         false,
         false,
         {}},
        {"refraction off", SG_Translucent1, &inFront, &VRefraction, 0, W, H, false, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Paint(RT_Compose, Blue, {{Rect{0, 0, int32_t(W), int32_t(H / 2)}, Green}});
        Paint(RT_Temp13, Red, {});
        GRender.m_frameState.m_renderWidth = c.width;
        GRender.m_frameState.m_renderHeight = c.height;
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_Compose], nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, c.width, c.height);
        const Vec4 unchanged(-5, -5, -5, -5);
        GRender.m_refractionRect = unchanged;
        {
            CSetVar set(c.var, c.value);
            GRender.UpdateRefractionTexture(c.group, ESE_Left, c.box);
        }
        const Vec4& r = GRender.m_refractionRect;
        EXPECT_EQ(r.x != unchanged.x, c.moved);
        if (c.moved)
        {
            // The rectangle is made of whole pixels: within one of the
            // exact edges.
            EXPECT_NEAR(r.x, (c.rect.x0 + 1) / tw, 1.01f / tw);
            EXPECT_NEAR(r.y, (c.rect.y0 + 1) / th, 1.01f / th);
            EXPECT_NEAR(r.z, (c.rect.x1 - 1) / tw, 1.01f / tw);
            EXPECT_NEAR(r.w, (c.rect.y1 - 1) / th, 1.01f / th);
        }
        const SImage copy = Read(RT_Temp13);
        const auto expect = [&](float x, float row, const Vec4& colour)
        {
            const float* p = copy.At(unsigned(x), unsigned(row));
            EXPECT_TRUE(SameRGB(p, colour)) << "at " << x << ", " << row << ": " << RGB(p);
        };
        if (!c.copied)
        {
            for (unsigned x : {0u, 5u, W / 2, W - 5})
                for (unsigned row : {5u, H / 4, 3 * H / 4, H - 5})
                    expect(float(x), float(row), Red);
            continue;
        }
        const float midX = 0.5f * (c.rect.x0 + c.rect.x1);
        expect(midX, c.rect.y0 + 3, Green);
        expect(midX, c.rect.y1 - 3, c.rect.y1 > H / 2 ? Blue : Green);
        if (c.rect.x0 >= 6)
            expect(c.rect.x0 - 3, 0.5f * (c.rect.y0 + c.rect.y1), Red);
        if (c.rect.y1 + 6 <= H)
            expect(midX, c.rect.y1 + 3, Red);
    }
}

// The HUD's refraction (group 38, no box) copies the whole back buffer
// into RT_Temp13, texel for texel.
TEST_F(RenderTranslucentsGL, HUDRefractionCopiesTheBackBuffer)
{
    Paint(RT_BackBuffer, Blue,
          {{Rect{0, 0, int32_t(W / 2), int32_t(H / 3)}, Green},
           {Rect{int32_t(W / 3), int32_t(H / 2), int32_t(W), int32_t(H)}, Yellow},
           {Rect{7, int32_t(H) - 9, 20, int32_t(H) - 2}, Red}});
    Paint(RT_Temp13, Vec4(0.5f, 0.5f, 0.5f, 1), {});
    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, W, H);
    GRender.UpdateRefractionTexture(SG_HUD2, ESE_Left, nullptr);

    const SImage back = Read(RT_BackBuffer);
    const SImage copy = Read(RT_Temp13);
    ASSERT_EQ(copy.m_width, W);
    ASSERT_EQ(copy.m_height, H);
    unsigned differing = 0;
    for (unsigned row = 0; row < H; ++row)
        for (unsigned x = 0; x < W; ++x)
        {
            const float* b = back.At(x, row);
            if (!SameRGB(copy.At(x, row), Vec4(b[0], b[1], b[2], 1), 1.0f / 255.0f) && differing++ < 5)
                ADD_FAILURE() << "at " << x << ", " << row << ": " << RGB(copy.At(x, row)) << " for " << RGB(b);
        }
    EXPECT_EQ(differing, 0u);
}

// A run of half-resolution fragments is composed over the screen rectangle
// of its box: the half-size image (a premultiplied red of alpha 0.5 over the
// picture's top-left quarter) reaches the blue scene where the box and the
// quarter meet, and nowhere else. The compose is depth-tested at the box's
// nearest depth against the scene's depth and kept off the pixels whose
// stencil holds the weapon's bit (value 2); a box behind the camera
// composes nothing. With a render size below the output's, the half-size
// image fills only part of its target, and the compose reads that part.
TEST_F(RenderTranslucentsGL, HalfResolutionRunsComposeOverTheirBox)
{
    const Box inFront({-0.75f, 0.25f, -1.0f}, {0.25f, 0.75f, -1.0f});
    const Box behind({-0.75f, 0.25f, 1.0f}, {0.25f, 0.75f, 2.0f});
    const Vec4 composed(0.5f, 0.0f, 0.5f, 1.0f);
    const struct
    {
        const char* name;
        const Box* box;
        float sceneDepth;
        unsigned char sceneStencil;
        bool composes;
        unsigned width, height; // the render size
    } cases[] = {
        {"in front of the scene", &inFront, 1.0f, 0, true, W, H},
        {"just in front of the scene", &inFront, DepthAtMinusOne + 0.01f, 0, true, W, H},
        {"behind the scene", &inFront, DepthAtMinusOne - 0.01f, 0, false, W, H},
        {"over the weapon's stencil bit", &inFront, 1.0f, 2, false, W, H},
        {"behind the camera", &behind, 1.0f, 0, false, W, H},
        {"render size half the output's", &inFront, 1.0f, 0, true, W / 2, H / 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GRender.m_sortLists[SG_Translucent1].Clear();
        GRender.GetReadList().m_fragmentLists[0].Reset();
        AddHalfResolution(SG_Translucent1, Vec4(0.5f, 0.0f, 0.0f, 0.5f), *c.box);
        GRender.m_frameState.m_renderWidth = c.width;
        GRender.m_frameState.m_renderHeight = c.height;
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_Compose], nullptr, &GRender.m_renderTargets[RT_DepthStencil],
                              false);
        GGFXDriver.SetViewport(0, 0, c.width, c.height);
        GGFXDriver.ClearTargets(7, Blue, c.sceneDepth, c.sceneStencil);
        CDriverCallRecord record;
        GRender.DrawSortList(SG_Translucent1, 0, 1, ESE_Left, AllCullBits);
        EXPECT_EQ(GRender.m_halfComposeCount - m_composes, 1u);
        m_composes = GRender.m_halfComposeCount;
        // The fragment, and the compose unless the box is behind the camera.
        EXPECT_EQ(record.DrawCount(), c.box == &behind ? 1u : 2u);

        const SImage scene = Read(RT_Compose);
        const auto expect = [&](float x, float y, const Vec4& colour)
        {
            const SAt at = PixelOf(x, y, c.width, c.height);
            const float* p = scene.At(at.x, at.row);
            EXPECT_TRUE(SameRGB(p, colour)) << "at (" << x << ", " << y << "): " << RGB(p);
        };
        expect(-0.5f, 0.5f, c.composes ? composed : Blue); // box and quarter
        expect(-0.1f, 0.3f, c.composes ? composed : Blue);
        expect(0.1f, 0.5f, Blue);   // in the box, right of the quarter
        expect(-0.9f, 0.5f, Blue);  // in the quarter, left of the box
        expect(-0.5f, 0.9f, Blue);  // in the quarter, above the box
        expect(-0.5f, -0.5f, Blue); // below both
    }
}

// The translucent pass refreshes the half-size depth from the full depth
// (bound to slot 15 first) before it binds its own targets.
TEST_F(RenderTranslucentsGL, TranslucentPassRefreshesTheHalfSizeDepthFirst)
{
    CDriverCallRecord record;
    GRender.DrawTranslucents(0xFFFF, ESE_Left);
    const void* depth = GRender.m_renderTargets[RT_DepthStencil].GetTexture();
    std::vector<std::string> steps;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        const SDriverCall& c = e.m_call;
        if (c.m_kind == SDriverCall::MarkerBegin)
            steps.push_back("<" + e.m_text);
        else if (c.m_kind == SDriverCall::MarkerEnd)
            steps.push_back(">");
        else if (c.m_kind == SDriverCall::PSTexture && c.m_values[0] == 15)
            steps.push_back(c.m_objects[0] == depth ? "depth in 15" : "15 other");
        else if (c.m_kind == SDriverCall::SetTargets)
            steps.push_back("T " + std::to_string(CDriverCallRecord::TargetIndex(c.m_objects[0])) + "," +
                            std::to_string(CDriverCallRecord::TargetIndex(c.m_objects[2])));
        else if (c.m_kind == SDriverCall::Draw)
            steps.push_back("draw");
    }
    const std::string none = std::to_string(RT_None);
    const std::vector<std::string> expected = {
        "<Translucent", "depth in 15", "<Downsample depth", "T " + none + ",5", "draw", ">", "T 12,3", ">"};
    EXPECT_EQ(steps, expected);
}
} // namespace TranslucentsGLTest
