// The engine clock, the pause word and the time multipliers. A frame of a
// given length is made by moving the timer's last counter reading back.
#include "core/system/Timer.h"
#include "engine/input/Client.h"
#include "engine/render/Render.h"
#include "engine/render/SceneParams.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Drives the global GSystem through single ticks of chosen length and checks how game time, engine
// time, pause bits, multipliers and a followed sound react. Each test sets state on GSystem, calls
// TickAfter or TickTimer, then reads the deltas and times back. GSystem, GSceneParams and GClient
// outlive a test, so the fixture puts the timer back to neutral both before and after, and gives
// each test a new sound engine. Expected game times count from the zero that ResetTimer leaves.
class SystemTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GSystem.m_pauseWord = 0;
        GSystem.SetTimeMultiplier(1.0f);
        GSystem.SetBulletTime(1.0f);
        GSystem.ResetTimer();
        GSceneParams.m_overlayState = 0;
        // Constructed without a call to Init: the pause tests need just its paused flag and the
        // audio tests its table of positions.
        GSoundEngine = new CSoundEngine;
    }
    void TearDown() override
    {
        DeleteSoundEngine();
        GSystem.m_pauseWord = 0;
        GSystem.SetTimeMultiplier(1.0f);
        GSystem.SetBulletTime(1.0f);
        GSystem.ResetTimer();
        GSceneParams.m_overlayState = 0;
    }

    // One TickTimer after a frame of the given length in seconds.
    static void TickAfter(double seconds)
    {
        // The tick measures now minus this reading, so the frame is the given length plus the
        // little time the calls take. At a billion counts a second, 0.5 s moves the reading back
        // 500,000,000 counts. Engine deltas are therefore checked with a lower bound or a
        // tolerance, not for equality.
        GSystem.m_lastCounter =
            QZSys::GetTSCValue() - static_cast<uint64_t>(seconds * static_cast<double>(QZSys::GetTSCFrequency()));
        GSystem.TickTimer();
    }
};
} // namespace

TEST_F(SystemTimer, LongFrameAdvancesGameTimeByTheClampOnly)
{
    const float engineBefore = GSystem.GetEngineTime();
    TickAfter(0.5);
    // Equality holds despite the real clock, because any frame beyond the clamp gives exactly
    // MaxGameDelta.
    EXPECT_FLOAT_EQ(GSystem.GetGameDelta(), CSystem::MaxGameDelta);
    EXPECT_FLOAT_EQ(GSystem.GetGameTime(), CSystem::MaxGameDelta);
    EXPECT_GE(GSystem.GetEngineDelta(), 0.5f);
    EXPECT_LT(GSystem.GetEngineDelta(), 0.6f);
    EXPECT_NEAR(GSystem.GetEngineTime() - engineBefore, GSystem.GetEngineDelta(), 1e-3f);
}

TEST_F(SystemTimer, MultiplierScalesBeforeTheClamp)
{
    GSystem.SetTimeMultiplier(0.1f);
    TickAfter(0.5);
    // 0.5 s times 0.1 is 0.05 s, which passes under the clamp. Clamping first would give a tenth
    // of MaxGameDelta instead.
    EXPECT_NEAR(GSystem.GetGameDelta(), 0.05f, 0.005f);
    TickAfter(0.01);
    EXPECT_NEAR(GSystem.GetGameDelta(), 0.001f, 0.0005f);
}

TEST_F(SystemTimer, AnyPauseBitStopsGameTimeButNotEngineTime)
{
    for (uint32_t word : {1u, 2u, 0x8000u, CSystem::FullPause, CSystem::FullPauseRequested})
    {
        GSystem.m_pauseWord = word;
        TickAfter(0.02);
        EXPECT_EQ(GSystem.GetGameDelta(), 0.0f) << std::hex << word;
        EXPECT_EQ(GSystem.GetGameTime(), 0.0f) << std::hex << word;
        EXPECT_GT(GSystem.GetEngineDelta(), 0.0f) << std::hex << word;
    }
}

TEST_F(SystemTimer, PauseTellsSoundAndShowsTheOverlayExceptForReasonTwo)
{
    GSystem.Pause(2);
    EXPECT_TRUE(GSoundEngine->GetPaused());
    EXPECT_EQ(GSceneParams.m_overlayState, 0);
    GSystem.Pause(1);
    EXPECT_EQ(GSceneParams.m_overlayState, 1) << "blending in";
    EXPECT_FLOAT_EQ(GSceneParams.m_overlayBlock.m_screenBlur, 0.1f);
    GSystem.Unpause(1);
    EXPECT_EQ(GSceneParams.m_overlayState, 2) << "blending out";
    // Reason 2 is still set, and sound resumes only when the last reason goes.
    EXPECT_TRUE(GSoundEngine->GetPaused());
    GSystem.Unpause(2);
    EXPECT_FALSE(GSoundEngine->GetPaused());
    EXPECT_EQ(GSystem.GetPauseWord(), 0u);
}

TEST_F(SystemTimer, UnpauseLeavesTheFullPauseBits)
{
    GSystem.m_pauseWord = CSystem::FullPause | 1;
    GSystem.Unpause(0xFFFFFFFF);
    EXPECT_EQ(GSystem.GetPauseWord(), CSystem::FullPause);
    // Reasons 1 and 2 join the FullPause already in the word; the exact comparison lets nothing
    // else of 0x10003 show.
    GSystem.SetPauseState(0x10003);
    EXPECT_EQ(GSystem.GetPauseWord(), CSystem::FullPause | 3);
}

TEST_F(SystemTimer, FullPauseRequestWaitsForTheNextFrame)
{
    GSystem.SetFullPause(false);
    EXPECT_EQ(GSystem.GetPauseWord(), CSystem::FullPauseRequested);
    GSystem.SetFullPause(false); // already requested: nothing
    EXPECT_EQ(GSystem.GetPauseWord(), CSystem::FullPauseRequested);
    // With true the pause itself is set, while the request bit stays until ClearFullPause drops
    // both.
    GSystem.SetFullPause(true);
    EXPECT_EQ(GSystem.GetPauseWord(), CSystem::FullPauseRequested | CSystem::FullPause);
    GSystem.ClearFullPause();
    EXPECT_EQ(GSystem.GetPauseWord(), 0u);
}

TEST_F(SystemTimer, BulletTimeScalesTimeAndInvertsTheMouse)
{
    GSystem.SetBulletTime(0.5f);
    EXPECT_FLOAT_EQ(GSystem.GetTimeMultiplier(), 0.5f);
    EXPECT_FLOAT_EQ(GClient.m_mouseMultiplier, 2.0f);
    GSystem.SetTimeMultiplier(0.5f);
    // The two factors are kept apart and multiplied: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(GSystem.GetTimeMultiplier(), 0.25f);
}

TEST_F(SystemTimer, AudioSyncNeedsASoundThatStarts)
{
    EXPECT_FALSE(GSystem.SetDeltaFromAudio("music/cutscene"));
    EXPECT_FALSE(GSystem.m_audioSyncActive);
    EXPECT_FALSE(GSystem.SetDeltaFromAudio(""));
}

// The followed sound's stored readings, tick by tick: 0 before it is heard
// keeps the sync (the game waits for the sound), 0 after a reading above 0
// or an unregistered sound ends it.
TEST_F(SystemTimer, AudioSyncEndsWhenTheSoundStopsReading)
{
    constexpr unsigned Id = 77;
    const struct
    {
        const char* name;
        std::vector<float> readings; // -1: unregistered
        bool activeAfter;
    } cases[] = {
        {"not heard yet", {0.0f, 0.0f}, true},
        {"playing", {0.0f, 0.01f, 0.02f}, true},
        {"ended after playing", {0.0f, 0.01f, 0.0f}, false},
        {"unregistered", {0.01f, -1.0f}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSystem.m_audioSyncActive = true;
        // Together with the reading this tells the two zeros apart: in 0, 0.01, 0 the first finds
        // it false and keeps the sync, the last comes after 0.01 was heard and ends it.
        GSystem.m_audioSyncHeard = false;
        GSystem.m_audioSyncId = Id;
        // Game time runs on from case to case, so each case has to start from the present time.
        GSystem.m_audioSyncStart = GSystem.GetGameTime();
        for (const float reading : c.readings)
        {
            // The lock covers just the change to the table and is released before the tick.
            GSoundEngine->LockPositions();
            if (reading < 0.0f)
                GSoundEngine->RemoveStoredCurrentSoundPosition(Id);
            else
                GSoundEngine->SetStoredCurrentSoundPosition(Id, reading);
            GSoundEngine->UnlockPositions();
            TickAfter(0.01);
        }
        EXPECT_EQ(GSystem.m_audioSyncActive, c.activeAfter);
        // Two cases end with the sync still active; clearing it keeps later tests from following
        // an id that has no sound.
        GSystem.m_audioSyncActive = false;
        GSystem.m_audioSyncId = 0;
    }
}

TEST_F(SystemTimer, ResetAskedFromAnotherThreadHappensAtTheNextTick)
{
    TickAfter(0.05);
    ASSERT_GT(GSystem.GetGameTime(), 0.0f);
    std::thread other([] { GSystem.RequestTimerReset(); });
    // Joining first guarantees that the request is made before the tick that must honour it.
    other.join();
    GSystem.TickTimer();
    // Without the reset at least the 0.05 s from the first tick would remain; the margin allows
    // for the real time between the calls.
    EXPECT_LT(GSystem.GetGameTime(), 0.01f);
}
