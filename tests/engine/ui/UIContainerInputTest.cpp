// The container's focus and input: focus moves between children and out of
// the container, keys and characters to the focused child, the scroll keys
// and the wheel, presses, releases and moves to the child under the mouse,
// track clicks and thumb drags. Cells are placed by hand in the children's
// records; the mouse position and "mouse_left" come from the input client.
#include "engine/input/Client.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Index of the left mouse button in GClient.m_keyStates. The drag test sets this state by hand,
// and the fixture puts the old value back afterwards.
constexpr int KeyMouseLeft = 164;

// Answers every event with m_answer and writes it into m_events.
class CInputItem : public CCountingItem
{
public:
    bool OnKeyEvent(int key, bool down) override
    {
        // Keys are logged as decimal numbers, so a press of 'a' reads "key 97 down".
        m_events.push_back("key " + std::to_string(key) + (down ? " down" : " up"));
        return m_answer;
    }
    bool OnCharEvent(int character) override
    {
        m_events.push_back("char " + std::to_string(character));
        return m_answer;
    }
    bool OnMouseClicked(Vec2 position, bool down) override
    {
        m_events.push_back(std::string(down ? "press " : "release ") + Point(position));
        return m_answer;
    }
    // The second vector is left out of the log, so an expected "move" entry checks just the
    // position after its conversion to the item's own coordinates.
    bool OnMouseMove(Vec2 position, Vec2) override
    {
        m_events.push_back("move " + Point(position));
        return m_answer;
    }
    void OnMouseEnter(Vec2 position) override { m_events.push_back("enter " + Point(position)); }
    void OnMouseLeave() override { m_events.push_back("leave"); }

    static std::string Point(const Vec2& p)
    {
        // The cast cuts off fractions, 15.9 becoming "15", so the tests place cells and the mouse
        // at whole numbers.
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }

    bool m_answer = true;
    // Events in order of arrival. Tests compare the whole list, so an extra or misplaced event
    // fails as surely as a missing one, and a test that wants to start afresh must clear it.
    std::vector<std::string> m_events;
};

// Gives each test its own roots and guards the input state in the global GClient, which would
// otherwise carry a changed mouse position or button into the next test.
class UIContainerInput : public TUIFixture<>
{
protected:
    void SetUp() override
    {
        TUIFixture<>::SetUp();
        m_savedMouse = GClient.m_mousePos;
        m_savedLeft = GClient.m_keyStates[KeyMouseLeft].m_down;
    }
    void TearDown() override
    {
        // Roots go before the input state is restored and before the base fixture is torn down.
        // Items made by Item() and Nested() are not listed here; they belong to the tree they were
        // added to.
        for (const Ptr<CUIItem>& root : m_roots)
            root->Destroy();
        GClient.m_mousePos = m_savedMouse;
        GClient.m_keyStates[KeyMouseLeft].m_down = m_savedLeft;
        TUIFixture<>::TearDown();
    }

    // A container destroyed by the fixture.
    template <class T = CUIContainer>
    Ptr<T> Root()
    {
        Ptr<T> root(new T);
        // Registered before the caller sees it, so the root is destroyed even when a failed ASSERT
        // leaves the test early. Tests that loop over cases gather one root per case here until
        // TearDown.
        m_roots.push_back(Ptr<CUIItem>(root));
        return root;
    }
    static Ptr<CInputItem> Item(const char* id)
    {
        Ptr<CInputItem> item(new CInputItem);
        item->m_id = String(id);
        return item;
    }
    static Ptr<CUIContainer> Nested(const char* id)
    {
        Ptr<CUIContainer> item(new CUIContainer);
        item->m_id = String(id);
        return item;
    }
    // The child's record: its cell and the item inside it.
    static void Place(CUIContainer& container, const Ptr<CUIItem>& child, Vec2 cell, Vec2 cellSize, Vec2 itemOffset,
                      Vec2 itemSize)
    {
        // The child must already have been added to the container: the result of Find is used
        // without a check. The cell is given in content coordinates, before scrolling, and the
        // item's offset counts from the corner of its cell.
        CUIContainer::CChildInfo& record = container.m_childInfo.Find(child)->second;
        record.m_cellPosition = cell;
        record.m_cellSize = cellSize;
        record.m_itemPosition = itemOffset;
        record.m_itemSize = itemSize;
    }
    // Content 1000 high in a viewport 100 high: a vertical bar, 900 of range.
    static void Overflow(CUIContainer& container, float fraction)
    {
        // The range is 1000 - 100 = 900, so a fraction of 0.5 means the content is scrolled by 450
        // units.
        container.m_contentSize = Vec2(100.0f, 1000.0f);
        container.CalculateViewport(Vec2(200.0f, 100.0f));
        // A failed ASSERT leaves just this helper, not the calling test, which then runs on and
        // may report further failures.
        ASSERT_TRUE(container.m_verticalBarShown);
        ASSERT_EQ(container.m_viewport.y, 100.0f);
        // Written after the viewport is calculated, so the test starts from exactly this fraction.
        container.m_scrollFraction.y = fraction;
    }

    std::vector<Ptr<CUIItem>> m_roots;
    Vec2 m_savedMouse;
    bool m_savedLeft = false;
};

// --- Focus ---

TEST_F(UIContainerInput, AForwardMoveSkipsAChildThatRefusesWhateverItsType)
{
    for (CUIItem::ENextFocusType type : {CUIItem::Order, CUIItem::Vertical, CUIItem::Horizontal})
    {
        SCOPED_TRACE(type);
        Ptr<CUIContainer> root = Root();
        Ptr<CInputItem> one = Item("1"), two = Item("2"), three = Item("3");
        two->m_allowFocus = false;
        // The keys start at 1, which shows that m_focusOrder holds the key given to AddChild and
        // not an index counted from 0.
        root->AddChild(Ptr<CUIItem>(one), 1);
        root->AddChild(Ptr<CUIItem>(two), 2);
        root->AddChild(Ptr<CUIItem>(three), 3);
        ASSERT_TRUE(root->SetFocus(true, true));
        ASSERT_EQ(root->m_focusOrder, 1) << "the first child takes the focus";

        EXPECT_TRUE(root->FocusNextChild(Ptr<CUIItem>(one), true, type));
        EXPECT_EQ(root->m_focusOrder, 3);
        EXPECT_FALSE(one->m_hasFocus);
        EXPECT_TRUE(three->m_hasFocus);
    }
}

TEST_F(UIContainerInput, AMovePastTheLastChildGoesToTheParentOrFocusesARoot)
{
    Ptr<CRecordingContainer> parent = Root<CRecordingContainer>();
    Ptr<CUIContainer> inner = Nested("inner");
    Ptr<CInputItem> a = Item("a");
    parent->AddChild(Ptr<CUIItem>(inner), 0);
    inner->AddChild(Ptr<CUIItem>(a), 0);
    // The focus is written straight into the fields, so the parent has recorded no move before the
    // call under test.
    inner->m_focusOrder = 0;
    a->m_hasFocus = true;

    EXPECT_TRUE(inner->FocusNextChild(Ptr<CUIItem>(a), true, CUIItem::Order));
    ASSERT_EQ(parent->m_focusMoves.size(), 1u);
    // The inner container names itself as the origin, not its child "a": the parent knows nothing
    // of "a" and has to continue from the child it holds.
    EXPECT_EQ(parent->m_focusMoves[0].m_from, inner.Get());
    EXPECT_TRUE(parent->m_focusMoves[0].m_forward);
    // -1 stands for no focused child.
    EXPECT_EQ(inner->m_focusOrder, -1);
    EXPECT_FALSE(a->m_hasFocus);

    // Without a parent the container focuses itself, and with that its
    // first child.
    Ptr<CUIContainer> root = Root();
    Ptr<CInputItem> b = Item("b"), c = Item("c");
    root->AddChild(Ptr<CUIItem>(b), 0);
    root->AddChild(Ptr<CUIItem>(c), 1);
    // Starting on the last child makes the wrap visible: key 1 has no successor, so the focus
    // comes round to "b" at key 0.
    root->m_focusOrder = 1;
    c->m_hasFocus = true;
    EXPECT_TRUE(root->FocusNextChild(Ptr<CUIItem>(c), true, CUIItem::Order));
    EXPECT_TRUE(root->m_hasFocus);
    EXPECT_FALSE(c->m_hasFocus);
    EXPECT_TRUE(b->m_hasFocus);
    EXPECT_EQ(root->m_focusOrder, 0);
}

TEST_F(UIContainerInput, MovesEnterANestedContainerAtItsEndBackwardAndItsStartForward)
{
    struct SCase
    {
        bool forward;
        int32_t from;
        const char* focused;
    };
    // The nested container sits at key 1 between "x" and "y". Backward from "y" at 2 must land on
    // its last child, "n2"; forward from "x" at 0 on its first, "n1".
    for (const SCase& c : {SCase{false, 2, "n2"}, SCase{true, 0, "n1"}})
    {
        SCOPED_TRACE(c.focused);
        Ptr<CUIContainer> root = Root();
        Ptr<CInputItem> x = Item("x"), y = Item("y"), n1 = Item("n1"), n2 = Item("n2");
        Ptr<CUIContainer> nested = Nested("nested");
        root->AddChild(Ptr<CUIItem>(x), 0);
        root->AddChild(Ptr<CUIItem>(nested), 1);
        root->AddChild(Ptr<CUIItem>(y), 2);
        nested->AddChild(Ptr<CUIItem>(n1), 0);
        nested->AddChild(Ptr<CUIItem>(n2), 1);
        Ptr<CUIItem> from = c.from == 0 ? Ptr<CUIItem>(x) : Ptr<CUIItem>(y);
        root->m_focusOrder = c.from;
        from->m_hasFocus = true;

        EXPECT_TRUE(root->FocusNextChild(from, c.forward, CUIItem::Order));
        // The root records the key of the nested container; which leaf has the focus is known one
        // level further down.
        EXPECT_EQ(root->m_focusOrder, 1);
        EXPECT_FALSE(from->m_hasFocus);
        EXPECT_EQ(n1->m_hasFocus, std::string(c.focused) == "n1");
        EXPECT_EQ(n2->m_hasFocus, std::string(c.focused) == "n2");
        ASSERT_TRUE(root->GetControlWithFocus());
        // The search goes down through the nested container and ends at the leaf, not at the
        // root's direct child.
        EXPECT_STREQ(root->GetControlWithFocus()->m_id.c_str(), c.focused);
    }
}

TEST_F(UIContainerInput, AFocusThreeLevelsDeepUnfocusesThePreviousBranchAllTheWayUp)
{
    Ptr<CUIContainer> root = Root();
    Ptr<CUIContainer> a = Nested("a"), aa = Nested("aa"), b = Nested("b"), bb = Nested("bb");
    Ptr<CInputItem> leafA = Item("leafA"), leafB = Item("leafB");
    root->AddChild(Ptr<CUIItem>(a), 0);
    root->AddChild(Ptr<CUIItem>(b), 1);
    a->AddChild(Ptr<CUIItem>(aa), 0);
    aa->AddChild(Ptr<CUIItem>(leafA), 0);
    b->AddChild(Ptr<CUIItem>(bb), 0);
    bb->AddChild(Ptr<CUIItem>(leafB), 0);

    // The call on the leaf alone has to mark each container above it as focused, since nothing
    // here touches them directly.
    ASSERT_TRUE(leafA->SetGlobalFocus());
    for (CUIItem* item :
         {static_cast<CUIItem*>(root.Get()), static_cast<CUIItem*>(a.Get()), static_cast<CUIItem*>(aa.Get())})
        EXPECT_TRUE(item->m_hasFocus) << item->m_id.c_str();
    EXPECT_EQ(root->GetControlWithFocus().Get(), leafA.Get());

    ASSERT_TRUE(leafB->SetGlobalFocus());
    for (CUIItem* item :
         {static_cast<CUIItem*>(a.Get()), static_cast<CUIItem*>(aa.Get()), static_cast<CUIItem*>(leafA.Get())})
        EXPECT_FALSE(item->m_hasFocus) << item->m_id.c_str();
    // The root is in the focused list both times: it is shared by the two branches, so the change
    // must clear "a" and below without leaving the root unfocused.
    for (CUIItem* item : {static_cast<CUIItem*>(b.Get()), static_cast<CUIItem*>(bb.Get()),
                          static_cast<CUIItem*>(leafB.Get()), static_cast<CUIItem*>(root.Get())})
        EXPECT_TRUE(item->m_hasFocus) << item->m_id.c_str();
    EXPECT_EQ(root->m_focusOrder, 1);
    EXPECT_EQ(a->m_focusOrder, -1);
    EXPECT_EQ(root->GetControlWithFocus().Get(), leafB.Get()) << "the deepest focused single control";

    root->m_focusOrder = 9;
    EXPECT_FALSE(root->GetControlWithFocus()) << "no child under the key";
}

// --- Keys and characters ---

TEST_F(UIContainerInput, ScrollKeysMoveTheBarByNinetyUnits)
{
    struct SCase
    {
        int key;
        bool down;
        float from, to;
        bool handled;
    };
    // Ninety units of a 900 range are a tenth, so 0.5 becomes 0.6 or 0.4. At either end the
    // fraction stays put, yet the key still counts as handled. A scroll key going up does nothing,
    // and 97 is no scroll key and finds no child to take it.
    const SCase cases[] = {
        {142, true, 0.5f, 0.6f, true},   {170, true, 0.5f, 0.6f, true}, {143, true, 0.5f, 0.4f, true},
        {171, true, 0.5f, 0.4f, true},   {142, true, 1.0f, 1.0f, true}, {143, true, 0.0f, 0.0f, true},
        {142, false, 0.5f, 0.5f, false}, {97, true, 0.5f, 0.5f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << (c.down ? " down from " : " up from ") << c.from);
        Ptr<CUIContainer> root = Root();
        Overflow(*root, c.from);
        const UniString shown(L"shown");
        // A hint has to be showing first, or an empty text afterwards would prove nothing.
        GUIFormsManager.SetHint(shown, 2.0f, Vec2(5.0f, 5.0f));
        EXPECT_EQ(root->OnKeyEvent(c.key, c.down), c.handled);
        EXPECT_NEAR(root->m_scrollFraction.y, c.to, 1e-6f);
        if (c.handled)
        {
            EXPECT_TRUE(GUIFormsManager.m_hintText.IsEmpty()) << "the hint is hidden";
            EXPECT_EQ(GUIFormsManager.m_hintPosition, Vec2(-1000.0f, -1000.0f));
        }
        else
            EXPECT_EQ(GUIFormsManager.m_hintText, shown) << "the hint stays";
    }
}

TEST_F(UIContainerInput, AWheelStepWithoutABarGoesToTheParent)
{
    Ptr<CUIContainer> outer = Root();
    Overflow(*outer, 0.5f);
    Ptr<CUIContainer> inner = Nested("inner");
    outer->AddChild(Ptr<CUIItem>(inner), 0);
    // The inner container has no bar of its own, so the step moves the outer one by 90 / 900, and
    // the outer container's answer comes back through the inner one.
    EXPECT_TRUE(inner->OnKeyEvent(170, true));
    EXPECT_NEAR(outer->m_scrollFraction.y, 0.6f, 1e-6f);

    // In a window without a scrolling container it ends unhandled.
    Ptr<CUIContainer> content(new CUIContainer);
    Ptr<CCountedWindow> window(new CCountedWindow(content, UniString()));
    m_roots.push_back(Ptr<CUIItem>(window));
    // Asked from both ends, at the content and at the window: with no bar on the way, each call
    // has to come back with false.
    EXPECT_FALSE(content->OnKeyScroll(170, true));
    EXPECT_FALSE(window->OnKeyEvent(170, true));
}

TEST_F(UIContainerInput, KeysAndCharactersReachTheFocusedChild)
{
    Ptr<CUIContainer> root = Root();
    Ptr<CInputItem> child = Item("child");
    root->AddChild(Ptr<CUIItem>(child), 0);
    Place(*root, Ptr<CUIItem>(child), Vec2(0, 0), Vec2(100, 40), Vec2(10, 10), Vec2(50, 20));

    EXPECT_FALSE(root->OnKeyEvent('a', true)) << "no focused child";
    root->m_focusOrder = 0;
    // A root without a bar takes only the scroll keys; the rest reach the child.
    EXPECT_TRUE(root->OnKeyEvent('a', true));
    EXPECT_TRUE(root->OnCharEvent('a'));
    EXPECT_TRUE(root->OnKeyEvent(142, true)) << "a scroll key";
    // Key 142 is absent from the list although the call returned true, so the container kept it
    // from the child.
    EXPECT_EQ(child->m_events, (std::vector<std::string>{"key 97 down", "char 97"}));

    // A double click outside the child's rectangle (10, 10) ... (60, 30) stays.
    child->m_events.clear();
    // A key event carries no position, so the container takes it from GClient. The point (70, 20)
    // is still inside the 100 by 40 cell and misses the item by its x alone, which shows that the
    // item's rectangle decides and not the cell.
    GClient.m_mousePos = Vec2(70, 20);
    EXPECT_FALSE(root->OnKeyEvent(165, true));
    GClient.m_mousePos = Vec2(20, 20);
    EXPECT_TRUE(root->OnKeyEvent(165, true));
    EXPECT_EQ(child->m_events, (std::vector<std::string>{"key 165 down"}));
}

TEST_F(UIContainerInput, ScrollCharactersScrollAndOthersReachTheChild)
{
    struct SCase
    {
        int character;
        float to;
    };
    const SCase cases[] = {{142, 0.6f}, {170, 0.6f}, {143, 0.4f}, {171, 0.4f}, {'x', 0.5f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.character);
        Ptr<CUIContainer> root = Root();
        Overflow(*root, 0.5f);
        Ptr<CInputItem> child = Item("child");
        // The child gets no cell: characters follow m_focusOrder, not the mouse.
        root->AddChild(Ptr<CUIItem>(child), 0);
        root->m_focusOrder = 0;
        EXPECT_TRUE(root->OnCharEvent(c.character));
        EXPECT_NEAR(root->m_scrollFraction.y, c.to, 1e-6f);
        // The count tells the two paths apart, since OnCharEvent returns true for both. A scroll
        // character must not reach the child as well.
        EXPECT_EQ(child->m_events.size(), c.character == 'x' ? 1u : 0u);
    }
}

TEST_F(UIContainerInput, AReadOnlyContainerConsumesClicksButNotCharactersOrKeys)
{
    Ptr<CUIContainer> root = Root();
    Overflow(*root, 0.5f);
    Ptr<CInputItem> child = Item("child");
    root->AddChild(Ptr<CUIItem>(child), 0);
    // The child fills the whole content, so the click at (10, 10) is certainly over it, and its
    // empty log shows that the container itself swallowed the click.
    Place(*root, Ptr<CUIItem>(child), Vec2(0, 0), Vec2(100, 1000), Vec2(0, 0), Vec2(100, 1000));
    root->m_focusOrder = 0;
    root->m_readOnly = true;

    EXPECT_TRUE(root->OnMouseClicked(Vec2(10, 10), true));
    EXPECT_TRUE(root->OnMouseClicked(Vec2(10, 10), false));
    EXPECT_FALSE(root->OnCharEvent('a'));
    EXPECT_FALSE(root->OnKeyEvent('a', true));
    EXPECT_TRUE(child->m_events.empty());
    EXPECT_TRUE(root->OnKeyEvent(142, true)) << "the scroll keys still work";
    EXPECT_NEAR(root->m_scrollFraction.y, 0.6f, 1e-6f);

    // This flag lets characters through while m_readOnly stays set. The list then holds one "char
    // 97", as the earlier character was refused.
    root->m_inputWhenReadOnly = true;
    EXPECT_TRUE(root->OnCharEvent('a'));
    EXPECT_EQ(child->m_events, (std::vector<std::string>{"char 97"}));
}

// --- Mouse ---

TEST_F(UIContainerInput, APressBesideTheChildFocusesItAndTheReleaseReachesIt)
{
    Ptr<CUIContainer> root = Root();
    Ptr<CInputItem> other = Item("other"), child = Item("child");
    root->AddChild(Ptr<CUIItem>(other), 0);
    root->AddChild(Ptr<CUIItem>(child), 1);
    Place(*root, Ptr<CUIItem>(other), Vec2(0, 50), Vec2(100, 40), Vec2(0, 0), Vec2(100, 40));
    // The item covers 50 by 20 of a 100 by 40 cell, so (80, 10) hits the cell but lies beside the
    // item.
    Place(*root, Ptr<CUIItem>(child), Vec2(0, 0), Vec2(100, 40), Vec2(0, 0), Vec2(50, 20));
    root->m_focusOrder = 0;
    other->m_hasFocus = true;

    // The press is reported as unhandled and still moves the focus; callers can't take false to
    // mean that nothing changed.
    EXPECT_FALSE(root->OnMouseClicked(Vec2(80, 10), true));
    EXPECT_TRUE(child->m_hasFocus);
    EXPECT_FALSE(other->m_hasFocus);
    EXPECT_EQ(root->m_focusOrder, 1);
    EXPECT_FALSE(root->m_pressedChild) << "no press is started";

    // For the release the cell is enough: it is delivered at (80, 10), outside the item and with
    // no press before it.
    EXPECT_TRUE(root->OnMouseClicked(Vec2(80, 10), false));
    EXPECT_EQ(child->m_events, (std::vector<std::string>{"enter 80,10", "release 80,10"}));
    EXPECT_FALSE(root->OnMouseClicked(Vec2(150, 150), false)) << "nothing under the mouse";
}

TEST_F(UIContainerInput, AReleaseReachesThePressedChildAtThePressPoint)
{
    Ptr<CUIContainer> root = Root();
    Overflow(*root, 0.5f); // S = 450
    Ptr<CInputItem> child = Item("child");
    root->AddChild(Ptr<CUIItem>(child), 0);
    // With the content scrolled by 450, the mouse at (20, 10) is at (20, 460) in the content. Less
    // the cell at (0, 440) and the offset (5, 5), that gives (15, 15).
    Place(*root, Ptr<CUIItem>(child), Vec2(0, 440), Vec2(100, 40), Vec2(5, 5), Vec2(90, 30));

    EXPECT_TRUE(root->OnMouseClicked(Vec2(20, 10), true));
    EXPECT_TRUE(root->m_pressedChild == Ptr<CUIItem>(child));
    // The move to (30, 90) ends up at (25, 95) in the item, well below its height of 30. The
    // pressed child keeps getting moves after the mouse has left it.
    EXPECT_TRUE(root->OnMouseMove(Vec2(30, 90), Vec2(10, 80))) << "moves go to the pressed child";
    EXPECT_TRUE(root->OnMouseClicked(Vec2(20, 10), false));
    EXPECT_EQ(child->m_events, (std::vector<std::string>{"enter 15,15", "press 15,15", "move 25,95", "release 15,15"}));
    EXPECT_FALSE(root->m_pressedChild);
}

TEST_F(UIContainerInput, TrackClicksStepByFifteenHundredthsAndTheThumbStartsADrag)
{
    // Track length 100 (no horizontal bar), thumb half (100 - 4) / 20 = 4.8,
    // click centre at fraction 0.5: 4.8 + 0.5 x 90.4 = 50.
    struct SCase
    {
        float y;
        float to;
        bool drag;
    };
    // At fraction 0.5 the thumb reaches from 45.2 to 54.8. A click at 10 is above it and takes
    // 0.15 off, one at 90 is below and adds 0.15, and 52 hits the thumb, which starts a drag and
    // leaves the fraction alone.
    for (const SCase& c : {SCase{10, 0.35f, false}, SCase{90, 0.65f, false}, SCase{52, 0.5f, true}})
    {
        SCOPED_TRACE(c.y);
        Ptr<CUIContainer> root = Root();
        Overflow(*root, 0.5f);
        // An x past the viewport's width puts the click on the bar and not on the content.
        EXPECT_TRUE(root->OnMouseClicked(Vec2(root->m_viewport.x + 10, c.y), true));
        EXPECT_NEAR(root->m_scrollFraction.y, c.to, 1e-6f);
        EXPECT_EQ(root->m_draggingVertical, c.drag);
    }
}

TEST_F(UIContainerInput, ADragByTheOffsetSinceThePressMovesTheDrawnThumbAsFar)
{
    Ptr<CUIContainer> root = Root();
    Overflow(*root, 0.25f);
    const float h = root->m_verticalThumbHalf;
    const float length = root->m_viewport.y + root->m_horizontalGapShown;
    // The thumb's centre can travel the track length less one thumb half at each end. With a
    // length of 100 and a half of 4.8 this is 4.8 + 0.25 x 90.4 = 27.4, so the press lands in the
    // middle of the thumb.
    const float pressed = h + 0.25f * (length - 2.0f * h);
    ASSERT_TRUE(root->OnMouseClicked(Vec2(root->m_viewport.x + 10, pressed), true));
    ASSERT_TRUE(root->m_draggingVertical);

    EXPECT_FALSE(root->OnMouseMove(Vec2(0, 0), Vec2(0, 30))) << "without the button nothing drags";
    EXPECT_EQ(root->m_scrollFraction.y, 0.25f);
    GClient.m_keyStates[KeyMouseLeft].m_down = true;
    EXPECT_TRUE(root->OnMouseMove(Vec2(0, 0), Vec2(0, 30)));
    // Checks the drawn position instead of the fraction: the centre goes from 27.4 to 57.4, a
    // fraction of 52.6 / 90.4, about 0.58. Dividing the 30 units by the full track length would
    // leave the thumb behind the mouse.
    EXPECT_NEAR(CUIContainer::ThumbCentre(h, root->m_scrollFraction.y, length), pressed + 30.0f, 1e-4f);
    EXPECT_TRUE(root->OnMouseMove(Vec2(0, 0), Vec2(0, 500)));
    EXPECT_EQ(root->m_scrollFraction.y, 1.0f) << "limited";
    // The release ends the drag wherever the mouse is, here far from the bar, and is reported as
    // unhandled.
    EXPECT_FALSE(root->OnMouseClicked(Vec2(0, 0), false));
    EXPECT_FALSE(root->m_draggingVertical);
}

TEST_F(UIContainerInput, EnterAndLeaveFollowTheChildUnderTheMouse)
{
    Ptr<CUIContainer> root = Root();
    Ptr<CInputItem> a = Item("a"), b = Item("b");
    root->AddChild(Ptr<CUIItem>(a), 0);
    root->AddChild(Ptr<CUIItem>(b), 1);
    Place(*root, Ptr<CUIItem>(a), Vec2(0, 0), Vec2(100, 40), Vec2(0, 0), Vec2(100, 40));
    // Cells cover y from 0 to 40 and from 50 to 90, which leaves a gap for the miss at 45.
    Place(*root, Ptr<CUIItem>(b), Vec2(0, 50), Vec2(100, 40), Vec2(0, 0), Vec2(100, 40));

    EXPECT_TRUE(root->OnMouseMove(Vec2(10, 10), Vec2()));
    EXPECT_FALSE(root->OnMouseMove(Vec2(10, 45), Vec2())) << "the gap: a miss";
    // The two fields differ on a miss: m_hoveredChild is emptied at once, while m_mouseOverChild
    // still names the child that was entered last.
    EXPECT_TRUE(root->m_mouseOverChild == Ptr<CUIItem>(a)) << "kept across a miss";
    EXPECT_FALSE(root->m_hoveredChild);
    // y 60 less the cell's 50 gives the 10 in b's log. Moving on to "b" leaves "a" with one
    // "leave" in all, in spite of the miss in between.
    EXPECT_TRUE(root->OnMouseMove(Vec2(10, 60), Vec2()));
    root->OnMouseLeave();
    EXPECT_FALSE(root->m_mouseOverChild);
    // Entering the container passes the enter on to the child at that point without a move, so a's
    // log ends with "enter 20,20".
    root->OnMouseEnter(Vec2(20, 20));
    EXPECT_EQ(a->m_events, (std::vector<std::string>{"enter 10,10", "move 10,10", "leave", "enter 20,20"}));
    EXPECT_EQ(b->m_events, (std::vector<std::string>{"enter 10,10", "move 10,10", "leave"}));
    EXPECT_FALSE(Root()->OnMouseMove(Vec2(1, 1), Vec2())) << "no children";
}
} // namespace
