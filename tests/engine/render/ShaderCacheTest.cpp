// The shader cache: shared and replaced blocks, the file round trip, when
// Save writes, and what Load makes of missing, foreign and damaged files.
#include "engine/render/ShaderCache.h"

#include "core/files/FileSystem.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Drives CShaderCache through its public calls and checks the bytes, files and log lines that come
// out. The fixtures point the global GDirectoryLocalCache at a temporary folder, record the log
// and empty the global GLookupStringTable, then put the folder back afterwards. Tests store blocks
// with Add or StoreShader, call Save, and usually read the file back with a second cache, so what
// it finds can have come from disk alone. The later fixture saves one small valid file, which its
// tests patch or cut at known byte positions before calling Load.
extern String GDirectoryLocalCache;

namespace
{
// The part after "//" holds the defines. Set changes the separators: "missing//DEFINE" comes out
// as missing\DEFINE in the log line expected further down.
CPath MakePath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

// Points into the string without copying, so the string has to outlive every use of the pointer.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Copies the block out, so the result stays valid when the cache changes later. A failed Get gives
// "<missing>", which keeps an absent entry distinct from a stored empty block, which gives "".
std::string BlockOf(CShaderCache& cache, const char* path, EShaderType type)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!cache.Get(MakePath(path), data, size, type))
        return "<missing>";
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Matches a part of a message, so callers can leave out text that varies between runs, such as the
// temporary folder.
bool HasText(const CRecordingLog& log, const std::string& part)
{
    for (const std::string& text : log.Texts())
    {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// A cache whose file lies in a fresh temporary folder, with the log recorded.
class ShaderCacheTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because m_folder is used two lines below.
        CTempFolderTest::SetUp();
        m_previousFolder = GDirectoryLocalCache;
        GDirectoryLocalCache = String(m_folder.c_str());
        GLogSystem.TraceLog(&m_log);
        // The table is global and the tests expect its indexes to start at 0, so strings left by
        // an earlier test would shift them.
        GLookupStringTable.Clear();
    }

    void TearDown() override
    {
        // The log system was given the address of m_log, which dies with the fixture, so it has to
        // be detached here.
        GLogSystem.UnTraceLog(&m_log);
        GLookupStringTable.Clear();
        GDirectoryLocalCache = m_previousFolder;
        CTempFolderTest::TearDown();
    }

    // Stores both halves under one path with a single StoreShader call. Callers pass literals, so
    // the strings are temporaries that are gone once this returns; later lookups work because the
    // cache keeps its own copy of the bytes.
    void AddBoth(CShaderCache& cache, const char* path, const std::string& vertex, const std::string& pixel)
    {
        CShaderBytecode code;
        code.m_vertexData = Bytes(vertex);
        code.m_vertexSize = static_cast<uint32_t>(vertex.size());
        code.m_pixelData = Bytes(pixel);
        code.m_pixelSize = static_cast<uint32_t>(pixel.size());
        cache.StoreShader(MakePath(path), code);
    }

    std::string FileBytes() const { return ReadText(m_fileName); }
    void SetFileBytes(const std::string& bytes) const { WriteText(m_fileName, bytes); }

    // Used both as the cache's file name and with the folder helpers. Both reach the same file as
    // long as GDirectoryLocalCache equals m_folder.
    const char* m_fileName = "test.bin";
    String m_previousFolder;
    CRecordingLog m_log;
};

TEST_F(ShaderCacheTest, IdenticalBytesAreSharedWithinOneStageOnly)
{
    CShaderCache cache(m_fileName);
    const std::string bytes = "same program bytes";
    cache.Add(MakePath("blit//CLAMP_UV"), Bytes(bytes), static_cast<unsigned>(bytes.size()), SHADER_TYPE_VERTEX);
    cache.Add(MakePath("blit"), Bytes(bytes), static_cast<unsigned>(bytes.size()), SHADER_TYPE_VERTEX);
    cache.Add(MakePath("blit"), Bytes(bytes), static_cast<unsigned>(bytes.size()), SHADER_TYPE_PIXEL);

    // The pointers are fetched after the last Add, so all three refer to the same state of the
    // code buffer and can be compared.
    unsigned char* first = nullptr;
    unsigned char* second = nullptr;
    unsigned char* pixel = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(cache.Get(MakePath("blit//CLAMP_UV"), first, size, SHADER_TYPE_VERTEX));
    ASSERT_TRUE(cache.Get(MakePath("blit"), second, size, SHADER_TYPE_VERTEX));
    ASSERT_TRUE(cache.Get(MakePath("blit"), pixel, size, SHADER_TYPE_PIXEL));
    // Equal addresses prove sharing, where equal contents would not. The pixel block has the same
    // bytes but its own address.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, pixel);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pixel), size), bytes);
    // Two blocks: the next one starts behind both.
    EXPECT_EQ(cache.GrowData(0), 2 * bytes.size());
}

TEST_F(ShaderCacheTest, AnAbsentHalfIsStoredAsAnEmptyBlock)
{
    // LoadShader fails when a stage has no entry for the path, so the missing vertex half must
    // still be recorded, with size 0, for a pixel-only program to load.
    CShaderCache cache(m_fileName);
    const std::string pixel = "pixel";
    CShaderBytecode code;
    code.m_pixelData = Bytes(pixel);
    code.m_pixelSize = static_cast<uint32_t>(pixel.size());
    cache.StoreShader(MakePath("a"), code);
    cache.StoreShader(MakePath("b"), code);
    CShaderBytecode loaded;
    ASSERT_TRUE(cache.LoadShader(MakePath("b"), loaded));
    EXPECT_EQ(loaded.m_vertexSize, 0u);
    // "a" and "b" share the 5 pixel bytes and the empty vertex blocks take no room, so the code is
    // 5 bytes long.
    EXPECT_EQ(cache.GrowData(0), pixel.size());
}

TEST_F(ShaderCacheTest, BlocksSurviveGrowingPastTheFirstCapacity)
{
    CShaderCache cache(m_fileName);
    // Leaves 8 bytes free. The 32 bytes of the tail then pass the first capacity by 24 and force
    // the buffer to grow; reading "big" afterwards shows that the old contents came along.
    const std::string big(CShaderCache::INITIAL_DATA_ALLOCATED - 8, 'a');
    const std::string tail = "this block does not fit any more";
    cache.Add(MakePath("big"), Bytes(big), static_cast<unsigned>(big.size()), SHADER_TYPE_VERTEX);
    cache.Add(MakePath("tail"), Bytes(tail), static_cast<unsigned>(tail.size()), SHADER_TYPE_VERTEX);
    EXPECT_EQ(BlockOf(cache, "big", SHADER_TYPE_VERTEX), big);
    EXPECT_EQ(BlockOf(cache, "tail", SHADER_TYPE_VERTEX), tail);
}

TEST_F(ShaderCacheTest, RoundTripKeepsBlocksStringsAndCountsSlack)
{
    {
        CShaderCache cache(m_fileName);
        AddBoth(cache, "ppDOF//DOF_SAMPLE_COUNT=1", "vertex one", "pixel one");
        AddBoth(cache, "blit", "vertex two", "pixel one");
        // Replaced: "old block" stays behind as 9 bytes of slack.
        AddBoth(cache, "water", "vertex w", "old block");
        AddBoth(cache, "water", "vertex w", "pixel new");
        // GetIndex appends a string it does not know and returns its index, so these two checks
        // also fill the table that Save writes.
        EXPECT_EQ(GLookupStringTable.GetIndex(String("DiffuseTex")), 0);
        EXPECT_EQ(GLookupStringTable.GetIndex(String("NormalTex")), 1);
        cache.Save();
    }
    // Without this the strings found after Load could be the ones still in memory instead of those
    // from the file.
    GLookupStringTable.Clear();
    m_log.m_messages.clear();

    CShaderCache cache(m_fileName);
    cache.Load(nullptr, nullptr);
    CShaderBytecode code;
    ASSERT_TRUE(cache.LoadShader(MakePath("ppDOF//DOF_SAMPLE_COUNT=1"), code));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.m_vertexData), code.m_vertexSize), "vertex one");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.m_pixelData), code.m_pixelSize), "pixel one");
    EXPECT_EQ(BlockOf(cache, "blit", SHADER_TYPE_PIXEL), "pixel one");
    EXPECT_EQ(BlockOf(cache, "water", SHADER_TYPE_PIXEL), "pixel new");
    EXPECT_EQ(GLookupStringTable.Count(), 2u);
    EXPECT_STREQ(GLookupStringTable.GetString(1).c_str(), "NormalTex");
    // Every block ever appended counts, including the replaced one: 55 bytes. The five blocks
    // still in use take 10 + 9 + 10 + 8 + 9 = 46, which leaves 9 as slack. Three paths in two
    // stages give 6 shaders in total, and the shared "pixel one" makes 5 of them unique.
    const int code_bytes = 10 + 9 + 10 + 8 + 9 + 9;
    EXPECT_TRUE(HasText(m_log, "CShaderCache: Unique shaders = 5, total shaders = 6, shader code = " +
                                   std::to_string(code_bytes) + ", slack code = 9\n"));
}

// Written by hand, not by Save: two vertex paths share one block, a group
// digest is skipped, and an empty lookup string keeps its place.
TEST_F(ShaderCacheTest, LoadsAFileOfTheKnownLayout)
{
    std::filesystem::copy_file(std::string(SHADER_CACHE_CORPUS) + "/valid.bin", Path(m_fileName));
    CShaderCache cache(m_fileName);
    cache.Load(nullptr, nullptr);
    CShaderBytecode code;
    ASSERT_TRUE(cache.LoadShader(MakePath("blit"), code));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.m_vertexData), code.m_vertexSize), "vertexprogram");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.m_pixelData), code.m_pixelSize), "pixelprogram");
    EXPECT_EQ(BlockOf(cache, "blit//CLAMP_UV", SHADER_TYPE_VERTEX), "vertexprogram");
    // Index 0 is "DiffuseTex" and the empty string takes index 1; dropping it would shift the
    // index of any string behind it.
    EXPECT_EQ(GLookupStringTable.Count(), 2u);
    EXPECT_STREQ(GLookupStringTable.GetString(0).c_str(), "DiffuseTex");
    // The two vertex paths and one pixel path make 3 entries over 2 blocks, and 13 + 12 bytes of
    // code make 25.
    EXPECT_TRUE(HasText(m_log, "Unique shaders = 2, total shaders = 3, shader code = 25, slack code = 0\n"));
}

TEST_F(ShaderCacheTest, LookupsOfPathsMissingFromAStage)
{
    CShaderCache cache(m_fileName);
    const std::string bytes = "pixel only";
    cache.Add(MakePath("halfway"), Bytes(bytes), static_cast<unsigned>(bytes.size()), SHADER_TYPE_PIXEL);

    CShaderBytecode code;
    // The result is false because the vertex half is absent, yet the pixel half that was found is
    // filled in. A caller has to go by the result, not by the sizes.
    EXPECT_FALSE(cache.LoadShader(MakePath("halfway"), code));
    EXPECT_EQ(code.m_pixelSize, bytes.size());
    EXPECT_EQ(code.m_vertexData, nullptr);

    EXPECT_FALSE(cache.CompileAndLoadShader(MakePath("missing//DEFINE"), code));
    EXPECT_TRUE(HasText(m_log, "Shader compilation not supported on this platform missing\\DEFINE\n"));

    unsigned char* data = nullptr;
    // A value no lookup here would produce, so the check below shows that a failed Get leaves the
    // size as it was.
    unsigned size = 77;
    EXPECT_FALSE(cache.Get(MakePath("halfway"), data, size, SHADER_TYPE_VERTEX));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 77u);
}

TEST_F(ShaderCacheTest, SaveWritesOnlyWhenSomethingChanged)
{
    CShaderCache cache(m_fileName);
    // Nothing was added yet, so no file may appear.
    cache.Save();
    EXPECT_FALSE(Exists(m_fileName));

    AddBoth(cache, "blit", "v", "p");
    cache.Save();
    ASSERT_TRUE(Exists(m_fileName));
    // With the file gone, a second Save that wrote anyway would bring it back and be noticed.
    std::filesystem::remove(Path(m_fileName));
    cache.Save();
    EXPECT_FALSE(Exists(m_fileName));
}

TEST_F(ShaderCacheTest, FailedSaveIsTriedAgain)
{
    CShaderCache cache(m_fileName);
    AddBoth(cache, "blit", "v", "p");
    // A folder below a plain file cannot be made.
    WriteText("plain", "x");
    // "plain" is a file, so the folder plain/cache cannot exist and this Save has to fail.
    GDirectoryLocalCache = String(Path("plain/cache").c_str());
    cache.Save();

    // Nothing is added between the two calls. The second Save writes because the failed one left
    // the cache marked as changed.
    GDirectoryLocalCache = String(m_folder.c_str());
    cache.Save();
    ASSERT_TRUE(Exists(m_fileName));
    CShaderCache loaded(m_fileName);
    loaded.Load(nullptr, nullptr);
    EXPECT_EQ(BlockOf(loaded, "blit", SHADER_TYPE_VERTEX), "v");
}

TEST_F(ShaderCacheTest, EveryFiveHundredthStoreSaves)
{
    CShaderCache cache(m_fileName);
    int stored = 0;
    // The counter is captured by reference, so names run on across calls and each store adds a new
    // path. The blocks "v" and "p" stay shared, which keeps the code small.
    const auto store = [&](unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            AddBoth(cache, ("s" + std::to_string(stored++)).c_str(), "v", "p");
    };
    store(CShaderCache::StoresPerSave - 1);
    EXPECT_FALSE(Exists(m_fileName));
    store(1);
    ASSERT_TRUE(Exists(m_fileName));

    // The second round shows that the automatic save repeats: after the first one it again takes
    // the full StoresPerSave stores until the file appears.
    std::filesystem::remove(Path(m_fileName));
    store(CShaderCache::StoresPerSave - 1);
    EXPECT_FALSE(Exists(m_fileName));
    store(1);
    EXPECT_TRUE(Exists(m_fileName));
}

TEST_F(ShaderCacheTest, UniquePathsListEachPathOnce)
{
    CShaderCache cache(m_fileName);
    AddBoth(cache, "blit", "v", "p");
    const std::string bytes = "vertex only";
    cache.Add(MakePath("skin"), Bytes(bytes), static_cast<unsigned>(bytes.size()), SHADER_TYPE_VERTEX);
    TSortedArray<CPath> paths;
    // Must be gone afterwards: GetUniquePathArray replaces the contents of the list. "blit" has an
    // entry in both stages but counts once, so with "skin" there are 2 paths.
    paths.Insert(MakePath("stale"));
    cache.GetUniquePathArray(paths);
    ASSERT_EQ(paths.Count(), 2u);

    cache.ListSave(Path("list.txt").c_str());
    const std::string text = ReadText("list.txt");
    // The order of the paths is not fixed, so both are accepted.
    EXPECT_TRUE(text == "blit\nskin\n" || text == "skin\nblit\n") << text;

    cache.ListSave(Path("missing/list.txt").c_str());
    EXPECT_TRUE(HasText(m_log, "Can't open: "));
}

TEST_F(ShaderCacheTest, LookupStringTableIndexes)
{
    EXPECT_EQ(GLookupStringTable.GetIndex(String("A")), 0);
    EXPECT_EQ(GLookupStringTable.GetIndex(String("B")), 1);
    EXPECT_EQ(GLookupStringTable.GetIndex(String("A")), 0);
    EXPECT_EQ(GLookupStringTable.Count(), 2u);
    // Two strings are held, so index 2 is one past the end and reads as an empty string.
    EXPECT_STREQ(GLookupStringTable.GetString(2).c_str(), "");
    EXPECT_STREQ(GLookupStringTable.GetString(1).c_str(), "B");
}

// A saved file with one vertex entry "a" and one pixel entry "b", and where
// the fields of the vertex entry lie.
class ShaderCacheFileTest : public ShaderCacheTest
{
protected:
    // Byte positions in the file that SetUp saves. The first vertex entry starts at 16 and has 3
    // bytes before its offset field, so the offset is at 19 and the size at 23. They hold for the
    // path "a"; another path there can move them.
    static constexpr size_t VersionAt = 4;
    static constexpr size_t VertexCountAt = 12;
    static constexpr size_t VertexOffsetAt = 16 + 3;
    static constexpr size_t VertexSizeAt = VertexOffsetAt + 4;

    void SetUp() override
    {
        ShaderCacheTest::SetUp();
        CShaderCache cache(m_fileName);
        const std::string vertex = "vertex", pixel = "pixel";
        cache.Add(MakePath("a"), Bytes(vertex), 6, SHADER_TYPE_VERTEX);
        cache.Add(MakePath("b"), Bytes(pixel), 5, SHADER_TYPE_PIXEL);
        // "FromFile" goes into the saved file, then "Kept" takes its place in memory. The string
        // at index 0 after a Load thus tells whether the table was replaced or left alone.
        GLookupStringTable.GetIndex(String("FromFile"));
        cache.Save();
        m_bytes = FileBytes();
        GLookupStringTable.Clear();
        GLookupStringTable.GetIndex(String("Kept"));
    }

    // Copies with memcpy because positions such as 19 are not aligned. There is no range check: at
    // + 4 must not pass the end of the string.
    static void PutU32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

    std::string m_bytes;
};

// Without its cache the game has no shader at all and draws black frames, so
// the one line says why, where the file was looked for (a folder of the
// program's is given in full) and that nothing can be drawn.
TEST_F(ShaderCacheFileTest, MissingForeignOrDamagedFilesLeaveAnEmptyCacheAndOneLineSayingWhere)
{
    struct SCase
    {
        const char* m_name;
        size_t m_at; // where a 32-bit value is put, or npos for none
        uint32_t m_value;
        size_t m_keep;                  // bytes kept, or npos for all
        const char* m_problem;          // what the line says of the file
        const char* m_folder = nullptr; // the cache folder when not the temporary one
        bool m_missing = false;
    };
    // Serves two fields: as m_at it means that no value is patched, as m_keep that nothing is cut
    // off.
    const size_t all = std::string::npos;
    const SCase cases[] = {
        {"missing file", all, 0, all, "is missing or unreadable", nullptr, true},
        {"missing in a folder of the program's", all, 0, all, "is missing or unreadable", "no-such-local\\cache", true},
        {"version 37", VersionAt, 37, all, "refused, another version (magic 0x4EACDC54, version 37)"},
        {"version 39", VersionAt, 39, all, "refused, another version (magic 0x4EACDC54, version 39)"},
        {"wrong magic", 0, 0x4EACDC55, all, "refused, not a shader cache (magic 0x4EACDC55, version 38)"},
        {"cut inside the header", all, 0, 6, "refused, shorter than its header"},
        {"empty file", all, 0, 0, "refused, shorter than its header"},
        {"vertex count beyond the file", VertexCountAt, 0x10000000, all, "refused, damaged"},
        {"cut inside an entry", all, 0, VertexOffsetAt + 2, "refused, damaged"},
        {"cut inside the code", all, 0, m_bytes.size() - 1, "refused, damaged"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        std::string bytes = m_bytes;
        if (c.m_at != all)
            PutU32(bytes, c.m_at, c.m_value);
        if (c.m_keep != all)
            bytes.resize(c.m_keep);
        if (c.m_missing)
            std::filesystem::remove(Path(m_fileName));
        else
            SetFileBytes(bytes);
        if (c.m_folder)
            GDirectoryLocalCache = String(c.m_folder);
        m_log.m_messages.clear();

        CShaderCache cache(m_fileName);
        const std::string block = "held before";
        // An entry under the same path as in the file. Finding it missing after Load shows that a
        // refused file also empties what the cache held before.
        cache.Add(MakePath("a"), Bytes(block), static_cast<unsigned>(block.size()), SHADER_TYPE_VERTEX);
        cache.Load(nullptr, nullptr);
        EXPECT_EQ(BlockOf(cache, "a", SHADER_TYPE_VERTEX), "<missing>");
        EXPECT_EQ(BlockOf(cache, "b", SHADER_TYPE_PIXEL), "<missing>");
        // The lookup strings, unlike the blocks, survive a refused file.
        EXPECT_EQ(GLookupStringTable.Count(), 1u);
        EXPECT_STREQ(GLookupStringTable.GetString(0).c_str(), "Kept");
        // A relative folder is reported with the current folder in front, while the temporary
        // folder appears as it is.
        const std::string where =
            c.m_folder ? std::string(GFileSystem.GetCurrentFolder().c_str()) + "\\" + c.m_folder : m_folder;
        // An assertion that ends the test, since the next lines index the first message.
        ASSERT_EQ(m_log.m_messages.size(), 1u);
        EXPECT_EQ(m_log.m_messages[0].m_priority, LOG_ERROR);
        EXPECT_EQ(m_log.m_messages[0].m_text, "CShaderCache: shader cache " + where + "\\" + m_fileName + " " +
                                                  c.m_problem + "; nothing can be drawn\n");
        // The next case writes its file into the temporary folder, so the cache has to look there
        // again.
        GDirectoryLocalCache = String(m_folder.c_str());
    }
}

TEST_F(ShaderCacheFileTest, EntriesOutsideTheCodeAreRefused)
{
    // "vertex" and "pixel" take 6 + 5 bytes. An offset of 11 would make the 6-byte block end at
    // 17, and a size of 12 is too long from any offset.
    const uint32_t codeSize = 11;
    const struct
    {
        const char* m_name;
        size_t m_at;
        uint32_t m_value;
    } cases[] = {
        {"offset past the code", VertexOffsetAt, codeSize},
        {"size past the code", VertexSizeAt, codeSize + 1},
        {"offset plus size wraps", VertexOffsetAt, 0xFFFFFFF0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        std::string bytes = m_bytes;
        PutU32(bytes, c.m_at, c.m_value);
        SetFileBytes(bytes);
        m_log.m_messages.clear();

        CShaderCache cache(m_fileName);
        cache.Load(nullptr, nullptr);
        EXPECT_EQ(BlockOf(cache, "a", SHADER_TYPE_VERTEX), "<missing>");
        // One bad entry does not condemn the file: the pixel entry and the lookup strings are
        // still taken, unlike with the damaged files above.
        EXPECT_EQ(BlockOf(cache, "b", SHADER_TYPE_PIXEL), "pixel");
        EXPECT_TRUE(HasText(m_log, "a lies outside the shader code, refused"));
        EXPECT_STREQ(GLookupStringTable.GetString(0).c_str(), "FromFile");
    }
}
} // namespace
