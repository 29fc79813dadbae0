// Preloaded (LD_PRELOAD) into a game a test starts, to stand for a kill or a
// power cut in the middle of a write: the first write of a file whose path
// holds the text of IRONVALE_KILL_WRITE puts half of its bytes on the disk
// and then ends the process by SIGKILL. Every other write goes through as it
// is. The engine writes its files with fwrite.

#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace
{
using FWrite = size_t (*)(const void*, size_t, size_t, FILE*);

// True when the stream's file is one the environment names.
bool Named(FILE* file)
{
    const char* wanted = getenv("IRONVALE_KILL_WRITE");
    if (!wanted || !*wanted || !file)
        return false;
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fileno(file));
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return strstr(path, wanted) != nullptr;
}
} // namespace

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* file)
{
    static const FWrite real = reinterpret_cast<FWrite>(dlsym(RTLD_NEXT, "fwrite"));
    const size_t bytes = size * count;
    if (bytes > 1 && Named(file))
    {
        real(data, 1, bytes / 2, file);
        fflush(file);
        fsync(fileno(file));
        raise(SIGKILL);
    }
    return real(data, size, count, file);
}
