// The device-free pieces of a screenshot: the view's size for a request, the
// projection of a sample (centred, jittered, on a grid cell) and the file
// numbering of the screenshot folder; the level shot's state and picture copy.
#include "engine/render/LevelShot.h"
#include "engine/render/Render.h"
#include "engine/render/RenderLocal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float Fov = 1.0471976f; // 60 degrees
constexpr float Near = 0.1f;
constexpr float Far = 100.0f;

// Where a view-space point lands on a width x height picture, in pixels
// (x from the left, y from the bottom).
Vec2 PixelOf(const Matrix& proj, const Vec3& point, float width, float height)
{
    const Vec4 clip = proj.Transform(Vec4(point, 1.0f));
    return {(clip.x / clip.w * 0.5f + 0.5f) * width, (clip.y / clip.w * 0.5f + 0.5f) * height};
}
} // namespace

TEST(Screenshot, ImageSizeKeepsEachSideBetweenTwoAndTheOutput)
{
    const struct
    {
        uint32_t requestWidth, requestHeight, outputWidth, outputHeight;
        float width, height;
    } cases[] = {
        {512, 256, 1280, 720, 512, 256},   // the level shot
        {600, 300, 1280, 720, 600, 300},   // only the aspect: still 2:1
        {2000, 100, 1280, 720, 1280, 100}, // aspect 0.078
        {1, 0, 1280, 720, 2, 2},           // below 2
        {2, 2, 1280, 720, 2, 2},           {4000, 4000, 640, 480, 640, 480},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requestWidth << " x " << c.requestHeight);
        float width = 0.0f, height = 0.0f;
        Screenshot::ImageSize(c.requestWidth, c.requestHeight, c.outputWidth, c.outputHeight, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The centred projection is the camera's own; a moved one shifts the
// picture by the sample's place inside the pixel, measured from the pixel's
// corner: the jitter, or within a grid the cell's centre plus the jitter
// scaled to the cell. Both keep the depth mapping, and the shader form is
// the same picture y-flipped with depth -1..1.
TEST(Screenshot, SampleProjectionsMoveThePictureBySubpixelSteps)
{
    const float width = 640.0f, height = 320.0f;
    const Vec3 point(0.7f, -0.4f, -5.0f);
    Matrix centredProj, centredShader;
    Screenshot::Projection(Fov, Near, Far, width, height, Screenshot::SSample(), centredProj, centredShader);
    const float cot = 1.0f / std::tan(Fov * 0.5f);
    EXPECT_FLOAT_EQ(centredProj(0, 0), cot * height / width);
    EXPECT_FLOAT_EQ(centredProj(1, 1), cot);
    EXPECT_FLOAT_EQ(centredProj(2, 2), Far / (Near - Far));
    EXPECT_FLOAT_EQ(centredProj(3, 2), Near * Far / (Near - Far));
    EXPECT_EQ(centredProj(2, 3), -1.0f);
    const Vec2 centre = PixelOf(centredProj, point, width, height);

    const struct
    {
        const char* name;
        Screenshot::SSample sample;
        float dx, dy; // pixels the picture moves
    } cases[] = {
        {"jitter at the pixel centre", {false, 1, 0, 0, 0.5f, 0.5f}, -0.5f, -0.5f},
        {"first jitter", {false, 1, 0, 0, 0.375f, 0.4375f}, -0.375f, -0.4375f},
        {"jitter near a corner", {false, 1, 0, 0, 0.875f, 0.9375f}, -0.875f, -0.9375f},
        // Cells of a 2 x 2 grid: row 0 is the upper half of the pixel.
        {"grid cell of row 0, column 0", {false, 2, 0, 0, 0.5f, 0.5f}, -0.25f, -0.75f},
        {"grid cell of row 1, column 1", {false, 2, 1, 1, 0.5f, 0.5f}, -0.75f, -0.25f},
        {"jitter in a grid cell", {false, 2, 1, 0, 0.875f, 0.5f}, -0.4375f, -0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix proj, shader;
        Screenshot::Projection(Fov, Near, Far, width, height, c.sample, proj, shader);
        const Vec2 moved = PixelOf(proj, point, width, height);
        EXPECT_NEAR(moved.x - centre.x, c.dx, 1e-3f);
        EXPECT_NEAR(moved.y - centre.y, c.dy, 1e-3f);
        // Depth as the camera's, and the shader form flipped with depth -1..1.
        const Vec4 clip = proj.Transform(Vec4(point, 1.0f));
        const Vec4 centredClip = centredProj.Transform(Vec4(point, 1.0f));
        EXPECT_NEAR(clip.z / clip.w, centredClip.z / centredClip.w, 1e-6f);
        const Vec4 shaderClip = shader.Transform(Vec4(point, 1.0f));
        EXPECT_NEAR(shaderClip.x / shaderClip.w, clip.x / clip.w, 1e-5f);
        EXPECT_NEAR(shaderClip.y / shaderClip.w, -clip.y / clip.w, 1e-5f);
        EXPECT_NEAR(shaderClip.z / shaderClip.w, 2.0f * clip.z / clip.w - 1.0f, 1e-4f);
    }
}

TEST(Screenshot, FileNumberIsTheFirstWithoutAMatchingFile)
{
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        uint32_t number;
    } cases[] = {
        {"empty folder", {}, 0},
        {"whatever follows the number", {"screen_00 1 2 3.png", "screen_01.png"}, 2},
        {"a gap", {"screen_00 1 2 3.png", "screen_02 1 2 3.png"}, 1},
        {"other extensions and names", {"screen_00.dds", "shot_00.png", "screen_0.png"}, 0},
        {"letter case ignored", {"SCREEN_00 1 2 3.PNG"}, 1},
        // A prefix match: screen_100 also blocks 10 (and 1 is "01").
        {"three digits block two", {"screen_00.png", "screen_01.png", "screen_100 5 5 5.png"}, 2},
        {"three digits from 100 on", {"screen_1000.png", "screen_00.png"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TDynArray<String> names;
        for (const char* file : c.files)
            names.PushBack(String(file));
        EXPECT_EQ(Screenshot::NextFileNumber(names), c.number);
    }
    TDynArray<String> names;
    for (uint32_t n = 0; n < 10; ++n)
        names.PushBack(String::PrintfToString("screen_%.2u.png", n));
    names.PushBack(String("screen_100.png"));
    EXPECT_EQ(Screenshot::NextFileNumber(names), 11u) << "screen_100 blocks 10";
    for (uint32_t n = 11; n < 100; ++n)
        names.PushBack(String::PrintfToString("screen_%.2u.png", n));
    EXPECT_EQ(Screenshot::NextFileNumber(names), 101u) << "three digits from 100 on";
}

TEST(Screenshot, FileNameRoundsTheCameraPositionInCentimetres)
{
    EXPECT_STREQ(Screenshot::FileName(0, Vec3(12.345f, -3.2f, 1.0f)).c_str(), "screen_00 1235 -319 100.png");
    EXPECT_STREQ(Screenshot::FileName(123, Vec3(0.0f, 5.0f, -9.0f)).c_str(), "screen_123 0 500 -899.png");
}

TEST(Screenshot, TheLevelShotStateAndItsPictureCopyAreKeptAsGiven)
{
    SSceneRenderParams& params = GRender.GetReadList().m_sceneParams;
    const SSceneRenderParams saved = params;
    LevelShotState state;
    state.m_block.m_screenBlur = 0.75f;
    state.m_dof.m_enabled = true;
    state.m_radialBlur.m_strength = 0.5f;
    GRender.SetLevelShotState(state);
    LevelShotState read;
    GRender.GetLevelShotState(read);
    EXPECT_EQ(read.m_block.m_screenBlur, 0.75f);
    EXPECT_TRUE(read.m_dof.m_enabled);
    EXPECT_EQ(read.m_radialBlur.m_strength, 0.5f);
    params = saved;

    const uint8_t first[4] = {1, 2, 3, 4};
    GRender.LevelShotSetData2PNG(first, 4);
    const uint8_t second[2] = {9, 8};
    GRender.LevelShotSetData2PNG(second, 2);
    ASSERT_EQ(GRender.LevelShotPngSize(), 2);
    EXPECT_EQ(GRender.LevelShotPng()[0], 9);
    EXPECT_EQ(GRender.LevelShotPng()[1], 8);
    GRender.LevelShotSetData2PNG(nullptr, 0);
    EXPECT_EQ(GRender.LevelShotPng(), nullptr);
    EXPECT_EQ(GRender.LevelShotPngSize(), 0);
}
