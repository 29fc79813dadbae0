// The script classes of the system, menus, input, the console, the render
// figures, the timer and the device lights: each holds exactly its methods
// in registration order, the renamed rows reach their targets, and every
// method is called on the class itself.
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/bind/TimerAndMath.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using SystemClassesTest = ScriptClassesTest;

// The classes' methods as scripts see them, in registration order.
const SScriptClassMethods SystemClasses[] = {
    {"QInput",
     {"GetButtonState", "IsAttackSystemDown", "SetButtonState", "GetMousePosition", "Reset", "BlockPlayer",
      "IsMouseDown", "MovingForward", "SetCursorLocked", "PadReset", "SetPadVibration", "RestoreCursorLocked"}},
    {"Console", {"Execute"}},
    {"QSystem",
     {"SetPaused",
      "IsPaused",
      "SetInitSquirrelProgress",
      "RegisterWorld",
      "RegisterTemplatesManager",
      "IsRaining",
      "AllowAutoAim",
      "RequestRecordingSave",
      "IsShutDown",
      "UpdateUserActionTime",
      "UserAction",
      "IsBenchmarkMode",
      "ShutdownBenchmarkMode",
      "SetBlockEvents",
      "ClearEvents",
      "SetBulletTime",
      "SetMouseMultiplier",
      "SetDeltaFromAudio",
      "GetBulletTime",
      "SendXboxEventKillEnemy",
      "SendXboxEventObjectDestroyed",
      "SendXboxEventSecretFound",
      "SendXboxEventUpgradeBought",
      "SendXboxEventViolenceActionBonus",
      "SendXboxEventLevelCompleted",
      "SendXboxEventAchievementUnlocked"}},
    {"QMenu",
     {"Start",
      "PlayVideo",
      "StopVideo",
      "AnyKeyDown",
      "SetWaitingForAnyKeyDown",
      "QueueMainMenuMessage",
      "GetVideoToPlay",
      "SetDrawMenuLevel",
      "GetLocStringDefaultTime",
      "ShowAnimReady",
      "HideAnimReady",
      "SetCurrentMenuWindowPosition",
      "SetCurrentMenuWindowVuriviruSuffix",
      "SetCurrentMenuWindowFadeTimes",
      "SetCurrentMenuWindowVuriviruReverseOnDestroy",
      "Reset",
      "IsPadOriented",
      "Initialized",
      "AddHint",
      "HasLocString",
      "AddMessage",
      "AddSubtitle",
      "ObjectiveAdded",
      "ObjectiveChanged",
      "ObjectiveRemoved",
      "SecretFound",
      "LevelUp",
      "LevelCompleted",
      "BenchmarkCompleted",
      "ToggleInGameStats",
      "AchievementUnlocked",
      "AchievementLocked",
      "CreateFloatingMessage",
      "PauseFloatingMessage",
      "DeleteFloatingMessage",
      "FloatingMessageTime",
      "AddBriefing",
      "ClearMessages",
      "RequestLoadMap",
      "RequestLoadWorld",
      "LoadingStart",
      "LoadingTick",
      "LoadingTickProgress",
      "SetLoadingVideo",
      "SetLevelStartsWithChapter",
      "SetLoadingLevelName",
      "LoadingStop",
      "SetGameStatus",
      "WorldDeletePendingEntities"}},
    {"QRender",
     {"GetViewportHeight", "GetViewportWidth", "GetSafeRegionX", "GetSafeRegionY", "GetSafeRegionW", "GetSafeRegionH",
      "ActivateOccluder", "FadeToBlack", "ClearSurroundMonitors"}},
    {"QTimer", {"GetTime_us", "GetEngineTime", "GetEngineDelta"}},
    {"QAlienFx", {"DisableAllLights", "IsEnabled", "RestartToDefault", "SetLight"}},
    {"QGamePad", {"SetLight", "RestartToDefault"}},
};

// Checks each class twice: natively for the names and their order, and from a script for the
// number of functions that a walk over the class meets.
TEST_F(SystemClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    for (const SScriptClassMethods& c : SystemClasses)
    {
        SCOPED_TRACE(c.m_class);
        // The lists are compared as they stand, without sorting, so a method registered in another
        // place fails as surely as a missing one.
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), c.m_methods);
        // What scripts count when they walk the class.
        const std::string count = "(function() { local n = 0; foreach (k, v in " + std::string(c.m_class) +
                                  ") if (typeof v == \"function\") ++n; return n; })()";
        // The walk counts functions alone, so other members do not matter: QTimer must give 3 and
        // Console 1. A surplus function that the native listing did not report would show here.
        EXPECT_EQ(ScriptValue(count).GetInt(), static_cast<int>(c.m_methods.size()));
    }
    // The native names are not script names.
    EXPECT_TRUE(ScriptValue("!(\"ExecuteCommand\" in Console) && !(\"GetTime_microseconds\" in QTimer)").GetBool());
}

// Registers two small tables, each with a name, and looks for them in the host's own fields.
// Different names are used so that a mix-up of the two targets would show.
TEST_F(SystemClassesTest, TheWorldAndTemplatesObjectsRegisterThroughQSystemOnly)
{
    ASSERT_TRUE(Run("QSystem.RegisterWorld({ name = \"world\" });"
                    "QSystem.RegisterTemplatesManager({ name = \"templates\" });"));
    EXPECT_STREQ(GSquirrel.m_world.GetString("name"), "world");
    EXPECT_STREQ(GSquirrel.m_templatesManager.GetString("name"), "templates");
    // Scripts must go through QSystem, so neither function may also exist as a global.
    EXPECT_TRUE(ScriptValue("!(\"RegisterWorld\" in getroottable()) && !(\"RegisterTemplatesManager\" in "
                            "getroottable())")
                    .GetBool());
}

// Calls two methods whose script name differs from the native one and judges them by their effect,
// since a row bound to the wrong function could still have the right name.
TEST_F(SystemClassesTest, RenamedRowsReachTheirTargets)
{
    // The variable starts at 1, so the 4 read below can come only from the console command that
    // the script ran.
    CVar speed(String("t_classes_speed"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeFloat));
    EXPECT_TRUE(ScriptValue("Console.Execute(\"t_classes_speed 4\")").GetBool());
    EXPECT_FLOAT_EQ(speed.GetFloat(), 4.0f);

    // The counter runs on between the reads, and wraps every 134 s: a read
    // that saw the wrap is taken again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The script's reading is taken between two native ones. With no wrap in between, it must
        // lie within them, ends included.
        const unsigned before = SquirrelBind::CTimer::GetTime_microseconds();
        // Script integers are signed, so the value is turned back into unsigned before it is
        // compared with the native readings.
        const unsigned scripted = static_cast<unsigned>(ScriptValue("QTimer.GetTime_us()").GetInt());
        const unsigned after = SquirrelBind::CTimer::GetTime_microseconds();
        // A later reading that is smaller means the counter started again from zero, for example
        // before = 4000 and after = 12. The bounds are useless then, and a second attempt straight
        // afterwards is far from the next wrap.
        if (after < before)
            continue;
        EXPECT_GE(scripted, before);
        EXPECT_LE(scripted, after);
        // One good bracket is enough, so the second attempt is skipped.
        break;
    }
}

// The device lights are empty, but each class answers with its own
// function: the pad's RestartToDefault gives nothing, the AlienFx one 0.
TEST_F(SystemClassesTest, EachDeviceLightClassReachesItsOwnFunctions)
{
    EXPECT_EQ(ScriptValue("QAlienFx.SetLight(1, 2, 3, 4, 5, 6)").GetSqType(), OT_NULL);
    EXPECT_EQ(ScriptValue("QGamePad.SetLight(1, 2, 3)").GetSqType(), OT_NULL);
    // Both classes have a RestartToDefault, and the result type is what tells them apart: an
    // integer here and null from QGamePad. If one row were bound to the other's function, one of
    // these two checks would fail.
    EXPECT_EQ(ScriptValue("QAlienFx.RestartToDefault()").GetSqType(), OT_INTEGER);
    EXPECT_EQ(ScriptValue("QGamePad.RestartToDefault()").GetSqType(), OT_NULL);
}

// Shows that a destroyed entity stays queued in the world until the script call empties the queue.
TEST_F(SystemClassesTest, PendingEntitiesGoAtOnce)
{
    CTestWorld world;
    world->DestroyEntity(new CEntityStaticMesh());
    // Without something pending the final count of 0 would prove nothing, so the test stops here
    // if the queue is not as expected.
    ASSERT_EQ(world->m_pendingDeletes.Count(), 1u) << "pending until the deletion runs";
    // The method gives the script no result; its effect is read from the world below.
    EXPECT_EQ(ScriptValue("QMenu.WorldDeletePendingEntities()").GetSqType(), OT_NULL);
    EXPECT_EQ(world->m_pendingDeletes.Count(), 0u);
}

// The system's queries and switches work on the class object itself.
TEST_F(SystemClassesTest, MethodsWorkOnTheClassObject)
{
    // The paused state is stored in a global and the pause lifted in the same run, so both states
    // can be checked afterwards and the system is not left paused for what follows.
    ASSERT_TRUE(Run("QSystem.SetPaused(true); ::paused <- QSystem.IsPaused(); QSystem.SetPaused(false);"));
    EXPECT_TRUE(ScriptValue("::paused").GetBool());
    EXPECT_FALSE(ScriptValue("QSystem.IsPaused()").GetBool());
    EXPECT_FALSE(ScriptValue("QMenu.IsPadOriented()").GetBool());
    // The position arrives as a vector object of the script class CPPVec, so scripts can use it
    // like other vectors.
    EXPECT_TRUE(ScriptValue("QInput.GetMousePosition() instanceof CPPVec").GetBool());
}
} // namespace
