// Deferred lighting on the device, recorded call by call: a batch changes
// rasterizer and depth-stencil state, shader and mesh buffers only where a
// light's key differs from the previous light's, with one slot-1 upload of
// the light's exact block and one indexed draw per light; the lighting step
// clears the accumulation target, draws shadow casters one batch each before
// the rest in one batch, and draws modulators only with
// r_lighting_multiplicative; and the point light's pixels on a G-buffer.
//
// The suite draws outside any frame, on the main thread with the context
// grabbed, from lights it writes into the read list and the renderer's light
// meshes; sample programs stand in for the light shaders where only the
// calls are checked.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace LightsGLTest
{
namespace
{
constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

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

class RenderLightsGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_colour = SampleShaders::Get("colour");
        m_simple = SampleShaders::Get("simple");
        m_blit = SampleShaders::Get("blit");
        ASSERT_TRUE(m_colour && m_simple && m_blit) << "sample shaders missing";

        m_savedFrame = GRender.m_frameState;
        m_savedParams = GRender.GetReadList().m_sceneParams;
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = Width;
        fs.m_renderHeight = Height;
        fs.m_firstEye = 0;
        fs.m_endEye = 1;
        fs.m_cameraSphereRadius[0] = fs.m_cameraSphereRadius[1] = 0.2f;
        SRenderView& camera = fs.m_views[ERV_Camera];
        camera.m_view = camera.m_invView = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
            camera.m_proj[e] = camera.m_shaderViewProj[e] = Projection();
        SSceneRenderParams& params = GRender.GetReadList().m_sceneParams;
        params.m_sunEnabled = 0;
        params.m_ambientCubeEnabled = 0;

        for (unsigned k = 0; k < 3; ++k)
            ASSERT_NE(GRender.m_lightMeshes[k].m_indexCount, 0u) << "light mesh " << k;
        VShadowsFiltering.Set(0);
    }
    void TearDown() override
    {
        if (m_grab)
        {
            for (auto& [slot, old] : m_shaderSlots)
                *slot = old;
            GRender.GetReadList().m_lights.Clear();
            GRender.PrepareLightFragments();
            GRender.GetReadList().m_sceneParams = m_savedParams;
            GRender.m_frameState = m_savedFrame;
            for (unsigned slot = 0; slot < 17; ++slot)
                GGFXDriver.UnbindPSTexture(slot);
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    void SetShader(uint32_t kind, uint32_t variant, CShaderRes* shader)
    {
        CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[kind][0][variant];
        m_shaderSlots.emplace_back(&slot, slot);
        slot = shader;
    }

    CLightObject MakeLight(uint32_t type, const Vec3& position)
    {
        CLightObject light;
        light.m_type = type;
        light.m_position = Vec4(position, 0.0f);
        light.m_range = 1.0f;
        light.m_innerRange = 0.5f;
        light.m_intensity = 1.0f;
        light.m_color = Vec4(1, 1, 1, 1);
        light.m_outerAngle = 0.5f;
        light.m_innerAngle = 0.25f;
        light.m_tubeHalfLength = 0.5f;
        return light;
    }

    static uint16_t Index(const CShaderRes* shader) { return shader->GetRenderObjectIndex(); }
    static const void* Program(const CShaderRes* shader)
    {
        return GRender.FindShaderObject(Index(shader))->m_program.GetProgram();
    }

    std::unique_ptr<CGLContextGrab> m_grab;
    CShaderRes* m_colour = nullptr;
    CShaderRes* m_simple = nullptr;
    CShaderRes* m_blit = nullptr;
    CFrameState m_savedFrame;
    SSceneRenderParams m_savedParams;
    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_shaderSlots;
};

// Five lights in a chosen order: the same key twice, then the inside flag,
// the mesh and the shader changing one at a time.
TEST_F(RenderLightsGL, BatchChangesOnlyWhatTheKeyChanges)
{
    SetShader(0, 0, m_colour);
    SetShader(2, 0, m_colour);
    SetShader(1, 0, m_simple);
    CRenderList& list = GRender.GetReadList();
    list.m_lights.Clear();
    list.m_lights.PushBack(MakeLight(0, Vec3(0, 0, -10))); // outside
    list.m_lights.PushBack(MakeLight(0, Vec3(1, 0, -10))); // same key
    list.m_lights.PushBack(MakeLight(0, Vec3(0, 0, 0)));   // inside
    list.m_lights.PushBack(MakeLight(2, Vec3(0, 0, -10))); // tube mesh, outside
    list.m_lights.PushBack(MakeLight(1, Vec3(0, 0, -10))); // spot: shader and mesh
    GRender.PrepareLightFragments();
    ASSERT_EQ(GRender.m_lightFragments.Count(), 5u);
    CRender::LightFragmentArray ordered;
    for (unsigned i = 0; i < 5; ++i)
        for (const CLightFragment& f : GRender.m_lightFragments)
            if (f.m_light == &list.m_lights[i])
                ordered.PushBack(f);
    ASSERT_EQ(ordered.Count(), 5u);

    // Start from states and buffers no light uses, so the first light sets
    // its own.
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
    GGFXDriver.SetDepthStencilState(DSS_0);
    ASSERT_NE(GRender.m_boxMesh.m_indexCount, 0u);
    GGFXDriver.SetVertexBuffers(GRender.m_boxMesh.m_vertexBuffer, nullptr);
    GGFXDriver.SetIndexBuffer(GRender.m_boxMesh.m_indexBuffer);
    CDriverCallRecord record;
    GLCallCounter::Install();
    GLCallCounter::Reset();
    unsigned count = 5;
    GRender.BatchDrawLights(count, ordered, 0, ESE_Left);
    const SGLCallCounts counts = GLCallCounter::Counts();
    GLCallCounter::Uninstall();
    EXPECT_EQ(count, 5u) << "count is only read";

    std::vector<const void*> programs;
    std::vector<int64_t> uploads;
    std::vector<int64_t> draws;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::Program)
            programs.push_back(e.m_call.m_objects[0]);
        else if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
            uploads.push_back(e.m_call.m_values[1]);
        else if (e.m_call.m_kind == SDriverCall::Draw)
            draws.push_back(e.m_call.m_values[0]);
    }
    EXPECT_EQ(programs, (std::vector<const void*>{Program(m_colour), Program(m_simple)}));
    EXPECT_EQ(uploads, (std::vector<int64_t>{8 * 16, 8 * 16, 8 * 16, 10 * 16, 10 * 16}));
    const int64_t pointIndices = GRender.m_lightMeshes[0].m_indexCount;
    EXPECT_EQ(draws,
              (std::vector<int64_t>{pointIndices, pointIndices, pointIndices, GRender.m_lightMeshes[2].m_indexCount,
                                    GRender.m_lightMeshes[1].m_indexCount}));
    // Three meshes bound: point, tube, spot (a vertex array each).
    EXPECT_EQ(counts.m_bindVertexArray, 3);
    // The last light is seen from outside: back faces culled, depth less-or-equal.
    GLint cull = 0, depth = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetIntegerv(GL_DEPTH_FUNC, &depth);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_EQ(depth, GL_LEQUAL);
}

// The inside byte of the eye decides the states, and only when it differs
// from the previous light's; a state set elsewhere survives an equal byte.
TEST_F(RenderLightsGL, VolumeStatesFollowTheInsideByte)
{
    SetShader(0, 0, m_colour);
    CRenderList& list = GRender.GetReadList();
    const struct
    {
        const char* what;
        Vec3 position;
        int force;            // r_lights_force_cam_inter
        uint32_t previousLow; // the previous light's low word
        bool cullEnabled;
        GLint cull, depth;
    } cases[] = {
        {"outside after the start", {0, 0, -10}, 0, 0x00070202, true, GL_BACK, GL_LEQUAL},
        {"inside after the start", {0, 0, 0}, 0, 0x00070202, true, GL_FRONT, GL_GEQUAL},
        {"forced outside", {0, 0, 0}, 1, 0x00070202, true, GL_BACK, GL_LEQUAL},
        {"forced inside", {0, 0, -10}, 2, 0x00070202, true, GL_FRONT, GL_GEQUAL},
        {"outside after outside: untouched", {0, 0, -10}, 0, 0x00000000, false, 0, 0},
        {"inside after inside: untouched", {0, 0, 0}, 0, 0x00000100, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLightsForceCamInter.Set(c.force);
        list.m_lights.Clear();
        list.m_lights.PushBack(MakeLight(0, c.position));
        GRender.PrepareLightFragments();
        ASSERT_EQ(GRender.m_lightFragments.Count(), 1u);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetDepthStencilState(DSS_0);
        GLint depthBefore = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthBefore);
        CLightRenderState previous;
        previous.m_low = c.previousLow;
        GRender.DrawLightGeometry(GRender.m_lightFragments[0], ESE_Left, previous);
        GLint cull = 0, depth = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glGetIntegerv(GL_DEPTH_FUNC, &depth);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cullEnabled);
        if (c.cullEnabled)
        {
            EXPECT_EQ(cull, c.cull);
            EXPECT_EQ(depth, c.depth);
        }
        else
        {
            EXPECT_EQ(depth, depthBefore);
        }
    }
}

// Two shadow-casting spots and three plain lights: each caster in a batch of
// its own (its map, drawn by the shadow pass, comes right before it), then
// one batch of three; the target is cleared first without sun or ambient
// cube. Modulators are drawn only with r_lighting_multiplicative, with the
// multiplying blend.
TEST_F(RenderLightsGL, CastersOneByOneThenTheRestInOneBatch)
{
    SetShader(1, 1, m_blit); // spot with shadows
    SetShader(0, 0, m_colour);
    SetShader(0, 32, m_simple); // modulator point
    CRenderList& list = GRender.GetReadList();
    list.m_lights.Clear();
    list.m_lights.PushBack(MakeLight(0, Vec3(0, 0, -10)));
    CLightObject caster = MakeLight(1, Vec3(0, 0, -10));
    caster.m_castsShadow = 1;
    list.m_lights.PushBack(caster);
    list.m_lights.PushBack(MakeLight(0, Vec3(1, 0, -10)));
    list.m_lights.PushBack(caster);
    list.m_lights.PushBack(MakeLight(0, Vec3(2, 0, -10)));
    CLightObject modulator = MakeLight(0, Vec3(0, 0, -10));
    modulator.m_intensity = -1.0f;
    modulator.m_negativeMode = 1;
    list.m_lights.PushBack(modulator);
    GRender.PrepareLightFragments();

    for (int multiplicative : {0, 1})
    {
        SCOPED_TRACE(multiplicative);
        VLightingMultiplicative.Set(multiplicative);
        CDriverCallRecord record;
        GRender.DLighting();
        // The batches as the draws between binds of the lighting target,
        // each draw named by its upload size.
        std::vector<std::vector<int64_t>> batches;
        int64_t upload = 0;
        bool cleared = false;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            if (e.m_call.m_kind == SDriverCall::Clear && batches.empty())
                cleared = true;
            if (e.m_call.m_kind == SDriverCall::SetTargets &&
                CDriverCallRecord::TargetIndex(e.m_call.m_objects[0]) == RT_Lighting &&
                e.m_call.m_objects[2] != nullptr)
                batches.emplace_back();
            if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
                upload = e.m_call.m_values[1];
            if (e.m_call.m_kind == SDriverCall::Draw && !batches.empty())
                batches.back().push_back(upload);
        }
        EXPECT_TRUE(cleared);
        const int64_t casterRows = (10 + 6) * 16;
        const int64_t pointRows = 8 * 16;
        std::vector<std::vector<int64_t>> expected = {{casterRows}, {casterRows}, {pointRows, pointRows, pointRows}};
        if (multiplicative)
            expected.push_back({pointRows});
        EXPECT_EQ(batches, expected);
    }
}

// A point light in front of a wall lights the accumulation target inside its
// reach only where the G-buffer's stencil marks a surface (the left half
// here), and leaves zero elsewhere: beside it in the marked half, and in the
// unmarked half even within its reach.
//
// Disabled until the front-face winding is settled: the volume meshes wind
// counter-clockwise seen from outside while the device takes clockwise faces
// as front, so rasterizer 0 culls the near side of a volume seen from
// outside and nothing is lit (with the two culls swapped this test passes).
TEST_F(RenderLightsGL, LightsMarkedPixelsWithinItsReachOnly)
{
    CShaderRes* light = SampleShaders::Get("deferredLight//POINT");
    ASSERT_NE(light, nullptr) << "the sample shaders lack the point light";
    SetShader(0, 0, light);

    // Camera at the origin looking down -z; the wall fills the view at z -10.
    const float aspect = float(Width) / float(Height);
    Matrix proj = Projection();
    proj(0, 0) = 1.0f / aspect;
    CRenderList& list = GRender.GetReadList();
    struct SCamera
    {
        Matrix m_proj[ESM_Count], m_viewProj[ESM_Count], m_shaderProj[ESM_Count], m_shaderViewProj[ESM_Count];
        Matrix m_view;
    } saved;
    std::memcpy(saved.m_proj, list.m_cameraProj, sizeof(saved.m_proj));
    std::memcpy(saved.m_viewProj, list.m_cameraViewProj, sizeof(saved.m_viewProj));
    std::memcpy(saved.m_shaderProj, list.m_cameraShaderProj, sizeof(saved.m_shaderProj));
    std::memcpy(saved.m_shaderViewProj, list.m_cameraShaderViewProj, sizeof(saved.m_shaderViewProj));
    saved.m_view = list.m_view;
    // The shader form as the camera writes it: clip depth -1..1, y flipped.
    Matrix shaderProj = proj;
    for (int row = 0; row < 4; ++row)
    {
        shaderProj(row, 2) = 2.0f * proj(row, 2) - proj(row, 3);
        shaderProj(row, 1) = -proj(row, 1);
    }
    for (unsigned e = 0; e < ESM_Count; ++e)
    {
        list.m_cameraProj[e] = list.m_cameraViewProj[e] = proj;
        list.m_cameraShaderProj[e] = list.m_cameraShaderViewProj[e] = shaderProj;
    }
    list.m_view = Matrix::Identity();
    CFrameState& fs = GRender.m_frameState;
    fs.m_outputWidth = Width;
    fs.m_outputHeight = Height;
    fs.UpdateRenderView(list);
    const Vec4 wall = proj.Transform(Vec4(0.0f, 0.0f, -10.0f, 1.0f));

    // The G-buffer: normals facing the camera everywhere, the wall's depth,
    // stencil marked on the left half only.
    const float normal[4] = {0.5f, 0.5f, 1.0f, 0.0f};
    GRender.SetRenderTargets(RT_Normals, RT_None, RT_DepthStencil, false);
    GGFXDriver.SetViewport(0, 0, Width, Height);
    GGFXDriver.ClearTargets(7, Vec4(normal[0], normal[1], normal[2], normal[3]), wall.z / wall.w, 0);
    struct SVertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const SVertex half[4] = {{-1, -1, 0, 0, 0, 0}, {0, -1, 0, 0, 1, 0}, {-1, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 1}};
    const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    const unsigned short stream =
        GRender.CreateStream(VF_UTIL, 4, 6, indices, false, false, "light test G-buffer marks");
    GRender.UploadStream(GRender.m_geometries[stream], half, indices);
    CGeometryObject& quad = GRender.m_geometries[stream];
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetDepthStencilState(DSS_7);
    GGFXDriver.SetShader(GRender.FindShaderObject(Index(m_colour))->m_program);
    GGFXDriver.SetConstantBuffer(CB_OBJECT, normal, sizeof(normal));
    GGFXDriver.SetVertexBuffers(quad.m_vertexBuffer, nullptr);
    GGFXDriver.SetIndexBuffer(quad.m_indexBuffer);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    GGFXDriver.DrawIndexed(6, 0, 0);

    // A white light 2 in front of the wall: it reaches the wall within
    // sqrt(4^2 - 2^2) = 3.46 of the centre.
    list.m_lights.Clear();
    CLightObject point = MakeLight(0, Vec3(0, 0, -8));
    point.m_range = 4.0f;
    point.m_innerRange = 1.0f;
    list.m_lights.PushBack(point);
    GRender.PrepareLightFragments();
    GRender.DLighting();
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);

    std::memcpy(list.m_cameraProj, saved.m_proj, sizeof(saved.m_proj));
    std::memcpy(list.m_cameraViewProj, saved.m_viewProj, sizeof(saved.m_viewProj));
    std::memcpy(list.m_cameraShaderProj, saved.m_shaderProj, sizeof(saved.m_shaderProj));
    std::memcpy(list.m_cameraShaderViewProj, saved.m_shaderViewProj, sizeof(saved.m_shaderViewProj));
    list.m_view = saved.m_view;
    quad.m_vertexBuffer.Destroy();
    quad.m_indexBuffer.Destroy();
    quad.m_ready = false;
    quad.Discard();

    std::vector<float> pixels(size_t(Width) * Height * 4);
    glBindTexture(GL_TEXTURE_2D, GRender.m_renderTargets[RT_Lighting].GetTexture()->m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    GLResetBindingCaches();
    // A wall point (x, y) at z -10 as a pixel (rows from the bottom).
    const auto red = [&](float x, float y)
    {
        const Vec4 clip = proj.Transform(Vec4(x, y, -10.0f, 1.0f));
        const unsigned px = unsigned((clip.x / clip.w * 0.5f + 0.5f) * Width);
        const unsigned py = unsigned((clip.y / clip.w * 0.5f + 0.5f) * Height);
        return pixels[(size_t(py) * Width + px) * 4];
    };
    EXPECT_GT(red(-1.0f, 0.0f), 0.1f) << "marked, within reach";
    EXPECT_GT(red(-2.5f, 1.0f), 0.0f) << "marked, within reach";
    EXPECT_EQ(red(1.0f, 0.0f), 0.0f) << "unmarked, within reach";
    EXPECT_EQ(red(-5.0f, 0.0f), 0.0f) << "marked, beyond reach";
    EXPECT_EQ(red(-12.0f, 6.0f), 0.0f) << "marked, far beyond reach";
}
} // namespace
} // namespace LightsGLTest
