// QAreaLoader as level scripts see it: an area's navigation loaded and
// unloaded around the entities map, the moving graph switched on by every
// placement, the start logged; and its scene settings as the scene
// parameters, the rain map and the camera store them.
#include "engine/effects/EffectsStandIn.h"
#include "engine/movement/AgentsManager.h"
#include "engine/render/SceneParams.h"
#include "engine/world/EntityCamera.h"
#include "src/pathlib/PathfindManager.h"
#include "src/pathlib/TransformableGraph.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using AreaLoaderTest = ScriptManagersTest;

TEST_F(AreaLoaderTest, NavigationLoadAndUnloadLeaveNoAreaBehind)
{
    CWarningLog log(LOG_INFO);
    ASSERT_TRUE(Run("QAreaLoader.BeginAreaLoad(); QAreaLoader.LoadNavigation(\"levels/none/none\");"));
    EXPECT_TRUE(GAgentsManager.m_entitiesMap.IsInitialized());
    ASSERT_TRUE(Run("QAreaLoader.FinalizeMapLoad(); QAreaLoader.AreaStarted();"));
    EXPECT_NE(std::find(log.m_lines.begin(), log.m_lines.end(), "Area started\n"), log.m_lines.end());
    const auto started = std::find_if(log.m_logged.begin(), log.m_logged.end(),
                                      [](const CWarningLog::SLine& line) { return line.m_text == "Area started\n"; });
    ASSERT_NE(started, log.m_logged.end());
    EXPECT_EQ(started->m_priority, LOG_INFO);

    ASSERT_TRUE(Run("QAreaLoader.BeginShutdown(); QAreaLoader.UnloadAreaGeometry(); QAreaLoader.UnloadNavigation();"));
    EXPECT_FALSE(GAgentsManager.m_entitiesMap.IsInitialized());
    EXPECT_FALSE(GPathfindManager.IsAreaLoaded());
    EXPECT_EQ(GPathfindManager.GetNavmesh()->GetNavmesh().GetTriangleCount(), 0u);
}

TEST_F(AreaLoaderTest, EmptyNavigationStillLaysOutTheEntitiesMap)
{
    ASSERT_TRUE(Run("QAreaLoader.BeginAreaLoad(); QAreaLoader.CreateEmptyNavigationData();"
                    "QAreaLoader.FinalizeMapLoad();"));
    EXPECT_TRUE(GAgentsManager.m_entitiesMap.IsInitialized());
    EXPECT_TRUE(GPathfindManager.IsAreaLoaded());
    ASSERT_TRUE(Run("QAreaLoader.BeginShutdown(); QAreaLoader.UnloadNavigation();"));
    EXPECT_FALSE(GAgentsManager.m_entitiesMap.IsInitialized());
    EXPECT_FALSE(GPathfindManager.IsAreaLoaded());
}

// The scene parameters' fields a case writes, put back after the test.
class SceneSettingsTest : public ScriptManagersTest
{
protected:
    void TearDown() override
    {
        CSceneParams& scene = GSceneParams;
        scene.m_sunShaftColor = m_sunShaftColor;
        scene.m_glowTint = m_glowTint;
        scene.m_sunShaftBillboardColor = m_billboardColor;
        scene.m_sunShaftSunSize = m_sunSize;
        scene.m_radialBlur = m_radialBlur;
        GRainMap = CRainMap();
        ScriptManagersTest::TearDown();
    }

    Vec4 m_sunShaftColor = GSceneParams.m_sunShaftColor;
    Vec4 m_glowTint = GSceneParams.m_glowTint;
    Vec4 m_billboardColor = GSceneParams.m_sunShaftBillboardColor;
    float m_sunSize = GSceneParams.m_sunShaftSunSize;
    CRadialBlurParams m_radialBlur = GSceneParams.m_radialBlur;
};

void ExpectVec4(const Vec4& actual, const Vec4& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST_F(SceneSettingsTest, ColoursAndValuesAreStoredScaled)
{
    struct SCase
    {
        const char* m_code;
        const Vec4* m_stored;
        Vec4 m_expected;
    };
    const SCase colours[] = {
        {"QAreaLoader.SetSunShaftColor(1, 0.5, 0, 2);", &GSceneParams.m_sunShaftColor, {8, 4, 0, 4}},
        {"QAreaLoader.SetGlowTint(1, 0.5, 0, 2);", &GSceneParams.m_glowTint, {8, 4, 0, 0}},
        {"QAreaLoader.SetSunShaftBillboardColor(1, 0.5, 0, 2);",
         &GSceneParams.m_sunShaftBillboardColor,
         {0.5f, 0.25f, 0, 1}},
    };
    for (const SCase& c : colours)
    {
        SCOPED_TRACE(c.m_code);
        ASSERT_TRUE(Run(c.m_code));
        ExpectVec4(*c.m_stored, c.m_expected);
    }

    ASSERT_TRUE(Run("QAreaLoader.SetSunShaftSunSize(2); QAreaLoader.SetRadialBlurStrength(500);"));
    EXPECT_FLOAT_EQ(GSceneParams.m_sunShaftSunSize, 4.0f);
    EXPECT_FLOAT_EQ(GSceneParams.m_radialBlur.m_strength, 0.5f);
}

TEST_F(SceneSettingsTest, RainDirectionAndBox)
{
    GStandInCalls.Start();
    ASSERT_TRUE(Run("QAreaLoader.SetRainPitch(90);"));
    EXPECT_NEAR(GRainMap.m_pitch, 1.5708f, 1e-4f);
    EXPECT_NEAR(GRainMap.m_direction.z, -1.0f, 1e-6f);

    ASSERT_TRUE(Run("QAreaLoader.SetRainBoxMinMax(0, 10, 1, 11, 2, 12);"));
    EXPECT_EQ(GRainMap.m_boxMin.x, 0.0f);
    EXPECT_EQ(GRainMap.m_boxMin.y, 1.0f);
    EXPECT_EQ(GRainMap.m_boxMin.z, 2.0f);
    EXPECT_EQ(GRainMap.m_boxMax.x, 10.0f);
    EXPECT_EQ(GRainMap.m_boxMax.y, 11.0f);
    EXPECT_EQ(GRainMap.m_boxMax.z, 12.0f);
    GStandInCalls.Stop();
    EXPECT_EQ(GStandInCalls.Calls(), (std::vector<std::string>{"CRainMap::UpdateRainDir", "CRainMap::UpdateBBoxWS"}));
}

TEST_F(SceneSettingsTest, ShadowSoftnessChangesNothing)
{
    const float range[3] = {GSceneParams.m_sunShadowRange[0], GSceneParams.m_sunShadowRange[1],
                            GSceneParams.m_sunShadowRange[2]};
    const float intensity = GSceneParams.m_sunShadowIntensity;
    ASSERT_TRUE(Run("QAreaLoader.SetSunShadowSoftness(7);"));
    EXPECT_EQ(GSceneParams.m_sunShadowIntensity, intensity);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GSceneParams.m_sunShadowRange[i], range[i]);
}

TEST_F(SceneSettingsTest, ForcingTheWeaponOffTouchesTheCameraOnlyOnAChange)
{
    CTestWorld world;
    world->SpawnCamera();
    CEntityCamera* camera = world->GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(Run("QAreaLoader.SetForceDisableWeaponInFront(true);"));
    EXPECT_FALSE(camera->m_weaponInFront);
    // A second call with the same value must leave the camera as it is.
    camera->m_weaponInFront = true;
    ASSERT_TRUE(Run("QAreaLoader.SetForceDisableWeaponInFront(true);"));
    EXPECT_TRUE(camera->m_weaponInFront);
    ASSERT_TRUE(Run("QAreaLoader.SetForceDisableWeaponInFront(false);"));
    EXPECT_TRUE(camera->m_weaponInFront);
    EXPECT_FALSE(camera->m_weaponInFrontForcedOff);
}
} // namespace

namespace
{
// Placing the moving graph switches it on every time, also after it was
// switched off.
TEST_F(AreaLoaderTest, PlacingTheMovingGraphAlwaysEnablesIt)
{
    CWarningLog log; // the missing graph files are logged
    ASSERT_TRUE(Run("QAreaLoader.BeginAreaLoad(); QAreaLoader.CreateEmptyNavigationData();"
                    "QAreaLoader.FinalizeMapLoad(); QAreaLoader.LoadTransformableNavmesh(\"levels/none/lift\");"));
    ASSERT_NE(GPathfindManager.GetTransformableGraph(), nullptr);
    EXPECT_FALSE(GPathfindManager.GetTransformableGraph()->IsEnabled());
    for (const char* step :
         {"QAreaLoader.SetTransformableNavmesh(1, 2, 0, 1, 0, 0, 0);",
          "QAreaLoader.SetTransformableNavmesh(2, 2, 0, 1, 0, 0, 0);", "QAreaLoader.DisableTransformableNavmesh();",
          "QAreaLoader.SetTransformableNavmesh(3, 2, 0, 1, 0, 0, 0);"})
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Run(step));
        EXPECT_EQ(GPathfindManager.GetTransformableGraph()->IsEnabled(),
                  std::string(step).find("Disable") == std::string::npos);
    }
    ASSERT_TRUE(Run("QAreaLoader.DisableTransformableNavmesh(); QAreaLoader.BeginShutdown();"
                    "QAreaLoader.UnloadNavigation();"));
    EXPECT_EQ(GPathfindManager.GetTransformableGraph(), nullptr);
}
} // namespace
