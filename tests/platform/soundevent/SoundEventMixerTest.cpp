// The mixer's output read back sample by sample: a project written by the
// sound writer into a folder of the test's own, loaded without file
// callbacks (the C library reads it) and without a device (the test mixes);
// and the device SDL's dummy driver opens.

#include "platform/soundevent/SoundEvents.h"
#include "tests/support/SoundMeasures.h"
#include "tools/soundwriter/SoundWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using SoundMeasures::DecayTime;
using SoundMeasures::PeakBetween;
using SoundMeasures::Rate;

constexpr float ToneFrequency = 1000.0f;
constexpr float ToneAmplitude = 0.8f;
constexpr float AuthoredVolume = 0.5f;
constexpr int Frames = 4800; // 0.1 s
constexpr float FadeOutSeconds = 0.5f;
// Longer than the mixer's queue of stream buffers.
constexpr float StreamSeconds = 1.5f;
// A four-channel sound's tones, front left, front right, rear left and rear
// right, each a whole number of periods in the windows measured.
constexpr float QuadTones[4] = {500.0f, 700.0f, 900.0f, 1300.0f};
constexpr float ChannelAmplitude = 0.4f;
// The tone of a surround sound's LFE, which the encoder keeps less exactly.
constexpr float LowTone = 100.0f;

// The amplitude of a tone in one channel of a stereo mix, between two
// frames.
float LevelOf(const std::vector<float>& mix, int channel, double hertz, size_t from, size_t to)
{
    return static_cast<float>(SoundMeasures::ToneLevel(mix, channel, hertz, from, to));
}

// Frames of interleaved stereo mixed in one call.
std::vector<float> MixFor(FMOD::EventSystem* system, float seconds)
{
    const auto frames = static_cast<int>(seconds * Rate);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    SoundEventsMix(system, out.data(), frames);
    return out;
}

// A large, diffuse room of decay: full room, late and early levels.
FMOD::ReverbProperties Room(float decay)
{
    FMOD::ReverbProperties room;
    room.Environment = 0;
    room.Room = 0;
    room.RoomHF = 0;
    room.DecayTime = decay;
    room.Reflections = -1000;
    room.Reverb = 0;
    room.Diffusion = 100.0f;
    room.Density = 100.0f;
    return room;
}

class SoundEventMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::path(::testing::TempDir()) / ("soundevent_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        SoundProjectFile::SProject project = SoundWriter::MakeProject("mix", "mix");
        const uint32_t effects = SoundWriter::AddCategory(project, "effects");
        const uint32_t group = SoundWriter::AddGroup(project, "tones");
        const int tone = static_cast<int>(SoundWriter::AddSound(project, "tone.ogg"));
        SoundWriter::AddEvent(project, "flat", group, effects, tone, true).m_volume = AuthoredVolume;
        SoundWriter::AddEvent(project, "fading", group, effects, tone, true).m_fadeOut = FadeOutSeconds;
        SoundProjectFile::SEvent& placed = SoundWriter::AddEvent(project, "placed", group, effects, tone, true);
        placed.m_mode = FMOD::EventMode3D;
        placed.m_minDistance = 10.0f;
        const int click = static_cast<int>(SoundWriter::AddSound(project, "click.ogg"));
        SoundWriter::AddEvent(project, "impulse", group, effects, click);
        const int streamed = static_cast<int>(SoundWriter::AddSound(project, "streamed.ogg"));
        project.m_sounds[streamed].m_stream = true;
        SoundWriter::AddEvent(project, "stream", group, effects, streamed);
        SoundWriter::AddEvent(project, "streamloop", group, effects, streamed, true);
        // Sounds of more channels, each channel a tone of its own, in
        // Vorbis's channel order: four (front, then rear), eight (front
        // left, centre, front right, the side pair, the rear pair, LFE), and
        // the counts no speaker layout has.
        const uint32_t channels = SoundWriter::AddGroup(project, "channels");
        const int quad = static_cast<int>(SoundWriter::AddSound(project, "quad.ogg"));
        SoundWriter::AddEvent(project, "quad", channels, effects, quad, true);
        SoundProjectFile::SEvent& quadPlaced =
            SoundWriter::AddEvent(project, "quadplaced", channels, effects, quad, true);
        quadPlaced.m_mode = FMOD::EventMode3D;
        quadPlaced.m_minDistance = 10.0f;
        SoundWriter::AddEvent(project, "surround", channels, effects,
                              static_cast<int>(SoundWriter::AddSound(project, "surround.ogg")), true);
        const int quadStream = static_cast<int>(SoundWriter::AddSound(project, "quadstream.ogg"));
        project.m_sounds[quadStream].m_stream = true;
        SoundWriter::AddEvent(project, "quadstream", channels, effects, quadStream, true);
        SoundWriter::AddEvent(project, "three", SoundWriter::AddGroup(project, "three"), effects,
                              static_cast<int>(SoundWriter::AddSound(project, "three.ogg")));
        SoundWriter::AddEvent(project, "nine", SoundWriter::AddGroup(project, "nine"), effects,
                              static_cast<int>(SoundWriter::AddSound(project, "nine.ogg")));
        const auto tones = [](std::initializer_list<float> frequencies, float seconds = 0.5f)
        {
            std::vector<SoundWriter::SSoundData> each;
            for (float frequency : frequencies)
                each.push_back(SoundWriter::Tone(frequency, ChannelAmplitude, seconds));
            return SoundWriter::Channels(each);
        };
        ASSERT_TRUE(SoundWriter::WriteProject(
            project,
            {SoundWriter::Tone(ToneFrequency, ToneAmplitude, 0.5f), SoundWriter::Click(0.8f),
             SoundWriter::Tone(ToneFrequency, ToneAmplitude, StreamSeconds),
             tones({QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}),
             tones({QuadTones[0], QuadTones[2], QuadTones[1], 1500.0f, 1700.0f, 1900.0f, 2100.0f, LowTone}),
             tones({QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}, StreamSeconds),
             tones({500.0f, 700.0f, 900.0f}), tones({500, 600, 700, 800, 900, 1000, 1100, 1200, 1300})},
            m_folder.string(), "mix.fev"));

        m_facts.speakerMode = FMOD::SpeakerModeStereo;
        SoundEventsTesting::SetDriverFacts(&m_facts);
        ASSERT_EQ(FMOD_EventSystem_Create(&m_system), FMOD::OK);
        ASSERT_EQ(m_system->init(64, 0x02, nullptr, 0), FMOD::OK);
        ASSERT_EQ(m_system->load((m_folder / "mix.fev").string().c_str(), nullptr, &m_project), FMOD::OK);
    }
    void TearDown() override
    {
        if (m_system)
            m_system->release();
        SoundEventsTesting::SetDriverFacts(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    FMOD::Event* Start(const char* name)
    {
        FMOD::Event* event = nullptr;
        EXPECT_EQ(m_system->getEvent(name, FMOD::EventModeDefault, &event), FMOD::OK);
        if (event)
        {
            EXPECT_EQ(event->start(), FMOD::OK);
        }
        return event;
    }
    // One channel of the mix: its peak once a change has settled (the mixer
    // ramps gains over its first block after a change) and its rising zero
    // crossings.
    struct SChannel
    {
        float peak = 0.0f;
        int crossings = 0;
    };
    std::vector<SChannel> Mix()
    {
        std::vector<float> out(static_cast<size_t>(Frames) * 2);
        SoundEventsMix(m_system, out.data(), Frames);
        std::vector<SChannel> channels(2);
        for (int c = 0; c < 2; ++c)
        {
            for (int f = 1; f < Frames; ++f)
            {
                if (f >= Frames / 2)
                    channels[c].peak = std::max(channels[c].peak, std::fabs(out[f * 2 + c]));
                channels[c].crossings += out[(f - 1) * 2 + c] < 0.0f && out[f * 2 + c] >= 0.0f;
            }
        }
        return channels;
    }

    std::filesystem::path m_folder;
    SoundEventsTesting::SDriverFacts m_facts;
    FMOD::EventSystem* m_system = nullptr;
    FMOD::EventProject* m_project = nullptr;
};

TEST_F(SoundEventMixer, ToneEventPlaysAtItsAuthoredLevelAndFrequency)
{
    Start("mix/tones/flat");
    for (const SChannel& channel : Mix())
    {
        EXPECT_NEAR(channel.peak, ToneAmplitude * AuthoredVolume, 0.02f);
        // 100 periods in 0.1 s.
        EXPECT_NEAR(channel.crossings, 100, 1);
    }
}

TEST_F(SoundEventMixer, PausedCategoryIsSilentUntilResumed)
{
    Start("mix/tones/flat");
    FMOD::EventCategory* category = nullptr;
    ASSERT_EQ(m_system->getCategory("effects", &category), FMOD::OK);
    category->setPaused(true);
    EXPECT_EQ(Mix()[0].peak, 0.0f);
    category->setPaused(false);
    EXPECT_GT(Mix()[0].peak, 0.3f);
    // A paused parent silences it as well.
    FMOD::EventCategory* master = nullptr;
    ASSERT_EQ(m_system->getCategory("master", &master), FMOD::OK);
    master->setPaused(true);
    EXPECT_EQ(Mix()[0].peak, 0.0f);
}

TEST_F(SoundEventMixer, ListenerTurnedAQuarterMovesA3DToneToOneSide)
{
    FMOD::Event* event = Start("mix/tones/placed");
    const FMOD::Vector ahead{0.0f, 0.0f, -5.0f};
    event->set3DAttributes(&ahead, nullptr);
    const FMOD::Vector origin{};
    const FMOD::Vector up{0.0f, 1.0f, 0.0f};
    const FMOD::Vector forward{0.0f, 0.0f, -1.0f};
    m_system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    std::vector<SChannel> front = Mix();
    EXPECT_NEAR(front[0].peak, front[1].peak, 0.01f);

    // Facing +X, the tone at -Z is on the left.
    const FMOD::Vector right{1.0f, 0.0f, 0.0f};
    m_system->set3DListenerAttributes(0, &origin, nullptr, &right, &up);
    std::vector<SChannel> turned = Mix();
    EXPECT_NEAR(turned[0].peak, ToneAmplitude, 0.02f);
    EXPECT_LT(turned[1].peak, 0.01f);
}

// The impulse heard through the reverb alone (its direct path occluded).
TEST_F(SoundEventMixer, AnImpulseThroughAReverbDecaysAtItsDecayTime)
{
    for (const float decay : {0.8f, 2.0f})
    {
        SCOPED_TRACE(decay);
        const FMOD::ReverbProperties room = Room(decay);
        ASSERT_EQ(m_system->setReverbProperties(&room), FMOD::OK);
        FMOD::Event* event = Start("mix/tones/impulse");
        ASSERT_TRUE(event);
        event->set3DOcclusion(1.0f, 0.0f);
        const std::vector<float> tail = MixFor(m_system, 2.5f * decay);
        EXPECT_GT(PeakBetween(tail, 0.05f, 0.2f), 0.001f);
        const float measured = DecayTime(tail);
        EXPECT_NEAR(measured, decay, 0.2f * decay);
        // The tail has died out before the next row.
        MixFor(m_system, 2.0f * decay);
    }
}

TEST_F(SoundEventMixer, AHandleKeptOutOfTheReverbLeavesNoTail)
{
    const FMOD::ReverbProperties room = Room(1.0f);
    ASSERT_EQ(m_system->setReverbProperties(&room), FMOD::OK);
    FMOD::ReverbProperties dry{};
    dry.Room = -10000;
    for (const bool sent : {true, false})
    {
        SCOPED_TRACE(sent);
        FMOD::Event* event = Start("mix/tones/impulse");
        ASSERT_TRUE(event);
        if (!sent)
            event->setReverbProperties(&dry);
        const std::vector<float> mix = MixFor(m_system, 1.0f);
        // The click is 20 ms long: what follows it is the reverb's.
        const float tail = PeakBetween(mix, 0.1f, 0.5f);
        if (sent)
            EXPECT_GT(tail, 0.001f);
        else
            EXPECT_LT(tail, 1e-5f);
        MixFor(m_system, 3.0f);
    }
}

// A 3D tone whose cone points at the listener, then away from it.
TEST_F(SoundEventMixer, BehindItsConeAnEventIsHeardAtTheOutsideVolume)
{
    for (float outside : {0.25f, 0.5f})
    {
        SCOPED_TRACE(outside);
        FMOD::Event* event = Start("mix/tones/placed");
        ASSERT_TRUE(event);
        float inside = 60.0f;
        float outsideAngle = 120.0f;
        ASSERT_EQ(event->setPropertyByIndex(FMOD::EventPropertyConeInside, &inside, true), FMOD::OK);
        ASSERT_EQ(event->setPropertyByIndex(FMOD::EventPropertyConeOutside, &outsideAngle, true), FMOD::OK);
        ASSERT_EQ(event->setPropertyByIndex(FMOD::EventPropertyConeOutsideVolume, &outside, true), FMOD::OK);
        const FMOD::Vector at{0.0f, 0.0f, -5.0f};
        const FMOD::Vector towards{0.0f, 0.0f, 1.0f};
        const FMOD::Vector away{0.0f, 0.0f, -1.0f};
        event->set3DAttributes(&at, nullptr, &towards);
        const float front = PeakBetween(MixFor(m_system, 0.1f), 0.05f, 0.1f);
        event->set3DAttributes(&at, nullptr, &away);
        const float behind = PeakBetween(MixFor(m_system, 0.1f), 0.05f, 0.1f);
        ASSERT_GT(front, 0.1f);
        EXPECT_NEAR(behind / front, outside, 0.02f);
        event->stop(true);
    }
}

// A stop with the authored fade-out falls linearly to silence over it while
// the handle still plays; an immediate stop, or an event without a fade-out,
// is silent at once.
TEST_F(SoundEventMixer, AStopFadesOutOverTheAuthoredTimeUnlessImmediate)
{
    struct SCase
    {
        const char* event;
        bool immediate;
        float fade; // seconds; 0 silent at once
        float level;
    };
    const SCase cases[] = {
        {"mix/tones/fading", false, FadeOutSeconds, ToneAmplitude},
        {"mix/tones/fading", true, 0.0f, ToneAmplitude},
        {"mix/tones/flat", false, 0.0f, ToneAmplitude * AuthoredVolume},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.event) + (c.immediate ? " immediate" : ""));
        FMOD::Event* event = Start(c.event);
        ASSERT_TRUE(event);
        EXPECT_NEAR(PeakBetween(MixFor(m_system, 0.1f), 0.05f, 0.1f), c.level, 0.02f);
        ASSERT_EQ(event->stop(c.immediate), FMOD::OK);
        const std::vector<float> early = MixFor(m_system, 0.2f);
        unsigned state = 0;
        event->getState(&state);
        EXPECT_EQ((state & FMOD::EventStatePlaying) != 0, c.fade > 0.0f);
        const std::vector<float> late = MixFor(m_system, 0.5f);
        if (c.fade == 0.0f)
        {
            EXPECT_LT(PeakBetween(early, 0.03f, 0.2f), 1e-4f);
            continue;
        }
        // The envelope 10 ms around points of the fade-out.
        for (const float at : {0.05f, 0.15f})
            EXPECT_NEAR(PeakBetween(early, at - 0.005f, at + 0.005f), c.level * (1.0f - at / c.fade), 0.04f) << at;
        for (const float at : {0.25f, 0.4f})
            EXPECT_NEAR(PeakBetween(late, at - 0.2f - 0.005f, at - 0.2f + 0.005f), c.level * (1.0f - at / c.fade),
                        0.04f)
                << at;
        EXPECT_LT(PeakBetween(late, c.fade - 0.2f + 0.03f, 0.5f), 1e-4f);
        event->getState(&state);
        EXPECT_FALSE(state & FMOD::EventStatePlaying);
    }
}

// The speaker levels the engine gives a cutscene sound, (a, 0, b, 0) on the
// front left speaker and (0, a, 0, b) on the front right: the first pair of
// the sound's channels plays at a and the second at b, each channel on its
// own side; an eight-channel sound's first pair is its front pair, its
// second the centre and the LFE.
TEST_F(SoundEventMixer, SpeakerLevelsSetEachPairOfAMultichannelSoundsChannelsOnTheFrontPair)
{
    struct SCase
    {
        const char* event;
        float a, b;
        float tones[4]; // the sound's first four channels in the mixer's order
        float within;   // the encoder keeps an LFE less exactly
    };
    const SCase cases[] = {
        {"mix/channels/quad", 0.8f, 0.3f, {QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}, 0.01f},
        {"mix/channels/quad", 1.0f, 0.0f, {QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}, 0.01f},
        {"mix/channels/quad", 0.0f, 0.5f, {QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}, 0.01f},
        {"mix/channels/quadstream", 0.8f, 0.3f, {QuadTones[0], QuadTones[1], QuadTones[2], QuadTones[3]}, 0.01f},
        {"mix/channels/surround", 1.0f, 0.25f, {QuadTones[0], QuadTones[1], QuadTones[2], LowTone}, 0.03f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        FMOD::Event* event = Start(c.event);
        ASSERT_TRUE(event);
        FMOD::ChannelGroup* group = nullptr;
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(event->getChannelGroup(&group), FMOD::OK);
        ASSERT_EQ(group->getChannel(0, &channel), FMOD::OK);
        float left[4] = {c.a, 0.0f, c.b, 0.0f};
        float right[4] = {0.0f, c.a, 0.0f, c.b};
        ASSERT_EQ(channel->setSpeakerLevels(0, left, 4), FMOD::OK);
        ASSERT_EQ(channel->setSpeakerLevels(1, right, 4), FMOD::OK);
        // Past the block over which the gains move.
        const std::vector<float> mix = MixFor(m_system, 0.1f);
        const size_t from = Frames / 2, to = Frames;
        const float expected[2][4] = {{c.a, 0.0f, c.b, 0.0f}, {0.0f, c.a, 0.0f, c.b}};
        for (int side = 0; side < 2; ++side)
        {
            for (int input = 0; input < 4; ++input)
                EXPECT_NEAR(LevelOf(mix, side, c.tones[input], from, to), ChannelAmplitude * expected[side][input],
                            c.within)
                    << "speaker " << side << ", channel " << input;
        }
        // The surround sound's rear and side pairs have no levels: they are
        // not heard.
        if (std::string(c.event) == "mix/channels/surround")
        {
            for (const float hertz : {1500.0f, 1700.0f, 1900.0f, 2100.0f})
                EXPECT_LT(std::max(LevelOf(mix, 0, hertz, from, to), LevelOf(mix, 1, hertz, from, to)), 0.005f)
                    << hertz;
        }
        event->stop(true);
    }
}

// Levels set again while the sound plays (the engine's music volume moving)
// are heard from the next block on, the sound going on where it was; a
// streamed sound's pairs stay at their levels block after block, past its
// queue and on past its loop.
TEST_F(SoundEventMixer, SpeakerLevelsChangedWhileASoundPlaysAreHeardAtOnce)
{
    FMOD::Event* event = Start("mix/channels/quad");
    ASSERT_TRUE(event);
    FMOD::ChannelGroup* group = nullptr;
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(event->getChannelGroup(&group), FMOD::OK);
    ASSERT_EQ(group->getChannel(0, &channel), FMOD::OK);
    const auto levels = [&channel](float a, float b)
    {
        float left[4] = {a, 0.0f, b, 0.0f};
        float right[4] = {0.0f, a, 0.0f, b};
        return channel->setSpeakerLevels(0, left, 4) == FMOD::OK && channel->setSpeakerLevels(1, right, 4) == FMOD::OK;
    };
    ASSERT_TRUE(levels(1.0f, 1.0f));
    const std::vector<float> before = MixFor(m_system, 0.1f);
    ASSERT_TRUE(levels(1.0f, 0.25f));
    const std::vector<float> after = MixFor(m_system, 0.1f);
    EXPECT_NEAR(LevelOf(before, 0, QuadTones[2], Frames / 2, Frames), ChannelAmplitude, 0.01f);
    EXPECT_NEAR(LevelOf(after, 0, QuadTones[2], Frames / 2, Frames), ChannelAmplitude * 0.25f, 0.01f);
    EXPECT_NEAR(LevelOf(after, 1, QuadTones[1], Frames / 2, Frames), ChannelAmplitude, 0.01f);
    unsigned position = 0;
    ASSERT_EQ(channel->getPosition(&position, FMOD::TimeUnitMs), FMOD::OK);
    EXPECT_NEAR(position, 200, 25) << "two tenths of a second in";
    event->stop(true);

    FMOD::Event* stream = Start("mix/channels/quadstream");
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->getChannelGroup(&group), FMOD::OK);
    ASSERT_EQ(group->getChannel(0, &channel), FMOD::OK);
    ASSERT_TRUE(levels(0.8f, 0.3f));
    const std::vector<float> mix = MixFor(m_system, StreamSeconds + 0.5f);
    // Tenths of a second in the first second, then across the loop.
    for (const float at : {0.1f, 0.5f, 0.9f, 1.2f, 1.6f, 1.8f})
    {
        SCOPED_TRACE(at);
        const auto from = static_cast<size_t>(at * Rate);
        const size_t to = from + Frames / 2;
        EXPECT_NEAR(LevelOf(mix, 0, QuadTones[0], from, to), 0.8f * ChannelAmplitude, 0.01f);
        EXPECT_NEAR(LevelOf(mix, 1, QuadTones[1], from, to), 0.8f * ChannelAmplitude, 0.01f);
        EXPECT_NEAR(LevelOf(mix, 0, QuadTones[2], from, to), 0.3f * ChannelAmplitude, 0.01f);
        EXPECT_NEAR(LevelOf(mix, 1, QuadTones[3], from, to), 0.3f * ChannelAmplitude, 0.01f);
        EXPECT_LT(LevelOf(mix, 0, QuadTones[3], from, to), 0.005f);
    }
}

// Without speaker levels every channel is heard, a left channel more on the
// left and a right one more on the right; a 3D event of four channels is
// placed, its speaker levels set or not.
TEST_F(SoundEventMixer, AFourChannelSoundWithoutLevelsIsHeardOnAllItsChannels)
{
    FMOD::Event* event = Start("mix/channels/quad");
    ASSERT_TRUE(event);
    const std::vector<float> mix = MixFor(m_system, 0.1f);
    for (int input = 0; input < 4; ++input)
    {
        SCOPED_TRACE(input);
        const int side = input % 2;
        const float own = LevelOf(mix, side, QuadTones[input], Frames / 2, Frames);
        EXPECT_GT(own, 0.1f * ChannelAmplitude);
        EXPECT_GT(own, 2.0f * LevelOf(mix, 1 - side, QuadTones[input], Frames / 2, Frames));
    }
    event->stop(true);

    FMOD::Event* placed = Start("mix/channels/quadplaced");
    ASSERT_TRUE(placed);
    const FMOD::Vector left{-5.0f, 0.0f, 0.0f};
    placed->set3DAttributes(&left, nullptr);
    FMOD::ChannelGroup* group = nullptr;
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(placed->getChannelGroup(&group), FMOD::OK);
    ASSERT_EQ(group->getChannel(0, &channel), FMOD::OK);
    for (const bool levels : {false, true})
    {
        SCOPED_TRACE(levels);
        float right[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        if (levels)
            ASSERT_EQ(channel->setSpeakerLevels(1, right, 4), FMOD::OK);
        const std::vector<float> heard = MixFor(m_system, 0.1f);
        for (const float tone : QuadTones)
            EXPECT_GT(LevelOf(heard, 0, tone, Frames / 2, Frames), 2.0f * LevelOf(heard, 1, tone, Frames / 2, Frames))
                << tone << " Hz on the left";
    }
}

// A sound whose channel count no speaker layout has is refused: its group
// does not load and its event is not handed out.
TEST_F(SoundEventMixer, ASoundOfAChannelCountWithoutALayoutIsRefused)
{
    for (const char* name : {"mix/three/three", "mix/nine/nine"})
    {
        SCOPED_TRACE(name);
        FMOD::Event* event = nullptr;
        EXPECT_NE(m_system->getEvent(name, FMOD::EventModeDefault, &event), FMOD::OK);
        EXPECT_EQ(event, nullptr);
    }
    // The other groups play on.
    Start("mix/tones/flat");
    EXPECT_GT(Mix()[0].peak, 0.3f);
}

// A streamed sound is decoded ahead while it plays: it is heard to its end,
// and a looping one on past it, with its channel's position in the sound.
TEST_F(SoundEventMixer, AStreamPlaysToItsEndOrLoopsOnPastIt)
{
    for (const bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        FMOD::Event* event = Start(loop ? "mix/tones/streamloop" : "mix/tones/stream");
        ASSERT_TRUE(event);
        const std::vector<float> first = MixFor(m_system, StreamSeconds - 0.1f);
        EXPECT_NEAR(PeakBetween(first, StreamSeconds - 0.3f, StreamSeconds - 0.1f), ToneAmplitude, 0.03f);
        // Block after block, the tone and nothing else.
        EXPECT_LT(PeakBetween(first, 0.0f, StreamSeconds - 0.1f), ToneAmplitude + 0.03f);
        const std::vector<float> after = MixFor(m_system, 0.6f);
        unsigned state = 0;
        event->getState(&state);
        if (loop)
        {
            EXPECT_NEAR(PeakBetween(after, 0.3f, 0.6f), ToneAmplitude, 0.03f);
            EXPECT_TRUE(state & FMOD::EventStatePlaying);
            FMOD::ChannelGroup* group = nullptr;
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(event->getChannelGroup(&group), FMOD::OK);
            ASSERT_EQ(group->getChannel(0, &channel), FMOD::OK);
            unsigned position = 0;
            ASSERT_EQ(channel->getPosition(&position, FMOD::TimeUnitMs), FMOD::OK);
            EXPECT_NEAR(position, 500, 30) << "2 s into a looping sound of 1.5 s";
        }
        else
        {
            EXPECT_LT(PeakBetween(after, 0.3f, 0.6f), 1e-4f);
            EXPECT_FALSE(state & FMOD::EventStatePlaying);
        }
        event->stop(true);
    }
}
} // namespace

namespace
{
// SDL's dummy driver: a device with no hardware behind it, as the game runs
// headless. Only opening and closing are looked at, never the timing of the
// callback's thread.
TEST(SoundEventDevice, DummyDriverOpensOneDeviceThatReleaseCloses)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FMOD::EventSystem* system = nullptr;
    ASSERT_EQ(FMOD_EventSystem_Create(&system), FMOD::OK);
    FMOD::System* low = nullptr;
    ASSERT_EQ(system->getSystemObject(&low), FMOD::OK);
    int drivers = 0;
    EXPECT_EQ(low->getNumDrivers(&drivers), FMOD::OK);
    EXPECT_EQ(drivers, 1);
    unsigned caps = 0;
    EXPECT_EQ(low->getDriverCaps(0, &caps, nullptr, nullptr), FMOD::OK);
    EXPECT_EQ(caps & FMOD::CapsEmulated, FMOD::CapsEmulated);
    EXPECT_EQ(system->init(64, 0x02, nullptr, 0), FMOD::OK);
    void* handle = nullptr;
    EXPECT_EQ(low->getOutputHandle(&handle), FMOD::OK);
    EXPECT_NE(handle, nullptr);
    system->release();
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
} // namespace
