// The tree container: the model (ids, parents, opening, visibility,
// sorting, paths, removal, moves), the grid it rebuilds (spans, header
// buttons, in-place re-sorting), its lines and boxes on the line renderer,
// and the clicks, presses and double clicks it reports.
#include "engine/input/Client.h"
#include "engine/ui/UIContainerTree.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using TreeFixture = TUIFixture<LineRenderFixture>;

// Every notice as a word and the row.
class CTreeRecorder : public CUIContainerTreeObserver
{
public:
    // Row is -1 when no row is active any more, so clearing a tree that had an active row ends the
    // record with "active -1".
    void OnTreeActiveChanged(Ptr<CUIContainerTree>, int row) override
    {
        m_record.push_back("active " + std::to_string(row));
    }
    void OnTreeDoubleClicked(Ptr<CUIContainerTree>, int row) override
    {
        m_record.push_back("double " + std::to_string(row));
    }
    void OnTreeClicked(Ptr<CUIContainerTree>, int row, bool pressed) override
    {
        m_record.push_back((pressed ? "press " : "release ") + std::to_string(row));
    }
    std::vector<std::string> m_record;
};

// Orders by row id, recording which test ran.
class CIdSorter : public CUIContainerTreeSorter
{
public:
    // The letter tells which of the two tests ran and the number which column it was asked for, so
    // "L2" is a less-than test on column 2. Row ids grow in the order rows are added, which makes
    // the expected order easy to read.
    bool TreeItemsCompareL(int a, int b, int column) override
    {
        m_calls.push_back("L" + std::to_string(column));
        return a < b;
    }
    bool TreeItemsCompareG(int a, int b, int column) override
    {
        m_calls.push_back("G" + std::to_string(column));
        return a > b;
    }
    std::vector<std::string> m_calls;
};

// Holds one tree on its own, without a window or a parent container. Derived fixtures put it into
// a parent or read what it drew, and they rely on this class to destroy it.
class TreeTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        // The default skin's spacing is fixed to a known value before the tree exists. The margin
        // test at the end needs it to differ from the 10 of its own window skin.
        DefaultSkin().m_spacing = 4.0f;
        m_tree = Ptr<CUIContainerTree>(new CUIContainerTree(2.0f));
    }
    void TearDown() override
    {
        // The tree is destroyed and its reference dropped while the base fixture is still up,
        // hence the base TearDown comes last.
        m_tree->Destroy();
        m_tree = nullptr;
        TreeFixture::TearDown();
    }

    // The rows in display order after a rebuild.
    std::vector<int> Shown()
    {
        // The order map is filled by the size pass, so without this call the walk below would read
        // the order from before the latest change.
        m_tree->PrecalculateSize();
        std::vector<int> rows;
        // Display positions run from 0 without gaps and the first free one answers -1, which ends
        // the walk. Three shown rows give answers at 0, 1 and 2 and -1 at 3.
        for (int i = 0; m_tree->GetItemByOrder(i) != -1; ++i)
            rows.push_back(m_tree->GetItemByOrder(i));
        return rows;
    }
    // Runs the two passes a frame needs, in their order: the size pass rebuilds the grid from the
    // model, then Render places the cells. Tests that read cell positions or drawn lines call
    // this, while tests of the row order alone get by with the size pass.
    void Layout(const Vec2& size = Vec2(300, 400))
    {
        m_tree->PrecalculateSize();
        Rect clip{0, 0, 1280, 720};
        m_tree->Render(Vec2(0, 0), size, &clip);
    }
    // Works only for a cell that is in the grid, so the row must be shown and a size pass must
    // have run: the lookup's result is used without a check. The answer refers to the tree's own
    // record, so a test that compares positions before and after a change copies the Vec2 first.
    const CUIContainer::CChildInfo& Cell(int row, int column = 0)
    {
        return m_tree->m_childInfo.Find(m_tree->GetItem(row, column))->second;
    }
    // Answers the new row's id. A parent of -1 makes a top row.
    int Add(const wchar_t* caption, int parent = -1) { return m_tree->AddRow(UniString(caption), parent); }
    // A press and a release in the middle of the row's label; answers the
    // label's cell.
    const CUIContainer::CChildInfo& ClickRow(int row)
    {
        const CUIContainer::CChildInfo& cell = Cell(row);
        // The point is in the middle of the cell's height: a cell at y 20 with height 16 is hit at
        // y 28. The tree is laid out at (0, 0), so cell positions serve as mouse positions here.
        const Vec2 on(10, cell.m_cellPosition.y + cell.m_cellSize.y * 0.5f);
        m_tree->OnMouseClicked(on, true);
        m_tree->OnMouseClicked(on, false);
        return cell;
    }

    // Also shared with the derived fixtures; TreeOpeningTest hands it to a container as a child
    // while this reference stays.
    Ptr<CUIContainerTree> m_tree;
};

TEST_F(TreeTest, IdsComeFromOneCounterForAllTrees)
{
    // The counter is static and outlives the test, so its value is put back at the end. The checks
    // between are EXPECTs, which go on after a failure, so the restoring line is still reached.
    const int32_t saved = CUIContainerTree::m_uniqueId;
    CUIContainerTree::m_uniqueId = 10000;
    Ptr<CUIContainerTree> other(new CUIContainerTree(2.0f));
    EXPECT_EQ(Add(L"a"), 10000);
    // The second tree takes 10001 from the same counter, and the first tree then goes on at 10002
    // instead of 10001. Ids drawn from the counter therefore do not repeat between trees.
    EXPECT_EQ(other->AddRow(UniString(L"b"), -1), 10001);
    EXPECT_EQ(Add(L"c"), 10002);
    other->Destroy();
    CUIContainerTree::m_uniqueId = saved;
}

TEST_F(TreeTest, AnUnknownParentMakesATopRow)
{
    // No row has this id. The row is still added, and its stored parent becomes -1 rather than the
    // unknown number, so later walks up the parents end at once.
    const int row = Add(L"a", 987654321);
    EXPECT_EQ(m_tree->m_topRows.Count(), 1u);
    EXPECT_EQ(m_tree->m_topRows[0], row);
    EXPECT_EQ(m_tree->m_treeRows.Find(row)->second.m_parent, -1);
}

TEST_F(TreeTest, AnExplicitIdInUseIsRefused)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    // The sixth argument asks for a fixed id, here the one row a already has. The refusal must
    // leave no trace: a keeps its caption, b gets no child and the top rows stay at one.
    EXPECT_EQ(m_tree->AddRow(UniString(L"again"), b, 0, false, 0, a), -1);
    EXPECT_EQ(m_tree->GetItemCaption(a), UniString(L"a"));
    EXPECT_EQ(m_tree->GetItemChildren(b).Count(), 0u);
    EXPECT_EQ(m_tree->m_topRows.Count(), 1u);
}

// Lookups by id after every kind of change of the rows, with ids far apart
// and ids that differ by a large power of two.
TEST_F(TreeTest, RowLookupsFollowRemovalsAndNewRowsOfTheSameId)
{
    // The values are 7, 23, 4103, 65543 and 123456. The second to fourth differ from 7 by 16, 4096
    // and 65536, so they agree with it in their low bits and would meet in one slot of a table
    // that picks slots by those bits.
    const int ids[] = {7, 7 + 16, 7 + 4096, 7 + 65536, 123456};
    for (int id : ids)
    {
        ASSERT_EQ(m_tree->AddRow(UniString(L"r"), -1, 0, false, 0, id), id);
        // The extra value is the id plus one and so never 0 here, which lets a 0 read later mean a
        // missing row or a fresh one.
        m_tree->SetItemExtra(id, id + 1);
    }
    for (int id : ids)
        EXPECT_EQ(m_tree->GetItemExtra(id), id + 1) << id;
    // Takes out 23, which shares low bits with the others. A lookup of 23 must now answer the
    // values for no row, 0 and -1, while 7 is still found.
    m_tree->RemoveRow(ids[1]);
    EXPECT_EQ(m_tree->GetItemExtra(ids[1]), 0);
    EXPECT_EQ(m_tree->GetItemOrder(ids[1]), -1);
    EXPECT_EQ(m_tree->GetItemExtra(ids[0]), ids[0] + 1);
    ASSERT_EQ(m_tree->AddRow(UniString(L"again"), ids[0], 0, false, 0, ids[1]), ids[1]);
    // The new row has the id of the removed one but not its data: 0, not the 24 stored before.
    EXPECT_EQ(m_tree->GetItemExtra(ids[1]), 0);
    EXPECT_EQ(m_tree->GetItemCaption(ids[1]), UniString(L"again"));
    m_tree->Clear();
    for (int id : ids)
        EXPECT_EQ(m_tree->GetItemCaption(id), UniString()) << id;
    // After Clear the same id can be used once more, and again neither the old caption nor the old
    // extra value 4104 may come back.
    ASSERT_EQ(m_tree->AddRow(UniString(L"new"), -1, 0, false, 0, ids[2]), ids[2]);
    EXPECT_EQ(m_tree->GetItemCaption(ids[2]), UniString(L"new"));
    EXPECT_EQ(m_tree->GetItemExtra(ids[2]), 0);
}

TEST_F(TreeTest, RowsUnderClosedParentsWaitUntilTheyOpen)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    const int c = Add(L"c", b);
    EXPECT_EQ(Shown(), (std::vector<int>{a}));
    // A row that has not been shown yet has no label. The label is there once the row has taken
    // part in a rebuild, as the same question after the opening shows.
    EXPECT_FALSE(m_tree->GetItem(c, 0));
    m_tree->SetItemOpened(c, true); // opens b and a too, c has no children
    EXPECT_EQ(Shown(), (std::vector<int>{a, b, c}));
    EXPECT_TRUE(m_tree->GetItem(c, 0));
    EXPECT_EQ(m_tree->GetItemOrder(c), 2);
}

TEST_F(TreeTest, HiddenRowsHideTheirSubtreeAndShownRowsTheirAncestors)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    const int c = Add(L"c", b);
    const int d = Add(L"d");
    // Opens a and b on the way to c. Hiding and showing below does not touch these opened flags,
    // which is why c appears again at the end without another opening.
    m_tree->SetItemOpened(c, true);
    // Hiding b takes c away as well, though c itself stays marked visible. Only a and d are left.
    m_tree->SetRowVisible(b, false, false);
    EXPECT_EQ(Shown(), (std::vector<int>{a, d}));
    m_tree->SetRowVisible(a, false, false);
    m_tree->SetRowVisible(c, false, false);
    // By now a, b and c are all hidden. Showing c must show b and a too, since a visible row under
    // a hidden parent could not appear.
    m_tree->SetRowVisible(c, true, false);
    EXPECT_EQ(Shown(), (std::vector<int>{a, b, c, d}));
}

TEST_F(TreeTest, SortingByCaptionWithoutSorter)
{
    const int banana = Add(L"Banana");
    const int apple = Add(L"apple");
    const int cherry = Add(L"cherry");
    struct SCase
    {
        int column, direction;
        std::vector<int> order;
    };
    // The cases run in order on one tree. The first still shows the order of adding because
    // nothing has sorted yet, and the last one shows what the descending case left behind. In the
    // second, a comparison by character codes would put "Banana" first, as 'B' is 66 and 'a' is
    // 97.
    const SCase cases[] = {
        {1, 1, {banana, apple, cherry}},  // only column 0 sorts without a sorter
        {0, 1, {apple, banana, cherry}},  // ignoring case
        {0, -1, {cherry, banana, apple}}, //
        {-1, 0, {cherry, banana, apple}}, // the last sorted order stays
    };
    for (const SCase& c : cases)
    {
        m_tree->SetSort(c.column, c.direction);
        EXPECT_EQ(Shown(), c.order) << c.column << " " << c.direction;
    }
}

TEST_F(TreeTest, ASorterSortsEveryColumnByItsTwoTests)
{
    CIdSorter sorter;
    m_tree->SetSorter(&sorter);
    const int a = Add(L"a");
    const int b = Add(L"b");
    struct SCase
    {
        int column, direction;
        std::vector<int> order;
        std::string call;
    };
    // The call column names the one test each case may use: direction 1 runs the L test, every
    // other direction tried here runs the G test, both with the sorted column. Column 0 goes
    // through the sorter too, instead of by caption.
    const SCase cases[] = {
        {2, 1, {a, b}, "L2"},
        {2, -1, {b, a}, "G2"},
        {0, 1, {a, b}, "L0"},
        {3, 7, {b, a}, "G3"}, // any direction but 1 is descending
    };
    for (const SCase& c : cases)
    {
        // Cleared before SetSort rather than before the rebuild, so the calls are caught whichever
        // of the two does the sorting.
        sorter.m_calls.clear();
        m_tree->SetSort(c.column, c.direction);
        EXPECT_EQ(Shown(), c.order) << c.call;
        // all_of answers true for an empty list, so without this check a tree that never asked the
        // sorter would pass. It is an ASSERT for that reason.
        ASSERT_FALSE(sorter.m_calls.empty());
        EXPECT_TRUE(std::all_of(sorter.m_calls.begin(), sorter.m_calls.end(),
                                [&c](const std::string& call) { return call == c.call; }));
    }
}

TEST_F(TreeTest, ARowWithoutItemsSpansAllColumns)
{
    const int a = Add(L"a");
    const int b = Add(L"b");
    // Column 0 belongs to the row's label, so items start at column 1. Items in columns 1 and 2
    // make three columns in all.
    m_tree->AddRowItem(a, 1, Ptr<CUIItem>(new CCountingItem), -1);
    m_tree->AddRowItem(a, 2, Ptr<CUIItem>(new CCountingItem), -1);
    m_tree->PrecalculateSize();
    EXPECT_EQ(m_tree->m_columnCount, 3);
    const CUIContainerGrid::CChildExtraInfo& spanning = m_tree->m_childExtraInfo.Find(m_tree->GetItem(b, 0))->second;
    // Row b has nothing but its label, which therefore takes all three columns. The label of a has
    // items beside it and keeps a span of 1.
    EXPECT_EQ(spanning.m_columnSpan, 3);
    EXPECT_EQ(spanning.m_row, 1);
    EXPECT_EQ(m_tree->m_childExtraInfo.Find(m_tree->GetItem(a, 0))->second.m_columnSpan, 1);
    EXPECT_EQ(m_tree->m_childExtraInfo.Find(m_tree->GetItem(a, 2))->second.m_column, 2);
}

TEST_F(TreeTest, AColumnCaptionMakesAHeaderButtonWithTheSortMark)
{
    CIdSorter sorter;
    const int a = Add(L"a");
    m_tree->AddRowItem(a, 1, Ptr<CUIItem>(new CCountingItem), -1);
    m_tree->AddRowItem(a, 2, Ptr<CUIItem>(new CCountingItem), -1);
    m_tree->SetColumnCaption(2, UniString(L"Size"));
    m_tree->SetSorter(&sorter);
    m_tree->SetSort(2, 1);
    m_tree->PrecalculateSize();
    // The pointer leads into the tree's header map and is read again after the second rebuild, so
    // this test also needs that rebuild to leave the entry in place.
    const TMap<int32_t, Ptr<CUIControlButton>, TaggedAllocator<MEMTAG_MAP>>::ElementType* header =
        m_tree->m_columnToHeader.Find(2);
    ASSERT_TRUE(header);
    const CUIContainerGrid::CChildExtraInfo& cell = m_tree->m_childExtraInfo.Find(Ptr<CUIItem>(header->second))->second;
    // The header takes grid row 0 and pushes the first tree row down to grid row 1. In the span
    // test above, where no caption is set, the rows start at 0.
    EXPECT_EQ(cell.m_row, 0);
    EXPECT_EQ(cell.m_column, 2);
    // The sort mark is one character after the caption and a space: 1 for ascending and 2 for
    // descending. The second rebuild must replace the mark, not append another.
    EXPECT_EQ(header->second->GetAsString(), UniString(L"Size \x01"));
    EXPECT_EQ(m_tree->m_childExtraInfo.Find(m_tree->GetItem(a, 0))->second.m_row, 1);
    m_tree->SetSort(2, -1);
    m_tree->PrecalculateSize();
    EXPECT_EQ(header->second->GetAsString(), UniString(L"Size \x02"));
}

TEST_F(TreeTest, PathsFollowOnlyTheFirstMatchingCaption)
{
    const int a1 = Add(L"a");
    const int a2 = Add(L"a");
    const int b = Add(L"b", a2);
    const int c = Add(L"c", a1);
    // The search takes the first top row called "a", which is a1, and looks for "b" among its
    // children alone. It does not go back to try a2, so the path is not found although such a row
    // exists.
    EXPECT_EQ(m_tree->GetItemByPath(UniString(L"a/b"), -1), -1);
    EXPECT_EQ(m_tree->GetItemByPath(UniString(L"a/c"), -1), c);
    EXPECT_EQ(m_tree->GetItemByPath(UniString(L"a"), -1), a1);
    EXPECT_EQ(m_tree->GetItemByPath(UniString(L""), -1), -1);
    // A row's own path is built from its parents' captions, so b answers "a/b" even though looking
    // that path up fails above. A path leads back to its row only when no earlier sibling on the
    // way has the same caption.
    EXPECT_EQ(m_tree->GetItemPath(b), UniString(L"a/b"));
}

TEST_F(TreeTest, AddItemToTreeMakesTheMissingAncestorsOnce)
{
    // With leavesOnly set, just the full path is entered in the id map, giving 1 entry. Otherwise
    // x, x/y and x/y/z are all entered, giving 3. The rows made are the same three in both runs.
    for (bool leavesOnly : {false, true})
    {
        SCOPED_TRACE(leavesOnly);
        // The tree is shared by both runs and would still hold x, y and z from the first, while
        // the two maps start empty each time.
        m_tree->Clear();
        TMap<int, String> idToPath;
        TMap<String, int> pathToId;
        const int z = AddItemToTree(m_tree, String("x/y/z"), String("/"), idToPath, pathToId, leavesOnly, true);
        EXPECT_EQ(m_tree->m_treeRows.Count(), 3u);
        EXPECT_EQ(m_tree->GetItemPath(z), UniString(L"x/y/z"));
        EXPECT_EQ(m_tree->GetItemByPath(UniString(L"x/y/z"), -1), z);
        EXPECT_EQ(idToPath.Count(), leavesOnly ? 1u : 3u);
        EXPECT_EQ(idToPath.Find(z)->second, String("x/y/z"));
        // The same path again answers the existing row and adds none, neither for the leaf nor for
        // its ancestors.
        EXPECT_EQ(AddItemToTree(m_tree, String("x/y/z"), String("/"), idToPath, pathToId, leavesOnly, true), z);
        EXPECT_EQ(m_tree->m_treeRows.Count(), 3u);
    }
}

// A list of names: each row under the row of its own parent path, with the
// tail as caption, whatever the names before it were.
TEST_F(TreeTest, AddItemsPutsEveryNameUnderItsOwnParent)
{
    struct SCase
    {
        const char* separator;
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {"/", {"a/x", "a/y", "b/z", "a/w"}},      // back to an earlier parent
        {"/", {"ab/x", "ba/y", "ab/z"}},          // parents of one length
        {"/", {"a/b", "a/b/c", "a/b/d", "a/e"}},  // a name that becomes a parent
        {"::", {"g::h::e1", "g::h::e2", "g::k"}}, // a longer separator
        {"/", {"snd/caf\xe9", "snd/plain"}},      // a byte past 7 bits
        {"/", {"deep/a/b/c/d", "deep/a/b/x"}},
    };
    // The expected tree is worked out from the names alone: one row for each distinct prefix that
    // ends at a separator or at the end of the name. The first case gives a, a/x, a/y, b, b/z and
    // a/w, hence six rows.
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.names.front());
        m_tree->Clear();
        TDynArray<String> paths;
        std::set<std::string> prefixes;
        for (const std::string& name : test.names)
        {
            paths.PushBack(String(name.c_str()));
            // Collects every ancestor path of the name. For "g::h::e1" the separator is found at 1
            // and 4, which gives "g" and "g::h". The set drops the repeats that later names bring.
            for (size_t at = name.find(test.separator); at != std::string::npos; at = name.find(test.separator, at + 1))
                prefixes.insert(name.substr(0, at));
            prefixes.insert(name);
        }
        TMap<int, String> idToPath;
        TMap<String, int> pathToId;
        m_tree->AddItems(paths, String(test.separator), idToPath, &pathToId, true);
        EXPECT_EQ(m_tree->m_treeRows.Count(), prefixes.size());
        // Leaves only is asked for, so the id map holds the listed names and not the ancestors
        // made for them. In the third case "a/b" counts because it is listed itself, while "a"
        // does not.
        EXPECT_EQ(idToPath.Count(), test.names.size());
        for (const std::string& path : prefixes)
        {
            SCOPED_TRACE(path);
            // The path map is fuller than the id map: it must hold the ancestors as well, so each
            // prefix is looked up here and its parent below.
            const auto* id = pathToId.Find(String(path.c_str()));
            ASSERT_NE(id, nullptr);
            const size_t at = path.rfind(test.separator);
            // Skips the whole separator, not one character: for "g::h" the last one starts at 1
            // and is 2 long, so the tail starts at 3 and is "h".
            const std::string tail = at == std::string::npos ? path : path.substr(at + std::strlen(test.separator));
            EXPECT_EQ(m_tree->GetItemCaption(id->second), UniString::FromString(tail.c_str()));
            int parent = -1;
            if (at != std::string::npos)
                parent = pathToId.Find(String(path.substr(0, at).c_str()))->second;
            // Compares the stored parent id with the id found for the path without its tail. A
            // path with no separator must be a top row, with parent -1.
            EXPECT_EQ(m_tree->m_treeRows.Find(id->second)->second.m_parent, parent);
        }
    }
}

TEST_F(TreeTest, RemovingTheActiveRowIsSilentWhileClearReports)
{
    CTreeRecorder recorder;
    m_tree->m_treeObserver = &recorder;
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    Add(L"c", b);
    m_tree->SetActive(b, false);
    // The active row b goes because its parent a is removed, and so does c below it. The active
    // row falls back to -1, but the record still holds nothing except the notice from SetActive.
    m_tree->RemoveRow(a);
    EXPECT_EQ(m_tree->m_activeRow, -1);
    EXPECT_EQ(m_tree->m_treeRows.Count(), 0u);
    EXPECT_EQ(recorder.m_record, (std::vector<std::string>{"active " + std::to_string(b)}));
    const int d = Add(L"d");
    m_tree->SetActive(d, false);
    m_tree->Clear();
    EXPECT_EQ(recorder.m_record.back(), "active -1");
}

TEST_F(TreeTest, RemovedAndClearedRowsDestroyTheirItemsAtTheNextSizePass)
{
    // Items made of several items (a composite control and its children)
    // hold themselves until they are destroyed: dropping a row must
    // destroy its items, laid out or not.
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear ? "Clear" : "RemoveRow");
        const int row = Add(L"a");
        // The test keeps its own reference, so the destroy count can still be read after the tree
        // has let the item go.
        Ptr<CCountingItem> item(new CCountingItem);
        ASSERT_TRUE(m_tree->AddRowItem(row, 1, Ptr<CUIItem>(item), -1));
        if (clear)
            m_tree->Clear();
        else
            m_tree->RemoveRow(row);
        EXPECT_EQ(item->m_destroyCalls, 0) << "not while a click may still run";
        // Removing only sets the item aside. The next size pass destroys it, exactly once, even
        // though this item was never placed in the grid.
        m_tree->PrecalculateSize();
        EXPECT_EQ(item->m_destroyCalls, 1);
    }
}

TEST_F(TreeTest, ReparentingTheActiveRowOpensAndScrollsToIt)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    const int c = Add(L"c");
    m_tree->SetActive(c, false);
    // Both a and b are closed at this point. Moving the active row under them opens both, since
    // otherwise it would vanish from view.
    m_tree->Reparent(c, b);
    EXPECT_TRUE(m_tree->m_treeRows.Find(a)->second.m_opened);
    EXPECT_TRUE(m_tree->m_treeRows.Find(b)->second.m_opened);
    // The wish to scroll is kept until the next layout can serve it, and the Layout call below
    // sets it back to -1.
    EXPECT_EQ(m_tree->m_scrollToRow, c);
    EXPECT_EQ(m_tree->GetItemPath(c), UniString(L"a/b/c"));
    // The indent is text, two spaces for each level: c lies two levels down and has four. The
    // drawing and the hit test of the box use this length.
    EXPECT_EQ(m_tree->m_treeRows.Find(c)->second.m_indent, UniString(L"    "));
    Layout();
    EXPECT_EQ(m_tree->m_scrollToRow, -1);
}

TEST_F(TreeTest, ReparentUnderItselfOrADescendantIsRefused)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    const int c = Add(L"c", b);
    // Tries the row itself, its child and its grandchild. Accepting one of them would close the
    // parents into a ring and leave no top row to reach them from, so a must stay at the top each
    // time.
    for (int target : {a, b, c})
    {
        m_tree->Reparent(a, target);
        EXPECT_EQ(m_tree->m_treeRows.Find(a)->second.m_parent, -1);
    }
    EXPECT_EQ(m_tree->GetItemPath(c), UniString(L"a/b/c"));
    EXPECT_EQ(m_tree->m_topRows.Count(), 1u);
}

TEST_F(TreeTest, ResortMovesTheControlsIntoTheirNewCells)
{
    const int b = Add(L"b");
    const int a = Add(L"a");
    Ptr<CUIItem> item(new CCountingItem);
    m_tree->AddRowItem(b, 1, item, -1);
    Layout();
    // These are copies of the positions, because Resort writes new ones into the same records.
    const Vec2 first = Cell(b).m_cellPosition;
    const Vec2 second = Cell(a).m_cellPosition;
    const Vec2 itemFirst = Cell(b, 1).m_cellPosition;
    ASSERT_LT(first.y, second.y);
    const int32_t version = m_tree->m_version;
    // The sort fields are set directly and not through SetSort, so that the call to Resort is the
    // only thing acting on the grid.
    m_tree->m_sortColumn = 0;
    m_tree->m_sortDirection = 1;
    m_tree->Resort(false);
    // An unchanged version shows that the controls were moved in place, without asking for a new
    // size pass.
    EXPECT_EQ(m_tree->m_version, version);
    EXPECT_EQ(Cell(a).m_cellPosition, first);
    EXPECT_EQ(Cell(b).m_cellPosition, second);
    EXPECT_EQ(m_tree->GetItemByOrder(0), a);
    EXPECT_NE(Cell(b, 1).m_cellPosition, itemFirst); // no item sat in the second slot
}

// Cells moved outside a size pass are put back by the next one, even when
// it places every control where the pass before did.
TEST_F(TreeTest, ARebuildPutsBackCellsMovedSinceTheLastOne)
{
    struct SCase
    {
        const char* name;
        std::function<void(CUIContainerTree&, int a, int b)> disturb;
    };
    // The first case swaps the two rows in place and then asks for the old order, so the rebuild
    // computes the same places as the one before. The second moves a label by the grid's own Move
    // and then opens b, which has no children, so again no row changes place. In both, the real
    // cells differ from what the last pass set.
    const SCase cases[] = {
        {"a re-sort in place, then the old order asked again",
         [](CUIContainerTree& tree, int, int)
         {
             tree.m_sortDirection = -1;
             tree.Resort(false);
             tree.SetSort(0, 1);
         }},
        {"a grid move of a label, then a change that moves nothing",
         [](CUIContainerTree& tree, int a, int b)
         {
             tree.Move(tree.GetItem(a, 0), 7, 0);
             tree.SetItemOpened(b, true);
         }},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_tree->Clear();
        // The first case changes the sort direction, so each run sets it anew. Row b is added
        // before a, and the sort is what puts a on top.
        m_tree->SetSort(0, 1);
        const int b = Add(L"b");
        const int a = Add(L"a");
        Layout();
        const Vec2 cellA = Cell(a).m_cellPosition, cellB = Cell(b).m_cellPosition;
        ASSERT_LT(cellA.y, cellB.y);
        test.disturb(*m_tree, a, b);
        Layout();
        EXPECT_EQ(Cell(a).m_cellPosition, cellA);
        EXPECT_EQ(Cell(b).m_cellPosition, cellB);
        // The grid row is checked besides the position, since Move and Resort change where a
        // control belongs and not only where it is drawn.
        EXPECT_EQ(m_tree->m_childExtraInfo.Find(m_tree->GetItem(a, 0))->second.m_row, 0);
        EXPECT_EQ(m_tree->m_childExtraInfo.Find(m_tree->GetItem(b, 0))->second.m_row, 1);
    }
}

// --- Drawing ---

using TSegment = std::pair<Vec2, Vec2>;

// Reads the lines back from the render fragments instead of asking the tree, so a test states
// where a line must be and looks for it among all those drawn in the frame.
class TreeDrawTest : public TreeTest
{
protected:
    // Every line segment drawn, in viewport points.
    std::vector<TSegment> Segments()
    {
        std::vector<TSegment> segments;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            if (f.m_primType != PT_LINE_LIST)
                continue;
            const UtilVertex* v = Vertices(f);
            // In a line list each pair of vertices is a segment of its own: four vertices give the
            // segments 0 to 1 and 2 to 3. Stepping by one would invent a segment between two
            // separate lines.
            for (unsigned k = 0; k + 1 < f.m_count; k += 2)
                segments.push_back({Vec2(v[k].m_pos.x, v[k].m_pos.y), Vec2(v[k + 1].m_pos.x, v[k + 1].m_pos.y)});
        }
        return segments;
    }
    bool Drawn(const Vec2& a, const Vec2& b)
    {
        // The comparison is exact, and the direction counts: a line drawn from b to a is not
        // found. Expected points must therefore be computed with the same steps as the tree's,
        // down to the one pixel past an end.
        const TSegment wanted{CUIForms::GlobalToViewportPosition(a, true), CUIForms::GlobalToViewportPosition(b, true)};
        const std::vector<TSegment> all = Segments();
        return std::find(all.begin(), all.end(), wanted) != all.end();
    }
    // The box corner of a row.
    Vec2 Box(int row)
    {
        const CUIContainer::CChildInfo& cell = Cell(row);
        // Counts characters, two for each level, and each is 10 wide. A child row's box thus
        // starts 2 + 20 = 22 right of its cell, and in a cell 18 high the box of 10 starts 4 below
        // the top.
        const float indent = static_cast<float>(m_tree->m_treeRows.Find(row)->second.m_indent.Length());
        return Vec2(m_tree->m_contentOrigin.x + cell.m_cellPosition.x + 2 + indent * 10,
                    m_tree->m_contentOrigin.y + cell.m_cellPosition.y + (cell.m_cellSize.y - 10) * 0.5f);
    }
};

TEST_F(TreeDrawTest, BoxesShowPlusOrMinusAndHiddenChildrenNone)
{
    struct SCase
    {
        const char* what;
        bool childVisible, opened;
        bool box, plus;
    };
    const SCase cases[] = {
        {"only hidden children", false, true, false, false},
        {"open", true, true, true, false},
        {"closed", true, false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drawn searches the whole frame, so each case needs a frame of its own, or lines of the
        // case before could answer for it.
        NewFrame();
        m_tree->Clear();
        const int a = Add(L"a");
        const int child = Add(L"b", a);
        m_tree->SetItemOpened(a, c.opened);
        m_tree->SetRowVisible(child, c.childVisible, false);
        Layout();
        const Vec2 box = Box(a);
        // The stub runs from the middle of the right edge to the centre of the box and is there
        // for every row, with or without a box. The next two checks are the strokes of the sign:
        // the level one belongs to both signs, the upright one to the plus alone.
        EXPECT_TRUE(Drawn(box + Vec2(10, 5), box + Vec2(5, 5))); // the stub
        EXPECT_EQ(Drawn(box + Vec2(2, 5), box + Vec2(9, 5)), c.box);
        EXPECT_EQ(Drawn(box + Vec2(5, 2), box + Vec2(5, 9)), c.plus);
    }
}

TEST_F(TreeDrawTest, AnOpenRowsLineEndsAtItsLastVisibleChild)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    const int c = Add(L"c", a);
    m_tree->SetItemOpened(a, true);
    // With c hidden, b is the last visible child, so the line must stop at b's middle.
    m_tree->SetRowVisible(c, false, false);
    Layout();
    const CUIContainer::CChildInfo& parent = Cell(a);
    const CUIContainer::CChildInfo& last = Cell(b);
    const Vec2 o = m_tree->m_contentOrigin;
    // The x comes from the children's level: 2 of margin, an indent of two characters at 10 each,
    // and 5 to reach the middle of the box, 27 in all.
    const float x = o.x + last.m_cellPosition.x + 5 + 2 * 10 + 2;
    EXPECT_TRUE(Drawn(Vec2(x, o.y + parent.m_cellPosition.y + parent.m_itemSize.y + 2),
                      Vec2(x, o.y + last.m_cellPosition.y + last.m_cellSize.y * 0.5f + 1)));
}

TEST_F(TreeDrawTest, TheTopLevelLineNeedsTwoTopRows)
{
    const int a = Add(L"a");
    Layout();
    const Vec2 o = m_tree->m_contentOrigin;
    const auto topLine = [&](int last)
    {
        // At the top level there is no indent, so the line runs 2 + 5 = 7 right of the cell,
        // through the middle of the top rows' boxes.
        const float x = o.x + Cell(a).m_cellPosition.x + 2 + 5;
        return Drawn(Vec2(x, o.y + Cell(a).m_cellPosition.y + 2),
                     Vec2(x, o.y + Cell(last).m_cellPosition.y + Cell(last).m_cellSize.y * 0.5f + 1));
    };
    // With a single top row there is nothing to connect, so not even a short line down to its own
    // middle is drawn.
    EXPECT_FALSE(topLine(a));
    const int b = Add(L"b");
    NewFrame();
    Layout();
    EXPECT_TRUE(topLine(b));
}

TEST_F(TreeDrawTest, TheSelectionBandGoesWithAScrolledOutRow)
{
    DefaultSkin().m_colors.Insert(String("Selection"), 0xFF123456u);
    // Forty rows do not fit into a height of 100. That brings up the vertical bar, which the
    // ASSERT below makes sure of before the scroll fraction is used.
    for (int i = 0; i < 40; ++i)
        Add(L"row");
    const int first = m_tree->m_topRows[0];
    m_tree->SetActive(first, false);
    Layout(Vec2(300, 100));
    ASSERT_TRUE(m_tree->m_verticalBarShown);
    // A fraction of 1 scrolls to the end, which puts the first row above the visible part. Only
    // Render follows, as neither the model nor the sizes have changed.
    m_tree->m_scrollFraction.y = 1.0f;
    NewFrame();
    Rect clip{0, 0, 1280, 720};
    m_tree->Render(Vec2(0, 0), Vec2(300, 100), &clip);
    EXPECT_FALSE(m_tree->IsItemVisible(first));
    // The band is drawn, wholly above the scissor's rows (620 to 720).
    EXPECT_EQ(GLineRender.m_scissorRect.m_bottom, 720);
    // Viewport heights count from the bottom of the 720 high screen: the tree covers the top 100,
    // so its rows are 720 - 100 = 620 to 720, and a band scrolled off at the top lies beyond 720.
    int bands = 0;
    for (unsigned i = 0; i < FragmentCount(); ++i)
    {
        const SFragmentObject& f = Fragment(i);
        const UtilVertex* v = Vertices(f);
        // The band is found by the colour given to "Selection" above. Lines are left out, so only
        // filled shapes are counted.
        if (f.m_primType == PT_LINE_LIST || v[0].m_color != 0xFF123456u)
            continue;
        ++bands;
        for (unsigned k = 0; k < f.m_count; ++k)
            EXPECT_GT(v[k].m_pos.y, 720.0f);
    }
    EXPECT_EQ(bands, 1);
}

// --- Input ---

TEST_F(TreeTest, ExpandBoxPressesToggleOnlyRowsWithChildren)
{
    const int a = Add(L"a");
    const int b = Add(L"b", a);
    Add(L"c", b);
    const int lone = Add(L"lone");
    m_tree->SetItemOpened(a, true);
    Layout();
    // Positions passed with a label's click are relative to that label, so the checks below need
    // no cell positions.
    const auto label = [&](int row) { return Ptr<CUIControl>(m_tree->m_treeRows.Find(row)->second.m_labelControl); };
    m_tree->OnControlMouseClicked(label(b), Vec2(2 * 10, 5), false);
    EXPECT_FALSE(m_tree->m_treeRows.Find(b)->second.m_opened); // releases never toggle
    // Row b is one level down with an indent of two characters, so its box starts at 2 * 10 = 20.
    // The press at 20 opens it and the press at 19 further down falls short and changes nothing.
    m_tree->OnControlMouseClicked(label(b), Vec2(2 * 10, 5), true);
    EXPECT_TRUE(m_tree->m_treeRows.Find(b)->second.m_opened);
    EXPECT_EQ(m_tree->m_scrollToRow, b);
    m_tree->OnControlMouseClicked(label(b), Vec2(2 * 10 - 1, 5), true);
    EXPECT_TRUE(m_tree->m_treeRows.Find(b)->second.m_opened); // left of the box
    // This press is at the left end of a top row, where a box would start. The row has no children
    // and so stays closed.
    m_tree->OnControlMouseClicked(label(lone), Vec2(0, 5), true);
    EXPECT_FALSE(m_tree->m_treeRows.Find(lone)->second.m_opened);
}

TEST_F(TreeTest, HeaderClicksCycleTheSortOnlyWithASorter)
{
    const int a = Add(L"a");
    m_tree->AddRowItem(a, 1, Ptr<CUIItem>(new CCountingItem), -1);
    m_tree->SetColumnCaption(1, UniString(L"Kind"));
    m_tree->PrecalculateSize();
    const Ptr<CUIControl> header(m_tree->m_columnToHeader.Find(1)->second);
    m_tree->OnControlClicked(header);
    // Without a sorter the click is ignored and the sort column stays at -1, even though the
    // header button exists.
    EXPECT_EQ(m_tree->m_sortColumn, -1);
    CIdSorter sorter;
    m_tree->SetSorter(&sorter);
    // The first click on a new column sorts ascending, and each further one turns the direction
    // round. There is no third, unsorted step: the third click gives 1 again.
    std::vector<int> directions;
    for (int i = 0; i < 3; ++i)
    {
        m_tree->OnControlClicked(header);
        EXPECT_EQ(m_tree->m_sortColumn, 1);
        directions.push_back(m_tree->m_sortDirection);
    }
    EXPECT_EQ(directions, (std::vector<int>{1, -1, 1}));
}

TEST_F(TreeTest, ClicksOnRowsAreReportedUnlessReadOnly)
{
    CTreeRecorder recorder;
    m_tree->m_treeObserver = &recorder;
    const int a = Add(L"a");
    const int b = Add(L"b");
    Layout();
    const CUIContainer::CChildInfo& cell = ClickRow(b);
    const Vec2 onB(10, cell.m_cellPosition.y + cell.m_cellSize.y * 0.5f);
    // This press is 5 below the last row, where there is no row. The record checked below must end
    // with the release on b.
    m_tree->OnMouseClicked(Vec2(10, cell.m_cellPosition.y + cell.m_cellSize.y + 5), true);
    const std::string id = std::to_string(b);
    // The press focuses the row's label first, which makes it active.
    EXPECT_EQ(recorder.m_record, (std::vector<std::string>{"active " + id, "press " + id, "release " + id}));
    (void)a;
    recorder.m_record.clear();
    m_tree->SetReadOnly(true);
    // The same point that was reported before now gives no notice at all.
    m_tree->OnMouseClicked(onB, true);
    EXPECT_TRUE(recorder.m_record.empty());
}

TEST_F(TreeTest, ADoubleClickInTheActiveRowsBandIsReported)
{
    CTreeRecorder recorder;
    m_tree->m_treeObserver = &recorder;
    const int a = Add(L"a");
    const int b = Add(L"b");
    Layout();
    m_tree->SetActive(b, false);
    recorder.m_record.clear();
    const CUIContainer::CChildInfo& cell = Cell(b);
    // The label belongs to a, while the active row is b. The report must name b, so it follows
    // from the mouse position within the active row's band and not from the control that got the
    // event.
    const Ptr<CUIControl> label(m_tree->m_treeRows.Find(a)->second.m_labelControl);
    // The mouse position is global state shared with other tests, so it is put back at the end.
    const Vec2 saved = GClient.m_mousePos;
    struct SCase
    {
        float y;
        bool reported;
    };
    // One unit below the top of b's cell is inside the band. One unit above it is over row a,
    // which is not active, so nothing is reported.
    const SCase cases[] = {{cell.m_cellPosition.y + 1, true}, {cell.m_cellPosition.y - 1, false}};
    for (const SCase& c : cases)
    {
        recorder.m_record.clear();
        GClient.m_mousePos = Vec2(20, c.y);
        m_tree->OnControlKeyEvent(label, 165, true);
        m_tree->OnControlKeyEvent(label, 165, false);
        // The press and the release together make a single notice, not one each.
        EXPECT_EQ(recorder.m_record,
                  c.reported ? std::vector<std::string>{"double " + std::to_string(b)} : std::vector<std::string>{})
            << c.y;
    }
    GClient.m_mousePos = saved;
}

// A chain a > b > c > d of closed rows in a tree inside a container.
class TreeOpeningTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        m_parent = new CRecordingContainer;
        // The container becomes the tree's parent, which lets the tests see whether a change in
        // the tree is passed on upwards.
        m_parent->AddChild(Ptr<CUIItem>(m_tree), 0);
        m_rows[0] = Add(L"a");
        for (int i = 1; i < 4; ++i)
            m_rows[i] = Add(L"row", m_rows[i - 1]);
        Layout(); // the shown row's label becomes a child
    }
    void TearDown() override
    {
        // The container goes first. The base fixture still holds its own reference to the tree and
        // uses it in its TearDown.
        m_parent->Destroy();
        m_parent = nullptr;
        TreeTest::TearDown();
    }
    std::vector<bool> Opened()
    {
        std::vector<bool> opened;
        for (int row : m_rows)
            opened.push_back(m_tree->m_treeRows.Find(row)->second.m_opened);
        return opened;
    }
    // How often the tree and its parent were marked changed since Mark.
    void Mark()
    {
        // The versions are only remembered here. ExpectMarks compares the difference, so what
        // SetUp and earlier steps did does not count.
        m_treeVersion = m_tree->m_version;
        m_parentVersion = m_parent->m_version;
    }
    void ExpectMarks(int times)
    {
        // The parent must be marked as often as the tree, since its own layout depends on the
        // tree's size.
        EXPECT_EQ(m_tree->m_version - m_treeVersion, times) << "the tree";
        EXPECT_EQ(m_parent->m_version - m_parentVersion, times) << "its parent";
    }

    Ptr<CRecordingContainer> m_parent;
    int m_rows[4] = {};
    int32_t m_treeVersion = 0, m_parentVersion = 0;
};

TEST_F(TreeOpeningTest, OpeningARowOpensItsClosedAncestorsMarkingOncePerRow)
{
    // Remembers each child with its version. No rebuild runs before the comparison, so the
    // children stay in place and the plain pointers remain usable.
    std::vector<std::pair<CUIItem*, int32_t>> children;
    for (const Ptr<CUIItem>& child : m_tree->m_children)
        children.push_back({child.Get(), child->m_version});
    ASSERT_FALSE(children.empty());
    // Set by hand so that its clearing can be seen: the opening must turn a light change into a
    // full one.
    m_tree->m_versionLight = true;
    Mark();
    m_tree->SetItemOpened(m_rows[3], true);
    EXPECT_EQ(Opened(), (std::vector<bool>{true, true, true, true}));
    // Four rows go from closed to open, d and then its ancestors, and each marks the tree and its
    // parent once.
    ExpectMarks(4);
    EXPECT_FALSE(m_tree->m_versionLight);
    for (const auto& [child, version] : children)
        EXPECT_EQ(child->m_version, version) << "the children are not marked";

    // Opening stops at the first ancestor already open.
    for (int i = 3; i >= 1; --i)
        m_tree->SetItemOpened(m_rows[i], false);
    Mark();
    m_tree->SetItemOpened(m_rows[3], true);
    EXPECT_EQ(Opened(), (std::vector<bool>{true, true, true, true}));
    // The loop above closed d, c and b but left a open, so three rows change and three marks
    // follow.
    ExpectMarks(3);
}

TEST_F(TreeOpeningTest, RequestsThatChangeNoRowMarkNothing)
{
    // Opening b opens a as well. That gives the chain both open and closed rows to send needless
    // requests to.
    m_tree->SetItemOpened(m_rows[1], true); // a and b open, c and d closed
    struct SCase
    {
        const char* what;
        int row; // index into the chain; -1 an id that is no row
        bool open;
    };
    const SCase cases[] = {
        {"an unknown row opened", -1, true},
        {"an unknown row closed", -1, false},
        {"an open row opened", 1, true},
        {"a closed row closed", 2, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mark();
        // An id of 1000 past the chain's last belongs to no row in this tree, so both opening and
        // closing it must leave everything alone.
        m_tree->SetItemOpened(c.row < 0 ? m_rows[3] + 1000 : m_rows[c.row], c.open);
        ExpectMarks(0);
        EXPECT_EQ(Opened(), (std::vector<bool>{true, true, false, false}));
    }
}

TEST_F(TreeOpeningTest, ClosingARowKeepsItsDescendantsFlags)
{
    m_tree->SetItemOpened(m_rows[3], true);
    Mark();
    m_tree->SetItemOpened(m_rows[1], false);
    // Closing marks once, for b alone. The rows below keep their flags, so c and d are open but
    // not shown, and a single opening of b brings the whole subtree back.
    ExpectMarks(1);
    EXPECT_EQ(Opened(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(Shown(), (std::vector<int>{m_rows[0], m_rows[1]}));
    m_tree->SetItemOpened(m_rows[1], true);
    EXPECT_EQ(Shown(), (std::vector<int>{m_rows[0], m_rows[1], m_rows[2], m_rows[3]})) << "the subtree as it was";
}

TEST_F(TreeOpeningTest, ATreeAsksItsParentToShowTheWholeTree)
{
    // The tree's place in its parent is set by hand to numbers unlike those of the request, which
    // shows which of the two rectangles is passed on.
    m_tree->m_layoutPosition = Vec2(5, 6);
    m_tree->m_layoutSize = Vec2(70, 80);
    m_parent->m_ensureAsked.clear();
    // A child at (1, 2) asks to be seen, but the parent is asked for the tree's own rectangle, (5,
    // 6) with size (70, 80), and asked just once.
    m_tree->EnsureChildVisible(Vec2(1, 2), Vec2(3, 4), true, true);
    ASSERT_EQ(m_parent->m_ensureAsked.size(), 1u);
    EXPECT_EQ(m_parent->m_ensureAsked[0].m_position, Vec2(5, 6));
    EXPECT_EQ(m_parent->m_ensureAsked[0].m_size, Vec2(70, 80));
}

// Hears only the active row, as a choice dialog does.
class CActiveOnly : public CUIContainerTreeObserver
{
public:
    // Only this notice is overridden. The class can be created because the base gives the click
    // and double click notices bodies of their own, which the next test runs through.
    void OnTreeActiveChanged(Ptr<CUIContainerTree>, int row) override { m_active.push_back(row); }
    std::vector<int> m_active;
};

TEST_F(TreeTest, AnObserverOfTheActiveRowAloneIgnoresClicksAndDoubleClicks)
{
    CActiveOnly observer;
    m_tree->m_treeObserver = &observer;
    Add(L"a");
    const int b = Add(L"b");
    Layout();
    // The click sends a press and a release besides making b active, and the key events below add
    // a double click. Just the one change of the active row may reach the observer.
    const CUIContainer::CChildInfo& cell = ClickRow(b);
    const Vec2 saved = GClient.m_mousePos;
    GClient.m_mousePos = Vec2(20, cell.m_cellPosition.y + 1);
    const Ptr<CUIControl> label(m_tree->m_treeRows.Find(b)->second.m_labelControl);
    m_tree->OnControlKeyEvent(label, 165, true);
    m_tree->OnControlKeyEvent(label, 165, false);
    GClient.m_mousePos = saved;
    EXPECT_EQ(observer.m_active, (std::vector<int>{b}));
}

TEST_F(TreeTest, CopiedRecordsShareTheirReferencesAndCopyTheirCells)
{
    const int a = Add(L"a");
    Ptr<CUIItem> cellItem(new CCountingItem);
    ASSERT_TRUE(m_tree->AddRowItem(a, 1, cellItem, 3));
    Layout();
    const CUIContainerTree::CRow& row = m_tree->m_treeRows.Find(a)->second;
    CUIContainerTree::CRow copy = row;
    EXPECT_EQ(copy.m_labelControl.Get(), row.m_labelControl.Get());
    // Both sides are plain pointers, so this compares addresses and not text: the copy shares the
    // caption's storage.
    EXPECT_EQ(copy.m_caption.c_str(), row.m_caption.c_str()) << "one interned text";
    ASSERT_EQ(copy.m_items.Count(), 1u);
    EXPECT_EQ(copy.m_items.Find(1)->second.m_item.Get(), cellItem.Get());
    // Indexing with a new column adds a cell to the copy, and the next line changes one it already
    // had. The original must notice neither.
    copy.m_items[2].m_align = 7;
    copy.m_items.Find(1)->second.m_align = 9;
    EXPECT_EQ(row.m_items.Count(), 1u) << "the cells are the copy's own";
    EXPECT_EQ(row.m_items.Find(1)->second.m_align, 3);

    const CUIContainer::CChildInfo& info = Cell(a, 1);
    const CUIContainer::CChildInfo infoCopy = info;
    EXPECT_EQ(infoCopy.m_item.Get(), cellItem.Get());
    EXPECT_EQ(infoCopy.m_cellPosition, info.m_cellPosition);
    EXPECT_EQ(infoCopy.m_order, info.m_order);

    // A grid record made without arguments must start empty, with no label text or font and with
    // zero positions, sizes, spans and indices.
    const CUIContainerGrid::CChildExtraInfo fresh;
    EXPECT_TRUE(fresh.m_label.IsEmpty());
    EXPECT_TRUE(fresh.m_labelFont.IsEmpty());
    EXPECT_EQ(fresh.m_labelPosition, Vec2(0, 0));
    EXPECT_EQ(fresh.m_labelSize, Vec2(0, 0));
    EXPECT_EQ(fresh.m_row + fresh.m_column + fresh.m_rowSpan + fresh.m_columnSpan + fresh.m_align, 0);
}

// What a tree's grid holds, by row id and column: each cell's key, span and
// rectangle, the order maps' sequence and the parents of every control.
std::vector<std::string> GridState(CUIContainerTree& tree)
{
    std::vector<std::string> state;
    // Two trees never share controls, so pointers cannot be compared. The name is row id and
    // column, such as "502:1", and "?" stands for a control that belongs to no row, like a header
    // button.
    const auto name = [&tree](const Ptr<CUIItem>& item)
    {
        const auto* row = tree.m_itemToRow.Find(item);
        if (!row)
            return std::string("?");
        for (int column = 0; column < 4; ++column)
        {
            if (tree.GetItem(row->second, column).Get() == item.Get())
                return std::to_string(row->second) + ":" + std::to_string(column);
        }
        return std::string("?");
    };
    for (const auto& record : tree.m_childInfo)
    {
        const CUIContainerGrid::CChildExtraInfo& extra = tree.m_childExtraInfo.Find(record.first)->second;
        const CUIContainer::CChildInfo& info = record.second;
        state.push_back(name(record.first) + " key " + std::to_string(info.m_order) + " cell " +
                        std::to_string(extra.m_row) + "," + std::to_string(extra.m_column) + " span " +
                        std::to_string(extra.m_columnSpan) + " at " + std::to_string(info.m_cellPosition.y) +
                        " parent " + (record.first->m_parent.Get() == &tree ? "tree" : "other"));
    }
    // The cell records come from a map keyed by control, whose sequence may differ between two
    // equal trees, so they are sorted. The order maps are added after the sort because their own
    // sequence is part of what is compared.
    std::sort(state.begin(), state.end());
    for (const auto& entry : tree.m_order)
        state.push_back("order " + std::to_string(entry.first) + " " + name(entry.second));
    for (const auto& entry : tree.m_reverseOrder)
        state.push_back("reverse " + std::to_string(entry.first) + " " + name(entry.second));
    for (const auto& entry : tree.m_orderToRow)
        state.push_back("shown " + std::to_string(entry.first) + " " + std::to_string(entry.second));
    return state;
}

TEST_F(TreeTest, ARebuildByTheChangeLeavesTheGridAFreshRebuildWouldMake)
{
    // Each step changes the model of a tree laid out after every step; a
    // second tree given the final model at once must hold the same grid.
    struct SStep
    {
        const char* name;
        std::function<void(CUIContainerTree&, std::vector<Ptr<CUIItem>>&)> change;
    };
    // The items are collected in the order they are made, so later steps can name them: 0 is in
    // row 502, and 1 and 2 are in row 504.
    const auto withItem = [](CUIContainerTree& tree, std::vector<Ptr<CUIItem>>& items, int row, int column)
    {
        items.push_back(Ptr<CUIItem>(new CCountingItem));
        tree.AddRowItem(row, column, items.back(), -1);
    };
    // The steps build on each other and use fixed ids, 501 to 504. That way both trees have the
    // same ids, and a step can be run on either without knowing what the counter gave.
    const SStep steps[] = {
        {"rows and a child",
         [&](CUIContainerTree& t, std::vector<Ptr<CUIItem>>& items)
         {
             t.AddRow(UniString(L"b"), -1, 1u, false, 0u, 501);
             t.AddRow(UniString(L"d"), -1, 1u, false, 0u, 502);
             t.AddRow(UniString(L"c"), 501, 1u, false, 0u, 503);
             withItem(t, items, 502, 1);
         }},
        {"a row between and an item that widens every span",
         [&](CUIContainerTree& t, std::vector<Ptr<CUIItem>>& items)
         {
             t.AddRow(UniString(L"a"), -1, 1u, false, 0u, 504);
             withItem(t, items, 504, 1);
             withItem(t, items, 504, 2);
         }},
        {"two rows swap their items",
         [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>& items)
         {
             // For a moment the item of row 504 is in both rows, until the next call gives 504 the
             // other one. The rebuild must end with each item in its new row's cell and still in
             // the grid.
             t.AddRowItem(502, 1, items[1], -1);
             t.AddRowItem(504, 1, items[0], -1);
         }},
        {"opened", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.SetItemOpened(501, true); }},
        {"sorted", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.SetSort(0, 1); }},
        {"reversed with a header",
         [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&)
         {
             t.SetColumnCaption(1, UniString(L"one"));
             t.SetSort(0, -1);
         }},
        {"hidden", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.SetRowVisible(502, false, false); }},
        {"removed", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.RemoveRow(504); }},
        {"shown again", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.SetRowVisible(502, true, false); }},
        {"closed", [](CUIContainerTree& t, std::vector<Ptr<CUIItem>>&) { t.SetItemOpened(501, false); }},
    };
    std::vector<Ptr<CUIItem>> items;
    for (size_t last = 0; last < std::size(steps); ++last)
    {
        SCOPED_TRACE(steps[last].name);
        steps[last].change(*m_tree, items);
        Layout();
        Ptr<CUIContainerTree> fresh(new CUIContainerTree(2.0f));
        std::vector<Ptr<CUIItem>> freshItems;
        // The second tree gets all steps so far without a layout between them and with items of
        // its own. It has no earlier grid to build on, so a difference points at something the
        // first tree carried over.
        for (size_t i = 0; i <= last; ++i)
            steps[i].change(*fresh, freshItems);
        fresh->PrecalculateSize();
        Rect clip{0, 0, 1280, 720};
        // Uses the same place, size and clip as Layout, because the state compared includes the
        // cells' heights on screen.
        fresh->Render(Vec2(0, 0), Vec2(300, 400), &clip);
        EXPECT_EQ(GridState(*m_tree), GridState(*fresh));
        fresh->Destroy();
    }
    // The controls of rows no longer shown have left the grid.
    for (const Ptr<CUIItem>& item : items)
        EXPECT_EQ(item->m_parent.Get() == m_tree.Get(), m_tree->m_childInfo.Find(item) != nullptr);
}

TEST_F(TreeTest, CaptionLabelsKeepOneMarginWhetherNewOrKeptInAWindowOfAnotherSkin)
{
    // The window's skin spaces by 10, the default one by 4: a label kept in
    // the grid from the last pass gets the margin a new one gets.
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin(DefaultSkin()));
    // Changed on a copy, so the default skin keeps its 4 and the two can be told apart.
    skin->m_spacing = 10.0f;
    Ptr<CUIWindow> window(new CUIWindow(Ptr<CUIContainer>(m_tree), UniString(L"w"), -1, -1));
    window->m_skin = skin;
    const int a = Add(L"a");
    m_tree->PrecalculateSize();
    // The row must be shown and have its label, since the cast's result is used without a check.
    const auto margin = [&](int row)
    { return dynamic_cast<CUIControlLabel*>(m_tree->GetItem(row, 0).Get())->m_margin; };
    EXPECT_EQ(margin(a), 2.0f);
    // With b added, the second pass keeps the label of a and makes a new one for b, so one pass
    // covers both ways. Each must give 2, although the window's spacing is 10.
    const int b = Add(L"b");
    m_tree->PrecalculateSize();
    EXPECT_EQ(margin(a), 2.0f) << "kept";
    EXPECT_EQ(margin(b), 2.0f) << "new";
    window->Destroy();
}

} // namespace
