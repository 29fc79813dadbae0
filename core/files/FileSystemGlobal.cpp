// The global file system. The program's folder becomes the process's current
// folder first, so that the file system's current and data folders are the
// program's. Both come after the package layer, where it is linked, is
// installed, so the file system mounts the package files as it is built.
#include "core/files/FileSystem.h"

__attribute__((init_priority(122))) CSetDirectory __GSetDirectory;
__attribute__((init_priority(122))) CFileSystem GFileSystem;
