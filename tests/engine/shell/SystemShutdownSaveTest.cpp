// A quit while the saving thread runs the scripts' save: CSystem::Shutdown
// lets that save end before it releases the world, so the world's Release
// never runs beside SaveWorld and the save reaches the disk whole. Shutdown
// takes the process's globals down, so this runs in a program of its own.
// The save is held inside SaveWorld, and the last frame's render job is
// still drawing, until shutdown waits for that frame: its message pump lets
// both go on, so the script is mid-run when shutdown starts.
#include "core/memory/Memory.h"
#include "engine/jobs/JobSystem.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/jobs/TestJob.h"
#include "tests/engine/save/SaveTestHost.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
const char* const WORLD_SCRIPT = R"(
::q_World <- {
    function SaveWorld(areaInitial, level, finalSave, checkpoint) {
        ShutdownProbe.HoldSave();
        if (!::QSaveGameSystem.CreateSaveWriter("levels/sample"))
            return false;
        return ::QSaveGameSystem.Write("return { x = 1 }");
    }
    function Release() { ShutdownProbe.WorldReleased(); }
    qm_User = {
        qm_Profile = {
            function Save() {
                return ::QSaveGameSystem.CreateProfileWriter() && ::QSaveGameSystem.Write("return { deaths = 3 }");
            }
        }
    }
};
)";

CGate GSaveHeld;     // SaveWorld waits here
CGate GFrameDrawing; // the last frame's render job waits here
int GWorldReleases = 0;
bool GSavingWhenReleased = false;

struct SShutdownProbe
{
};
void HoldSave() { GSaveHeld.Pass(); }
void WorldReleased()
{
    ++GWorldReleases;
    GSavingWhenReleased = GSaveSystem.IsSaving();
}
// The main thread's pump while it waits for the last frame.
void PumpWhileShuttingDown()
{
    GSaveHeld.Open();
    GFrameDrawing.Open();
}

using SystemShutdownSave = CTempFolderTest;
} // namespace

TEST_F(SystemShutdownSave, ASaveBeingWrittenEndsWholeBeforeTheWorldIsReleased)
{
    fs::create_directories(Path("local/profiles/player"));
    CTestSaveSystemHost host;
    host.m_localDirectory = String(GamePath("local").c_str());
    host.m_levels.PushBack(String("levels/sample"));
    GSaveSystemHost.Install(host);
    GSaveSystem.m_profilesDirectory = String(GamePath("local/profiles").c_str());
    GSaveSystem.m_activeProfile = String("player");
    GSaveSystem.m_archiveBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::ARCHIVE_BUFFER_SIZE, MEMTAG_SAVE));
    GSaveSystem.m_configBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
    GSaveSystem.m_bindsBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));

    OpenScriptHostWithRootTable();
    SqPlus::SQClassDefNoConstructor<SShutdownProbe>("ShutdownProbe")
        .StaticFunc(&HoldSave, "HoldSave")
        .StaticFunc(&WorldReleased, "WorldReleased");
    ASSERT_TRUE(GSquirrel.RunCode(WORLD_SCRIPT));
    GSquirrel.m_world = GSquirrel.m_rootTable.GetSubElement("q_World");
    GJobSystem.Init();
    GJobMessagePump.Install(PumpWhileShuttingDown);

    // A quick save; the next frame's Tick opens its gate.
    ASSERT_TRUE(GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false, String("cp_start"),
                                        String("quicksave"), Vec3(0.0f, 0.0f, 0.0f)));
    GSaveSystem.Tick();
    ASSERT_TRUE(GSaveHeld.WaitForArrivals(1));
    CTestJob frame(true, [] { GFrameDrawing.Pass(); });
    GJobSystem.PushJob(&frame, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
    ASSERT_TRUE(GFrameDrawing.WaitForArrivals(1));

    GSystem.Shutdown();
    EXPECT_EQ(GWorldReleases, 1);
    EXPECT_FALSE(GSavingWhenReleased) << "the world was released while its save was being written";
    EXPECT_FALSE(GSaveSystem.IsSaving());
    EXPECT_TRUE(fs::exists(Path("local/profiles/player/profile.bin")));
    int games = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path("local/profiles/player")))
        games += entry.path().filename().string().rfind("save_quicksave", 0) == 0 ? 1 : 0;
    EXPECT_EQ(games, 1) << "the game save was not written";
    GSaveSystemHost.Uninstall(host);
}
