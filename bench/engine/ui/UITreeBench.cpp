// A rebuild of a sorted tree: 100 opened top rows of 49 children each
// (5,000 rows), two items per row, sorted by caption; the change mark, then
// the size pass that rebuilds the grid from the model, against a plain loop
// that builds the same display order from rows in a std::map with
// std::sort over each list of siblings. The pair is checked to give the
// same order, then run interleaved (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/base/CharArray.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int TopRows = 100;
constexpr int ChildrenPerRow = 49;

class CBenchItem : public CUIItem
{
public:
    bool IsSingleControl() override { return true; }
};

// A caption that sorts away from the order of adding.
std::wstring Caption(int n)
{
    const int key = (n * 7919) % 10007;
    return (key % 2 ? L"Row " : L"row ") + std::to_wstring(key);
}

struct SPlainRow
{
    std::wstring m_caption;
    std::vector<int> m_children;
    bool m_opened = true;
};

struct SPlainTree
{
    // The display order: top rows sorted, each opened row's children sorted
    // below it; the lists keep the sorted order as the tree's do.
    std::vector<int> Rebuild()
    {
        std::vector<int> order;
        order.reserve(m_rows.size());
        Sort(m_top);
        for (int row : m_top)
            Expand(row, order);
        return order;
    }
    void Sort(std::vector<int>& list)
    {
        std::sort(list.begin(), list.end(),
                  [this](int a, int b)
                  { return CompareStrings(m_rows[a].m_caption.c_str(), m_rows[b].m_caption.c_str(), false) < 0; });
    }
    void Expand(int row, std::vector<int>& order)
    {
        order.push_back(row);
        SPlainRow& entry = m_rows[row];
        if (!entry.m_opened || entry.m_children.empty())
            return;
        Sort(entry.m_children);
        for (int child : entry.m_children)
            Expand(child, order);
    }
    std::map<int, SPlainRow> m_rows;
    std::vector<int> m_top;
};

struct SBenchTrees
{
    SBenchTrees()
    {
        GUIFormsManager.Init();
        m_tree = Ptr<CUIContainerTree>(new CUIContainerTree(2.0f));
        int n = 0;
        for (int t = 0; t < TopRows; ++t)
        {
            const int top = AddRow(n++, -1);
            for (int c = 0; c < ChildrenPerRow; ++c)
                AddRow(n++, top);
            m_tree->SetItemOpened(top, true);
        }
        m_tree->SetSort(0, 1);
    }
    ~SBenchTrees()
    {
        m_tree->Destroy();
        m_tree = nullptr;
        CUIItem::PerformDestroy();
        GUIFormsManager.Shutdown();
    }
    int AddRow(int n, int parent)
    {
        const std::wstring caption = Caption(n);
        const int id = m_tree->AddRow(UniString(caption.c_str()), parent);
        for (int column = 1; column <= 2; ++column)
            m_tree->AddRowItem(id, column, Ptr<CUIItem>(new CBenchItem), -1);
        SPlainRow& row = m_plain.m_rows[id];
        row.m_caption = caption;
        if (parent == -1)
            m_plain.m_top.push_back(id);
        else
            m_plain.m_rows[parent].m_children.push_back(id);
        return id;
    }
    std::vector<int> RebuildTree()
    {
        m_tree->SetNewVersion();
        m_tree->PrecalculateSize();
        std::vector<int> order;
        order.reserve(m_plain.m_rows.size());
        for (const auto& entry : m_tree->m_orderToRow)
            order.push_back(entry.second);
        return order;
    }

    Ptr<CUIContainerTree> m_tree;
    SPlainTree m_plain;
};

void BM_SortedTreeRebuildVsPlainSort(benchmark::State& state)
{
    SBenchTrees trees;
    const std::vector<int> subject = trees.RebuildTree();
    const std::vector<int> peer = trees.m_plain.Rebuild();
    if (!PeerPair::SameResult(state, subject.size() == size_t(TopRows * (ChildrenPerRow + 1)), "the rows shown") ||
        !PeerPair::SameResult(state, subject == peer, "the display order"))
        return;
    size_t shown = 0;
    PeerPair::Run(
        state, [&] { shown += trees.RebuildTree().size(); }, [&] { shown += trees.m_plain.Rebuild().size(); });
    benchmark::DoNotOptimize(shown);
    state.counters["rows"] = TopRows * (ChildrenPerRow + 1);
}
BENCHMARK(BM_SortedTreeRebuildVsPlainSort)->Unit(benchmark::kMillisecond);
} // namespace
