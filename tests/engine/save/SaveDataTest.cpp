// Saves written: the data sets and their exchange, level letters, the save
// hash and file names, profile and game archives with their entries, the
// safe write that never replaces a good archive by a bad one, and the save
// requests with the saving thread and the state machine that Tick drives.
#include "core/files/FileSystem.h"
#include "core/memory/Memory.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/SaveSystem.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/save/SaveArchiveTestSupport.h"
#include "tests/engine/save/SaveTestHost.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The script side of a save: the world's SaveWorld writes a game set, the
// profile's Save a profile set, through TestSave; ::calls notes each call.
const char* const SAVE_SCRIPT = R"(
::calls <- [];
::saveWorldResult <- true;
::q_World <- {
    function SaveWorld(areaInitial, level, finalSave, checkpoint) {
        ::calls.append("SaveWorld " + level + " " + checkpoint + " " + finalSave);
        if (!::saveWorldResult) return false;
        TestSave.Create(0);
        TestSave.Property("level", "levels/sample");
        TestSave.Property("checkpoint", checkpoint);
        TestSave.Property("difficulty", "1");
        TestSave.Write("return { x = 1 }");
        return true;
    }
    qm_User = {
        qm_Profile = {
            function Save() {
                ::calls.append("Save");
                TestSave.Create(1);
                TestSave.Write("return { deaths = 3 }");
                return true;
            }
        }
    }
};
)";

// An empty type that gives the script class TestSave something to be bound to. SetUp registers the
// three functions below as its static functions, and through them the test script fills the open
// set of GSaveSystem.
struct STestSave
{
};
// The script passes plain integers: 0 opens a game set, 1 a profile set. The result is false while
// another set is open.
bool Create(int kind) { return GSaveSystem.DataCreate(static_cast<ESaveDataType>(kind)); }
bool Write(const char* text) { return GSaveSystem.DataWrite(text, static_cast<unsigned>(std::strlen(text))); }
void Property(const char* key, const char* value) { GSaveSystem.DataSetProperty(String(key), String(value)); }

// The entries of an archive on disk, in order, with their bytes.
SArchiveEntries ReadArchive(const std::string& path)
{
    SArchiveEntries entries;
    unzFile zip = unzOpen(path.c_str());
    // An archive that cannot be opened gives an empty list, so a missing file shows up as a failed
    // comparison of names.
    if (!zip)
        return entries;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip))
    {
        char name[256];
        unz_file_info info;
        unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        std::string bytes(info.uncompressed_size, '\0');
        unzOpenCurrentFile(zip);
        if (!bytes.empty())
            unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(zip);
        entries.emplace_back(name, bytes);
    }
    unzClose(zip);
    return entries;
}

std::vector<std::string> Names(const SArchiveEntries& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.first);
    return names;
}

std::string Entry(const SArchiveEntries& entries, const std::string& name)
{
    for (const auto& entry : entries)
        if (entry.first == name)
            return entry.second;
    return "<none>";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Drives the global GSaveSystem with real files, a script host and a test host in the engine's
// place. Some tests open a set with MakeGameSet or MakeProfileSet and write it at once with
// DataFinalize; others call SaveRequest, let a Tick release the saving thread and end with
// FinishSave. The archives are then read back with minizip. GSaveSystem outlives the single test,
// so SetUp gives it folders, a profile and buffers, and TearDown ends its thread, releases both
// sets and clears the request fields.
class Saves : public TGlobalStateTest<CTempFolderTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<CTempFolderTest>::SetUp();
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        fs::create_directories(Path("data/initial_shots"));
        fs::create_directories(Path("local/profiles/player"));
        m_previousAllocator = OpenScriptHostWithRootTable();
        SqPlus::SQClassDefNoConstructor<STestSave>("TestSave")
            .StaticFunc(&Create, "Create")
            .StaticFunc(&Write, "Write")
            .StaticFunc(&Property, "Property");
        ASSERT_TRUE(GSquirrel.RunCode(SAVE_SCRIPT));
        m_host.m_localDirectory = String(GamePath("local").c_str());
        // The order fixes the letters: levels/sample is a, levels/town b and level_01 c, and the
        // expected file names rely on it.
        for (const char* level : {"levels/sample", "levels/town", "level_01"})
            m_host.m_levels.PushBack(String(level));
        GSaveSystemHost.Install(m_host);
        GSaveSystem.m_profilesDirectory = String(GamePath("local/profiles").c_str());
        GSaveSystem.m_activeProfile = String("player");
        // The three work buffers come from the tagged allocator because the system gives them back
        // itself in Cleanup.
        GSaveSystem.m_archiveBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::ARCHIVE_BUFFER_SIZE, MEMTAG_SAVE));
        GSaveSystem.m_configBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
        GSaveSystem.m_bindsBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
    }
    void TearDown() override
    {
        // Cleanup comes first because it ends a saving thread that a failed test may have left
        // behind, which could still use the sets released below.
        GSaveSystem.Cleanup();
        // The open set is released, then the parked one after a swap, and the second swap restores
        // the places. A set left open would make the next test's DataCreate fail.
        GSaveSystem.DataRelease();
        GSaveSystem.SwapSaveBuffers();
        GSaveSystem.DataRelease();
        GSaveSystem.SwapSaveBuffers();
        GSaveSystem.m_profilesDirectory = String();
        GSaveSystem.m_activeProfile = String();
        GSaveSystem.m_requestSaveName = String();
        GSaveSystem.m_requestLevel = String();
        GSaveSystem.m_requestCheckpoint = String();
        GSaveSystem.m_requestLevelShot = false;
        GSaveSystem.m_requestFinalSave = false;
        GSaveSystem.m_savingIconId = -1;
        // -1 stands for no temporary script files; 0 would already mean one, the file with index
        // 0.
        GSaveSystem.m_tempSqbinCount = -1;
        GSaveSystemHost.Uninstall(m_host);
        CloseScriptHostWithRootTable(m_previousAllocator);
        TGlobalStateTest<CTempFolderTest>::TearDown();
    }

    std::vector<std::string> Calls() const { return ScriptTexts("calls"); }
    std::string ProfileFile(const std::string& name) const { return Path("local/profiles/player/" + name); }

    // A game set as the world's script writes it.
    void MakeGameSet(const char* level, const char* checkpoint, const char* difficulty)
    {
        ASSERT_TRUE(GSaveSystem.DataCreate(eSaveDataGame));
        GSaveSystem.DataSetProperty(String("level"), String(level));
        GSaveSystem.DataSetProperty(String("checkpoint"), String(checkpoint));
        GSaveSystem.DataSetProperty(String("difficulty"), String(difficulty));
        ASSERT_TRUE(GSaveSystem.DataWrite("game", 4));
    }
    void MakeProfileSet()
    {
        ASSERT_TRUE(GSaveSystem.DataCreate(eSaveDataProfile));
        ASSERT_TRUE(GSaveSystem.DataWrite("profile", 7));
    }
    // Ticks until the saving thread has ended and Tick has seen it.
    void FinishSave()
    {
        // 2 is the state of a thread that has ended. The loop does not tick, so a Tick must have
        // released the thread before: one still waiting at its gate would keep this loop running
        // forever.
        while (GSaveSystem.GetThreadState() != 2)
            std::this_thread::yield();
        // The save is over once Tick has seen the ended thread; until then IsSaving stays true and
        // another request is refused.
        GSaveSystem.Tick();
        ASSERT_FALSE(GSaveSystem.IsSaving());
    }
    // Neither immediate nor final, so the request goes to the saving thread. The level is left
    // empty: the script's set supplies levels/sample, which gives the a in the file name, while
    // the checkpoint is handed on to SaveWorld.
    bool QuickSave()
    {
        return GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false, String("cp_start"),
                                       String("quicksave"), Vec3(1.0f, 2.0f, 3.0f));
    }

    CTestSaveSystemHost m_host;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

bool Logged(const CWarningLog& log, const std::string& line)
{
    return std::find(log.m_lines.begin(), log.m_lines.end(), line) != log.m_lines.end();
}
} // namespace

// --- Data sets, their exchange and level letters ---

TEST_F(Saves, ASecondCreateKeepsTheOpenSetAndWritesGrowOnlyWhenShort)
{
    ASSERT_TRUE(GSaveSystem.DataCreate(eSaveDataGame));
    GSaveSystem.DataSetProperty(String("level"), String("town"));
    ASSERT_TRUE(GSaveSystem.DataWrite("abc", 3));
    // The refused call must leave type, bytes and properties of the open set alone, since whoever
    // opened it may still be writing.
    EXPECT_FALSE(GSaveSystem.DataCreate(eSaveDataProfile));
    EXPECT_EQ(GSaveSystem.m_data.m_type, eSaveDataGame);
    EXPECT_EQ(std::string(GSaveSystem.GetData(), GSaveSystem.GetDataSize()), "abc");
    EXPECT_EQ(GSaveSystem.m_data.m_properties[String("level")], String("town"));

    // The address is kept to show that the buffer does not move: the 3 bytes and DATA_INITIAL_SIZE
    // - 3 more fill it exactly, without growth.
    const char* before = GSaveSystem.GetData();
    EXPECT_TRUE(GSaveSystem.DataWrite("", 0));
    EXPECT_EQ(GSaveSystem.GetDataSize(), 3u);
    std::vector<char> fill(CSaveSystem::DATA_INITIAL_SIZE - 3, 'x');
    EXPECT_TRUE(GSaveSystem.DataWrite(fill.data(), unsigned(fill.size())));
    EXPECT_EQ(GSaveSystem.m_data.m_capacity, CSaveSystem::DATA_INITIAL_SIZE);
    EXPECT_EQ(GSaveSystem.GetData(), before);
    EXPECT_TRUE(GSaveSystem.DataWrite("y", 1));
    // One byte more than fits: the new capacity is the size now needed, DATA_INITIAL_SIZE + 1,
    // with DATA_GROWTH on top for the writes that follow.
    EXPECT_EQ(GSaveSystem.m_data.m_capacity, CSaveSystem::DATA_INITIAL_SIZE + 1 + CSaveSystem::DATA_GROWTH);
    EXPECT_EQ(GSaveSystem.GetData()[CSaveSystem::DATA_INITIAL_SIZE], 'y');
}

TEST_F(Saves, SwapSaveBuffersExchangesEverySetField)
{
    ASSERT_TRUE(GSaveSystem.DataCreate(eSaveDataProfile));
    for (const char* key : {"k", "level", "checkpoint", "difficulty"})
        GSaveSystem.DataSetProperty(String(key), String(key) + "-value");
    ASSERT_TRUE(GSaveSystem.DataWrite("ab", 2));
    BinarySerialization::CBinarySerializer* serializer = GSaveSystem.GetBinarySerializer();
    const char* buffer = GSaveSystem.GetData();
    // Gives the spare set the other type, so that the exchange of m_type shows as well.
    GSaveSystem.m_dataSpare.m_type = eSaveDataGame;

    GSaveSystem.SwapSaveBuffers();
    const CSaveSystem::SSaveData& spare = GSaveSystem.m_dataSpare;
    EXPECT_EQ(spare.m_type, eSaveDataProfile);
    EXPECT_EQ(spare.m_properties.Count(), 4u);
    EXPECT_EQ(spare.m_buffer, buffer);
    EXPECT_EQ(spare.m_capacity, CSaveSystem::DATA_INITIAL_SIZE);
    EXPECT_EQ(spare.m_size, 2u);
    EXPECT_EQ(spare.m_serializer, serializer);
    EXPECT_EQ(GSaveSystem.m_data.m_type, eSaveDataGame);
    EXPECT_EQ(GSaveSystem.m_data.m_buffer, nullptr);
    EXPECT_EQ(GSaveSystem.m_data.m_serializer, nullptr);
    EXPECT_TRUE(GSaveSystem.m_data.m_properties.Empty());
    // The fresh set opens while the other is parked, and the parked one
    // comes back whole.
    EXPECT_TRUE(GSaveSystem.DataCreate(eSaveDataGame));
    GSaveSystem.SwapSaveBuffers();
    // The loop below would pass on an empty map too; the count proves that it saw the four
    // properties.
    uint32_t walked = 0;
    for (const auto& property : GSaveSystem.m_data.m_properties)
    {
        EXPECT_EQ(property.second, property.first + "-value");
        ++walked;
    }
    EXPECT_EQ(walked, 4u);
    EXPECT_EQ(GSaveSystem.m_data.m_buffer, buffer);
}

TEST_F(Saves, LevelLettersNameListedLevelsAndZIsUnknown)
{
    struct SCase
    {
        const char* level;
        const char* letter;
        const char* chapter;
    };
    // A listed level's chapter is its place counted from 1, and its letter counts from a: level_01
    // is third, so c and 3. An unlisted level gives z and 0.
    for (const SCase& c : {SCase{"levels/sample", "a", "1"}, SCase{"level_01", "c", "3"}, SCase{"nowhere", "z", "0"}})
    {
        EXPECT_EQ(GSaveSystem.LevelToIndex(String(c.level)), String(c.letter)) << c.level;
        EXPECT_EQ(GSaveSystem.GetChapterNumber(String(c.level)), String(c.chapter)) << c.level;
    }
    EXPECT_EQ(GSaveSystem.IndexToLevel(String("c")), String("level_01"));
    EXPECT_EQ(GSaveSystem.IndexToLevel(String("d")), String("unknown"));
    EXPECT_EQ(GSaveSystem.IndexToLevel(String("z")), String("unknown"));

    // From the 26th level on the letter would leave the alphabet or read
    // as another level's: all of them are unknown.
    m_host.m_levels.Clear();
    // With l0 as a, l24 is the 25th level and gets y. l25 would get z, which already means
    // unknown, and counting on to l28 would give the character }.
    for (int i = 0; i < 30; ++i)
        m_host.m_levels.PushBack(String::PrintfToString("l%d", i));
    EXPECT_EQ(GSaveSystem.LevelToIndex(String("l24")), String("y"));
    EXPECT_EQ(GSaveSystem.LevelToIndex(String("l25")), String("z"));
    EXPECT_EQ(GSaveSystem.LevelToIndex(String("l28")), String("z"));
    EXPECT_EQ(GSaveSystem.IndexToLevel(String("z")), String("unknown"));
}

// --- Hash and names ---

TEST_F(Saves, GameSavesAreNamedByTheRequestOrTheHash)
{
    struct SCase
    {
        const char* level;
        const char* checkpoint;
        const char* saveName;
        bool levelShot;
        const char* file;
        const char* hashLine; // empty: none logged
    };
    // The name is the requested one or, without it, the hash of level, checkpoint and difficulty;
    // an empty checkpoint gives no hash, and the name stays empty. The letter in the file name is
    // the level's, z when it is not listed, and the last digit is 1 when a level shot was
    // requested.
    const SCase cases[] = {
        {"level_01", "cp_start", "", true, "save_f25bb413f30902e3x1xcx0x1.bin",
         "Saving hash: level_01/cp_start/1 -> f25bb413f30902e3\n"},
        {"level_01", "", "", true, "save_x1xcx0x1.bin", ""},
        {"levels/sample", "cp_start", "quicksave", true, "save_quicksavex1xax0x1.bin", ""},
        {"elsewhere", "cp", "named", false, "save_namedx1xzx0x0.bin", ""},
    };
    for (const SCase& c : cases)
    {
        CWarningLog log(LOG_INFO);
        GSaveSystem.m_requestSaveName = String(c.saveName);
        GSaveSystem.m_requestLevelShot = c.levelShot;
        m_host.m_shotReady = c.levelShot;
        MakeGameSet(c.level, c.checkpoint, "1");
        EXPECT_TRUE(GSaveSystem.DataFinalize()) << c.file;
        EXPECT_TRUE(fs::exists(ProfileFile(c.file))) << c.file;
        const bool hashed = std::any_of(log.m_lines.begin(), log.m_lines.end(),
                                        [](const std::string& line) { return line.rfind("Saving hash", 0) == 0; });
        EXPECT_EQ(hashed, *c.hashLine != 0) << c.file;
        if (*c.hashLine)
        {
            EXPECT_TRUE(Logged(log, c.hashLine));
        }
    }
}

// --- Archives ---

TEST_F(Saves, ProfileArchivesKeepThePreviousOneAsTheirBackup)
{
    // An external profile gets steam="1" in its meta element. TearDown does not reset this flag,
    // so the test does it at its end.
    GSaveSystem.m_activeProfileIsExternal = true;
    CWarningLog log(LOG_INFO);
    MakeProfileSet();
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    // DataFinalize releases the set it has written, which is what lets the second MakeProfileSet
    // below open one.
    EXPECT_EQ(GSaveSystem.GetData(), nullptr);
    EXPECT_FALSE(fs::exists(ProfileFile("profile.binb")));
    const std::string first = ReadFile(ProfileFile("profile.bin"));
    const SArchiveEntries entries = ReadArchive(ProfileFile("profile.bin"));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"meta", "bin"}));
    EXPECT_EQ(Entry(entries, "bin"), "profile");
    const std::string meta = Entry(entries, "meta");
    const size_t version = meta.find("version=\"2.0\"");
    const size_t steam = meta.find("steam=\"1\"");
    const size_t timestamp = meta.find("timestamp=\"");
    // npos is the largest value, so a missing version or steam breaks one of the two comparisons,
    // and a missing timestamp is caught by the last check.
    EXPECT_TRUE(version < steam && steam < timestamp && timestamp != std::string::npos) << meta;
    const std::string path = GSaveSystem.m_profilesDirectory.c_str() + std::string("\\player\\profile.bin");
    // The line is logged with the first save as well, when there is no earlier archive to back up.
    EXPECT_TRUE(Logged(log, "Saving backup profile: " + path + "\n"));
    EXPECT_TRUE(fs::exists(ProfileFile("config.cfg")));

    MakeProfileSet();
    // Asking for the serializer creates it, and a set that has one gets a bindata entry between
    // meta and bin.
    GSaveSystem.GetBinarySerializer();
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    EXPECT_EQ(ReadFile(ProfileFile("profile.binb")), first);
    EXPECT_EQ(Names(ReadArchive(ProfileFile("profile.bin"))), (std::vector<std::string>{"meta", "bindata", "bin"}));
    EXPECT_EQ(GSaveSystem.m_data.m_serializer, nullptr);
    GSaveSystem.m_activeProfileIsExternal = false;
}

TEST_F(Saves, GameArchivesHoldMetaStatesBinTheShotAndTheTemporaryFiles)
{
    GSaveSystem.m_requestSaveName = String("g");
    GSaveSystem.m_requestLevelShot = true;
    m_host.m_shotReady = true;
    MakeGameSet("levels/sample", "cp", "1");
    GSaveSystem.GetBinarySerializer();
    GFileSystem.SetVirtualFile(GSaveSystem.GetTempSQBINPath(0), "zero", 4);
    GFileSystem.SetVirtualFile(GSaveSystem.GetTempSQBINPath(2), "two", 3);
    // The number is the highest index, not a count. Files 0 and 2 exist and 1 does not, so the
    // save has to go through 0 to 2 and pass over the gap without failing.
    GSaveSystem.SetSQBINnum(2);
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    const SArchiveEntries entries = ReadArchive(ProfileFile("save_gx1xax0x1.bin"));
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{"meta", "bindata", "bin", "screenshot", "SQBIN#0.sqbin", "SQBIN#2.sqbin"}));
    EXPECT_NE(Entry(entries, "meta").find("level=\"levels/sample\""), std::string::npos);
    EXPECT_EQ(Entry(entries, "meta").find("steam="), std::string::npos);
    EXPECT_EQ(Entry(entries, "screenshot"), std::string(m_host.m_shot.begin(), m_host.m_shot.end()));
    EXPECT_EQ(Entry(entries, "SQBIN#2.sqbin"), "two");
    EXPECT_EQ(m_host.m_shotReleases, 1);
    EXPECT_EQ(GSaveSystem.m_tempSqbinCount, -1);
    // Removing returns false because the save has already taken the files away, so they cannot end
    // up in the next archive.
    for (int i = 0; i <= 2; ++i)
        EXPECT_FALSE(GFileSystem.RemoveVirtualFile(GSaveSystem.GetTempSQBINPath(i))) << i;
}

TEST_F(Saves, WithoutALevelShotTheInitialShotIsStoredWholeOrNone)
{
    // Larger than the first read buffer: read again, larger, and whole.
    const std::string png = IncompressibleBytes(CSaveSystem::MAX_SHOT_SIZE_WITH_MARGIN + 10);
    WriteText("data/initial_shots/initialshot_town.png", png);
    struct SCase
    {
        const char* level;
        bool stored;
        const char* warning;
    };
    // The shot is looked up by the level of the request. The set's own level is town in the three
    // rows, which is not in the list (levels/town is), hence the z in the file names. A level name
    // with path parts gets no shot, like a level without a file.
    const SCase cases[] = {
        {"town", true, "MAX_SHOT_SIZE_WITH_MARGIN constant is too low. Plz increase it to at least 775288!\n"},
        {"missing", false, "COULDN'T DO INITIALSHOT!!!!\n"},
        {"../initial_shots/initialshot_town", false, "COULDN'T DO INITIALSHOT!!!!\n"},
    };
    for (const SCase& c : cases)
    {
        CWarningLog log;
        // The third level name contains slashes, which would split the save's file name, so that
        // row saves under up.
        GSaveSystem.m_requestSaveName = String(c.level[0] == '.' ? "up" : c.level);
        GSaveSystem.m_requestLevelShot = false;
        GSaveSystem.m_requestLevel = String(c.level);
        MakeGameSet("town", "cp", "1");
        ASSERT_TRUE(GSaveSystem.DataFinalize());
        const std::string file = std::string("save_") + (c.level[0] == '.' ? "up" : c.level) + "x1xzx0x0.bin";
        const SArchiveEntries entries = ReadArchive(ProfileFile(file));
        EXPECT_EQ(Entry(entries, "screenshot"), c.stored ? png : "<none>") << c.level;
        // The save succeeds in the three rows: a missing shot costs one warning and the screenshot
        // entry.
        EXPECT_EQ(log.m_lines, (std::vector<std::string>{c.warning})) << c.level;
    }
}

// --- A good archive is never replaced by a bad one ---

TEST_F(Saves, FailedProfileSavesLeaveTheArchiveAndItsBackupAsTheyWere)
{
    // Two good saves, because the backup appears with the second one; the rows below need both
    // files to compare against.
    MakeProfileSet();
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    MakeProfileSet();
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    const std::string archive = ReadFile(ProfileFile("profile.bin"));
    const std::string backup = ReadFile(ProfileFile("profile.binb"));

    struct SCase
    {
        const char* name;
        std::function<void()> prepare;
        const char* reason;
    };
    // deflate cannot shrink these bytes, so 1000 more than ARCHIVE_BUFFER_SIZE are still too many
    // after compression.
    const std::string big = IncompressibleBytes(CSaveSystem::ARCHIVE_BUFFER_SIZE + 1000);
    // The first two rows put a directory where a temporary file has to be written, once for the
    // archive and once for its backup. The last two make the set itself too large, once in its
    // data and once in the properties that go into meta.
    const SCase cases[] = {
        {"unwritable", [&] { fs::create_directory(ProfileFile("profile.bin.tmp")); }, "(write: "},
        {"backup not made", [&] { fs::create_directory(ProfileFile("profile.binb.tmp")); }, "(backup: "},
        {"archive too big", [&] { GSaveSystem.DataWrite(big.data(), unsigned(big.size())); },
         "(archive above its work buffer)"},
        {"meta cut", [&] { GSaveSystem.DataSetProperty(String("long"), String(std::string(70000, 'm').c_str())); },
         "(meta above its node buffer)"},
    };
    for (const SCase& c : cases)
    {
        // The set has to be open before prepare, since two rows write into it. That it opens again
        // in the next row shows that a failed save releases its set.
        MakeProfileSet();
        c.prepare();
        CWarningLog log(LOG_ERROR);
        EXPECT_FALSE(GSaveSystem.DataFinalize()) << c.name;
        ASSERT_EQ(log.m_lines.size(), 1u) << c.name;
        EXPECT_EQ(log.m_lines[0].rfind("Cannot write save file: ", 0), 0u) << c.name;
        EXPECT_NE(log.m_lines[0].find(c.reason), std::string::npos) << log.m_lines[0];
        EXPECT_EQ(GSaveSystem.GetData(), nullptr) << c.name;
        EXPECT_EQ(ReadFile(ProfileFile("profile.bin")), archive) << c.name;
        EXPECT_EQ(ReadFile(ProfileFile("profile.binb")), backup) << c.name;
        // Asks for a regular file because the first row's directory still stands there; what must
        // not remain is a partly written archive.
        EXPECT_FALSE(fs::is_regular_file(ProfileFile("profile.bin.tmp"))) << c.name;
        // The obstacles have to go before the next row, which would otherwise fail for this row's
        // reason.
        fs::remove_all(ProfileFile("profile.bin.tmp"));
        fs::remove_all(ProfileFile("profile.binb.tmp"));
    }
}

TEST_F(Saves, ATemporaryFileTooLargeToStoreFailsTheGameSave)
{
    GSaveSystem.m_requestSaveName = String("t");
    GSaveSystem.m_requestLevelShot = true;
    m_host.m_shotReady = true;
    MakeGameSet("levels/sample", "cp", "1");
    ASSERT_TRUE(GSaveSystem.DataFinalize());
    const std::string old = ReadFile(ProfileFile("save_tx1xax0x1.bin"));

    GSaveSystem.m_requestSaveName = String("t");
    m_host.m_shotReady = true;
    MakeGameSet("levels/sample", "cp", "1");
    // 40000 equal bytes would deflate to very little, so the failure shows that the limit of
    // 32,768 applies to the size before compression.
    const std::string large(40000, 's');
    GFileSystem.SetVirtualFile(GSaveSystem.GetTempSQBINPath(0), large.data(), uint32_t(large.size()));
    GSaveSystem.SetSQBINnum(0);
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(GSaveSystem.DataFinalize());
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_NE(log.m_lines[0].find("(temporary script file above 32,768 bytes)"), std::string::npos);
    EXPECT_EQ(ReadFile(ProfileFile("save_tx1xax0x1.bin")), old);
    // The temporary file is taken away after a failed save too, as after a good one.
    EXPECT_FALSE(GFileSystem.RemoveVirtualFile(GSaveSystem.GetTempSQBINPath(0)));
}

TEST_F(Saves, AProfileWhoseSettingsDoNotFitKeepsItsConfigurationFiles)
{
    WriteText("local/profiles/player/config.cfg", "kept\r\n");
    // A configuration buffer too small for any line.
    GFree(GSaveSystem.m_configBuffer);
    GSaveSystem.m_configBuffer = nullptr;
    MakeProfileSet();
    // The result speaks for the archive and not for the settings: it is true although the
    // configuration text was not written.
    EXPECT_TRUE(GSaveSystem.DataFinalize());
    EXPECT_TRUE(fs::exists(ProfileFile("profile.bin")));
    EXPECT_EQ(ReadFile(ProfileFile("config.cfg")), "kept\r\n");
}

// --- Requests, the saving thread and the state machine ---

TEST_F(Saves, AQueuedSaveWaitsForTheNextTickThenWritesProfileAndGame)
{
    // Start time for two measurements below: the total logged at 10.5, which is 0.5 s or 500.00
    // ms, and the 3 s of the icon.
    m_host.m_engineTime = 10.0f;
    CWarningLog log(LOG_INFO);
    ASSERT_TRUE(QuickSave());
    EXPECT_TRUE(GSaveSystem.IsSaving());
    // -1 is the state of a thread that waits at its gate; a Tick with the pause in effect opens
    // it.
    EXPECT_EQ(GSaveSystem.GetThreadState(), -1);
    EXPECT_EQ(m_host.m_pauseWord, 1u);
    // SaveRequest makes these host calls itself, before it returns and before a Tick, in this
    // order.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"start icon", "store render state", "take 512x256"}));
    EXPECT_EQ(GSaveSystem.m_saveCount, -1);
    // Behind its gate the thread has run no script.
    EXPECT_TRUE(Calls().empty());
    // A second request while this one runs.
    EXPECT_FALSE(QuickSave());
    // An immediate profile save is refused as well: it would run on the caller and use the same
    // sets as the waiting thread.
    EXPECT_FALSE(
        GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0, 0, 0)));

    // A Tick in the request's frame, before the pause has taken effect.
    m_host.m_pauseInEffect = false;
    GSaveSystem.Tick();
    EXPECT_EQ(GSaveSystem.GetThreadState(), -1);
    EXPECT_TRUE(Calls().empty());
    m_host.m_pauseInEffect = true;
    GSaveSystem.Tick();
    m_host.m_engineTime = 10.5f;
    FinishSave();
    // The profile's script runs first, then the world's. The two blanks after SaveWorld enclose
    // the empty level of the request, and false is its finalSave argument.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Save", "SaveWorld  cp_start false"}));
    EXPECT_EQ(m_host.m_pauseWord, 0u);
    EXPECT_TRUE(Logged(log, "SaveRequest: profile and game\n"));
    EXPECT_TRUE(Logged(log, "saving total: 500.00 ms\n"));
    EXPECT_EQ(Names(ReadArchive(ProfileFile("profile.bin"))), (std::vector<std::string>{"meta", "bin"}));
    const SArchiveEntries game = ReadArchive(ProfileFile("save_quicksavex1xax0x1.bin"));
    EXPECT_EQ(Entry(game, "bin"), "return { x = 1 }");
    for (const char* property : {"level=\"levels/sample\"", "checkpoint=\"cp_start\"", "difficulty=\"1\""})
        EXPECT_NE(Entry(game, "meta").find(property), std::string::npos) << Entry(game, "meta");
    EXPECT_EQ(m_host.m_shotReleases, 1);

    // The icon shows until more than 3 s of engine time have passed.
    m_host.m_engineTime = 13.0f;
    // The icon's time runs from the request at 10.0 and not from the end at 10.5: 13.0 makes
    // exactly 3 s and keeps the icon, 13.01 is past it.
    GSaveSystem.Tick();
    EXPECT_EQ(GSaveSystem.m_savingIconId, 7);
    m_host.m_engineTime = 13.01f;
    GSaveSystem.Tick();
    EXPECT_EQ(GSaveSystem.m_savingIconId, -1);
    EXPECT_EQ(m_host.m_calls.back(), "stop icon 7");
    // Another save can start and its sets open.
    ASSERT_TRUE(QuickSave());
    GSaveSystem.Tick();
    FinishSave();
    EXPECT_TRUE(fs::exists(ProfileFile("profile.binb")));
}

// Without a level shot the thread gives up after its wait limit, which does
// not run down while the renderer holds the shot back for a level still
// being created (up to the creation wait): a shot drawn once the level is
// there is still stored.
TEST_F(Saves, TheLevelShotWaitGivesUpAfterItsLimitPlusTheTimeCreationsHoldTheShot)
{
    constexpr int Limit = CSaveSystem::LEVEL_SHOT_WAIT_STEPS;
    constexpr int CreationLimit = CSaveSystem::LEVEL_SHOT_CREATION_WAIT_STEPS;
    struct SCase
    {
        const char* name;
        int creationPolls;
        int readyAtSleep; // 0: never
        int sleeps;
        bool stored;
    };
    // Steps spent on creations do not count against the limit, so 30 of them give 30 + Limit
    // sleeps, while 1000 are cut off at CreationLimit. In the last row the shot is ready at sleep
    // 40, ten steps after the creations end, and the wait stops there instead of using up Limit.
    const SCase cases[] = {
        {"nothing being created, no shot", 0, 0, Limit, false},
        {"creations for a while, no shot", 30, 0, 30 + Limit, false},
        {"creations that never end, no shot", 1000, 0, CreationLimit + Limit, false},
        {"the shot once creations are done", 30, 40, 40, true},
    };
    const std::string gaveUp = "Cannot take screenshot, waited 2s and still !GRender.LevelShotIsReady()\n";
    for (const SCase& c : cases)
    {
        // With this off, asking for the shot does not make it ready, so the thread has to wait.
        m_host.m_shotReadyOnTake = false;
        m_host.m_shotReady = false;
        m_host.m_sleeps = 0;
        m_host.m_creationPolls = c.creationPolls;
        m_host.m_shotReadyAtSleep = c.readyAtSleep;
        CWarningLog log(LOG_ERROR);
        // The release count runs on from row to row, unlike the sleeps, so the check below uses
        // the difference.
        const int releases = m_host.m_shotReleases;
        ASSERT_TRUE(QuickSave()) << c.name;
        GSaveSystem.Tick();
        FinishSave();
        EXPECT_EQ(m_host.m_sleeps, c.sleeps) << c.name;
        // Released once, also when given up: a shot arriving late must not
        // stay issued and refuse the next save's.
        EXPECT_EQ(m_host.m_shotReleases - releases, 1) << c.name;
        EXPECT_EQ(log.m_lines, c.stored ? std::vector<std::string>{} : std::vector<std::string>{gaveUp}) << c.name;
        const auto entries = ReadArchive(ProfileFile("save_quicksavex1xax0x1.bin"));
        // Giving up costs the screenshot entry and not the save.
        EXPECT_EQ(Names(entries), c.stored ? (std::vector<std::string>{"meta", "bin", "screenshot"})
                                           : (std::vector<std::string>{"meta", "bin"}))
            << c.name;
    }
}

TEST_F(Saves, AFailedSaveWorldEndsTheSaveWithNothingWritten)
{
    // With this flag off, the script's SaveWorld returns false before it opens a set, after the
    // profile's Save has made its own.
    ASSERT_TRUE(GSquirrel.RunCode("::saveWorldResult = false;"));
    ASSERT_TRUE(QuickSave());
    GSaveSystem.Tick();
    FinishSave();
    EXPECT_EQ(m_host.m_pauseWord, 0u);
    // A queued save writes the profile archive once the world's script has succeeded too, so none
    // appears here.
    EXPECT_FALSE(fs::exists(ProfileFile("profile.bin")));
    EXPECT_TRUE(fs::is_empty(Path("local/profiles/player")));
    // Nothing it left open refuses the next save.
    ASSERT_TRUE(GSquirrel.RunCode("::saveWorldResult = true;"));
    ASSERT_TRUE(QuickSave());
    GSaveSystem.Tick();
    FinishSave();
    EXPECT_TRUE(fs::exists(ProfileFile("save_quicksavex1xax0x1.bin")));
}

TEST_F(Saves, RequestsAreRefusedSilentlyInBenchmarksAndDuringLoads)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        m_host.m_benchmark = mode == 0;
        m_host.m_loadingState = mode == 1 ? 1 : 0;
        CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
        EXPECT_FALSE(QuickSave());
        EXPECT_FALSE(
            GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0, 0, 0)));
        EXPECT_TRUE(log.m_lines.empty());
        EXPECT_FALSE(GSaveSystem.IsSaving());
    }
    // The loading state of the second round is still set here.
    EXPECT_FALSE(GSaveSystem.CanSaveGame());
}

TEST_F(Saves, ImmediateAndFinalSavesRunOnTheCaller)
{
    EXPECT_TRUE(
        GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Vec3(0, 0, 0)));
    EXPECT_TRUE(fs::exists(ProfileFile("profile.bin")));
    // A game set alone cannot be saved immediately, and the call list below shows that no script
    // ran for it: the two Save calls belong to the requests before and after.
    EXPECT_FALSE(
        GSaveSystem.SaveRequest(eSaveDataGame, true, false, String(), false, String(), String(), Vec3(0, 0, 0)));

    EXPECT_TRUE(GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, true, String("levels/sample"), true,
                                        String("end"), String(), Vec3(0, 0, 0)));
    EXPECT_FALSE(GSaveSystem.IsSaving());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Save", "Save", "SaveWorld levels/sample end true"}));
    EXPECT_TRUE(fs::exists(ProfileFile("profile.binb")));
    // This path asks the host for no icon, render state or shot, since there is no thread to wait
    // for.
    EXPECT_TRUE(m_host.m_calls.empty());

    // The game is not written when the profile was not.
    ASSERT_TRUE(GSquirrel.RunCode("::calls.clear();"));
    // The directory blocks the temporary file of the profile archive. The calls then hold Save
    // alone, so SaveWorld was not even run.
    fs::create_directory(ProfileFile("profile.bin.tmp"));
    EXPECT_FALSE(GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, true, String("levels/sample"), true,
                                         String("end2"), String(), Vec3(0, 0, 0)));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Save"}));
}

TEST_F(Saves, CleanupDuringAQueuedSaveEndsItsThreadFirst)
{
    ASSERT_TRUE(QuickSave());
    // The thread is still at its gate, so Cleanup has to let it end without running a script, and
    // wait for that before it frees the buffers the thread would use.
    GSaveSystem.Cleanup();
    EXPECT_FALSE(GSaveSystem.IsSaving());
    EXPECT_EQ(GSaveSystem.m_archiveBuffer, nullptr);
    EXPECT_TRUE(Calls().empty());
}

// Frames tick on the main thread while the saving thread writes: what both
// touch goes through the state word's lock (run under ThreadSanitizer).
TEST_F(Saves, FramesTickWhileTheSavingThreadWrites)
{
    for (int save = 0; save < 3; ++save)
    {
        ASSERT_TRUE(QuickSave());
        // An early Tick of this loop opens the gate and a late one closes the save; the ones in
        // between run side by side with the thread.
        while (GSaveSystem.IsSaving())
            GSaveSystem.Tick();
    }
    EXPECT_TRUE(fs::exists(ProfileFile("save_quicksavex1xax0x1.bin")));
}
