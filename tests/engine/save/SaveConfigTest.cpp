// A profile's configuration files: the differences from the start state,
// the global file naming the active profile, and the failures that leave the
// files on disk as they were.
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/input/Client.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "tests/engine/save/SaveTestHost.h"
#include "tests/core/system/TempFolder.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{

// Runs CSaveSystem against a temporary folder and compares the config.cfg and binds.cfg it writes
// with complete expected texts. A test captures the start state with CopyDefaults, changes
// variables or bindings, saves and reads the files back; a change made before the capture belongs
// to the start state and leaves no line. GVars and GClient are global, so SetUp clears the
// bindings and installs the host that names the local folder, and TearDown undoes both before the
// base class ends.
class SaveConfig : public TGlobalStateTest<CTempFolderTest>
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        TGlobalStateTest<CTempFolderTest>::SetUp();
        GClient.UnbindAll();
        // GamePath("") ends in a separator, which is cut off because the profile paths and the
        // expected messages add their own backslash.
        m_host.m_localDirectory = String(GamePath("").substr(0, GamePath("").size() - 1).c_str());
        GSaveSystemHost.Install(m_host);
        m_save.m_profilesDirectory = m_host.m_localDirectory + "\\profiles";
        std::filesystem::create_directories(Path("profile"));
    }
    void TearDown() override
    {
        // m_host is a member of this fixture while GSaveSystemHost is global, so the host has to
        // be taken out before the fixture is destroyed.
        GSaveSystemHost.Uninstall(m_host);
        GClient.UnbindAll();
        TGlobalStateTest<CTempFolderTest>::TearDown();
    }

    String ProfileFolder() const { return String(GamePath("profile").c_str()); }

    CTestSaveSystemHost m_host;
    CSaveSystem m_save;
    CVar m_text{String("test_save_text"), String("a"), 0, CVar::CVarInformation()};
    CVar m_float{String("test_save_float"), String("0.5"), 0, CVar::CVarInformation(nullptr, CVar::eTypeFloat)};
    CVar m_readOnly{String("test_save_read_only"), String("1"), CVar::eFlagReadOnly, CVar::CVarInformation()};
    CVar m_notStored{String("test_save_not_stored"), String("1"), CVar::eFlagNotStored, CVar::CVarInformation()};
};

// One row of the table: beforeCapture runs before CopyDefaults, afterCapture between it and the
// save, and either may be null. config and binds are the complete expected texts; an empty string
// means a file that exists without a line in it.
struct SConfigCase
{
    const char* name;
    std::function<void()> beforeCapture; // the state the game starts with
    std::function<void()> afterCapture;  // what the player changed
    const char* config;
    const char* binds;
};

TEST_F(SaveConfig, FilesHoldOnlyTheDifferencesFromTheStartState)
{
    CVar* vsync = GVars.FindVar(String("r_vsync"));
    ASSERT_NE(vsync, nullptr);
    auto set = [](const char* name, const char* value) { GVars.FindVar(String(name))->ForceSet(value); };
    auto bind = [](const char* key, const char* command, bool primary)
    { GClient.Bind(String(key), String(command), primary); };
    // Declared before the table because the lambdas capture it by reference: they read the pointer
    // when they run, after the loop has put a new system in it.
    std::unique_ptr<CSaveSystem> save; // a fresh one per case
    // What counts is the state at the save against the state at the capture, not the changes in
    // between. In the first row r_vsync is 1 at the capture and 0 at the save, so its line says 0;
    // in the second the text ends where it began and gives no line.
    const SConfigCase cases[] = {
        {"value changed", [&] { set("r_vsync", "1"); }, [&] { set("r_vsync", "0"); }, "r_vsync \"0\"\r\n", ""},
        {"changed and back", nullptr,
         [&]
         {
             set("test_save_text", "b");
             set("test_save_text", "a");
         },
         "", ""},
        {"float within 0.0001", nullptr, [&] { set("test_save_float", "0.50005"); }, "", ""},
        {"float beyond it", nullptr, [&] { set("test_save_float", "0.75"); }, "test_save_float \"0.75\"\r\n", ""},
        {"read-only or not stored", nullptr,
         [&]
         {
             set("test_save_read_only", "2");
             set("test_save_not_stored", "2");
         },
         "", ""},
        {"default changed alone", nullptr,
         [&] { GVars.FindVar(String("test_save_text"))->SetDefaultValue(String("z")); },
         "default:test_save_text \"z\"\r\n", ""},
        {"value and default changed", nullptr,
         [&]
         {
             set("test_save_text", "b");
             GVars.FindVar(String("test_save_text"))->SetDefaultValue(String("z"));
         },
         "test_save_text \"b\"\r\ndefault:test_save_text \"z\"\r\n", ""},
        {"value with a quote", nullptr, [&] { set("test_save_text", "say \"hi\""); },
         "test_save_text \"say \\\"hi\\\"\"\r\n", ""},
        {"default binding now unbound", [&] { bind("k", "jump", true); }, [&] { GClient.UnbindAll(); }, "",
         "bind k \"\"\r\n"},
        {"default binding with its flag cleared", [&] { bind("a", "fire", true); }, [&] { bind("a", "fire", false); },
         "", "bind a \"fire\" \"0\"\r\n"},
        {"new binding with its flag set", nullptr, [&] { bind("b", "use", true); }, "", "bind b \"use\"\r\n"},
        {"default binding kept", [&] { bind("c", "crouch", true); }, nullptr, "", ""},
        {"nothing changed", nullptr, nullptr, "", ""},
        // The command line's settings last one run.
        {"set for this run", nullptr, [&] { save->SetForThisRun(m_text, String("b")); }, "", ""},
        {"set for this run over the profile's value", nullptr,
         [&]
         {
             set("test_save_text", "p");
             // The file gets p, the value from before SetForThisRun, although b was set last.
             save->SetForThisRun(m_text, String("b"));
         },
         "test_save_text \"p\"\r\n", ""},
        {"set for this run, then changed in it", nullptr,
         [&]
         {
             save->SetForThisRun(m_text, String("b"));
             set("test_save_text", "c");
         },
         "test_save_text \"c\"\r\n", ""},
    };
    for (const SConfigCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        save = std::make_unique<CSaveSystem>();
        GClient.UnbindAll();
        // r_vsync is not reset with the test variables: the first row leaves it at 0, which the
        // next CopyDefaults captures as start state, so it adds no line there.
        m_text.ForceSet("a");
        m_text.SetDefaultValue(String("a"));
        m_float.ForceSet("0.5");
        if (c.beforeCapture)
            c.beforeCapture();
        save->CopyDefaults();
        if (c.afterCapture)
            c.afterCapture();
        // Without this the files of the previous row would satisfy the Exists check below, which
        // has to hold even when the expected text is empty.
        std::filesystem::remove(Path("profile/config.cfg"));
        std::filesystem::remove(Path("profile/binds.cfg"));
        ASSERT_TRUE(save->SaveConfigToFileAux(ProfileFolder()));
        ASSERT_TRUE(Exists("profile/config.cfg") && Exists("profile/binds.cfg"));
        EXPECT_EQ(ReadText("profile/config.cfg"), c.config);
        EXPECT_EQ(ReadText("profile/binds.cfg"), c.binds);
    }
}

TEST_F(SaveConfig, EmptyFolderMeansTheActiveProfilesFolder)
{
    m_save.CopyDefaults();
    m_text.ForceSet("b");
    // An empty folder argument stands for m_profilesDirectory plus the active profile. With the
    // local folder as profiles directory and profile as the name, that is the folder SetUp made.
    m_save.m_profilesDirectory = m_host.m_localDirectory;
    m_save.m_activeProfile = String("profile");
    EXPECT_TRUE(m_save.SaveConfigToFile(StringEmpty));
    EXPECT_EQ(ReadText("profile/config.cfg"), "test_save_text \"b\"\r\n");
    EXPECT_FALSE(m_save.m_profileDirMounted);
}

TEST_F(SaveConfig, WithoutFolderOrActiveProfileNothingIsWrittenOrLogged)
{
    CWarningLog log(LOG_WARNING | LOG_ERROR | LOG_INFO);
    m_save.CopyDefaults();
    m_text.ForceSet("b");
    EXPECT_FALSE(m_save.SaveConfigToFile(StringEmpty));
    EXPECT_TRUE(log.m_lines.empty()) << testing::PrintToString(log.m_lines);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder + "/profile"));
}

TEST_F(SaveConfig, UnwritableConfigFileIsLoggedAndTheBindingsFileIsNotTried)
{
    // A directory under the file's name makes opening it for writing fail, without a change of
    // permissions.
    std::filesystem::create_directories(Path("profile/config.cfg"));
    m_save.CopyDefaults();
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(m_save.SaveConfigToFileAux(ProfileFolder()));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"CCommands::SaveConfigToFileFromBuffer(): cannot save " +
                                                    GamePath("profile") + "\\config.cfg\n"});
    EXPECT_FALSE(Exists("profile/binds.cfg"));
}

TEST_F(SaveConfig, GlobalFileNamesTheActiveProfile)
{
    m_save.m_activeProfile = String("bob");
    EXPECT_TRUE(m_save.SaveGlobalConfig());
    EXPECT_EQ(ReadText("profiles.cfg"), "active_profile = bob\n");

    // A name that is no folder name is not written, so the file keeps its line.
    CWarningLog log(LOG_ERROR);
    // Written as it stands, this name would end the active_profile line early and add a second
    // line, other = 1.
    m_save.m_activeProfile = String("bob\nother = 1");
    EXPECT_FALSE(m_save.SaveGlobalConfig());
    EXPECT_EQ(log.Count("Cannot save file: "), 1);
    EXPECT_EQ(ReadText("profiles.cfg"), "active_profile = bob\n");

    // Before the local folder is known the file is not written at the root.
    GSaveSystemHost.Uninstall(m_host);
    // The name is valid again, so the missing local folder is the one reason left for the failure.
    // TearDown uninstalls the host a second time, which Uninstall has to accept.
    m_save.m_activeProfile = String("bob");
    EXPECT_FALSE(m_save.SaveGlobalConfig());
    EXPECT_EQ(log.Count("Cannot save file: \\profiles.cfg (no local folder)"), 1);
}

TEST_F(SaveConfig, TextThatDoesNotFitEndsAtItsLastWholeLine)
{
    // Three lines of 40 bytes each: name (16), blank, quoted value (21), CR LF.
    const std::string value(19, 'v');
    CVar lines[] = {{String("test_save_line_a"), String("x"), 0, CVar::CVarInformation()},
                    {String("test_save_line_b"), String("x"), 0, CVar::CVarInformation()},
                    {String("test_save_line_c"), String("x"), 0, CVar::CVarInformation()}};
    m_save.CopyDefaults();
    for (CVar& line : lines)
        line.ForceSet(value.c_str());
    // Two lines end at 80 bytes and the third would end at 120, past the 100 available.
    char config[100];
    char binds[100];
    uint32_t configLength = 0;
    uint32_t bindsLength = 0;
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(m_save.SaveConfigToBuffer(config, sizeof(config), configLength, binds, sizeof(binds), bindsLength));
    ASSERT_EQ(configLength, 80u);
    const std::string text(config, configLength);
    for (size_t at : {size_t(0), size_t(40)})
    {
        // Compares the common prefix and not the last letter of the name, which leaves open which
        // two of the three variables come first.
        EXPECT_EQ(text.compare(at, 9, "test_save"), 0) << text;
        EXPECT_EQ(text.compare(at + 16, 24, " \"" + value + "\"\r\n"), 0) << text;
    }
    EXPECT_EQ(bindsLength, 0u);
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_NE(log.m_lines[0].find("config.cfg"), std::string::npos) << log.m_lines[0];
}

TEST_F(SaveConfig, TextThatDoesNotFitLeavesTheFilesOnDiskAsTheyWere)
{
    WriteText("profile/config.cfg", "r_vsync \"1\"\r\n");
    WriteText("profile/binds.cfg", "bind k \"jump\"\r\n");
    m_save.CopyDefaults();
    // The value alone has the buffer's size, so with its name and quotes the line cannot fit.
    const std::string huge(CSaveSystem::CONFIG_BUFFER_SIZE, 'h');
    m_text.ForceSet(huge.c_str());
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(m_save.SaveConfigToFileAux(ProfileFolder()));
    EXPECT_EQ(log.Count("config.cfg"), 1);
    EXPECT_EQ(ReadText("profile/config.cfg"), "r_vsync \"1\"\r\n");
    // binds.cfg is checked too, although its bindings would have fitted: a config text that was
    // cut short keeps the bindings file from being written as well.
    EXPECT_EQ(ReadText("profile/binds.cfg"), "bind k \"jump\"\r\n");
}

TEST_F(SaveConfig, ConfigFilesAndTheirDefaults)
{
    TDynArray<String> files;
    m_save.GetConfigFiles(files);
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_STREQ(files[0].c_str(), "config.cfg");
    EXPECT_STREQ(files[1].c_str(), "binds.cfg");
    EXPECT_STREQ(m_save.GetDefaultFile(String("binds.cfg")).c_str(), "data\\binds.cfg");
    EXPECT_STREQ(m_save.GetDefaultFile(String("config.cfg")).c_str(), "");
}

} // namespace
