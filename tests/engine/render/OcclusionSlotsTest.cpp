#include "engine/render/OcclusionQueryManager.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A manager of its own on the renderer's running frame counter; frames are
// counted from the first one at which a never-used slot may be handed out.
class OcclusionSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager = std::make_unique<COcclusionQueryManager>();
        m_base = GRender.GetFrameNumber() + 2;
    }

    void AtFrame(int64_t offset)
    {
        while (GRender.GetFrameNumber() < m_base + offset)
            ++GRender.m_frameCounter;
    }

    // The slot index the key gets at the frame, or -1 for none.
    int Ask(int64_t frame, unsigned key)
    {
        AtFrame(frame);
        const SOcclusionQueryDesc* slot = m_manager->Get(key);
        return slot ? static_cast<int>(slot - &m_manager->GetSlot(0)) : -1;
    }

    std::unique_ptr<COcclusionQueryManager> m_manager;
    int64_t m_base = 0;
};

TEST_F(OcclusionSlots, EveryKeyGetsASlotUntilTheTableIsFull)
{
    for (unsigned key = 0; key < COcclusionQueryManager::SlotCount; ++key)
        ASSERT_EQ(Ask(0, key + 100), static_cast<int>(key));
    EXPECT_EQ(Ask(0, 7777), -1) << "the 201st flare of a frame gets none";
    EXPECT_EQ(Ask(0, 150), 50) << "a key keeps its slot";
}

// Steps of one history of asks: frame, key, slot expected (-1 none).
struct SAsk
{
    int64_t m_frame;
    unsigned m_key;
    int m_slot;
};

TEST_F(OcclusionSlots, ASlotPassesToANewKeyOnceLeftAloneForTwoFrames)
{
    // Keys 1 to 200 fill the table at frame 0; from then on all but key 1
    // (slot 0) and key 2 (slot 1) keep asking.
    for (unsigned key = 1; key <= COcclusionQueryManager::SlotCount; ++key)
        ASSERT_EQ(Ask(0, key), static_cast<int>(key - 1));
    const SAsk steps[] = {
        {1, 500, -1},                            // slots 0 and 1 were used in the previous frame
        {2, 500, 0},                             // left alone since frame 0: the first of the tie
        {2, 501, 1},  {2, 502, -1}, {3, 500, 0}, // the new owner keeps it
        {5, 503, 1},                             // slot 1 was last asked for at frame 2
    };
    for (const SAsk& step : steps)
    {
        AtFrame(step.m_frame);
        for (unsigned key = 3; key <= COcclusionQueryManager::SlotCount; ++key)
            m_manager->Get(key);
        EXPECT_EQ(Ask(step.m_frame, step.m_key), step.m_slot) << "frame " << step.m_frame << " key " << step.m_key;
    }
}

TEST_F(OcclusionSlots, TheOldestSlotGoesFirstAndStartsAfresh)
{
    ASSERT_EQ(Ask(0, 1), 0);
    ASSERT_EQ(Ask(1, 2), 1);
    ASSERT_EQ(Ask(1, 3), 2);
    AtFrame(1);
    SOcclusionQueryDesc* old = m_manager->Get(3);
    old->m_visibility = 0.75f;
    old->m_state = SOcclusionQueryDesc::Ended;
    // Never-used slots (3 and up) are the oldest, then slot 0 (frame 0),
    // then slots 1 and 2 (frame 1) in slot order.
    for (unsigned slot = 3; slot < COcclusionQueryManager::SlotCount; ++slot)
        ASSERT_EQ(Ask(4, 1000 + slot), static_cast<int>(slot));
    EXPECT_EQ(Ask(4, 300), 0);
    EXPECT_EQ(Ask(4, 301), 1);
    EXPECT_EQ(Ask(4, 302), 2);
    EXPECT_EQ(Ask(4, 303), -1);
    const SOcclusionQueryDesc& slot = m_manager->GetSlot(2);
    EXPECT_EQ(slot.m_key, 302u);
    EXPECT_EQ(slot.m_visibility, 0.0f);
    EXPECT_EQ(slot.m_state, uint32_t(SOcclusionQueryDesc::Idle));
    EXPECT_EQ(slot.m_queryIndex, 2);
}

TEST(OcclusionVisibility, SmoothingFollowsFadeAndElapsedTime)
{
    struct SRow
    {
        float m_visibility;
        unsigned long long m_samples;
        unsigned m_full;
        float m_fade;
        float m_elapsed;
        float m_expected;
    };
    const SRow rows[] = {
        // fade 0: k = 0.9999, m = 0.9999^(500/60), about 0.08 % of the way.
        {0.0f, 100, 100, 0.0f, 1.0f / 60.0f, 0.000833f},
        // fade 5: k = 0.5, m = 0.5^(500/60) = 0.0031, nearly at once.
        {0.0f, 100, 100, 5.0f, 1.0f / 60.0f, 0.99690f},
        {1.0f, 0, 100, 5.0f, 1.0f / 60.0f, 0.00310f},
        // Beyond the clamps: k at least 0.5, the ratio at most 1.
        {0.0f, 100, 100, 50.0f, 1.0f / 60.0f, 0.99690f},
        {0.0f, 400, 100, 5.0f, 1.0f / 60.0f, 0.99690f},
        // Half the quad seen, no time passed: nothing moves.
        {0.25f, 50, 100, 5.0f, 0.0f, 0.25f},
        // A quad of no pixels counts as hidden.
        {1.0f, 0, 0, 5.0f, 1.0f / 60.0f, 0.00310f},
        {1.0f, 10, 0, 5.0f, 1.0f / 60.0f, 0.00310f},
    };
    for (const SRow& row : rows)
    {
        const float visibility = COcclusionQueryManager::SmoothVisibility(row.m_visibility, row.m_samples, row.m_full,
                                                                          row.m_fade, row.m_elapsed);
        EXPECT_NEAR(visibility, row.m_expected, 2e-5f)
            << row.m_visibility << " " << row.m_samples << "/" << row.m_full << " fade " << row.m_fade;
    }
}
} // namespace
