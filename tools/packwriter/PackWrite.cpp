// packwrite: the package writer tool. Packs files under a root folder into one
// package, each entry named by its path under the root in the form the
// package reader looks names up: lower case, folders separated by '\'. Pack
// the folder that holds "data" so that the names begin with "data\", as the
// engine's content paths do.
//
//     packwrite [-z] <package> <root folder> [<path under the root>]...
//
//   -z  compress every entry (without it entries are stored as they are)
//
// Without paths every file below the root is packed; a listed folder adds
// every file below it. Listed paths are entry names: relative, without "..".
// The package is written beside its final place, read back entry for entry
// and only then put in place, so a failed run never leaves a damaged or
// partial package behind (an older one stays as it was).
//
// Exit status: 0 when the package was written and read back whole; 1 when
// the input or the output is at fault (message on standard error); 2 for a
// bad command line.

#include "core/base/Path.h"
#include "core/base/String.h"
#include "core/packages/Package.h"
#include "core/packages/PackageWriter.h"
#include "engine/jobs/JobSystem.h"
#include "tools/common/LaunchFolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct SOptions
{
    bool compress = false;
    fs::path package;
    fs::path root;
    std::vector<std::string> paths;
};

// One file to pack: where it is and the name it is stored under.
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
    if (argc - i < 2 || argv[i][0] == '-')
        return false;
    options.package = FromLaunchFolder(argv[i++]);
    options.root = FromLaunchFolder(argv[i++]);
    for (; i < argc; ++i)
        options.paths.push_back(argv[i]);
    return true;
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

// A listed path names an entry: it must stay below the root.
bool CheckListedPath(const std::string& path)
{
    const fs::path listed(path);
    if (path.empty() || listed.is_absolute())
        return Fail("\"" + path + "\": entry names are relative to the root folder");
    for (const fs::path& part : listed)
        if (part == "..")
            return Fail("\"" + path + "\": entry names may not leave the root folder");
    return true;
}

// Adds the file, or every file below the folder, under its name.
bool AddFiles(const SOptions& options, const std::string& listed, std::map<std::string, SEntry>& entries)
{
    const fs::path start = (options.root / listed).lexically_normal();
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::is_regular_file(start, error))
        files.push_back(start);
    else if (fs::is_directory(start, error))
    {
        for (fs::recursive_directory_iterator it(start, error), end; !error && it != end; it.increment(error))
        {
            std::error_code ignored; // what is not a readable file is no entry
            if (it->is_regular_file(ignored))
                files.push_back(it->path());
        }
        if (error)
            return Fail(start.string() + ": cannot list the folder");
    }
    else
        return Fail(start.string() + ": no such file or folder");

    const fs::path partial = fs::path(options.package.string() + ".partial");
    for (const fs::path& file : files)
    {
        // The package itself is never packed into itself.
        if (file == options.package || file == partial)
            continue;
        SEntry entry{file, EntryName(file.lexically_relative(options.root))};
        auto [place, added] = entries.emplace(entry.name, entry);
        if (!added && place->second.source != file)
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
    std::map<std::string, SEntry> entries;
    const std::vector<std::string> listed = options.paths.empty() ? std::vector<std::string>{"."} : options.paths;
    for (const std::string& path : listed)
        if ((!options.paths.empty() && !CheckListedPath(path)) || !AddFiles(options, path, entries))
            return false;
    if (!CheckNames(entries))
        return false;
    for (auto& [name, entry] : entries)
        out.push_back(entry);
    return true;
}

// The writer stores each file under the path it reads it from, relative to
// the current folder. A scratch folder holds a link under each entry's name
// to its file, so that names can be lower case whatever the files are called.
class CLinkFolder
{
public:
    explicit CLinkFolder(fs::path folder)
        : m_folder(std::move(folder))
    {
    }
    ~CLinkFolder()
    {
        std::error_code error;
        fs::remove_all(m_folder, error); // removes the links, never their targets
    }
    CLinkFolder(const CLinkFolder&) = delete;
    CLinkFolder& operator=(const CLinkFolder&) = delete;

    bool Make(const std::vector<SEntry>& entries)
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
        for (const SEntry& entry : entries)
        {
            std::string relative = entry.name;
            for (char& c : relative)
                c = c == '\\' ? '/' : c;
            const fs::path link = m_folder / relative;
            fs::create_directories(link.parent_path(), error);
            if (error)
                return false;
            fs::create_symlink(entry.source, link, error); // sources are absolute paths
            if (error)
                return false;
        }
        return true;
    }
    const fs::path& Folder() const { return m_folder; }

private:
    fs::path m_folder;
};

bool ReadWhole(const fs::path& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Mounts the written package and compares every entry with its file.
bool ReadsBack(const fs::path& packagePath, const std::vector<SEntry>& entries)
{
    Packages::Package package;
    if (!Packages::MountPackage(packagePath.c_str(), package) || package.entries.Count() != entries.size())
        return false;
    std::string expected;
    std::vector<unsigned char> read;
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        const Packages::PackageEntry& stored = package.entries[i];
        if (std::string(stored.path.AsString().c_str()) != entries[i].name || !ReadWhole(entries[i].source, expected) ||
            stored.size != expected.size())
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
    fs::create_directories(options.package.parent_path(), error);
    const fs::path partial = fs::path(options.package.string() + ".partial");
    CLinkFolder links(options.package.parent_path() / (".packwrite-" + std::to_string(getpid())));
    if (error || !links.Make(entries))
        return Fail(options.package.string() + ": cannot write there");

    TDynArray<String> stored;
    TDynArray<String> compressed;
    for (const SEntry& entry : entries)
        (options.compress ? compressed : stored).PushBack(String(entry.name.c_str()));
    fs::remove(partial, error);
    fs::current_path(links.Folder(), error);
    if (error)
        return Fail(links.Folder().string() + ": cannot enter the scratch folder");
    GJobSystem.Init();
    Packages::GeneratePackage(stored, compressed, partial.c_str());
    GJobSystem.Shutdown();
    fs::current_path(LaunchFolder(), error);

    if (!ReadsBack(partial, entries))
    {
        fs::remove(partial, error);
        return Fail(options.package.string() + ": cannot write the package");
    }
    fs::rename(partial, options.package, error);
    if (error)
    {
        fs::remove(partial, error);
        return Fail(options.package.string() + ": cannot replace the package");
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fprintf(stderr, "usage: packwrite [-z] <package> <root folder> [<path under the root>]...\n");
        return 2;
    }
    std::vector<SEntry> entries;
    if (!CollectEntries(options, entries) || !WritePackage(options, entries))
        return 1;
    std::printf("packwrite: %s: %zu entries\n", options.package.c_str(), entries.size());
    return 0;
}
