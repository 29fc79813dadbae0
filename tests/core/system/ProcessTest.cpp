#include "core/system/Process.h"

#include "tests/core/system/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The exit status of the one child started by the test (waits for it).
int ReapChild()
{
    int status = 0;
    if (waitpid(-1, &status, 0) <= 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

class Process : public CTempFolderTest
{
};

TEST_F(Process, WordsReachTheProgramAsArgumentsWithoutAShell)
{
    // Shell syntax in a word stays part of the file name.
    std::string command = "/usr/bin/touch " + Path("one") + " " + Path("two;three") + " " + Path("$(four)");
    // No wait flag: its one poll may reap a quick child before ReapChild can.
    EXPECT_TRUE(QZSys::StartProcess(command.data(), false, nullptr));
    EXPECT_EQ(ReapChild(), 0);
    EXPECT_TRUE(Exists("one"));
    EXPECT_TRUE(Exists("two;three"));
    EXPECT_TRUE(Exists("$(four)"));
}

TEST_F(Process, TheChildWorksInTheGivenFolder)
{
    std::string command = "/usr/bin/touch relative-name";
    EXPECT_TRUE(QZSys::StartProcess(command.data(), false, m_folder.c_str()));
    EXPECT_EQ(ReapChild(), 0);
    EXPECT_TRUE(Exists("relative-name"));
}

TEST_F(Process, AProgramThatCannotRunEndsTheChild)
{
    // The program is not searched for in the search path.
    std::string command = "touch " + Path("never");
    EXPECT_TRUE(QZSys::StartProcess(command.data(), false, nullptr));
    EXPECT_EQ(ReapChild(), 127);
    EXPECT_FALSE(Exists("never"));
    EXPECT_FALSE(QZSys::StartProcessLogOutput("anything", "text"));
}

TEST(ProcessMemory, StatsAreFormattedAndTheFullLengthIsReturned)
{
    char text[512];
    const int length = QZSys::GetMemoryStats(text, sizeof(text), false);
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    int commit = -1;
    int peak = -1;
    int end = 0;
    ASSERT_EQ(std::sscanf(text, "Memory commit: %d MB, peak %d MB%n", &commit, &peak, &end), 2) << text;
    EXPECT_EQ(end, length) << text;
    EXPECT_GE(commit, 0);
    EXPECT_GT(peak, 0);

    char small[8];
    EXPECT_GT(QZSys::GetMemoryStats(small, sizeof(small), true), 7); // the full length, not what fitted
    EXPECT_STREQ(small, "Memory ");
}
