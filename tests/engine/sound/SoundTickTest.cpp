/*
 * Drives the engine a frame at a time and checks what each tick does to the listener, the category
 * volumes, the pause state and the list of instances. Further groups cover the properties written
 * to an event, stopping and releasing by category or name, and a reload of the banks. Ending a
 * play-and-forget sound takes several steps: it stops, a Tick queues it, and PostTransformTick
 * frees it. Instances made with Bind are deleted by the test unless the engine has already
 * released them by name.
 */
#include "engine/sound/SoundDucking.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

namespace
{
using SoundTick = SoundInstanceTest;
using SoundProperties = SoundInstanceTest;
using SoundLists = SoundInstanceTest;

// Counts the instances the engine still lists under the name, playing or not. The tests use it to
// tell a stopped instance from one that has been freed.
int CountOf(const char* name)
{
    int count = 0;
    for (const CSoundInstance* instance : GSoundEngine->GetInstances())
        count += instance->GetEventName() == String(name) ? 1 : 0;
    return count;
}

TEST_F(SoundTick, TheIdentityListenerFacesMinusZWithPlusYUp)
{
    CSoundInstance* right = Bind("tone3d");
    right->SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(right->Play());
    Tick();
    const auto [left, rightPeak] = MixPeaks();
    // The comparison is by ratio, since the absolute peaks depend on the tone and the volume
    // settings. A mirrored axis would make the left peak the louder one.
    EXPECT_GT(rightPeak, 4.0f * left) << "+X is to the right of a listener facing -Z with +Y up";
    right->SetPosition(Vec3(0.0f, 0.0f, -10.0f));
    Tick();
    const auto [frontLeft, frontRight] = MixPeaks();
    EXPECT_NEAR(frontLeft, frontRight, 0.02f * frontRight) << "straight ahead";
    delete right;
}

TEST_F(SoundTick, MasterGetsTheGlobalVolumeOnTheFirstTick)
{
    FMOD::EventCategory* master = nullptr;
    ASSERT_EQ(GSoundEngine->GetEventSystem()->getCategory("master", &master), FMOD::OK);
    Tick();
    float volume = 0.0f;
    master->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    VSoundVolume.ForceSet(0.5f);
    Tick();
    master->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
}

TEST_F(SoundTick, CategoryVolumesAreClampedAndOnlyEnumeratedOnesExist)
{
    // An out-of-range volume is still accepted: 1.5 is stored as 1 and -1 as 0. The call returns
    // false only for the unknown category here.
    EXPECT_TRUE(GSoundEngine->SetCategoryVolume("music", 1.5f));
    EXPECT_EQ(GSoundEngine->GetCategoryUserVolumes().Find(String("music"))->second, 1.0f);
    EXPECT_TRUE(GSoundEngine->SetCategoryVolume("music", -1.0f));
    EXPECT_EQ(GSoundEngine->GetCategoryUserVolumes().Find(String("music"))->second, 0.0f);
    EXPECT_FALSE(GSoundEngine->SetCategoryVolume("nosuch", 0.5f));
    // The group's category rule was read at start-up.
    ASSERT_TRUE(GSoundEngine->GetCategoryRules().Find(String("weapon")));
    EXPECT_EQ(GSoundEngine->GetCategoryRules().Find(String("weapon"))->second->Count(), 1u);
}

TEST_F(SoundTick, PausedGameModeTwicePlaysOnePausedGameEventAndPausesAllButMusicAndGui)
{
    GSoundEngine->SetGameMode(true);
    // The repeated call must find the mode already on; starting its event again would make the
    // count below 2.
    GSoundEngine->SetGameMode(true);
    EXPECT_EQ(CountOf("global/category_ducking/gamepaused"), 1);
    EXPECT_TRUE(GSoundEngine->GetPaused());
    FMOD::EventCategory* category = nullptr;
    bool paused = false;
    // Master has to stay unpaused although the game is paused, because a pause there would also
    // hold music and gui, which play beneath it.
    for (const char* name : {"sfx", "music", "gui", "master"})
    {
        SCOPED_TRACE(name);
        GSoundEngine->GetEventSystem()->getCategory(name, &category);
        category->getPaused(&paused);
        EXPECT_EQ(paused, std::string(name) == "sfx");
    }
    // The menus' sounds play on over the paused game.
    CSoundInstance* click = Bind("gui");
    ASSERT_TRUE(click->Play());
    Tick();
    EXPECT_GT(MixPeaks().first, 0.01f) << "a gui sound is heard while the game is paused";
    delete click;
    GSoundEngine->SetGameMode(false);
    EXPECT_EQ(CountOf("global/category_ducking/gamepaused"), 0);
    EXPECT_FALSE(GSoundEngine->GetPaused());
}

TEST_F(SoundTick, LoadingStateOneStopsEveryEventAtOnce)
{
    CSoundInstance* a = Bind("tone3d");
    CSoundInstance* b = Bind("music");
    ASSERT_TRUE(a->Play() && b->Play());
    GSoundEngine->SetLoadingState(1);
    // No tick runs between the call and these checks, so the events must have stopped by the time
    // SetLoadingState returns.
    EXPECT_FALSE(EventState(a) & FMOD::EventStatePlaying);
    EXPECT_FALSE(EventState(b) & FMOD::EventStatePlaying);
    EXPECT_TRUE(a->IsStopRequested());
    EXPECT_EQ(CountOf("global/category_ducking/gamepaused"), 1) << "and paused-game mode is on";
    delete a;
    delete b;
}

TEST_F(SoundTick, AStoppedPlayAndForgetInstanceIsFreedAfterThatFramesTransformTick)
{
    CSoundInstance* forget = GSoundEngine->PlayAndForget("global/a/tone3d", nullptr, false, false);
    ASSERT_TRUE(forget);
    Tick();
    EXPECT_EQ(CountOf("global/a/tone3d"), 1) << "still playing";
    // StopImmid ends the sound but leaves the instance in the list, and the next Tick only queues
    // it. After PostTransformTick the pointer is dangling and must not be used, which is why the
    // last check goes by name.
    forget->StopImmid();
    Tick();
    EXPECT_EQ(CountOf("global/a/tone3d"), 1) << "queued until the transform tick";
    GSoundEngine->PostTransformTick();
    EXPECT_EQ(CountOf("global/a/tone3d"), 0);
}

TEST_F(SoundTick, AQueuedInstanceReleasedByNameInTheSameFrameIsFreedOnce)
{
    CSoundInstance* forget = GSoundEngine->PlayAndForget("global/a/tone3d", nullptr, false, false);
    ASSERT_TRUE(forget);
    forget->StopImmid();
    Tick();
    // The instance is in the queue from the Tick above when it is released by name. The release
    // has to take it out of the queue as well, or PostTransformTick would free it a second time.
    GSoundEngine->ReleaseSoundByName("global/a/tone3d");
    EXPECT_EQ(CountOf("global/a/tone3d"), 0);
    GSoundEngine->PostTransformTick(); // frees nothing a second time
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 0u);
}

TEST_F(SoundTick, IdsOfLiveHandlesAnswerAndStaleOrMadeUpOnesDoNot)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    const unsigned id = instance->GetId();
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(GSoundEngine->IsPlayingById(id));
    EXPECT_TRUE(GSoundEngine->PauseById(id, true));
    EXPECT_TRUE(instance->IsPaused());
    EXPECT_FALSE(GSoundEngine->IsPlayingById(0x12345678u));
    EXPECT_FALSE(GSoundEngine->PauseById(0x12345678u, true));
    // Release gives up the event handle while the instance object lives on, so it is still deleted
    // at the end.
    instance->Release();
    CSoundInstance* again = Bind("tone3d"); // the same pool handle, handed out anew
    // The id must change even though the handle is reused; with an equal id, the holder of the old
    // one would pause the new sound.
    EXPECT_NE(again->GetId(), id);
    EXPECT_FALSE(GSoundEngine->PauseById(id, true));
    delete again;
    delete instance;
}

TEST_F(SoundProperties, ConeAndRollOffWrites)
{
    struct SCase
    {
        const char* m_name;
        CSoundInstanceProperties m_in;
        float m_inside;
        float m_outside;
        float m_volume;
        float m_scale; // the handle's maximum-distance property
    };
    // In the input records the second to fourth values are the inside angle, the outside angle and
    // the outside volume, and the fifth is the roll-off range. An outside angle below the inside
    // one is raised to it, so 60 becomes 90. Negative angles become 360 and a negative volume 1. A
    // range is written as its ratio to the authored distance, 20 / 40 = 0.5, and -1 leaves that
    // property at 1.
    const SCase cases[] = {
        {"inside above outside", {-1, 90.0f, 60.0f, 0.5f, -1.0f}, 90.0f, 90.0f, 0.5f, 1.0f},
        {"negative angles and volume", {-1, -1.0f, -1.0f, -1.0f, -1.0f}, 360.0f, 360.0f, 1.0f, 1.0f},
        {"a range over the authored 40", {-1, 30.0f, 60.0f, 0.2f, 20.0f}, 30.0f, 60.0f, 0.2f, 0.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        CSoundInstance* instance = Bind("tone3d");
        // SetSoundProperties corrects the record it is given, so each case hands it a copy.
        CSoundInstanceProperties properties = c.m_in;
        EXPECT_TRUE(instance->SetSoundProperties(properties));
        EXPECT_EQ(properties.fOutsideCone, c.m_outside) << "the record passed in";
        EXPECT_EQ(Property(instance, FMOD::EventPropertyConeInside), c.m_inside);
        EXPECT_EQ(Property(instance, FMOD::EventPropertyConeOutside), c.m_outside);
        EXPECT_EQ(Property(instance, FMOD::EventPropertyConeOutsideVolume), c.m_volume);
        EXPECT_FLOAT_EQ(Property(instance, FMOD::EventProperty3DMaxDistance), c.m_scale);
        delete instance;
    }
    CSoundInstance* flat = Bind("music");
    CSoundInstanceProperties properties;
    EXPECT_FALSE(flat->SetSoundProperties(properties)) << "a 2D event";
    delete flat;
    CSoundInstance* instance = Bind("tone3d");
    EXPECT_TRUE(instance->SetRollOffRange(20.0f));
    EXPECT_FLOAT_EQ(Property(instance, FMOD::EventProperty3DMaxDistance), 0.5f);
    // The ratio goes to the event, but the instance keeps the range itself, 20 and not 0.5.
    EXPECT_EQ(instance->GetProperties().fRolloffRange, 20.0f);
    delete instance;
    // An authored maximum distance of 0 gives no ratio to write.
    CSoundInstance* point = Bind("point3d");
    CSoundInstanceProperties pointProperties{-1, 30.0f, 60.0f, 0.2f, 20.0f};
    // The two setters answer differently for a distance of 0: the whole record succeeds because
    // the cone can still be written, while the range alone has nothing to write and returns false.
    EXPECT_TRUE(point->SetSoundProperties(pointProperties));
    EXPECT_EQ(Property(point, FMOD::EventPropertyConeInside), 30.0f) << "the cone still written";
    EXPECT_FALSE(point->SetRollOffRange(20.0f));
    EXPECT_EQ(Property(point, FMOD::EventProperty3DMaxDistance), 1.0f) << "left as it was";
    delete point;
}

TEST_F(SoundProperties, PlaybackPositionMarkersAndCutsceneLevels)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    EXPECT_TRUE(instance->SetPlaybackPositionInSeconds(1.2345f));
    unsigned milliseconds = 0;
    EXPECT_TRUE(instance->GetCurrentAudioTime(milliseconds));
    // 1.2345 s is 1234.5 ms, and the fraction is cut off.
    EXPECT_EQ(milliseconds, 1234u);
    EXPECT_TRUE(instance->SetPlaybackPosition(0.5f));
    EXPECT_NEAR(instance->GetPlaybackPosition(), 0.5f, 0.001f);
    EXPECT_NEAR(instance->GetMarker(0), 0.25f, 0.001f);
    EXPECT_EQ(instance->GetMarker(1), -1.0f);
    EXPECT_FALSE(instance->IsOneShot());
    instance->StopImmid();
    EXPECT_EQ(instance->GetPlaybackPosition(), 0.0f) << "no channels once stopped";
    delete instance;

    CSoundInstance* cutscene = Bind("cutscene");
    cutscene->SetVolume(0.8f);
    ASSERT_TRUE(cutscene->Play());
    // Recording starts after Play, so the list compared below holds just the calls made by
    // SetMultichannelVolume.
    SoundEventsTesting::StartRecording();
    EXPECT_TRUE(cutscene->SetMultichannelVolume(0.8f, 0.3f, 0.0f, 0.0f));
    // Order and text must both match. The first call has 0.8 and 0.3 as the first and third of its
    // four levels, the second call has them as the second and fourth.
    const std::vector<std::string> expected = {"Channel::setSpeakerLevels 0 0.80 0.00 0.30 0.00 0",
                                               "Channel::setSpeakerLevels 1 0.00 0.80 0.00 0.30 0"};
    EXPECT_EQ(SoundEventsTesting::RecordedCalls(), expected);
    delete cutscene;
}

TEST_F(SoundLists, StopAllSoundsExceptGuiSparesGuiMusicAndMaster)
{
    struct SCase
    {
        const char* m_event;
        bool m_playsOn;
    };
    // The musiccombat case shows that sparing music does not extend to a name that merely begins
    // with it.
    const SCase cases[] = {{"gui", true},          {"music", true},     {"master", true},
                           {"musiccombat", false}, {"weapon3d", false}, {"vo", false}};
    std::vector<CSoundInstance*> instances;
    for (const SCase& c : cases)
    {
        instances.push_back(Bind(c.m_event));
        instances.back()->Play();
    }
    Tick(); // the non-blocking voice-over starts here
    GSoundEngine->StopAllSoundsExceptGUI(true);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        SCOPED_TRACE(cases[i].m_event);
        EXPECT_EQ((EventState(instances[i]) & FMOD::EventStatePlaying) != 0, cases[i].m_playsOn);
        delete instances[i];
    }
}

TEST_F(SoundLists, TheCategoryFilterComparesOverTheCategoryNamesLength)
{
    CSoundInstance* music = Bind("music");
    CSoundInstance* combat = Bind("musiccombat");
    CSoundInstance* other = Bind("tone3d");
    ASSERT_TRUE(music->Play() && combat->Play() && other->Play());
    // Only as many characters as the category's own name has are compared. For the category music,
    // the first five of "musiccombat" match, so it is stopped too although the filter is longer.
    // Changing this to a full comparison would leave music playing.
    GSoundEngine->StopAllSounds(true, "musiccombat");
    EXPECT_FALSE(EventState(music) & FMOD::EventStatePlaying);
    EXPECT_FALSE(EventState(combat) & FMOD::EventStatePlaying);
    EXPECT_TRUE(EventState(other) & FMOD::EventStatePlaying);
    delete music;
    delete combat;
    delete other;
}

TEST_F(SoundLists, JustFailRefusesWhenEveryInstanceOfTheEventIsBusy)
{
    std::vector<CSoundInstance*> busy;
    for (int i = 0; i < 2; ++i)
        busy.push_back(GSoundEngine->PlayAndForget("global/a/busy", nullptr, false, true));
    CSoundInstance* third = GSoundEngine->PlayAndForget("global/a/busy", nullptr, false, true);
    EXPECT_NE(third, nullptr) << "2 of 3 busy";
    // The refused call returns null and must leave no instance behind, so the count below stays at
    // 3.
    EXPECT_EQ(GSoundEngine->PlayAndForget("global/a/busy", nullptr, false, true), nullptr) << "3 of 3 busy";
    EXPECT_EQ(CountOf("global/a/busy"), 3);
}

TEST_F(SoundLists, ReleaseByNameRemovesConsecutiveInstancesAndKeepsTheOthersOrder)
{
    CSoundInstance* first = Bind("music");
    // The pointers to the tone3d instances are not kept, because ReleaseSoundByName frees them.
    // Two stand side by side since a loop that erases and then steps on would skip the second.
    Bind("tone3d");
    Bind("tone3d");
    CSoundInstance* middle = Bind("gui");
    Bind("tone3d");
    CSoundInstance* last = Bind("master");
    EXPECT_TRUE(GSoundEngine->ReleaseSoundByName("global/a/tone3d"));
    const std::vector<CSoundInstance*> kept(GSoundEngine->GetInstances().begin(), GSoundEngine->GetInstances().end());
    EXPECT_EQ(kept, (std::vector<CSoundInstance*>{first, middle, last}));
    // With no instance of that name left, the last playing time reads -1.
    EXPECT_EQ(GSoundEngine->GetLastTimePlayingByName(String("global/a/tone3d")), -1.0f);
}
} // namespace

namespace
{
using SoundReload = SoundInstanceTest;

// The projects an instance's handle came from go with the reload: the next
// tick and start use none of their handles.
TEST_F(SoundReload, InstancesPlayAgainAfterTheBanksReload)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    GSoundEngine->ReloadAllBanks();
    EXPECT_EQ(instance->GetEvent(), nullptr);
    // The instance has no event at this point, so the tick has to cope with a null one. Play must
    // then obtain a new handle from the reloaded banks.
    Tick();
    ASSERT_TRUE(instance->Play());
    EXPECT_TRUE(EventState(instance) & FMOD::EventStatePlaying);
    delete instance;
}
} // namespace
