// The camera entity: fields of view, distance multipliers, the matrices of
// every set and variant against the projection written out here, projection
// and screen rays, stereo shift, the fade's alpha bytes, the mirrored view,
// the skybox, the correction skeletons and what reaches the render list.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr float Pi = 3.14159265358979f;
constexpr float DegToRad = Pi / 180.0f;

// The tolerance is absolute for elements up to 1 and relative above that: with 1e-5 an expected 0
// may be off by 0.00001, an expected 200 by 0.002.
void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance * std::fmax(1.0f, std::fabs(expected.m[i])))
            << "element " << i;
}

void ExpectVecNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The projection rows as the camera is to build them: eye -1, +1 or 0.
Matrix ExpectedProjection(float fov, float k, float n, float f, float d, float c, float e, bool flipped)
{
    // s is the cotangent of half the vertical field of view, 1 at 90 degrees, and k is height over
    // width, so x is scaled by k * s. The eye terms move x after the divide by d * e * (1 - c /
    // depth): nothing at the convergence depth c, and nearly the whole separation far away.
    const float s = 1.0f / std::tan(fov / 2.0f);
    // Rows multiply from the left and w is -z. This form maps depth to 0 at the near plane and 1
    // at the far one: z = -n gives 0, and z = -f gives f over a w of f.
    if (!flipped)
        return Matrix{{k * s, 0, 0, 0, 0, s, 0, 0, -d * e, 0, f / (n - f), -1, -c * d * e, 0, n * f / (n - f), 0}};
    // The flipped form turns y over and maps depth to -1 at the near plane and 1 at the far one: z
    // = -n gives -n over a w of n.
    return Matrix{
        {k * s, 0, 0, 0, 0, -s, 0, 0, -d * e, 0, -(n + f) / (f - n), -1, -c * d * e, 0, -2.0f * f * n / (f - n), 0}};
}

// Fixture with a camera attached to a test world under fixed settings. Render size, clip planes
// and stereo values are global, so SetUp replaces them with numbers the tests can calculate with,
// and TearDown puts values back for whatever runs next.
class EntityCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        // The variables are set before the camera is attached, so whatever it reads from then on
        // is already the test's setting.
        VNearZ.ForceSet(0.5f);
        VFarZ.ForceSet(200.0f);
        VStereoEyeSeparation.ForceSet(0.06f);
        VStereoSeparation.ForceSet(1.5f);
        VStereoConvergence.ForceSet(2.0f);
        m_camera.Attach(m_world.Get());
        m_world->m_camera = &m_camera;
    }
    void TearDown() override
    {
        // The world drops its pointer before the camera is detached, so it does not keep pointing
        // at a camera that has left it.
        m_world->m_camera = nullptr;
        m_camera.Detach(m_world.Get());
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        // Unlike the render size, the variables are not saved beforehand but set to these
        // written-out values. A test that changes another global has to put it back itself or add
        // it here.
        VNearZ.ForceSet(0.1f);
        VFarZ.ForceSet(3000.0f);
        VFov.ForceSet(65);
        VWeaponFov.ForceSet(50);
        VStereoEnable.ForceSet(0);
        VStereoEyeSeparation.ForceSet(0.0f);
        VStereoSeparation.ForceSet(0.0f);
        VStereoConvergence.ForceSet(0.35f);
        GGameMenuManager.m_drawMenuLevel = 0;
        GGameMenuManager.m_videoMode = 0;
    }

    // A camera at p turned by yaw about z.
    void Place(const Vec3& p, float yaw)
    {
        // The update is called directly instead of waiting for a transform tick. It also makes the
        // camera take up changed stereo variables, so tests set those first and then place the
        // camera, even at the same spot.
        m_camera.SetLocalTransform(p, Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), yaw));
        m_camera.TransformUpdateCamera();
    }

    // The world is declared before the camera and therefore outlives it, since members are
    // destroyed in reverse order.
    CTestWorld m_world;
    CEntityCamera m_camera;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
};

TEST_F(EntityCamera, FieldsOfViewFollowTheVariablesTheMultiplierAndTheWeaponBlend)
{
    // The multiplier scales the world view but not its base: 80 x 0.5 gives 40 while the base
    // stays 80. The blend moves the weapon's view from its own angle towards the world's: 60 and
    // 80 at 0.5 give 70, at 1 the full 80.
    struct SCase
    {
        int fov, weaponFov;
        float multiplier, blend;
        bool animated;
        float world, base, weapon; // degrees
    } cases[] = {
        {65, 50, 1.0f, 0.0f, false, 65.0f, 65.0f, 50.0f}, {80, 50, 0.5f, 0.0f, false, 40.0f, 80.0f, 50.0f},
        {80, 60, 1.0f, 1.0f, false, 80.0f, 80.0f, 80.0f}, {80, 60, 1.0f, 0.5f, false, 80.0f, 80.0f, 70.0f},
        {80, 60, 1.0f, 0.0f, true, 30.0f, 30.0f, 60.0f}, // the animation's 30 stays
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << " multiplier " << c.multiplier << " blend " << c.blend);
        // The preset 30 degrees matches none of the other expected values, so it can only remain
        // where an animated field of view keeps the variables from overwriting it.
        m_camera.m_fov[CAMERA_MODE_WORLD] = m_camera.m_baseFov[CAMERA_MODE_WORLD] = 30.0f * DegToRad;
        m_camera.SetAnimatedFOV(c.animated);
        VFov.ForceSet(c.fov);
        VWeaponFov.ForceSet(c.weaponFov);
        m_camera.SetWeaponFOVBlend(c.blend);
        // The multiplier is set last, when variables, animation flag and blend are all in place,
        // so the fields read below reflect the whole case.
        m_camera.SetFOVMult(c.multiplier);
        EXPECT_NEAR(m_camera.m_fov[CAMERA_MODE_WORLD], c.world * DegToRad, 1e-5f);
        EXPECT_NEAR(m_camera.m_baseFov[CAMERA_MODE_WORLD], c.base * DegToRad, 1e-5f);
        EXPECT_NEAR(m_camera.m_fov[CAMERA_MODE_WEAPON], c.weapon * DegToRad, 1e-5f);
        // With true as the second argument the effective angle is the base one, so the multiplier
        // does not show in it.
        EXPECT_NEAR(m_camera.GetEffectiveFOVInRadians(CAMERA_MODE_WORLD, true), c.base * DegToRad, 1e-5f);
    }
    m_camera.SetAnimatedFOV(false);
    GGameMenuManager.m_drawMenuLevel = 1;
    // The weapon set is asked here, although its own variable still holds 60 from the last case:
    // the menu angle replaces it.
    EXPECT_NEAR(m_camera.GetEffectiveFOVInRadians(CAMERA_MODE_WEAPON, false), 58.0f * DegToRad, 1e-5f)
        << "menus over the world take r_menu_fov";
}

// m = 0.5 / tan(angle / 2 x fov / 65), angles and fov in degrees.
TEST_F(EntityCamera, DistanceMultipliersFollowTheDissolveAnglesAndTheFov)
{
    // Traced through the formula: angle 1 at fov 65 gives 0.5 / tan(0.5 degrees) = 57.29. Doubling
    // either the angle or the fov gives 0.5 / tan(1 degree) = 28.65, and 90 at fov 65 gives 0.5 /
    // tan(45 degrees) = 0.5. The fixed-angle value halves with the doubled fov but ignores the
    // object angle.
    struct SCase
    {
        float fov, objectAngle, mirrorAngle;
        float object, mirror, fixedAngle;
    } cases[] = {
        {65.0f, 1.0f, 7.0f, 57.2943f, 8.1749f, 572957.8f},
        {130.0f, 1.0f, 7.0f, 28.6450f, 4.0722f, 286478.9f},
        {65.0f, 2.0f, 90.0f, 28.6450f, 0.5f, 572957.8f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fov);
        VDissolveAngle.ForceSet(c.objectAngle);
        VDissolveAngleMirror.ForceSet(c.mirrorAngle);
        // The field is written directly, which leaves the fov variable and the multiplier out of
        // the calculation. The dissolve angles have to be set before the update, as the
        // multipliers are stored by it.
        m_camera.m_fov[CAMERA_MODE_WORLD] = c.fov * DegToRad;
        m_camera.UpdateDistanceVisMult();
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_Camera), c.object, c.object * 1e-4f);
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_Mirror), c.mirror, c.mirror * 1e-4f);
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_FixedAngle), c.fixedAngle, c.fixedAngle * 2e-3f);
        // Shadows, lights and decals follow their own angles (4, 3 and 1 by default).
        const float shadow = 0.5f / std::tan(2.0f * DegToRad * c.fov / 65.0f);
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_Shadows), shadow, shadow * 1e-4f);
        const float light = 0.5f / std::tan(1.5f * DegToRad * c.fov / 65.0f);
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_Lights), light, light * 1e-4f);
        const float decals = 0.5f / std::tan(0.5f * DegToRad * c.fov / 65.0f);
        EXPECT_NEAR(m_camera.GetDistanceVisMult(EVM_Decals), decals, decals * 1e-4f);
    }
    // Anchors the formula itself to a plain number: the shadow angle of 4 degrees at fov 65 has a
    // half angle of 2 degrees. Without it, the expectations above rest on the same expression
    // throughout.
    EXPECT_NEAR(0.5f / std::tan(2.0f * DegToRad), 14.32f, 0.01f);
    // TearDown does not restore the dissolve angles, so the test does.
    VDissolveAngle.ForceSet(1.0f);
    VDissolveAngleMirror.ForceSet(7.0f);
}

// Every set and variant, with and without stereo and under the menus' fov.
TEST_F(EntityCamera, MatricesOfEverySetAndVariantFollowTheProjection)
{
    struct SCase
    {
        bool stereo;
        int menuLevel;
    } cases[] = {{false, 0}, {true, 0}, {true, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << " menu level " << c.menuLevel);
        // Stereo and menu level are set before the camera is placed, because the matrices compared
        // below are the ones built by that update.
        VStereoEnable.ForceSet(c.stereo ? 1 : 0);
        GGameMenuManager.m_drawMenuLevel = c.menuLevel;
        // With a multiplier other than 1 the world's current and base angles differ, so a matrix
        // built from the wrong one of the two fails.
        m_camera.SetFOVMult(0.8f);
        Place(Vec3(3.0f, -2.0f, 1.5f), 0.7f);

        // The separation is the product of two variables, here 0.06 x 1.5 = 0.09. Without stereo
        // it is 0, and the left and right projections lose their eye terms.
        const float d = c.stereo ? VStereoEyeSeparation.GetFloat() * VStereoSeparation.GetFloat() : 0.0f;
        const float conv = VStereoConvergence.GetFloat();
        EXPECT_EQ(m_camera.m_stereoOn, c.stereo);
        EXPECT_FLOAT_EQ(m_camera.m_stereoSeparation, d);
        const float k = 720.0f / 1280.0f;
        Matrix view;
        // The view is the inverse of the camera's world matrix, calculated here from the transform
        // manager instead of being read from the camera.
        Math::MatInverseFull(&view, GTransformManager->GetWorldMatrix(m_camera.m_transformId));
        ExpectMatrixNear(m_camera.GetView(), view, 1e-5f);
        ExpectVecNear(m_camera.GetWorldPosition(), Vec3(3.0f, -2.0f, 1.5f));

        for (uint32_t set = 0; set < CAMERA_MODE_COUNT; ++set)
        {
            const float menu = VMenuFov.GetFloat() * DegToRad;
            // While menus are drawn, one angle replaces both the current and the base one, for the
            // world and the weapon set alike.
            const float a = c.menuLevel ? menu : m_camera.m_fov[set];
            const float b = c.menuLevel ? menu : m_camera.m_baseFov[set];
            // Indexed by variant, so the order has to match the enum: left, right, centre.
            const float eyes[3] = {-1.0f, 1.0f, 0.0f};
            for (uint32_t v = 0; v < CEntityCamera::VARIANT_COUNT; ++v)
            {
                SCOPED_TRACE(testing::Message() << "set " << set << " variant " << v);
                const auto mode = static_cast<ECameraMode>(set);
                const auto variant = static_cast<CEntityCamera::EVariant>(v);
                const auto get = [&](CEntityCamera::EMatrixArray array)
                { return m_camera.GetMatrix(mode, array, variant); };
                const Matrix p = ExpectedProjection(a, k, 0.5f, 200.0f, d, conv, eyes[v], false);
                // The flipped projection of the centre uses the base angle, while those of the two
                // eyes use the current one. At multiplier 0.8 this makes a visible difference in
                // the world set.
                const Matrix q = ExpectedProjection(v == CEntityCamera::VARIANT_CENTRE ? b : a, k, 0.5f, 200.0f, d,
                                                    conv, eyes[v], true);
                // The inverse of the base projection belongs to the unflipped form with the base
                // angle, in all three variants.
                const Matrix base = ExpectedProjection(b, k, 0.5f, 200.0f, d, conv, eyes[v], false);
                ExpectMatrixNear(get(CEntityCamera::MATRIX_PROJ), p, 1e-5f);
                ExpectMatrixNear(get(CEntityCamera::MATRIX_FLIPPED_PROJ), q, 1e-5f);
                // Vectors are rows, so the view stands to the left of the projection. Products get
                // ten times the tolerance of the plain projections because rounding adds up in
                // them.
                ExpectMatrixNear(get(CEntityCamera::MATRIX_VIEW_PROJ), view * p, 1e-4f);
                ExpectMatrixNear(get(CEntityCamera::MATRIX_FLIPPED_VIEW_PROJ), view * q, 1e-4f);
                // Inverses are tested by multiplying back to the identity, which needs no second
                // inversion in the test.
                ExpectMatrixNear(get(CEntityCamera::MATRIX_INV_PROJ) * p, Matrix::Identity(), 1e-4f);
                ExpectMatrixNear(get(CEntityCamera::MATRIX_INV_BASE_PROJ) * base, Matrix::Identity(), 1e-4f);
                ExpectMatrixNear(get(CEntityCamera::MATRIX_INV_VIEW_PROJ) * (view * p), Matrix::Identity(), 1e-4f);
            }
        }
    }
}

TEST_F(EntityCamera, ProjectionAndScreenRaysMeetAndPointsBehindDoNotProject)
{
    Place(Vec3(0.0f, 0.0f, 0.0f), 0.0f); // looking along -z
    // The last two points have a positive z and lie behind the camera. One is only 0.5 behind, as
    // far as the near plane is in front, so a check on distance without the sign would let it
    // through.
    struct SCase
    {
        Vec3 point;
        bool projects;
    } cases[] = {
        {{0.0f, 0.0f, -10.0f}, true},
        {{2.0f, -1.0f, -5.0f}, true},
        {{0.0f, 0.0f, 10.0f}, false},
        {{3.0f, 1.0f, 0.5f}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        Vec3 screen;
        ASSERT_EQ(m_camera.ProjectToScreen(screen, c.point), c.projects);
        if (!c.projects)
            continue;
        // GetRay counts rows from the top, ProjectToScreen from the bottom.
        Vec3 nearPoint, farPoint;
        m_camera.GetRay(Vec2(screen.x, 720.0f - screen.y), nearPoint, farPoint);
        // The near plane is at 0.5 from SetUp, and the camera looks along -z from the origin.
        EXPECT_NEAR(nearPoint.z, -0.5f, 1e-3f) << "on the near plane";
        // Only directions are compared, since the depth is lost in the screen position: the point
        // may lie anywhere along the ray.
        const Vec3 dir = (farPoint - nearPoint).Normalized();
        const Vec3 toPoint = (c.point - nearPoint).Normalized();
        EXPECT_NEAR(Dot(dir, toPoint), 1.0f, 1e-5f) << "the ray passes through the point";
    }
    Vec3 centre;
    ASSERT_TRUE(m_camera.ProjectToScreen(centre, Vec3(0.0f, 0.0f, -10.0f)));
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
}

TEST_F(EntityCamera, StereoShiftClampsTheDepthBetweenConvergenceAndOneHundred)
{
    VStereoEnable.ForceSet(1);
    // Placing the camera makes it take up the stereo switch. Separation and convergence are read
    // from it only afterwards.
    Place(Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    const float s = m_camera.m_stereoSeparation, c = m_camera.m_stereoConvergence;
    ASSERT_TRUE(m_camera.m_stereoOn);
    // With separation 0.09 and convergence 2, depth 10 gives 0.09 - 0.18 / 10 = 0.072. Depth 150
    // is held to 100 and gives 0.0882, and depth 1 is raised to 2, where both terms cancel.
    struct SCase
    {
        float depth, clamped;
    } cases[] = {{10.0f, 10.0f}, {150.0f, 100.0f}, {100.0f, 100.0f}, {1.0f, 2.0f}};
    // The clamped column is written for a convergence of exactly 2, so another value would make
    // the table wrong.
    ASSERT_EQ(c, 2.0f);
    ASSERT_NEAR(s, 0.09f, 1e-6f);
    for (const SCase& k : cases)
        EXPECT_FLOAT_EQ(m_camera.GetStereoShift(k.depth), s - c * s / k.clamped) << k.depth;
    EXPECT_NEAR(m_camera.GetStereoShift(1.0f), 0.0f, 1e-7f) << "below the convergence: no shift";
    // Nearer than the near plane at 0.5 the result is compared exactly with 0, whereas at depth 1
    // the zero comes out of a subtraction and may carry rounding.
    EXPECT_EQ(m_camera.GetStereoShift(0.2f), 0.0f) << "in front of the near plane";
    VStereoEnable.ForceSet(0);
    Place(Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(m_camera.GetStereoShift(10.0f), 0.0f);
}

TEST_F(EntityCamera, FadeDrawsItsAlphaByteOnceAndHandsOnTheClearRequest)
{
    // The bytes fit alpha times 256, rounded and held to 0 to 255: 0.99 gives 253.44 and so 253,
    // 0.995 gives 254.72 and so 255, and 1 gives 256, which is capped. Scaling by 255 would turn
    // 0.99 into 252.
    struct SCase
    {
        float alpha;
        uint8_t byte;
    } cases[] = {{-0.2f, 0},   {0.0f, 0},     {0.25f, 64}, {0.5f, 128},
                 {0.99f, 253}, {0.995f, 255}, {1.0f, 255}, {3.0f, 255}};
    for (const SCase& c : cases)
        EXPECT_EQ(CEntityCamera::FadeAlphaByte(c.alpha), c.byte) << c.alpha;

    // Two sources are set to different values so that the loop below shows every source being
    // cleared, not just the strongest.
    m_camera.SetFade(FADE_SOURCE_SCRIPT, 0.4f);
    m_camera.SetFade(FADE_SOURCE_CUTSCENE, 0.7f);
    m_camera.RequestClearSurroundMonitors();
    CRenderList& list = GRender.GetCurrentRenderList();
    // The render list is shared, so the flag is zeroed first to show that the 1 comes from this
    // call, and again at the end for later tests.
    list.m_clearSurroundMonitors = 0;
    m_camera.RenderFade();
    for (float fade : m_camera.m_fades)
        EXPECT_EQ(fade, 0.0f) << "the sources set their fades again every frame";
    EXPECT_EQ(list.m_clearSurroundMonitors, 1);
    // The request moves from the camera to the list: once handed on, it is gone from the camera
    // and does not repeat next frame.
    EXPECT_FALSE(m_camera.m_clearSurroundMonitors);
    list.m_clearSurroundMonitors = 0;
}

// A point reflected in the mirror plane seen by the mirrored view lands where
// the point itself lands in the camera's view, with y turned over.
TEST_F(EntityCamera, MirroredViewSeesTheReflectionWithYTurnedOver)
{
    Place(Vec3(1.0f, 2.0f, 3.0f), 0.4f);
    // The matrix is kept from before the first update, which has no global mirror to work with and
    // has to leave it as it was.
    const Matrix untouched = m_camera.m_mirrorView;
    m_camera.UpdateMirror();
    EXPECT_EQ(m_camera.m_mirrorView, untouched) << "nothing without a mirror";

    const Vec3 n = Vec3(0.3f, 0.2f, 1.0f).Normalized();
    const float w = -0.5f;
    CEntityMirror mirror;
    // UpdateMirror needs a global mirror. The registration is taken back right after the update,
    // before the local mirror is destroyed.
    mirror.SetGlobal(true, true);
    m_world->m_mirrorPlane = Vec4(n.x, n.y, n.z, w);
    m_camera.UpdateMirror();
    mirror.SetGlobal(false, false);
    for (const Vec3& p : {Vec3(0.0f, 0.0f, 0.0f), Vec3(4.0f, -1.0f, 2.0f), Vec3(-3.0f, 5.0f, -2.0f)})
    {
        // Reflection in the plane Dot(n, p) + w = 0 moves a point by twice its signed distance.
        // The origin has distance -0.5, so it lands on n itself, one unit along the normal.
        const Vec3 reflected = p - n * (2.0f * (Dot(n, p) + w));
        const Vec3 seen = m_camera.GetView().TransformPoint(p);
        const Vec3 mirrored = m_camera.m_mirrorView.TransformPoint(reflected);
        EXPECT_NEAR(mirrored.x, seen.x, 1e-4f);
        // Only y changes sign between the two views; x and the depth stay as the camera sees them.
        EXPECT_NEAR(mirrored.y, -seen.y, 1e-4f);
        EXPECT_NEAR(mirrored.z, seen.z, 1e-4f);
    }
    ExpectMatrixNear(m_camera.m_mirrorViewProj, m_camera.m_mirrorView * m_camera.GetProjection(), 1e-4f);
    ExpectMatrixNear(m_camera.m_mirrorInvViewProj * m_camera.m_mirrorViewProj, Matrix::Identity(), 1e-4f);
    // The mirror keeps a second projection whose y scale is negated, the counterpart to the y that
    // the mirrored view already turns over.
    EXPECT_EQ(m_camera.m_mirrorProj[1](1, 1), -m_camera.GetProjection()(1, 1));
}

TEST_F(EntityCamera, ParentedSkyboxFollowsTheCamera)
{
    CEntity sky(CEntity::TYPE_DUMMY);
    sky.Attach(m_world.Get());
    // The offset of 7 tells the child apart from the skybox transform: with the camera at z = 9
    // the child is at 7 when flat and at 16 otherwise.
    sky.SetLocalPosition(Vec3(0.0f, 0.0f, 7.0f));
    for (bool flat : {true, false})
    {
        SCOPED_TRACE(flat);
        m_camera.ParentSkybox(&sky, flat);
        // Two heights are needed to see the difference: the flat skybox stays at z = 0 for both,
        // while the other follows the camera up.
        for (float z : {4.0f, 9.0f})
        {
            Place(Vec3(5.0f, -3.0f, z), 0.3f);
            const float expectedZ = flat ? 0.0f : z;
            ExpectVecNear(GTransformManager->GetWorldMatrix(m_camera.GetSkyboxTransformId()).GetTranslation(),
                          Vec3(5.0f, -3.0f, expectedZ));
            SCOPED_TRACE("the child follows at once");
            ExpectVecNear(sky.GetWorldPosition(), Vec3(5.0f, -3.0f, expectedZ + 7.0f));
        }
    }
    // The sky is a local entity, so it leaves the camera's skybox transform and then the world
    // before the test ends.
    m_camera.UnparentSkybox(&sky);
    EXPECT_EQ(sky.GetParent(), nullptr);
    sky.Detach(m_world.Get());
}

TEST_F(EntityCamera, CorrectionSkeletonsAreKeptOnceInOrder)
{
    CAnimAnimatedSkeleton a, b, c;
    m_camera.RegisterFovCorrectionSkeleton(&a);
    m_camera.RegisterFovCorrectionSkeleton(&b);
    // Registering the same skeleton again adds no second entry, so three remain after four calls.
    m_camera.RegisterFovCorrectionSkeleton(&a);
    m_camera.RegisterFovCorrectionSkeleton(&c);
    ASSERT_EQ(m_camera.m_fovCorrectionSkeletons.Count(), 3u);
    m_camera.UnregisterFovCorrectionSkeleton(&a);
    ASSERT_EQ(m_camera.m_fovCorrectionSkeletons.Count(), 2u);
    // Removal closes the gap and keeps the order. Filling the place of the first entry with the
    // last one would leave c before b.
    EXPECT_EQ(m_camera.m_fovCorrectionSkeletons[0], &b);
    EXPECT_EQ(m_camera.m_fovCorrectionSkeletons[1], &c);
    // Skeletons not attached to the world take the camera's update as a
    // no-op (what the update writes is the attachment tests' concern).
    m_camera.TransformUpdateCamera();
}

TEST_F(EntityCamera, MainViewGatherWritesEveryStereoSlotOfBothSets)
{
    VStereoEnable.ForceSet(1);
    Place(Vec3(1.0f, 1.0f, 1.0f), 1.1f);
    CRenderList& list = GRender.GetCurrentRenderList();
    // Zero is a marker here: the near plane is 0.5, so any write by the gather would show. The
    // second argument selects the view, and 3 is the one that writes.
    list.m_nearZ = 0.0f;
    m_camera.GatherRenderListPerChunk(0, 2, Box::Empty());
    EXPECT_EQ(list.m_nearZ, 0.0f) << "only the main view writes";

    m_camera.m_weaponInFrontForcedOff = true;
    m_camera.GatherRenderListPerChunk(0, 3, Box::Empty());
    // The list's slots: centre, left, right.
    const CEntityCamera::EVariant variants[3] = {CEntityCamera::VARIANT_CENTRE, CEntityCamera::VARIANT_LEFT,
                                                 CEntityCamera::VARIANT_RIGHT};
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        const auto get = [&](ECameraMode mode, CEntityCamera::EMatrixArray array)
        { return m_camera.GetMatrix(mode, array, variants[slot]); };
        EXPECT_EQ(list.m_cameraProj[slot], get(CAMERA_MODE_WORLD, CEntityCamera::MATRIX_PROJ));
        // The shader matrices of the list are the flipped ones with y turned over, while the plain
        // names hold the unflipped projection.
        EXPECT_EQ(list.m_cameraShaderViewProj[slot], get(CAMERA_MODE_WORLD, CEntityCamera::MATRIX_FLIPPED_VIEW_PROJ));
        EXPECT_EQ(list.m_weaponViewProj[slot], get(CAMERA_MODE_WEAPON, CEntityCamera::MATRIX_VIEW_PROJ));
        EXPECT_EQ(list.m_weaponShaderProj[slot], get(CAMERA_MODE_WEAPON, CEntityCamera::MATRIX_FLIPPED_PROJ));
    }
    EXPECT_EQ(list.m_view, m_camera.GetView());
    EXPECT_EQ(list.m_nearZ, 0.5f);
    EXPECT_EQ(list.m_farZ, 200.0f);
    EXPECT_EQ(list.m_stereo, 1);
    EXPECT_EQ(list.m_stereoSeparation, m_camera.m_stereoSeparation);
    // Follows from the flag forced off before the gather.
    EXPECT_EQ(list.m_weaponInFront, 0);
    EXPECT_FLOAT_EQ(list.m_cameraFov, m_camera.m_fov[CAMERA_MODE_WORLD]);
    EXPECT_FLOAT_EQ(list.m_weaponFov, m_camera.m_fov[CAMERA_MODE_WEAPON]);
}

TEST_F(EntityCamera, DetachFreesTheSkyboxTransform)
{
    const int skybox = m_camera.GetSkyboxTransformId();
    EXPECT_NE(skybox, CTransformManager::InvalidId);
    // The skybox has a transform of its own beside the camera's, taken on attachment and given
    // back on detachment.
    EXPECT_NE(skybox, m_camera.m_transformId);
    m_camera.Detach(m_world.Get());
    EXPECT_EQ(m_camera.GetSkyboxTransformId(), CTransformManager::InvalidId);
    // Attached again so that the Detach in TearDown finds the camera in the state it has after
    // SetUp.
    m_camera.Attach(m_world.Get());
    EXPECT_NE(m_camera.GetSkyboxTransformId(), CTransformManager::InvalidId);
}
} // namespace
