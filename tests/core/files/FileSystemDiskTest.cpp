// The file system against the disk's faults and strange entries: what is
// not a regular file is refused before anything waits on it, a write that
// fails at its close is a failure, and a replaced file is the whole old or
// the whole new one whatever happens during the write.
#include "tests/core/files/FileSystemTestSupport.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using FileSystemDiskTest = CFileSystemTest;

// Runs body in a child process and answers its wait status: what a kill or
// a resource limit does to the writer stays out of the test's process.
template <class TBody>
int InChild(TBody body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// A FIFO (whose blocking open would wait for a writer or a reader for good),
// a device and a folder, each opened for reading and for writing: refused at
// once with a warning that names the path, and the entry left as it was.
TEST_F(FileSystemDiskTest, WhatIsNotARegularFileIsRefusedWithALine)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    const std::string entries[] = {Path("pipe"), "/dev/null", Path("folder")};
    for (const std::string& entry : entries)
    {
        SCOPED_TRACE(entry);
        const String path(entry.c_str());
        const std::string line = "CFileStd: '" + entry + "' is not a regular file; it is not opened\n";
        const std::string kept = "CFileSystem: '" + entry + "' is not a regular file; it is not replaced\n";
        {
            CWarningLog log;
            auto reader = Files().OpenFileForRead(path, false);
            EXPECT_FALSE(reader->GetFile()->IsValid() && !reader->GetFile()->IsPacked());
            EXPECT_TRUE(log.HasLine(line)) << testing::PrintToString(log.m_lines);
        }
        {
            CWarningLog log;
            EXPECT_FALSE(Files().WriteBufferToFile(path, "x", 1));
            EXPECT_FALSE(Files().ReplaceFileWithBuffer(path, "x", 1));
            EXPECT_TRUE(log.HasLine(line)) << testing::PrintToString(log.m_lines);
            EXPECT_TRUE(log.HasLine(kept)) << testing::PrintToString(log.m_lines);
        }
    }
    struct stat status = {};
    ASSERT_EQ(stat(Path("pipe").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(Exists("pipe.tmp"));
}

// A full disk shows as a failed close when the bytes fit the stream's
// buffer (a file-size limit stands for it here): the write is a failure, and
// a replacement leaves the old file whole and no temporary file behind.
TEST_F(FileSystemDiskTest, AWriteThatFailsAtItsCloseIsAFailure)
{
    WriteText("config.cfg", "old settings\n");
    const String plain = Game("plain.cfg");
    const String config = Game("config.cfg");
    const int status = InChild(
        [&]
        {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            const std::string text(2000, 'n');
            const bool written = Files().WriteBufferToFile(plain, text.data(), uint32_t(text.size()));
            const bool replaced = Files().ReplaceFileWithBuffer(config, text.data(), uint32_t(text.size()));
            return (written ? 1 : 0) | (replaced ? 2 : 0);
        });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the plain write, 2: the replacement reported success";
    EXPECT_EQ(ReadText("config.cfg"), "old settings\n");
    EXPECT_FALSE(Exists("config.cfg.tmp"));
}

// A writer killed in the middle of a replacement (between two of its
// writes) leaves the old file whole; what it left beside it is the
// temporary file alone. A replacement that completes leaves the new file.
TEST_F(FileSystemDiskTest, AReplacementKilledMidwayLeavesTheOldFileWhole)
{
    WriteText("binds.cfg", "bind w \"+forward\"\r\n");
    const String path = Game("binds.cfg");
    const int status = InChild(
        [&]
        {
            Files().ReplaceFileWith(
                path,
                [](CFileWriterContainer& writer, const void*)
                {
                    writer.Printf("bind a \"+left\"\r\n");
                    writer.GetFile()->FlushBuffers();
                    raise(SIGKILL);
                    return writer.Printf("bind d \"+right\"\r\n");
                },
                nullptr);
            return 0;
        });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadText("binds.cfg"), "bind w \"+forward\"\r\n");
    EXPECT_EQ(ReadText("binds.cfg.tmp"), "bind a \"+left\"\r\n");

    const std::string text = "bind s \"+back\"\r\n";
    ASSERT_TRUE(Files().ReplaceFileWithBuffer(path, text.data(), uint32_t(text.size())));
    EXPECT_EQ(ReadText("binds.cfg"), text);
    EXPECT_FALSE(Exists("binds.cfg.tmp"));
}

} // namespace
