/*
 * Checks category ducking, where a playing sound lowers the volume of another category. Single
 * duckers are parsed from a rule's text and stepped by hand, and then whole rules run in the
 * engine while instances play and game time advances. The engine tests read two values: the
 * multiplier in the engine's ducking table and the volume that reaches the event system's
 * category, which also includes the user's volume setting.
 */
#include "engine/sound/SoundDucking.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <cmath>

namespace
{
// One ducker stepped by hand: a rule's text, steps of (seconds, active), and
// the multiplier expected after them.
struct SDuckerCase
{
    const char* name;
    const char* rule;
    // Written to the ducker after parsing. The cases that do not scale the depth pass -1.
    float scale;
    std::vector<std::pair<float, bool>> steps;
    float expected;
};

// n steps of dt with the same activity.
std::vector<std::pair<float, bool>> Steps(int n, float dt, bool active)
{
    return std::vector<std::pair<float, bool>>(static_cast<size_t>(n), {dt, active});
}

// The first list is taken by value, so extending it leaves the caller's list alone.
std::vector<std::pair<float, bool>> Joined(std::vector<std::pair<float, bool>> a,
                                           const std::vector<std::pair<float, bool>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DuckerSteps : public ::testing::TestWithParam<SDuckerCase>
{
};

TEST_P(DuckerSteps, ReachTheExpectedMultiplier)
{
    const SDuckerCase& c = GetParam();
    // The parsed ducker belongs to the caller, who deletes it below. The scale has to be set
    // before the first Update to count in every step.
    CSoundDucking* ducker = CSoundEngine::ParseDucking(String(c.rule), -2, false);
    ducker->fScale = c.scale;
    for (const auto& [dt, active] : c.steps)
        ducker->Update(dt, active);
    EXPECT_NEAR(ducker->fMultiplier, c.expected, 1e-4f);
    delete ducker;
}

// After the decibels a rule gives fade-in, hold and fade-out in seconds. Eleven active steps of
// 0.1 s are one to start and ten to fade, 1 s of 2 s, hence 0.5. Nineteen idle steps then fade for
// 1.8 s of 4 s, adding 0.45 to reach 0.95. For voice-over, -20 dB is 0.1, and the scale 0.355 /
// 0.71 = 0.5 halves the drop of 0.9, giving 0.55. -60 dB counts as full silence, as 0.001 would
// miss the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Ducking, DuckerSteps,
    ::testing::Values(
        SDuckerCase{"MinusSixtySilences", "music, -60, 0, 0, 0", -1.0f, Steps(2, 0.1f, true), 0.0f},
        SDuckerCase{"PlusSixDoesNothing", "music, 6, 0, 0, 0", -1.0f, Steps(2, 0.1f, true), 1.0f},
        // The first step starts the fade, the second reaches the target.
        SDuckerCase{"ZeroFadeInFirstStepStillOne", "music, -60, 0, 0, 0", -1.0f, Steps(1, 0.1f, true), 1.0f},
        SDuckerCase{"HalfOfAFadeIn", "music, -60, 2, 0, 4", -1.0f, Steps(11, 0.1f, true), 0.5f},
        // Deactivated after 1 s of a 2 s fade-in: the 4 s fade-out carries
        // the share over and is back at 1 after 2 s.
        SDuckerCase{"DeactivatedHalfWayStillDown", "music, -60, 2, 0, 4", -1.0f,
                    Joined(Steps(11, 0.1f, true), Steps(19, 0.1f, false)), 0.95f},
        SDuckerCase{"DeactivatedHalfWayBackAfterTwoSeconds", "music, -60, 2, 0, 4", -1.0f,
                    Joined(Steps(11, 0.1f, true), Steps(21, 0.1f, false)), 1.0f},
        SDuckerCase{"HoldKeepsTheTarget", "music, -60, 0, 1, 1", -1.0f,
                    Joined(Steps(2, 0.1f, true), Steps(9, 0.1f, false)), 0.0f},
        SDuckerCase{"MissingBlankReadsAsTenAndDoesNotDuck", "music,-10, 0, 0, 0", -1.0f, Steps(2, 0.1f, true), 1.0f},
        // The voice-over volume scales the depth: 0.71 and above is full.
        SDuckerCase{"VoiceOverHalfScale", "music, -20, 0, 0, 0", 0.355f, Steps(2, 0.1f, true), 0.55f},
        SDuckerCase{"VoiceOverFullScale", "music, -20, 0, 0, 0", 0.71f, Steps(2, 0.1f, true), 0.1f},
        SDuckerCase{"VoiceOverZeroScale", "music, -20, 0, 0, 0", 0.0f, Steps(2, 0.1f, true), 1.0f}),
    [](const ::testing::TestParamInfo<SDuckerCase>& info) { return std::string(info.param.name); });

class SoundDucking : public SoundInstanceTest
{
protected:
    // Ticks for seconds of game time in 0.05 s steps.
    void TickFor(float seconds)
    {
        // Rounded, because the float division can land just below a whole number and truncation
        // would then lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / m_world.m_frameTime)); ++i)
        {
            // Paused ticks still run, but game time stands still.
            if (!GSoundEngine->GetPaused())
                m_world.m_gameTime += m_world.m_frameTime;
            Tick();
        }
    }
    static float CategoryVolume(const char* name)
    {
        FMOD::EventCategory* category = nullptr;
        // -1 is no real volume, so a missing category fails the comparison instead of passing for
        // silence.
        float volume = -1.0f;
        if (GSoundEngine->GetEventSystem()->getCategory(name, &category) == FMOD::OK)
            category->getVolume(&volume);
        return volume;
    }
    static float DuckingVolume(const char* name)
    {
        // Reads the engine's own multiplier, before the user's volume is applied.
        const auto* entry = GSoundEngine->GetCategoryDuckingVolumes().Find(String(name));
        return entry ? entry->second : -1.0f;
    }
};

TEST_F(SoundDucking, TwoDuckersGiveTheSmallerMultiplierAndTheFadingOneNeverRaisesIt)
{
    GSoundEngine->AddCategoryCategoryDucking("sfx", "gui", 0.5f);
    GSoundEngine->AddCategoryCategoryDucking("weapon", "gui", 0.2f);
    CSoundInstance* sfx = Bind("busy");
    CSoundInstance* hit = Bind("weapon3d");
    ASSERT_TRUE(sfx->Play());
    ASSERT_TRUE(hit->Play());
    // Long enough for both fade-ins to finish. The smaller multiplier wins; the product of the two
    // would be 0.1.
    TickFor(2.5f);
    EXPECT_NEAR(DuckingVolume("gui"), 0.2f, 1e-5f);
    EXPECT_NEAR(CategoryVolume("gui"), 0.2f, 1e-5f);
    // The 0.2 rule fades out over 2 s after a 1 s hold; the 0.5 one holds.
    hit->StopImmid();
    // After the 1 s hold the 0.2 rule is about halfway through its fade, near 0.6, so the 0.5 rule
    // already sets the result.
    TickFor(2.0f);
    EXPECT_GT(DuckingVolume("gui"), 0.2f);
    EXPECT_LE(DuckingVolume("gui"), 0.5f);
    TickFor(2.0f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 0.5f) << "a script rule ducks to exactly its linear value";
    // Weapon has two rules, the project's own and the one added above. After two removals the
    // category has no entry left.
    GSoundEngine->RemoveCategoryCategoryDucking("weapon");
    GSoundEngine->RemoveCategoryCategoryDucking("weapon");
    EXPECT_FALSE(GSoundEngine->GetCategoryRules().Find(String("weapon"))) << "the project's rule of weapon goes too";
    delete hit;
    delete sfx;
}

TEST_F(SoundDucking, MaxDuckTimeReleasesWhileTheSoundPlaysOnAndStandsStillWhilePaused)
{
    CSoundInstance* ducker = Bind("timedducker");
    ASSERT_TRUE(ducker->Play());
    TickFor(1.0f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 0.0f);
    GSoundEngine->SetPaused(true);
    // Had the pause counted, the duck would be over by now. Unpaused time runs 1.0 s, then 2.5 s,
    // still ducked, and 3.2 s, released.
    TickFor(5.0f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 0.0f) << "the countdown stands still while paused";
    GSoundEngine->SetPaused(false);
    TickFor(1.5f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 0.0f);
    TickFor(0.7f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 1.0f);
    EXPECT_NE(EventState(ducker) & FMOD::EventStatePlaying, 0u) << "the sound plays on";
    delete ducker;
}

TEST_F(SoundDucking, CategoryAgeReleasesAfterTheNewestStart)
{
    // The project's rule: "hits" ducks "gui" by 20 dB, at most 5 s after
    // the newest start of a hit.
    CSoundInstance* hit = Bind("hit");
    ASSERT_TRUE(hit->Play());
    // At 4.5 s the rule still holds, with -20 dB giving 0.1, and at 5.5 s the limit has passed.
    TickFor(4.5f);
    EXPECT_NEAR(DuckingVolume("gui"), 0.1f, 1e-5f);
    TickFor(1.0f);
    EXPECT_FLOAT_EQ(DuckingVolume("gui"), 1.0f);
    delete hit;
}

TEST_F(SoundDucking, CombatMusicDucksTheMusicOnlyWhileItsFlagIsSet)
{
    // At full user volume the category's volume equals the ducking multiplier.
    VMusicVolume.ForceSet(1.0f);
    GSoundEngine->AddCategoryCategoryDucking("sfx", "musiccombat", 0.5f);
    CSoundInstance* sfx = Bind("busy");
    ASSERT_TRUE(sfx->Play());
    TickFor(2.5f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 1.0f);
    GSoundEngine->SetCombatMusicActive(true);
    // One step is enough either way: the combat music multiplier has already settled at 0.5, and
    // the flag only decides whether the music category takes it.
    TickFor(0.05f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 0.5f);
    EXPECT_FLOAT_EQ(GSoundEngine->GetMusicVolume(), 0.5f);
    GSoundEngine->SetCombatMusicActive(false);
    TickFor(0.05f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 1.0f);
    delete sfx;
}

TEST_F(SoundDucking, VoiceOverRuleFollowsTheVoiceOverVolume)
{
    // The fixture's "vo" event ducks the music by 6 dB; its depth follows
    // s_sound_VOvolume (kept to its step) as the ducker table shows.
    VMusicVolume.ForceSet(1.0f);
    VVOVolume.ForceSet(0.355f);
    // Read back because the variable rounds to its step, so the value in use may differ from
    // 0.355.
    const float setting = VVOVolume.GetFloat();
    CSoundInstance* vo = Bind("vo");
    ASSERT_TRUE(vo->Play());
    TickFor(1.5f);
    const float full = CSoundEngine::ConvertVolumeFromDecibels(-6.0f);
    // -6 dB is about 0.501. Half the voice-over scale leaves half the drop, so the music stands
    // near 0.75.
    EXPECT_NEAR(CategoryVolume("music"), (1.0f - full) * (1.0f - setting / 0.71f) + full, 1e-5f);
    EXPECT_FLOAT_EQ(CategoryVolume("guiVO"), setting);
    VVOVolume.ForceSet(0.0f);
    TickFor(0.1f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 1.0f) << "a changed setting applies without a fade";
    delete vo;
}

TEST_F(SoundDucking, OnlyANearExplosionDucks)
{
    for (const float distance : {5.0f, 20.0f})
    {
        SCOPED_TRACE(distance);
        CSoundInstance* explosion = Bind("explosion");
        explosion->SetPosition(Vec3(distance, 0.0f, 0.0f));
        ASSERT_TRUE(explosion->Play());
        TickFor(0.5f);
        EXPECT_FLOAT_EQ(DuckingVolume("gui"), distance < 12.0f ? 0.0f : 1.0f);
        delete explosion;
        // The second round expects no ducking at all, so the first explosion's effect must be gone
        // by then.
        TickFor(0.1f);
    }
}

TEST_F(SoundDucking, MusicMixFollowsDuckingTimesTheMusicVolume)
{
    VMusicVolume.ForceSet(1.0f);
    CSoundInstance* music = Bind("music");
    ASSERT_TRUE(music->Play());
    TickFor(0.1f);
    // The undisturbed peak is the reference, which keeps the final check independent of how loud
    // the sample is.
    const float loud = MixPeaks().first;
    ASSERT_GT(loud, 0.0f);
    // Duck the music to 0.5, then stop the source: the rule holds 1 s.
    GSoundEngine->AddCategoryCategoryDucking("sfx", "music", 0.5f);
    CSoundInstance* sfx = Bind("busy");
    ASSERT_TRUE(sfx->Play());
    TickFor(2.5f);
    sfx->StopImmid();
    VMusicVolume.ForceSet(0.5f);
    // 0.1 s stays within the hold, so the multiplier is still 0.5. Times the music volume of 0.5
    // that gives a quarter of the first peak.
    TickFor(0.1f);
    EXPECT_NEAR(MixPeaks().first, 0.25f * loud, 0.02f * loud);
    delete sfx;
    delete music;
}

TEST_F(SoundDucking, APlayAndForgetInstanceIsFreedOnlyOnceItsDuckerIsIdle)
{
    // The engine owns this instance and frees it, so the test does not delete it and must not use
    // the pointer after the last tick.
    CSoundInstance* forgotten = GSoundEngine->PlayAndForget("global/a/ducker", nullptr, false, false);
    ASSERT_TRUE(forgotten);
    TickFor(1.5f);
    forgotten->StopImmid();
    // Counted after the stop, so the drop by one at the end is this instance being freed.
    const uint32_t count = GSoundEngine->GetInstanceCount();
    TickFor(0.5f);
    // The instance may be freed here, so each count is read after this call. 0.5 s after the stop
    // the ducker is still busy, and at 1.5 s it is idle.
    GSoundEngine->PostTransformTick();
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count) << "its ducker still fades out";
    TickFor(1.0f);
    GSoundEngine->PostTransformTick();
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count - 1);
}
} // namespace
