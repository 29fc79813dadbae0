// Light fragments without a device: the keys (shader entry by variant, mesh,
// shadow bit), the volume matrices, the camera-inside flags and depth ranges
// of every type (in front, around and behind the camera), the forced inside
// flags, the additive/modulator split and the descending sort, and the
// constant rows of every light type, its projector and shadow blocks and the
// clip box.
//
// Each test works on a renderer of its own. The camera sits at the origin
// looking down -z with a 0..1 perspective (near 0.1, far 100, unit scales),
// so view space is world space and a light's clip matrix is its world matrix
// times that projection.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace LightsTest
{
namespace
{
constexpr float Near = 0.1f;
constexpr float Far = 100.0f;
constexpr float SphereRadius = 0.2f;
constexpr float PointScale = 1.0395663f;
constexpr float SpotScale = 1.1990392f;
constexpr float TubeScale = 1.1215503f;

Matrix Projection()
{
    Matrix p = {};
    p(0, 0) = 1.0f;
    p(1, 1) = 1.0f;
    p(2, 2) = Far / (Near - Far);
    p(2, 3) = -1.0f;
    p(3, 2) = Near * Far / (Near - Far);
    return p;
}

// Depth of a point at view z (negative in front) under Projection().
float DepthAt(float z) { return (z * Far / (Near - Far) + Near * Far / (Near - Far)) / -z; }

void ExpectRow(const Vec4& row, const Vec4& expected, const char* what)
{
    EXPECT_NEAR(row.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(row.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(row.z, expected.z, 1e-4f) << what;
    EXPECT_NEAR(row.w, expected.w, 1e-4f) << what;
}

void ExpectFinite(const Vec4* rows, unsigned count)
{
    for (unsigned r = 0; r < count; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(rows[r][c])) << "row " << r << " component " << c;
}

class RenderLights : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_render = std::make_unique<CRender>();
        CFrameState& fs = R().m_frameState;
        SRenderView& camera = fs.m_views[ERV_Camera];
        camera.m_view = Matrix::Identity();
        camera.m_invView = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
        {
            camera.m_proj[e] = Projection();
            camera.m_shaderViewProj[e] = Projection();
        }
        fs.m_cameraSphereRadius[0] = SphereRadius;
        fs.m_cameraSphereRadius[1] = SphereRadius;
        R().m_lightMeshes[0].m_boundingScale = PointScale;
        R().m_lightMeshes[1].m_boundingScale = SpotScale;
        R().m_lightMeshes[2].m_boundingScale = TubeScale;
    }
    void TearDown() override
    {
        for (auto& [slot, old] : m_shaderSlots)
            *slot = old;
        m_render.reset();
        GResourceRender.Install(GRender);
        CGlobalStateTest::TearDown();
    }

    CRender& R() { return *m_render; }

    CLightObject& AddLight(uint32_t type, const Vec3& position, float range)
    {
        CLightObject light;
        light.m_type = type;
        light.m_position = Vec4(position, 0.0f);
        light.m_range = range;
        light.m_innerRange = range * 0.5f;
        light.m_intensity = 1.0f;
        light.m_outerAngle = 0.5f;
        light.m_innerAngle = 0.25f;
        light.m_tubeHalfLength = 1.0f;
        R().GetReadList().m_lights.PushBack(light);
        return R().GetReadList().m_lights[R().GetReadList().m_lights.Count() - 1];
    }

    // Puts a shader with the given render-side index at a table entry for the
    // test's length.
    void SetShader(uint32_t kind, uint32_t subtype, uint32_t variant, uint16_t index)
    {
        CPath path;
        path.PushBack(String("deferredLight"));
        m_shaders.push_back(std::make_unique<CShaderRes>(path));
        m_shaders.back()->SetRenderObjectIndex(index);
        CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[kind][subtype][variant];
        m_shaderSlots.emplace_back(&slot, slot);
        slot = m_shaders.back().get();
    }

    const CLightFragment& Only()
    {
        R().PrepareLightFragments();
        EXPECT_EQ(R().m_lightFragments.Count() + R().m_modulatorLightFragments.Count(), 1u);
        return R().m_lightFragments.Count() ? R().m_lightFragments[0] : R().m_modulatorLightFragments[0];
    }

    std::unique_ptr<CRender> m_render;
    std::vector<std::unique_ptr<CShaderRes>> m_shaders;
    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_shaderSlots;
};

// The table entry a light's options select, the mesh byte and the shadow
// bit; tubes drop the shadow and projector bits the table has no entry for.
TEST_F(RenderLights, KeyNamesTheShaderEntryMeshAndShadow)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        uint8_t shadow, spotShadow, clipBox;
        uint16_t projector;
        bool filtering, modulator;
        uint32_t variant, mesh;
    } cases[] = {
        {"plain point", 0, 0, 0, 0, 0, true, false, 0, 0},
        {"point, shadow, filtered", 0, 1, 0, 0, 0, true, false, 1 | 16, 0},
        {"point, shadow, unfiltered", 0, 1, 0, 0, 0, false, false, 1, 0},
        {"point, spot shadow, projector", 0, 1, 1, 0, 5, true, false, 1 | 2 | 8 | 16, 0},
        {"spot, clip box, modulator", 1, 0, 0, 1, 0, true, true, 4 | 32, 1},
        {"spot, projector, shadow", 1, 1, 0, 0, 3, false, false, 1 | 2, 1},
        {"tube drops shadow and projector", 2, 1, 0, 1, 3, true, false, 4, 2},
        {"angle tube drops shadow, uses the tube mesh", 3, 1, 0, 0, 0, true, false, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R().GetReadList().m_lights.Clear();
        VShadowsFiltering.Set(c.filtering ? 1 : 0);
        CLightObject& light = AddLight(c.type, Vec3(0.0f, 0.0f, -50.0f), 1.0f);
        light.m_subtype = 2;
        light.m_castsShadow = c.shadow;
        light.m_pointUsesSpotShadow = c.spotShadow;
        light.m_clipBoxEnabled = c.clipBox;
        light.m_projectorTexture = c.projector;
        if (c.modulator)
        {
            light.m_intensity = -1.0f;
            light.m_negativeMode = 1;
        }
        SetShader(c.type, 2, c.variant, 0x0312);
        const CLightFragment& f = Only();
        EXPECT_EQ(f.m_light, &light);
        EXPECT_EQ(f.m_renderState.m_low, 0x12000000u | c.mesh << 16 | 0x0000u) << std::hex << f.m_renderState.m_low;
        EXPECT_EQ(f.m_renderState.m_high, 0x03u | uint32_t(c.shadow) << 24) << std::hex << f.m_renderState.m_high;
        EXPECT_EQ(R().m_modulatorLightFragments.Count(), c.modulator ? 1u : 0u);
    }
}

// W x C per type: the radial rows scaled, the axial row unscaled for spots
// and tubes, the position in row 3.
TEST_F(RenderLights, VolumeMatrixIsWorldTimesCamera)
{
    const Vec3 ax(0.0f, 0.0f, -1.0f), ay(1.0f, 0.0f, 0.0f), az(0.0f, -1.0f, 0.0f);
    const float range = 3.0f;
    const float spotRadial = range * std::sin(0.5f);
    struct Case
    {
        uint32_t type;
        Vec3 rows[3];
    } cases[] = {
        {0, {{range, 0, 0}, {0, range, 0}, {0, 0, range}}},
        {1, {ax * spotRadial, ay, az * spotRadial}},
        {2, {ax * range, ay, az * range}},
        {3, {ax * range, ay, az * range}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        R().GetReadList().m_lights.Clear();
        CLightObject& light = AddLight(c.type, Vec3(1.0f, 2.0f, -20.0f), range);
        light.m_axisX = ax;
        light.m_axisY = ay;
        light.m_axisZ = az;
        const CLightFragment& f = Only();
        Matrix world = Matrix::Identity();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                world(r, k) = c.rows[r][k];
        world.SetTranslation(Vec3(1.0f, 2.0f, -20.0f));
        const Matrix expected = world * Projection();
        for (unsigned eye = 0; eye < 2; ++eye)
            for (int r = 0; r < 4; ++r)
                ExpectRow(f.m_volumeToClip[eye].Row(r), expected.Row(r), "volumeToClip");
        ExpectRow(f.m_viewPosition, Vec4(1.0f, 2.0f, -20.0f, 0.0f), "viewPosition");
        ExpectRow(f.m_viewAxis, Vec4(ay, 0.0f), "viewAxis");
        ExpectRow(f.m_viewAxisX, c.type == 3 ? Vec4(ax, 0.0f) : Vec4(0, 0, 0, 0), "viewAxisX");
    }
}

// Inside flags and depth ranges per type: far in front, around the camera,
// and wholly behind it (clip z not positive: 0 and 1).
TEST_F(RenderLights, InsideFlagsAndDepthRanges)
{
    const float range = 2.0f;
    struct Case
    {
        const char* what;
        uint32_t type;
        Vec3 position;
        Vec3 axis; // the spot direction or tube axis
        bool inside;
        float depthMin, depthMax;
    } cases[] = {
        {"point in front",
         0,
         {0, 0, -10},
         {0, 1, 0},
         false,
         DepthAt(-10 + PointScale * range + 0.1f),
         DepthAt(-10 - PointScale * range - 0.1f)},
        {"point around the camera", 0, {0.5f, 0, 0}, {0, 1, 0}, true, 0.0f, DepthAt(-PointScale * range - 0.1f)},
        {"point behind the camera", 0, {0, 0, 30}, {0, 1, 0}, false, 0.0f, 1.0f},
        {"spot in front, facing away",
         1,
         {0, 0, -10},
         {0, 0, -1},
         false,
         DepthAt(-10 + SpotScale * range + 0.1f),
         DepthAt(-10 - SpotScale * range - 0.1f)},
        {"spot just behind, facing the camera",
         1,
         {0, 0, 0.5f},
         {0, 0, -1},
         true,
         0.0f,
         DepthAt(0.5f - SpotScale * range - 0.1f)},
        // The apex test reaches back cos(outer) / R behind the light.
        {"spot just ahead, facing away",
         1,
         {0, 0, -1.0f},
         {0, 0, -1},
         true,
         0.0f,
         DepthAt(-1.0f - SpotScale * range - 0.1f)},
        {"tube along z in front",
         2,
         {0, 0, -10},
         {0, 0, 1},
         false,
         DepthAt(-9 + TubeScale * range + 0.1f),
         DepthAt(-11 - TubeScale * range - 0.1f)},
        {"tube passing beside the camera", 3, {3, 0, 0}, {1, 0, 0}, true, 0.0f, DepthAt(-TubeScale * range - 0.1f)},
        {"tube behind the camera", 2, {0, 0, 30}, {0, 1, 0}, false, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R().GetReadList().m_lights.Clear();
        CLightObject& light = AddLight(c.type, c.position, range);
        light.m_axisY = c.axis;
        if (c.type == 1)
        {
            light.m_axisX = std::fabs(c.axis.x) < 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            light.m_axisZ = Cross(light.m_axisX, c.axis);
        }
        light.m_tubeHalfLength = 1.0f;
        const CLightFragment& f = Only();
        const uint32_t inside = c.inside ? 1 : 0;
        EXPECT_EQ((f.m_renderState.m_low >> 8) & 0xFF, inside) << "eye 0";
        EXPECT_EQ(f.m_renderState.m_low & 0xFF, inside) << "eye 1";
        for (unsigned eye = 0; eye < 2; ++eye)
        {
            EXPECT_NEAR(f.m_depthMin[eye], c.depthMin, 1e-5f);
            EXPECT_NEAR(f.m_depthMax[eye], c.depthMax, 1e-5f);
            EXPECT_GE(f.m_depthMin[eye], 0.0f);
            EXPECT_LE(f.m_depthMax[eye], 1.0f);
        }
    }
}

TEST_F(RenderLights, ForcedCameraIntersection)
{
    AddLight(0, Vec3(0, 0, -10), 1.0f); // outside
    AddLight(0, Vec3(0, 0, 0), 1.0f);   // inside
    const struct
    {
        int force;
        uint32_t far, near;
    } cases[] = {{0, 0x0000, 0x0101}, {1, 0x0000, 0x0000}, {2, 0x0101, 0x0101}, {3, 0x0000, 0x0101}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.force);
        VLightsForceCamInter.Set(c.force);
        R().PrepareLightFragments();
        ASSERT_EQ(R().m_lightFragments.Count(), 2u);
        for (const CLightFragment& f : R().m_lightFragments)
        {
            const bool isFar = f.m_light->m_position.z < -5.0f;
            EXPECT_EQ(f.m_renderState.m_low & 0xFFFF, isFar ? c.far : c.near);
        }
    }
}

// Descending by the 64-bit key, high word first: casters first, then by
// shader, mesh and inside flags; modulators go to their own list.
TEST_F(RenderLights, ListsSortDescendingWithCastersFirst)
{
    SetShader(0, 0, 0, 0x0105);      // plain point
    SetShader(1, 0, 0, 0x0007);      // plain spot
    SetShader(1, 0, 1 | 16, 0x0002); // spot caster
    SetShader(2, 0, 0, 0x0105);      // tube: same shader as the point, larger mesh
    SetShader(0, 0, 32, 0x0009);     // modulator point
    VShadowsFiltering.Set(1);
    AddLight(0, Vec3(0, 0, -10), 1.0f);
    AddLight(1, Vec3(0, 0, -10), 1.0f);
    AddLight(1, Vec3(0, 0, -12), 1.0f).m_castsShadow = 1;
    AddLight(2, Vec3(0, 0, -10), 1.0f);
    AddLight(0, Vec3(0, 0, 0), 1.0f); // the camera inside: larger inside bytes
    CLightObject& modulator = AddLight(0, Vec3(0, 0, -10), 1.0f);
    modulator.m_intensity = -2.0f;
    modulator.m_negativeMode = 1;
    // (references into the list stay valid only until the next light)
    CLightObject& negative = AddLight(0, Vec3(0, 0, -14), 1.0f); // negative, not a modulator
    negative.m_intensity = -1.0f;

    R().PrepareLightFragments();
    std::vector<uint64_t> keys;
    for (const CLightFragment& f : R().m_lightFragments)
        keys.push_back(f.m_renderState.Key());
    const std::vector<uint64_t> expected = {
        0x0100000002010000ull, // the spot caster
        0x0000000105020000ull, // the tube
        0x0000000105000101ull, // the point around the camera
        0x0000000105000000ull, // the points
        0x0000000105000000ull,
        0x0000000007010000ull, // the spot
    };
    EXPECT_EQ(keys, expected);
    ASSERT_EQ(R().m_modulatorLightFragments.Count(), 1u);
    EXPECT_EQ(R().m_modulatorLightFragments[0].m_light->m_intensity, -2.0f);
}

TEST_F(RenderLights, CmpIsDescendingOnTheWholeKey)
{
    const struct
    {
        uint32_t lowA, highA, lowB, highB;
        int expected;
    } cases[] = {
        {5, 0, 5, 0, 0},
        {0xFFFFFFFF, 0, 0, 1, 1}, // the high word decides
        {0, 1, 0xFFFFFFFF, 0, -1},
        {0x80000000, 0, 1, 0, -1}, // unsigned
        {1, 0x01000000, 2, 0x01000000, 1},
    };
    for (const auto& c : cases)
    {
        CLightFragment a, b;
        a.m_renderState = {c.lowA, c.highA};
        b.m_renderState = {c.lowB, c.highB};
        EXPECT_EQ(CLightFragment::Cmp(&a, &b), c.expected) << std::hex << c.lowA << " " << c.highA;
    }
}

// The rows of every light type's block: colour with its specular weight,
// subtype colour, shape, axes, position and the fall-off factors; a light
// whose range equals its inner range or whose cone angles are equal gets 0
// for that factor.
TEST_F(RenderLights, ConstantRowsPerType)
{
    R().GetReadList().m_sceneParams.m_specularMultiplier = 2.0f;
    struct Case
    {
        const char* what;
        uint32_t type;
        float innerRange, innerAngle;
        unsigned rows;
    } cases[] = {
        {"point", 0, 1.0f, 0.25f, 8},
        {"point, range = inner range", 0, 4.0f, 0.25f, 8},
        {"spot", 1, 1.0f, 0.25f, 10},
        {"spot, equal angles and ranges", 1, 4.0f, 0.5f, 10},
        {"tube", 2, 1.0f, 0.25f, 10},
        {"angle tube", 3, 1.0f, 0.25f, 11},
        {"angle tube, equal angles", 3, 1.0f, 0.5f, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R().GetReadList().m_lights.Clear();
        CLightObject& light = AddLight(c.type, Vec3(1, 2, -10), 4.0f);
        light.m_innerRange = c.innerRange;
        light.m_innerAngle = c.innerAngle;
        light.m_outerAngle = 0.5f;
        light.m_axisX = Vec3(0, 0, 1);
        light.m_axisY = Vec3(1, 0, 0);
        light.m_axisZ = Vec3(0, 1, 0);
        light.m_color = Vec4(1.0f, 0.5f, 0.25f, 1.0f);
        light.m_subtypeColor = Vec4(0.5f, 0.5f, 0.5f, 0.0f);
        light.m_intensity = 2.0f;
        light.m_specularIntensity = 0.5f;
        light.m_subtypeParam = 0.75f;
        light.m_tubeHalfLength = 1.5f;
        const CLightFragment& f = Only();

        Vec4 rows[32];
        Vec4* cursor = rows;
        switch (c.type)
        {
            case 0: R().DLSetPointLight(f, ESE_Right, &cursor); break;
            case 1: R().DLSetSpotlight(f, ESE_Right, &cursor); break;
            case 2: R().DLSetTubeLight(f, ESE_Right, &cursor); break;
            default: R().DLSetAngleTubeLight(f, ESE_Right, &cursor); break;
        }
        ASSERT_EQ(cursor - rows, static_cast<ptrdiff_t>(c.rows));
        ExpectFinite(rows, c.rows);
        for (int r = 0; r < 4; ++r)
            ExpectRow(rows[r], f.m_volumeToClip[1].Row(r), "volumeToClip");

        const float lum = 0.2126f * 2.0f + 0.7152f * 1.0f + 0.0722f * 0.5f;
        const Vec4 colour(2.0f, 1.0f, 0.5f, lum * 0.5f * 2.0f);
        const Vec4 subtype(1.0f, 1.0f, 1.0f, 0.75f);
        const float a = c.innerRange == 4.0f ? 0.0f : 1.0f / (4.0f - c.innerRange);
        const float f_ = c.innerAngle == 0.5f ? 0.0f : 1.0f / (std::cos(0.5f) - std::cos(c.innerAngle));
        const Vec4 cone(-a, -f_, 4.0f * a, f_ * std::cos(0.5f));
        const Vec4 position(1, 2, -10, 0);
        const Vec4 axis(1, 0, 0, 0);
        if (c.type == 0)
        {
            ExpectRow(rows[4], colour, "colour");
            ExpectRow(rows[5], subtype, "subtype");
            ExpectRow(rows[6], position, "position");
            ExpectRow(rows[7], Vec4(-a, 4.0f * a, 0, 0), "range");
        }
        else if (c.type == 1)
        {
            ExpectRow(rows[4], Vec4(4.0f * std::cos(0.5f), 4.0f - 4.0f * std::cos(0.5f), 0, 0), "shape");
            ExpectRow(rows[5], colour, "colour");
            ExpectRow(rows[6], subtype, "subtype");
            ExpectRow(rows[7], axis, "axis");
            ExpectRow(rows[8], position, "position");
            ExpectRow(rows[9], cone, "cone");
        }
        else
        {
            ExpectRow(rows[4], Vec4(4.0f, 1.5f, 0, 0), "shape");
            ExpectRow(rows[5], colour, "colour");
            ExpectRow(rows[6], subtype, "subtype");
            ExpectRow(rows[7], position, "position");
            ExpectRow(rows[8], Vec4(1, 0, 0, 1.5f), "axis and half length");
            ExpectRow(rows[9], c.type == 2 ? Vec4(-a, 4.0f * a, 0, 0) : cone, "range");
            if (c.type == 3)
                ExpectRow(rows[10], Vec4(0, 0, 1, 0), "axis x");
        }
    }
}

// The optional blocks follow in order: projector, then shadow (point: the
// map size, then spot-style or cube rows; spot: matrix, strength, size).
TEST_F(RenderLights, ProjectorAndShadowBlocks)
{
    // Camera moved to (0, 0, 5): view space = world - (0, 0, 5).
    CFrameState& fs = R().m_frameState;
    fs.m_views[ERV_Camera].m_invView = Matrix::Identity();
    fs.m_views[ERV_Camera].m_invView.SetTranslation(Vec3(0, 0, 5));
    fs.m_views[ERV_Camera].m_view = Matrix::Identity();
    fs.m_views[ERV_Camera].m_view.SetTranslation(Vec3(0, 0, -5));

    Matrix shadow;
    for (int i = 0; i < 16; ++i)
        shadow.m[i] = static_cast<float>(i);

    struct Case
    {
        const char* what;
        uint32_t type;
        uint8_t spotShadow;
        unsigned rows;
    } cases[] = {
        {"point, cube", 0, 0, 8 + 3 + 1 + 6}, {"point, spot-style", 0, 1, 8 + 3 + 1 + 7}, {"spot", 1, 0, 10 + 3 + 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R().GetReadList().m_lights.Clear();
        CLightObject& light = AddLight(c.type, Vec3(0, 3, -10), 8.0f);
        light.m_projectorTexture = 4;
        light.m_castsShadow = 1;
        light.m_pointUsesSpotShadow = c.spotShadow;
        light.m_shadowMatrix = shadow;
        light.m_shadowIntensity = 0.75f;
        light.m_shadowMapWidth = 256;
        light.m_shadowMapHeight = 128;
        light.m_axisY = Vec3(0, 0, -1); // the spot looks down -z with z up
        light.m_axisZ = Vec3(0, 1, 0);
        light.m_axisX = Vec3(-1, 0, 0);
        const CLightFragment& f = Only();
        Vec4 rows[32];
        Vec4* cursor = rows;
        if (c.type == 0)
            R().DLSetPointLight(f, ESE_Left, &cursor);
        else
            R().DLSetSpotlight(f, ESE_Left, &cursor);
        ASSERT_EQ(cursor - rows, static_cast<ptrdiff_t>(c.rows));
        // No shadow-map target without a device: its size rows are 0, not inf.
        ExpectFinite(rows, c.rows);

        if (c.type == 0)
        {
            // World components along Y, Z, X of a view-space point.
            ExpectRow(rows[8], Vec4(0, 0, -1, -5), "projector Y");
            ExpectRow(rows[9], Vec4(0, 1, 0, 0), "projector Z");
            ExpectRow(rows[10], Vec4(-1, 0, 0, 0), "projector X");
            ExpectRow(rows[11], Vec4(0, 0, 0, 0), "map size");
            if (c.spotShadow)
            {
                for (int r = 0; r < 4; ++r)
                    ExpectRow(rows[12 + r], shadow.Row(r), "shadow matrix");
                ExpectRow(rows[16], Vec4(0.75f, 0.25f, 0, 0), "strength");
                const float fc = 1.0f / (std::cos(0.5f) - std::cos(0.25f));
                ExpectRow(rows[17], Vec4(0, -fc, 0, fc * std::cos(0.5f)), "cone");
                ExpectRow(rows[18], Vec4(0, 0, -1, 0), "axis");
            }
            else
            {
                for (int r = 0; r < 3; ++r)
                    ExpectRow(rows[12 + r], Matrix::Identity().Row(r), "view to world");
                ExpectRow(rows[15], Vec4(0.75f, 0.25f, 0, 0), "strength");
                ExpectRow(rows[16], Vec4(-(8.0f / (0.1f - 8.0f)), 0.8f / (0.1f - 8.0f), 0, 0), "cube depth");
            }
        }
        else
        {
            // The projector's texture space: a view-space point on the axis
            // one unit ahead of the light maps to the texture centre at the
            // 0..1 depth of distance 1.
            const Vec4 p(0, 3, -16, 1); // world (0, 3, -11)
            const float w = 1.0f;
            const float depth = (-1.0f * 8.0f / (0.1f - 8.0f) + 0.1f * 8.0f / (0.1f - 8.0f)) / w;
            EXPECT_NEAR(Dot(rows[10], p), 0.5f * w, 1e-4f);
            EXPECT_NEAR(Dot(rows[11], p), 0.5f * w, 1e-4f);
            EXPECT_NEAR(Dot(rows[12], p), depth, 1e-4f);
            // One unit up (projector up is +y) moves the texture v upwards.
            const Vec4 up(0, 4, -16, 1);
            EXPECT_LT(Dot(rows[11], up), 0.5f);
            for (int r = 0; r < 4; ++r)
                ExpectRow(rows[13 + r], shadow.Row(r), "shadow matrix");
            ExpectRow(rows[17], Vec4(0.75f, 0.25f, 0, 0), "strength");
            ExpectRow(rows[18], Vec4(0, 0, 0, 0), "map size");
        }
    }
}

// The clip box: centre in view space, fall-off and size, the rotated axes
// as r1, r2, r0 in the light's frame; a fall-off of 0.01 or less gives 100.
TEST_F(RenderLights, ClipBoxRows)
{
    struct Case
    {
        const char* what;
        float falloff;
        Vec3 angles;
        float g;
        Vec3 r0, r1, r2; // the box rotation's rows
    } cases[] = {
        {"no rotation", 0.5f, {0, 0, 0}, 2.0f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"fall-off 0.01", 0.01f, {0, 0, 0}, 100.0f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"no fall-off", 0.0f, {0, 0, 0}, 100.0f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"quarter turn about z", 0.5f, {0, 0, 1.5707963f}, 2.0f, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"quarter turn about x", 0.5f, {1.5707963f, 0, 0}, 2.0f, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R().GetReadList().m_lights.Clear();
        CLightObject& light = AddLight(0, Vec3(1, 2, 3), 4.0f);
        // The light's frame: X -> world Y, Y -> world Z, Z -> world X.
        light.m_axisX = Vec3(0, 1, 0);
        light.m_axisY = Vec3(0, 0, 1);
        light.m_axisZ = Vec3(1, 0, 0);
        light.m_clipBoxEnabled = 1;
        light.m_clipBoxFalloff = c.falloff;
        light.m_clipBoxOffset = Vec3(1, 2, 3);
        light.m_clipBoxSize = Vec3(4, 5, 6);
        light.m_clipBoxAngles = c.angles;
        R().m_frameState.m_views[ERV_Camera].m_view.SetTranslation(Vec3(0, 0, -5));
        const CLightFragment& f = Only();
        Vec4 rows[8];
        Vec4* cursor = rows;
        R().DLSetClipBox(f, &cursor);
        ASSERT_EQ(cursor - rows, 5);
        const auto inLight = [](const Vec3& v) { return Vec4(v.z, v.x, v.y, 0.0f); };
        ExpectRow(rows[0], Vec4(1 + 3, 2 + 1, 3 + 2 - 5, 0), "centre");
        ExpectRow(rows[1], Vec4(-c.g, 4 * c.g, 5 * c.g, 6 * c.g), "fall-off and size");
        ExpectRow(rows[2], inLight(c.r1), "r1");
        ExpectRow(rows[3], inLight(c.r2), "r2");
        ExpectRow(rows[4], inLight(c.r0), "r0");
    }

    R().GetReadList().m_lights[0].m_clipBoxEnabled = 0;
    Vec4 rows[1];
    Vec4* cursor = rows;
    R().DLSetClipBox(R().m_lightFragments[0], &cursor);
    EXPECT_EQ(cursor, rows);
}
} // namespace
} // namespace LightsTest
