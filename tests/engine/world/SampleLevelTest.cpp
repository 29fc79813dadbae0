// The sample level's records: the sun given to the scene parameters, the
// light records made of the lights, the camera's matrices.
#include "engine/render/SceneParams.h"
#include "tests/engine/world/SampleLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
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
    level.m_hasSun = true;
    level.m_sun = {30.0f, 160.0f, 1.5f, Vec3(1, 0.9f, 0.8f)};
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
