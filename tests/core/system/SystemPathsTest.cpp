/*
 * Checks the folders and the version that the system layer reports against values worked out
 * separately, through std::filesystem and the fixture's temporary preference folder. Expected
 * paths are built with '/' and turned into game form before comparing, and short buffers show
 * where a result is cut.
 */
#include "core/system/NativePath.h"
#include "core/system/SystemPaths.h"

#include "tests/core/system/PrefFolder.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string GameForm(std::string path)
{
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    return path;
}

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/"; }
} // namespace

using SystemPaths = CPrefFolderTest;

TEST_F(SystemPaths, PreferenceFolderIsSdlsInGameForm)
{
    char folder[1024];
    QZSys::GetPrefPath(folder, sizeof(folder));
    EXPECT_EQ(std::string(folder), GameForm(PrefPath("")));
    EXPECT_TRUE(std::filesystem::is_directory(PrefPath("")));

    // Eight bytes leave room for seven characters and the terminator; the preference path starts
    // with the temporary folder, so that folder's first seven characters are the expected text.
    char cut[8];
    QZSys::GetPrefPath(cut, sizeof(cut));
    EXPECT_EQ(std::string(cut), GameForm(m_folder).substr(0, 7));
}

TEST_F(SystemPaths, ProgramFolderIsTheExecutablesFolder)
{
    char app[1024];
    char install[1024];
    QZSys::GetAppPath(app, sizeof(app));
    QZSys::GetInstallPath(install, sizeof(install));
    EXPECT_EQ(std::string(app), GameForm(ProgramFolder()));
    EXPECT_STREQ(install, app);
}

TEST_F(SystemPaths, SetProgramDirMakesTheProgramFolderCurrent)
{
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // Moves away first, so that the program folder being current afterwards must be the work of
    // SetProgramDir.
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    QZSys::SetProgramDir();
    char current[PATH_MAX];
    ASSERT_NE(getcwd(current, sizeof(current)), nullptr);
    EXPECT_EQ(std::string(current) + "/", ProgramFolder());
    ASSERT_EQ(chdir(previous), 0);
}

TEST(SystemPathsText, VersionAndConversions)
{
    char version[16];
    QZSys::GetAppVersion(version, sizeof(version));
    EXPECT_STREQ(version, "1.5.0.3");
    char shortVersion[4];
    QZSys::GetAppVersion(shortVersion, sizeof(shortVersion));
    EXPECT_STREQ(shortVersion, "1.5");

    char game[] = "a/b\\c/";
    QZSys::ConvertToGamePath(game);
    EXPECT_STREQ(game, "a\\b\\c\\");
    // Only the separators change: the ".", the ".." and the doubled separator stay as written.
    EXPECT_STREQ(CNativePath("a\\b/./..\\\\c").c_str(), "a/b/./..//c");
    EXPECT_STREQ(CNativePath(nullptr).c_str(), "");
}
