// Save archives: the memory file under minizip, archives written in memory
// and read back by the four readers, and damaged archives refused.
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/memory/Memory.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/save/SaveArchiveTestSupport.h"
#include "tests/support/WarningLog.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

// --- The memory file ---

TEST(MemoryFile, SeekReachesSizeButNotBeyond)
{
    char bytes[100] = {};
    // The members are base, size, limit, position and grow: 100 bytes, all of them filled,
    // position 40, and a buffer that may not grow.
    SMemoryFile file{bytes, 100, 100, 40, 0};
    EXPECT_EQ(fseek_mem_func(&file, &file, 100, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(file.position, 100u);
    file.position = 40;
    // From position 40 the first three overshoot the 100 bytes by one: 101, 40 + 61 and 100 + 1.
    // Origin 3 is none of the three seek origins and gives -1 instead of 1. Cut to 32 bits, 1 <<
    // 32 would become 0 and 0xFFFFFFF0 + 40 would become 24, both of which look like valid
    // positions.
    const struct
    {
        uLong offset;
        int origin;
        long result;
    } refused[] = {
        {101, ZLIB_FILEFUNC_SEEK_SET, 1},
        {61, ZLIB_FILEFUNC_SEEK_CUR, 1},
        {1, ZLIB_FILEFUNC_SEEK_END, 1},
        {0, 3, -1},
        // Offsets that do not fit 32 bits, and a sum that would wrap them.
        {uLong(1) << 32, ZLIB_FILEFUNC_SEEK_SET, 1},
        {0xFFFFFFF0u, ZLIB_FILEFUNC_SEEK_CUR, 1},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(fseek_mem_func(&file, &file, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        // A refused seek leaves the position alone, so each case starts from 40 again.
        EXPECT_EQ(file.position, 40u);
    }
    // 40 + 60 lands exactly on the size, the last position allowed, where 61 was refused above.
    EXPECT_EQ(fseek_mem_func(&file, &file, 60, ZLIB_FILEFUNC_SEEK_CUR), 0);
    EXPECT_EQ(ftell_mem_func(&file, &file), 100);
}

// A write that does not fit enlarges the buffer by its own length or by 65536, whichever is
// larger. From position 990 of 1000, 70000 bytes add 70000, 100 bytes add a full step, and 10
// bytes end exactly at 1000 and add nothing.
TEST(MemoryFile, GrowingWriteGrowsByTheWriteOrByOneStep)
{
    const struct
    {
        uLong count;
        uint32_t growth;
    } cases[] = {{70000, 70000}, {100, 65536}, {10, 0}};
    for (const auto& c : cases)
    {
        SMemoryFile file;
        // Heap memory, because a growing write may put another buffer in file.base; the std::free
        // at the end therefore takes the pointer from the record after the write.
        file.base = static_cast<char*>(std::malloc(1000));
        file.size = 1000;
        file.position = 990;
        file.limit = 990;
        file.grow = 1;
        std::memset(file.base, 'x', 990);
        const std::string bytes(c.count, 'y');
        EXPECT_EQ(fwrite_mem_func(&file, &file, bytes.data(), c.count), c.count);
        EXPECT_EQ(file.size, 1000u + c.growth) << c.count;
        EXPECT_EQ(file.position, 990u + c.count);
        EXPECT_EQ(file.limit, file.position);
        EXPECT_EQ(std::string(file.base, 990), std::string(990, 'x')) << "the old bytes move with the buffer";
        EXPECT_EQ(std::string(file.base + 990, c.count), bytes);
        std::free(file.base);
    }
}

TEST(MemoryFile, FixedFileWritesWhatFitsAndReadsWhatIsThere)
{
    char bytes[16] = {};
    // From position 10 only 6 of the 16 bytes are left, so the write of 8 is cut to "abcdef" and
    // answers 6, and the next one answers 0. A short count is the only sign that a fixed buffer is
    // full.
    SMemoryFile file{bytes, 16, 0, 10, 0};
    EXPECT_EQ(fwrite_mem_func(&file, &file, "abcdefgh", 8), 6u);
    EXPECT_EQ(std::string(bytes + 10, 6), "abcdef");
    EXPECT_EQ(file.limit, 16u);
    EXPECT_EQ(fwrite_mem_func(&file, &file, "z", 1), 0u);
    // Between 12 and the limit of 16 lie 4 bytes, so a read of 8 is shortened to "cdef" and leaves
    // the position at the limit.
    file.position = 12;
    char read[8] = {};
    EXPECT_EQ(fread_mem_func(&file, &file, read, 8), 4u);
    EXPECT_EQ(std::string(read, 4), "cdef");
    EXPECT_EQ(file.position, 16u);
}

TEST(MemoryFile, OpenCreatesAFreshBufferOnlyWhenGrowing)
{
    SMemoryFile growing;
    growing.grow = 1;
    // A position other than 0 makes the reset visible: creating must start again at 0 with an
    // empty buffer of one 65536-byte step.
    growing.position = 7;
    ASSERT_EQ(fopen_mem_func(&growing, "ignored", ZLIB_FILEFUNC_MODE_CREATE | ZLIB_FILEFUNC_MODE_WRITE), &growing);
    ASSERT_NE(growing.base, nullptr);
    EXPECT_EQ(growing.size, 65536u);
    EXPECT_EQ(growing.limit, 0u);
    EXPECT_EQ(growing.position, 0u);
    std::free(growing.base);

    char bytes[32];
    // Opening for reading keeps the caller's buffer, raises the limit from 0 to the full size and
    // moves the position from 5 to 0. A record can thus be set up with limit 0 and still be read
    // in full.
    SMemoryFile reading{bytes, 32, 0, 5, 0};
    ASSERT_EQ(fopen_mem_func(&reading, nullptr, ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING), &reading);
    EXPECT_EQ(reading.base, bytes);
    EXPECT_EQ(reading.limit, 32u);
    EXPECT_EQ(reading.position, 0u);

    // Without a record there is nothing to open, and opening another disk of a split archive
    // answers null even with a valid record.
    EXPECT_EQ(fopen_mem_func(nullptr, nullptr, ZLIB_FILEFUNC_MODE_READ), nullptr);
    EXPECT_EQ(fopendisk_mem_func(&reading, &reading, 1, ZLIB_FILEFUNC_MODE_READ), nullptr);
}

TEST(MemoryFile, TableHoldsTheFunctionsInOrderAndTheRecord)
{
    SMemoryFile file;
    zlib_filefunc_def table{};
    // minizip reaches the buffer only through this table and hands opaque back as the first
    // argument of each call, so it must be the record itself.
    fill_memory_filefunc(&table, &file);
    EXPECT_EQ(table.zopen_file, &fopen_mem_func);
    EXPECT_EQ(table.zread_file, &fread_mem_func);
    EXPECT_EQ(table.zwrite_file, &fwrite_mem_func);
    EXPECT_EQ(table.ztell_file, &ftell_mem_func);
    EXPECT_EQ(table.zseek_file, &fseek_mem_func);
    EXPECT_EQ(table.zclose_file, &fclose_mem_func);
    EXPECT_EQ(table.zerror_file, &ferror_mem_func);
    EXPECT_EQ(table.opaque, &file);
}

// --- Archives written and read ---

class SaveArchive : public CTempFolderTest
{
protected:
    // The archive as a file in the test's folder; answers its game path.
    String WriteArchive(const std::string& bytes, const std::string& name = "archive.bin") const
    {
        WriteText(name, bytes);
        return String(GamePath(name).c_str());
    }

    // What both bin readers give for the archive, after checking that they agree.
    static std::string ReadBinBothWays(const std::string& archive, const String& path, bool& found)
    {
        // The buffer reader takes a pointer to writable characters, so it works on a copy and the
        // caller's archive stays as it was.
        std::string copy = archive;
        char* data = nullptr;
        int size = -1;
        found = CSaveSystem::LoadBinFromBuffer(copy.data(), unsigned(copy.size()), data, size);
        // A missing buffer gets a text of its own, which keeps it apart from an empty entry, where
        // data is set and size is 0.
        const std::string fromBuffer = data ? std::string(data, size_t(size)) : "(no buffer)";
        if (data)
        {
            EXPECT_EQ(data[size], '\0') << "a zero follows the entry";
        }
        GFree(data);
        data = nullptr;
        size = -1;
        EXPECT_EQ(CSaveSystem::LoadBin(path, data, size), found);
        const std::string fromFile = data ? std::string(data, size_t(size)) : "(no buffer)";
        GFree(data);
        EXPECT_EQ(fromFile, fromBuffer);
        return fromBuffer;
    }
};

TEST_F(SaveArchive, WrittenArchiveHoldsDeflatedEntriesInOrderWithoutDatesOrComments)
{
    std::string archive = BuildArchive(SampleSaveEntries());
    ASSERT_FALSE(archive.empty());
    // The record points into archive, so the string must stay alive and unchanged until unzClose.
    // The limit may be 0 because the open sets it to the size.
    SMemoryFile file{archive.data(), uint32_t(archive.size()), 0, 0, 0};
    zlib_filefunc_def table;
    fill_memory_filefunc(&table, &file);
    unzFile zip = unzOpen2("memory", &table);
    ASSERT_NE(zip, nullptr);
    unz_global_info global;
    ASSERT_EQ(unzGetGlobalInfo(zip, &global), UNZ_OK);
    EXPECT_EQ(global.number_entry, 2u);
    EXPECT_EQ(global.size_comment, 0u);
    std::vector<std::string> names;
    // The loop ends on any status other than UNZ_OK, an error included; the comparison of the
    // names afterwards shows whether both entries were reached.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip))
    {
        unz_file_info info;
        char name[256];
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
        names.push_back(name);
        EXPECT_EQ(info.compression_method, unsigned(Z_DEFLATED)) << name;
        EXPECT_EQ(info.dosDate, 0u) << name;
        // minizip itself marks text entries in the internal attributes.
        EXPECT_EQ(info.external_fa, 0u) << name;
        EXPECT_EQ(info.size_file_extra + info.size_file_comment, 0u) << name;
        EXPECT_EQ(info.flag & 1u, 0u) << "not encrypted";
    }
    unzClose(zip);
    EXPECT_EQ(names, (std::vector<std::string>{"meta", "bin"}));
}

TEST_F(SaveArchive, FileAndBufferReadersGiveTheMetaElementAndTheBin)
{
    const SArchiveEntries entries = SampleSaveEntries();
    std::string archive = BuildArchive(entries);
    const String path = WriteArchive(archive);
    bool found = false;
    EXPECT_EQ(ReadBinBothWays(archive, path, found), entries[1].second);
    EXPECT_TRUE(found);

    const CFileDataSimpleXMLNodePtr metas[] = {
        CSaveSystem::LoadMeta(path), CSaveSystem::LoadMetaFromBuffer(archive.data(), unsigned(archive.size()))};
    for (const CFileDataSimpleXMLNodePtr& meta : metas)
    {
        ASSERT_TRUE(meta);
        EXPECT_STREQ(meta->m_name.c_str(), "meta");
        EXPECT_STREQ(meta->GetProperty(String("level"), StringEmpty).c_str(), "town");
        EXPECT_STREQ(meta->GetProperty(String("timestamp"), StringEmpty).c_str(), "1700000000");
        EXPECT_STREQ(meta->AsString().c_str(), entries[0].second.c_str());
    }

    // The fuzz target's seeds are these archives.
    if (const char* seeds = std::getenv("IRONVALE_SAVE_ARCHIVE_SEEDS"))
    {
        // When the variable names a folder, the run also writes three archives there, each a whole
        // file as the fuzz target takes it. The folder must exist, as std::ofstream does not
        // create it.
        std::ofstream(std::string(seeds) + "/sample", std::ios::binary) << archive;
        std::ofstream(std::string(seeds) + "/large_bin", std::ios::binary)
            << BuildArchive({entries[0], {"bin", IncompressibleBytes(3000)}});
        std::ofstream(std::string(seeds) + "/empty_bin", std::ios::binary) << BuildArchive({entries[0], {"bin", ""}});
    }
}

TEST_F(SaveArchive, EmptyBinAnswersFalseWithAOneByteZeroBuffer)
{
    std::string archive = BuildArchive({{"meta", "<meta/>"}, {"bin", ""}});
    char* data = nullptr;
    int size = -1;
    // An empty entry answers false like a missing one, yet it still hands out a buffer. A caller
    // has to release data after a false answer too.
    EXPECT_FALSE(CSaveSystem::LoadBinFromBuffer(archive.data(), unsigned(archive.size()), data, size));
    EXPECT_EQ(size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], '\0');
    GFree(data);

    const String path = WriteArchive(archive);
    // Cleared so that the check below cannot pass on the pointer just released.
    data = nullptr;
    EXPECT_FALSE(CSaveSystem::LoadBin(path, data, size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], '\0');
    GFree(data);
}

TEST_F(SaveArchive, EntryNamesMatchWithLetterCase)
{
    std::string archive = BuildArchive({{"Meta", "<meta a=\"1\"/>"}, {"BIN", "data"}});
    const String path = WriteArchive(archive);
    bool found = true;
    // "BIN" does not count as "bin", so no buffer is made at all, unlike for an empty entry.
    EXPECT_EQ(ReadBinBothWays(archive, path, found), "(no buffer)");
    EXPECT_FALSE(found);
    EXPECT_FALSE(CSaveSystem::LoadMeta(path));
    EXPECT_FALSE(CSaveSystem::LoadMetaFromBuffer(archive.data(), unsigned(archive.size())));
}

// A FIFO or a device named as an archive (a profile.bin, a quick save) is
// refused with a line before anything waits on it; a blocking open of the
// FIFO would wait for a writer for good.
TEST_F(SaveArchive, WhatIsNotARegularFileIsRefusedBeforeItIsOpened)
{
    ASSERT_EQ(mkfifo(Path("save_quicksave.bin").c_str(), 0600), 0);
    // The game's path and the one the line names (the system's form).
    const std::pair<std::string, std::string> entries[] = {{GamePath("save_quicksave.bin"), Path("save_quicksave.bin")},
                                                           {"/dev/zero", "/dev/zero"}};
    for (const auto& [path, named] : entries)
    {
        SCOPED_TRACE(path);
        CWarningLog log;
        char* data = nullptr;
        int size = -1;
        // Starts as true, so the check below holds only if HasEntry clears it.
        bool isArchive = true;
        EXPECT_FALSE(CSaveSystem::LoadMeta(String(path.c_str())));
        EXPECT_FALSE(CSaveSystem::LoadBin(String(path.c_str()), data, size));
        EXPECT_FALSE(CSaveSystem::HasEntry(String(path.c_str()), "bin", isArchive));
        EXPECT_FALSE(isArchive);
        GFree(data);
        // One line for each of the three calls above, so each reader refuses the path by itself.
        EXPECT_EQ(log.Count("Save archive " + named + " refused (not a regular file)\n"), 3)
            << testing::PrintToString(log.m_lines);
    }
}

TEST_F(SaveArchive, ArchiveThatDoesNotFitTheBufferFails)
{
    std::vector<char> work(4096);
    CSaveArchiveWriter writer(work.data(), uint32_t(work.size()));
    const std::string bytes = IncompressibleBytes(8000);
    // The overflow may show in AddEntry or only in Finish; the test requires just that they do not
    // both succeed. The 8000 bytes do not compress, so they cannot fit into 4096.
    EXPECT_FALSE(writer.AddEntry(String("bin"), bytes.data(), uint32_t(bytes.size())) && writer.Finish());
    EXPECT_LE(writer.Length(), work.size());
}

// --- Damaged archives ---

struct SDamageCase
{
    // Used as the suffix of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    // Takes the intact archive and returns the bytes that the readers are given.
    std::function<std::string(const std::string&)> damage;
    const char* entry;  // the entry whose reader must fail
    const char* reason; // the refusal logged, or null for a silent failure
};

// googletest finds this by its name and signature and prints the case by its name instead of as
// raw bytes.
void PrintTo(const SDamageCase& c, std::ostream* out) { *out << c.name; }

// SaveArchive already brings the googletest fixture base, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class DamagedArchive : public SaveArchive, public testing::WithParamInterface<SDamageCase>
{
};

TEST_P(DamagedArchive, IsRefusedWithoutCrashing)
{
    const SDamageCase& c = GetParam();
    // For the meta case the fault is in the entry's text and the archive itself stays intact. The
    // 3000 bytes that do not compress keep the bin entry large.
    const std::string good = BuildArchive({{"meta", std::string(c.entry) == "meta" ? "not xml <<" : "<meta a=\"1\"/>"},
                                           {"bin", IncompressibleBytes(3000)}});
    ASSERT_FALSE(good.empty());
    std::string archive = c.damage(good);
    const String path = WriteArchive(archive);
    // Starts after the file is written, so the lines counted below come from the readers alone.
    CWarningLog log;
    if (std::string(c.entry) == "bin")
    {
        bool found = true;
        // Only found matters here; the helper itself checks that the buffer and file readers
        // agree.
        ReadBinBothWays(archive, path, found);
        EXPECT_FALSE(found);
    }
    else
    {
        EXPECT_FALSE(CSaveSystem::LoadMeta(path));
        EXPECT_FALSE(CSaveSystem::LoadMetaFromBuffer(archive.data(), unsigned(archive.size())));
    }
    if (!c.reason)
    {
        EXPECT_EQ(log.m_lines.size(), 0u) << testing::PrintToString(log.m_lines);
        return;
    }
    // The order follows ReadBinBothWays, which reads from memory first and then from the file.
    // Both prefixes name the bin entry, so a case with a reason must be a bin case.
    const std::string prefixes[] = {"Save archive <memory>: entry bin refused (",
                                    "Save archive " + std::string(path.c_str()) + ": entry bin refused ("};
    ASSERT_EQ(log.m_lines.size(), 2u) << testing::PrintToString(log.m_lines);
    for (int i = 0; i < 2; ++i)
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        EXPECT_EQ(log.m_lines[size_t(i)].rfind(prefixes[i], 0), 0u) << log.m_lines[size_t(i)];
        EXPECT_NE(log.m_lines[size_t(i)].find(c.reason), std::string::npos) << log.m_lines[size_t(i)];
    }
}

// The two announced sizes are checked against a cap of 67108864 bytes, 64 << 20: 100u << 20 is
// 104857600 and 0xFFFFFFFF is 4294967295, while the entry really holds 3000 bytes. Cutting the
// file in half removes the central directory at the end of the zip, so no entry is found and
// nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchive,
    testing::Values(
        SDamageCase{"not_a_zip", [](const std::string&) { return std::string(4000, 'q'); }, "bin", nullptr},
        SDamageCase{"cut_at_half", [](const std::string& a) { return a.substr(0, a.size() / 2); }, "bin", nullptr},
        SDamageCase{"bin_byte_flipped", [](const std::string& a) { return FlipBinByte(a); }, "bin", "CRC error"},
        SDamageCase{"announces_4_GiB", [](const std::string& a) { return AnnounceBinSize(a, 0xFFFFFFFFu); }, "bin",
                    "uncompressed size 4294967295 above 67108864"},
        SDamageCase{"announces_100_MiB", [](const std::string& a) { return AnnounceBinSize(a, 100u << 20); }, "bin",
                    "uncompressed size 104857600 above 67108864"},
        SDamageCase{"empty_file", [](const std::string&) { return std::string(); }, "bin", nullptr},
        SDamageCase{"meta_not_xml", [](const std::string& a) { return a; }, "meta", nullptr}),
    [](const testing::TestParamInfo<SDamageCase>& info) { return std::string(info.param.name); });

} // namespace
