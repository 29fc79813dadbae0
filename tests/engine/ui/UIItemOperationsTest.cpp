// The item operations every element shares: focus with its notifications
// and scroll requests, the global focus, the skin outside any window, skin
// styles that draw nothing, the debug outline, and the walk of the
// destruction queue.
#include "engine/ui/UIForms.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <gtest/gtest.h>

namespace
{
using UIItemOperations = TUIFixture<>;

TEST_F(UIItemOperations, SetFocusRefusesNotifiesAndAsksToScrollByTheTable)
{
    // The fields allow, single and focused set the item up, focus and scroll are the arguments of
    // SetFocus, and the rest is expected: its result, the observer's events joined together, and
    // how many scroll requests reached the parent.
    const struct
    {
        const char* what;
        bool allow, single, focused;
        bool focus, scroll;
        bool result;
        const char* record;
        size_t ensureAsked;
    } cases[] = {
        {"refusing item asked for the focus", false, true, false, true, true, false, "", 0},
        {"refusing unfocused item asked to lose it", false, true, false, false, true, false, "", 0},
        {"refusing focused item can lose it", false, true, true, false, true, true, "lost", 0},
        {"accepting unfocused item asked to lose it", true, true, false, false, true, true, "", 0},
        {"equal flag", true, true, true, true, true, true, "", 0},
        {"control without scrolling", true, true, false, true, false, true, "got", 0},
        {"control with scrolling", true, true, false, true, true, true, "got", 1},
        {"container never asks", true, false, false, true, true, true, "got", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CRecordingContainer> parent(new CRecordingContainer);
        Ptr<CCountingItem> item(new CCountingItem(c.single));
        ASSERT_TRUE(parent->AddChild(Ptr<CUIItem>(item), 0));
        item->m_allowFocus = c.allow;
        // The starting focus is written into the field before the observer is attached, so the
        // record holds nothing but what SetFocus causes.
        item->m_hasFocus = c.focused;
        std::vector<std::string> record;
        CRecordingObserver observer("o", record);
        item->SetObserver(&observer);
        // Drops whatever the set-up may have asked for, so the count below belongs to SetFocus
        // alone.
        parent->m_ensureAsked.clear();
        EXPECT_EQ(item->SetFocus(c.focus, c.scroll), c.result);
        // A refused call must leave the flag as it was; an accepted one must leave it at the
        // requested value, also where it already had it.
        EXPECT_EQ(item->m_hasFocus, c.result ? c.focus : c.focused);
        std::string joined;
        // Cuts the event out of a line made of observer name, event and item id. The name "o" and
        // its space take 2 characters; in "o lost x" the next space is at 6, so 4 characters are
        // taken, "lost". A longer observer name would need another offset.
        for (const std::string& line : record)
            joined += line.substr(2, line.find(' ', 2) - 2);
        EXPECT_EQ(joined, c.record);
        EXPECT_EQ(parent->m_ensureAsked.size(), c.ensureAsked);
        parent->Destroy();
        item->Destroy();
    }
}

// The item has neither parent nor window, so the loss must get by without a container to inform,
// even with scrolling asked for.
TEST_F(UIItemOperations, ALossOutsideAnyWindowOnlyTellsTheObservers)
{
    Ptr<CCountingItem> item(new CCountingItem);
    item->m_id = String("x");
    item->m_hasFocus = true;
    std::vector<std::string> record;
    CRecordingObserver observer("o", record);
    item->SetObserver(&observer);
    EXPECT_TRUE(item->SetFocus(false, true));
    EXPECT_EQ(record, std::vector<std::string>{"o lost x"});
}

TEST_F(UIItemOperations, GlobalFocusFocusesTheWindowAlsoForAFocusedItem)
{
    // The raw pointer stays valid for the whole test because the window, which lives as long,
    // holds the container.
    CUIContainerOrder* content = new CUIContainerOrder;
    Ptr<CCountedWindow> window(new CCountedWindow(Ptr<CUIContainer>(content), UniString(L"w")));
    Ptr<CCountingItem> item(new CCountingItem);
    item->m_id = String("x");
    content->Add(Ptr<CUIItem>(item), UniString(), -1, false);
    window->SetVisible(true);

    EXPECT_TRUE(window->SetGlobalFocus()) << "a window's global focus is its own";
    EXPECT_TRUE(window->m_hasFocus);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(window));
    // Takes the focus off the window again, so that the checks further down can pass only if the
    // item's call brings it back.
    window->SetFocus(false, true);

    // Set directly, so no observer hears of it and the container has no note of a focused child.
    // SetGlobalFocus must still update the container and the window, although the item's own flag
    // does not change.
    item->m_hasFocus = true;
    std::vector<std::string> record;
    CRecordingObserver observer("o", record);
    item->SetObserver(&observer);
    EXPECT_TRUE(item->SetGlobalFocus());
    EXPECT_TRUE(record.empty()) << "a focused item is not told again";
    EXPECT_EQ(content->GetControlWithFocus(), Ptr<CUIItem>(item)) << "the container records the child";
    EXPECT_TRUE(window->m_hasFocus);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(window));

    // Both flags are cleared because a refusal matters for an item that has yet to gain the focus.
    item->m_allowFocus = false;
    item->m_hasFocus = false;
    EXPECT_FALSE(item->SetGlobalFocus());
}

TEST_F(UIItemOperations, AnItemInNoWindowDrawsWithTheDefaultSkin)
{
    Ptr<CCountingItem> item(new CCountingItem);
    EXPECT_EQ(item->GetSkin(), GUIFormsManager.m_defaultSkin);
    EXPECT_EQ(item->GetSkinFont(), String("generic"));
    EXPECT_EQ(item->GetSkinTransparency(), VUITransparency.GetFloat());
    EXPECT_EQ(item->GetSkinColor(GUIWindowColorWindowInside), 0xFF300000u);
    const String unknown("NoSuchColour");
    // The lookup answers 0 and also leaves an entry in the default skin's table, so asking for a
    // colour is not a read without effect.
    EXPECT_EQ(item->GetSkinColor(unknown), 0u);
    const auto* added = DefaultSkin().m_colors.Find(unknown);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(added, nullptr) << "an unknown colour stays in the table";
    EXPECT_EQ(added->second, 0u);
}

TEST_F(UIItemOperations, RenderSkinStyleDrawsNothingForEmptyNoFlagOrNoSkin)
{
    // The style exists in the skin, so a row cannot get its false merely because "label" was not
    // found. Each row then differs from a plain item in one setting: its own style, the use of
    // skin styles, or the presence of a skin.
    DefaultSkin().CreateStyle(String("label"), CUIWindowSkin::SKIN_STYLE_NONE);
    const struct
    {
        const char* what;
        const char* ownStyle;
        bool useStyles, skin;
    } cases[] = {
        {"own style empty", "empty", true, true},
        {"skin styles off", "", false, true},
        {"no skin", "", true, false},
        {"no such style", "missing", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CCountingItem> item(new CCountingItem);
        item->m_style = String(c.ownStyle);
        item->m_useSkinStyles = c.useStyles;
        // This reference keeps the skin alive while the manager's pointer is null.
        Ptr<CUIWindowSkin> saved = GUIFormsManager.m_defaultSkin;
        if (!c.skin)
            GUIFormsManager.m_defaultSkin = nullptr;
        EXPECT_FALSE(item->RenderSkinStyle(String("label"), Vec2(0, 0), Vec2(10, 10), 0xFFFFFFFFu));
        // Put back before the next row, which needs a skin again. The check above is not fatal, so
        // a failure does not skip this.
        GUIFormsManager.m_defaultSkin = saved;
    }
}

using UIItemOutline = TUIFixture<LineRenderFixture>;

TEST_F(UIItemOutline, PostRenderOutlinesOnlyUnderTheDebugVariable)
{
    Ptr<CCountingItem> item(new CCountingItem);
    for (const int debug : {0, 1})
    {
        SCOPED_TRACE(debug);
        // A fresh frame for each value, so that fragments drawn in one round are not counted in
        // the other.
        NewFrame();
        VDebugUIForms.ForceSet(debug);
        item->PostRender(Vec2(10, 20), Vec2(30, 40), nullptr);
        // With the variable at 0 there must be no fragment at all, with 1 at least one; how the
        // outline is built up is left open.
        EXPECT_EQ(FragmentCount() > 0, debug == 1);
    }
}

TEST_F(UIItemOperations, PerformDestroyReturnsAtOnceWhenEmptyAndDestroysATwiceQueuedItemOnce)
{
    // Called before anything is queued, to show that the walk copes with an empty queue.
    CUIItem::PerformDestroy();
    ASSERT_TRUE(GItemsToDestroyLater.Empty()) << "an empty queue stays empty";

    Ptr<CCountingItem> twice(new CCountingItem);
    twice->DestroyLater();
    twice->DestroyLater();
    // Queuing only marks the item; the count of Destroy calls stays at 0 until the walk runs.
    EXPECT_TRUE(twice->IsDestroyLater());
    EXPECT_EQ(twice->m_destroyCalls, 0);
    CUIItem::PerformDestroy();
    EXPECT_EQ(twice->m_destroyCalls, 1);
    // The walk also clears the queued mark, not just the queue.
    EXPECT_FALSE(twice->IsDestroyLater());
    EXPECT_TRUE(GItemsToDestroyLater.Empty());
}

// An item whose Destroy queues another one.
class CQueuingItem : public CCountingItem
{
public:
    void Destroy() override
    {
        // Runs while PerformDestroy is walking the queue, so the queue grows under the walk. The
        // pointer may be null, and then this is a plain counting item.
        if (m_other)
            m_other->DestroyLater();
        CCountingItem::Destroy();
    }
    Ptr<CCountingItem> m_other;
};

TEST_F(UIItemOperations, AnItemQueuedByAnotherDuringTheWalkIsNeverLost)
{
    Ptr<CQueuingItem> first(new CQueuingItem);
    Ptr<CCountingItem> other(new CCountingItem);
    first->m_other = other;
    first->DestroyLater();
    CUIItem::PerformDestroy();
    EXPECT_EQ(first->m_destroyCalls, 1);
    // Both outcomes are accepted: the walk may reach the new entry itself or leave it for the next
    // one. In the second case the item must still be marked as queued, since a cleared mark
    // without a Destroy call would mean it was lost.
    if (other->m_destroyCalls == 0)
    {
        EXPECT_TRUE(other->IsDestroyLater()) << "left for the next walk";
        CUIItem::PerformDestroy();
    }
    // Holds on both paths, so the item is also not destroyed by both walks.
    EXPECT_EQ(other->m_destroyCalls, 1);
    EXPECT_FALSE(other->IsDestroyLater());
    first->m_other = nullptr;
}
} // namespace
