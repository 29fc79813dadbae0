// The tree and text area controls: the tree's value as the inner tree's
// selection, its notices passed on with the composite as the sender, the
// text area's size in rows and columns and its text pushed only while not
// edited, the read-only flag and the hint passed on once, and both outlines.
#include "engine/editor/UIControlTextArea.h"
#include "engine/editor/UIControlTree.h"
#include "engine/input/Client.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "tests/engine/editor/UICompositeTestSupport.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Hears keys and expansions with the control that reported them.
class CEventRecorder : public CUIItemObserver
{
public:
    // The log is held by reference, so several recorders can write into one list and show the
    // order in which observers were reached. It must outlive them.
    explicit CEventRecorder(std::vector<std::string>& log, const char* name)
        : m_log(log)
        , m_name(name)
    {
    }
    // Both handlers keep the bare pointer of the sender, which the tests only compare with the
    // composite's address.
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool down) override
    {
        m_controls.push_back(control.Get());
        m_log.push_back(m_name + " key " + std::to_string(key) + (down ? " down" : " up"));
    }
    void OnTreeControlExpand(Ptr<CUIControl> control, int item, bool open) override
    {
        m_controls.push_back(control.Get());
        m_log.push_back(m_name + " expand " + std::to_string(item) + (open ? " open" : " shut"));
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    std::vector<const CUIControl*> m_controls;
};

// Counts read-only changes that reach it.
class CReadOnlyCounter : public CUIControlSimpleTree
{
public:
    // Replaces the inherited handler and only counts, so the number shows how often the flag
    // really changed.
    void OnReadOnlyChanged() override { ++m_calls; }
    int m_calls = 0;
};

// The font is a member and therefore built before SetUp runs, so it already exists when the skin
// is told its name. Known glyph sizes make the click points and the text area's sizes below
// predictable.
class UIControlTree : public UICompositeFixture
{
protected:
    void SetUp() override
    {
        UICompositeFixture::SetUp();
        DefaultSkin().m_font = String("glyph10");
    }
    CTestFont m_font{"glyph10", 20, 10};
};

// A value of -1 means no selection. The inner tree holds the same pointer as the composite, so a
// selection made by the inner tree is the composite's value without any copying.
TEST_F(UIControlTree, ANewTreeHoldsNoSelectionAndAClickedCaptionBecomesTheCompositesValue)
{
    Ptr<CUIControlTree> tree(new CUIControlTree);
    EXPECT_EQ(*tree->m_intValue, -1);
    EXPECT_EQ(tree->m_tree->m_items.Count(), 0u);
    EXPECT_EQ(tree->m_tree->m_intValue, tree->m_intValue) << "one storage";
    CNoticeRecorder notices;
    tree->SetObserver(&notices);
    // AddItem returns the new item's id, which is also the value a selection stores.
    const int32_t root = tree->AddItem(String("a long root caption"), -1);
    Frame(*tree, Vec2(400, 200));
    // The point is in the inner tree's own frame. An x of 60 falls on the caption, whose 19 glyphs
    // of width 10 reach well beyond it; an x of 10 would hit the box that opens the item.
    EXPECT_TRUE(tree->m_tree->OnMouseClicked(Vec2(60, 6 + 5), true));
    EXPECT_EQ(*tree->m_intValue, root);
    EXPECT_EQ(notices.m_controls, std::vector<const CUIControl*>{tree.Get()}) << "the composite, not the inner tree";
    tree->Destroy();
}

// An id that was never given out, here first + 1000, is treated like -1 and no item is lost: the
// second root follows the first in order of adding.
TEST_F(UIControlTree, AnUnknownOrNoParentMakesATopLevelItem)
{
    Ptr<CUIControlTree> tree(new CUIControlTree);
    const int32_t first = tree->AddItem(String("first"), -1);
    const int32_t second = tree->AddItem(String("second"), first + 1000);
    const int32_t child = tree->AddItem(String("child"), first);
    EXPECT_EQ(tree->m_tree->m_roots.Count(), 2u);
    EXPECT_EQ(tree->m_tree->m_roots[0], first);
    EXPECT_EQ(tree->m_tree->m_roots[1], second);
    EXPECT_EQ(tree->m_tree->m_items[child].m_parentId, first);
    tree->Destroy();
}

// The composite sits between the inner tree and the observers: it hears the inner tree's events
// and sends them on under its own name. The shared log shows that each event reaches the first
// observer and then the second before the next event follows.
TEST_F(UIControlTree, KeysAndExpansionsReachEveryObserverInOrderAsTheComposite)
{
    Ptr<CUIControlTree> tree(new CUIControlTree);
    const int32_t root = tree->AddItem(String("root"), -1);
    tree->AddItem(String("leaf"), root);
    // None listening: nothing to reach, nothing breaks.
    tree->OnControlKeyEvent(Ptr<CUIControl>(tree->m_tree), 65, true);
    tree->OnTreeControlExpand(Ptr<CUIControl>(tree->m_tree), root, true);

    std::vector<std::string> log;
    CEventRecorder first(log, "first"), second(log, "second");
    tree->SetObserver(&first);
    tree->SetObserver(&second);
    Frame(*tree, Vec2(400, 200));
    // The root has a child, so it has a box to open. The click goes to the inner tree and the
    // expansion reaches the observers by way of the composite.
    EXPECT_TRUE(tree->m_tree->OnMouseClicked(Vec2(10, 6 + 5), true)) << "the root's box";
    tree->OnControlKeyEvent(Ptr<CUIControl>(tree->m_tree), 65, false);
    const std::string id = std::to_string(root);
    EXPECT_EQ(log, (std::vector<std::string>{"first expand " + id + " open", "second expand " + id + " open",
                                             "first key 65 up", "second key 65 up"}));
    for (const CEventRecorder* recorder : {&first, &second})
        EXPECT_EQ(recorder->m_controls, (std::vector<const CUIControl*>{tree.Get(), tree.Get()}));
    tree->Destroy();
}

// A request below three rows or sixteen columns is raised to that size, so 1 x 4 ends up the same
// as 3 x 16.
TEST_F(UIControlTree, TheTextAreaIsSizedInAtLeastThreeRowsOfSixteenColumns)
{
    struct SCase
    {
        int rows, columns;
        Vec2 size;
    };
    // Glyphs 10 wide, lines 20 high with gaps of 2, margins of 4.
    const SCase cases[] = {{1, 4, Vec2(168, 74)}, {10, 40, Vec2(408, 228)}, {3, 16, Vec2(168, 74)}};
    // The width is the columns times 10 plus a margin of 4 on both sides: 16 gives 160 + 8 = 168.
    // Every row counts its gap, the last one too: three rows give 3 * 22 + 8 = 74 and ten give 10
    // * 22 + 8 = 228.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        Ptr<CUIControlTextArea> area(new CUIControlTextArea(c.rows, c.columns));
        // The sizes are worked out here and not in the constructor's caller, so they are read only
        // after this call.
        EXPECT_TRUE(area->PrecalculateSize());
        EXPECT_EQ(area->m_preferredSize, c.size);
        EXPECT_EQ(area->m_minSize, c.size);
        area->Destroy();
    }
}

// The test walks through the whole exchange: stored text to the screen while unfocused, one last
// push when the focus arrives, nothing more once the user has typed, and the typed text back to
// the storage when the focus goes.
TEST_F(UIControlTree, ABoundTextShowsWhileUnfocusedAndTheTypedTextStaysWhileFocused)
{
    UniString text(L"first");
    Ptr<CUIControlTextArea> area(new CUIControlTextArea(3, 16));
    // Only the pointer is set, so the test can change the text behind the control's back. The
    // variable must live as long as the control uses it.
    area->m_stringValue = &text; // the caller's text as the composite's storage
    // Copied into a std::wstring so that the comparison is by content and a failure prints
    // readable text.
    const auto shown = [&]() { return std::wstring(area->m_textArea->GetAsString().c_str()); };
    Frame(*area, Vec2(200, 100));
    EXPECT_EQ(shown(), L"first");
    text = UniString(L"second");
    Frame(*area, Vec2(200, 100));
    EXPECT_EQ(shown(), L"second") << "unfocused: the next frame shows it";

    text = UniString(L"third");
    area->m_textArea->SetGlobalFocus();
    // The composite itself must know that the focus is inside it, since the pushing of the text
    // depends on that.
    ASSERT_TRUE(static_cast<CUIContainer*>(area.Get())->m_hasFocus);
    Frame(*area, Vec2(200, 100));
    EXPECT_EQ(shown(), L"third") << "one push on the first focused frame";
    // The character lands in front of "third", and from then on the field holds an edit that the
    // stored "fourth" must not overwrite.
    area->m_textArea->OnCharEvent('x');
    text = UniString(L"fourth");
    Frame(*area, Vec2(200, 100));
    EXPECT_EQ(shown(), L"xthird") << "the typed text stays";

    // The edit comes back at the focus loss, to the storage and a bound String.
    String bound;
    area->Bind(&bound);
    // Set again after Bind, so that the storage is surely this variable while the String is bound
    // as well. The focus loss is expected to fill both.
    area->m_stringValue = &text;
    CValueNoticeCounter notices;
    area->SetObserver(&notices);
    // The edit replaces "fourth" in the storage and fills the bound String, all with a single
    // notice to the observer.
    area->m_textArea->SetFocus(false, false);
    EXPECT_EQ(std::wstring(text.c_str()), L"xthird");
    EXPECT_EQ(std::string(bound.c_str()), "xthird");
    EXPECT_EQ(notices.m_changes, 1);
    area->Destroy();
    // The pointer held by the test keeps the composite readable after Destroy.
    EXPECT_FALSE(area->m_textArea->m_owner) << "the inner area let go of its owner";
}

TEST_F(UIControlTree, ReadOnlyReachesTheInnerControlOnceAndTheHintIsPassedOn)
{
    Ptr<CUIControlTree> tree(new CUIControlTree);
    Ptr<CReadOnlyCounter> inner(new CReadOnlyCounter);
    // From here the composite passes its changes to the counter. The counter is not a child in the
    // grid, so destroying the composite does not reach it and the test destroys it separately.
    tree->m_tree = inner; // the composite's own inner tree stays in the grid
    tree->SetReadOnly(true);
    // The first change came through SetReadOnly; this repeats the handler with the flag unchanged.
    // The inner control ignores a flag it already has, so the count stays at 1.
    tree->OnReadOnlyChanged();
    EXPECT_TRUE(inner->m_readOnly);
    EXPECT_EQ(inner->m_calls, 1) << "the same flag again does not call the inner control";
    tree->m_hint = UniString(L"pick one");
    tree->OnHintSet();
    EXPECT_EQ(inner->m_hint, UniString(L"pick one"));

    Ptr<CUIControlTextArea> area(new CUIControlTextArea(3, 16));
    area->SetReadOnly(true);
    EXPECT_TRUE(area->m_textArea->m_readOnly);
    area->m_hint = UniString(L"notes");
    area->OnHintSet();
    EXPECT_EQ(area->m_textArea->m_hint, UniString(L"notes"));
    EXPECT_EQ(tree->GetControlType(), String());
    EXPECT_EQ(area->GetControlType(), String());
    inner->Destroy();
    tree->Destroy();
    area->Destroy();
}

// Both controls must draw their frame after their content, or the content would cover it. The last
// fragment of the frame is therefore the one to look at.
TEST_F(UIControlTree, BothDrawTheirOutlinesLastInTheUIGroupUnderTheClip)
{
    Ptr<CUIControlTree> tree(new CUIControlTree);
    Ptr<CUIControlTextArea> area(new CUIControlTextArea(3, 16));
    struct SCase
    {
        const char* what;
        CUIItem* item;
        unsigned left, bottom, right, top; // the edges at the smaller x, the larger y, ...
    };
    // The tree's outline has two colours, PrimaryRO on the left and bottom edges and Primary on
    // the right and top, while the text area has Primary all round.
    const SCase cases[] = {
        {"tree", static_cast<CUIContainer*>(tree.Get()), PrimaryRO, PrimaryRO, Primary, Primary},
        {"text area", static_cast<CUIContainer*>(area.Get()), Primary, Primary, Primary, Primary},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The order is fixed: the wanted size first, then the layout for the size given, then the
        // drawing that uses both.
        c.item->PrecalculateSize();
        c.item->Precalculate(Vec2(W, 120));
        StartFrame();
        Rect clip{110, 105, 300, 200};
        c.item->Render(Vec2(X, Y), Vec2(W, 120), &clip);
        // Stops the test before the subtraction below, which would wrap around with no fragment
        // drawn.
        ASSERT_GT(FragmentCount(), 0u);
        const SFragmentObject& last = Fragment(FragmentCount() - 1);
        ASSERT_EQ(last.m_primType, PT_LINE_LIST);
        // Four edges of two vertices each. The colours are read from vertices 0, 2, 4 and 6, the
        // first of every edge.
        ASSERT_EQ(last.m_count, 8u);
        EXPECT_EQ(last.m_sortGroup, static_cast<uint32_t>(SG_HUD3));
        EXPECT_EQ(last.m_rasterizerState, RS_SOLID_CULL_NONE_SCISSOR);
        // The scissor's first two values are the corner of the clip rectangle, which shows that
        // the caller's clip reached the outline.
        EXPECT_EQ(last.m_scissor[0], 110);
        EXPECT_EQ(last.m_scissor[1], 105);
        const UtilVertex* v = Vertices(last);
        // Viewport y grows upward: its lower edge is the larger y on screen.
        EXPECT_EQ(Hex(v[0].m_color), Hex(c.left));
        EXPECT_EQ(Hex(v[2].m_color), Hex(c.bottom));
        EXPECT_EQ(Hex(v[4].m_color), Hex(c.right));
        EXPECT_EQ(Hex(v[6].m_color), Hex(c.top));
        EXPECT_EQ(Drawings().back(), "rect " + Hex(c.left) + " " + At(X, Y) + " " + At(X + W, Y + 120));
        // The line renderer is shared, so the scissor is taken off before the next case or test
        // draws.
        GLineRender.SetScissorTest(nullptr);
    }
    tree->Destroy();
    area->Destroy();
}
} // namespace

namespace
{
// A click on the tree's root caption, given to the column that holds the
// tree below taller rows, scrolled to its end or not: the point in the
// column's own frame is the one the tree was drawn at.
TEST_F(UIControlTree, AClickThroughAScrolledColumnSelectsTheRowUnderThePointer)
{
    for (const bool scrolled : {false, true})
    {
        SCOPED_TRACE(scrolled ? "scrolled" : "unscrolled");
        Ptr<CUIContainerOrder> column(new CUIContainerOrder);
        // Six rows above the tree push it down, so that in the small column it can only be reached
        // by scrolling.
        for (int i = 0; i < 6; ++i)
            column->Add(Ptr<CUIItem>(new CUIControlButton(UniString(L"filler"), false)), UniString(), -1, false);
        Ptr<CUIControlTree> tree(new CUIControlTree);
        const int32_t root = tree->AddItem(String("a long root caption"), -1);
        column->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(tree.Get())), UniString(), -1, false);
        const Vec2 size(scrolled ? 150 : 400, scrolled ? 120 : 600);
        Frame(*column, size);
        // Set between two frames: the first lays the column out, and the second draws it at this
        // scroll position. The click point is taken from the second, since it relies on where the
        // tree was last drawn.
        column->m_scrollFraction = scrolled ? Vec2(1.0f, 1.0f) : Vec2(0.0f, 0.0f);
        Frame(*column, size);
        const Vec2 at = InParent(*column, *tree->m_tree, Vec2(60, 6 + 5));
        EXPECT_TRUE(column->OnMouseClicked(at, true));
        // The release follows the press at the same point, so no press is left open for the next
        // round.
        column->OnMouseClicked(at, false);
        EXPECT_EQ(*tree->m_intValue, root) << "clicked at " << at.x << ", " << at.y;
        column->Destroy();
    }
}
} // namespace

namespace
{
// The press of a user on the tree's root caption in a window that does not
// hold the focus, its content scrolled to the tree or not: focusing the
// window scrolls nothing away from under the pointer.
TEST_F(UIControlTree, APressOnAnUnfocusedScrolledWindowSelectsTheRowUnderThePointer)
{
    // The pointer position is global, so it is saved here and put back at the end.
    const Vec2 savedPointer = GClient.m_mousePos;
    GUIFormsManager.SetActive(true);
    for (const bool scrolled : {false, true})
    {
        SCOPED_TRACE(scrolled ? "scrolled" : "unscrolled");
        Ptr<CUIContainerOrder> column(new CUIContainerOrder);
        for (int i = 0; i < 6; ++i)
            column->Add(Ptr<CUIItem>(new CUIControlButton(UniString(L"filler"), false)), UniString(L"Row"), -1, false);
        Ptr<CUIControlTree> tree(new CUIControlTree);
        const int32_t root = tree->AddItem(String("a long root caption"), -1);
        column->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(tree.Get())), UniString(L"Tree"), -1, false);
        Ptr<CUIWindow> window(new CUIWindow(Ptr<CUIContainer>(column), UniString(L"Editor"), -1, -1));
        window->SetFixedWidth(400);
        // At a height of 150 the rows do not fit and the vertical bar appears; at 700 everything
        // fits and there is nothing to scroll.
        window->SetFixedHeight(scrolled ? 150 : 700);
        // Switched off so that the window stays at the position set next.
        window->m_autoPosition = false;
        window->m_position = Vec2(50, 40);
        window->SetVisible(true);
        // Takes the focus away again, since the case under test is a press that has to focus the
        // window first.
        window->SetFocus(false, true);
        // One pass may change sizes that the next must take into account, so the layout repeats
        // until PreCalculate reports no more to do, with four rounds as the limit.
        for (int round = 0; round < 4; ++round)
        {
            window->PrecalculateSize();
            if (!window->PreCalculate(window->m_size))
                break;
        }
        column->m_scrollFraction = Vec2(0.0f, scrolled ? 1.0f : 0.0f);
        StartFrame();
        window->Render(Vec2(0, 0), Vec2(0, 0), nullptr);
        // Both preconditions are checked before the press: the bar is there only in the scrolled
        // case, and the window does not hold the focus.
        ASSERT_EQ(column->m_verticalBarShown, scrolled);
        ASSERT_NE(GUIFormsManager.m_focusWindow, window);

        // The pointer is in screen coordinates, so the offset within the tree is added to the
        // position where the tree was drawn.
        GClient.m_mousePos = tree->m_tree->m_renderPosition + Vec2(60, 6 + 5);
        // The press goes through the forms manager and not straight to the tree, so focusing the
        // window and selecting the row both happen within one event.
        EXPECT_TRUE(GUIFormsManager.KeyEvent(164, true));
        GUIFormsManager.KeyEvent(164, false);
        EXPECT_EQ(GUIFormsManager.m_focusWindow, window);
        // If focusing the window moved the scroll position, another row would be under the unmoved
        // pointer and the selection would miss the root.
        EXPECT_EQ(column->m_scrollFraction.y, scrolled ? 1.0f : 0.0f);
        EXPECT_EQ(*tree->m_intValue, root) << "pressed at " << GClient.m_mousePos.x << ", " << GClient.m_mousePos.y;
        window->SetVisible(false);
        window->Destroy();
    }
    GUIFormsManager.SetActive(false);
    GClient.m_mousePos = savedPointer;
}
} // namespace
