// The single-instance lock. The lock file lives in the user's preference
// folder, beside the log it protects: whatever the environment, two instances
// that would share one folder share one lock. It is created owner-only and
// opened without following a symbolic link, so another user can neither block
// the game nor have it write through a planted link.
#include "core/base/FilesystemPath.h"
#include "core/log/Log.h"
#include "core/system/SystemPaths.h"
#include "engine/shell/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr const char* LockFileName = "Vexmoor.pid";
}

// The path the log's files are made from (without a preference folder both
// fall back to the working folder).
String GetInstanceLockPath()
{
    char folder[1024];
    QZSys::GetPrefPath(folder, sizeof(folder));
    return QZSys::CleanFilesystemPath(String(folder) + LockFileName);
}

EInstanceLock TakeInstanceLock(String path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Cannot open the instance lock %s: %s\n", path.c_str(),
                          std::strerror(errno));
        return EInstanceLock::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return EInstanceLock::Taken; // the descriptor stays open for the whole run
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK)
        return EInstanceLock::HeldElsewhere;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Cannot lock the instance lock %s: %s\n", path.c_str(),
                      std::strerror(error));
    return EInstanceLock::Unavailable;
}

bool IsAnotherInstanceActive() { return TakeInstanceLock(GetInstanceLockPath()) == EInstanceLock::HeldElsewhere; }
