// packwrite: the package writer tool. Packs files under a root folder into one
// package, each entry named by its path under the root in the form the
// package reader looks names up: lower case, folders separated by '\'. Pack
// the folder that holds "data" so that the names begin with "data\", as the
// engine's content paths do.
//
//     packwrite [-z] [-c] <package> <root folder> [<path under the root>]...
//
//   -z  compress every entry (without it entries are stored as they are)
//   -c  first write the file-list cache of the root's data folder into it
//       (data/files_list_header.cache and data/files_list_data.cache, by the
//       engine's own writer from the files below the root, then read back by
//       its reader) and pack it with the rest: the cache answers the engine's
//       fixed file searches with exactly the files of the package. Only with
//       the whole root packed (no paths listed).
//
// Without paths every file below the root is packed; a listed folder adds
// every file below it. Listed paths are entry names: relative, without ".."
// (with '/' or '\' as the separator). Every file packed must be a regular
// file whose name the reader finds as it is stored: a name that would leave
// the root or hold an empty or "." part (a file name may hold '\', which the
// reader takes as a separator) is refused, and so is a link that leads out of
// the root. Links to folders are not followed while walking a folder. The
// package's folder must exist.
//
// The package is written into a scratch folder of its own beside its final
// place, read back entry for entry and only then put in place, so a failed
// run never leaves a damaged or partial package behind (an older one stays as
// it was); the scratch folder is removed whatever happens.
//
// Exit status: 0 when the package was written and read back whole; 1 when
// the input or the output is at fault (message on standard error); 2 for a
// bad command line.

#include "core/base/Path.h"
#include "core/base/String.h"
#include "core/files/FileListCache.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/packages/Package.h"
#include "core/packages/PackageWriter.h"
#include "engine/jobs/JobSystem.h"
#include "tools/common/LaunchFolder.h"
#include "tools/common/WholeFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct SOptions
{
    bool compress = false;
    bool fileListCache = false;
    fs::path package;
    fs::path root;
    std::vector<std::string> paths;
};

// One file to pack: where it really is (links resolved) and the name it is
// stored under.
struct SEntry
{
    fs::path source;
    std::string name;
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "packwrite: %s\n", message.c_str());
    return false;
}

bool ParseArguments(int argc, char** argv, SOptions& options)
{
    int i = 1;
    if (i < argc && std::string(argv[i]) == "-z")
    {
        options.compress = true;
        ++i;
    }
    if (i < argc && std::string(argv[i]) == "-c")
    {
        options.fileListCache = true;
        ++i;
    }
    if (argc - i < 2 || argv[i][0] == '-')
        return false;
    options.package = FromLaunchFolder(argv[i++]);
    options.root = FromLaunchFolder(argv[i++]);
    for (; i < argc; ++i)
        options.paths.push_back(argv[i]);
    // A cache of the whole data folder over a part of it would name files
    // the package does not hold.
    return !options.fileListCache || options.paths.empty();
}

// The parts of a name as the reader splits it: at every '\' or '/', empty
// parts kept.
std::vector<std::string> NameParts(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (char c : name)
    {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool IsAbsoluteName(const std::string& name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

bool LeavesTheRoot(const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (part == "..")
            return true;
    return false;
}

// The stored form of a relative path: '\' between folders, lower-cased the
// way the reader lower-cases the names it looks up.
std::string EntryName(const fs::path& relative)
{
    std::string name = relative.generic_string();
    for (char& c : name)
        c = c == '/' ? '\\' : c;
    return String(String(name.c_str()).GetBuffer().ToLower()).c_str();
}

// A listed path names entries: it must stay below the root, whichever
// separator it uses.
bool CheckListedPath(const std::string& path)
{
    if (path.empty() || IsAbsoluteName(path))
        return Fail("\"" + path + "\": entry names are relative to the root folder");
    if (LeavesTheRoot(NameParts(path)))
        return Fail("\"" + path + "\": entry names may not leave the root folder");
    return true;
}

// A stored name must be one the reader finds as it is: a file name holding
// '\' becomes folders to the reader, which may not climb out of the root,
// and an empty or "." part would never be found under the name stored.
bool CheckStoredName(const fs::path& source, const std::string& name)
{
    const std::string stored = source.string() + ": stored as \"" + name + "\"";
    if (IsAbsoluteName(name))
        return Fail(stored + ": entry names are relative to the root folder");
    const std::vector<std::string> parts = NameParts(name);
    if (LeavesTheRoot(parts))
        return Fail(stored + ": entry names may not leave the root folder");
    for (const std::string& part : parts)
        if (part.empty() || part == ".")
            return Fail(stored + ": an empty or \".\" part is never found under that name");
    return true;
}

bool IsInside(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The regular files a listed path stands for: itself, or every file below
// the folder (folders linked from inside it are not followed).
bool ListFiles(const fs::path& start, std::vector<fs::path>& files)
{
    std::error_code error;
    const fs::file_status status = fs::status(start, error);
    if (fs::is_regular_file(status))
    {
        files.push_back(start);
        return true;
    }
    if (fs::is_directory(status))
    {
        for (fs::recursive_directory_iterator it(start, error), end; !error && it != end; it.increment(error))
        {
            std::error_code ignored; // a link to nothing has no type: not a regular file
            const fs::file_status found = it->status(ignored);
            if (fs::is_directory(found))
                continue;
            if (!fs::is_regular_file(found))
                return Fail(it->path().string() + ": not a regular file");
            files.push_back(it->path());
        }
        return !error || Fail(start.string() + ": cannot list the folder");
    }
    if (fs::exists(status))
        return Fail(start.string() + ": not a regular file");
    return Fail(start.string() + ": no such file or folder");
}

// Adds the file, or every file below the folder, under its name.
bool AddFiles(const SOptions& options, const fs::path& realRoot, const std::string& listed,
              std::map<std::string, SEntry>& entries)
{
    std::vector<fs::path> files;
    if (!ListFiles((options.root / listed).lexically_normal(), files))
        return false;
    std::error_code error;
    const fs::path realPackage = fs::weakly_canonical(options.package, error);
    for (const fs::path& file : files)
    {
        const fs::path real = fs::canonical(file, error);
        if (error)
            return Fail(file.string() + ": cannot resolve the path");
        if (!IsInside(real, realRoot))
            return Fail(file.string() + ": a link out of the root folder");
        // The package itself is never packed into itself.
        if (real == realPackage)
            continue;
        SEntry entry{real, EntryName(file.lexically_relative(options.root))};
        if (!CheckStoredName(file, entry.name))
            return false;
        auto [place, added] = entries.emplace(entry.name, entry);
        if (!added && place->second.source != real)
            return Fail(place->second.source.string() + " and " + file.string() + " would both be stored as " +
                        entry.name);
    }
    return true;
}

// Every name must be readable back: short enough for the reader's buffer
// and found by its hash alone among the package's names.
bool CheckNames(const std::map<std::string, SEntry>& entries)
{
    std::map<uint32_t, std::string> hashes;
    for (const auto& [name, entry] : entries)
    {
        if (name.size() >= Packages::NameBufferSize)
            return Fail(name + ": the name is too long for a package entry");
        CPath path;
        path.Set(name.c_str());
        auto [place, added] = hashes.emplace(Packages::HashPath(path), name);
        if (!added)
            return Fail(place->second + " and " + name + " share a name hash; rename one of them");
        if (!std::ifstream(entry.source, std::ios::binary))
            return Fail(entry.source.string() + ": cannot read");
    }
    return true;
}

bool CollectEntries(const SOptions& options, std::vector<SEntry>& out)
{
    std::error_code error;
    if (!fs::is_directory(options.root, error))
        return Fail(options.root.string() + ": not a folder");
    const fs::path realRoot = fs::canonical(options.root, error);
    if (error)
        return Fail(options.root.string() + ": cannot resolve the path");
    std::map<std::string, SEntry> entries;
    const std::vector<std::string> listed = options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
    for (const std::string& path : listed)
        if ((!options.paths.empty() && !CheckListedPath(path)) || !AddFiles(options, realRoot, path, entries))
            return false;
    if (!CheckNames(entries))
        return false;
    for (auto& [name, entry] : entries)
        out.push_back(entry);
    return true;
}

// Takes the engine's log while the file-list cache is made: the cache's own
// load, which registers the searches, fails by design before its files exist.
class CQuietLog : public CLog
{
public:
    CQuietLog() { SetMask(PriorityMask); }
    void Write(const char*, eLogSystemPriority, const char*, const char*) override {}
};

// Writes the file-list cache into the root's data folder from the files below
// the root (the engine's searches are relative to the program's folder, which
// the root stands for) and reads it back through the engine's reader.
bool WriteFileListCache(const fs::path& root)
{
    std::error_code error;
    fs::current_path(root, error);
    if (error)
        return Fail(root.string() + ": cannot enter the folder");
    // A cache of an earlier run must not stand in for one that fails now.
    fs::remove(cacheHeaderFileName, error);
    fs::remove(cacheDataFileName, error);
    bool readsBack = false;
    {
        CQuietLog quiet;
        GLogSystem.TraceLog(&quiet);
        CFileSystem files(String(fs::current_path(error).c_str()), nullptr);
        CFileListCache cache;
        cache.LoadCache(files);
        cache.WriteCache();
        readsBack = cache.ReadCache(files);
        GLogSystem.UnTraceLog(&quiet);
    }
    fs::current_path(LaunchFolder(), error);
    if (!readsBack)
        return Fail((root / cacheHeaderFileName).string() + ": cannot write the file-list cache (no data folder?)");
    return true;
}

// A folder of this run's own beside the package (made afresh, private to the
// user), removed with what it holds; links in it are removed, never their
// targets.
class CScratchFolder
{
public:
    explicit CScratchFolder(const fs::path& beside)
    {
        std::string pattern = (beside / ".packwrite-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code error;
        if (!m_folder.empty())
            fs::remove_all(m_folder, error);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    bool IsMade() const { return !m_folder.empty(); }
    const fs::path& Folder() const { return m_folder; }

private:
    fs::path m_folder;
};

// The writer stores each file under the path it reads it from, relative to
// the current folder. A folder of links, one under each entry's name to its
// file, lets names be lower case whatever the files are called. The names
// are checked plain, so every link lands inside the folder.
bool MakeLinks(const fs::path& folder, const std::vector<SEntry>& entries)
{
    std::error_code error;
    for (const SEntry& entry : entries)
    {
        std::string relative = entry.name;
        for (char& c : relative)
            c = c == '\\' ? '/' : c;
        const fs::path link = folder / relative;
        fs::create_directories(link.parent_path(), error);
        if (!error)
            fs::create_symlink(entry.source, link, error); // sources are absolute paths
        if (error)
            return Fail(entry.name + ": cannot be laid out for reading back (a file and a folder of one name?)");
    }
    return true;
}

// Mounts the written package and compares every entry with its file.
bool ReadsBack(const char* packagePath, const std::vector<SEntry>& entries)
{
    Packages::Package package;
    if (!Packages::MountPackage(packagePath, package) || package.entries.Count() != entries.size())
        return false;
    std::string expected;
    std::vector<unsigned char> read;
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        const Packages::PackageEntry& stored = package.entries[i];
        if (std::string(stored.path.AsString().c_str()) != entries[i].name ||
            !ReadWholeFile(entries[i].source, expected) || stored.size != expected.size())
            return false;
        read.resize(expected.size() + 1);
        if (Packages::ReadFile(package, i, read.data(), stored.size, 0) != stored.size ||
            std::memcmp(expected.data(), read.data(), expected.size()) != 0)
            return false;
    }
    return true;
}

bool WritePackage(const SOptions& options, const std::vector<SEntry>& entries)
{
    std::error_code error;
    const fs::path folder = options.package.parent_path();
    if (!fs::is_directory(folder, error))
        return Fail(folder.string() + (fs::exists(folder, error) ? ": not a folder; cannot write there"
                                                                 : ": no such folder for the package"));
    CScratchFolder scratch(folder);
    const fs::path links = scratch.Folder() / "links";
    if (!scratch.IsMade() || !fs::create_directory(links, error))
        return Fail(options.package.string() + ": cannot write there");
    if (!MakeLinks(links, entries))
        return false;

    TDynArray<String> stored;
    TDynArray<String> compressed;
    for (const SEntry& entry : entries)
        (options.compress ? compressed : stored).PushBack(String(entry.name.c_str()));
    fs::current_path(links, error);
    if (error)
        return Fail(links.string() + ": cannot enter the scratch folder");
    // Named from inside the scratch folder: the writer reads '\' in a path as
    // a separator, which a folder's own name may hold.
    const char* partial = "../package";
    GJobSystem.Init();
    Packages::GeneratePackage(stored, compressed, partial);
    GJobSystem.Shutdown();
    const bool whole = ReadsBack(partial, entries);
    fs::current_path(LaunchFolder(), error);
    if (!whole)
        return Fail(options.package.string() + ": cannot write the package");
    fs::rename(scratch.Folder() / "package", options.package, error);
    if (error)
        return Fail(options.package.string() + ": cannot replace the package");
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fprintf(stderr, "usage: packwrite [-z] [-c] <package> <root folder> [<path under the root>]...\n"
                             "       (-c packs the whole root: no paths)\n");
        return 2;
    }
    std::vector<SEntry> entries;
    if ((options.fileListCache && !WriteFileListCache(options.root)) || !CollectEntries(options, entries) ||
        !WritePackage(options, entries))
        return 1;
    std::printf("packwrite: %s: %zu entries\n", options.package.c_str(), entries.size());
    return 0;
}
