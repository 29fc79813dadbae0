// The sample level's text: what each statement places, the light records
// made of it, the camera's matrices, and lines that do not read reported
// with their number.
#include "engine/render/SceneParams.h"
#include "engine/world/SampleLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
bool Read(const std::string& text, SLevel& level, String& error)
{
    return ReadLevel(text.data(), text.size(), level, error);
}

TEST(SampleLevel, StatementsPlaceTheCameraMeshesAndLights)
{
    const std::string text = R"(# a level
camera position 0 4 -8 target 0 0 0 fov 50 near 0.5 far 80
mesh meshes\floor
mesh data\meshes\box position 1 0.5 -2 yaw 30   # turned
point position 0 2 0 range 4 inner 1 colour 1 0.5 0.25 intensity 2 specular 0.5
spot position 2 3 0 direction 0 -2 0 range 6 angles 20 30
sun pitch 30 yaw 160 intensity 1.5 colour 1 0.9 0.8
)";
    SLevel level;
    String error;
    ASSERT_TRUE(Read(text, level, error)) << error.c_str();
    EXPECT_EQ(level.m_camera.m_position, Vec3(0, 4, -8));
    EXPECT_EQ(level.m_camera.m_fov, 50.0f);
    EXPECT_EQ(level.m_camera.m_nearZ, 0.5f);
    EXPECT_EQ(level.m_camera.m_farZ, 80.0f);
    ASSERT_EQ(level.m_meshes.Count(), 2u);
    EXPECT_EQ(level.m_meshes[0].m_path, String("meshes\\floor"));
    EXPECT_EQ(level.m_meshes[0].m_position, Vec3(0, 0, 0));
    EXPECT_EQ(level.m_meshes[1].m_position, Vec3(1, 0.5f, -2));
    EXPECT_EQ(level.m_meshes[1].m_yaw, 30.0f);
    ASSERT_EQ(level.m_lights.Count(), 2u);
    const SLevelLight& point = level.m_lights[0];
    EXPECT_EQ(point.m_type, 0u);
    EXPECT_EQ(point.m_range, 4.0f);
    EXPECT_EQ(point.m_innerRange, 1.0f);
    EXPECT_EQ(point.m_colour, Vec3(1, 0.5f, 0.25f));
    EXPECT_EQ(point.m_intensity, 2.0f);
    EXPECT_EQ(point.m_specularIntensity, 0.5f);
    const SLevelLight& spot = level.m_lights[1];
    EXPECT_EQ(spot.m_type, 1u);
    EXPECT_EQ(spot.m_direction, Vec3(0, -1, 0)); // made unit
    EXPECT_EQ(spot.m_innerAngle, 20.0f);
    EXPECT_EQ(spot.m_outerAngle, 30.0f);
    ASSERT_TRUE(level.m_hasSun);
    EXPECT_EQ(level.m_sun.m_pitch, 30.0f);
    EXPECT_EQ(level.m_sun.m_yaw, 160.0f);
    EXPECT_EQ(level.m_sun.m_intensity, 1.5f);
    EXPECT_EQ(level.m_sun.m_colour, Vec3(1, 0.9f, 0.8f));
}

// The level's sun reaches the scene parameters; a level without one leaves
// them alone.
TEST(SampleLevel, TheSunGoesToTheSceneParameters)
{
    const Vec4 savedColour = GSceneParams.m_sunColor;
    const Vec4 savedDirection = GSceneParams.m_sunDirection;
    const float savedIntensity = GSceneParams.m_sunIntensity;
    const float savedPitch = GSceneParams.m_sunPitch, savedYaw = GSceneParams.m_sunYaw;
    const CCurve2DPtr savedCurve = GSceneParams.m_sunIntensityCurve;
    const float savedDuration = GSceneParams.m_sunCurveDuration, savedTime = GSceneParams.m_sunCurveTime;
    SLevel level;
    String error;
    ASSERT_TRUE(Read("sun pitch 30 yaw 160 intensity 1.5 colour 1 0.9 0.8\n", level, error)) << error.c_str();
    SetSun(level);
    const Vec3 expected = CSceneParams::DirectionFromPitchYaw(30.0f, 160.0f);
    EXPECT_NEAR(GSceneParams.m_sunDirection.x, expected.x, 1e-6f);
    EXPECT_NEAR(GSceneParams.m_sunDirection.y, expected.y, 1e-6f);
    EXPECT_NEAR(GSceneParams.m_sunDirection.z, expected.z, 1e-6f);
    EXPECT_EQ(GSceneParams.m_sunIntensity, 1.5f);
    EXPECT_EQ(GSceneParams.m_sunColor, Vec4(1, 0.9f, 0.8f, 1));

    GSceneParams.m_sunIntensity = 7.0f;
    SetSun(SLevel());
    EXPECT_EQ(GSceneParams.m_sunIntensity, 7.0f);
    GSceneParams.m_sunColor = savedColour;
    GSceneParams.m_sunDirection = savedDirection;
    GSceneParams.m_sunIntensity = savedIntensity;
    GSceneParams.m_sunPitch = savedPitch;
    GSceneParams.m_sunYaw = savedYaw;
    GSceneParams.m_sunIntensityCurve = savedCurve;
    GSceneParams.m_sunCurveDuration = savedDuration;
    GSceneParams.m_sunCurveTime = savedTime;
}

TEST(SampleLevel, LinesThatDoNotReadAreReportedAndLeaveTheLevelAsItWas)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"mesh a\nlamp position 0 0 0\n", "line 2: unknown statement \"lamp\""},
        {"mesh\n", "line 1: mesh takes a path"},
        {"mesh a position 1 2\n", "line 1: position takes 3 number(s)"},
        {"mesh a position 1 2 x\n", "line 1: \"x\" is not a number"},
        {"mesh a scale 2\n", "line 1: unknown value \"scale\" for mesh"},
        {"point range 0\n", "line 1: a light needs 0 <= inner <= range and range > 0"},
        {"point range 2 inner 3\n", "line 1: a light needs 0 <= inner <= range and range > 0"},
        {"point range nan\n", "line 1: \"nan\" is not a number"},
        {"point range 2e6\n", "line 1: \"2e6\" is out of range"},
        {"spot direction 0 0 0\n", "line 1: a spot light needs a direction"},
        {"spot angles 40 30\n", "line 1: a spot light needs 0 <= inner angle <= outer angle < 90"},
        {"spot angles 10 90\n", "line 1: a spot light needs 0 <= inner angle <= outer angle < 90"},
        {"camera fov 180\n", "line 1: the camera's fov must lie between 0 and 180 degrees"},
        {"camera near 2 far 1\n", "line 1: the camera needs 0 < near < far"},
        {"camera position 1 1 1 target 1 1 1\n", "line 1: the camera's target is its position"},
        {"sun pitch 30\nsun yaw 10\n", "line 2: a level has one sun"},
        {"sun pitch 30 colour 1 1\n", "line 1: colour takes 3 number(s)"},
    };
    for (const auto& c : cases)
    {
        SLevel level;
        level.m_meshes.PushBack(SLevelMesh{String("kept"), Vec3(0, 0, 0), 0.0f});
        String error;
        EXPECT_FALSE(Read(c.text, level, error)) << c.text;
        EXPECT_STREQ(error.c_str(), c.error);
        ASSERT_EQ(level.m_meshes.Count(), 1u) << c.text;
        EXPECT_EQ(level.m_lights.Count(), 0u) << c.text;
        EXPECT_FALSE(level.m_hasSun) << c.text;
    }
}

// The light records: the volume's box holds the whole sphere or cone, the
// spot's Y row is its direction and its angles are radians.
TEST(SampleLevel, LightRecordsHoldTheirVolume)
{
    SLevelLight point;
    point.m_position = Vec3(1, 2, 3);
    point.m_range = 4.0f;
    point.m_innerRange = 1.0f;
    point.m_colour = Vec3(1, 0.5f, 0.25f);
    point.m_intensity = 2.0f;
    point.m_specularIntensity = 0.5f;
    const CLightObject pointRecord = MakeLightObject(point);
    EXPECT_EQ(pointRecord.m_type, 0u);
    EXPECT_EQ(pointRecord.m_position.x, 1.0f);
    EXPECT_EQ(pointRecord.m_position.w, 0.0f);
    EXPECT_EQ(pointRecord.m_bounds, Box(Vec3(-3, -2, -1), Vec3(5, 6, 7)));
    EXPECT_EQ(pointRecord.m_range, 4.0f);
    EXPECT_EQ(pointRecord.m_innerRange, 1.0f);
    EXPECT_EQ(pointRecord.m_color.y, 0.5f);
    EXPECT_EQ(pointRecord.m_intensity, 2.0f);
    EXPECT_EQ(pointRecord.m_specularIntensity, 0.5f);

    SLevelLight spot;
    spot.m_type = 1;
    spot.m_position = Vec3(0, 3, 0);
    spot.m_direction = Vec3(0, -1, 0);
    spot.m_range = 3.0f;
    spot.m_innerAngle = 30.0f;
    spot.m_outerAngle = 45.0f;
    const CLightObject spotRecord = MakeLightObject(spot);
    EXPECT_EQ(spotRecord.m_type, 1u);
    EXPECT_EQ(spotRecord.m_axisY, Vec3(0, -1, 0));
    EXPECT_NEAR(Dot(spotRecord.m_axisX, spotRecord.m_axisY), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(spotRecord.m_axisZ, spotRecord.m_axisY), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(Cross(spotRecord.m_axisX, spotRecord.m_axisY), spotRecord.m_axisZ), 1.0f, 1e-6f);
    EXPECT_NEAR(spotRecord.m_innerAngle, std::numbers::pi_v<float> / 6.0f, 1e-6f);
    EXPECT_NEAR(spotRecord.m_outerAngle, std::numbers::pi_v<float> / 4.0f, 1e-6f);
    // Apex at y 3, a disc of radius 3 at y 0.
    const Box& box = spotRecord.m_bounds;
    EXPECT_NEAR(box.min.x, -3.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 3.0f, 1e-5f);
    EXPECT_NEAR(box.min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(box.max.y, 3.0f, 1e-5f);
    EXPECT_NEAR(box.min.z, -3.0f, 1e-5f);
    EXPECT_NEAR(box.max.z, 3.0f, 1e-5f);
}

// The camera's matrices take its position to the origin and its target
// straight ahead, to the middle of the screen.
// For either up axis of a level: the camera looks at its target, its planes
// map to depth 0 and 1, and the level's up is up on the screen.
TEST(SampleLevel, TheCameraLooksAtItsTarget)
{
    for (const Vec3& up : {Vec3(0, 1, 0), Vec3(0, 0, 1)})
    {
        SCOPED_TRACE(up.y);
        SLevelCamera camera;
        camera.m_position = Vec3(0, 4, -8);
        camera.m_target = Vec3(1, 0, 0);
        camera.m_fov = 60.0f;
        camera.m_nearZ = 0.5f;
        camera.m_farZ = 50.0f;
        camera.m_up = up;
        const SWorldSceneCamera made = CSampleLevel::MakeCamera(camera, 2.0f);
        const Vec3 eye = made.m_view.TransformPoint(camera.m_position);
        EXPECT_NEAR(eye.Length(), 0.0f, 1e-5f);
        const Vec3 target = made.m_view.TransformPoint(camera.m_target);
        EXPECT_NEAR(target.x, 0.0f, 1e-5f);
        EXPECT_NEAR(target.y, 0.0f, 1e-5f);
        EXPECT_LT(target.z, 0.0f);
        const Matrix viewProj = made.m_view * made.m_projection;
        for (const float distance : {0.5f, 50.0f})
        {
            // Points at the near and far distance along the view get depth 0 and 1.
            const Vec3 along = camera.m_position + (camera.m_target - camera.m_position).Normalized() * distance;
            const Vec4 clip = viewProj.Transform(Vec4(along, 1.0f));
            EXPECT_NEAR(clip.z / clip.w, distance == 0.5f ? 0.0f : 1.0f, 1e-4f);
        }
        // Up in the world is up on the screen, not sideways; the wider side
        // gets the aspect.
        const Vec4 above = viewProj.Transform(Vec4(camera.m_target + up, 1.0f));
        EXPECT_GT(above.y / above.w, 0.0f);
        EXPECT_NEAR(above.x / above.w, 0.0f, 1e-4f);
        EXPECT_NEAR(made.m_projection(0, 0) * 2.0f, made.m_projection(1, 1), 1e-6f);
        EXPECT_NEAR(made.m_fov, std::numbers::pi_v<float> / 3.0f, 1e-6f);
    }
}
} // namespace
