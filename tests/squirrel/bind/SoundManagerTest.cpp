// The scripts' sound over a real engine: seeking and reading a sound's
// position by id, instances kept past their deletion, and instances that the
// engine releases itself.
#include "platform/soundevent/SoundEvents.h"
#include "squirrel/bind/SoundManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts a script host on top of the sound fixture, so that a test can act through script code and
// check the result on the native engine. Script snippets share the root table: a name made with <-
// in one Run call can be read by later Run, ScriptValue and ErrorOf calls of the same test.
class SoundManagerTest : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        // The sound side comes up before the script host and goes down after it, so the host is
        // closed while the base fixture's state still exists.
        SoundInstanceTest::SetUp();
        // The allocator that was in place before has to be kept, because closing the host in
        // TearDown takes it back.
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        CloseScriptHostWithRootTable(m_previousAllocator);
        SoundInstanceTest::TearDown();
    }
    static bool Run(const std::string& code) { return GSquirrel.RunCode(code.c_str()); }
    // The error the statement raises, or "" when it runs through.
    static std::string ErrorOf(const std::string& statement)
    {
        // The statement is pasted into a function that is called on the spot, which turns a try
        // block into an expression that ScriptValue can evaluate. For "lost.Play()" the catch
        // returns the thrown text. The statement must not end in a semicolon of its own need: one
        // is added here.
        return ScriptValue("(function() { try { " + statement + "; } catch (e) { return e; } return \"\"; })()")
            .GetString();
    }

    // Reads the position, in milliseconds, from the event's channel group and not through the
    // script API, which gives the tests a second source to compare with. A failure gives the
    // largest unsigned value, which cannot be mistaken for an expected position such as 1500.
    static unsigned GroupPosition(CSoundInstance* instance)
    {
        FMOD::ChannelGroup* group = nullptr;
        unsigned milliseconds = 0;
        // The order matters: the group pointer is used only once getChannelGroup has reported
        // success and filled it.
        if (instance->GetEvent()->getChannelGroup(&group) != FMOD::OK ||
            !CSoundEngine::GetGroupAudioPosition(group, milliseconds))
            return ~0u;
        return milliseconds;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};
} // namespace

// Seeks through the script function, then confirms the position both natively and through the
// script's own getter. After that it asks again with ids that name no playing sound.
TEST_F(SoundManagerTest, SeekAndReadBySoundId)
{
    std::unique_ptr<CSoundInstance> music(Bind("music"));
    ASSERT_TRUE(music);
    ASSERT_TRUE(music->Play());
    Tick();
    const std::string id = std::to_string(CSoundEngine::GetEventId(music->GetEvent()));
    // Id 0 is used below as the id that finds nothing, so the checks would prove nothing if the
    // playing sound had it.
    ASSERT_NE(id, "0");
    EXPECT_TRUE(ScriptValue("CSoundEngine.SetSoundPosById(" + id + ", 1.5)").GetBool());
    // Scripts give seconds and the group counts milliseconds: 1.5 becomes 1500.
    EXPECT_EQ(GroupPosition(music.get()), 1500u);
    EXPECT_NEAR(ScriptValue("CSoundEngine.GetSoundPosById(" + id + ")").GetFloat(), 1.5f, 1e-4f);
    EXPECT_FALSE(ScriptValue("CSoundEngine.SetSoundPosById(0, 1.5)").GetBool());

    music->StopImmid();
    Tick();
    // The id was good a moment ago but its sound has been stopped. Reading it gives 0, the same
    // answer as for id 0, and raises no error.
    EXPECT_FLOAT_EQ(ScriptValue("CSoundEngine.GetSoundPosById(" + id + ")").GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(ScriptValue("CSoundEngine.GetSoundPosById(0)").GetFloat(), 0.0f);
}

// Follows one script variable past the deletion of its native instance, then tries the same
// deletion on a sound that the engine itself will release.
TEST_F(SoundManagerTest, DeletedInstancesArriveAsNull)
{
    ASSERT_TRUE(Run("sound <- CSoundInstance.Init(\"global/a/music\", 1, 2, 3);"));
    // Counted with the new instance included, so the deletion has to lower it by exactly one.
    const unsigned count = GSoundEngine->GetInstanceCount();
    EXPECT_FALSE(ScriptValue("sound.GetId() == 0").GetBool());
    ASSERT_TRUE(Run("CSoundInstance.Delete(sound);"));
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count - 1);
    // The kept instance names nothing now: functions do nothing, methods fail.
    ASSERT_TRUE(Run("CSoundInstance.Delete(sound); CSoundInstance.SetPosition(sound, 0, 0, 0); "
                    "CSoundInstance.SetEntity(sound, 4); CSoundInstance.Delete(null);"));
    // With no instance to play, the answer is 0 and not a script error, unlike the method call
    // below.
    EXPECT_EQ(ScriptValue("CSoundInstance.PlayAtPos(sound, 0.5, false)").GetInt(), 0);
    EXPECT_EQ(ScriptValue("(function() { try { sound.GetId(); } catch (e) { return e; } return \"\"; })()").GetText(),
              String("Invalid Instance Type"));
    // Letting go of the script object must also run through, although its native instance went
    // earlier.
    ASSERT_TRUE(Run("sound = null;"));

    // The engine releases what it plays and forgets.
    ASSERT_TRUE(Run("forgotten <- CSoundEngine.PlayAndForget(\"global/a/music\", 0, 0, 0);"));
    // Counted after the start, so the forgotten sound is part of the number that must not change.
    const unsigned playing = GSoundEngine->GetInstanceCount();
    // Opened just before the refused deletion, so that the list compared below holds this one
    // warning and no earlier output.
    CWarningLog log;
    ASSERT_TRUE(Run("CSoundInstance.Delete(forgotten); forgotten = null;"));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Cannot delete a sound instance that the sound engine releases\n"});
    // The refusal is a warning and not an error: the script ran on, and the instance is still
    // counted.
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), playing);
}

// Walks each class from a script and compares its keys with the full expected lists, so a method
// that is added, dropped or renamed fails until the table here is changed with it.
TEST_F(SoundManagerTest, EachClassHoldsItsMethodsAndVariables)
{
    const struct
    {
        const char* name;
        std::vector<std::string> methods;
        std::vector<std::string> variables;
    } classes[] = {
        {"CSoundInstance",
         {"IsNull",
          "Play",
          "AsyncInit",
          "PlayAtPos",
          "Delete",
          "Init",
          "SetEntity",
          "GetSoundProperties",
          "SetSoundProperties",
          "SetPosition",
          "SetVolume",
          "GetVolume",
          "SetVolumeInTime",
          "SetOrientation",
          "SetPitch",
          "IsPlaying",
          "IsPaused",
          "Activate",
          "Deactivate",
          "IsPlaying_LastFrame",
          "IsOneShot",
          "GetMarker",
          "SetManualOcclusion",
          "Pause",
          "SetParam",
          "SetPlaybackPosition",
          "SetPlaybackPositionInSeconds",
          "GetPlaybackPosition",
          "IsFinishedDucking",
          "GetId",
          "SetCustomOcclusionAgent",
          "SetOccludable",
          "StopImmediately",
          "FreeEventData",
          "Stop"},
         {}},
        {"CSoundEngine",
         {"LoadSoundBank",
          "ReleaseSoundBank",
          "SetCategoryVolume",
          "ReloadBanks",
          "GetPaused",
          "StopAllSounds",
          "StopAllSoundsInCategory",
          "StopAllSoundsExceptGUI",
          "ReleaseSoundByName",
          "StopSoundByName",
          "PauseSoundByName",
          "LoadEventGroup",
          "ReleaseEventGroup",
          "IsPlayingSoundByName",
          "IsPlayingAny_SubStringInSoundName",
          "PlayAndForget_JustFail",
          "IsPlayingById",
          "StopSoundById",
          "GetSoundPosById",
          "SetSoundPosById",
          "SetCombatMusicActive",
          "AddCategoryCategoryDucking",
          "RemoveCategoryCategoryDucking",
          "GetFoliageMaterial",
          "SetGameMode",
          "PlayAndForget"},
         {}},
        {"CSoundInstanceProperties",
         {"constructor"},
         {"nMode", "fInsideCone", "fOutsideCone", "fConeVolume", "fRolloffRange"}},
        {"CAudioVolume",
         {"AddPoint", "AddSound", "IsInside", "RemoveAllSounds", "SetReverb", "SetVolume", "SetManualOcclusion",
          "SetManualOccludeTopAndBottom", "Restart", "Create", "Destroy"},
         {}},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.name);
        // The array is made anew for each class, so keys of the class before do not carry over.
        ASSERT_TRUE(Run(std::string("names <- []; foreach (k, v in ") + c.name + ") names.append(k);"));
        // Instance variables are kept under "_v" and their name.
        std::vector<std::string> methods;
        std::vector<std::string> variables;
        for (const std::string& name : ScriptTexts("names"))
        {
            // Tests for the prefix: "_vnMode" is stored as the variable "nMode", while "Play" goes
            // to the methods.
            if (name.rfind("_v", 0) == 0)
                variables.push_back(name.substr(2));
            else
                methods.push_back(name);
        }
        // Copies, because the table is const and the lists are sorted below.
        auto expectedMethods = c.methods;
        auto expectedVariables = c.variables;
        // The walk promises no order, so all four lists are sorted and the comparison is about
        // content alone.
        for (auto* list : {&methods, &variables, &expectedMethods, &expectedVariables})
            std::sort(list->begin(), list->end());
        EXPECT_EQ(methods, expectedMethods);
        EXPECT_EQ(variables, expectedVariables);
    }
}

// A failed Init hands the script an instance object with nothing behind it, not a script null.
// Callers therefore have to ask IsNull; comparing with null does not detect the failure.
TEST_F(SoundManagerTest, AnUnbindableEventGivesANullInstance)
{
    const unsigned count = GSoundEngine->GetInstanceCount();
    ASSERT_TRUE(Run("lost <- CSoundInstance.Init(\"global/a/nothing\", 0, 0, 0);"));
    // The failed binding leaves no instance behind in the engine.
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count);
    EXPECT_TRUE(ScriptValue("CSoundInstance.IsNull(lost)").GetBool());
    EXPECT_TRUE(ScriptValue("lost != null").GetBool());
    ASSERT_TRUE(Run("CSoundInstance.Delete(lost);"));
    EXPECT_EQ(ErrorOf("lost.Play()"), "Invalid Instance Type");
}

// Covers the constructor with four, no and two arguments, then the copying of an event's
// properties into an existing record.
TEST_F(SoundManagerTest, SoundPropertiesAreMadeAndReadBackByArguments)
{
    const struct
    {
        const char* arguments;
        // The first argument ends up last here: "10, 30, 60, 0.5" sets the range to 10, the cone
        // to 30, 60 and 0.5, and leaves the mode at -1.
        const char* record; // mode, inside, outside, cone volume, range; or the error
    } cases[] = {
        {"10, 30, 60, 0.5", "-1 30 60 0.5 10"},
        {"", "-1 -1 -1 -1 -1"},
        {"10, 30", "Invalid CSoundInstanceProperties Constructor arguments"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // The slot p made inside the wrapper function lands in the root table, where the check
        // below reads it.
        const std::string error = ErrorOf(std::string("p <- CSoundInstanceProperties(") + c.arguments + ")");
        // After an error p was not assigned in this round and may still hold the previous row's
        // record, so it is not read. An error in a row that should succeed fails here, with its
        // text shown against the expected values.
        if (!error.empty())
        {
            EXPECT_EQ(error, c.record);
            continue;
        }
        EXPECT_EQ(ScriptValue("p.nMode + \" \" + p.fInsideCone + \" \" + p.fOutsideCone + \" \" + p.fConeVolume + "
                              "\" \" + p.fRolloffRange")
                      .GetString(),
                  std::string(c.record));
    }
    // A null instance gives false and leaves the record alone.
    ASSERT_TRUE(
        Run("p <- CSoundInstanceProperties(7, 1, 2, 0.25); lost <- CSoundInstance.Init(\"global/a/none\", 0, 0, "
            "0);"));
    EXPECT_FALSE(ScriptValue("CSoundInstance.GetSoundProperties(lost, p)").GetBool());
    // 7 was the first constructor argument, so the range still has its old value after the refused
    // call.
    EXPECT_EQ(ScriptValue("p.fRolloffRange").GetFloat(), 7.0f);
    EXPECT_TRUE(ScriptValue("CSoundInstance.GetSoundProperties(CSoundInstance.Init(\"global/a/tone3d\", 0, 0, 0), p)")
                    .GetBool());
    // The range of the tone3d event replaces the 7, which shows that the record passed in is the
    // one written to.
    EXPECT_EQ(ScriptValue("p.fRolloffRange").GetFloat(), 40.0f);
}

// Tells the two ways of stopping apart by the argument that reaches the event system, since a
// script sees no difference in what the calls return.
TEST_F(SoundManagerTest, StopImmediatelyStopsWithoutTheFade)
{
    ASSERT_TRUE(Run("sound <- CSoundInstance.Init(\"global/a/music\", 0, 0, 0); sound.Play();"));
    // Started after the first Play, so the recording covers just the two stops and the restart
    // between them.
    SoundEventsTesting::StartRecording();
    ASSERT_TRUE(Run("sound.StopImmediately(); sound.Play(); sound.Stop();"));
    std::vector<std::string> stops;
    for (const std::string& call : SoundEventsTesting::RecordedCalls())
        if (call.rfind("Event::stop", 0) == 0)
            stops.push_back(call);
    // The order follows the script: StopImmediately passes 1, then Stop passes 0. Other recorded
    // calls were filtered out above, so a change to them does not disturb this test.
    EXPECT_EQ(stops, (std::vector<std::string>{"Event::stop 1", "Event::stop 0"}));
    ASSERT_TRUE(Run("CSoundInstance.Delete(sound);"));
}

// Here the native side goes first, released by name, while the script still holds its variable.
// The outcome must match that of a script's own deletion.
TEST_F(SoundManagerTest, AnInstanceTheEngineReleasedArrivesAsNull)
{
    ASSERT_TRUE(Run("sound <- CSoundInstance.Init(\"global/a/music\", 0, 0, 0); sound.Play();"));
    ASSERT_TRUE(Run("CSoundEngine.ReleaseSoundByName(\"global/a/music\");"));
    EXPECT_EQ(ErrorOf("sound.Play()"), "Invalid Instance Type");
    EXPECT_EQ(ErrorOf("sound.SetOccludable(1.0)"), "Invalid Instance Type");
    EXPECT_TRUE(ScriptValue("CSoundInstance.IsNull(sound)").GetBool());
    // The statics take their null rule.
    EXPECT_FALSE(ScriptValue("CSoundInstance.GetSoundProperties(sound, CSoundInstanceProperties())").GetBool());
    ASSERT_TRUE(Run("CSoundInstance.SetPosition(sound, 1, 2, 3); CSoundInstance.Delete(sound);"));
}

// Builds a volume in script, tests its bounds, lets the engine enter it and then destroys it
// together with the sound it was given.
TEST_F(SoundManagerTest, AudioVolumesFromScripts)
{
    // The points make a 10 by 10 square at height 1 and the volume is made 4 high, so the inside
    // reaches from 1 to 5.
    ASSERT_TRUE(Run(R"SQ(
        volume <- CAudioVolume.Create(4.0);
        foreach (p in [[0, 0], [10, 0], [10, 10], [0, 10]]) volume.AddPoint(p[0], p[1], 1.0, 0.0);
        volume.SetReverb("cave", -300, false);
        volume.AddSound(CSoundInstance.Init("global/a/music", 0, 0, 0));
    )SQ"));
    ASSERT_EQ(GSoundEngine->GetAudioVolumes().Count(), 1u);
    const struct
    {
        // Heights 1 and 5 are the two ends and count as inside; 0.5 and 5.5 lie just beyond them.
        // The last two points leave the square sideways.
        const char* point;
        bool inside;
    } points[] = {
        {"5, 5, 2", true},    {"5, 5, 5", true},   {"5, 5, 1", true},     {"5, 5, 5.5", false},
        {"5, 5, 0.5", false}, {"-1, 5, 2", false}, {"10.5, 5, 2", false},
    };
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.point);
        EXPECT_EQ(ScriptValue(std::string("CAudioVolume.IsInside(volume, ") + p.point + ")").GetBool(), p.inside);
    }
    // The position is one that the table above holds to be inside, so the engine should take up
    // the volume's reverb and play its sound.
    Tick(Vec3(5.0f, 5.0f, 2.0f));
    Tick(Vec3(5.0f, 5.0f, 2.0f));
    EXPECT_STREQ(GSoundEngine->GetCurrentReverbName().c_str(), "cave");
    EXPECT_TRUE(ScriptValue("CSoundEngine.IsPlayingSoundByName(\"global/a/music\")").GetBool());

    const unsigned count = GSoundEngine->GetInstanceCount();
    ASSERT_TRUE(Run("CAudioVolume.Destroy(volume);"));
    // The sound added to the volume goes with it: destroying the volume lowers the instance count
    // by one, without a Delete from the script.
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count - 1);
    EXPECT_TRUE(GSoundEngine->GetAudioVolumes().Empty());
    EXPECT_EQ(ErrorOf("volume.SetVolume(0.5)"), "Invalid Instance Type");
    // The static answers false for a destroyed volume, although (5, 5, 2) was inside before; the
    // method call above raises an error instead.
    EXPECT_FALSE(ScriptValue("CAudioVolume.IsInside(volume, 5, 5, 2)").GetBool());
    ASSERT_TRUE(Run("CAudioVolume.Destroy(volume); CAudioVolume.Destroy(null);"));
}

// A speaker change replaces the sound engine: the sample level's volume and
// its sound go with the old engine and are placed again on the new one,
// ticked as before. The engine tells the world script, which hands both calls
// to the loaded level when it has them.
TEST_F(SoundManagerTest, TheSampleLevelsAudioVolumeComesBackOnANewSoundEngine)
{
    for (const char* script : {"/scripts/levels/sample.nut", "/scripts/main/world.nut"})
    {
        std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + script, std::ios::binary);
        // The braces keep this a variable: with parentheses the line could be read as a function
        // declaration.
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // A file that cannot be opened gives an empty text and no exception, so this is where a
        // wrong path shows.
        ASSERT_FALSE(text.empty()) << script;
        ASSERT_TRUE(Run(text)) << script;
    }
    // The world without its constructor's user: only its forwarding is used.
    ASSERT_TRUE(Run("::w <- CWorld.instance();"));
    // The fixture's project has no sample sounds or reverbs: the level
    // carries some of its own.
    ASSERT_TRUE(Run("::q_Level.AudioVolume.Sound = \"global/a/music\"; ::q_Level.AudioVolume.Reverb = \"hall\";"
                    "::q_Level.PlaceAudioVolume();"));
    ASSERT_EQ(GSoundEngine->GetAudioVolumes().Count(), 1u);

    // The order of the replacement: the level's purge on the old engine, the
    // new engine, then the level's sound start.
    ASSERT_TRUE(Run("::w.PurgeCache();"));
    // The purge must have emptied the old engine's list before that engine is deleted.
    EXPECT_TRUE(GSoundEngine->GetAudioVolumes().Empty());
    DeleteSoundEngine();
    // The global is filled again before any script runs, as the world's SoundInit places the
    // volume through it.
    GSoundEngine = new CSoundEngine;
    ASSERT_TRUE(GSoundEngine->Init());
    ASSERT_TRUE(Run("::w.SoundInit();"));
    ASSERT_EQ(GSoundEngine->GetAudioVolumes().Count(), 1u);
    // Inside the volume its sound plays and its reverb is asked.
    Tick(Vec3(8.0f, -6.0f, 1.0f));
    Tick(Vec3(8.0f, -6.0f, 1.0f));
    EXPECT_TRUE(ScriptValue("CSoundEngine.IsPlayingSoundByName(\"global/a/music\")").GetBool());
    EXPECT_STREQ(GSoundEngine->GetCurrentReverbName().c_str(), "hall");

    // A second start without a purge places nothing more; unloading takes
    // the volume out.
    ASSERT_TRUE(Run("::q_Level.SoundInit();"));
    // Still one volume, though SoundInit has now run twice on this engine.
    EXPECT_EQ(GSoundEngine->GetAudioVolumes().Count(), 1u);
    // Destroy needs the handle, so the level's variable is cleared after it and not before.
    ASSERT_TRUE(Run("::CAudioVolume.Destroy(::q_Level.m_audioVolume); ::q_Level.m_audioVolume = null;"));
    EXPECT_TRUE(GSoundEngine->GetAudioVolumes().Empty());

    // A level without the calls, and no level: the world's calls do nothing.
    for (const char* level : {"::q_Level = { m_name = \"bare\" };", "::q_Level = null;"})
    {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Run(level));
        ASSERT_TRUE(Run("::w.PurgeCache(); ::w.SoundInit();"));
    }
    EXPECT_TRUE(GSoundEngine->GetAudioVolumes().Empty());
}
