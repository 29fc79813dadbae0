// The sample level on the device, through the frame the game draws: the
// level text and material list of the sample data, its meshes made by the
// mesh writer and its colours as textures, placed into the world stand-in,
// whose gather writes the meshes' fragments and the lights' records; then
// the normal pass, the deferred lights and the compose pass, read back.
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelScene.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace SampleLevelTest
{
// The meshes, materials, textures and shaders the level made stay registered with
// their managers after their entities go; the managers destroy them when the
// program ends.
class CSampleLevelResources : public ::testing::Environment
{
public:
    void TearDown() override
    {
        GGeomRes.Shutdown();
        GMaterialRes.Shutdown();
        GTexRes.Shutdown();
        GShaderRes.Shutdown();
    }
};
const bool GSampleLevelResourcesRegistered = (::testing::AddGlobalTestEnvironment(new CSampleLevelResources), true);

constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

// A target's pixels as floats, rows from the bottom.
std::vector<float> ReadTarget(ERenderTargets target)
{
    std::vector<float> pixels(size_t(Width) * Height * 4);
    CGLContextGrab grab;
    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    GGFXDriver.SetTargets(&GRender.m_renderTargets[target], nullptr, nullptr, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_FLOAT, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GGFXDriver.SetRenderTargetState(saved);
    return pixels;
}

class SampleLevelGL : public CGlobalStateTest
{
protected:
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
        std::string error;
        ASSERT_TRUE(m_scene.Prepare(error)) << error;
        {
            CGLContextGrab grab;
            m_scene.Create(m_world, static_cast<float>(Width) / Height);
        }
        // The meshes stream in over the first frames.
        for (int frame = 0; frame < 50 && !m_scene.Loaded(); ++frame)
            DrawFrame();
        ASSERT_TRUE(m_scene.Loaded()) << "the sample meshes did not load";
    }

    void TearDown() override
    {
        {
            CGLContextGrab grab;
            m_scene.Destroy();
        }
        DrawFrame();
        CGlobalStateTest::TearDown();
    }

    void DrawFrame()
    {
        m_world.RunGatherRenderListJobs(0, true);
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    CSampleLevelScene m_scene;
    CWorld m_world;
};

// A world point's pixel in the targets (x from the left, y from the bottom).
struct SPixelAt
{
    unsigned x, y;
};

class CProbe
{
public:
    explicit CProbe(const SWorldSceneCamera& camera)
        : m_camera(camera)
        , m_viewProj(camera.m_view * camera.m_projection)
    {
    }
    SPixelAt At(const Vec3& world) const
    {
        const Vec4 clip = m_viewProj.Transform(Vec4(world, 1.0f));
        // Targets hold the picture with its top in row 0 (the present turns
        // it the right way up), so rows counted from the bottom go down the
        // picture.
        return {unsigned((clip.x / clip.w * 0.5f + 0.5f) * Width), unsigned((0.5f - clip.y / clip.w * 0.5f) * Height)};
    }
    // The encoded view-space normal the normal pass writes for a world normal.
    Vec3 Encoded(const Vec3& normal) const
    {
        return m_camera.m_view.TransformVector(normal) * 0.5f + Vec3(0.5f, 0.5f, 0.5f);
    }

private:
    SWorldSceneCamera m_camera;
    Matrix m_viewProj;
};

const float* PixelOf(const std::vector<float>& pixels, SPixelAt at)
{
    EXPECT_TRUE(at.x < Width && at.y < Height) << "off the screen: " << at.x << ", " << at.y;
    at = {std::min(at.x, Width - 1), std::min(at.y, Height - 1)};
    return &pixels[(size_t(at.y) * Width + at.x) * 4];
}

// Points of the sample level: a crate's face facing the camera, crate tops,
// the floor under the first point light and a far corner beyond every
// light, and the sky within the first light's sphere, which no geometry
// covers.
const Vec3 CrateFront(-2.0f, 0.5f, -0.5f);
const Vec3 CrateTop(-2.0f, 1.0f, 0.0f);
const Vec3 FloorUnderLight(-2.0f, 0.0f, -2.5f);
const Vec3 FloorFarCorner(-7.0f, 0.0f, 7.0f);
const Vec3 SkyInLight(-2.0f, 5.0f, -1.5f); // level with the camera: the ray meets nothing

TEST_F(SampleLevelGL, TheNormalTargetHoldsTheFacesNormals)
{
    // The normal pass writes only where something is drawn; the rest keeps
    // what the target held, zero here.
    {
        CGLContextGrab grab;
        GRender.SetRenderTargets(RT_Normals, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, Width, Height);
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    }
    DrawFrame();
    const CProbe probe(m_world.m_scene.m_camera);
    const std::vector<float> normals = ReadTarget(RT_Normals);
    const struct
    {
        const char* name;
        Vec3 point, normal;
    } faces[] = {
        {"crate front", CrateFront, Vec3(0, 0, -1)},
        {"crate top", CrateTop, Vec3(0, 1, 0)},
        {"floor", FloorUnderLight, Vec3(0, 1, 0)},
        {"far floor", FloorFarCorner, Vec3(0, 1, 0)},
    };
    for (const auto& face : faces)
    {
        const float* pixel = PixelOf(normals, probe.At(face.point));
        const Vec3 expected = probe.Encoded(face.normal);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], expected[c], 0.01f) << face.name << ", component " << c;
    }
    // Nothing is drawn into the sky.
    const float* sky = PixelOf(normals, probe.At(SkyInLight));
    EXPECT_EQ(Vec3(sky[0], sky[1], sky[2]), Vec3(0, 0, 0));
}

TEST_F(SampleLevelGL, LightsLightTheGBufferWithinTheirReachOnly)
{
    DrawFrame();
    const CProbe probe(m_world.m_scene.m_camera);
    const std::vector<float> lighting = ReadTarget(RT_Lighting);
    const float* underLight = PixelOf(lighting, probe.At(FloorUnderLight));
    EXPECT_GT(underLight[0], 0.05f) << "the floor under the first point light";
    const float* crate = PixelOf(lighting, probe.At(CrateFront));
    EXPECT_GT(crate[0], 0.05f) << "the crate beside the first point light";
    for (const Vec3& dark : {FloorFarCorner, SkyInLight})
    {
        const float* pixel = PixelOf(lighting, probe.At(dark));
        EXPECT_EQ(Vec3(pixel[0], pixel[1], pixel[2]), Vec3(0, 0, 0)) << dark.x << ", " << dark.y << ", " << dark.z;
    }

    // The compose target shows the lit crate in its orange and leaves what
    // no light reaches dark.
    const std::vector<float> compose = ReadTarget(RT_Compose);
    const float* lit = PixelOf(compose, probe.At(CrateFront));
    EXPECT_GT(lit[0], lit[1]) << "orange: more red than green";
    EXPECT_GT(lit[1], lit[2]) << "orange: more green than blue";
    EXPECT_GT(lit[2], 0.0f);
    const float* far = PixelOf(compose, probe.At(FloorFarCorner));
    EXPECT_EQ(Vec3(far[0], far[1], far[2]), Vec3(0, 0, 0));
}
} // namespace SampleLevelTest
