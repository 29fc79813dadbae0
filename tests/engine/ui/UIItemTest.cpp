// The item: the version gates of both layout passes and the change marks,
// observers and focus, colour fading, destruction (at once and queued), and
// the window's skin and caption.
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using UIItem = TUIFixture<>;

// A window (focused or not) holding a container that holds a leaf.
struct SWindowTree
{
    // Declared before the window, whose initialiser uses it; members are initialised in the order
    // of their declaration.
    Ptr<CRecordingContainer> content{new CRecordingContainer};
    Ptr<CCountedWindow> window{new CCountedWindow(Ptr<CUIContainer>(content), UniString())};
    Ptr<CCountingItem> leaf{new CCountingItem};

    // The leaf takes key 0, so tests that add more children to this container start at 1.
    SWindowTree() { content->AddChild(Ptr<CUIItem>(leaf), 0); }
    // Destroys the whole tree from the window down. Tests put a tree in an inner scope when they
    // want the end of the window to happen at a known point.
    ~SWindowTree() { window->Destroy(); }
};

TEST_F(UIItem, NewItemRunsEachPassOnceUntilItChanges)
{
    Ptr<CCountingItem> item(new CCountingItem);
    // The item starts one version ahead of what both passes have noted, 1 against 0, so each pass
    // is due once. A pass returns true when it ran and false when its gate turned it away.
    EXPECT_EQ(item->m_version, 1);
    EXPECT_EQ(item->m_sizeVersion, 0);
    EXPECT_EQ(item->m_layoutVersion, 0);

    EXPECT_TRUE(item->PrecalculateSize());
    EXPECT_FALSE(item->PrecalculateSize());
    // The size pass and the layout pass keep separate notes, so having run the first does not
    // close the gate of the second.
    EXPECT_TRUE(item->Precalculate(Vec2(100.0f, 50.0f)));
    EXPECT_FALSE(item->Precalculate(Vec2(100.0f, 50.0f)));

    // Another area at the same version runs the pass and is kept.
    EXPECT_TRUE(item->Precalculate(Vec2(100.0f, 60.0f)));
    EXPECT_EQ(item->m_precalculatedSize, Vec2(100.0f, 60.0f));

    // One mark opens both gates again, even though the area stays at 100 by 60.
    item->SetNewVersion();
    EXPECT_TRUE(item->PrecalculateSize());
    EXPECT_TRUE(item->Precalculate(Vec2(100.0f, 60.0f)));
}

TEST_F(UIItem, ChangeMarkClearsTheLightFlagOnTheChangedChainOnly)
{
    SWindowTree tree;
    Ptr<CRecordingContainer> left(new CRecordingContainer);
    Ptr<CRecordingContainer> right(new CRecordingContainer);
    ASSERT_TRUE(tree.content->AddChild(Ptr<CUIItem>(left), 1));
    ASSERT_TRUE(tree.content->AddChild(Ptr<CUIItem>(right), 2));

    // Raises the light flag on the whole tree, so that a cleared flag afterwards shows exactly
    // where a change mark went.
    tree.window->SetNewVersionRecursive(true);
    for (CUIItem* item : std::initializer_list<CUIItem*>{tree.window.Get(), tree.content.Get(), tree.leaf.Get(),
                                                         left.Get(), right.Get()})
        EXPECT_TRUE(item->m_versionLight) << item->GetClassName();

    // Read after the recursive mark, which may itself move the versions.
    const int32_t rightVersion = right->m_version;
    const int32_t leafVersion = tree.leaf->m_version;
    // The change starts in left and climbs through the content to the window. The siblings right
    // and leaf lie beside that path, so both their flags and their versions must stay.
    ASSERT_TRUE(left->AddChild(Ptr<CUIItem>(new CCountingItem), 0));
    EXPECT_FALSE(left->m_versionLight);
    EXPECT_FALSE(tree.content->m_versionLight);
    EXPECT_FALSE(tree.window->m_versionLight);
    EXPECT_TRUE(right->m_versionLight);
    EXPECT_TRUE(tree.leaf->m_versionLight);
    EXPECT_EQ(right->m_version, rightVersion);
    EXPECT_EQ(tree.leaf->m_version, leafVersion);
}

TEST_F(UIItem, ObserverIsKeptOnceAndToldInRegistrationOrder)
{
    Ptr<CCountingItem> item(new CCountingItem);
    item->m_id = String("button");
    std::vector<std::string> record;
    CRecordingObserver first("first", record);
    CRecordingObserver second("second", record);

    item->SetObserver(&first);
    // A repeated observer is dropped: the list stays at one entry and the item's hook for a set
    // observer is not called again. Otherwise the observer would be told everything twice.
    item->SetObserver(&first);
    EXPECT_EQ(item->m_observers.Count(), 1u);
    EXPECT_EQ(item->m_observerSetCalls, 1);
    item->SetObserver(&second);

    EXPECT_TRUE(item->SetFocus(true, false));
    EXPECT_TRUE(item->SetFocus(true, false)); // unchanged: nobody is told
    EXPECT_TRUE(item->SetFocus(false, false));
    // Two events of two observers each make four lines; the repeated SetFocus(true) in the middle
    // adds none.
    EXPECT_EQ(record, (std::vector<std::string>{"first got button", "second got button", "first lost button",
                                                "second lost button"}));
}

TEST_F(UIItem, ItemRefusingFocusCanLoseItButNotGainIt)
{
    Ptr<CCountingItem> item(new CCountingItem);
    item->m_allowFocus = false;
    EXPECT_FALSE(item->SetFocus(true, true));
    EXPECT_FALSE(item->m_hasFocus);
    // The item has no focus to lose, yet the answer is false: the refusal is decided before the
    // equal flag could count as success. An accepting item in the same state answers true.
    EXPECT_FALSE(item->SetFocus(false, true));

    // Set by hand, as the item would refuse to gain the focus through SetFocus.
    item->m_hasFocus = true;
    EXPECT_TRUE(item->SetFocus(false, true));
    EXPECT_FALSE(item->m_hasFocus);
}

TEST_F(UIItem, PlainItemPassesItsOwnRectangleUp)
{
    SWindowTree tree;
    // No layout pass runs here, so the rectangle is written in directly.
    tree.leaf->m_layoutPosition = Vec2(5.0f, 40.0f);
    tree.leaf->m_layoutSize = Vec2(30.0f, 12.0f);
    // The rectangle passed in is far from the leaf's own, so the check below can tell which of the
    // two went up to the parent.
    tree.leaf->EnsureChildVisible(Vec2(1000.0f, 1000.0f), Vec2(1.0f, 1.0f), true, true);
    ASSERT_EQ(tree.content->m_ensureAsked.size(), 1u);
    EXPECT_EQ(tree.content->m_ensureAsked[0].m_position, Vec2(5.0f, 40.0f));
    EXPECT_EQ(tree.content->m_ensureAsked[0].m_size, Vec2(30.0f, 12.0f));

    // At the root the request stops.
    Ptr<CCountingItem> root(new CCountingItem);
    // There is no parent to ask and nothing to compare; the test is that the call returns.
    root->EnsureChildVisible(Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), true, true);
}

TEST_F(UIItem, MakeColorFadesOutsideAFocusedWindow)
{
    struct SCase
    {
        const char* what;
        bool inWindow;
        bool windowFocused;
        unsigned colour;
        unsigned expected;
    };
    // Only the alpha byte is scaled: 0x80 is 128, times 0.5 gives 64 or 0x40, times 0.25 gives 32
    // or 0x20. In the last row 3 times 0.5 is 1.5, which rounds up to 2.
    const SCase cases[] = {
        {"focused window: unchanged", true, true, 0x80123456u, 0x80123456u},
        {"window without focus: the window skin's factor", true, false, 0x80123456u, 0x40123456u},
        {"outside any window: the default skin's factor", false, false, 0x80123456u, 0x20123456u},
        {"rounded half up", true, false, 0x03FFFFFFu, 0x02FFFFFFu},
    };
    Ptr<CUIWindowSkin> windowSkin(new CUIWindowSkin);
    windowSkin->m_transparency = 0.5f;
    // A factor unlike the window skin's, so the result shows which skin was asked.
    DefaultSkin().m_transparency = 0.25f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWindowTree tree;
        tree.window->SetSkin(windowSkin);
        // The flag is written directly, since the colour depends on the window's state and not on
        // how it got there.
        tree.window->m_hasFocus = c.windowFocused;
        Ptr<CCountingItem> loose(new CCountingItem);
        // Both items live to the end of the loop body, so the reference stays good whichever is
        // chosen.
        CUIItem& item = c.inWindow ? static_cast<CUIItem&>(*tree.leaf) : static_cast<CUIItem&>(*loose);
        EXPECT_EQ(item.MakeColor(c.colour), c.expected);
    }
}

TEST_F(UIItem, DestroyLaterQueuesOnceAndDestroysAtTheNextPass)
{
    Ptr<CCountingItem> item(new CCountingItem);
    item->DestroyLater();
    item->DestroyLater();
    // The second call finds the item already marked and adds no second entry.
    EXPECT_EQ(GItemsToDestroyLater.Count(), 1u);
    EXPECT_TRUE(item->IsDestroyLater());
    EXPECT_EQ(item->m_destroyCalls, 0);

    CUIItem::PerformDestroy();
    EXPECT_EQ(item->m_destroyCalls, 1);
    EXPECT_TRUE(item->m_destroyed);
    EXPECT_FALSE(item->IsDestroyLater());
    // The queue was emptied by the first walk, so another one must not reach the item again.
    CUIItem::PerformDestroy();
    EXPECT_EQ(item->m_destroyCalls, 1);
}

TEST_F(UIItem, ItemQueuingItselfStaysAliveUntilThePass)
{
    const int before = GAliveTestItems;
    {
        Ptr<CCountingItem> item(new CCountingItem);
        // The queue takes a reference of its own. When the local pointer ends with the scope, that
        // reference is what keeps the item alive.
        item->DestroyLater(); // as a handler of the item would
    }
    // Fatal, because the next check reads the item through the queue and would touch freed memory
    // if it were gone.
    ASSERT_EQ(GAliveTestItems, before + 1);
    EXPECT_FALSE(static_cast<CCountingItem*>(GItemsToDestroyLater.begin()->Get())->m_destroyed);
    // The walk destroys the item and lets go of the last reference, so the count of living items
    // falls back.
    CUIItem::PerformDestroy();
    EXPECT_EQ(GAliveTestItems, before);
}

TEST_F(UIItem, SecondDestroyReturnsAtOnce)
{
    SWindowTree tree;
    Ptr<CUIItem> leaf(tree.leaf);
    leaf->Destroy();
    EXPECT_TRUE(tree.leaf->m_destroyed);
    EXPECT_TRUE(tree.leaf->m_parent.IsNull());
    EXPECT_FALSE(tree.content->m_children.Contains(leaf));
    // The container's records stay: containers remove children with
    // RemoveChild and destroy only whole trees.
    EXPECT_TRUE(tree.content->HasChild(leaf));

    // Links the destroyed leaf to a parent again, to make a second Destroy visible: if it did its
    // work once more, it would cut this link.
    leaf->SetParent(Ptr<CUIItem>(tree.content));
    leaf->Destroy();
    EXPECT_EQ(tree.leaf->m_parent.Get(), static_cast<CUIItem*>(tree.content.Get()));
    // The link is cut by hand, since Destroy no longer does it for an item already destroyed.
    leaf->SetParent(Ptr<CUIItem>());
}

TEST_F(UIItem, DestroyedWindowTreeIsFreedWithItsLastReference)
{
    const int before = GAliveTestItems;
    {
        Ptr<CRecordingContainer> content(new CRecordingContainer);
        Ptr<CCountedWindow> window(new CCountedWindow(Ptr<CUIContainer>(content), UniString()));
        Ptr<CRecordingContainer> inner(new CRecordingContainer);
        ASSERT_TRUE(content->AddChild(Ptr<CUIItem>(inner), 0));
        ASSERT_TRUE(inner->AddChild(Ptr<CUIItem>(new CCountingItem), 0));
        ASSERT_TRUE(inner->AddChild(Ptr<CUIItem>(new CCountingItem), 1));
        // The five are the content, the window, the inner container and its two leaves.
        ASSERT_EQ(GAliveTestItems, before + 5);
        window->Destroy();
    }
    // By now the local pointers are gone too. An item still counted here would mean that Destroy
    // left a link holding part of the tree.
    EXPECT_EQ(GAliveTestItems, before);
}

TEST_F(UIItem, WindowSkinSetsSpacingInsetAndNewVersionsBelow)
{
    SWindowTree tree;
    const int32_t versionBefore = tree.leaf->m_version;
    // Giving a new window the default skin changes nothing, so no mark goes down the tree and the
    // leaf keeps its version.
    tree.window->SetSkin(GUIFormsManager.m_defaultSkin);
    EXPECT_EQ(tree.leaf->m_version, versionBefore);

    struct SCase
    {
        const char* what;
        Vec2 windowSpacing;
        float spacing;
        Vec2 expected;
        float inset;
    };
    // In the first row the -1 in x alone switches to the default spacing: 13 goes into both axes
    // and the 3 in y is ignored. The second row takes 8 and 5 as they are, and the spacing of 13
    // plays no part. The button inset changes along with them.
    const SCase cases[] = {
        {"-1: the default spacing for both", Vec2(-1.0f, 3.0f), 13.0f, Vec2(13.0f, 13.0f), 9.0f},
        {"the skin's window spacing", Vec2(8.0f, 5.0f), 13.0f, Vec2(8.0f, 5.0f), 6.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        skin->m_windowSpacing = c.windowSpacing;
        skin->m_spacing = c.spacing;
        // Read anew in each row, because the row before has already raised the versions by one.
        const int32_t leafVersion = tree.leaf->m_version;
        const int32_t contentVersion = tree.content->m_version;
        tree.window->SetSkin(skin);
        EXPECT_EQ(tree.window->m_spacing, c.expected);
        EXPECT_EQ(tree.window->m_buttonInset, c.inset);
        // Exactly one step for the leaf and one for the content: a new skin marks each of them
        // once on the way down.
        EXPECT_EQ(tree.leaf->m_version, leafVersion + 1);
        EXPECT_EQ(tree.content->m_version, contentVersion + 1);
        EXPECT_EQ(tree.leaf->GetSkin().Get(), skin.Get());
    }
}

TEST_F(UIItem, WindowCaptionUnchangedAppliesNoChangeMark)
{
    SWindowTree tree;
    tree.window->SetCaption(UniString(L"Options"), 12);
    const int32_t version = tree.window->m_version;
    // Same text and same minimum, so the call must not mark the window, which would set off
    // another layout for nothing.
    tree.window->SetCaption(UniString(L"Options"), 12);
    EXPECT_EQ(tree.window->m_version, version);

    // The text is the same but the minimum goes from 12 to 14. That alone counts as a change and
    // marks the window once.
    tree.window->SetCaption(UniString(L"Options"), 14);
    EXPECT_EQ(tree.window->m_captionMinChars, 14);
    EXPECT_EQ(tree.window->m_version, version + 1);
}

TEST_F(UIItem, DestroyedWindowGivesTheFocusBack)
{
    // Declared outside the inner scope, so it outlives the window that hands the focus back to it.
    Ptr<CCountingItem> owner(new CCountingItem);
    {
        SWindowTree tree;
        // The hand-over happens when the scope ends and the tree's destructor destroys the window.
        tree.window->SetItemToLostFocus(Ptr<CUIItem>(owner));
    }
    EXPECT_TRUE(owner->m_hasFocus);

    Ptr<CCountingItem> gone(new CCountingItem);
    // An item that is itself destroyed before the window must not be given the focus, although the
    // window still holds it.
    gone->Destroy();
    {
        SWindowTree tree;
        tree.window->SetItemToLostFocus(Ptr<CUIItem>(gone));
    }
    EXPECT_FALSE(gone->m_hasFocus);
}

// The skin an item draws with is its window's as the chain stands now: after
// a move to another window, a change of a container above it, a new skin of
// its window and the end of its window. Each step reads the skin once before
// the next change, so a kept answer that missed the change shows.
TEST_F(UIItem, SkinFollowsTheChainAndTheWindowsSkinAfterEachChange)
{
    // The trees need different skins, so that after a move the answer tells the old window from
    // the new one.
    SWindowTree a, b;
    const Ptr<CUIWindowSkin> skinA(new CUIWindowSkin), skinA2(new CUIWindowSkin), skinB(new CUIWindowSkin);
    a.window->SetSkin(skinA);
    b.window->SetSkin(skinB);
    const Ptr<CRecordingContainer> inner(new CRecordingContainer);
    const Ptr<CCountingItem> deep(new CCountingItem);
    ASSERT_TRUE(inner->AddChild(Ptr<CUIItem>(deep), 0));
    // The skin expected wherever the chain does not end in a window.
    const Ptr<CUIWindowSkin> none = GUIFormsManager.m_defaultSkin;
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        // References to pointers that live outside the table. The entry a.leaf goes on naming the
        // same item after it has moved into the second window.
        const Ptr<CCountingItem>& item;
        const Ptr<CUIWindowSkin>& skin;
    };
    // The steps build on one another and must keep this order: each change starts from the tree
    // the step before it left.
    const SStep steps[] = {
        {"in its window", [] {}, a.leaf, skinA},
        {"its window's new skin", [&] { a.window->SetSkin(skinA2); }, a.leaf, skinA2},
        {"moved to another window",
         [&]
         {
             // The item leaves its old container first, so that no record of it stays behind
             // there. It goes in under key 1 because the second tree's own leaf holds key 0.
             ASSERT_TRUE(a.content->RemoveChild(Ptr<CUIItem>(a.leaf)));
             ASSERT_TRUE(b.content->AddChild(Ptr<CUIItem>(a.leaf), 1));
         },
         a.leaf, skinB},
        {"in no window", [] {}, deep, none},
        {"its container put into a window", [&] { ASSERT_TRUE(a.content->AddChild(Ptr<CUIItem>(inner), 2)); }, deep,
         skinA2},
        {"its container taken out", [&] { ASSERT_TRUE(a.content->RemoveChild(Ptr<CUIItem>(inner))); }, deep, none},
        {"its container in the other window", [&] { ASSERT_TRUE(b.content->AddChild(Ptr<CUIItem>(inner), 2)); }, deep,
         skinB},
        {"its window destroyed", [&] { b.window->Destroy(); }, deep, none},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        // A failed ASSERT inside a change returns from that lambda alone; the loop goes on, and
        // the skin is compared all the same.
        step.change();
        EXPECT_EQ(step.item->GetSkin().Get(), step.skin.Get());
    }
}

// The fade of an item's colours follows its window's focus as it stands now:
// after the window gains and loses the focus through SetFocus, a move to
// another window and the cut of its link. Each step asks before the next
// change, so an answer kept past a change shows.
TEST_F(UIItem, MakeColorFollowsTheWindowsFocusAfterEachChange)
{
    SWindowTree a, b;
    const Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
    skin->m_transparency = 0.5f;
    a.window->SetSkin(skin);
    b.window->SetSkin(skin);
    // Unlike the 0.5 of the window skin, so a colour faded outside any window, alpha 0x20, differs
    // from one faded in a window without focus, alpha 0x40.
    DefaultSkin().m_transparency = 0.25f;
    constexpr unsigned Colour = 0x80123456u, Faded = 0x40123456u, DefaultFaded = 0x20123456u;
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        unsigned expected;
        // What WindowGotFocus must answer, which is also false for an item in no window at all.
        bool focused;
    };
    // The window is focused a second time so that the move starts from an unfaded colour; a kept
    // answer would then show as 0x80 instead of 0x40. The last step likewise leaves a focused
    // window, and must end at 0x20.
    const SStep steps[] = {
        {"its window without focus", [] {}, Faded, false},
        {"its window focused", [&] { ASSERT_TRUE(a.window->SetFocus(true, false)); }, Colour, true},
        {"its window's focus gone", [&] { ASSERT_TRUE(a.window->SetFocus(false, false)); }, Faded, false},
        {"focused again", [&] { ASSERT_TRUE(a.window->SetFocus(true, false)); }, Colour, true},
        {"moved to a window without focus",
         [&]
         {
             // The leaf moves while its old window keeps the focus, so the fade has to come from
             // the new window's state.
             ASSERT_TRUE(a.content->RemoveChild(Ptr<CUIItem>(a.leaf)));
             ASSERT_TRUE(b.content->AddChild(Ptr<CUIItem>(a.leaf), 1));
         },
         Faded, false},
        {"that window focused", [&] { ASSERT_TRUE(b.window->SetFocus(true, false)); }, Colour, true},
        {"taken out of any window", [&] { ASSERT_TRUE(b.content->RemoveChild(Ptr<CUIItem>(a.leaf))); }, DefaultFaded,
         false},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(a.leaf->MakeColor(Colour), step.expected);
        // Asked beside the colour, because the two answers could go stale separately.
        EXPECT_EQ(a.leaf->WindowGotFocus(), step.focused);
    }
}
} // namespace
