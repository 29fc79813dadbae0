// The version gates of the two layout passes. A frame over 10,000 unchanged
// items in nested containers (every item's size and placement pass asked, as
// the layouts ask them while drawing) against a plain loop over the same
// version and area comparisons in a flat array; and a changed leaf (the
// change mark, then both passes up its chain of containers, each size pass
// reading the skin and asking its children) against a plain loop that
// recomputes the same chain from the same skin. Each pair is checked to run the same number of passes, then run
// interleaved (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIStandIn.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Four levels of ten below the root: 10,000 leaves, 1,111 containers.
constexpr int Fanout = 10;
constexpr int Depth = 4;
const Vec2 Cell(40.0f, 20.0f);

class CBenchItem : public CUIItem
{
public:
    bool IsSingleControl() override { return true; }
};

class CBenchContainer : public CUIContainer
{
};

// What the peer keeps of an item: its versions and last area.
struct SPlainItem
{
    int32_t m_version = 1;
    int32_t m_sizeVersion = 0;
    int32_t m_layoutVersion = 0;
    Vec2 m_area{-1.0f, -1.0f};
    int32_t m_parent = -1; // index, -1 for the root
};

struct STree
{
    STree()
    {
        GUIFormsManager.Init();
        m_root = new CBenchContainer;
        m_plain.push_back(SPlainItem());
        Fill(m_root, 0, 1);
        // Everything sized and placed once.
        RunFrame();
        for (SPlainItem& item : m_plain)
        {
            item.m_sizeVersion = item.m_version;
            item.m_layoutVersion = item.m_version;
            item.m_area = Cell;
        }
    }
    ~STree()
    {
        m_root->Destroy();
        m_root = nullptr;
        GUIFormsManager.Shutdown();
    }

    void Fill(const Ptr<CBenchContainer>& container, int32_t index, int level)
    {
        for (int i = 0; i < Fanout; ++i)
        {
            SPlainItem plain;
            plain.m_parent = index;
            m_plain.push_back(plain);
            const int32_t childIndex = static_cast<int32_t>(m_plain.size() - 1);
            if (level == Depth)
            {
                Ptr<CBenchItem> leaf(new CBenchItem);
                container->AddChild(Ptr<CUIItem>(leaf), i);
                m_leaf = leaf;
                m_leafIndex = childIndex;
                continue;
            }
            Ptr<CBenchContainer> inner(new CBenchContainer);
            container->AddChild(Ptr<CUIItem>(inner), i);
            Fill(inner, childIndex, level + 1);
        }
    }

    // Both passes of every item below container, in key order as an
    // ordered layout visits them; the passes that ran.
    static int Walk(CUIContainer& container)
    {
        int ran = 0;
        for (CUIContainer::TOrderMap::ElementType& entry : container.m_order)
        {
            CUIItem& item = *entry.second;
            ran += item.PrecalculateSize() ? 1 : 0;
            ran += item.Precalculate(Cell) ? 1 : 0;
            if (!item.IsSingleControl())
                ran += Walk(dynamic_cast<CUIContainer&>(item));
        }
        return ran;
    }
    int RunFrame()
    {
        const int ran = (m_root->PrecalculateSize() ? 1 : 0) + (m_root->Precalculate(Cell) ? 1 : 0);
        return ran + Walk(*m_root);
    }

    static int PlainPasses(SPlainItem& item)
    {
        int ran = 0;
        if (item.m_version != item.m_sizeVersion)
        {
            item.m_sizeVersion = item.m_version;
            ++ran;
        }
        if (item.m_version != item.m_layoutVersion || !(item.m_area == Cell))
        {
            item.m_layoutVersion = item.m_version;
            item.m_area = Cell;
            ++ran;
        }
        return ran;
    }
    int RunPlainFrame()
    {
        int ran = 0;
        for (SPlainItem& item : m_plain)
            ran += PlainPasses(item);
        return ran;
    }

    // The leaf changes; its chain's passes run, leaf first.
    int RunChangedLeaf()
    {
        m_leaf->SetNewVersion();
        int ran = 0;
        for (CUIItem* item = m_leaf.Get(); item; item = item->m_parent.Get())
        {
            ran += item->PrecalculateSize() ? 1 : 0;
            ran += item->Precalculate(Cell) ? 1 : 0;
        }
        return ran;
    }
    int RunPlainChangedLeaf()
    {
        for (int32_t i = m_leafIndex; i != -1; i = m_plain[i].m_parent)
            ++m_plain[i].m_version;
        int ran = 0;
        for (int32_t i = m_leafIndex; i != -1; i = m_plain[i].m_parent)
        {
            ran += PlainPasses(m_plain[i]);
            // A container's size pass reads the skin's bar styles and
            // colours and asks each child's gate.
            if (i != m_leafIndex)
            {
                CUIWindowSkin& skin = *GUIFormsManager.m_defaultSkin;
                benchmark::DoNotOptimize(skin.m_styles.Find(GUISkinStyleScrollVerticalBg));
                benchmark::DoNotOptimize(skin.m_styles.Find(GUISkinStyleScrollHorizontalBg));
                benchmark::DoNotOptimize(skin.m_colors.Find(GUIWindowColorPrimary));
                benchmark::DoNotOptimize(skin.m_colors.Find(GUIWindowColorPrimaryRO));
                for (int c = 0; c < Fanout; ++c)
                    benchmark::DoNotOptimize(m_plain[i].m_version == m_plain[i].m_sizeVersion);
            }
        }
        return ran;
    }

    Ptr<CBenchContainer> m_root;
    Ptr<CBenchItem> m_leaf;
    int32_t m_leafIndex = -1;
    std::vector<SPlainItem> m_plain;
};

void BM_UnchangedFrameVsPlainLoop(benchmark::State& state)
{
    STree tree;
    const int items = static_cast<int>(tree.m_plain.size());
    if (!PeerPair::SameResult(state, tree.RunFrame() == 0 && tree.RunPlainFrame() == 0,
                              "an unchanged frame runs no pass"))
        return;
    int ran = 0;
    PeerPair::Run(
        state, [&] { ran += tree.RunFrame(); }, [&] { ran += tree.RunPlainFrame(); });
    PeerPair::SameResult(state, ran == 0, "a pass ran");
    state.counters["items"] = items;
}
BENCHMARK(BM_UnchangedFrameVsPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ChangedLeafChainVsPlainLoop(benchmark::State& state)
{
    STree tree;
    const int expected = 2 * (Depth + 1);
    if (!PeerPair::SameResult(state, tree.RunChangedLeaf() == expected && tree.RunPlainChangedLeaf() == expected,
                              "both passes of every item of the chain"))
        return;
    bool same = true;
    PeerPair::Run(
        state, [&] { same &= tree.RunChangedLeaf() == expected; },
        [&] { same &= tree.RunPlainChangedLeaf() == expected; }, 100);
    PeerPair::SameResult(state, same, "passes of the chain");
}
BENCHMARK(BM_ChangedLeafChainVsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
