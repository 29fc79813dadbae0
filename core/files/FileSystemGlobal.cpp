// The global file system. The program's folder becomes the process's current
// folder first, so that the file system's current and data folders are the
// program's.
#include "core/files/FileSystem.h"

CSetDirectory __GSetDirectory;
CFileSystem GFileSystem;
