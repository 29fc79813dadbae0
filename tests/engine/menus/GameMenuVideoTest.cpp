// Menu videos on the menu instance, over a recording render side: the play
// options, the skip lock's three regimes on a stepped real clock, the held
// key's skip with its letterbox items, the agent's loop and end events, the
// stop inside the lock, the queued video and the record of titled videos.
#include "core/files/FileSystem.h"
#include "engine/shell/System.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoPlayerInstance.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuLoadingFixture.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/RecordingVideoPlayer.h"

#include <memory>
#include <string>

namespace
{
const char* const LetterboxXml = R"(<object id="letterbox" timeline_length="10">
  <object id="text" timeline_length="1" />
  <object id="skip" timeline_length="1" visible="0"><object id="skip_value" timeline_length="1" /></object>
</object>
)";

class GameMenuVideoTest : public GameMenuLoadingTest
{
protected:
    void SetUp() override
    {
        GameMenuLoadingTest::SetUp();
        ASSERT_TRUE(Run(R"(
            function AgentEvent(id, event, text) { ::log.push("AgentEvent " + id + " " + event + " " + text); }
            ::world.qm_User <- { qm_Profile = { function SetVideo(name) { ::log.push("SetVideo " + name); } } };
        )"));
        m_recorder = std::make_unique<CRecordingVideoPlayer>();
        m_menuVideoId = GGameMenuManager.m_menuVideoId;
        GGameMenuManager.m_menuVideoId = GVideoPlayer.CreateInstance(String("menu"), true, 200);
        AddFile("data/cs/intro.ogv", "x");
        AddFile((GFileSystem.GetDataFolder() + "\\vuriviru\\vx\\letterbox_video.aix").c_str(), LetterboxXml);
        m_engineTime = GSystem.GetEngineTime();
        GSystem.m_engineTime = 100.0f;
        TakeCalls();
    }
    void TearDown() override
    {
        if (GGameMenuManager.m_videoMode == 1)
            GGameMenuManager.HandleVideoStop();
        GVideoPlayer.DestroyInstance(GGameMenuManager.m_menuVideoId);
        GGameMenuManager.m_menuVideoId = m_menuVideoId;
        RunPreDrawCommands();
        // The render side's part: the player frees what it made.
        for (const CRecordingVideoPlayer::SCall& call : m_recorder->m_calls)
            if (call.m_call == CRecordingVideoPlayer::NewInstance)
                GVideoPlayer.Renderer_OnNewInstance(call.m_instance,
                                                    reinterpret_cast<CVideoPlayerInstance*>(call.m_value));
            else if (call.m_call == CRecordingVideoPlayer::DestroyInstance)
                GVideoPlayer.Renderer_OnDestroyInstance(call.m_instance);
        m_recorder.reset();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        GSystem.m_engineTime = m_engineTime;
        GSaveSystem.m_isSaving = false;
        GameMenuLoadingTest::TearDown();
    }
    void AddFile(const std::string& path, const char* text)
    {
        ASSERT_TRUE(GFileSystem.SetVirtualFile(String(path.c_str()), text, static_cast<uint32_t>(std::strlen(text))));
        m_files.push_back(path);
    }
    static CVideoPlayerInstance& Instance() { return *GVideoPlayer.GetInstance(GGameMenuManager.m_menuVideoId); }
    static bool Play(float skipLock, int agent = 3)
    {
        const bool started =
            GGameMenuManager.PlayVideo(String("intro.bik"), skipLock, false, true, true, false, agent, false, 0, 0.0f);
        // The render side takes the request.
        Instance().m_isPlaying = 1;
        return started;
    }
    // Frames of the real clock, dt apart.
    static void Frames(int count, float dt)
    {
        GSystem.m_engineDelta = dt;
        for (int i = 0; i < count; ++i)
        {
            GSystem.m_engineTime = GSystem.GetEngineTime() + dt;
            GGameMenuManager.Tick();
        }
    }
    static CVuriviruObjectPtr Letterbox(const char* item)
    {
        const CVuriviruObjectPtr box = GVuriviruManager.GetById(GGameMenuManager.m_letterboxId);
        return box ? box->FindItem(String(item), false) : CVuriviruObjectPtr();
    }
    int StopsSent() const
    {
        RunPreDrawCommands();
        int stops = 0;
        for (const CRecordingVideoPlayer::SCall& call : m_recorder->m_calls)
            stops += call.m_call == CRecordingVideoPlayer::Stop ? 1 : 0;
        return stops;
    }

    std::unique_ptr<CRecordingVideoPlayer> m_recorder;
    std::vector<std::string> m_files;
    int m_menuVideoId = 0;
    float m_engineTime = 0.0f;
};
} // namespace

// The request the player gets, and the refusals: a missing file, a load.
TEST_F(GameMenuVideoTest, PlayVideoAsksForTheFileUnderTheVideoFolderAndIsRefusedDuringALoad)
{
    ASSERT_TRUE(GGameMenuManager.PlayVideo(String("intro.bik"), -1.0f, true, true, false, false, -1, false, 3, 0.5f));
    RunPreDrawCommands();
    const SVideoOptionsPlay options = m_recorder->Last().m_options;
    EXPECT_STREQ(options.m_fileName, "data/cs/intro.ogv");
    EXPECT_TRUE(options.m_loopVideo);
    EXPECT_FALSE(options.m_loopOnLastFrame); // held only without a loop
    EXPECT_TRUE(options.m_markAsPlayed);
    EXPECT_TRUE(options.m_alphaPlane);
    EXPECT_EQ(options.m_scaling, EVS_Stretch);
    EXPECT_FLOAT_EQ(options.m_stereoDepth, 0.5f);
    EXPECT_EQ(GGameMenuManager.m_videoMode, 1);
    EXPECT_EQ(GGameMenuManager.m_letterboxId, -1);
    GGameMenuManager.HandleVideoStop();

    EXPECT_FALSE(GGameMenuManager.PlayVideo(String("missing"), 0.0f, false, false, true, true, 3, false, 0, 0.0f));
    EXPECT_EQ(GGameMenuManager.m_videoMode, 0);
    EXPECT_FALSE(GSystem.m_inputBlocked);
    EXPECT_EQ(GGameMenuManager.m_letterboxId, -1);

    ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
    EXPECT_FALSE(GGameMenuManager.PlayVideo(String("intro"), 0.0f, false, false, false, false, 3, false, 0, 0.0f));
}

// -1: no letterbox, and the input client hands the video no key (the video
// runs on); 0: the hint at once, a key held for the delay skips; 3: keys are
// ignored until 3 s of real time have passed.
TEST_F(GameMenuVideoTest, TheSkipLockDecidesWhenAHeldKeySkips)
{
    struct SCase
    {
        const char* name;
        float lock;
        bool letterbox;
        bool hintAtOnce;
        bool skipped;      // by a key held from the start for 2 s
        bool skippedLater; // by a key held for 2 s once 3 s have passed
    };
    const SCase cases[] = {
        {"-1", -1.0f, false, false, false, false},
        {"0", 0.0f, true, true, true, true},
        {"3", 3.0f, true, false, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Play(c.lock));
        EXPECT_EQ(GGameMenuManager.m_letterboxId != -1, c.letterbox);
        if (c.letterbox)
        {
            EXPECT_EQ(Letterbox("text")->visible, c.hintAtOnce);
        }
        TakeCalls();
        // Keys reach the video as the input client passes them.
        const auto key = [](bool down)
        {
            if (GGameMenuManager.m_videoSkipLock >= 0.0f)
                GGameMenuManager.VideoSkipKey(down);
        };
        key(true);
        Frames(20, 0.1f);
        key(false);
        EXPECT_EQ(GGameMenuManager.m_videoMode == 0, c.skipped);
        if (c.skipped)
        {
            EXPECT_EQ(TakeCalls(), "AgentEvent 3 19 VideoStopped;AgentEvent 3 19 VideoDone");
            continue;
        }
        Frames(11, 0.1f);
        if (c.letterbox)
        {
            EXPECT_TRUE(Letterbox("text")->visible);
        }
        key(true);
        Frames(20, 0.1f);
        key(false);
        EXPECT_EQ(GGameMenuManager.m_videoMode == 0, c.skippedLater);
        GGameMenuManager.HandleVideoStop();
    }
}

// Released before the delay, the key plays "skip" backwards and the video
// goes on.
TEST_F(GameMenuVideoTest, AKeyReleasedBeforeTheDelayHidesTheSkipAndKeepsTheVideo)
{
    ASSERT_TRUE(Play(0.0f));
    GGameMenuManager.VideoSkipKey(true);
    Frames(5, 0.1f);
    const CVuriviruObjectPtr skip = Letterbox("skip");
    ASSERT_TRUE(skip);
    EXPECT_TRUE(skip->visible);
    EXPECT_FALSE(skip->timeline_reversedp);
    GGameMenuManager.VideoSkipKey(false);
    EXPECT_TRUE(skip->timeline_reversedp);
    Frames(20, 0.1f);
    EXPECT_EQ(GGameMenuManager.m_videoMode, 1);
    EXPECT_EQ(StopsSent(), 0);
}

// Inside the lock StopVideo only drops queued input; after it, it stops.
TEST_F(GameMenuVideoTest, StopVideoInsideTheLockStopsNothing)
{
    ASSERT_TRUE(Play(3.0f));
    GGameMenuManager.StopVideo();
    EXPECT_EQ(StopsSent(), 0);
    Frames(31, 0.1f);
    GGameMenuManager.StopVideo();
    EXPECT_EQ(StopsSent(), 1);
}

// Each completed loop tells the agent "VideoDone"; the end "VideoStopped"
// then "VideoDone"; nothing while a save is written.
TEST_F(GameMenuVideoTest, TheAgentHearsOfEachLoopAndOfTheEnd)
{
    for (const bool saving : {false, true})
    {
        SCOPED_TRACE(saving ? "saving" : "not saving");
        ASSERT_TRUE(Play(-1.0f, 7));
        GSaveSystem.m_isSaving = saving;
        TakeCalls();
        Instance().m_loopNo = 1;
        Frames(2, 0.1f);
        Instance().m_loopNo = 2;
        Frames(1, 0.1f);
        Instance().m_isPlaying = 0;
        Frames(1, 0.1f);
        EXPECT_EQ(GGameMenuManager.m_videoMode, 0);
        EXPECT_EQ(TakeCalls(), saving ? ""
                                      : "AgentEvent 7 19 VideoDone;AgentEvent 7 19 VideoDone;"
                                        "AgentEvent 7 19 VideoStopped;AgentEvent 7 19 VideoDone");
        GSaveSystem.m_isSaving = false;
        Instance().m_loopNo = 0;
    }
}

TEST_F(GameMenuVideoTest, PushPlayVideoQueuesTheNameWithoutItsExtension)
{
    GGameMenuManager.PushPlayVideo(String("intro.bik"));
    EXPECT_STREQ(GGameMenuManager.m_videoToPlay.c_str(), "intro");
    EXPECT_EQ(TakeCalls(), "Push play_video 0");
}

// Only videos with a "video_title_" text go to the profile.
TEST_F(GameMenuVideoTest, OnlyTitledVideosAreRecordedInTheProfile)
{
    SetTexts({{"video_title_intro", L"Intro"}});
    const bool initialized = GSquirrel.m_initialized;
    GSquirrel.m_initialized = true;
    GGameMenuManager.VideoPlayed(String("data/cs/intro.ogv"));
    GGameMenuManager.VideoPlayed(String("data/cs/credits.ogv"));
    GSquirrel.m_initialized = initialized;
    EXPECT_EQ(TakeCalls(), "SetVideo intro.ogv");
}
