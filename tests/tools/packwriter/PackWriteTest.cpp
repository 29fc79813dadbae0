// The package writer tool, run as a program: what it packs reads back through
// the engine's file system entry for entry, under the names the reader looks
// up; input it cannot pack faithfully fails with a message and leaves no
// package behind.
#include "core/packages/Package.h"
#include "tests/core/packages/PackageTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct SToolRun
{
    int status = -1;
    std::string errors;
};

// The package is written into the program folder's data folder; sources live
// beside it in "src", so only the package can answer for them.
class PackWrite : public CPackageTest
{
protected:
    // Runs the tool in the test's folder (relative paths are taken from it).
    SToolRun Run(std::vector<std::string> words)
    {
        words.insert(words.begin(), PACKWRITE_PATH);
        std::vector<char*> vector;
        for (std::string& word : words)
            vector.push_back(word.data());
        vector.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string errors = Path("errors.txt");
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        SToolRun run;
        pid_t child = 0;
        if (posix_spawn(&child, vector[0], &actions, nullptr, vector.data(), environ) == 0)
        {
            int status = 0;
            waitpid(child, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.errors = ReadText("errors.txt");
        return run;
    }

    // The stored entry names of the package, in file order.
    std::vector<std::string> EntryNames(const std::string& package)
    {
        Packages::Package mounted;
        std::vector<std::string> names;
        if (Packages::MountPackage(Path(package).c_str(), mounted))
            for (const Packages::PackageEntry& entry : mounted.entries)
                names.push_back(entry.path.AsString().c_str());
        return names;
    }

    // Source files under "src", by their paths there.
    const std::map<std::string, std::string> m_sources = {
        {"data/Scripts/Init.nut", std::string("\xFA\xFA\0\x01 compiled\xFF", 14)},
        {"data/a.txt", "alpha"},
        {"data/empty.cfg", ""},
        {"data/Deep/er/Still.TXT", "deep"},
        {"data/large.bin", MakeContent(200000, 3)},
    };
    void WriteSources()
    {
        for (const auto& [name, bytes] : m_sources)
            Source("src/" + name, bytes);
    }
};

TEST_F(PackWrite, EveryFileReadsBackUnderItsLowerCaseName)
{
    WriteSources();
    for (const bool compress : {false, true})
    {
        std::vector<std::string> words = {"data/data0.bin", "src"};
        if (compress)
            words.insert(words.begin(), "-z");
        const SToolRun run = Run(words);
        ASSERT_EQ(run.status, 0) << run.errors;

        EXPECT_EQ(EntryNames("data/data0.bin"),
                  (std::vector<std::string>{"data\\a.txt", "data\\deep\\er\\still.txt", "data\\empty.cfg",
                                            "data\\large.bin", "data\\scripts\\init.nut"}));
        m_fileSystem.reset(); // mount the new package
        for (const auto& [name, bytes] : m_sources)
        {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            // The engine asks with the file's own case and with '\' or '/'.
            EXPECT_EQ(ReadAll(name), bytes) << name << (compress ? " compressed" : " stored");
            EXPECT_EQ(ReadAll(Game(lower)), bytes) << lower;
        }
    }
    EXPECT_FALSE(Exists("data/data0.bin.partial"));
}

TEST_F(PackWrite, ListedPathsPackOnlyThemAndTheFilesBelowThem)
{
    WriteSources();
    const SToolRun run = Run({"data/data0.bin", "src", "data/a.txt", "data/Deep", "./data/a.txt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(EntryNames("data/data0.bin"), (std::vector<std::string>{"data\\a.txt", "data\\deep\\er\\still.txt"}));
}

TEST_F(PackWrite, APackageInsideTheRootIsNotPackedIntoItself)
{
    Source("data/a.txt", "alpha");
    for (int pass = 0; pass < 2; ++pass)
    {
        const SToolRun run = Run({"data/data0.bin", "."});
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    const std::vector<std::string> names = EntryNames("data/data0.bin");
    EXPECT_EQ(std::count(names.begin(), names.end(), "data\\a.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "data\\data0.bin"), 0);
}

struct SRefusalCase
{
    const char* name;
    std::vector<std::string> words;
    int status;
    const char* message;
};

TEST_F(PackWrite, RefusesWhatItCannotPackFaithfullyAndKeepsTheOldPackage)
{
    WriteSources();
    Source("clash/data/Same.txt", "one");
    Source("clash/data/same.txt", "two");
    std::string longName = "data";
    for (char c = 'f'; c <= 'k'; ++c)
        longName += "/" + std::string(200, c); // 1,210 bytes: more than a package name holds
    Source("long/" + longName, "x");
    const std::vector<SRefusalCase> cases = {
        {"no arguments", {}, 2, "usage: packwrite"},
        {"root missing", {"data/data0.bin", "nowhere"}, 1, "not a folder"},
        {"listed file missing", {"data/data0.bin", "src", "data/missing.txt"}, 1, "no such file or folder"},
        {"parent folder", {"data/data0.bin", "src", "../errors.txt"}, 1, "may not leave the root folder"},
        {"parent inside", {"data/data0.bin", "src", "data/../../errors.txt"}, 1, "may not leave the root folder"},
        {"absolute", {"data/data0.bin", "src", Path("src/data/a.txt")}, 1, "relative to the root folder"},
        {"one name twice", {"data/data0.bin", "clash"}, 1, "would both be stored as data\\same.txt"},
        {"name too long", {"data/data0.bin", "long"}, 1, "too long for a package entry"},
        {"output under a file", {"src/data/a.txt/data0.bin", "src"}, 1, "cannot write there"},
        {"output is a folder", {"src", "src"}, 1, "cannot replace the package"},
    };
    WriteText("data/data0.bin", "the old package");
    for (const SRefusalCase& c : cases)
    {
        const SToolRun run = Run(c.words);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_EQ(ReadText("data/data0.bin"), "the old package") << c.name;
        EXPECT_FALSE(Exists("data/data0.bin.partial")) << c.name;
    }
    // No scratch folder is left beside the outputs either.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().rfind(".packwrite", 0), std::string::npos) << entry.path();
}
} // namespace
