#pragma once
// The sample level on the device for the renderer's OpenGL tests: a fixture
// that places the level into a test world and draws frames through the
// game's frame, a target read back as floats, and a probe from world points
// to target pixels.
//
// Thread-safety: main thread; the render job runs between the frames drawn.
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelScene.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
inline const bool GSampleLevelResourcesRegistered =
    (::testing::AddGlobalTestEnvironment(new CSampleLevelResources), true);

constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;

// A target's pixels as floats, rows from the bottom: the render size, or
// the size given (targets of their own size, such as the mirror's).
inline std::vector<float> ReadTarget(ERenderTargets target, unsigned width = Width, unsigned height = Height)
{
    std::vector<float> pixels(size_t(width) * height * 4);
    CGLContextGrab grab;
    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    GGFXDriver.SetTargets(&GRender.m_renderTargets[target], nullptr, nullptr, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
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
            m_scene.Create(*m_world, static_cast<float>(Width) / Height);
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

    // One frame as the shell makes it while the world is paused: the views
    // and the visibility jobs, the gather and its wait, the render job; with
    // a step run between the tick and the gather.
    void DrawFrame(const std::function<void()>& afterTick = {})
    {
        m_world->PausedTick();
        if (afterTick)
            afterTick();
        m_world->RunGatherRenderListJobs(0, true);
        m_world->WaitForGatherRenderListJobs(0, true);
        GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    CTestWorld m_world; // GWorld: the render scene's jobs read the world through it
    CSampleLevelScene m_scene;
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
    // The world camera's centre view as its last update left it.
    explicit CProbe(const CEntityCamera& camera)
        : CProbe(SWorldSceneCamera{camera.GetView(), camera.GetProjection(), camera.m_fov[CAMERA_MODE_WORLD],
                                   camera.GetNear(), camera.GetFar()})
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

inline const float* PixelOf(const std::vector<float>& pixels, SPixelAt at)
{
    EXPECT_TRUE(at.x < Width && at.y < Height) << "off the screen: " << at.x << ", " << at.y;
    at = {std::min(at.x, Width - 1), std::min(at.y, Height - 1)};
    return &pixels[(size_t(at.y) * Width + at.x) * 4];
}
} // namespace SampleLevelTest
