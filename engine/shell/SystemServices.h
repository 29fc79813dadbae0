#pragma once
// Small services of the application shell that other parts call; the engine
// time and the pad-oriented-UI switch are declared with the core's view of
// the shell (core/log/ShellServices.h).

#include "core/log/ShellServices.h"

// Memory information for the developer; nothing on this platform.
void DumpMemoryInformation(bool);
