// The light entity: its settings with their clamps and the forward terms
// derived from them, its box by type and frame, its intensity animation over
// time with its post-transform list, its place in the light grid, and
// projector textures of the wrong kind.
#include "engine/render/SceneParams.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityLight.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Tolerance for settings that are stored as given or clamped. The derived forward terms divide by
// spans as small as 0.005, so the tests compare those with looser tolerances of their own.
constexpr float Tolerance = 1e-5f;

// Compares the corners axis by axis, so a failure names the axis and the side that moved. The
// slack absorbs the rounding of rotations and trigonometry.
void ExpectNearBox(const Box& actual, const Box& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(actual.min[i], expected.min[i], 1e-4f) << "min " << i;
        EXPECT_NEAR(actual.max[i], expected.max[i], 1e-4f) << "max " << i;
    }
}

// Grows an empty box point by point, so the result is the tightest axis-aligned box around the
// points. A single point gives a box of zero size, which the box test uses to query the grid at
// one spot.
Box BoxOf(std::initializer_list<Vec3> points)
{
    Box box = Box::Empty();
    for (const Vec3& p : points)
        box = Box(Min(box.min, p), Max(box.max, p));
    return box;
}

// The light-grid ids that touch a box.
std::vector<uint16_t> LightsTouching(const Box& box)
{
    TDynArray<uint16_t> ids;
    GWorld->GetRenderScene()->GetLightsTouchingBox(box, ids);
    return std::vector<uint16_t>(ids.begin(), ids.end());
}

// An id alone is not enough: the scene must also hand back this very light for it, so an id that
// leads to another light counts as not in the grid.
bool InLightGrid(const CEntityLight& light)
{
    if (light.m_renderSceneId == CVisGrid::None)
        return false;
    CEntityLight* found = nullptr;
    GWorld->GetRenderScene()->GetLight(light.m_renderSceneId, found);
    return found == &light;
}

// Each row gives raw settings and the values that must remain after clamping. The range is at
// least 0.005, the inner range lies between 0 and the range less 0.005, the falloff is at least
// 0.1, and the hotspot lies between 0 and the falloff less 0.1. A spot caps its falloff at pi/2 -
// 0.2 and an angled tube at pi - 0.2. In the narrow row a falloff of 0.05 becomes 0.1, which
// pushes the hotspot of 0.5 down to 0.
TEST(EntityLight, SettersClampRangesAndConeAnglesByTypeAndDeriveTheForwardTerms)
{
    CTestWorld world;
    using L = CEntityLight;
    const struct
    {
        const char* name;
        uint32_t type;
        float range, inner, hotspot, falloff;
        float expectRange, expectInner, expectHotspot, expectFalloff;
    } cases[] = {
        {"zero range", L::LIGHT_POINT, 0.0f, 5.0f, 0.2f, 0.5f, 0.005f, 0.0f, 0.2f, 0.5f},
        {"inner beyond the range", L::LIGHT_POINT, 10.0f, 12.0f, 0.2f, 0.5f, 10.0f, 9.995f, 0.2f, 0.5f},
        {"negative inner", L::LIGHT_POINT, 10.0f, -1.0f, 0.2f, 0.5f, 10.0f, 0.0f, 0.2f, 0.5f},
        {"spot falloff capped", L::LIGHT_SPOT, 5.0f, 1.0f, 1.0f, 2.0f, 5.0f, 1.0f, 1.0f, 1.3707963f},
        {"point keeps a wide falloff", L::LIGHT_POINT, 5.0f, 1.0f, 1.0f, 2.0f, 5.0f, 1.0f, 1.0f, 2.0f},
        {"angled tube capped at pi - 0.2", L::LIGHT_ANGLED_TUBE, 5.0f, 1.0f, 1.0f, 3.5f, 5.0f, 1.0f, 1.0f, 2.9415927f},
        {"narrow falloff raised", L::LIGHT_SPOT, 5.0f, 1.0f, 0.5f, 0.05f, 5.0f, 1.0f, 0.0f, 0.1f},
        {"negative hotspot", L::LIGHT_SPOT, 5.0f, 1.0f, -0.3f, 0.8f, 5.0f, 1.0f, 0.0f, 0.8f},
        {"hotspot a band below the falloff", L::LIGHT_SPOT, 5.0f, 1.0f, 0.75f, 0.8f, 5.0f, 1.0f, 0.7f, 0.8f},
        {"tube", L::LIGHT_TUBE, 3.0f, 2.0f, 0.3f, 0.6f, 3.0f, 2.0f, 0.3f, 0.6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEntityLight light;
        // The type comes first because the cap on the falloff depends on it, and a later type
        // change does not clamp the stored angles again.
        light.SetLightType(c.type);
        light.SetRange(c.range, c.inner);
        light.SetHotspotFalloff(c.hotspot, c.falloff);
        EXPECT_NEAR(light.m_range, c.expectRange, Tolerance);
        EXPECT_NEAR(light.m_innerRange, c.expectInner, Tolerance);
        EXPECT_NEAR(light.m_hotspot, c.expectHotspot, Tolerance);
        EXPECT_NEAR(light.m_falloff, c.expectFalloff, Tolerance);

        // The range clamp keeps this at about 0.005 or more, so the divisions below are finite.
        // With t.x = -1/span and t.z = range/span, t.x * d + t.z is 1 at the inner range and 0 at
        // the range: for range 5 and inner 1 the terms are -0.25 and 1.25, giving 0.5 at distance
        // 3.
        const float span = c.expectRange - c.expectInner;
        const bool cone = c.type == L::LIGHT_SPOT || c.type == L::LIGHT_ANGLED_TUBE;
        // Negative for the cone rows, since their falloff is wider than the hotspot. The terms t.y
        // = -1/band and t.w = cos(falloff)/band make t.y * cos(angle) + t.w equal 1 at the hotspot
        // and 0 at the falloff. Types without a cone use 0 and 1, which is 1 at any angle.
        const float band = std::cos(c.expectFalloff) - std::cos(c.expectHotspot);
        const Vec4& t = light.m_forwardFalloff;
        EXPECT_NEAR(t.x, -1.0f / span, 1e-3f) << "t0";
        EXPECT_NEAR(t.z, c.expectRange / span, 1e-2f) << "t2";
        EXPECT_NEAR(t.y, cone ? -1.0f / band : 0.0f, 1e-3f) << "t1";
        EXPECT_NEAR(t.w, cone ? std::cos(c.expectFalloff) / band : 1.0f, 1e-3f) << "t3";
    }
}

TEST(EntityLight, NewLightsKeepTheirDefaultsAndTheOtherSettersStoreTheirValues)
{
    CTestWorld world;
    CEntityLight light;
    EXPECT_EQ(static_cast<uint32_t>(light.m_type), static_cast<uint32_t>(CEntity::TYPE_LIGHT));
    EXPECT_TRUE(light.IsLoaded());
    // The default range is 1 and the default inner range 0.995. In float the difference is
    // slightly below 0.005, which is why the expected terms are 200.0002 rather than 200.
    const float span = 1.0f - 0.995f;
    EXPECT_NEAR(light.m_forwardFalloff.x, -1.0f / span, 1e-2f);
    EXPECT_NEAR(light.m_forwardFalloff.x, -200.0002f, 1e-2f);
    EXPECT_EQ(light.m_forwardFalloff.y, 0.0f);
    EXPECT_NEAR(light.m_forwardFalloff.z, 200.0002f, 1e-2f);
    EXPECT_EQ(light.m_forwardFalloff.w, 1.0f);
    EXPECT_EQ(light.m_forwardColor, Vec4(1.0f, 1.0f, 1.0f, 1.0f));

    light.SetColor(0.5f, 0.25f, 1.0f);
    light.SetIntensity(2.0f);
    light.SetSpecularIntensity(0.3f);
    EXPECT_EQ(light.m_color, Vec4(0.5f, 0.25f, 1.0f, 1.0f));
    // The forward color is the color times the intensity, with the specular intensity in w: 0.5 *
    // 2 = 1, 0.25 * 2 = 0.5, 1 * 2 = 2, then 0.3 unscaled. The stored color above stays free of
    // the intensity.
    EXPECT_EQ(light.m_forwardColor, Vec4(1.0f, 0.5f, 2.0f, 0.3f));

    // The subtype clamps the stored angles again, here after a type change.
    light.SetHotspotFalloff(1.0f, 2.0f);
    // The falloff of 2.0 was accepted under the light's earlier type and is wider than a spot
    // allows. It stays until the subtype call below brings it down to 1.3707963, while the hotspot
    // of 1.0 already fits and is kept.
    light.SetLightType(CEntityLight::LIGHT_SPOT);
    EXPECT_NEAR(light.m_falloff, 2.0f, Tolerance) << "a type change keeps the angles";
    light.SetLightSubtype(2, 0.3f, 0.1f, 0.2f, 0.4f);
    EXPECT_EQ(light.m_subtype, 2);
    EXPECT_EQ(light.m_subtypeParam, 0.3f);
    EXPECT_EQ(light.m_subtypeColor, Vec4(0.1f, 0.2f, 0.4f, 1.0f));
    EXPECT_NEAR(light.m_falloff, 1.3707963f, Tolerance);
    EXPECT_NEAR(light.m_hotspot, 1.0f, Tolerance);

    // The setter takes the whole length and the light stores half of it.
    light.SetTubeLen(3.0f);
    EXPECT_EQ(light.m_tubeHalfLength, 1.5f);
    // The angles go in as degrees and are stored as radians, with their sign kept.
    light.SetClipBoxAngle(90.0f, 180.0f, -45.0f);
    EXPECT_NEAR(light.m_clipBoxAngles.x, 1.5707963f, Tolerance);
    EXPECT_NEAR(light.m_clipBoxAngles.y, 3.1415927f, Tolerance);
    EXPECT_NEAR(light.m_clipBoxAngles.z, -0.7853982f, Tolerance);
    light.SetAgent(7);
    EXPECT_EQ(light.GetAgent(), 7);
    EXPECT_EQ(light.m_agentId, 7);
}

TEST(EntityLight, BoxFollowsTheTypeAndTheFrame)
{
    CTestWorld world;
    const Vec3 p(1.0f, 2.0f, 3.0f);
    // A turn about a skewed axis mixes all three world axes, so a box built along the wrong local
    // axis would not match by chance.
    const Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.3f, 0.4f, 0.5f).Normalized(), 0.9f);
    const Matrix rows = turn.ToMatrix();
    // The rows of the rotation matrix are the light's own axes in world space. The cone and the
    // tube both run along y.
    const Vec3 x = rows.Row(0).Xyz(), y = rows.Row(1).Xyz(), z = rows.Row(2).Xyz();
    const float range = 4.0f, falloff = 0.6f, half = 1.5f;
    const Vec3 reach(range, range, range);
    // Centre of the cone's rim, with the falloff measured from the axis. At range 4 and falloff
    // 0.6 it lies about 3.30 along y, and the rim radius s is about 2.26.
    const Vec3 c = p + y * (range * std::cos(falloff));
    const float s = range * std::sin(falloff);
    const struct
    {
        const char* name;
        uint32_t type;
        Box expected;
    } cases[] = {
        {"point", CEntityLight::LIGHT_POINT, Box(p - reach, p + reach)},
        {"spot", CEntityLight::LIGHT_SPOT, BoxOf({p, p + y * range, c + x * s, c - x * s, c + z * s, c - z * s})},
        {"tube", CEntityLight::LIGHT_TUBE,
         Box(Min(p - y * half, p + y * half) - reach, Max(p - y * half, p + y * half) + reach)},
        {"angled tube", CEntityLight::LIGHT_ANGLED_TUBE,
         Box(Min(p - y * half, p + y * half) - reach, Max(p - y * half, p + y * half) + reach)},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        CEntityLight light;
        light.SetLightType(k.type);
        light.SetRange(range, 1.0f);
        light.SetHotspotFalloff(0.2f, falloff);
        // The setter halves the length, so twice the half length is passed.
        light.SetTubeLen(2.0f * half);
        PlaceLight(light, p, turn);
        ExpectNearBox(light.GetBoundingBox(), k.expected);
        // The grid holds the placed box.
        EXPECT_FALSE(LightsTouching(BoxOf({k.expected.Center()})).empty());
    }

    // Another range and angle than the fields'.
    CEntityLight spot;
    spot.SetLightType(CEntityLight::LIGHT_SPOT);
    PlaceLight(spot, p);
    const float r2 = 2.0f, a2 = 0.3f;
    const Vec3 c2 = p + Vec3(0.0f, r2 * std::cos(a2), 0.0f);
    const float s2 = r2 * std::sin(a2);
    // The arguments replace the light's own range and falloff for this call. The light is placed
    // without a turn, so the axis is world y: the box runs from y = 2 to 4 and reaches 2 *
    // sin(0.3), about 0.59, to each side in x and z.
    ExpectNearBox(spot.GetBoundingBox(r2, a2), Box(Vec3(p.x - s2, p.y, p.z - s2), Vec3(p.x + s2, p.y + r2, c2.z + s2)));
}

// A clock whose game and real times the test sets.
class CTestClock final : public IWorldHost
{
public:
    // Reads the member at each call, so a test moves time just by writing m_clocks after the clock
    // is installed.
    SWorldClocks GetClocks() const override { return m_clocks; }
    void Unpause(uint32_t) override {}
    SWorldClocks m_clocks;
};

// The value is the sum of two terms. With p = speed * time, the sawtooth gives amplitude * 2 * (p
// - floor(p + 0.5)): p = 0.25 gives 0.5, and p = 0.5 jumps to -1. The sine gives amplitude *
// sin(p). The light curve gives amplitude * m_sunCurveValue, with no part played by time or speed.
// Type 0 and unknown types add nothing, even with a nonzero amplitude.
TEST(EntityLight, AnimationAddsEachAnimationsTermAtTheGameTime)
{
    CTestWorld world;
    CTestClock clock;
    GWorldHost.Install(clock);
    // The curve value is global, so it is saved here and put back at the end. The checks in
    // between are EXPECTs, which let the test run on to the restore even when one fails.
    const float savedCurve = GSceneParams.m_sunCurveValue;
    GSceneParams.m_sunCurveValue = 0.6f;
    using L = CEntityLight;
    const struct
    {
        const char* name;
        uint32_t type1, type2;
        float amplitude1, speed1, amplitude2, speed2;
        float time;
        float expected;
    } cases[] = {
        {"sawtooth at 0", L::ANIM_SAWTOOTH, 0, 1.0f, 10.0f, 1.0f, 10.0f, 0.0f, 0.0f},
        {"sawtooth a quarter in", L::ANIM_SAWTOOTH, 0, 1.0f, 10.0f, 1.0f, 10.0f, 0.025f, 0.5f},
        {"sawtooth at its jump", L::ANIM_SAWTOOTH, 0, 1.0f, 10.0f, 1.0f, 10.0f, 0.05f, -1.0f},
        {"sine", L::ANIM_SINE, 0, 2.0f, 3.0f, 1.0f, 10.0f, 0.4f, 2.0f * std::sin(1.2f)},
        {"light curve", L::ANIM_LIGHT_CURVE, 0, 0.5f, 10.0f, 1.0f, 10.0f, 7.0f, 0.5f * 0.6f},
        {"both animations", L::ANIM_SINE, L::ANIM_SAWTOOTH, 1.0f, 2.0f, 3.0f, 1.0f, 0.1f,
         std::sin(0.2f) + 3.0f * 2.0f * (0.1f - std::floor(0.6f))},
        {"second only", 0, L::ANIM_LIGHT_CURVE, 5.0f, 1.0f, 2.0f, 1.0f, 1.0f, 2.0f * 0.6f},
        {"an unknown type adds nothing", 9, L::ANIM_SINE, 5.0f, 1.0f, 1.0f, 1.0f, 0.5f, std::sin(0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEntityLight light;
        light.SetAnimType(c.type1, c.type2);
        light.SetAnimAmplitude(c.amplitude1, c.amplitude2);
        light.SetAnimSpeed(c.speed1, c.speed2);
        clock.m_clocks.m_gameTime = c.time;
        // A real time far from the game time makes a light that reads the wrong clock miss the
        // expected sine.
        clock.m_clocks.m_realTime = 1000.0f;
        // The tick is called directly, so the light needs no attaching to compute its value.
        light.PostTransformTickMT();
        EXPECT_NEAR(light.GetAnimationValue(), c.expected, 1e-4f);
    }
    GSceneParams.m_sunCurveValue = savedCurve;
    // The clock is a local of this test, so the host lets go of it before it goes out of scope.
    GWorldHost.Reset();
}

TEST(EntityLight, OnlyAnAttachedLoadedAnimatedLightIsInThePostTransformJobs)
{
    CTestWorld world;
    CTestClock clock;
    GWorldHost.Install(clock);
    CEntityLight light;
    // A slot of -1 means the light is not in the post-transform list.
    const auto inJobs = [&light] { return light.m_postTransformParallelSlot != -1; };
    light.SetAnimType(CEntityLight::ANIM_SINE, 0);
    EXPECT_FALSE(inJobs()) << "detached";
    light.Attach(world.Get());
    EXPECT_TRUE(inJobs());
    EXPECT_EQ(light.UsePostTransformTick(), 2);
    // The light stays attached and animated here, so leaving the list is due to the unload alone,
    // and the load that follows must bring it back without a new attach.
    light.Unload();
    EXPECT_FALSE(inJobs()) << "unloaded";
    light.Load();
    EXPECT_TRUE(inJobs());

    // A sine is zero at time 0, so the clock has to move before the value can show that the
    // animation ran.
    clock.m_clocks.m_gameTime = 0.3f;
    light.PostTransformTickMT();
    EXPECT_NE(light.GetAnimationValue(), 0.0f);
    // Clearing both types must also reset the value at once. No tick follows that could do it, and
    // the light has just left the list.
    light.SetAnimType(0, 0);
    EXPECT_FALSE(inJobs()) << "not animated";
    EXPECT_EQ(light.GetAnimationValue(), 0.0f);
    light.Detach(world.Get());
    GWorldHost.Reset();
}

TEST(EntityLight, LightGridHoldsTheLightExactlyWhileAttachedLoadedAndVisible)
{
    CTestWorld world;
    CEntityLight light;
    enum EStep
    {
        Hide,
        Show,
        Attach,
        Detach,
        Load,
        Unload
    };
    // The steps run on one light, each starting from the state the last one left. They enter and
    // leave the grid through each of the three conditions in turn, and include calls that change
    // nothing, such as loading a light that is already loaded. Loading while hidden, or attaching
    // while unloaded, must not put the light in.
    const struct
    {
        EStep step;
        bool inGrid;
    } steps[] = {
        {Hide, false}, {Attach, false}, {Show, true},    {Unload, false}, {Hide, false}, {Load, false}, {Show, true},
        {Load, true},  {Detach, false}, {Unload, false}, {Attach, false}, {Load, true},  {Hide, false}, {Show, true},
    };
    int index = 0;
    for (const auto& s : steps)
    {
        // Step names repeat in the table, so a failure is traced by its index instead.
        SCOPED_TRACE(index++);
        switch (s.step)
        {
            case Hide: light.SetVisible(false); break;
            case Show: light.SetVisible(true); break;
            case Attach: light.Attach(world.Get()); break;
            case Detach: light.Detach(world.Get()); break;
            case Load: EXPECT_TRUE(light.Load()); break;
            case Unload: EXPECT_TRUE(light.Unload()); break;
        }
        EXPECT_EQ(InLightGrid(light), s.inGrid);
        // The id must be given up whenever the light leaves, not merely stop finding it. The next
        // check asks the grid itself, around the origin where the light still stands.
        EXPECT_EQ(light.m_renderSceneId != CVisGrid::None, s.inGrid);
        EXPECT_EQ(!LightsTouching(Box(Vec3(-1, -1, -1), Vec3(1, 1, 1))).empty(), s.inGrid);
    }

    // Moved, the light's new box reaches the grid through its transform tick.
    light.SetRange(2.0f, 0.0f);
    // The position alone does not move the light in the grid. The transform is updated first, then
    // the light's tick runs on the result, and the flush comes last, before the queries.
    light.SetLocalPosition(Vec3(50.0f, 0.0f, 0.0f));
    world->m_transformManager.UpdateResursive(light.m_transformId);
    light.TransformTickMT();
    world->m_renderScene.FlushVisGridUpdates();
    // One entry at the new place and none at the old one shows that the light was moved rather
    // than added a second time.
    EXPECT_EQ(LightsTouching(Box(Vec3(49, -1, -1), Vec3(51, 1, 1))).size(), 1u);
    EXPECT_TRUE(LightsTouching(Box(Vec3(-1, -1, -1), Vec3(1, 1, 1))).empty());
    light.Detach(world.Get());
}

// Projector textures over the fake render side, whose texture kinds the
// test sets.
class EntityLightProjector : public TFakeRenderTest<CResourceTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        for (const char* name : {"cookie2d", "cookiecube", "blankcube", "blankdiffuse"})
            AddTexture(name, std::string("data/textures/") + name + ".dds");
        // The two system texture slots are global and are replaced below, so their contents are
        // kept for TearDown. Slot 12 is the fallback for point lights and slot 9 the one for
        // spots.
        m_saved[0] = GResourceSystem.m_systemTextures[9];
        m_saved[1] = GResourceSystem.m_systemTextures[12];
        // Kind 2 marks a 2D texture and kind 3 a cube.
        m_flat = Texture("cookie2d", 2);
        m_cube = Texture("cookiecube", 3);
        m_blankCube = GResourceSystem.m_systemTextures[12] = Texture("blankcube", 3);
        m_blankDiffuse = GResourceSystem.m_systemTextures[9] = Texture("blankdiffuse", 2);
    }
    void TearDown() override
    {
        // The slots get their old textures back before the texture manager shuts down, so they do
        // not go on pointing at this test's textures.
        GResourceSystem.m_systemTextures[9] = m_saved[0];
        GResourceSystem.m_systemTextures[12] = m_saved[1];
        GTexRes.Shutdown();
        TFakeRenderTest::TearDown();
    }
    // The texture of the name, held once by the test, of the given kind.
    CTextureRes* Texture(const char* name, uint8_t kind)
    {
        CTextureRes* texture = GTexRes.GetRes(String(name), 0);
        // The kind lives in the fake render side's table under the texture's render object index,
        // so the texture has to be fetched before its kind can be set.
        m_render.m_textureInfo[texture->GetRenderObjectIndex()].type = kind;
        return texture;
    }

    CTextureRes* m_saved[2] = {};
    CTextureRes* m_flat = nullptr;
    CTextureRes* m_cube = nullptr;
    CTextureRes* m_blankCube = nullptr;
    CTextureRes* m_blankDiffuse = nullptr;
};

TEST_F(EntityLightProjector, WrongKindsFallBackToTheBlankTexturesWithTheirMessages)
{
    CTestWorld world;
    using L = CEntityLight;
    const std::string pointMessage =
        "Point light MUST have a CUBE projector texture 'cookie2d'. Forcing blank env map\n";
    const std::string spotMessage = "Spot light MUST have a 2D projector texture 'cookiecube'! Forcing blank diffuse\n";
    // A point light needs a cube and a spot a 2D texture, and the wrong kind is swapped for the
    // matching blank with one error. The tubes keep what they are given. Two rows pass a name with
    // a directory, yet must reach the same texture as the bare name, and the message quotes the
    // bare name.
    const struct
    {
        const char* name;
        uint32_t type;
        const char* texture;
        CTextureRes* expected;
        const std::string* message;
    } cases[] = {
        {"point with a cube", L::LIGHT_POINT, "textures\\lights\\cookiecube", m_cube, nullptr},
        {"point with a 2D texture", L::LIGHT_POINT, "textures\\lights\\cookie2d", m_blankCube, &pointMessage},
        {"spot with a 2D texture", L::LIGHT_SPOT, "cookie2d", m_flat, nullptr},
        {"spot with a cube", L::LIGHT_SPOT, "cookiecube", m_blankDiffuse, &spotMessage},
        {"tube keeps a cube", L::LIGHT_TUBE, "cookiecube", m_cube, nullptr},
        {"angled tube keeps a 2D texture", L::LIGHT_ANGLED_TUBE, "cookie2d", m_flat, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Messages pile up in the recorder, so they are cleared to count just this row's errors.
        m_recorder.m_messages.clear();
        CTextureRes* expected = c.expected;
        // The test, and for the blanks a system slot too, already refers to the texture, so the
        // checks compare against this count rather than a fixed number.
        const int held = expected->GetRefCount();
        {
            CEntityLight light;
            // The type is set first because the projector's kind is judged against it.
            light.SetLightType(c.type);
            light.SetProjectorTex(c.texture);
            EXPECT_EQ(light.m_projectorTexture, expected);
            EXPECT_EQ(expected->GetRefCount(), held + 1) << "the light holds its own reference";
            const std::vector<std::string> errors = Logged(LOG_ERROR);
            if (c.message)
            {
                // An ASSERT, because the next line reads the first error and must not run on an
                // empty list.
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0], *c.message);
            }
            else
                EXPECT_TRUE(errors.empty());
            light.SetProjectorTex("");
            EXPECT_EQ(light.m_projectorTexture, nullptr) << "an empty name leaves none";
            EXPECT_EQ(expected->GetRefCount(), held);
            // Sets the texture once more so that the light still holds a reference when the block
            // ends, and the count after it tests the destructor.
            light.SetProjectorTex(c.texture);
        }
        EXPECT_EQ(expected->GetRefCount(), held) << "released on destruction";
    }
}
} // namespace
