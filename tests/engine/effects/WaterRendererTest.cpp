// The water renderer: the waves read from the material, the surface and its
// normal against a double-precision reference, the constants that follow the
// camera, the two passes' fragments with their constants and forward lights,
// the crest trackers with their script calls and their debug drawing, the
// custom particles and the particle areas.
#include "engine/effects/water/WaterRenderer.h"

#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/ShaderSelection.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/FontRender.h"
#include "engine/world/EntityLight.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestWorldClocks.h"
#include "tests/support/WarningLog.h"
#include "tests/support/RenderPipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Records what the renderer asks of the scripts instead of acting on it, so a test can count the
// calls and look at their arguments after a run of ticks.
class CScriptCalls final : public IWaterScriptCalls
{
public:
    // The position is stored before the answer is given, so a refused spawn counts too. A test
    // that sets m_hasArea to false still finds its attempts in m_spawns.
    bool SpawnWaveParticle(const Vec3& at) override
    {
        m_spawns.push_back(at);
        return m_hasArea;
    }
    void WakeObject(int id) override { m_woken.push_back(id); }

    bool m_hasArea = true;
    std::vector<Vec3> m_spawns;
    std::vector<int> m_woken;
};

// Builds a material in memory, with the vector parameters and the CustomParams text as the
// renderer looks them up by name. The path is just a label, as the entries are inserted by hand.
std::unique_ptr<CMaterialRes> MakeMaterial(const std::vector<std::pair<const char*, Vec4>>& params,
                                           const char* customParams)
{
    CPath path;
    path.Set("materials/water_test");
    auto material = std::make_unique<CMaterialRes>(path);
    for (const auto& [name, value] : params)
        material->m_params.Insert(String(name), value);
    // A null pointer leaves the CustomParams entry out altogether. ReadWaves treats that
    // differently from a text without the modification define: without the entry it keeps the
    // current setting.
    if (customParams)
        material->m_strings.Insert(String("CustomParams"), String(customParams));
    return material;
}

// A world whose map state shows water and whose clocks the test sets; the
// renderer enabled at level 1 with the script calls recorded.
class WaterRendererTest : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GWorldHost.Install(m_clocks);
        CWorld::SMapState sea;
        sea.m_waterEnabled = true;
        m_world->m_mapStates.Insert(String("sea"), sea);
        m_world->m_currentMapState = String("sea");
        // With the camera at y = -10 looking along +y, the water centre 24 m ahead comes out at
        // (0, 14), which several tests below build their positions on.
        LookAlongY(m_camera, Vec3(0.0f, -10.0f, 0.0f));
        m_world->m_camera = &m_camera;
        m_water.m_enabled = true;
        m_water.m_level = 1.0f;
        m_water.SetScriptCalls(&m_calls);
        // The console variable outlives the test, so its value is kept here and put back in
        // TearDown.
        m_savedParticles = VDrawWaterSSParticles.GetInt();
    }
    void TearDown() override
    {
        VDrawWaterSSParticles.ForceSet(m_savedParticles);
        // The camera is a member of this fixture and is destroyed before m_world, so the world
        // must let go of the pointer first.
        m_world->m_camera = nullptr;
        GWorldHost.Reset();
        TGlobalStateTest<>::TearDown();
    }

    // Steps the clock and updates the renderer.
    void Tick(float dt)
    {
        // Both the step and the absolute time are set before Update, which therefore sees the time
        // at the end of the step. Tick(0.0f) runs one update with no time passing.
        m_clocks.m_delta = dt;
        m_clocks.m_time += dt;
        m_water.Update();
    }

    CTestWorldClocks m_clocks;
    CTestWorld m_world;
    CEntityCamera m_camera;
    CScriptCalls m_calls;
    CWaterRenderer m_water;
    int m_savedParticles = 0;
};

TEST_F(WaterRendererTest, ReadsItsWavesFromTheMaterial)
{
    // One material and what must come out of reading it. The expected amplitude is the sum of the
    // fourth components of the waves in use, since crests can at most add up: 0.1 + 0.05 = 0.15
    // for the two default waves.
    struct SCase
    {
        const char* m_name;
        std::vector<std::pair<const char*, Vec4>> m_params;
        const char* m_customParams; // null: none
        // Set before the read, so that a case can tell a setting that was kept from one that was
        // switched on or off by the text.
        bool m_modificationBefore;
        float m_amplitude;
        bool m_modificationAfter;
        Vec4 m_wave0;
    };
    // The components are the wave vector in x and y, the phase speed in z and the amplitude in w,
    // as Reference below uses them.
    const Vec4 defaultWave0(1.0f, 0.0f, 1.13f, 0.1f);
    // Worked sums: the default wave 2 adds 0.1 to 0.15 and gives 0.25, and the default wave 3 adds
    // another 0.05 for 0.3. With the material's waves, 0.2 from wave 0, 0.05 from the default wave
    // 1 and 0.4 from wave 3 make 0.65, wave 2 staying out.
    const SCase cases[] = {
        {"no texts: waves 0 and 1, the setting kept", {}, nullptr, true, 0.15f, true, defaultWave0},
        {"no texts, the setting kept off", {}, nullptr, false, 0.15f, false, defaultWave0},
        {"wave 2 by default", {}, "USE_WATER_GEOM_WAVE_2", true, 0.25f, false, defaultWave0},
        {"waves 2 and 3 by default",
         {},
         "USE_WATER_GEOM_WAVE_2 USE_WATER_GEOM_WAVE_3",
         false,
         0.3f,
         false,
         defaultWave0},
        {"the material's waves",
         {{"fWaterGeomWave0", Vec4(0.5f, 0.5f, 2.0f, 0.2f)}, {"fWaterGeomWave3", Vec4(0, 2, 1, 0.4f)}},
         "USE_WATER_GEOM_WAVE_3 USE_WATER_GEOM_WAVE_FUNCTION_MODIFICATION",
         false,
         0.65f,
         true,
         Vec4(0.5f, 0.5f, 2.0f, 0.2f)},
        {"a define with no wave set ignores the wave",
         {{"fWaterGeomWave2", Vec4(1, 1, 1, 1)}},
         "",
         true,
         0.15f,
         false,
         defaultWave0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A new renderer for each case, since the waves in use and their values would otherwise
        // carry over from the case before.
        CWaterRenderer water;
        water.m_functionModification = c.m_modificationBefore;
        water.ReadWaves(*MakeMaterial(c.m_params, c.m_customParams));
        EXPECT_NEAR(water.GetMaxAmplitude(), c.m_amplitude, 1e-6f);
        EXPECT_EQ(water.m_functionModification, c.m_modificationAfter);
        EXPECT_EQ(water.GetWave(0), c.m_wave0);
        // No case sets wave 1, so its default must survive each read.
        EXPECT_EQ(water.GetWave(1), Vec4(0.0f, 1.0f, 1.27f, 0.05f));
    }
}

TEST_F(WaterRendererTest, FunctionParametersComeWithTheirDefine)
{
    const Vec4 p(2.0f, 0.5f, 0.25f, 0.0f);
    CWaterRenderer water;
    water.ReadWaves(*MakeMaterial({{"fWaterGeomWave1FunctionParam", p}}, "USE_WATER_GEOM_WAVE_FUNCTION_MODIFICATION"));
    EXPECT_EQ(water.m_waveFunctionParams[1], p);
    EXPECT_EQ(water.m_waveFunctionParams[0], Vec4(0, 0, 0, 0));
    // The second read goes into the same renderer, whose parameters are still set from the first.
    // The material holds the same vector, but its text lacks the modification define, so the
    // stored value has to return to zero and not linger.
    water.ReadWaves(*MakeMaterial({{"fWaterGeomWave1FunctionParam", p}}, "USE_WATER_GEOM_WAVE_2"));
    EXPECT_FALSE(water.m_functionModification);
    EXPECT_EQ(water.m_waveFunctionParams[1], Vec4(0, 0, 0, 0));
}

// The wave sum and its normal in double precision.
void Reference(const CWaterRenderer& water, double t, double x, double y, double& height, double normal[3])
{
    // Waves 0 and 1 always take part; waves 2 and 3 depend on their switches.
    const bool active[4] = {true, true, water.m_useWave2, water.m_useWave3};
    height = 0.0;
    // The normal starts straight up, and each wave then subtracts its slope. It is normalised once
    // after the loop, so the order of the waves doesn't matter beyond rounding.
    double n[3] = {0.0, 0.0, 1.0};
    for (int i = 0; i < 4; ++i)
    {
        if (!active[i])
            continue;
        const Vec4& w = water.m_waves[i];
        const Vec4& p = water.m_waveFunctionParams[i];
        const double phase = w.x * x + w.y * y + w.z * t;
        double f = std::sin(phase), d = std::cos(phase);
        if (water.m_functionModification)
        {
            // s brings a sine into 0 to 1; a then scales the height and b the phase. For
            // parameters (0.5, 0.3, 0.2) at phase 0, s is 0.5, a is 0.9 and b is 0.85. With zero
            // parameters a and b are both 1 and the plain sine comes back.
            const double s = std::sin(p.x * phase) * 0.5 + 0.5;
            const double a = 1.0 - p.z * (1.0 - s), b = 1.0 - p.y * (1.0 - s);
            f = a * std::sin(b * phase);
            // The slope takes the cosine at the same scaled phase and leaves out how a and b
            // themselves change with the phase. The renderer is compared with exactly this form,
            // so a fuller derivative here would make the comparison fail.
            d = a * std::cos(b * phase);
        }
        height += w.w * f;
        const double length = std::sqrt(double(w.x) * w.x + double(w.y) * w.y);
        // Just the direction of the wave vector enters the slope, not its length. A vector too
        // short to normalise falls back to the x axis, which avoids a division by zero and fixes
        // the result that AZeroWaveVectorTiltsTheNormalAlongX checks.
        const double ux = length > 1e-7 ? w.x / length : 1.0, uy = length > 1e-7 ? w.y / length : 0.0;
        n[0] -= ux * w.w * d;
        n[1] -= uy * w.w * d;
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        normal[i] = n[i] / length;
    // The still level is added after the waves and has no part in the normal.
    height += water.m_level;
}

// Compares GetWaterLevelParams with Reference at several times and places, with the function
// modification off and on. Reference reads the waves and switches from the same renderer, so both
// work from one set of inputs.
TEST_F(WaterRendererTest, TheSurfaceMatchesAReferenceOfTheWaveSum)
{
    struct SCase
    {
        bool m_modification;
        float m_time;
        float m_x, m_y;
    };
    const SCase cases[] = {
        {false, 0.0f, 0.0f, 0.0f}, {false, 1.5f, 3.25f, -7.0f}, {false, 12.0f, -40.0f, 18.5f},
        {true, 0.0f, 0.0f, 0.0f},  {true, 2.75f, 1.0f, 2.0f},   {true, 30.0f, -12.5f, 90.0f},
    };
    // The four waves differ in direction, sign and length, so a swapped component or a lost sign
    // shows up in the height or the normal.
    m_water.m_waves[0] = Vec4(0.3f, 0.1f, 1.1f, 0.1f);
    m_water.m_waves[1] = Vec4(-0.05f, 0.4f, 1.7f, 0.06f);
    m_water.m_waves[2] = Vec4(0.8f, -0.6f, 2.3f, 0.03f);
    m_water.m_waves[3] = Vec4(0.0f, -1.3f, 0.7f, 0.02f);
    m_water.m_useWave2 = m_water.m_useWave3 = true;
    // Waves 0 and 2 get function parameters of their own, which would expose parameters taken from
    // the wrong wave.
    m_water.m_waveFunctionParams[0] = Vec4(0.5f, 0.3f, 0.2f, 0.0f);
    m_water.m_waveFunctionParams[2] = Vec4(1.5f, 0.1f, 0.4f, 0.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_modification << " t " << c.m_time << " at " << c.m_x << ", " << c.m_y);
        m_water.m_functionModification = c.m_modification;
        // The time is set without an update, because the surface is worked out from the clock at
        // the moment of the call.
        m_clocks.m_time = c.m_time;
        // The incoming height of 100 is far from the surface; the checks below show that it is
        // replaced while x and y stay as given.
        Vec3 point(c.m_x, c.m_y, 100.0f), normal;
        m_water.GetWaterLevelParams(point, normal);
        double height = 0.0, expected[3];
        Reference(m_water, c.m_time, c.m_x, c.m_y, height, expected);
        EXPECT_EQ(point.x, c.m_x);
        EXPECT_EQ(point.y, c.m_y);
        // The allowance covers single-precision rounding against the double-precision reference,
        // which grows with the phase at large times and positions.
        EXPECT_NEAR(point.z, height, 2e-5);
        EXPECT_NEAR(normal.x, expected[0], 2e-5);
        EXPECT_NEAR(normal.y, expected[1], 2e-5);
        EXPECT_NEAR(normal.z, expected[2], 2e-5);
    }
}

// The wave vector has no direction to take the slope along, so the fallback to x decides the
// normal. Before normalising it is (-0.5, 0, 1) with length sqrt(1.25), which gives about (-0.447,
// 0, 0.894).
TEST_F(WaterRendererTest, AZeroWaveVectorTiltsTheNormalAlongX)
{
    m_water.m_waves[0] = Vec4(0.0f, 0.0f, 1.0f, 0.5f);
    // With zero amplitude the second wave adds nothing to the height or the normal, leaving wave 0
    // alone.
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_clocks.m_time = 0.0f; // cos 0 = 1: the slope is the amplitude
    Vec3 point(5.0f, 5.0f, 0.0f), normal;
    m_water.GetWaterLevelParams(point, normal);
    EXPECT_NEAR(normal.x, -0.5f / std::sqrt(1.25f), 1e-6f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_NEAR(normal.z, 1.0f / std::sqrt(1.25f), 1e-6f);
}

TEST(WaterRendererSoftness, FallsToZeroAtTheGridEdge)
{
    struct SCase
    {
        Vec3 m_p;
        float m_softness;
    };
    // The values fit a fade on each axis from 1 at a distance of 0.4 to 0 at 0.5, with a square
    // root taken. Halfway, at 0.45, one axis gives sqrt(0.5), about 0.707, and two axes multiply
    // to 0.5. The sign of the coordinate makes no difference.
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1.0f},    {{0.4f, -0.4f, 0.0f}, 1.0f}, {{0.45f, 0.0f, 0.0f}, std::sqrt(0.5f)},
        {{0.45f, -0.45f, 0.0f}, 0.5f}, {{-0.5f, 0.1f, 0.0f}, 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(CWaterRenderer::CalcGeomSoftness(c.m_p), c.m_softness, 1e-5f) << c.m_p.x << ", " << c.m_p.y;
}

// The centre is split into a whole-metre part and a remainder, and the constants carry both.
// Texture offsets are built from the whole part, so they move in whole-metre steps while the
// remainder shifts the grid smoothly.
TEST_F(WaterRendererTest, TheConstantsFollowTheSnappedCentre)
{
    // The six scales are all different, so that a scale placed in the wrong row or column of the
    // constants is caught.
    m_water.m_textureScale0 = Vec3(0.005f, 0.01f, 0.5f);
    m_water.m_textureScale1 = Vec3(3.0f, 2.0f, 0.25f);
    struct SCase
    {
        Vec3 m_camera;
        float m_cx, m_cy; // the centre 24 m ahead (along +y)
        int m_xi, m_yi;
    };
    // In the last case the centre's y is -30.5 + 24 = -6.5. Truncation gives -6 with a remainder
    // of -0.5, where rounding down would give -7 and +0.5.
    const SCase cases[] = {
        {{0.0f, -10.0f, 5.0f}, 0.0f, 14.0f, 0, 14},
        {{10.75f, 3.5f, 5.0f}, 10.75f, 27.5f, 10, 27},
        {{-3.25f, -30.5f, 5.0f}, -3.25f, -6.5f, -3, -6}, // truncated toward zero
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_camera.x << ", " << c.m_camera.y);
        LookAlongY(m_camera, c.m_camera);
        ASSERT_TRUE(m_water.UpdatePosition());
        EXPECT_NEAR(m_water.m_particleCentre.x, c.m_cx, 1e-4f);
        EXPECT_NEAR(m_water.m_particleCentre.y, c.m_cy, 1e-4f);
        // The centre lies on the still water at level 1, not at the camera's height of 5.
        EXPECT_EQ(m_water.m_particleCentre.z, 1.0f);
        EXPECT_EQ(m_water.m_snappedX, c.m_xi);
        EXPECT_EQ(m_water.m_snappedY, c.m_yi);
        const Matrix k = m_water.BuildConstants();
        const float xi = float(c.m_xi), yi = float(c.m_yi);
        // For the second case, x = 10.75 splits into 10 and 0.75, so the row is (0.05, 30, 0.75,
        // 10). The next row does the same for y = 27.5 with the scales' y components: (0.27, 54,
        // 0.5, 27).
        EXPECT_EQ(k.Row(0), Vec4(0.005f * xi, 3.0f * xi, m_water.m_particleCentre.x - xi, xi));
        EXPECT_EQ(k.Row(1), Vec4(0.01f * yi, 2.0f * yi, m_water.m_particleCentre.y - yi, yi));
        EXPECT_EQ(k.Row(2), Vec4(0.5f, 0.25f, 0.0f, 1.0f));
        EXPECT_EQ(k.Row(3), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // Without a camera there is nothing to place the centre by, and UpdatePosition reports that by
    // returning false.
    m_world->m_camera = nullptr;
    EXPECT_FALSE(m_water.UpdatePosition());
}

// The baked mesh as the renderer reads it, made by hand: one chunk of the
// whole grid's triangles whose material (sort offset 0.25) binds
// fWaterGeomWave0, with shader ids 10 + 4 pass + light sub-variant, render
// states by pass and a vertex and a pixel texture. The mesh counts the
// references given back instead of unloading.
class CWaterMesh final : public CGeometryRes
{
public:
    CWaterMesh()
        : CGeometryRes(MeshPath())
        , m_material(MakeMaterial({}, nullptr))
    {
        CChunk chunk;
        chunk.m_primCount = 33336;
        // A chunk and its material sit at the same index in two arrays, so both get their entry
        // here.
        m_chunks.PushBack(chunk);
        m_chunkMaterials.PushBack(CChunkMaterial());
        CChunkMaterial& material = m_chunkMaterials[0];
        m_material->m_sortOffset = 0.25f;
        material.m_material = m_material.get();
        // This wave differs from the one the draw fixture puts into m_water.m_waves[0]. The
        // fragment test can therefore tell that the material's value reaches the shader constants,
        // not the renderer's.
        material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(0.5f, 0.25f, 3.0f, 0.02f), SP_fWaterGeomWave0});
        for (unsigned pass = 0; pass < 2; ++pass)
        {
            // Blend, rasterizer and depth states use separate number ranges and step with the
            // pass, so a mixed-up state or pass gives a number that no check accepts.
            material.m_blendStates[pass] = uint8_t(40 + pass);
            material.m_rasterizerStates[pass] = uint8_t(50 + pass);
            material.m_depthStencilStates[pass] = uint8_t(60 + pass);
            for (unsigned light = 0; light < 4; ++light)
            {
                // The shaders are owned by m_shaders, and the chunk holds plain pointers to them.
                // Pass 0 gets ids 10 to 13 and pass 1 gets 14 to 17.
                m_shaders.push_back(std::make_unique<CShaderRes>(MeshPath()));
                m_shaders.back()->SetRenderObjectIndex(uint16_t(10 + 4 * pass + light));
                material.m_shaders[0][pass][light] = m_shaders.back().get();
            }
        }
        m_vertexTexture.SetRenderObjectIndex(3);
        m_pixelTexture.SetRenderObjectIndex(11);
        material.m_shaderBind.m_vsTexture = &m_vertexTexture;
        material.m_shaderBind.m_psTextures[2] = &m_pixelTexture;
        // Marks the mesh as loaded, so that it can be drawn although no file was read.
        m_metaLoaded = true;
        SetRenderObjectIndex(9);
    }
    // The material and the textures are members of this class and are destroyed before the base
    // class, which holds the chunk materials. These pointers are cleared first, so the base
    // destructor doesn't meet objects that are already gone.
    ~CWaterMesh() override
    {
        CChunkMaterial& material = m_chunkMaterials[0];
        material.m_shaderBind.m_vsTexture = nullptr;
        material.m_shaderBind.m_psTextures[2] = nullptr;
        material.m_material = nullptr;
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    // Gives the chunk's material, not the CChunk itself. Tests change its sort groups and pass
    // flags between draws.
    CChunkMaterial& Chunk() { return m_chunkMaterials[0]; }

    int m_references = 1;

private:
    static CPath MeshPath()
    {
        CPath path;
        path.Set("data/levels/test/water/water");
        return path;
    }

    std::unique_ptr<CMaterialRes> m_material;
    std::vector<std::unique_ptr<CShaderRes>> m_shaders;
    CTextureRes m_vertexTexture{MeshPath()};
    CTextureRes m_pixelTexture{MeshPath()};
};

// The renderer drawing the hand-made mesh, with one constant layout for
// every shader id: ObjectToWorld at 0, fWaterGeomWave0 at 48,
// FWDirectionalStrength at 64 and FWLocalLightParams at 80.
class WaterRendererDrawTest : public WaterRendererTest
{
protected:
    void SetUp() override
    {
        WaterRendererTest::SetUp();
        // The size just holds the last constant: 15 vectors of 16 bytes from offset 80 are 240
        // bytes and end at 320.
        m_shader.m_constantBufferSize = 320;
        // ObjectToWorld has 48 bytes before the next constant, which is room for rows 0 to 2 of
        // the matrix. Row 3 therefore never shows in the fragment.
        m_shader.m_constants.PushBack({SP_ObjectToWorld, 0});
        m_shader.m_constants.PushBack({SP_fWaterGeomWave0, 48});
        m_shader.m_constants.PushBack({SP_FWDirectionalStrength, 64});
        m_shader.m_constants.PushBack({SP_FWLocalLightParams, 80});
        // The lookup is a plain function without an object, so the reflection is reached through a
        // static pointer that is set before the lookup is installed.
        s_shader = &m_shader;
        CFragmentListMT::SetShaderLookup(&FindShader);
        m_mesh.Chunk().m_sortGroups[0] = 8;
        m_mesh.Chunk().m_sortGroups[1] = 17;
        m_water.m_geometry = &m_mesh;
        // The two amplitudes add up to 0.15, by which the tests expect the bounds to reach above
        // and below the level.
        m_water.m_waves[0] = Vec4(1.0f, 0.0f, 1.0f, 0.1f);
        m_water.m_waves[1] = Vec4(0.0f, 1.0f, 1.0f, 0.05f);
        m_water.m_textureScale0 = Vec3(0.005f, 0.01f, 0.5f);
        m_water.m_textureScale1 = Vec3(3.0f, 2.0f, 0.25f);
        m_savedDraw = VDrawWaterSS.GetInt();
        Fragments().Reset();
    }
    void TearDown() override
    {
        Fragments().Reset();
        // The ambient cube flag belongs to the global render list and is set by the forward
        // lighting test, so it is cleared here for whatever runs next.
        GRender.GetCurrentRenderList().m_sceneParams.m_ambientCubeEnabled = 0;
        VDrawWaterSS.ForceSet(m_savedDraw);
        // The mesh is a member of this class and is destroyed before the renderer in the base
        // fixture, so the renderer must drop its pointer first.
        m_water.m_geometry = nullptr;
        CFragmentListMT::SetShaderLookup(nullptr);
        s_shader = nullptr;
        WaterRendererTest::TearDown();
    }

    static CFragmentListMT& Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }
    // Copies constants out of the fragment's block in the list's shared memory. The offset is in
    // bytes and the count in floats. The block belongs to the current list, so it has to be read
    // before the next Reset.
    static std::vector<float> Floats(const SFragmentObject& fragment, uint32_t offset, uint32_t count)
    {
        std::vector<float> values(count);
        std::memcpy(values.data(), Fragments().m_constMemory + fragment.m_constBlock + offset, count * sizeof(float));
        return values;
    }
    static std::vector<float> Floats(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

    CWaterMesh m_mesh;
    int m_savedDraw = 1;

private:
    // Id 0 stands for no shader and gives null; any other id shares the one layout.
    static const CShaderReflection* FindShader(unsigned short id) { return id != 0 ? s_shader : nullptr; }

    CShaderReflection m_shader;
    static inline CShaderReflection* s_shader = nullptr;
};

TEST_F(WaterRendererDrawTest, EachPassTheChunkTakesPartInAddsOneFragmentWithTheWaterConstants)
{
    struct SCase
    {
        const char* m_name;
        // A sort group of 0 means that the chunk takes no part in that pass.
        uint32_t m_groups[2];
        std::vector<uint32_t> m_drawn; // the fragments' sort groups
        // The switches default to on, and each of the last four cases turns off a single one, so
        // an empty result can be put down to that switch.
        bool m_drawSwitch = true;
        bool m_enabled = true;
        bool m_mapStateWater = true;
        bool m_camera = true;
    };
    const SCase cases[] = {
        {"both passes", {8, 17}, {8, 17}},
        {"the chunk takes no part in pass 1", {8, 0}, {8}},
        {"nor in pass 0", {0, 17}, {17}},
        {"r_draw_water_ss 0", {8, 17}, {}, false},
        {"disabled", {8, 17}, {}, true, false},
        {"a map state without water", {8, 17}, {}, true, true, false},
        {"no camera", {8, 17}, {}, true, true, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Fragments().Reset();
        m_mesh.Chunk().m_sortGroups[0] = c.m_groups[0];
        m_mesh.Chunk().m_sortGroups[1] = c.m_groups[1];
        VDrawWaterSS.ForceSet(c.m_drawSwitch ? 1 : 0);
        m_water.m_enabled = c.m_enabled;
        // The fixture inserts just the state "sea", so "dry" names a state for which the map has
        // no entry and thus no water.
        m_world->m_currentMapState = String(c.m_mapStateWater ? "sea" : "dry");
        m_world->m_camera = c.m_camera ? &m_camera : nullptr;
        m_water.GatherRenderList();
        std::vector<uint32_t> drawn;
        for (const SFragmentObject& fragment : Fragments().m_fragments)
            drawn.push_back(fragment.m_sortGroup);
        // The comparison covers the order too: the fragment of pass 0 comes before that of pass 1.
        EXPECT_EQ(drawn, c.m_drawn);
    }

    // Both passes' fragments in full: the plane's bounds over the waves, the
    // grid's triangles, the chunk's shader, states and textures, and the
    // constants' rows 0 to 2 followed by the material's parameters.
    m_world->m_camera = &m_camera;
    // The centre becomes (2.5, 14), so the constants carry a remainder of 0.5 in x, and the
    // snapped values differ from those of the cases above.
    LookAlongY(m_camera, Vec3(2.5f, -10.0f, 5.0f));
    m_mesh.Chunk().m_sortGroups[1] = 17;
    Fragments().Reset();
    m_water.GatherRenderList();
    ASSERT_EQ(Fragments().m_fragments.Count(), 2u);
    // Taken after the gather, which moved the centre itself. The constants are thus built from the
    // same centre as the fragments'.
    const Matrix constants = m_water.BuildConstants();
    EXPECT_EQ(m_water.m_snappedX, 2);
    EXPECT_EQ(m_water.m_snappedY, 14);
    for (unsigned pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        const SFragmentObject& fragment = Fragments().m_fragments[pass];
        EXPECT_EQ(fragment.m_flags, 1u);
        // The height range is the level of 1 with the summed amplitudes of 0.1 and 0.05 to either
        // side, 0.85 to 1.15.
        EXPECT_EQ(fragment.m_bounds.min, Vec3(-10000.0f, -10000.0f, 1.0f - 0.15f));
        EXPECT_EQ(fragment.m_bounds.max, Vec3(10000.0f, 10000.0f, 1.0f + 0.15f));
        EXPECT_EQ(fragment.m_geometry, 9);
        EXPECT_EQ(fragment.m_startIndex, 0u);
        // Three indices for each of the chunk's 33336 triangles.
        EXPECT_EQ(fragment.m_count, 100008u);
        EXPECT_EQ(fragment.m_sortBias, 0.25f);
        // No pass flags are set here, so the light sub-variant is 0 and the ids are 10 and 14.
        EXPECT_EQ(fragment.m_shader, 10 + 4 * pass);
        EXPECT_EQ(fragment.m_blendState, 40 + pass);
        EXPECT_EQ(fragment.m_rasterizerState, 50 + pass);
        EXPECT_EQ(fragment.m_depthStencilState, 60 + pass);
        EXPECT_EQ(fragment.m_vertexTexture, 3);
        EXPECT_EQ(fragment.m_textures[2], 11);
        EXPECT_EQ(fragment.m_textures[0], 0);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Floats(fragment, 16 * row, 4), Floats(constants.Row(row))) << "row " << row;
        EXPECT_EQ(Floats(fragment, 48, 4), Floats(Vec4(0.5f, 0.25f, 3.0f, 0.02f)));
    }
}

// Checks that a forward lit pass picks its shader by the lighting present and writes the gathered
// lights into the constants. The expected lights come from the world itself, asked for the same
// box.
TEST_F(WaterRendererDrawTest, AForwardLitPassGathersTheLightsAroundTheCentre)
{
    CChunkMaterial& chunk = m_mesh.Chunk();
    chunk.m_passFlags[0] = PASS_FLAG_FORWARD_LIT | PASS_FLAG_REFRACTION;
    // Takes the chunk out of pass 1, so exactly one fragment is left to examine.
    chunk.m_sortGroups[1] = 0;
    GRender.GetCurrentRenderList().m_sceneParams.m_ambientCubeEnabled = 1;
    ASSERT_TRUE(m_water.UpdatePosition()); // centre (0, 14) at level 1

    struct SCase
    {
        const char* m_name;
        std::optional<Vec3> m_light;
        // The ambient cube adds 1 to the sub-variant and a local light in reach adds 2. The
        // ambient cube is on in both cases, which gives 1 without a light and 3 with one.
        uint16_t m_shader; // sub-variant: ambient cube, and local lights with a light in reach
    };
    const SCase cases[] = {
        {"no light", std::nullopt, 10 + 1},
        {"a light 30 m along the sea from the centre", Vec3(30.0f, 14.0f, 1.0f), 10 + 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The light lives for one turn of the loop and has to outlast both the gather and the
        // comparison below.
        std::unique_ptr<CEntityLight> light;
        if (c.m_light)
        {
            light = std::make_unique<CEntityLight>();
            light->SetRange(4.0f, 0.0f);
            light->SetIntensity(2.0f);
            PlaceLight(*light, *c.m_light);
        }
        Fragments().Reset();
        m_water.GatherRenderList();
        ASSERT_EQ(Fragments().m_fragments.Count(), 1u);
        const SFragmentObject& fragment = Fragments().m_fragments[0];
        EXPECT_EQ(fragment.m_flags, 3u) << "the refraction bit and drawn";
        EXPECT_EQ(fragment.m_shader, c.m_shader);
        EXPECT_EQ(Floats(fragment, 64, 1), std::vector<float>{0.5f});
        if (c.m_light)
        {
            // The lights as the world gathers them for the sea's box.
            unsigned flags = 0;
            Vec4 expected[15];
            // The box reaches 33.6 m from the centre (0, 14) in x and y and 5 m from the level in
            // z, so y runs from -19.6 to 47.6. A light 30 m away along x is inside.
            const Box reach(Vec3(-33.6f, 14.0f - 33.6f, 1.0f - 5.0f), Vec3(33.6f, 14.0f + 33.6f, 1.0f + 5.0f));
            m_world->GatherForwardLights(0, flags, expected, reach, EAVL_None);
            // Both bits are set, ambient cube and local lights, matching the sub-variant 3
            // expected of the shader.
            ASSERT_EQ(flags, 3u);
            std::vector<float> values;
            for (const Vec4& v : expected)
                for (float f : Floats(v))
                    values.push_back(f);
            // 60 floats are the 15 vectors that the world filled in, starting at the offset of
            // FWLocalLightParams.
            EXPECT_EQ(Floats(fragment, 80, 60), values);
            // Equal arrays of zeros would pass the comparison above, so this makes sure that a
            // light was really gathered.
            EXPECT_NE(values[0], 0.0f) << "a light was written";
        }
    }
}

// r_draw_water_ss_particles 2: a sphere of 0.2 m at each of the 32 trackers
// in its state's colour and one of 0.1 m at each custom particle with its id
// printed there in the same colour, the spheres in the compose group and the
// labels in the 3D HUD group.
TEST_F(WaterRendererDrawTest, DebugDrawingColoursByStateAndPrintsTheCustomIds)
{
    // The line renderer is global, so it starts from a new object, and its vertex buffer then
    // holds what this test draws.
    GLineRender = CLineRender();
    GLineRender.Init(16384);
    ASSERT_NE(GLineRender.GetGeometry(), nullptr);
    GFontRender.m_recording = true;
    m_water.m_geometry = nullptr; // the spheres alone
    m_water.SetWaterParticleParams(true, 0.5f, 1.0f);
    TDynArray<CWaterRenderer::SWaterParticle>& trackers = m_water.GetParticles();
    // Sets the states by hand without an update: 32 trackers over four states give eight of each.
    for (uint32_t i = 0; i < trackers.Count(); ++i)
        trackers[i].m_state = int32_t(i % 4);
    m_water.AddCustomParticle(7, Vec3(1.0f, 2.0f, 0.0f));
    m_water.AddCustomParticle(12, Vec3(-3.0f, 4.0f, 0.0f)); // both rising (state 1)

    // Setting 1 must draw no spheres and print no labels; the debug picture comes with setting 2.
    for (int setting : {1, 2})
    {
        SCOPED_TRACE(setting);
        Fragments().Reset();
        // Starts the vertices over, along with the fragment list and the labels, so the second
        // setting isn't counted together with the first.
        GLineRender.GetGeometry()->Restart();
        GFontRender.m_printed.Clear();
        VDrawWaterSSParticles.ForceSet(setting);
        m_water.GatherRenderList();
        // In the compose group, by colour and radius (in tenths of a metre:
        // the spheres' vertices are about their centre).
        std::map<std::pair<uint32_t, int>, unsigned> spheres;
        const auto* vertices = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        for (const SFragmentObject& f : Fragments().m_fragments)
        {
            // The line renderer adds a companion fragment of its own to each.
            if (f.m_geometry != GLineRender.m_streamId || f.m_sortGroup != SG_ComposeMaterial)
                continue;
            // The largest distance of a vertex from the sphere's own centre is its radius. Rounded
            // to tenths, 0.2 m becomes 2 and 0.1 m becomes 1, which makes a whole number fit for a
            // map key.
            float radius = 0.0f;
            for (unsigned v = 0; v < f.m_count; ++v)
                radius = std::max(radius, vertices[f.m_baseVertex + v].m_pos.Length());
            spheres[{vertices[f.m_baseVertex].m_color, int(std::lround(radius * 10.0f))}] += 1;
        }
        using SSpheres = std::map<std::pair<uint32_t, int>, unsigned>;
        // Each state gives eight spheres of radius 2. Both custom particles are rising, so they
        // share the red of state 1, and their smaller radius puts them under a key of their own.
        const SSpheres expected = setting == 2 ? SSpheres{{{0xff808080u, 2}, 8},
                                                          {{0xffff0000u, 2}, 8},
                                                          {{0xffff0000u, 1}, 2},
                                                          {{0xff008000u, 2}, 8},
                                                          {{0xff0000ffu, 2}, 8}}
                                               : SSpheres{};
        EXPECT_EQ(spheres, expected);
        ASSERT_EQ(GFontRender.m_printed.Count(), setting == 2 ? 2u : 0u);
        // The labels are printed in the order of the custom particle list, so the same index
        // serves both.
        for (uint32_t i = 0; i < GFontRender.m_printed.Count(); ++i)
        {
            const CFontRender::SPrinted& label = GFontRender.m_printed[i];
            const CWaterRenderer::SWaterParticle& particle = m_water.GetCustomParticles()[i];
            EXPECT_EQ(label.m_text, String(std::to_string(particle.m_id).c_str()));
            EXPECT_TRUE(label.m_world);
            EXPECT_EQ(label.m_worldPosition, particle.m_position);
            EXPECT_EQ(label.m_colour, 0xffff0000u);
            EXPECT_EQ(label.m_font, String("generic"));
            EXPECT_EQ(label.m_group, int(SG_HUD3));
        }
    }
    // The font renderer is global as well; recording is switched off so that later tests don't
    // collect labels.
    GFontRender.m_recording = false;
    GFontRender.m_printed.Clear();
    Fragments().Reset();
    ShutdownLineRender();
}

// With the setting at 0 the 32 trackers must not leave their first state, while a custom particle
// keeps following the surface. Water missing from the map state must stop the custom particle as
// well.
TEST_F(WaterRendererTest, TheRandomTrackersFreezeWhileCustomParticlesGoOn)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.SetWaterParticleParams(true, 0.5f, 1.0f);
    m_water.AddCustomParticle(7, Vec3(0.0f, 14.0f, 0.0f));
    VDrawWaterSSParticles.ForceSet(0);
    // 60 steps of 0.05 s are 3 s, longer than the wave's period of 2 pi / 3, about 2.1 s, so a
    // crest is sure to pass the custom particle.
    for (int i = 0; i < 60; ++i)
        Tick(0.05f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_PLACE);
    EXPECT_FALSE(m_calls.m_woken.empty()) << "the custom particle followed the crests";
    // Spawns come from the trackers and wakes from the custom particles, so frozen trackers leave
    // this list empty.
    EXPECT_TRUE(m_calls.m_spawns.empty());

    // A map state without water stops both.
    m_world->m_currentMapState = String("dry");
    m_calls.m_woken.clear();
    for (int i = 0; i < 60; ++i)
        Tick(0.05f);
    EXPECT_TRUE(m_calls.m_woken.empty());
}

// No area is registered, so placing a tracker fails each time and it rests for a random time
// between the two limits given here.
TEST_F(WaterRendererTest, ATrackerOutsideEveryAreaRestsAndTriesAgain)
{
    m_water.SetWaterParticleParams(true, 0.5f, 1.0f);
    VDrawWaterSSParticles.ForceSet(1);
    // A step of zero lets the trackers try and fail without using up any of the new rest time, so
    // the timers can be checked against their full range.
    Tick(0.0f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
    {
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_REST);
        EXPECT_GE(particle.m_timer, 0.5f);
        EXPECT_LT(particle.m_timer, 1.0f);
    }
    // 0.49 s is just under the shortest rest of 0.5 s, so no tracker may have finished.
    Tick(0.49f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_REST) << "rests at least the minimum";
    // The total is now 1.01 s, past the longest rest of 1 s. The trackers are back to placing but
    // haven't tried yet; that happens in the next update.
    Tick(0.52f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_PLACE) << "tries again after the maximum";
    EXPECT_TRUE(m_calls.m_spawns.empty());
}

TEST_F(WaterRendererTest, ACrestInsideAnAreaSpawnsAWaveParticle)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    // A rest of 5 s is longer than the 3 s simulated, so a tracker that has found its crest can't
    // spawn a second time within one run.
    m_water.SetWaterParticleParams(true, 5.0f, 5.0f);
    ASSERT_TRUE(m_water.UpdatePosition());
    // The address of the test serves as nothing but a key. The area is wide enough to hold the
    // positions tried around the centre (0, 14).
    m_water.RegisterWaterPhantom(this, Vec3(-100, -100, -10), Vec3(100, 100, 10));
    VDrawWaterSSParticles.ForceSet(1);
    for (bool hasArea : {true, false})
    {
        SCOPED_TRACE(hasArea ? "with an area" : "without an area");
        m_calls.m_hasArea = hasArea;
        m_calls.m_spawns.clear();
        // After the first run the trackers are resting, so they are put back to placing for the
        // second.
        for (CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
            particle.m_state = CWaterRenderer::PARTICLE_PLACE;
        CWarningLog log(LOG_ERROR);
        for (int i = 0; i < 60; ++i)
            Tick(0.05f);
        // Each tracker found one crest within its period (about 2.1 s) and rests.
        EXPECT_EQ(m_calls.m_spawns.size(), CWaterRenderer::PARTICLE_COUNT);
        for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
            EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_REST);
        for (const Vec3& at : m_calls.m_spawns)
            EXPECT_GT(at.z, 1.0f) << "at a crest, above the still level";
        // A refused spawn logs one error for each of the 32 trackers, and the tracker goes to rest
        // just as after a successful one.
        EXPECT_EQ(log.Count("ERROR: Water renderer: area = null\n"), hasArea ? 0 : 32);
    }
}

// One particle lies 47 m from the centre and the other 49 m, on either side of the distance up to
// which crests wake objects. Both see the same wave, as it runs along x and they share x = 0.
TEST_F(WaterRendererTest, CustomParticlesWakeOnlyNearTheCentre)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_water.UpdatePosition()); // centre (0, 14)
    m_water.AddCustomParticle(3, Vec3(0.0f, 14.0f + 47.0f, 0.0f));
    m_water.AddCustomParticle(4, Vec3(0.0f, 14.0f + 49.0f, 0.0f));
    // 42 steps are 2.1 s, just over the period of about 2.094 s. One crest passes in that time, so
    // the near object must be woken exactly once.
    for (int i = 0; i < 42; ++i) // one period of the wave, and a bit
        Tick(0.05f);
    EXPECT_EQ(m_calls.m_woken, std::vector<int>{3});
}

TEST_F(WaterRendererTest, CustomParticlesAreKeptByIdAndSampled)
{
    // Waves without amplitude leave a flat surface at level 1, so the height sampled for each
    // particle is known exactly.
    m_water.m_waves[0] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.AddCustomParticle(5, Vec3(1, 1, 40));
    m_water.AddCustomParticle(2, Vec3(2, 2, 40));
    // An id may be added twice. The new entry goes behind the equal one, and both stay in the
    // list.
    m_water.AddCustomParticle(5, Vec3(3, 3, 40));
    // Removing an id that isn't there must leave the list as it is.
    m_water.RemoveCustomParticle(9);
    const auto ids = [this]
    {
        // Pairs each id with its x position, which tells the two particles with id 5 apart.
        std::vector<std::pair<int, float>> out;
        for (const CWaterRenderer::SWaterParticle& p : m_water.GetCustomParticles())
            out.push_back({p.m_id, p.m_position.x});
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::pair<int, float>>{{2, 2.0f}, {5, 1.0f}, {5, 3.0f}}));
    for (const CWaterRenderer::SWaterParticle& p : m_water.GetCustomParticles())
    {
        EXPECT_EQ(p.m_position.z, 1.0f) << "the surface height";
        EXPECT_EQ(p.m_state, CWaterRenderer::PARTICLE_RISE);
    }
    // One removal takes away one entry, the earlier of the two with that id.
    m_water.RemoveCustomParticle(5);
    EXPECT_EQ(ids(), (std::vector<std::pair<int, float>>{{2, 2.0f}, {5, 3.0f}}));
}

TEST_F(WaterRendererTest, AreasBoundTheTurnedBoxUnderTheirKey)
{
    int a = 0, b = 0;
    // std::less orders pointers to unrelated objects consistently, which the plain operator
    // doesn't promise. The areas are expected in this key order, so the test must know which
    // address comes first.
    const void* low = std::less<const void*>()(&a, &b) ? &a : &b;
    const void* high = low == &a ? &b : &a;
    // A quarter turn about Z swaps the box's X and Y extents.
    const float s = std::sqrt(0.5f);
    // The half extents (1, 2, 3) become (2, 1, 3) after the turn, so around x = 10 the area spans
    // 8 to 12 in x and -1 to 1 in y.
    m_water.RegisterWaterPhantom(high, Vec3(10, 0, 0), Quaternion(s, 0, 0, s), Vec3(1, 2, 3));
    // Added second but with the lower key, so it has to move to the front. This overload takes the
    // corners directly, without a turn.
    m_water.RegisterWaterPhantom(low, Vec3(0, 0, 0), Vec3(1, 1, 1));
    m_water.RegisterWaterPhantom(high, Vec3(5, 5, 5), Vec3(6, 6, 6));
    // A reference to the renderer's own list, so the counts checked after the removals below are
    // current.
    const TDynArray<CWaterRenderer::SParticleArea>& areas = m_water.GetParticleAreas();
    ASSERT_EQ(areas.Count(), 3u);
    EXPECT_EQ(areas[0].m_owner, low);
    EXPECT_EQ(areas[1].m_owner, high);
    EXPECT_NEAR(areas[1].m_min.x, 8.0f, 1e-5f);
    EXPECT_NEAR(areas[1].m_max.x, 12.0f, 1e-5f);
    EXPECT_NEAR(areas[1].m_min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(areas[1].m_max.y, 1.0f, 1e-5f);
    EXPECT_NEAR(areas[1].m_max.z, 3.0f, 1e-5f);
    EXPECT_EQ(areas[2].m_min, Vec3(5, 5, 5)) << "after the equal key";

    // The height of 99 is far above the area's top of 3 and still passes, as the test looks at x
    // and y alone.
    EXPECT_TRUE(m_water.TestParticlePos(Vec3(11.5f, 0.5f, 99)));
    EXPECT_FALSE(m_water.TestParticlePos(Vec3(12.0f, 0.5f, 0))) << "strictly inside";
    EXPECT_FALSE(m_water.TestParticlePos(Vec3(3, 3, 0)));

    m_water.UnregisterWaterPhantom(high);
    ASSERT_EQ(areas.Count(), 2u);
    EXPECT_EQ(areas[1].m_min, Vec3(5, 5, 5)) << "the first of the key goes";
    // An address that was never registered as a key removes nothing.
    m_water.UnregisterWaterPhantom(&m_water);
    EXPECT_EQ(areas.Count(), 2u);
}

// Generate must stop at the disabled switch with one message and leave the renderer without a
// mesh.
TEST_F(WaterRendererTest, GenerateWhileDisabledOnlyLogs)
{
    m_water.m_enabled = false;
    CWarningLog log(LOG_ERROR);
    m_water.Generate();
    EXPECT_TRUE(log.HasLine("Water not enabled!\n"));
    EXPECT_EQ(m_water.GetGeometry(), nullptr);
}

TEST_F(WaterRendererTest, AMissingMeshIsLoggedAndDrawsNothing)
{
    // The map name supplies the folder of the mesh: its last part is cut off and the water folder
    // and file name are added with backslashes, which gives the mixed separators in the path
    // below.
    m_world->m_mapName = String("levels/nowhere/nowhere");
    CWarningLog log(LOG_ERROR);
    m_water.SetWaterParams(true, 0.5f, "water_ss", Vec3(0.005f, 0.005f, 0), Vec3(3, 3, 0));
    EXPECT_EQ(m_water.m_geometryPath, String("levels/nowhere\\water\\water"));
    EXPECT_EQ(m_water.GetGeometry(), nullptr);
    EXPECT_TRUE(log.Has("Water geometry load error, levels/nowhere\\water\\water\n"));
    // Turning the water off must also drop the path of the mesh that failed to load.
    m_water.SetWaterParams(false, 0.5f, "water_ss", Vec3(0.005f, 0.005f, 0), Vec3(3, 3, 0));
    EXPECT_EQ(m_water.m_geometryPath, String(""));
    GGeomRes.Shutdown(); // frees the failed mesh the manager keeps
}
} // namespace
