/*
 * Forwards the scripts' QSystem calls to the engine's globals and the script world, keeping no
 * state of its own. Register binds the functions to one script class. Functions bound with
 * StaticFunc have ordinary C++ signatures, while the two bound with RawFunc read their argument
 * from the VM stack themselves. Most calls are a single step, but ending a benchmark has a fixed
 * order: the results are written first and the quit follows.
 */
#include "squirrel/bind/SystemManager.h"

#include "core/files/FileSystem.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/input/GamepadInput.h"
#include "engine/shell/System.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace CQSystem
{
namespace
{
// The pause source that scripts own.
constexpr uint32_t ScriptPauseSource = 1;

// Empty tag: the class definition needs a C++ type, and QSystem has only functions that work
// without an instance.
struct SSystemClass
{
};

// Do-nothing targets for the seven SendXboxEvent names, one per signature, so that scripts can
// call those names with their usual arguments and no effect.
void NoEvent() {}
void NoEventWithName(const char*) {}
void NoEventWithNameAndFlag(const char*, bool) {}
} // namespace

String BenchmarkResultsText(float average, float minimum, float maximum)
{
    // %f takes a double, hence the casts. Each rate is rounded to two decimals, so 59.946 is
    // written as 59.95.
    return String::PrintfToString(
        "Vexmoor benchmark results:\r\nAverage FPS = %3.2f\r\nMin FPS = %3.2f\r\nMax FPS = %3.2f\r\n",
        static_cast<double>(average), static_cast<double>(minimum), static_cast<double>(maximum));
}

void ShutdownBenchmarkMode(float average, float minimum, float maximum)
{
    // Written before the quit is requested, so the file does not depend on how far the shutdown
    // gets.
    GFileSystem.WriteStringToFile(String("benchmark_results.txt"), BenchmarkResultsText(average, minimum, maximum));
    GSystem.Quit(true);
}

bool IsBenchmarkMode() { return GSystem.m_benchmarkMode; }
bool IsShutDown() { return GSystem.m_shutDown; }
bool IsPaused() { return GSystem.IsPaused(); }

void SetPaused(bool paused)
{
    // Only the scripts' own source is set or released here. IsPaused asks about the system without
    // naming a source, so SetPaused(false) alone does not promise that it turns false.
    if (paused)
        GSystem.Pause(ScriptPauseSource);
    else
        GSystem.Unpause(ScriptPauseSource);
}

void SetBulletTime(float factor) { ScriptWorld().SetBulletTime(factor); }
float GetBulletTime() { return GSystem.m_bulletTime; }
void SetMouseMultiplier(float multiplier) { ScriptWorld().SetMouseMultiplier(multiplier); }
void SetBlockEvents(bool blocked) { GSystem.BlockEvents(blocked); }
void ClearEvents() { GSystem.ClearEvents(); }
void SetInitSquirrelProgress(float progress) { ScriptWorld().SetInitSquirrelProgress(progress); }
// A null name is passed on as "", so it selects the normal clock just as an empty name does.
bool SetDeltaFromAudio(const char* name) { return GSystem.SetDeltaFromAudio(name ? name : ""); }
void RequestRecordingSave() { GSystem.DoRecordingSave(); }
bool AllowAutoAim() { return GGamepadInput.AllowAutoAim(); }

bool IsRaining()
{
    // Rain is tested at the camera's position. Without a camera the answer is false, and the
    // position is not read.
    const CEntityCamera* camera = GWorld->GetCamera();
    return camera && GRainMap.IsRaining(camera->GetWorldPosition());
}

void UpdateUserActionTime()
{
    // UserAction reads the flag below, not this time. Nothing in these functions clears the flag,
    // so repeated calls only move the time on.
    GSystem.m_userActionTime = GSystem.GetEngineTime();
    GSystem.m_inputSeen = true;
}

bool UserAction() { return GSystem.m_inputSeen; }
bool IsUsingUniLocalisation() { return true; }

SQInteger RegisterWorld(HSQUIRRELVM)
{
    // Stack index 1 is `this`, so the argument is at 2. CopyFromStack takes only an index, which
    // leaves the VM parameter unused; returning 0 tells Squirrel there is no result.
    CScriptObject world = CScriptObject::CopyFromStack(2);
    GSquirrel.RegisterWorld(world);
    return 0;
}

SQInteger RegisterTemplatesManager(HSQUIRRELVM)
{
    CScriptObject manager = CScriptObject::CopyFromStack(2);
    GSquirrel.RegisterTemplatesManager(manager);
    return 0;
}

void Register()
{
    // The names in quotes are what scripts call, so renaming a C++ function is harmless but
    // changing a string breaks its callers.
    SqPlus::SQClassDefNoConstructor<SSystemClass>("QSystem")
        .StaticFunc(&SetPaused, "SetPaused")
        .StaticFunc(&IsPaused, "IsPaused")
        .StaticFunc(&SetInitSquirrelProgress, "SetInitSquirrelProgress")
        .RawFunc(&RegisterWorld, "RegisterWorld", ".")
        .RawFunc(&RegisterTemplatesManager, "RegisterTemplatesManager", ".")
        .StaticFunc(&IsRaining, "IsRaining")
        .StaticFunc(&AllowAutoAim, "AllowAutoAim")
        .StaticFunc(&RequestRecordingSave, "RequestRecordingSave")
        .StaticFunc(&IsShutDown, "IsShutDown")
        .StaticFunc(&UpdateUserActionTime, "UpdateUserActionTime")
        .StaticFunc(&UserAction, "UserAction")
        .StaticFunc(&IsBenchmarkMode, "IsBenchmarkMode")
        .StaticFunc(&ShutdownBenchmarkMode, "ShutdownBenchmarkMode")
        .StaticFunc(&SetBlockEvents, "SetBlockEvents")
        .StaticFunc(&ClearEvents, "ClearEvents")
        .StaticFunc(&SetBulletTime, "SetBulletTime")
        .StaticFunc(&SetMouseMultiplier, "SetMouseMultiplier")
        .StaticFunc(&SetDeltaFromAudio, "SetDeltaFromAudio")
        .StaticFunc(&GetBulletTime, "GetBulletTime")
        .StaticFunc(&NoEventWithNameAndFlag, "SendXboxEventKillEnemy")
        .StaticFunc(&NoEvent, "SendXboxEventObjectDestroyed")
        .StaticFunc(&NoEvent, "SendXboxEventSecretFound")
        .StaticFunc(&NoEventWithName, "SendXboxEventUpgradeBought")
        .StaticFunc(&NoEventWithName, "SendXboxEventViolenceActionBonus")
        .StaticFunc(&NoEventWithName, "SendXboxEventLevelCompleted")
        .StaticFunc(&NoEvent, "SendXboxEventAchievementUnlocked");
}
} // namespace CQSystem
} // namespace SquirrelBind
