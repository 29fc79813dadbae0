// The frame timer following a real sound: the sample project's three-second
// tone "global/sample/tone3s" (one playback at a time) in a sound engine over
// injected driver facts. The tests mix by hand and step the sound tick and
// the timer themselves; nothing waits.
#include "engine/shell/System.h"
#include "tests/engine/sound/SoundEngineFixture.h"
#include "tests/support/SystemClocksTest.h"

#include <vector>

namespace
{
constexpr const char* Tone = "global/sample/tone3s";

class SystemTimerSound : public TSystemClocksTest<SoundEngineTest>
{
protected:
    void SetUp() override
    {
        TSystemClocksTest<SoundEngineTest>::SetUp();
        InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        GSystem.m_pauseWord = 0;
        GSystem.ResetTimer();
    }
    void TearDown() override
    {
        GSystem.SetDeltaFromAudio("");
        TSystemClocksTest<SoundEngineTest>::TearDown();
    }

    // One block of the mixer, as the device's callback would take it.
    static void Mix()
    {
        FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
        std::vector<float> out(static_cast<size_t>(SoundEventsOutputChannels(system)) * BlockFrames);
        SoundEventsMix(system, out.data(), BlockFrames);
    }
    // Mixes until the event stops sounding; false when it still sounds
    // after more than the tone's length.
    static bool MixToTheEnd(FMOD::Event* event)
    {
        constexpr int MostBlocks = 4 * 48000 / BlockFrames;
        for (int block = 0; block < MostBlocks && Sounding(event); ++block)
            Mix();
        return !Sounding(event);
    }
    static bool Sounding(FMOD::Event* event)
    {
        unsigned state = 0;
        return event->getState(&state) == FMOD::OK && (state & FMOD::EventStatePlaying);
    }
    // One frame: the sound tick stores the positions, the timer reads them.
    static void Frame()
    {
        GSoundEngine->Tick(0.02f, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
        GSystem.TickTimer();
    }
    // Starts following the tone and lets it be heard for a frame.
    static void FollowTheTone()
    {
        ASSERT_TRUE(GSystem.SetDeltaFromAudio(Tone));
        ASSERT_NE(GSystem.m_audioSyncId, 0u);
        EXPECT_FLOAT_EQ(Stored(GSystem.m_audioSyncId), 0.0f) << "registered, not heard yet";
        Mix();
        Frame();
        ASSERT_GT(Stored(GSystem.m_audioSyncId), 0.0f);
        ASSERT_TRUE(GSystem.m_audioSyncActive);
    }
    static float Stored(unsigned int id) { return GSoundEngine->GetStoredCurrentSoundPosition(id); }

    static constexpr int BlockFrames = 1024;
};

// However the timer leaves the tone, its stored position goes with it.
TEST_F(SystemTimerSound, LeavingTheToneUnregistersItsPosition)
{
    for (const bool released : {true, false})
    {
        SCOPED_TRACE(released ? "released by a script" : "the tone ended");
        FollowTheTone();
        const unsigned int id = GSystem.m_audioSyncId;
        FMOD::Event* event = GSystem.m_audioSyncEvent;
        if (released)
            EXPECT_TRUE(GSystem.SetDeltaFromAudio(""));
        else
        {
            ASSERT_TRUE(MixToTheEnd(event));
            Frame();
        }
        EXPECT_FALSE(GSystem.m_audioSyncActive);
        EXPECT_FLOAT_EQ(Stored(id), -1.0f);
        EXPECT_FALSE(Sounding(event));
        EXPECT_FALSE(GSystem.SetDeltaFromAudio("")) << "nothing left to release";
        Frame();
        EXPECT_FLOAT_EQ(Stored(id), -1.0f) << "the tick brings nothing back";
    }
}

// A script that starts the tone again before the timer notices the end gets
// the timer's handle under a new id; the timer leaves that play alone.
TEST_F(SystemTimerSound, LeavingTheToneLeavesAReplayOnItsHandlePlaying)
{
    for (const bool ended : {true, false})
    {
        SCOPED_TRACE(ended ? "replayed after the end" : "replayed while it sounded");
        FollowTheTone();
        const unsigned int id = GSystem.m_audioSyncId;
        FMOD::Event* event = GSystem.m_audioSyncEvent;
        if (ended)
        {
            ASSERT_TRUE(MixToTheEnd(event));
        }
        CSoundInstance* replay = GSoundEngine->PlayAndForget(Tone, nullptr, false, false);
        ASSERT_NE(replay, nullptr);
        ASSERT_EQ(replay->GetEvent(), event) << "one playback at a time: the same handle";
        ASSERT_NE(CSoundEngine::GetEventId(event), id);
        Frame();
        EXPECT_FALSE(GSystem.m_audioSyncActive) << "the timer's sound no longer reads";
        EXPECT_FLOAT_EQ(Stored(id), -1.0f);
        EXPECT_TRUE(Sounding(event)) << "the replay plays on";
        event->stop(true);
        Frame();
    }
}
} // namespace
