// The light entity's drawing: the light objects the draw switches and the
// camera's view let through, the shadow fade and the shadow-map size, spot
// and point shadow casters over recording casters in the entity grid, the
// forward-light constant packed by priority and the particle lighting.
#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/engine/world/SampleLevel.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/engine/world/EntityStaticMeshRenderSupport.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The second argument is half an edge: 0.5 gives a box one unit wide.
Box BoxAround(const Vec3& centre, float half)
{
    return Box(centre - Vec3(half, half, half), centre + Vec3(half, half, half));
}

// An entity-grid object that casts local shadows and records the casts it
// was asked for.
class CShadowCaster final : public CEntity
{
public:
    explicit CShadowCaster(const Box& box)
        : CEntity(TYPE_DUMMY)
        , m_box(box)
    {
        // Registers through the global world, which must exist by now. The object has to die
        // before that world does, as the destructor goes through it again; as a local in a test
        // body it goes before the fixture's members.
        m_sceneId = GWorld->GetRenderScene()->AddEntity(this, 0, box, -1.0f, EAVL_None);
    }
    ~CShadowCaster() override { GWorld->GetRenderScene()->RemoveEntity(m_sceneId, EAVL_None); }

    bool GetCastsLocalShadow() const override { return true; }
    Box GetBoundingBox() const override { return m_box; }
    // Stands in for a real caster: it adds no fragments, but returning true makes the light count
    // it as one cast, which the shadow tests read back as the fragment count.
    bool GatherShadowLocalChunkMT(CFragmentListMT&, unsigned, unsigned mask, float) const override
    {
        m_masks.push_back(mask);
        return true;
    }

    Box m_box;
    uint16_t m_sceneId = 0;
    // Holds one entry for each request, so a test can check both how often the light asked and
    // with which face mask. Mutable because the gathering method is const.
    mutable std::vector<unsigned> m_masks;
};

// A world with a camera at (0, -10, 0) looking along +y (60 degrees, square
// 1000 x 1000 screen) and an empty frame.
class EntityLightRender : public ::testing::Test
{
protected:
    // Puts the global renderer, its frame lists and the camera into a known state. A 1000 by 1000
    // screen keeps the aspect square and makes a pixel a thousandth of the width, which the
    // least-size cases rely on.
    void SetUp() override
    {
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = 1000;
        GRender.m_renderHeight = 1000;
        // With multipliers of 1, the distance limits given to the lights count as they are.
        for (float& m : m_camera.m_distanceVisMult)
            m = 1.0f;
        LookFrom(Vec3(0.0f, -10.0f, 0.0f));
        m_world->m_camera = &m_camera;
        Frame().m_lights.Clear();
        Frame().m_shadowCasterCount = 0;
    }
    void TearDown() override
    {
        // The camera is declared after the world and so is destroyed before it; clearing the
        // pointer keeps the world from holding a dead camera while it is torn down.
        m_world->m_camera = nullptr;
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        Frame().m_lights.Clear();
        Frame().m_shadowCasterCount = 0;
        // Resets the switches here as well as in the tests, because a failed assertion can leave a
        // test while a switch is still off.
        for (CVar* var : {&VDrawLights, &VDrawLightsPoint, &VDrawLightsSpot, &VDrawLightsTube, &VDrawLightsAngleTube,
                          &VShadows, &VShadowsSpot, &VShadowsPoint})
            var->ForceSet(1);
        VVis.ForceSet(2);
        VLightsMinSize.ForceSet(0.0f);
        VShadowsLocalForceRes.ForceSet(0);
    }

    static CRenderList& Frame() { return GRender.GetCurrentRenderList(); }

    // The camera at p looking along +y.
    void LookFrom(const Vec3& p) { LookAlongY(m_camera, p); }

    // A light of the type with no distance limit, placed.
    std::unique_ptr<CEntityLight> MakeLight(uint32_t type, const Vec3& p, float range,
                                            const Quaternion& turn = Quaternion::Identity())
    {
        auto light = std::make_unique<CEntityLight>();
        light->Create(CEntityRenderable::NoDistanceLimit);
        light->SetLightType(type);
        light->SetRange(range, 0.0f);
        // The angles are radians from the axis. The falloff of 0.5 is the cone's half angle, which
        // gives the projection scale 1 / tan(0.5) in the spot shadow test.
        light->SetHotspotFalloff(0.3f, 0.5f);
        PlaceLight(*light, p, turn);
        return light;
    }

    // The light objects made by gathering the light.
    uint32_t Gather(const CEntityLight& light)
    {
        // Counting the difference lets a test gather several times into one frame; the newest
        // object is then the last in the list.
        const uint32_t before = Frame().m_lights.Count();
        // Fragment list 1 receives the shadow casts of static meshes, and the static mesh test
        // reads them from there.
        light.GatherRenderListPerChunkMT(Frame().m_fragmentLists[1], 0, 0, Box::Empty());
        return Frame().m_lights.Count() - before;
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
};

TEST_F(EntityLightRender, DrawSwitchesAndTheViewDecideWhichLightsMakeObjects)
{
    using L = CEntityLight;
    // From the camera at y -10 these are 15 units in front, 20 units behind and 70 units in front.
    // At 70 units a light of range 0.1 covers about 0.2 / 80.8 of the view, or 2.5 of 1000 pixels,
    // which lies between the two least sizes tried.
    const Vec3 ahead(0.0f, 5.0f, 0.0f), behind(0.0f, -30.0f, 0.0f), far(0.0f, 60.0f, 0.0f);
    const struct
    {
        const char* name;
        uint32_t type;
        CVar* off; // switched off for the case, or null
        // At 1 a light behind the camera is dropped. At 2 it is kept unless a least size is set.
        // At 0 neither the view nor the least size is tested.
        int vis;
        Vec3 position;
        float range;
        float minSize;
        bool hidden;
        bool made;
    } cases[] = {
        {"a point ahead", L::LIGHT_POINT, nullptr, 2, ahead, 1.0f, 0.0f, false, true},
        {"all lights off", L::LIGHT_POINT, &VDrawLights, 2, ahead, 1.0f, 0.0f, false, false},
        {"points off", L::LIGHT_POINT, &VDrawLightsPoint, 2, ahead, 1.0f, 0.0f, false, false},
        {"spots off", L::LIGHT_SPOT, &VDrawLightsSpot, 2, ahead, 1.0f, 0.0f, false, false},
        {"spots off, a point", L::LIGHT_POINT, &VDrawLightsSpot, 2, ahead, 1.0f, 0.0f, false, true},
        {"tubes off", L::LIGHT_TUBE, &VDrawLightsTube, 2, ahead, 1.0f, 0.0f, false, false},
        {"tubes off, an angled tube", L::LIGHT_ANGLED_TUBE, &VDrawLightsTube, 2, ahead, 1.0f, 0.0f, false, true},
        {"angled tubes off", L::LIGHT_ANGLED_TUBE, &VDrawLightsAngleTube, 2, ahead, 1.0f, 0.0f, false, false},
        {"hidden", L::LIGHT_POINT, nullptr, 2, ahead, 1.0f, 0.0f, true, false},
        {"behind the camera at r_vis 1", L::LIGHT_POINT, nullptr, 1, behind, 1.0f, 0.0f, false, false},
        {"behind the camera at r_vis 2", L::LIGHT_POINT, nullptr, 2, behind, 1.0f, 0.0f, false, true},
        {"behind the camera at r_vis 2 with a least size", L::LIGHT_POINT, nullptr, 2, behind, 1.0f, 1.0f, false,
         false},
        {"small and far, below 10 pixels", L::LIGHT_POINT, nullptr, 2, far, 0.1f, 10.0f, false, false},
        {"small and far, above 1 pixel", L::LIGHT_POINT, nullptr, 2, far, 0.1f, 1.0f, false, true},
        {"r_vis 0 takes no view test", L::LIGHT_POINT, nullptr, 0, behind, 0.1f, 10.0f, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto light = MakeLight(c.type, c.position, c.range);
        light->SetVisible(!c.hidden);
        // Each case turns off at most one switch and turns it on again below, so the cases do not
        // depend on their order. The check in between is an expectation that does not leave the
        // loop.
        if (c.off)
            c.off->ForceSet(0);
        VVis.ForceSet(c.vis);
        VLightsMinSize.ForceSet(c.minSize);
        EXPECT_EQ(Gather(*light), c.made ? 1u : 0u);
        if (c.off)
            c.off->ForceSet(1);
    }
}

// Gives nearly every setting a value of its own, so two fields swapped on the way into the light
// object would show up.
TEST_F(EntityLightRender, LightObjectCarriesTheLightsFrameSettingsAndFade)
{
    const Vec3 p(1.0f, 6.0f, 0.5f);
    const Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 0.4f);
    auto light = MakeLight(CEntityLight::LIGHT_POINT, p, 2.0f, turn);
    // Sets the range again, now with an inner range, which the helper leaves at 0.
    light->SetRange(2.0f, 0.5f);
    light->SetColor(0.5f, 0.25f, 1.0f);
    light->SetIntensity(3.0f);
    light->SetSpecularIntensity(0.7f);
    light->SetLightSubtype(1, 0.25f, 0.2f, 0.3f, 0.4f);
    light->SetNegativeLightMode(0);
    // The full length; the light object carries half of it, 0.5.
    light->SetTubeLen(1.0f);
    light->SetClipBoxEnabled(true);
    light->SetClipBoxOffset(0.1f, 0.2f, 0.3f);
    light->SetClipBoxSize(1.0f, 2.0f, 3.0f);
    // Given in degrees, while the light object holds radians: 90 becomes 1.5707963.
    light->SetClipBoxAngle(0.0f, 90.0f, 0.0f);
    light->SetClipBoxFalloff(0.25f);
    light->SetShadowQuality(0.75f);
    light->SetShadowIntensity(0.6f);
    light->SetShadowsUseSpotEnable(true);
    // Added to the intensity, so 3.0 becomes 3.5 in the light object.
    light->m_animValue = 0.5f;

    // The box around p, seen from 10 units: the fraction of the screen its
    // corners span.
    ASSERT_EQ(Gather(*light), 1u);
    const CLightObject& o = Frame().m_lights.Back();
    const Matrix rows = turn.ToMatrix();
    EXPECT_EQ(o.m_position, Vec4(p, 0.0f));
    // The box spans the outer range on each side of the position, and the turn does not change it.
    EXPECT_EQ(o.m_bounds, BoxAround(p, 2.0f));
    // The limits start inverted so that the first corner replaces them. The division by w holds
    // because all eight corners lie in front of the camera, and since they also fall within the
    // screen no clamping is needed.
    float x0 = 1.0f, x1 = -1.0f, y0 = 1.0f, y1 = -1.0f;
    for (int i = 0; i < 8; ++i)
    {
        const Vec4 clip = m_camera.GetViewProj().Transform(Vec4(o.m_bounds.Corner(i), 1.0f));
        x0 = std::min(x0, clip.x / clip.w), x1 = std::max(x1, clip.x / clip.w);
        y0 = std::min(y0, clip.y / clip.w), y1 = std::max(y1, clip.y / clip.w);
    }
    // Clip coordinates run from -1 to 1, a span of 2, so each side is halved to give a fraction of
    // the screen before the two are multiplied.
    EXPECT_NEAR(o.m_screenArea, (x1 - x0) * 0.5f * (y1 - y0) * 0.5f, 1e-4f);
    EXPECT_EQ(o.m_type, 0u);
    EXPECT_EQ(o.m_range, 2.0f);
    EXPECT_EQ(o.m_innerRange, 0.5f);
    EXPECT_EQ(o.m_color, Vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(o.m_subtypeColor, Vec4(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(o.m_subtype, 1u);
    EXPECT_EQ(o.m_subtypeParam, 0.25f);
    EXPECT_EQ(o.m_negativeMode, 0u);
    EXPECT_FLOAT_EQ(o.m_intensity, 3.5f) << "the animation adds to the intensity";
    EXPECT_FLOAT_EQ(o.m_specularIntensity, 0.7f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(o.m_axisX[i], rows.Row(0)[i], 1e-6f);
        EXPECT_NEAR(o.m_axisY[i], rows.Row(1)[i], 1e-6f);
        EXPECT_NEAR(o.m_axisZ[i], rows.Row(2)[i], 1e-6f);
    }
    EXPECT_EQ(o.m_tubeHalfLength, 0.5f);
    EXPECT_EQ(o.m_projectorTexture, 0u);
    EXPECT_FLOAT_EQ(o.m_innerAngle, 0.3f);
    EXPECT_FLOAT_EQ(o.m_outerAngle, 0.5f);
    EXPECT_EQ(o.m_clipBoxEnabled, 1u);
    EXPECT_EQ(o.m_clipBoxOffset, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(o.m_clipBoxSize, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(o.m_clipBoxAngles.y, 1.5707963f, 1e-6f);
    EXPECT_EQ(o.m_clipBoxFalloff, 0.25f);
    EXPECT_EQ(o.m_shadowQuality, 0.75f);
    EXPECT_EQ(o.m_shadowIntensity, 0.6f);
    EXPECT_EQ(o.m_pointUsesSpotShadow, 1u);
    EXPECT_EQ(o.m_castsShadow, 0u) << "no shadow was asked for";

    // Faded out by distance, the light still makes its object, dark.
    light->Create(4.0f);
    // The camera now stands 106 units from a light with a distance limit of 4. The fade scales the
    // sum of intensity and animation; if it scaled the intensity alone, the animation's 0.5 would
    // be left over.
    LookFrom(Vec3(0.0f, -100.0f, 0.0f));
    ASSERT_EQ(Gather(*light), 1u);
    EXPECT_EQ(Frame().m_lights.Back().m_intensity, 0.0f);
    EXPECT_EQ(Frame().m_lights.Back().m_specularIntensity, 0.0f);
}

TEST_F(EntityLightRender, ShadowsFadeBetweenTheirDistancesAndFollowTheSwitches)
{
    // Turns the view tests off, so each light makes its object and only the shadow decision
    // varies.
    VVis.ForceSet(0);
    // A spot of range 1 at the origin along +y; the camera on the -y side
    // of its box, d units from it.
    const struct
    {
        const char* name;
        // The strength is intensity * (end - distance) / (end - start): at 55 that is 0.8 * 5 / 10
        // = 0.4. At 59.99 it drops to 0.0008, below 0.01, so no shadow is cast but the faded value
        // stays in the object. Past the end, or with a switch off, the intensity is left unfaded.
        // Equal start and end must not divide by zero.
        float start, end, intensity, distance;
        CVar* off;
        // The two levels differ: a light visible at the normal level keeps its shadow, a menu
        // light gets none.
        uint8_t level;
        bool cast;
        float expected; // the light object's shadow intensity
    } cases[] = {
        {"half way", 50.0f, 60.0f, 0.8f, 55.0f, nullptr, EAVL_None, true, 0.4f},
        {"before the start", 50.0f, 60.0f, 0.8f, 45.0f, nullptr, EAVL_None, true, 0.8f},
        {"beyond the end", 50.0f, 60.0f, 0.8f, 61.0f, nullptr, EAVL_None, false, 0.8f},
        {"no span, nearer", 50.0f, 50.0f, 0.8f, 40.0f, nullptr, EAVL_None, true, 0.8f},
        {"faded below 0.01", 50.0f, 60.0f, 0.8f, 59.99f, nullptr, EAVL_None, false, 0.8f * 0.001f},
        {"r_shadows off", 50.0f, 60.0f, 0.8f, 5.0f, &VShadows, EAVL_None, false, 0.8f},
        {"r_shadows_spot off", 50.0f, 60.0f, 0.8f, 5.0f, &VShadowsSpot, EAVL_None, false, 0.8f},
        {"a menu light", 50.0f, 60.0f, 0.8f, 5.0f, nullptr, EAVL_Menu, false, 0.8f},
        {"always visible", 50.0f, 60.0f, 0.8f, 5.0f, nullptr, EAVL_Normal, true, 0.8f},
    };
    // Sits inside the cone and range of every light below. A light with no caster reports no
    // shadow, so without this box the cases that expect one would fail.
    CShadowCaster caster(BoxAround(Vec3(0.0f, 0.6f, 0.0f), 0.1f));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto light = MakeLight(CEntityLight::LIGHT_SPOT, Vec3(0.0f, 0.0f, 0.0f), 1.0f);
        light->SetCastShadows(true);
        light->SetShadowFadeoutStart(c.start);
        light->SetShadowFadeoutEnd(c.end);
        light->SetShadowIntensity(c.intensity);
        light->m_alwaysVisibleLevel = c.level;
        // Measured from the near face of the light's box and not from its position, because that
        // is the distance the fade uses.
        LookFrom(Vec3(0.0f, light->GetBoundingBox().min.y - c.distance, 0.0f));
        if (c.off)
            c.off->ForceSet(0);
        ASSERT_EQ(Gather(*light), 1u);
        if (c.off)
            c.off->ForceSet(1);
        // Back to none before the light is destroyed at the end of the pass, since the scene takes
        // a level both when an entity is added and when it is removed.
        light->m_alwaysVisibleLevel = EAVL_None;
        const CLightObject& o = Frame().m_lights.Back();
        EXPECT_EQ(o.m_castsShadow, c.cast ? 1u : 0u);
        EXPECT_NEAR(o.m_shadowIntensity, c.expected, 1e-4f);
    }
}

TEST_F(EntityLightRender, ShadowMapSizeShrinksBeyondTheLODDistanceWithinItsLimits)
{
    const struct
    {
        const char* name;
        // Without forcing, the size is width times quality, square and held to the smaller side:
        // 2048 * 2.0 against a height of 1024 gives 1024 both ways. A forced size is limited on
        // each axis separately, so 4096 in a 1024 by 682 face fills the face.
        unsigned maxWidth, maxHeight;
        // The factor here falls with the square root of the extra distance. 25 beyond gives 1 - 5
        // / 10 = 0.5, so 1024 becomes 512; 4 beyond gives 0.8, so 512 becomes 409. 100 beyond
        // would reach 0 and is held near 0.05, which gives 51.
        float quality, beyond; // camera distance past the LOD distance
        // Zero leaves the size to quality and distance. Any other value replaces both, but still
        // stays between 32 and the map's own size.
        int force;
        unsigned width, height;
    } cases[] = {
        {"within the LOD distance", 2048, 2048, 0.5f, -5.0f, 0, 1024, 1024},
        {"25 beyond: half", 2048, 2048, 0.5f, 25.0f, 0, 512, 512},
        {"100 beyond: the least factor", 2048, 2048, 0.5f, 100.0f, 0, 51, 51},
        {"forced above the map", 2048, 2048, 0.5f, 0.0f, 4096, 2048, 2048},
        {"forced below 32", 2048, 2048, 0.5f, 0.0f, 16, 32, 32},
        {"forced into a cube face", 1024, 682, 0.5f, 0.0f, 4096, 1024, 682},
        {"quality beyond the height", 2048, 1024, 2.0f, 0.0f, 0, 1024, 1024},
        {"at least 32", 2048, 2048, 0.001f, 0.0f, 0, 32, 32},
        {"a quarter beyond", 1024, 682, 0.5f, 4.0f, 0, static_cast<unsigned>(512.0f * (1.0f - 2.0f / 10.0f)),
         static_cast<unsigned>(512.0f * (1.0f - 2.0f / 10.0f))},
    };
    const float lod = 10.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto light = MakeLight(CEntityLight::LIGHT_SPOT, Vec3(0.0f, 0.0f, 0.0f), 1.0f);
        light->SetShadowQuality(c.quality);
        light->SetShadowLODDistance(lod);
        VShadowsLocalForceRes.ForceSet(c.force);
        CLightObject object;
        // Only the bounds are filled in before the call; the camera distance is taken from them.
        object.m_bounds = light->GetBoundingBox();
        LookFrom(Vec3(0.0f, object.m_bounds.min.y - lod - c.beyond, 0.0f));
        light->SetShadowMapSize(object, c.maxWidth, c.maxHeight);
        EXPECT_EQ(object.m_shadowMapWidth, c.width);
        EXPECT_EQ(object.m_shadowMapHeight, c.height);
    }
}

TEST_F(EntityLightRender, SpotShadowsCastAlongTheForwardAxisWithoutTheIgnoredCaster)
{
    VVis.ForceSet(0);
    // Forward (+y of the frame) turned onto +x.
    const Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707963f);
    const Vec3 p(0.0f, 20.0f, 0.0f);
    // Row 1 of the light's frame is its forward axis; the casters are placed along it, so they
    // follow the turn.
    const Vec3 forward = turn.ToMatrix().Row(1).Xyz();
    ASSERT_NEAR(forward.x, 1.0f, 1e-5f);
    CShadowCaster ahead(BoxAround(p + forward * 3.0f, 0.2f));
    CShadowCaster behind(BoxAround(p - forward * 3.0f, 0.2f));
    // Three units above the light and so at a right angle to the axis, far outside a cone of half
    // angle 0.5.
    CShadowCaster aside(BoxAround(p + Vec3(0.0f, 0.0f, 3.0f), 0.2f));
    CShadowCaster ignored(BoxAround(p + forward * 2.0f, 0.2f));
    // Its nearest face is 7.8 units away, beyond the range of 5, although it stands right on the
    // axis.
    CShadowCaster beyond(BoxAround(p + forward * 8.0f, 0.2f));
    const struct
    {
        const char* name;
        uint32_t type;
        bool useSpot;
    } cases[] = {
        {"spot", CEntityLight::LIGHT_SPOT, false},
        {"point with a spot shadow", CEntityLight::LIGHT_POINT, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The casters live through both cases, so their records are cleared before each.
        for (CShadowCaster* caster : {&ahead, &behind, &aside, &ignored, &beyond})
            caster->m_masks.clear();
        auto light = MakeLight(c.type, p, 5.0f, turn);
        light->SetCastShadows(true);
        light->SetShadowsUseSpotEnable(c.useSpot);
        // This caster is in the cone and closer than the one that casts, so its id alone keeps it
        // out.
        light->SetIgnoreShadowCaster(static_cast<unsigned>(ignored.GetId()));
        // A starting count other than zero shows that the light takes the running count as its
        // first fragment (7) and then advances it by its own casts (8).
        Frame().m_shadowCasterCount = 7;
        ASSERT_EQ(Gather(*light), 1u);
        const CLightObject& o = Frame().m_lights.Back();
        EXPECT_EQ(o.m_castsShadow, 1u);
        // A spot has a single view, so its casters get mask 0; the point light test sees face bits
        // here.
        EXPECT_EQ(ahead.m_masks, std::vector<unsigned>{0u});
        for (CShadowCaster* caster : {&behind, &aside, &ignored, &beyond})
            EXPECT_TRUE(caster->m_masks.empty());
        EXPECT_EQ(o.m_shadowFirstFragment, 7u);
        EXPECT_EQ(o.m_shadowFragmentCount, 1u);
        EXPECT_EQ(Frame().m_shadowCasterCount, 8u);

        // The light's view looks down -z along the forward axis, the third
        // axis up; the drawn projection flips y and maps depth to -1..1.
        const Vec3 aheadInView = o.m_shadowView.TransformPoint(p + forward * 3.0f);
        EXPECT_NEAR(aheadInView.x, 0.0f, 1e-4f);
        EXPECT_NEAR(aheadInView.y, 0.0f, 1e-4f);
        EXPECT_NEAR(aheadInView.z, -3.0f, 1e-4f);
        const Vec3 up = o.m_shadowView.TransformVector(turn.ToMatrix().Row(2).Xyz());
        EXPECT_NEAR(up.y, 1.0f, 1e-5f);
        // The terms of a perspective projection: scale from the cone's half angle, a near plane at
        // 0.1 and the far plane at the light's range of 5.
        const float s = 1.0f / std::tan(0.5f), n = 0.1f, f = 5.0f;
        const Vec4 clip = o.m_shadowViewProjection.Transform(Vec4(p + forward * 3.0f, 1.0f));
        EXPECT_NEAR(clip.w, 3.0f, 1e-4f);
        // View z is -3, so w is 3, and the depth comes to (5.1 / 4.9 * 3 - 1 / 4.9) / 3, about
        // 0.973 on a scale of -1 to 1.
        EXPECT_NEAR(clip.z / clip.w, ((f + n) / (f - n) * -(-3.0f) - 2.0f * f * n / (f - n)) / 3.0f, 1e-4f);
        const Vec4 above = o.m_shadowViewProjection.Transform(Vec4(p + forward * 3.0f + Vec3(0, 0, 1), 1.0f));
        EXPECT_NEAR(above.y / above.w, -s / 3.0f, 1e-4f) << "y negated";

        // From the camera's view space into the light's tile of the map: the
        // drawn clip space to texture coordinates (y already flipped) and
        // the depth the map stores.
        const float tile =
            static_cast<float>(o.m_shadowMapWidth) / static_cast<float>(CRender::ShadowMapSize(VShadowsRes.GetInt()));
        // The first point lies on the axis and lands in the middle of the tile; the second is one
        // unit higher and catches a wrong sign in y, which the first cannot.
        for (const Vec3& q : {p + forward * 3.0f, p + forward * 3.0f + Vec3(0, 0, 1)})
        {
            const Vec4 drawn = o.m_shadowViewProjection.Transform(Vec4(q, 1.0f));
            // The matrix starts from the camera's view space, so the world point goes through the
            // camera's view first. The result must agree with the light's own projection scaled to
            // the tile.
            const Vec4 map = o.m_shadowMatrix.Transform(Vec4(m_camera.m_view.TransformPoint(q), 1.0f));
            EXPECT_NEAR(map.x / map.w, 0.5f * tile * (drawn.x / drawn.w + 1.0f), 1e-4f);
            EXPECT_NEAR(map.y / map.w, 0.5f * tile * (drawn.y / drawn.w + 1.0f), 1e-4f);
            // Moves depth from -1..1 to 0..1: about 0.973 becomes 0.986.
            EXPECT_NEAR(map.z / map.w, 0.5f * (drawn.z / drawn.w) + 0.5f, 1e-4f);
        }
    }
}

// The test mesh's chunks "near" (x -1..1) and "far" (x 3..5) at (0, 20, 0);
// a spot 3 above looking down holds only the near one in its cone (both
// touch its box and lie within its range).
TEST_F(EntityLightRender, StaticMeshChunksCastByTheirWorldBoxesInTheSpotsFrustum)
{
    VVis.ForceSet(0);
    StaticMeshRenderTest::CShaderLayout layout;
    // Owned by the test. It is deleted after the inner block, when the mesh that uses it is
    // already gone.
    auto* geometry = new StaticMeshRenderTest::CGeometry();
    geometry->SetCastsLocalShadow(true);
    {
        CEntityStaticMesh mesh;
        ASSERT_TRUE(mesh.LoadGeometry(geometry, String("*")));
        mesh.Attach(m_world.Get());
        mesh.SetLocalPosition(Vec3(0.0f, 20.0f, 0.0f));
        // The geometry comes out before the transform update and goes back in after it, so the
        // chunks are entered with boxes at the new position.
        mesh.DetachGeometry(m_world.Get());
        m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
        mesh.AttachGeometry(m_world.Get());

        // Forward (+y of the frame) turned onto -z.
        const Quaternion down = Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), 1.5707963f);
        ASSERT_NEAR(down.ToMatrix().Row(1).z, -1.0f, 1e-5f);
        // At the chunks' depths of 2 to 4 units the cone reaches at most 4 * tan(0.5), about 2.2
        // to each side. That covers the near chunk around x 0, while the far one starts at x 3.
        auto light = MakeLight(CEntityLight::LIGHT_SPOT, Vec3(0.0f, 20.0f, 3.0f), 10.0f, down);
        light->SetCastShadows(true);
        CFragmentListMT& list = Frame().m_fragmentLists[1];
        // Clears earlier fragments, so the count below belongs to this gather alone.
        list.Reset();
        ASSERT_EQ(Gather(*light), 1u);
        EXPECT_EQ(Frame().m_lights.Back().m_shadowFragmentCount, 1u);
        ASSERT_EQ(list.m_fragments.Count(), 1u);
        EXPECT_EQ(list.m_fragments[0].m_sortGroup, 44u);
        EXPECT_EQ(list.m_fragments[0].m_cullMask, 0u);
        EXPECT_EQ(list.m_fragments[0].m_bounds, Box(Vec3(-1, 19, -1), Vec3(1, 21, 1)));

        // The id is the mesh entity's, so ignoring it removes all its chunks. With no caster left
        // the light reports no shadow, although casting is still switched on.
        light->SetIgnoreShadowCaster(static_cast<unsigned>(mesh.GetId()));
        list.Reset();
        ASSERT_EQ(Gather(*light), 1u);
        EXPECT_EQ(list.m_fragments.Count(), 0u);
        EXPECT_EQ(Frame().m_lights.Back().m_castsShadow, 0u);
        mesh.Detach(m_world.Get());
        // Empties the global frame's list, so no fragment of this mesh is left in it when the
        // geometry is deleted.
        list.Reset();
    }
    delete geometry;
}

TEST_F(EntityLightRender, PointShadowsMarkTheCubeFacesThatHoldEachCaster)
{
    VVis.ForceSet(0);
    const Vec3 p(0.0f, 20.0f, 0.0f);
    // Three units out with a half size of 0.2, each of the two near boxes fits wholly in one cube
    // face and so sets a single bit. The third starts 8.8 units away, beyond the range of 6.
    CShadowCaster east(BoxAround(p + Vec3(3.0f, 0.0f, 0.0f), 0.2f));
    CShadowCaster below(BoxAround(p + Vec3(0.0f, 0.0f, -3.0f), 0.2f));
    CShadowCaster beyond(BoxAround(p + Vec3(0.0f, 0.0f, 9.0f), 0.2f));
    auto light = MakeLight(CEntityLight::LIGHT_POINT, p, 6.0f);
    light->SetCastShadows(true);
    // Far more than the camera's distance, so the map size is not reduced and the expected side
    // depends on the quality alone.
    light->SetShadowLODDistance(1000.0f);
    ASSERT_EQ(Gather(*light), 1u);
    const CLightObject& o = Frame().m_lights.Back();
    // Faces +z, -z, +x, -x, +y, -y are bits 1, 2, 4, 8, 16, 32.
    EXPECT_EQ(east.m_masks, std::vector<unsigned>{4u});
    EXPECT_EQ(below.m_masks, std::vector<unsigned>{2u});
    EXPECT_TRUE(beyond.m_masks.empty());
    EXPECT_EQ(o.m_shadowFaceHits, 2u);
    EXPECT_EQ(o.m_castsShadow, 1u);
    EXPECT_EQ(o.m_shadowFragmentCount, 2u);
    // Half the map's width and a third of its height per face.
    const unsigned side = CRender::ShadowMapSize(VShadowsRes.GetInt());
    // With a map side of 2048 a face has room for 1024 by 682; a quality of 0.5 gives 512, which
    // is under 682 and above the floor of 32.
    const unsigned expected = std::max(
        32u, static_cast<unsigned>(std::min(0.5f * static_cast<float>(side / 2), static_cast<float>(side / 3))));
    EXPECT_EQ(o.m_shadowMapWidth, expected);

    // The point switch takes away the shadow but not the light: the object is still made.
    VShadowsPoint.ForceSet(0);
    ASSERT_EQ(Gather(*light), 1u);
    EXPECT_EQ(Frame().m_lights.Back().m_castsShadow, 0u);
}

TEST_F(EntityLightRender, ForwardLightsPackTheirTermsByDescendingPriority)
{
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.5f);
    const Quaternion turn = Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), 0.5f);
    // Larger boxes weigh more: the tube first, then the spot, then the point.
    auto point = MakeLight(CEntityLight::LIGHT_POINT, Vec3(1.0f, 0.0f, 0.0f), 2.0f);
    auto spot = MakeLight(CEntityLight::LIGHT_SPOT, Vec3(0.0f, -3.0f, 0.0f), 6.0f, turn);
    auto tube = MakeLight(CEntityLight::LIGHT_TUBE, Vec3(10.0f, 0.0f, 0.0f), 20.0f, turn);
    // Reaches down to y 7 at most, while the box ends at 0.5, so this light must take no slot.
    auto out = MakeLight(CEntityLight::LIGHT_POINT, Vec3(0.0f, 10.0f, 0.0f), 3.0f);
    spot->SetRange(6.0f, 2.0f);
    spot->SetHotspotFalloff(0.4f, 0.9f);
    spot->SetColor(0.5f, 1.0f, 0.25f);
    spot->SetIntensity(2.0f);
    spot->SetSpecularIntensity(0.3f);
    tube->SetTubeLen(4.0f);
    EXPECT_TRUE(tube->IntersectBoxWS(box)) << "a tube reaches every box";
    EXPECT_FALSE(out->IntersectBoxWS(box));

    // The first four vectors hold one light each. The other eleven are turned round: each holds
    // one term, with the component index as the light's slot.
    Vec4 params[15];
    unsigned flags = 0;
    GRender.GetCurrentRenderList().m_sceneParams.m_ambientCubeEnabled = 0;
    m_world->GatherForwardLights(1, flags, params, box, EAVL_None);
    EXPECT_EQ(flags, 2u);
    // The order expected in the slots, which differs from the order of creation, so a plain
    // first-come filling would fail.
    const CEntityLight* order[] = {tube.get(), spot.get(), point.get()};
    for (int slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        // Three lights reach the box, so the fourth slot stays empty and must read zero in each
        // term, not hold leftovers.
        if (slot == 3)
        {
            EXPECT_EQ(params[3], Vec4(0.0f, 0.0f, 0.0f, 0.0f));
            for (int v = 4; v < 15; ++v)
                EXPECT_EQ(params[v][3], 0.0f);
            continue;
        }
        const CEntityLight& l = *order[slot];
        const Matrix& frame = l.GetFrame();
        EXPECT_EQ(params[slot], Vec4(l.m_color.x * l.m_intensity, l.m_color.y * l.m_intensity,
                                     l.m_color.z * l.m_intensity, l.m_specularIntensity));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(params[4 + i][slot], frame.Row(3)[i]);
            EXPECT_FLOAT_EQ(params[7 + i][slot], frame.Row(1)[i]);
        }
        EXPECT_EQ(params[10][slot], l.m_tubeHalfLength);
        // The two range terms form a line in distance: for the spot, span 4 gives -0.25 and 1.5,
        // which is 1 at the inner range of 2 and 0 at the range of 6.
        const float span = l.m_range - l.m_innerRange;
        const bool cone = l.m_lightType == CEntityLight::LIGHT_SPOT;
        // Negative, as the falloff is the wider angle. For the spot the cone terms form a line in
        // the cosine that is 0 at the falloff and 1 at the hotspot; the other types get 0 and 1, a
        // constant 1.
        const float band = std::cos(l.m_falloff) - std::cos(l.m_hotspot);
        EXPECT_NEAR(params[11][slot], -1.0f / span, 1e-5f) << "t0";
        EXPECT_NEAR(params[12][slot], l.m_range / span, 1e-5f) << "t2";
        EXPECT_NEAR(params[13][slot], cone ? -1.0f / band : 0.0f, 1e-4f) << "t1";
        EXPECT_NEAR(params[14][slot], cone ? std::cos(l.m_falloff) / band : 1.0f, 1e-4f) << "t3";
    }
    // The spot's values written out, so the slot order is checked without the formula above:
    // colour times 2, while the specular term of 0.3 is not scaled by the intensity.
    EXPECT_EQ(params[1], Vec4(1.0f, 2.0f, 0.5f, 0.3f));
}

TEST_F(EntityLightRender, ParticleLightingWeighsDistanceConeAndClipBox)
{
    using L = CEntityLight;
    const Box particle = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.05f);
    // The light stands at distance 2 from the particle along -y of the
    // world unless told otherwise; range 4, inner 1: f = (4 - a) / 3.
    const float hot = 0.3f, fall = 0.8f;
    // The spot's strength at 0.5 radians, between the hotspot and the falloff, interpolated over
    // cosines: about 0.181 / 0.259 = 0.70.
    const float coneAt = [&]
    { return std::clamp((std::cos(0.5f) - std::cos(fall)) / (std::cos(hot) - std::cos(fall)), 0.0f, 1.0f); }();
    const struct
    {
        const char* name;
        uint32_t type;
        Vec3 position;
        float yaw; // about z: turns the forward axis (+y) away from the particle
        float intensity;
        // Matters for negative intensities: mode 1 turns the light into a darkening factor, mode 0
        // leaves a negative colour to be added.
        unsigned negativeMode;
        bool clip;
        // Half extents from the light. The particle is 2 away along y, so an extent of 2.25 with a
        // falloff of 0.5 leaves (2.25 - 2) / 0.5 = 0.5 of the light; 1.0 leaves none and 5 leaves
        // all of it.
        Vec3 clipSize;
        // A turn of 90 lays the box's x extent along world y, so the 2.25 in x decides the result
        // and the 1.0 in y no longer cuts the particle off.
        float clipTurn; // degrees about the light's z
        bool affects;
        float factor; // of intensity x colour
        bool darkening;
    } cases[] = {
        {"point", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, false, {}, 0.0f, true, 2.0f / 3.0f, false},
        {"point beyond its range", L::LIGHT_POINT, Vec3(0, -5, 0), 0.0f, 2.0f, 1, false, {}, 0.0f, true, 0.0f, false},
        {"spot along its axis",
         L::LIGHT_SPOT,
         Vec3(0, -2, 0),
         0.0f,
         2.0f,
         1,
         false,
         {},
         0.0f,
         true,
         2.0f / 3.0f,
         false},
        {"spot half a radian off",
         L::LIGHT_SPOT,
         Vec3(0, -2, 0),
         0.5f,
         2.0f,
         1,
         false,
         {},
         0.0f,
         true,
         2.0f / 3.0f * coneAt,
         false},
        {"spot outside its cone", L::LIGHT_SPOT, Vec3(0, -2, 0), 1.2f, 2.0f, 1, false, {}, 0.0f, true, 0.0f, false},
        {"tube: its nearest point",
         L::LIGHT_TUBE,
         Vec3(0, -2, 1.5f),
         1.5707963f,
         2.0f,
         1,
         false,
         {},
         0.0f,
         true,
         2.0f / 3.0f,
         false},
        {"inside the clip box", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, true, Vec3(5, 5, 5), 0.0f, true,
         2.0f / 3.0f, false},
        {"on the clip box's soft edge", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, true, Vec3(5, 2.25f, 5), 0.0f,
         true, 2.0f / 3.0f * 0.5f, false},
        {"outside the clip box", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, true, Vec3(5, 1.0f, 5), 0.0f, true,
         0.0f, false},
        {"a turned clip box: its x across the particle", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, true,
         Vec3(2.25f, 1.0f, 5), 90.0f, true, 2.0f / 3.0f * 0.5f, false},
        {"negative, darkening",
         L::LIGHT_POINT,
         Vec3(0, -2, 0),
         0.0f,
         -0.75f,
         1,
         false,
         {},
         0.0f,
         true,
         2.0f / 3.0f,
         true},
        {"negative, subtracting",
         L::LIGHT_POINT,
         Vec3(0, -2, 0),
         0.0f,
         -0.75f,
         0,
         false,
         {},
         0.0f,
         true,
         2.0f / 3.0f,
         false},
        {"not affecting particles", L::LIGHT_POINT, Vec3(0, -2, 0), 0.0f, 2.0f, 1, false, {}, 0.0f, false, 0.0f, false},
    };
    const Vec3 colour(1.0f, 0.5f, 0.25f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For a tube the angle is used about x instead, to stand it along z. Centred at z 1.5 with
        // half length 2 it covers z -0.5 to 3.5, so its nearest point is 2 from the particle and
        // gives 2 / 3; measured from its centre the distance would be 2.5 and the factor 0.5.
        const float yaw = c.type == L::LIGHT_TUBE ? 0.0f : c.yaw;
        Quaternion turn = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), yaw);
        if (c.type == L::LIGHT_TUBE)
            turn = Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), c.yaw); // the tube's axis along z
        auto light = MakeLight(c.type, c.position, 4.0f, turn);
        light->SetRange(4.0f, 1.0f);
        light->SetHotspotFalloff(hot, fall);
        light->SetTubeLen(4.0f);
        light->SetColor(colour.x, colour.y, colour.z);
        light->SetIntensity(c.intensity);
        light->SetNegativeLightMode(c.negativeMode);
        light->SetAffectsParticles(c.affects);
        light->SetClipBoxEnabled(c.clip);
        light->SetClipBoxSize(c.clipSize.x, c.clipSize.y, c.clipSize.z);
        light->SetClipBoxAngle(0.0f, 0.0f, c.clipTurn);
        // The clip box's centre at the light, its y extent across the
        // particle (2 away): a soft edge of width 0.5.
        light->SetClipBoxOffset(0.0f, 0.0f, 0.0f);
        light->SetClipBoxFalloff(0.5f);
        Vec4 v;
        const bool darkening = light->CalcParticleLighting(particle, v);
        EXPECT_EQ(darkening, c.darkening);
        // A light that does not affect particles must give zero, which the zero intensity
        // expresses here.
        const Vec3 lit = colour * (c.factor * (c.affects ? c.intensity : 0.0f));
        // A darkening light gives a multiplier, 1 plus the negative light, held at 0 or above.
        // With -0.75 * 2 / 3 = -0.5 and this colour that is 0.5, 0.75 and 0.875.
        const Vec3 expected =
            c.darkening ? Vec3(std::max(lit.x + 1.0f, 0.0f), std::max(lit.y + 1.0f, 0.0f), std::max(lit.z + 1.0f, 0.0f))
                        : lit;
        EXPECT_NEAR(v.x, expected.x, 1e-4f);
        EXPECT_NEAR(v.y, expected.y, 1e-4f);
        EXPECT_NEAR(v.z, expected.z, 1e-4f);
        // The fourth component repeats the return value: 1 marks a multiplier, 0 a colour to add.
        EXPECT_NEAR(v.w, c.darkening ? 1.0f : 0.0f, 1e-6f);
    }
}
} // namespace
