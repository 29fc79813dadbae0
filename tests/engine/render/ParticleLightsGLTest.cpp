// Particle lights on the device: the frame's quads go out in one additive
// draw with the pass's states and constants, and on the sample level they
// light the surfaces near their particles and nothing else.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/ParticleLightManager.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ParticleLightsGLTest
{
namespace
{
constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

class ParticleLightsGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_shader = SampleShaders::Get("deferredParticleLight");
        ASSERT_NE(m_shader, nullptr) << "sample shader missing";
        m_savedShader = GResourceSystem.m_deferredParticleLightShader;
        GResourceSystem.m_deferredParticleLightShader = m_shader;
        GParticleLightManager.Init();
        ASSERT_NE(GParticleLightManager.m_stream, 0);

        m_savedFrame = GRender.m_frameState;
        m_savedParams = GRender.GetReadList().m_sceneParams;
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = Width;
        fs.m_renderHeight = Height;
        fs.m_outputWidth = 2 * Width;
        fs.m_outputHeight = 2 * Height;
        fs.m_firstEye = 0;
        fs.m_endEye = 1;
        SRenderView& camera = fs.m_views[ERV_Camera];
        for (unsigned e = 0; e < ESM_Count; ++e)
        {
            camera.m_invProj[e] = Matrix::Identity();
            camera.m_invProj[e](0, 0) = 2.0f;
            camera.m_invProj[e](1, 1) = 3.0f;
        }
        GRender.GetReadList().m_sceneParams.m_specularMultiplier = 0.75f;
    }
    void TearDown() override
    {
        if (m_grab)
        {
            GRender.GetReadList().m_particleLightCount = 0;
            GParticleLightManager.Shutdown();
            GResourceSystem.m_deferredParticleLightShader = m_savedShader;
            GRender.GetReadList().m_sceneParams = m_savedParams;
            GRender.m_frameState = m_savedFrame;
            for (unsigned slot = 0; slot < 17; ++slot)
                GGFXDriver.UnbindPSTexture(slot);
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    std::unique_ptr<CGLContextGrab> m_grab;
    CShaderRes* m_shader = nullptr;
    CShaderRes* m_savedShader = nullptr;
    CFrameState m_savedFrame;
    SSceneRenderParams m_savedParams;
};

TEST_F(ParticleLightsGL, AllQuadsInOneAdditiveDraw)
{
    struct SCase
    {
        unsigned quads;
    };
    for (const SCase& c : {SCase{0}, SCase{1}, SCase{5}, SCase{1024}})
    {
        SCOPED_TRACE(c.quads);
        GRender.GetReadList().m_particleLightCount = c.quads;
        GGFXDriver.SetDepthStencilState(DSS_0);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        CDriverCallRecord record;
        GRender.DrawParticleLights(ESE_Left);
        if (c.quads == 0)
        {
            EXPECT_TRUE(record.m_entries.empty());
            continue;
        }
        ASSERT_EQ(record.DrawCount(), 1u);
        const void* program = GRender.FindShaderObject(m_shader->GetRenderObjectIndex())->m_program.GetProgram();
        const void* current = nullptr;
        std::vector<float> block;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            if (e.m_call.m_kind == SDriverCall::Program)
                current = e.m_call.m_objects[0];
            if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
            {
                block.resize(e.m_data.size() / sizeof(float));
                std::memcpy(block.data(), e.m_data.data(), block.size() * sizeof(float));
            }
            if (e.m_call.m_kind != SDriverCall::Draw)
                continue;
            EXPECT_EQ(current, program);
            EXPECT_EQ(e.m_call.m_values[0], int64_t(c.quads) * 6);
            EXPECT_EQ(e.m_call.m_values[1], 0);
            EXPECT_EQ(e.m_call.m_values[2], 0);
        }
        // Render size over twice the output size, the inverse projection's
        // diagonal negated, the half-pixel offset and the specular multiplier.
        const float expected[12] = {
            0.25f, 0.25f, -2.0f, -3.0f, 0.5f / (2 * Width) + 0.25f, 0.5f / (2 * Height) + 0.25f, 0.0f, 0.0f,
            0.75f, 0.0f,  0.0f,  0.0f};
        ASSERT_EQ(block.size(), 12u);
        for (unsigned i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(block[i], expected[i]) << i;

        GLint depthFunc = 0, stencilFunc = 0, stencilRef = 0, stencilMask = 0, cull = 0, src = 0, dst = 0;
        GLboolean depthWrite = GL_TRUE;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        glGetIntegerv(GL_STENCIL_FUNC, &stencilFunc);
        glGetIntegerv(GL_STENCIL_REF, &stencilRef);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencilMask);
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        EXPECT_EQ(depthFunc, GL_LEQUAL);
        EXPECT_EQ(depthWrite, GL_FALSE);
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(stencilFunc, GL_EQUAL);
        EXPECT_EQ(stencilRef, 1);
        EXPECT_EQ(stencilMask & 0xFF, 1);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(cull, GL_BACK);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE);
    }
}
} // namespace
} // namespace ParticleLightsGLTest

namespace SampleLevelTest
{
namespace
{
// A glowing particle floats over the floor's far corner, which no light of
// the level reaches.
const Vec3 ParticleAt(-6.0f, 0.3f, 6.0f);
const Vec3 FloorUnderParticle(-6.0f, 0.0f, 6.0f);
const Vec3 FloorBesideParticle(-6.0f, 0.0f, 4.0f); // 2 away: beyond the radius 1.5
const Vec3 FloorAcrossTheLevel(5.0f, 0.0f, 5.0f);
constexpr uint32_t Colour = 0xFF804020u;

class ParticleLightsOnSampleLevel : public SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CShaderRes* shader = SampleShaders::Get("deferredParticleLight");
        ASSERT_NE(shader, nullptr);
        m_savedShader = GResourceSystem.m_deferredParticleLightShader;
        GResourceSystem.m_deferredParticleLightShader = shader;
        CGLContextGrab grab;
        GParticleLightManager.Init();
        m_ready = true;
    }
    void TearDown() override
    {
        if (m_ready)
        {
            {
                CGLContextGrab grab;
                GParticleLightManager.Shutdown();
            }
            GResourceSystem.m_deferredParticleLightShader = m_savedShader;
        }
        SampleLevelGL::TearDown();
    }

    // The frame with the particles gathered after the camera, as the
    // emitters' gathers run after the camera's.
    void DrawFrameWith(std::vector<Particle>& particles)
    {
        m_world->PausedTick();
        m_world->RunGatherRenderListJobs(0, true);
        if (!particles.empty())
            GParticleLightManager.GatherLightsMT(particles.data(), sizeof(Particle),
                                                 static_cast<unsigned>(particles.size()), 1.5f, 1.0f, 0.5f, nullptr);
        m_world->WaitForGatherRenderListJobs(0, true);
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    CShaderRes* m_savedShader = nullptr;
    bool m_ready = false;
};

TEST_F(ParticleLightsOnSampleLevel, ParticlesLightOnlyNearThemselves)
{
    std::vector<Particle> none;
    DrawFrameWith(none);
    const std::vector<float> before = ReadTarget(RT_Lighting);

    Particle lit;
    lit.m_flags = 1;
    lit.m_size = 1.0f;
    lit.m_color = Colour;
    lit.m_position = ParticleAt;
    Particle dark = lit;
    dark.m_flags = 0;
    dark.m_position = FloorAcrossTheLevel + Vec3(0.0f, 0.3f, 0.0f);
    std::vector<Particle> particles = {lit, dark};
    // The stream written in one frame is drawn in the next one's upload; two
    // frames make sure the quads are on the device.
    DrawFrameWith(particles);
    DrawFrameWith(particles);
    EXPECT_EQ(GRender.GetReadList().m_particleLightCount.load(), 1u);
    const std::vector<float> after = ReadTarget(RT_Lighting);

    const CProbe probe(*m_world->GetCamera());
    // 0.3 under the particle of radius 1.5 and falloff 0.5: full strength.
    const float* under = PixelOf(after, probe.At(FloorUnderParticle));
    const float* underBefore = PixelOf(before, probe.At(FloorUnderParticle));
    const float expected[3] = {128.0f / 255.0f, 64.0f / 255.0f, 32.0f / 255.0f};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(under[c] - underBefore[c], expected[c], 0.01f) << "component " << c;
    for (const Vec3& away : {FloorBesideParticle, FloorAcrossTheLevel})
    {
        const float* a = PixelOf(after, probe.At(away));
        const float* b = PixelOf(before, probe.At(away));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a[c], b[c]) << away.x << ", " << away.z << ", component " << c;
    }
}
} // namespace
} // namespace SampleLevelTest
