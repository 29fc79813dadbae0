// Flares and lens flares on the device: the fragments and quads each kind of
// flare becomes; the occlusion query's result fading a flare in frame by
// frame (and a hidden one staying out); the colour at half visibility; the
// full flare stream, the lens-flare stream past 512 parts and the
// occlusion-slot table that is full; lens-flare parts grouped by texture
// and their six vertices for a table of placements; the lens-flare pass
// call by call, none at all without a record; and a part on the back
// buffer read back, its texture upright.
#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/OcclusionQueryManager.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/TestTextureObjects.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FlaresGLTest
{
namespace
{
constexpr float Near = 0.1f;
constexpr float Far = 100.0f;
constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

const char* const FlareModes[2] = {"BLEND_MODE_BLEND", "BLEND_MODE_ADD"};
const char* const FlareOptions[4] = {"", "//OCCLUSION_FLARE", "//SOFT", "//SOFT//OCCLUSION_FLARE"};
const char* const LensFlarePaths[4] = {"lensFlare", "lensFlare//GLOW", "lensFlare//SATURATION",
                                       "lensFlare//GLOW//SATURATION"};

std::string FlarePath(unsigned mode, unsigned options)
{
    return std::string("flare//") + FlareModes[mode] + FlareOptions[options];
}

// The flare and lens-flare programs in the resource system's slots.
class CFlareShaders : public SampleShaders::CScopedSlots
{
public:
    CFlareShaders()
    {
        CResourceSystem& s = GResourceSystem;
        Install(&s.m_flareOcclusionShader, "flare//OCCLUSION");
        for (unsigned mode = 0; mode < 2; ++mode)
            for (unsigned options = 0; options < 4; ++options)
                Install(&s.m_flareShaders[mode][options], FlarePath(mode, options).c_str());
        for (unsigned i = 0; i < 4; ++i)
            Install(&s.m_lensFlareShaders[i], LensFlarePaths[i]);
        Install(&s.m_blitShaders[0], "blit");
    }
};

class CLogCapture : public CLog
{
public:
    CLogCapture()
    {
        SetMask(0xF);
        GLogSystem.TraceLog(this);
    }
    ~CLogCapture() override { GLogSystem.UnTraceLog(this); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_text += text; }
    std::string m_text;
};

uint16_t ShaderIdOf(const char* path)
{
    const CShaderRes* res = SampleShaders::Get(path);
    return res ? res->GetRenderObjectIndex() : 0;
}

const void* ProgramOf(const char* path)
{
    const CShaderObject* object = GRender.FindShaderObject(ShaderIdOf(path));
    return object ? object->m_program.GetProgram() : nullptr;
}

// A projection looking along -z (w = -z), depth 0..1 (the camera's own) or
// -1..1 with y turned (the shaders' form).
Matrix Projection(bool shader)
{
    const float aspect = float(Width) / float(Height);
    Matrix p = {};
    p(0, 0) = 1.0f / aspect;
    p(1, 1) = shader ? -1.0f : 1.0f;
    p(2, 3) = -1.0f;
    if (shader)
    {
        p(2, 2) = (Far + Near) / (Near - Far);
        p(3, 2) = 2.0f * Near * Far / (Near - Far);
    }
    else
    {
        p(2, 2) = Far / (Near - Far);
        p(3, 2) = Near * Far / (Near - Far);
    }
    return p;
}

Vec2 Project(const Matrix& m, const Vec3& p)
{
    const Vec4 clip = m.Transform(Vec4(p, 1.0f));
    return {clip.x / clip.w, clip.y / clip.w};
}

bool Near2(const Vec2& a, const Vec2& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

std::string Str(const Vec2& v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

class RenderFlaresGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_shaders = std::make_unique<CFlareShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "flare programs missing from the sample shaders";
        m_savedFrame = GRender.m_frameState;
        CFrameState& fs = GRender.m_frameState;
        fs.m_outputWidth = Width;
        fs.m_outputHeight = Height;
        fs.m_renderWidth = Width;
        fs.m_renderHeight = Height;
        // The camera at the origin looking along -z.
        SRenderView& camera = fs.m_views[ERV_Camera];
        camera.m_view = Matrix::Identity();
        camera.m_invView = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
        {
            camera.m_viewProj[e] = Projection(false);
            Math::MatInverseFull(&camera.m_invViewProj[e], camera.m_viewProj[e]);
            camera.m_shaderViewProj[e] = Projection(true);
            camera.m_shaderProj[e] = Projection(true);
            camera.m_proj[e] = Projection(false);
            Math::MatInverseFull(&camera.m_invProj[e], camera.m_proj[e]);
        }
        List().Reset();
        List().m_frameDelta = 0.016f;
        // Slots asked for by earlier tests may be handed out again.
        GRender.m_frameCounter += 3;
    }
    void TearDown() override
    {
        if (m_grab)
        {
            List().Reset();
            GRender.m_lensFlareBaseVertex = -1;
            GRender.m_lensFlareFragmentsGlowSource.Clear();
            GRender.m_lensFlareFragmentsGlowMask.Clear();
            GRender.m_lensFlareFragmentsOverlay.Clear();
            GRender.m_frameState = m_savedFrame;
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_textures.Clear();
            m_shaders.reset();
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    static CRenderList& List() { return GRender.GetReadList(); }
    static CFragmentListMT& Fragments() { return List().m_fragmentLists[0]; }

    // A drawn flare 10 units ahead, its lens flare at index 0.
    static CFlareObject Flare()
    {
        CFlareObject flare;
        flare.m_position = Vec3(1.0f, 0.5f, -10.0f);
        flare.m_width = 0.5f;
        flare.m_height = 0.25f;
        flare.m_color = Vec4(1.0f, 0.6f, 0.2f, 0.8f);
        flare.m_intensity = 0.75f;
        flare.m_sortOffset = 2.5f;
        flare.m_texture = 5;
        flare.m_flareId = 4242;
        flare.m_occlusionFadeSpeed = 1.0f;
        flare.m_lensFlare = 0;
        return flare;
    }

    // Adds the flare and its lens flare, with the flare entity's vertex count.
    static void AddFlare(const CFlareObject& flare)
    {
        List().m_flares.PushBack(flare);
        if (flare.m_texture != 0)
            List().m_flareVertexCount += flare.m_occlusionSize != 0 ? 8 : 4;
        if (List().m_lensFlares.Empty())
        {
            int index = 0;
            CLensFlareObject* lensFlare = List().CreateLensFlare(index);
            lensFlare->m_intensityFactor = 0.7f;
        }
    }

    static std::vector<FlareVertex> FlareVertices()
    {
        const CGeometryObject& stream = GRender.m_geometries[GRender.m_flareQuadStream];
        const FlareVertex* first = reinterpret_cast<const FlareVertex*>(stream.m_frontData->Data());
        return std::vector<FlareVertex>(first, first + stream.m_frontData->Count() / sizeof(FlareVertex));
    }

    static std::vector<LensFlareVertex> LensFlareVertices()
    {
        const CGeometryObject& stream = GRender.m_geometries[GRender.m_flareStream];
        const LensFlareVertex* first = reinterpret_cast<const LensFlareVertex*>(stream.m_frontData->Data());
        return std::vector<LensFlareVertex>(first, first + stream.m_frontData->Count() / sizeof(LensFlareVertex));
    }

    // A texture object showing the pixels (RGBA bytes, rows from the top)
    // until the test ends.
    uint16_t AddTexture(const uint32_t* texels, unsigned width, unsigned height)
    {
        return m_textures.Add(texels, width, height);
    }

    // A square flare of half size 1 straight ahead, 10 units away.
    static CFlareObject CentredFlare(uint16_t texture, const Vec4& color, float intensity)
    {
        List().Reset();
        CFlareObject flare = Flare();
        flare.m_position = Vec3(0.0f, 0.0f, -10.0f);
        flare.m_width = flare.m_height = 1.0f;
        flare.m_texture = texture;
        flare.m_color = color;
        flare.m_intensity = intensity;
        flare.m_cameraOffset = 0.0f;
        return flare;
    }

    // Adds the flare and makes its one fragment.
    static void AddCentredFlare(const CFlareObject& flare)
    {
        AddFlare(flare);
        GRender.CreateFlareFragments();
        ASSERT_EQ(Fragments().m_fragments.Count(), 1u);
    }

    // Draws fragment 0 of the read list over a black target whose depth is
    // sceneDepth and reads the target back.
    static std::vector<float> DrawFirstFragment(float sceneDepth)
    {
        const ESortGroup group = static_cast<ESortGroup>(Fragments().m_fragments[0].m_sortGroup);
        GRender.m_sortLists[group].Clear();
        GRender.m_sortLists[group].PushBack(SFragmentId::Make(0, 0));
        GRender.SetRenderTargets(RT_Compose, RT_None, RT_DepthStencil, false);
        GGFXDriver.SetViewport(0, 0, Width, Height);
        GGFXDriver.ClearTargets(7, Vec4(0.0f, 0.0f, 0.0f, 1.0f), sceneDepth, 0);
        GRender.SetGlobalCB(ESE_Left, ERV_Camera);
        GRender.SetDepthReadTexture(15, ESE_Left);
        GRender.DrawSortList(group, 0, 1, ESE_Left, 1);
        GRender.m_sortLists[group].Clear();
        GGFXDriver.UnbindPSTexture(15);
        std::vector<float> pixels = ReadBoundTarget();
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        return pixels;
    }

    // The pixel of the middle column at device height y: row (0.5 - 0.5 y) H
    // of the target (y up).
    static Vec4 PixelAt(const std::vector<float>& pixels, float y)
    {
        const size_t row = size_t((0.5f - 0.5f * y) * Height);
        const float* p = &pixels[(row * Width + Width / 2) * 4];
        return Vec4(p[0], p[1], p[2], p[3]);
    }

    // The bound colour target's pixels as floats, rows from the bottom.
    static std::vector<float> ReadBoundTarget() { return ReadBoundTargetFloats(Width, Height); }

    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CFlareShaders> m_shaders;
    CFrameState m_savedFrame;
    CTestTextureObjects m_textures;
};

TEST_F(RenderFlaresGL, EachKindOfFlareGetsItsFragments)
{
    const struct
    {
        const char* name;
        uint16_t texture;
        uint32_t occlusionSize;
        uint8_t additive, weaponOnly;
        float softness;
        const char* drawOcclusion;
        // Expected: the flare quad's group, depth-stencil and blend states,
        // program and cull mask; the occlusion quad's blend state (-1: none).
        unsigned fragments;
        uint32_t group;
        uint8_t depthStencil, blend;
        const char* shader;
        uint32_t cullMask;
        int occlusionBlend;
        float visibility;
    } cases[] = {
        {"no texture", 0, 16, 0, 0, 0.0f, "0", 0, 0, 0, 0, nullptr, 0, -1, 0.7f},
        {"world space", 5, 0, 0, 0, 0.0f, "0", 1, 27, 34, 8, "flare//BLEND_MODE_BLEND", 1, -1, 1.0f},
        {"occlusion test", 5, 16, 0, 0, 0.0f, "0", 2, 33, 35, 8, "flare//BLEND_MODE_BLEND//OCCLUSION_FLARE", 1, 0,
         0.0f},
        {"occlusion quads shown", 5, 16, 0, 0, 0.0f, "1", 2, 33, 35, 8, "flare//BLEND_MODE_BLEND//OCCLUSION_FLARE", 1,
         2, 0.0f},
        {"additive, weapon only", 5, 0, 1, 1, 0.0f, "0", 1, 27, 34, 10, "flare//BLEND_MODE_ADD", 2, -1, 1.0f},
        {"softness at the threshold", 5, 0, 0, 0, 0.0001f, "0", 1, 27, 34, 8, "flare//BLEND_MODE_BLEND", 1, -1, 1.0f},
        {"soft", 5, 0, 0, 0, 0.5f, "0", 1, 27, 34, 8, "flare//BLEND_MODE_BLEND//SOFT", 1, -1, 1.0f},
        {"soft, additive, occlusion test", 5, 16, 1, 0, 2.0f, "0", 2, 33, 35, 10,
         "flare//BLEND_MODE_ADD//SOFT//OCCLUSION_FLARE", 1, 0, 0.0f},
    };
    unsigned key = 9000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Reset();
        VDrawFlareOcclusion.Set(String(c.drawOcclusion));
        // A fragment of another writer before the flares.
        Fragments().CreateFragment()->m_baseVertex = 777;
        const uint32_t constUsed = Fragments().m_constUsed;
        CFlareObject flare = Flare();
        flare.m_texture = c.texture;
        flare.m_occlusionSize = c.occlusionSize;
        flare.m_fadeColor = c.additive;
        flare.m_groupPlayer = c.weaponOnly;
        flare.m_softness = c.softness;
        flare.m_flareId = ++key;
        AddFlare(flare);

        GRender.ClearFlareFragments();
        GRender.CreateFlareFragments();

        EXPECT_TRUE(List().m_flares.Empty()) << "a second preparation makes no flare again";
        EXPECT_FLOAT_EQ(List().m_lensFlares[0].m_intensityFactor, c.visibility);
        const auto& fragments = Fragments().m_fragments;
        ASSERT_EQ(fragments.Count(), 1 + c.fragments);
        EXPECT_EQ(fragments[0].m_baseVertex, 777u);
        EXPECT_EQ(List().m_flareState[0], c.fragments ? 1 : -1);
        EXPECT_EQ(List().m_flareState[1], c.fragments ? int32_t(1 + c.fragments) : -1);
        const std::vector<FlareVertex> vertices = FlareVertices();
        ASSERT_EQ(vertices.size(), 4u * c.fragments);
        if (c.fragments == 0)
            continue;

        if (c.occlusionBlend >= 0)
        {
            const SFragmentObject& occlusion = fragments[1];
            EXPECT_EQ(occlusion.m_sortGroup, uint32_t(SG_OcclusionQueries));
            EXPECT_EQ(occlusion.m_blendState, c.occlusionBlend);
            EXPECT_EQ(occlusion.m_depthStencilState, 4);
            EXPECT_EQ(occlusion.m_rasterizerState, 2);
            EXPECT_EQ(occlusion.m_shader, ShaderIdOf("flare//OCCLUSION"));
            EXPECT_EQ(occlusion.m_geometry, GRender.m_flareQuadStream);
            EXPECT_EQ(occlusion.m_baseVertex, 0u);
            EXPECT_EQ(occlusion.m_count, 6u);
            EXPECT_EQ(occlusion.m_flags, 0u);
            ASSERT_GE(occlusion.m_occlusionQuery, 0);
            EXPECT_EQ(GOcclusionQueryManager.GetSlot(unsigned(occlusion.m_occlusionQuery)).m_key, key);
            // The quad spans 16 pixels around the flare's projected point,
            // at its depth.
            const Matrix& viewProj = GRender.m_frameState.m_views[ERV_Camera].m_viewProj[2];
            const Vec2 centre = Project(viewProj, flare.m_position);
            const float hx = 16.0f / Width, hy = 16.0f / Height;
            const Vec2 corners[4] = {{centre.x - hx, centre.y - hy},
                                     {centre.x + hx, centre.y - hy},
                                     {centre.x + hx, centre.y + hy},
                                     {centre.x - hx, centre.y + hy}};
            for (unsigned i = 0; i < 4; ++i)
            {
                EXPECT_TRUE(Near2(Project(viewProj, vertices[i].m_position), corners[i]))
                    << "corner " << i << " " << Str(Project(viewProj, vertices[i].m_position));
                EXPECT_NEAR(vertices[i].m_position.z, flare.m_position.z, 1e-3f) << "corner " << i;
            }
        }

        const SFragmentObject& quad = fragments.Back();
        const uint32_t base = c.occlusionBlend >= 0 ? 4 : 0;
        EXPECT_EQ(quad.m_sortGroup, c.group);
        EXPECT_EQ(quad.m_depthStencilState, c.depthStencil);
        EXPECT_EQ(quad.m_blendState, c.blend);
        EXPECT_EQ(quad.m_rasterizerState, 0);
        EXPECT_EQ(quad.m_shader, ShaderIdOf(c.shader));
        EXPECT_NE(quad.m_shader, 0);
        EXPECT_EQ(quad.m_cullMask, c.cullMask);
        EXPECT_EQ(quad.m_flags, 1u);
        EXPECT_EQ(quad.m_textures[0], 5);
        EXPECT_EQ(quad.m_sortBias, 2.5f);
        EXPECT_EQ(quad.m_baseVertex, base);
        EXPECT_EQ(quad.m_count, 6u);
        EXPECT_EQ(quad.m_geometry, GRender.m_flareQuadStream);
        EXPECT_EQ(quad.m_occlusionQuery, -1);
        // The box is a cube of the larger half size around the flare.
        EXPECT_FLOAT_EQ(quad.m_bounds.max.x - quad.m_bounds.min.x, 1.0f);
        EXPECT_FLOAT_EQ(quad.m_bounds.max.z - quad.m_bounds.min.z, 1.0f);
        if (c.softness > 0.0001f)
        {
            ASSERT_GT(Fragments().m_constUsed, constUsed);
            float stored = 0.0f;
            std::memcpy(&stored, Fragments().m_constMemory + quad.m_constBlock, sizeof(stored));
            EXPECT_EQ(stored, c.softness);
        }
        else
        {
            EXPECT_EQ(Fragments().m_constUsed, constUsed) << "no constant block";
        }
        const float uvs[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        for (unsigned i = 0; i < 4; ++i)
        {
            const FlareVertex& v = vertices[base + i];
            EXPECT_EQ(v.m_uv.x, uvs[i][0]) << "vertex " << i;
            EXPECT_EQ(v.m_uv.y, uvs[i][1]) << "vertex " << i;
            EXPECT_EQ(v.m_param, 0.75f) << "vertex " << i;
        }
    }
}

TEST_F(RenderFlaresGL, VisibilityFadesAdditiveFlaresWholeAndBlendedOnesByAlpha)
{
    const struct
    {
        const char* name;
        uint8_t additive;
        Vec4 color;
        float visibility;
        uint32_t argb;
    } cases[] = {
        {"blended at half", 0, {0.8f, 0.4f, 0.2f, 1.0f}, 0.5f, 0x80CC6633u},
        {"additive at half", 1, {0.8f, 0.4f, 0.2f, 1.0f}, 0.5f, 0x8066331Au},
        {"blended, clamped", 0, {2.0f, -1.0f, 0.5f, 3.0f}, 0.5f, 0xFFFF0080u},
        {"additive, invisible", 1, {0.8f, 0.4f, 0.2f, 1.0f}, 0.0f, 0x00000000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Reset();
        CFlareObject flare = Flare();
        flare.m_fadeColor = c.additive;
        flare.m_color = c.color;
        FlareVertex vertices[5] = {};
        FlareVertex* cursor = vertices;
        unsigned count = 3;
        GRender.DrawFlareQuad(&cursor, count, flare.m_position, c.visibility, flare);
        EXPECT_EQ(cursor, vertices + 4);
        EXPECT_EQ(count, 7u);
        EXPECT_EQ(Fragments().m_fragments.Back().m_baseVertex, 3u);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(vertices[i].m_color, c.argb) << std::hex << vertices[i].m_color << " vertex " << i;
    }
}

TEST_F(RenderFlaresGL, OcclusionResultsFadeTheFlareInFrameByFrame)
{
    // Fade speed 1 over 16 ms keeps 0.9^8 of the old visibility a frame.
    const float keep = std::pow(0.9f, 8.0f);
    const struct
    {
        const char* name;
        float depth; // the depth buffer's value: 1 nothing in front, 0 all hidden
        float ratio; // the share of the quad's samples that pass
    } cases[] = {{"in sight", 1.0f, 1.0f}, {"hidden", 0.0f, 0.0f}};
    unsigned key = 7100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GRender.m_frameCounter += 3;
        List().Reset();
        List().m_frameDelta = 0.016f;
        CFlareObject flare = Flare();
        flare.m_occlusionSize = 8;
        flare.m_flareId = ++key;
        Fragments().CreateFragment()->m_baseVertex = 777;
        float expected = 0.0f; // a slot handed out anew starts invisible
        for (int frame = 0; frame < 4; ++frame)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            ++GRender.m_frameCounter;
            AddFlare(flare);
            GRender.ClearFlareFragments();
            GRender.CreateFlareFragments();
            List().m_flareVertexCount = 0;
            EXPECT_NEAR(List().m_lensFlares[0].m_intensityFactor, expected, 0.02f);
            // Each preparation replaces the flare's two fragments.
            const auto& fragments = Fragments().m_fragments;
            ASSERT_EQ(fragments.Count(), 3u);
            EXPECT_EQ(fragments[0].m_baseVertex, 777u);
            ASSERT_EQ(fragments[1].m_sortGroup, uint32_t(SG_OcclusionQueries));
            const uint32_t alpha = fragments.Back().m_blendState == 8 ? FlareVertices()[4].m_color >> 24 : 0;
            EXPECT_NEAR(float(alpha), std::lround(std::clamp(0.8f * expected, 0.0f, 1.0f) * 255.0f), 6.0f)
                << "the flare quad fades with the visibility";

            // The occlusion quad drawn under its query, as the camera view does.
            GRender.m_sortLists[SG_OcclusionQueries].Clear();
            GRender.m_sortLists[SG_OcclusionQueries].PushBack(SFragmentId::Make(0, 1));
            GRender.SetRenderTargets(RT_Compose, RT_None, RT_DepthStencil, false);
            GGFXDriver.SetViewport(0, 0, Width, Height);
            GGFXDriver.ClearTargets(2, Vec4(0.0f, 0.0f, 0.0f, 0.0f), c.depth, 0);
            GRender.SetGlobalCB(ESE_Left, ERV_Camera);
            GRender.IssueOcclusionQueries(ESE_Left);
            GRender.m_sortLists[SG_OcclusionQueries].Clear();
            glFinish();
            expected = keep * expected + (1.0f - keep) * c.ratio;
        }
    }
}

TEST_F(RenderFlaresGL, StreamsAndSlotsThatRunOutLogAndDrawNoFlare)
{
    {
        SCOPED_TRACE("flare stream");
        CLogCapture log;
        AddFlare(Flare());
        List().m_flareVertexCount = 6148;
        GRender.CreateFlareFragments();
        EXPECT_NE(log.m_text.find("Occlusion flare vertex buffer too small! (wanted to lock 6148 verts)\n"),
                  std::string::npos)
            << log.m_text;
        EXPECT_EQ(Fragments().m_fragments.Count(), 0u);
        EXPECT_EQ(List().m_flareState[0], -1);
        EXPECT_EQ(List().m_flares.Count(), 1u) << "the flares stay for a later try";
        EXPECT_FLOAT_EQ(List().m_lensFlares[0].m_intensityFactor, 0.7f);
    }
    {
        SCOPED_TRACE("occlusion slots");
        List().Reset();
        ++GRender.m_frameCounter;
        for (unsigned key = 0; key < COcclusionQueryManager::SlotCount; ++key)
            ASSERT_NE(GOcclusionQueryManager.Get(50000 + key), nullptr);
        CLogCapture log;
        CFlareObject flare = Flare();
        flare.m_occlusionSize = 8;
        flare.m_flareId = 60000;
        AddFlare(flare);
        GRender.CreateFlareFragments();
        EXPECT_NE(log.m_text.find("No flare occlusion queries left\n"), std::string::npos) << log.m_text;
        // The flare quad alone, invisible, and its lens flare too.
        ASSERT_EQ(Fragments().m_fragments.Count(), 1u);
        EXPECT_EQ(Fragments().m_fragments[0].m_sortGroup, uint32_t(SG_Translucent3));
        EXPECT_EQ(Fragments().m_fragments[0].m_baseVertex, 0u);
        EXPECT_EQ(FlareVertices()[0].m_color >> 24, 0u);
        EXPECT_EQ(List().m_lensFlares[0].m_intensityFactor, 0.0f);
        GRender.m_frameCounter += 3;
    }
    {
        SCOPED_TRACE("announced count too small");
        List().Reset();
        AddFlare(Flare());
        AddFlare(Flare());
        List().m_flareVertexCount = 6;
        GRender.CreateFlareFragments();
        EXPECT_EQ(Fragments().m_fragments.Count(), 1u) << "only the flare that fits is written";
    }
}

// A camera-facing flare 10 units ahead, drawn as the translucent pass does
// over black with its red-over-green texture: the texture times the vertex
// colour, upright, added or blended, and faded out by a scene just behind
// it when soft.
TEST_F(RenderFlaresGL, AFlareQuadShowsItsTextureTimesItsColour)
{
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u}; // RGBA bytes: red row, then green row
    const uint16_t id = AddTexture(texels, 1, 2);

    // The window depth of a point at distance z in front of the camera.
    const auto windowDepth = [](float z)
    {
        const float ndc = ((Far + Near) / (Near - Far) * -z + 2.0f * Near * Far / (Near - Far)) / z;
        return 0.5f * ndc + 0.5f;
    };
    const struct
    {
        const char* name;
        uint8_t additive;
        Vec4 color;
        float intensity;
        float softness;
        float sceneDepth;  // the depth buffer's value behind the flare
        float top, bottom; // red above the centre, green below
    } cases[] = {
        {"blended", 0, {0.5f, 1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f},
        {"blended, half alpha", 0, {1.0f, 1.0f, 1.0f, 0.5f}, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f},
        {"additive, weighted by alpha", 1, {1.0f, 0.5f, 1.0f, 0.5f}, 1.0f, 0.0f, 1.0f, 0.5f, 0.25f},
        {"the intensity scales the colour", 0, {1.0f, 1.0f, 1.0f, 1.0f}, 0.25f, 0.0f, 1.0f, 0.25f, 0.25f},
        {"soft before a far scene", 0, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        // Half the softness behind the flare: half of it shows.
        {"soft just before the scene", 0, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 2.0f, windowDepth(11.0f), 0.5f, 0.5f},
        {"soft, additive", 1, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 2.0f, windowDepth(11.0f), 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFlareObject flare = CentredFlare(id, c.color, c.intensity);
        flare.m_fadeColor = c.additive;
        flare.m_softness = c.softness;
        AddCentredFlare(flare);
        const std::vector<float> pixels = DrawFirstFragment(c.sceneDepth);
        const Vec4 top = PixelAt(pixels, 0.05f), bottom = PixelAt(pixels, -0.05f), outside = PixelAt(pixels, 0.3f);
        EXPECT_NEAR(top.x, c.top, 0.02f);
        EXPECT_NEAR(top.y, 0.0f, 0.02f);
        EXPECT_NEAR(bottom.y, c.bottom, 0.02f);
        EXPECT_NEAR(bottom.x, 0.0f, 0.02f);
        EXPECT_EQ(outside.x + outside.y + outside.z, 0.0f);
    }
}

// Every program the flare entity's volumetric quad may ask for (the three
// blend families, soft or not, each mix of the noise defines) is in the
// sample shaders and links on the device.
TEST_F(RenderFlaresGL, EveryVolumetricProgramLinks)
{
    const char* const modes[3] = {"BLEND_MODE_BLEND", "BLEND_MODE_ADD", "BLEND_MODE_MUL"};
    const char* const noise[4] = {"//NOISE", "//NOISE_ADD", "//NOISE2", "//NOISE2_ADD"};
    for (const char* mode : modes)
        for (unsigned soft = 0; soft < 2; ++soft)
            for (unsigned bits = 0; bits < 16; ++bits)
            {
                std::string path = std::string("flare//") + mode + (soft ? "//SOFT" : "");
                for (unsigned i = 0; i < 4; ++i)
                    path += (bits >> i & 1) ? noise[i] : "";
                EXPECT_NE(ProgramOf(path.c_str()), nullptr) << path;
            }
}

// The volumetric programs: a noise layer multiplies the quad's colour, or
// with its add define adds its colour tinted by the vertex colour; each layer
// reads its texture at the quad's coordinates scaled and offset by its row
// of FlareNoiseUVMulAdd (here scaled to a point, so the offset picks the
// texel); the multiplying family fades the colour towards white by alpha.
TEST_F(RenderFlaresGL, AVolumetricQuadShowsItsNoiseLayersAndBlendFamily)
{
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u}; // red row, then green row
    const uint16_t id = AddTexture(texels, 1, 2);
    const uint32_t noiseTexels[2] = {0xFF404040u, 0xFF808080u}; // a dark texel, then a grey one
    const uint16_t noise = AddTexture(noiseTexels, 2, 1);
    const float dark = 64.0f / 255.0f;
    const float grey = 128.0f / 255.0f;
    const struct
    {
        const char* path;
        Vec4 color;
        float layerU[2]; // the U offset of each layer: 0.25 the dark texel, 0.75 the grey one
        Vec3 top;        // the red half of the quad
    } cases[] = {
        {"flare//BLEND_MODE_BLEND//NOISE", {1.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 0.25f}, {grey, 0.0f, 0.0f}},
        {"flare//BLEND_MODE_BLEND//NOISE2", {1.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 0.25f}, {dark, 0.0f, 0.0f}},
        {"flare//BLEND_MODE_BLEND//NOISE//NOISE2", {1.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 0.75f}, {grey * grey, 0.0f, 0.0f}},
        {"flare//BLEND_MODE_BLEND//NOISE//NOISE_ADD",
         {0.5f, 0.5f, 0.5f, 1.0f},
         {0.75f, 0.25f},
         {0.5f + 0.5f * grey, 0.5f * grey, 0.5f * grey}},
        {"flare//BLEND_MODE_BLEND//NOISE2//NOISE2_ADD",
         {0.5f, 0.5f, 0.5f, 1.0f},
         {0.75f, 0.25f},
         {0.5f + 0.5f * dark, 0.5f * dark, 0.5f * dark}},
        {"flare//BLEND_MODE_MUL", {1.0f, 1.0f, 1.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        AddCentredFlare(CentredFlare(id, c.color, 1.0f));
        // The quad as the flare entity makes it, drawn without blending.
        SFragmentObject& fragment = Fragments().m_fragments[0];
        fragment.m_shader = ShaderIdOf(c.path);
        ASSERT_NE(fragment.m_shader, 0) << "missing from the sample shaders";
        fragment.m_blendState = BS_OPAQUE;
        fragment.m_textures[1] = noise;
        fragment.m_textures[2] = noise;
        const Vec4 layers[2] = {{0.0f, 0.0f, c.layerU[0], 0.5f}, {0.0f, 0.0f, c.layerU[1], 0.5f}};
        fragment.m_constBlock = Fragments().BeginConstBlock(fragment.m_shader);
        Fragments().SetConst(SP_FlareNoiseUVMulAdd, layers, sizeof(layers));
        Fragments().EndConstBlock();

        const Vec4 top = PixelAt(DrawFirstFragment(1.0f), 0.05f);
        EXPECT_NEAR(top.x, c.top.x, 0.02f);
        EXPECT_NEAR(top.y, c.top.y, 0.02f);
        EXPECT_NEAR(top.z, c.top.z, 0.02f);
    }
}

// A lens flare whose screen position is its world x and y over -z (the
// camera's shader view-projection made so for the test).
class RenderLensFlaresGL : public RenderFlaresGL
{
protected:
    void SetUp() override
    {
        RenderFlaresGL::SetUp();
        Matrix m = Matrix::Identity();
        m(2, 3) = -1.0f;
        m(3, 3) = 0.0f;
        for (unsigned e = 0; e < ESM_Count; ++e)
            GRender.m_frameState.m_views[ERV_Camera].m_shaderViewProj[e] = m;
    }

    // A lens flare at screen position (x, y), behind the camera when
    // behind is set.
    static uint32_t AddLensFlare(float x, float y, float intensity = 2.0f, float visibility = 0.25f,
                                 bool behind = false)
    {
        int index = 0;
        CLensFlareObject& lensFlare = *List().CreateLensFlare(index);
        const float z = behind ? 10.0f : -10.0f;
        lensFlare.m_position = Vec3(x * 10.0f, y * 10.0f, z);
        lensFlare.m_intensity = intensity;
        lensFlare.m_intensityFactor = visibility;
        lensFlare.m_layoutWidth = 4;
        lensFlare.m_layoutHeight = 2;
        lensFlare.m_length = 1.0f;
        return static_cast<uint32_t>(index);
    }

    static CLensFlarePart Part(uint32_t lensFlare, uint16_t texture)
    {
        CLensFlarePart part{};
        part.m_instance = lensFlare;
        part.m_texture = texture;
        part.m_size = 0.1f;
        part.m_color[0] = 1.0f;
        part.m_color[1] = 0.5f;
        part.m_color[2] = 0.2f;
        part.m_flags = 4;
        return part;
    }

    static std::vector<std::vector<uint32_t>> FragmentsOf(const TDynArray<CLensFlareFragment>& fragments)
    {
        std::vector<std::vector<uint32_t>> out;
        for (const CLensFlareFragment& f : fragments)
            out.push_back({f.m_texture, f.m_firstVertex, f.m_vertexCount});
        return out;
    }
};

TEST_F(RenderLensFlaresGL, PartsOfOneTextureShareAFragmentPerLayer)
{
    const uint32_t l = AddLensFlare(0.1f, 0.1f);
    *List().CreateLensFlarePartGlowSource() = Part(l, 9);
    for (uint16_t texture : {7, 3, 7})
        *List().CreateLensFlarePartGlowMask() = Part(l, texture);
    *List().CreateLensFlarePartOverlay() = Part(l, 2);
    GRender.PrepareLensFlares();
    using F = std::vector<std::vector<uint32_t>>;
    EXPECT_EQ(FragmentsOf(GRender.m_lensFlareFragmentsGlowSource), (F{{9, 0, 6}}));
    EXPECT_EQ(FragmentsOf(GRender.m_lensFlareFragmentsGlowMask), (F{{3, 6, 6}, {7, 12, 12}}));
    EXPECT_EQ(FragmentsOf(GRender.m_lensFlareFragmentsOverlay), (F{{2, 24, 6}}));
    EXPECT_EQ(GRender.m_lensFlareBaseVertex, 0);
    EXPECT_EQ(LensFlareVertices().size(), 30u);

    // Prepared again with nothing visible: no fragment and no base vertex.
    List().m_lensFlares[l].m_intensityFactor = 0.0f;
    GRender.PrepareLensFlares();
    EXPECT_TRUE(GRender.m_lensFlareFragmentsGlowMask.Empty());
    EXPECT_EQ(GRender.m_lensFlareBaseVertex, -1);
}

// Screen positions and the quads' corners are in this renderer's device
// coordinates, y down; the texture's top row goes to the quad's upper side.
TEST_F(RenderLensFlaresGL, EachVisiblePartGetsSixVerticesAroundItsPlace)
{
    const float k = float(Height) / float(Width);
    const struct
    {
        const char* name;
        Vec2 light;
        bool behind;
        float visibility;
        bool directional;
        uint32_t fixedPosition, flags, frame;
        Vec2 placement;
        Vec2 fadeCenter;
        float fadeRadius;
        // Expected: no vertex, or the corners (-h, -h), (h, -h), (h, h),
        // (-h, h), the rectangle (u left, v top, u right, v bottom) and the
        // colour's factor.
        bool drawn;
        Vec2 corners[4];
        Vec4 uv;
        float colour;
    } cases[] = {
        {"fixed, whole texture",
         {0.4f, 0.2f},
         false,
         0.25f,
         0,
         1,
         4,
         0,
         {0.2f, -0.3f},
         {},
         0.0f,
         true,
         {{0.2f - 0.1f * k, -0.4f}, {0.2f + 0.1f * k, -0.4f}, {0.2f + 0.1f * k, -0.2f}, {0.2f - 0.1f * k, -0.2f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.5f},
        {"atlas frame 5 of 4 x 2",
         {0.4f, 0.2f},
         false,
         0.25f,
         0,
         1,
         0,
         5,
         {0.2f, -0.3f},
         {},
         0.0f,
         true,
         {{0.2f - 0.1f * k, -0.4f}, {0.2f + 0.1f * k, -0.4f}, {0.2f + 0.1f * k, -0.2f}, {0.2f - 0.1f * k, -0.2f}},
         {0.25f, 0.5f, 0.5f, 1.0f},
         0.5f},
        // Half way along the axis from the light to the centre.
        {"on the axis",
         {0.4f, 0.2f},
         false,
         0.25f,
         0,
         0,
         4,
         0,
         {0.5f, 0.0f},
         {},
         0.0f,
         true,
         {{0.2f - 0.1f * k, 0.0f}, {0.2f + 0.1f * k, 0.0f}, {0.2f + 0.1f * k, 0.2f}, {0.2f - 0.1f * k, 0.2f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.5f},
        // Axis (0.6, 0.8): the local y axis along it.
        {"turned along the axis",
         {0.6f, 0.8f},
         false,
         0.25f,
         0,
         1,
         5,
         0,
         {0.0f, 0.0f},
         {},
         0.0f,
         true,
         {{-0.14f * k, -0.02f}, {0.02f * k, -0.14f}, {0.14f * k, 0.02f}, {-0.02f * k, 0.14f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.5f},
        // At the screen centre the axis is (0, 1): turned parts stand upright.
        {"turned at the centre",
         {0.0f, 0.0f},
         false,
         0.25f,
         1,
         0,
         5,
         0,
         {0.3f, 0.0f},
         {},
         0.0f,
         true,
         {{-0.1f * k, -0.1f}, {0.1f * k, -0.1f}, {0.1f * k, 0.1f}, {-0.1f * k, 0.1f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.5f},
        // 0.3 from the fade centre with radius 0.6.
        {"distance fade",
         {0.4f, 0.2f},
         false,
         0.25f,
         0,
         1,
         6,
         0,
         {0.0f, 0.0f},
         {0.7f, 0.2f},
         0.6f,
         true,
         {{-0.1f * k, -0.1f}, {0.1f * k, -0.1f}, {0.1f * k, 0.1f}, {-0.1f * k, 0.1f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.25f},
        {"past the fade radius",
         {0.4f, 0.2f},
         false,
         0.25f,
         0,
         1,
         6,
         0,
         {0.0f, 0.0f},
         {1.4f, 0.2f},
         0.6f,
         true,
         {{-0.1f * k, -0.1f}, {0.1f * k, -0.1f}, {0.1f * k, 0.1f}, {-0.1f * k, 0.1f}},
         {0.0f, 0.0f, 1.0f, 1.0f},
         0.0f},
        {"behind the camera", {0.4f, 0.2f}, true, 0.25f, 0, 1, 4, 0, {0.0f, 0.0f}, {}, 0.0f, false, {}, {}, 0.0f},
        {"too faint", {0.4f, 0.2f}, false, 0.0005f, 0, 1, 4, 0, {0.0f, 0.0f}, {}, 0.0f, false, {}, {}, 0.0f},
    };
    const CRenderTargetOpenGL& glow = GRender.m_renderTargets[RT_Temp13];
    const float a = (float(Width) - 4.0f) / (4.0f * float(glow.GetWidth()));
    const float b = (float(Height) - 4.0f) / (4.0f * float(glow.GetHeight()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Reset();
        const uint32_t l = AddLensFlare(c.light.x, c.light.y, 2.0f, c.visibility, c.behind);
        List().m_lensFlares[l].m_directional = c.directional;
        CLensFlarePart part = Part(l, 4);
        part.m_kind = c.fixedPosition;
        part.m_flags = c.flags;
        part.m_imageIndex = c.frame;
        part.m_position[0] = c.placement.x;
        part.m_position[1] = c.placement.y;
        part.m_refFlarePosition[0] = c.fadeCenter.x;
        part.m_refFlarePosition[1] = c.fadeCenter.y;
        part.m_flareDistance = c.fadeRadius;
        *List().CreateLensFlarePartOverlay() = part;
        GRender.PrepareLensFlares();
        if (!c.drawn)
        {
            EXPECT_TRUE(GRender.m_lensFlareFragmentsOverlay.Empty());
            EXPECT_EQ(GRender.m_lensFlareBaseVertex, -1);
            continue;
        }
        const std::vector<LensFlareVertex> vertices = LensFlareVertices();
        ASSERT_EQ(vertices.size(), 6u);
        const Vec2 uvs[4] = {{c.uv.x, c.uv.y}, {c.uv.z, c.uv.y}, {c.uv.z, c.uv.w}, {c.uv.x, c.uv.w}};
        const unsigned order[6] = {0, 2, 1, 0, 3, 2};
        for (unsigned i = 0; i < 6; ++i)
        {
            const LensFlareVertex& v = vertices[i];
            const unsigned corner = order[i];
            SCOPED_TRACE("vertex " + std::to_string(i));
            EXPECT_TRUE(Near2({v.m_position.x, v.m_position.y}, c.corners[corner]))
                << Str({v.m_position.x, v.m_position.y}) << " expected " << Str(c.corners[corner]);
            EXPECT_EQ(v.m_position.z, 0.0f);
            EXPECT_TRUE(Near2(v.m_uv, uvs[corner])) << Str(v.m_uv);
            const Vec2 screenUV((c.corners[corner].x * 0.5f + 0.5f) * a, (c.corners[corner].y * 0.5f + 0.5f) * b);
            EXPECT_TRUE(Near2(v.m_screenUV, screenUV)) << Str(v.m_screenUV);
            EXPECT_NEAR(v.m_color.x, 1.0f * c.colour, 1e-5f);
            EXPECT_NEAR(v.m_color.y, 0.5f * c.colour, 1e-5f);
            EXPECT_NEAR(v.m_color.z, 0.2f * c.colour, 1e-5f);
            EXPECT_EQ(v.m_zero, 0.0f);
        }
    }
}

TEST_F(RenderLensFlaresGL, MoreThan512PartsLogAndDrawNone)
{
    const struct
    {
        unsigned parts;
        bool fits;
    } cases[] = {{512, true}, {513, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.parts) + " parts");
        List().Reset();
        const uint32_t l = AddLensFlare(0.1f, 0.1f);
        for (unsigned i = 0; i < c.parts; ++i)
            *List().CreateLensFlarePartOverlay() = Part(l, 3);
        CLogCapture log;
        GRender.PrepareLensFlares();
        const bool logged =
            log.m_text.find("Lens flare vertex buffer too small! (wanted to lock 3078 verts)\n") != std::string::npos;
        EXPECT_EQ(logged, !c.fits) << log.m_text;
        EXPECT_EQ(GRender.m_lensFlareBaseVertex, c.fits ? 0 : -1);
        EXPECT_EQ(GRender.m_lensFlareFragmentsOverlay.Count(), c.fits ? 1u : 0u);
        CDriverCallRecord record;
        GRender.DrawLensFlareFragments(GRender.m_lensFlareFragmentsOverlay, false, false);
        EXPECT_EQ(record.DrawCount(), c.fits ? 1u : 0u);
    }
}

TEST_F(RenderLensFlaresGL, NoLensFlareRecordMakesNoCall)
{
    GRender.PrepareLensFlares();
    CDriverCallRecord record;
    GLCallCounter::Install();
    GLCallCounter::Reset();
    GRender.DrawLensFlares();
    const SGLCallCounts counts = GLCallCounter::Counts();
    GLCallCounter::Uninstall();
    EXPECT_TRUE(record.m_entries.empty());
    EXPECT_EQ(counts.m_bindBuffer + counts.m_bindBufferBase + counts.m_bindVertexArray + counts.m_useProgram +
                  counts.m_blendFuncSeparate + counts.m_bindFramebuffer + counts.m_bindSampler + counts.m_activeTexture,
              0);
}

TEST_F(RenderLensFlaresGL, ThePassDrawsEachLayerWithItsProgramTargetAndConstants)
{
    const struct
    {
        const char* name;
        const char* glow;    // pp_glow_enable
        float paramA;        // the image block's saturation (gameplay's is 0.5)
        bool parts;          // a visible part in each layer
        const char* mask;    // the glow masks' program
        const char* overlay; // the overlays' program
    } cases[] = {
        {"glow on, saturation kept", "1", 2.0f, true, "lensFlare//GLOW", "lensFlare"},
        {"glow off, saturation changed", "0", 1.0f, true, "lensFlare//GLOW//SATURATION", "lensFlare//SATURATION"},
        {"no visible part", "1", 2.0f, false, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Reset();
        VPPGlowEnable.Set(String(c.glow));
        CSceneParamBlock& image = List().m_sceneParams.m_block;
        image.m_imgColor = Vec3(0.5f, 1.0f, 2.0f);
        image.m_imgGameplayColor = Vec3(2.0f, 0.5f, 0.25f);
        image.m_imgParamA = c.paramA;
        image.m_imgGameplayParamA = 0.5f;
        const uint32_t l = AddLensFlare(0.1f, 0.1f, 2.0f, c.parts ? 0.25f : 0.0f);
        *List().CreateLensFlarePartGlowSource() = Part(l, 3);
        *List().CreateLensFlarePartGlowMask() = Part(l, 4);
        *List().CreateLensFlarePartOverlay() = Part(l, 5);
        GRender.PrepareLensFlares();

        CDriverCallRecord record;
        GRender.DrawLensFlares();
        const std::vector<std::string> markers = record.Markers();
        ASSERT_FALSE(markers.empty());
        EXPECT_EQ(markers.front(), "LensFlares");
        for (const char* marker : {"LensFlareGlowSource", "LensFlareGlowMask", "LensFlareOverlay"})
            EXPECT_NE(std::find(markers.begin(), markers.end(), marker), markers.end()) << marker;

        // The draws of lens-flare programs, with the target, program, slot-1
        // texture and slot-1 constants they were made with.
        struct SDraw
        {
            uint32_t target;
            const void* program;
            const void* glowTexture;
            std::vector<float> consts;
        };
        std::vector<SDraw> draws;
        uint32_t target = RT_None;
        const void* program = nullptr;
        const void* slot1 = nullptr;
        std::vector<float> consts;
        bool firstTargetCleared = false;
        bool blitted = false;
        unsigned targetsSet = 0;
        for (const auto& entry : record.m_entries)
        {
            const SDriverCall& call = entry.m_call;
            if (call.m_kind == SDriverCall::SetTargets)
            {
                target = CDriverCallRecord::TargetIndex(call.m_objects[0]);
                ++targetsSet;
            }
            else if (call.m_kind == SDriverCall::Program)
                program = call.m_objects[0];
            else if (call.m_kind == SDriverCall::PSTexture && call.m_values[0] == 1)
                slot1 = call.m_objects[0];
            else if (call.m_kind == SDriverCall::ConstantBuffer && call.m_values[0] == CB_OBJECT)
            {
                consts.resize(entry.m_data.size() / sizeof(float));
                std::memcpy(consts.data(), entry.m_data.data(), consts.size() * sizeof(float));
            }
            else if (call.m_kind == SDriverCall::Clear && targetsSet == 1 && target == RT_Temp13)
                firstTargetCleared = call.m_colour.w == 1.0f && call.m_colour.x == 0.0f;
            else if (call.m_kind == SDriverCall::Draw)
            {
                if (targetsSet == 1 && target == RT_Temp13 && program == ProgramOf("blit"))
                    blitted = true;
                for (const char* path : LensFlarePaths)
                    if (program == ProgramOf(path))
                        draws.push_back({target, program, slot1, consts});
            }
        }
        EXPECT_EQ(blitted, std::string(c.glow) == "1") << "the glow image starts from the post-processing glow";
        EXPECT_EQ(firstTargetCleared, std::string(c.glow) == "0") << "or from black";
        if (!c.parts)
        {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].target, uint32_t(RT_Temp13));
        EXPECT_EQ(draws[0].program, ProgramOf("lensFlare"));
        EXPECT_EQ(draws[1].target, uint32_t(RT_BackBuffer));
        EXPECT_EQ(draws[1].program, ProgramOf(c.mask));
        EXPECT_EQ(draws[1].glowTexture, GRender.m_renderTargets[RT_Compose].GetTexture());
        const std::vector<float> t = {1.0f, 0.5f, 0.5f, c.paramA * 0.5f};
        EXPECT_EQ(draws[1].consts, t);
        EXPECT_EQ(draws[2].target, uint32_t(RT_BackBuffer));
        EXPECT_EQ(draws[2].program, ProgramOf(c.overlay));
        EXPECT_EQ(draws[2].consts, t);
    }
}

// An overlay part over the back buffer with a texture red in its top row and
// green in its bottom row, read back: it lands where its corners say, upright.
TEST_F(RenderLensFlaresGL, AnOverlayPartShowsItsTextureUprightInPlace)
{
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u}; // RGBA bytes: red row, then green row
    const uint16_t id = AddTexture(texels, 1, 2);

    const uint32_t l = AddLensFlare(0.0f, 0.0f, 1.0f, 1.0f);
    CLensFlarePart part = Part(l, id);
    part.m_kind = 1;
    part.m_position[0] = 0.5f;  // right of the centre
    part.m_position[1] = -0.5f; // the upper half of the picture
    part.m_size = 0.2f;
    part.m_color[0] = part.m_color[1] = part.m_color[2] = 1.0f;
    *List().CreateLensFlarePartOverlay() = part;
    GRender.PrepareLensFlares();

    GRender.SetRenderTargets(RT_Compose, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    GGFXDriver.SetBlendState(BS_ADD_RGB);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GRender.DrawLensFlareFragments(GRender.m_lensFlareFragmentsOverlay, false, false);

    const std::vector<float> pixels = ReadBoundTarget();
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);

    // Device y down: target row (0.5 + 0.5 y) H holds y, row 0 the picture's top.
    const auto at = [&](float x, float y)
    {
        const size_t column = size_t((0.5f + 0.5f * x) * Width);
        const size_t row = size_t((0.5f + 0.5f * y) * Height);
        const float* p = &pixels[(row * Width + column) * 4];
        return Vec4(p[0], p[1], p[2], p[3]);
    };
    const Vec4 top = at(0.5f, -0.6f);
    const Vec4 bottom = at(0.5f, -0.4f);
    const Vec4 outside = at(-0.5f, -0.5f);
    EXPECT_GT(top.x, 0.9f) << "the texture's top row at the quad's top";
    EXPECT_LT(top.y, 0.1f);
    EXPECT_GT(bottom.y, 0.9f) << "its bottom row at the quad's bottom";
    EXPECT_LT(bottom.x, 0.1f);
    EXPECT_EQ(outside.x + outside.y + outside.z, 0.0f);
}

// A glow source drawn into the quarter-size glow image and two glow masks
// read back: the mask at the source's place shows the glow, the one at the
// mirrored place shows none.
TEST_F(RenderLensFlaresGL, AGlowMaskShowsTheGlowDrawnAtItsPlace)
{
    const uint32_t white = 0xFFFFFFFFu;
    const uint16_t id = AddTexture(&white, 1, 1);
    const uint32_t l = AddLensFlare(0.0f, 0.0f, 1.0f, 1.0f);
    const auto part = [&](float x, float y)
    {
        CLensFlarePart p = Part(l, id);
        p.m_kind = 1;
        p.m_position[0] = x;
        p.m_position[1] = y;
        p.m_color[0] = p.m_color[1] = p.m_color[2] = 1.0f;
        return p;
    };
    *List().CreateLensFlarePartGlowSource() = part(0.5f, -0.5f);
    *List().CreateLensFlarePartGlowMask() = part(0.5f, -0.5f);
    *List().CreateLensFlarePartGlowMask() = part(0.5f, 0.5f);
    GRender.PrepareLensFlares();

    // The glow straight into the image the masks read (no blur between).
    GRender.SetRenderTargets(RT_Compose, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    GGFXDriver.SetViewport(0, 0, Width / 4, Height / 4);
    GGFXDriver.SetBlendState(BS_ADD_RGB);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GRender.DrawLensFlareFragments(GRender.m_lensFlareFragmentsGlowSource, false, false);

    GRender.SetRenderTargets(RT_Temp13, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    GGFXDriver.SetPSTexture(1, GRender.m_renderTargets[RT_Compose].GetTexture());
    GRender.DrawLensFlareFragments(GRender.m_lensFlareFragmentsGlowMask, true, false);
    GGFXDriver.UnbindPSTexture(1);
    const std::vector<float> pixels = ReadBoundTarget();
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);

    const auto at = [&](float x, float y)
    {
        const size_t column = size_t((0.5f + 0.5f * x) * Width);
        const size_t row = size_t((0.5f + 0.5f * y) * Height);
        return pixels[(row * Width + column) * 4];
    };
    EXPECT_GT(at(0.5f, -0.5f), 0.9f) << "the glow under its own mask";
    EXPECT_EQ(at(0.5f, 0.5f), 0.0f) << "no glow at the mirrored place";
}

} // namespace
} // namespace FlaresGLTest
