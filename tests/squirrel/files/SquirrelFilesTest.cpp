// The script libraries' file hooks: handles, open modes, reads, writes and
// seeks through readers and writers, in-memory ("V") files, and handles that
// name no open file.
#include "squirrel/files/SquirrelFileOperations.h"
#include "squirrel/files/SquirrelFiles.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/log/LogOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Keeps the warnings that reach the log.
class CWarningRecorder : public CLog
{
public:
    // The mask lets only warnings through, so a test can compare m_texts as a whole with the lines
    // it expects.
    CWarningRecorder() { SetMask(LOG_WARNING); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

// A handle is a number carried in a pointer and is not an address. Going through uintptr_t keeps
// both casts well formed where pointers are wider than 32 bits.
void* AsHandle(uint32_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
uint32_t ValueOf(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Each test runs on a new fixture object and so on empty tables. The literal handle values
// expected below rely on this, since the first reader or writer of a test has to get index 0.
class SquirrelFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks find their tables through this global, so it has to be set before a test opens
        // anything.
        GSquirrelFileTables = &m_tables;
        GLogSystem.TraceLog(&m_log);
    }
    void TearDown() override
    {
        // The log system must let go of m_log here, because the recorder is a member and dies with
        // the fixture.
        GLogSystem.UnTraceLog(&m_log);
        GSquirrelFileTables = nullptr;
        // Loose files stay on disk after their handles are closed, so they are removed one by one.
        // In-memory files are left registered, which is why the tests use different names.
        for (const std::string& path : m_looseFiles)
            GFileSystem.RemoveFile(String(path.c_str()));
    }

    // An in-memory file holding text.
    static std::string MemoryFile(const std::string& name, const std::string& text)
    {
        const std::string path = "sqfiles_test\\" + name;
        // The length is passed separately, so no terminating zero becomes part of the file.
        GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), static_cast<uint32_t>(text.size()));
        return path;
    }

    // A loose file holding text, written through the hooks; readers of it
    // are preloaded.
    std::string LooseFile(const std::string& name, const std::string& text)
    {
        const std::string path = "sqfiles_test_" + name;
        // The path is noted before anything is written, so TearDown removes the file even when an
        // expectation below fails.
        m_looseFiles.push_back(path);
        void* writer = GSquirrelOpenFile(path.c_str(), "wb+");
        EXPECT_NE(writer, nullptr);
        EXPECT_EQ(GSquirrelFileWrite(const_cast<char*>(text.data()), 1, static_cast<int>(text.size()), writer),
                  static_cast<int>(text.size()));
        // The writer is closed before the path is handed back, so a reader opened by the caller
        // does not compete with an open writer.
        EXPECT_EQ(GSquirrelFClose(writer), 0);
        return path;
    }

    // Reads in pieces of up to 64 bytes until a read gives nothing, which leaves the handle at its
    // end. A handle of no open file gives an empty string, because its first read already returns
    // 0.
    static std::string ReadAll(void* handle)
    {
        std::string text;
        char buffer[64];
        int n;
        while ((n = GSquirrelFileRead(buffer, 1, sizeof(buffer), handle)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    CSquirrelFileTables m_tables;
    CWarningRecorder m_log;
    std::vector<std::string> m_looseFiles;
};

// A reader handle is 0x20000 plus the index of its table entry, so three opens give indexes 0, 1
// and 2.
TEST_F(SquirrelFilesTest, ReaderHandlesCountUpAndClosedMiddleEntriesStayEmpty)
{
    const std::string path = MemoryFile("a.txt", "abc");
    void* first = GSquirrelOpenFile(path.c_str(), "rb");
    void* second = GSquirrelOpenFile(path.c_str(), "rb");
    void* third = GSquirrelOpenFile(path.c_str(), "rb");
    EXPECT_EQ(ValueOf(first), 0x20000u);
    EXPECT_EQ(ValueOf(second), 0x20001u);
    EXPECT_EQ(ValueOf(third), 0x20002u);

    // Closing index 1 leaves an empty entry, since removing it would shift index 2 under a handle
    // still in use. The count stays 3, and the next open gets index 3 instead of filling the gap.
    EXPECT_EQ(GSquirrelFClose(second), 0);
    EXPECT_EQ(m_tables.GetFileReaderCount(), 3u);
    void* fourth = GSquirrelOpenFile(path.c_str(), "rb");
    EXPECT_EQ(ValueOf(fourth), 0x20003u);

    EXPECT_EQ(GSquirrelFClose(fourth), 0);
    EXPECT_EQ(GSquirrelFClose(third), 0);
    // With indexes 3 and 2 closed, the empty entry 1 is at the end of the table too. All three are
    // dropped and the count falls from 4 to 1.
    EXPECT_EQ(m_tables.GetFileReaderCount(), 1u);
    // Trimming the end must leave entry 0 as it was, so the oldest handle still reads its whole
    // file.
    EXPECT_EQ(ReadAll(first), "abc");
    EXPECT_EQ(GSquirrelFClose(first), 0);
    EXPECT_EQ(m_tables.GetFileReaderCount(), 0u);
}

TEST_F(SquirrelFilesTest, InMemoryWriteIsReadBackByPath)
{
    const std::string path = "sqfiles_test\\written.txt";
    void* writer = GSquirrelOpenFile(path.c_str(), "wbV+");
    // Writers have a table and a flag of their own: 0x10000 plus the index.
    EXPECT_EQ(ValueOf(writer), 0x10000u);
    char text[] = "hello script";
    // The result counts bytes, where fwrite would count items: 6 items of 2 bytes give 12.
    EXPECT_EQ(GSquirrelFileWrite(text, 2, 6, writer), 12);
    EXPECT_EQ(GSquirrelFTell(writer), 12);
    EXPECT_EQ(GSquirrelFFlush(writer), 0);
    EXPECT_EQ(GSquirrelFClose(writer), 0);
    EXPECT_EQ(m_tables.GetFileWriterCount(), 0u);

    // The in-memory file stays registered and wins over any loose file.
    void* reader = GSquirrelOpenFile(path.c_str(), "rbV");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(reader), "hello script");
    // ReadAll has moved the reader to the end, so end of file is reported without a further read.
    EXPECT_NE(GSquirrelFEOF(reader), 0);
    EXPECT_EQ(GSquirrelFClose(reader), 0);
}

TEST_F(SquirrelFilesTest, ModesPickTheKindOrAreRefused)
{
    struct SCase
    {
        const char* mode;
        uint32_t flag; // 0: refused
        const char* warning;
    };
    const std::string path = MemoryFile("modes.txt", "x");
    const std::string refused = "Error opening file! " + path + "\n";
    // The order of the characters matters: "+r" opens a reader, but "r+" asks for both directions
    // and is refused. A plus after "w" is accepted and still gives a writer only. "b" and "V" pick
    // no kind by themselves, so "bV" fails like an empty mode, with the general message that names
    // the path.
    const SCase cases[] = {
        {"rb", 0x20000, nullptr},
        {"rbV", 0x20000, nullptr},
        {"+r", 0x20000, nullptr},
        {"wbV+", 0x10000, nullptr},
        {"w+", 0x10000, nullptr},
        {"r+", 0, "Error opening file! Read&write file access is not supported!\n"},
        {"rw", 0, "Error opening file! Read&write file access is not supported!\n"},
        {"wr", 0, "Error opening file! Read&write file access is not supported!\n"},
        {"ab", 0, "Error opening file! File append not supported!\n"},
        {"", 0, refused.c_str()},
        {"bV", 0, refused.c_str()},
    };
    for (const SCase& c : cases)
    {
        // Cleared for each mode, so the comparisons below see only what this one open logged.
        m_log.m_texts.clear();
        void* handle = GSquirrelOpenFile(path.c_str(), c.mode);
        if (c.flag)
        {
            // Masking off the low 16 bits removes the index and leaves the kind flag: 0x20000
            // stays 0x20000 whichever entry was used.
            EXPECT_EQ(ValueOf(handle) & ~0xFFFFu, c.flag) << c.mode;
            EXPECT_EQ(GSquirrelFClose(handle), 0) << c.mode;
            EXPECT_TRUE(m_log.m_texts.empty()) << c.mode;
        }
        else
        {
            EXPECT_EQ(handle, nullptr) << c.mode;
            // Comparing the whole list also proves that a refused mode logs exactly one warning,
            // with no second general one after the specific text.
            EXPECT_EQ(m_log.m_texts, std::vector<std::string>{c.warning}) << c.mode;
        }
        // The in-memory file is rewritten by the "V" writes; put it back.
        MemoryFile("modes.txt", "x");
    }
}

TEST_F(SquirrelFilesTest, MissingFileIsNotOpened)
{
    EXPECT_EQ(GSquirrelOpenFile("sqfiles_test\\no such file.txt", "rb"), nullptr);
    EXPECT_EQ(m_log.m_texts, std::vector<std::string>{"Error opening file! sqfiles_test\\no such file.txt\n"});
    // A failed open must not leave an entry behind, or later handles would start at a higher
    // index.
    EXPECT_EQ(m_tables.GetFileReaderCount(), 0u);
}

TEST_F(SquirrelFilesTest, PreloadedReaderReadsSeeksAndStopsAtItsSize)
{
    const std::string path = LooseFile("preload.bin", "0123456789ABC");
    void* reader = GSquirrelOpenFile(path.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // The rest of the test is about the preloaded case, so it stops here if the file was opened in
    // another way. The reader's operations are looked up by the handle's number.
    ASSERT_TRUE(CSquirrelFileReaderOperations::Get(ValueOf(reader))->IsPreloaded());

    char buffer[16] = {};
    EXPECT_EQ(GSquirrelFileRead(buffer, 2, 4, reader), 8); // 8 bytes of 13
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    // A short read gives back all the bytes left, even when they do not make whole items: 13 - 8 =
    // 5 bytes is two items of 2 and one odd byte.
    EXPECT_EQ(GSquirrelFileRead(buffer, 2, 4, reader), 5); // only 5 left
    EXPECT_EQ(std::string(buffer, 5), "89ABC");
    EXPECT_EQ(GSquirrelFileRead(buffer, 2, 4, reader), 0);

    // The third argument is the origin, numbered as for fseek: 0 is the start, 1 the current
    // position and 2 the end. The result is 0 on success. From here the positions are 2, then 2 +
    // 3 = 5, then 13 - 3 = 10.
    EXPECT_EQ(GSquirrelFileSeek(reader, 2, 0), 0);
    EXPECT_EQ(GSquirrelFTell(reader), 2);
    EXPECT_EQ(GSquirrelFEOF(reader), 0);
    EXPECT_EQ(GSquirrelFileSeek(reader, 3, 1), 0);
    EXPECT_EQ(GSquirrelFTell(reader), 5);
    EXPECT_EQ(GSquirrelFileSeek(reader, -3, 2), 0);
    EXPECT_EQ(GSquirrelFTell(reader), 10);
    EXPECT_EQ(GSquirrelFileSeek(reader, 10, 2), 0); // past the end: held at the size
    EXPECT_EQ(GSquirrelFTell(reader), 13);
    EXPECT_NE(GSquirrelFEOF(reader), 0);
    EXPECT_EQ(GSquirrelFileSeek(reader, -100, 1), 0); // before the start: held at 0
    EXPECT_EQ(GSquirrelFTell(reader), 0);
    // Origin 3 does not exist, so the seek reports failure with 1.
    EXPECT_EQ(GSquirrelFileSeek(reader, 0, 3), 1);
    EXPECT_EQ(GSquirrelFFlush(reader), 0);
    EXPECT_EQ(GSquirrelFClose(reader), 0);
}

TEST_F(SquirrelFilesTest, WriterSeeksThroughItsFile)
{
    const std::string path = "sqfiles_test\\seek.txt";
    void* writer = GSquirrelOpenFile(path.c_str(), "wbV");
    ASSERT_NE(writer, nullptr);
    char text[] = "abcdef";
    EXPECT_EQ(GSquirrelFileWrite(text, 1, 6, writer), 6);
    EXPECT_EQ(GSquirrelFileSeek(writer, 1, 0), 0);
    EXPECT_EQ(GSquirrelFTell(writer), 1);
    // Writing "de" at position 1 replaces "bc", so "abcdef" becomes "adedef". The bytes after the
    // new position must survive, as seeking back does not shorten the file.
    EXPECT_EQ(GSquirrelFileWrite(text + 3, 1, 2, writer), 2);
    EXPECT_EQ(GSquirrelFileSeek(writer, 0, 7), 1);
    EXPECT_EQ(GSquirrelFClose(writer), 0);

    void* reader = GSquirrelOpenFile(path.c_str(), "rbV");
    EXPECT_EQ(ReadAll(reader), "adedef");
    EXPECT_EQ(GSquirrelFClose(reader), 0);
}

TEST_F(SquirrelFilesTest, HandlesOfNoOpenFileTouchNeitherTable)
{
    const std::string path = MemoryFile("guard.txt", "data");
    void* reader = GSquirrelOpenFile(path.c_str(), "rb");
    void* writer = GSquirrelOpenFile("sqfiles_test\\guard_out.txt", "wbV");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);

    // One reader and one writer stay open throughout, so a hook that picked the wrong table or
    // ignored the flags would find a real entry at index 0.
    char buffer[8] = {};
    // The wrong kind: a read through a writer, a write through a reader.
    EXPECT_EQ(GSquirrelFileRead(buffer, 1, 4, writer), 0);
    EXPECT_EQ(GSquirrelFileWrite(buffer, 1, 4, reader), 0);

    const void* unknown[] = {
        AsHandle(0x20001), // beyond the reader table
        AsHandle(0x10005), // beyond the writer table
        AsHandle(0x30000), // both flags
        AsHandle(0x60000), // a bit above the flags
        nullptr,           // no file
    };
    // Each hook has its own failure result: 0 bytes for reads and writes, 1 for seek, flush and
    // close, and -1 for tell. End of file is reported as reached, so a loop that reads until the
    // end stops.
    for (const void* h : unknown)
    {
        void* handle = const_cast<void*>(h);
        EXPECT_EQ(GSquirrelFileRead(buffer, 1, 4, handle), 0);
        EXPECT_EQ(GSquirrelFileWrite(buffer, 1, 4, handle), 0);
        EXPECT_EQ(GSquirrelFileSeek(handle, 0, 0), 1);
        EXPECT_EQ(GSquirrelFTell(handle), -1);
        EXPECT_EQ(GSquirrelFFlush(handle), 1);
        EXPECT_NE(GSquirrelFEOF(handle), 0);
        EXPECT_EQ(GSquirrelFClose(handle), 1);
    }
    EXPECT_EQ(m_tables.GetFileReaderCount(), 1u);
    EXPECT_EQ(m_tables.GetFileWriterCount(), 1u);

    // A closed handle is no longer open; closing it again changes nothing.
    EXPECT_EQ(GSquirrelFClose(reader), 0);
    // The first close already emptied the entry, so the number no longer leads to a reader and the
    // second close returns 1.
    EXPECT_EQ(GSquirrelFClose(reader), 1);
    EXPECT_EQ(GSquirrelFileRead(buffer, 1, 4, reader), 0);
    EXPECT_EQ(GSquirrelFClose(writer), 0);
    EXPECT_EQ(GSquirrelFClose(writer), 1);
}

TEST_F(SquirrelFilesTest, NegativeOrOverflowingSizesReadNothing)
{
    const std::string path = MemoryFile("sizes.txt", "data");
    void* reader = GSquirrelOpenFile(path.c_str(), "rb");
    char buffer[8] = {};
    EXPECT_EQ(GSquirrelFileRead(buffer, -1, 4, reader), 0);
    // 0x10000 * 0x10000 is 2 to the power of 32, which wraps to 0 in 32 bits, so the product
    // cannot be trusted as a length for the 8-byte buffer.
    EXPECT_EQ(GSquirrelFileRead(buffer, 0x10000, 0x10000, reader), 0);
    // The two refused reads must not have moved the position: all 4 bytes of the file are still
    // there to read.
    EXPECT_EQ(GSquirrelFileRead(buffer, 4, 1, reader), 4);
    EXPECT_EQ(GSquirrelFClose(reader), 0);
}

TEST_F(SquirrelFilesTest, TableRefusesAHandleBeyondItsIndexBits)
{
    // A table of its own is filled here, so the one the hooks use stays empty.
    CSquirrelFileTables tables;
    const CSquirrelFileReaderPtr reader =
        GFileSystem.OpenFileForRead(String(MemoryFile("full.txt", "x").c_str()), false);
    uint32_t last = 0;
    for (uint32_t i = 0; i < CSquirrelFileTables::MaxEntries; ++i)
        last = tables.PushFileReader(reader);
    // The last index that fits in 16 bits is 0xFFFF, giving 0x20000 + 0xFFFF = 0x2FFFF. One more
    // would carry into the flags and give 0x30000, which has both the reader and the writer flag.
    // The push returns 0 instead, the value of no file, and adds no entry.
    EXPECT_EQ(last, 0x2FFFFu);
    EXPECT_EQ(tables.PushFileReader(reader), 0u);
    EXPECT_EQ(tables.GetFileReaderCount(), CSquirrelFileTables::MaxEntries);
}

TEST_F(SquirrelFilesTest, OpensNothingWithoutTables)
{
    // The file exists and the mode is valid, so the missing tables are the only reason left for
    // the open to fail.
    GSquirrelFileTables = nullptr;
    EXPECT_EQ(GSquirrelOpenFile(MemoryFile("none.txt", "x").c_str(), "rb"), nullptr);
}
} // namespace
