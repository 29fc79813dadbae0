// Play requests turned into files (playlists, single files, the names'
// normalisation) and a video slot opening its files one after the other
// through the engine's files, each at the level its info file gives.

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
// In-memory files of the engine's file system for one test.
struct SVideoFilesTest : TGlobalStateTest<>
{
    void TearDown() override
    {
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        TGlobalStateTest<>::TearDown();
    }
    void AddFile(const std::string& path, const std::string& text)
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), static_cast<uint32_t>(text.size()));
        m_paths.push_back(path);
    }
    void AddVideo(const std::string& path, unsigned frames)
    {
        const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(SampleVideo(frames));
        GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
        m_paths.push_back(path);
    }
    std::vector<std::string> m_paths;
};

std::vector<std::string> Texts(const TDynArray<String>& files)
{
    std::vector<std::string> texts;
    for (const String& file : files)
        texts.emplace_back(file.c_str());
    return texts;
}

struct SFilesCase
{
    const char* m_name;
    const char* m_playlist; // text of the file m_name; null: no such file
    bool m_singleFile;
    std::vector<std::string> m_files;
};

TEST_F(SVideoFilesTest, RequestsGiveTheirNormalisedFiles)
{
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
        {"data\\cs\\missing.lst", nullptr, false, {}},
    };
    for (const SFilesCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        if (c.m_playlist)
            AddFile(c.m_name, c.m_playlist);
        TDynArray<String> files;
        GetVideoFiles(String(c.m_name), files, c.m_singleFile);
        EXPECT_EQ(Texts(files), c.m_files);
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_paths.clear();
    }
}

TEST_F(SVideoFilesTest, EarlierEntriesAreNormalisedToo)
{
    TDynArray<String> files;
    files.PushBack(String("old/x.bik"));
    GetVideoFiles(String("y.bik"), files, false);
    EXPECT_EQ(Texts(files), (std::vector<std::string>{"old\\x.ogv", "y.ogv"}));
}

struct SVideoSlotTest : SVideoFilesTest
{
    void SetUp() override
    {
        SVideoFilesTest::SetUp();
        VSoundVolume.ForceSet(1.0f);
        VCutsceneSoundVolume.ForceSet(0.8f);
    }
    void TearDown() override
    {
        VideoSetIO(nullptr, nullptr, nullptr);
        SVideoFilesTest::TearDown();
    }
    // Steps the clock a frame per update until decoding has ended.
    void PlayToTheEnd(VideoPlay* video)
    {
        while (!VideoIsOnLastFrame(video))
        {
            m_clock.Step(100);
            VideoUpdate(video);
            sched_yield();
        }
    }
    CSteppedVideoClock m_clock;
};

TEST_F(SVideoSlotTest, InfoFileScalesTheCutsceneLevel)
{
    EXPECT_STREQ(CVideoPlayerInstance::InfoPath(String("data\\cs\\clip.ogv")).c_str(), "data\\cs\\clip.info");
    AddVideo("data\\cs\\clip.ogv", 2);
    AddVideo("data\\cs\\plain.ogv", 2);
    AddFile("data\\cs\\clip.info", "[Main]\nVolume = 0.5\n");
    CVideoPlayerInstance slot;
    slot.m_files.PushBack(String("data\\cs\\clip.ogv"));
    slot.m_files.PushBack(String("data\\cs\\plain.ogv"));
    ASSERT_TRUE(slot.BOpenNext());
    EXPECT_FALSE(slot.m_stopped);
    EXPECT_STREQ(slot.m_currentFile.c_str(), "data\\cs\\clip.ogv");
    EXPECT_FLOAT_EQ(slot.m_appliedVolume, 0.4f);
    EXPECT_EQ(slot.m_files.Count(), 1u);
    ASSERT_TRUE(slot.BOpenNext());
    EXPECT_FLOAT_EQ(slot.m_appliedVolume, 0.8f);
    EXPECT_TRUE(slot.m_files.Empty());
    EXPECT_FALSE(slot.BOpenNext());
    EXPECT_TRUE(slot.m_stopped);
}

TEST_F(SVideoSlotTest, FileThatCannotOpenIsLoggedAndStopsTheSlot)
{
    CWarningLog log(LOG_ERROR);
    CVideoPlayerInstance slot;
    slot.m_files.PushBack(String("data\\cs\\missing.ogv"));
    slot.m_files.PushBack(String("data\\cs\\next.ogv"));
    EXPECT_FALSE(slot.BOpenNext());
    EXPECT_TRUE(slot.m_stopped);
    EXPECT_STREQ(slot.m_currentFile.c_str(), "");
    EXPECT_EQ(Texts(slot.m_files), (std::vector<std::string>{"data\\cs\\next.ogv"}));
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0], (CWarningLog::SLine{LOG_ERROR, "Can't opening video file data\\cs\\missing.ogv\n"}));
}

TEST_F(SVideoSlotTest, LoopOverTwoFilesCachesOnlyTheLast)
{
    AddVideo("data\\cs\\first.ogv", 3);
    AddVideo("data\\cs\\last.ogv", 3);
    CVideoPlayerInstance slot;
    slot.m_loopVideo = true;
    slot.m_files.PushBack(String("data\\cs\\first.ogv"));
    slot.m_files.PushBack(String("data\\cs\\last.ogv"));

    ASSERT_TRUE(slot.BOpenNext());
    PlayToTheEnd(slot.m_video);
    EXPECT_TRUE(VideoIsDone(slot.m_video));
    EXPECT_FALSE(VideoUpdate(slot.m_video));

    ASSERT_TRUE(slot.BOpenNext());
    PlayToTheEnd(slot.m_video);
    EXPECT_FALSE(VideoIsDone(slot.m_video));
    m_clock.Step(100);
    ASSERT_TRUE(VideoUpdate(slot.m_video));
    EXPECT_EQ(CurrentPicture(slot.m_video), 0u);
}
} // namespace
