// The single-instance lock. The lock file lives in the user's own runtime
// folder rather than a folder shared by all users, is created owner-only and
// is opened without following a symbolic link, so another user can neither
// block the game nor have it write through a planted link.
#include "core/log/Log.h"
#include "engine/shell/MainWndProc.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr const char* LockFileName = "Vexmoor.pid";
}

String GetInstanceLockPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
    {
        const String folder(runtime);
        return folder.c_str()[folder.Length() - 1] == '/' ? folder + LockFileName : folder + "/" + LockFileName;
    }
    char* pref = SDL_GetPrefPath("Quillmark", "Vexmoor");
    const String folder(pref ? pref : "");
    SDL_free(pref);
    return folder + LockFileName;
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
