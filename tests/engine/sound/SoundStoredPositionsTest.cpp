/*
 * Follows one entry of the engine's stored playback positions from registration to removal. An id
 * without an entry reads -1; a registered one reads 0 until its event sounds, and each read of a
 * new state comes after a Tick, which refreshes the entry.
 */
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <memory>

namespace
{
using SoundStoredPositions = SoundInstanceTest;

void Register(unsigned int id)
{
    // Changes to the set of entries are made between LockPositions and UnlockPositions; the reads
    // in the test take no lock.
    GSoundEngine->LockPositions();
    GSoundEngine->SetStoredCurrentSoundPosition(id, 0.0f);
    GSoundEngine->UnlockPositions();
}

TEST_F(SoundStoredPositions, RegisteredSoundsReadTheirPositionAndOthersMinusOne)
{
    std::unique_ptr<CSoundInstance> tone(Bind("music"));
    ASSERT_TRUE(tone);
    const unsigned int id = CSoundEngine::GetEventId(tone->GetEvent());
    ASSERT_NE(id, 0u);
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(id), -1.0f) << "never registered";
    Register(id);
    Tick();
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(id), 0.0f) << "not sounding yet";
    ASSERT_TRUE(tone->Play());
    ASSERT_TRUE(tone->SetPlaybackPositionInSeconds(1.234f));
    Tick();
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(id), 1.234f);
    // Stopping does not remove the entry, so it falls back to 0 and not to -1.
    tone->StopImmid();
    Tick();
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(id), 0.0f) << "no longer sounding";
    GSoundEngine->LockPositions();
    GSoundEngine->RemoveStoredCurrentSoundPosition(id);
    GSoundEngine->UnlockPositions();
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(id), -1.0f);
    Register(0);
    Tick();
    EXPECT_FLOAT_EQ(GSoundEngine->GetStoredCurrentSoundPosition(0), 0.0f) << "id 0 is never read";
}
} // namespace
