// The sounds of a playing tree through the sound engine: the record's
// suffix joins each name, a record allowing one sound plays nothing while
// its last one plays, and a tree with its sounds off or not playing plays
// nothing.
#include "engine/vuriviru/VuriviruStandIn.h"
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <gtest/gtest.h>

namespace
{
class VuriviruSound : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        m_root = CVuriviruObjectPtr(new CVuriviruObject(String("root")));
        m_record = GVuriviruManager.m_records.Find(GVuriviruManager.Play(m_root))->second;
        m_record->m_soundSuffix = String("3d");
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        SoundInstanceTest::TearDown();
    }
    bool Play() { return GVuriviruManager.PlaySound(m_root, String("global/a/tone")); }

    CVuriviruObjectPtr m_root;
    CVuriviruManager::CPlaying* m_record = nullptr;
};

TEST_F(VuriviruSound, TheSuffixJoinsTheNameAndOneSoundWaitsForTheLast)
{
    ASSERT_TRUE(Play());
    ASSERT_EQ(GVuriviruManager.m_playedSounds.Count(), 1u);
    EXPECT_STREQ(GVuriviruManager.m_playedSounds[0].c_str(), "global/a/tone3d");
    EXPECT_TRUE(GSoundEngine->IsPlayingById(m_record->m_lastSoundId));
    EXPECT_TRUE(Play()) << "any number of sounds at once by default";

    m_record->m_oneSound = true;
    EXPECT_FALSE(Play()) << "the last one still plays";
    EXPECT_EQ(GVuriviruManager.m_playedSounds.Count(), 2u);
    GSoundEngine->StopAllSounds(true, nullptr);
    Tick();
    EXPECT_TRUE(Play()) << "once it has ended";

    m_record->m_oneSound = false;
    m_record->m_soundsEnabled = false;
    EXPECT_FALSE(Play());
    CVuriviruObjectPtr other(new CVuriviruObject(String("other")));
    EXPECT_FALSE(GVuriviruManager.PlaySound(other, String("global/a/tone3d"))) << "not playing";
    other->Destroy();
    EXPECT_EQ(GVuriviruManager.m_playedSounds.Count(), 3u);
}
} // namespace
