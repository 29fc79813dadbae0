// The level results' reveal: ten results windows revealing their rows
// through their own chains of events on the event bus, 0.02 engine seconds
// apart (subject), against the same refreshes of the same rows driven by a
// plain loop over the windows on the same clock (peer). One call of either
// side is one step of 0.02 s for all ten windows; a window whose reveal has
// ended starts it again on both sides, so that every step refreshes rows.
// The difference is the bus's cost per event. Goal: a ratio of 2 or less.
// The pair runs interleaved in blocks (bench/support/PeerPair.h), after a
// check that both sides show the same texts after the same steps.

#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuLevelCompleted.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/shell/System.h"
#include "engine/ui/UIFormsManager.h"

#include "tests/core/localisation/LocFileBytes.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int ResultsWindowCount = 10;
constexpr float ResultsStep = CGameMenuLevelCompleted::RevealTickTime;
const String ResultsRevealTick;

using TResultsWindows = std::vector<Ptr<CGameMenuLevelCompleted>>;

// The time rows' format, as the game's texts give it.
bool LoadResultsTexts()
{
    const std::string bytes = LocFileBytes({{"UI_time_format", L"%i:%02i:%02i"}});
    const String path = StringUniFilesDirectory + "benchresults.uni";
    return GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           GLocStringTable.ReadFile(String("benchresults"));
}

// The level results of agent 7 (no scripts: every row counts up to 0 but
// the rows refresh and measure as in the game), shown and revealing.
TResultsWindows OpenResults()
{
    TResultsWindows windows;
    for (int i = 0; i < ResultsWindowCount; ++i)
        windows.push_back(Ptr<CGameMenuLevelCompleted>(new CGameMenuLevelCompleted(7)));
    GEventManager.Tick(); // "start": the reveal chains begin
    return windows;
}

void CloseResults(TResultsWindows& windows)
{
    for (Ptr<CGameMenuLevelCompleted>& window : windows)
    {
        window->m_animateClose = false;
        window->Destroy();
    }
    windows.clear();
    CUIItem::PerformDestroy();
}

// A window whose reveal has ended starts it again; with its chain ended,
// the bus side posts the chain's first event anew.
void RestartReveal(CGameMenuLevelCompleted& window, float now, bool post)
{
    if (window.m_revealIndex < static_cast<int32_t>(window.m_items.Count()))
        return;
    window.m_revealIndex = 0;
    window.m_revealStart = now;
    if (post)
        GEventManager.DelayEventByTime(ResultsStep, ResultsRevealTick, nullptr, static_cast<IEventListener*>(&window));
}

// Each side keeps its own clock, set as the engine's for its step.
struct SResultsSide
{
    TResultsWindows windows;
    float clock = 0.0f;
};

// The bus side: the clock moves on a step and the bus delivers the windows'
// due events.
void ResultsBusStep(SResultsSide& side)
{
    side.clock += ResultsStep;
    GSystem.m_engineTime.store(side.clock);
    GEventManager.Tick();
    for (Ptr<CGameMenuLevelCompleted>& window : side.windows)
        RestartReveal(*window, side.clock, true);
}

// The loop side: the same refreshes a tick makes, called directly.
void ResultsLoopStep(SResultsSide& side)
{
    side.clock += ResultsStep;
    const float t = side.clock;
    GSystem.m_engineTime.store(t);
    for (Ptr<CGameMenuLevelCompleted>& window : side.windows)
    {
        CGameMenuLevelCompleted& w = *window;
        const int32_t count = static_cast<int32_t>(w.m_items.Count());
        const bool pairDone = t > w.m_revealStart + CGameMenuLevelCompleted::RevealStep;
        const float progress = pairDone ? 1.0f : (t - w.m_revealStart) / CGameMenuLevelCompleted::CountUpTime;
        for (int32_t i = w.m_revealIndex; i < std::min(w.m_revealIndex + 2, count); ++i)
            w.m_items[static_cast<size_t>(i)].Refresh(progress, true);
        if (pairDone)
        {
            w.m_revealStart = t;
            w.m_revealIndex += 2;
        }
        RestartReveal(w, t, false);
    }
}

struct SResultsRevealBench
{
    SResultsRevealBench()
    {
        GUIFormsManager.Init();
        GUIFormsManager.SetActive(true);
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
        m_loaded = LoadResultsTexts();
        GSystem.m_engineTime.store(0.0f);
        m_bus.windows = OpenResults();
        // The loop side has no chains: its windows' pending events go.
        m_loop.windows = OpenResults();
        for (Ptr<CGameMenuLevelCompleted>& window : m_loop.windows)
        {
            GEventManager.ClearListenerEvents(static_cast<IEventListener*>(window.Get()));
            window->m_revealIndex = 0;
            window->m_revealStart = CGameMenuLevelCompleted::RevealDelay;
        }
    }
    ~SResultsRevealBench()
    {
        CloseResults(m_bus.windows);
        CloseResults(m_loop.windows);
        GEventManager.Clear();
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>();
        GUIFormsManager.SetActive(false);
        GUIFormsManager.Shutdown();
    }

    // After the same steps both sides stand at the same row of each window.
    bool SameReveal()
    {
        for (int i = 0; i < 200; ++i)
        {
            ResultsBusStep(m_bus);
            ResultsLoopStep(m_loop);
        }
        for (size_t w = 0; w < m_bus.windows.size(); ++w)
        {
            const CGameMenuLevelCompleted& bus = *m_bus.windows[w];
            const CGameMenuLevelCompleted& loop = *m_loop.windows[w];
            if (bus.m_revealIndex != loop.m_revealIndex || bus.m_revealIndex == 0 || bus.m_items.Count() == 0)
                return false;
            for (size_t r = 0; r < bus.m_items.Count(); ++r)
            {
                if (bus.m_items[r].m_label->m_visible != loop.m_items[r].m_label->m_visible ||
                    bus.m_items[r].m_label->GetAsString() != loop.m_items[r].m_label->GetAsString())
                    return false;
            }
        }
        return true;
    }

    bool m_loaded = false;
    SResultsSide m_bus;
    SResultsSide m_loop;
};

void BM_ResultsRevealThroughTheBusAgainstADirectLoop(benchmark::State& state)
{
    SResultsRevealBench bench;
    if (!PeerPair::SameResult(state, bench.m_loaded && bench.SameReveal(), "the rows revealed"))
        return;
    PeerPair::Run(
        state, [&] { ResultsBusStep(bench.m_bus); }, [&] { ResultsLoopStep(bench.m_loop); }, 50);
}
BENCHMARK(BM_ResultsRevealThroughTheBusAgainstADirectLoop)->Unit(benchmark::kMicrosecond);
} // namespace
