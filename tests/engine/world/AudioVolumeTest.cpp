// Audio volumes: where their sounds are placed as the listener comes near,
// enters, stands above and leaves the zone, the reverb each crossing
// requests, the range box and its margin, and the sounds a volume owns.
#include "engine/world/AudioVolume.h"
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/support/SoundMeasures.h"

#include <memory>

namespace
{
void ExpectAt(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

class AudioVolumeTest : public SoundInstanceTest
{
protected:
    // A registered square from (0, 0) to (10, 10), bottom 0 and 4 high,
    // with the cave reverb and one 2D sound (the margin stays 10).
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        m_volume = std::make_unique<CAudioVolume>();
        m_volume->CreateTrigger(4.0f);
        for (const Vec2& corner : {Vec2(0.0f, 0.0f), Vec2(10.0f, 0.0f), Vec2(10.0f, 10.0f), Vec2(0.0f, 10.0f)})
            m_volume->AddPointWithOcc(corner.x, corner.y, 0.0f, 0.0f);
        m_volume->SetReverb("cave", -200, false);
        m_sound = Bind("music");
        ASSERT_NE(m_sound, nullptr);
        m_volume->AddSound(m_sound);
        GSoundEngine->AddAudioVolume(m_volume.get());
    }
    void TearDown() override
    {
        if (m_volume)
            GSoundEngine->RemoveAudioVolume(m_volume.get());
        m_volume.reset();
        SoundInstanceTest::TearDown();
    }

    std::unique_ptr<CAudioVolume> m_volume;
    CSoundInstance* m_sound = nullptr; // the volume's
};

TEST_F(AudioVolumeTest, WalkingInStartsOnTheEdgeThenFollowsTheListenerWithTheReverb)
{
    const struct
    {
        const char* name;
        Vec3 listener;
        bool playing;
        Vec3 sound; // where the sound is after the tick
        const char* reverb;
    } walk[] = {
        {"far away", {-30.0f, 5.0f, 1.0f}, false, {0.0f, 0.0f, 0.0f}, ""},
        {"into the range box", {-6.0f, 5.0f, 1.0f}, true, {0.0f, 5.0f, 1.0f}, ""},
        {"nearer, below the bottom", {-2.0f, 3.0f, -1.0f}, true, {0.0f, 3.0f, 0.0f}, ""},
        {"inside the zone", {2.0f, 3.0f, 1.0f}, true, {2.0f, 3.0f, 1.0f}, "cave"},
        {"out again, near", {12.0f, 4.0f, 1.0f}, true, {10.0f, 4.0f, 1.0f}, "cave"},
        {"out of the range box", {25.0f, 4.0f, 1.0f}, false, {10.0f, 4.0f, 1.0f}, "cave"},
    };
    for (const auto& step : walk)
    {
        SCOPED_TRACE(step.name);
        // The engine ticks its instances before it moves the listener; the
        // volumes see the new listener.
        Tick(step.listener);
        EXPECT_EQ(m_sound->IsPlaying(false), step.playing);
        ExpectAt(m_sound->GetPosition(), step.sound);
        EXPECT_STREQ(GSoundEngine->GetCurrentReverbName().c_str(), step.reverb);
    }
    EXPECT_FALSE(m_volume->IsNear());
    // Out of range the sound is stopped and has left the active list.
    for (const CSoundInstance* active : GSoundEngine->GetActiveSounds())
        EXPECT_NE(active, m_sound);
}

TEST_F(AudioVolumeTest, AboveTheZoneTheSoundSitsOnTheTopAndIsOccludedByHeight)
{
    m_volume->SetManualOccludeTopAndBottom(0.8f);
    const struct
    {
        float above; // over the top at 4
        float occlusion;
    } cases[] = {{0.5f, 0.4f}, {2.0f, 0.8f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.above);
        Tick(Vec3(3.0f, 6.0f, 4.0f + c.above));
        ExpectAt(m_sound->GetPosition(), Vec3(3.0f, 6.0f, 4.0f));
        EXPECT_NEAR(m_sound->GetVolumeOcclusion(), c.occlusion, 1e-5f);
    }
    // Inside the zone the height occlusion is lifted.
    Tick(Vec3(3.0f, 6.0f, 5.0f));
    Tick(Vec3(3.0f, 6.0f, 2.0f));
    EXPECT_EQ(m_sound->GetVolumeOcclusion(), 0.0f);
}

TEST_F(AudioVolumeTest, ASoundsMaximumDistanceWidensTheRangeUntilAPointIsAdded)
{
    // tone3d reaches 40; a sound reaching 50 makes the margin 50.
    CSoundInstance* wide = Bind("tone3d");
    ASSERT_NE(wide, nullptr);
    CSoundInstanceProperties properties;
    properties.fRolloffRange = 50.0f;
    ASSERT_TRUE(wide->SetSoundProperties(properties));
    ASSERT_EQ(wide->GetMaxDistance(), 50.0f);
    m_volume->AddSound(wide);
    EXPECT_EQ(m_volume->GetRangeMargin(), 50.0f);
    ExpectAt(m_volume->GetRangeMin(), Vec3(-60.0f, -60.0f, -60.0f));
    ExpectAt(m_volume->GetRangeMax(), Vec3(70.0f, 70.0f, 64.0f));
    m_volume->AddPointWithOcc(-2.0f, 5.0f, 0.0f, 0.0f);
    ExpectAt(m_volume->GetRangeMin(), Vec3(-52.0f, -50.0f, -50.0f));
    ExpectAt(m_volume->GetRangeMax(), Vec3(60.0f, 60.0f, 54.0f));
}

TEST_F(AudioVolumeTest, DestroyingTheVolumeAroundTheListenerTurnsTheReverbOff)
{
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    ASSERT_STREQ(GSoundEngine->GetCurrentReverbName().c_str(), "cave");
    const uint32_t instances = GSoundEngine->GetInstanceCount();
    GSoundEngine->RemoveAudioVolume(m_volume.get());
    m_volume.reset();
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), instances - 1);
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    EXPECT_STREQ(GSoundEngine->GetCurrentReverbName().c_str(), "");
}

TEST_F(AudioVolumeTest, AnInstanceDestroyedElsewhereLeavesTheVolume)
{
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    // Releasing the event by name destroys the instance the volume holds.
    GSoundEngine->ReleaseSoundByName("global/a/music");
    EXPECT_TRUE(m_volume->GetSounds().Empty());
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    Tick(Vec3(-30.0f, 5.0f, 1.0f));
}

TEST_F(AudioVolumeTest, ASoundAddedNearStartsWithTheNextUpdate)
{
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    CSoundInstance* second = Bind("gui");
    ASSERT_NE(second, nullptr);
    m_volume->AddSound(second);
    EXPECT_FALSE(second->IsPlaying(false));
    Tick(Vec3(5.0f, 5.0f, 1.0f));
    EXPECT_TRUE(second->IsPlaying(false));
    ExpectAt(second->GetPosition(), Vec3(5.0f, 5.0f, 1.0f));
}

// Two rooms side by side, the cave's reverb in one and the hall's in the
// other: walking from one into the other, the tail heard moves from the
// cave's decay to the hall's over the one second of the blend.
class AudioVolumeReverb : public SoundInstanceTest
{
protected:
    // The tail a tone leaves in the reverb heard now: 0.3 s of the tone,
    // then only the reverb, mixed by hand while the engine stands still.
    std::vector<float> TailOfATone()
    {
        CSoundInstance* tone = Bind("hit");
        EXPECT_TRUE(tone && tone->Play());
        std::vector<float> mix(static_cast<size_t>(0.3f * SoundMeasures::Rate) * 2);
        SoundEventsMix(GSoundEngine->GetEventSystem(), mix.data(), static_cast<int>(mix.size() / 2));
        delete tone;
        std::vector<float> tail(static_cast<size_t>(6.0f * SoundMeasures::Rate) * 2);
        SoundEventsMix(GSoundEngine->GetEventSystem(), tail.data(), static_cast<int>(tail.size() / 2));
        return tail;
    }
};

TEST_F(AudioVolumeReverb, WalkingBetweenTwoVolumesBlendsTheHeardDecayOverOneSecond)
{
    const struct
    {
        const char* preset;
        float x;
    } places[] = {{"cave", 0.0f}, {"hall", 30.0f}};
    std::unique_ptr<CAudioVolume> rooms[2];
    for (int r = 0; r < 2; ++r)
    {
        rooms[r] = std::make_unique<CAudioVolume>();
        rooms[r]->CreateTrigger(4.0f);
        for (const Vec2& corner : {Vec2(0.0f, 0.0f), Vec2(10.0f, 0.0f), Vec2(10.0f, 10.0f), Vec2(0.0f, 10.0f)})
            rooms[r]->AddPointWithOcc(places[r].x + corner.x, corner.y, 0.0f, 0.0f);
        rooms[r]->SetReverb(places[r].preset, 0, false);
        GSoundEngine->AddAudioVolume(rooms[r].get());
    }
    const Vec3 inCave(5.0f, 5.0f, 1.0f);
    const Vec3 inHall(35.0f, 5.0f, 1.0f);
    // Settled in the cave.
    for (int i = 0; i < 30; ++i)
        Tick(inCave);
    EXPECT_NEAR(SoundMeasures::DecayTime(TailOfATone()), 2.9f, 0.2f * 2.9f);
    // Half-way through the blend: the tick that takes the request and 11
    // more of 0.05 s, the first of which applies nothing yet.
    for (int i = 0; i < 12; ++i)
        Tick(inHall);
    const float halfway = SoundMeasures::DecayTime(TailOfATone());
    EXPECT_NEAR(halfway, 0.5f * (2.9f + 1.5f), 0.2f * 0.5f * (2.9f + 1.5f));
    EXPECT_LT(halfway, 0.9f * 2.9f);
    EXPECT_GT(halfway, 1.1f * 1.5f);
    // The blend has ended.
    for (int i = 0; i < 12; ++i)
        Tick(inHall);
    EXPECT_NEAR(SoundMeasures::DecayTime(TailOfATone()), 1.5f, 0.2f * 1.5f);
    for (const std::unique_ptr<CAudioVolume>& room : rooms)
        GSoundEngine->RemoveAudioVolume(room.get());
}
