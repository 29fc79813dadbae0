// The main thread's share of a queued save: the request (icon, level-shot
// request, full pause, the thread started behind its gate) and every Tick
// until the save has ended, per frame of the save, beside the Tick of an
// ordinary frame. The saving thread's own work is not timed: between frames
// the bench waits, untimed, for it to move on, as a frame's other work
// would.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "core/memory/Memory.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// A game whose full pause takes effect at once and whose level shot is ready.
class CBenchSaveHost : public CSaveSystemHostNone
{
public:
    void SetFullPause() override { m_pause = 1; }
    bool IsFullPauseInEffect() const override { return m_pause != 0; }
    void ClearFullPause() override { m_pause = 0; }
    uint32_t GetPauseWord() const override { return m_pause; }
    int StartSavingIcon() override { return 1; }
    bool LevelShotIsReady() const override { return true; }

    uint32_t m_pause = 0;
};

using Clock = std::chrono::steady_clock;

// The scripts' side: a small game and profile set written on the thread.
const char* const SAVE_SCRIPT = R"(
::q_World <- {
    function SaveWorld(areaInitial, level, finalSave, checkpoint) { return BenchSave.Fill(0); }
    qm_User = { qm_Profile = { function Save() { return BenchSave.Fill(1); } } }
};
)";
struct SBenchSave
{
};
bool Fill(int kind)
{
    static const char data[] = "return { x = 1, y = 2, name = \"bench\" }";
    return GSaveSystem.DataCreate(static_cast<ESaveDataType>(kind)) && GSaveSystem.DataWrite(data, sizeof(data) - 1);
}

void OpenSaveScripts()
{
    static const bool opened = []
    {
        BenchOpenScriptHost();
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        SqPlus::SQClassDefNoConstructor<SBenchSave>("BenchSave").StaticFunc(&Fill, "Fill");
        return GSquirrel.RunCode(SAVE_SCRIPT);
    }();
    (void)opened;
}

struct SBenchFolder
{
    SBenchFolder()
        : m_folder(std::filesystem::temp_directory_path() / ("ironvale-bench-request-" + std::to_string(getpid())))
    {
        OpenSaveScripts();
        std::filesystem::create_directories(m_folder / "player");
        std::string gameFolder = m_folder.string();
        for (char& c : gameFolder)
            c = c == '/' ? '\\' : c;
        GSaveSystem.m_profilesDirectory = String(gameFolder.c_str());
        GSaveSystem.m_activeProfile = String("player");
        GSaveSystem.m_archiveBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::ARCHIVE_BUFFER_SIZE, MEMTAG_SAVE));
        GSaveSystem.m_configBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
        GSaveSystem.m_bindsBuffer = static_cast<char*>(GMallocTagged(CSaveSystem::CONFIG_BUFFER_SIZE, MEMTAG_SAVE));
        GSaveSystemHost.Install(m_host);
    }
    ~SBenchFolder()
    {
        GSaveSystem.Cleanup();
        GSaveSystemHost.Uninstall(m_host);
        GSaveSystem.m_profilesDirectory = String();
        GSaveSystem.m_activeProfile = String();
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
    CBenchSaveHost m_host;
};

void BM_QueuedSaveMainThreadPerFrame(benchmark::State& state)
{
    SBenchFolder folder;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const Clock::time_point begin = Clock::now();
        const bool started = GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false,
                                                     String("cp"), String("quicksave"), Vec3(0.0f, 0.0f, 0.0f));
        Clock::duration mainThread = Clock::now() - begin;
        if (!started)
        {
            state.SkipWithError("the save did not start");
            break;
        }
        int64_t saveFrames = 1;
        while (GSaveSystem.IsSaving())
        {
            const int threadState = GSaveSystem.GetThreadState();
            const Clock::time_point tick = Clock::now();
            GSaveSystem.Tick();
            mainThread += Clock::now() - tick;
            ++saveFrames;
            // The rest of the frame: the thread moves on meanwhile.
            while (GSaveSystem.IsSaving() && GSaveSystem.GetThreadState() == threadState && threadState >= 0)
                std::this_thread::yield();
        }
        frames += saveFrames;
        state.SetIterationTime(std::chrono::duration<double>(mainThread).count() / double(saveFrames));
    }
    state.counters["frames_per_save"] = benchmark::Counter(double(frames) / double(state.iterations()));
}

void BM_OrdinaryFrameTick(benchmark::State& state)
{
    SBenchFolder folder;
    for (auto _ : state)
        GSaveSystem.Tick();
}

BENCHMARK(BM_QueuedSaveMainThreadPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrdinaryFrameTick)->Unit(benchmark::kMicrosecond);
} // namespace
