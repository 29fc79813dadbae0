#pragma once
// SquirrelBind::CQSystem, the scripts' QSystem: the application object's
// switches (pause source 1, bullet time, the event block, the start-up
// progress, the audio-driven frame clock, user activity, shutdown and
// benchmark state), the registration of the world and templates objects, and
// the benchmark results file that ends a benchmark run.
//
// A script drives the frame clock from a sound event with
// QSystem.SetDeltaFromAudio("event/path") (false when the event does not
// start) and returns to the normal clock with QSystem.SetDeltaFromAudio("").
//
// Failure: only SetDeltaFromAudio reports one; a results file that cannot be
// written is missing and the game quits anyway.
// Threads: the thread that runs the VM.

#include "core/base/String.h"
#include "external/squirrel/include/squirrel.h"

namespace SquirrelBind
{
namespace CQSystem
{
// The whole text of the results file for the three frame rates.
String BenchmarkResultsText(float average, float minimum, float maximum);
// Writes "benchmark_results.txt", then quits without asking.
void ShutdownBenchmarkMode(float average, float minimum, float maximum);
bool IsBenchmarkMode();
bool IsShutDown();
bool IsPaused();
void SetPaused(bool paused);
void SetBulletTime(float factor);
float GetBulletTime();
void SetMouseMultiplier(float multiplier);
void SetBlockEvents(bool blocked);
void ClearEvents();
void SetInitSquirrelProgress(float progress);
bool SetDeltaFromAudio(const char* name);
void RequestRecordingSave();
bool AllowAutoAim();
bool IsRaining();
void UpdateUserActionTime();
bool UserAction();
bool IsUsingUniLocalisation();

// The script host's world and templates objects (the value after `this`).
SQInteger RegisterWorld(HSQUIRRELVM vm);
SQInteger RegisterTemplatesManager(HSQUIRRELVM vm);

// Registers QSystem.
void Register();
} // namespace CQSystem
} // namespace SquirrelBind
