// The file-list cache: loading its two files, refusing damaged ones, and
// answering searches.
#include "core/files/FileListCache.h"
#include "core/files/FileSystem.h"
#include "tests/core/system/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SQuery
{
    std::string folder;
    std::string pattern;
    bool recursive;
    std::vector<std::string> files;
};

// The registered searches, each with no files.
std::vector<SQuery> RegisteredQueries()
{
    CFileListCache cache;
    CFileSystem files(String("/nowhere"), nullptr);
    cache.LoadCache(files);
    std::vector<SQuery> queries;
    for (const auto& query : cache.GetRegisteredQueries())
        queries.push_back({query.m_folder.c_str(), query.m_pattern.c_str(), query.m_recursive, {}});
    return queries;
}

void Append(std::string& bytes, const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
void AppendU32(std::string& bytes, uint32_t value) { Append(bytes, &value, 4); }
void AppendText(std::string& bytes, const std::string& text)
{
    AppendU32(bytes, static_cast<uint32_t>(text.size()));
    bytes += text;
}

// The header and data files for the queries.
std::pair<std::string, std::string> Encode(const std::vector<SQuery>& queries)
{
    std::string header;
    std::string data;
    AppendU32(header, static_cast<uint32_t>(queries.size()));
    for (const SQuery& query : queries)
    {
        AppendText(header, query.folder);
        AppendText(header, query.pattern);
        header += static_cast<char>(query.recursive ? 1 : 0);
        const uint64_t time = 1234;
        Append(header, &time, 8);
        AppendU32(header, static_cast<uint32_t>(query.files.size()));
        AppendU32(header, static_cast<uint32_t>(data.size()));
        for (const std::string& file : query.files)
            AppendText(data, file);
    }
    return {header, data};
}

class FileListCache : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_files = std::make_unique<CFileSystem>(String(m_folder.c_str()), nullptr);
    }

    // Loads the cache from in-memory cache files (no data file when data
    // is null).
    bool Load(const std::string& header, const std::string* data)
    {
        m_files->SetVirtualFile(String(cacheHeaderFileName), header.data(), uint32_t(header.size()));
        if (data)
            m_files->SetVirtualFile(String(cacheDataFileName), data->data(), uint32_t(data->size()));
        CFileListCache& cache = m_files->GetFileListCache();
        if (cache.GetRegisteredQueries().Count() == 0)
            cache.LoadCache(*m_files);
        else
            cache.ReadCache(*m_files);
        return m_files->GetFileListCache().GetLoadedQueries().Count() != 0;
    }

    bool Load(const std::vector<SQuery>& queries)
    {
        const auto [header, data] = Encode(queries);
        return Load(header, &data);
    }

    std::vector<std::string> Find(const std::string& folder, const std::string& pattern, bool recursive)
    {
        TDynArray<String> found;
        m_files->FindFiles(String(folder.c_str()), String(pattern.c_str()), found, recursive);
        std::vector<std::string> result;
        for (const String& path : found)
            result.push_back(path.c_str());
        return result;
    }

    std::unique_ptr<CFileSystem> m_files;
};

TEST_F(FileListCache, SearchesAnswerFromTheCache)
{
    std::vector<SQuery> queries = RegisteredQueries();
    ASSERT_EQ(queries.size(), 20u);
    queries[3].files = {"data\\a.dds", "data\\sub\\b.dds"}; // "data\", "*.dds", recursive
    ASSERT_TRUE(Load(queries));

    const std::vector<std::string> expected = {"data\\a.dds", "data\\sub\\b.dds"};
    EXPECT_EQ(Find(m_folder + "/data", "*.dds", true), expected);
    EXPECT_EQ(Find("mods/userdata/", "*.dds", true), expected); // any folder ending in "data\"
    // Not recursive, another case of pattern: the disk answers (nothing there).
    EXPECT_TRUE(Find(m_folder + "/data", "*.dds", false).empty());
    EXPECT_TRUE(Find(m_folder + "/data", "*.DDS", true).empty());
}

TEST_F(FileListCache, QueryWithNoFilesEndsTheSearch)
{
    std::vector<SQuery> queries = RegisteredQueries();
    queries[0].files = {"data\\shaders\\a.hlsl"}; // an empty in-memory data file is not valid
    ASSERT_TRUE(Load(queries));
    std::filesystem::create_directories(Path("data"));
    WriteText("data/on_disk.tga", "x");
    EXPECT_TRUE(Find(m_folder + "/data", "*.tga", true).empty());
}

struct SRejectCase
{
    const char* name;
    void (*edit)(std::vector<SQuery>& queries);
};

const SRejectCase RejectCases[] = {
    {"NineteenRecords", [](std::vector<SQuery>& q) { q.pop_back(); }},
    {"TwentyOneRecords", [](std::vector<SQuery>& q) { q.push_back(q.back()); }},
    {"FoldersOutOfOrder", [](std::vector<SQuery>& q) { std::swap(q[0], q[1]); }},
};

class FileListCacheRejects : public FileListCache, public ::testing::WithParamInterface<SRejectCase>
{
};

TEST_P(FileListCacheRejects, Header)
{
    std::vector<SQuery> queries = RegisteredQueries();
    GetParam().edit(queries);
    EXPECT_FALSE(Load(queries));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileListCacheRejects, ::testing::ValuesIn(RejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileListCache, OtherPatternsAreAcceptedAndMiss)
{
    std::vector<SQuery> queries = RegisteredQueries();
    queries[1].pattern = "*.other";
    queries[1].files = {"data\\x.other"};
    ASSERT_TRUE(Load(queries));
    EXPECT_EQ(Find("data", "*.other", true), std::vector<std::string>{"data\\x.other"});
    EXPECT_TRUE(Find("data", "*.tga", true).empty());
}

TEST_F(FileListCache, DamagedFilesAreRefusedWhole)
{
    std::vector<SQuery> queries = RegisteredQueries();
    queries[4].files = {"data\\a.png"};
    auto [header, data] = Encode(queries);

    EXPECT_FALSE(Load(header, nullptr)) << "missing data file";
    EXPECT_FALSE(Load(header.substr(0, header.size() - 3), &data)) << "header ends inside a record";
    const std::string shortData = data.substr(0, data.size() - 1);
    EXPECT_FALSE(Load(header, &shortData)) << "records past the data file";
    std::string longName = header;
    const uint32_t huge = 5000;
    std::memcpy(longName.data() + 4, &huge, 4); // the first folder length
    EXPECT_FALSE(Load(longName, &data)) << "text of 1024 bytes or more";
    EXPECT_TRUE(Find("data", "*.png", true).empty());
    EXPECT_TRUE(Load(header, &data));
}

TEST_F(FileListCache, WrittenCacheReadsBack)
{
    std::filesystem::create_directories(Path("data/shaders"));
    std::filesystem::create_directories(Path("data/textures/ui/hud"));
    WriteText("data/shaders/a.hlsl", "s");
    WriteText("data/textures/ui/hud/b.tga", "t");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    CFileListCache writer;
    writer.LoadCache(*m_files); // registers; its files are not there yet
    writer.WriteCache();
    EXPECT_TRUE(writer.ReadCache(*m_files));
    std::filesystem::current_path(previous);

    TDynArray<String> found;
    ASSERT_TRUE(writer.FindFiles(String("data\\shaders\\"), String("*.hlsl"), false, found));
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_STREQ(found[0].c_str(), "data\\shaders\\a.hlsl");
    found.Clear();
    ASSERT_TRUE(writer.FindFiles(String("data\\textures\\ui\\hud\\"), String("*.tga"), true, found));
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_STREQ(found[0].c_str(), "data\\textures\\ui\\hud\\b.tga");
}
} // namespace
