// Saves loaded back and listed: the acceptance rules of a save's meta, the
// difficulty applied, the script data's two forms, the temporary script
// files registered and removed, damaged saves refused with nothing left
// behind, the list with its counts and order, the screenshots published as
// pictures the texture manager opens by the save's name, deletion, and
// resuming the newest save that loads. Archives are written by the test
// with the save system's archive writer.
#include "core/base/ByteStream.h"
#include "core/files/FileSystem.h"
#include "core/memory/Memory.h"
#include "engine/console/CVar.h"
#include "engine/resource/Image.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelSerialization.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/save/SaveArchiveTestSupport.h"
#include "tests/engine/save/SaveTestHost.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The world's LoadWorld notes the value's "x" (or "none") and the
// area-entry flag, and answers ::loadResult; SetDifficulty notes its value.
const char* const LOAD_SCRIPT = R"(
::calls <- [];
::loadResult <- true;
::q_World <- {
    function LoadWorld(value, areaInitial) {
        ::calls.append("LoadWorld " + (("x" in value) ? value.x : "none") + " " + areaInitial);
        return ::loadResult;
    }
    function SetDifficulty(d) { ::calls.append("SetDifficulty " + d); }
};
)";

// The attributes go in as they stand, without escaping, so the caller writes the quotes:
// version="2.0" becomes <meta version="2.0"/>.
std::string Meta(const std::string& attributes) { return "<meta " + attributes + "/>"; }

// A script value serialized behind the marker, as the world's SaveWorld
// writes it.
std::string BinaryScriptData(const char* expression)
{
    // Collects what the writer puts out in a string. Write reports the full count, so the writer
    // does not see a short write, and m_bytes grows in the order of the calls.
    class CStringSink : public IByteSink
    {
    public:
        bool IsValid() const override { return true; }
        uint32_t Write(const void* bytes, uint32_t count) override
        {
            m_bytes.append(static_cast<const char*>(bytes), count);
            return count;
        }
        std::string m_bytes;
    } sink;
    // The format header goes through the same sink before the writer starts, so the result is laid
    // out as the three letters BIN, the header, then the value. The first two must stay in front,
    // because the load tells serialized data from script text by its beginning.
    const uint32_t header = SquirrelSerialization::FORMAT2_HEADER;
    sink.Write(&header, sizeof(header));
    CSquirrelWrite writer(sink);
    // An EXPECT, because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns a string. After a failure the caller still gets the bytes written so
    // far.
    EXPECT_TRUE(writer.Put(ScriptValue(expression)));
    return "BIN" + sink.m_bytes;
}

// Gives each test a temporary folder with an empty profile "player", an open script host running
// LOAD_SCRIPT, and a save system host that knows three levels. Tests write archives with
// WriteSave, act on the global GSaveSystem, and read from Calls() what reached the world script.
// The save system and the script host are globals, so whatever SetUp sets there, TearDown must
// undo.
class Loads : public TGlobalStateTest<CTempFolderTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<CTempFolderTest>::SetUp();
        // Relative paths opened during a test resolve inside the temporary folder from here on, so
        // the working directory is changed before the profile's directories and the save system
        // are set up.
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        fs::create_directories(Path("local/profiles/player"));
        m_previousAllocator = OpenScriptHostWithRootTable();
        // Needs the root table opened just before. It creates ::calls, which Calls() and
        // ClearCalls() rely on.
        ASSERT_TRUE(GSquirrel.RunCode(LOAD_SCRIPT));
        // The encoded names depend on these levels: the field "a" in quicksavex1xax0x1 is expected
        // to give levels/sample. Changing the list or its order changes what those names mean.
        for (const char* level : {"levels/sample", "levels/town", "level_01"})
            m_host.m_levels.PushBack(String(level));
        GSaveSystemHost.Install(m_host);
        GSaveSystem.m_profilesDirectory = String(GamePath("local/profiles").c_str());
        GSaveSystem.m_activeProfile = String("player");
    }
    // Undoes SetUp roughly backwards. Temporary files are deleted while the profile's directory is
    // still set, and the script host is closed after the save system has let go of its
    // deserializer.
    void TearDown() override
    {
        GSaveSystem.DeleteTempSQBINfiles();
        GSaveSystem.ClearSaveVirtualFiles();
        GSaveSystem.m_profilesDirectory = String();
        GSaveSystem.m_activeProfile = String();
        // -1 marks a count as unknown, which makes the next CountSaves list the directory again. A
        // count left standing would answer the next test with this test's saves.
        GSaveSystem.m_saveCount = -1;
        GSaveSystem.m_saveCountPlus = -1;
        GSaveSystemHost.Uninstall(m_host);
        CloseScriptHostWithRootTable(m_previousAllocator);
        TGlobalStateTest<CTempFolderTest>::TearDown();
    }

    // The archive's path as the save system logs it.
    std::string GameSaveFile(const std::string& name) const
    {
        return GamePath("local/profiles/player/" + name + ".bin");
    }
    // Replaces a save of the same name, so tests can change one between loads. A failed ASSERT in
    // here leaves this helper but not the calling test, which then goes on without the new
    // archive.
    void WriteSave(const std::string& name, const SArchiveEntries& entries) const
    {
        const std::string archive = BuildArchive(entries);
        ASSERT_FALSE(archive.empty());
        WriteText("local/profiles/player/" + name + ".bin", archive);
    }
    // Writes the bytes without going through BuildArchive, for content that is damaged or is no
    // archive.
    void WriteSaveBytes(const std::string& name, const std::string& bytes) const
    {
        WriteText("local/profiles/player/" + name + ".bin", bytes);
    }
    // The world's calls in the order they were made, such as "LoadWorld 7 false". An empty result
    // proves that a refused load did not get as far as the world script.
    std::vector<std::string> Calls() const { return ScriptTexts("calls"); }
    void ClearCalls() { ASSERT_TRUE(GSquirrel.RunCode("::calls.clear();")); }

    // Starts at 1, a value that no tested load applies: save_hard brings 2, and a meta without a
    // difficulty gives 0. A load that touches the variable therefore shows.
    CVar m_difficulty{String("g_difficulty"), String("1"), 0, CVar::CVarInformation("", CVar::eTypeInt)};
    CTestSaveSystemHost m_host;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

// Plain script text, which the load runs to get its value. The world then notes "LoadWorld 7"
// followed by the area-entry flag.
const char* const TEXT_DATA = "return { x = 7 }";

// A PNG of one grey value; empty when it cannot be encoded.
std::string PlainPNG(unsigned width, unsigned height, unsigned char value)
{
    // The value fills all four channels, alpha included. The width is widened to size_t first, so
    // the product is not computed in unsigned.
    const std::vector<unsigned char> pixels(size_t(width) * height * 4, value);
    unsigned char* png = nullptr;
    size_t size = 0;
    std::string bytes;
    // lodepng returns 0 on success; on an error the string stays empty, which the callers assert
    // against.
    if (lodepng_encode32(&png, &size, pixels.data(), width, height) == 0)
        bytes.assign(reinterpret_cast<char*>(png), size);
    // lodepng allocates the output with malloc, so it is released with free and not delete. After
    // a failed encoding the pointer may still be null, which free accepts.
    std::free(png);
    return bytes;
}

CPath TexturePath(const char* name)
{
    CPath path;
    path.Set(String(name));
    return path;
}
} // namespace

// --- Acceptance and the difficulty ---

TEST_F(Loads, TheMetaDecidesWhetherASaveLoads)
{
    struct SCase
    {
        const char* name;
        const char* meta; // null: no meta entry
        bool loads;
        const char* areaInitial;
    };
    // Version 1.7 is the lowest that passes by itself. 1.69 is refused, so the digits after the
    // dot count as a decimal fraction and not as 69 against 7. An older save passes if it is final
    // or an area entry, but the flag must be the lower-case word: "TRUE" does not count. A meta
    // without a version is refused, while a save with no meta at all loads.
    const SCase cases[] = {
        {"version 1.7", "version=\"1.7\"", true, "false"},
        {"version 1.69", "version=\"1.69\"", false, ""},
        {"final TRUE of 1.0", "final_save=\"TRUE\" version=\"1.0\"", false, ""},
        {"final true of 1.0", "final_save=\"true\" version=\"1.0\"", true, "false"},
        {"area entry of 1.0", "area_initial=\"true\" version=\"1.0\"", true, "true"},
        {"no version", "level=\"town\"", false, ""},
        {"no meta", nullptr, true, "false"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one script host, so calls noted for an earlier case would otherwise be
        // compared with this one's expectation.
        ClearCalls();
        SArchiveEntries entries;
        if (c.meta)
            entries.push_back({"meta", Meta(c.meta)});
        entries.push_back({"bin", TEXT_DATA});
        WriteSave("save_case", entries);
        CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
        EXPECT_EQ(GSaveSystem.Load(String("save_case"), false), c.loads);
        EXPECT_TRUE(log.Has("Load game: " + GameSaveFile("save_case")));
        if (c.loads)
            EXPECT_EQ(Calls(), std::vector<std::string>{std::string("LoadWorld 7 ") + c.areaInitial});
        else
        {
            EXPECT_TRUE(Calls().empty());
            EXPECT_TRUE(log.Has("version below 1.7"));
        }
        // None of these saves holds a "bindata" entry, so even a successful load leaves no
        // deserializer. One left alive would also make the next case's load be refused.
        EXPECT_EQ(GSaveSystem.GetBinaryDeserializer(), nullptr);
    }
}

TEST_F(Loads, TheSavesDifficultyIsAppliedOnlyWhenAsked)
{
    WriteSave("save_hard", {{"meta", Meta("version=\"2.0\" difficulty=\"2\"")}, {"bin", TEXT_DATA}});
    ASSERT_TRUE(GSaveSystem.Load(String("save_hard"), false));
    EXPECT_EQ(Calls(), std::vector<std::string>{"LoadWorld 7 false"});
    // The save says 2 but the load was not asked to apply it, so the variable keeps its starting
    // value of 1.
    EXPECT_EQ(m_difficulty.GetInt(), 1);

    ClearCalls();
    ASSERT_TRUE(GSaveSystem.Load(String("save_hard"), true));
    // The order matters: the difficulty reaches the world before the data does, so LoadWorld
    // already runs under it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetDifficulty 2", "LoadWorld 7 false"}));
    EXPECT_EQ(m_difficulty.GetInt(), 2);
}

TEST_F(Loads, ScriptDataBehindTheMarkerIsDeserializedAndTextIsRun)
{
    WriteSave("save_binary", {{"bin", BinaryScriptData("{ x = 11 }")}});
    // Two loads can follow each other here without any cleanup, because neither save has native
    // states and so no deserializer stays alive to refuse the second.
    ASSERT_TRUE(GSaveSystem.Load(String("save_binary"), false));
    WriteSave("save_text", {{"bin", TEXT_DATA}});
    ASSERT_TRUE(GSaveSystem.Load(String("save_text"), false));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadWorld 11 false", "LoadWorld 7 false"}));

    // Too short to be marked data, the bytes are script text (which does not
    // compile): the world is not asked.
    for (const char* data : {"BIN", "BI", "\x01\x02"})
    {
        SCOPED_TRACE(data);
        ClearCalls();
        WriteSave("save_short", {{"bin", data}});
        CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
        EXPECT_FALSE(GSaveSystem.Load(String("save_short"), false));
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(log.Has("Error while loading game: " + GameSaveFile("save_short")));
    }
}

TEST_F(Loads, AWorldThatRefusesTheDataEndsTheLoadWithItsLine)
{
    ASSERT_TRUE(GSquirrel.RunCode("::loadResult = false;"));
    // The native states and a temporary file are in place by the time the world says no. The
    // checks below prove that the refusal takes back both and not just the script data.
    WriteSave("save_refused", {{"bindata", "states"}, {"SQBIN#0.sqbin", "temp"}, {"bin", TEXT_DATA}});
    CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
    EXPECT_FALSE(GSaveSystem.Load(String("save_refused"), false));
    // This line belongs to a load that fails at the script data or the world. A damaged archive is
    // reported with "Cannot load save" and a reason instead.
    EXPECT_TRUE(log.Has("Error while loading game: " + GameSaveFile("save_refused")));
    EXPECT_EQ(GSaveSystem.GetBinaryDeserializer(), nullptr);
    EXPECT_EQ(GSaveSystem.m_tempSqbinCount, -1);
    EXPECT_FALSE(GFileSystem.IsFileExisting(GSaveSystem.GetTempSQBINPath(0)));
}

// --- Temporary script files and the deserializer ---

TEST_F(Loads, TemporaryScriptFilesLiveUntilTheScriptsAreDone)
{
    WriteSave("save_temp", {{"meta", Meta("version=\"2.0\"")},
                            {"bindata", "states"},
                            {"SQBIN#0.sqbin", "zero"},
                            {"SQBIN#1.sqbin", "one"},
                            {"SQBIN#2.sqbin", "two"},
                            {"bin", TEXT_DATA}});
    ASSERT_TRUE(GSaveSystem.Load(String("save_temp"), false));
    // The field holds the number of the last registered file, not how many there are: SQBIN#0 to
    // SQBIN#2 give 2, and -1 means none.
    EXPECT_EQ(GSaveSystem.m_tempSqbinCount, 2);
    EXPECT_EQ(GFileSystem.ReadFileToString(GSaveSystem.GetTempSQBINPath(1)), String("one"));
    ASSERT_NE(GSaveSystem.GetBinaryDeserializer(), nullptr);

    // A load while the deserializer lives is refused, silently.
    EXPECT_FALSE(GSaveSystem.Load(String("save_temp"), false));
    // Removes the files and the deserializer together, which is what makes the next load possible
    // again.
    GSaveSystem.DeleteTempSQBINfiles();
    EXPECT_EQ(GSaveSystem.m_tempSqbinCount, -1);
    EXPECT_EQ(GSaveSystem.GetBinaryDeserializer(), nullptr);
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(GFileSystem.IsFileExisting(GSaveSystem.GetTempSQBINPath(n))) << n;

    ASSERT_TRUE(GSaveSystem.Load(String("save_temp"), false));
    EXPECT_FALSE(GSaveSystem.Load(String("save_temp"), false));
    // The second way to end a load: after it the deserializer no longer blocks, which the
    // following load proves. That last load's files and deserializer are left for TearDown.
    GSaveSystem.CancelLoading();
    EXPECT_TRUE(GSaveSystem.Load(String("save_temp"), false));
}

TEST_F(Loads, OnlyTheSavesOwnTemporaryFilesInTheirOrderAreRegistered)
{
    struct SCase
    {
        const char* entry;
    };
    // A path in front of the name, a letter in front of it, and a number out of turn: 5 comes
    // where 0 is expected.
    for (const SCase c : {SCase{"..\\SQBIN#0.sqbin"}, SCase{"xSQBIN#9.sqbin"}, SCase{"SQBIN#5.sqbin"}})
    {
        SCOPED_TRACE(c.entry);
        // Removes SQBIN#0.sqbin of the case before. Left in place, it would satisfy the content
        // check below even if this load had written nothing.
        GSaveSystem.DeleteTempSQBINfiles();
        // The odd entry stands first, so skipping it must neither end the load nor use up a
        // number: the next entry is still accepted as number 0.
        WriteSave("save_names", {{c.entry, "odd"}, {"SQBIN#0.sqbin", "zero"}, {"bin", TEXT_DATA}});
        CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
        EXPECT_TRUE(GSaveSystem.Load(String("save_names"), false));
        EXPECT_TRUE(log.Has(std::string("entry ") + c.entry + " skipped"));
        EXPECT_EQ(GSaveSystem.m_tempSqbinCount, 0);
        EXPECT_EQ(GFileSystem.ReadFileToString(GSaveSystem.GetTempSQBINPath(0)), String("zero"));
        // For the first case this path leads one directory above the profile, where the entry's
        // own name would have put the file.
        EXPECT_FALSE(GFileSystem.IsFileExisting(GSaveSystem.GetActiveProfileDirectory() + "\\" + c.entry));
    }
}

// --- Damaged saves ---

TEST_F(Loads, MissingOrDamagedSavesAreRefusedWithTheirReasonAndLeaveNothing)
{
    // The variants below change this list by position: 1 is the native states, 2 the temporary
    // file, and "bin" is last. Incompressible data keeps the packed "bin" large enough to be
    // damaged in its middle.
    const SArchiveEntries good = {{"meta", Meta("version=\"2.0\"")},
                                  {"bindata", "states"},
                                  {"SQBIN#0.sqbin", "zero"},
                                  {"bin", IncompressibleBytes(4000)}};
    const std::string archive = BuildArchive(good);
    // The helpers that damage "bin" find the first entry whose name starts so.
    SArchiveEntries noStates = good;
    // Drops "bindata", whose name also starts with "bin", so that the damaging helpers hit the
    // script data.
    noStates.erase(noStates.begin() + 1);
    const std::string withoutStates = BuildArchive(noStates);
    SArchiveEntries withShot = good;
    withShot.push_back({"screenshot", IncompressibleBytes(4000)});
    std::string shotFlipped = BuildArchive(withShot);
    // A ZIP local header has 30 fixed bytes followed by the name, here 10 letters. The flipped bit
    // lies 103 bytes beyond the name, well inside about 4000 bytes that do not compress. The
    // script data stays intact, so a refusal shows that the screenshot is checked too.
    shotFlipped[FindHeader(shotFlipped, "PK\x03\x04", 30, "screenshot") + 30 + 10 + 3 + 100] ^= 0x40;
    SArchiveEntries noBin = good;
    noBin.pop_back();
    SArchiveEntries notXml = good;
    notXml[0].second = "<meta version=";
    SArchiveEntries bigTemp = good;
    bigTemp[2].second = std::string(40000, 't');
    struct SCase
    {
        const char* name;
        std::string bytes;
        const char* reason;
        bool onDisk = true;
    };
    // A save cut in half counts as no archive, because a ZIP's central directory stands at its
    // end. 100u << 20 announces 104,857,600 bytes for an entry that really holds 4000, and the
    // load refuses it as damaged. The 40,000-byte temporary file is intact as an entry but is
    // refused when it is handled as a script file.
    const SCase cases[] = {
        {"no file", "", "no such save", false},
        {"not a zip", "this is not an archive", "not a save archive"},
        {"cut", archive.substr(0, archive.size() / 2), "not a save archive"},
        {"a byte of bin flipped", FlipBinByte(withoutStates), "entry bin damaged"},
        {"a byte of the screenshot flipped", shotFlipped, "entry screenshot damaged"},
        {"meta not XML", BuildArchive(notXml), "meta is not XML"},
        {"no bin", BuildArchive(noBin), "no bin"},
        {"bin announcing 100 MiB", AnnounceBinSize(withoutStates, 100u << 20), "entry bin damaged"},
        {"a 40,000-byte temporary file", BuildArchive(bigTemp), "temporary script file unreadable"},
    };
    // A neighbour in the same directory, to show that refusing a save does not touch the profile's
    // other files.
    WriteText("local/profiles/player/profile.bin", "profile bytes");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one name, so the case without a file has to remove whatever stands
        // there.
        if (c.onDisk)
            WriteSaveBytes("save_damaged", c.bytes);
        else
            std::filesystem::remove(Path("local/profiles/player/save_damaged.bin"));
        CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
        EXPECT_FALSE(GSaveSystem.Load(String("save_damaged"), false));
        EXPECT_TRUE(log.Has("Load game: " + GameSaveFile("save_damaged")));
        EXPECT_TRUE(log.Has(std::string("Cannot load save: ") + GameSaveFile("save_damaged") + " (" + c.reason + ")"))
            << testing::PrintToString(log.m_lines);

        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(GSaveSystem.GetBinaryDeserializer(), nullptr);
        EXPECT_EQ(GSaveSystem.m_tempSqbinCount, -1);
        EXPECT_FALSE(GFileSystem.IsFileExisting(GSaveSystem.GetTempSQBINPath(0)));
        // A refused save is neither deleted nor rewritten: the file stays, byte for byte, as it
        // was found.
        EXPECT_EQ(Exists("local/profiles/player/save_damaged.bin"), c.onDisk);
        if (c.onDisk)
        {
            EXPECT_EQ(ReadText("local/profiles/player/save_damaged.bin"), c.bytes);
        }
        EXPECT_EQ(ReadText("local/profiles/player/profile.bin"), "profile bytes");
    }
}

TEST_F(Loads, NamesThatAreNoFileNamesAreRefused)
{
    // A save that would load, placed one directory above the profile, where "..\outside" would
    // lead. The refusal must therefore come from the check of the name and not from a file that
    // cannot be found.
    WriteText("local/profiles/outside.bin", BuildArchive({{"bin", TEXT_DATA}}));
    for (const char* name : {"..\\outside", "../outside", "c:outside", "..", ""})
    {
        SCOPED_TRACE(name);
        CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
        EXPECT_FALSE(GSaveSystem.Load(String(name), false));
        EXPECT_TRUE(log.Has("is not a save name"));
        // Deletion follows the same rule for names, otherwise it could remove files outside the
        // profile.
        EXPECT_FALSE(GSaveSystem.DeleteSave(String(name)));
        EXPECT_TRUE(Exists("local/profiles/outside.bin"));
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Loads, ALoadIsRefusedWhileSaveDataIsBuiltOrWritten)
{
    WriteSave("save_busy", {{"bin", TEXT_DATA}});
    ASSERT_TRUE(GSaveSystem.DataCreate(eSaveDataGame));
    EXPECT_FALSE(GSaveSystem.Load(String("save_busy"), false));
    // Ends the first of the two refusals, so the next one is due to the queued request alone.
    GSaveSystem.DataRelease();
    // A queued save, still behind its gate, holds the data sets.
    ASSERT_TRUE(GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false, String("cp"),
                                        String("quicksave"), Vec3(0.0f, 0.0f, 0.0f)));
    {
        CWarningLog log(LOG_ERROR);
        EXPECT_FALSE(GSaveSystem.Load(String("save_busy"), false));
        EXPECT_TRUE(log.Has("Load game: refused while a save is being written"));
    }
    // Drops the queued request and frees the data sets, after which the same save loads.
    GSaveSystem.Cleanup();
    EXPECT_TRUE(GSaveSystem.Load(String("save_busy"), false));
}

// --- The list ---

TEST_F(Loads, TheListHoldsTheLoadableSavesNewestFirstAndCountsBothKinds)
{
    TDynArray<CSaveSystem::CSave> list;
    // An empty profile gives counts of 0, which are known values, unlike the -1 that asks for a
    // new listing.
    GSaveSystem.GetSaves(list, false, CSaveSystem::eCountSavesList);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(GSaveSystem.m_saveCount, 0);
    EXPECT_EQ(GSaveSystem.m_saveCountPlus, 0);

    const auto save = [&](const char* name, const char* attributes) {
        WriteSave(name, {{"meta", Meta(attributes)}, {"bin", TEXT_DATA}});
    };
    save("save_five", "version=\"2.0\" timestamp=\"5\" level=\"Levels/Town\" difficulty=\"2\"");
    save("save_nine", "version=\"2.0\" timestamp=\"9\"");
    save("save_seven", "version=\"2.0\" timestamp=\"7\"");
    save("save_none", "version=\"2.0\"");
    save("save_old", "version=\"1.0\" timestamp=\"20\"");
    save("save_final_old", "version=\"1.0\" final_save=\"true\" timestamp=\"30\"");
    save("save_area_old", "version=\"1.0\" area_initial=\"true\" timestamp=\"6\"");
    save("save_true_old", "version=\"1.0\" final_save=\"True\" timestamp=\"40\"");
    save("save_true_new", "version=\"1.7\" final_save=\"True\" timestamp=\"8\"");
    // Bytes that are no archive are left out of the list without spoiling it for the others.
    WriteSaveBytes("save_broken", "not an archive");
    // Unlike loading, listing needs a meta: a save without one loads by its name but does not
    // appear here.
    WriteSave("save_nometa", {{"bin", TEXT_DATA}});

    GSaveSystem.GetSaves(list, false, CSaveSystem::eCountSavesList);
    std::vector<std::string> names;
    for (const CSaveSystem::CSave& entry : list)
        names.push_back(entry.m_name.c_str());
    // The timestamps run 9, 8, 7, 6, 5, and the save without one comes last. save_old is too old
    // and has no flag. "True" is not the word "true", so save_true_old is refused for its version,
    // while save_true_new passes by its 1.7 as an ordinary save. save_final_old belongs to the
    // other kind.
    EXPECT_EQ(names, (std::vector<std::string>{"save_nine", "save_true_new", "save_seven", "save_area_old", "save_five",
                                               "save_none"}));
    // One listing fills both counts, whichever kind was asked for: six ordinary saves and one
    // final save.
    EXPECT_EQ(GSaveSystem.m_saveCount, 6);
    EXPECT_EQ(GSaveSystem.m_saveCountPlus, 1);
    const CSaveSystem::CSave& five = list[4];
    // The level is written as Levels/Town in the meta and comes out in lower case.
    EXPECT_STREQ(five.m_level.c_str(), "levels/town");
    EXPECT_EQ(five.m_difficulty, 2);
    EXPECT_EQ(five.m_timestamp, 5);
    EXPECT_FALSE(five.m_final);

    TDynArray<CSaveSystem::CSave> finals;
    GSaveSystem.GetSaves(finals, true, CSaveSystem::eCountSavesList);
    ASSERT_EQ(finals.Count(), 1u);
    EXPECT_STREQ(finals[0].m_name.c_str(), "save_final_old");
    EXPECT_TRUE(finals[0].m_final);
    // Listing the other kind counts afresh rather than adding on, so this stays 6 and does not
    // become 12.
    EXPECT_EQ(GSaveSystem.m_saveCount, 6);
    EXPECT_EQ(GSaveSystem.m_saveCountPlus, 1);
}

TEST_F(Loads, CountsAreListedAgainOnlyAfterAChange)
{
    WriteSave("save_a", {{"meta", Meta("version=\"2.0\"")}, {"bin", TEXT_DATA}});
    WriteSave("save_b", {{"meta", Meta("version=\"2.0\"")}, {"bin", TEXT_DATA}});
    // A running counter of a global object, so the checks below compare with its value at this
    // point.
    const int listings = GSaveSystem.m_listings;
    EXPECT_EQ(GSaveSystem.CountSaves(true), 0);
    // Answered from the listing that the call before it made, which is why two questions cost one
    // listing.
    EXPECT_EQ(GSaveSystem.CountSaves(false), 2);
    EXPECT_EQ(GSaveSystem.m_listings, listings + 1);
    EXPECT_TRUE(GSaveSystem.DeleteSave(String("save_a")));
    EXPECT_FALSE(GSaveSystem.DeleteSave(String("save_a"))) << "gone already";
    EXPECT_FALSE(Exists("local/profiles/player/save_a.bin"));
    EXPECT_TRUE(Exists("local/profiles/player/save_b.bin"));
    EXPECT_EQ(GSaveSystem.CountSaves(false), 1);
    EXPECT_EQ(GSaveSystem.m_listings, listings + 2);
    // A queued request makes both unknown.
    ASSERT_TRUE(GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false, String("cp"),
                                        String("quicksave"), Vec3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(GSaveSystem.m_saveCount, -1);
    EXPECT_EQ(GSaveSystem.m_saveCountPlus, -1);
    // The request is dropped before anything is written, so save_b is still the one save counted
    // next. The counts stay unknown until that call.
    GSaveSystem.Cleanup();
    EXPECT_EQ(GSaveSystem.CountSaves(false), 1);
    EXPECT_EQ(GSaveSystem.m_listings, listings + 3);
}

TEST_F(Loads, EncodedNamesAddOnlyWellFormedSavesOfKnownLevels)
{
    struct SCase
    {
        const char* text;
        bool final;
        int listed;
        int count;
        int countPlus;
    };
    // A name without fields, or with too few of them, adds nothing. hashx2xbx1 is of the final
    // kind: asked for ordinary saves it is not listed, yet it still raises the final count to 1.
    const SCase cases[] = {
        {"profile", false, 0, 0, 0},   {"quicksavex1xa", false, 0, 0, 0}, {"quicksavex1xax0x1", false, 1, 1, 0},
        {"hashx2xbx1", true, 1, 0, 1}, {"hashx2xbx1", false, 0, 0, 1},    {"hashx2xzx0", false, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting from a known 0, the expected numbers are exactly what a single name adds.
        GSaveSystem.m_saveCount = 0;
        GSaveSystem.m_saveCountPlus = 0;
        TDynArray<CSaveSystem::CSave> list;
        GSaveSystem.GetSaveFromNameAux(String(c.text), list, c.final, CSaveSystem::eCountSavesList);
        EXPECT_EQ(int(list.Count()), c.listed);
        EXPECT_EQ(GSaveSystem.m_saveCount, c.count);
        EXPECT_EQ(GSaveSystem.m_saveCountPlus, c.countPlus);
    }
    TDynArray<CSaveSystem::CSave> list;
    GSaveSystem.GetSaveFromNameAux(String("quicksavex1xax0x1"), list, false, CSaveSystem::eCountSavesList);
    ASSERT_EQ(list.Count(), 1u);
    // The listed name gets the prefix "save_", which makes it a name that Load accepts.
    EXPECT_STREQ(list[0].m_name.c_str(), "save_quicksavex1xax0x1");
    EXPECT_STREQ(list[0].m_level.c_str(), "levels/sample");
    EXPECT_EQ(list[0].m_difficulty, 1);
    EXPECT_TRUE(list[0].m_extraFlag);
}

// --- Screenshots ---

TEST_F(Loads, EachListedSavesScreenshotOpensAsAPictureByItsName)
{
    // The raw shot as the renderer hands it over, rows from the picture's
    // top: its top row is white.
    std::string raw(CSaveSystem::LEVEL_SHOT_SIZE, '\x20');
    // One row is 512 pixels of 4 bytes, 2048 bytes. The rest stays 0x20, so top and bottom can be
    // told apart.
    std::fill(raw.begin(), raw.begin() + 512 * 4, '\xff');
    const std::string pngShot = PlainPNG(512, 256, 0x40);
    ASSERT_FALSE(pngShot.empty());
    WriteSave("save_raw", {{"meta", Meta("version=\"2.0\" timestamp=\"2\"")}, {"bin", TEXT_DATA}, {"screenshot", raw}});
    WriteSave("save_png",
              {{"meta", Meta("version=\"2.0\" timestamp=\"1\"")}, {"bin", TEXT_DATA}, {"screenshot", pngShot}});

    TDynArray<CSaveSystem::CSave> list;
    // This mode also publishes the screenshots as virtual files under the saves' names; the reads
    // below depend on it.
    GSaveSystem.GetSaves(list, false, CSaveSystem::eCountSavesWithShots);
    ASSERT_EQ(list.Count(), 2u);
    for (const char* name : {"save_raw", "save_png"})
    {
        SCOPED_TRACE(name);
        EXPECT_STREQ(GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, String(name)).c_str(), name);
        std::unique_ptr<CTextureRes> texture(GTexRes.Create(TexturePath(name)));
        EXPECT_NE(texture, nullptr);
        // 1,048,576 bytes, room for a raw shot's 512 * 256 * 4 = 524,288 bytes and its header.
        std::vector<char> bytes(1 << 20);
        const int32_t size = GFileSystem.ReadFileToBuffer(String(name), bytes.data(), uint32_t(bytes.size()));
        ASSERT_GT(size, 0);
        Image* image = ImageLoadFromMemory(bytes.data(), unsigned(size));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->levels[0].width, 512u);
        EXPECT_EQ(image->levels[0].height, 256u);
        const unsigned char expected = std::string(name) == "save_raw" ? 0xff : 0x40;
        EXPECT_EQ(image->levels[0].data[0], expected);
        // 512 * 4 * 255 = 522,240 is the first byte of the last row. A raw shot published upside
        // down would show 0x20 at the top and 0xff here.
        EXPECT_EQ(image->levels[0].data[512 * 4 * 255], std::string(name) == "save_raw" ? 0x20 : 0x40);
        ImageUnload(image);
    }
    // After this the names lead nowhere: no path, no file and no texture.
    GSaveSystem.ClearSaveVirtualFiles();
    for (const char* name : {"save_raw", "save_png"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, String(name)).IsEmpty());
        EXPECT_FALSE(GFileSystem.IsFileExisting(String(name)));
        std::unique_ptr<CTextureRes> texture(GTexRes.Create(TexturePath(name)));
        EXPECT_EQ(texture, nullptr);
    }
}

TEST_F(Loads, EveryListingShowsEachSavesCurrentShotPixelForPixel)
{
    // Listings of one save while its shot changes: after each, the picture
    // published under its name opens to the archive's shot exactly; a raw
    // shot as the picture of its pixels, a PNG one as its own bytes.
    const auto raw = [](int seed)
    {
        std::string pixels(CSaveSystem::LEVEL_SHOT_SIZE, '\0');
        // The i / 2048 part shifts the pattern by one with each row. Another seed moves each byte
        // by a multiple of 13 modulo 251: the first byte is 13 for seed 1 and 26 for seed 2. A
        // picture kept from an earlier step therefore differs throughout.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = char((i * 7 + size_t(seed) * 13 + i / 2048) % 251);
        return pixels;
    };
    const std::string png = PlainPNG(16, 8, 0x5a);
    ASSERT_FALSE(png.empty());
    const auto write = [&](const std::string& shot)
    {
        WriteSave("save_shot",
                  {{"meta", Meta("version=\"2.0\" timestamp=\"1\"")}, {"bin", TEXT_DATA}, {"screenshot", shot}});
    };
    // The steps build on each other, so their order matters. raw(2) has the size of raw(1), so
    // size alone cannot reveal the change; withdrawing the pictures must make an unchanged shot
    // appear again; and the last two steps switch the form of the shot back and forth.
    const struct
    {
        const char* name;
        std::string shot;
        bool withdrawn; // the pictures withdrawn before the listing
    } steps[] = {
        {"a raw shot", raw(1), false},
        {"listed again", raw(1), false},
        {"a new shot of the same size", raw(2), false},
        {"listed after the pictures were withdrawn", raw(2), true},
        {"a PNG shot", png, false},
        {"a raw shot again", raw(3), false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        write(step.shot);
        if (step.withdrawn)
            GSaveSystem.ClearSaveVirtualFiles();
        TDynArray<CSaveSystem::CSave> list;
        GSaveSystem.GetSaves(list, false, CSaveSystem::eCountSavesWithShots);
        ASSERT_EQ(list.Count(), 1u);
        std::vector<char> bytes(1 << 20);
        const int32_t size = GFileSystem.ReadFileToBuffer(String("save_shot"), bytes.data(), uint32_t(bytes.size()));
        ASSERT_GT(size, 0);
        // The size tells the two forms apart. The PNG's bytes are compared directly and the rest
        // of the loop, which checks decoded pixels, is left out for it.
        if (step.shot.size() != CSaveSystem::LEVEL_SHOT_SIZE)
        {
            EXPECT_EQ(std::string(bytes.data(), size_t(size)), step.shot);
            continue;
        }
        // One level of the shot's pixels, red and blue in the picture's own
        // order, as the texture loader uploads it.
        Image* image = ImageLoadFromMemory(bytes.data(), unsigned(size));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->levelCount, 1u);
        const ImageLevel& level = image->levels[0];
        EXPECT_EQ(level.width, unsigned(CSaveSystem::LEVEL_SHOT_WIDTH));
        EXPECT_EQ(level.height, unsigned(CSaveSystem::LEVEL_SHOT_HEIGHT));
        ASSERT_EQ(level.size, CSaveSystem::LEVEL_SHOT_SIZE);
        const bool blueFirst = image->format == EImagePixelFormat::BGRA8;
        EXPECT_TRUE(blueFirst || image->format == EImagePixelFormat::RGBA8);
        std::string pixels(reinterpret_cast<const char*>(level.data), level.size);
        // Swaps bytes 0 and 2 of each pixel, which brings a blue-first picture back to the
        // red-first order of the shot.
        if (blueFirst)
        {
            for (size_t i = 0; i < pixels.size(); i += 4)
                std::swap(pixels[i], pixels[i + 2]);
        }
        // Compared as a plain condition, so a failure does not print two strings of half a million
        // bytes.
        EXPECT_TRUE(pixels == step.shot);
        ImageUnload(image);
    }
}

// --- Resuming and the quick save's name ---

TEST_F(Loads, ResumingLoadsTheNewestSaveThatLoads)
{
    // Each x equals the save's timestamp, so the noted call tells which of the two was loaded.
    WriteSave("save_older", {{"meta", Meta("version=\"2.0\" timestamp=\"5\"")}, {"bin", "return { x = 5 }"}});
    WriteSave("save_newer", {{"meta", Meta("version=\"2.0\" timestamp=\"9\"")}, {"bin", "return { x = 9 }"}});
    EXPECT_TRUE(GSaveSystem.CanResumeGame());
    ASSERT_TRUE(GSaveSystem.ResumeGame());
    // The resumed save's difficulty is applied (a meta without one gives 0).
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetDifficulty 0", "LoadWorld 9 false"}));

    ClearCalls();
    // The meta is intact, so the save is still the newest in the list; the damage shows up when
    // its script data is checked. There is no "bindata" entry, so the flipped byte hits "bin".
    WriteSaveBytes("save_newer", FlipBinByte(BuildArchive({{"meta", Meta("version=\"2.0\" timestamp=\"9\"")},
                                                           {"bin", IncompressibleBytes(4000)}})));
    ASSERT_TRUE(GSaveSystem.ResumeGame());
    // A single SetDifficulty: the damaged save was refused before it could apply anything, and the
    // older one was loaded in its place.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetDifficulty 0", "LoadWorld 5 false"}));
}

TEST_F(Loads, ANameWithoutItsFieldsLoadsTheNewestSaveThatAddsThem)
{
    CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
    EXPECT_FALSE(GSaveSystem.Load(String("save_quicksave"), true));
    // With no save to complete the name, the line shows the name as it was given.
    EXPECT_TRUE(log.Has("Load game: " + GameSaveFile("save_quicksave")));
    EXPECT_TRUE(Calls().empty());

    WriteSave("save_quicksavex1xax0x1", {{"meta", Meta("version=\"2.0\" timestamp=\"5\"")}, {"bin", TEXT_DATA}});
    WriteSave("save_quicksavex2xax0x1",
              {{"meta", Meta("version=\"2.0\" timestamp=\"9\"")}, {"bin", "return { x = 9 }"}});
    // Both saves add fields to this name, and the one with timestamp 9 wins over the one with 5.
    ASSERT_TRUE(GSaveSystem.Load(String("save_quicksave"), false));
    EXPECT_TRUE(log.Has("Load game: " + GameSaveFile("save_quicksavex2xax0x1")));
    // A name that has its fields loads exactly that save, even though a newer one exists.
    ASSERT_TRUE(GSaveSystem.Load(String("save_quicksavex1xax0x1"), false));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadWorld 9 false", "LoadWorld 7 false"}));
    // Search patterns in a name are no patterns.
    EXPECT_FALSE(GSaveSystem.Load(String("save_*"), false));
    // The semicolon would separate two search patterns, the second of which matches the saves
    // above.
    EXPECT_FALSE(GSaveSystem.Load(String("x;save_quicksave"), false));
    EXPECT_EQ(Calls().size(), 2u);
}
