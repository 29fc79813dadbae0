#pragma once
// Stand-in for the animated paths until they are built, under the real
// name: the manager the world tick advances. Its calls are recorded in
// GStandInCalls.
//
// Threads: main thread only.

#include "core/log/StandInCalls.h"

// Advances every active animated path by the frame's game delta.
class CAnimPathManager
{
public:
    static void Update(float) { GStandInCalls.Record("CAnimPathManager::Update"); }
};
