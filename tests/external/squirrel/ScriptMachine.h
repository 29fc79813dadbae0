#pragma once
// Script machines outside the game, for the tests, fuzz targets and
// benchmarks: a fresh script allocator made the global one, and a machine
// opened on it with sq_open. ScriptMachineFixture.h wraps this for a test.

#include "external/squirrel/include/squirrel.h"

// A fresh script allocator as the global one, and a machine opened on it.
HSQUIRRELVM OpenScriptMachine();
// One machine for the whole process, opened at the first call and never closed.
HSQUIRRELVM SharedScriptMachine();
// Pool slots of the global script allocator in use right now.
unsigned SlotsInUse();
// Deletes the global script allocator; every machine on it must be closed.
void DeleteScriptAllocator();
