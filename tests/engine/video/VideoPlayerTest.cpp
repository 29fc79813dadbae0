// The video player without a device: its game side, whose requests are read
// back through the renderer's pre-draw reader into a recording render side,
// the external sound of a request in a sound engine over injected driver
// facts, and the render side's choices and synchronisation on instances
// that play nothing.
#include "core/files/FileSystem.h"
#include "core/messaging/Pipe.h"
#include "tests/support/TestGameMenus.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoPlayerInstance.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/RecordingVideoPlayer.h"
#include "tests/support/RenderInternals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Files of the engine's file system for one test, removed after it.
class CVirtualFiles
{
public:
    // Fixture members are destroyed after TearDown, so files in m_files outlive the player. A
    // CVirtualFiles local to a loop instead drops its files at the end of each pass.
    ~CVirtualFiles()
    {
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
    }
    // The one-byte default text is enough where a test only needs the file to exist; the path is
    // kept so the destructor can remove it.
    void Add(const std::string& path, const std::string& text = "x")
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), static_cast<uint32_t>(text.size()));
        m_paths.push_back(path);
    }

private:
    std::vector<std::string> m_paths;
};

// Play takes the options by reference and writes the external sound's handle into them, so callers
// keep the result in a named variable.
SVideoOptionsPlay Options(const char* name)
{
    SVideoOptionsPlay options;
    options.SetFileName(name);
    return options;
}

// A player whose requests reach a recording render side.
class VideoPlayerGameSide : public TGlobalStateTest<>
{
protected:
    CTestGameMenus m_menus;
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        // The render list is global: requests left in its pipe by another test would otherwise be
        // read into this test's recorder and upset the call counts.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        m_menus.m_playedVideos.Clear();
        m_player = std::make_unique<CVideoPlayer>();
        m_recorder = std::make_unique<CRecordingVideoPlayer>();
    }
    void TearDown() override
    {
        // Requests still in the pipe must reach the recorder first, because HandOver knows only
        // the instances whose NewInstance call was recorded. It also needs both the recorder and
        // the player, so they are destroyed after it.
        RunPreDrawCommands();
        HandOver();
        m_recorder.reset();
        m_player.reset();
        m_menus.m_playedVideos.Clear();
        TGlobalStateTest<>::TearDown();
    }
    // The render side's part of the recorded requests, so the player frees
    // what it made.
    void HandOver()
    {
        // Calls are replayed in recorded order, so an instance is made known before it is
        // destroyed. The recorder keeps the instance pointer as an integer in m_value, hence the
        // cast back. Other calls concern no ownership and are skipped.
        for (const CRecordingVideoPlayer::SCall& call : m_recorder->m_calls)
            if (call.m_call == CRecordingVideoPlayer::NewInstance)
                m_player->Renderer_OnNewInstance(call.m_instance,
                                                 reinterpret_cast<CVideoPlayerInstance*>(call.m_value));
            else if (call.m_call == CRecordingVideoPlayer::DestroyInstance)
                m_player->Renderer_OnDestroyInstance(call.m_instance);
        // TearDown hands over again after a test that already did; without the clear the same
        // instances would be announced to the player twice.
        m_recorder->m_calls.clear();
    }

    std::unique_ptr<CVideoPlayer> m_player;
    std::unique_ptr<CRecordingVideoPlayer> m_recorder;
    CVirtualFiles m_files;
};

TEST_F(VideoPlayerGameSide, IdsStartAtOneAndAreNeverReused)
{
    EXPECT_EQ(m_player->CreateInstance(String("system"), true, 100), 1);
    EXPECT_EQ(m_player->CreateInstance(String("menu"), true, 200), 2);
    // Destroyed before the render side has read anything: the game side forgets id 1 at once, and
    // the next instance still gets 3, not the freed 1.
    m_player->DestroyInstance(1);
    EXPECT_EQ(m_player->CreateInstance(String("vuriviru"), false, 0), 3);
    EXPECT_EQ(m_player->GetInstance(1), nullptr);
    // Ids start at 1, so 0 can stand for no instance.
    EXPECT_EQ(m_player->GetInstance(0), nullptr);
    ASSERT_NE(m_player->GetInstance(3), nullptr);
    EXPECT_EQ(m_player->GetInstance(3)->GetName(), String("vuriviru"));

    RunPreDrawCommands();
    // Two creations, the destruction of 1 and the creation of 3, in the order they were requested.
    // The assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(m_recorder->m_calls.size(), 4u);
    EXPECT_EQ(m_recorder->m_calls[0].m_call, CRecordingVideoPlayer::NewInstance);
    EXPECT_EQ(m_recorder->m_calls[2].m_call, CRecordingVideoPlayer::DestroyInstance);
    EXPECT_EQ(m_recorder->m_calls[2].m_instance, 1);
    // The instance itself travels with its id, so the render side shares it.
    EXPECT_EQ(m_recorder->m_calls[3].m_instance, 3);
    EXPECT_EQ(m_recorder->m_calls[3].m_value, reinterpret_cast<uintptr_t>(m_player->GetInstance(3)));
}

TEST_F(VideoPlayerGameSide, PlayFindsTheFileOrFails)
{
    // 255 bytes, which the ".ogv" appended makes too long.
    const std::string longName = "data\\cs\\" + std::string(247, 'l');
    // Each row lists the files that exist and the one Play must pick. Requests use backslashes
    // while the files and the name passed on use forward slashes: "data\\cs\\clip.bik" is played
    // as "data/cs/clip.ogv". In the last row the file with ".ogv" appended does exist, so only the
    // name's length can make Play fail.
    const struct
    {
        const char* name;
        std::string request;
        std::vector<std::string> files;
        const char* played; // null: Play fails
    } cases[] = {
        {"a bare name plays its playlist first",
         "data\\cs\\clip",
         {"data/cs/clip.lst", "data/cs/clip.ogv"},
         "data/cs/clip.lst"},
        {"else the video", "data\\cs\\clip", {"data/cs/clip.ogv"}, "data/cs/clip.ogv"},
        {"else nothing", "data\\cs\\clip", {"data/cs/clip.bik"}, nullptr},
        {"a .bik name plays the .ogv", "data\\cs\\clip.bik", {"data/cs/clip.ogv"}, "data/cs/clip.ogv"},
        {"a named file must exist", "data\\cs\\clip.ogv", {"data/cs/clip.lst"}, nullptr},
        {"an extension not at the end is no extension",
         "data\\cs\\clip.ogv.x",
         {"data/cs/clip.ogv.x.ogv"},
         "data/cs/clip.ogv.x.ogv"},
        {"a name too long for the request", longName, {"data/cs/" + std::string(247, 'l') + ".ogv"}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case: a clip.lst left from the first row would win over the clip.ogv
        // of the second.
        CVirtualFiles files;
        for (const std::string& file : c.files)
            files.Add(file);
        m_recorder->m_calls.clear();
        m_menus.m_playedVideos.Clear();
        // The instances of earlier cases are not destroyed, so the id grows with each case and
        // must be taken from the return value.
        const int id = m_player->CreateInstance(String("system"), true, 100);
        SVideoOptionsPlay options = Options(c.request.c_str());
        EXPECT_EQ(m_player->Play(id, options), c.played != nullptr);
        EXPECT_EQ(m_player->IsVideoPlaying(id), c.played != nullptr);
        RunPreDrawCommands();
        // NewInstance is recorded in both outcomes; a Play that fails sends no request, which
        // leaves one call instead of two.
        ASSERT_EQ(m_recorder->m_calls.size(), c.played ? 2u : 1u);
        // Copied out before HandOver clears the calls. After a failed Play the last call is
        // NewInstance, so the name means nothing there and is not compared.
        const std::string played = m_recorder->Last().m_options.m_fileName;
        HandOver();
        if (!c.played)
            continue;
        EXPECT_EQ(played, c.played);
        // With the options' defaults a played video is added to the menus' list once, under the
        // name of the file found rather than the name requested.
        ASSERT_EQ(m_menus.m_playedVideos.Count(), 1u);
        EXPECT_STREQ(m_menus.m_playedVideos[0].c_str(), c.played);
    }
}

TEST_F(VideoPlayerGameSide, RequestsCarryTheirPayloadsInOrder)
{
    m_files.Add("data/cs/clip.ogv");
    const int id = m_player->CreateInstance(String("menu"), true, 200);
    EXPECT_FALSE(m_player->IsVideoPlaying(id));
    EXPECT_FALSE(m_player->IsFullscreenVideoPlaying());
    SVideoOptionsPlay options = Options("data\\cs\\clip.ogv");
    // Keeps the video out of the menus' list, which is checked to be empty after the requests have
    // run.
    options.m_markAsPlayed = false;
    options.m_loopOnLastFrame = true;
    options.m_scaling = EVS_FitWidth;
    ASSERT_TRUE(m_player->Play(id, options));
    // Playing from the call on, before the render side has taken it.
    EXPECT_TRUE(m_player->IsVideoPlaying(id));
    // True because the instance was created as a fullscreen one; here too the request alone is
    // enough.
    EXPECT_TRUE(m_player->IsFullscreenVideoPlaying());
    EXPECT_EQ(m_player->GetLoopCounter(id), -1) << "requested, not playing yet";
    // From here on the calls only queue requests. None has reached the recorder until
    // RunPreDrawCommands, so the expected list below checks the pipe's order as well as each
    // payload.
    m_player->Stop(id, 0.2f);
    m_player->Pause(id);
    m_player->Resume(id);
    m_player->GoTo(id, 1.5f);
    m_player->SetAlpha(id, 0.3f);
    // Applies to the player as a whole and takes no id, so the recorder shows instance 0 for it.
    m_player->SetTimeMultiplier(0.5f);
    m_player->DestroyInstance(id);
    RunPreDrawCommands();
    EXPECT_TRUE(m_menus.m_playedVideos.Empty());

    // The number column holds the one float a call carries: the 0.2 of Stop, the 1.5 of GoTo, the
    // 0.3 of SetAlpha and the 0.5 of SetTimeMultiplier. Calls without one are recorded with 0.
    const struct
    {
        CRecordingVideoPlayer::ECall call;
        int instance;
        float number;
    } expected[] = {
        {CRecordingVideoPlayer::NewInstance, id, 0.0f},
        {CRecordingVideoPlayer::Play, id, 0.0f},
        {CRecordingVideoPlayer::Stop, id, 0.2f},
        {CRecordingVideoPlayer::Pause, id, 0.0f},
        {CRecordingVideoPlayer::Resume, id, 0.0f},
        {CRecordingVideoPlayer::GoTo, id, 1.5f},
        {CRecordingVideoPlayer::SetAlpha, id, 0.3f},
        {CRecordingVideoPlayer::SetTimeMultiplier, 0, 0.5f},
        {CRecordingVideoPlayer::DestroyInstance, id, 0.0f},
    };
    ASSERT_EQ(m_recorder->m_calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_recorder->m_calls[i].m_call, expected[i].call);
        EXPECT_EQ(m_recorder->m_calls[i].m_instance, expected[i].instance);
        EXPECT_FLOAT_EQ(m_recorder->m_calls[i].m_number, expected[i].number);
    }
    // Index 1 is the Play request, after NewInstance. No external sound event was named, so its
    // handle stays 0.
    const SVideoOptionsPlay& played = m_recorder->m_calls[1].m_options;
    EXPECT_TRUE(played.m_loopOnLastFrame);
    EXPECT_EQ(played.m_scaling, EVS_FitWidth);
    EXPECT_EQ(played.m_externalSoundHandle, 0u);
}

TEST_F(VideoPlayerGameSide, AnIdThatNamesNoInstanceAnswersNothing)
{
    m_files.Add("data/cs/clip.ogv");
    SVideoOptionsPlay options = Options("data\\cs\\clip.ogv");
    // This test creates no instance: 0 is never given out, and 5 is simply an id not reached yet.
    for (const int id : {0, 5})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(m_player->Play(id, options)) << "the file is found; the render side ignores the id";
        EXPECT_FALSE(m_player->IsVideoPlaying(id));
        EXPECT_FALSE(m_player->IsLastFrameLoop(id));
        EXPECT_FALSE(m_player->IsVideoPaused(id));
        // 0 here differs from the -1 of an existing instance whose video is requested but not
        // playing yet.
        EXPECT_EQ(m_player->GetLoopCounter(id), 0);
        EXPECT_EQ(m_player->GetInstance(id), nullptr);
    }
    EXPECT_FALSE(m_player->IsFullscreenVideoPlaying());
}

// The render side of a player on instances that play nothing: the
// requests reach the player itself.
class VideoPlayerRenderSide : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        m_player = std::make_unique<CVideoPlayer>();
    }
    void TearDown() override
    {
        // Requests still queued are dropped rather than run, so none is left to be read once the
        // player is gone.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        m_player.reset();
        TGlobalStateTest<>::TearDown();
    }
    // An instance on both sides, playing or idle.
    int Make(bool fullscreen, int priority, int playing)
    {
        const int id = m_player->CreateInstance(String("test"), fullscreen, priority);
        RunPreDrawCommands();
        m_player->GetInstance(id)->m_isPlaying.store(playing);
        return id;
    }

    std::unique_ptr<CVideoPlayer> m_player;
};

TEST_F(VideoPlayerRenderSide, FullscreenChoiceTakesTheHighestPriorityThenTheLowestId)
{
    struct SMade
    {
        bool fullscreen;
        int priority;
        int playing;
    };
    // Priority decides only among fullscreen instances that are playing or requested. In the row
    // with 300 and -5 the render-target instance drops out despite its 300, and -5 still wins, so
    // a negative priority does not exclude an instance.
    const struct
    {
        const char* name;
        std::vector<SMade> instances;
        int chosen; // index into instances; -1 none
    } cases[] = {
        {"equal priorities: the lower id", {{true, 100, 1}, {true, 100, 1}}, 0},
        {"a higher priority made later", {{true, 100, 1}, {true, 200, 1}}, 1},
        {"a higher priority made first", {{true, 200, 1}, {true, 100, 1}}, 0},
        {"a requested one counts", {{true, 100, 1}, {true, 200, 2}}, 1},
        {"idle ones do not", {{true, 200, 0}, {true, 100, 1}}, 1},
        {"nor render-target ones", {{false, 300, 1}, {true, -5, 1}}, 1},
        {"none", {{false, 300, 1}, {true, 100, 0}}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Ids keep growing from case to case, so the chosen index has to be turned into an id
        // through this list.
        std::vector<int> ids;
        for (const SMade& made : c.instances)
            ids.push_back(Make(made.fullscreen, made.priority, made.playing));
        // The choice is stored by this call and only read by Renderer_GetFullscreenInstance, so it
        // must follow the changes of state made above.
        m_player->Renderer_UpdateFullscreenInstance();
        CVideoPlayerInstance* expected = c.chosen < 0 ? nullptr : m_player->Renderer_GetInstance(ids[c.chosen]);
        EXPECT_EQ(m_player->Renderer_GetFullscreenInstance(), expected);
        EXPECT_EQ(m_player->IsFullscreenVideoPlaying(), expected != nullptr);
        EXPECT_EQ(m_player->Renderer_IsVideoPlaying(), expected != nullptr);
        for (const int id : ids)
            m_player->DestroyInstance(id);
        RunPreDrawCommands();
        // Destroying the chosen instance also clears the stored choice, without another update; a
        // pointer to a freed instance would remain otherwise.
        EXPECT_EQ(m_player->Renderer_GetFullscreenInstance(), nullptr);
    }
}

TEST_F(VideoPlayerRenderSide, SynchronisationMakesAFinishedInstanceIdle)
{
    // Both instances are marked stopped below and differ in state: 1 has finished its video, while
    // 2 has a new request that the stop must not cancel.
    const int finished = Make(true, 100, 1);
    const int requestedAgain = Make(true, 200, 2);
    CVideoPlayerInstance* done = m_player->Renderer_GetInstance(finished);
    CVideoPlayerInstance* again = m_player->Renderer_GetInstance(requestedAgain);
    done->m_stopped = true;
    done->m_currentFile = String("data\\cs\\clip.ogv");
    again->m_stopped = true;
    // For the finished instance this turns 1 into 0 and clears the stop mark and file name, so
    // nothing of the old video carries over to the next one.
    m_player->OnThreadSynch();
    EXPECT_EQ(done->m_isPlaying.load(), 0);
    EXPECT_FALSE(done->m_stopped);
    EXPECT_TRUE(done->m_currentFile.IsEmpty());
    EXPECT_FALSE(m_player->IsVideoPlaying(finished));
    EXPECT_EQ(again->m_isPlaying.load(), 2) << "a newer request stays";
    EXPECT_TRUE(m_player->IsVideoPlaying(requestedAgain));
    m_player->Renderer_UpdateFullscreenInstance();
    // The finished instance is idle by now, which leaves the requested one as the only candidate.
    EXPECT_EQ(m_player->Renderer_GetFullscreenInstance(), again);
}

TEST_F(VideoPlayerRenderSide, DebugOverlayPrintsALinePerInstanceTheFullscreenOneYellow)
{
    Make(false, 0, 0);
    const int shown = Make(true, 100, 1);
    // The overlay colours the instance chosen here, so the update has to come before the drawing.
    m_player->Renderer_UpdateFullscreenInstance();
    m_player->GetInstance(shown)->m_currentFile = String("data\\cs\\clip.ogv");
    // The overlay prints the file name as of the last synchronisation; without this call the name
    // set above would not appear.
    m_player->OnThreadSynch();
    GFontRender.m_printed.Clear();
    GFontRender.m_recording = true;
    m_player->GatherRenderListDebug();
    GFontRender.m_recording = false;
    ASSERT_EQ(GFontRender.m_printed.Count(), 2u);
    const CFontRender::SPrinted& first = GFontRender.m_printed[0];
    const CFontRender::SPrinted& second = GFontRender.m_printed[1];
    // The name is padded to ten characters, so "test" is followed by six blanks. An instance
    // without a pending seek shows gotoFrame -1.
    EXPECT_STREQ(first.m_text.c_str(),
                 "Instance 1:test      , priority 0, fullscreen 0, isPlaying 0, paused 0, loop video "
                 "0, loop no. 0, loop on last frame 0, is last frame 0, gotoFrame -1, "
                 "doFirstFrame 0, currentFile ''");
    EXPECT_STREQ(second.m_text.c_str(),
                 "Instance 2:test      , priority 100, fullscreen 1, isPlaying 1, paused 0, loop "
                 "video 0, loop no. 0, loop on last frame 0, is last frame 0, gotoFrame -1, "
                 "doFirstFrame 0, currentFile 'data\\cs\\clip.ogv'");
    EXPECT_EQ(first.m_colour, 0xFFFFFFFFu);
    EXPECT_EQ(second.m_colour, 0xFFFFFF00u);
    EXPECT_STREQ(first.m_font.c_str(), "generic");
    EXPECT_EQ(first.m_group, 40);
    EXPECT_EQ(first.m_flags, 1);
    EXPECT_FLOAT_EQ(first.m_position.x, 10.0f);
    EXPECT_FLOAT_EQ(first.m_position.y, 150.0f);
    // Lines go downwards by decreasing y: the second lies one font height and a gap of 5 below the
    // first one's 150.
    EXPECT_FLOAT_EQ(second.m_position.y, 150.0f - GFontRender.GetFontHeight(String("generic")) - 5.0f);
    GFontRender.m_printed.Clear();
}

// The render job opens the files of a list while the main thread draws the
// overlay: the overlay prints the file of the last frame swap, not the name
// the render side is replacing, and the next swap brings the new one.
TEST_F(VideoPlayerRenderSide, DebugOverlayPrintsTheFileOfTheLastSwapWhileTheRenderSideOpensAnother)
{
    const int id = Make(true, 100, 1);
    CVideoPlayerInstance* instance = m_player->Renderer_GetInstance(id);
    instance->m_currentFile = String("data\\cs\\first.ogv");
    m_player->OnThreadSynch();
    // Counts the names already written. It is raised after each assignment, so a value above 0
    // means the name has really been replaced.
    std::atomic<int> opened{0};
    std::atomic<bool> stop{false};
    std::thread renderSide(
        [&]
        {
            while (!stop.load())
            {
                instance->m_currentFile = String::PrintfToString("data\\cs\\part%d.ogv", opened.load());
                opened.fetch_add(1);
            }
        });
    // Without this wait the draws could be over before the thread has changed anything, and the
    // test would pass without an overlap.
    while (opened.load() == 0)
        std::this_thread::yield();
    // Draws once and returns the line from the file's label on. If the label is absent the whole
    // line comes back, so a failed comparison shows what was printed.
    const auto printedFile = [this]
    {
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        m_player->GatherRenderListDebug();
        GFontRender.m_recording = false;
        const std::string line = GFontRender.m_printed.Empty() ? "" : GFontRender.m_printed[0].m_text.c_str();
        const size_t at = line.find("currentFile '");
        return at == std::string::npos ? line : line.substr(at);
    };
    for (int draw = 0; draw < 200; ++draw)
        ASSERT_EQ(printedFile(), "currentFile 'data\\cs\\first.ogv'") << "draw " << draw;
    stop = true;
    // The synchronisation below reads the name this thread writes, so the thread must have ended
    // first.
    renderSide.join();
    m_player->OnThreadSynch();
    // The names count from 0: after three assignments, part0 to part2, the counter is 3 and the
    // last name is part2.
    EXPECT_EQ(printedFile(), "currentFile 'data\\cs\\part" + std::to_string(opened.load() - 1) + ".ogv'");
    GFontRender.m_printed.Clear();
}

TEST_F(VideoPlayerRenderSide, ShutdownDestroysEveryInstance)
{
    Make(true, 100, 1);
    Make(false, 0, 0);
    m_player->Shutdown();
    // The game side forgets its instances at once; the render side still needs the pre-draw run to
    // carry out the destruction.
    EXPECT_EQ(m_player->GetInstance(1), nullptr);
    RunPreDrawCommands();
    EXPECT_EQ(m_player->Renderer_GetInstance(1), nullptr);
    EXPECT_EQ(m_player->Renderer_GetInstance(2), nullptr);
}

// The external sound of a request in a sound engine over injected driver
// facts: "global/a/music" is a three-second tone.
class VideoPlayerExternalSound : public SoundInstanceTest
{
protected:
    // The player lives inside the sound fixture's lifetime: it is made after the base SetUp and
    // destroyed before the base TearDown.
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        m_player = std::make_unique<CVideoPlayer>();
        m_recorder = std::make_unique<CRecordingVideoPlayer>();
        m_files.Add("data/cs/clip.ogv");
    }
    void TearDown() override
    {
        // Only new instances are handed over, since no test of this fixture destroys one.
        RunPreDrawCommands();
        for (const CRecordingVideoPlayer::SCall& call : m_recorder->m_calls)
            if (call.m_call == CRecordingVideoPlayer::NewInstance)
                m_player->Renderer_OnNewInstance(call.m_instance,
                                                 reinterpret_cast<CVideoPlayerInstance*>(call.m_value));
        m_recorder.reset();
        m_player.reset();
        SoundInstanceTest::TearDown();
    }
    // The position is in seconds; a handle that is no longer registered gives -1.
    float Stored(unsigned handle) { return GSoundEngine->GetStoredCurrentSoundPosition(handle); }

    std::unique_ptr<CVideoPlayer> m_player;
    std::unique_ptr<CRecordingVideoPlayer> m_recorder;
    CVirtualFiles m_files;
};

TEST_F(VideoPlayerExternalSound, TheSoundIsRegisteredMovedWithGoToAndUnregisteredByStop)
{
    const int id = m_player->CreateInstance(String("menu"), true, 200);
    SVideoOptionsPlay options = Options("data\\cs\\clip.ogv");
    std::snprintf(options.m_externalSoundEvent, sizeof(options.m_externalSoundEvent), "global/a/music");
    ASSERT_TRUE(m_player->Play(id, options));
    // Play has written the handle into the options; 0 would mean that no external sound was
    // started.
    const unsigned handle = options.m_externalSoundHandle;
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(m_player->GetExternalSound(id), handle);
    EXPECT_FLOAT_EQ(Stored(handle), 0.0f) << "registered at 0";
    RunPreDrawCommands();
    EXPECT_EQ(m_recorder->Last().m_options.m_externalSoundHandle, handle);

    // The last seek lies beyond the end of the three-second tone, and the stored position goes to
    // 0 instead of 10.
    const struct
    {
        float seconds;
        float stored;
    } seeks[] = {{1.5f, 1.5f}, {2.25f, 2.25f}, {10.0f, 0.0f}};
    for (const auto& seek : seeks)
    {
        SCOPED_TRACE(seek.seconds);
        m_player->GoTo(id, seek.seconds);
        // The sound engine has to run once before the stored position shows the seek; the
        // comparison allows 0.06 s of difference.
        Tick();
        EXPECT_NEAR(Stored(handle), seek.stored, 0.06f);
    }
    RunPreDrawCommands();
    EXPECT_EQ(m_recorder->Last().m_call, CRecordingVideoPlayer::GoTo);
    // The video gets the time as it was asked for, 10, although the sound's position went to 0.
    EXPECT_FLOAT_EQ(m_recorder->Last().m_number, 10.0f);

    m_player->Stop(id, 0.0f);
    // Checked before any pre-draw run: the game side ends the registration itself and does not
    // wait for the render side.
    EXPECT_FLOAT_EQ(Stored(handle), -1.0f) << "unregistered at once";
    EXPECT_EQ(m_player->GetExternalSound(id), 0u);
}

TEST_F(VideoPlayerExternalSound, AnEventThatCannotStartLeavesTheVideoItsOwnSound)
{
    const int id = m_player->CreateInstance(String("menu"), true, 200);
    SVideoOptionsPlay options = Options("data\\cs\\clip.ogv");
    std::snprintf(options.m_externalSoundEvent, sizeof(options.m_externalSoundEvent), "global/a/none");
    // A sound that cannot start does not make Play fail; the handle of 0 marks the request as
    // having no external sound.
    ASSERT_TRUE(m_player->Play(id, options));
    EXPECT_EQ(options.m_externalSoundHandle, 0u);
    EXPECT_EQ(m_player->GetExternalSound(id), 0u);
}
} // namespace
