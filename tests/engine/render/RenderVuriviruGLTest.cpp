// The Vuriviru hooks and the 2D layers' helpers on the device: text groups
// redrawn into RT_Vuriviru over their cleared dirty rectangle, post-processed
// groups drawn into RT_Temp23 with the parameters their composing fragment
// reads, the border bands around the safe rectangle, and the HUD's
// refraction copy. Pixels are read back where the hooks leave them.
//
// The suite draws outside any frame, on the main thread with the context
// grabbed, from fragment records it writes into the read list and files
// into the sort lists itself; no render job runs meanwhile. Fragments draw
// with the "colour" sample shader, whose positions are clip-space corners,
// so a quad fills the part of the bound viewport it names.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts several test files in one
// source.
namespace VuriviruGLTest
{
namespace
{
struct SVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SVertex) == 24, "a utility vertex");

const unsigned short QuadIndices[6] = {0, 1, 2, 2, 1, 3};

struct SPixel
{
    int r, g, b, a;
    bool operator==(const SPixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const SPixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

constexpr SPixel Blue = {0, 0, 255, 255};
constexpr SPixel Green = {0, 255, 0, 255};
constexpr SPixel Red = {255, 0, 0, 255};
constexpr SPixel Black = {0, 0, 0, 255};
constexpr SPixel Cleared = {0, 0, 0, 0};

Vec4 ColourOf(SPixel p) { return Vec4(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f); }

// A target's pixels, rows counted from the bottom as viewports count them.
class CPixels
{
public:
    explicit CPixels(ERenderTargets target)
        : m_width(static_cast<int>(GRender.m_renderTargets[target].GetWidth()))
        , m_pixels(static_cast<size_t>(m_width) * GRender.m_renderTargets[target].GetHeight() * 4)
    {
        unsigned char* out = m_pixels.data();
        GRender.m_renderTargets[target].CopyToCPU(out, static_cast<int>(m_pixels.size()));
    }
    SPixel At(int x, int y) const
    {
        const unsigned char* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

private:
    int m_width;
    std::vector<unsigned char> m_pixels;
};

// A pixel probe: where, and what it must hold.
struct SProbe
{
    int m_x;
    int m_y;
    SPixel m_expected;
};

void ExpectProbes(ERenderTargets target, const std::vector<SProbe>& probes, const std::string& what)
{
    const CPixels pixels(target);
    for (const SProbe& p : probes)
        EXPECT_EQ(pixels.At(p.m_x, p.m_y), p.m_expected) << what << " at (" << p.m_x << ", " << p.m_y << ")";
}

std::vector<std::string> Viewports(const CDriverCallRecord& record)
{
    std::vector<std::string> out;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        if (e.m_call.m_kind == SDriverCall::Viewport)
            out.push_back(std::to_string(e.m_call.m_values[0]) + "," + std::to_string(e.m_call.m_values[1]) + "," +
                          std::to_string(e.m_call.m_values[2]) + "," + std::to_string(e.m_call.m_values[3]));
    return out;
}

std::vector<std::vector<unsigned char>> Uploads(const CDriverCallRecord& record, unsigned slot)
{
    std::vector<std::vector<unsigned char>> out;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == slot)
            out.push_back(e.m_data);
    return out;
}

class RenderVuriviruGL : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        s_full = MakeQuad(-1.0f, -1.0f, 1.0f, 1.0f);
        s_lowerLeft = MakeQuad(-1.0f, -1.0f, 0.0f, 0.0f);
    }
    static void TearDownTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        for (unsigned short id : {s_full, s_lowerLeft})
        {
            CGeometryObject& object = GRender.m_geometries[id];
            object.m_vertexBuffer.Destroy();
            object.m_indexBuffer.Destroy();
            object.m_ready = false;
            object.Discard();
        }
    }

    void SetUp() override
    {
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        GGFXDriver.ResetState();
        m_colour = SampleShaders::Get("colour");
        m_patch = SampleShaders::Get("sortPatch");
        ASSERT_TRUE(m_colour && m_patch) << "sample shaders missing";
        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        for (TDynArray<SFragmentId>& ids : GRender.m_sortLists)
            ids.Clear();
        m_saved = GRender.m_frameState;
        CFrameState& fs = GRender.m_frameState;
        fs.m_outputWidth = fs.m_renderWidth = RendererGLEnvironment::Width;
        fs.m_outputHeight = fs.m_renderHeight = RendererGLEnvironment::Height;
        fs.m_vuriviruMarker = 0;
        std::memcpy(m_savedCB, GRender.m_globalCB, sizeof(m_savedCB));
        m_savedPartialClear = VVuriviruTextPartialClear.GetInt();
        m_savedRefraction = VRefraction.GetInt();
        m_savedHUDRefraction = VDrawHUDRefraction.GetInt();
        m_savedRefractionHUD = VRefractionHUD.GetInt();
    }
    void TearDown() override
    {
        if (!m_grab)
            return;
        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        list.m_vuriviruGroups.Clear();
        list.m_vuriviruTextGroups.Clear();
        for (TDynArray<SFragmentId>& ids : GRender.m_sortLists)
            ids.Clear();
        GRender.m_frameState = m_saved;
        std::memcpy(GRender.m_globalCB, m_savedCB, sizeof(m_savedCB));
        VVuriviruTextPartialClear.ForceSet(m_savedPartialClear);
        VRefraction.ForceSet(m_savedRefraction);
        VDrawHUDRefraction.ForceSet(m_savedHUDRefraction);
        VRefractionHUD.ForceSet(m_savedRefractionHUD);
        for (unsigned slot = 0; slot < 17; ++slot)
            GGFXDriver.UnbindPSTexture(slot);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        m_grab.reset();
    }

    // An indexed clip-space quad from (x0, y0) to (x1, y1) on the GPU.
    static unsigned short MakeQuad(float x0, float y0, float x1, float y1)
    {
        const SVertex vertices[4] = {
            {x0, y0, 0, 0, 0, 0}, {x1, y0, 0, 0, 1, 0}, {x0, y1, 0, 0, 0, 1}, {x1, y1, 0, 0, 1, 1}};
        const unsigned short id = GRender.CreateStream(VF_UTIL, 4, 6, QuadIndices, false, false, "Vuriviru hook test");
        GRender.UploadStream(GRender.m_geometries[id], vertices, QuadIndices);
        GRender.m_geometries[id].m_ready = true;
        return id;
    }

    // A fragment of the shader filling the quad in one colour (alpha
    // written), filed into group g.
    SFragmentObject& Add(ESortGroup g, unsigned short quad, SPixel colour, const CShaderRes* shader = nullptr)
    {
        shader = shader ? shader : m_colour;
        CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[0];
        const uint16_t shaderId = shader->GetRenderObjectIndex();
        const uint32_t block = list.BeginConstBlock(shaderId);
        const Vec4 c = ColourOf(colour);
        list.SetConst(SP_fColoring, &c, sizeof(c));
        list.EndConstBlock();
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_sortGroup = g;
        fragment.m_geometry = quad;
        fragment.m_shader = shaderId;
        fragment.m_count = 6;
        fragment.m_rasterizerState = 2; // no culling
        fragment.m_blendState = BS_OPAQUE;
        fragment.m_depthStencilState = DSS_3;
        fragment.m_constBlock = block;
        GRender.m_sortLists[g].PushBack(SFragmentId::Make(0, list.m_fragments.Count() - 1));
        return fragment;
    }

    // Fills the whole target with one colour and leaves the back buffer bound.
    static void Paint(ERenderTargets target, SPixel colour)
    {
        CRenderTargetOpenGL& t = GRender.m_renderTargets[target];
        GRender.SetRenderTargets(target, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, t.GetWidth(), t.GetHeight());
        GGFXDriver.ClearTargets(1, ColourOf(colour), 1.0f, 0);
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 64, 32);
    }

    static SRenderTargetState BoundTargets()
    {
        SRenderTargetState state;
        GGFXDriver.GetRenderTargetState(&state);
        return state;
    }

    static unsigned short s_full;
    static unsigned short s_lowerLeft;
    std::unique_ptr<CGLContextGrab> m_grab;
    CShaderRes* m_colour = nullptr;
    CShaderRes* m_patch = nullptr;
    CFrameState m_saved;
    uint8_t m_savedCB[CRender::GlobalCBSize] = {};
    int m_savedPartialClear = 1;
    int m_savedRefraction = 1;
    int m_savedHUDRefraction = 1;
    int m_savedRefractionHUD = 1;
};
unsigned short RenderVuriviruGL::s_full = 0;
unsigned short RenderVuriviruGL::s_lowerLeft = 0;

// The text target (2048 x 1024) starts blue; the group's one fragment fills
// its lower-left quarter (x < 1024, y < 512) green. With partial clears only
// the dirty rectangle, grown by up to 1.5 pixels right and down and clamped
// to the target, is cleared before the text draws; the rest keeps its
// contents.
TEST_F(RenderVuriviruGL, TextGroupsClearTheirDirtyRectangleThenDraw)
{
    Add(SG_VuriviruText, s_lowerLeft, Green);
    struct SCase
    {
        const char* m_what;
        int m_partial;
        float m_rect[4]; // x0, y0, x1, y1
        std::vector<SProbe> m_probes;
    };
    const SCase cases[] = {
        {"dirty rectangle, corners swapped: x 512..1537, y 256..769",
         1,
         {0.75f, 0.75f, 0.25f, 0.25f},
         {{1800, 900, Blue},
          {100, 100, Green},
          {600, 300, Green},
          {1200, 600, Cleared},
          {1536, 768, Cleared},
          {1537, 600, Blue},
          {1200, 769, Blue},
          {511, 600, Blue},
          {1200, 255, Blue}}},
        {"grown past the target: clamped",
         1,
         {0.5f, 0.5f, 1.0f, 1.0f},
         {{2047, 1023, Cleared}, {1023, 1023, Blue}, {2047, 511, Blue}, {100, 100, Green}}},
        {"equal corners on the far edge: nothing cleared",
         1,
         {1.0f, 1.0f, 1.0f, 1.0f},
         {{2047, 1023, Blue}, {1200, 600, Blue}, {100, 100, Green}}},
        {"partial clears off: the whole target",
         0,
         {0.5f, 0.5f, 0.5f, 0.5f},
         {{2047, 1023, Cleared}, {1800, 900, Cleared}, {100, 100, Green}}},
    };
    for (const SCase& c : cases)
    {
        VVuriviruTextPartialClear.ForceSet(c.m_partial);
        Paint(RT_Vuriviru, Blue);
        const SRenderTargetState before = BoundTargets();
        CVuriviruTextFragmentGroup group{};
        group.m_first = 0;
        group.m_count = 1;
        group.m_rectX0 = c.m_rect[0];
        group.m_rectY0 = c.m_rect[1];
        group.m_rectX1 = c.m_rect[2];
        group.m_rectY1 = c.m_rect[3];
        GRender.VuriviruText(group, SG_HUD1, ESE_Left);
        EXPECT_TRUE(BoundTargets() == before) << c.m_what;
        ExpectProbes(RT_Vuriviru, c.m_probes, c.m_what);
    }
}

// What a post-processed group hands to its composing fragment, the matrix
// its fragments draw with, and the viewports of the intermediate image: the
// margin cleared black, then the image. Output and render size 1280 x 720
// unless the case says otherwise; every case has param0 3, param1 4, tint
// (0.1, 0.2, 0.3, 0.4) and a range from 0.25, 0.5 wide.
TEST_F(RenderVuriviruGL, PostProcessedGroupsFillTheirParametersAndImage)
{
    Add(SG_VuriviruGroups, s_full, Green);
    struct SCase
    {
        const char* m_what;
        ESortGroup m_group;
        CVuriviruFragmentGroup m_record;
        unsigned m_renderSize[2];
        SPPVuriviruParams m_params;
        float m_rows[8]; // the first two matrix rows; the others are (0, 0, 1, 0), (0, 0, 0, 1)
        std::vector<std::string> m_viewports;
    };
    auto record = [](float pixelW, float pixelH, Vec4 view)
    {
        CVuriviruFragmentGroup g{};
        g.m_first = 0;
        g.m_count = 1;
        g.m_pixelWidth = pixelW;
        g.m_pixelHeight = pixelH;
        g.m_viewLeft = view.x;
        g.m_viewTop = view.y;
        g.m_viewRight = view.z;
        g.m_viewBottom = view.w;
        g.m_param0 = 3.0f;
        g.m_param1 = 4.0f;
        g.m_rangeStart = 0.25f;
        g.m_rangeWidth = 0.5f;
        g.m_tint = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
        return g;
    };
    // HUD group 39: the view rectangle as it is, padding fields ignored.
    CVuriviruFragmentGroup hud = record(50.0f, 50.0f, Vec4(0.0f, 0.0f, 200.0f, 100.0f));
    hud.m_padEnabled = hud.m_padByScale = hud.m_padExtraEnabled = 1;
    hud.m_padScaleX = hud.m_padScaleY = 0.5f;
    hud.m_padExtra = 0.64f;
    // 320 x 180 without padding, the view rectangle offset from the origin.
    const CVuriviruFragmentGroup plain = record(320.7f, 180.2f, Vec4(10.0f, 20.0f, 330.0f, 200.0f));
    CVuriviruFragmentGroup noRange = plain;
    noRange.m_rangeWidth = 0.0f;
    // 100 x 50 padded by the larger scale 0.125 plus one (13.5 and 7.25) and
    // 0.03125 of the width (3.125): 17 and 8 pixels on each side, an image
    // of 134 x 66. Offset by a view rectangle in fractions, half a texel on.
    CVuriviruFragmentGroup padded = record(100.0f, 50.0f, Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    padded.m_originX = 0.25f;
    padded.m_originY = 0.5f;
    padded.m_padEnabled = padded.m_padByScale = padded.m_padExtraEnabled = 1;
    padded.m_padScaleX = -0.125f;
    padded.m_padScaleY = 0.0625f;
    padded.m_padExtra = 0.03125f;
    padded.m_offsetByView = 1;
    padded.m_halfTexel = 1;
    // 639 x 100 with one pixel of padding in a 640 x 360 render area: the
    // image is cut to 640 wide, the margin to the render size.
    CVuriviruFragmentGroup capped = record(639.0f, 100.0f, Vec4(0.0f, 0.0f, 639.0f, 100.0f));
    capped.m_padEnabled = 1;

    const float k = 100.0f / 134.0f; // padded: the inner part of the image
    const float kv = 50.0f / 66.0f;
    const float kc = 638.0f / 640.0f; // capped
    const SCase cases[] = {
        {"HUD group",
         SG_HUD3,
         hud,
         {1280, 720},
         {{1 / 1280.0f, 1 / 720.0f},
          {0.0f, 0.0f},
          3.0f,
          4.0f,
          0.1f, // 0.64 x 200 / 1280
          0.0f,
          4.0f,
          -1.0f,
          0.078125f, // 200 x 0.5 / 1280
          50.0f / 720.0f,
          {0.0f, 0.0f},
          0.15625f,
          100.0f / 720.0f,
          {0.1f, 0.2f, 0.3f, 0.4f}},
         {0.01f, 0.0f, 0.0f, -1.0f, 0.0f, -0.02f, 0.0f, 1.0f},
         {"0,0,203,103", "0,0,200,100"}},
        {"no padding",
         SG_Overlay1,
         plain,
         {1280, 720},
         {{1 / 1280.0f, 1 / 720.0f},
          {0.0f, 0.0f},
          3.0f,
          4.0f,
          0.0f,
          0.0f,
          4.0f,
          -1.0f,
          0.0f,
          0.0f,
          {0.0f, 0.0f},
          0.25f,
          0.25f,
          {0.1f, 0.2f, 0.3f, 0.4f}},
         {0.00625f, 0.0f, 0.0f, -1.0625f, 0.0f, -2.0f / 180.0f, 0.0f, 1.0f + 40.0f / 180.0f},
         {"0,0,323,183", "0,0,320,180"}},
        {"zero range width: no range scale or bias",
         SG_Overlay1,
         noRange,
         {1280, 720},
         {{1 / 1280.0f, 1 / 720.0f},
          {0.0f, 0.0f},
          3.0f,
          4.0f,
          0.0f,
          0.0f,
          0.0f,
          0.0f,
          0.0f,
          0.0f,
          {0.0f, 0.0f},
          0.25f,
          0.25f,
          {0.1f, 0.2f, 0.3f, 0.4f}},
         {0.00625f, 0.0f, 0.0f, -1.0625f, 0.0f, -2.0f / 180.0f, 0.0f, 1.0f + 40.0f / 180.0f},
         {"0,0,323,183", "0,0,320,180"}},
        {"padded, offset by the view, half a texel",
         SG_Overlay2,
         padded,
         {1280, 720},
         {{0.15625f, 100.0f / 720.0f},
          {17.5f / 1280.0f - 0.0390625f, 8.5f / 720.0f},
          3.0f,
          4.0f,
          0.00244140625f, // 0.03125 x 100 / 1280
          0.0f,
          4.0f,
          -1.0f,
          -0.009765625f, // 100 x -0.125 / 1280
          3.125f / 720.0f,
          {0.0f, 0.0f},
          134.0f / 1280.0f,
          66.0f / 720.0f,
          {0.1f, 0.2f, 0.3f, 0.4f}},
         {4.0f * k, 0.0f, 0.0f, -k, 0.0f, -4.0f * kv, 0.0f, kv},
         {"0,0,137,69", "0,0,134,66"}},
        {"padding capped at the render size",
         SG_Overlay1,
         capped,
         {640, 360},
         {{0.5f / 639.0f * kc, (102.0f / 720.0f) / 100.0f * (100.0f / 102.0f)},
          {1.0f / 1280.0f, 1.0f / 720.0f},
          3.0f,
          4.0f,
          0.0f,
          0.0f,
          4.0f,
          -1.0f,
          0.0f,
          0.0f,
          {0.0f, 0.0f},
          0.5f,
          102.0f / 720.0f,
          {0.1f, 0.2f, 0.3f, 0.4f}},
         {2.0f / 639.0f * kc, 0.0f, 0.0f, -kc, 0.0f, -0.02f * (100.0f / 102.0f), 0.0f, 100.0f / 102.0f},
         {"0,0,640,105", "0,0,640,102"}},
    };
    for (const SCase& c : cases)
    {
        GRender.m_frameState.m_renderWidth = c.m_renderSize[0];
        GRender.m_frameState.m_renderHeight = c.m_renderSize[1];
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 64, 32);
        const SRenderTargetState before = BoundTargets();
        float view[16];
        for (int i = 0; i < 16; ++i)
            view[i] = static_cast<float>(i + 1);
        std::memcpy(GRender.m_globalCB, view, sizeof(view));

        SPPVuriviruParams params;
        std::memset(&params, 0xFF, sizeof(params));
        CDriverCallRecord calls;
        GRender.VuriviruPrepare(c.m_record, c.m_group, ESE_Left, &params);

        const float* actual = reinterpret_cast<const float*>(&params);
        const float* expected = reinterpret_cast<const float*>(&c.m_params);
        for (size_t i = 0; i < sizeof(params) / sizeof(float); ++i)
        {
            if (i == 7)
                continue; // the float after padExtraU is not written
            EXPECT_NEAR(actual[i], expected[i], 1e-6f) << c.m_what << ", parameter float " << i;
        }
        std::vector<std::string> viewports = Viewports(calls);
        ASSERT_FALSE(viewports.empty()) << c.m_what;
        viewports.pop_back(); // the bound viewport, restored
        EXPECT_EQ(viewports, c.m_viewports) << c.m_what;
        EXPECT_EQ(calls.DrawCount(), 2u) << c.m_what << ": the margin's clear and the one fragment";

        const std::vector<std::vector<unsigned char>> global = Uploads(calls, CB_GLOBAL);
        ASSERT_EQ(global.size(), 2u) << c.m_what;
        float matrix[16];
        std::memcpy(matrix, global[0].data(), sizeof(matrix));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(matrix[i], c.m_rows[i], 1e-6f) << c.m_what << ", matrix float " << i;
        const float lower[8] = {0, 0, 1, 0, 0, 0, 0, 1};
        EXPECT_EQ(std::memcmp(matrix + 8, lower, sizeof(lower)), 0) << c.m_what;
        EXPECT_EQ(std::memcmp(global[1].data(), view, sizeof(view)), 0) << c.m_what << ": the view's rows back";
        EXPECT_EQ(std::memcmp(GRender.m_globalCB, view, sizeof(view)), 0) << c.m_what;
        EXPECT_TRUE(BoundTargets() == before) << c.m_what;
    }
}

// An empty group (no whole pixel wide or high) binds and draws nothing; the
// uv block is computed, the rest of the parameters is left as it was.
TEST_F(RenderVuriviruGL, EmptyPostProcessedGroupsDrawNothing)
{
    Add(SG_VuriviruGroups, s_full, Green);
    for (const Vec4 size : {Vec4(0.9f, 50.0f, 0, 0), Vec4(50.0f, 0.0f, 0, 0)})
    {
        CVuriviruFragmentGroup group{};
        group.m_count = 1;
        group.m_pixelWidth = size.x;
        group.m_pixelHeight = size.y;
        group.m_viewRight = 100.0f;
        group.m_viewBottom = 100.0f;
        group.m_padEnabled = 1; // so the image is not empty
        group.m_param0 = 3.0f;
        SPPVuriviruParams params;
        std::memset(&params, 0, sizeof(params));
        params.m_param0 = -7.0f;
        params.m_extentU = -7.0f;
        CDriverCallRecord calls;
        GRender.VuriviruPrepare(group, SG_Overlay1, ESE_Left, &params);
        EXPECT_TRUE(calls.m_entries.empty()) << size.x << " x " << size.y;
        EXPECT_EQ(params.m_param0, -7.0f);
        EXPECT_EQ(params.m_extentU, -7.0f);
        EXPECT_NEAR(params.m_uvOffset[0], 1.0f / 1280.0f, 1e-7f) << "one pixel of padding";
    }
}

// RT_Temp23 starts red; a 320 x 180 group whose one fragment fills its
// viewport green leaves the image green, the 3-pixel margin right and above
// it black and the rest red.
TEST_F(RenderVuriviruGL, PostProcessedGroupsDrawIntoTheirClearedImage)
{
    Add(SG_VuriviruGroups, s_full, Green);
    Paint(RT_Temp23, Red);
    CVuriviruFragmentGroup group{};
    group.m_count = 1;
    group.m_pixelWidth = 320.0f;
    group.m_pixelHeight = 180.0f;
    group.m_viewRight = 320.0f;
    group.m_viewBottom = 180.0f;
    SPPVuriviruParams params = {};
    GRender.VuriviruPrepare(group, SG_Overlay1, ESE_Left, &params);
    ExpectProbes(RT_Temp23,
                 {{0, 0, Green},
                  {319, 179, Green},
                  {320, 10, Black},
                  {322, 182, Black},
                  {10, 182, Black},
                  {323, 10, Red},
                  {10, 183, Red},
                  {1000, 600, Red}},
                 "intermediate image");
}

// Through sort-list drawing: a HUD fragment that carries a group has the
// group drawn first, then draws with the group's uv block (half a texel
// added after the group drew) and parameters patched into its constants.
TEST_F(RenderVuriviruGL, ComposingFragmentsReadTheirGroupsParameters)
{
    Add(SG_VuriviruGroups, s_full, Green);
    unsigned index = 0;
    CVuriviruFragmentGroup& group = *GRender.GetReadList().CreateVuriviruFragmentGroup(index);
    group.m_count = 1;
    group.m_viewRight = 200.0f;
    group.m_viewBottom = 100.0f;
    group.m_halfTexel = 1;
    group.m_param0 = 3.0f;
    group.m_rangeWidth = 0.5f;
    group.m_tint = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    Add(SG_HUD3, s_full, Red, m_patch).m_vuriviruGroup = index;

    GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
    CDriverCallRecord calls;
    GRender.DrawSortList(SG_HUD3, 0, 1, ESE_Left, AllCullBits);
    ASSERT_EQ(calls.DrawCount(), 3u) << "the margin's clear, the group's fragment, the composing fragment";
    const std::vector<std::vector<unsigned char>> object = Uploads(calls, CB_OBJECT);
    ASSERT_FALSE(object.empty());
    const std::vector<unsigned char>& block = object.back();
    ASSERT_GE(block.size(), 96u);
    float uv[4];
    float effect[16];
    std::memcpy(uv, block.data() + 16, sizeof(uv));
    std::memcpy(effect, block.data() + 32, sizeof(effect));
    EXPECT_FLOAT_EQ(uv[0], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f / 720.0f);
    EXPECT_FLOAT_EQ(uv[2], 0.5f / 1280.0f);
    EXPECT_FLOAT_EQ(uv[3], 0.5f / 720.0f);
    EXPECT_FLOAT_EQ(effect[0], 3.0f) << "param0";
    EXPECT_FLOAT_EQ(effect[4], 4.0f) << "range scale";
    EXPECT_FLOAT_EQ(effect[10], 200.0f / 1280.0f) << "extentU";
    EXPECT_FLOAT_EQ(effect[15], 0.4f) << "tint alpha";
}

// The border bands paint black the render area outside the safe rectangle
// and nothing inside it; a safe rectangle over the whole render area sets no
// viewport and clears nothing.
TEST_F(RenderVuriviruGL, BorderBandsClearOnlyOutsideTheSafeRectangle)
{
    struct SCase
    {
        const char* m_what;
        unsigned m_safe[4]; // x, y, width, height
        size_t m_bands;
        std::vector<SProbe> m_probes;
    };
    const SCase cases[] = {
        {"centred",
         {64, 36, 1152, 648},
         4,
         {{64, 36, Red},
          {1215, 683, Red},
          {640, 360, Red},
          {63, 360, Black},
          {1216, 360, Black},
          {640, 35, Black},
          {640, 684, Black},
          {0, 0, Black},
          {1279, 719, Black},
          {0, 719, Black},
          {1279, 0, Black},
          {10, 690, Black},
          {1270, 690, Black}}},
        {"at the origin",
         {0, 0, 1000, 600},
         2,
         {{0, 0, Red}, {999, 599, Red}, {1000, 10, Black}, {10, 600, Black}, {1100, 650, Black}}},
        {"the whole render area", {0, 0, 1280, 720}, 0, {{0, 0, Red}, {1279, 719, Red}, {640, 360, Red}}},
    };
    for (const SCase& c : cases)
    {
        CFrameState& fs = GRender.m_frameState;
        fs.m_safeX = c.m_safe[0];
        fs.m_safeY = c.m_safe[1];
        fs.m_safeWidth = c.m_safe[2];
        fs.m_safeHeight = c.m_safe[3];
        Paint(RT_BackBuffer, Red);
        GGFXDriver.SetDepthStencilState(DSS_3);
        CDriverCallRecord calls;
        GRender.ClearSurroundMonitors();
        EXPECT_EQ(Viewports(calls).size(), c.m_bands) << c.m_what;
        EXPECT_EQ(calls.DrawCount(), c.m_bands) << c.m_what;
        ExpectProbes(RT_BackBuffer, c.m_probes, c.m_what);
    }
}

// HUD group 38 refracts the back buffer: the copy into RT_Temp13 comes
// before the group draws, with the copy bound to pixel slot 11; an empty
// group 38 copies nothing.
TEST_F(RenderVuriviruGL, HUDRefractionCopiesTheBackBufferBeforeItsGroup)
{
    VRefraction.ForceSet(1);
    VRefractionHUD.ForceSet(1);
    VDrawHUDRefraction.ForceSet(1);
    GRender.SetRenderTargets(RT_BackBuffer, RT_None, RT_None, false);
    const void* copy = GRender.m_renderTargets[RT_Temp13].GetTexture();
    ASSERT_NE(copy, nullptr);
    for (const bool refracting : {true, false})
    {
        GRender.m_sortLists[SG_HUD2].Clear();
        if (refracting)
            Add(SG_HUD2, s_full, Green);
        CDriverCallRecord calls;
        GRender.DrawHUD(ESE_Left);
        // Repeats of a step are one step; fragments draw six indices, the
        // copy its screen quad.
        std::vector<std::string> order;
        auto step = [&](const char* what)
        {
            if (order.empty() || order.back() != what)
                order.push_back(what);
        };
        for (const CDriverCallRecord::SEntry& e : calls.m_entries)
        {
            const SDriverCall& call = e.m_call;
            if (call.m_kind == SDriverCall::MarkerBegin && e.m_text == "Blit")
                step("copy");
            else if (call.m_kind == SDriverCall::PSTexture && call.m_values[0] == 11 && call.m_objects[0] == copy)
                step("bind");
            else if (call.m_kind == SDriverCall::Draw && call.m_values[0] == 6)
                step("draw");
        }
        const std::vector<std::string> expected =
            refracting ? std::vector<std::string>{"copy", "bind", "draw"} : std::vector<std::string>{};
        EXPECT_EQ(order, expected) << (refracting ? "group 38 filled" : "group 38 empty");
    }
}
} // namespace
} // namespace VuriviruGLTest
