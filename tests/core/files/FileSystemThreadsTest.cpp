// Several threads using one file system at once: in-memory files registered,
// read, written and removed beside reads of one shared disk file.
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using FileSystemThreadsTest = CFileSystemTest;

// Four threads share one file system. Each spends 200 rounds on an in-memory file of its own while
// also reading one disk file common to all of them. The workers only count mismatches, and the
// main thread asserts on the counts after joining them.
TEST_F(FileSystemThreadsTest, ThreadsOpenInMemoryAndDiskFilesTogether)
{
    WriteText("data/shared.txt", "shared text");
    // Files() builds the file system on first use without a lock, so it must run before a thread
    // starts.
    CFileSystem& files = Files();
    constexpr int ThreadCount = 4;
    constexpr int Rounds = 200;
    // One slot per thread: distinct int elements may be written at once without a lock.
    std::vector<int> failures(ThreadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const String own = Game("memory" + std::to_string(t) + ".txt");
                const String shared = Game("data/shared.txt");
                for (int round = 0; round < Rounds; ++round)
                {
                    const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(round);
                    files.SetVirtualFile(own, text.c_str(), uint32_t(text.size()));
                    failures[t] += files.ReadFileToString(own).c_str() != text;
                    {
                        auto writer = files.OpenFileForWrite(own);
                        failures[t] += writer->Put(uint8_t('T')) != 1;
                    }
                    // The round's text began with a lower-case t, so a capital one proves the
                    // write.
                    failures[t] += files.ReadFileToString(own).c_str()[0] != 'T';
                    failures[t] += !files.IsFileExisting(shared);
                    failures[t] += files.ReadFileToString(shared) != String("shared text");
                    failures[t] += !files.RemoveVirtualFile(own);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < ThreadCount; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
