// The mixer's output read back sample by sample: a project written by the
// sound writer into a folder of the test's own, loaded without file
// callbacks (the C library reads it) and without a device (the test mixes);
// and the device SDL's dummy driver opens.

#include "platform/soundevent/SoundEvents.h"
#include "tools/soundwriter/SoundWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float ToneFrequency = 1000.0f;
constexpr float ToneAmplitude = 0.8f;
constexpr float AuthoredVolume = 0.5f;
constexpr int Frames = 4800; // 0.1 s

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
        SoundProjectFile::SEvent& placed = SoundWriter::AddEvent(project, "placed", group, effects, tone, true);
        placed.m_mode = FMOD::EventMode3D;
        placed.m_minDistance = 10.0f;
        ASSERT_TRUE(SoundWriter::WriteProject(project, {SoundWriter::Tone(ToneFrequency, ToneAmplitude, 0.5f)},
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
    // One channel of the mix: its peak and its rising zero crossings.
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
