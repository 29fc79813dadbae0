// The grid container and the ordered container: cells and their keys, the
// size pass over items and labels, shrinking and sharing spare space, item
// sizes and alignment, labels and dots drawn through the font renderer's
// record, visibility of cells while drawing, and lists built by appending.
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIDialogQuestion.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An item of given sizes that counts its drawing calls.
class CSizedItem : public CCountingItem
{
public:
    // A maximum of -1 is the default on both axes. The last argument tells whether the item is a
    // single control, which decides if its column gets a hard minimum that shrinking must respect.
    CSizedItem(Vec2 minimum, Vec2 preferred, Vec2 maximum = Vec2(-1, -1), bool single = true)
        : CCountingItem(single)
    {
        m_minSize = minimum;
        m_preferredSize = preferred;
        m_maxSize = maximum;
    }
    // Sizes stay as given: the size pass only marks the version seen.
    bool PrecalculateSize() override { return CUIItem::PrecalculateSize(); }
    void Render(Vec2 position, Vec2 size, Rect* clip) override
    {
        // Counted before the base draws, and m_drawn is set with it, so a test can tell the number
        // of draws apart from whether the item is currently in view.
        ++m_renders;
        m_drawn = true;
        CUIItem::Render(position, size, clip);
    }
    // Counts without calling the base, so a post-draw has no other effect in these tests.
    void PostRender(Vec2, Vec2, Rect*) override { ++m_postRenders; }
    void NotVisibleInContainer() override
    {
        ++m_hidden;
        m_drawn = false;
    }

    int m_renders = 0;
    int m_postRenders = 0;
    int m_hidden = 0;
    bool m_drawn = false; // drawn since it was last told it is out of view
};

class UIContainerGrid : public TUIFixture<LineRenderFixture>
{
protected:
    void SetUp() override
    {
        TUIFixture<LineRenderFixture>::SetUp();
        // The font renderer is global. Recording is switched on for each test with an empty list,
        // so that prints left by another test are not counted.
        GFontRender.m_recording = true;
        GFontRender.m_printed.Clear();
    }
    void TearDown() override
    {
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        // The grids are destroyed while the base fixture is still up; its own teardown comes last.
        for (const Ptr<CUIItem>& root : m_roots)
            root->Destroy();
        TUIFixture<LineRenderFixture>::TearDown();
    }

    // Builds a root and enters it in m_roots, which keeps it alive until TearDown destroys it. A
    // grid that goes inside another one is created directly instead, since its parent holds it.
    template <class T = CUIContainerGrid, class... TArgs>
    Ptr<T> Make(TArgs... args)
    {
        Ptr<T> grid(new T(args...));
        m_roots.push_back(Ptr<CUIItem>(grid));
        return grid;
    }
    static Ptr<CSizedItem> Sized(Vec2 minimum, Vec2 preferred, Vec2 maximum = Vec2(-1, -1), bool single = true)
    {
        return Ptr<CSizedItem>(new CSizedItem(minimum, preferred, maximum, single));
    }
    static const CUIContainer::CChildInfo& Info(CUIContainerGrid& grid, const Ptr<CSizedItem>& item)
    {
        // The result of Find is used unchecked, so the item has to be a child of this grid. The
        // reference points into the grid's map and is meant for reading at once, before children
        // are added or removed.
        return grid.m_childInfo.Find(Ptr<CUIItem>(item))->second;
    }
    // Both passes over an area.
    static void Layout(CUIContainerGrid& grid, const Vec2& area)
    {
        // The size pass has to come first: the placement divides the area by the minimum and
        // preferred sizes that it gathers.
        grid.PrecalculateSize();
        grid.Precalculate(area);
    }

    std::vector<Ptr<CUIItem>> m_roots;
};

// --- Cells and sizes ---

TEST_F(UIContainerGrid, AnEmptyGridIsItsSpacingEveryWay)
{
    Ptr<CUIContainerGrid> grid = Make(4.0f, -1);
    ASSERT_TRUE(grid->PrecalculateSize());
    EXPECT_EQ(grid->m_minSize, Vec2(4, 4));
    EXPECT_EQ(grid->m_preferredSize, Vec2(4, 4));
    EXPECT_EQ(grid->m_maxSize, Vec2(4, 4));

    // Spacing -1 takes the skin's default at the first size pass.
    Ptr<CUIContainerGrid> skinned = Make(-1.0f, -1);
    // Before this pass m_spacing is still -1, so code that reads the spacing earlier would not see
    // the skin's value.
    skinned->PrecalculateSize();
    EXPECT_EQ(skinned->m_spacing, DefaultSkin().m_spacing);
}

TEST_F(UIContainerGrid, EmptyRowsTakeNoSpace)
{
    Ptr<CUIContainerGrid> grid = Make(0.0f, EUA_Left | EUA_Top);
    Ptr<CSizedItem> a = Sized(Vec2(10, 20), Vec2(10, 20)), b = Sized(Vec2(10, 30), Vec2(10, 30));
    ASSERT_TRUE(grid->Add(Ptr<CUIItem>(a), 0, 0, UniString(), -1));
    // Rows are kept by number in a map, so row 5 makes one entry and the unused rows 1 to 4 make
    // none. The content is then 20 + 30 = 50 high.
    ASSERT_TRUE(grid->Add(Ptr<CUIItem>(b), 5, 0, UniString(), -1));
    Layout(*grid, Vec2(100, 100));
    EXPECT_EQ(grid->m_rows.Count(), 2u);
    EXPECT_EQ(Info(*grid, b).m_cellPosition.y, 20.0f) << "right below row 0";
    EXPECT_EQ(grid->m_contentSize.y, 50.0f);
    EXPECT_EQ(grid->m_preferredSize, Vec2(10, 50));
}

TEST_F(UIContainerGrid, ASingleColumnOrRowAlwaysExpands)
{
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    Ptr<CSizedItem> a = Sized(Vec2(10, 10), Vec2(10, 10));
    grid->Add(Ptr<CUIItem>(a), 0, 0, UniString(), -1);
    // Both requests are made before the size pass and are overruled by it: a lone column or row
    // has nobody to leave the spare space to, so it takes all of it.
    grid->AllowColumnExpand(0, false);
    grid->AllowRowExpand(0, false);
    Layout(*grid, Vec2(100, 80));
    EXPECT_TRUE(grid->m_columns.Find(0)->second.m_expand);
    EXPECT_TRUE(grid->m_rows.Find(0)->second.m_expand);
    EXPECT_EQ(Info(*grid, a).m_cellSize, Vec2(100, 80)) << "the whole area";
}

TEST_F(UIContainerGrid, ShrinkingColumnsKeepHardMinimaAndShareTheRest)
{
    // Columns 100 wide each in an area 200 wide that may not scroll
    // sideways; column 0 holds a single control.
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    // Without this the grid could keep its full 300 and scroll; with it the columns have to fit
    // into 200.
    grid->m_allowHorizontalScroll = false;
    Ptr<CSizedItem> hard = Sized(Vec2(100, 10), Vec2(100, 10));
    Ptr<CSizedItem> b = Sized(Vec2(100, 10), Vec2(100, 10), Vec2(-1, -1), false);
    Ptr<CSizedItem> c = Sized(Vec2(100, 10), Vec2(100, 10), Vec2(-1, -1), false);
    grid->Add(Ptr<CUIItem>(hard), 0, 0, UniString(), -1);
    grid->Add(Ptr<CUIItem>(b), 0, 1, UniString(), -1);
    grid->Add(Ptr<CUIItem>(c), 0, 2, UniString(), -1);
    Layout(*grid, Vec2(200, 100));
    // The columns need 300 and get 200. Column 0 may not go below its hard minimum of 100, so the
    // remaining 100 is split between the two flexible columns, 50 each.
    EXPECT_EQ(grid->m_columns.Find(0)->second.m_hardMin, 100.0f);
    EXPECT_EQ(Info(*grid, hard).m_cellSize.x, 100.0f);
    EXPECT_EQ(Info(*grid, b).m_cellSize.x, 50.0f);
    EXPECT_EQ(Info(*grid, c).m_cellSize.x, 50.0f);
    EXPECT_EQ(grid->m_columns.Find(1)->second.m_min, 50.0f) << "the share becomes the minimum";
    EXPECT_FALSE(grid->m_horizontalBarShown);

    // With none flexible every column loses the same amount.
    Ptr<CUIContainerGrid> fixed = Make(0.0f, -1);
    fixed->m_allowHorizontalScroll = false;
    Ptr<CSizedItem> d = Sized(Vec2(100, 10), Vec2(100, 10), Vec2(-1, -1), false);
    Ptr<CSizedItem> e = Sized(Vec2(60, 10), Vec2(60, 10), Vec2(-1, -1), false);
    fixed->Add(Ptr<CUIItem>(d), 0, 0, UniString(), -1);
    fixed->Add(Ptr<CUIItem>(e), 0, 1, UniString(), -1);
    // Switching both columns off leaves no flexible one to take the loss. They need 160 and get
    // 120, so each gives up 40 / 2 = 20: 100 becomes 80 and 60 becomes 40. Shrinking in proportion
    // would give 75 and 45 instead.
    fixed->AllowColumnExpand(0, false);
    fixed->AllowColumnExpand(1, false);
    Layout(*fixed, Vec2(120, 100));
    EXPECT_EQ(Info(*fixed, d).m_cellSize.x, 80.0f);
    EXPECT_EQ(Info(*fixed, e).m_cellSize.x, 40.0f);
    EXPECT_EQ(fixed->m_contentSize.x, 120.0f);
}

// The hard minimum takes the column's minimum reached after the single
// control, so the order the children are met in (their addresses) decides.
TEST_F(UIContainerGrid, AHardMinimumFollowsTheOrderChildrenAreMet)
{
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    Ptr<CSizedItem> control = Sized(Vec2(50, 10), Vec2(50, 10));
    Ptr<CSizedItem> wide = Sized(Vec2(100, 10), Vec2(100, 10), Vec2(-1, -1), false);
    grid->Add(Ptr<CUIItem>(control), 0, 0, UniString(), -1);
    grid->Add(Ptr<CUIItem>(wide), 1, 0, UniString(), -1);
    grid->PrecalculateSize();
    // Children are met by ascending address. If the control comes first, the column's minimum is
    // 50 at that moment and the hard minimum stays 50 when the wide item raises the minimum to
    // 100. If the wide item comes first, the control finds 100 and takes that. The allocator
    // decides which, so the expectation has to be computed.
    const float expected = control.Get() < wide.Get() ? 50.0f : 100.0f;
    EXPECT_EQ(grid->m_columns.Find(0)->second.m_hardMin, expected);
    EXPECT_EQ(grid->m_columns.Find(0)->second.m_min, 100.0f);
}

TEST_F(UIContainerGrid, ClearForgetsTheExpandSettings)
{
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    Ptr<CSizedItem> a = Sized(Vec2(10, 10), Vec2(10, 10)), b = Sized(Vec2(10, 10), Vec2(10, 10));
    grid->Add(Ptr<CUIItem>(a), 0, 0, UniString(), -1);
    grid->Add(Ptr<CUIItem>(b), 0, 1, UniString(), -1);
    // Two columns are needed here: with a single one the size pass would set the flag back to true
    // whatever was asked.
    grid->AllowColumnExpand(1, false);
    grid->PrecalculateSize();
    ASSERT_FALSE(grid->m_columns.Find(1)->second.m_expand);

    const int32_t version = grid->m_version;
    grid->Clear(false);
    EXPECT_NE(grid->m_version, version);
    // Clear(false) leaves the children's parent set, and Add refuses an item that has a parent.
    // The links are cut by hand so that the same items can be added again.
    a->SetParent(Ptr<CUIItem>());
    b->SetParent(Ptr<CUIItem>());
    grid->Add(Ptr<CUIItem>(a), 0, 0, UniString(), -1);
    grid->Add(Ptr<CUIItem>(b), 0, 1, UniString(), -1);
    grid->PrecalculateSize();
    EXPECT_TRUE(grid->m_columns.Find(0)->second.m_expand);
    EXPECT_TRUE(grid->m_columns.Find(1)->second.m_expand);
}

TEST_F(UIContainerGrid, CellsAreKeyedByRowAndColumn)
{
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    Ptr<CSizedItem> a = Sized(Vec2(10, 10), Vec2(10, 10)), b = Sized(Vec2(10, 10), Vec2(10, 10));
    Ptr<CSizedItem> c = Sized(Vec2(10, 10), Vec2(10, 10));
    ASSERT_TRUE(grid->Add(Ptr<CUIItem>(a), 1, 0, UniString(), -1));
    // The key is row x 1024 + column, so row 1, column 0 gives 1024.
    EXPECT_EQ(grid->m_childInfo.Find(Ptr<CUIItem>(a))->second.m_order, 1024);
    EXPECT_FALSE(grid->Add(Ptr<CUIItem>(b), 1, 0, UniString(), -1)) << "the cell is taken";
    EXPECT_FALSE(b->m_parent);
    {
        CWarningLog warnings;
        // Row 0, column 1024 would give the key 0 x 1024 + 1024 = 1024, the same as the cell
        // already used. Columns are therefore limited to 0 to 1023, and the last of them is
        // accepted further down.
        EXPECT_FALSE(grid->Add(Ptr<CUIItem>(b), 0, 1024, UniString(), -1)) << "row 1, column 0's key";
        EXPECT_FALSE(grid->Add(Ptr<CUIItem>(b), 0, -1, UniString(), -1));
        EXPECT_FALSE(grid->Add(Ptr<CUIItem>(b), 0, 3, 0, 1, UniString(), -1)) << "a span below 1";
        EXPECT_EQ(warnings.m_lines.size(), 3u);
    }
    // A refused add must leave the item without a parent, or it could not be added anywhere
    // afterwards.
    EXPECT_FALSE(b->m_parent);
    EXPECT_TRUE(grid->Add(Ptr<CUIItem>(b), 0, 1023, UniString(), -1));

    grid->PrecalculateSize();
    // The version tells the passes whether anything changed. Moving an item to the cell it already
    // has succeeds without touching it, so no new layout is caused.
    const int32_t version = grid->m_version;
    EXPECT_TRUE(grid->Move(Ptr<CUIItem>(a), 1, 0));
    EXPECT_EQ(grid->m_version, version) << "the same cell: no mark";
    EXPECT_TRUE(grid->Move(Ptr<CUIItem>(a), 2, 3));
    EXPECT_NE(grid->m_version, version);
    // The key is set when the item is added and does not follow a move: cell (2, 3) would have the
    // key 2051, but 1024 remains. The key is thus no way to find an item's present cell; the row
    // and column in the extra record are.
    EXPECT_EQ(grid->m_childInfo.Find(Ptr<CUIItem>(a))->second.m_order, 1024) << "the key stays";
    // This item was never added. Moving, resizing and removing it report failure.
    EXPECT_FALSE(grid->Move(Ptr<CUIItem>(c), 0, 0));
    EXPECT_FALSE(grid->Resize(Ptr<CUIItem>(c), 1, 1));
    EXPECT_FALSE(grid->Remove(Ptr<CUIItem>(c)));
    EXPECT_TRUE(grid->Remove(Ptr<CUIItem>(b)));
    // The extra record has to go together with the child's main record, since code that walks one
    // map looks up the other without a check.
    EXPECT_FALSE(grid->m_childExtraInfo.Find(Ptr<CUIItem>(b)));
}

// --- Alignment and item sizes ---

TEST_F(UIContainerGrid, AlignmentWordsAreNormalised)
{
    struct SCase
    {
        int in, out;
    };
    // Each axis is completed separately: an axis without an alignment is filled, while one that
    // has it is left alone. Bits outside the known alignments are dropped, as the case with 1 <<
    // 20 shows. The whole word -1 stands for the default.
    const SCase cases[] = {
        {-1, 8200},
        {0, EUA_FillHorizontal | EUA_FillVertical},
        {EUA_Right, EUA_Right | EUA_FillVertical},
        {EUA_Middle, EUA_FillHorizontal | EUA_Middle},
        {(1 << 20) | EUA_Center | EUA_Bottom, EUA_Center | EUA_Bottom},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CUIContainerGrid::NormaliseAlign(c.in), c.out) << c.in;
    // The constructor treats 0 as the default too, so a grid made with 0 ends up with the same
    // word as -1 gives.
    EXPECT_EQ(Make(0.0f, 0)->m_align, 8200);

    // Placing tests right before centre and bottom before middle.
    const Vec2 p = CUIForms::AlignedPosition(EUA_Right | EUA_Center | EUA_Bottom | EUA_Middle, Vec2(0, 0),
                                             Vec2(100, 100), Vec2(10, 20));
    // Each axis carries two alignments at once, so the result shows which is tested first: 100 -
    // 10 = 90 is right, where centre would give 45, and 100 - 20 = 80 is bottom, where middle
    // would give 40.
    EXPECT_EQ(p, Vec2(90, 80));
}

TEST_F(UIContainerGrid, ItemHeightsKeepTwiceTheSpacingUnlessFilling)
{
    struct SCase
    {
        int align;
        float height;
    };
    // Row 10 + 200 high; the item asks 300: 210 - 2 x 10, or 210 - 10 filling.
    for (const SCase& c : {SCase{EUA_Left | EUA_Top, 190.0f}, SCase{EUA_Left | EUA_FillVertical, 200.0f}})
    {
        Ptr<CUIContainerGrid> grid = Make(10.0f, EUA_Left | EUA_Top);
        // This neighbour sets the row height, 200 plus the spacing of 10, so that the other item's
        // request for 300 has to be cut down.
        Ptr<CSizedItem> tall = Sized(Vec2(10, 200), Vec2(10, 200));
        Ptr<CSizedItem> item = Sized(Vec2(10, 10), Vec2(50, 300));
        grid->Add(Ptr<CUIItem>(tall), 0, 0, UniString(), -1);
        grid->Add(Ptr<CUIItem>(item), 0, 1, UniString(), c.align);
        Layout(*grid, Vec2(500, 500));
        EXPECT_EQ(Info(*grid, item).m_cellSize.y, 210.0f);
        EXPECT_EQ(Info(*grid, item).m_itemSize.y, c.height) << c.align;
        // Half the spacing on each axis. The item stands in column 1, so this position is counted
        // from its cell and not from the grid.
        EXPECT_EQ(Info(*grid, item).m_itemPosition, Vec2(5, 5));
    }
}

// --- Labels and drawing ---

TEST_F(UIContainerGrid, ALabelTooWideStepsDownToTheSmallestFont)
{
    // 10 pixels a character; the limit 0.1 x 720 = 72 pixels.
    DefaultSkin().m_font = String("vx_20");
    struct SCase
    {
        const wchar_t* label;
        const char* font;
    };
    for (const SCase& c : {SCase{L"abc", "vx_20"}, SCase{L"abcdefghij", "vx_15"}})
    {
        Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
        // A share of the view's width or height, not pixels: the limit used below comes from the
        // 720 high view.
        grid->m_maxLabelWidth = 0.1f;
        Ptr<CSizedItem> item = Sized(Vec2(10, 10), Vec2(10, 10));
        grid->Add(Ptr<CUIItem>(item), 0, 0, UniString(c.label), -1);
        grid->PrecalculateSize();
        const CUIContainerGrid::CChildExtraInfo& extra = grid->m_childExtraInfo.Find(Ptr<CUIItem>(item))->second;
        EXPECT_STREQ(extra.m_labelFont.c_str(), c.font);
        // The recorded width is the same for each font, 10 a character plus 10. The long label
        // measures 110 against the limit of 72 and no smaller font helps, so the search ends at
        // the last size allowed; the short one measures 40 and keeps the skin's font.
        EXPECT_EQ(extra.m_labelSize.x, UniString(c.label).Length() * 10.0f + 10.0f);
    }
    // The size is read from the digits after the underscore and lowered by the last argument, 20 -
    // 1 = 19. An empty name tells the caller that there is no font to step to: the result is under
    // the minimum, over the given largest size, or the name carries no size.
    EXPECT_STREQ(GetSmallerFont(String("vx_20"), 0, 99, 1).c_str(), "vx_19");
    EXPECT_TRUE(GetSmallerFont(String("vx_15"), 0, 99, 1).IsEmpty()) << "below ui_font_size_min";
    EXPECT_TRUE(GetSmallerFont(String("vx_20"), 0, 18, 1).IsEmpty()) << "above the largest";
    EXPECT_TRUE(GetSmallerFont(String("generic"), 0, 99, 1).IsEmpty()) << "no size";
}

TEST_F(UIContainerGrid, LabelsAndDotsArePrintedUpToTheItem)
{
    DefaultSkin().m_transparency = 1.0f;
    DefaultSkin().m_colors.Insert(String("Primary"), 0xFF112233u);
    DefaultSkin().m_colors.Insert(String("PrimaryRO"), 0xFF445566u);
    struct SCase
    {
        float gap; // between the label's end and the item
        int dots;
        bool readOnly;
    };
    // At 10 pixels a dot, a gap of 5 gives one dot and a gap of 25 gives three. A negative gap,
    // where the item overlaps the label, gives none, and a huge one stops at 63 instead of the 500
    // that would fit.
    for (const SCase& c : {SCase{5, 1, false}, SCase{-5, 0, false}, SCase{25, 3, true}, SCase{5000, 63, false}})
    {
        SCOPED_TRACE(c.gap);
        GFontRender.m_printed.Clear();
        Ptr<CUIContainerGrid> grid = Make(10.0f, -1);
        grid->m_labelDots = true;
        Ptr<CSizedItem> item = Sized(Vec2(10, 10), Vec2(10, 10));
        // A read-only item changes the colour of its label from Primary to PrimaryRO; the item
        // itself prints nothing here.
        item->m_readOnly = c.readOnly;
        grid->Add(Ptr<CUIItem>(item), 0, 0, UniString(L"Name"), -1);
        Layout(*grid, Vec2(300, 100));
        // The label starts at 5 and is 40 wide; the item is moved by hand
        // (an unchanged grid keeps its placement while drawing).
        grid->m_childInfo.Find(Ptr<CUIItem>(item))->second.m_itemPosition.x = 45.0f + c.gap;
        grid->Render(Vec2(0, 0), Vec2(300, 100), nullptr);

        // Without dots there is no second print at all, not an empty one.
        ASSERT_EQ(GFontRender.m_printed.Count(), c.dots > 0 ? 2u : 1u);
        const CFontRender::SPrinted& label = GFontRender.m_printed[0];
        EXPECT_STREQ(label.m_text.c_str(), "Name");
        EXPECT_EQ(label.m_colour, c.readOnly ? 0xFF445566u : 0xFF112233u);
        EXPECT_EQ(label.m_flags, 1);
        EXPECT_EQ(label.m_group, static_cast<int>(SG_HUD3));
        const CUIContainer::CChildInfo& info = Info(*grid, item);
        const CUIContainerGrid::CChildExtraInfo& extra = grid->m_childExtraInfo.Find(Ptr<CUIItem>(item))->second;
        // The record holds viewport coordinates, so the label's place, which is its cell's
        // position plus its offset in the cell, has to be converted before comparing.
        EXPECT_EQ(label.m_position,
                  CUIForms::GlobalToViewportPosition(info.m_cellPosition + extra.m_labelPosition, true));
        if (c.dots > 0)
        {
            EXPECT_EQ(GFontRender.m_printed[1].m_text.c_str(), std::string(c.dots, '.'));
            // The dots start exactly where the four characters end, 4 x 10 = 40 to the right, on
            // the same line.
            EXPECT_EQ(GFontRender.m_printed[1].m_position, label.m_position + Vec2(40, 0));
        }
    }
}

TEST_F(UIContainerGrid, CellsFarOutOfViewAreNotDrawnAndTheScissorEndsOff)
{
    // Ten rows 50 high in a view 100 high: rows 0 to 3 lie within a cell
    // height of the view (row 3 starts at 150), rows 0 to 2 overlap it.
    Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
    std::vector<Ptr<CSizedItem>> items;
    for (int row = 0; row < 10; ++row)
    {
        items.push_back(Sized(Vec2(50, 50), Vec2(50, 50)));
        grid->Add(Ptr<CUIItem>(items.back()), row, 0, UniString(), -1);
    }
    grid->PrecalculateSize();
    // No placement pass was run by hand: Render places the children for the size it is given
    // before it draws them.
    grid->Render(Vec2(0, 0), Vec2(100, 100), nullptr);
    ASSERT_TRUE(grid->m_verticalBarShown);
    for (int row = 0; row < 10; ++row)
    {
        SCOPED_TRACE(row);
        // Row 3 starts at 150, which is the view's lower edge of 100 plus one cell height of 50,
        // and still counts. Row 2 starts at 100 and only touches the view, which counts as
        // overlapping. Both limits are inclusive.
        const bool near = row <= 3;
        EXPECT_EQ(items[row]->m_renders, near ? 1 : 0);
        EXPECT_EQ(items[row]->m_hidden, near ? 0 : 1);
        EXPECT_EQ(items[row]->m_postRenders, row <= 2 ? 1 : 0) << "every overlapping cell";
        // This holds for the far rows as well: cells that are not drawn are still given their
        // position.
        EXPECT_EQ(items[row]->m_layoutPosition, Vec2(0, 50.0f * row)) << "a single control gets its cell";
    }
    EXPECT_FALSE(GLineRender.m_scissorEnabled);
}

TEST_F(UIContainerGrid, EachFrameOfAScrolledListDrawsTheCellsNearTheView)
{
    // Frames of a long list scrolled and changed between them: each frame
    // draws exactly the cells within a cell height of the view, post-draws
    // those overlapping it, and every cell drawn before and now far has been
    // told it is out of view; a change of the children or the cells' places
    // is drawn where the cells now are.
    Ptr<CUIContainerOrder> list = Make<CUIContainerOrder>(true, 0.0f, -1);
    std::vector<Ptr<CSizedItem>> items;
    const auto append = [&](float height)
    {
        // The test keeps its own pointer, so a row removed from the list stays alive and its
        // counters can still be read.
        items.push_back(Sized(Vec2(50, height), Vec2(50, height)));
        list->Add(Ptr<CUIItem>(items.back()), UniString(), -1, true);
    };
    for (int row = 0; row < 40; ++row)
        append(row == 17 ? 200.0f : 50.0f);
    struct SFrame
    {
        const char* name;
        std::function<void()> change;
        float scroll;
    };
    const SFrame frames[] = {
        {"the top", [] {}, 0.0f},
        {"the same", [] {}, 0.0f},
        {"a step down", [] {}, 0.02f},
        {"past the tall row", [] {}, 0.4f},
        {"the end", [] {}, 1.0f},
        {"back up", [] {}, 0.1f},
        {"a row grows", [&] { items[3]->m_minSize = items[3]->m_preferredSize = Vec2(50, 300); }, 0.1f},
        {"a row removed", [&] { list->Remove(Ptr<CUIItem>(items[2])); }, 0.1f},
        {"a row appended", [&] { append(50.0f); }, 1.0f},
        {"the same after it", [] {}, 1.0f},
        {"the middle", [] {}, 0.5f},
        {"the top again", [] {}, 0.0f},
    };
    for (const SFrame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        frame.change();
        list->SetNewVersion();
        list->PrecalculateSize();
        // Set after the size pass and before the drawing, which turns the fraction into an offset
        // for the content as it is in this frame.
        list->m_scrollFraction = Vec2(0.0f, frame.scroll);
        // The counters run on from frame to frame, so their values before the drawing are kept and
        // only the difference is checked.
        std::vector<int> renders, postRenders;
        for (const Ptr<CSizedItem>& item : items)
        {
            renders.push_back(item->m_renders);
            postRenders.push_back(item->m_postRenders);
        }
        list->Render(Vec2(0, 0), Vec2(100, 100), nullptr);
        // Read after the drawing, when the layout of this frame is settled; a row added, grown or
        // removed changes the offset that the same fraction stands for.
        const float top = list->ScrollOffset().y;
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            const CSizedItem& item = *items[i];
            if (!item.m_parent)
            {
                EXPECT_EQ(item.m_renders, renders[i]) << "a removed row";
                continue;
            }
            const CUIContainer::CChildInfo& info = Info(*list, items[i]);
            const float y = info.m_cellPosition.y;
            const float h = info.m_cellSize.y;
            // The margin is the cell's own height, so the tall row is drawn while up to 200
            // outside the view and the others up to 50.
            const bool near = y <= top + 100.0f + h && y + h >= top - h;
            const bool overlapping = y <= top + 100.0f && y + h >= top;
            EXPECT_EQ(item.m_renders - renders[i], near ? 1 : 0);
            // This checks more than the count: a row drawn in an earlier frame and now far has
            // m_drawn cleared only if the list told it that it is out of view.
            EXPECT_EQ(item.m_drawn, near);
            EXPECT_EQ(item.m_postRenders - postRenders[i], overlapping ? 1 : 0);
            EXPECT_EQ(item.m_layoutPosition, info.m_cellPosition);
        }
    }
}

// --- Lists ---

TEST_F(UIContainerGrid, AppendedItemsFillOneColumnInFocusOrder)
{
    Ptr<CUIContainerOrder> list = Make<CUIContainerOrder>(true, 0.0f, -1);
    std::vector<Ptr<CSizedItem>> items;
    for (int i = 0; i < 3; ++i)
    {
        items.push_back(Sized(Vec2(10, 20), Vec2(10, 20)));
        ASSERT_TRUE(list->Add(Ptr<CUIItem>(items.back()), UniString(), -1, true));
    }
    for (int i = 0; i < 3; ++i)
    {
        const CUIContainerGrid::CChildExtraInfo& extra = list->m_childExtraInfo.Find(Ptr<CUIItem>(items[i]))->second;
        // The items were added without an index, so the list numbered them itself. In a vertical
        // list that number is the row and the column stays 0.
        EXPECT_EQ(extra.m_row, i);
        EXPECT_EQ(extra.m_column, 0);
    }
    // Focus given to the list passes on to its first item, from which each further step goes to
    // the next one in the order of the cells' keys.
    ASSERT_TRUE(list->SetFocus(true, true));
    EXPECT_TRUE(items[0]->m_hasFocus);
    EXPECT_TRUE(list->FocusNextChild(Ptr<CUIItem>(items[0]), true, CUIItem::Order));
    EXPECT_TRUE(items[1]->m_hasFocus);
    EXPECT_TRUE(list->FocusNextChild(Ptr<CUIItem>(items[1]), true, CUIItem::Order));
    EXPECT_TRUE(items[2]->m_hasFocus);
}

TEST_F(UIContainerGrid, AListItemThatMayNotExpandKeepsItsMinimum)
{
    Ptr<CUIContainerOrder> list = Make<CUIContainerOrder>(true, 0.0f, -1);
    std::vector<Ptr<CSizedItem>> items;
    for (int i = 0; i < 3; ++i)
    {
        items.push_back(Sized(Vec2(10, 20), Vec2(10, 20)));
        // The last argument says whether the item's row may expand; only the middle one may not.
        list->Add(Ptr<CUIItem>(items.back()), UniString(), -1, i != 1);
    }
    Layout(*list, Vec2(100, 200));
    // 200 - 3 x 20 spare, shared by rows 0 and 2.
    EXPECT_EQ(Info(*list, items[0]).m_cellSize.y, 90.0f);
    EXPECT_EQ(Info(*list, items[1]).m_cellSize.y, 20.0f);
    EXPECT_EQ(Info(*list, items[2]).m_cellSize.y, 90.0f);
    EXPECT_EQ(Info(*list, items[2]).m_cellPosition.y, 110.0f);
    EXPECT_EQ(Info(*list, items[0]).m_cellSize.x, 100.0f) << "the one column takes the width";
}

TEST_F(UIContainerGrid, TheListCounterFollowsIndicesAndOutlivesClear)
{
    Ptr<CUIContainerOrder> list = Make<CUIContainerOrder>(false, 0.0f, -1);
    Ptr<CSizedItem> a = Sized(Vec2(10, 10), Vec2(10, 10)), b = Sized(Vec2(10, 10), Vec2(10, 10));
    // The index 5 is given explicitly and moves the counter to 6, which the next item, added
    // without an index, receives.
    ASSERT_TRUE(list->Add(Ptr<CUIItem>(a), UniString(), 5, -1, true));
    ASSERT_TRUE(list->Add(Ptr<CUIItem>(b), UniString(), -1, true));
    EXPECT_EQ(list->m_childExtraInfo.Find(Ptr<CUIItem>(b))->second.m_column, 6);
    EXPECT_EQ(list->m_childExtraInfo.Find(Ptr<CUIItem>(b))->second.m_row, 0) << "a horizontal list";
    EXPECT_FALSE(list->Add(Ptr<CUIItem>(b), UniString(), -1, true)) << "b has a parent";
    // The counter had reached 7 after b. The refused add took 7 and moved it to 8 before failing,
    // so a gap in the numbering is normal.
    EXPECT_EQ(list->m_nextIndex, 8) << "a failed add uses up its index";

    list->Clear(false);
    a->SetParent(Ptr<CUIItem>());
    ASSERT_TRUE(list->Add(Ptr<CUIItem>(a), -1, -1, false));
    // Clear empties the list but does not reset the counter, so the first item added afterwards
    // gets column 8 and not 0.
    EXPECT_EQ(list->m_childExtraInfo.Find(Ptr<CUIItem>(a))->second.m_column, 8);
    // In a horizontal list the expand setting belongs to the column and is stored under the item's
    // index.
    EXPECT_FALSE(list->m_columnExpand.Find(8)->second);
    b->SetParent(Ptr<CUIItem>());
}

// --- Passes by the change ---

// Everything the passes give: the grid's sizes, every row's and column's
// entry, every label size and every child's rectangles, by cell.
std::vector<std::string> Results(CUIContainerGrid& grid)
{
    std::vector<std::string> out;
    // Numbers are written with six decimals, so the comparison is exact down to that and ignores
    // smaller differences.
    const auto vec = [](const Vec2& v) { return std::to_string(v.x) + "," + std::to_string(v.y); };
    out.push_back("sizes " + vec(grid.m_minSize) + " " + vec(grid.m_preferredSize) + " " + vec(grid.m_maxSize) +
                  " content " + vec(grid.m_contentSize));
    for (const auto* sizes : {&grid.m_rows, &grid.m_columns})
    {
        for (const auto& entry : *sizes)
        {
            const CUIContainerGrid::CSize& c = entry.second;
            out.push_back(
                std::to_string(entry.first) + ": " + std::to_string(c.m_min) + " " + std::to_string(c.m_hardMin) + " " +
                std::to_string(c.m_preferred) + " " + std::to_string(c.m_max) + " " + std::to_string(c.m_size) + " " +
                std::to_string(c.m_position) + " " + std::to_string(c.m_expand) + std::to_string(c.m_bounded));
        }
        // Separates rows from columns. Without it an entry that moved from one map to the other
        // could give the same text.
        out.push_back("--");
    }
    for (const auto& entry : grid.m_labelSizes)
        out.push_back("label " + std::to_string(entry.first) + " " + vec(entry.second));
    std::vector<std::string> cells;
    for (const auto& record : grid.m_childInfo)
    {
        // Relies on each child having a record in both maps.
        const auto& extra = grid.m_childExtraInfo.Find(record.first)->second;
        cells.push_back(std::to_string(extra.m_row) + "," + std::to_string(extra.m_column) + " cell " +
                        vec(record.second.m_cellPosition) + " " + vec(record.second.m_cellSize) + " item " +
                        vec(record.second.m_itemPosition) + " " + vec(record.second.m_itemSize));
    }
    // The children are kept in the order of their addresses, which differs between two grids with
    // the same content. Sorting the text makes the two comparable.
    std::sort(cells.begin(), cells.end());
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

TEST_F(UIContainerGrid, PassesAfterEachChangeGiveWhatAFreshGridGives)
{
    // The state is a list of steps; each case appends one to a grid laid out
    // after every step, and a fresh grid given every step at once must give
    // the same results. Items are named by their cell.
    using TItems = std::map<std::string, Ptr<CSizedItem>>;
    struct SStep
    {
        const char* name;
        std::function<void(CUIContainerGrid&, TItems&)> apply;
    };
    const auto add = [](CUIContainerGrid& g, TItems& items, int row, int column, Vec2 minimum, const wchar_t* label)
    {
        // The preferred size is the minimum plus (10, 4), so the passes have different values to
        // carry for each.
        Ptr<CSizedItem> item = Sized(minimum, minimum + Vec2(10, 4));
        // Adding to a cell again replaces the entry, so later steps that name the cell reach the
        // new item.
        items[std::to_string(row) + "," + std::to_string(column)] = item;
        g.Add(Ptr<CUIItem>(item), row, column, UniString(label), -1);
    };
    const SStep steps[] = {
        {"a form",
         [&](CUIContainerGrid& g, TItems& i)
         {
             add(g, i, 0, 0, Vec2(30, 10), L"");
             add(g, i, 0, 1, Vec2(20, 12), L"name");
             add(g, i, 1, 0, Vec2(40, 8), L"");
             add(g, i, 1, 1, Vec2(25, 10), L"longer label");
         }},
        {"no change", [](CUIContainerGrid&, TItems&) {}},
        {"an item grows", [](CUIContainerGrid&, TItems& i) { i["1,0"]->m_minSize = Vec2(70, 30); }},
        {"a gap", [](CUIContainerGrid& g, TItems&) { g.m_columnGap = 3.0f; }},
        {"a row may not expand", [](CUIContainerGrid& g, TItems&) { g.AllowRowExpand(1, false); }},
        {"a label", [](CUIContainerGrid& g, TItems& i) { g.SetLabel(Ptr<CUIItem>(i["0,0"]), UniString(L"first")); }},
        {"a move", [](CUIContainerGrid& g, TItems& i) { g.Move(Ptr<CUIItem>(i["1,0"]), 3, 2); }},
        {"a span", [](CUIContainerGrid& g, TItems& i) { g.Resize(Ptr<CUIItem>(i["0,0"]), 2, 1); }},
        {"an item replaced by one of the same sizes",
         [&](CUIContainerGrid& g, TItems& i)
         {
             // Nothing the grid adds up changes here, only which object stands in the cell. The
             // new item still has to receive its own rectangles.
             g.Remove(Ptr<CUIItem>(i["0,1"]));
             add(g, i, 0, 1, Vec2(20, 12), L"name");
         }},
        {"a row emptied", [](CUIContainerGrid& g, TItems& i) { g.Remove(Ptr<CUIItem>(i["1,1"])); }},
        {"the row may expand again", [](CUIContainerGrid& g, TItems&) { g.AllowRowExpand(1, true); }},
        {"a column may not expand", [](CUIContainerGrid& g, TItems&) { g.AllowColumnExpand(1, false); }},
        {"no change after the settings", [](CUIContainerGrid&, TItems&) {}},
    };
    const Vec2 area(300, 200);
    Ptr<CUIContainerGrid> grid = Make(4.0f, -1);
    TItems items;
    for (size_t last = 0; last < std::size(steps); ++last)
    {
        SCOPED_TRACE(steps[last].name);
        steps[last].apply(*grid, items);
        // Marked after each step, even one without a change, because some steps write fields
        // directly and do not mark the grid themselves.
        grid->SetNewVersion();
        Layout(*grid, area);
        Ptr<CUIContainerGrid> fresh = Make(4.0f, -1);
        TItems freshItems;
        // The fresh grid gets the same steps from the start but is laid out just once, so it holds
        // no results of earlier passes. A difference means that the other grid kept something
        // outdated.
        for (size_t i = 0; i <= last; ++i)
            steps[i].apply(*fresh, freshItems);
        Layout(*fresh, area);
        EXPECT_EQ(Results(*grid), Results(*fresh));
    }
}

TEST_F(UIContainerGrid, AChildsSizePassThatChangesTheGridGivesWhatAFreshGridGives)
{
    // The child's next size pass edits its own grid: one removes the last
    // item (held by the grid alone), one adds an item, one moves a sibling.
    class CEditingItem : public CSizedItem
    {
    public:
        CEditingItem()
            : CSizedItem(Vec2(30, 10), Vec2(40, 14))
        {
        }
        bool PrecalculateSize() override
        {
            // The base returns false when this version has been sized already, and then the edit
            // has to wait: it belongs to a pass that really runs.
            if (!CUIItem::PrecalculateSize())
                return false;
            if (m_edit)
                std::exchange(m_edit, nullptr)();
            return true;
        }
        std::function<void()> m_edit;
    };
    struct SCase
    {
        const char* name;
        std::function<void(CUIContainerGrid&, CUIItem& last)> edit;
        // The two flags describe the grid after the edit, so that the fresh grid can be built in
        // that state directly.
        bool lastStays;
        bool extra;
    };
    const SCase cases[] = {
        {"a sibling removed", [](CUIContainerGrid& g, CUIItem& last) { g.Remove(Ptr<CUIItem>(&last)); }, false, false},
        {"an item added",
         [](CUIContainerGrid& g, CUIItem&)
         { g.Add(Ptr<CUIItem>(Sized(Vec2(70, 30), Vec2(80, 34))), 2, 0, UniString(), -1); },
         true, true},
        {"a sibling moved", [](CUIContainerGrid& g, CUIItem& last) { g.Move(Ptr<CUIItem>(&last), 3, 1); }, true, false},
    };
    const Vec2 area(300, 200);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<CUIContainerGrid> grid = Make(4.0f, -1);
        Ptr<CEditingItem> first(new CEditingItem);
        grid->Add(Ptr<CUIItem>(first), 0, 0, UniString(), -1);
        grid->Add(Ptr<CUIItem>(Sized(Vec2(20, 12), Vec2(30, 16))), 0, 1, UniString(L"name"), -1);
        CUIItem* last = nullptr;
        {
            // The pointer lives in this scope only, so afterwards the grid alone holds the item.
            // Removing it during the pass then frees it, and the grid's walk over its children
            // must not touch it again.
            const Ptr<CSizedItem> held = Sized(Vec2(50, 20), Vec2(60, 24));
            last = held.Get();
            grid->Add(Ptr<CUIItem>(held), 1, 1, UniString(), -1);
        }
        // This first layout leaves results in the grid, which the edited pass has to replace.
        Layout(*grid, area);
        first->m_edit = [&grid, last, &c] { c.edit(*grid, *last); };
        // Without a new version the item's size pass would return early and the edit would never
        // run.
        first->SetNewVersion();
        Layout(*grid, area);

        Ptr<CUIContainerGrid> fresh = Make(4.0f, -1);
        // An editing item without an edit behaves like a plain sized one, so both grids hold
        // children of the same sizes.
        fresh->Add(Ptr<CUIItem>(new CEditingItem), 0, 0, UniString(), -1);
        fresh->Add(Ptr<CUIItem>(Sized(Vec2(20, 12), Vec2(30, 16))), 0, 1, UniString(L"name"), -1);
        if (c.lastStays)
            fresh->Add(Ptr<CUIItem>(Sized(Vec2(50, 20), Vec2(60, 24))), c.extra ? 1 : 3, 1, UniString(), -1);
        if (c.extra)
            fresh->Add(Ptr<CUIItem>(Sized(Vec2(70, 30), Vec2(80, 34))), 2, 0, UniString(), -1);
        Layout(*fresh, area);
        EXPECT_EQ(Results(*grid), Results(*fresh));
    }
}

// A sized item that counts the placement passes that ran.
class CPlacedItem : public CSizedItem
{
public:
    CPlacedItem()
        : CSizedItem(Vec2(40, 20), Vec2(50, 24))
    {
    }
    bool Precalculate(const Vec2& area) override
    {
        // The base returns whether the pass ran; a call that finds the same version and area is
        // not counted.
        const bool ran = CUIItem::Precalculate(area);
        m_placements += ran ? 1 : 0;
        return ran;
    }
    int m_placements = 0;
};

TEST_F(UIContainerGrid, EachFrameDrawsEveryChildPlacedInTheAreaItIsDrawnAt)
{
    // A grid of a filling item, an inner grid of two filling items and an
    // item of its own size, drawn frame after frame with changes between:
    // each drawn item has run both passes of its version in the area it is
    // drawn at, and a frame after no change runs no placement pass.
    Ptr<CUIContainerGrid> outer = Make(0.0f, -1);
    // Not made through Make, since the outer grid holds it and it is not a root.
    Ptr<CUIContainerGrid> inner(new CUIContainerGrid(0.0f, -1));
    std::vector<Ptr<CPlacedItem>> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(Ptr<CPlacedItem>(new CPlacedItem));
    outer->Add(Ptr<CUIItem>(items[0]), 0, 0, UniString(), -1);
    outer->Add(Ptr<CUIItem>(inner), 1, 0, UniString(), -1);
    inner->Add(Ptr<CUIItem>(items[1]), 0, 0, UniString(), -1);
    inner->Add(Ptr<CUIItem>(items[2]), 1, 0, UniString(), -1);
    outer->Add(Ptr<CUIItem>(items[3]), 2, 0, UniString(), EUA_Left | EUA_Top);
    struct SFrame
    {
        const char* what;
        std::function<void()> change;
        Vec2 area;
        // Set where neither the area nor the content differs from the frame before; those frames
        // must not place anything again.
        bool unchanged;
    };
    const SFrame frames[] = {
        {"the first", [] {}, Vec2(200, 300), false},
        {"the same", [] {}, Vec2(200, 300), true},
        {"a wider area", [] {}, Vec2(260, 300), false},
        {"the same after it", [] {}, Vec2(260, 300), true},
        {"an inner item grows",
         [&]
         {
             items[1]->m_preferredSize = Vec2(90, 60);
             // Only the item is marked. The inner and the outer grid have to learn of the change
             // from it.
             items[1]->SetNewVersion();
         },
         Vec2(260, 300), false},
        {"a recursive mark", [&] { outer->SetNewVersionRecursive(false); }, Vec2(260, 300), false},
        {"an inner item removed", [&] { inner->Remove(Ptr<CUIItem>(items[2])); }, Vec2(260, 300), false},
        {"a narrower area", [] {}, Vec2(150, 300), false},
        {"the same at the end", [] {}, Vec2(150, 300), true},
    };
    for (const SFrame& frame : frames)
    {
        SCOPED_TRACE(frame.what);
        frame.change();
        std::vector<int> renders, placements;
        for (const Ptr<CPlacedItem>& item : items)
        {
            renders.push_back(item->m_renders);
            placements.push_back(item->m_placements);
        }
        // The size pass is called in each frame, changed or not, and the drawing then does the
        // placing. The frames marked as unchanged show that repeating both costs no placement.
        outer->PrecalculateSize();
        outer->Render(Vec2(0, 0), frame.area, nullptr);
        const auto placedWhereDrawn = [](const CUIItem& item)
        {
            // All three must agree: the size pass and the placement have seen the item's current
            // version, and the area it was placed for is the size it was drawn at. A grid that
            // reused an old placement after a change of width would fail on the last one.
            return item.m_sizeVersion == item.m_version && item.m_layoutVersion == item.m_version &&
                   item.m_precalculatedSize == item.m_renderSize;
        };
        EXPECT_TRUE(placedWhereDrawn(*inner));
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            const CPlacedItem& item = *items[i];
            // The item taken out of the inner grid is no longer drawn, so nothing is expected of
            // it from that frame on.
            if (!item.m_parent)
                continue;
            EXPECT_EQ(item.m_renders, renders[i] + 1);
            EXPECT_TRUE(placedWhereDrawn(item));
            if (frame.unchanged)
            {
                EXPECT_EQ(item.m_placements, placements[i]);
            }
        }
    }
    // Both items prefer a width of 50. The last one is aligned to the left and top and keeps its
    // own size, while the first is stretched to the column.
    EXPECT_GT(items[0]->m_renderSize.x, items[3]->m_renderSize.x) << "the first item fills its cell";
}

// An item that notes the scissor it is drawn under and then leaves another.
class CScissorItem : public CSizedItem
{
public:
    CScissorItem(const Rect* leaves)
        : CSizedItem(Vec2(50, 20), Vec2(50, 20))
        , m_leaves(leaves)
    {
    }
    void Render(Vec2 position, Vec2 size, Rect* clip) override
    {
        // Noted before this item changes anything, so it shows the state that the grid or the cell
        // before left behind.
        m_enabled = GLineRender.m_scissorEnabled;
        m_rect = GLineRender.m_scissorRect;
        if (m_changes)
            GLineRender.SetScissorTest(m_leaves);
        CSizedItem::Render(position, size, clip);
    }

    // Null means that the item turns the scissor off; it is used only while m_changes is set.
    const Rect* m_leaves;
    bool m_changes = true;
    bool m_enabled = false;
    // No scissor gives this rectangle, so an item that was never drawn cannot match the expected
    // one by chance.
    Rect m_rect{-1, -1, -1, -1};
};

TEST_F(UIContainerGrid, EveryCellIsDrawnUnderTheGridsScissorWhateverTheCellBeforeLeft)
{
    // Cells that turn the scissor off, set another, set one the same as the
    // grid's, or leave it: each next cell still starts under the grid's.
    const Rect other{3, 4, 20, 30};
    struct SCase
    {
        const char* name;
        const Rect* leaves;
        bool changes;
    };
    for (const SCase& c : {SCase{"off", nullptr, true}, SCase{"another", &other, true}, SCase{"kept", nullptr, false}})
    {
        SCOPED_TRACE(c.name);
        Ptr<CUIContainerGrid> grid = Make(0.0f, -1);
        std::vector<Ptr<CScissorItem>> items;
        for (int row = 0; row < 4; ++row)
        {
            items.push_back(Ptr<CScissorItem>(new CScissorItem(c.leaves)));
            // Only the even rows interfere. Rows 1 and 3 therefore follow a changed scissor and
            // row 2 follows an untouched one, which covers both ways of reaching a cell.
            items.back()->m_changes = c.changes && row % 2 == 0;
            grid->Add(Ptr<CUIItem>(items.back()), row, 0, UniString(L"L"), -1);
        }
        grid->PrecalculateSize();
        const Rect clip{10, 10, 200, 150};
        // Render takes a pointer it may write through, so it gets a copy and the original stays as
        // it was for the expected value.
        Rect given = clip;
        grid->Render(Vec2(0, 0), Vec2(300, 300), &given);
        // The expected rectangle is made by the container's own two steps, from the viewport that
        // the drawing has settled, and read back from the renderer. This keeps the conversion to
        // rows from the bottom out of the test.
        CUIContainer::SetScissor(CUIContainer::ClipRectangle(Vec2(0, 0), grid->m_viewport, &clip));
        const Rect expected = GLineRender.m_scissorRect;
        GLineRender.SetScissorTest(nullptr);
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_TRUE(items[i]->m_enabled);
            EXPECT_EQ(items[i]->m_rect, expected);
        }
        EXPECT_FALSE(GLineRender.m_scissorEnabled);
    }
}

TEST_F(UIContainerGrid, AGridOutsideItsClipPrintsNoLabelsButStillDrawsItsChildren)
{
    // Under an empty scissor nothing of the grid's own could show; its
    // children are drawn and post-drawn all the same.
    struct SCase
    {
        const char* name;
        Rect clip;
        size_t prints;
    };
    // The grid covers 300 x 100 from the origin. The second clip starts at row 500 and the third
    // at column 400, so each misses it on one axis, which is enough to leave the clip rectangle
    // empty.
    for (const SCase& c : {SCase{"overlapping", Rect{0, 0, 100, 100}, 2u}, SCase{"below", Rect{0, 500, 100, 600}, 0u},
                           SCase{"beside", Rect{400, 0, 500, 100}, 0u}})
    {
        SCOPED_TRACE(c.name);
        GFontRender.m_printed.Clear();
        Ptr<CUIContainerGrid> grid = Make(10.0f, -1);
        grid->m_labelDots = true;
        Ptr<CSizedItem> item = Sized(Vec2(10, 10), Vec2(10, 10));
        grid->Add(Ptr<CUIItem>(item), 0, 0, UniString(L"Name"), -1);
        Layout(*grid, Vec2(300, 100));
        Rect clip = c.clip;
        grid->Render(Vec2(0, 0), Vec2(300, 100), &clip);
        EXPECT_EQ(GFontRender.m_printed.Count(), c.prints) << "the label and its dots";
        // Skipping is limited to the grid's own prints. A child still gets its draw, its post-draw
        // and its position, so whatever it does in those calls goes on while the grid is clipped
        // away.
        EXPECT_EQ(item->m_renders, 1);
        EXPECT_EQ(item->m_postRenders, 1);
        EXPECT_EQ(item->m_layoutPosition, Info(*grid, item).m_cellPosition);
        EXPECT_FALSE(GLineRender.m_scissorEnabled);
    }
}

} // namespace
