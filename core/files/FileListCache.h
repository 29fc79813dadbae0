#pragma once
// CFileListCache: the prepared answers of a fixed set of file searches (a
// folder, a name pattern, recursive or not), asked first by every file search
// of the file system. A hit ends the search; a miss lets it go on to the
// packages and the disk.
//
// Its files are not loaded yet: every search misses.

#include "core/base/DynArray.h"
#include "core/base/String.h"

class CFileListCache
{
public:
    // folder is normalised ('\' separators, a trailing separator). On a hit,
    // appends the cached paths to files and returns true.
    bool FindFiles(const String& /*folder*/, const String& /*pattern*/, bool /*recursive*/,
                   TDynArray<String>& /*files*/) const
    {
        return false;
    }
};
