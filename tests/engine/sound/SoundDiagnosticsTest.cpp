/*
 * Checks what the sound engine reports about itself: the speaker mode key, the output handle, the
 * memory report and the stats switch. Driver facts, the report screen and the script hooks are
 * replaced by test objects, and the checks read what the engine returned or passed to them. The
 * screen and script objects are locals, so each must be taken out of its host again before its
 * test ends.
 */
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundVars.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <string>
#include <vector>

namespace
{
using SoundDiagnostics = SoundEngineTest;

TEST_F(SoundDiagnostics, SpeakerModeKeyFollowsTheDriversMode)
{
    struct SCase
    {
        int mode;
        const char* key;
    };
    const SCase cases[] = {
        {0, "sound_speakermode_unknown"}, {1, "sound_speakermode_mono"},     {2, "sound_speakermode_stereo"},
        {3, "sound_speakermode_40"},      {4, "sound_speakermode_50"},       {5, "sound_speakermode_51"},
        {6, "sound_speakermode_71"},      {7, "sound_speakermode_unknown"},  {8, "sound_speakermode_unknown"},
        {9, "sound_speakermode_myears"},  {10, "sound_speakermode_unknown"},
    };
    // Before Init the query fails and must leave the caller's string alone, which the marker text
    // shows.
    String key("untouched");
    EXPECT_FALSE(GSoundEngine->GetSpeakerMode(key));
    EXPECT_STREQ(key.c_str(), "untouched");
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.mode);
        m_facts.speakerMode = test.mode;
        // Each mode gets a fresh engine, and the facts are set before Init runs.
        DeleteSoundEngine();
        GSoundEngine = new CSoundEngine;
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine->Init();
        ASSERT_TRUE(GSoundEngine->GetSpeakerMode(key));
        EXPECT_STREQ(key.c_str(), test.key);
    }
    // Forced modes do not show: the options page shows the hardware's.
    VForceMono.ForceSet(1);
    m_facts.speakerMode = 5;
    DeleteSoundEngine();
    GSoundEngine = new CSoundEngine;
    GSoundEngine->Init();
    ASSERT_TRUE(GSoundEngine->GetSpeakerMode(key));
    EXPECT_STREQ(key.c_str(), "sound_speakermode_51");
}

TEST_F(SoundDiagnostics, OutputHandleIsNullWithoutADevice)
{
    // Null is expected both before and after Init, so callers have to cope with a null handle even
    // on a running engine.
    EXPECT_EQ(GSoundEngine->GetDirectSoundPointer(), nullptr);
    ASSERT_TRUE(GSoundEngine->Init());
    EXPECT_EQ(GSoundEngine->GetDirectSoundPointer(), nullptr);
}

TEST_F(SoundDiagnostics, MemoryReportListsBanksOfAKilobyteOrMore)
{
    // 512 and 255 mono float frames: 2048 and 1020 bytes of samples.
    SoundProjectFile::SProject project = SoundWriter::MakeProject("report", "big");
    project.m_waveBanks.push_back("small");
    const uint32_t group = SoundWriter::AddGroup(project, "group");
    SoundWriter::AddEvent(project, "big", group, 0, static_cast<int>(SoundWriter::AddSound(project, "big.ogg")));
    const uint32_t small = SoundWriter::AddSound(project, "small.ogg");
    // Index 1 is "small", the name pushed after the project's first bank. Its 1020 bytes stay
    // under 1024, so the report leaves it out.
    project.m_sounds[small].m_waveBank = 1;
    SoundWriter::AddEvent(project, "small", group, 0, static_cast<int>(small));
    InstallProject(project, {SoundWriter::Silence(512), SoundWriter::Silence(255)}, "report.fev");
    ASSERT_TRUE(GSoundEngine->Init());
    ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/report.fev"), true));

    struct SLine
    {
        Vec2 m_position;
        unsigned m_colour;
        std::string m_text;
    };
    struct CRecordingScreen final : ISoundEngineScreen
    {
        std::vector<SLine> m_lines;
        void PrintReportLine(const Vec2& position, unsigned colour, const char* text) override
        {
            m_lines.push_back({position, colour, text});
        }
    } screen;
    // Only non-fatal checks stand between this and Reset, so a failing one cannot return early and
    // leave the local screen installed.
    GSoundEngineScreen.Install(screen);
    int line = 100;
    int total = 3;
    // With true as the first argument the call returns no text and leaves both counters as they
    // were.
    EXPECT_STREQ(GSoundEngine->GetSystemInfo(true, line, total).c_str(), "");
    EXPECT_EQ(line, 100);
    EXPECT_EQ(total, 3);
    // One listed bank moves the line up by 11, from 100 to 89, and adds its 2 KB to the running
    // total, from 3 to 5. The text is printed at the new line, 89.
    EXPECT_STREQ(GSoundEngine->GetSystemInfo(false, line, total).c_str(), "'big.fsb' mem=2KB, ");
    EXPECT_EQ(line, 89);
    EXPECT_EQ(total, 5);
    GSoundEngineScreen.Reset();
    ASSERT_EQ(screen.m_lines.size(), 1u);
    EXPECT_EQ(screen.m_lines[0].m_position.y, 89.0f);
    EXPECT_EQ(screen.m_lines[0].m_colour, 0x808AF590u);
    EXPECT_EQ(screen.m_lines[0].m_text, "'big.fsb' mem=2KB, ");
}

TEST_F(SoundDiagnostics, StatsSwitchCallsTheMusicTypeHook)
{
    struct CRecordingScripts final : ISoundEngineScripts
    {
        void SetMusicType(int type) override { m_types.push_back(type); }
        std::vector<int> m_types;
    } scripts;
    GSoundEngineScripts.Install(scripts);
    VShowSoundStats.ForceSet(0);
    // 5 changes nothing, 101 calls the hook with 1 and sets the variable to 6, and 42 sets it to 6
    // without calling the hook.
    GSoundEngine->ShowStats(5);
    EXPECT_EQ(VShowSoundStats.GetInt(), 0);
    EXPECT_TRUE(scripts.m_types.empty());
    GSoundEngine->ShowStats(101);
    EXPECT_EQ(scripts.m_types, std::vector<int>{1});
    EXPECT_EQ(VShowSoundStats.GetInt(), 6);
    // Back to 0, so that the 6 checked next can only come from the second switch.
    VShowSoundStats.ForceSet(0);
    GSoundEngine->ShowStats(42);
    EXPECT_EQ(VShowSoundStats.GetInt(), 6);
    EXPECT_EQ(scripts.m_types.size(), 1u);
    GSoundEngineScripts.Reset();
}
} // namespace
