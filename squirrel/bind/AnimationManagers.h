#pragma once
// The script classes of the animated paths' registry (CAnimPathManager, the
// static functions of the native class) and of the skeleton-constraint cache
// (CAnimConstraintCache, over GAnimConstraintCache): no instances, scripts
// call them on the class. Paths are named by the ids CreateFromTemplate
// gives.
//
// Failure: what an unknown path id or skeleton name does is the native's
// (a logged "animpath not found", nothing made); a path name that is no
// string reads as the empty name.
// Threads: the thread that runs the VM.

namespace SquirrelBind
{
// Register CAnimPathManager; CAnimConstraintCache.
void RegisterAnimPathManager();
void RegisterAnimConstraintCache();
} // namespace SquirrelBind
