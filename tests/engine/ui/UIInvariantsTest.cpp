// The checked trees stop where the UI's books are broken, naming the file,
// the line and the rule: an item's parent link and its parent's child set,
// a container's records and order maps, the focus key a container
// remembers, a child whose version moved behind its container's notes,
// and the forms manager's registered, shown and minimised
// windows, window order and focus window.
#include "tests/engine/ui/UITestItems.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
#if IRONVALE_CHECKED
// The misuse lambdas compile in both kinds of tree, and this constant decides at run time whether
// a test goes on to run them.
constexpr bool Checked = true;
#else
// With the checks compiled out a misuse would run on past the broken rule, and EXPECT_DEATH would
// fail because nothing died, so the tests skip on this value first.
constexpr bool Checked = false;
#endif

// One way to break the books and the assertion it must hit. Both file and check are pasted into a
// regular expression, so dots, brackets, bars and the like in them need a backslash.
struct SBrokenRule
{
    const char* name;
    std::function<void()> misuse;
    const char* file;  // the file whose check fires
    const char* check; // a part of the condition it names
};

// Runs each misuse as a death test. The statement executes in a child process, so the broken books
// die with it and the next case starts from the parent's untouched state.
void ExpectEachStops(const std::vector<SBrokenRule>& cases)
{
    for (const SBrokenRule& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the first case the pattern reads "ASSERT! .*UIItemOperations\.cpp\([0-9]+\):
        // .*m_parent->m_children\.Contains". The line is matched as any number, so edits to the
        // checked file do not break the test, while a different assertion firing first does.
        EXPECT_DEATH(c.misuse(), std::string("ASSERT! .*") + c.file + "\\([0-9]+\\): .*" + c.check);
    }
}

Ptr<CUIItem> Item() { return Ptr<CUIItem>(new CCountingItem); }

using UIInvariantsDeathTest = UIWindowFixture;

TEST_F(UIInvariantsDeathTest, BrokenParentAndChildLinksStopTheCheckedTree)
{
    // The skip has to come before the cases, as they count on a death that happens in a checked
    // tree alone.
    if (!Checked)
        GTEST_SKIP() << "the checks are compiled in the checked trees only";
    ExpectEachStops({
        {"a parent link set without the parent's child set",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CUIItem> child = Item();
             // The link is written straight into the field, so the container's child set knows
             // nothing of it. Clearing the parent then has to take the child out of a set that
             // lacks it.
             child->m_parent = Ptr<CUIItem>(container);
             child->SetParent(Ptr<CUIItem>());
         },
         "UIItemOperations\\.cpp", "m_parent->m_children\\.Contains"},
        {"a destroyed child missing from its parent's set",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CUIItem> child = Item();
             ASSERT_TRUE(container->AddChild(child, 1));
             // The reverse break: the set loses the child while the child's m_parent still names
             // the container, which Destroy finds when it unlinks.
             container->m_children.Erase(child);
             child->Destroy();
         },
         "UIItem\\.cpp", "m_parent->m_children\\.Contains"},
        {"two records under one key",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CUIItem> a = Item();
             Ptr<CUIItem> b = Item();
             ASSERT_TRUE(container->AddChild(a, 1));
             ASSERT_TRUE(container->AddChild(b, 2));
             // Both records now claim key 1, so the rebuilt order map has one entry for two
             // records and the counts differ, 1 against 2.
             container->m_childInfo.Find(b)->second.m_order = 1;
             // Without a new version the layout pass could return at its version gate and not look
             // at the records.
             container->SetNewVersion();
             container->Precalculate(Vec2(10.0f, 10.0f));
         },
         "UIContainer\\.cpp", "m_order\\.Count\\(\\) == m_childInfo\\.Count\\(\\)"},
        {"a record whose child another item took",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CRecordingContainer> other(new CRecordingContainer);
             Ptr<CUIItem> child = Item();
             ASSERT_TRUE(container->AddChild(child, 1));
             // SetParent moves the link alone. The first container keeps its record of the child,
             // which RemoveChild would have dropped.
             child->SetParent(Ptr<CUIItem>(other));
             // A renumbered record makes the pass rebuild the maps.
             container->m_childInfo.Find(child)->second.m_order = 3;
             container->SetNewVersion();
             container->Precalculate(Vec2(10.0f, 10.0f));
         },
         "UIContainer\\.cpp", "child->m_parent\\.Get\\(\\) == this"},
    });
}

TEST_F(UIInvariantsDeathTest, AChildVersionMovedPastItsContainerStopsTheCheckedTree)
{
    if (!Checked)
        GTEST_SKIP() << "the checks are compiled in the checked trees only";
    ExpectEachStops({
        {"a child's version counted up by hand, not through a mark",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CUIItem> child = Item();
             ASSERT_TRUE(container->AddChild(child, 1));
             // The first pass notes the child's version in the container; the later comparison is
             // against this note.
             container->PrecalculateSize();
             // Counting up by hand skips the marking of the containers above, which is what
             // normally keeps their notes in step.
             ++child->m_version;
             // The container itself must be marked, or the second pass would return at once and
             // the mismatch would go unseen.
             container->SetNewVersion();
             container->PrecalculateSize();
         },
         "UIContainer\\.cpp", "m_version == link\\.m_item->m_sizeVersion"},
    });
}

TEST_F(UIInvariantsDeathTest, AFocusKeyNoChildHoldsStopsTheCheckedTree)
{
    if (!Checked)
        GTEST_SKIP() << "the checks are compiled in the checked trees only";
    ExpectEachStops({
        {"a child focused under a key the order maps lack",
         []
         {
             Ptr<CRecordingContainer> container(new CRecordingContainer);
             Ptr<CUIItem> child = Item();
             ASSERT_TRUE(container->AddChild(child, 1));
             // The record says 4 while the order map still holds the child under 1. No layout pass
             // runs in between, so nothing rebuilds the map before the focus call looks the key
             // up. A key of -1 would pass the check, as it stands for no focused child.
             container->m_childInfo.Find(child)->second.m_order = 4;
             child->SetGlobalFocus(false);
         },
         "UIContainerInput\\.cpp", "order == -1 \\|\\| m_order\\.Find\\(order\\)"},
    });
}

TEST_F(UIInvariantsDeathTest, BrokenWindowBooksStopTheCheckedTree)
{
    if (!Checked)
        GTEST_SKIP() << "the checks are compiled in the checked trees only";
    // Each misuse breaks the books, then a second window reports a show.
    const auto thenReport = [](std::function<void(const Ptr<CUIWindow>&)> breakBooks)
    {
        // The step is captured by value because the returned lambda runs later, after the
        // parameter of thenReport is gone.
        return [breakBooks]
        {
            Ptr<CTestWindow> broken = MakeWindow("A");
            Ptr<CTestWindow> reporter = MakeWindow("B");
            breakBooks(Ptr<CUIWindow>(broken));
            // Showing the second window makes the manager go through its books, so the check fires
            // on the broken window although the reporter itself is in order.
            reporter->SetVisible(true);
        };
    };
    ExpectEachStops({
        {"a shown window that is not registered",
         thenReport(
             [](const Ptr<CUIWindow>& window)
             {
                 // Taken out of the registered set and put among the shown ones, the window fails
                 // the first half of the condition.
                 GUIFormsManager.m_windows.Erase(window);
                 GUIFormsManager.m_shownWindows.Insert(window);
             }),
         "UIFormsManager\\.cpp", "m_windows\\.Contains\\(window\\) && !m_minimizedWindows"},
        {"a window both shown and minimised",
         thenReport(
             [](const Ptr<CUIWindow>& window)
             {
                 // The window stays registered here, so the first half of the check holds and the
                 // minimised half is the one that fails.
                 GUIFormsManager.m_shownWindows.Insert(window);
                 // Indexing the map is enough to create an entry for the window; its value plays
                 // no part.
                 GUIFormsManager.m_minimizedWindows[window];
             }),
         "UIFormsManager\\.cpp", "!m_minimizedWindows\\.Find\\(window\\)"},
        {"a window twice in the order",
         thenReport(
             [](const Ptr<CUIWindow>& window)
             {
                 // FindIndex gives the first place of a window, so the second entry finds an index
                 // lower than its own. With the pair at 0 and 1, entry 1 gets 0 back.
                 GUIFormsManager.m_windowOrder.PushBack(window);
                 GUIFormsManager.m_windowOrder.PushBack(window);
             }),
         "UIFormsManager\\.cpp", "FindIndex\\(m_windowOrder\\[i\\]\\) =="},
        {"a focus window that is not registered",
         thenReport(
             [](const Ptr<CUIWindow>& window)
             {
                 // The focus window must be set as well as unregistered, since a null focus window
                 // satisfies the rule by its first half.
                 GUIFormsManager.m_windows.Erase(window);
                 GUIFormsManager.m_focusWindow = window;
             }),
         "UIFormsManager\\.cpp", "!m_focusWindow \\|\\| m_windows\\.Contains"},
    });
}
} // namespace
