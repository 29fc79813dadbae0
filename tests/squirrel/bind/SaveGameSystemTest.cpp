// QSaveGameSystem as scripts see it: the requests and their fields, the
// delayed initial save, the save writer's properties in order, the one data
// buffer, script values in save data, animation states outside a load, and
// the temporary script-data files.
#include "core/files/FileSystem.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The tests drive the one global save system and the level menu's statics, which outlive each
// test. Whatever a test changes there has to be put back in TearDown, or the next test starts with
// it.
class SaveGameSystemTest : public ScriptManagersTest
{
protected:
    void TearDown() override
    {
        // Saves still under way end first, so that none is running while the buffer is released
        // and the fields are reset.
        FinishSaves();
        GSaveSystem.DataRelease();
        GSaveSystem.m_profilesDirectory = String();
        GSaveSystem.m_activeProfile = String();
        GSaveSystem.m_tempSqbinCount = -1;
        // A blank request overwrites the fields that the last test's request left behind. It is a
        // request like any other, so it has to be finished too.
        GSaveSystem.SaveRequest(eSaveDataGame, false, false, String(), false, String(), String(), Vec3(0, 0, 0));
        FinishSaves();
        CGameMenuLevelCompleted::m_delayedSave = false;
        ScriptManagersTest::TearDown();
    }

    // A queued save runs on its thread from the next frame on: the frames
    // tick until it has ended (without a world it writes nothing).
    static void FinishSaves()
    {
        // Returns at once when nothing is being saved. The ticks are what move a queued save
        // along, so merely waiting for IsSaving to turn false would not do.
        while (GSaveSystem.IsSaving())
            GSaveSystem.Tick();
    }

    // Reads the list that keeps the order of writing, so comparing the result checks the order as
    // well as the values.
    static std::vector<std::pair<std::string, std::string>> Properties()
    {
        std::vector<std::pair<std::string, std::string>> properties;
        for (const auto& property : GSaveSystem.m_propertyOrder)
            properties.emplace_back(property.first.c_str(), property.second.c_str());
        return properties;
    }
};
} // namespace

TEST_F(SaveGameSystemTest, RequestsPassTheirFields)
{
    // Set beforehand so that the check after the request proves something: a direct request clears
    // a delayed save that is still waiting.
    CGameMenuLevelCompleted::m_delayedSave = true;
    EXPECT_TRUE(
        ScriptValue("QSaveGameSystem.SaveGameAndProfileRequest(\"gate\", true, { X = 1, Y = 2, Z = 3 })").GetBool());
    EXPECT_FALSE(CGameMenuLevelCompleted::m_delayedSave);
    EXPECT_EQ(GSaveSystem.m_requestType, eSaveDataProfileAndGame);
    EXPECT_FALSE(GSaveSystem.m_requestImmediate);
    EXPECT_FALSE(GSaveSystem.m_requestAreaInitial);
    EXPECT_FALSE(GSaveSystem.m_requestFinalSave);
    EXPECT_EQ(GSaveSystem.m_requestLevel, String(""));
    EXPECT_EQ(GSaveSystem.m_requestCheckpoint, String("gate"));
    // The name follows from the true passed as second argument; the script gives no name itself.
    EXPECT_EQ(GSaveSystem.m_requestSaveName, String("quicksave"));
    EXPECT_FLOAT_EQ(GSaveSystem.m_requestPosition.y, 2.0f);
    FinishSaves();
    ASSERT_TRUE(Run("QSaveGameSystem.SaveGameAndProfileRequest(\"gate\", false, { X = 1, Y = 2, Z = 3 });"));
    EXPECT_EQ(GSaveSystem.m_requestSaveName, String(""));
    FinishSaves();

    ASSERT_TRUE(Run("QSaveGameSystem.InitialSaveGameAndProfileRequest(\"levels/sample\", \"start\", true);"));
    EXPECT_TRUE(GSaveSystem.m_requestAreaInitial);
    EXPECT_TRUE(GSaveSystem.m_requestFinalSave);
    EXPECT_EQ(GSaveSystem.m_requestLevel, String("levels/sample"));
    EXPECT_EQ(GSaveSystem.m_requestCheckpoint, String("start"));

    // No frame ticks after the initial request, and the profile request still replaces its type.
    // Unlike the combined request above, it is marked immediate.
    ASSERT_TRUE(Run("QSaveGameSystem.SaveProfileRequest();"));
    EXPECT_EQ(GSaveSystem.m_requestType, eSaveDataProfile);
    EXPECT_TRUE(GSaveSystem.m_requestImmediate);

    // The delayed one only waits in the menu's statics.
    const int requests = GSaveSystem.m_requestCount;
    EXPECT_TRUE(ScriptValue("QSaveGameSystem.InitialSaveGameAndProfileRequestDelayed(\"l2\", \"c2\", true)").GetBool());
    // An unchanged count shows that the save system was not asked at all; the three arguments are
    // only stored for later.
    EXPECT_EQ(GSaveSystem.m_requestCount, requests);
    EXPECT_TRUE(CGameMenuLevelCompleted::m_delayedSave);
    EXPECT_EQ(CGameMenuLevelCompleted::m_delayedSaveLevelName, String("l2"));
    EXPECT_EQ(CGameMenuLevelCompleted::m_delayedSaveCheckpoint, String("c2"));
    EXPECT_TRUE(CGameMenuLevelCompleted::m_delayedSaveIsUberfinalSafe);
}

TEST_F(SaveGameSystemTest, SaveWriterPropertiesInOrderAndOneBufferAtATime)
{
    // The writer's difficulty property comes from this script object, which is why 3 turns up in
    // both lists below.
    ASSERT_TRUE(Run("QSystem.RegisterWorld({ function GetDifficulty() { return 3; } });"));
    using TProperties = std::vector<std::pair<std::string, std::string>>;
    // The writer takes the checkpoint and the initial flag from the last request, so one has to be
    // made first. The level comes from CreateSaveWriter's own argument, as this request names
    // none.
    ASSERT_TRUE(Run("QSaveGameSystem.SaveGameAndProfileRequest(\"gate\", false, { X = 0, Y = 0, Z = 0 });"));
    FinishSaves();
    EXPECT_TRUE(ScriptValue("QSaveGameSystem.CreateSaveWriter(\"levels/sample\")").GetBool());
    EXPECT_EQ(Properties(),
              (TProperties{
                  {"area_initial", "false"}, {"level", "levels/sample"}, {"checkpoint", "gate"}, {"difficulty", "3"}}));
    // A second writer before the first is finalised.
    EXPECT_FALSE(ScriptValue("QSaveGameSystem.CreateSaveWriter(\"levels/sample\")").GetBool());
    // The kind of writer makes no difference: a profile writer is refused too while a game writer
    // holds the buffer.
    EXPECT_FALSE(ScriptValue("QSaveGameSystem.CreateProfileWriter()").GetBool());

    // Releasing the data frees the single buffer; without this the next CreateSaveWriter would
    // answer false like the two above.
    GSaveSystem.DataRelease();
    ASSERT_TRUE(Run("QSaveGameSystem.InitialSaveGameAndProfileRequest(\"levels/end\", \"last\", true);"));
    EXPECT_TRUE(ScriptValue("QSaveGameSystem.CreateSaveWriter(\"levels/end\")").GetBool());
    // final_save is written only for a final save and comes last. The first list has no such entry
    // at all, rather than one saying false.
    EXPECT_EQ(Properties(), (TProperties{{"area_initial", "true"},
                                         {"level", "levels/end"},
                                         {"checkpoint", "last"},
                                         {"difficulty", "3"},
                                         {"final_save", "true"}}));
}

TEST_F(SaveGameSystemTest, DataWritesMarkerTextAndValues)
{
    EXPECT_TRUE(ScriptValue("QSaveGameSystem.CreateProfileWriter()").GetBool());
    EXPECT_EQ(GSaveSystem.m_data.m_type, eSaveDataProfile);
    EXPECT_EQ(GSaveSystem.m_data.m_capacity, 1000000u);
    // The marker and the text go in as bare characters, with no length and no terminator between
    // them.
    ASSERT_TRUE(Run("QSaveGameSystem.WriteBinaryMarker(); QSaveGameSystem.Write(\"ab\");"));
    EXPECT_TRUE(ScriptValue("QSaveGameSystem.WriteObject(5)").GetBool());
    // Built from pointer and size because the data contains zero bytes, at which a plain C string
    // would end.
    const std::string data(GSaveSystem.GetData(), GSaveSystem.GetDataSize());
    // The length 15 is given for the same reason: 3 bytes of marker, 2 of text and 10 for the
    // object. The last four are the 5, lowest byte first.
    EXPECT_EQ(data, std::string("BINab\x0D\xF0\xAD\xBA\x01\x00\x05\x00\x00\x00", 15));
}

TEST_F(SaveGameSystemTest, AnimationStatesNeedASkinnedMeshAndALoad)
{
    CTestWorld world; // scripts run only while a world exists
    // No entity was made in this world and no load is running. Either is reason enough for false,
    // so the test does not tell the two apart.
    EXPECT_FALSE(ScriptValue("QSaveGameSystem.LoadCreatureAnimationState(1)").GetBool());
    EXPECT_FALSE(ScriptValue("QSaveGameSystem.SaveCreatureAnimationState(1)").GetBool());
}

TEST_F(SaveGameSystemTest, TemporaryScriptDataFilesAndTheProfileFolder)
{
    EXPECT_EQ(ScriptValue("QSaveGameSystem.GetSavePath()").GetText(), String(""));
    GSaveSystem.m_profilesDirectory = String("profiles");
    GSaveSystem.m_activeProfile = String("ada");
    // The path is the profiles folder and the active profile joined by one backslash.
    EXPECT_EQ(ScriptValue("QSaveGameSystem.GetSavePath()").GetText(), String("profiles\\ada"));
    EXPECT_EQ(ScriptValue("QSaveGameSystem.GetActiveProfile()").GetText(), String("ada"));

    const String keep = GSaveSystem.GetTempSQBINPath(0);
    EXPECT_EQ(keep, String("profiles\\ada\\SQBIN#0.sqbin"));
    // A virtual file counts as existing for IsFileExisting, so the profile folder need not be on
    // disk.
    GFileSystem.SetVirtualFile(keep, "x", 1);
    // At -1 nothing goes.
    ASSERT_TRUE(Run("QSaveGameSystem.DeleteTempSQBINfiles();"));
    EXPECT_TRUE(GFileSystem.IsFileExisting(keep));

    GFileSystem.SetVirtualFile(GSaveSystem.GetTempSQBINPath(1), "y", 1);
    // The number is the highest index and not a count: with 1, both file 0 and file 1 are deleted.
    ASSERT_TRUE(Run("QSaveGameSystem.SetSQBINnum(1); QSaveGameSystem.DeleteTempSQBINfiles();"));
    EXPECT_FALSE(GFileSystem.IsFileExisting(keep));
    EXPECT_FALSE(GFileSystem.IsFileExisting(GSaveSystem.GetTempSQBINPath(1)));
    // Deleting sets the number back to -1, so another delete does nothing until a script sets it
    // again.
    EXPECT_EQ(GSaveSystem.m_tempSqbinCount, -1);
}
