// The loading thread against the frames and the reports.
//
// Frames: a map load whose four script phases keep the "Loading" thread
// busy about 50 ms each, while the main thread draws its frames (a fixed
// piece of work and the manager's tick, which runs the loading step), until
// the warm-up starts; against the same number of frames with no load. The
// counters are the longest frame's and the 99th percentile's ratios of the
// two (targets: at most 2 and 1.25). Both sides first draw the same number
// of frames. Interleaved: a load, then as many idle frames, and so on.
//
// Reports: the loading thread's LoadingTick calls while another thread runs
// the loading step (which holds the loading mutex) without a pause, against
// the same calls while no step runs (target: at most 2), interleaved in
// blocks by PeerPair.

#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "core/system/Thread.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/shell/System.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelImpl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The root's map-load phases, each spinning ::spin rounds.
const char* const PhaseScript = R"(
    ::spin <- 1000;
    function Busy() { local s = 0; for (local i = 0; i < ::spin; ++i) s += i; return s; }
    function LoadMapInternal() { Busy(); }
    function LoadMapInternalCont() { Busy(); return 2; }
    function LoadMapInternalCont2() { Busy(); return 1; }
    function LoadMapInternalCont3() { Busy(); }
)";

// Sets ::spin so that Busy takes about 50 ms.
void CalibrateSpin()
{
    for (int rounds = 1000;; rounds *= 2)
    {
        GSquirrel.RunCode(("::spin <- " + std::to_string(rounds) + "; Busy();").c_str());
        const auto begin = Clock::now();
        GSquirrel.RunCode("Busy();");
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (seconds >= 0.005 || rounds > (1 << 28))
        {
            const double scaled = rounds * 0.05 / std::max(seconds, 1e-6);
            GSquirrel.RunCode(("::spin <- " + std::to_string(static_cast<long long>(scaled)) + ";").c_str());
            return;
        }
    }
}

// A frame's own work besides the tick: about half a millisecond.
double FrameWork()
{
    double sum = 0.0;
    for (int i = 1; i < 200000; ++i)
        sum += 1.0 / i;
    return sum;
}

double FrameSeconds()
{
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(FrameWork());
    GGameMenuManager.Tick();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// One load's frames, from the request to the warm-up, as the frame loop
// draws them (it moves the state from 1 to 2).
std::vector<double> LoadFrames()
{
    std::vector<double> frames;
    GGameMenuManager.RequestLoadMap();
    while (GGameMenuManager.GetLoadingState() < CGameMenuManager::LoadingWarmup && !GGameMenuManager.m_loadingFinalized)
    {
        {
            CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
            if (GGameMenuManager.m_loadingState == CGameMenuManager::LoadingRequested)
                GGameMenuManager.m_loadingState = CGameMenuManager::LoadingRunning;
        }
        frames.push_back(FrameSeconds());
    }
    GGameMenuManager.ForceStopLoading();
    GSystem.BlockEvents(false);
    GSystem.SetPauseState(0);
    return frames;
}

std::vector<double> IdleFrames(size_t count)
{
    std::vector<double> frames;
    for (size_t i = 0; i < count; ++i)
        frames.push_back(FrameSeconds());
    return frames;
}

double Longest(const std::vector<double>& frames) { return *std::max_element(frames.begin(), frames.end()); }
double P99(std::vector<double> frames)
{
    std::sort(frames.begin(), frames.end());
    return PeerPair::Percentile(frames, 0.99);
}

void SetUpScripts()
{
    // The scripts' functions go into the root table, as the game's do.
    BenchOpenScriptHostWithRootTable();
    GSquirrel.RunCode(PhaseScript);
    CalibrateSpin();
    GSystem.m_engineDelta = 0.016f;
}

void BM_LoadingFramesAgainstIdleFrames(benchmark::State& state)
{
    SetUpScripts();
    std::vector<double> longest;
    std::vector<double> p99;
    for (auto _ : state)
    {
        const std::vector<double> loading = LoadFrames();
        const std::vector<double> idle = IdleFrames(loading.size());
        if (!PeerPair::SameResult(state, !loading.empty() && loading.size() == idle.size(), "frames drawn"))
            return;
        longest.push_back(Longest(loading) / Longest(idle));
        p99.push_back(P99(loading) / P99(idle));
    }
    std::sort(longest.begin(), longest.end());
    std::sort(p99.begin(), p99.end());
    state.counters["longest_ratio"] = PeerPair::Percentile(longest, 0.5);
    state.counters["p99_ratio"] = PeerPair::Percentile(p99, 0.5);
}
BENCHMARK(BM_LoadingFramesAgainstIdleFrames)->Iterations(8)->Unit(benchmark::kMillisecond);

// A thread that stands for a running load: never started.
class CIdleThread : public CThread
{
protected:
    void ThreadFunction() override {}
};

void BM_LoadingTickAgainstAFreeMutex(benchmark::State& state)
{
    SetUpScripts();
    CIdleThread standIn;
    // A map load at the thread's first phase: each step takes the mutex,
    // finds the phase the thread's and ends.
    GGameMenuManager.m_loadRequest = CGameMenuManager::LoadMap;
    GGameMenuManager.m_loadingThread = &standIn;
    GGameMenuManager.m_loadingFinalized = false;
    std::atomic<bool> stepping{false};
    std::atomic<bool> done{false};
    std::thread frames(
        [&]
        {
            while (!done.load())
            {
                if (stepping.load())
                    GGameMenuManager.Tick();
                else
                    std::this_thread::yield();
            }
        });
    float progress = 0.0f;
    const auto report = [&]
    {
        progress = progress < 1.0f ? progress + 1e-6f : 0.0f;
        GGameMenuManager.LoadingTick(progress, 1.0f);
    };
    bool same = false;
    {
        CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
        GGameMenuManager.m_loadingPhase = 0;
        GGameMenuManager.m_loadingProgress = 0.0f;
        GGameMenuManager.LoadingTick(0.5f, 0.75f);
        same = GGameMenuManager.m_loadingProgressConfirmed == 0.5f && GGameMenuManager.m_loadingProgressTarget == 0.75f;
    }
    if (PeerPair::SameResult(state, same, "the reported progress"))
        PeerPair::Run(
            state,
            [&]
            {
                stepping = true;
                report();
            },
            [&]
            {
                stepping = false;
                report();
            },
            2000);
    done = true;
    frames.join();
    GGameMenuManager.m_loadingThread = nullptr;
    GGameMenuManager.m_loadRequest = CGameMenuManager::LoadNone;
    GGameMenuManager.m_loadingFinalized = true;
}
BENCHMARK(BM_LoadingTickAgainstAFreeMutex)->Iterations(200)->Unit(benchmark::kMicrosecond);
} // namespace
