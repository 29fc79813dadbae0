// The loading screen of a request: what it shows (the level's video, the
// generic one or the level's images), the bar's alpha-tested items, a level
// video that ends early, and the wait for the level's installation with its
// cancel by the pad's B, over an installation double.
#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuLoadingFixture.h"

#include <atomic>
#include <string>
#include <vector>

namespace
{
// A level that installs after a number of polls, or until B is pressed.
class CInstallDouble : public IMenuLevelInstall
{
public:
    bool IsLevelAvailable(const String&) const override { return m_pollsLeft.fetch_sub(1) <= 0; }
    void FetchLevelProgress(const String&, uint64_t& done, uint64_t& total) const override
    {
        done = 1;
        total = 4;
    }
    bool CancelPressed() override { return m_pressB; }

    mutable std::atomic<int> m_pollsLeft{0};
    bool m_pressB = false;
};

class GameMenuLoadingScreenTest : public GameMenuLoadingTest
{
protected:
    void SetUp() override
    {
        GameMenuLoadingTest::SetUp();
        // The screen's textures never load in a test: no wait for them, and
        // the renderer's counts of the requests it never serves go back after.
        VLoadStreamingLock.ForceSet("0");
        m_renderCounts[0] = GRender.m_pendingCreateCount;
        m_renderCounts[1] = GRender.m_pendingReleaseCount;
        m_renderCounts[2] = GRender.m_streamingOpCount;
        GGameMenuManager.SetLoadingLevelName(String("sample"));
        GGameMenuManager.m_loadingVideo = String();
    }
    void TearDown() override
    {
        // The thread reads the installation flags: it ends first.
        GGameMenuManager.ForceStopLoading();
        GMenuLevelInstall.Uninstall(m_install);
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        for (const std::string& name : m_textures)
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(name.c_str()));
        GTexRes.Shutdown();
        GGameMenuManager.m_loadingVideo = String();
        GGameMenuManager.m_levelDownloadPending = false;
        GGameMenuManager.m_levelDownloadDone = false;
        GGameMenuManager.m_videoMode = 0;
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        VLoadStreamingLock.ForceSet("1");
        GRender.m_pendingCreateCount = m_renderCounts[0];
        GRender.m_pendingReleaseCount = m_renderCounts[1];
        GRender.m_streamingOpCount = m_renderCounts[2];
        GameMenuLoadingTest::TearDown();
    }
    void AddFile(const std::string& path)
    {
        ASSERT_TRUE(GFileSystem.SetVirtualFile(String(path.c_str()), "x", 1));
        m_files.push_back(path);
    }
    void AddTexture(const std::string& name)
    {
        const std::string path = "data/textures/" + name + ".dds";
        CPath full;
        full.Set(path.c_str());
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name.c_str()), full);
        m_textures.push_back(name);
        AddFile(full.AsString().c_str());
    }
    static CVuriviruObjectPtr Item(const char* name)
    {
        return GGameMenuManager.m_loadingVuriviru->FindItem(String(name), false);
    }
    static bool Shown(const char* name) { return Item(name)->visible; }

    CInstallDouble m_install;
    int32_t m_renderCounts[3] = {};
    std::vector<std::string> m_files;
    std::vector<std::string> m_textures;
};
} // namespace

// First match wins: the level's video (held on its last frame, bar hidden),
// the generic "loading_0" (looping), else the images whose textures exist.
TEST_F(GameMenuLoadingScreenTest, TheScreenShowsTheLevelVideoTheGenericVideoOrTheImages)
{
    struct SCase
    {
        const char* name;
        bool levelVideo;
        bool genericVideo;
        bool scriptScreen;
        int mode;
        bool images, hints, bar;
    };
    const SCase cases[] = {
        {"the level's video", true, true, false, 1, false, false, false},
        {"the generic video", false, true, false, 2, false, false, true},
        {"images", false, false, false, 0, true, true, true},
        {"a script screen: neither", false, false, true, 0, false, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.levelVideo)
            AddFile("data/cs/level_intro.ogv");
        if (c.genericVideo)
            AddFile("data/cs/loading_0.ogv");
        AddTexture("a_hud_loading_image_sample_0");
        GGameMenuManager.m_loadingVideo = String("data\\cs\\level_intro.bik");
        if (c.scriptScreen)
            ASSERT_TRUE(GGameMenuManager.LoadingStart(true));
        else
            ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
        EXPECT_EQ(GGameMenuManager.m_videoMode, c.mode);
        EXPECT_EQ(Shown("bg_images"), c.images);
        EXPECT_EQ(Shown("hints"), c.hints);
        EXPECT_EQ(Shown("progress_all"), c.bar);
        const bool imagesSet = c.mode == 0 && !c.scriptScreen;
        // Only an existing texture replaces the file's.
        EXPECT_STREQ(Item("bg_image_0")->sprite.c_str(), imagesSet ? "a_hud_loading_image_sample_0" : "");
        EXPECT_STREQ(Item("bg_image_1")->sprite.c_str(), "");
        // The look-ups' references are given back.
        for (const auto& entry : GTexRes.GetResources())
            EXPECT_EQ(entry.second->GetRefCount(), 0) << entry.first.AsString().c_str();
        GGameMenuManager.ForceStopLoading();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_files.clear();
        GTexRes.Shutdown();
    }
}

// A level video that ends before the load gives way to a generic one, or,
// without one, to the images; the hints come back either way.
TEST_F(GameMenuLoadingScreenTest, ALevelVideoThatEndsEarlyGivesWayToTheGenericVideoOrTheImages)
{
    for (const bool generic : {true, false})
    {
        SCOPED_TRACE(generic ? "generic videos" : "none");
        AddFile("data/cs/level_intro.ogv");
        if (generic)
            for (int n = 0; n < 5; ++n)
                AddFile("data/cs/loading_" + std::to_string(n) + ".ogv");
        GGameMenuManager.m_loadingVideo = String("data\\cs\\level_intro.bik");
        // A script screen's step looks every frame while its thread waits.
        ASSERT_TRUE(GGameMenuManager.LoadingStart(true));
        ASSERT_EQ(GGameMenuManager.m_videoMode, 1);
        // The menu instance plays nothing in a test: the video has ended.
        GGameMenuManager.Tick();
        EXPECT_EQ(GGameMenuManager.m_videoMode, generic ? 2 : 0);
        EXPECT_EQ(Shown("bg_images"), !generic);
        EXPECT_TRUE(Shown("hints"));
        GGameMenuManager.ForceStopLoading();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_files.clear();
    }
}

// The fill's alpha test is 1 - p; the indicator's goes from 1 to 1 - p; a
// position not above the shown one changes neither.
TEST_F(GameMenuLoadingScreenTest, TheBarMovesForwardOnlyAndCutsItsItemsByAlphaTest)
{
    ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
    const CVuriviruObjectPtr screen = GGameMenuManager.m_loadingVuriviru;
    const auto fill = [](float t) { return Item("progress")->alpha_test_ref->GetValue(t, Vec2(1.0f, 1.0f)).y; };
    const auto indicator = [](float t)
    { return Item("progress_indicator")->alpha_test_ref->GetValue(t, Vec2(1.0f, 1.0f)).y; };
    EXPECT_NEAR(fill(0.0f), 0.99f, 1e-5f);
    float shown = 0.0f;
    GGameMenuManager.SetProgressBarPosition(screen, 0.4f, shown, false);
    EXPECT_FLOAT_EQ(shown, 0.4f);
    EXPECT_NEAR(fill(0.0f), 0.6f, 1e-5f);
    EXPECT_NEAR(fill(1.0f), 0.6f, 1e-5f);
    EXPECT_NEAR(indicator(0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(indicator(1.0f), 0.6f, 1e-5f);
    GGameMenuManager.SetProgressBarPosition(screen, 0.3f, shown, false);
    EXPECT_FLOAT_EQ(shown, 0.4f);
    EXPECT_NEAR(fill(0.0f), 0.6f, 1e-5f);
}

// The bar's three stretches, one frame each (the frame time is 0.5 s): 0.01
// to 0.75 with the thread's progress; 0.75 to 0.95 by the share of the peak
// count that has loaded since the thread ended, a progress already past the
// share creeping on and the thread's full progress not filling the bar; 0.75
// to 1.0 over the 2 s warm-up, a bar already past creeping by 0.01 a second.
TEST_F(GameMenuLoadingScreenTest, TheBarFillsItsThreeStretches)
{
    enum EStretch
    {
        Phases,
        Streaming,
        Warmup
    };
    struct SCase
    {
        const char* name;
        EStretch stretch;
        float progress, target; // before the frame; the confirmed part is the progress
        int peak, left;         // the peak count and what is left to load
        float warmupLeft;       // after the frame
        float bar;
        float newTarget; // after the frame, for the streaming stretch
    };
    const SCase cases[] = {
        {"the thread at 0", Phases, 0.0f, 0.0f, 0, 0, 0.0f, 0.01f, 0.0f},
        {"the thread at 0.5", Phases, 0.5f, 0.5f, 0, 0, 0.0f, 0.38f, 0.0f},
        {"the thread at 1", Phases, 1.0f, 1.0f, 0, 0, 0.0f, 0.75f, 0.0f},
        {"4 left raise the peak to 4", Streaming, 0.0f, 0.0f, 0, 4, 0.0f, 0.75f, 0.8f},
        {"2 of 4 left", Streaming, 0.75f, 0.8f, 4, 2, 0.0f, 0.85f, 0.9f},
        {"1 of 4 left", Streaming, 0.85f, 0.9f, 4, 1, 0.0f, 0.9f, 0.95f},
        // Past the share: the screen's creep and the stretch's, 0.0075 each.
        {"1 of 4 left, the progress past it", Streaming, 0.9f, 0.95f, 4, 1, 0.0f, 0.915f, 0.95f},
        {"2 of 4 left after the thread's full progress", Streaming, 1.0f, 1.0f, 4, 2, 0.0f, 0.75f, 1.0f},
        {"more than 2 s left", Warmup, 0.0f, 0.0f, 0, 0, 2.5f, 0.75f, 0.0f},
        {"2 s left", Warmup, 0.0f, 0.0f, 0, 0, 2.0f, 0.75f, 0.0f},
        {"1 s left", Warmup, 0.0f, 0.0f, 0, 0, 1.0f, 0.875f, 0.0f},
        {"1 s left, the bar past it", Warmup, 0.9f, 0.9f, 0, 0, 1.0f, 0.905f, 0.0f},
        {"none left", Warmup, 0.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.0f},
    };
    const float dt = GSystem.m_engineDelta;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the thread the phases run in the request and the step goes
        // on to the streaming and the warm-up; with it, the thread waits for
        // the frame loop and the step ends after the screen.
        VDisableLoadingThread.ForceSet(c.stretch == Phases ? "0" : "1");
        GGameMenuManager.RequestLoadMap();
        if (c.stretch == Warmup)
        {
            GGameMenuManager.Tick();
            EXPECT_EQ(GGameMenuManager.GetLoadingState(), 3);
        }
        {
            CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
            EXPECT_EQ(GGameMenuManager.m_loadingThreadDone, c.stretch != Phases);
            GGameMenuManager.m_loadingProgress = GGameMenuManager.m_loadingProgressConfirmed = c.progress;
            GGameMenuManager.m_loadingProgressTarget = c.target;
            GGameMenuManager.m_loadingPeakCount = c.peak;
            GGameMenuManager.m_loadingWarmupTime = c.warmupLeft + dt;
            GGameMenuManager.m_progressBarPosition = 0.0f;
        }
        if (c.stretch == Streaming)
        {
            VLoadStreamingLock.ForceSet("1");
            GRender.m_pendingCreateCount = c.left;
        }
        GGameMenuManager.Tick();
        VLoadStreamingLock.ForceSet("0");
        GRender.m_pendingCreateCount = m_renderCounts[0];
        EXPECT_NEAR(GGameMenuManager.m_progressBarPosition, c.bar, 1e-5f);
        EXPECT_NEAR(Item("progress")->alpha_test_ref->GetValue(0.0f, Vec2(1.0f, 1.0f)).y, 1.0f - c.bar, 1e-5f);
        if (c.stretch == Streaming)
        {
            EXPECT_EQ(GGameMenuManager.m_loadingPeakCount, 4);
            EXPECT_NEAR(GGameMenuManager.m_loadingProgressTarget, c.newTarget, 1e-5f);
        }
        GGameMenuManager.ForceStopLoading();
    }
    VDisableLoadingThread.ForceSet("0");
}

// While the level installs the bar shows its share and the download items
// replace the hints; once installed the bar starts again and the load goes
// on; the pad's B cancels: the level script is shut down and the main menu
// comes back.
TEST_F(GameMenuLoadingScreenTest, TheInstallationWaitShowsItsProgressAndEndsOrIsCancelledWithB)
{
    GMenuLevelInstall.Install(m_install);
    struct SCase
    {
        const char* name;
        bool pressB;
        const char* calls;
    };
    const SCase cases[] = {
        {"installed", false,
         "LoadMapInternal;LoadMapInternalCont;LoadMapInternalCont2;LoadMapInternalCont3;Clear;LoadingWarmup"},
        {"cancelled", true, "Clear;StopGame;Release;Initialize;Push main 0"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_install.m_pollsLeft = 1000000;
        m_install.m_pressB = false;
        GGameMenuManager.SetLoadingLevelName(String("sample"));
        ASSERT_TRUE(GGameMenuManager.m_levelDownloadPending);
        TakeCalls();
        ASSERT_TRUE(GGameMenuManager.RequestLoadMap());
        std::vector<int> states;
        // Frames of the wait: the download's quarter, its items instead of the hints.
        for (int frame = 0; frame < 3; ++frame)
        {
            GGameMenuManager.Tick();
            EXPECT_FLOAT_EQ(GGameMenuManager.m_progressBarPosition, 0.25f);
            EXPECT_TRUE(Shown("playgo_downloading"));
            EXPECT_TRUE(Shown("playgo_skip_hint"));
            EXPECT_FALSE(Shown("hints"));
        }
        if (c.pressB)
            m_install.m_pressB = true;
        else
            m_install.m_pollsLeft = 0;
        RunFramesUntil(states,
                       [] { return GGameMenuManager.m_loadingFinalized || GGameMenuManager.GetLoadingState() >= 3; });
        if (!c.pressB)
        {
            EXPECT_FALSE(Shown("playgo_downloading"));
            EXPECT_FALSE(Shown("playgo_skip_hint"));
            EXPECT_TRUE(Shown("hints"));
        }
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(GGameMenuManager.m_loadingFinalized, c.pressB);
        GGameMenuManager.ForceStopLoading();
    }
}
