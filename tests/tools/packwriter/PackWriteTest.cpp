// The package writer tool, run as a program: what it packs reads back through
// the engine's file system entry for entry, under the names the reader looks
// up; input it cannot pack faithfully fails with a message and leaves no
// package behind; hostile names and links are refused without a trace
// outside the tool's own folders.
#include "core/packages/Package.h"
#include "tests/core/packages/PackageTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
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
        {"output folder missing", {"data/missing/data0.bin", "src"}, 1, "no such folder for the package"},
        {"output is a folder", {"src", "src"}, 1, "cannot replace the package"},
        {"cache of a part", {"-c", "data/data0.bin", "src", "data/a.txt"}, 2, "usage: packwrite"},
        {"cache without a data folder", {"-c", "data/data0.bin", "clash/data"}, 1, "cannot write the file-list cache"},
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
    // No scratch folder is left beside the outputs either, and no missing
    // output folder is made.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().rfind(".packwrite", 0), std::string::npos) << entry.path();
    EXPECT_FALSE(Exists("data/missing"));
}

// With -c the package carries the file-list cache of its data folder: the
// engine's reader loads it from the package, and every search it answers
// gives the files that the package itself holds for that search.
TEST_F(PackWrite, TheFileListCacheAnswersEachSearchWithThePackagesFiles)
{
    for (const char* name :
         {"data/textures/a.dds", "data/textures/ui/hud/Icon.DDS", "data/textures/ui/hud/h.png", "data/b.tga",
          "data/shaders/s.hlsl", "data/shaders/deeper/t.hlsl", "data/scripts/main/m.nut", "data/notes.txt"})
        Source(std::string("src/") + name, name);
    const SToolRun run = Run({"-z", "-c", "data/data0.bin", "src"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> names = EntryNames("data/data0.bin");
    EXPECT_EQ(std::count(names.begin(), names.end(), "data\\files_list_header.cache"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "data\\files_list_data.cache"), 1);
    fs::remove_all(Path("src")); // only the package answers now

    CFileListCache cache;
    cache.LoadCache(Files());
    ASSERT_EQ(cache.GetLoadedQueries().Count(), cache.GetRegisteredQueries().Count());
    std::map<std::string, std::vector<std::string>> answers;
    for (const SCachedSearch& search : CachedSearches(cache, Files()))
    {
        EXPECT_TRUE(search.hit) << search.search;
        EXPECT_EQ(search.cached, search.packed) << search.search;
        answers[search.search] = search.cached;
    }
    // The shaders' search is not recursive; the others are.
    EXPECT_EQ(answers["data\\shaders\\*.hlsl"], (std::vector<std::string>{"data\\shaders\\s.hlsl"}));
    EXPECT_EQ(answers["data\\*.dds"],
              (std::vector<std::string>{"data\\textures\\a.dds", "data\\textures\\ui\\hud\\icon.dds"}));
    EXPECT_EQ(answers["data\\textures\\ui\\hud\\*.png"], (std::vector<std::string>{"data\\textures\\ui\\hud\\h.png"}));
    EXPECT_EQ(answers["data\\scripts\\main\\*.nut"], (std::vector<std::string>{"data\\scripts\\main\\m.nut"}));
}

// Every path below the test's folder with its type, links not followed.
std::map<std::string, fs::file_type> Tree(const std::string& folder)
{
    std::map<std::string, fs::file_type> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() != "errors.txt")
            tree[entry.path().string()] = entry.symlink_status().type();
    return tree;
}

struct SHostileCase
{
    const char* name;
    std::vector<std::string> files; // under "hostile", '/' separating real folders
    std::vector<std::string> words; // after the package and the root
    const char* message;
    const char* package = "out/a/b/c/data0.bin";
};

// A root that names its files to climb out (with either separator), links
// out of itself or holds a pipe is refused whole. The package sits three
// folders down, so that a name climbing out of the writer's scratch folder
// lands inside the test's folder, where the before and after trees show it.
TEST_F(PackWrite, HostileNamesAndLinksAreRefusedAndLeaveNothingBehind)
{
    Source("outside/secret.txt", "secret");
    fs::create_directories(Path("out/a/b/c"));
    WriteText("out/a/b/c/data0.bin", "the old package");
    const std::vector<SHostileCase> cases = {
        {"backslashes climbing out", {"..\\..\\..\\x\\y"}, {}, "may not leave the root folder"},
        {"backslashes climbing out of a folder", {"data/..\\..\\x"}, {}, "may not leave the root folder"},
        {"mixed separators", {"data/a\\..\\..\\..\\x"}, {}, "may not leave the root folder"},
        {"a leading backslash", {"\\x"}, {}, "relative to the root folder"},
        {"an empty part", {"data/a\\\\b"}, {}, "an empty or \".\" part"},
        {"a dot part", {".\\x"}, {}, "an empty or \".\" part"},
        {"listed ../x", {"data/a.txt"}, {"../x"}, "may not leave the root folder"},
        {"listed ..\\..\\x", {"data/a.txt"}, {"..\\..\\x"}, "may not leave the root folder"},
        {"listed mixed", {"data/a.txt"}, {"data/..\\..\\x"}, "may not leave the root folder"},
        {"listed absolute", {"data/a.txt"}, {Path("outside/secret.txt")}, "relative to the root folder"},
        {"listed absolute with a backslash", {"data/a.txt"}, {"\\x"}, "relative to the root folder"},
        {"a link to a file outside",
         {"data/a.txt", "data/secret.txt>outside/secret.txt"},
         {},
         "a link out of the root"},
        {"listed through a linked folder",
         {"data/a.txt", "linked>outside"},
         {"linked/secret.txt"},
         "a link out of the root"},
        {"a linked folder listed", {"data/a.txt", "linked>outside"}, {"linked"}, "a link out of the root"},
        {"a named pipe", {"data/a.txt", "data/pipe|"}, {}, "data/pipe: not a regular file"},
        {"a named pipe listed", {"data/a.txt", "data/pipe|"}, {"data/pipe"}, "data/pipe: not a regular file"},
        {"output folder missing", {"data/a.txt"}, {}, "no such folder for the package", "out/a/missing/data0.bin"},
    };
    for (const SHostileCase& c : cases)
    {
        fs::remove_all(Path("hostile"));
        fs::create_directories(Path("hostile/data"));
        // "name>target" is a link to the target, "name|" a named pipe.
        for (const std::string& file : c.files)
        {
            const size_t link = file.find('>');
            if (link != std::string::npos)
                fs::create_symlink(Path(file.substr(link + 1)), Path("hostile/" + file.substr(0, link)));
            else if (file.back() == '|')
                ASSERT_EQ(mkfifo(Path("hostile/" + file.substr(0, file.size() - 1)).c_str(), 0600), 0) << c.name;
            else
                WriteText("hostile/" + file, "x");
        }
        const std::map<std::string, fs::file_type> before = Tree(m_folder);
        std::vector<std::string> words = {c.package, "hostile"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const SToolRun run = Run(words);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_EQ(Tree(m_folder), before) << c.name;
        EXPECT_EQ(ReadText("out/a/b/c/data0.bin"), "the old package") << c.name;
    }
}

// Links that stay inside the root are packed under their own names; a
// folder linked from inside the root is not walked, wherever it leads.
TEST_F(PackWrite, FollowsLinksOnlyInsideTheRoot)
{
    Source("src/data/a.txt", "alpha");
    Source("outside/secret.txt", "secret");
    fs::create_symlink("a.txt", Path("src/data/alias.txt"));
    fs::create_symlink(Path("outside"), Path("src/data/outside"));
    fs::create_symlink(Path("src/data"), Path("src/again"));
    const SToolRun run = Run({"data/data0.bin", "src"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(EntryNames("data/data0.bin"), (std::vector<std::string>{"data\\a.txt", "data\\alias.txt"}));
    m_fileSystem.reset();
    EXPECT_EQ(ReadAll("data/alias.txt"), "alpha");
}
} // namespace
