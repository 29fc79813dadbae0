// The engine's tick job against a script thread's sound calls, each inside
// the write bracket: under ThreadSanitizer, nothing they share races.

#include "tests/engine/sound/SoundInstanceFixture.h"

#include <atomic>
#include <thread>

namespace
{
using SoundConcurrency = SoundInstanceTest;

constexpr int Rounds = 200;

TEST_F(SoundConcurrency, TheTickJobAndAScriptThreadTakeTurnsThroughTheBracket)
{
    CSoundInstance* music = Bind("music");
    ASSERT_TRUE(music->Play());
    std::atomic<bool> checked{true};
    std::thread job(
        [&]
        {
            for (int i = 0; i < Rounds; ++i)
            {
                CSoundEngine::MarkForWrite();
                checked = checked && CSoundEngine::ThreadCheck();
                GSoundEngine->Tick(0.016f, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, float(i % 7)));
                CSoundEngine::UnmarkForWrite();
            }
        });
    std::thread script(
        [&]
        {
            for (int i = 0; i < Rounds; ++i)
            {
                CSoundEngine::MarkForWrite();
                Vec3 at(1.0f, 0.0f, 0.0f);
                if (CSoundInstance* once = GSoundEngine->PlayAndForget("global/a/tone3d", &at, false, false))
                    once->SetVolumeInTime(0.0f, 0.05f);
                music->SetVolume(0.5f + 0.001f * float(i));
                if (i % 50 == 49)
                    GSoundEngine->StopAllSounds(true, "sfx");
                GSoundEngine->PostTransformTick();
                CSoundEngine::UnmarkForWrite();
            }
        });
    job.join();
    script.join();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(CSoundEngine::ThreadCheck()) << "the main thread holds nothing";
    delete music;
}

TEST_F(SoundConcurrency, AGapWithoutAnOpenBracketTakesAndLeavesNothing)
{
    // The world tick's gap around its sound job, when no bracket encloses it.
    CSoundEngine::UnmarkForWrite();
    CSoundEngine::MarkForWrite();
    EXPECT_FALSE(CSoundEngine::ThreadCheck());
    std::thread other(
        []
        {
            CSoundEngine::MarkForWrite(); // would wait forever if the gap had kept the lock
            CSoundEngine::UnmarkForWrite();
        });
    other.join();
    CSoundEngine::MarkForWrite();
    CSoundEngine::MarkForWrite();
    EXPECT_TRUE(CSoundEngine::ThreadCheck());
    CSoundEngine::UnmarkForWrite();
    CSoundEngine::UnmarkForWrite();
    EXPECT_FALSE(CSoundEngine::ThreadCheck());
}
} // namespace
