/*
 * Follows a sound instance from binding to an event, through playing, fading, seeking and Doppler,
 * to the moment it ends or loses its event handle. Bind returns null when binding fails; otherwise
 * the test owns the instance and deletes it, except where a play-and-forget instance is left for
 * the engine to free. Time moves only when a test changes the world's clock, updates an instance
 * or ticks the engine, so expected values can be worked out frame by frame. The closing death test
 * covers the engine's instance lists in checked builds.
 */
#include "engine/sound/SoundDucking.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <cmath>

namespace
{
using SoundBinding = SoundInstanceTest;
using SoundPlayback = SoundInstanceTest;

// Calls Init directly because Bind would delete the instance on failure, and the test needs to
// look at it afterwards. The event name must stay empty too, unlike a binding that fails on an
// unknown event, which keeps its name.
TEST_F(SoundBinding, NullSoundBindsNothing)
{
    VNullSound.ForceSet(1);
    auto* instance = new CSoundInstance();
    EXPECT_FALSE(instance->Init("global/a/tone3d", false));
    EXPECT_TRUE(instance->GetEventName().IsEmpty());
    EXPECT_EQ(instance->GetEvent(), nullptr);
    delete instance;
}

TEST_F(SoundBinding, AHitIsNotPreparedAgainWithin65Milliseconds)
{
    struct SCase
    {
        float m_later;
        bool m_binds;
    };
    // The two gaps, 50 and 70 ms of game time, fall on either side of the 65 ms limit.
    for (const SCase& c : {SCase{0.05f, false}, SCase{0.07f, true}})
    {
        SCOPED_TRACE(c.m_later);
        CSoundInstance* first = Bind("hit");
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->Play());
        m_world.m_gameTime += c.m_later;
        CSoundInstance* second = Bind("hit");
        EXPECT_EQ(second != nullptr, c.m_binds);
        // Null in the refused case, which delete accepts.
        delete second;
        delete first;
        // Moves the clock well past the limit, so the first hit of the next case is not refused
        // because of this one.
        m_world.m_gameTime += 1.0f;
    }
}

// Bind asks for a blocking instance, but the voice-over category turns it into a non-blocking one.
// The volume variable ends up in the ducker's scale, while the rule's -6 dB becomes its volume:
// 10^(-6/20) is about 0.501. The two are kept apart and not multiplied together.
TEST_F(SoundBinding, VoiceOverBindsNonBlockingWithTheVoiceOverVolumeAsItsDuckersScale)
{
    VVOVolume.ForceSet(0.4f);
    CSoundInstance* vo = Bind("vo");
    ASSERT_TRUE(vo);
    EXPECT_TRUE(vo->IsNonBlocking());
    ASSERT_EQ(vo->GetDuckers().Count(), 1u);
    EXPECT_FLOAT_EQ(vo->GetDuckers()[0]->fScale, 0.4f);
    EXPECT_EQ(vo->GetDuckers()[0]->sCategory, String("music"));
    EXPECT_NEAR(vo->GetDuckers()[0]->fVolume, 0.501f, 0.001f);
    EXPECT_TRUE(GSoundEngine->GetDuckingInstances().Contains(vo));
    // The by-id queries find a non-blocking instance through its handle.
    void* data = nullptr;
    vo->GetEvent()->getUserData(&data);
    EXPECT_EQ(data, vo);
    delete vo;
    // Deleting the instance must also take it off the engine's ducking list, which would otherwise
    // hold a dangling pointer.
    EXPECT_TRUE(GSoundEngine->GetDuckingInstances().Empty());
}

// The event has rules 1, 2 and 4. Reading stops at the missing 3, so the fourth rule is never seen
// and two duckers remain.
TEST_F(SoundBinding, DuckRulesEndAtTheFirstMissingNumber)
{
    CSoundInstance* ducker = Bind("ducker");
    ASSERT_TRUE(ducker);
    EXPECT_EQ(ducker->GetDuckers().Count(), 2u);
    delete ducker;
}

// The event does carry a duck rule, so the empty ducker list comes from its being managed. The map
// holds one list of instances per event name: it shrinks to 1 with the first delete, and the whole
// entry goes with the second.
TEST_F(SoundBinding, AManaged3DEventGetsNoDuckersAndJoinsTheManagedMapUntilItsLastInstance)
{
    CSoundInstance* first = Bind("managed3d");
    CSoundInstance* second = Bind("managed3d");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsManaged());
    EXPECT_TRUE(first->GetDuckers().Empty());
    const String name("global/a/managed3d");
    ASSERT_TRUE(GSoundEngine->GetManagedSounds().Find(name));
    delete first;
    ASSERT_TRUE(GSoundEngine->GetManagedSounds().Find(name));
    EXPECT_EQ(GSoundEngine->GetManagedSounds().Find(name)->second->Count(), 1u);
    delete second;
    EXPECT_FALSE(GSoundEngine->GetManagedSounds().Find(name));
    CSoundInstance* flat = Bind("managed2d");
    EXPECT_FALSE(flat->IsManaged()) << "a 2D event is not managed";
    delete flat;
}

// Attaching takes over the entity's position at once and marks the entity. Attaching another id,
// even 0, destroys the entity held before, so an entity must not be shared with code that still
// needs it. An id the world does not know leaves the instance unattached.
TEST_F(SoundBinding, SetEntityDestroysTheEntityAttachedBefore)
{
    m_world.m_entities[5].m_position = Vec3(1.0f, 2.0f, 3.0f);
    CSoundInstance* instance = Bind("tone3d");
    instance->SetEntity(5);
    EXPECT_EQ(instance->GetEntityId(), 5u);
    EXPECT_EQ(instance->GetPosition().y, 2.0f);
    EXPECT_EQ(m_world.m_marked, std::vector<unsigned>{5});
    instance->SetEntity(0);
    EXPECT_EQ(m_world.m_destroyed, std::vector<unsigned>{5});
    EXPECT_EQ(instance->GetEntityId(), 0u);
    instance->SetEntity(9); // no such entity
    EXPECT_EQ(instance->GetEntityId(), 0u);
    delete instance;
}

// The fade is linear from 1 to 0 over 2 s, so each 0.5 s frame takes off 0.25. Three frames leave
// 0.25 with the event still playing; the fourth reaches 0 and stops it within the same update.
TEST_F(SoundPlayback, AFadeToZeroStopsTheEventAtOnceAfterItsLastFrame)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    instance->SetVolumeInTime(0.0f, 2.0f);
    for (int frame = 0; frame < 3; ++frame)
        instance->Update(0.5f);
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.25f);
    EXPECT_TRUE(EventState(instance) & FMOD::EventStatePlaying);
    instance->Update(0.5f);
    EXPECT_EQ(instance->GetVolume(), 0.0f);
    EXPECT_TRUE(instance->IsHalted());
    EXPECT_TRUE(instance->IsStopRequested());
    EXPECT_FALSE(EventState(instance) & FMOD::EventStatePlaying);
    delete instance;
}

// Four frames make 2 s for a fade of 1 s. The extra frames show that the volume holds at its
// target instead of running past it, and that only a fade to zero stops the event.
TEST_F(SoundPlayback, AFadeToAVolumeAboveZeroEndsThereAndPlaysOn)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    instance->SetVolumeInTime(0.2f, 1.0f);
    for (int frame = 0; frame < 4; ++frame)
        instance->Update(0.5f);
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.2f);
    EXPECT_TRUE(EventState(instance) & FMOD::EventStatePlaying);
    EXPECT_FALSE(instance->IsHalted());
    delete instance;
}

TEST_F(SoundPlayback, DopplerFollowsTheClosingSpeedClampedTo60)
{
    struct SCase
    {
        const char* m_event;
        float m_speed;
        float m_offset;
        bool m_inPitch;
    };
    // At speed 10 the offset is 0.2 * 10 / 343.2, about 0.0058; at 100 the speed is cut to 60,
    // giving about 0.035. The weapon event computes the same offset but leaves the event's pitch
    // property at 0.
    const SCase cases[] = {
        {"tone3d", 10.0f, 0.2f * 10.0f / 343.2f, true},
        {"tone3d", 100.0f, 0.2f * 60.0f / 343.2f, true},
        {"weapon3d", 100.0f, 0.2f * 60.0f / 343.2f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_event) + " " + std::to_string(c.m_speed));
        CSoundInstance* instance = Bind(c.m_event);
        instance->SetPosition(Vec3(0.0f, 0.0f, -20.0f));
        ASSERT_TRUE(instance->Play());
        const float dt = 0.05f;
        // Moves the sound towards the listener by one frame's distance: 0.5 at speed 10, from -20
        // to -19.5, and 5 at speed 100.
        instance->SetPosition(Vec3(0.0f, 0.0f, -20.0f + c.m_speed * dt));
        Vec3 listener(0.0f, 0.0f, 0.0f);
        Vec3 unused;
        instance->CalculateDoppler(dt, listener, unused);
        EXPECT_NEAR(instance->GetDopplerPitchOffset(), c.m_offset, 1e-5f);
        EXPECT_NEAR(Property(instance, FMOD::EventPropertyPitch), c.m_inPitch ? c.m_offset : 0.0f, 1e-5f);
        delete instance;
    }
}

// The event is bound blocking, so the seek happens inside the call and can be checked without a
// tick.
TEST_F(SoundPlayback, PlayAtPosOfABlockingEventSeeksPausedAndStaysPaused)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->PlayAtPos(0.5f, false, true));
    EXPECT_TRUE(instance->IsPaused());
    EXPECT_NEAR(instance->GetPlaybackPosition(), 0.5f, 0.001f);
    delete instance;
}

// The false result does not cancel the request. The instance keeps the position and carries out
// the start and the seek once its sounds are loaded, which takes two ticks, with the resume one
// tick later.
TEST_F(SoundPlayback, PlayAtPosOfALoadingEventSeeksOnTheFrameItLoadsAndResumesAfter)
{
    FMOD::EventGroup* group = nullptr;
    ASSERT_EQ(GSoundEngine->GetEventSystem()->getGroup("global/a", false, &group), FMOD::OK);
    group->freeEventData(nullptr, false); // a non-blocking fetch now loads at the next update
    CSoundInstance* instance = Bind("tone3d", true);
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->PlayAtPos(0.5f, true, true)) << "still loading";
    EXPECT_TRUE(instance->IsWaitingForLoad());
    Tick(); // still loading through the tick; its update loads the sounds
    EXPECT_TRUE(instance->IsWaitingForLoad());
    Tick(); // loaded: started and sought, paused until the next frame
    EXPECT_FALSE(instance->IsWaitingForLoad());
    EXPECT_NEAR(instance->GetPlaybackPosition(), 0.5f, 0.001f);
    EXPECT_TRUE(instance->IsPaused());
    Tick();
    EXPECT_FALSE(instance->IsPaused());
    delete instance;
}

// The silence is applied to the event only. The instance keeps its own volume of 1, so the level
// to return to is not lost.
TEST_F(SoundPlayback, AStartWhileLoadingForALevelIsSilent)
{
    GSoundEngine->SetLoadingState(1);
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_TRUE(instance->Play());
    // Starts at -1 so that a query which writes nothing cannot pass for silence.
    float volume = -1.0f;
    instance->GetEvent()->getVolume(&volume);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_FLOAT_EQ(instance->GetVolume(), 1.0f);
    delete instance;
}
// The event layer gives a one-at-a-time event's handle to the next play under
// a new id, whether the play before was stopped or still sounding. The old
// play-and-forget instance must count as ended: its tick reads nothing of the
// replay, and freeing it neither stops the replay nor clears its user data.
TEST_F(SoundPlayback, AnInstanceWhoseHandleWentToAReplayEndsAndLeavesTheReplayAlone)
{
    for (const bool stoppedFirst : {true, false})
    {
        SCOPED_TRACE(stoppedFirst);
        CSoundInstance* old = Bind("single");
        ASSERT_TRUE(old);
        // Marks the instance as play-and-forget, which is what lets the engine free it once it has
        // ended.
        old->m_forget = true;
        ASSERT_TRUE(old->Play());
        if (stoppedFirst)
            old->StopImmid();
        // The event allows a single playback, so this binding already takes the handle away from
        // the old instance.
        CSoundInstance* replay = Bind("single", true); // non-blocking: carries user data
        ASSERT_TRUE(replay);
        ASSERT_TRUE(replay->Play());
        ASSERT_NE(replay->GetId(), 0u);
        EXPECT_EQ(old->GetId(), 0u);
        EXPECT_EQ(old->GetEvent(), nullptr);
        EXPECT_FALSE(old->IsPlaying(false)) << "the replay's state is not the old instance's";
        Tick();
        GSoundEngine->PostTransformTick(); // frees the ended play-and-forget instance
        // The one instance left is the replay; the old one was freed by the engine and must not be
        // touched from here on.
        EXPECT_EQ(GSoundEngine->GetInstanceCount(), 1u);
        ASSERT_TRUE(replay->GetEvent());
        EXPECT_TRUE(EventState(replay) & FMOD::EventStatePlaying);
        EXPECT_FALSE(replay->IsStopRequested());
        void* data = nullptr;
        replay->GetEvent()->getUserData(&data);
        EXPECT_EQ(data, replay);
        EXPECT_GT(MixPeaks().first, 0.0f);
        delete replay;
        if (GSoundEngine->GetInstanceCount() != 0) // the old one outlived its end
            delete old;
    }
}
} // namespace

#if IRONVALE_CHECKED
namespace
{
using SoundListsDeathTest = SoundInstanceTest;

// The engine's lists hold each instance once and only listed instances; the
// checked trees stop where that breaks, naming the rule.
TEST_F(SoundListsDeathTest, BrokenInstanceListsStopTheCheckedTree)
{
    CSoundInstance* instance = Bind("tone3d");
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Play());
    // The statement runs in a child process, so the parent's lists stay intact for the next check.
    // The instance is already listed, and adding it a second time breaks the rule that each stands
    // there once.
    EXPECT_DEATH(GSoundEngine->AddSound(instance), "ASSERT! .*SoundEngineLists\\.cpp\\([0-9]+\\): .*Contains");
    // Playing put the instance on the active list, and RemoveSound leaves it there, so the next
    // tick finds an active instance that is no longer listed.
    EXPECT_DEATH(
        {
            GSoundEngine->RemoveSound(instance);
            Tick(); // the instance still stands in the active list
        },
        "ASSERT! .*SoundEngineTick\\.cpp\\([0-9]+\\): ListsHoldOnlyListedInstances");
    delete instance;
}
} // namespace
#endif
