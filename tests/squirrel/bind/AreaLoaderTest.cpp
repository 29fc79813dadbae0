// QAreaLoader as level scripts see it: an area's navigation loaded and
// unloaded around the entities map, the moving graph switched on by every
// placement, the start logged; and its scene settings as the scene
// parameters, the rain map and the camera store them.
#include "engine/effects/particles/RainMap.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/FlyerZone.h"
#include "engine/render/SceneParams.h"
#include "engine/world/EntityCamera.h"
#include "src/pathlib/PathfindManager.h"
#include "src/pathlib/TransformableGraph.h"
#include "squirrel/bind/ScriptWorld.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tools/navmeshwriter/NavmeshWriter.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using AreaLoaderTest = ScriptManagersTest;

// Where an area's load stands: the navigation library's load open, its area
// data, the entities map laid out, the flyer zone graph's level started.
std::string AreaState()
{
    const PathLib::CAreaDescription* area = GPathfindManager.GetNavmesh();
    return std::string(area->IsLoading() ? "loading" : "-") + (GPathfindManager.IsAreaLoaded() ? " area" : " -") +
           (GAgentsManager.m_entitiesMap.IsInitialized() ? " map" : " -") +
           (GFlyerZonesManager.IsStarted() ? " zones" : " -");
}

// The world's side of the map calls, recording each with the area's state
// at the call.
class CRecordingMapWorld final : public IScriptWorld
{
public:
    void LoadMapDelayed(const CScriptObject&, const CScriptObject&, const char*, const char*, const char*) override
    {
        m_steps.push_back("world LoadMapDelayed: " + AreaState());
    }
    void UnloadMap() override { m_steps.push_back("world UnloadMap: " + AreaState()); }

    std::vector<std::string> m_steps;
};

// A level script's load and unload in the order the area loader documents:
// each call reaches its targets in turn, so the state after it (and the
// world's calls in between) come out in this order.
TEST_F(AreaLoaderTest, ALoadAndAnUnloadReachTheirTargetsInOrder)
{
    // A 40 m square of navigation mesh beside its waypoint graph.
    std::filesystem::create_directories("levels/square");
    const NavmeshWriter::SShape square = NavmeshWriter::MakePlane(40, 40, 1.0f, 0.0f);
    ASSERT_TRUE(NavmeshWriter::WriteShape(square, "levels/square/square.navmesh"));
    ASSERT_TRUE(NavmeshWriter::WriteWaypoints(square, "levels/square/square.waypoints"));

    CRecordingMapWorld world;
    IScriptWorld& previous = GScriptWorld.Install(world);
    CWarningLog log(LOG_INFO);
    struct SStep
    {
        const char* m_call;
        const char* m_after;
    };
    const SStep steps[] = {
        {"BeginAreaLoad()", "loading - - -"},
        {"LoadNavigation(\"levels/square/square\")", "loading area map -"},
        {"LoadAreaGeometryDelayed([\"a\"], { full = [0] }, \"full\", \"\", \"\")", "loading area map -"},
        {"FinalizeMapLoad()", "- area map zones"},
        {"AreaStarted()", "- area map zones"},
        {"BeginShutdown()", "- area map -"},
        {"UnloadAreaGeometry()", "- area map -"},
        {"UnloadNavigation()", "- - - -"},
    };
    std::vector<std::string> expected, recorded;
    for (const SStep& step : steps)
    {
        const std::string call = step.m_call;
        if (call.starts_with("LoadAreaGeometryDelayed"))
            expected.push_back(std::string("world LoadMapDelayed: ") + step.m_after);
        if (call.starts_with("UnloadAreaGeometry"))
            expected.push_back(std::string("world UnloadMap: ") + step.m_after);
        expected.push_back(call + ": " + step.m_after);
        world.m_steps.clear();
        const bool ran = Run("QAreaLoader." + call + ";");
        recorded.insert(recorded.end(), world.m_steps.begin(), world.m_steps.end());
        recorded.push_back(call + ": " + (ran ? AreaState() : "failed"));
        // The entities map is laid over the area just loaded (16 m cells
        // over 40 m, and one more), not over the empty one before it (one
        // cell).
        if (call.starts_with("LoadNavigation"))
        {
            EXPECT_EQ(GAgentsManager.m_entitiesMap.GetCellsX(), 4u);
            EXPECT_EQ(GAgentsManager.m_entitiesMap.GetCellsY(), 4u);
        }
    }
    GScriptWorld.Install(previous);
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(std::count(log.m_lines.begin(), log.m_lines.end(), "Area started\n"), 1);
    EXPECT_EQ(std::find_if(log.m_lines.begin(), log.m_lines.end(),
                           [](const std::string& line) { return line.starts_with("Couldn't load navigation mesh"); }),
              log.m_lines.end());
}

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
    // Degrees become radians and the rain turns with them: upright with no
    // angles, tilted toward -Y by the pitch about X.
    ASSERT_TRUE(Run("QAreaLoader.SetRainPitch(0); QAreaLoader.SetRainYaw(0);"));
    EXPECT_NEAR(GRainMap.m_direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(GRainMap.m_direction.y, 0.0f, 1e-6f);
    EXPECT_NEAR(GRainMap.m_direction.z, -1.0f, 1e-6f);
    ASSERT_TRUE(Run("QAreaLoader.SetRainPitch(90);"));
    EXPECT_NEAR(GRainMap.m_pitch, 1.5708f, 1e-4f);
    EXPECT_NEAR(GRainMap.m_direction.y, -1.0f, 1e-6f);
    EXPECT_NEAR(GRainMap.m_direction.z, 0.0f, 1e-6f);

    // Without level geometry the rain box is the scripts' box.
    ASSERT_TRUE(Run("QAreaLoader.SetRainBoxMinMax(0, 10, 1, 11, 2, 12);"));
    EXPECT_EQ(GRainMap.m_userBox, Box(Vec3(0, 1, 2), Vec3(10, 11, 12)));
    EXPECT_EQ(GRainMap.m_rainBox, Box(Vec3(0, 1, 2), Vec3(10, 11, 12)));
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
