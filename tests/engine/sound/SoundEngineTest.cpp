/*
 * Checks how the engine starts up, shuts down and reads its files, mostly by comparing the calls
 * it makes to the event layer as recorded strings. A test puts its projects and driver facts in
 * place first, then runs Init, since Init is where the driver is questioned and the global project
 * loaded. Tests that run several cases swap in a new engine for each one, so that no case sees an
 * engine already initialised. The file callbacks are tested on their own against an in-memory
 * file, and the last test covers the engine that answers when the application has none.
 */
#include "engine/sound/SoundEngineFiles.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "tests/engine/sound/SoundEngineFixture.h"
#include "tests/support/WarningLog.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using SoundEngineInit = SoundEngineTest;

// Records Init alone, as recording stops before the calls are read. Init's result is dropped, so
// this also serves the cases where start-up takes a fallback path; a test that needs the result
// calls Init itself.
std::vector<std::string> InitCalls()
{
    SoundEventsTesting::StartRecording();
    GSoundEngine->Init();
    SoundEventsTesting::StopRecording();
    return SoundEventsTesting::RecordedCalls();
}

// Matches the whole string, arguments included, and says nothing about order or how often the call
// was made.
bool Recorded(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Compares the full list, so a call added, lost or moved fails the test. The load has to stand
// last: the project is read through the file system callbacks, which are handed over by the
// setFileSystem call just before it.
TEST_F(SoundEngineInit, MakesTheCallsInOrderAndLoadsTheGlobalProjectLast)
{
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    const std::vector<std::string> expected = {
        "Memory_Initialize 4294967295",
        "EventSystem_Create 0",
        "EventSystem::getVersion 0",
        "System::getNumDrivers 0",
        "System::getDriverCaps 0",
        "System::setSpeakerMode 2",
        "System::setSoftwareChannels 384",
        "System::getDriverInfo 0",
        "System::setSoftwareFormat 48000,2,0,4,1",
        "EventSystem::init 64,138,0",
        "System::setAdvancedSettings " + std::to_string(sizeof(FMOD::AdvancedSettings)),
        "System::setFileSystem -1",
        "EventSystem::load data/sound/global.fev",
    };
    EXPECT_EQ(InitCalls(), expected);
    EXPECT_TRUE(GSoundEngine->GetBank(String(CSoundEngine::GlobalProject)));
    // One volume entry per category of the project below "master", which it
    // alone holds.
    EXPECT_EQ(GSoundEngine->GetCategoryUserVolumes().Count(), 0u);
}

// The two versions lie on either side of the limit: 0x4444F is one below 0x44450 and must be
// refused, while the limit itself passes. The message prints both as eight hexadecimal digits, but
// the trace shows them in decimal, 279631 and 279632.
TEST_F(SoundEngineInit, RefusesAnEventSystemOlderThanItNeeds)
{
    struct SCase
    {
        unsigned version;
        bool passes;
    };
    for (const SCase test : {SCase{0x4444F, false}, SCase{0x44450, true}})
    {
        SCOPED_TRACE(test.version);
        m_facts.version = test.version;
        DeleteSoundEngine();
        GSoundEngine = new CSoundEngine;
        SoundEventsTesting::SetDriverFacts(&m_facts);
        // Made anew for each case and before Init, so the passing case cannot find the line logged
        // by the refused one.
        CWarningLog log(LOG_ERROR);
        EXPECT_EQ(GSoundEngine->Init(), test.passes);
        const char* message =
            "Error!  You are using an old version of FMOD 0004444f.  This program requires 00044450\n";
        EXPECT_EQ(log.HasLine(message), !test.passes);
    }
}

// With neither variable set the driver's own mode is passed on. Stereo gives 2 and mono gives 1,
// and mono wins when both are set. The engine's member must still report the driver's 5.1 mode in
// all four cases.
TEST_F(SoundEngineInit, ForcedModesSetTheOutputWhileTheMemberKeepsTheDriversMode)
{
    struct SCase
    {
        int forceStereo;
        int forceMono;
        int given;
    };
    const SCase cases[] = {{0, 0, 5}, {1, 0, 2}, {0, 1, 1}, {1, 1, 1}};
    for (const SCase& test : cases)
    {
        // Reads as two digits, stereo then mono: 10 is stereo only, 1 is mono only, 11 is both.
        SCOPED_TRACE(test.forceStereo * 10 + test.forceMono);
        VForceStereo.ForceSet(test.forceStereo);
        VForceMono.ForceSet(test.forceMono);
        m_facts.speakerMode = FMOD::SpeakerMode5Point1;
        DeleteSoundEngine();
        GSoundEngine = new CSoundEngine;
        SoundEventsTesting::SetDriverFacts(&m_facts);
        EXPECT_TRUE(Recorded(InitCalls(), "System::setSpeakerMode " + std::to_string(test.given)));
        EXPECT_EQ(GSoundEngine->GetDriverSpeakerMode(), FMOD::SpeakerMode5Point1);
    }
}

// A name containing "SigmaTel" changes the software format, while the emulated capability brings
// the larger DSP buffer call. The lower-case name in the last row keeps the same format as
// "Generic", and it is the one row with the flag set.
TEST_F(SoundEngineInit, DriverNameAndCapabilitiesChooseTheMixerFormatAndBuffer)
{
    struct SCase
    {
        const char* name;
        unsigned caps;
        const char* format;
        bool dspBuffer;
    };
    const SCase cases[] = {
        {"Generic", 0, "System::setSoftwareFormat 48000,2,0,4,1", false},
        {"SigmaTel High Definition", 0, "System::setSoftwareFormat 48000,5,0,0,1", false},
        {"sigmatel", FMOD::CapsEmulated, "System::setSoftwareFormat 48000,2,0,4,1", true},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_facts.name = test.name;
        m_facts.caps = test.caps;
        DeleteSoundEngine();
        GSoundEngine = new CSoundEngine;
        SoundEventsTesting::SetDriverFacts(&m_facts);
        const std::vector<std::string> calls = InitCalls();
        EXPECT_TRUE(Recorded(calls, test.format));
        EXPECT_EQ(Recorded(calls, "System::setDSPBufferSize 1024,10"), test.dspBuffer);
    }
}

// The injected error fails only the first init. The engine must then set stereo and init again
// with the same arguments, with no other call in between.
TEST_F(SoundEngineInit, UnsupportedSpeakerModeIsRetriedInStereo)
{
    m_facts.speakerMode = FMOD::SpeakerMode7Point1;
    m_facts.firstInitResult = FMOD::ErrOutputCreateBuffer;
    SoundEventsTesting::SetDriverFacts(&m_facts);
    const std::vector<std::string> calls = InitCalls();
    const auto first = std::find(calls.begin(), calls.end(), "EventSystem::init 64,138,0");
    ASSERT_NE(first, calls.end());
    // Guards the two lookups below: the first init and the two calls after it must all exist
    // before they are indexed.
    ASSERT_GE(calls.end() - first, 3);
    EXPECT_EQ(first[1], "System::setSpeakerMode 2");
    EXPECT_EQ(first[2], "EventSystem::init 64,138,0");
    FMOD::System* system = nullptr;
    int mode = 0;
    // Asks the system object itself, so the test covers the mode in force after the retry as well
    // as the recorded request.
    ASSERT_EQ(GSoundEngine->GetEventSystem()->getSystemObject(&system), FMOD::OK);
    system->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD::SpeakerModeStereo);
}

// The project is installed although it must not load, so a bank count of 0 comes from the absent
// driver and not from an absent file.
TEST_F(SoundEngineInit, WithoutADriverTheOutputIsSilentAndNoProjectLoads)
{
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    m_facts.driverCount = 0;
    SoundEventsTesting::SetDriverFacts(&m_facts);
    const std::vector<std::string> calls = InitCalls();
    EXPECT_EQ(calls.back(), "System::setOutput 2");
    EXPECT_FALSE(Recorded(calls, "EventSystem::init 64,138,0"));
    EXPECT_EQ(GSoundEngine->GetBankCount(), 0u);
    // Filled with ones so that zeros can only come from the mix, which must write all 32 stereo
    // frames, 64 samples.
    std::vector<float> out(64, 1.0f);
    SoundEventsMix(GSoundEngine->GetEventSystem(), out.data(), 32);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), 64);
}

// The block count is taken before Init and must return to exactly that value, so one leaked block
// fails the test. Release also clears the event system pointer, and a repeated Release must then
// reach the layer with no call at all.
TEST_F(SoundEngineInit, ReleaseReturnsEveryLayerBlockAndASecondReleaseCallsNothing)
{
    const long before = SoundEventsTesting::LiveBlocks();
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    ASSERT_TRUE(GSoundEngine->Init());
    EXPECT_GT(SoundEventsTesting::LiveBlocks(), before);
    GSoundEngine->Release();
    EXPECT_EQ(SoundEventsTesting::LiveBlocks(), before);
    EXPECT_EQ(GSoundEngine->GetEventSystem(), nullptr);
    SoundEventsTesting::StartRecording();
    GSoundEngine->Release();
    SoundEventsTesting::StopRecording();
    EXPECT_TRUE(SoundEventsTesting::RecordedCalls().empty());
}

// No project is installed here, so neither name can bind, yet both instances are listed with the
// engine. The test keeps no pointers to them: Release is what deletes them.
TEST_F(SoundEngineInit, ReleaseDestroysTheInstancesThatRemain)
{
    ASSERT_TRUE(GSoundEngine->Init());
    BoundInstance("global/a/b");
    BoundInstance("music/menu/credits");
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 2u);
    GSoundEngine->Release();
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 0u);
}

TEST(SoundEngineFiles, CallbacksReadSeekAndReportThroughTheFileSystem)
{
    const char* const path = "sound_engine_files.bin";
    char data[100];
    // Each byte holds its own offset, so the first byte of a read tells where the read began.
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<char>(i);
    GFileSystem.SetVirtualFile(String(path), data, sizeof(data));

    unsigned size = 0;
    // A marker value: a failed open, for a null name or for a missing file, must leave the
    // caller's handle untouched.
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(FMODFileOpen(nullptr, 0, &size, &handle, nullptr), 23);
    EXPECT_EQ(handle, reinterpret_cast<void*>(1));
    EXPECT_EQ(FMODFileOpen("no/such/file.fev", 0, &size, &handle, nullptr), 23);
    EXPECT_EQ(handle, reinterpret_cast<void*>(1));

    ASSERT_EQ(FMODFileOpen(path, 0, &size, &handle, nullptr), 0);
    EXPECT_EQ(size, 100u);
    struct SStep
    {
        const char* what;
        int seek; // -1: no seek
        unsigned count;
        int result;
        unsigned got;
        int firstByte; // -1: none
    };
    // The steps share one handle and depend on their order, as a step without a seek reads on from
    // where the last one ended. From 60 only 40 of the 100 bytes asked for remain, so the read
    // returns 22 but still delivers them. Seeking to 500 succeeds and stops at 100, where nothing
    // is left to read.
    const SStep steps[] = {
        {"to 60 and 100 asked", 60, 100, 22, 40, 60},
        {"at the end", -1, 100, 22, 0, -1},
        {"past the end lands at the end", 500, 10, 22, 0, -1},
        {"back to 10", 10, 5, 0, 5, 10},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.seek >= 0)
        {
            EXPECT_EQ(FMODFileSeek(handle, static_cast<unsigned>(step.seek), nullptr), 0);
        }
        unsigned char buffer[128] = {};
        // Preset to a value no step expects, so a read that delivers nothing must still write its
        // count of 0.
        unsigned got = 999;
        EXPECT_EQ(FMODFileRead(handle, buffer, step.count, &got, nullptr), step.result);
        EXPECT_EQ(got, step.got);
        if (step.firstByte >= 0)
        {
            EXPECT_EQ(buffer[0], step.firstByte);
        }
    }
    unsigned char buffer[4];
    // The count pointer is optional: a full read succeeds without one.
    EXPECT_EQ(FMODFileRead(handle, buffer, 4, nullptr, nullptr), 0);
    EXPECT_EQ(FMODFileClose(handle, nullptr), 0);

    unsigned got = 0;
    EXPECT_EQ(FMODFileRead(nullptr, buffer, 4, &got, nullptr), 37);
    EXPECT_EQ(FMODFileSeek(nullptr, 0, nullptr), 37);
    EXPECT_EQ(FMODFileClose(nullptr, nullptr), 37);
    // This test has no fixture to clean up after it, so it removes its in-memory file itself, once
    // the handle is closed.
    GFileSystem.RemoveVirtualFile(String(path));
}

// Before the application makes its engine and once it has deleted it, the
// engine everyone reaches is the silent one: it plays and finds nothing, even
// for an event a project on disk holds, and deleting "the engine" again
// leaves it in place rather than freeing it.
TEST_F(SoundEngineInit, WithoutTheApplicationsEngineTheSilentOneAnswers)
{
    // Playing the event on the real engine first proves that it exists, so the null result further
    // down is the silent engine's own answer.
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    ASSERT_TRUE(GSoundEngine->Init());
    ASSERT_NE(GSoundEngine->PlayAndForget("global/group/event", nullptr, false, false), nullptr);

    DeleteSoundEngine();
    ASSERT_EQ(GSoundEngine, &SilentSoundEngine());
    // The second delete finds the silent engine in place and must not free it. The fixture's
    // TearDown deletes once more after the test and relies on the same rule.
    DeleteSoundEngine();
    ASSERT_EQ(GSoundEngine, &SilentSoundEngine());
    EXPECT_EQ(GSoundEngine->GetEventSystem(), nullptr);
    EXPECT_EQ(GSoundEngine->PlayAndForget("global/group/event", nullptr, false, false), nullptr);
    EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("global/group/event", true));
    EXPECT_FALSE(GSoundEngine->LoadBank(String(CSoundEngine::GlobalProject), true));
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 0u);
    TDynArray<String> names;
    GSoundEngine->GetAllEventList(names);
    EXPECT_EQ(names.Count(), 0u);
}
} // namespace
