#pragma once
// The engine time that the event bus schedules by. It belongs to the
// application shell, which plugs its clock in when it is built
// (GEngineTimeSource); until then, and in programs without a shell, the
// engine time is 0.
//
// Thread-safety: any thread may read the time; set the source before other
// threads use it.

#include "core/base/InstalledService.h"

using EngineTimeSource = float();

extern constinit TInstalledService<EngineTimeSource> GEngineTimeSource;

// The engine time in seconds, advanced by the frame loop's timer.
float GGetEngineTime();
