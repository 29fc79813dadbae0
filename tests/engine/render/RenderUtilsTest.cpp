// The renderer's stateless utilities: the perpendicular axis, the point
// light's cube-face matrices (checked by where they put points), the screen
// and flare quads, the cull flip and the stereo shift.
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/render/FlareRecords.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace RenderUtilsTest
{
constexpr float Tolerance = 1e-5f;
constexpr float Pi = 3.14159265358979f;

void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = Tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectCornersNear(const Vec4* actual, const Vec3 (&expected)[4], float tolerance = Tolerance)
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        ExpectVecNear(actual[i].Xyz(), expected[i], tolerance);
        EXPECT_EQ(actual[i].w, 0.0f);
    }
}

TEST(RenderUtils, UpDirCrossesWithTheAxisTheVectorLeansOnLeast)
{
    struct SCase
    {
        Vec3 v, expected;
    };
    const SCase cases[] = {
        {{0, 0, 1}, {-1, 0, 0}},    // y axis
        {{1, 0, 0}, {0, -1, 0}},    // z axis
        {{0, 1, 0}, {1, 0, 0}},     // z axis
        {{0.1f, 1, 1}, {0, 1, -1}}, // x axis
        {{1, 1, 1}, {1, -1, 0}},    // ties fall through to z
        {{-3, 0.5f, 2}, {-2, 0, -3}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
        const Vec3 up = RUtils::GetUpDir(c.v);
        ExpectVecNear(up, c.expected);
        EXPECT_NEAR(Dot(up, c.v), 0.0f, Tolerance);
    }
}

// The faces' look and up directions, as the light's shadow shaders index them.
struct SFace
{
    Vec3 dir, up;
};
constexpr SFace Faces[6] = {
    {{0, 0, 1}, {0, 1, 0}},   {{0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},   {{0, -1, 0}, {0, 0, -1}},
};

struct SPointLightForm
{
    const char* name;
    void (*build)(Matrix*, Vec3, float, Vec2);
    float nearDepth; // clip depth of the near plane; the far plane is at 1
    float ySign;     // the OpenGL form flips y
};
const SPointLightForm PointLightForms[] = {
    {"0..1", RUtils::GetPointLightToScreenMatrices, 0.0f, 1.0f},
    {"OpenGL", RUtils::GetPointLightToScreenMatricesOpenGL, -1.0f, -1.0f},
};

const Vec3 LightPosition{3.0f, -2.0f, 5.0f};
constexpr float LightRange = 20.0f;
constexpr float FaceSize = 512.0f;

// Points ahead of each face, at offsets along its up and right (dir x up)
// axes given as a fraction of the distance, land where the face's widened
// projection puts them: centred, scaled by 1 - 4 / face size, depth from the
// near to the far value across 0.1..range.
TEST(RenderUtils, PointLightFacesProjectPointsAheadOfThem)
{
    struct SCase
    {
        float distance, up, right;
        float depth01; // expected depth in 0..1 form
    };
    const float n = 0.1f, f = LightRange;
    auto depth01 = [&](float d) { return f * (d - n) / (d * (f - n)); };
    const SCase cases[] = {
        {n, 0, 0, 0.0f},
        {1.0f, 0.5f, 0, depth01(1.0f)},
        {10.0f, 0, -0.25f, depth01(10.0f)},
        {10.0f, 1.0f, 1.0f, depth01(10.0f)}, // the face's corner, inside the widening
        {f, -0.9f, 0.3f, 1.0f},
    };
    const float scale = 1.0f - 4.0f / FaceSize;
    for (const SPointLightForm& form : PointLightForms)
    {
        Matrix faces[6];
        form.build(faces, LightPosition, LightRange, Vec2(FaceSize, FaceSize));
        for (int face = 0; face < 6; ++face)
        {
            const Vec3 right = Cross(Faces[face].dir, Faces[face].up);
            for (const SCase& c : cases)
            {
                SCOPED_TRACE(testing::Message() << form.name << " face " << face << " distance " << c.distance << " up "
                                                << c.up << " right " << c.right);
                const Vec3 p = LightPosition + Faces[face].dir * c.distance + Faces[face].up * (c.up * c.distance) +
                               right * (c.right * c.distance);
                const Vec4 clip = faces[face].Transform(Vec4(p, 1.0f));
                ASSERT_GT(clip.w, 0.0f);
                EXPECT_NEAR(clip.x / clip.w, c.right * scale, 1e-4f);
                EXPECT_NEAR(clip.y / clip.w, form.ySign * c.up * scale, 1e-4f);
                const float depth = form.nearDepth + (1.0f - form.nearDepth) * c.depth01;
                EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
            }
        }
    }
}

// Together the faces see every direction, each point through the face it
// leans towards, and no face sees what lies behind it.
TEST(RenderUtils, PointLightFacesCoverEveryDirectionOnce)
{
    const Vec3 directions[] = {{1, 0.5f, -0.3f},  {-0.2f, 0.9f, 0.4f}, {0.1f, -0.3f, -1},
                               {-1, -0.8f, 0.7f}, {0.3f, 0.2f, 1},     {0.2f, -1, 0.5f}};
    const int leaning[] = {2, 4, 1, 3, 0, 5};
    for (const SPointLightForm& form : PointLightForms)
    {
        Matrix faces[6];
        form.build(faces, LightPosition, LightRange, Vec2(FaceSize, FaceSize));
        for (int i = 0; i < 6; ++i)
        {
            const Vec3 p = LightPosition + directions[i].Normalized() * 5.0f;
            for (int face = 0; face < 6; ++face)
            {
                SCOPED_TRACE(testing::Message() << form.name << " direction " << i << " face " << face);
                const Vec4 clip = faces[face].Transform(Vec4(p, 1.0f));
                const bool inside = clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w;
                EXPECT_EQ(inside, face == leaning[i]);
            }
        }
    }
}

// A face of 4 texels has no room inside its widening: every point projects
// onto the face's centre line.
TEST(RenderUtils, PointLightFaceOfFourTexelsCollapses)
{
    for (const SPointLightForm& form : PointLightForms)
    {
        SCOPED_TRACE(form.name);
        Matrix faces[6];
        form.build(faces, Vec3::ZERO, LightRange, Vec2(4.0f, 4.0f));
        const Vec4 clip = faces[0].Transform(Vec4(0.5f, -0.7f, 3.0f, 1.0f));
        EXPECT_EQ(clip.x, 0.0f);
        EXPECT_EQ(clip.y, 0.0f);
        EXPECT_GT(clip.w, 0.0f);
    }
}

TEST(RenderUtils, BillboardCornersTurnAroundTheCentre)
{
    const float kx = 100.0f / 1920.0f; // 1080 / (1920 * 1080) * 100
    const float ky = 100.0f / 1080.0f;
    struct SCase
    {
        float angle;
        Vec3 corners[4];
    };
    // Size (2, 3) around (0.5, -0.25, 0.75) on a 1920 x 1080 screen.
    const float x = 2 * kx, y = 3 * ky;
    const SCase cases[] = {
        {0.0f,
         {{0.5f + x, -0.25f - y, 0.75f},
          {0.5f + x, -0.25f + y, 0.75f},
          {0.5f - x, -0.25f + y, 0.75f},
          {0.5f - x, -0.25f - y, 0.75f}}},
        {Pi / 2,
         {{0.5f + x, -0.25f + y, 0.75f},
          {0.5f - x, -0.25f + y, 0.75f},
          {0.5f - x, -0.25f - y, 0.75f},
          {0.5f + x, -0.25f - y, 0.75f}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        Vec4 out[4];
        RUtils::Billboard(out, c.angle, Vec2(2.0f, 3.0f), Vec3(0.5f, -0.25f, 0.75f), 1920, 1080);
        ExpectCornersNear(out, c.corners);
    }
}

// A square billboard stays square in pixels, 100 lines of a 1080-line
// screen per unit of size, whatever the screen's aspect and the angle.
TEST(RenderUtils, BillboardIsSquareInPixels)
{
    struct SCase
    {
        unsigned width, height;
        float angle;
    };
    const SCase cases[] = {{1920, 1080, 0.0f}, {1024, 768, 0.3f}, {800, 1280, -1.1f}, {1080, 1080, Pi}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " angle " << c.angle);
        Vec4 out[4];
        RUtils::Billboard(out, c.angle, Vec2(1.5f, 1.5f), Vec3::ZERO, c.width, c.height);
        auto pixels = [&](const Vec4& a, const Vec4& b)
        { return Vec2((b.x - a.x) * c.width * 0.5f, (b.y - a.y) * c.height * 0.5f); };
        const float side = 1.5f * 100.0f * c.height / 1080.0f;
        const Vec2 edge1 = pixels(out[0], out[1]);
        const Vec2 edge2 = pixels(out[1], out[2]);
        EXPECT_NEAR(edge1.Length(), side, 1e-3f);
        EXPECT_NEAR(edge2.Length(), side, 1e-3f);
        EXPECT_NEAR(Dot(edge1, edge2), 0.0f, 1e-2f);
    }
}

// A camera at (1, 2, 3) turned a quarter about y: its right axis is world
// -z, its up axis world y and it looks along world -x.
Matrix CameraToWorld() { return Matrix{{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1}}; }

TEST(RenderUtils, WorldFlareSpansTheCameraOrItsOwnAxes)
{
    CFlareObject flare;
    flare.m_width = 2.0f;
    flare.m_height = 0.5f;
    flare.m_axisX = {0, 1, 0};
    flare.m_axisZ = {1, 0, 0};
    const Vec3 position(10, 0, -4);
    struct SCase
    {
        uint8_t ownAxes;
        float angle;
        Vec3 e1, e2; // the corners are position + e1 - e2, + e1 + e2, - e1 + e2, - e1 - e2
    };
    const SCase cases[] = {
        {0, 0.0f, {0, 0, -2}, {0, 0.5f, 0}},  // camera right by size x, camera up by size y
        {0, Pi / 2, {0, 0.5f, 0}, {0, 0, 2}}, // a quarter turn
        {1, 0.0f, {0, -2, 0}, {0.5f, 0, 0}},  // the flare's -X and Z axes
    };
    const Matrix invView = CameraToWorld();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "own axes " << int(c.ownAxes) << " angle " << c.angle);
        flare.m_blockRotation = c.ownAxes;
        flare.m_rotation = c.angle;
        const Vec3 expected[4] = {position + c.e1 - c.e2, position + c.e1 + c.e2, position - c.e1 + c.e2,
                                  position - c.e1 - c.e2};
        Vec4 out[4];
        // The screen matrices do not matter to a world-space flare.
        RUtils::FlareBillboard(out, position, flare, invView, Matrix::Identity(), Matrix::Identity(), 1920, 1080);
        ExpectCornersNear(out, expected);
    }
}

// A flare with an occlusion size is a screen quad: its world corners project
// back onto the billboard around the flare's projected point, at its depth.
TEST(RenderUtils, ScreenFlareProjectsOntoTheBillboardAroundItsPoint)
{
    Matrix view;
    Math::MatInverseFull(&view, CameraToWorld());
    const float n = 0.5f, f = 200.0f, q = f / (n - f);
    const Matrix projection{{1.2f, 0, 0, 0, 0, 1.8f, 0, 0, 0, 0, q, -1, 0, 0, n * q, 0}};
    const Matrix viewProj = view * projection;
    Matrix invViewProj;
    Math::MatInverseFull(&invViewProj, viewProj);

    CFlareObject flare;
    flare.m_occlusionSize = 16;
    flare.m_width = 1.5f;
    flare.m_height = 0.75f;
    flare.m_rotation = 0.4f;
    flare.m_blockRotation = 1;      // ignored on screen
    const Vec3 position(-20, 3, 4); // ahead of the camera
    const Vec4 clip = viewProj.Transform(Vec4(position, 1.0f));
    ASSERT_GT(clip.w, 0.0f);
    const Vec3 centre = clip.Xyz() / clip.w;

    Vec4 expected[4];
    RUtils::Billboard(expected, flare.m_rotation, Vec2(1.5f, 0.75f), centre, 1280, 720);
    Vec4 out[4];
    RUtils::FlareBillboard(out, position, flare, CameraToWorld(), viewProj, invViewProj, 1280, 720);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        EXPECT_EQ(out[i].w, 0.0f);
        const Vec4 back = viewProj.Transform(Vec4(out[i].Xyz(), 1.0f));
        ExpectVecNear(back.Xyz() / back.w, expected[i].Xyz(), 1e-4f);
    }
}

TEST(RenderUtils, RasterizerStateFlipCullSwapsTheCulledFaces)
{
    struct SCase
    {
        uint32_t state;
        uint8_t expected;
    };
    const SCase cases[] = {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {7, 0}, {0xFFFFFFFFu, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(RUtils::RasterizerStateFlipCull(c.state), c.expected) << c.state;
}

using StereoShift = CGlobalStateTest;

TEST_F(StereoShift, FollowsTheStereoVariables)
{
    struct SCase
    {
        const char* what;
        int enable;
        float convergence;
        float depth, minDepth;
        float expected;
    };
    // Eye separation 0.5 and separation 0.2 give s = 0.1.
    const SCase cases[] = {
        {"stereo off", 0, 0.35f, 10.0f, 0.0f, 0.0f},
        {"no convergence", 1, 0.0f, 10.0f, 0.0f, 0.0f},
        {"subnormal convergence", 1, 1e-39f, 10.0f, 0.0f, 0.0f},
        {"smallest normal convergence", 1, -FLT_MIN, 10.0f, 0.0f, 0.0f},
        {"depth at the minimum", 1, 0.35f, 5.0f, 5.0f, 0.0f},
        {"depth before the minimum", 1, 0.35f, 4.0f, 5.0f, 0.0f},
        {"ordinary depth", 1, 0.35f, 10.0f, 0.0f, 0.1f - 0.35f * 0.1f / 10.0f},
        {"depth beyond 100", 1, 0.35f, 250.0f, 0.0f, 0.1f - 0.35f * 0.1f / 100.0f},
        {"depth before the convergence", 1, 0.35f, 0.2f, 0.0f, 0.0f},
        {"negative convergence", 1, -0.5f, 10.0f, 0.0f, 0.1f + 0.5f * 0.1f / 10.0f},
    };
    VStereoEyeSeparation.ForceSet(0.5f);
    VStereoSeparation.ForceSet(0.2f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VStereoEnable.ForceSet(c.enable);
        VStereoConvergence.ForceSet(c.convergence);
        ASSERT_EQ(VStereoConvergence.GetFloat(), c.convergence);
        EXPECT_NEAR(RUtils::GetStereoShift(c.depth, c.minDepth), c.expected, 1e-6f);
    }
}

// The defaults (stereo off, no separation) shift nothing.
TEST_F(StereoShift, DefaultsShiftNothing) { EXPECT_EQ(RUtils::GetStereoShift(10.0f, 0.0f), 0.0f); }
} // namespace RenderUtilsTest
