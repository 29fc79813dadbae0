// The scripts profiler window's flat list (FillTree with "Flat" pressed)
// over a 10,000-node call tree of 500 functions, filled again as the
// window does at each toggle: the merge through the lookup set, the eight
// texts of every row formatted and compared with the row's labels, and the
// size pass, which sorts the rows by inclusive time (read back from the
// cells' texts) when a text changed. The peer merges the same nodes in a std::unordered_map, formats the
// same eight texts and sorts the entries with std::sort on the parsed
// inclusive times. Both are checked to give the same order of functions,
// then run interleaved (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/base/UniString.h"
#include "engine/devtools/UIScriptsProfiler.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using SProfilerNode = CSquirrelProfiler::SProfilerNode;

constexpr int NodeCount = 10000;
constexpr int FunctionCount = 500;
constexpr int Arity = 4;

struct SCallTree
{
    SCallTree()
    {
        m_nodes.resize(NodeCount + 1);
        SProfilerNode& root = m_nodes[0];
        root.m_name = String("root");
        root.m_inclusive = root.m_children = int64_t(NodeCount) * 1000000;
        std::vector<SProfilerNode*> lastChild(m_nodes.size(), nullptr);
        for (int k = 1; k <= NodeCount; ++k)
        {
            SProfilerNode& node = m_nodes[k];
            const int function = k % FunctionCount;
            node.m_name = String::PrintfToString("Function%d", function);
            node.m_source = String::PrintfToString("scripts/file%d.nut", function % 37);
            node.m_line = function;
            node.m_calls = uint32_t(1 + k % 5);
            node.m_inclusive = 1000 + k;
            node.m_children = k / 2;
            node.m_peak = 100 + k % 300;
            SProfilerNode* parent = &m_nodes[(k - 1) / Arity];
            node.m_parent = parent;
            const size_t at = size_t(parent - m_nodes.data());
            if (lastChild[at])
                lastChild[at]->m_nextSibling = &node;
            else
                parent->m_firstChild = &node;
            lastChild[at] = &node;
        }
    }
    std::vector<SProfilerNode> m_nodes;
};

struct SKey
{
    const void* native;
    String name;
    int32_t line;
    String source;
    bool operator==(const SKey& other) const
    {
        return native == other.native && name == other.name && line == other.line && source == other.source;
    }
};
struct SKeyHash
{
    size_t operator()(const SKey& key) const
    {
        return std::hash<const void*>()(key.native) ^ std::hash<const void*>()(key.name.GetContainer()) * 31u ^
               std::hash<int32_t>()(key.line) * 131u ^ std::hash<const void*>()(key.source.GetContainer()) * 1031u;
    }
};

struct SEntry
{
    const SProfilerNode* first;
    uint32_t calls = 0;
    int64_t peak = 0, inclusive = 0, children = 0;
    std::string texts[CUIScriptsProfiler::ColumnCount] = {};
};

std::string Milliseconds(int64_t ticks, int64_t frequency)
{
    if (frequency == 0) // ticks shown as they are
        return std::to_string(ticks);
    const float seconds = float(ticks % frequency) / float(frequency) + float(ticks / frequency);
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", double(seconds * 1000.0f));
    return text;
}
std::string Percent(int64_t part, int64_t whole)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", whole ? double(float(part) / float(whole) * 100.0f) : 0.0);
    return text;
}

// The peer: the names of the functions, largest inclusive time first; a
// frequency of 0 shows and sorts raw ticks.
std::vector<std::string> PlainFlatList(const SCallTree& tree, int64_t frequency)
{
    std::unordered_map<SKey, size_t, SKeyHash> index;
    std::vector<SEntry> entries;
    index.reserve(FunctionCount * 2);
    for (size_t k = 1; k < tree.m_nodes.size(); ++k)
    {
        const SProfilerNode& node = tree.m_nodes[k];
        const auto [found, added] =
            index.try_emplace(SKey{node.m_nativeFunction, node.m_name, node.m_line, node.m_source}, entries.size());
        if (added)
            entries.push_back(SEntry{&node});
        SEntry& entry = entries[found->second];
        entry.calls += node.m_calls;
        entry.peak = std::max(entry.peak, node.m_peak);
        entry.inclusive += node.m_inclusive;
        entry.children += node.m_children;
    }
    const int64_t total = tree.m_nodes[0].m_inclusive;
    for (SEntry& entry : entries)
    {
        const int64_t exclusive = entry.inclusive - entry.children;
        entry.texts[0] = entry.first->m_name.c_str();
        entry.texts[1] = std::to_string(entry.first->m_line);
        entry.texts[2] = entry.first->m_source.c_str();
        entry.texts[3] = std::to_string(entry.calls);
        entry.texts[4] = Milliseconds(entry.inclusive, frequency);
        entry.texts[5] = Percent(entry.inclusive, total);
        entry.texts[6] = Milliseconds(entry.peak, frequency);
        entry.texts[7] = Milliseconds(exclusive, frequency);
        entry.texts[8] = Percent(exclusive, total);
    }
    if (frequency == 0)
        std::sort(
            entries.begin(), entries.end(),
            [](const SEntry& a, const SEntry& b)
            { return std::strtoll(a.texts[4].c_str(), nullptr, 10) > std::strtoll(b.texts[4].c_str(), nullptr, 10); });
    else
        std::sort(entries.begin(), entries.end(),
                  [](const SEntry& a, const SEntry& b)
                  { return std::strtof(a.texts[4].c_str(), nullptr) > std::strtof(b.texts[4].c_str(), nullptr); });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const SEntry& entry : entries)
        names.push_back(entry.texts[0]);
    return names;
}

struct SProfilerBench
{
    SProfilerBench()
    {
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GSystem.m_counterFrequency = 1000000;
        GUIFormsManager.Init();
        // The skin's font, so that the labels measure their texts.
        m_font = std::make_unique<CTestFont>(GUIFormsManager.m_defaultSkin->m_font.c_str(), 20, 10);
        CUIScriptsProfiler::Open();
        m_window = GScriptsProfilerPtr;
        m_window->m_flat->m_pressed = true;
        GSquirrelProfiler.SetRootNode(&m_tree.m_nodes[0]);
    }
    ~SProfilerBench()
    {
        GSquirrelProfiler.ClearRootNodes();
        m_window->Destroy();
        m_window = nullptr;
        CUIItem::PerformDestroy();
        m_font.reset();
        GUIFormsManager.Shutdown();
    }
    // The subject: the functions' names in the sorted order of the rows.
    std::vector<std::string> FlatList()
    {
        m_window->FillTree();
        m_window->m_tree->PrecalculateSize();
        std::vector<std::string> names;
        names.reserve(m_window->m_tree->m_topRows.Count());
        for (int32_t row : m_window->m_tree->m_topRows)
            names.push_back(m_window->m_tree->GetItemCaption(row).ToString().c_str());
        return names;
    }

    SCallTree m_tree;
    std::unique_ptr<CTestFont> m_font;
    Ptr<CUIScriptsProfiler> m_window;
};

void BM_FlatFillTreeVsUnorderedMapAndSort(benchmark::State& state)
{
    SProfilerBench bench;
    const std::vector<std::string> subject = bench.FlatList();
    const std::vector<std::string> peer = PlainFlatList(bench.m_tree, 1000000);
    if (!PeerPair::SameResult(state, subject.size() == size_t(FunctionCount), "the number of functions") ||
        !PeerPair::SameResult(state, subject == peer, "the order of the functions"))
        return;
    size_t rows = 0;
    PeerPair::Run(
        state, [&] { rows += bench.FlatList().size(); }, [&] { rows += PlainFlatList(bench.m_tree, 1000000).size(); });
    benchmark::DoNotOptimize(rows);
    state.counters["nodes"] = NodeCount;
    state.counters["functions"] = FunctionCount;
}
BENCHMARK(BM_FlatFillTreeVsUnorderedMapAndSort)->Unit(benchmark::kMillisecond);

// Each fill after a switch between milliseconds and ticks, as the "Ticks"
// button does: every time text changes, so the rows are laid out and sorted
// again (ticks as integers, milliseconds as floats). The peer formats and
// sorts in the same mode.
void BM_FlatRefillAfterTicksSwitch(benchmark::State& state)
{
    SProfilerBench bench;
    bool ticks = false;
    const auto subject = [&]
    {
        ticks = !ticks;
        bench.m_window->m_ticks->m_pressed = ticks;
        return bench.FlatList();
    };
    bool peerTicks = false;
    const auto peer = [&]
    {
        peerTicks = !peerTicks;
        return PlainFlatList(bench.m_tree, peerTicks ? 0 : 1000000);
    };
    bench.FlatList();
    const std::vector<std::string> subjectTicks = subject(), peerTicksOrder = peer();
    const std::vector<std::string> subjectMs = subject(), peerMs = peer();
    if (!PeerPair::SameResult(state, subjectTicks.size() == size_t(FunctionCount), "the number of functions") ||
        !PeerPair::SameResult(state, subjectTicks == peerTicksOrder && subjectMs == peerMs,
                              "the order of the functions"))
        return;
    size_t rows = 0;
    PeerPair::Run(
        state, [&] { rows += subject().size(); }, [&] { rows += peer().size(); });
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_FlatRefillAfterTicksSwitch)->Unit(benchmark::kMillisecond);
} // namespace
