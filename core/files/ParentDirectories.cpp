/*
 * Copies ever longer prefixes of one path into a scratch buffer and makes a folder of each,
 * stopping at the first failure.
 */
#include "core/files/ParentDirectories.h"

#include "core/system/DiskFile.h"

#include <cstring>

bool CreateParentDirectories(const char* path)
{
    const size_t length = std::strlen(path);
    char* prefix = new char[length + 1];
    bool created = true;
    for (size_t i = 0; i < length && created; ++i)
    {
        if (path[i] != '/' && path[i] != '\\')
            continue;
        // For "c:\a\b.txt" the separators stand at 2 and 4, and only "c:\a" is created.
        const bool empty = i == 0;
        const bool drive = i == 2 && path[1] == ':';
        if (empty || drive)
            continue;
        std::memcpy(prefix, path, i);
        prefix[i] = 0;
        created = QZSys::CreateDirectory(prefix);
    }
    delete[] prefix;
    return created;
}
