#pragma once
// CFileListCache: the prepared answers of a fixed set of file searches (a
// folder, a name pattern, recursive or not), asked first by every file search
// of the file system. A hit ends the search; a miss lets it go on to the
// packages and the disk.
//
// Two files hold it: the header ("data/files_list_header.cache": u32 query
// count, then per query u32 folder length and bytes, u32 pattern length and
// bytes, u8 recursive, u64 folder time, u32 file count, u32 data offset) and
// the data file ("data/files_list_data.cache": per listed file a u32 length
// and the path's bytes, the queries' blocks one after the other). The header
// must list the registered folders in the registered order. A cache whose
// files end inside a record, carry a text of 1,024 bytes or more, or whose
// queries reach past the data file is refused whole.
//
// Thread safety: loaded once on the main thread at start-up; afterwards only
// read, by any thread, without a lock.

#include "core/base/DynArray.h"
#include "core/base/String.h"

#include <cstdint>

class CFileSystem;

// The cache files, relative to the process's current folder.
extern const char* cacheHeaderFileName;
extern const char* cacheDataFileName;

class CFileListCache
{
public:
    // One cached search.
    struct FindFilesQuery
    {
        FindFilesQuery() = default;
        FindFilesQuery(const String& folder, const String& pattern, bool recursive)
            : m_folder(folder)
            , m_pattern(pattern)
            , m_recursive(recursive)
        {
        }

        String m_folder;  // relative, '\' separators, trailing '\'
        String m_pattern; // such as "*.tga"
        bool m_recursive = false;
        uint64_t m_time = 0;       // the folder's last write time when written; never compared
        uint32_t m_fileCount = 0;  // file records of this query in the data file
        uint32_t m_dataOffset = 0; // byte offset of its first record
    };

    CFileListCache() = default;
    ~CFileListCache();
    CFileListCache(const CFileListCache&) = delete;
    CFileListCache& operator=(const CFileListCache&) = delete;

    // Registers the 20 fixed searches and reads the cache files through the
    // file system; logs "Filesystem cache failed to load!" when they are
    // refused. Once, at start-up.
    void LoadCache(CFileSystem& fileSystem);
    // Both files read and the header agrees with the registered searches.
    // On false no query stays loaded.
    bool ReadCache(CFileSystem& fileSystem);
    // Writes both files from the disk listings of the registered searches.
    void WriteCache() const;

    // folder is normalised ('\' separators, a trailing separator). On a hit,
    // appends the cached paths to files and returns true.
    bool FindFiles(const String& folder, const String& pattern, bool recursive, TDynArray<String>& files) const;

    const TDynArray<FindFilesQuery>& GetRegisteredQueries() const { return m_registered; }
    const TDynArray<FindFilesQuery>& GetLoadedQueries() const { return m_loaded; }

private:
    // Drops the loaded queries and the data block.
    void Discard();

    TDynArray<FindFilesQuery> m_registered;
    TDynArray<FindFilesQuery> m_loaded;
    unsigned char* m_data = nullptr; // the whole data file (array new); null until read
    uint32_t m_dataSize = 0;
};
