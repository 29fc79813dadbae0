#pragma once
// CCommandsPhysics: the physics developer console commands. Making one
// registers them with GCommands (execute and help): "p_debug_memory" reports
// the kit's memory use to the log, "p_debug_ragdoll" switches every skinned
// mesh of the world to ragdoll, "p_debug_world_snapshot <file.xml>" writes
// the kit world to a file. Nothing makes one at start-up.
//
// Failure: every command answers true; the snapshot command without a file
// name answers its usage text and writes nothing.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/console/Commands.h"

extern const String GCommandPhysicsDebugMemory;
extern const String GCommandPhysicsDebugRagdoll;
extern const String GCommandPhysicsDebugWorldSnapshot;

bool GCommandPhysicsDebugMemoryFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                        CCommands::CCommandCallReturn& result);
bool GCommandPhysicsDebugRagdollFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                         CCommands::CCommandCallReturn& result);
bool GCommandPhysicsDebugWorldSnapshotFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                               CCommands::CCommandCallReturn& result);

class CCommandsPhysics
{
public:
    CCommandsPhysics();
};
