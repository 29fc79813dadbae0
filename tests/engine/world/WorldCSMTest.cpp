// The sun's cascade fit on the world's camera: the splits, the
// slices' bounding spheres, the texel snapping, both matrix forms, the forced
// range, and shadow ranges that leave nothing to fit. No device: the shadow
// map's side comes from r_shadows_res (2048 by default, tiles of 1024).
#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SceneParams.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drives the cascade code with a camera of known placement and projection, and compares the
// results with geometry worked out again from View, LightView and the frustum corners. The fixture
// sets the shared scene, render and console values, attaches its own camera to a test world and
// puts the values back afterwards. The early tests call the split, sphere and box steps directly.
// The later ones run them together through UpdateCSMMatrices, Tick or PausedTick and read the
// radii and matrices the world keeps. A camera move goes through SetCamera, which also updates the
// camera's matrices.
constexpr float TileSide = 1024.0f;

// A camera at eye turned by yaw about y and pitch about x (world to camera
// is the inverse of that placement).
Matrix View(const Vec3& eye, float yaw, float pitch)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Camera axes in the world, as rows of the camera-to-world matrix.
    const Vec3 x(cy, 0.0f, -sy);
    const Vec3 y(sy * sp, cp, cy * sp);
    const Vec3 z(sy * cp, -sp, cy * cp);
    // Points are row vectors multiplied from the left, so the camera axes fill the columns and the
    // translation sits in row 3.
    Matrix view = Matrix::Identity();
    for (int i = 0; i < 3; ++i)
    {
        view(i, 0) = (&x.x)[i];
        view(i, 1) = (&y.x)[i];
        view(i, 2) = (&z.x)[i];
    }
    // Takes the eye to the origin. With no turn, an eye at (10, 2, 5) gives a row 3 of (-10, -2,
    // -5).
    view(3, 0) = -Dot(eye, x);
    view(3, 1) = -Dot(eye, y);
    view(3, 2) = -Dot(eye, z);
    return view;
}

// The light frame for a sun direction: f towards the sun, r and u across.
Matrix LightView(const Vec3& sun)
{
    const Vec3 f = (-sun).Normalized();
    // The up vector need not be perpendicular to f, so the cross product is normalized. u needs no
    // such step, being the product of two perpendicular unit vectors.
    const Vec3 r = Cross(RUtils::GetUpDir(sun), f).Normalized();
    const Vec3 u = Cross(f, r);
    // The translation stays zero: the light frame is a pure rotation about the world origin, so
    // lengths measured in it equal world lengths.
    Matrix m = Matrix::Identity();
    for (int i = 0; i < 3; ++i)
    {
        m(i, 0) = (&r.x)[i];
        m(i, 1) = (&u.x)[i];
        m(i, 2) = (&f.x)[i];
    }
    return m;
}

Vec3 Project(const Matrix& m, const Vec3& p)
{
    // Dividing by w lets the same helper serve affine and perspective matrices.
    const Vec4 h = m.Transform(Vec4(p, 1.0f));
    return Vec3(h.x, h.y, h.z) / h.w;
}

// NaN and both infinities count as not finite, so one bad element fails the whole matrix.
bool Finite(const Matrix& m)
{
    for (float value : m.m)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Gives each test the same sun, shadow range, target size, clip distances and camera. The test
// bodies then change just what they are about.
class WorldCSM : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These globals outlive the test, so their values are kept here for TearDown. The console
        // variables are not saved; TearDown writes fixed values to them.
        m_savedDirection = GSceneParams.m_sunDirection;
        m_savedRange = GSceneParams.m_sunShadowRange[0];
        GSceneParams.m_sunDirection = Vec4(0.3f, -1.0f, 0.2f, 0.0f);
        GSceneParams.m_sunShadowRange[0] = 50.0f;
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = 1600;
        GRender.m_renderHeight = 900;
        VNearZ.ForceSet(0.5f);
        VFarZ.ForceSet(500.0f);
        m_camera.Attach(m_world.Get());
        // The projection scale is 1 / tan(fov / 2), so this angle, about 79.6 degrees, gives
        // exactly 1.2.
        m_camera.m_fov[CAMERA_MODE_WORLD] = m_camera.m_baseFov[CAMERA_MODE_WORLD] = 2.0f * std::atan(1.0f / 1.2f);
        m_camera.SetAnimatedFOV(true);
        m_world->m_camera = &m_camera;
        // Comes last, so that the camera's update runs with the target size, clip distances and
        // field of view already in place.
        SetCamera(Vec3(10.0f, 2.0f, 5.0f), 0.6f, -0.2f);
    }
    void TearDown() override
    {
        // The world must let go of the pointer first: the camera is a fixture member and is
        // destroyed before the world.
        m_world->m_camera = nullptr;
        m_camera.Detach(m_world.Get());
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        VNearZ.ForceSet(0.1f);
        VFarZ.ForceSet(3000.0f);
        GSceneParams.m_sunDirection = m_savedDirection;
        GSceneParams.m_sunShadowRange[0] = m_savedRange;
        VShadowsCSMSplitFactor.ForceSet(0.8f);
        VShadowsCSMForceShadowRange.ForceSet(0.0f);
        VShadowsCSMZMinOffset.ForceSet(2000.0f);
    }

    // The camera placed at eye (its world matrix the inverse of that view)
    // and updated: near 0.5, far 500, a 16:9 target and a projection scale
    // of 1.2.
    void SetCamera(const Vec3& eye, float yaw, float pitch)
    {
        Matrix placement;
        // The camera takes a placement, camera to world, while View gives the opposite direction,
        // hence the inverse.
        Math::MatInverseFull(&placement, View(eye, yaw, pitch));
        // Leaves the rotation alone for the quaternion; the position is passed separately as eye.
        placement.SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
        m_camera.SetLocalTransform(eye, Quaternion(placement));
        m_camera.TransformUpdateCamera();
    }

    // The camera frustum between two distances beyond its near plane, in
    // the world.
    void SliceCorners(Vec3* out, float nearDist, float farDist) const
    {
        Matrix inverse;
        // With row vectors, view times projection goes from world to clip space, so its inverse
        // brings clip corners back into the world.
        Math::MatInverseFull(&inverse, m_camera.GetView() * m_camera.GetProjection());
        Frustum::GetFrustumVertsCustomNearFar(out, inverse, nearDist, farDist);
    }

    // Declared before the camera, so it is constructed first and destroyed last.
    CTestWorld m_world;
    CEntityCamera m_camera;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
    Vec4 m_savedDirection;
    float m_savedRange = 0.0f;
};

// A lambda of 0 is the uniform split, 1 the logarithmic one, and values between blend the two
// linearly.
TEST_F(WorldCSM, SplitsBlendUniformAndLogarithmic)
{
    // Near 1, far 31: a range of 30 and b = 31.
    struct SCase
    {
        float lambda;
        float d1, d2;
    };
    // The logarithmic split i is 31^(i/3) - 1, about 2.14 and 8.87, against 10 and 20 for the
    // uniform one. Half and half gives about 6.07 and 14.43.
    const float log1 = std::cbrt(31.0f) - 1.0f, log2 = std::cbrt(31.0f * 31.0f) - 1.0f;
    const SCase cases[] = {
        {0.0f, 10.0f, 20.0f},
        {1.0f, log1, log2},
        {0.5f, 0.5f * (10.0f + log1), 0.5f * (20.0f + log2)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.lambda);
        VShadowsCSMSplitFactor.ForceSet(c.lambda);
        float d[4];
        CWorld::CSMComputeSplits(d, 1.0f, 31.0f);
        // Splits are distances beyond the near plane, so they run from 0 to far minus near, here
        // 30, whatever the lambda.
        EXPECT_FLOAT_EQ(d[0], 0.0f);
        EXPECT_NEAR(d[1], c.d1, 1e-4f);
        EXPECT_NEAR(d[2], c.d2, 1e-4f);
        EXPECT_FLOAT_EQ(d[3], 30.0f);
    }
}

// Two conditions together pin the sphere down: no corner lies outside it, and the farthest one
// touches it. The first alone would accept a sphere that is far too large.
TEST_F(WorldCSM, FrustumSphereHoldsItsSliceTightly)
{
    struct SCase
    {
        float nearDist, farDist;
        Matrix lightView;
    };
    // The slice from 5 to 5 has no depth: its near and far corners coincide, yet the sphere must
    // still reach them. The turned light frames check that the centre is given in light space.
    const SCase cases[] = {
        {0.0f, 3.0f, Matrix::Identity()},
        {3.0f, 12.0f, Matrix::Identity()},
        {12.0f, 50.0f, Matrix::Identity()},
        {5.0f, 5.0f, Matrix::Identity()},
        {0.0f, 3.0f, LightView(Vec3(0.3f, -1.0f, 0.2f))},
        {12.0f, 50.0f, LightView(Vec3(-0.7f, -0.2f, 0.5f))},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nearDist << ".." << c.farDist);
        Vec3 centre;
        float radius = 0.0f;
        m_world->CSMComputeFrustumSphere(centre, radius, c.nearDist, c.farDist, c.lightView);
        Vec3 corners[8];
        SliceCorners(corners, c.nearDist, c.farDist);
        float farthest = 0.0f;
        for (const Vec3& corner : corners)
        {
            // The centre is in light space, so the world corner has to be taken there before
            // measuring.
            const float distance = (c.lightView.TransformPoint(corner) - centre).Length();
            EXPECT_LE(distance, radius * (1.0f + 1e-5f));
            farthest = std::max(farthest, distance);
        }
        // Some corner lies on the sphere.
        EXPECT_NEAR(farthest, radius, radius * 1e-4f);
    }
}

// The box may move just in steps of a texel, which keeps shadow edges from crawling as the camera
// moves. The test nudges the camera by fractions of a texel and counts the steps the box takes.
TEST_F(WorldCSM, BoxSnapsToWholeTexels)
{
    // Light frame = world frame, so moving the camera along world x and y
    // moves the slice's sphere by as much in light x and y.
    const Matrix lightView = Matrix::Identity();
    const float nearDist = 2.0f, farDist = 10.0f;
    Vec3 centre;
    float radius = 0.0f;
    const Vec3 eye(120.0f, 80.0f, 5.0f);
    SetCamera(eye, 0.6f, -0.2f);
    m_world->CSMComputeFrustumSphere(centre, radius, nearDist, farDist, lightView);
    // The sphere's diameter spread over one tile: a radius of 10 would give 20 / 1024, about
    // 0.0195 world units.
    const float texel = 2.0f * radius / TileSide;
    // The shift below and the expected steps are worked out on the positive side, where rounding
    // down and cutting off the fraction agree.
    ASSERT_GT(centre.x, 0.0f);
    ASSERT_GT(centre.y, 0.0f);
    // Place the sphere's centre a quarter into a texel on both axes.
    const Vec3 shift(std::floor(centre.x / texel) * texel + 0.25f * texel - centre.x,
                     std::floor(centre.y / texel) * texel + 0.25f * texel - centre.y, 0.0f);
    // The turn stays the same, so moving the eye moves the sphere's centre by exactly the shift. A
    // centre at 10.6 texels, for instance, goes back by 0.35 to 10.25.
    const Vec3 base = eye + shift;

    SetCamera(base, 0.6f, -0.2f);
    Vec3 boxMin, boxMax;
    m_world->CSMComputeCascadeBSphere(boxMin, boxMax, radius, lightView, nearDist, farDist);
    // The box keeps the sphere's full diameter, in depth as well, so its size does not depend on
    // how the camera is turned.
    EXPECT_NEAR(boxMax.x - boxMin.x, 2.0f * radius, 1e-4f);
    EXPECT_NEAR(boxMax.z - boxMin.z, 2.0f * radius, 1e-4f);

    struct SCase
    {
        float moveX, moveY; // in texels
        float stepsX, stepsY;
    };
    // Starting from 0.25, a move of 0.5 ends at 0.75 and stays in the same texel, while 1.5 ends
    // at 1.75, one step on. Rounding to the nearest texel would already step at 0.75, so these
    // cases tell it from rounding down.
    const SCase cases[] = {{0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.6f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.0f, 0.0f},
                           {1.5f, 0.0f, 1.0f, 0.0f}, {0.0f, 3.2f, 0.0f, 3.0f}, {2.5f, 1.1f, 2.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.moveX << ", " << c.moveY);
        SetCamera(base + Vec3(c.moveX * texel, c.moveY * texel, 0.0f), 0.6f, -0.2f);
        Vec3 movedMin, movedMax;
        float movedRadius = 0.0f;
        m_world->CSMComputeCascadeBSphere(movedMin, movedMax, movedRadius, lightView, nearDist, farDist);
        // The tolerance is a hundredth of a texel, so a box that followed the camera without
        // snapping would fail.
        EXPECT_NEAR(movedMin.x - boxMin.x, c.stepsX * texel, texel * 1e-2f);
        EXPECT_NEAR(movedMin.y - boxMin.y, c.stepsY * texel, texel * 1e-2f);
        EXPECT_NEAR(movedMax.x - boxMax.x, c.stepsX * texel, texel * 1e-2f);
    }
}

// Recomputes the box and depth range of each cascade and sends known corners through both
// matrices. The culling form has y up and depth 0 to 1; the drawn form flips y and has depth -1 to
// 1.
TEST_F(WorldCSM, MatricesMapTheBoxToClipSpaceInBothForms)
{
    // Sun straight down the -z axis: light x = -world y, light y = world x.
    GSceneParams.m_sunDirection = Vec4(0.0f, 0.0f, -1.0f, 0.0f);
    m_world->UpdateCSMMatrices();
    const Matrix lightView = LightView(Vec3(0.0f, 0.0f, -1.0f));
    Matrix lightToWorld;
    Math::MatInverseFull(&lightToWorld, lightView);
    Matrix camToWorld;
    Math::MatInverseFull(&camToWorld, m_camera.GetView());
    const float range = 50.0f;
    // Twice the range plus the camera's depth along the light, rounded to a whole number:
    // floor(100 + 5 + 0.5) = 105. Light z equals world z for this sun, so the camera's z can be
    // used as it is.
    const float zFar = std::floor(2.0f * range + camToWorld.GetTranslation().z + 0.5f);
    // The depth range is 2000 long, the value TearDown gives the offset variable, so it runs here
    // from -1895 to 105.
    const float zNear = zFar - 2000.0f;

    float d[4];
    // Near 0.5 plus the range of 50 gives a far of 50.5, so the splits end at 50.
    CWorld::CSMComputeSplits(d, 0.5f, 50.5f);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Vec3 boxMin, boxMax;
        float radius = 0.0f;
        m_world->CSMComputeCascadeBSphere(boxMin, boxMax, radius, lightView, d[i], d[i + 1]);
        EXPECT_FLOAT_EQ(m_world->m_cascadeRadii[i], radius);
        const Matrix& culling = m_world->m_cascadeMatrices[i];
        const Matrix& drawn = m_world->m_cascadeDrawMatrices[i];
        struct SCorner
        {
            Vec3 light;
            Vec3 culling, drawn;
        };
        // Alternate corners of the box, which do not share a plane. Four such points fix an affine
        // map completely, so the other corners need no check.
        const SCorner corners[] = {
            {{boxMin.x, boxMin.y, zNear}, {-1, -1, 0}, {-1, 1, -1}},
            {{boxMax.x, boxMin.y, zFar}, {1, -1, 1}, {1, 1, 1}},
            {{boxMin.x, boxMax.y, zFar}, {-1, 1, 1}, {-1, -1, 1}},
            {{boxMax.x, boxMax.y, zNear}, {1, 1, 0}, {1, -1, -1}},
        };
        for (const SCorner& corner : corners)
        {
            const Vec3 world = lightToWorld.TransformPoint(corner.light);
            const Vec3 a = Project(culling, world), b = Project(drawn, world);
            for (int axis = 0; axis < 3; ++axis)
            {
                // Over a depth of 2000, a tolerance of 1e-3 in the culling form is about 2 world
                // units.
                EXPECT_NEAR((&a.x)[axis], (&corner.culling.x)[axis], 1e-3f) << axis;
                EXPECT_NEAR((&b.x)[axis], (&corner.drawn.x)[axis], 1e-3f) << axis;
            }
        }
        // Every corner of the cascade's slice of the view lands in the tile
        // and in front of its depth range.
        Vec3 slice[8];
        SliceCorners(slice, d[i], d[i + 1]);
        for (const Vec3& p : slice)
        {
            const Vec3 c = Project(culling, p);
            EXPECT_LE(std::fabs(c.x), 1.0f + 1e-4f);
            EXPECT_LE(std::fabs(c.y), 1.0f + 1e-4f);
            EXPECT_GT(c.z, 0.0f);
            EXPECT_LT(c.z, 1.0f);
        }
    }
}

// First fits the expected range through the scene value with forcing off, then sets up the real
// case and compares the radii.
TEST_F(WorldCSM, ForcedRangeOverridesTheScenesAboveOneIn10000)
{
    struct SCase
    {
        float forced;
        float sceneRange;
        float usedRange;
    };
    // 20 is forced and wins over 50; 0.00005 is below the 0.0001 threshold, so the scene's 50
    // stands; 0 leaves the scene's 35.
    const SCase cases[] = {{20.0f, 50.0f, 20.0f}, {0.00005f, 50.0f, 50.0f}, {0.0f, 35.0f, 35.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.forced);
        // Clears what the previous case forced, so that the reference comes from the scene's
        // range.
        VShadowsCSMForceShadowRange.ForceSet(0.0f);
        GSceneParams.m_sunShadowRange[0] = c.usedRange;
        m_world->UpdateCSMMatrices();
        float expected[3];
        for (int i = 0; i < 3; ++i)
            expected[i] = m_world->m_cascadeRadii[i];

        VShadowsCSMForceShadowRange.ForceSet(c.forced);
        GSceneParams.m_sunShadowRange[0] = c.sceneRange;
        // The paused tick fits the cascades too.
        m_world->m_cascadeRadii[0] = 0.0f;
        // With the first radius zeroed above, a tick that skipped the fit would be caught instead
        // of passing on the reference's result.
        m_world->PausedTick();
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(m_world->m_cascadeRadii[i], expected[i]) << i;
    }
}

// Fits a valid range before each bad one, so the zeros and identities must have been written by
// the tick and cannot be left from the start.
TEST_F(WorldCSM, NothingToFitLeavesZeroRadiiAndIdentityMatrices)
{
    struct SCase
    {
        const char* name;
        float range;
        float zMinOffset;
    };
    // An offset of 0 puts the near depth on the far depth, leaving a range without extent to
    // divide by.
    const SCase cases[] = {{"range 0", 0.0f, 2000.0f}, {"negative range", -5.0f, 2000.0f}, {"no depth", 50.0f, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_world->UpdateCSMMatrices();
        ASSERT_GT(m_world->m_cascadeRadii[0], 0.0f);
        GSceneParams.m_sunShadowRange[0] = c.range;
        VShadowsCSMZMinOffset.ForceSet(c.zMinOffset);
        m_world->Tick(0.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(m_world->m_cascadeRadii[i], 0.0f) << i;
            EXPECT_EQ(m_world->m_cascadeMatrices[i], Matrix::Identity()) << i;
            EXPECT_EQ(m_world->m_cascadeDrawMatrices[i], Matrix::Identity()) << i;
        }
        // Restores valid input, since the next case begins by asserting a successful fit.
        GSceneParams.m_sunShadowRange[0] = 50.0f;
        VShadowsCSMZMinOffset.ForceSet(2000.0f);
    }
}

TEST_F(WorldCSM, SunDirectionsKeepTheMatricesFinite)
{
    // A zero vector has no direction to normalize, and an axis direction would give a zero cross
    // product if the up vector lay along it.
    const Vec4 directions[] = {{0.0f, 0.0f, 0.0f, 0.0f},
                               {0.0f, 0.0f, -1.0f, 0.0f},
                               {1.0f, 0.0f, 0.0f, 0.0f},
                               {0.0f, -1.0f, 0.0f, 0.0f},
                               {1e-9f, 0.0f, 0.0f, 0.0f}};
    for (const Vec4& direction : directions)
    {
        SCOPED_TRACE(::testing::Message() << direction.x << " " << direction.y << " " << direction.z);
        GSceneParams.m_sunDirection = direction;
        m_world->UpdateCSMMatrices();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(Finite(m_world->m_cascadeMatrices[i])) << i;
            EXPECT_TRUE(Finite(m_world->m_cascadeDrawMatrices[i])) << i;
            // Identity matrices are finite too, so the radius shows that a fit was made and not
            // skipped.
            EXPECT_GT(m_world->m_cascadeRadii[i], 0.0f) << i;
        }
    }
}
} // namespace
