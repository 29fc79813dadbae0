// File and folder search over the disk of a temporary folder and over packed
// files, and the global repository of short names.
#include "core/files/FileSearch.h"
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Copies the entries into standard strings, so that whole lists can be compared in one check and
// printed when they differ.
std::vector<std::string> Texts(const TDynArray<String>& list)
{
    std::vector<std::string> texts;
    for (const String& entry : list)
        texts.push_back(entry.c_str());
    return texts;
}

// Takes its list by value, so the caller's order survives for the order checks. Sorting is needed
// because a disk folder gives its entries in no promised order.
std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

class FileSearchTest : public CFileSystemTest
{
protected:
    // Lays out files (and, through their paths, folders) under the folder.
    void Lay(std::initializer_list<const char*> files)
    {
        // Files that share a folder may be listed together: creating a folder that already exists
        // does nothing.
        for (const char* file : files)
        {
            std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
            WriteText(file, "x");
        }
    }

    // The game path of a name inside the folder with '\' separators.
    std::string G(const std::string& name) const { return GamePath(name); }
};

TEST(FileSearchPaths, CheckDirectoryPathAddsTheSeparatorThePathUses)
{
    // A '/' anywhere in the path decides for '/', even when a '\' comes later, as in the third
    // case. Without a '/' the separator is '\', also for the empty path. A path that already ends
    // in a separator of either kind stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b", "a/b/"}, {"a\\b", "a\\b\\"}, {"a/b\\c", "a/b\\c/"}, {"a\\", "a\\"}, {"a/", "a/"}, {"", "\\"},
    };
    for (const auto& [path, checked] : cases)
        EXPECT_STREQ(CFileSystem::CheckDirectoryPath(String(path)).c_str(), checked) << path;
}

TEST_F(FileSearchTest, DiskPatternsMatchNamesIgnoringLetterCase)
{
    // The pattern has to cover the whole name, so x.dds.bak does not match *.DDS. The folder
    // folder.dds carries the extension without being a file, and its inner.txt lies one level too
    // deep for this search.
    Lay({"data/rock.dds", "data/ROCK2.Dds", "data/rock.tga", "data/x.dds.bak", "data/folder.dds/inner.txt"});
    TDynArray<String> files;
    TDynArray<String> folders;
    // The result counts files: it is 2 although one folder is listed as well.
    EXPECT_EQ(Files().FindFiles(Game("data"), String("*.DDS"), files, folders, false), 2u);
    EXPECT_EQ(Sorted(Texts(files)), Sorted({G("data/rock.dds"), G("data/ROCK2.Dds")}));
    // Folders are listed but never matched against the pattern.
    EXPECT_EQ(Texts(folders), (std::vector<std::string>{G("data/folder.dds") + "/"}));
}

TEST_F(FileSearchTest, RecursiveDiskSearchListsAFoldersOwnFilesBeforeItsSubfolders)
{
    Lay({"data/a.txt", "data/sub/b.txt", "data/sub/deeper/c.txt", "data/other/d.txt", "data/other/e.bin"});
    TDynArray<String> files;
    TDynArray<String> folders;
    // Four of the five files match; e.bin has the wrong extension.
    EXPECT_EQ(Files().FindFiles(Game("data"), String("*.txt"), files, folders, true), 4u);
    const std::vector<std::string> found = Texts(files);
    EXPECT_EQ(Sorted(found),
              Sorted({G("data/a.txt"), G("data/sub/b.txt"), G("data/sub/deeper/c.txt"), G("data/other/d.txt")}));
    // The two subfolders may be visited in either order, so the checks stay with what is fixed:
    // a.txt comes before anything from a subfolder, and sub's own file before that of sub/deeper.
    EXPECT_EQ(found.front(), G("data/a.txt"));
    const auto at = [&found](const std::string& path) { return std::find(found.begin(), found.end(), path); };
    // Compares places in the list. The sorted comparison above has already shown that both paths
    // are in it, so neither side is the end iterator.
    EXPECT_LT(at(G("data/sub/b.txt")), at(G("data/sub/deeper/c.txt")));
    // Folders of every depth end up in one flat list, each with a '/' at its end.
    EXPECT_EQ(Sorted(Texts(folders)), Sorted({G("data/sub") + "/", G("data/other") + "/", G("data/sub/deeper") + "/"}));
}

TEST_F(FileSearchTest, FolderWithOrWithoutItsSeparatorSearchesTheSameFolder)
{
    Lay({"data/a.txt", "data/sub/b.txt"});
    // The game path and the disk path of one folder, each without and with a final separator. The
    // expected list is the same for the four of them, so the spelling of the argument must not
    // show in the results.
    const std::string spellings[] = {G("data"), G("data") + "\\", Path("data"), Path("data") + "/"};
    for (const std::string& folder : spellings)
    {
        TDynArray<String> files;
        Files().FindFiles(String(folder.c_str()), String("*.txt"), files, true);
        EXPECT_EQ(Sorted(Texts(files)), Sorted({G("data/a.txt"), G("data/sub/b.txt")})) << folder;
    }
    TDynArray<String> none;
    // A missing folder counts as one without matches, not as an error.
    EXPECT_EQ(Files().FindFiles(Game("missing"), String("*"), none, true), 0u);
}

TEST_F(FileSearchTest, FindDirectoriesListsEachParentBeforeItsChildren)
{
    std::filesystem::create_directories(Path("F/x/y"));
    std::filesystem::create_directories(Path("F/z"));
    WriteText("F/file", "x");
    const std::string f = G("F");

    TDynArray<String> recursive;
    // x, x/y and z make three; the regular file beside them is not counted.
    EXPECT_EQ(Files().FindDirectories(String(f.c_str()), recursive, true), 3u);
    const std::vector<std::string> found = Texts(recursive);
    EXPECT_EQ(Sorted(found), Sorted({f + "\\x/", f + "\\x/y/", f + "\\z/"}));
    // A distance of 1 asks for more than "parent first": the child follows its parent at once, so
    // z cannot stand between x and x/y, whichever of x and z the disk gives first.
    EXPECT_EQ(std::find(found.begin(), found.end(), f + "\\x/y/") - std::find(found.begin(), found.end(), f + "\\x/"),
              1);

    TDynArray<String> direct;
    // Without recursion x/y is left out, and 2 remain.
    EXPECT_EQ(Files().FindDirectories(String(f.c_str()), direct, false), 2u);
    EXPECT_EQ(Sorted(Texts(direct)), Sorted({f + "\\x/", f + "\\z/"}));
}

TEST_F(FileSearchTest, PatternListRunsEachDistinctPatternOnce)
{
    Lay({"data/a.dds", "data/b.tga", "data/c.png"});
    TDynArray<String> files;
    // The list splits into *.dds, *.tga, an empty piece, *.dds again and another empty piece. The
    // repeated pattern does not list a.dds twice and the empty pieces match nothing, so the count
    // is 2 and c.png stays out.
    EXPECT_EQ(Files().FindFiles(Game("data"), String("*.dds;*.tga;;*.dds;"), files, false), 2u);
    EXPECT_EQ(Sorted(Texts(files)), Sorted({G("data/a.dds"), G("data/b.tga")}));
}

// A symbolic link is listed as a link: the search never leaves its folder and
// a link back up cannot make it recurse without end.
TEST_F(FileSearchTest, LinksToFoldersAreNotFollowed)
{
    Lay({"data/a.txt", "outside/b.txt"});
    // loop.txt points back to the folder that holds it. A search that followed it would find
    // data/a.txt again under ever longer paths.
    std::filesystem::create_directory_symlink(Path("data"), Path("data/loop.txt"));
    std::filesystem::create_directory_symlink(Path("outside"), Path("data/out"));
    TDynArray<String> files;
    TDynArray<String> folders;
    Files().FindFiles(Game("data"), String("*"), files, folders, true);
    // Links to folders appear among the files, under their own names, and b.txt behind the second
    // link is not found.
    EXPECT_EQ(Sorted(Texts(files)), Sorted({G("data/a.txt"), G("data/loop.txt"), G("data/out")}));
    EXPECT_TRUE(folders.Empty());

    TDynArray<String> directories;
    // The folder search skips links altogether, so a folder whose subfolders are links has none to
    // report.
    EXPECT_EQ(FindDirectoriesSys(Game("data"), directories, true), 0u);
}

class PackedSearchTest : public FileSearchTest
{
protected:
    void SetUp() override
    {
        FileSearchTest::SetUp();
        // An empty file on disk is enough for the package to be found by name; its entries come
        // from m_packages. File and entries have to be in place before the first use of Files(),
        // when packages are mounted.
        WriteText("data/data.bin", "");
        for (const char* entry :
             {"data\\textures\\a.dds", "data\\textures\\b.dds", "data\\textures\\noext", "data\\textures\\ui\\c.dds",
              "data\\textures\\ui\\d.tga", "data\\textures\\empty\\e.png", "data\\Capital\\f.dds"})
            m_packages.AddEntry("data.bin", entry, "p");
        // These lie on disk in the same folder as the packed entries, so a result shows by its
        // name which of the two sources answered.
        Lay({"data/textures/loose.dds", "data/textures/loose.tga", "data/textures/screen_07.png", "data/textures/x.y"});
    }

    // Sorts the result, so the checks below do not depend on the order of the search. The folder
    // list is optional, and null means that no folders are collected.
    std::vector<std::string> Find(const char* folder, const char* pattern, bool recursive,
                                  TDynArray<String>* folders = nullptr)
    {
        TDynArray<String> files;
        Files().FindFiles(String(folder), String(pattern), files, folders, recursive);
        return Sorted(Texts(files));
    }

    // Appends the entry name unchanged, since packed results keep the '\' spelling of the entry.
    std::string Packed(const char* path) const { return GamePath("") + path; }
};

TEST_F(PackedSearchTest, PackedFilesOfTheExtensionHideLooseOnes)
{
    // The expected list has neither loose.dds, hidden by the packed matches, nor ui\c.dds, which
    // lies below the searched folder.
    const std::string textures = G("data/textures");
    EXPECT_EQ(Find(textures.c_str(), "*.dds", false),
              Sorted({Packed("data\\textures\\a.dds"), Packed("data\\textures\\b.dds")}));
    // Relative folders are searched in the packages as they are.
    EXPECT_EQ(Find("data/textures", "*.dds", false),
              Sorted({Packed("data\\textures\\a.dds"), Packed("data\\textures\\b.dds")}));
    // Only the extension counts in the packages.
    EXPECT_EQ(Find(textures.c_str(), "a*.dds", false),
              Sorted({Packed("data\\textures\\a.dds"), Packed("data\\textures\\b.dds")}));

    // Nothing packed matches: the disk answers, where the whole pattern counts
    // and letter case does not.
    EXPECT_EQ(Find(textures.c_str(), "*.tga", false), Sorted({G("data/textures/loose.tga")}));
    // The packed extension is compared with its letter case. *.DDS therefore matches no packed
    // entry and falls through to the disk, and gives loose.dds where *.dds gave the two packed
    // files.
    EXPECT_EQ(Find(textures.c_str(), "*.DDS", false), Sorted({G("data/textures/loose.dds")}));
    // Here the extension is a wildcard, which no packed entry has, so the disk answers with its
    // four loose files.
    EXPECT_EQ(Find(textures.c_str(), "*.*", false), Sorted({G("data/textures/loose.dds"), G("data/textures/loose.tga"),
                                                            G("data/textures/screen_07.png"), G("data/textures/x.y")}));
    // Packed folders with capitals are never found.
    EXPECT_EQ(Find(G("data/capital").c_str(), "*.dds", false), std::vector<std::string>{});
}

TEST_F(PackedSearchTest, RecursivePackedSearchListsEveryPackedFolderBelow)
{
    TDynArray<String> folders;
    // The folder empty holds a .png alone and yet is listed below. Packed folders come without a
    // final separator, unlike the folders found on disk.
    EXPECT_EQ(Find(G("data/textures").c_str(), "*.dds", true, &folders),
              Sorted({Packed("data\\textures\\a.dds"), Packed("data\\textures\\b.dds"),
                      Packed("data\\textures\\ui\\c.dds")}));
    // Also the folder without a match; never the searched folder itself.
    EXPECT_EQ(Sorted(Texts(folders)), Sorted({Packed("data\\textures\\ui"), Packed("data\\textures\\empty")}));

    TDynArray<String> direct;
    Find(G("data/textures").c_str(), "*.dds", false, &direct);
    // ui and empty lie directly inside the searched folder, but a search without recursion reports
    // no packed folders.
    EXPECT_TRUE(direct.Empty());
}

TEST_F(PackedSearchTest, PackedFilesAlreadyListedAreNotAddedAgain)
{
    // The list is filled beforehand, because results are appended to what the caller passes in and
    // compared with it.
    TDynArray<String> files;
    files.PushBack(String(Packed("data\\textures\\a.dds").c_str()));
    files.PushBack(String(Packed("data\\textures\\b.dds").c_str()));
    // Every packed match is a duplicate: the disk is searched instead.
    Files().FindFiles(Game("data/textures"), String("*.dds"), files, nullptr, false);
    // Three entries: the two from before, still there once each, and the loose file. Since no
    // packed file was added, the search went on to the disk.
    EXPECT_EQ(Sorted(Texts(files)),
              Sorted({Packed("data\\textures\\a.dds"), Packed("data\\textures\\b.dds"), G("data/textures/loose.dds")}));
}

class GlobalRepoTest : public FileSearchTest
{
protected:
    // The null pointer ends the list; no count is passed along, so it has to stay last.
    static constexpr const char* TextureExtensions[] = {".anim", ".dds", ".png", ".tga", ".jpg", nullptr};
};

TEST_F(GlobalRepoTest, ShortNamesMapToTheirPaths)
{
    Lay({"data/textures/Black.dds", "data/textures/env/black_cube.png", "data/a/rock.dds", "data/b/rock.tga",
         "data/fonts/glyphs.tga", "data/textures/readme.txt"});
    // Six files give three names: Black, black_cube and rock, which two files share. readme.txt
    // has an extension that is not in the list, and glyphs.tga is left out although its extension
    // is.
    Files().RegisterGlobalRepo(GLOBAL_REPO_TEXTURE, TextureExtensions, Files().GetDataFolder());

    // The reference is used again after the second registration, so registering must refill this
    // same object and not put another in its place.
    CFileSystem::CRepository& repository = Files().GetRepo(GLOBAL_REPO_TEXTURE);
    EXPECT_EQ(repository.Count(), 3u);
    // The name is looked up without regard to letter case, while the path that comes back keeps
    // the spelling on disk.
    EXPECT_STREQ(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("black")).c_str(),
                 G("data/textures/Black.dds").c_str());
    EXPECT_STREQ(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("BLACK_CUBE")).c_str(),
                 G("data/textures/env/black_cube.png").c_str());
    // The key is the bare name, so a name with its extension finds nothing.
    EXPECT_TRUE(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("black.dds")).IsEmpty());
    EXPECT_TRUE(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("glyphs")).IsEmpty());
    EXPECT_TRUE(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("readme")).IsEmpty());
    // Of two files with one short name one path stays, the one found later.
    const std::string rock = Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("rock")).c_str();
    EXPECT_TRUE(rock == G("data/a/rock.dds") || rock == G("data/b/rock.tga")) << rock;

    // A second registration starts from an empty map.
    std::filesystem::remove_all(Path("data/a"));
    // Both folders have to go: with either rock file left, the name would still be found.
    std::filesystem::remove_all(Path("data/b"));
    Files().RegisterGlobalRepo(GLOBAL_REPO_TEXTURE, TextureExtensions, Files().GetDataFolder());
    // 3 - 1 = 2. A map that was added to instead of emptied would still count 3 and return a path
    // to a deleted file.
    EXPECT_EQ(repository.Count(), 2u);
    EXPECT_TRUE(Files().GetRepoPath(GLOBAL_REPO_TEXTURE, String("rock")).IsEmpty());
}

} // namespace
