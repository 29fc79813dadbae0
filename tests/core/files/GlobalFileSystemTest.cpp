// The global file system of a program that links the file system and names
// nothing of the package layer: it still mounts the packages of its data
// folder while it is built, before the program's entry. The test copies this
// program into a fresh program folder beside a package and runs the copy,
// whose GFileSystem then mounts that package.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "tests/core/system/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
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

using GlobalFileSystem = CTempFolderTest;

TEST_F(GlobalFileSystem, MountsThePackagesOfItsDataFolder)
{
    if (std::getenv(ChildVariable))
    {
        auto reader = GFileSystem.OpenFileForRead(String("data\\a.txt"), false);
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
    const std::string command = std::string(ChildVariable) + "=1 " + program +
                                " --gtest_filter=GlobalFileSystem.MountsThePackagesOfItsDataFolder";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
} // namespace
