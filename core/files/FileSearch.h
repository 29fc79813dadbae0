#pragma once
// The disk side of the file search: listing a folder for names that match a
// pattern, and listing its subfolders, optionally through all levels. The
// file system's own search (CFileSystem::FindFiles) asks the file-list cache
// and the packed files first and comes here last.
//
// Results are appended to the caller's lists in the operating system's
// listing order, without duplicate checks and unsorted: a folder's own
// entries first, then each subfolder's, depth first. Symbolic links are
// listed as what they are, never as the folders they may point to, so a
// search never leaves the folder it was given and a link loop cannot recurse.
// No lock is taken; any thread may search.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/String.h"

#include <cstdint>

// Lists folder (its '/' turned into '\', a trailing separator added) for
// entries whose name matches pattern (fnmatch, letter case ignored): files go
// to files as folder + name; subfolders, when folders is given, as folder +
// name + "/" (never matched against the pattern). Recursive: then each
// subfolder in turn. Returns the number of entries in files, or 0 when the
// folder cannot be listed.
uint32_t FindFilesSys(String folder, String pattern, TDynArray<String>& files, TDynArray<String>* folders,
                      bool recursive);

// Appends each subfolder of folder (CFileSystem::CheckDirectoryPath applied,
// '/' kept) as folder + name + "/"; recursive: each followed at once by its
// own subfolders. Returns the number of entries in folders, or 0 when the
// folder cannot be listed.
uint32_t FindDirectoriesSys(String folder, TDynArray<String>& folders, bool recursive);

// Orders pairs of texts by their first text, descending, letter case ignored;
// the second texts play no part. The package mounting sorts with it.
class CCompareStringPairFirstGreater
{
public:
    bool operator()(const TPair<String, String>& a, const TPair<String, String>& b) const;
};

extern const CCompareStringPairFirstGreater GCompareStringPairFirstGreater;
