// Play requests turned into files (playlists, single files, the names'
// normalisation).

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoPlayerInstance.h"
#include "engine/video/VideoPlaylist.h"
#include "engine/video/VideoVars.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

namespace
{
// With m_singleFile set the name itself is the result, even for a playlist that exists.
struct SFilesCase
{
    const char* m_name;
    const char* m_playlist; // text of the file m_name; null: no such file
    bool m_singleFile;
    std::vector<std::string> m_files;
};

TEST_F(SVideoFilesTest, RequestsGiveTheirNormalisedFiles)
{
    // The unquoted list loses its first and last character: "a.bik,b.bik" becomes ".bik,b.bi",
    // which gives ".ogv" and "b.bi". Blanks after a comma and empty entries are kept, and repeated
    // [Main] sections add up. Entries with a ".." component, a leading slash or a drive are left
    // out, while "a..b.ogv" stays.
    const SFilesCase cases[] = {
        {"data\\cs\\intro.lst", "[Main]\nFiles = \"intro1.bik,intro2.bik\"\n", false, {"intro1.ogv", "intro2.ogv"}},
        {"data\\cs\\intro.lst", "[Main]\nFiles = \"intro1.bik,intro2.bik\"\n", true, {"data\\cs\\intro.lst"}},
        {"data\\cs\\intro.lst.old", "[Main]\nFiles = \"old.ogv\"\n", false, {"old.ogv"}},
        {"cutscenes/a.bik", nullptr, false, {"cutscenes\\a.ogv"}},
        {"a.bik.ogv", nullptr, false, {"a.bik.ogv"}},
        {"data\\cs\\blank.lst", "[Main]\nFiles = \"a.bik, b.bik\"\n", false, {"a.ogv", " b.ogv"}},
        {"data\\cs\\slash.lst", "[Main]\nFiles = \"cs/a.bik,,cs\\b.ogv\"\n", false, {"cs\\a.ogv", "", "cs\\b.ogv"}},
        {"data\\cs\\bare.lst", "[Main]\nFiles = a.bik,b.bik\n", false, {".ogv", "b.bi"}},
        {"data\\cs\\two.lst",
         "[Main]\nFiles = \"a.ogv\"\n[Other]\nFiles = \"x.ogv\"\n[Main]\nFiles = \"b.ogv\"\n",
         false,
         {"a.ogv", "b.ogv"}},
        {"data\\cs\\nokey.lst", "[Main]\nVideos = \"a.ogv\"\n", false, {}},
        {"data\\cs\\out.lst",
         "[Main]\nFiles = \"..\\..\\..\\etc\\passwd,/dev/zero,a.ogv,cs/../../x.ogv, .. /y.ogv,c:\\z.ogv,a..b.ogv\"\n",
         false,
         {"a.ogv", "a..b.ogv"}},
        {"data\\cs\\missing.lst", nullptr, false, {}},
    };
    for (const SFilesCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        if (c.m_playlist)
            AddFile(c.m_name, c.m_playlist);
        // A fresh list for each case, because GetVideoFiles appends to what it is given.
        TDynArray<String> files;
        GetVideoFiles(String(c.m_name), files, c.m_singleFile);
        EXPECT_EQ(Texts(files), c.m_files);
        // Some cases share a name with different content, so a case's file must not outlast it.
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_paths.clear();
    }
}

TEST_F(SVideoFilesTest, EarlierEntriesAreNormalisedToo)
{
    TDynArray<String> files;
    // The later call keeps this entry in front but rewrites its slash and extension: "old/x.bik"
    // becomes "old\\x.ogv".
    files.PushBack(String("old/x.bik"));
    GetVideoFiles(String("y.bik"), files, false);
    EXPECT_EQ(Texts(files), (std::vector<std::string>{"old\\x.ogv", "y.ogv"}));
}

} // namespace
