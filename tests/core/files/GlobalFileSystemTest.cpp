// The global file system of a program, built into two test programs: one
// that links the file system alone, which has no package layer and says so
// while GFileSystem is built, and one that links the package library
// (IRONVALE_TEST_PACKAGE_LAYER), whose GFileSystem mounts the packages of its
// data folder before the program's entry. The test copies its program into a
// fresh program folder beside a package and runs the copy.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "core/files/PackedFiles.h"
#include "tests/core/system/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr const char* ChildVariable = "IRONVALE_GLOBAL_FILE_SYSTEM_CHILD";

template <class T>
void Put(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A package of one stored entry, "data\a.txt" holding "hello".
std::string OneEntryPackage()
{
    const std::string name = "data\\a.txt";
    const std::string content = "hello";
    std::string bytes;
    Put<uint32_t>(bytes, 1);
    Put<uint32_t>(bytes, uint32_t(name.size()));
    bytes += name;
    Put<uint32_t>(bytes, uint32_t(content.size()));
    Put<uint32_t>(bytes, 0);
    Put<uint64_t>(bytes, 0);
    Put<uint64_t>(bytes, 0);
    Put<uint32_t>(bytes, uint32_t(bytes.size() + 4));
    return bytes + content;
}

#ifdef IRONVALE_TEST_PACKAGE_LAYER
constexpr bool PackageLayerLinked = true;
#else
constexpr bool PackageLayerLinked = false;
#endif

// Runs command and returns what it printed; status is its exit status.
std::string Output(const std::string& command, int& status)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return text;
    }
    char buffer[512];
    while (size_t count = std::fread(buffer, 1, sizeof(buffer), pipe))
        text.append(buffer, count);
    status = pclose(pipe);
    return text;
}

using GlobalFileSystem = CTempFolderTest;

TEST_F(GlobalFileSystem, MountsThePackagesOfItsDataFolderExactlyWhereThePackageLayerIsLinked)
{
    if (std::getenv(ChildVariable))
    {
        auto reader = GFileSystem.OpenFileForRead(String("data\\a.txt"), false);
        if (!PackageLayerLinked)
        {
            EXPECT_FALSE(GPackedFiles.IsInstalled());
            EXPECT_FALSE(reader->GetFile()->IsValid());
            return;
        }
        EXPECT_TRUE(GPackedFiles.IsInstalled());
        ASSERT_TRUE(reader->GetFile()->IsValid());
        char text[8] = {};
        EXPECT_EQ(reader->Read(text, sizeof(text)), 5u);
        EXPECT_STREQ(text, "hello");
        return;
    }
    std::filesystem::create_directory(Path("data"));
    WriteText("data/data0.bin", OneEntryPackage());
    const std::string program = Path("program");
    std::filesystem::copy_file("/proc/self/exe", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const std::string command = std::string(ChildVariable) + "=1 " + program + " --gtest_filter=" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + " 2>&1";
    int status = 0;
    const std::string output = Output(command, status);
    EXPECT_EQ(status, 0) << output;
    const bool saysNoLayer = output.find("no package layer is installed") != std::string::npos;
    EXPECT_EQ(saysNoLayer, !PackageLayerLinked) << output;
}
} // namespace
