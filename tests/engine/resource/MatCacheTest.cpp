// The material cache: its file read whole, damaged and truncated files
// refused at the damaged entry, duplicate keys, and the materials that the
// material manager makes from it.
#include "core/base/ByteStream.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/resource/FileBytes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using FileBytes::Put;

// One entry in the order the file stores it. The key and the data each follow their own 4-byte
// length, with the 8-byte time stamp between them, so an entry takes 16 bytes more than its key
// and data.
struct SEntryBytes
{
    std::string key;
    uint64_t timeStamp;
    std::string data;
};

// A cache file of the entries; also returns where each entry ends.
std::string CacheFile(const std::vector<SEntryBytes>& entries, std::vector<size_t>* ends = nullptr,
                      uint32_t version = 1)
{
    std::string bytes;
    // The header is 8 bytes, version then entry count; the first entry starts at offset 8.
    Put<uint32_t>(bytes, version);
    Put<uint32_t>(bytes, static_cast<uint32_t>(entries.size()));
    for (const SEntryBytes& entry : entries)
    {
        Put<uint32_t>(bytes, static_cast<uint32_t>(entry.key.size()));
        bytes += entry.key;
        Put<uint64_t>(bytes, entry.timeStamp);
        Put<uint32_t>(bytes, static_cast<uint32_t>(entry.data.size()));
        bytes += entry.data;
        // The offset just behind the entry: a file cut there or later still holds it whole.
        if (ends)
            ends->push_back(bytes.size());
    }
    return bytes;
}

// The binary form of a material whose only difference is its flags.
std::string MaterialBytes(uint32_t flags)
{
    CPath path;
    path.Set("m");
    CMaterialRes material(path);
    material.m_flags = flags;
    CMaterialRes::Bytes bytes;
    material.Serialize(bytes);
    // The form is binary and may hold zero bytes, so the length is passed and not searched for.
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

void LoadBytes(CMatCache& cache, const std::string& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cache.Load(source);
}

// The flags of the material read from the cache under key; -1 when Get fails.
int64_t FlagsOf(const CMatCache& cache, const char* key)
{
    CPath path;
    path.Set("m");
    CMaterialRes material(path);
    // The wide return type keeps -1 apart from every 32-bit value of the flags.
    return cache.Get(&material, String(key)) ? static_cast<int64_t>(material.m_flags) : -1;
}

TEST(MatCache, OtherVersionsAndEmptyFilesHoldNoEntries)
{
    const struct
    {
        uint32_t version;
        size_t entries;
        uint32_t expected;
        // The warnings expected, whole and in order. The file of version 2 holds a sound entry,
        // yet none of it is used; an empty file of the right version is no reason to warn.
        std::vector<std::string> log;
    } cases[] = {
        {2, 1, 0, {"CMatCache: matCache.matbin refused: version 2, not 1\n"}},
        {1, 0, 0, {}},
        {1, 1, 1, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<SEntryBytes> entries;
        if (c.entries)
            entries.push_back({"a", 1, MaterialBytes(5)});
        CMatCache cache;
        // Set up before the load, so that its warnings are caught.
        CScopedRecordingLog log(LOG_WARNING);
        LoadBytes(cache, CacheFile(entries, nullptr, c.version));
        EXPECT_EQ(log.Texts(), c.log) << c.version;
        EXPECT_EQ(cache.GetEntryCount(), c.expected) << c.version;
        EXPECT_EQ(FlagsOf(cache, "a"), c.expected ? 5 : -1) << c.version;
    }
}

TEST(MatCache, OfTwoEntriesWithOneKeyTheFirstInTheFileIsUsed)
{
    CMatCache cache;
    LoadBytes(cache, CacheFile({{"k", 1, MaterialBytes(1)}, {"k", 2, MaterialBytes(2)}, {"k", 3, MaterialBytes(3)}}));
    // Entries with the same key all count, though a lookup reaches only the first of them.
    EXPECT_EQ(cache.GetEntryCount(), 3u);
    EXPECT_EQ(FlagsOf(cache, "k"), 1);
    EXPECT_EQ(cache.GetTimeStamp(String("k")), 1u);
    // An unknown key gives the time stamp 0, so an entry stored with 0 could not be told from a
    // missing one.
    EXPECT_EQ(cache.GetTimeStamp(String("none")), 0u);
}

TEST(MatCache, ATruncatedFileKeepsTheWholeEntriesBeforeTheCut)
{
    std::vector<size_t> ends;
    const std::string whole = CacheFile(
        {{"first", 1, MaterialBytes(1)}, {"second", 2, MaterialBytes(2)}, {"third", 3, MaterialBytes(3)}}, &ends);
    // Tries every length, from the empty file to the whole one, so each field of each entry is cut
    // at each of its bytes.
    for (size_t size = 0; size <= whole.size(); ++size)
    {
        uint32_t expected = 0;
        // A cut exactly at an entry's end keeps that entry, hence <= and not <.
        for (size_t end : ends)
            expected += end <= size ? 1 : 0;
        CMatCache cache;
        CScopedRecordingLog log(LOG_WARNING);
        LoadBytes(cache, whole.substr(0, size));
        EXPECT_EQ(cache.GetEntryCount(), expected) << size;
        std::vector<std::string> warned;
        // Below 8 bytes the header itself is incomplete. From there on the entry named counts from
        // 0 and so equals the number of whole ones: a file of just 8 bytes is damaged at entry 0
        // of 3. A cut between two entries is reported too, since the header promises three.
        if (size < 8)
            warned.push_back("CMatCache: matCache.matbin refused: cut inside its header\n");
        else if (size < whole.size())
            warned.push_back("CMatCache: matCache.matbin damaged at entry " + std::to_string(expected) +
                             " of 3; it and the rest are refused\n");
        EXPECT_EQ(log.Texts(), warned) << size;
    }
}

TEST(MatCache, OverlongKeysAndSizesStopTheRead)
{
    // 2047 characters is the longest key accepted; one more, as in the second file, stops the read
    // there, and the sound entry behind it is lost as well.
    const std::string longest(2047, 'k');
    CMatCache cache;
    LoadBytes(cache, CacheFile({{longest, 1, MaterialBytes(1)}, {"after", 2, MaterialBytes(2)}}));
    EXPECT_EQ(FlagsOf(cache, longest.c_str()), 1);
    EXPECT_EQ(FlagsOf(cache, "after"), 2);

    LoadBytes(cache, CacheFile({{"before", 1, MaterialBytes(1)},
                                {std::string(2048, 'k'), 2, MaterialBytes(2)},
                                {"after", 3, MaterialBytes(3)}}));
    // The same cache is loaded again and holds 1 entry, not 3: a load replaces what was there
    // before.
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(FlagsOf(cache, "before"), 1);

    // A data size far beyond the file is refused before anything is reserved.
    std::string bytes = CacheFile({{"before", 1, MaterialBytes(1)}});
    // The low byte of the entry count, raised from 1 to 2 so that the entry written by hand below
    // is read at all.
    bytes[4] = 2;
    Put<uint32_t>(bytes, 4);
    bytes += "huge";
    Put<uint64_t>(bytes, 5);
    // Only five bytes follow this size. Added to a read position in 32 bits it would wrap to 16
    // bytes before that position, inside the file, so a check by such a sum would let it pass.
    Put<uint32_t>(bytes, 0xFFFFFFF0u);
    bytes += "short";
    LoadBytes(cache, bytes);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST(MatCache, ADamagedEntryFailsItsMaterialOnly)
{
    const std::string good = MaterialBytes(4);
    CMatCache cache;
    // The second entry is whole as far as the file goes: its length says 40 and 40 bytes follow.
    // Only the material inside is cut, so the load counts both entries and the failure shows when
    // the material is read.
    LoadBytes(cache, CacheFile({{"good", 1, good}, {"cut", 2, good.substr(0, 40)}}));
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(FlagsOf(cache, "good"), 4);
    EXPECT_EQ(FlagsOf(cache, "cut"), -1);
}

TEST(MatCache, AddedMaterialsReplaceOrJoinTheEntries)
{
    CPath path;
    path.Set("m");
    CMaterialRes material(path);
    CMatCache cache;
    LoadBytes(cache, CacheFile({{"old", 1, MaterialBytes(1)}}));
    // Set before the calls to Add, as these flags are what both entries must give back; the loaded
    // entry held 1.
    material.m_flags = 7;
    cache.Add(50, material, String("old"));
    cache.Add(60, material, String("new"));
    // The existing key is replaced and the new one joins: 2 entries, not 3. The stamp of "old"
    // goes from 1 to 50 along with its data.
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(cache.GetTimeStamp(String("old")), 50u);
    EXPECT_EQ(cache.GetTimeStamp(String("new")), 60u);
    EXPECT_EQ(FlagsOf(cache, "old"), 7);
    EXPECT_EQ(FlagsOf(cache, "new"), 7);
}

// The fixture cache file as the engine finds it in its data folder, and the
// material manager serving materials from it.
class MaterialsFromCache : public CResourceTest
{
protected:
    // The file has to be entered under its name in the data folder before GMatCache.Load looks for
    // it there.
    void SetUp() override
    {
        CResourceTest::SetUp();
        std::ifstream in(std::string(RESOURCE_TEST_CORPUS) + "/matcache/matCache.matbin", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that can't be opened also reads as empty. Failing here skips the test's body,
        // which would otherwise fail on a null material.
        ASSERT_FALSE(bytes.empty());
        AddFile(std::string(GFileSystem.GetDataFolder().c_str()) + "\\matCache.matbin", bytes);
        GMatCache.Load();
    }

    // The manager lets go of its materials first, while the base fixture still stands. The cache
    // is global, so without the last load its entries would reach the tests that follow.
    void TearDown() override
    {
        GMaterialRes.Shutdown();
        CResourceTest::TearDown();
        GMatCache.Load(); // the file is gone: the cache empties
    }
};

TEST_F(MaterialsFromCache, MaterialsAreMadeFromTheirEntries)
{
    EXPECT_EQ(GMatCache.GetEntryCount(), 4u);
    // The key is given with capitals and the next test asks for it in lower case; both must find
    // the same entry.
    CMaterialRes* rock = GMaterialRes.GetRes(String("Data/Materials/Rock"), 0);
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(GMaterialRes.IsDefaultRes(rock));
    EXPECT_EQ(rock->GetTimeStamp(), 200u);
    EXPECT_EQ(rock->m_flags, CMaterialRes::FlagDecalsAllowed | 4);
    EXPECT_EQ(rock->m_blendMode, 1);
    EXPECT_EQ(rock->m_cullTest, 2);
    EXPECT_EQ(rock->m_mirrorMode, 3);
    EXPECT_EQ(rock->m_surfaceVelocity.x, 0.5f);
    EXPECT_EQ(rock->m_chunkOverride, 40.0f);
    // Starts at zero, so the 2 expected below has to come from the call.
    Vec4 envMap(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(rock->GetShaderDefaultParam(String("fEnvMapMultiplier"), envMap));
    EXPECT_EQ(envMap.x, 2.0f);
    EXPECT_STREQ(rock->m_strings.Find(String("Diffuse"))->second.c_str(), "rock");
    EXPECT_STREQ(rock->m_strings.Find(String("CustomParams"))->second.c_str(), "USE_DETAIL,USE_FOG");

    CMaterialRes* twice = GMaterialRes.GetRes(String("data/materials/twice"), 0);
    EXPECT_EQ(twice->m_flags, 1u);

    // Without an entry the material is the generic one, itself from the cache.
    CMaterialRes* missing = GMaterialRes.GetRes(String("data/materials/missing"), 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(GMaterialRes.IsDefaultRes(missing));
    // The path is the generic material's own and not the one asked for, in lower case and with
    // backslashes.
    EXPECT_STREQ(missing->GetPath().AsString().c_str(), "data\\materials\\generic");
    EXPECT_STREQ(missing->m_strings.Find(String("Name"))->second.c_str(), "opaque");

    // No source file: a reload rebuilds from the cache.
    rock->m_flags = 0;
    // The flags are cleared first, or the check below would pass even if the reload did nothing.
    rock->Reload();
    EXPECT_EQ(rock->m_flags, CMaterialRes::FlagDecalsAllowed | 4);
}

TEST_F(MaterialsFromCache, MaterialStatsLineCountsParametersAndProperties)
{
    CMaterialRes* rock = GMaterialRes.GetRes(String("data/materials/rock"), 0);
    // Drops what was logged while the material was made, so that the one message counted is the
    // stats line.
    m_recorder.m_messages.clear();
    rock->LogStats();
    ASSERT_EQ(m_recorder.m_messages.size(), 1u);
    const std::string& line = m_recorder.m_messages[0].m_text;
    // Two parameters and three properties: 2 x 24 + 3 x 16.
    EXPECT_NE(line.find(" ref#:   1 dep:   0 internal mem usage=       96\n"), std::string::npos) << line;
}
} // namespace
