/*
 * Answers a file search from three places in turn: the file-list cache, the index of packed files,
 * then the disk. The FindFiles calls that return a count split a semicolon-separated pattern list
 * and run the one without a result once per pattern; it stops at the cache when that answers, and
 * goes to the disk only when the packed index added nothing. Results collect in the caller's
 * lists, so a returned count covers entries that were there before the call. The two Sys functions
 * list real folders with readdir, telling folders from files without following links.
 */
#include "core/files/FileSearch.h"

#include "core/base/CharArray.h"
#include "core/base/Set.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/NativePath.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>

const CCompareStringPairFirstGreater GCompareStringPairFirstGreater;

bool CCompareStringPairFirstGreater::operator()(const TPair<String, String>& a, const TPair<String, String>& b) const
{
    // Strictly greater, so equal texts compare false both ways round, as a sort's ordering needs.
    return CompareStrings(a.first.c_str(), b.first.c_str(), false) > 0;
}

namespace
{
enum class EEntryKind
{
    Folder,
    Other,
    Unreadable
};

// The kind of folder + name, without following a symbolic link.
EEntryKind KindOf(const String& folder, const char* name)
{
    const CStringBuffer path = folder.GetBuffer() + name;
    const CNativePath native(path.c_str());
    struct stat status;
    if (lstat(native.c_str(), &status) != 0)
        return EEntryKind::Unreadable;
    return S_ISDIR(status.st_mode) ? EEntryKind::Folder : EEntryKind::Other;
}

// A recursive search that followed "." or ".." would list the same folders again without end.
bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Every '/' turned into '\', then a trailing separator.
String NormaliseFolder(const String& folder)
{
    return CFileSystem::CheckDirectoryPath(folder.ReplaceF(StringSlash, StringBackSlash, 0));
}
} // namespace

namespace
{
// The kind the listing gives, else the entry's status (a file system that
// gives no kinds).
EEntryKind KindOfEntry(const String& folder, const dirent& entry)
{
    switch (entry.d_type)
    {
        case DT_DIR: return EEntryKind::Folder;
        case DT_UNKNOWN: return KindOf(folder, entry.d_name);
        // A symbolic link lands here too, so it is matched as a file and not descended into.
        default: return EEntryKind::Other;
    }
}
} // namespace

uint32_t FindFilesSys(String folder, String pattern, TDynArray<String>& files, TDynArray<String>* folders,
                      bool recursive)
{
    const String normalised = NormaliseFolder(folder);
    DIR* listing = opendir(CNativePath(normalised.c_str()).c_str());
    if (!listing)
        return 0;
    // The subfolders come from the same listing, in its order.
    TDynArray<String> subfolders;
    while (const dirent* entry = readdir(listing))
    {
        if (IsDotEntry(entry->d_name))
            continue;
        // An entry whose status cannot be read (gone meanwhile) is skipped.
        switch (KindOfEntry(normalised, *entry))
        {
            case EEntryKind::Folder:
            {
                // The recursive call turns the closing '/' into '\': from folder "a", subfolder
                // "b" is listed as "a\b/", yet a file in it as "a\b\c.txt".
                const String subfolder(normalised.GetBuffer() + entry->d_name + "/");
                if (folders)
                    folders->PushBack(subfolder);
                if (recursive)
                    subfolders.PushBack(subfolder);
                break;
            }
            case EEntryKind::Other:
                // fnmatch returns 0 for a match. Without FNM_PERIOD, "*" also matches names that
                // start with a dot.
                if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) == 0)
                    files.PushBack(String(normalised.GetBuffer() + entry->d_name));
                break;
            case EEntryKind::Unreadable: break;
        }
    }
    closedir(listing);

    // Descending only after closedir keeps one listing open at a time, however deep the tree. A
    // subfolder that cannot be opened adds nothing and does not stop the others.
    for (const String& subfolder : subfolders)
        FindFilesSys(subfolder, pattern, files, folders, true);
    return files.Count();
}

uint32_t FindDirectoriesSys(String folder, TDynArray<String>& folders, bool recursive)
{
    const String checked = CFileSystem::CheckDirectoryPath(folder);
    DIR* listing = opendir(CNativePath(checked.c_str()).c_str());
    if (!listing)
        return 0;
    while (const dirent* entry = readdir(listing))
    {
        if (IsDotEntry(entry->d_name) || KindOfEntry(checked, *entry) != EEntryKind::Folder)
            continue;
        const String subfolder(checked.GetBuffer() + entry->d_name + "/");
        folders.PushBack(subfolder);
        // The parent's listing stays open during this call, so each level of depth holds one more
        // open folder.
        if (recursive)
            FindDirectoriesSys(subfolder, folders, true);
    }
    closedir(listing);
    return folders.Count();
}

// --- The file system's search ---

String CFileSystem::CheckDirectoryPath(String path)
{
    // Tested first because the last character of an empty text would be at index -1.
    if (path.IsEmpty())
        return StringBackSlash;
    const char last = path.c_str()[path.Length() - 1];
    if (last == '/' || last == '\\')
        return path;
    // The separator follows the path's own style: "a/b" gives "a/b/", while "a\b" and a plain "a"
    // get '\'.
    return path + (path.GetBuffer().Find('/', 0) >= 0 ? '/' : '\\');
}

uint32_t CFileSystem::FindFiles(String folder, String patternList, CFileList& files, bool recursive)
{
    return FindFilesA(folder, patternList, files, nullptr, recursive);
}

uint32_t CFileSystem::FindFiles(String folder, String patternList, CFileList& files, CFileList& folders, bool recursive)
{
    return FindFilesA(folder, patternList, files, &folders, recursive);
}

uint32_t CFileSystem::FindFilesA(String folder, String patternList, CFileList& files, CFileList* folders,
                                 bool recursive)
{
    // As this is a set, a pattern named twice is searched once.
    TSet<String> patterns;
    patternList.Split(StringSemicolon, patterns);
    for (const String& pattern : patterns)
    {
        if (!pattern.IsEmpty())
            FindFiles(folder, pattern, files, folders, recursive);
    }
    return files.Count();
}

void CFileSystem::FindFiles(String folder, String pattern, CFileList& files, CFileList* folders, bool recursive)
{
    const String normalised = NormaliseFolder(folder);
    if (m_fileListCache.FindFiles(normalised, pattern, recursive, files))
        return;

    // The caller's list may already hold entries, so only growth of the count shows a packed
    // match.
    const uint32_t before = files.Count();
    FindPackedFiles(normalised, pattern, files, folders, recursive);
    if (files.Count() == before)
    {
        FindFilesSys(normalised, pattern, files, folders, recursive);
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Found [%d] entries in pack files for path[%s] and pattern[%s]\n",
                      static_cast<int>(files.Count() - before), normalised.c_str(), pattern.c_str());
}

uint32_t CFileSystem::FindDirectories(String folder, CFileList& folders, bool recursive)
{
    return FindDirectoriesSys(folder, folders, recursive);
}

void CFileSystem::FindPackedFiles(const String& folder, const String& pattern, CFileList& files, CFileList* folders,
                                  bool recursive)
{
    // A full path inside the game folder becomes relative to it.
    String keyText = folder;
    // With "\g" as the current folder, "\g\data\" becomes "data\"; a relative folder is used as it
    // is.
    if (IsFullPath(keyText) && !m_currentFolder.IsEmpty())
        keyText = keyText.ReplaceF(m_currentFolder + "\\", StringEmpty, 0);
    CPath key;
    key.Set(String(keyText.GetBuffer().ToLower()));

    // Packed files are matched by extension alone: for "a*.dds" the rest of the pattern plays no
    // part.
    const String extension = FileExtension(pattern);
    const String prefix = m_currentFolder + "\\";
    if (const auto* element = m_packedFolderIndex.Find(key))
        AddPackedMatches(element->second, extension, prefix, files);
    if (!recursive)
        return;

    for (const auto& element : m_packedFolderIndex)
    {
        // The folder itself was handled by the direct lookup above.
        if (!element.first.StartsWith(key) || element.first == key)
            continue;
        AddPackedMatches(element.second, extension, prefix, files);
        if (folders)
        {
            const String entry = prefix + element.first.AsString();
            // The search can run once per pattern, and each pass meets the same folders again.
            if (!folders->Contains(entry))
                folders->PushBack(entry);
        }
    }
}

void CFileSystem::AddPackedMatches(const TDynArray<CPath>& packed, const String& extension, const String& prefix,
                                   CFileList& files) const
{
    for (const CPath& path : packed)
    {
        const uint32_t count = path.GetComponentCount();
        // The zero test comes first, since count - 1 would wrap round on an unsigned count.
        if (count == 0 || FileExtension(path.GetComponent(count - 1)) != extension)
            continue;
        const String entry = prefix + path.AsString();
        if (!files.Contains(entry))
            files.PushBack(entry);
    }
}
