// Material parameter animators against a mesh that records what it is sent.
#include "engine/resource/MaterialParamUpdater.h"

#include "core/log/Log.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// One call the mesh received; chunk is -1 for all chunks.
struct SSent
{
    // Records are built from braces by position, so the order of these members must match the
    // calls to Record.
    EShaderParam m_param;
    Vec4 m_value;
    int m_chunk;
    bool m_multiply;
};

// Both setters end in one list, in the order of the calls, so a test can check what was sent, to
// which chunk and in what order.
class CRecordingMesh : public IMaterialParamTarget
{
public:
    void SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk, bool multiply) override
    {
        Record({param, value, int(chunk), multiply});
    }
    void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiply) override
    {
        Record({param, value, -1, multiply});
    }
    // Animators hold a pointer to their mesh, so they must go before it does. The destructor body
    // runs while the members still exist, so a value sent at this point would still be recorded.
    ~CRecordingMesh() { CMaterialParamUpdater::DropUpdatersOf(this); }

    // The second list lets a test see what arrived during the mesh's destruction, when m_sent
    // itself can no longer be read.
    void Record(const SSent& sent)
    {
        m_sent.push_back(sent);
        if (m_alsoInto)
            m_alsoInto->push_back(sent);
    }

    std::vector<SSent> m_sent;
    std::vector<SSent>* m_alsoInto = nullptr; // outlives the mesh
};

// Compares each component by absolute difference. A component that is not a number fails, because
// its comparison is false.
bool Near(const Vec4& a, const Vec4& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

// The time source is given a plain function, which cannot carry state of its own, so the time it
// returns lives in a global that tests set directly.
float GTestGameTime = 0.0f;
float TestGameTime() { return GTestGameTime; }

// Every test starts and ends with an empty registry and a game time it sets.
class MaterialParamUpdater : public testing::Test
{
protected:
    void SetUp() override
    {
        GTestGameTime = 0.0f;
        GGameTimeSource.Install(TestGameTime);
    }
    void TearDown() override
    {
        // Dropping the last slot shortens the table, so the walk goes down from the end and the
        // lower indices still to come stay valid. Testing i-- > 0 also works for an empty table,
        // where an unsigned index counted below zero would wrap.
        for (uint32_t i = CMaterialParamUpdater::s_updaters.Count(); i-- > 0;)
        {
            // An empty slot is skipped, since dropping it would log a warning.
            if (CMaterialParamUpdater::s_updaters[i])
                CMaterialParamUpdater::DropUpdater(i);
        }
        // Freed slots below the last one stay as empty entries: the registry
        // is emptied whole, so the next test starts from nothing.
        CMaterialParamUpdater::s_updaters.Clear();
        // Must be cleared together with the table: an index left here would send the next creation
        // to a slot that no longer exists.
        CMaterialParamUpdater::s_freeIndices.Clear();
        GGameTimeSource.Reset();
    }

    // Destroyed after TearDown has run, so its destructor finds an empty registry.
    CRecordingMesh m_mesh;
};

TEST_F(MaterialParamUpdater, RegistryReusesFreedSlotsAndShrinksAtTheEnd)
{
    using U = CMaterialParamUpdater;
    // The two flags are multiply and all chunks, in that order. With the second one false, values
    // go only to chunks listed through AddChunk.
    const unsigned first = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    U::DropUpdater(first);
    EXPECT_EQ(U::CreateUpdaterSimple(&m_mesh, 0, false, false), first);

    const unsigned second = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    const unsigned third = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    ASSERT_EQ(U::s_updaters.Count(), 3u);
    // The last slot is cut off the table and its index is not put on the free list. The next
    // creation at the end would hand out the same index anyway.
    U::DropUpdater(third);
    EXPECT_EQ(U::s_updaters.Count(), 2u);
    EXPECT_TRUE(U::s_freeIndices.Empty());

    // A slot below the end cannot be cut off, because later indices are held by callers and must
    // not move. It becomes null and its index waits for reuse.
    U::DropUpdater(first);
    EXPECT_EQ(U::s_updaters.Count(), 2u);
    EXPECT_EQ(U::s_updaters[first], nullptr);
    EXPECT_EQ(U::CreateUpdaterSimple(&m_mesh, 0, false, false), first);
    // The creation before took the one free index, so this one is appended at index 2.
    EXPECT_EQ(U::CreateUpdaterSimple(&m_mesh, 0, false, false), 2u);
    EXPECT_NE(U::s_updaters[second], nullptr);
}

TEST_F(MaterialParamUpdater, DroppingAnEmptyOrOutOfRangeSlotWarnsAndChangesNothing)
{
    using U = CMaterialParamUpdater;
    const unsigned kept = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    const unsigned dropped = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    // Keeps the dropped slot away from the end of the table, so that it stays as an empty slot
    // instead of being cut off.
    U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    U::DropUpdater(dropped);
    // An empty slot inside the table, the index just past its end, and one far outside.
    for (unsigned index : {dropped, 3u, 1000u})
    {
        // A new log for each index, so the comparison below proves exactly one warning per call.
        CWarningLog log;
        U::DropUpdater(index);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"Drop updater: not found\n"}) << index;
        EXPECT_EQ(U::s_updaters.Count(), 3u) << index;
        // Still the one entry from the first drop. Listing the index twice would let two later
        // animators be given the same slot.
        EXPECT_EQ(U::s_freeIndices.Count(), 1u) << index;
    }
    EXPECT_NE(U::s_updaters[kept], nullptr);
    // The operations on an index without an animator do nothing.
    U::AddChunk(dropped, 4);
    EXPECT_FALSE(U::SetParamFloatStatic(dropped, "Value", 1.0f));
    EXPECT_FALSE(U::SetParamFloatStatic(99, "Value", 1.0f));
    EXPECT_TRUE(m_mesh.m_sent.empty());
}

TEST_F(MaterialParamUpdater, ParametersMapToTheirShaderParameters)
{
    struct SCase
    {
        unsigned m_param;
        EShaderParam m_expected;
    };
    // Parameters 0 to 2 have a shader parameter. Every larger number tried, up to the largest
    // unsigned value, gives SP_MAX.
    const SCase cases[] = {
        {0, SP_fEmissiveMultiplier}, {1, SP_fAlphaTest}, {2, SP_fFresnelColor}, {3, SP_MAX}, {0xFFFFFFFFu, SP_MAX},
    };
    for (const SCase& c : cases)
    {
        // Cleared before the creation, so the count of one below also shows that creating a simple
        // animator sends nothing by itself.
        m_mesh.m_sent.clear();
        const unsigned index = CMaterialParamUpdater::CreateUpdaterSimple(&m_mesh, c.m_param, true, true);
        EXPECT_EQ(CMaterialParamUpdater::s_updaters[index]->GetMaterialParamId(), c.m_expected) << c.m_param;
        ASSERT_TRUE(CMaterialParamUpdater::SetParamFloatStatic(index, "Value", 0.25f));
        ASSERT_EQ(m_mesh.m_sent.size(), 1u);
        EXPECT_EQ(m_mesh.m_sent[0].m_param, c.m_expected) << c.m_param;
        EXPECT_TRUE(m_mesh.m_sent[0].m_multiply);
        CMaterialParamUpdater::DropUpdater(index);
    }
    // Pins the numbers as well: a parameter inserted earlier in the enumeration would shift them
    // without failing the table above, which compares names only.
    EXPECT_EQ(SP_fEmissiveMultiplier, 19);
    EXPECT_EQ(SP_fAlphaTest, 20);
    EXPECT_EQ(SP_fFresnelColor, 21);
}

TEST_F(MaterialParamUpdater, ListedChunksReceiveValuesInListOrder)
{
    const unsigned index = CMaterialParamUpdater::CreateUpdaterSimple(&m_mesh, 0, false, false);
    // Deliberately not in rising order, so that sorting the chunks would be noticed.
    for (unsigned chunk : {3u, 0u, 7u})
        CMaterialParamUpdater::AddChunk(index, chunk);
    ASSERT_TRUE(CMaterialParamUpdater::SetParamFloatStatic(index, "Value", 2.0f));
    ASSERT_EQ(m_mesh.m_sent.size(), 3u);
    const int expected[] = {3, 0, 7};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_mesh.m_sent[i].m_chunk, expected[i]);
        // A single float is spread over all four components.
        EXPECT_TRUE(Near(m_mesh.m_sent[i].m_value, Vec4(2, 2, 2, 2)));
        EXPECT_FALSE(m_mesh.m_sent[i].m_multiply);
    }
}

TEST_F(MaterialParamUpdater, ParameterNamesAreKnownPerType)
{
    struct SCase
    {
        const char* m_name;
        bool m_simple, m_linear, m_sinus;
    };
    // Names must match exactly: "value" in lower case is unknown to all four types. There is no
    // column for the colour map, because it accepts the same names as the linear animator.
    const SCase cases[] = {
        {"Value", true, true, false},         {"Target", false, true, false},
        {"Acceleration", false, true, false}, {"Deceleration", false, true, false},
        {"Frequency", false, false, true},    {"Amplitude", false, false, true},
        {"Bias", false, false, true},         {"BlendSpeed", false, false, true},
        {"value", false, false, false},       {"", false, false, false},
    };
    using U = CMaterialParamUpdater;
    // None of the four has a chunk listed, so only the returned result matters here.
    const unsigned simple = U::CreateUpdaterSimple(&m_mesh, 0, false, false);
    const unsigned linear = U::CreateUpdaterLinear(&m_mesh, 0, false, false, 0.0f);
    const unsigned colour = U::CreateUpdaterColorMap(&m_mesh, 0, false, false, 0.0f, "");
    const unsigned sinus = U::CreateUpdaterSinus(&m_mesh, 0, false, false, Vec3(1, 1, 1));
    for (const SCase& c : cases)
    {
        EXPECT_EQ(U::SetParamFloatStatic(simple, c.m_name, 0.5f), c.m_simple) << c.m_name;
        EXPECT_EQ(U::SetParamFloatStatic(linear, c.m_name, 0.5f), c.m_linear) << c.m_name;
        EXPECT_EQ(U::SetParamFloatStatic(colour, c.m_name, 0.5f), c.m_linear) << c.m_name;
        EXPECT_EQ(U::SetParamFloatStatic(sinus, c.m_name, 0.5f), c.m_sinus) << c.m_name;
    }
}

// Runs ticks of dt and returns the values sent, one per tick that sent.
std::vector<float> Tick(CRecordingMesh& mesh, int ticks, float dt)
{
    // The records of this run stay in the mesh afterwards, so a caller can still look at the chunk
    // and the other components. An animator with several listed chunks would add one value per
    // chunk.
    mesh.m_sent.clear();
    for (int i = 0; i < ticks; ++i)
        CMaterialParamUpdater::UpdateAll(dt);
    std::vector<float> values;
    for (const SSent& sent : mesh.m_sent)
        values.push_back(sent.m_value.x);
    return values;
}

TEST_F(MaterialParamUpdater, LinearMovesToItsTargetAtItsRatesAndThenStops)
{
    using U = CMaterialParamUpdater;
    m_mesh.m_sent.clear();
    const unsigned index = U::CreateUpdaterLinear(&m_mesh, 0, false, true, 0.0f);
    ASSERT_EQ(m_mesh.m_sent.size(), 1u); // all chunks: the value at once
    EXPECT_TRUE(Near(m_mesh.m_sent[0].m_value, Vec4::ZERO));

    U::SetParamFloatStatic(index, "Target", 1.0f);
    U::SetParamFloatStatic(index, "Acceleration", 2.0f);
    // Each tick moves 2 x 0.125 = 0.25, so four ticks reach 1 and the other four send nothing. The
    // step is exact in binary, so no rounding adds a fifth.
    std::vector<float> values = Tick(m_mesh, 8, 0.125f);
    ASSERT_EQ(values.size(), 4u); // reaches 1 after 0.5 s, then sends nothing
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_FLOAT_EQ(values[3], 1.0f);

    // A negative rate is stored as its size; overshooting stops at the target.
    U::SetParamFloatStatic(index, "Target", 0.0f);
    U::SetParamFloatStatic(index, "Deceleration", -3.0f);
    // Downward moves use the deceleration, 3 x 0.125 = 0.375 a tick: 1, 0.625, 0.25, and then 0
    // instead of -0.125.
    values = Tick(m_mesh, 4, 0.125f);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0.625f);
    EXPECT_FLOAT_EQ(values[2], 0.0f);

    U::SetParamFloatStatic(index, "Acceleration", -3.0f);
    U::SetParamFloatStatic(index, "Target", 1.0f);
    // Upward again at the size of -3: 3 x 0.1 = 0.3.
    values = Tick(m_mesh, 1, 0.1f);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 0.3f);

    // "Value" jumps there at once and leaves nothing to move.
    m_mesh.m_sent.clear();
    // The value stood at 0.3 on its way to 1. Setting it moves the target along with it, otherwise
    // the ticks below would go on towards 1.
    U::SetParamFloatStatic(index, "Value", 0.75f);
    ASSERT_EQ(m_mesh.m_sent.size(), 1u);
    EXPECT_FLOAT_EQ(m_mesh.m_sent[0].m_value.w, 0.75f);
    EXPECT_TRUE(Tick(m_mesh, 3, 0.1f).empty());
}

TEST_F(MaterialParamUpdater, ColorMapSendsTheCurveColourAtItsValue)
{
    // The first number of a node is its place on the curve, the rest is the value there. The alpha
    // curve has one node only, so alpha is 1 everywhere.
    const char* text = "<curve_color><curve id='color'><node position='(0,0,0,0)'/><node position='(1,1,0.5,0.25)'/>"
                       "</curve><curve id='alpha'><node position='(0,1)'/></curve></curve_color>";
    using U = CMaterialParamUpdater;
    const unsigned index = U::CreateUpdaterColorMap(&m_mesh, 2, false, false, 0.0f, text);
    U::AddChunk(index, 1);
    // Removes anything sent before, so that the single record checked next comes from setting the
    // value.
    m_mesh.m_sent.clear();
    U::SetParamFloatStatic(index, "Value", 1.0f);
    ASSERT_EQ(m_mesh.m_sent.size(), 1u);
    EXPECT_TRUE(Near(m_mesh.m_sent[0].m_value, Vec4(1, 0.5f, 0.25f, 1))) << m_mesh.m_sent[0].m_value.y;
    EXPECT_EQ(m_mesh.m_sent[0].m_param, SP_fFresnelColor);

    U::SetParamFloatStatic(index, "Target", 0.5f);
    U::SetParamFloatStatic(index, "Deceleration", 1.0f);
    m_mesh.m_sent.clear();
    // The value falls from 1 by 1 x 0.5 to 0.5, halfway between the two colour nodes, which gives
    // half the end colour. Alpha stays at 1.
    U::UpdateAll(0.5f);
    ASSERT_EQ(m_mesh.m_sent.size(), 1u);
    EXPECT_TRUE(Near(m_mesh.m_sent[0].m_value, Vec4(0.5f, 0.25f, 0.125f, 1), 1e-3f));
}

TEST_F(MaterialParamUpdater, SinusPulsesWithGameTimeBlendsInAndSendsZeroWhenDropped)
{
    using U = CMaterialParamUpdater;
    // Three different components, so a swapped or repeated one is noticed.
    const Vec3 vector(1, 2, 4);

    // All chunks: zero at creation. Listed chunks: nothing before the first tick.
    const unsigned all = U::CreateUpdaterSinus(&m_mesh, 0, false, true, vector);
    ASSERT_EQ(m_mesh.m_sent.size(), 1u);
    EXPECT_EQ(m_mesh.m_sent[0].m_chunk, -1);
    EXPECT_TRUE(Near(m_mesh.m_sent[0].m_value, Vec4::ZERO));
    U::DropUpdater(all);
    // Dropping a sinus animator sends a zero too, which must not count in the next check.
    m_mesh.m_sent.clear();

    const unsigned index = U::CreateUpdaterSinus(&m_mesh, 0, false, false, vector);
    U::AddChunk(index, 5);
    EXPECT_TRUE(m_mesh.m_sent.empty());

    // Blend after 0.5 s is 0.5; at game time 0 the sine is 0: (0 x 0.5 + 0.5) x 0.5.
    Tick(m_mesh, 5, 0.1f);
    ASSERT_EQ(m_mesh.m_sent.size(), 5u);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4(0.25f, 0.5f, 1.0f, 0)));
    EXPECT_EQ(m_mesh.m_sent.back().m_chunk, 5);

    // Blend is full after one second and stays there; the sine follows game time.
    GTestGameTime = 3.14159265f / 2.0f;
    // The sine is 1 here, so with amplitude and bias at 0.5 the result is (1 x 0.5 + 0.5) x 1, the
    // vector itself. The blend would reach 1.5 after these ticks but is held at 1.
    Tick(m_mesh, 10, 0.1f);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4(1, 2, 4, 0)));
    U::SetParamFloatStatic(index, "Amplitude", 2.0f);
    U::SetParamFloatStatic(index, "Bias", 0.0f);
    U::SetParamFloatStatic(index, "Frequency", 3.0f); // sin(3 pi / 2) = -1
    // (-1 x 2 + 0) x 1 = -2 times the vector.
    Tick(m_mesh, 1, 0.1f);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4(-2, -4, -8, 0)));

    // A negative blend speed fades it out, down to zero and no further.
    U::SetParamFloatStatic(index, "BlendSpeed", -4.0f);
    // The blend falls by 0.4 a tick, from 1 to 0.2, and 0.2 x -2 = -0.4. Two more ticks would take
    // it to -0.6, but it is held at 0.
    Tick(m_mesh, 2, 0.1f);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4(-0.4f, -0.8f, -1.6f, 0)));
    Tick(m_mesh, 2, 0.1f);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4::ZERO));

    m_mesh.m_sent.clear();
    U::SetParamFloatStatic(index, "BlendSpeed", 1.0f);
    // Brings the blend back to 0.5, so this tick sends a value other than zero. The zero that
    // follows can then only come from the drop, which keeps the chunk from staying at the last
    // pulse.
    U::UpdateAll(0.5f);
    U::DropUpdater(index);
    ASSERT_EQ(m_mesh.m_sent.size(), 2u);
    EXPECT_TRUE(Near(m_mesh.m_sent.back().m_value, Vec4::ZERO));
    EXPECT_EQ(m_mesh.m_sent.back().m_chunk, 5);
}

TEST_F(MaterialParamUpdater, AParameterOutsideTheTableAnimatesNothing)
{
    using U = CMaterialParamUpdater;
    const unsigned index = U::CreateUpdaterLinear(&m_mesh, 7, false, true, 0.0f);
    U::SetParamFloatStatic(index, "Target", 1.0f);
    U::UpdateAll(0.5f);
    // Values may still be sent, but only under SP_MAX, never under a real parameter.
    for (const SSent& sent : m_mesh.m_sent)
        EXPECT_EQ(sent.m_param, SP_MAX);
    EXPECT_EQ(ShaderParam::GetDesc(SP_MAX).m_size, 0u); // which no chunk carries
}

TEST_F(MaterialParamUpdater, AnEntityGoingDropsItsAnimatorsAndIsSentNothing)
{
    using U = CMaterialParamUpdater;
    const unsigned kept = U::CreateUpdaterLinear(&m_mesh, 0, false, true, 0.0f);
    unsigned gone[3];
    // Declared outside the block so that it can be read after the mesh is gone.
    std::vector<SSent> sentToDoomed;
    {
        CRecordingMesh doomed;
        doomed.m_alsoInto = &sentToDoomed;
        gone[0] = U::CreateUpdaterSinus(&doomed, 0, false, true, Vec3(1, 1, 1));
        gone[1] = U::CreateUpdaterLinear(&doomed, 0, false, false, 0.0f);
        gone[2] = U::CreateUpdaterSimple(&doomed, 0, false, false);
        // Gives the linear animator somewhere to send to, so its silence during the destruction
        // means something.
        U::AddChunk(gone[1], 0);
        // The sinus animator sent its zero on creation. Only what arrives from here on counts.
        sentToDoomed.clear();
    } // a sinus animator would send zero to it here; it must not
    EXPECT_TRUE(sentToDoomed.empty());
    // A dropped slot is either cut off the end or left as null, so the range must be tested before
    // the slot is read.
    for (unsigned index : gone)
        EXPECT_TRUE(index >= U::s_updaters.Count() || U::s_updaters[index] == nullptr) << index;
    ASSERT_NE(U::s_updaters[kept], nullptr);
    U::SetParamFloatStatic(kept, "Target", 1.0f);
    m_mesh.m_sent.clear();
    U::UpdateAll(0.25f); // under ASan, a kept pointer to the freed mesh would fault
    // The animator for the other mesh still runs. No rate was set, and it moves by 1 a second:
    // 0.25 after 0.25 s.
    ASSERT_EQ(m_mesh.m_sent.size(), 1u);
    EXPECT_FLOAT_EQ(m_mesh.m_sent[0].m_value.x, 0.25f);
}

} // namespace
