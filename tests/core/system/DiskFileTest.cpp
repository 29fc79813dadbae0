/*
 * Exercises the disk file functions against real files in a temporary folder: opening, seeking,
 * times, sizes, access rights, copying, moving, deleting and folders. Tests usually prepare files
 * with the fixture's text helpers, call the function under test, then look at the disk again, so
 * that a return value and its effect are both checked. Failure results differ by function: null
 * for a handle, -1 for a size, 0 for a time, false for the rest. Copies that must run out of room
 * happen in a child process, because the limit they set would otherwise stay with the whole test
 * run.
 */
#include "core/system/DiskFile.h"

#include "tests/core/system/TempFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>

using namespace QZSys;

namespace
{
constexpr FileTime kUnixEpoch = 116444736000000000ull; // 1 January 1970 in file time

// Sets access and write time to the same whole second, which lets one expected value serve for
// both. A failed assertion here returns from this helper only; the calling test goes on.
void SetWriteTime(const std::string& path, int64_t seconds)
{
    const struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Runs in a child: copies with files limited to limit bytes and ends with
// status 0 when the copy failed and left no target behind.
[[noreturn]] void CopyUnderFileSizeLimit(const std::string& source, const std::string& target, rlim_t limit)
{
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // reports an error instead, and the copy gets the chance to clean up.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit sizeLimit = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &sizeLimit);
    const bool copied = CopyFile(source.c_str(), target.c_str(), true);
    // Leaves at once, without running exit handlers or static destructors in the child. Status 1
    // covers both a copy that claimed success and a target left on disk.
    std::_Exit(!copied && !IsFileExisting(target.c_str()) ? 0 : 1);
}

// Permission bits of a file, or 0 when it cannot be examined. A missing file therefore looks like
// one without any rights, so callers must know that it exists.
mode_t ModeOf(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
} // namespace

class DiskFile : public CTempFolderTest
{
};

TEST_F(DiskFile, GamePathsOpenTheSameFile)
{
    ASSERT_TRUE(CreateDirectory(GamePath("sub").c_str()));
    WriteText("sub/file.bin", "content");
    const FileHandle file = OpenFile(GamePath("sub/file.bin").c_str(), EFileMode::Read);
    ASSERT_NE(file, nullptr);
    // Zero-filled and larger than the 7 bytes of content, so the text is terminated for the string
    // comparison.
    char bytes[16] = {};
    EXPECT_EQ(ReadFile(file, bytes, sizeof(bytes)), 7u); // fewer at the end of the file
    EXPECT_STREQ(bytes, "content");
    EXPECT_TRUE(CloseFile(file));
    EXPECT_EQ(OpenFile(Path("missing").c_str(), EFileMode::Read), nullptr);
}

TEST_F(DiskFile, ModesCreateTruncateAppendAndAnUnknownModeReads)
{
    const std::string path = Path("modes.txt");
    // Closes the file before returning, so that the bytes have reached the disk when the test
    // reads them back.
    const auto write = [&](EFileMode mode, const char* text)
    {
        const FileHandle file = OpenFile(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        WriteFile(file, text, static_cast<uint32_t>(std::strlen(text)));
        EXPECT_TRUE(CloseFile(file));
    };
    write(EFileMode::Write, "first");
    write(EFileMode::Append, "+more");
    EXPECT_EQ(ReadText("modes.txt"), "first+more");
    write(EFileMode::Write, "new");
    EXPECT_EQ(ReadText("modes.txt"), "new");

    // A value outside the tested modes must open the existing file for reading: the write reports
    // 0 bytes and the content stays "new".
    const FileHandle reading = OpenFile(path.c_str(), static_cast<EFileMode>(7));
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(WriteFile(reading, "x", 1), 0u);
    CloseFile(reading);
    EXPECT_EQ(ReadText("modes.txt"), "new");
}

TEST_F(DiskFile, SeekReturnsThePositionAndOddMethodsSeekFromTheCurrentOne)
{
    WriteText("seek.bin", "0123456789");
    const FileHandle file = OpenFile(Path("seek.bin").c_str(), EFileMode::Read);
    ASSERT_NE(file, nullptr);
    // The position goes 10, 3, 5, 4. The 5 is 3 + 2, which shows that the unknown method counted
    // from the current position; from the start it would have been 2. The read then yields the
    // byte at 4, and the size is still 10 although the position is not at the end.
    EXPECT_EQ(SeekFile(file, 0, EFileSeekMethod::End), 10);
    EXPECT_EQ(SeekFile(file, 3, EFileSeekMethod::Begin), 3);
    EXPECT_EQ(SeekFile(file, 2, static_cast<EFileSeekMethod>(5)), 5);
    EXPECT_EQ(SeekFile(file, -1, EFileSeekMethod::Current), 4);
    char c = 0;
    EXPECT_EQ(ReadFile(file, &c, 1), 1u);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(GetFileSize(file), 10);
    CloseFile(file);
}

// One second is 10000000 units, so 1700000000 seconds after 1970 give 116444736000000000 +
// 17000000000000000 = 133444736000000000. The last case is 2 to the power of 32 and would wrap to
// 0 in a 32-bit time.
TEST_F(DiskFile, TimesCountHundredNanosecondsSince1601)
{
    WriteText("time.txt", "t");
    const std::string path = Path("time.txt");
    const struct
    {
        int64_t seconds;
        FileTime expected;
    } cases[] = {
        {0, kUnixEpoch},
        {1700000000, kUnixEpoch + 1700000000ull * 10000000ull},
        {4294967296LL, kUnixEpoch + 4294967296ull * 10000000ull}, // beyond 2038
    };
    for (const auto& c : cases)
    {
        SetWriteTime(path, c.seconds);
        EXPECT_EQ(GetFileLastWriteTime(path.c_str()), c.expected) << c.seconds;
        const FileHandle file = OpenFile(path.c_str(), EFileMode::Read);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(GetFileLastWriteTime(file), c.expected);
        // Holds because nothing has been read through the handle yet; a read could move the access
        // time.
        EXPECT_EQ(GetFileLastAccessTime(file), c.expected);
        EXPECT_GT(GetFileCreationTime(file), kUnixEpoch + 1500000000ull * 10000000ull); // the status change: now
        CloseFile(file);
    }
    EXPECT_EQ(GetFileLastWriteTime(Path("missing").c_str()), 0u);
    // A variable of the handle type selects the overloads that take a handle, not those that take
    // a path.
    const FileHandle none = nullptr;
    EXPECT_EQ(GetFileLastWriteTime(none), 0u);
    EXPECT_EQ(GetFileSize(none), -1);
}

TEST_F(DiskFile, SizesAndExistence)
{
    WriteText("sized.bin", std::string(1234, 's'));
    EXPECT_EQ(GetFileSize(GamePath("sized.bin").c_str()), 1234);
    // A missing file gives -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(GetFileSize(Path("missing").c_str()), -1);
    EXPECT_TRUE(IsFileExisting(Path("sized.bin").c_str()));
    EXPECT_TRUE(IsFileExisting(m_folder.c_str())); // a folder counts
    EXPECT_FALSE(IsFileExisting(Path("missing").c_str()));
}

TEST_F(DiskFile, AccessRightsSwitchTheWriteBits)
{
    WriteText("rights.txt", "r");
    const std::string path = Path("rights.txt");
    EXPECT_EQ(GetFileAccessRights(Path("missing").c_str()), EFileAccessRights::None);
    EXPECT_FALSE(SetFileAccessRights(path.c_str(), EFileAccessRights::None));
    EXPECT_FALSE(SetFileAccessRights(Path("missing").c_str(), EFileAccessRights::ReadOnly));

    ASSERT_TRUE(SetFileAccessRights(path.c_str(), EFileAccessRights::ReadOnly));
    // The mode bits are compared directly because this holds for the superuser too, unlike the
    // rights reported below.
    EXPECT_EQ(ModeOf(path) & 0222, 0u);
    if (geteuid() != 0) // the superuser may write anything
    {
        EXPECT_EQ(GetFileAccessRights(path.c_str()), EFileAccessRights::ReadOnly);
    }

    ASSERT_TRUE(SetFileAccessRights(path.c_str(), EFileAccessRights::ReadWrite));
    // Write permission comes back for owner, group and others alike, not just for the owner.
    EXPECT_EQ(ModeOf(path) & 0222, 0222u);
    EXPECT_EQ(GetFileAccessRights(path.c_str()), EFileAccessRights::ReadWrite);
}

TEST_F(DiskFile, CopyRespectsOverwriteAndCopiesEveryChunk)
{
    // 65537 bytes: two blocks of 32768 and one byte more, so a copy working in such blocks must
    // also handle a last, nearly empty one.
    const std::string source(2 * 32768 + 1, 'c');
    WriteText("source.bin", source);
    WriteText("target.bin", "old");
    EXPECT_FALSE(CopyFile(Path("source.bin").c_str(), Path("target.bin").c_str(), false));
    EXPECT_EQ(ReadText("target.bin"), "old");
    EXPECT_EQ(ReadText("source.bin"), source);

    EXPECT_TRUE(CopyFile(GamePath("source.bin").c_str(), GamePath("target.bin").c_str(), true));
    EXPECT_EQ(ReadText("target.bin"), source);

    // A missing source must fail before the target is touched: an existing target keeps its
    // content even with overwriting allowed, and a new one is not created.
    EXPECT_FALSE(CopyFile(Path("missing").c_str(), Path("target.bin").c_str(), true));
    EXPECT_EQ(ReadText("target.bin"), source);
    EXPECT_FALSE(CopyFile(Path("missing").c_str(), Path("new.bin").c_str(), true));
    EXPECT_FALSE(Exists("new.bin"));
}

TEST_F(DiskFile, CopyThatCannotWriteEverythingFailsAndRemovesThePartialTarget)
{
    // A file-size limit makes the copy's writes fail: in the middle of the
    // copy for a large source, and only when the target is closed (its
    // buffered bytes flushed) for a small one.
    const struct
    {
        size_t sourceBytes;
        rlim_t limit;
    } cases[] = {{100000, 40000}, {100, 50}};
    for (const auto& c : cases)
    {
        WriteText("big.bin", std::string(c.sourceBytes, 'b'));
        const std::string source = Path("big.bin");
        const std::string target = Path("partial.bin");
        // The copy runs in a child process, so the lowered limit and the ignored signal end with
        // it and the next round can write its source in full.
        EXPECT_EXIT(CopyUnderFileSizeLimit(source, target, c.limit), ::testing::ExitedWithCode(0), "") << c.sourceBytes;
    }
}

// The POSIX rename call silently replaces an existing target file, so the refusal has to come from
// MoveFile itself. The last move fails because its source has already gone.
TEST_F(DiskFile, MoveNeverReplacesAnExistingTarget)
{
    WriteText("from.txt", "moving");
    WriteText("taken.txt", "taken");
    EXPECT_FALSE(MoveFile(Path("from.txt").c_str(), Path("taken.txt").c_str()));
    EXPECT_EQ(ReadText("taken.txt"), "taken");
    EXPECT_TRUE(MoveFile(GamePath("from.txt").c_str(), GamePath("to.txt").c_str()));
    EXPECT_FALSE(Exists("from.txt"));
    EXPECT_EQ(ReadText("to.txt"), "moving");
    EXPECT_FALSE(MoveFile(Path("from.txt").c_str(), Path("again.txt").c_str()));
}

TEST_F(DiskFile, DeleteRemovesOnlyExistingFiles)
{
    WriteText("doomed.txt", "d");
    EXPECT_TRUE(DeleteFile(GamePath("doomed.txt").c_str()));
    EXPECT_FALSE(Exists("doomed.txt"));
    EXPECT_FALSE(DeleteFile(Path("doomed.txt").c_str()));
}

// The cases depend on their order. Creating "new" again succeeds because the folder is already
// there, while a plain file of that name is a failure. "missing/child" fails since parents are not
// created, and "new/child" works because "new" exists by then.
TEST_F(DiskFile, FoldersAreCreatedOneLevelAndRemovedWhenEmpty)
{
    WriteText("plain.txt", "p");
    const struct
    {
        const char* name;
        bool expected;
    } cases[] = {
        {"new", true}, {"new", true}, {"plain.txt", false}, {"missing/child", false}, {"new/child", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateDirectory(GamePath(c.name).c_str()), c.expected) << c.name;

    // Removal has to go from the inside out: "new" is refused while it holds "child", goes once
    // that is removed, and a second removal fails.
    EXPECT_FALSE(DeleteDirectory(Path("new").c_str())); // not empty
    EXPECT_TRUE(DeleteDirectory(GamePath("new/child").c_str()));
    EXPECT_TRUE(DeleteDirectory(Path("new").c_str()));
    EXPECT_FALSE(Exists("new"));
    EXPECT_FALSE(DeleteDirectory(Path("new").c_str()));
}
