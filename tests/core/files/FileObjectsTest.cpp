// The file objects on their own: in-memory files over a storage, disk files
// in a temporary folder.
#include "core/files/FileStd.h"
#include "core/files/FileVirtual.h"
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace
{

// Built from pointer and count, so a zero byte in the storage would be compared too and no
// terminator is needed.
std::string BytesOf(const CVirtualFileStorage& storage) { return std::string(storage.Data(), storage.Count()); }

TEST(FileVirtual, WriteOverwritesFromThePositionAndGrowsToTheExactEnd)
{
    struct Case
    {
        int32_t position;
        const char* written;
        const char* expected;
    };
    // The second case starts on the last byte: position 9 overwrites the '9' and adds two bytes,
    // which gives 12. The third writes nothing at the very end, and the fourth replaces all ten
    // bytes and adds one.
    const Case cases[] = {
        {2, "abc", "01abc56789"},
        {9, "abc", "012345678abc"},
        {10, "", "0123456789"},
        {0, "abcdefghijk", "abcdefghijk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CVirtualFileStorage storage = StorageOf("0123456789");
        CFileVirtual file(storage);
        EXPECT_TRUE(file.SetPositionToBegin(c.position));
        const uint32_t count = uint32_t(std::strlen(c.written));
        EXPECT_EQ(file.Write(c.written, count), count);
        EXPECT_EQ(BytesOf(storage), c.expected);
        // The position moves by the bytes written: 9 + 3 = 12 in the second case, which is also
        // the new end.
        EXPECT_EQ(file.GetPosition(), c.position + int32_t(count));
        // No growth reserve: a growing write reallocates to the exact size.
        if (storage.Count() > 10)
        {
            EXPECT_EQ(storage.Capacity(), storage.Count());
        }
    }
}

TEST(FileVirtual, PositionsAreClampedToTheData)
{
    CVirtualFileStorage storage = StorageOf("0123456789");
    CFileVirtual file(storage);
    EXPECT_TRUE(file.SetPositionToBegin(2));
    // 2 - 5 would be -3. The move still reports success and stops at 0, so the return value does
    // not tell that it was cut short.
    EXPECT_TRUE(file.SetPosition(-5));
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_TRUE(file.SetPositionToBegin(100));
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_TRUE(file.Eof());

    char bytes[4];
    EXPECT_EQ(file.Read(bytes, 4), 0u);
    // Back from 10 to 7, which leaves three bytes. The read of four returns that smaller count,
    // and the string is built with it because the buffer gets no terminator.
    EXPECT_TRUE(file.SetPosition(-3));
    EXPECT_EQ(file.Read(bytes, 4), 3u);
    EXPECT_EQ(std::string(bytes, 3), "789");

    // Several files over one storage keep their own positions.
    CFileVirtual other(storage);
    EXPECT_EQ(other.GetPosition(), 0);

    CVirtualFileStorage empty;
    // A storage that holds no data gives a file that is not valid, although the storage object
    // itself exists.
    EXPECT_FALSE(CFileVirtual(empty).IsValid());
}

class FileStdTest : public CTempFolderTest
{
};

TEST_F(FileStdTest, CreateWriterMakesTheMissingFoldersOutermostFirst)
{
    // A path that begins with a separator: the empty prefix is skipped.
    const std::string path = GamePath("one\\two\\file.bin");
    CFileStd file;
    ASSERT_TRUE(file.CreateWriter(String(path.c_str()), false));
    EXPECT_STREQ(file.GetName().c_str(), path.c_str());
    EXPECT_EQ(file.Write("abc", 3), 3u);
    // Closed before the text is read back, because written bytes may still sit in the stream's
    // buffer until then.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadText("one/two/file.bin"), "abc");

    // Appending keeps what is there.
    ASSERT_TRUE(file.CreateWriter(String(path.c_str()), true));
    EXPECT_EQ(file.Write("de", 2), 2u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadText("one/two/file.bin"), "abcde");

    // A parent that is a file cannot be made: the writer stays closed.
    WriteText("plain", "x");
    EXPECT_FALSE(file.CreateWriter(String(GamePath("plain\\sub\\file.bin").c_str()), false));
    EXPECT_FALSE(file.IsValid());
    // The same object held a path a moment ago; a failed open must not leave the old or the
    // refused name behind.
    EXPECT_TRUE(file.GetName().IsEmpty());
}

TEST_F(FileStdTest, ClosedFileAnswersWithFailure)
{
    CFileStd file;
    // The failed open leaves the object closed, and the calls below rely on that state.
    EXPECT_FALSE(file.CreateReader(String(GamePath("missing.bin").c_str())));
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_FALSE(file.FlushBuffers());
    // Size and position use -1 for failure, since 0 is a real answer for an empty file or its
    // start. The time below uses 0 instead.
    EXPECT_EQ(file.GetSize(), -1);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_FALSE(file.SetPositionToBegin(0));
    EXPECT_FALSE(file.SetPositionToEnd());
    EXPECT_EQ(file.GetLastWriteTime(), 0u);
    // A closed file does not report its end, so a loop that waits for Eof alone would not stop on
    // it.
    EXPECT_FALSE(file.Eof());
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.GetName().IsEmpty());
}

TEST_F(FileStdTest, OpenFileReportsSizePositionAndTimes)
{
    WriteText("data.bin", "0123456789");
    // 1 January 2000, 00:00 UTC, as the file's last write time.
    const time_t seconds = 946684800;
    utimbuf times{seconds, seconds};
    // utime sets the access and the write time together. It cannot set the creation time, which is
    // why that one is checked below for being nonzero and no more.
    ASSERT_EQ(utime(Path("data.bin").c_str(), &times), 0);

    CFileStd file;
    ASSERT_TRUE(file.CreateReader(String(GamePath("data.bin").c_str())));
    EXPECT_EQ(file.GetSize(), 10);
    // The seconds are widened to 64 bits before they are scaled: 946684800 * 10000000 +
    // 116444736000000000 = 125911584000000000. The times are compared before anything is read,
    // because a read may move the access time.
    EXPECT_EQ(file.GetLastWriteTime(), uint64_t(seconds) * 10000000u + 116444736000000000ull);
    EXPECT_EQ(file.GetLastAccessTime(), uint64_t(seconds) * 10000000u + 116444736000000000ull);
    EXPECT_NE(file.GetCreationTime(), 0u);

    EXPECT_TRUE(file.SetPositionToEnd());
    EXPECT_TRUE(file.Eof());
    // The step counts from the current position: 10 - 4 = 6, and leaving the end clears Eof.
    EXPECT_TRUE(file.SetPosition(-4));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_FALSE(file.Eof());

    // Reopening closes the file first.
    ASSERT_TRUE(file.CreateReader(String(GamePath("data.bin").c_str())));
    // The position 6 of the first opening is gone: the reopened file starts at its first byte.
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_TRUE(file.Close());
}

} // namespace
