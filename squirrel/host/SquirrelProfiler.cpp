/*
 * Defines the one global profiler object, disabled and rootless at start.
 */
#include "squirrel/host/SquirrelProfiler.h"

CSquirrelProfiler GSquirrelProfiler;
