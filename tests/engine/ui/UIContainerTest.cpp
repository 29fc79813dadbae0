// The container: children under order keys, the placement pass's order maps
// and focus key, the viewport and its scroll bars, visibility and scrolling
// into view, and global positions.
#include "tests/engine/ui/SkinTestSupport.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace
{
using UIContainer = TUIFixture<>;

// The children of an order map, in its order, as their ids.
std::vector<std::pair<int, std::string>> Entries(const CUIContainer::TOrderMap& map)
{
    std::vector<std::pair<int, std::string>> entries;
    // Read in the map's own order, so a comparison with the result tests the sequence as well as
    // the keys.
    for (const CUIContainer::TOrderMap::ElementType& entry : map)
        entries.emplace_back(entry.first, entry.second->m_id.c_str());
    return entries;
}

Ptr<CUIItem> Named(const char* id)
{
    // Each call makes a new item. Two items with the same id are still two different children,
    // since containers tell them apart by address.
    Ptr<CUIItem> item(new CCountingItem);
    item->m_id = String(id);
    return item;
}

TEST_F(UIContainer, AddChildRefusesAnItemWithAParentAndAKeyInUse)
{
    Ptr<CRecordingContainer> first(new CRecordingContainer);
    Ptr<CRecordingContainer> second(new CRecordingContainer);
    Ptr<CUIItem> a = Named("a");
    ASSERT_TRUE(first->AddChild(a, 3));
    // Read after the accepted add, so that the refused one can be shown to leave the version, the
    // records and both order maps untouched.
    const int32_t version = first->m_version;

    EXPECT_FALSE(second->AddChild(a, 0));
    EXPECT_FALSE(first->AddChild(Named("b"), 3)); // a new child, the key taken
    EXPECT_EQ(first->m_childInfo.Count(), 1u);
    EXPECT_EQ(first->m_version, version);
    EXPECT_TRUE(second->m_childInfo.Empty());
    EXPECT_EQ(Entries(first->m_order), (std::vector<std::pair<int, std::string>>{{3, "a"}}));
    // The reverse map holds the same children under negated keys, 3 as -3, so walking it upwards
    // gives the children from the last to the first.
    EXPECT_EQ(Entries(first->m_reverseOrder), (std::vector<std::pair<int, std::string>>{{-3, "a"}}));

    ASSERT_TRUE(first->RemoveChild(a));
    // The removal cleared the parent, which alone kept the second container from taking the child.
    // The first container has no record of it any more and refuses to remove it again.
    EXPECT_TRUE(second->AddChild(a, 0));
    EXPECT_FALSE(first->RemoveChild(a));
    first->Destroy();
    second->Destroy();
}

TEST_F(UIContainer, RemovingTheFocusedChildMovesTheFocusOnAndForgetsIt)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CUIItem> a = Named("a");
    ASSERT_TRUE(container->AddChild(a, 1));
    ASSERT_TRUE(container->AddChild(Named("b"), 2));
    // The focus and the mouse pointers are written by hand rather than reached by events. No focus
    // move is recorded before the removal, so the single one found below comes from RemoveChild().
    a->m_hasFocus = true;
    container->m_focusOrder = 1;
    container->m_pressedChild = a;
    container->m_hoveredChild = a;
    container->m_mouseOverChild = a;
    const int32_t version = container->m_version;

    ASSERT_TRUE(container->RemoveChild(a));
    EXPECT_FALSE(a->m_hasFocus);
    ASSERT_EQ(container->m_focusMoves.size(), 1u);
    // The move starts from the removed child and goes forward by order key. Its key must therefore
    // still be of use when the move is asked for, before the child is forgotten.
    EXPECT_EQ(container->m_focusMoves[0].m_from, a.Get());
    EXPECT_TRUE(container->m_focusMoves[0].m_forward);
    EXPECT_EQ(container->m_focusMoves[0].m_type, CUIItem::Order);
    // Pointers left to the removed child would send later mouse events to an item outside the
    // container.
    EXPECT_TRUE(container->m_pressedChild.IsNull());
    EXPECT_TRUE(container->m_hoveredChild.IsNull());
    EXPECT_TRUE(container->m_mouseOverChild.IsNull());
    EXPECT_TRUE(a->m_parent.IsNull());
    EXPECT_EQ(Entries(container->m_order), (std::vector<std::pair<int, std::string>>{{2, "b"}}));
    EXPECT_EQ(Entries(container->m_reverseOrder), (std::vector<std::pair<int, std::string>>{{-2, "b"}}));
    // A removal that succeeds marks the container as changed, so that its passes run again.
    EXPECT_GT(container->m_version, version);
    container->Destroy();
}

TEST_F(UIContainer, ClearedChildKeepsItsParentUntilReset)
{
    Ptr<CRecordingContainer> first(new CRecordingContainer);
    Ptr<CRecordingContainer> second(new CRecordingContainer);
    Ptr<CUIItem> a = Named("a");
    ASSERT_TRUE(first->AddChild(a, 0));
    a->m_hasFocus = true;
    first->m_focusOrder = 0;
    const int32_t version = first->m_version;

    // Unlike RemoveChild(), this drops the records without clearing the child's parent and without
    // a new version. With false the child isn't destroyed either.
    first->Clear(false);
    EXPECT_FALSE(a->m_hasFocus);
    EXPECT_EQ(first->m_focusOrder, -1);
    EXPECT_TRUE(first->m_childInfo.Empty());
    EXPECT_TRUE(first->m_order.Empty());
    EXPECT_EQ(first->m_version, version);
    EXPECT_FALSE(a->m_destroyed);
    // The child still names the first container as its parent, and AddChild() refuses an item that
    // has one, even though the first container holds no record of it. Cutting the parent by hand
    // makes the child free again.
    EXPECT_FALSE(second->AddChild(a, 0));
    a->SetParent(Ptr<CUIItem>());
    EXPECT_TRUE(second->AddChild(a, 0));
    first->Destroy();
    second->Destroy();
}

TEST_F(UIContainer, PlacementPassRebuildsBothOrderMaps)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CUIItem> a = Named("a");
    Ptr<CUIItem> b = Named("b");
    ASSERT_TRUE(container->AddChild(a, 1));
    ASSERT_TRUE(container->AddChild(b, 2));
    // A layout renumbers b's record.
    container->m_childInfo.Find(b)->second.m_order = 5;
    // The direct write marks nothing as changed; this gives the placement pass a new version to
    // run for.
    container->SetNewVersion();

    ASSERT_TRUE(container->Precalculate(Vec2(100.0f, 100.0f)));
    EXPECT_EQ(Entries(container->m_order), (std::vector<std::pair<int, std::string>>{{1, "a"}, {5, "b"}}));
    // With keys -5 and -1 the renumbered child comes first in the reverse map. An entry left at -2
    // would show here as a third element.
    EXPECT_EQ(Entries(container->m_reverseOrder), (std::vector<std::pair<int, std::string>>{{-5, "b"}, {-1, "a"}}));
    container->Destroy();
}

TEST_F(UIContainer, PlacementPassDropsAFocusKeyNoChildHolds)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CUIItem> a = Named("a");
    ASSERT_TRUE(container->AddChild(a, 1));
    // The only child holds key 1, so 7 points at nobody, as if the focused child had been lost
    // without a focus move.
    container->m_focusOrder = 7;
    ASSERT_TRUE(container->Precalculate(Vec2(10.0f, 10.0f)));
    // The key is dropped and the refocused container focuses its first child.
    EXPECT_TRUE(container->m_hasFocus);
    EXPECT_EQ(container->m_focusOrder, 1);
    EXPECT_TRUE(a->m_hasFocus);
    container->Destroy();
}

TEST_F(UIContainer, SizePassTakesBarsAndColoursFromTheSkin)
{
    DefaultSkin().m_scrollBarWidth = 12.0f;
    DefaultSkin().m_scrollBarGap = 3.0f;
    // Only the vertical bar gets a style, so the two bars take their thickness from different
    // places: the vertical from the style, FontHeight here, and the horizontal from the skin's
    // plain width of 12. The gap of 3 serves both.
    AddTaggedStyle(DefaultSkin(), "scroll_v_bg", 1);
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CCountingItem> child(new CCountingItem);
    ASSERT_TRUE(container->AddChild(Ptr<CUIItem>(child), 0));

    ASSERT_TRUE(container->PrecalculateSize());
    EXPECT_EQ(container->m_verticalBarThickness, FontHeight);
    EXPECT_EQ(container->m_horizontalBarThickness, 12.0f);
    EXPECT_EQ(container->m_verticalBarGap, 3.0f);
    EXPECT_EQ(container->m_horizontalBarGap, 3.0f);
    EXPECT_EQ(container->m_colorPrimary, static_cast<uint32_t>(VUIColorPrimary.GetInt()));
    // The container's size pass also ran the child's, since the child stands at a version it has
    // seen.
    EXPECT_EQ(child->m_sizeVersion, child->m_version);
    // Nothing changed since, so a second call runs no pass and says so.
    EXPECT_FALSE(container->PrecalculateSize());
    container->Destroy();
}

TEST_F(UIContainer, ViewportAndScrollBars)
{
    struct SCase
    {
        const char* what;
        Vec2 content;
        Vec2 area;
        bool vertical, horizontal;
        Vec2 viewport;
        Vec2 grownContent;    // content size afterwards
        float grownPreferred; // preferred (and minimum) width afterwards
    };
    // What one shown bar and its gap take from the view across it: 22.
    constexpr float Bar = 16.0f + 6.0f;
    // A bar takes room from the other axis, so one can call for the other. Content 190 x 300 in
    // 200 x 200 needs the vertical bar, which leaves a width of 178, less than 190, so the
    // horizontal one comes too. With 300 x 190 it happens the other way round, and only a second
    // look at the height finds it. Content equal to the area needs no bar.
    const SCase cases[] = {
        {"horizontal only", Vec2(300, 200), Vec2(200, 500), false, true, Vec2(200, 478), Vec2(300, 200), 100},
        {"area.x -1 grows", Vec2(100, 300), Vec2(-1, 200), true, false, Vec2(100, 200), Vec2(100 + Bar, 300),
         100 + Bar},
        {"area.x -2 shrinks", Vec2(100, 300), Vec2(-2, 200), true, false, Vec2(100 - Bar, 200), Vec2(100, 300), 100},
        {"the vertical bar makes the horizontal one needed", Vec2(190, 300), Vec2(200, 200), true, true,
         Vec2(200 - Bar, 200 - Bar), Vec2(190, 300), 100},
        {"the second round adds the vertical bar", Vec2(300, 190), Vec2(200, 200), true, true,
         Vec2(200 - Bar, 200 - Bar), Vec2(300, 190), 100},
        {"area no smaller", Vec2(100, 100), Vec2(100, 120), false, false, Vec2(100, 120), Vec2(100, 100), 100},
        {"both negative", Vec2(100, 100), Vec2(-1, -1), false, false, Vec2(-1, -1), Vec2(100, 100), 100},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CRecordingContainer> container(new CRecordingContainer);
        container->m_contentSize = c.content;
        // Starting sizes for the growth test. With area.x at -1 the width is open, so the content,
        // preferred and minimum widths grow from 100 to 122 and the view keeps 100. With -2
        // nothing grows and the view shrinks to 78.
        container->m_preferredSize = Vec2(100, 50);
        container->m_minSize = Vec2(100, 50);
        container->m_scrollFraction = Vec2(0.5f, 0.5f);
        container->CalculateViewport(c.area);
        EXPECT_EQ(container->m_verticalBarShown, c.vertical);
        EXPECT_EQ(container->m_horizontalBarShown, c.horizontal);
        EXPECT_EQ(container->m_viewport, c.viewport);
        EXPECT_EQ(container->m_contentSize, c.grownContent);
        EXPECT_EQ(container->m_preferredSize.x, c.grownPreferred);
        EXPECT_EQ(container->m_minSize.x, c.grownPreferred);
        // A maximum of -1 means none is set. Adding 22 to it would turn it into a real limit of
        // 21.
        EXPECT_EQ(container->m_maxSize.x, -1.0f);
        // The scroll fraction survives only on an axis whose bar is shown; on the other it goes
        // back to 0, so that no hidden offset stays behind.
        EXPECT_EQ(container->m_scrollFraction.x, c.horizontal ? 0.5f : 0.0f);
        EXPECT_EQ(container->m_scrollFraction.y, c.vertical ? 0.5f : 0.0f);
        // Thumb half lengths: (L - 4) / (2 x content / viewport).
        const Vec2 v = container->m_viewport;
        // Checked only for a bar that is shown. The whole thumb takes the same share of the track
        // as the view does of the content: a view of 200 on a content of 300 gives two thirds of
        // it.
        if (c.vertical)
        {
            EXPECT_FLOAT_EQ(container->m_verticalThumbHalf,
                            (v.y + container->m_horizontalGapShown - 4.0f) / (2.0f * c.grownContent.y / v.y));
        }
        if (c.horizontal)
        {
            EXPECT_FLOAT_EQ(container->m_horizontalThumbHalf,
                            (v.x + container->m_verticalGapShown - 4.0f) / (2.0f * c.grownContent.x / v.x));
        }
    }
}

TEST_F(UIContainer, GrowingForABarMovesAMaximumThatIsSet)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->m_contentSize = Vec2(300, 100);
    container->m_preferredSize = Vec2(300, 100);
    container->m_minSize = Vec2(300, 100);
    container->m_maxSize = Vec2(-1, 400);
    // The width of 300 doesn't fit in 200, so the horizontal bar is shown. The height is open, so
    // the bar adds its 22 below the content instead of covering part of it: 100 becomes 122 and
    // the view still shows 100.
    container->CalculateViewport(Vec2(200, -1));
    EXPECT_TRUE(container->m_horizontalBarShown);
    EXPECT_EQ(container->m_contentSize.y, 122.0f);
    EXPECT_EQ(container->m_preferredSize.y, 122.0f);
    EXPECT_EQ(container->m_minSize.y, 122.0f);
    // The maximum height is set, so it moves with the others from 400 to 422; left alone, it would
    // allow 22 less for the content itself.
    EXPECT_EQ(container->m_maxSize.y, 422.0f);
    EXPECT_EQ(container->m_viewport, Vec2(200, 100));
    // Goes by the grown preferred size and adds the bar's 22 once more to the height, 122 + 22 =
    // 144. The width stays 300, as no vertical bar is shown.
    EXPECT_EQ(container->SizePrefferedWithoutScrollbars(), Vec2(300, 144));
}

// A container showing 100 x 100 of a 100 x 400 content (vertical bar only).
Ptr<CRecordingContainer> TallContainer(float fraction)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    // The vertical bar narrows the view from 100 to 78, which this width just fits, so no
    // horizontal bar follows.
    container->m_contentSize = Vec2(78, 400);
    container->CalculateViewport(Vec2(100, 100));
    // The scroll range is 400 - 100 = 300, so a fraction of 0.5 means that the view starts at 150.
    container->m_scrollFraction.y = fraction;
    return container;
}

TEST_F(UIContainer, WithoutBarsEveryRectangleIsVisible)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->m_contentSize = Vec2(50, 50);
    container->CalculateViewport(Vec2(100, 100));
    // Without bars nothing can be scrolled out of view, so the position isn't looked at. The last
    // argument asks for the test all the same, and then (5000, 5000) lies outside.
    EXPECT_TRUE(container->IsChildVisible(Vec2(5000, 5000), Vec2(1, 1), true, true, false));
    EXPECT_FALSE(container->IsChildVisible(Vec2(5000, 5000), Vec2(1, 1), true, true, true));
    EXPECT_TRUE(container->IsWholeChildVisible(Vec2(0, 0), Vec2(100, 100)));
    // The whole rectangle must fit: 100 wide fills the view exactly and passes, 101 does not.
    EXPECT_FALSE(container->IsWholeChildVisible(Vec2(0, 0), Vec2(101, 100)));

    Ptr<CRecordingContainer> tall = TallContainer(0.5f);                              // shows 150 ... 250
    EXPECT_TRUE(tall->IsChildVisible(Vec2(0, 250), Vec2(1, 10), false, true, false)); // touching
    EXPECT_FALSE(tall->IsChildVisible(Vec2(0, 251), Vec2(1, 10), false, true, false));
    EXPECT_TRUE(tall->IsChildVisible(Vec2(0, 251), Vec2(1, 10), false, false, false)); // test not asked
}

TEST_F(UIContainer, EnsureChildVisibleScrollsTheLeastAndPassesItsRectangleUp)
{
    struct SCase
    {
        const char* what;
        float fraction;
        float top, height;
        float expected;
    };
    // The range is 300. Below: the bottom is 180 + 40 = 220, so the view must start at 120, and
    // 120 / 300 = 0.4. Above: 60 / 300 = 0.2. A rectangle from 100 to 300 covers the view of 150
    // to 250, so no scroll could show more of it. Beyond the end, (510 - 100) / 300 is above 1 and
    // is cut to 1.
    const SCase cases[] = {
        {"covering the view stays", 0.5f, 100, 200, 0.5f},
        {"below aligns to the bottom", 0.0f, 180, 40, 0.4f}, // S = 220 - 100 of 300
        {"above aligns to the top", 1.0f, 60, 20, 0.2f},     // S = 60 of 300
        {"inside stays", 0.5f, 160, 20, 0.5f},
        {"beyond the end is limited", 0.0f, 500, 10, 1.0f},
        {"before the start is limited", 0.5f, -30, 10, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CRecordingContainer> parent(new CRecordingContainer);
        Ptr<CRecordingContainer> container = TallContainer(c.fraction);
        ASSERT_TRUE(parent->AddChild(Ptr<CUIItem>(container), 0));
        // The place the container itself has in its parent, chosen unlike any rectangle in the
        // table so that the two can't be mistaken for each other.
        container->m_layoutPosition = Vec2(7, 8);
        container->m_layoutSize = Vec2(100, 100);
        container->EnsureChildVisible(Vec2(0, c.top), Vec2(10, c.height), true, true);
        EXPECT_FLOAT_EQ(container->m_scrollFraction.y, c.expected);
        // The parent is asked once in each case, also where this container had nothing to scroll,
        // since the container may itself be out of its parent's view. It is given the container's
        // own rectangle, not the child's.
        ASSERT_EQ(parent->m_ensureAsked.size(), 1u);
        EXPECT_EQ(parent->m_ensureAsked[0].m_position, Vec2(7, 8));
        EXPECT_EQ(parent->m_ensureAsked[0].m_size, Vec2(100, 100));
        parent->Destroy();
    }
}

TEST_F(UIContainer, EnsureChildVisibleWithoutScrollRangeGivesOne)
{
    // Both bars, the horizontal range zero: 0 / 0 is not a number.
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    container->m_contentSize = Vec2(78, 400);
    container->CalculateViewport(Vec2(100, 100));
    // The content is exactly as wide as the view, 78, so CalculateViewport() shows no horizontal
    // bar. Setting it by hand makes the call work on a range of 78 - 78 = 0.
    container->m_horizontalBarShown = true;
    container->EnsureChildVisible(Vec2(0, 0), Vec2(10, 10), true, true);
    // Not a number compares unequal to everything, itself included, so this also shows that none
    // is left in the fraction to spread into later positions.
    EXPECT_EQ(container->m_scrollFraction.x, 1.0f);
    EXPECT_EQ(container->m_scrollFraction.y, 0.0f);
}

TEST_F(UIContainer, ChildGlobalPositionAddsCellsAndOffsetsLessScroll)
{
    Ptr<CRecordingContainer> content(new CRecordingContainer);
    Ptr<CCountedWindow> window(new CCountedWindow(Ptr<CUIContainer>(content), UniString()));
    // The content starts right of the left spacing and below the caption and the top spacing: (100
    // + 4, 50 + 24 + 4) = (104, 78).
    window->m_position = Vec2(100, 50);
    window->m_captionSize = Vec2(0, 24);
    window->m_spacing = Vec2(4, 4);
    Ptr<CRecordingContainer> inner(new CRecordingContainer);
    Ptr<CUIItem> leaf = Named("leaf");
    ASSERT_TRUE(content->AddChild(Ptr<CUIItem>(inner), 0));
    ASSERT_TRUE(inner->AddChild(leaf, 0));

    // The records are filled in by hand and no placement pass is run, so the sum below depends on
    // these numbers alone.
    CUIContainer::CChildInfo& innerRecord = content->m_childInfo.Find(Ptr<CUIItem>(inner))->second;
    innerRecord.m_cellPosition = Vec2(10, 20);
    innerRecord.m_itemPosition = Vec2(1, 2);
    content->m_contentSize = Vec2(78, 400);
    content->CalculateViewport(Vec2(100, 100)); // vertical bar only, range 300
    // Scrolls the content by half of its range of 300, which moves what lies inside it up by 150.
    content->m_scrollFraction.y = 0.5f;
    CUIContainer::CChildInfo& leafRecord = inner->m_childInfo.Find(leaf)->second;
    leafRecord.m_cellPosition = Vec2(30, 40);
    leafRecord.m_itemPosition = Vec2(3, 4);

    // Window content at (104, 78); inner at + (11, 22) - (0, 150); leaf at + (33, 44).
    EXPECT_EQ(inner->GetChildGlobalPosition(leaf), Vec2(104 + 11 + 33, 78 + 22 - 150 + 44));
    // An item the container doesn't hold gives a zero position instead of a failure.
    EXPECT_EQ(inner->GetChildGlobalPosition(Named("stranger")), Vec2(0, 0));
    window->Destroy();
}
} // namespace

// --- The flat child records ---

namespace
{
// The records' items and the map's, each in its own order.
std::vector<const CUIItem*> RecordItems(CUIContainer& container)
{
    std::vector<const CUIItem*> items;
    for (CUIContainer::CChildInfo* record : container.ChildRecords())
        items.push_back(record->m_item.Get());
    return items;
}
// The links' items, each checked to be its record's child.
std::vector<const CUIItem*> LinkItems(CUIContainer& container)
{
    std::vector<const CUIItem*> items;
    const CUIContainer::TChildLinks& links = container.ChildLinks();
    // A differing count is reported, but the test goes on, so the loop is bounded by both counts
    // and can't run past the shorter list.
    EXPECT_EQ(links.Count(), container.ChildRecords().Count());
    for (uint32_t i = 0; i < links.Count() && i < container.ChildRecords().Count(); ++i)
    {
        EXPECT_EQ(links[i].m_item, container.ChildRecords()[i]->m_item.Get());
        items.push_back(links[i].m_item);
    }
    return items;
}
std::vector<const CUIItem*> MapItems(const CUIContainer& container)
{
    // Reads the map itself, which the flat lists are checked against. Its keys are item pointers,
    // so the walk goes by address and not by order key.
    std::vector<const CUIItem*> items;
    for (const CUIContainer::TChildInfoMap::ElementType& record : container.m_childInfo)
        items.push_back(record.first.Get());
    return items;
}
} // namespace

TEST_F(UIContainer, ChildRecordsFollowTheChildrenThroughEveryKindOfChange)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    std::vector<Ptr<CUIItem>> items;
    // Five items, of which the first step adds only four; the last is kept for the add that
    // follows a removal.
    for (const char* id : {"a", "b", "c", "d", "e"})
        items.push_back(Named(id));
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        size_t count;
    };
    // The steps build on each other in one container, and count is the total after each: 4, then 3
    // after the removal, 3 through both refusals, 4 with e added, 5 with b written back, 0 after
    // the clear and 2 at the end.
    const std::vector<SStep> steps = {
        {"added in turn",
         [&]
         {
             for (size_t i = 0; i < 4; ++i)
                 container->AddChild(items[i], int(i));
         },
         4},
        {"a middle child removed", [&] { container->RemoveChild(items[1]); }, 3},
        {"a refused add", [&] { container->AddChild(items[0], 9); }, 3},
        {"a refused removal", [&] { container->RemoveChild(items[1]); }, 3},
        {"added after a removal", [&] { container->AddChild(items[4], 7); }, 4},
        {"written into the map directly",
         [&]
         {
             items[1]->SetParent(Ptr<CUIItem>(container.Get()));
             // Goes round AddChild(), so no method of the container is told of the new child. The
             // flat lists must notice it by themselves, and they read the item from the record,
             // which is why m_item is filled in as well.
             container->m_childInfo[items[1]].m_item = items[1];
         },
         5},
        {"a record's value rewritten", [&] { container->m_childInfo[items[2]].m_order = 40; }, 5},
        {"cleared", [&] { container->Clear(false); }, 0},
        {"added after the clear",
         [&]
         {
             // Clear() left each child its parent, and AddChild() would refuse them all without
             // this.
             for (const Ptr<CUIItem>& item : items)
                 item->SetParent(Ptr<CUIItem>());
             container->AddChild(items[3], 1);
             container->AddChild(items[0], 2);
         },
         2},
    };
    for (const SStep& step : steps)
    {
        // Read between the changes too, so that the next one finds them in step.
        RecordItems(*container);
        // The lists have just been read and are in step, so a list kept from before this change
        // would show in the comparisons below.
        step.change();
        EXPECT_EQ(RecordItems(*container), MapItems(*container)) << step.what;
        EXPECT_EQ(LinkItems(*container), MapItems(*container)) << step.what;
        EXPECT_EQ(container->ChildRecords().Count(), step.count) << step.what;
    }
    container->Destroy();
}

TEST_F(UIContainer, AWalkWhoseVisitChangesTheChildrenGoesOnAfterTheVisitedChild)
{
    // By address, so that the walk's order is known.
    struct SCase
    {
        const char* what;
        size_t changedAt; // the visit that changes the children
        int removed;      // the index of the child it removes, -1 none
        bool adds;        // it adds a child
    };
    // With the children numbered by address, removing 3 during the visit to 1 gives 0, 1, 2, 4.
    // Removing 2 during its own visit loses none of the others. An added child is met only if its
    // address lies after the visited one, which the test can't choose.
    const SCase cases[] = {
        {"a later child removed", 1, 3, false},
        {"the visited child removed", 2, 2, false},
        {"a child added", 0, -1, true},
        {"one removed, one added", 3, 0, true},
    };
    for (const SCase& c : cases)
    {
        Ptr<CRecordingContainer> container(new CRecordingContainer);
        std::vector<Ptr<CUIItem>> items;
        for (int i = 0; i < 5; ++i)
        {
            items.push_back(Named("child"));
            container->AddChild(items.back(), i);
        }
        // Taken before the walk, since the indexes in the table refer to the children as they were
        // at its start.
        std::vector<const CUIItem*> order = MapItems(*container);
        Ptr<CUIItem> added = Named("added");
        std::vector<const CUIItem*> visited;
        container->ForEachChild(
            [&](CUIItem& child)
            {
                visited.push_back(&child);
                // The visit is already counted here, so changedAt 0 acts on the first one. The
                // change is made in that single visit.
                if (visited.size() != c.changedAt + 1)
                    return;
                // The items vector still holds the child, so it stays alive after the removal,
                // even when it is the one being visited.
                if (c.removed >= 0)
                    container->RemoveChild(Ptr<CUIItem>(const_cast<CUIItem*>(order[size_t(c.removed)])));
                // Key 99 is free, as the children hold 0 to 4; a key in use would have the add
                // refused.
                if (c.adds)
                    container->AddChild(added, 99);
            });
        // Every child visited once at most, in address order; each child
        // present after the change and after the visited one is met.
        std::vector<const CUIItem*> expected(order.begin(), order.begin() + long(c.changedAt) + 1);
        for (const CUIItem* item : MapItems(*container))
        {
            // std::less orders any two pointers, while a plain < between separate objects has no
            // specified result. The last expected child may have been removed, but its address
            // still marks where the walk goes on.
            if (std::less<const CUIItem*>()(expected.back(), item))
                expected.push_back(item);
        }
        EXPECT_EQ(visited, expected) << c.what;
        container->Destroy();
    }
}

// --- The child gates read from the records ---

namespace
{
// Counts the placement passes that reach it.
class CPlacementCounter : public CCountingItem
{
public:
    bool Precalculate(const Vec2& area) override
    {
        // Counted before the base class decides, so a call that turns out to have nothing to do is
        // counted as well.
        ++m_calls;
        return CUIItem::Precalculate(area);
    }
    int m_calls = 0;
};
} // namespace

TEST_F(UIContainer, PlacementGateRunsThePassOnlyForANewVersionOrArea)
{
    struct SCase
    {
        const char* what;
        bool newVersion;
        Vec2 area;
        bool runs;
    };
    const Vec2 seen(40.0f, 20.0f);
    // The item has been placed at 40 x 20. Either a version it hasn't seen or a change in one side
    // of the area, 40 to 41 or 20 to 21, must be enough to run the pass.
    const SCase cases[] = {
        {"nothing changed", false, seen, false},
        {"a new version", true, seen, true},
        {"a new width", false, Vec2(41.0f, 20.0f), true},
        {"a new height", false, Vec2(40.0f, 21.0f), true},
    };
    for (const SCase& c : cases)
    {
        Ptr<CPlacementCounter> item(new CPlacementCounter);
        ASSERT_TRUE(CUIContainer::ChildPlacementPass(*item, seen)) << c.what;
        // The first placement only brings the item in step with the area; it must not count in the
        // case itself.
        item->m_calls = 0;
        if (c.newVersion)
            ++item->m_version;
        EXPECT_EQ(CUIContainer::ChildPlacementPass(*item, c.area), c.runs) << c.what;
        // A count of 0 shows that the gate left Precalculate() uncalled, not that it was called
        // and answered false.
        EXPECT_EQ(item->m_calls, c.runs ? 1 : 0) << c.what;
        // The pass that ran has stored its version and area, so the same question again finds
        // nothing to do.
        EXPECT_FALSE(CUIContainer::ChildPlacementPass(*item, c.area)) << c.what;
        item->Destroy();
    }
}

TEST_F(UIContainer, ALinkNamesItsChildAsAContainerOnlyWhenItIsOne)
{
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CRecordingContainer> inner(new CRecordingContainer);
    Ptr<CCountingItem> leaf(new CCountingItem);
    ASSERT_TRUE(container->AddChild(Ptr<CUIItem>(inner), 0));
    ASSERT_TRUE(container->AddChild(Ptr<CUIItem>(leaf), 1));
    for (CUIContainer::CChildLink& link : container->ChildLinks())
    {
        // Both sides of the choice need one type, so the inner container is cast to its base
        // class; for the leaf the link must answer null.
        CUIContainer* expected = link.m_item == inner.Get() ? static_cast<CUIContainer*>(inner.Get()) : nullptr;
        EXPECT_EQ(link.Container(), expected);
        // Found once, answered the same again.
        EXPECT_EQ(link.Container(), expected);
    }
    container->Destroy();
}

TEST_F(UIContainer, AChildsPassesThroughItsLinkRunAfterEveryKindOfChangeToItsGates)
{
    // A container holding an inner container (with a leaf) and a leaf; the
    // link's answer after each change is both the table's and the one the
    // child's fields give by the gates' rule.
    struct STree
    {
        // The item below is a child of inner, not of outer, so it has no link in outer. A mark on
        // it can show there only through inner.
        Ptr<CRecordingContainer> outer{new CRecordingContainer};
        Ptr<CRecordingContainer> inner{new CRecordingContainer};
        Ptr<CCountingItem> below{new CCountingItem};
        Ptr<CCountingItem> leaf{new CCountingItem};
    };
    const Vec2 area(40.0f, 20.0f);
    const Vec2 other(30.0f, 20.0f);
    struct SCase
    {
        const char* what;
        std::function<void(STree&)> change;
        Vec2 asked;
        int innerRuns;
        int leafRuns;
    };
    // The numbers are the passes that ran: 2 for size and placement, 1 for placement alone, 0 for
    // none. A mark below the child counts as one on the child, since it moves the version of the
    // parents too. A new area alone costs just the placement.
    const SCase cases[] = {
        {"nothing changed", [](STree&) {}, area, 0, 0},
        {"a change mark on the child", [](STree& t) { t.inner->SetNewVersion(); }, area, 2, 0},
        {"a change mark below the child", [](STree& t) { t.below->SetNewVersion(); }, area, 2, 0},
        {"the child placed elsewhere at another area", [&](STree& t) { t.leaf->Precalculate(other); }, area, 0, 1},
        {"a recursive mark of the child", [](STree& t) { t.inner->SetNewVersionRecursive(false); }, area, 2, 0},
        {"a recursive mark of the container", [](STree& t) { t.outer->SetNewVersionRecursive(false); }, area, 2, 2},
        {"another area", [](STree&) {}, other, 1, 1},
        {"the child destroyed, then placed elsewhere",
         [&](STree& t)
         {
             t.leaf->Destroy();
             // The leaf now stands at 30 x 20, placed by someone other than its container. Asked
             // at 40 x 20 again, the link must not rely on the area it gave last.
             t.leaf->Precalculate(other);
         },
         area, 0, 1},
        {"the child's parent cut by hand, then placed elsewhere",
         [&](STree& t)
         {
             t.leaf->SetParent(Ptr<CUIItem>());
             // The leaf's record stays in the container although the leaf has no parent, so
             // nothing it does can reach the container by way of its parent.
             t.leaf->Precalculate(other);
         },
         area, 0, 1},
    };
    // What the child's own gates say: both passes at a version they have
    // not seen, the placement also at an area it has not seen.
    const auto byFields = [](const CUIItem& item, const Vec2& at)
    {
        return (item.m_version != item.m_sizeVersion ? 1 : 0) +
               (item.m_version != item.m_layoutVersion || !(at == item.m_precalculatedSize) ? 1 : 0);
    };
    for (const SCase& c : cases)
    {
        STree t;
        ASSERT_TRUE(t.outer->AddChild(Ptr<CUIItem>(t.inner), 0));
        ASSERT_TRUE(t.outer->AddChild(Ptr<CUIItem>(t.leaf), 1));
        ASSERT_TRUE(t.inner->AddChild(Ptr<CUIItem>(t.below), 0));
        const auto ask = [&](const Vec2& at, int& innerRuns, int& leafRuns)
        {
            for (CUIContainer::CChildLink& link : t.outer->ChildLinks())
            {
                // Worked out before the passes run, since they bring these fields up to date and
                // the answer would then be 0.
                const int expected = byFields(*link.m_item, at);
                const int runs = t.outer->ChildPasses(link, at);
                EXPECT_EQ(runs, expected) << c.what;
                (link.m_item == static_cast<CUIItem*>(t.inner.Get()) ? innerRuns : leafRuns) = runs;
            }
        };
        int innerRuns = 0, leafRuns = 0;
        ask(area, innerRuns, leafRuns);
        // New children need both passes, 2 + 2 = 4. The second round gives 0, so whatever runs
        // after the change is due to the change.
        ASSERT_EQ(innerRuns + leafRuns, 4) << c.what;
        ask(area, innerRuns, leafRuns);
        ASSERT_EQ(innerRuns + leafRuns, 0) << c.what;
        c.change(t);
        ask(c.asked, innerRuns, leafRuns);
        EXPECT_EQ(innerRuns, c.innerRuns) << c.what;
        EXPECT_EQ(leafRuns, c.leafRuns) << c.what;
        // Asked again at the same area, both links must be quiet, which shows that the passes also
        // updated what the links compare.
        ask(c.asked, innerRuns, leafRuns);
        EXPECT_EQ(innerRuns + leafRuns, 0) << c.what << ": asked again";
        t.outer->Destroy();
    }
}

TEST_F(UIContainer, AChildPassThatAddsSiblingsThroughItsLinkLeavesTheMovedLinksAlone)
{
    // A child whose size pass fills its container, so that the links move.
    class CFillingItem : public CCountingItem
    {
    public:
        bool PrecalculateSize() override
        {
            // Without a new version the base class runs no pass, and the item then adds nothing.
            if (!CUIItem::PrecalculateSize())
                return false;
            // Keys 1 to 40, as the filling item itself has key 0. Forty new children are meant to
            // outgrow the room of the list that the link lies in.
            for (int i = 1; i <= 40; ++i)
                m_container->AddChild(Ptr<CUIItem>(new CCountingItem), i);
            return true;
        }
        CUIContainer* m_container = nullptr;
    };
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CFillingItem> filler(new CFillingItem);
    filler->m_container = container.Get();
    ASSERT_TRUE(container->AddChild(Ptr<CUIItem>(filler), 0));
    // A reference into the list of links. The pass below changes that list while the link is in
    // use, so the test doesn't touch it afterwards and fetches the links again.
    CUIContainer::CChildLink& link = container->ChildLinks()[0];
    EXPECT_EQ(container->ChildPasses(link, Vec2(10.0f, 10.0f)), 2);
    // Made anew, with every child, each asked for the first time.
    int ran = 0;
    for (CUIContainer::CChildLink& each : container->ChildLinks())
        ran += container->ChildPasses(each, Vec2(10.0f, 10.0f));
    EXPECT_EQ(container->ChildLinks().Count(), 41u);
    // The 40 new children run two passes each, which makes 80. The filling item adds none, so the
    // two passes it ran earlier were not forgotten when the links moved.
    EXPECT_EQ(ran, 80);
    container->Destroy();
}

TEST_F(UIContainer, ASizePassThatRemovesASiblingEndsNoWalkOnAFreedRecord)
{
    // A child whose size pass takes every other child out of its container.
    class CPruningItem : public CCountingItem
    {
    public:
        bool PrecalculateSize() override
        {
            if (!CUIItem::PrecalculateSize())
                return false;
            // Runs while the container walks its children, and takes away records that the walk
            // may have passed or may still have before it.
            for (const Ptr<CUIItem>& other : m_others)
                m_container->RemoveChild(other);
            return true;
        }
        CUIContainer* m_container = nullptr;
        // Keeps the removed items alive, so that only their records in the container go away
        // during the walk.
        std::vector<Ptr<CUIItem>> m_others;
    };
    Ptr<CRecordingContainer> container(new CRecordingContainer);
    Ptr<CPruningItem> pruner(new CPruningItem);
    pruner->m_container = container.Get();
    ASSERT_TRUE(container->AddChild(Ptr<CUIItem>(pruner), 0));
    for (int i = 1; i < 6; ++i)
    {
        pruner->m_others.push_back(Named("other"));
        ASSERT_TRUE(container->AddChild(pruner->m_others.back(), i));
    }
    ASSERT_TRUE(container->PrecalculateSize());
    EXPECT_EQ(container->ChildRecords().Count(), 1u);
    EXPECT_EQ(pruner->m_sizeVersion, pruner->m_version);
    // The removals marked the container: one more pass, then none.
    EXPECT_TRUE(container->PrecalculateSize());
    EXPECT_FALSE(container->PrecalculateSize());
    container->Destroy();
}

TEST_F(UIContainer, ASizePassRunsTheSizePassOfEveryChildWhoseVersionMovedAndNoOther)
{
    // Counts the size passes that ran in it.
    class CSizeCounter : public CCountingItem
    {
    public:
        bool PrecalculateSize() override
        {
            // Only passes that really ran are counted; a call at a version already seen leaves
            // here.
            if (!CUIItem::PrecalculateSize())
                return false;
            ++m_runs;
            // The function is taken out of the member before it is called, so a pass started from
            // within it can't run it a second time.
            if (m_onPass)
                std::exchange(m_onPass, nullptr)();
            return true;
        }
        int m_runs = 0;
        std::function<void()> m_onPass; // run once, by the next pass
    };
    // A container holding an inner container (with a leaf below) and two
    // leaves; each case changes something, marks the container and runs
    // its size pass, and tells how many times each child's pass ran.
    struct STree
    {
        Ptr<CRecordingContainer> outer{new CRecordingContainer};
        Ptr<CRecordingContainer> inner{new CRecordingContainer};
        Ptr<CSizeCounter> below{new CSizeCounter};
        Ptr<CSizeCounter> a{new CSizeCounter};
        Ptr<CSizeCounter> b{new CSizeCounter};
        // Made with the others but not part of the tree at first; some of the cases add it. The
        // item named other is only ever a parent that the outer container doesn't know.
        Ptr<CSizeCounter> added{new CSizeCounter};
        Ptr<CRecordingContainer> other{new CRecordingContainer};
        void Pass()
        {
            // The container needs a new version of its own, or its size pass would end at once
            // without looking at its children.
            outer->SetNewVersion();
            outer->PrecalculateSize();
        }
    };
    struct SCase
    {
        const char* what;
        std::function<void(STree&)> change;
        // The runs expected in each child, summed over the passes that the change makes itself and
        // the one made after it.
        int below, a, b, added;
    };
    // Two marks before a pass still cost one run, since the pass compares versions and doesn't
    // count marks. A mark on the item below must bring a run there although the outer container
    // holds only its parent.
    const SCase cases[] = {
        {"nothing changed", [](STree&) {}, 0, 0, 0, 0},
        {"a change mark on a child", [](STree& t) { t.a->SetNewVersion(); }, 0, 1, 0, 0},
        {"a change mark below a child", [](STree& t) { t.below->SetNewVersion(); }, 1, 0, 0, 0},
        {"the same child marked twice", [](STree& t) { t.a->SetNewVersion(), t.a->SetNewVersion(); }, 0, 1, 0, 0},
        {"two children marked", [](STree& t) { t.a->SetNewVersion(), t.b->SetNewVersion(); }, 0, 1, 1, 0},
        {"a recursive mark of a child", [](STree& t) { t.inner->SetNewVersionRecursive(false); }, 1, 0, 0, 0},
        {"a recursive mark of the container", [](STree& t) { t.outer->SetNewVersionRecursive(false); }, 1, 1, 1, 0},
        {"a child added", [](STree& t) { t.outer->AddChild(Ptr<CUIItem>(t.added), 5); }, 0, 0, 0, 1},
        {"a marked child whose pass adds a sibling",
         [](STree& t)
         {
             // The sibling joins while the container is already walking its children. It must get
             // its own size pass before that same pass ends, as no other follows in this case.
             t.a->m_onPass = [&t] { t.outer->AddChild(Ptr<CUIItem>(t.added), 5); };
             t.a->SetNewVersion();
         },
         0, 1, 0, 1},
        {"a child removed, another added, then a mark",
         [](STree& t)
         {
             t.outer->RemoveChild(Ptr<CUIItem>(t.b));
             t.outer->AddChild(Ptr<CUIItem>(t.added), 5);
             // Gives the added child its only run. The mark that follows must then reach a alone,
             // after the list of children has changed in both directions.
             t.Pass();
             t.a->SetNewVersion();
         },
         0, 1, 0, 1},
        {"a child's parent cut by hand and given back, then marked",
         [](STree& t)
         {
             t.b->SetParent(Ptr<CUIItem>());
             // The record was there all the time and AddChild() isn't used, so the container isn't
             // told that the child is back. The mark after the next pass must still find its way
             // to it.
             t.b->SetParent(Ptr<CUIItem>(t.outer));
             t.Pass();
             t.b->SetNewVersion();
         },
         0, 0, 1, 0},
        {"a cleared child marked after a pass over none",
         [](STree& t)
         {
             t.outer->Clear(false);
             t.Pass();
             // The child still names the container as its parent, so its mark goes there, but no
             // record is left and the pass must not run it.
             t.a->SetNewVersion();
         },
         0, 0, 0, 0},
        // Run under the address sanitizer, a read of the noted child shows.
        {"a noted child let go and freed",
         [](STree& t)
         {
             Ptr<CSizeCounter> gone(new CSizeCounter);
             t.outer->AddChild(Ptr<CUIItem>(gone), 7);
             t.outer->Clear(false);
             t.Pass();
             gone->SetNewVersion();
             // This cuts the last tie to the container; the item is freed when gone goes out of
             // scope at the end of the change. The pass after it must not touch whatever the mark
             // left behind.
             gone->SetParent(Ptr<CUIItem>());
         },
         0, 0, 0, 0},
        // The record stays while the child's marks reach the other item.
        {"a record's child taken by another item, marked after each pass",
         [](STree& t)
         {
             // The outer container keeps its record, but the child's marks now go to another
             // parent. Both runs, one in the pass made here and one in the final pass, must come
             // from comparing the child's version.
             t.a->SetParent(Ptr<CUIItem>(t.other));
             t.a->SetNewVersion();
             t.Pass();
             t.a->SetNewVersion();
         },
         0, 2, 0, 0},
    };
    for (const SCase& c : cases)
    {
        STree t;
        ASSERT_TRUE(t.outer->AddChild(Ptr<CUIItem>(t.inner), 0));
        ASSERT_TRUE(t.outer->AddChild(Ptr<CUIItem>(t.a), 1));
        ASSERT_TRUE(t.outer->AddChild(Ptr<CUIItem>(t.b), 2));
        ASSERT_TRUE(t.inner->AddChild(Ptr<CUIItem>(t.below), 0));
        t.Pass();
        // The second pass changes no child, so each count must still be 1 after it. The container
        // starts the case with no child waiting for a pass.
        t.Pass();
        for (CSizeCounter* item : {t.below.Get(), t.a.Get(), t.b.Get()})
            ASSERT_EQ(item->m_runs, 1) << c.what;
        // Cleared so that the counts below belong to the case alone.
        for (CSizeCounter* item : {t.below.Get(), t.a.Get(), t.b.Get()})
            item->m_runs = 0;
        c.change(t);
        t.Pass();
        EXPECT_EQ(t.below->m_runs, c.below) << c.what;
        EXPECT_EQ(t.a->m_runs, c.a) << c.what;
        EXPECT_EQ(t.b->m_runs, c.b) << c.what;
        EXPECT_EQ(t.added->m_runs, c.added) << c.what;
        // Takes in the children that aren't counted, such as the inner container: whichever child
        // still has a record must have seen its own latest version.
        for (CUIContainer::CChildInfo* record : t.outer->ChildRecords())
            EXPECT_EQ(record->m_item->m_sizeVersion, record->m_item->m_version) << c.what;
        // Each destroyed on its own: a cleared child keeps its links.
        for (CUIItem* item :
             {static_cast<CUIItem*>(t.outer.Get()), static_cast<CUIItem*>(t.inner.Get()),
              static_cast<CUIItem*>(t.other.Get()), static_cast<CUIItem*>(t.a.Get()), static_cast<CUIItem*>(t.b.Get())})
            item->Destroy();
    }
}
