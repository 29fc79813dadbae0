/*
 * Stores the current folder in a fixed buffer from a static object's constructor, before main
 * runs, and joins later command-line paths to it; an absolute path replaces the folder altogether.
 */
#include "tools/common/LaunchFolder.h"

#include <unistd.h>

namespace
{
char GLaunchFolder[4096];
struct SLaunchFolderReader
{
    SLaunchFolderReader()
    {
        if (!getcwd(GLaunchFolder, sizeof(GLaunchFolder)))
            GLaunchFolder[0] = 0;
    }
};
// Before the file system (priority 122) changes the current folder.
__attribute__((init_priority(110))) SLaunchFolderReader GLaunchFolderReader;
} // namespace

std::filesystem::path FromLaunchFolder(const char* path)
{
    return (std::filesystem::path(GLaunchFolder) / path).lexically_normal();
}

const char* LaunchFolder() { return GLaunchFolder; }
