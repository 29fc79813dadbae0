// The gameplay recorder over a small script world and a temporary
// preference folder: when lines are written, what they hold, which file they
// go to, and play mode's parking of the camera.
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/shell/Recorder.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/SystemClocksTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The script side the recorder asks for the area, the level name and the line data. The functions
// read the globals when called, so a test changes the answers in mid-run by assigning ::area,
// ::level or ::data.
const char* const Scripts = R"(
    ::area <- {};
    ::level <- "level_01";
    ::data <- "hp=100";
    ::q_World <- { function GetArea() { return ::area; } };
    ::q_Templates <- { function GetCurrentLevelName() { return ::level; } };
    ::world <- { qm_User = { function GetRecordingData() { return ::data; } } };
)";

// The fixture puts the clocks, the console variables and the environment back.
class Recorder : public TSystemClocksTest<ScriptHostTest>
{
protected:
    // Gives each test its own data folder through XDG_DATA_HOME, and starts at game time 10 with
    // one save per second. The scripts must run before Root("world") can find the table they
    // create.
    void SetUp() override
    {
        TSystemClocksTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "ironvale-recorder-XXXXXX").string();
        // mkdtemp replaces the X characters in the string it is given, so the real folder name is
        // known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_home = pattern;
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        ASSERT_TRUE(RunScript(Scripts)) << LastError();
        GSquirrel.m_world = Root("world");
        m_world->m_currentMapState = String("intro");
        GSystem.m_gameTime = 10.0f;
        VRecorderFreq.ForceSet(1.0f);
        GLogSystem.TraceLog(&m_log);
    }
    // Play mode and recording are switched off before the folder is deleted, so that no recording
    // is still open in it. The base fixture runs last, as it puts the environment back.
    void TearDown() override
    {
        GLogSystem.UnTraceLog(&m_log);
        GSystem.SetRecorderPlaying(false);
        GSystem.SetRecorderEnabled(false);
        GSquirrel.m_world = CScriptObject();
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot stop the rest
        // of the teardown.
        fs::remove_all(m_home, ignored);
        TSystemClocksTest::TearDown();
    }

    static CRecorder& Rec() { return GSystem.m_recorder; }
    fs::path Folder() const { return fs::path(m_home) / "Quillmark" / "Vexmoor" / "recordings"; }

    // The recordings, oldest name first.
    std::vector<fs::path> Files() const
    {
        // The folder is checked first because directory_iterator throws on a missing one, and
        // tests call this before anything was recorded. Directory order is unspecified, hence the
        // sort, which puts r_level_01_ files before r_level_02_ files.
        std::vector<fs::path> files;
        if (fs::is_directory(Folder()))
            for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The lines of a recording after its two header lines.
    static std::vector<std::string> Lines(const fs::path& file, std::string* level = nullptr)
    {
        // Reads the whole recording and drops the first two lines: a file of five lines gives
        // three. The second line is the level name and is handed out on request. A missing or
        // shorter file gives no lines. Close the recording first, or buffered lines may not be in
        // the file yet.
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (level && lines.size() > 1)
            *level = lines[1];
        return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end()) : std::vector<std::string>();
    }
    // One frame as the recorder sees it: the time is set before Update, which compares it with the
    // last save.
    void Frame(float gameTime)
    {
        GSystem.m_gameTime = gameTime;
        Rec().Update();
    }

    std::string m_home;
    CTestWorld m_world;
    CLogRecorder m_log;
};

using Strings = std::vector<std::string>;

// The frame at 10.0 opens the file and writes two lines, one with the map state and one for the
// regular save. At 10.5 only half the interval has passed, so nothing is written. 11.0 adds a
// line, and the second frame at 11.0 adds none because no game time has gone by.
TEST_F(Recorder, SavesAtOnceThenEveryIntervalOfGameTime)
{
    GSystem.SetRecorderEnabled(true);
    Frame(10.0f);
    Frame(10.5f);
    Frame(11.0f);
    Frame(11.0f); // paused: the game time stands still
    ASSERT_EQ(Files().size(), 1u);
    const fs::path file = Files()[0];
    // rfind with position 0 can match only at the start, so this tests the prefix. The rest of the
    // name is left open.
    EXPECT_EQ(file.filename().string().rfind("r_level_01_", 0), 0u) << file;
    EXPECT_EQ(file.extension(), ".rec");
    Rec().SetEnabled(false); // closes the file
    std::string level;
    EXPECT_EQ(Lines(file, &level), (Strings{"t=10.000;hp=100;map_state=intro", "t=10.000;hp=100", "t=11.000;hp=100"}));
    EXPECT_EQ(level, "level_01");
}

// Calls made before a file is open are dropped, not kept for later: the first line written says
// intro, from the world, not the boss passed before. Requested saves ignore the interval, so two
// in a row give two lines with the same time.
TEST_F(Recorder, RequestedSavesAndMapStatesWriteOnlyWhileRecording)
{
    GSystem.Recorder_OnChangeMapState(String("boss"));
    GSystem.DoRecordingSave();
    EXPECT_TRUE(Files().empty()) << "not recording";

    GSystem.SetRecorderEnabled(true);
    GSystem.Recorder_OnChangeMapState(String("boss"));
    EXPECT_TRUE(Files().empty()) << "no file is open yet";
    Frame(10.0f);
    GSystem.DoRecordingSave();
    GSystem.DoRecordingSave();
    // Just a quarter second after the last save, yet the map state is written at once, with this
    // time in the line.
    GSystem.m_gameTime = 10.25f;
    GSystem.Recorder_OnChangeMapState(String("boss"));
    const fs::path file = Files().at(0);
    GSystem.SetRecorderEnabled(false);
    EXPECT_EQ(Lines(file), (Strings{"t=10.000;hp=100;map_state=intro", "t=10.000;hp=100", "t=10.000;hp=100",
                                    "t=10.000;hp=100", "t=10.250;hp=100;map_state=boss"}));
}

// Null from the scripts suppresses both the regular line and the map state line, but the file is
// still created with its header.
TEST_F(Recorder, NullRecordingDataSkipsTheLines)
{
    ASSERT_TRUE(RunScript("::data = null;"));
    GSystem.SetRecorderEnabled(true);
    Frame(10.0f);
    GSystem.Recorder_OnChangeMapState(String("boss"));
    const fs::path file = Files().at(0);
    GSystem.SetRecorderEnabled(false);
    std::string level;
    EXPECT_TRUE(Lines(file, &level).empty());
    EXPECT_EQ(level, "level_01") << "the header is still written";
}

// The level name is compared at each update: at 11.0 it has changed, so the first file is closed
// with its two lines and a second one opened. When the area is null the file is closed and the
// path and level name are emptied, but the mode stays at recording.
TEST_F(Recorder, LevelChangeOpensANewFileAndLeavingTheAreaClosesIt)
{
    GSystem.SetRecorderEnabled(true);
    Frame(10.0f);
    ASSERT_TRUE(RunScript("::level = \"level_02\";"));
    Frame(11.0f);
    const std::vector<fs::path> files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].filename().string().rfind("r_level_02_", 0), 0u);
    EXPECT_EQ(Lines(files[0]).size(), 2u) << "the first level's file was closed";
    EXPECT_STREQ(Rec().GetLevelName().c_str(), "level_02");

    ASSERT_TRUE(RunScript("::area = null;"));
    Frame(12.0f);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModeRecording);
    EXPECT_TRUE(Rec().GetFilePath().IsEmpty());
    EXPECT_TRUE(Rec().GetLevelName().IsEmpty());
}

// Registering the observers connects the console variable to the recorder; from then on setting it
// starts and stops recording.
TEST_F(Recorder, EnableObserverSwitchesRecordingAndReenablingStartsAfresh)
{
    RegisterSettingObservers();
    VRecorderEnable.ForceSet(1);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModeRecording);
    Frame(10.0f);
    const String first = Rec().GetFilePath();
    EXPECT_FALSE(first.IsEmpty());
    VRecorderEnable.ForceSet(1);
    EXPECT_TRUE(Rec().GetFilePath() == first) << "the same value closes nothing";

    VRecorderEnable.ForceSet(0);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModeOff);
    EXPECT_TRUE(Rec().GetFilePath().IsEmpty());
    VRecorderEnable.ForceSet(1);
    EXPECT_TRUE(Rec().GetFilePath().IsEmpty()) << "enabling opens nothing";
    // Only 0.2 seconds after the save at 10.0, less than the interval of 1, so a file here proves
    // that the old save time was forgotten.
    Frame(10.2f);
    EXPECT_FALSE(Rec().GetFilePath().IsEmpty()) << "the save time was reset, so the next frame saves";
    VRecorderEnable.ForceSet(0);
}

// The script source holds an escaped backslash, so the level name is ../..\escape. In the file
// name both kinds of slash become underscores and the dots stay, giving .._.._escape; the
// recording therefore lies directly in the folder.
TEST_F(Recorder, LevelNamesCannotLeaveTheRecordingsFolder)
{
    ASSERT_TRUE(RunScript(R"(::level = "../..\\escape";)"));
    GSystem.SetRecorderEnabled(true);
    Frame(10.0f);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(Files()[0].filename().string().rfind("r_.._.._escape_", 0), 0u) << Files()[0];
    std::string level;
    // Recording is switched off before reading, so that the header is in the file.
    GSystem.SetRecorderEnabled(false);
    Lines(Files()[0], &level);
    EXPECT_EQ(level, "../..\\escape") << "the header keeps the name as the scripts gave it";
}

TEST_F(Recorder, UncreatableFileIsLoggedAndNothingWritten)
{
    fs::create_directories(Folder().parent_path());
    // An ordinary file takes the folder's name, so the folder cannot be created. The stream is a
    // temporary and is closed at the end of this statement.
    std::ofstream(Folder()) << "a file where the folder belongs";
    GSystem.SetRecorderEnabled(true);
    Frame(10.0f);
    // The path is kept even though opening failed. The second save meets the same level name and
    // path and does not try again, so the message count stays at 1.
    const std::string path = Rec().GetFilePath().c_str();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(m_log.Count("Cannot create recording: " + path + "\n"), 1);
    GSystem.DoRecordingSave();
    EXPECT_EQ(m_log.Count("Cannot create recording: " + path + "\n"), 1) << "same level: no second attempt";
}

// Play mode detaches the camera from its parent and gives it the zero position and identity
// rotation. Leaving play mode, in either way, restores the parent and the local transform.
TEST_F(Recorder, PlayModeParksTheCameraAndPutsItBack)
{
    CEntity mount(CEntity::TYPE_DUMMY);
    mount.Attach(m_world.Get());
    CEntityCamera camera;
    camera.Attach(m_world.Get());
    camera.SetParent(&mount);
    const int parent = mount.m_transformId;
    const int id = camera.m_transformId;
    // The quaternion takes w first: this one has w 0 and x 1, half a turn about x. Neither it nor
    // the position equals the parked values, so a camera that was not moved or not put back would
    // be noticed.
    camera.SetLocalTransform(Vec3(1.0f, 2.0f, 3.0f), Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    m_world->m_camera = &camera;

    GSystem.SetRecorderPlaying(false);
    EXPECT_EQ(GTransformManager->GetParent(id), parent) << "not playing: nothing moves";

    GSystem.SetRecorderPlaying(true);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModePlaying);
    EXPECT_EQ(GTransformManager->GetParent(id), CTransformManager::InvalidId);
    EXPECT_FLOAT_EQ(camera.GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetLocalRotation().w, 1.0f);

    // Switching recording on from play mode first puts the camera back.
    GSystem.SetRecorderEnabled(true);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModeRecording);
    EXPECT_EQ(GTransformManager->GetParent(id), parent);
    EXPECT_FLOAT_EQ(camera.GetLocalPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(camera.GetLocalRotation().x, 1.0f);

    // Play mode is entered from recording this time. Leaving it ends in the off mode and does not
    // resume the recording.
    GSystem.SetRecorderPlaying(true);
    GSystem.SetRecorderPlaying(false);
    EXPECT_EQ(Rec().GetMode(), CRecorder::eModeOff);
    EXPECT_EQ(GTransformManager->GetParent(id), parent);
    EXPECT_FLOAT_EQ(camera.GetLocalPosition().y, 2.0f);
    // The camera is a local and dies before TearDown, which calls SetRecorderPlaying again; the
    // world must not point at it by then.
    m_world->m_camera = nullptr;
}
} // namespace
