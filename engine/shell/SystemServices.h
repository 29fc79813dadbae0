#pragma once
// Small services of the application shell that other parts call. The engine
// time and the localisation's settings are the core's interfaces
// (core/messaging/EngineTime.h, core/localisation/LocalisationSettings.h),
// the message pump the job system's (engine/jobs/JobSystem.h);
// PlugShellIntoCore gives them the shell's answers.

#include "core/localisation/LocalisationSettings.h"
#include "core/messaging/EngineTime.h"

// Plugs the system's engine time and the console variables the localisation
// reads into the core, and its message pump into the job system; the system
// object does it when it is built.
void PlugShellIntoCore();

// Memory information for the developer; nothing on this platform.
void DumpMemoryInformation(bool);
