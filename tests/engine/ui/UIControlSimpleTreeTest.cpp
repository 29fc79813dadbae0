// The simple tree over a font 16 high with glyphs 8 wide (margin and row
// spacing 6, so rows are 22 apart and the first text top is 9): ids and the
// item lists, the layout's size, the frame's strokes, boxes, highlight and
// captions read back from the line renderer, and the click zones.
#include "engine/ui/UIControlSimpleTree.h"
#include "engine/ui/UIItemObserver.h"
#include "tests/engine/ui/UIValueControlFixture.h"
#include "tests/support/TestFont.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Read before any test runs: the counter is constant-initialised.
const int32_t GFirstIdOfTheProcess = CUIControlSimpleTree::m_uniqueId;

// Keeps the expand notices in the order they arrive, so that a test can compare the whole list and
// catch a missing, repeated or wrong notice alike.
class CExpandRecorder : public CUIItemObserver
{
public:
    void OnTreeControlExpand(Ptr<CUIControl> control, int id, bool open) override
    {
        m_heard.push_back({id, open});
        // A plain pointer, kept for comparing identity with the tree under test; it does not keep
        // the control alive.
        m_control = control.Get();
    }
    std::vector<std::pair<int, bool>> m_heard;
    CUIControl* m_control = nullptr;
};

// Keeps a reference to the trees that Tree() hands out and draws them at a fixed place. Expected
// drawings are written in control-local coordinates and shifted by X and Y in the helpers, while
// clicks are passed in local coordinates as they are.
class UIControlSimpleTree : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 50; // where the tree is drawn

    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        // The name must be the one m_font is built with. That member is constructed before SetUp
        // runs, so the font is there by the time the skin names it.
        DefaultSkin().m_font = String("tree16");
    }
    void TearDown() override
    {
        // The trees are destroyed here and not at the end of the tests, so a test that leaves
        // early through a fatal assertion still gets its trees destroyed, and before the base
        // fixture is torn down.
        for (const Ptr<CUIControlSimpleTree>& tree : m_trees)
            tree->Destroy();
        m_trees.clear();
        UIValueControlFixture::TearDown();
    }

    Ptr<CUIControlSimpleTree> Tree()
    {
        Ptr<CUIControlSimpleTree> tree(new CUIControlSimpleTree());
        tree->SetObserver(&m_counter);
        m_trees.push_back(tree);
        return tree;
    }
    // Lays out, then draws at the size the layout asked for. The order matters: the layout builds
    // the rows that Render walks, and the drawing records the caption positions that clicks are
    // tested against.
    void Frame(CUIControlSimpleTree& tree)
    {
        tree.PrecalculateSize();
        StartFrame();
        tree.Render(Vec2(X, Y), tree.m_preferredSize, nullptr);
    }

    // Drawings as UIFrameFixture::Drawings names them, from control-local
    // corners.
    static std::string Line(float ax, float ay, float bx, float by)
    {
        // The corners are sorted, so an expected stroke may be given from either end and still
        // yield the same text.
        return "lines 2 FFFFFFFF " + At(X + std::min(ax, bx), Y + std::min(ay, by)) + " " +
               At(X + std::max(ax, bx), Y + std::max(ay, by));
    }
    static std::string Box(float x, float y)
    {
        return "rect FFFFFFFF " + At(X + x, Y + y) + " " + At(X + x + 10, Y + y + 10);
    }
    static std::string Caption(const char* text, float x, float y)
    {
        return std::string("print '") + text + "' FFFFFFFF " + At(X + x, Y + y);
    }

    // A root "root" (open) over "branch" (open) over the leaf "leaf", and
    // the closed "shut" over a hidden child with the longest caption; then
    // the childless root "last".
    struct SIds
    {
        int32_t root, branch, leaf, shut, hidden, last;
    };
    // Items are closed at creation, so the two open ones are opened by writing m_open directly.
    // That bypasses the tree's own toggling, which is why SetNewVersion has to follow, or the next
    // layout would not take the change up. The visible rows are then root, branch, leaf, shut and
    // last, as rows 0 to 4.
    static SIds ThreeLevels(CUIControlSimpleTree& tree)
    {
        SIds ids{};
        ids.root = tree.AddItem(String("root"), -1);
        ids.branch = tree.AddItem(String("branch"), ids.root);
        ids.leaf = tree.AddItem(String("leaf"), ids.branch);
        ids.shut = tree.AddItem(String("shut"), ids.root);
        ids.hidden = tree.AddItem(String("hidden and longest"), ids.shut);
        ids.last = tree.AddItem(String("last"), -1);
        tree.m_items[ids.root].m_open = true;
        tree.m_items[ids.branch].m_open = true;
        tree.SetNewVersion();
        return ids;
    }

    CTestFont m_font{"tree16", 16, 8};
    std::vector<Ptr<CUIControlSimpleTree>> m_trees;
};

TEST_F(UIControlSimpleTree, IdsContinueAcrossTreesAndUnknownParentsMakeRoots)
{
    // The copy taken at start-up is compared, not the live counter, as other tests in the same
    // process may already have added items.
    EXPECT_EQ(GFirstIdOfTheProcess, 0);
    Ptr<CUIControlSimpleTree> first = Tree(), second = Tree();
    const int32_t a = first->AddItem(String("a"), -1);
    const int32_t b = second->AddItem(String("b"), -1);
    EXPECT_EQ(b, a + 1) << "one counter for every tree";
    EXPECT_EQ(first->Selected(), -1);

    const int32_t child = first->AddItem(String("child"), a);
    // No item has this id, so the item becomes a root and its stored parent is -1, not the number
    // that was passed.
    const int32_t orphan = first->AddItem(String("orphan"), 987654);
    EXPECT_EQ(first->GetItemDepth(child), 1);
    EXPECT_EQ(first->m_items[child].m_parentId, a);
    EXPECT_EQ(first->GetItemDepth(orphan), 0);
    EXPECT_EQ(first->m_items[orphan].m_parentId, -1);
    EXPECT_EQ(first->m_roots.Count(), 2u);
    EXPECT_EQ(first->m_roots[1], orphan);
    // An id that is not in the tree reads as depth -1 and as closed. The other tests use depth -1
    // as their check that an item is gone.
    EXPECT_EQ(first->GetItemDepth(orphan + 100), -1);
    EXPECT_FALSE(first->IsItemOpen(orphan + 100));
    EXPECT_FALSE(first->IsItemOpen(a)) << "closed at creation";

    // Clear keeps the selection and the counter.
    first->SetValue(int32_t(child));
    first->Clear();
    EXPECT_TRUE(first->m_items.Empty());
    EXPECT_TRUE(first->m_roots.Empty());
    EXPECT_EQ(first->Selected(), child);
    // Ids are not reused after Clear. If a is n, then b is n + 1, child n + 2, orphan n + 3, and
    // the item added now gets n + 4.
    EXPECT_EQ(first->AddItem(String("again"), -1), orphan + 1);
}

TEST_F(UIControlSimpleTree, RemovingTakesTheSubtreeAndClearsASelectedDescendantOnce)
{
    struct SCase
    {
        const char* m_name;
        bool m_selectDescendant; // else the removed item itself
    };
    for (const SCase& c : {SCase{"the item", false}, SCase{"a descendant", true}})
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CUIControlSimpleTree> tree = Tree();
        const int32_t top = tree->AddItem(String("top"), -1);
        const int32_t middle = tree->AddItem(String("middle"), top);
        const int32_t bottom = tree->AddItem(String("bottom"), middle);
        const int32_t sibling = tree->AddItem(String("sibling"), top);
        tree->SetValue(int32_t(c.m_selectDescendant ? bottom : middle));
        // Reset after the selection is made, so that the count below covers the removal alone.
        m_counter.m_changes = 0;
        // With true the id also leaves the parent's child list, so "top" is left with one child,
        // "sibling". With false it would stay there until the next layout.
        tree->RemoveItem(middle, true);
        EXPECT_EQ(tree->GetItemDepth(middle), -1);
        EXPECT_EQ(tree->GetItemDepth(bottom), -1) << "the descendants go too";
        EXPECT_EQ(tree->GetItemDepth(sibling), 1);
        EXPECT_EQ(tree->m_items[top].m_childIds.Count(), 1u);
        EXPECT_EQ(tree->Selected(), -1);
        // Two items go, yet the owner hears of one change, whether the selected item was the
        // removed one or lay below it.
        EXPECT_EQ(m_counter.m_changes, 1);
    }
}

// An owner that, told the selection went, removes the item whose removal
// cleared it (or any other item) from within the notice.
class CRemovingObserver : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        if (m_remove == -1)
            return;
        // The order is required: m_remove is reset before RemoveItem is called, so a further
        // notice sent from inside that call finds -1 and returns instead of removing again.
        const int32_t id = m_remove;
        // Reset before RemoveItem is called, so a further notice sent from inside that call finds
        // -1 and returns instead of removing again.
        m_remove = -1;
        static_cast<CUIControlSimpleTree*>(control.Get())->RemoveItem(id, true);
    }
    // The id to remove at the next notice; -1 means do nothing.
    int32_t m_remove = -1;
};

// Removal has to stand being re-entered. Removing "middle" clears the selected "bottom", the
// notice of that makes the owner remove "middle" or "top", and the outer call then resumes with
// its item, and perhaps the parent too, already gone.
TEST_F(UIControlSimpleTree, AnItemRemovedByTheNoticeOfItsOwnRemovalEndsTheRemovalQuietly)
{
    struct SCase
    {
        const char* m_name;
        bool m_removeTop; // else the removed item itself
    };
    for (const SCase& c : {SCase{"the item itself", false}, SCase{"its parent", true}})
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CUIControlSimpleTree> tree = Tree();
        CRemovingObserver owner;
        tree->SetObserver(&owner);
        const int32_t top = tree->AddItem(String("top"), -1);
        const int32_t middle = tree->AddItem(String("middle"), top);
        const int32_t bottom = tree->AddItem(String("bottom"), middle);
        tree->SetValue(bottom);
        // Armed after SetValue, so that a notice of the selection itself cannot use the removal up
        // before RemoveItem runs.
        owner.m_remove = c.m_removeTop ? top : middle;
        tree->RemoveItem(middle, true);
        EXPECT_EQ(tree->GetItemDepth(middle), -1);
        EXPECT_EQ(tree->GetItemDepth(bottom), -1);
        EXPECT_EQ(tree->GetItemDepth(top), c.m_removeTop ? -1 : 0);
        EXPECT_EQ(tree->Selected(), -1);
        // The child list can be looked at only while "top" still exists; in the other case it went
        // with the removal.
        if (!c.m_removeTop)
        {
            EXPECT_TRUE(tree->m_items[top].m_childIds.Empty());
        }
        tree->m_observers.Clear(); // the owner goes before the tree
    }
}

TEST_F(UIControlSimpleTree, AnIdLeftInItsParentsListIsSkippedAndDroppedByTheNextLayout)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    const int32_t top = tree->AddItem(String("top"), -1);
    const int32_t gone = tree->AddItem(String("gone"), top);
    const int32_t kept = tree->AddItem(String("kept"), top);
    tree->m_items[top].m_open = true;
    // False leaves the id in the list of "top", which is the state this test is about: a child id
    // with no item behind it.
    tree->RemoveItem(gone, false);
    EXPECT_EQ(tree->m_items[top].m_childIds.Count(), 2u) << "the parent's list still holds it";
    // The stale row is neither brought back nor drawn.
    tree->SetNewVersion();
    Frame(*tree);
    EXPECT_EQ(tree->m_rows.Count(), 2u);
    EXPECT_EQ(tree->m_rows[1], kept);
    EXPECT_EQ(tree->m_items[top].m_childIds.Count(), 1u);
    // Two items, "top" and "kept": looking up the stale id during the layout and the drawing must
    // not have added an empty entry under it.
    EXPECT_EQ(tree->m_items.Count(), 2u);
    EXPECT_TRUE(tree->m_items[kept].m_lastChild);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"top", "kept"}));

    // Removed after the layout: skipped until the next one.
    tree->RemoveItem(kept, true);
    // Drawn without PrecalculateSize on purpose. The rows still come from the earlier layout and
    // name "kept", so Render itself has to skip a row whose item is gone.
    StartFrame();
    tree->Render(Vec2(X, Y), tree->m_preferredSize, nullptr);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"top"}));
    // The drawing must not bring the removed item back into the map either.
    EXPECT_EQ(tree->m_items.Count(), 1u);
}

TEST_F(UIControlSimpleTree, ACaptionChangeAsksALayoutOnlyWhenTheCaptionDiffers)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    const int32_t id = tree->AddItem(String("same"), -1);
    // The version stands for the need of a new layout, so an unchanged number shows that neither
    // the same caption nor an unknown id costs one.
    const int32_t version = tree->m_version;
    tree->SetItemCaption(id, String("same"));
    tree->SetItemCaption(id + 1, String("unknown"));
    EXPECT_EQ(tree->m_version, version);
    tree->SetItemCaption(id, String("other"));
    EXPECT_GT(tree->m_version, version);
    EXPECT_EQ(tree->m_items[id].m_caption, String("other"));
}

TEST_F(UIControlSimpleTree, AnEmptyTreeIsTwiceTheMarginAndDrawsNothing)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    Frame(*tree);
    // With no rows only the margin is left, 6 on both sides, hence 12 by 12.
    EXPECT_EQ(tree->m_preferredSize, Vec2(12, 12));
    EXPECT_EQ(tree->m_minSize, Vec2(12, 12));
    EXPECT_TRUE(Drawings().empty());
    EXPECT_FALSE(tree->PrecalculateSize()) << "laid out already";
}

TEST_F(UIControlSimpleTree, ThreeLevelsWithAClosedBranchLayOutAndDrawTheirRows)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    // A row takes two characters of width for each level down to its own, and then its caption:
    // "branch" at depth 1 takes 4 + 6 and "leaf" at depth 2 takes 6 + 4. The hidden child would
    // take 6 + 18 = 24, so a width of ten characters also shows that closed branches are left out
    // of the measuring.
    const SIds ids = ThreeLevels(*tree);
    tree->SetValue(int32_t(ids.leaf));
    Frame(*tree);
    // Widest visible row: "branch" and "leaf", 10 characters; five rows.
    EXPECT_EQ(tree->m_preferredSize, Vec2(8 * 10 + 12, 5 * 22 + 12));
    EXPECT_EQ(tree->m_minSize, tree->m_preferredSize);
    EXPECT_EQ(tree->m_rows.Count(), 5u);
    // The flag is about siblings, not rows: "leaf" is the last under "branch" and "shut" the last
    // under "root", though more rows follow both. Roots count as siblings of one another, so
    // "last" has it and "root" does not.
    EXPECT_TRUE(tree->m_items[ids.leaf].m_lastChild);
    EXPECT_TRUE(tree->m_items[ids.shut].m_lastChild);
    EXPECT_FALSE(tree->m_items[ids.branch].m_lastChild);
    EXPECT_TRUE(tree->m_items[ids.last].m_lastChild);
    EXPECT_FALSE(tree->m_items[ids.root].m_lastChild);

    // Places follow from row and depth: box left 6 + 16 * depth, caption left 22 + 16 * depth,
    // text top 9 + 22 * row, box top 12 + 22 * row. "shut", row 3 at depth 1, gives 22, 38, 75 and
    // 78. Strokes run through the box's middle, 5 in from its left. The order is part of the
    // check, as the lists are compared whole.
    const std::vector<std::string> expected = {
        // "root", depth 0, text top 9, box top 12: an open box.
        Line(11, 6, 11, 12), Box(6, 12), Line(8, 17, 15, 17), Caption("root", 22, 9),
        // "branch", depth 1, text top 31.
        Line(27, 28, 27, 34), Box(22, 34), Line(24, 39, 31, 39), Caption("branch", 38, 31),
        // "leaf", selected, the last child: highlight and a corner.
        "quad 8000FFFF " + At(X + 51, Y + 50) + " " + At(X + 89, Y + 72), Line(43, 50, 43, 56), Line(43, 56, 43, 61),
        Line(43, 61, 48, 61), Caption("leaf", 54, 53),
        // "shut", closed: joined to "branch"'s box, and the plus stroke.
        Line(27, 44, 27, 78), Box(22, 78), Line(24, 83, 31, 83), Line(27, 80, 27, 87), Caption("shut", 38, 75),
        // "last": joined to "root"'s box, a corner.
        Line(11, 22, 11, 100), Line(11, 100, 11, 105), Line(11, 105, 16, 105), Caption("last", 22, 97)};
    EXPECT_EQ(Drawings(), expected);
    // The drawing leaves behind the left edge of the highlight, 3 before the caption at 54, in
    // control-local coordinates. The click zones are measured from it.
    EXPECT_FLOAT_EQ(tree->m_items[ids.leaf].m_captionLeft, 51.0f);
}

// While rows are drawn, the end of the line at each depth is remembered for the next sibling. A
// new branch must not pick up what an earlier branch left at the same depth, nor may a frame pick
// it up from the one before.
TEST_F(UIControlSimpleTree, ABranchOpenedAfterADeeperOneStartsItsOwnLineEveryFrame)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    const SIds ids = ThreeLevels(*tree);
    tree->m_items[ids.shut].m_open = true;
    tree->SetNewVersion();
    Frame(*tree);
    const std::vector<std::string> first = Drawings();
    // "hidden", depth 2 under "shut", row top 97: its line starts at its own
    // row, not at the end of "leaf", the earlier row of that depth.
    const std::string own = Line(43, 94, 43, 100), joinedToLeaf = Line(43, 53, 43, 100);
    // "hidden" is row 4, so a box there would start at 12 + 4 * 22 = 100, and its own line starts
    // 6 higher, at 94. A line joined to "leaf" would start at 53, the text top of that row.
    EXPECT_NE(std::find(first.begin(), first.end(), own), first.end());
    EXPECT_EQ(std::find(first.begin(), first.end(), joinedToLeaf), first.end());
    // A second frame draws the same: nothing of the first carries over.
    tree->SetNewVersion();
    Frame(*tree);
    EXPECT_EQ(Drawings(), first);
}

TEST_F(UIControlSimpleTree, OfTwoChildlessRootsTheLastDrawsACornerAndTheEarlierAStraightRun)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    tree->AddItem(String("a"), -1);
    tree->AddItem(String("b"), -1);
    Frame(*tree);
    // Neither row has a box. The line to "b" therefore starts at 9, the text top of "a", where
    // below an open box it would start at the box's lower edge, 22.
    const std::vector<std::string> expected = {Line(11, 6, 11, 12), Line(11, 12, 11, 22), Caption("a", 22, 9),
                                               Line(11, 9, 11, 34), Line(11, 34, 11, 39), Line(11, 39, 16, 39),
                                               Caption("b", 22, 31)};
    EXPECT_EQ(Drawings(), expected);
}

TEST_F(UIControlSimpleTree, AReadOnlyTreeDrawsInTheReadOnlyColours)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    const int32_t id = tree->AddItem(String("a"), -1);
    tree->SetValue(int32_t(id));
    tree->SetReadOnly(true);
    Frame(*tree);
    const std::vector<std::string> drawn = Drawings();
    // Fatal, because the first and last elements are read next and an empty vector has neither.
    ASSERT_FALSE(drawn.empty());
    // The highlight is drawn first and the caption last. The 13 characters cover the kind and the
    // colour and leave the corners out.
    EXPECT_EQ(drawn[0].substr(0, 13), "quad 4000FFFF");
    EXPECT_EQ(drawn.back(), "print 'a' FF888888 " + At(X + 22, Y + 9));
}

// The row is the distance below the first row's top divided by 22, with the fraction cut off
// towards zero. So 21 above gives -21 / 22, which becomes row 0 and hits "root", while 22 above
// gives -1 and hits no row. A press that hits neither a caption nor a box clears the selection.
TEST_F(UIControlSimpleTree, ClicksSelectByCaptionToggleByBoxAndClearElsewhere)
{
    struct SCase
    {
        const char* m_name;
        Vec2 m_at;
        bool m_down;
        bool m_readOnly;
        const char* m_selected; // caption of the selected item, or null
        bool m_leafOpen;
    };
    // Rows 22 apart from the first row top 6; "branch" (row 1) is selected
    // before each click; the leaf's caption zone is 51 to 89, its box zone
    // 35 to 45.
    const SCase cases[] = {
        {"a caption", Vec2(60, 6 + 22 * 3 + 5), true, false, "shut", false},
        {"a leaf's box", Vec2(40, 6 + 44 + 5), true, false, "branch", true},
        {"right of a caption", Vec2(90, 6 + 44 + 5), true, false, nullptr, false},
        {"between box and caption", Vec2(47, 6 + 44 + 5), true, false, nullptr, false},
        {"below the last row", Vec2(30, 6 + 22 * 5 + 1), true, false, nullptr, false},
        {"just less than a pitch above the first row", Vec2(25, 6 - 21), true, false, "root", false},
        {"a pitch above the first row", Vec2(25, 6 - 22), true, false, nullptr, false},
        {"a release", Vec2(60, 6 + 22 * 3 + 5), false, false, "branch", false},
        {"read-only", Vec2(40, 6 + 44 + 5), true, true, "branch", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CUIControlSimpleTree> tree = Tree();
        const SIds ids = ThreeLevels(*tree);
        CExpandRecorder first, second;
        tree->SetObserver(&first);
        tree->SetObserver(&second);
        tree->SetValue(int32_t(ids.branch));
        // Needed before the click: without a drawn frame the rows have no caption position and
        // would take no click.
        Frame(*tree);
        tree->SetReadOnly(c.m_readOnly);
        m_counter.m_changes = 0;
        const int32_t version = tree->m_version;
        EXPECT_TRUE(tree->OnMouseClicked(c.m_at, c.m_down));
        int32_t expected = -1;
        for (TMap<int32_t, CUIControlSimpleTree::CItem>::iterator it(tree->m_items); !it.IsEnd(); ++it)
            if (c.m_selected && it->second.m_caption == String(c.m_selected))
                expected = it->first;
        EXPECT_EQ(tree->Selected(), expected);
        EXPECT_EQ(m_counter.m_changes, expected == ids.branch ? 0 : 1);
        // "leaf" has no children and shows no box, yet its box zone still toggles it, and the
        // selection stays on "branch".
        EXPECT_EQ(tree->IsItemOpen(ids.leaf), c.m_leafOpen);
        const std::vector<std::pair<int, bool>> heard =
            c.m_leafOpen ? std::vector<std::pair<int, bool>>{{ids.leaf, true}} : std::vector<std::pair<int, bool>>{};
        EXPECT_EQ(first.m_heard, heard);
        EXPECT_EQ(second.m_heard, heard);
        if (c.m_leafOpen)
        {
            EXPECT_EQ(first.m_control, tree.Get());
            EXPECT_GT(tree->m_version, version) << "a new layout";
        }
    }
}

TEST_F(UIControlSimpleTree, ARowNotDrawnSinceTheLayoutTakesNoClickAndKeysStayUnconsumed)
{
    Ptr<CUIControlSimpleTree> tree = Tree();
    const SIds ids = ThreeLevels(*tree);
    Frame(*tree);
    tree->SetValue(int32_t(ids.root));
    // A new layout: "leaf" and "shut" have no caption position until drawn.
    tree->m_items[ids.leaf].m_open = true;
    tree->SetNewVersion();
    tree->PrecalculateSize();
    m_counter.m_changes = 0;
    // Both points lie in the zones "leaf" had in the frame before: 60 in its caption, 40 in its
    // box. With the old positions the first click would select it and the second would close it.
    // Unlike a click beside a caption, these also leave the selection alone.
    EXPECT_TRUE(tree->OnMouseClicked(Vec2(60, 6 + 44 + 5), true));
    EXPECT_TRUE(tree->OnMouseClicked(Vec2(40, 6 + 44 + 5), true));
    EXPECT_EQ(tree->Selected(), ids.root);
    EXPECT_TRUE(tree->IsItemOpen(ids.leaf));
    EXPECT_EQ(m_counter.m_changes, 0);

    for (int key : {int(KeyDown), int(KeyUp), int(KeyDoubleClick), int('a')})
    {
        EXPECT_FALSE(tree->OnKeyEvent(key, true)) << key;
        EXPECT_FALSE(tree->OnKeyEvent(key, false)) << key;
    }
    EXPECT_EQ(tree->Selected(), ids.root);
}
} // namespace
