// Local lights' shadow maps on the device, recorded call by call: the map is
// bound as the only target and cleared, the slot-0 block of a spot-style map
// and of each cube face, a cube caster drawn only into the faces its bits
// name, a caster range beyond group 44 leaving nothing but the clear, and
// each shadow-casting light drawn right after its own map. Then read back on
// the sample level: a shadowed spot and a shadowed point light with caster
// boxes, whose shadows fall where the boxes hide the floor from the light.
//
// The call suite draws outside any frame, on the main thread with the
// context grabbed, from casters it files into sort group 44 and lights it
// writes into the read list; the read-back suite draws the game's frames.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ShadowCasterFixture.h"
#include "tests/engine/render/ShadowedLevel.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ShadowMapsGLTest
{
namespace
{
constexpr ESortGroup Group = SG_LocalShadowCasters;

class RenderShadowMapsGL : public CShadowCasterGLTest
{
protected:
    RenderShadowMapsGL()
        : CShadowCasterGLTest(Group)
    {
    }

    void SetUp() override
    {
        CShadowCasterGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
        camera.m_view = Matrix::Identity();
        camera.m_invView = Matrix::Identity();
        camera.m_invView.SetTranslation(Vec3(4.0f, 5.0f, 6.0f));
        GRender.GetReadList().m_frameTime = 12.5f;
        SSceneRenderParams& params = GRender.GetReadList().m_sceneParams;
        params.m_sunEnabled = 0;
        params.m_ambientCubeEnabled = 0;
        VShadowsFiltering.Set(0);
        VShadowsLocalDepthBias.Set(0.002f);
        VShadowsLocalSlopeDepthBias.Set(0.004f);
        VShadowsLocalViewDepthBias.Set(0.5f);
    }
    void TearDown() override
    {
        if (m_grab)
        {
            GRender.GetReadList().m_lights.Clear();
            GRender.PrepareLightFragments();
        }
        CShadowCasterGLTest::TearDown();
    }

    // A caster quad in group 44 with its cube-face bits; its base vertex
    // names it in the records.
    void AddCaster(uint32_t cullMask, int baseVertex, const Vec3& at = Vec3(0.0f, 0.0f, 0.0f))
    {
        const float objectToWorld[12] = {1, 0, 0, at.x, 0, 1, 0, at.y, 0, 0, 1, at.z};
        CShadowCasterGLTest::AddCaster(objectToWorld, Box({-1, -1, -1}, {1, 1, 1}), cullMask, baseVertex, 2);
    }

    static CLightObject MakeLight(uint32_t type, unsigned tile, uint32_t first, uint32_t count)
    {
        CLightObject light;
        light.m_type = type;
        light.m_position = Vec4(1.0f, 2.0f, 3.0f, 0.0f);
        light.m_range = 8.0f;
        light.m_innerRange = 1.0f;
        light.m_intensity = 1.0f;
        light.m_color = Vec4(1, 1, 1, 1);
        light.m_outerAngle = 0.5f;
        light.m_innerAngle = 0.25f;
        light.m_castsShadow = 1;
        light.m_shadowMapWidth = tile;
        light.m_shadowMapHeight = tile;
        light.m_shadowFirstFragment = first;
        light.m_shadowFragmentCount = count;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                light.m_shadowViewProjection(r, c) = float(r * 4 + c + 1);
        return light;
    }

    static std::vector<Vec4> Rows(const CDriverCallRecord::SEntry& e)
    {
        std::vector<Vec4> rows(e.m_data.size() / sizeof(Vec4));
        std::memcpy(rows.data(), e.m_data.data(), rows.size() * sizeof(Vec4));
        return rows;
    }

    static bool IsShadowBlock(const SDriverCall& call)
    {
        return call.m_kind == SDriverCall::ConstantBuffer && call.m_values[0] == CB_GLOBAL;
    }
};

void ExpectRow(const Vec4& got, const Vec4& want, const std::string& what)
{
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
}

// The slot-0 block of either kind: the world-to-clip columns, the light's
// position with the frame time, a zero row, the biases (scaled by the tile
// for a spot-style map only: max(w, h) / 1024) and the camera position.
TEST_F(RenderShadowMapsGL, SlotZeroBlockOfEachKind)
{
    AddCaster(AllCullBits, 0);
    const struct
    {
        const char* what;
        uint32_t type;
        uint8_t spotStyle;
        unsigned tile;
        float scale; // of the biases
    } cases[] = {
        {"spot, 128 tile", 1, 0, 128, 0.125f},
        {"spot, 2048 tile", 1, 0, 2048, 2.0f},
        {"point with a spot-style map, 512 tile", 0, 1, 512, 0.5f},
        {"cube, 128 tile: unscaled", 0, 0, 128, 1.0f},
        {"cube, 512 tile: unscaled", 0, 0, 512, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLightObject light = MakeLight(c.type, c.tile, 0, 1);
        light.m_pointUsesSpotShadow = c.spotStyle;
        const bool cube = c.type == 0 && !c.spotStyle;
        CDriverCallRecord record;
        if (cube)
            GRender.DrawPointLightCubeShadowMapFragments(light);
        else
            GRender.DrawSpotlightShadowMapFragments(light);

        Matrix faces[6];
        RUtils::GetPointLightToScreenMatricesOpenGL(faces, light.m_position.Xyz(), light.m_range,
                                                    Vec2(float(c.tile), float(c.tile)));
        unsigned blocks = 0;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            if (!IsShadowBlock(e.m_call))
                continue;
            ASSERT_EQ(e.m_data.size(), 128u);
            const std::vector<Vec4> rows = Rows(e);
            const Matrix& m = cube ? faces[blocks] : light.m_shadowViewProjection;
            for (int k = 0; k < 4; ++k)
                ExpectRow(rows[k], m.Column(k), "column " + std::to_string(k) + " of block " + std::to_string(blocks));
            ExpectRow(rows[4], Vec4(1.0f, 2.0f, 3.0f, 12.5f), "position and frame time");
            ExpectRow(rows[5], Vec4(0.0f, 0.0f, 0.0f, 0.0f), "spare");
            ExpectRow(rows[6], Vec4(0.002f * c.scale, 0.004f * c.scale, 0.5f * c.scale, 0.0f), "biases");
            ExpectRow(rows[7], Vec4(4.0f, 5.0f, 6.0f, 1.0f), "camera position");
            ++blocks;
        }
        EXPECT_EQ(blocks, cube ? 6u : 1u);
    }
}

// The map is the only target (depth, binding flag set), cleared to depth 1
// over the map's whole area: the tile, or the 2 x 3 atlas.
TEST_F(RenderShadowMapsGL, MapIsBoundAsDepthAndCleared)
{
    AddCaster(AllCullBits, 0);
    for (uint8_t cube : {0, 1})
    {
        SCOPED_TRACE(cube ? "cube" : "spot");
        const CLightObject light = MakeLight(cube ? 0 : 1, 256, 0, 1);
        CDriverCallRecord record;
        if (cube)
            GRender.DrawPointLightCubeShadowMapFragments(light);
        else
            GRender.DrawSpotlightShadowMapFragments(light);
        ASSERT_GE(record.m_entries.size(), 4u);
        EXPECT_EQ(record.Markers(), std::vector<std::string>{cube ? "Point light shadow map" : "Spotlight shadow map"});
        std::vector<SDriverCall> setup;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
            if (e.m_call.m_kind == SDriverCall::SetTargets || e.m_call.m_kind == SDriverCall::Viewport ||
                e.m_call.m_kind == SDriverCall::Clear)
                setup.push_back(e.m_call);
        ASSERT_GE(setup.size(), 3u);
        EXPECT_EQ(setup[0].m_kind, SDriverCall::SetTargets);
        EXPECT_EQ(setup[0].m_objects[0], nullptr);
        EXPECT_EQ(setup[0].m_objects[1], nullptr);
        EXPECT_EQ(CDriverCallRecord::TargetIndex(setup[0].m_objects[2]), uint32_t(RT_ShadowMap));
        EXPECT_EQ(setup[0].m_values[0], 1);
        EXPECT_EQ(setup[1].m_kind, SDriverCall::Viewport);
        EXPECT_EQ(setup[1].m_values[2], cube ? 512 : 256);
        EXPECT_EQ(setup[1].m_values[3], cube ? 768 : 256);
        EXPECT_EQ(setup[2].m_kind, SDriverCall::Clear);
        EXPECT_EQ(setup[2].m_values[0] & 1, 0) << "no colour";
        EXPECT_NE(setup[2].m_values[0] & 2, 0) << "depth";
        EXPECT_EQ(setup[2].m_values[1], 1000000) << "depth 1";
        EXPECT_EQ(record.m_entries.back().m_call.m_kind, SDriverCall::MarkerEnd);
    }
}

// Each face draws the light's range with its own bit: a caster is drawn
// only into the tiles of the faces its bits name, in face order, and
// casters outside the light's range are not drawn at all.
TEST_F(RenderShadowMapsGL, CubeCasterDrawnOnlyIntoItsFaces)
{
    constexpr unsigned W = 128;
    AddCaster(AllCullBits, 90);          // another light's caster
    AddCaster((1u << 0) | (1u << 3), 1); // faces 0 and 3
    AddCaster(1u << 5, 2);               // face 5
    AddCaster(0, 3);                     // no face
    AddCaster(AllCullBits, 91);          // another light's caster
    const CLightObject light = MakeLight(0, W, 1, 3);
    CDriverCallRecord record;
    GRender.DrawPointLightCubeShadowMapFragments(light);

    struct SDrawn
    {
        int64_t caster;
        int64_t left, top, right, bottom;
        bool operator==(const SDrawn&) const = default;
    };
    std::vector<SDrawn> drawn;
    SDriverCall viewport{};
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::Viewport)
            viewport = e.m_call;
        else if (e.m_call.m_kind == SDriverCall::Draw)
            drawn.push_back({e.m_call.m_values[2], viewport.m_values[0], viewport.m_values[1], viewport.m_values[2],
                             viewport.m_values[3]});
    }
    const std::vector<SDrawn> expected = {{1, 0, 0, W, W},              // face 0: tile (0, 0)
                                          {1, W, W, 2 * W, 2 * W},      // face 3: tile (w, h)
                                          {2, W, 2 * W, 2 * W, 3 * W}}; // face 5: tile (w, 2h)
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].caster, expected[i].caster);
        EXPECT_EQ(drawn[i].left, expected[i].left);
        EXPECT_EQ(drawn[i].top, expected[i].top);
        EXPECT_EQ(drawn[i].right, expected[i].right);
        EXPECT_EQ(drawn[i].bottom, expected[i].bottom);
    }
}

// A range the gather did not fill (past the end of group 44, or running
// over it) draws no caster: the map is only bound and cleared, and no
// program or mesh reaches GL.
TEST_F(RenderShadowMapsGL, RangeBeyondGroupDrawsOnlyTheClear)
{
    AddCaster(AllCullBits, 0);
    AddCaster(AllCullBits, 1);
    const struct
    {
        const char* what;
        uint32_t first, count;
    } ranges[] = {
        {"runs over the end", 1, 2},
        {"starts past the end", 2, 1},
        {"far past the end", 0xFFFFFFF0u, 0x20u},
    };
    for (const auto& r : ranges)
        for (uint8_t cube : {0, 1})
        {
            SCOPED_TRACE(std::string(r.what) + (cube ? ", cube" : ", spot"));
            const CLightObject light = MakeLight(cube ? 0 : 1, 128, r.first, r.count);
            GGFXDriver.SetShader(GRender.FindShaderObject(m_colour->GetRenderObjectIndex())->m_program);
            CDriverCallRecord record;
            GLCallCounter::Install();
            GLCallCounter::Reset();
            if (cube)
                GRender.DrawPointLightCubeShadowMapFragments(light);
            else
                GRender.DrawSpotlightShadowMapFragments(light);
            const SGLCallCounts counts = GLCallCounter::Counts();
            GLCallCounter::Uninstall();
            size_t clears = 0;
            for (const CDriverCallRecord::SEntry& e : record.m_entries)
                clears += e.m_call.m_kind == SDriverCall::Clear;
            EXPECT_EQ(clears, 1u);
            EXPECT_EQ(record.DrawCount(), 0u);
            EXPECT_EQ(counts.m_bindVertexArray, 0);
            // The clear may unbind the program for its own draw; none is made current for a caster.
            for (const CDriverCallRecord::SEntry& e : record.m_entries)
                EXPECT_NE(e.m_call.m_kind, SDriverCall::Program);
        }
    // The same casters are drawn once the range fits.
    CDriverCallRecord record;
    GRender.DrawSpotlightShadowMapFragments(MakeLight(1, 128, 0, 2));
    EXPECT_EQ(record.DrawCount(), 2u);
}

// Lighting draws each shadow-casting light right after its own map (a spot,
// a cube point and a point with a spot-style map), and a light that casts no
// shadow gets no map.
TEST_F(RenderShadowMapsGL, EachCasterDrawnRightAfterItsMap)
{
    SetShader(1, 0, 1, m_colour); // spot, shadowed
    SetShader(0, 0, 1, m_colour); // point, cube shadow
    SetShader(0, 0, 9, m_colour); // point, spot-style shadow
    SetShader(0, 0, 0, m_colour); // point, no shadow
    AddCaster(AllCullBits, 0);
    CRenderList& list = GRender.GetReadList();
    list.m_lights.Clear();
    CLightObject spot = MakeLight(1, 128, 0, 1);
    spot.m_position = Vec4(0.0f, 0.0f, -10.0f, 0.0f);
    CLightObject cube = MakeLight(0, 128, 0, 1);
    cube.m_position = Vec4(1.0f, 0.0f, -10.0f, 0.0f);
    CLightObject spotStyle = cube;
    spotStyle.m_pointUsesSpotShadow = 1;
    CLightObject plain = cube;
    plain.m_castsShadow = 0;
    list.m_lights.PushBack(spot);
    list.m_lights.PushBack(plain);
    list.m_lights.PushBack(cube);
    list.m_lights.PushBack(spotStyle);
    GRender.PrepareLightFragments();
    ASSERT_EQ(GRender.m_lightFragments.Count(), 4u);

    CDriverCallRecord record;
    GRender.DLighting();
    // What was drawn into which target, in order: "map" for a caster into the
    // shadow map, the light's type for a light into the accumulation target.
    std::vector<std::string> sequence;
    std::string target;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::MarkerBegin)
            sequence.push_back(e.m_text);
        else if (e.m_call.m_kind == SDriverCall::SetTargets)
            target = CDriverCallRecord::TargetIndex(e.m_call.m_objects[2]) == RT_ShadowMap ? "map" : "light";
        else if (e.m_call.m_kind == SDriverCall::Draw)
            sequence.push_back(target);
    }
    // The order of the lights is the sort's: casters first; only the pairing matters.
    std::vector<std::string> expected;
    for (const CLightFragment& f : GRender.m_lightFragments)
    {
        const CLightObject& l = *f.m_light;
        if (l.m_castsShadow)
        {
            expected.push_back(l.m_type == 1 || l.m_pointUsesSpotShadow ? "Spotlight shadow map"
                                                                        : "Point light shadow map");
            const unsigned faces = l.m_type == 1 || l.m_pointUsesSpotShadow ? 1 : 6;
            for (unsigned i = 0; i < faces; ++i)
                expected.push_back("map");
        }
        expected.push_back("light");
    }
    EXPECT_EQ(sequence, expected);
}

// Every shadowed point and spot program of the light shader (with projector,
// clip box, subtype, filtering and modulator) translates and links: each
// reads its shadow rows at offsets of its own.
TEST_F(RenderShadowMapsGL, EveryLocalShadowVariantLinks)
{
    std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/shaders/deferredLight.shader");
    ASSERT_TRUE(file) << "no light shader source";
    unsigned checked = 0;
    for (std::string line; std::getline(file, line);)
    {
        const std::string prefix = "variant ";
        if (line.rfind(prefix, 0) != 0 || line.find("DYNAMIC_SHADOWS") == std::string::npos ||
            (line.find("//POINT") == std::string::npos && line.find("//SPOTLIGHT") == std::string::npos))
            continue;
        const std::string path = line.substr(prefix.size());
        CShaderRes* shader = SampleShaders::Get(path.c_str());
        ASSERT_NE(shader, nullptr) << path;
        const CShaderObject* object = GRender.FindShaderObject(shader->GetRenderObjectIndex());
        EXPECT_TRUE(object && object->HasProgram()) << path;
        ++checked;
    }
    EXPECT_NE(checked, 0u) << "no shadowed local light variants read";
}

// --- Read back on the sample level ---

class SampleLevelShadowsGL : public SampleLevelTest::SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CShaderRes* caster = SampleShaders::Get("shadow");
        ASSERT_NE(caster, nullptr);
        const char* const shaders[][2] = {{"deferredLight//POINT//DYNAMIC_SHADOWS",
                                           "deferredLight//POINT//DYNAMIC_SHADOWS//DYNAMIC_SHADOW_FILTERING"},
                                          {"deferredLight//SPOTLIGHT//DYNAMIC_SHADOWS",
                                           "deferredLight//SPOTLIGHT//DYNAMIC_SHADOWS//DYNAMIC_SHADOW_FILTERING"}};
        for (uint32_t kind = 0; kind < 2; ++kind)
            for (uint32_t filtered = 0; filtered < 2; ++filtered)
            {
                CShaderRes* shader = SampleShaders::Get(shaders[kind][filtered]);
                ASSERT_NE(shader, nullptr) << shaders[kind][filtered];
                CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[kind][0][filtered ? 17 : 1];
                m_shaderSlots.emplace_back(&slot, slot);
                slot = shader;
            }
        m_filtering = VShadowsFiltering.GetInt();
        {
            CGLContextGrab grab;
            m_box = ShadowedLevel::CreateBoxStream();
        }
        m_level.m_geometry = m_box;
        m_level.m_shader = caster->GetRenderObjectIndex();
        m_level.Place(*m_world);
        m_mapSize = GRender.m_renderTargets[RT_ShadowMap].GetWidth();
        ASSERT_GE(m_mapSize, 128u);
    }
    void TearDown() override
    {
        if (m_level.IsAttached())
            m_level.Remove(*m_world);
        for (auto& [slot, old] : m_shaderSlots)
            *slot = old;
        VShadowsFiltering.Set(m_filtering);
        if (m_box != 0)
        {
            CGLContextGrab grab;
            ShadowedLevel::DestroyStream(m_box);
        }
        SampleLevelGL::TearDown();
    }

    // The lighting target with the light and without it; what the light adds
    // at a floor point is the difference.
    void DrawWithAndWithout()
    {
        m_level.m_lightsOn = false;
        DrawFrame();
        m_without = SampleLevelTest::ReadTarget(RT_Lighting);
        m_level.m_lightsOn = true;
        DrawFrame();
        m_with = SampleLevelTest::ReadTarget(RT_Lighting);
    }
    float Added(const Vec3& floorPoint) const
    {
        const SampleLevelTest::CProbe probe(*m_world->GetCamera());
        const SampleLevelTest::SPixelAt at = probe.At(floorPoint);
        const float* with = SampleLevelTest::PixelOf(m_with, at);
        const float* without = SampleLevelTest::PixelOf(m_without, at);
        return (with[0] - without[0]) + (with[1] - without[1]) + (with[2] - without[2]);
    }

    ShadowedLevel::CShadowedLevel m_level;
    unsigned short m_box = 0;
    unsigned m_mapSize = 0;
    int m_filtering = 0;
    std::vector<float> m_with, m_without;
    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_shaderSlots;
};

// A box between a spot light and the floor: the floor under it gets next to
// nothing from the light, the floor beside it (still in the cone) a lot.
TEST_F(SampleLevelShadowsGL, BoxBelowSpotShadowsTheFloor)
{
    const Vec3 light(-1.0f, 4.0f, -3.0f);
    m_level.m_lights = {ShadowedLevel::ShadowedSpot(light, Vec3(0.0f, -1.0f, 0.0f), m_mapSize / 2, m_mapSize,
                                                    m_world->GetCamera()->GetView())};
    m_level.m_boxes = {{Vec3(-1.0f, 2.0f, -3.0f), 0.3f}};
    for (int filtering : {0, 1})
    {
        SCOPED_TRACE(filtering ? "filtered" : "one tap");
        VShadowsFiltering.Set(filtering);
        DrawWithAndWithout();
        const float shadowed = Added(Vec3(-1.0f, 0.0f, -3.0f));
        const float beside = Added(Vec3(0.3f, 0.0f, -3.0f));
        EXPECT_GT(beside, 0.3f) << "the light reaches the floor beside the box";
        EXPECT_LT(shadowed, 0.1f * beside) << "the box's shadow";
    }
    // Without the box the same point is lit.
    m_level.m_boxes.clear();
    VShadowsFiltering.Set(0);
    DrawWithAndWithout();
    EXPECT_GT(Added(Vec3(-1.0f, 0.0f, -3.0f)), 0.3f);
}

// A box beside a point light on each side in turn, off the face's centre,
// and one under it: each casts its shadow on the floor on its far side,
// through the face of the cube it lies in, and not on the floor mirrored
// across that face or through the light (a face or a tile mixed up would
// put the shadow there).
TEST_F(SampleLevelShadowsGL, PointLightShadowsEveryWay)
{
    const Vec3 p(0.0f, 1.6f, -1.5f);
    m_level.m_lights = {ShadowedLevel::ShadowedPoint(p, m_mapSize / 4)};
    const float drop = 0.9f;
    // A ray from the light over a box (drop below it) meets the floor this
    // much further out.
    const float k = p.y / drop;
    const struct
    {
        const char* what;
        float x, z;   // the box beside the light
        float mx, mz; // the same floor mirrored across the face
    } cases[] = {
        {"+x", 1.0f, 0.3f, 1.0f, -0.3f},
        {"-x", -1.0f, 0.3f, -1.0f, -0.3f},
        {"+z", 0.3f, 1.0f, -0.3f, 1.0f},
        {"-z", 0.3f, -1.0f, -0.3f, -1.0f},
    };
    const auto floor = [&](float x, float z) { return Vec3(p.x + x, 0.0f, p.z + z); };
    for (int filtering : {0, 1})
    {
        SCOPED_TRACE(filtering ? "filtered" : "one tap");
        VShadowsFiltering.Set(filtering);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_level.m_boxes = {{p + Vec3(c.x, -drop, c.z), 0.2f}};
            DrawWithAndWithout();
            const float mirrored = Added(floor(k * c.mx, k * c.mz));
            const float through = Added(floor(-k * c.x, -k * c.z));
            EXPECT_GT(mirrored, 0.2f);
            EXPECT_GT(through, 0.2f);
            EXPECT_LT(Added(floor(k * c.x, k * c.z)), 0.1f * std::min(mirrored, through));
        }
        SCOPED_TRACE("below");
        m_level.m_boxes = {{p + Vec3(0.0f, -0.8f, 0.0f), 0.15f}};
        DrawWithAndWithout();
        const float beside = Added(floor(0.9f, 0.3f));
        EXPECT_GT(beside, 0.2f);
        EXPECT_LT(Added(floor(0.0f, 0.0f)), 0.1f * beside);
    }
}
} // namespace
} // namespace ShadowMapsGLTest
