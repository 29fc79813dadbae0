// QAreaLoader as scripts see it: 104 methods in three unbroken runs (the
// area loader's, the scene settings', the animation events handler's), each
// run reaching its own side, and the skip flags changed bit by bit.
#include "core/log/Log.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/render/SceneParams.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using AreaLoaderClassTest = ScriptClassesTest;

// The names scripts call on the area loader's side, 19 of them, in the order the class lists them.
// The order is part of the test: this run, SceneRun and EventsRun are joined end to end and
// compared with the class as one list, so a method added to the binding needs its name at the same
// place here.
const std::vector<std::string> AreaRun = {"LoadAreaGeometry",
                                          "LoadAreaGeometryDelayed",
                                          "ChangeMapStateRequest",
                                          "GetCurrentMapStateName",
                                          "CacheMap",
                                          "UncacheMap",
                                          "CleanMapCache",
                                          "LoadProperMapStateLayers",
                                          "AreaStarted",
                                          "CreateEmptyNavigationData",
                                          "LoadNavigation",
                                          "UnloadAreaGeometry",
                                          "UnloadNavigation",
                                          "BeginAreaLoad",
                                          "FinalizeMapLoad",
                                          "BeginShutdown",
                                          "LoadTransformableNavmesh",
                                          "SetTransformableNavmesh",
                                          "DisableTransformableNavmesh"};

// The 82 scene settings names. They have to follow directly after the last name of AreaRun, and
// the cutscene pair has to come right before the first name of EventsRun.
const std::vector<std::string> SceneRun = {"ResetSceneGameplayParams",
                                           "SetSunProperties",
                                           "SetSunShadows",
                                           "SetSunShadowIntensity",
                                           "SetSunShadowRange",
                                           "SetSunShadowSoftness",
                                           "SetSunSpecularIntensity",
                                           "SetSunLightSubtype",
                                           "SetGlowModMultipliers",
                                           "SetSunProjectorTexture",
                                           "SetSunProjectorScale",
                                           "SetSunProjectorScrollSpeed",
                                           "SetFogProperties",
                                           "SetFogHeightProperties",
                                           "SetGlowProperties",
                                           "SetGlowTint",
                                           "SetLensFlareParams",
                                           "SetBlurProperties",
                                           "SetVignetteProperties",
                                           "SetNoiseProperties",
                                           "SetImgProperties",
                                           "SetImgGameplayParams",
                                           "SetImgSharpness",
                                           "SetImgGamma",
                                           "SetColorGradingLUT",
                                           "SetColorGradingStrength",
                                           "SetSunShaftEnabled",
                                           "SetSunShaftSunTexture",
                                           "SetSunShaftBillboardTexture",
                                           "SetSunShaftBillboardSizeMult",
                                           "SetSunShaftBillboardBlendMode",
                                           "SetSunShaftBillboardColor",
                                           "SetSunShaftDecay",
                                           "SetSunShaftPitchYaw",
                                           "SetSunShaftColor",
                                           "SetSunShaftSunSize",
                                           "SetSunShaftFadeStart",
                                           "SetSunShaftFadeEnd",
                                           "SetRadialBlurEnable",
                                           "SetRadialBlurStrength",
                                           "SetRadialBlurAlpha",
                                           "SetRadialBlurPos",
                                           "SetWindAngle",
                                           "SetWindAngleVariation",
                                           "SetWindStrength",
                                           "SetWindSpeed",
                                           "SetWaterParams",
                                           "SetWaterParticleParams",
                                           "AddWaterCustomParticle",
                                           "RemoveWaterCustomParticle",
                                           "SetSSAOParams",
                                           "SetSSAOTemporalFiltering",
                                           "SetAdaptationParams",
                                           "SetMoodColor",
                                           "SetMoodColorParams",
                                           "RainMapLoad",
                                           "SetRainMapUsed",
                                           "SetRainEnabled",
                                           "SetRainPitch",
                                           "SetRainYaw",
                                           "SetRainBoxMinMax",
                                           "SetRainFXID",
                                           "SetRainSplashFXID",
                                           "SetRainHeight",
                                           "SetDOF",
                                           "AddGameplayDOF",
                                           "UpdateGameplayDOF",
                                           "RemoveGameplayDOF",
                                           "SetFOVmult",
                                           "GetFOVmult",
                                           "SetForceDisableWeaponInFront",
                                           "EnableAnimatedFOV",
                                           "SetChromaticAberration",
                                           "SetAmbientColor",
                                           "SetAmbientCube",
                                           "SetAmbientCubeParams",
                                           "SetParticleAmbientColor",
                                           "SetSpecularMultiplier",
                                           "SetBlinkColor2",
                                           "SetTexInRange",
                                           "OnCutsceneBegin",
                                           "OnCutsceneEnd"};

// The last run, three names. The two flag calls are bound under longer names than the handler's
// own AddGlobalSkipFlags and RemoveGlobalSkipFlags.
const std::vector<std::string> EventsRun = {"AddAnimationEventsSkipFlag", "RemoveAnimationEventsSkipFlag",
                                            "ProcessEvents"};

// Joins the three lists and compares the result with the methods read from the script class, so a
// missing, extra, renamed or moved method fails, as does a method of one run standing inside
// another.
TEST_F(AreaLoaderClassTest, ItsMethodsComeInThreeRunsInOrder)
{
    std::vector<std::string> all = AreaRun;
    all.insert(all.end(), SceneRun.begin(), SceneRun.end());
    all.insert(all.end(), EventsRun.begin(), EventsRun.end());
    // 19 + 82 + 3 = 104. This checks the lists above before the class is looked at, so a name lost
    // from them while editing is reported as a wrong count and not as a difference in the binding.
    ASSERT_EQ(all.size(), 104u);
    EXPECT_EQ(ScriptClassMembers("QAreaLoader", EScriptMember::Method), all);
    // These names must not be visible to scripts. The "in" operator only asks whether the slot
    // exists, so an absent name gives false, where reading it directly would raise a script error.
    for (const char* native : {"LoadNavigationData", "UnloadNavigationData", "AddGlobalSkipFlags"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in QAreaLoader").GetBool()) << native;
}

// One call of each run, on the class object: the area loader logs the
// start, the scene settings write the scene parameters (a vector as a
// CPPVec), the events handler delivers what is scheduled.
TEST_F(AreaLoaderClassTest, EachRunReachesItsOwnSide)
{
    {
        // The start is logged at LOG_INFO, so the capture has to take that priority. The inner
        // block ends the capture before the scene settings and events are tried.
        CWarningLog log(LOG_INFO);
        ASSERT_TRUE(Run("QAreaLoader.AreaStarted();"));
        // Matches a whole captured line, its newline included; other lines may be logged around
        // it.
        EXPECT_NE(std::find(log.m_lines.begin(), log.m_lines.end(), "Area started\n"), log.m_lines.end());
    }

    // GSceneParams is global and outlives the test, so both fields are kept here and put back once
    // they have been checked.
    const float specular = GSceneParams.m_specularMultiplier;
    const Vec3 colour = GSceneParams.m_levelBlock.m_imgColor;
    ASSERT_TRUE(Run("QAreaLoader.SetSpecularMultiplier(2.5);"
                    "QAreaLoader.SetImgProperties(0.5, CPPVec(0.25, 0.5, 0.75), 2.0);"));
    EXPECT_FLOAT_EQ(GSceneParams.m_specularMultiplier, 2.5f);
    // The three components differ, so z reading 0.75 also shows that the vector's last component
    // was not swapped with 0.25 or 0.5.
    EXPECT_FLOAT_EQ(GSceneParams.m_levelBlock.m_imgColor.z, 0.75f);
    GSceneParams.m_specularMultiplier = specular;
    GSceneParams.m_levelBlock.m_imgColor = colour;

    CAnimationEventsHandler handler(0, 0, nullptr, 1.0f);
    // Allocated here, handed to the handler below and not deleted by the test.
    auto* events = new CAnimationEventsContainer(false);
    events->Initialize(ScriptValue("[ { time = 0.25 } ]"));
    // With a length of 1, the event's time of 0.25 is the same point whether read as seconds or as
    // a fraction of the animation.
    events->SetAnimLen(1.0f);
    handler.AssignCustomContainer(events);
    // Moving to 0.5 passes the event at 0.25. That only schedules it; delivery waits for
    // ProcessEvents.
    handler.UpdateProgress(0.5f);
    // Without this check, the count of 0 at the end would also hold if nothing had ever been
    // scheduled. The list is reached through a static call, so it must hold no other test's events
    // here.
    ASSERT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), 1u);
    ASSERT_TRUE(Run("QAreaLoader.ProcessEvents();"));
    EXPECT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), 0u);
}

// Adding bits and then removing the same bits leaves the others as they were.
TEST_F(AreaLoaderClassTest, SkipFlagsChangeOnlyTheGivenBits)
{
    // The flags before the calls, the bits given to both calls, and the flags expected after
    // adding. The value after removing is worked out in the loop.
    struct SCase
    {
        uint32_t m_before;
        int m_bits;
        uint32_t m_added;
    };
    // In turn: a bit added to no flags, beside another flag, when already set, and two bits at
    // once beside four others (0xF0 with 0x3 gives 0xF3, then 0xF0 again).
    const SCase cases[] = {
        {0x0u, 0x1, 0x1u},
        {0x4u, 0x1, 0x5u},
        {0x5u, 0x1, 0x5u},
        {0xF0u, 0x3, 0xF3u},
    };
    // The skip flags are global too, so their value is kept for the end of the test.
    const uint32_t saved = CAnimationEventsHandler::GetGlobalSkipFlags();
    for (const SCase& c : cases)
    {
        // Printed in decimal on a failure: the last case shows as 240.
        SCOPED_TRACE(c.m_before);
        // Clearing every bit and then adding sets an exact value. Without the clear, the 0x4 left
        // by the third case would make the fourth start from 0xF4.
        CAnimationEventsHandler::RemoveGlobalSkipFlags(0xFFFFFFFFu);
        CAnimationEventsHandler::AddGlobalSkipFlags(c.m_before);
        const std::string bits = std::to_string(c.m_bits);
        ASSERT_TRUE(Run("QAreaLoader.AddAnimationEventsSkipFlag(" + bits + ");"));
        // Read from the handler itself and not through the script, which shows that the call
        // reached the native flags.
        EXPECT_EQ(CAnimationEventsHandler::GetGlobalSkipFlags(), c.m_added);
        ASSERT_TRUE(Run("QAreaLoader.RemoveAnimationEventsSkipFlag(" + bits + ");"));
        // Removing is not an undo of adding: a bit that was set beforehand goes as well. In the
        // third case 0x5 stays 0x5 after the add and ends as 0x4.
        EXPECT_EQ(CAnimationEventsHandler::GetGlobalSkipFlags(), c.m_before & ~static_cast<uint32_t>(c.m_bits));
    }
    // The same clear and add, now to bring back the saved flags; adding alone would keep the last
    // case's bits.
    CAnimationEventsHandler::RemoveGlobalSkipFlags(0xFFFFFFFFu);
    CAnimationEventsHandler::AddGlobalSkipFlags(saved);
}
} // namespace
