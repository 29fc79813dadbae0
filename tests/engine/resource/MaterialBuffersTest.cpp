// The material buffer table: sharing entries within the tolerance, the full
// table, binding from a material's parameters, and uploads after changes.
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/ShaderParams.h"
#include "tests/engine/resource/FakeResourceRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Arguments follow the order colour, specular, translucency. State(0, 0, 0, 0.57f, 0) gives the
// values a default state has, so a test that wants a new entry must move at least one of them
// beyond the tolerance.
CMaterialBufferState State(float r, float g, float b, float specular, float translucency)
{
    CMaterialBufferState state;
    state.m_subdermalColor[0] = r;
    state.m_subdermalColor[1] = g;
    state.m_subdermalColor[2] = b;
    state.m_specularPowerMultiplier = specular;
    state.m_translucency = translucency;
    return state;
}

// The float at a position of an uploaded table's entry.
float Entry(const CFakeResourceRender::SBufferWrite& write, unsigned entry, unsigned component)
{
    // An entry takes 32 bytes, eight floats: 0 to 2 hold the colour, 3 the specular power, 4 the
    // translucency and 5 to 7 zeros. The copy through memcpy avoids reading a float through a byte
    // pointer. Nothing checks the range, so the entry must lie inside the uploaded table.
    float value;
    std::memcpy(&value, write.m_bytes.data() + entry * 32 + component * 4, 4);
    return value;
}

class MaterialBuffers : public TFakeRenderTest<testing::Test>
{
protected:
    // The constant buffer writes since the last call.
    std::vector<CFakeResourceRender::SBufferWrite> TakeWrites() { return std::exchange(m_render.m_bufferWrites, {}); }

    // Built anew for each test, so entry numbers can be predicted: the first state that matches
    // nothing takes entry 1.
    std::unique_ptr<CMaterialBufferManager> m_manager = std::make_unique<CMaterialBufferManager>();
};

TEST_F(MaterialBuffers, EqualStatesShareAnEntryWithinTheTolerance)
{
    // A new table already counts one use of entry 0, which holds the default state. Acquiring the
    // default therefore raises the count to 2 and takes no new entry.
    EXPECT_EQ(m_manager->GetUseCount(0), 1u);
    EXPECT_TRUE(m_manager->IsDirty());
    EXPECT_EQ(m_manager->Acquire(CMaterialBufferState()), 0.0f);
    EXPECT_EQ(m_manager->GetUseCount(0), 2u);

    struct Case
    {
        const char* what;
        CMaterialBufferState state;
        float expected; // entry / 1023
    };
    // The cases run in this order on one table and depend on it: each state that matches nothing
    // takes the next free entry. Moving or removing a case changes the expected numbers after it.
    const Case cases[] = {
        {"new state takes entry 1", State(0.5f, 0.25f, 0.0f, 0.57f, 0.0f), 1.0f / 1023.0f},
        {"colour within 0.001 matches", State(0.5f, 0.2505f, 0.0f, 0.57f, 0.0f), 1.0f / 1023.0f},
        {"translucency 0.001 apart does not match", State(0.0f, 0.0f, 0.0f, 0.57f, 0.001f), 2.0f / 1023.0f},
        {"specular just inside matches the default", State(0.0f, 0.0f, 0.0f, 0.5705f, 0.0f), 0.0f},
        {"specular 0.01 apart is new", State(0.0f, 0.0f, 0.0f, 0.58f, 0.0f), 3.0f / 1023.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m_manager->Acquire(c.state), c.expected) << c.what;
    // A match copies the later values into the entry.
    EXPECT_FLOAT_EQ(m_manager->GetState(1).m_subdermalColor[1], 0.2505f);
    // The first two cases both landed on entry 1, and each Acquire counts as a use.
    EXPECT_EQ(m_manager->GetUseCount(1), 2u);
}

TEST_F(MaterialBuffers, AFullTableSharesEntryZeroWithoutChangingIt)
{
    // Reds that are whole numbers lie far outside the tolerance, so each state takes an entry of
    // its own until none is left.
    for (unsigned i = 1; i < CMaterialBufferManager::EntryCount; ++i)
        EXPECT_FLOAT_EQ(m_manager->Acquire(State(static_cast<float>(i), 0, 0, 0.57f, 0)), i / 1023.0f);
    // No entry matches and none is free, so the result is entry 0. It is counted as a use but
    // keeps its default values, because other users share it.
    EXPECT_EQ(m_manager->Acquire(State(5000.0f, 0, 0, 0.57f, 0)), 0.0f);
    EXPECT_EQ(m_manager->GetUseCount(0), 2u);
    EXPECT_EQ(m_manager->GetState(0).m_subdermalColor[0], 0.0f);
    EXPECT_FLOAT_EQ(m_manager->GetState(0).m_specularPowerMultiplier, 0.57f);
}

TEST_F(MaterialBuffers, UploadSendsTheWholeTableOnlyAfterAChange)
{
    m_manager->Init();
    ASSERT_EQ(m_render.m_buffersCreated.size(), 1u);
    const uint16_t object = m_render.m_buffersCreated[0].first;
    EXPECT_EQ(m_manager->GetBufferObject(), object);
    // 1024 entries of 32 bytes each.
    EXPECT_EQ(m_render.m_buffersCreated[0].second, 32768u);
    // Drops whatever was written up to here, so that the count below covers only the Upload that
    // follows.
    TakeWrites();
    // A specular multiplier of 0 makes the expected power easy to see: 2 to the power 0 x 10.5 is
    // 1.
    m_manager->Acquire(State(0.25f, 0.5f, 0.75f, 0.0f, 0.3f));
    m_manager->Upload(false);
    const std::vector<CFakeResourceRender::SBufferWrite> writes = TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    const CFakeResourceRender::SBufferWrite& write = writes[0];
    EXPECT_EQ(write.m_object, object);
    ASSERT_EQ(write.m_bytes.size(), 32768u);

    // Entry 0 is the default: 2 to the power 0.57 x 10.5.
    EXPECT_FLOAT_EQ(Entry(write, 0, 3), std::pow(2.0f, 5.985f));
    const float entry1[8] = {0.25f, 0.5f, 0.75f, 1.0f, 0.3f, 0, 0, 0};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(Entry(write, 1, i), entry1[i]) << i;
    // Entries never written hold zeros, so their power is 2^0.
    EXPECT_EQ(Entry(write, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(Entry(write, 2, 3), 1.0f);

    // The upload before this one cleared the change mark, so an unforced upload has nothing to
    // send.
    m_manager->Upload(false);
    EXPECT_TRUE(TakeWrites().empty());
    m_manager->Acquire(State(0.25f, 0.5f, 0.75f, 0.0f, 0.3f)); // shares: no change
    m_manager->Upload(false);
    EXPECT_TRUE(TakeWrites().empty());
    // Passing true sends the table even though nothing changed.
    m_manager->Upload(true);
    EXPECT_EQ(TakeWrites().size(), 1u);
    m_manager->Shutdown();
    EXPECT_EQ(m_render.m_buffersDestroyed, std::vector<uint16_t>{object});
    EXPECT_EQ(m_manager->GetBufferObject(), 0);
}

TEST_F(MaterialBuffers, BindTakesOnlyTheValuesTheCustomParametersAskFor)
{
    TMap<String, Vec4> params;
    // The translucency is taken from the third component, hence 0.7 in the cases below.
    params.Insert(ShaderParam::GetDesc(SP_fAlphaTest).m_name, Vec4(0.1f, 0.2f, 0.7f, 0.0f));
    params.Insert(ShaderParam::GetDesc(SP_vSkinSubdermalColor).m_name, Vec4(0.9f, 0.8f, 0.6f, 1.0f));
    params.Insert(ShaderParam::GetDesc(SP_fSpecularPowerMultiplier).m_name, Vec4(0.4f, 0, 0, 0));

    struct Case
    {
        const char* custom;
        float translucency, red, specular;
    };
    // The first case shows that the specular multiplier needs no keyword. The others show that
    // keywords may be parted by a space or a semicolon, may come in either order, and that an
    // unknown word does no harm.
    const Case cases[] = {
        {"", 0.0f, 0.0f, 0.4f},
        {"USE_TRANSLUCENCY", 0.7f, 0.0f, 0.4f},
        {"FOO USE_SKIN_SUBDERMAL_COLOR", 0.0f, 0.9f, 0.4f},
        {"USE_SKIN_SUBDERMAL_COLOR;USE_TRANSLUCENCY", 0.7f, 0.9f, 0.4f},
    };
    for (const Case& c : cases)
    {
        // A new state for each case, since Bind leaves values it does not set and they would carry
        // over.
        CMaterialBufferState state;
        state.Bind(params, String(c.custom));
        EXPECT_FLOAT_EQ(state.m_translucency, c.translucency) << c.custom;
        EXPECT_FLOAT_EQ(state.m_subdermalColor[0], c.red) << c.custom;
        EXPECT_FLOAT_EQ(state.m_specularPowerMultiplier, c.specular) << c.custom;
    }
    // Without the parameters the state keeps its values.
    CMaterialBufferState state;
    state.Bind(TMap<String, Vec4>(), String("USE_TRANSLUCENCY USE_SKIN_SUBDERMAL_COLOR"));
    EXPECT_FLOAT_EQ(state.m_specularPowerMultiplier, 0.57f);
}

// Loading threads acquire while the main thread uploads: every upload sees
// whole entries, and every distinct state ends up in an entry of its own.
TEST_F(MaterialBuffers, AcquireAndUploadDoNotOverlap)
{
    // All three colour components of a state are equal, so an entry caught half written would show
    // up as a mismatch.
    std::thread loader(
        [this]
        {
            for (unsigned i = 1; i <= 300; ++i)
                m_manager->Acquire(
                    State(static_cast<float>(i), static_cast<float>(i), static_cast<float>(i), 0.57f, 0));
        });
    for (int i = 0; i < 50; ++i)
    {
        // Forced, so each pass yields a write to look at even when the loader added nothing in
        // between.
        m_manager->Upload(true);
        const CFakeResourceRender::SBufferWrite write = TakeWrites().back();
        for (unsigned entry = 1; entry <= 300; ++entry)
        {
            // An entry not taken yet reads as three zeros and passes as well, so the check holds
            // at any point of the loader's progress.
            const float r = Entry(write, entry, 0);
            ASSERT_EQ(Entry(write, entry, 1), r);
            ASSERT_EQ(Entry(write, entry, 2), r);
        }
    }
    // The final check needs all 300 states in place. One thread acquired them in order, so state i
    // sits in entry i.
    loader.join();
    for (unsigned entry = 1; entry <= 300; ++entry)
        EXPECT_EQ(m_manager->GetState(entry).m_subdermalColor[0], static_cast<float>(entry));
}
} // namespace
