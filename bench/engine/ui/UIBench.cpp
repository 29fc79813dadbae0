// The version gates of the two layout passes. A frame over 10,000 unchanged
// items in nested containers (every item's size and placement pass asked, as
// the layouts ask them while drawing) against a plain loop over the same
// version and area comparisons in a flat array; and a changed leaf (the
// change mark, then both passes up its chain of containers, each size pass
// reading the skin and asking its children) against a plain loop that
// recomputes the same chain from the same skin; a 40 x 25 grid's passes
// after a change against a plain loop computing the same row and column
// sizes and cells, and the unchanged grid against the same version
// comparisons. Each pair is checked to do the same work, then run
// interleaved (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A layout that gives each child the same cell: its placement pass fills
// the records when the children changed, as the grid leaves its cells where
// they are over the same children and sizes.
class CBenchContainer : public CUIContainer
{
public:
    bool Precalculate(const Vec2& area) override
    {
        if (!CUIContainer::Precalculate(area))
            return false;
        if (m_placedChildren == m_childInfo.ModificationCounter())
            return true;
        for (CChildInfo* record : ChildRecords())
        {
            record->m_cellSize = Cell;
            record->m_itemSize = Cell;
        }
        m_placedChildren = m_childInfo.ModificationCounter();
        return true;
    }
    uint32_t m_placedChildren = 0;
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

// Where the changed chain's peer finds an item's children, kept apart so
// that the unchanged frame's peer reads no more than the versions.
struct SPlainChildren
{
    uint32_t m_first = 0; // into the list of children's indices
    uint32_t m_count = 0;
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
        int32_t children[Fanout];
        for (int i = 0; i < Fanout; ++i)
        {
            SPlainItem plain;
            plain.m_parent = index;
            m_plain.push_back(plain);
            const int32_t childIndex = static_cast<int32_t>(m_plain.size() - 1);
            children[i] = childIndex;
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
        m_plainChildren.resize(m_plain.size());
        m_plainChildren[size_t(index)] = {static_cast<uint32_t>(m_childList.size()), Fanout};
        m_childList.insert(m_childList.end(), children, children + Fanout);
    }

    // Both passes of every item below container, in the records' order as
    // a layout's drawing visits them, each asked as that drawing asks it
    // just before the child's Render (which goes on into an inner
    // container's children): through its link, in the area its record
    // gives it. The passes that ran.
    static int Walk(CUIContainer& container)
    {
        int ran = 0;
        CUIContainer::TChildLinks& links = container.ChildLinks();
        for (uint32_t i = 0; i < links.Count(); ++i)
        {
            ran += container.DrawnChildPasses(i);
            if (CUIContainer* inner = links[i].Container())
                ran += Walk(*inner);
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
            // colours by index and asks each child's gate.
            if (i != m_leafIndex)
            {
                CUIWindowSkin& skin = *GUIFormsManager.m_defaultSkin;
                benchmark::DoNotOptimize(skin.FindStyle(SKIN_STYLE_NAME_SCROLL_VERTICAL_BG));
                benchmark::DoNotOptimize(skin.FindStyle(SKIN_STYLE_NAME_SCROLL_HORIZONTAL_BG));
                benchmark::DoNotOptimize(skin.GetColor(SKIN_COLOUR_PRIMARY));
                benchmark::DoNotOptimize(skin.GetColor(SKIN_COLOUR_PRIMARY_RO));
                const SPlainChildren& children = m_plainChildren[size_t(i)];
                for (uint32_t k = children.m_first; k < children.m_first + children.m_count; ++k)
                {
                    const SPlainItem& child = m_plain[size_t(m_childList[k])];
                    benchmark::DoNotOptimize(child.m_version == child.m_sizeVersion);
                }
            }
        }
        return ran;
    }

    Ptr<CBenchContainer> m_root;
    Ptr<CBenchItem> m_leaf;
    int32_t m_leafIndex = -1;
    std::vector<SPlainItem> m_plain;
    std::vector<SPlainChildren> m_plainChildren; // index for index with m_plain
    std::vector<int32_t> m_childList;            // each item's children's indices, together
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

// A form of 40 rows by 25 columns of fixed-size controls, laid out in an
// area that fits it exactly (no bars, no spare space), and its plain peer:
// flat arrays of the same items computing the same row and column sizes and
// cell rectangles.
constexpr int GridRows = 40;
constexpr int GridColumns = 25;
constexpr float GridSpacing = 4.0f;
const Vec2 GridItem(60.0f, 20.0f);
const Vec2 GridArea(GridColumns*(GridItem.x + GridSpacing) + GridSpacing,
                    GridRows*(GridItem.y + GridSpacing) + GridSpacing);

class CGridItem : public CUIItem
{
public:
    CGridItem()
    {
        m_minSize = GridItem;
        m_preferredSize = GridItem;
    }
    bool IsSingleControl() override { return true; }
};

struct SCellRect
{
    Vec2 m_position, m_size;
    bool operator==(const SCellRect& o) const { return m_position == o.m_position && m_size == o.m_size; }
};

struct SGrid
{
    SGrid()
    {
        GUIFormsManager.Init();
        m_grid = new CUIContainerGrid(GridSpacing, -1);
        for (int row = 0; row < GridRows; ++row)
        {
            for (int column = 0; column < GridColumns; ++column)
            {
                Ptr<CGridItem> item(new CGridItem);
                m_grid->Add(Ptr<CUIItem>(item), row, column, UniString(), -1);
                m_items.push_back(item.Get());
            }
        }
        RunChanged();
    }
    ~SGrid()
    {
        m_grid->Destroy();
        m_grid = nullptr;
        GUIFormsManager.Shutdown();
    }

    // Both passes after a change mark; the passes that ran.
    int RunChanged()
    {
        m_grid->SetNewVersion();
        return (m_grid->PrecalculateSize() ? 1 : 0) + (m_grid->Precalculate(GridArea) ? 1 : 0);
    }
    // An unchanged frame: the grid's gates and every child's, each asked as
    // the grid's drawing asks it just before the child's Render: through
    // its link, in its item area from the record.
    int RunUnchanged()
    {
        int ran = (m_grid->PrecalculateSize() ? 1 : 0) + (m_grid->Precalculate(GridArea) ? 1 : 0);
        const uint32_t children = m_grid->ChildLinks().Count();
        for (uint32_t i = 0; i < children; ++i)
            ran += m_grid->DrawnChildPasses(i);
        return ran;
    }
    std::vector<SCellRect> Cells() const
    {
        std::vector<SCellRect> cells;
        for (CUIItem* item : m_items)
        {
            const CUIContainer::CChildInfo& info = m_grid->m_childInfo.Find(Ptr<CUIItem>(item))->second;
            cells.push_back({info.m_cellPosition, info.m_cellSize});
        }
        return cells;
    }

    Ptr<CUIContainerGrid> m_grid;
    std::vector<CUIItem*> m_items; // row by row
};

// The peer: the items' sizes by row and column, and the results.
struct SPlainGrid
{
    struct SItem
    {
        int m_row, m_column;
        Vec2 m_min, m_preferred;
        int32_t m_version = 1, m_sizeVersion = 1, m_layoutVersion = 1;
        Vec2 m_area{0.0f, 0.0f};
        SCellRect m_cell{}, m_rect{};
    };
    SPlainGrid()
    {
        for (int row = 0; row < GridRows; ++row)
            for (int column = 0; column < GridColumns; ++column)
                m_items.push_back({row, column, GridItem, GridItem});
        m_rows.resize(GridRows);
        m_columns.resize(GridColumns);
    }

    struct SLine
    {
        float m_min = 0.0f, m_preferred = 0.0f, m_position = 0.0f;
    };
    int RunChanged()
    {
        std::fill(m_rows.begin(), m_rows.end(), SLine());
        std::fill(m_columns.begin(), m_columns.end(), SLine());
        for (const SItem& item : m_items)
        {
            SLine& column = m_columns[item.m_column];
            column.m_min = std::max(column.m_min, GridSpacing + item.m_min.x);
            column.m_preferred = std::max(column.m_preferred, GridSpacing + item.m_preferred.x);
            SLine& row = m_rows[item.m_row];
            row.m_min = std::max(row.m_min, GridSpacing + item.m_min.y);
            row.m_preferred = std::max(row.m_preferred, GridSpacing + item.m_preferred.y);
        }
        float a = GridSpacing * 0.5f;
        for (SLine& row : m_rows)
        {
            row.m_position = a;
            a += row.m_min;
        }
        a = GridSpacing * 0.5f;
        for (SLine& column : m_columns)
        {
            column.m_position = a;
            a += column.m_min;
        }
        for (SItem& item : m_items)
        {
            const SLine& row = m_rows[item.m_row];
            const SLine& column = m_columns[item.m_column];
            item.m_cell = {Vec2(column.m_position, row.m_position), Vec2(column.m_min, row.m_min)};
            item.m_rect = {Vec2(GridSpacing * 0.5f, GridSpacing * 0.5f),
                           Vec2(column.m_min - GridSpacing, row.m_min - GridSpacing)};
        }
        return 2;
    }
    int RunUnchanged()
    {
        int ran = 0;
        for (int pass = 0; pass < 1 + static_cast<int>(m_items.size()); ++pass)
        {
            SItem& item = m_items[std::min<size_t>(pass, m_items.size() - 1)];
            ran += item.m_version != item.m_sizeVersion ? 1 : 0;
            ran += item.m_version != item.m_layoutVersion || !(item.m_area == Vec2(0.0f, 0.0f)) ? 1 : 0;
        }
        return ran;
    }
    std::vector<SCellRect> Cells() const
    {
        std::vector<SCellRect> cells;
        for (const SItem& item : m_items)
            cells.push_back(item.m_cell);
        return cells;
    }

    std::vector<SItem> m_items; // row by row
    std::vector<SLine> m_rows, m_columns;
};

void BM_ChangedGridVsPlainLoop(benchmark::State& state)
{
    SGrid grid;
    SPlainGrid plain;
    if (!PeerPair::SameResult(state, grid.RunChanged() == 2 && plain.RunChanged() == 2, "both passes ran") ||
        !PeerPair::SameResult(state, grid.Cells() == plain.Cells(), "the cells"))
        return;
    bool same = true;
    PeerPair::Run(
        state, [&] { same &= grid.RunChanged() == 2; }, [&] { same &= plain.RunChanged() == 2; });
    PeerPair::SameResult(state, same, "passes of the grid");
    state.counters["items"] = GridRows * GridColumns;
}
BENCHMARK(BM_ChangedGridVsPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_UnchangedGridVsPlainLoop(benchmark::State& state)
{
    SGrid grid;
    SPlainGrid plain;
    grid.RunUnchanged();
    if (!PeerPair::SameResult(state, grid.RunUnchanged() == 0 && plain.RunUnchanged() == 0,
                              "an unchanged grid runs no pass"))
        return;
    int ran = 0;
    PeerPair::Run(
        state, [&] { ran += grid.RunUnchanged(); }, [&] { ran += plain.RunUnchanged(); });
    PeerPair::SameResult(state, ran == 0, "a pass ran");
}
BENCHMARK(BM_UnchangedGridVsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
