#pragma once
// A temporary program folder (made the current folder, so that package names
// such as "data\a.txt" are read from it), package writing through the real
// writer, and a file system over the folder with its own package layer.

#include "core/files/FileListCache.h"
#include "core/files/FileSystem.h"
#include "core/packages/AsyncReader.h"
#include "core/packages/PackageLayer.h"
#include "core/packages/PackageWriter.h"
#include "engine/jobs/JobSystem.h"
#include "tests/core/system/TempFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Bytes that deflate compresses but not to nothing: a repeating pattern with
// noise from a fixed generator.
inline std::string MakeContent(size_t size, uint32_t seed = 1)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>((i % 64 < 48) ? 'a' + (i % 26) : (state >> 24));
    }
    return bytes;
}

inline TDynArray<String> Names(std::initializer_list<std::string> names)
{
    TDynArray<String> list;
    for (const std::string& name : names)
        list.PushBack(String(name.c_str()));
    return list;
}

// One search of the file-list cache, asked under the file system's current
// folder as the start-up asks it, beside the packages' own answer to it:
// content paths (the current folder taken off), lower case, sorted.
struct SCachedSearch
{
    std::string search; // the registered folder and pattern
    bool hit = false;
    std::vector<std::string> cached;
    std::vector<std::string> packed;
};

inline std::vector<std::string> ContentPaths(const TDynArray<String>& paths, const std::string& current)
{
    std::vector<std::string> sorted;
    for (const String& path : paths)
    {
        std::string text = path.c_str();
        if (text.rfind(current, 0) == 0)
            text.erase(0, current.size());
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        sorted.push_back(text);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Every registered search of the cache; files must have no cache loaded of
// its own, so that its answer comes from its packages.
inline std::vector<SCachedSearch> CachedSearches(const CFileListCache& cache, CFileSystem& files)
{
    const std::string current = std::string(files.GetCurrentFolder().c_str()) + "\\";
    std::vector<SCachedSearch> searches;
    for (const CFileListCache::FindFilesQuery& query : cache.GetRegisteredQueries())
    {
        const String folder = String(current.c_str()) + query.m_folder;
        TDynArray<String> cached;
        TDynArray<String> packed;
        SCachedSearch search;
        search.search = std::string(query.m_folder.c_str()) + query.m_pattern.c_str();
        search.hit = cache.FindFiles(folder, query.m_pattern, query.m_recursive, cached);
        files.FindFiles(folder, query.m_pattern, packed, query.m_recursive);
        search.cached = ContentPaths(cached, current);
        search.packed = ContentPaths(packed, current);
        searches.push_back(search);
    }
    return searches;
}

class CPackageTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories(Path("data"));
        GJobSystem.Init();
        Packages::Async::Init();
    }

    void TearDown() override
    {
        m_fileSystem.reset();
        m_layer.reset();
        Packages::Async::Shutdown();
        GJobSystem.Shutdown();
        std::filesystem::current_path(m_previous);
        CTempFolderTest::TearDown();
    }

    // Writes a content file; name uses '/' (the package stores '\').
    void Source(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        WriteText(name, bytes);
    }

    static std::string Game(std::string name)
    {
        for (char& c : name)
            c = c == '/' ? '\\' : c;
        return name;
    }

    // A package of the given entries (content paths with '/'): the sources
    // are written, packed and then removed, so only the package holds them.
    void Pack(const std::string& package, const std::vector<std::pair<std::string, std::string>>& stored,
              const std::vector<std::pair<std::string, std::string>>& compressed)
    {
        TDynArray<String> storedNames;
        TDynArray<String> compressedNames;
        for (const auto& [name, bytes] : stored)
        {
            Source(name, bytes);
            storedNames.PushBack(String(Game(name).c_str()));
        }
        for (const auto& [name, bytes] : compressed)
        {
            Source(name, bytes);
            compressedNames.PushBack(String(Game(name).c_str()));
        }
        Packages::GeneratePackage(storedNames, compressedNames, ("data/" + package).c_str());
        for (const auto& entry : stored)
            std::filesystem::remove(Path(entry.first));
        for (const auto& entry : compressed)
            std::filesystem::remove(Path(entry.first));
    }

    // The file system over the folder, mounting its packages on first use.
    CFileSystem& Files()
    {
        if (!m_fileSystem)
        {
            m_layer = std::make_unique<CPackageLayer>();
            m_fileSystem = std::make_unique<CFileSystem>(String(m_folder.c_str()), m_layer.get());
        }
        return *m_fileSystem;
    }

    // The whole content of a file opened through the file system; "<missing>"
    // when it is not valid.
    std::string ReadAll(const std::string& path, uint32_t chunk = 4096)
    {
        auto reader = Files().OpenFileForRead(String(Game(path).c_str()), false);
        if (!reader->GetFile()->IsValid())
            return "<missing>";
        std::string text;
        std::vector<char> buffer(chunk);
        while (uint32_t count = reader->Read(buffer.data(), chunk))
            text.append(buffer.data(), count);
        return text;
    }

    std::filesystem::path m_previous;
    std::unique_ptr<CPackageLayer> m_layer;
    std::unique_ptr<CFileSystem> m_fileSystem;
};
