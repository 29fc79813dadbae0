/*
 * Checks how the engine silences sounds by distance, first on bare lists of distances and then on
 * a live instance that is moved between ticks. The instance tests set a position, advance the game
 * time where age matters, and tick before looking, since the stop and the restart happen in the
 * tick.
 */
#include "tests/engine/sound/SoundInstanceFixture.h"

#include <memory>

namespace
{
using SoundDistanceLimit = SoundInstanceTest;

// Sounding: started, not stopped, and playing.
bool Sounding(CSoundInstance* instance)
{
    unsigned state = 0;
    instance->GetEvent()->getState(&state);
    // A stop request counts as silent even if the event still reports that it is playing.
    return !instance->IsStopRequested() && (state & FMOD::EventStatePlaying);
}

struct SLimitCase
{
    std::vector<float> distances; // nearest first
    int limit;
    std::vector<int> cut;
};

// Several instances of an event share the layer's few handles, so the
// choice is shown on the distances alone.
TEST(SoundManagedCuts, OnlyTheNearestSoundAsManyAsTheEventAllows)
{
    // With a limit of 2, a third sound at 6.0 behind one at 5.0 is cut, but one at 5.3 is kept, so
    // the limit has some tolerance. A limit of 0 still keeps 0.3 and 0.5.
    const SLimitCase cases[] = {
        {{3.0f, 5.0f, 6.0f, 9.0f, 12.0f}, 2, {0, 0, 1, 1, 1}},
        {{3.0f, 5.0f, 5.3f}, 2, {0, 0, 0}},
        {{0.3f, 0.5f, 3.0f}, 0, {0, 0, 1}},
        {{3.0f, 30.0f}, 4, {0, 0}},
    };
    for (const SLimitCase& c : cases)
    {
        SCOPED_TRACE(c.distances.back());
        // Holds at most 8 distances per case, and each case needs as many cut entries as
        // distances.
        bool cut[8] = {};
        CSoundEngine::SelectManagedCuts(c.distances.data(), static_cast<uint32_t>(c.distances.size()), c.limit, cut);
        for (size_t i = 0; i < c.distances.size(); ++i)
            EXPECT_EQ(cut[i], c.cut[i] != 0) << "at " << c.distances[i];
    }
}

TEST_F(SoundDistanceLimit, AFarInstanceStopsAndComesBackOnlyWhenNearAndOldEnough)
{
    std::unique_ptr<CSoundInstance> instance(Bind("limited"));
    instance->SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(instance->Play());
    Tick();
    ASSERT_TRUE(Sounding(instance.get()));
    instance->SetPosition(Vec3(45.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(Sounding(instance.get()));
    EXPECT_FALSE(instance->IsHalted());
    instance->SetPosition(Vec3(24.5f, 0.0f, 0.0f));
    // The instance is now old enough to restart, so distance alone keeps it silent: the bound is
    // 24, which 24.5 misses and 23 meets.
    m_world.m_gameTime += 1.0f;
    Tick();
    EXPECT_FALSE(Sounding(instance.get())) << "24.5 is not within 1.1 x 20 + 2";
    instance->SetPosition(Vec3(23.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_TRUE(Sounding(instance.get()));
    // Just restarted: gone again and back at once it does not restart.
    instance->SetPosition(Vec3(45.0f, 0.0f, 0.0f));
    Tick();
    instance->SetPosition(Vec3(23.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(Sounding(instance.get())) << "its last start is not 0.5 s old";
    m_world.m_gameTime += 0.6f;
    Tick();
    EXPECT_TRUE(Sounding(instance.get()));
}

TEST_F(SoundDistanceLimit, APausedInstanceIsNeverTouched)
{
    std::unique_ptr<CSoundInstance> instance(Bind("limited"));
    instance->SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(instance->Play());
    // Paused before it is moved away, so the tick meets an instance that is both far and halted.
    ASSERT_TRUE(instance->Pause(true));
    instance->SetPosition(Vec3(45.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(instance->IsStopRequested());
    EXPECT_TRUE(instance->IsHalted());
}
} // namespace
