/*
 * Asks the engine for global reverb presets by name and room level, ticks it, and reads back what
 * the event system was given. A request takes effect over the following ticks as a blend, so the
 * tests run 40 ticks where they want the final values and fewer where they want a point on the
 * way. The last test looks at single events instead, through the calls recorded while they start.
 */
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/support/WarningLog.h"

#include <algorithm>
#include <memory>

namespace
{
using SoundReverb = SoundInstanceTest;

FMOD::ReverbProperties Heard()
{
    FMOD::ReverbProperties properties;
    GSoundEngine->GetEventSystem()->getReverbProperties(&properties);
    return properties;
}

TEST_F(SoundReverb, AnOffAndANamedRequestOfOneTickApplyTheNamedPreset)
{
    // Both orders must end in the cave preset: an off request must neither cancel a named one made
    // before it in the same tick nor win by coming later.
    for (const bool offFirst : {true, false})
    {
        SCOPED_TRACE(offFirst);
        if (offFirst)
            GSoundEngine->SetGlobalReverb(String(), 0);
        GSoundEngine->SetGlobalReverb(String("cave"), -1200);
        if (!offFirst)
            GSoundEngine->SetGlobalReverb(String(), 0);
        // Forty ticks of 0.05 s are 2 s, about twice the length of the blend, so the values read
        // next are final.
        for (int i = 0; i < 40; ++i)
            Tick();
        EXPECT_EQ(GSoundEngine->GetCurrentReverbName(), String("cave"));
        EXPECT_EQ(Heard().Room, -1200) << "the room level comes from the request";
        EXPECT_FLOAT_EQ(Heard().DecayTime, 2.9f);
        GSoundEngine->SetGlobalReverb(String(), 0);
        for (int i = 0; i < 40; ++i)
            Tick();
        EXPECT_EQ(Heard().Room, -10000);
    }
}

TEST_F(SoundReverb, AnUnknownPresetIsLoggedAndKeepsTheCurrentOne)
{
    GSoundEngine->SetGlobalReverb(String("cave"), 0);
    for (int i = 0; i < 40; ++i)
        Tick();
    // The log is opened after the blend to cave, so the one line expected below can only come from
    // the unknown name.
    CWarningLog log;
    GSoundEngine->SetGlobalReverb(String("nosuch"), 0);
    Tick();
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_EQ(log.m_lines[0], "Reverb not found, nosuch\n");
    EXPECT_EQ(GSoundEngine->GetCurrentReverbName(), String("cave"));
    EXPECT_EQ(Heard().Room, 0) << "room level 0 is the preset at its full room";
}

TEST_F(SoundReverb, AtThirtyTicksASecondTheBlendRunsThirtyTicksThenCopiesTheTarget)
{
    for (int i = 0; i < 3; ++i)
        Tick();
    GSoundEngine->SetGlobalReverb(String("hall"), -500);
    const float dt = 1.0f / 30.0f;
    const auto tick = [dt] { GSoundEngine->Tick(dt, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)); };
    tick(); // takes the request and applies w = 0
    EXPECT_EQ(Heard().Room, -10000);
    int blending = 0;
    // The limit of 100 ends the loop if the room never reaches its target; the count check below
    // then fails instead of the test hanging.
    while (Heard().Room != -500 && blending < 100)
    {
        tick();
        ++blending;
    }
    EXPECT_NEAR(blending, 30, 1);
    EXPECT_FLOAT_EQ(Heard().DecayTime, 1.5f);
    EXPECT_EQ(Heard().Environment, 8);
    tick();
    const FMOD::ReverbProperties heard = Heard();
    EXPECT_EQ(heard.Room, -500);
    EXPECT_EQ(heard.Flags, FMOD::ReverbProperties().Flags);
}

TEST_F(SoundReverb, HalfWayEveryFieldIsBlendedAndIntegersTruncate)
{
    GSoundEngine->SetGlobalReverb(String("cave"), -1001);
    Tick();
    // The tick after the request applies w = 0, each later one 0.05 more.
    for (int i = 0; i < 11; ++i)
        Tick();
    const FMOD::ReverbProperties heard = Heard();
    EXPECT_NEAR(heard.DecayTime, 1.0f + (2.9f - 1.0f) * 0.5f, 1e-4f);
    // The exact middle of -10000 and -1001 is -5500.5, while the integer division here gives
    // -10000 + 4499 = -5501. The tolerance of 1 admits both.
    EXPECT_NEAR(heard.Room, -10000 + (-1001 + 10000) / 2, 1);
    int out = 0;
    // The blend uses the weight that the ticks above left in the engine, so this call belongs
    // here, at the half-way point: -1 + 0.5 * 1 = -0.5.
    GSoundEngine->ReverbBlend(-1, 0, out);
    EXPECT_EQ(out, 0) << "-0.5 truncates towards zero";
}

TEST_F(SoundReverb, MenuAndMusicEventsStayOutOfTheReverb)
{
    GSoundEngine->SetGlobalReverb(String("cave"), 0);
    for (int i = 0; i < 40; ++i)
        Tick();
    for (const char* name : {"gui", "music", "hit"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<CSoundInstance> instance(Bind(name));
        // Recording spans Play alone, so a match shows that the event is made dry as it starts and
        // not by a later tick. The event hit is the counter-example that must not get the call.
        SoundEventsTesting::StartRecording();
        ASSERT_TRUE(instance->Play());
        SoundEventsTesting::StopRecording();
        const std::vector<std::string> calls = SoundEventsTesting::RecordedCalls();
        const bool dry = std::find(calls.begin(), calls.end(), "Event::setReverbProperties -10000") != calls.end();
        EXPECT_EQ(dry, std::string(name) != "hit");
    }
}
} // namespace
