// Profiles: listing and creation, the start-up that finds the remembered
// profile, activation with its backup and configuration switch, deletion and
// the statistics, over the real script host and console.
#include "core/base/Sort.h"
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"
#include "engine/save/SaveSystem.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/save/SaveArchiveTestSupport.h"
#include "tests/engine/save/SaveTestHost.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include "squirrel/host/ScriptInterface.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The scripts' profile side: every call is noted in ::calls; Load accepts a
// table whose "ok" is true.
const char* const PROFILE_SCRIPT = R"(
::calls <- [];
::q_World <- {
    qm_User = {
        function CheckAchievements() { ::calls.append("CheckAchievements"); }
        qm_Profile = {
            qm_ProfileDeaths = 3
            qm_ProfileDamageApplied = 2.5
            function CreateProfile(name) { ::calls.append("CreateProfile " + name); }
            function Load(value) { ::calls.append("Load"); return typeof value == "table" && "ok" in value && value.ok; }
            function AchievementsUnlocked() { return 4; }
            function AchievementsPoints() { return 40; }
            function TotalPoints() { return 7; }
            function GetSurvivalPoints(arena) { return 100 + arena; }
        }
    }
};
)";

// The command handlers are plain functions without access to the fixture, so their counts live at
// file scope and SetUp sets them back to zero.
int GVideoRestarts = 0;
int GFullVideoRestarts = 0;
// Takes the place of the real command: it counts the request and reports success without touching
// any video device.
bool VideoRestart(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    ++GVideoRestarts;
    return true;
}
bool FullVideoRestart(CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    ++GFullVideoRestarts;
    return true;
}

// Tests lay out the folders and files first and call Init() afterwards, because Init() reads the
// profiles and the remembered name from disk. They use their own CSaveSystem, m_save, while the
// script host, the console and the client are the global ones and are put back in TearDown.
class Profiles : public TGlobalStateTest<CTempFolderTest>
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        TGlobalStateTest<CTempFolderTest>::SetUp();
        // The engine opens some files by relative path, such as data\binds.cfg, so the working
        // directory has to be the temporary folder.
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        // Points the per-user data folder into the temporary folder, so a start can't find or move
        // the files of whoever runs the tests.
        setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
        fs::create_directories(Path("data"));
        fs::create_directories(Path("local"));
        // The default bindings set m_bound to 1. It starts as 0, so its value also depends on
        // which configuration files were run.
        WriteText("data/binds.cfg", "test_profile_bound \"1\"\r\n");
        m_previousAllocator = OpenScriptHostWithRootTable();
        ASSERT_TRUE(GSquirrel.RunCode(PROFILE_SCRIPT));
        GClient.UnbindAll();
        m_host.m_localDirectory = String(GamePath("local").c_str());
        GSaveSystemHost.Install(m_host);
        // The console's default commands may be linked in and hold these
        // names already; the counting ones take their place.
        GCommands.UnRegisterFunction(String("vid_restart"));
        GCommands.UnRegisterFunction(String("vid_restart_full"));
        GCommands.RegisterFunction(String("vid_restart"), VideoRestart, 1);
        GCommands.RegisterFunction(String("vid_restart_full"), FullVideoRestart, 1);
        GVideoRestarts = GFullVideoRestarts = 0;
    }
    void TearDown() override
    {
        GCommands.UnRegisterFunction(String("vid_restart"));
        GCommands.UnRegisterFunction(String("vid_restart_full"));
        // The save system is cleaned up while its host and the script host are still there; both
        // go afterwards.
        m_save.Cleanup();
        GSaveSystemHost.Uninstall(m_host);
        GClient.UnbindAll();
        CloseScriptHostWithRootTable(m_previousAllocator);
        TGlobalStateTest<CTempFolderTest>::TearDown();
    }

    // Init with the log kept.
    void Init()
    {
        m_save.Init();
        // The archive buffer exists only after a successful Init(), so a failed start is reported
        // here and not later in the test.
        ASSERT_NE(m_save.m_archiveBuffer, nullptr);
    }
    std::vector<std::string> Calls() const { return ScriptTexts("calls"); }
    void ClearCalls() { ASSERT_TRUE(GSquirrel.RunCode("::calls.clear();")); }
    std::string Profile(const std::string& name) const { return "local/profiles/" + name; }
    // Writes the three files of a complete profile but no profiles.cfg, so which profile becomes
    // active is left to the test. Both text files set test_profile_bound to 1, and a test that
    // needs another value overwrites them.
    void MakeProfile(const std::string& name, const std::string& archive)
    {
        fs::create_directories(Path(Profile(name)));
        WriteText(Profile(name) + "/profile.bin", archive);
        WriteText(Profile(name) + "/config.cfg", "test_profile_bound \"1\"\r\n");
        WriteText(Profile(name) + "/binds.cfg", "test_profile_bound \"1\"\r\n");
    }
    // The "bin" entry is script text, and the table it returns goes to the script's Load. "return
    // {ok = true}" makes an archive that is accepted, "return {ok = false}" one that is rejected.
    static std::string Data(const std::string& text)
    {
        return BuildArchive({{"meta", "<meta steam=\"0\"/>"}, {"bin", text}});
    }
    // Keeps the order of the list, so the result of a sort can be compared directly.
    std::vector<std::string> Names(const CSaveSystem::ProfileList& list) const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.Count(); ++i)
            names.push_back(list[i].m_name.c_str());
        return names;
    }
    // Compares whole lines, so the expected text needs its closing line break.
    static bool Has(const CWarningLog& log, const std::string& line)
    {
        return std::find(log.m_lines.begin(), log.m_lines.end(), line) != log.m_lines.end();
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    CTestSaveSystemHost m_host;
    CSaveSystem m_save;
    CVar m_bound{String("test_profile_bound"), String("0"), 0, CVar::CVarInformation()};
};

// --- Listing ---

TEST_F(Profiles, ListingLowersNamesAndSortsWithoutCase)
{
    for (const char* folder : {"beta", "Alpha", "alp"})
        fs::create_directories(Path(Profile(folder)));
    Init();
    CSaveSystem::ProfileList list;
    m_save.GetProfiles(list, true);
    std::vector<std::string> names = Names(list);
    // The listing's own order is not promised, so the names are sorted here before the comparison.
    // The list itself is sorted further down with GCompareProfiles.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alp", "alpha", "beta"}));
    // Takes the first element and the one past the last. "alp" comes before "alpha" because a
    // prefix sorts first.
    HeapSort(list.Data(), list.Data() + list.Count(), GCompareProfiles);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alp", "alpha", "beta"}));
    for (uint32_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(std::string(list[i].m_path.c_str()).back(), '/') << list[i].m_path.c_str();
}

TEST_F(Profiles, FoldersDifferingInCaseListUnderOneName)
{
    // Needs a file system that tells "Bob" from "bob". Both folders are listed, and the lowered
    // name appears twice rather than one folder hiding the other.
    fs::create_directories(Path(Profile("Bob")));
    fs::create_directories(Path(Profile("bob")));
    Init();
    CSaveSystem::ProfileList list;
    m_save.GetProfiles(list, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"bob", "bob"}));
}

TEST_F(Profiles, PlatformFlagComesFromTheArchiveOnlyWhenChecked)
{
    // Four kinds of profile: one with the flag set, one whose archive is not a zip, one whose meta
    // has no flag, and a folder without any archive.
    MakeProfile("steamy", BuildArchive({{"meta", "<meta steam=\"1\"/>"}}));
    MakeProfile("foreign", "not a zip at all");
    MakeProfile("flagless", BuildArchive({{"meta", "<meta timestamp=\"1\"/>"}}));
    fs::create_directories(Path(Profile("missing")));
    Init();
    CSaveSystem::ProfileList list;
    m_save.GetProfiles(list, true);
    ASSERT_EQ(list.Count(), 4u);
    // With true as the second argument the archives are not consulted, so even "steamy" is listed
    // without its flag.
    for (uint32_t i = 0; i < list.Count(); ++i)
        EXPECT_FALSE(list[i].m_isSteam) << list[i].m_name.c_str();
    m_save.GetProfiles(list, false);
    // An archive that can't be read, is absent or lacks the flag counts as not flagged; the
    // profile stays in the list.
    for (uint32_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i].m_isSteam, list[i].m_name == "steamy") << list[i].m_name.c_str();
}

// --- Creation ---

TEST_F(Profiles, NewProfileHoldsOneUndatedMetaEntryAndBothFiles)
{
    Init();
    // The stamp is taken somewhere inside CreateProfile, so it is checked against the time before
    // and after the call instead of one exact second.
    const long long before = std::time(nullptr);
    ASSERT_TRUE(m_save.CreateProfile(String("Bob"), false));
    const long long after = std::time(nullptr);
    EXPECT_TRUE(Exists(Profile("bob") + "/config.cfg"));
    EXPECT_EQ(ReadText(Profile("bob") + "/binds.cfg"), ReadText(Profile("bob") + "/binds.cfg"));
    EXPECT_TRUE(Exists(Profile("bob") + "/binds.cfg"));

    // Opened with minizip directly, because LoadMeta below shows the parsed contents but not the
    // number, method or date of the entries.
    unzFile zip = unzOpen(Path(Profile("bob") + "/profile.bin").c_str());
    ASSERT_NE(zip, nullptr);
    unz_global_info global;
    ASSERT_EQ(unzGetGlobalInfo(zip, &global), UNZ_OK);
    // A new profile has no "bin" entry. Its first activation therefore calls the script's
    // CreateProfile instead of Load.
    EXPECT_EQ(global.number_entry, 1u);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    unz_file_info info;
    char name[16];
    ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "meta");
    // Method 8 is deflate in the zip format, so the entry is compressed and not merely stored.
    EXPECT_EQ(info.compression_method, 8u);
    // The entry carries no date of its own; the creation time is found in the meta's timestamp.
    EXPECT_EQ(info.dosDate, 0u);
    unzClose(zip);

    const auto meta = CSaveSystem::LoadMeta(String(GamePath(Profile("bob") + "/profile.bin").c_str()));
    ASSERT_TRUE(meta);
    EXPECT_STREQ(meta->GetProperty(String("steam"), String("?")).c_str(), "0");
    const long long stamp = std::stoll(meta->GetProperty(String("timestamp"), String("0")).c_str());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST_F(Profiles, NewProfileMirrorsTheActiveProfilesFiles)
{
    MakeProfile("anna", BuildArchive({{"meta", "<meta steam=\"0\"/>"}}));
    Init();
    // There is no profiles.cfg here, so the only listed profile becomes the active one.
    ASSERT_STREQ(m_save.m_activeProfile.c_str(), "anna");
    // Both changes exist in memory only. Finding the 7 in bob's file shows that creation writes
    // out the current settings and doesn't just copy the file anna had on disk.
    m_bound.Set(String("7"));
    GClient.Bind(String("k"), String("jump"), true);
    ASSERT_TRUE(m_save.CreateProfile(String("Bob"), false));
    EXPECT_EQ(ReadText(Profile("bob") + "/config.cfg"), ReadText(Profile("anna") + "/config.cfg"));
    EXPECT_EQ(ReadText(Profile("bob") + "/binds.cfg"), ReadText(Profile("anna") + "/binds.cfg"));
    EXPECT_NE(ReadText(Profile("bob") + "/config.cfg").find("test_profile_bound \"7\""), std::string::npos);
}

TEST_F(Profiles, EmptyActiveConfigFallsBackToTheDefaultSet)
{
    MakeProfile("anna", BuildArchive({{"meta", "<meta steam=\"0\"/>"}}));
    Init();
    // Nothing differs from the start state, so the active config reads empty.
    m_bound.Set(String("1"));
    CWarningLog log(LOG_ERROR | LOG_INFO);
    ASSERT_TRUE(m_save.CreateProfile(String("bob"), false));
    // The message goes on with a reason in brackets that depends on the system, so only its
    // beginning is compared; rfind with position 0 matches at the start of a line and nowhere
    // else.
    const std::string mirror = "Cannot create mirror file '" + GamePath(Profile("bob")) + "\\config.cfg' from '" +
                               GamePath(Profile("anna")) + "\\config.cfg' (";
    EXPECT_TRUE(std::any_of(log.m_lines.begin(), log.m_lines.end(),
                            [&](const std::string& line) { return line.rfind(mirror, 0) == 0; }))
        << testing::PrintToString(log.m_lines);
    // A config that can't be mirrored doesn't stop the creation: the default bindings are run
    // instead, and the new profile still gets its binds.cfg.
    EXPECT_TRUE(Has(log, "Executing commands from data\\binds.cfg...\n")) << testing::PrintToString(log.m_lines);
    EXPECT_TRUE(Exists(Profile("bob") + "/binds.cfg"));
}

struct SRefusedName
{
    // Becomes the end of the test's name, so it may hold letters, digits and underscores only.
    const char* name;
    const char* given;
};

// Makes GoogleTest print the name of a case; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const SRefusedName& c, std::ostream* out) { *out << c.name; }

class RefusedProfileName : public Profiles, public testing::WithParamInterface<SRefusedName>
{
};

TEST_P(RefusedProfileName, IsRefusedWithOneLineAndTheDiskUnchanged)
{
    MakeProfile("bob", Data("return {ok = true}"));
    Init();
    const std::string archive = ReadText(Profile("bob") + "/profile.bin");
    // Lists everything below the temporary folder, so a file created outside the profiles folder,
    // as "../x" might do, is noticed as well. Sorted because a directory iterator has no fixed
    // order.
    const auto tree = [&]
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(Path("")))
            entries.push_back(entry.path().string());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::vector<std::string> before = tree();
    // Created after Init(), so the lines of the start don't count towards the one line expected.
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(m_save.CreateProfile(String(GetParam().given), false));
    EXPECT_EQ(log.m_lines.size(), 1u) << testing::PrintToString(log.m_lines);
    EXPECT_EQ(tree(), before);
    // The tree compares names only; this catches an existing archive that was overwritten.
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin"), archive);
}

// "BOB" clashes with the existing "bob" because profile names are lowered before use.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedProfileName,
                         testing::Values(SRefusedName{"parent", "../x"}, SRefusedName{"backslash", "a\\b"},
                                         SRefusedName{"dot", "."}, SRefusedName{"existing", "bob"},
                                         SRefusedName{"existing_in_capitals", "BOB"}, SRefusedName{"control", "a\tb"}),
                         [](const testing::TestParamInfo<SRefusedName>& info) { return std::string(info.param.name); });

TEST_F(Profiles, EmptyNameIsRefusedWithoutTakingTheLock)
{
    Init();
    // The test holds the folder lock while a second thread asks for the empty name. If the refusal
    // waited for the lock, join() would never return. A thread of its own is needed because a
    // mutex that its owner may lock twice would let the same thread through.
    m_save.m_saveDataDirMutex.Lock();
    std::thread other([&] { EXPECT_FALSE(m_save.CreateProfile(String(), false)); });
    other.join();
    m_save.m_saveDataDirMutex.Unlock();
    EXPECT_FALSE(Exists("local/profiles"));
}

// --- Start-up ---

TEST_F(Profiles, FirstStartCreatesNothing)
{
    CWarningLog log(LOG_INFO | LOG_ERROR);
    Init();
    // The empty name after "profile=" means that no profile was found, which is no error on a
    // first start.
    EXPECT_TRUE(Has(log, "CSaveSystem::Init() profile=\n")) << testing::PrintToString(log.m_lines);
    EXPECT_FALSE(Exists("local/profiles"));
    // The path is set although the folder doesn't exist yet; a first CreateProfile can build on
    // it.
    EXPECT_STREQ(m_save.m_profilesDirectory.c_str(), (GamePath("local") + "\\profiles").c_str());
}

struct SStartCase
{
    const char* name;
    const char* globalConfig; // null: no profiles.cfg
    const char* active;
    const char* warning = ""; // the one warning of the start, if any
};

void PrintTo(const SStartCase& c, std::ostream* out) { *out << c.name; }

class StartUp : public Profiles, public testing::WithParamInterface<SStartCase>
{
};

// "anna" is the only profile on disk, so each case ends with her; what tells the cases apart is
// whether the start warns.
TEST_P(StartUp, PicksTheRememberedOrTheFirstListedProfile)
{
    MakeProfile("anna", Data("return {ok = true}"));
    if (GetParam().globalConfig)
        WriteText("local/profiles.cfg", GetParam().globalConfig);
    // Created before Init(), unlike in most tests here, because the warnings of the start itself
    // are wanted.
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    Init();
    EXPECT_STREQ(m_save.m_activeProfile.c_str(), GetParam().active);
    // An empty text stands for no warning at all, so it becomes an empty list and not a list with
    // one empty line.
    const std::vector<std::string> warnings =
        *GetParam().warning ? std::vector<std::string>{GetParam().warning} : std::vector<std::string>{};
    EXPECT_EQ(log.m_lines, warnings);
}

// A missing file or key falls back silently, as nothing was asked for. A name that can't be used
// gives one warning with its reason: "zed" is a valid folder name but not listed, "../anna" is
// refused as a name even though its last part exists.
INSTANTIATE_TEST_SUITE_P(Cases, StartUp,
                         testing::Values(SStartCase{"remembered", "active_profile=anna\n", "anna"},
                                         SStartCase{"missing_profile", "active_profile=zed\n", "anna",
                                                    "CSaveSystem::Init(): profiles.cfg names the profile 'zed' (not a "
                                                    "listed profile); 'anna' is used\n"},
                                         SStartCase{"unsafe_profile", "active_profile=../anna\n", "anna",
                                                    "CSaveSystem::Init(): profiles.cfg names the profile '../anna' "
                                                    "(not a folder name); 'anna' is used\n"},
                                         SStartCase{"no_key", "other=1\n", "anna"},
                                         SStartCase{"no_file", nullptr, "anna"}),
                         [](const testing::TestParamInfo<SStartCase>& info) { return std::string(info.param.name); });

TEST_F(Profiles, StartUpCreatesAndRunsMissingConfigurationFiles)
{
    // A bare folder already counts as a profile; its configuration files are added at the start.
    fs::create_directories(Path(Profile("anna")));
    CWarningLog log(LOG_INFO | LOG_ERROR);
    Init();
    EXPECT_EQ(ReadText(Profile("anna") + "/binds.cfg"), ReadText("data/binds.cfg"));
    const std::string binds = GamePath(Profile("anna")) + "\\binds.cfg";
    const std::string config = GamePath(Profile("anna")) + "\\config.cfg";
    EXPECT_TRUE(Has(log, "Executing commands from " + binds + "...\n")) << testing::PrintToString(log.m_lines);
    EXPECT_TRUE(Exists(Profile("anna") + "/config.cfg"));
    // There is nothing to copy for the settings, so config.cfg is created empty. Running an empty
    // file logs "Cannot execute file", and the start goes on regardless.
    EXPECT_EQ(ReadText(Profile("anna") + "/config.cfg"), "");
    EXPECT_TRUE(Has(log, "Cannot execute file: " + config + "\n")) << testing::PrintToString(log.m_lines);
}

TEST_F(Profiles, PreferenceFolderDataMovesInAndAClashStays)
{
    // Lies below the XDG_DATA_HOME that SetUp chose, so the start takes it for the user's
    // preference folder.
    const std::string pref = "xdg/Quillmark/Vexmoor/";
    fs::create_directories(Path(pref + "profiles/anna"));
    fs::create_directories(Path(pref + "profiles/bob"));
    WriteText(pref + "profiles/anna/config.cfg", "from preferences\r\n");
    WriteText(pref + "profiles/bob/config.cfg", "bob's\r\n");
    WriteText(pref + "profiles.cfg", "active_profile=anna\n");
    // "anna" now exists on both sides. The local folder wins and the other copy stays where it
    // was, so neither is lost, while "bob" and profiles.cfg have no counterpart and move.
    fs::create_directories(Path(Profile("anna")));
    WriteText(Profile("anna") + "/config.cfg", "local\r\n");
    CWarningLog log(LOG_WARNING);
    Init();
    EXPECT_TRUE(Exists("local/profiles.cfg"));
    EXPECT_EQ(ReadText(Profile("bob") + "/config.cfg"), "bob's\r\n");
    EXPECT_EQ(ReadText(Profile("anna") + "/config.cfg"), "local\r\n");
    EXPECT_EQ(ReadText(pref + "profiles/anna/config.cfg"), "from preferences\r\n");
    // One warning for the one clash; what moved without trouble isn't warned about.
    EXPECT_EQ(log.m_lines.size(), 1u) << testing::PrintToString(log.m_lines);
}

TEST_F(Profiles, PreferenceFolderDataMovesWholeIntoAnEmptyLocalFolder)
{
    const std::string pref = "xdg/Quillmark/Vexmoor/";
    fs::create_directories(Path(pref + "profiles/anna"));
    WriteText(pref + "profiles.cfg", "active_profile=anna\n");
    // The move has to come before the profiles are listed, otherwise this start would find none
    // and "anna" would not be active.
    Init();
    EXPECT_TRUE(Exists("local/profiles.cfg"));
    EXPECT_TRUE(Exists(Profile("anna")));
    EXPECT_STREQ(m_save.m_activeProfile.c_str(), "anna");
}

// --- Activation ---

TEST_F(Profiles, FreshProfileActivatesThroughTheScriptsCreateProfile)
{
    Init();
    // Leaves an archive with a meta entry and no script data, the state of a profile that was
    // never played.
    ASSERT_TRUE(m_save.CreateProfile(String("bob"), false));
    CWarningLog log(LOG_INFO | LOG_ERROR);
    // Asked for in capitals, yet the active name and the script both get the lowered "bob".
    ASSERT_TRUE(m_save.SetActiveProfile(String("BOB"), false, true));
    EXPECT_STREQ(m_save.m_activeProfile.c_str(), "bob");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateProfile bob", "CheckAchievements"}));
    // Missing script data in a new archive is not damage, so the backup must not be tried.
    EXPECT_FALSE(Has(log, "Trying load profile from backup...\n"));
    // A successful activation also writes the name into profiles.cfg for the next start.
    EXPECT_EQ(ReadText("local/profiles.cfg").find("bob") != std::string::npos, true);
}

TEST_F(Profiles, RejectedArchiveComesBackFromItsBackup)
{
    MakeProfile("bob", Data("return {ok = false}"));
    const std::string backup = Data("return {ok = true}");
    // profile.binb is the backup beside profile.bin. It is tried when the archive is rejected,
    // here because the script's Load returns false.
    WriteText(Profile("bob") + "/profile.binb", backup);
    const std::string rejected = ReadText(Profile("bob") + "/profile.bin");
    Init();
    CWarningLog log(LOG_INFO | LOG_ERROR);
    ASSERT_TRUE(m_save.SetActiveProfile(String("bob"), false, true));
    const std::string archive = GamePath(Profile("bob")) + "\\profile.bin";
    EXPECT_TRUE(Has(log, "Error while loading profile: " + archive + "\n"));
    EXPECT_TRUE(Has(log, "Trying load profile from backup...\n"));
    EXPECT_TRUE(Has(log, "...success, restoring profile from backup\n"));
    EXPECT_TRUE(Has(log, "The rejected profile archive is kept as '" + archive + ".rejected'\n"))
        << testing::PrintToString(log.m_lines);
    // The backup takes the archive's place and is moved, not copied, so profile.binb is gone
    // afterwards. The rejected archive survives under its new name with its bytes unchanged.
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin"), backup);
    EXPECT_FALSE(Exists(Profile("bob") + "/profile.binb"));
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin.rejected"), rejected);
}

TEST_F(Profiles, BothRejectedKeepsThemAsideAndThePreviousProfile)
{
    MakeProfile("anna", Data("return {ok = true}"));
    MakeProfile("bob", Data("return {ok = false}"));
    // Load answers with the number 0 here rather than with false, and that counts as a refusal
    // too.
    WriteText(Profile("bob") + "/profile.binb", Data("return {ok = 0}"));
    const std::string archive = ReadText(Profile("bob") + "/profile.bin");
    const std::string backup = ReadText(Profile("bob") + "/profile.binb");
    WriteText("local/profiles.cfg", "active_profile=anna\n");
    Init();
    // Something has to be active first, so that the failed switch has a profile to stay with.
    ASSERT_TRUE(m_save.SetActiveProfile(String("anna"), false, true));
    CWarningLog log(LOG_INFO | LOG_ERROR);
    EXPECT_FALSE(m_save.SetActiveProfile(String("bob"), false, true));
    EXPECT_TRUE(Has(log, "...failed, setting the profile files aside\n"));
    // Both files are renamed, not deleted, so their data can still be looked at. The active
    // profile and profiles.cfg keep "anna", and the next start doesn't run into the broken
    // profile.
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin.rejected"), archive);
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.binb.rejected"), backup);
    EXPECT_STREQ(m_save.m_activeProfile.c_str(), "anna");
    EXPECT_NE(ReadText("local/profiles.cfg").find("anna"), std::string::npos);
}

// A start-up script that failed before it built the world object leaves no
// profile object: nothing judges the files, so both stay as they are and the
// next start still finds the profile.
TEST_F(Profiles, WithoutAProfileObjectBothFilesStayAndTheProfileIsRemembered)
{
    // First there is no user object at all, then a profile whose Load is a number and can't be
    // called. The second script adds to the empty ::q_World that the first one left, so their
    // order matters.
    for (const char* scripts : {"::q_World <- {};", "::q_World.qm_User <- { qm_Profile = { Load = 3 } };"})
    {
        SCOPED_TRACE(scripts);
        MakeProfile("bob", Data("return {ok = true}"));
        WriteText(Profile("bob") + "/profile.binb", Data("return {ok = true}"));
        const std::string archive = ReadText(Profile("bob") + "/profile.bin");
        const std::string backup = ReadText(Profile("bob") + "/profile.binb");
        WriteText("local/profiles.cfg", "active_profile = bob\n");
        Init();
        // Replaces the world between Init() and InitProfile(), the step that activates the
        // remembered profile.
        ASSERT_TRUE(GSquirrel.RunCode(scripts));
        CWarningLog log(LOG_INFO | LOG_ERROR);
        m_save.InitProfile();
        EXPECT_TRUE(m_save.m_activeProfile.IsEmpty());
        EXPECT_TRUE(Has(log, "CSaveSystem::SetActiveProfile(): the scripts have no profile object to load '" +
                                 GamePath(Profile("bob")) + "\\profile.bin' into; its files are left as they are\n"))
            << testing::PrintToString(log.m_lines);
        EXPECT_FALSE(Has(log, "Trying load profile from backup...\n"));
        EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin"), archive);
        EXPECT_EQ(ReadText(Profile("bob") + "/profile.binb"), backup);
        EXPECT_FALSE(Exists(Profile("bob") + "/profile.bin.rejected"));
        // Compared to the letter, spaces around the equals sign included, so the file was not even
        // rewritten.
        EXPECT_EQ(ReadText("local/profiles.cfg"), "active_profile = bob\n");
        // The loop calls Init() again, so what this round set up has to be released first.
        m_save.Cleanup();
    }
}

// What a kill during a save or a settings write left beside its file goes
// at the next start; the profile's own files and a folder stay.
TEST_F(Profiles, TheStartRemovesTheTemporaryFilesOfUnfinishedWrites)
{
    MakeProfile("bob", Data("return {ok = true}"));
    WriteText("local/profiles.cfg", "active_profile = bob\n");
    const std::vector<std::string> stale = {"save_quicksave.bin.tmp", "config.cfg.tmp", "profile.binb.tmp"};
    for (const std::string& name : stale)
        WriteText(Profile("bob") + "/" + name, std::string(100, 'x'));
    // A folder with the same ending; the removal must go by file type as well as by name.
    fs::create_directories(Path(Profile("bob") + "/kept.tmp"));
    Init();
    CWarningLog log(LOG_INFO);
    m_save.InitProfile();
    EXPECT_STREQ(m_save.m_activeProfile.c_str(), "bob");
    for (const std::string& name : stale)
        EXPECT_FALSE(Exists(Profile("bob") + "/" + name)) << name;
    // The log starts after Init(), so these three removals belong to InitProfile(). The folder
    // adds no fourth line.
    EXPECT_EQ(log.Count("Removed the temporary file of an unfinished write: "), 3)
        << testing::PrintToString(log.m_lines);
    EXPECT_TRUE(Exists(Profile("bob") + "/kept.tmp"));
    for (const char* file : {"/profile.bin", "/config.cfg", "/binds.cfg"})
        EXPECT_TRUE(Exists(Profile("bob") + file)) << file;
}

struct SDamage
{
    const char* name;
    // Takes a good archive and returns the bytes to write; a case may ignore its argument and make
    // up a file of its own.
    std::function<std::string(const std::string&)> damage;
};

void PrintTo(const SDamage& c, std::ostream* out) { *out << c.name; }

class DamagedProfileArchive : public Profiles, public testing::WithParamInterface<SDamage>
{
};

TEST_P(DamagedProfileArchive, TakesTheBackupRoad)
{
    // Bytes that don't compress keep the "bin" entry at about 3000 bytes, so it makes up most of
    // the archive and the cut at half falls into its data.
    const std::string good = BuildArchive({{"meta", "<meta steam=\"0\"/>"}, {"bin", IncompressibleBytes(3000)}});
    MakeProfile("bob", GetParam().damage(good));
    const std::string backup = Data("return {ok = true}");
    WriteText(Profile("bob") + "/profile.binb", backup);
    Init();
    CWarningLog log(LOG_INFO | LOG_ERROR);
    ASSERT_TRUE(m_save.SetActiveProfile(String("bob"), false, true));
    EXPECT_TRUE(Has(log, "...success, restoring profile from backup\n")) << testing::PrintToString(log.m_lines);
    EXPECT_EQ(ReadText(Profile("bob") + "/profile.bin"), backup);
    // A single Load, the backup's. The damaged archive is turned down before any of its data
    // reaches the scripts.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Load", "CheckAchievements"}));
}

// A zip keeps its directory at the end, so the half file has lost it. The two "announces" cases
// claim 4,294,967,295 and 104,857,600 bytes for data of 3000, so the stated size can't be taken at
// its word. An empty file counts as damaged too, not as a new profile.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedProfileArchive,
    testing::Values(SDamage{"not_a_zip", [](const std::string&) { return std::string(4000, 'q'); }},
                    SDamage{"cut_at_half", [](const std::string& a) { return a.substr(0, a.size() / 2); }},
                    SDamage{"bin_byte_flipped", [](const std::string& a) { return FlipBinByte(a); }},
                    SDamage{"announces_4_GiB", [](const std::string& a) { return AnnounceBinSize(a, 0xFFFFFFFFu); }},
                    SDamage{"announces_100_MiB", [](const std::string& a) { return AnnounceBinSize(a, 100u << 20); }},
                    SDamage{"empty_file", [](const std::string&) { return std::string(); }}),
    [](const testing::TestParamInfo<SDamage>& info) { return std::string(info.param.name); });

TEST_F(Profiles, MissingArchiveBesideABackupTriesTheBackup)
{
    MakeProfile("bob", Data("return {ok = true}"));
    // Leaves the state of a save that was interrupted between moving the old archive aside and
    // writing the new one.
    fs::rename(Path(Profile("bob") + "/profile.bin"), Path(Profile("bob") + "/profile.binb"));
    Init();
    ASSERT_TRUE(m_save.SetActiveProfile(String("bob"), false, true));
    // Load and not CreateProfile: with a backup present, a missing archive is not taken for a new
    // profile, which would throw the player's progress away.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Load", "CheckAchievements"}));
    EXPECT_TRUE(Exists(Profile("bob") + "/profile.bin"));
}

TEST_F(Profiles, MissingConfigIsCreatedEmptyOnSwitch)
{
    MakeProfile("bob", Data("return {ok = true}"));
    fs::remove(Path(Profile("bob") + "/config.cfg"));
    m_save.m_profilesDirectory = String((GamePath("local") + "\\profiles").c_str());
    Init();
    // Removed a second time because Init() creates missing configuration files for the profile it
    // picks, and the switch should meet the gap itself.
    fs::remove(Path(Profile("bob") + "/config.cfg"));
    CWarningLog log(LOG_ERROR);
    EXPECT_TRUE(m_save.SetActiveProfile(String("bob"), true, true));
    EXPECT_TRUE(Exists(Profile("bob") + "/config.cfg"));
    // The new file is empty, so running it logs an error, but the switch still succeeds.
    EXPECT_TRUE(Has(log, "Cannot execute file: " + GamePath(Profile("bob")) + "\\config.cfg\n"))
        << testing::PrintToString(log.m_lines);
}

struct SRestartCase
{
    const char* name;
    const char* config; // bob's config.cfg; anna's sets nothing
    // Passed on as the third argument of SetActiveProfile; with false the settings change and no
    // restart is asked for.
    bool checkRestart;
    int videoRestarts;
    int fullVideoRestarts;
    int soundRestarts;
};

void PrintTo(const SRestartCase& c, std::ostream* out) { *out << c.name; }

class ConfigurationSwitch : public Profiles, public testing::WithParamInterface<SRestartCase>
{
protected:
    // The flags tell which restart a changed value needs. m_stereo below has no flag, and yet its
    // change is expected to restart the sound.
    CVar m_vsync{String("test_vsync"), String("1"), CVar::eFlagVideoRestart, CVar::CVarInformation()};
    CVar m_quality{String("test_texture_quality"), String("1"), CVar::eFlagFullVideoRestart, CVar::CVarInformation()};
    CVar m_stereo{String("s_sound_forcestereo"), String("0"), 0, CVar::CVarInformation()};
};

TEST_P(ConfigurationSwitch, RestartsWhatTheChangedSettingsNeed)
{
    MakeProfile("anna", Data("return {ok = true}"));
    MakeProfile("bob", Data("return {ok = true}"));
    WriteText(Profile("bob") + "/config.cfg", GetParam().config);
    WriteText("local/profiles.cfg", "active_profile=anna\n");
    Init();
    ASSERT_TRUE(m_save.SetActiveProfile(String("anna"), false, true));
    // Activating "anna" may already have unlocked the cursor, so the count starts anew for the
    // switch under test.
    m_host.m_cursorUnlocks = 0;
    EXPECT_TRUE(m_save.SetActiveProfile(String("bob"), true, GetParam().checkRestart));
    EXPECT_EQ(GVideoRestarts, GetParam().videoRestarts);
    EXPECT_EQ(GFullVideoRestarts, GetParam().fullVideoRestarts);
    EXPECT_EQ(m_host.m_soundRestarts, GetParam().soundRestarts);
    // Each video restart of either kind unlocks the cursor once; a sound restart doesn't.
    EXPECT_EQ(m_host.m_cursorUnlocks, GetParam().videoRestarts + GetParam().fullVideoRestarts);
}

// With both video settings changed only the full restart runs, 0 and 1, as it makes the plain one
// needless.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationSwitch,
    testing::Values(SRestartCase{"vsync", "test_vsync \"0\"\r\n", true, 1, 0, 0},
                    SRestartCase{"vsync_and_quality", "test_vsync \"0\"\r\ntest_texture_quality \"2\"\r\n", true, 0, 1,
                                 0},
                    SRestartCase{"stereo", "s_sound_forcestereo \"1\"\r\n", true, 0, 0, 1},
                    SRestartCase{"no_check", "test_vsync \"0\"\r\ntest_texture_quality \"2\"\r\n", false, 0, 0, 0}),
    [](const testing::TestParamInfo<SRestartCase>& info) { return std::string(info.param.name); });

// --- Script data ---

struct STemplateCase
{
    const char* name;
    const char* text;
    bool loads;
};

void PrintTo(const STemplateCase& c, std::ostream* out) { *out << c.name; }

class ProfileTextData : public Profiles, public testing::WithParamInterface<STemplateCase>
{
};

TEST_P(ProfileTextData, LoadsOnlyPlainData)
{
    // Both are put into the game's own root table. If the loaded text could reach RootFunction,
    // ::touched would turn true.
    ASSERT_TRUE(GSquirrel.RunCode("::touched <- false; function RootFunction() { ::touched = true; return {a = 2}; }"));
    const std::string text = GetParam().text;
    const CScriptObject value = CSaveSystem::LoadTemplate(text.data(), int(text.size()));
    EXPECT_EQ(!value.IsNull(), GetParam().loads);
    if (GetParam().loads)
    {
        // RootFunction returns a = 2, so a 1 can only come from the text itself.
        EXPECT_EQ(value.GetInt("a"), 1);
    }
    EXPECT_FALSE(GSquirrel.m_rootTable.GetSubElement("touched").GetBool());
    // The game's root table is back.
    EXPECT_FALSE(GSquirrel.m_rootTable.GetSubElement("q_World").IsNull());
    EXPECT_FALSE(ScriptValue("::q_World").IsNull());
}

// Text that doesn't end must be stopped from outside, and the stop must also get past a script
// that catches errors and loops again. f(60) goes just 60 calls deep but doubles at each level,
// about 2 to the power of 60 calls, so a limit on depth alone would not end it. The "file" case
// fails although its last statement returns a valid table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextData,
    testing::Values(
        STemplateCase{"table", "return {a = 1}", true},
        STemplateCase{"root_function", "return ::RootFunction()", false},
        STemplateCase{"plain_root_function", "return RootFunction()", false},
        STemplateCase{"file", "local f = file(\"x.txt\", \"w\"); return {a = 1}", false},
        STemplateCase{"endless_loop", "while (true) {}", false},
        STemplateCase{"endless_loop_caught", "while (true) { try { while (true) {} } catch (e) {} }", false},
        STemplateCase{"endless_recursion_by_loops",
                      "function f(n) { return n == 0 ? 0 : f(n - 1) + f(n - 1); } return {a = f(60)}", false},
        STemplateCase{"not_script", "{{{", false}),
    [](const testing::TestParamInfo<STemplateCase>& info) { return std::string(info.param.name); });

TEST_F(Profiles, BinaryDataBehindTheMarkerIsDetected)
{
    const char* behind = nullptr;
    // The marker alone is not enough; at least one byte has to follow it.
    EXPECT_FALSE(CSaveSystem::IsDataBinary("BIN", 3, behind));
    const char* text = "BINx";
    EXPECT_TRUE(CSaveSystem::IsDataBinary(text, 4, behind));
    // The result points into the given text and is no copy, so it is valid only as long as that
    // text.
    EXPECT_EQ(behind, text + 3);
    EXPECT_FALSE(CSaveSystem::IsDataBinary("return", 6, behind));
}

// --- Deletion ---

TEST_F(Profiles, DeletionKeepsTheActiveProfileAndRefusesPaths)
{
    MakeProfile("anna", Data("return {ok = true}"));
    MakeProfile("bob", Data("return {ok = true}"));
    WriteText(Profile("bob") + "/save_one.bin", "save");
    WriteText("local/profiles.cfg", "active_profile=anna\n");
    fs::create_directories(Path("y"));
    Init();
    ASSERT_TRUE(m_save.SetActiveProfile(String("anna"), false, true));
    // "ANNA" is refused because lowering makes it the active profile. The others are empty, a dot
    // name or contain a path, any of which could lead out of the profile's own folder.
    for (const char* name : {"anna", "ANNA", "", ".", "..", "x\\..\\y", "../y", "y/.."})
    {
        CWarningLog log(LOG_ERROR);
        EXPECT_FALSE(m_save.DeleteProfile(String(name))) << name;
        // One line for each refusal, since the log is created anew for each name.
        EXPECT_EQ(log.m_lines.size(), 1u) << name;
    }
    EXPECT_TRUE(Exists(Profile("anna") + "/profile.bin"));
    EXPECT_TRUE(Exists("y"));
    // Removes the folder with all it holds, the extra save file included.
    EXPECT_TRUE(m_save.DeleteProfile(String("bob")));
    EXPECT_FALSE(Exists(Profile("bob")));
    EXPECT_TRUE(Exists(Profile("anna")));
}

TEST_F(Profiles, DeletionLeavesALinkedFoldersTargetAlone)
{
    fs::create_directories(Path("elsewhere"));
    WriteText("elsewhere/keep.txt", "keep");
    fs::create_directories(Path("local/profiles"));
    // A link inside the profiles folder looks like a profile. Deleting through it would empty a
    // folder that lies elsewhere, so the request is refused.
    fs::create_directory_symlink(Path("elsewhere"), Path(Profile("link")));
    Init();
    EXPECT_FALSE(m_save.DeleteProfile(String("link")));
    EXPECT_TRUE(Exists("elsewhere/keep.txt"));
}

// --- Statistics ---

TEST_F(Profiles, StatisticsHoldExactlyTheFourteenKeys)
{
    CSaveSystem::ProfileStats stats;
    // An entry from an earlier use of the container; it must be gone afterwards, so
    // GetProfileStats replaces the contents and doesn't add to them.
    stats[String("Stale")] = CSaveSystem::CProfileStat();
    m_save.GetProfileStats(stats);
    std::vector<std::string> keys;
    for (CSaveSystem::ProfileStats::const_iterator it(stats); !it.IsEnd(); ++it)
        keys.push_back(it->first.c_str());
    // The map's own order is not relied on.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Achievements", "AchievementsPoints", "Deaths", "Destructions", "DmgApplied",
                                        "DmgReceived", "Kills", "Secrets", "SurvivalPoints0", "SurvivalPoints1",
                                        "SurvivalPoints2", "Time", "TotalPoints", "ViolenceActions"}));
    const CSaveSystem::CProfileStat& time = stats[String("Time")];
    EXPECT_FALSE(time.m_isInt);
    // The script profile of this file has no qm_ProfileTime, so the value falls back to 0 and the
    // entry keeps its float type instead of being left out.
    EXPECT_EQ(time.m_floatValue, 0.0f);
    EXPECT_EQ(stats[String("Deaths")].m_intValue, 3);
    EXPECT_FALSE(stats[String("DmgApplied")].m_isInt);
    EXPECT_EQ(stats[String("DmgApplied")].m_floatValue, 2.5f);
    EXPECT_EQ(stats[String("Achievements")].m_intValue, 4);
    // GetSurvivalPoints answers 100 + arena, so index 2 gives 102.
    EXPECT_EQ(stats[String("SurvivalPoints2")].m_intValue, 102);

    CSaveSystem::ProfileStats again;
    m_save.GetProfileStats(again);
    for (CSaveSystem::ProfileStats::const_iterator it(stats); !it.IsEnd(); ++it)
    {
        const CSaveSystem::CProfileStat& other = again[it->first];
        EXPECT_EQ(other.m_isInt, it->second.m_isInt) << it->first.c_str();
        // The integer is compared for float entries too, and the float for integer ones, so the
        // member that an entry doesn't use must also hold a settled value.
        EXPECT_EQ(other.m_intValue, it->second.m_intValue) << it->first.c_str();
        EXPECT_EQ(other.m_floatValue, it->second.m_floatValue) << it->first.c_str();
    }
}

// A setting for this run (the command line's) holds across a change of
// profile, and the profile's file keeps the profile's own value.
TEST_F(Profiles, ASettingForThisRunOutlastsAProfileChangeAndStaysOutOfItsFile)
{
    MakeProfile("bob", Data("return {ok = true}"));
    WriteText(Profile("bob") + "/config.cfg", "test_profile_bound \"2\"\r\n");
    // Emptied because MakeProfile's binds.cfg would set the same variable to 1; now config.cfg is
    // the only file of the profile that touches it.
    WriteText(Profile("bob") + "/binds.cfg", "");
    m_save.m_profilesDirectory = String((GamePath("local") + "\\profiles").c_str());
    Init();
    ASSERT_TRUE(m_save.SetForThisRun(m_bound, String("5")));
    ASSERT_TRUE(m_save.SetActiveProfile(String("bob"), true, false));
    // The switch ran a config.cfg that says 2, yet the value for this run stays in force.
    EXPECT_EQ(m_bound.GetInt(), 5);
    // With an empty name the settings go to the active profile's own config.cfg, which is read
    // back below.
    ASSERT_TRUE(m_save.SaveConfigToFileAux(StringEmpty));
    // The file must hold the profile's 2 and not the 5 in use, so the next start without the
    // setting gets the profile's own value again.
    EXPECT_EQ(ReadText(Profile("bob") + "/config.cfg"), "test_profile_bound \"2\"\r\n");
}

} // namespace
