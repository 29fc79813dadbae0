#pragma once
// The single-instance lock, which keeps a second copy of the game from
// starting.
//
// Failure: a lock file that cannot be opened or locked for any reason other
// than another instance holding it is logged and start-up goes on unlocked.
//
// Threads: main thread only.

#include "core/base/String.h"

// The lock file: "Vexmoor.pid" in the user's preference folder, where the log
// files are.
String GetInstanceLockPath();
enum class EInstanceLock
{
    Taken,         // this process holds the lock (the descriptor stays open)
    HeldElsewhere, // another process holds it
    Unavailable    // the file could not be opened or locked (logged)
};
// Opens the lock file (owner-only permissions, no symbolic links followed)
// and tries an exclusive, non-blocking lock on it. The descriptor of a lock
// taken is never closed, so the lock lasts as long as the process.
EInstanceLock TakeInstanceLock(String path);
// True only when another process holds the lock.
bool IsAnotherInstanceActive();
