// The water renderer: the waves read from the material, the surface and its
// normal against a double-precision reference, the constants that follow the
// camera, the crest trackers with their script calls, the custom particles
// and the particle areas.
#include "engine/effects/WaterRenderer.h"

#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestWorldClocks.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
class CScriptCalls final : public IWaterScriptCalls
{
public:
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

std::unique_ptr<CMaterialRes> MakeMaterial(const std::vector<std::pair<const char*, Vec4>>& params,
                                           const char* customParams)
{
    CPath path;
    path.Set("materials/water_test");
    auto material = std::make_unique<CMaterialRes>(path);
    for (const auto& [name, value] : params)
        material->m_params.Insert(String(name), value);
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
        LookAlongY(m_camera, Vec3(0.0f, -10.0f, 0.0f));
        m_world->m_camera = &m_camera;
        m_water.m_enabled = true;
        m_water.m_level = 1.0f;
        m_water.SetScriptCalls(&m_calls);
        m_savedParticles = VDrawWaterSSParticles.GetInt();
    }
    void TearDown() override
    {
        VDrawWaterSSParticles.ForceSet(m_savedParticles);
        m_world->m_camera = nullptr;
        GWorldHost.Reset();
        TGlobalStateTest<>::TearDown();
    }

    // Steps the clock and updates the renderer.
    void Tick(float dt)
    {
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
    struct SCase
    {
        const char* m_name;
        std::vector<std::pair<const char*, Vec4>> m_params;
        const char* m_customParams; // null: none
        bool m_modificationBefore;
        float m_amplitude;
        bool m_modificationAfter;
        Vec4 m_wave0;
    };
    const Vec4 defaultWave0(1.0f, 0.0f, 1.13f, 0.1f);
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
        CWaterRenderer water;
        water.m_functionModification = c.m_modificationBefore;
        water.ReadWaves(*MakeMaterial(c.m_params, c.m_customParams));
        EXPECT_NEAR(water.GetMaxAmplitude(), c.m_amplitude, 1e-6f);
        EXPECT_EQ(water.m_functionModification, c.m_modificationAfter);
        EXPECT_EQ(water.GetWave(0), c.m_wave0);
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
    water.ReadWaves(*MakeMaterial({{"fWaterGeomWave1FunctionParam", p}}, "USE_WATER_GEOM_WAVE_2"));
    EXPECT_FALSE(water.m_functionModification);
    EXPECT_EQ(water.m_waveFunctionParams[1], Vec4(0, 0, 0, 0));
}

// The wave sum and its normal in double precision.
void Reference(const CWaterRenderer& water, double t, double x, double y, double& height, double normal[3])
{
    const bool active[4] = {true, true, water.m_useWave2, water.m_useWave3};
    height = 0.0;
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
            const double s = std::sin(p.x * phase) * 0.5 + 0.5;
            const double a = 1.0 - p.z * (1.0 - s), b = 1.0 - p.y * (1.0 - s);
            f = a * std::sin(b * phase);
            d = a * std::cos(b * phase);
        }
        height += w.w * f;
        const double length = std::sqrt(double(w.x) * w.x + double(w.y) * w.y);
        const double ux = length > 1e-7 ? w.x / length : 1.0, uy = length > 1e-7 ? w.y / length : 0.0;
        n[0] -= ux * w.w * d;
        n[1] -= uy * w.w * d;
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        normal[i] = n[i] / length;
    height += water.m_level;
}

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
    m_water.m_waves[0] = Vec4(0.3f, 0.1f, 1.1f, 0.1f);
    m_water.m_waves[1] = Vec4(-0.05f, 0.4f, 1.7f, 0.06f);
    m_water.m_waves[2] = Vec4(0.8f, -0.6f, 2.3f, 0.03f);
    m_water.m_waves[3] = Vec4(0.0f, -1.3f, 0.7f, 0.02f);
    m_water.m_useWave2 = m_water.m_useWave3 = true;
    m_water.m_waveFunctionParams[0] = Vec4(0.5f, 0.3f, 0.2f, 0.0f);
    m_water.m_waveFunctionParams[2] = Vec4(1.5f, 0.1f, 0.4f, 0.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_modification << " t " << c.m_time << " at " << c.m_x << ", " << c.m_y);
        m_water.m_functionModification = c.m_modification;
        m_clocks.m_time = c.m_time;
        Vec3 point(c.m_x, c.m_y, 100.0f), normal;
        m_water.GetWaterLevelParams(point, normal);
        double height = 0.0, expected[3];
        Reference(m_water, c.m_time, c.m_x, c.m_y, height, expected);
        EXPECT_EQ(point.x, c.m_x);
        EXPECT_EQ(point.y, c.m_y);
        EXPECT_NEAR(point.z, height, 2e-5);
        EXPECT_NEAR(normal.x, expected[0], 2e-5);
        EXPECT_NEAR(normal.y, expected[1], 2e-5);
        EXPECT_NEAR(normal.z, expected[2], 2e-5);
    }
}

TEST_F(WaterRendererTest, AZeroWaveVectorTiltsTheNormalAlongX)
{
    m_water.m_waves[0] = Vec4(0.0f, 0.0f, 1.0f, 0.5f);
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
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1.0f},    {{0.4f, -0.4f, 0.0f}, 1.0f}, {{0.45f, 0.0f, 0.0f}, std::sqrt(0.5f)},
        {{0.45f, -0.45f, 0.0f}, 0.5f}, {{-0.5f, 0.1f, 0.0f}, 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(CWaterRenderer::CalcGeomSoftness(c.m_p), c.m_softness, 1e-5f) << c.m_p.x << ", " << c.m_p.y;
}

TEST_F(WaterRendererTest, TheConstantsFollowTheSnappedCentre)
{
    m_water.m_textureScale0 = Vec3(0.005f, 0.01f, 0.5f);
    m_water.m_textureScale1 = Vec3(3.0f, 2.0f, 0.25f);
    struct SCase
    {
        Vec3 m_camera;
        float m_cx, m_cy; // the centre 24 m ahead (along +y)
        int m_xi, m_yi;
    };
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
        EXPECT_EQ(m_water.m_particleCentre.z, 1.0f);
        EXPECT_EQ(m_water.m_snappedX, c.m_xi);
        EXPECT_EQ(m_water.m_snappedY, c.m_yi);
        const Matrix k = m_water.BuildConstants();
        const float xi = float(c.m_xi), yi = float(c.m_yi);
        EXPECT_EQ(k.Row(0), Vec4(0.005f * xi, 3.0f * xi, m_water.m_particleCentre.x - xi, xi));
        EXPECT_EQ(k.Row(1), Vec4(0.01f * yi, 2.0f * yi, m_water.m_particleCentre.y - yi, yi));
        EXPECT_EQ(k.Row(2), Vec4(0.5f, 0.25f, 0.0f, 1.0f));
        EXPECT_EQ(k.Row(3), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    m_world->m_camera = nullptr;
    EXPECT_FALSE(m_water.UpdatePosition());
}

TEST_F(WaterRendererTest, TheRandomTrackersFreezeWhileCustomParticlesGoOn)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.SetWaterParticleParams(true, 0.5f, 1.0f);
    m_water.AddCustomParticle(7, Vec3(0.0f, 14.0f, 0.0f));
    VDrawWaterSSParticles.ForceSet(0);
    for (int i = 0; i < 60; ++i)
        Tick(0.05f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_PLACE);
    EXPECT_FALSE(m_calls.m_woken.empty()) << "the custom particle followed the crests";
    EXPECT_TRUE(m_calls.m_spawns.empty());

    // A map state without water stops both.
    m_world->m_currentMapState = String("dry");
    m_calls.m_woken.clear();
    for (int i = 0; i < 60; ++i)
        Tick(0.05f);
    EXPECT_TRUE(m_calls.m_woken.empty());
}

TEST_F(WaterRendererTest, ATrackerOutsideEveryAreaRestsAndTriesAgain)
{
    m_water.SetWaterParticleParams(true, 0.5f, 1.0f);
    VDrawWaterSSParticles.ForceSet(1);
    Tick(0.0f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
    {
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_REST);
        EXPECT_GE(particle.m_timer, 0.5f);
        EXPECT_LT(particle.m_timer, 1.0f);
    }
    Tick(0.49f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_REST) << "rests at least the minimum";
    Tick(0.52f);
    for (const CWaterRenderer::SWaterParticle& particle : m_water.GetParticles())
        EXPECT_EQ(particle.m_state, CWaterRenderer::PARTICLE_PLACE) << "tries again after the maximum";
    EXPECT_TRUE(m_calls.m_spawns.empty());
}

TEST_F(WaterRendererTest, ACrestInsideAnAreaSpawnsAWaveParticle)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.SetWaterParticleParams(true, 5.0f, 5.0f);
    ASSERT_TRUE(m_water.UpdatePosition());
    m_water.RegisterWaterPhantom(this, Vec3(-100, -100, -10), Vec3(100, 100, 10));
    VDrawWaterSSParticles.ForceSet(1);
    for (bool hasArea : {true, false})
    {
        SCOPED_TRACE(hasArea ? "with an area" : "without an area");
        m_calls.m_hasArea = hasArea;
        m_calls.m_spawns.clear();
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
        EXPECT_EQ(log.Count("ERROR: Water renderer: area = null\n"), hasArea ? 0 : 32);
    }
}

TEST_F(WaterRendererTest, CustomParticlesWakeOnlyNearTheCentre)
{
    m_water.m_waves[0] = Vec4(1.0f, 0.0f, 3.0f, 0.1f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_water.UpdatePosition()); // centre (0, 14)
    m_water.AddCustomParticle(3, Vec3(0.0f, 14.0f + 47.0f, 0.0f));
    m_water.AddCustomParticle(4, Vec3(0.0f, 14.0f + 49.0f, 0.0f));
    for (int i = 0; i < 42; ++i) // one period of the wave, and a bit
        Tick(0.05f);
    EXPECT_EQ(m_calls.m_woken, std::vector<int>{3});
}

TEST_F(WaterRendererTest, CustomParticlesAreKeptByIdAndSampled)
{
    m_water.m_waves[0] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.m_waves[1] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_water.AddCustomParticle(5, Vec3(1, 1, 40));
    m_water.AddCustomParticle(2, Vec3(2, 2, 40));
    m_water.AddCustomParticle(5, Vec3(3, 3, 40));
    m_water.RemoveCustomParticle(9);
    const auto ids = [this]
    {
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
    m_water.RemoveCustomParticle(5);
    EXPECT_EQ(ids(), (std::vector<std::pair<int, float>>{{2, 2.0f}, {5, 3.0f}}));
}

TEST_F(WaterRendererTest, AreasBoundTheTurnedBoxUnderTheirKey)
{
    int a = 0, b = 0;
    const void* low = std::less<const void*>()(&a, &b) ? &a : &b;
    const void* high = low == &a ? &b : &a;
    // A quarter turn about Z swaps the box's X and Y extents.
    const float s = std::sqrt(0.5f);
    m_water.RegisterWaterPhantom(high, Vec3(10, 0, 0), Quaternion(s, 0, 0, s), Vec3(1, 2, 3));
    m_water.RegisterWaterPhantom(low, Vec3(0, 0, 0), Vec3(1, 1, 1));
    m_water.RegisterWaterPhantom(high, Vec3(5, 5, 5), Vec3(6, 6, 6));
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

    EXPECT_TRUE(m_water.TestParticlePos(Vec3(11.5f, 0.5f, 99)));
    EXPECT_FALSE(m_water.TestParticlePos(Vec3(12.0f, 0.5f, 0))) << "strictly inside";
    EXPECT_FALSE(m_water.TestParticlePos(Vec3(3, 3, 0)));

    m_water.UnregisterWaterPhantom(high);
    ASSERT_EQ(areas.Count(), 2u);
    EXPECT_EQ(areas[1].m_min, Vec3(5, 5, 5)) << "the first of the key goes";
    m_water.UnregisterWaterPhantom(&m_water);
    EXPECT_EQ(areas.Count(), 2u);
}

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
    m_world->m_mapName = String("levels/nowhere/nowhere");
    CWarningLog log(LOG_ERROR);
    m_water.SetWaterParams(true, 0.5f, "water_ss", Vec3(0.005f, 0.005f, 0), Vec3(3, 3, 0));
    EXPECT_EQ(m_water.m_geometryPath, String("levels/nowhere\\water\\water"));
    EXPECT_EQ(m_water.GetGeometry(), nullptr);
    EXPECT_TRUE(log.Has("Water geometry load error, levels/nowhere\\water\\water\n"));
    m_water.SetWaterParams(false, 0.5f, "water_ss", Vec3(0.005f, 0.005f, 0), Vec3(3, 3, 0));
    EXPECT_EQ(m_water.m_geometryPath, String(""));
    GGeomRes.Shutdown(); // frees the failed mesh the manager keeps
}
} // namespace
