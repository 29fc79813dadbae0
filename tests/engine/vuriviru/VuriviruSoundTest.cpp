// The sounds of a playing tree through the sound engine: the record's
// suffix joins each name, a record allowing one sound plays nothing while
// one of its sounds plays, a range above 0 becomes the sound's maximum
// distance, and a record with its sounds off or an object without a record
// plays nothing; turning the sounds off stops what plays.
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class VuriviruSound : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        m_root = CVuriviruObjectPtr(new CVuriviruObject(String("root")));
        m_root->timeline_length = 100.0f;
        m_id = GVuriviruManager.Start(m_root, 0.0f, 0.0f, true, false);
        m_record = GVuriviruManager.FindPlaying(m_id);
        GVuriviruManager.SetSoundSuffix(m_id, String("3d"));
        GVuriviruManager.SetAllowOnlyOneSound(m_id, false);
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        SoundInstanceTest::TearDown();
    }
    bool Play() { return GVuriviruManager.PlaySound(m_root, String("global/a/tone")); }
    // The engine's instance of the sound event of that id, or null.
    static CSoundInstance* Instance(unsigned id)
    {
        for (CSoundInstance* instance : GSoundEngine->GetActiveSounds())
            if (instance->GetId() == id)
                return instance;
        return nullptr;
    }

    CVuriviruObjectPtr m_root;
    int m_id = -1;
    CVuriviruManager::CPlaying* m_record = nullptr;
};

TEST_F(VuriviruSound, TheSuffixJoinsTheNameAndOneSoundWaitsForTheLast)
{
    ASSERT_TRUE(Play());
    ASSERT_EQ(m_record->m_sounds.Count(), 1u);
    const unsigned first = m_record->m_sounds[0];
    ASSERT_NE(Instance(first), nullptr);
    EXPECT_STREQ(Instance(first)->GetEventName().c_str(), "global/a/tone3d");
    EXPECT_TRUE(GSoundEngine->IsPlayingById(first));
    EXPECT_TRUE(Play()) << "any number of sounds at once without the rule";

    GVuriviruManager.SetAllowOnlyOneSound(m_id, true);
    EXPECT_FALSE(Play()) << "one still plays";
    EXPECT_EQ(m_record->m_sounds.Count(), 2u);
    GSoundEngine->StopAllSounds(true, nullptr);
    Tick();
    EXPECT_TRUE(Play()) << "once they have ended";
    ASSERT_EQ(m_record->m_sounds.Count(), 1u) << "only the new one is kept";
    EXPECT_TRUE(GSoundEngine->IsPlayingById(m_record->m_sounds[0]));

    GVuriviruManager.SetAllowOnlyOneSound(m_id, false);
    GVuriviruManager.SetSoundEnabled(m_id, false);
    EXPECT_FALSE(Play());
    CVuriviruObjectPtr other(new CVuriviruObject(String("other")));
    EXPECT_FALSE(GVuriviruManager.PlaySound(other, String("global/a/tone"))) << "not playing";
    other->Destroy();
}

TEST_F(VuriviruSound, ARangeAboveZeroBecomesTheMaximumDistance)
{
    float own = 0.0f;
    for (const float range : {-1.0f, 0.0f, 123.0f})
    {
        SCOPED_TRACE(range);
        GVuriviruManager.SetSoundRange(m_id, range);
        ASSERT_TRUE(Play());
        CSoundInstance* instance = Instance(m_record->m_sounds[m_record->m_sounds.Count() - 1]);
        ASSERT_NE(instance, nullptr);
        const float distance = instance->GetProperties().fRolloffRange;
        if (range == -1.0f)
            own = distance;
        EXPECT_FLOAT_EQ(distance, range > 0.0f ? range : own) << "not above 0: the sound's own";
    }
    EXPECT_NE(own, 123.0f);
}

TEST_F(VuriviruSound, TurningTheSoundsOffStopsWhatPlays)
{
    ASSERT_TRUE(Play());
    ASSERT_TRUE(Play());
    std::vector<unsigned> started;
    for (const unsigned id : m_record->m_sounds)
        started.push_back(id);
    EXPECT_TRUE(GVuriviruManager.SetSoundEnabled(m_id, false));
    EXPECT_EQ(m_record->m_sounds.Count(), 0u);
    Tick();
    for (const unsigned id : started)
        EXPECT_FALSE(GSoundEngine->IsPlayingById(id)) << id;
}
} // namespace
