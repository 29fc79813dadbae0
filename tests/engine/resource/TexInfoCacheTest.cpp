// The texture information cache: its fixture file read through the data
// folder, lookups in any file order, other versions, and damaged or cut files
// refused whole.
#include "core/base/ByteStream.h"
#include "engine/resource/TexInfoCache.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/resource/FileBytes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using FileBytes::Put;

// The width fills both size fields, and the closing pair is zeroed because Same compares raw
// bytes.
STextureInfo Info(uint32_t width, uint32_t mips, uint8_t format)
{
    return STextureInfo{width, width, 1, mips, 2, format, {0, 0}};
}

// Lays the file out as Load reads it: the version, the entry count, then for each entry the name's
// length without its terminator, the name, a zero byte and the record. The header is thus 8 bytes,
// and an entry named "a" has 4 + 1 + 1 bytes before its record.
std::string CacheFile(const std::vector<std::pair<std::string, STextureInfo>>& entries, uint32_t version = 2)
{
    std::string bytes;
    Put<uint32_t>(bytes, version);
    Put<uint32_t>(bytes, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, info] : entries)
    {
        Put<uint32_t>(bytes, static_cast<uint32_t>(name.size()));
        bytes += name;
        bytes.push_back('\0');
        Put(bytes, info);
    }
    return bytes;
}

void LoadBytes(CTexInfoCache& cache, const std::string& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cache.Load(source);
}

bool Same(const STextureInfo& a, const STextureInfo& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Binary mode keeps Windows from translating line ends inside the records. A file that can't be
// opened gives an empty string, not an error.
std::string ReadFixture()
{
    std::ifstream in(std::string(RESOURCE_TEST_CORPUS) + "/texinfo/info.cache", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

class TexInfoCacheFile : public CResourceTest
{
protected:
    void TearDown() override
    {
        // The base goes first: Load has to find the file removed, or the global cache would carry
        // this test's entries into later tests.
        CResourceTest::TearDown();
        GTexInfoCache.Load(); // the file is gone: the cache empties
    }

    std::string CachePath() const { return std::string(GFileSystem.GetDataFolder().c_str()) + "\\thumbs\\info.cache"; }
};

TEST_F(TexInfoCacheFile, LoadsTheDataFoldersCache)
{
    AddFile(CachePath(), ReadFixture());
    GTexInfoCache.Load();
    ASSERT_EQ(GTexInfoCache.GetEntryCount(), 3u);
    const struct
    {
        const char* name;
        STextureInfo info;
    } cases[] = {
        {"data\\textures\\rock.dds", {256, 128, 1, 9, 2, 12, {0, 0}}},
        {"data\\textures\\sky.dds", {64, 64, 1, 7, 3, 3, {0, 0}}},
        {"data\\textures\\alpha.tga", {32, 16, 1, 1, 2, 5, {0, 0}}},
    };
    for (const auto& c : cases)
    {
        STextureInfo info{};
        EXPECT_TRUE(GTexInfoCache.Get(&info, String(c.name))) << c.name;
        EXPECT_TRUE(Same(info, c.info)) << c.name;
    }
}

TEST_F(TexInfoCacheFile, DamagedOrMissingFileLeavesTheCacheEmpty)
{
    const std::string fixture = ReadFixture();
    // One byte short cuts the last record. At 20 bytes, the 8-byte header and a 4-byte name length
    // leave 8 bytes for the first name, and each name in the fixture is longer than that.
    for (const std::string& bytes : {fixture.substr(0, fixture.size() - 1), fixture.substr(0, 20)})
    {
        AddFile(CachePath(), bytes);
        GTexInfoCache.Load();
        EXPECT_EQ(GTexInfoCache.GetEntryCount(), 0u) << bytes.size();
    }
    GFileSystem.RemoveVirtualFile(String(CachePath().c_str()));
    GTexInfoCache.Load();
    EXPECT_EQ(GTexInfoCache.GetEntryCount(), 0u);
}

TEST(TexInfoCache, OnlyVersionTwoIsRead)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        CTexInfoCache cache;
        CScopedRecordingLog log(LOG_WARNING);
        // The entry itself is good, so the version alone decides: 1 and 3, the neighbours of 2,
        // load nothing and log one warning.
        LoadBytes(cache, CacheFile({{"a", Info(4, 1, 12)}}, version));
        EXPECT_EQ(cache.GetEntryCount(), version == 2 ? 1u : 0u) << version;
        const std::string warning =
            "CTexInfoCache: thumbs\\info.cache refused: version " + std::to_string(version) + ", not 2\n";
        EXPECT_EQ(log.Texts(), version == 2 ? std::vector<std::string>{} : std::vector<std::string>{warning});
    }
}

TEST(TexInfoCache, EntriesInAnyOrderAreFound)
{
    std::vector<std::pair<std::string, STextureInfo>> entries;
    // 17 and 40 share no factor, so (i * 17) % 40 gives each number from 0 to 39 once, in the
    // order 0, 17, 34, 11, 28 and so on. The records all differ, so a lookup that lands on another
    // entry fails Same.
    for (uint32_t i = 0; i < 40; ++i)
        entries.push_back({"data\\t" + std::to_string((i * 17) % 40), Info((i * 17) % 40, i, 12)});
    CTexInfoCache cache;
    LoadBytes(cache, CacheFile(entries));
    ASSERT_EQ(cache.GetEntryCount(), 40u);
    for (const auto& [name, info] : entries)
    {
        STextureInfo found{};
        EXPECT_TRUE(cache.Get(&found, String(name.c_str()))) << name;
        EXPECT_TRUE(Same(found, info)) << name;
    }
}

TEST(TexInfoCache, MissLeavesTheRecordAlone)
{
    CTexInfoCache cache;
    LoadBytes(cache, CacheFile({{"a", Info(4, 1, 12)}}));
    // Non-zero values, so that a miss which clears or writes the record shows.
    STextureInfo info = Info(99, 5, 3);
    const STextureInfo before = info;
    EXPECT_FALSE(cache.Get(&info, String("b")));
    EXPECT_TRUE(Same(info, before));
}

TEST(TexInfoCache, AddOverwritesOrInserts)
{
    CTexInfoCache cache;
    LoadBytes(cache, CacheFile({{"a", Info(4, 1, 12)}, {"c", Info(8, 2, 12)}}));
    // "a" is replaced, so the count stays at 2; "b" is new and sorts between the two loaded names,
    // which makes 3. "c" must come through both calls unchanged.
    cache.Add(Info(16, 3, 4), String("a"));
    cache.Add(Info(32, 4, 5), String("b"));
    EXPECT_EQ(cache.GetEntryCount(), 3u);
    const struct
    {
        const char* name;
        STextureInfo info;
    } cases[] = {{"a", Info(16, 3, 4)}, {"b", Info(32, 4, 5)}, {"c", Info(8, 2, 12)}};
    for (const auto& c : cases)
    {
        STextureInfo found{};
        EXPECT_TRUE(cache.Get(&found, String(c.name))) << c.name;
        EXPECT_TRUE(Same(found, c.info)) << c.name;
    }
}

TEST(TexInfoCache, DamagedFilesAreRefusedWhole)
{
    const std::string whole = CacheFile({{"first", Info(4, 1, 12)}, {"second", Info(8, 2, 12)}});
    std::string overCounted = whole;
    // Byte 4 is the low byte of the count, behind the 4-byte version: 2 becomes 3, and reading a
    // third entry runs off the end.
    overCounted[4] = 3;
    // 2047 bytes is the longest name accepted. Here a good entry precedes the overlong one, and
    // the expected count of 0 shows that it is dropped too.
    const std::string longName = CacheFile({{"first", Info(4, 1, 12)}, {std::string(2048, 'n'), Info(8, 2, 12)}});
    const std::string longestName = CacheFile({{std::string(2047, 'n'), Info(8, 2, 12)}});
    const struct
    {
        const char* name;
        std::string bytes;
        uint32_t entries;
    } cases[] = {
        {"whole", whole, 2},
        {"count larger than the entries", overCounted, 0},
        {"name of 2048 bytes", longName, 0},
        {"name of 2047 bytes", longestName, 1},
    };
    const std::string damaged = "CTexInfoCache: thumbs\\info.cache damaged; every entry is refused\n";
    for (const auto& c : cases)
    {
        CTexInfoCache cache;
        CScopedRecordingLog log(LOG_WARNING);
        LoadBytes(cache, c.bytes);
        EXPECT_EQ(cache.GetEntryCount(), c.entries) << c.name;
        EXPECT_EQ(log.Texts(), c.entries ? std::vector<std::string>{} : std::vector<std::string>{damaged}) << c.name;
    }
    for (size_t size = 0; size < whole.size(); ++size)
    {
        CTexInfoCache cache;
        CScopedRecordingLog log(LOG_WARNING);
        LoadBytes(cache, whole.substr(0, size));
        EXPECT_EQ(cache.GetEntryCount(), 0u) << size;
        // Sizes 0 to 3 can't hold the version. From 4 on it reads as 2, so a later cut counts as
        // damage, even one at 4 to 7 that splits the count.
        const std::string warning =
            size < 4 ? "CTexInfoCache: thumbs\\info.cache refused: cut inside its header\n" : damaged;
        EXPECT_EQ(log.Texts(), std::vector<std::string>{warning}) << size;
    }
}
