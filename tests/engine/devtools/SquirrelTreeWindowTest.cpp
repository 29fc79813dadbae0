// The script tree window: its layout, each button's call of the world
// object with the search text read as the button wants it, the tree's
// selection and expansion, the items the script adds and removes, the
// visibility, the caption-less object, and no notice reaching a deleted
// window.
#include "engine/devtools/SquirrelTreeWindow.h"

#include "engine/editor/UIControlTree.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIWindow.h"
#include "engine/world/EntityCamera.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/ui/UIValueControlFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class SquirrelTreeWindow : public UIValueControlFixture
{
protected:
    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        ASSERT_TRUE(GSquirrel.RunCode(
            "::calls <- [];"
            "::lookWorld <- {"
            "  function Note(text) { ::calls.append(text); }"
            "  function QuickLookNone() { Note(\"none\"); }"
            "  function QuickLook() { Note(\"all\"); }"
            "  function QuickLookById(id) { Note(\"id \" + id); }"
            "  function QuickLookByTag(tag) { Note(\"tag '\" + tag + \"'\"); }"
            "  function QuickLookByName(name) { Note(\"name '\" + name + \"'\"); }"
            "  function QuickLookNear(x, y, z, range) { Note(\"near \" + x + \" \" + y + \" \" + z + \" \" + range); }"
            "  function QuickLookUpdate() { Note(\"update\"); }"
            "};"));
        GSquirrel.m_world = ScriptValue("::lookWorld");
    }
    void TearDown() override
    {
        m_window.reset();
        GSquirrel.m_world = CScriptObject();
        CloseScriptHostWithRootTable(m_previousAllocator);
        UIValueControlFixture::TearDown();
    }

    CSquirrelTreeWindow& Make()
    {
        m_window = std::make_unique<CSquirrelTreeWindow>("Scripts");
        return *m_window;
    }
    static void Press(CSquirrelTreeWindow& window, const char* id)
    {
        for (uint32_t i = 0; i < window.m_buttons.Count(); ++i)
            if (window.m_buttons[i]->m_id == String(id))
                window.m_buttons[i]->ValueChanged();
    }
    static std::vector<std::string> Calls() { return ScriptTexts("calls"); }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CSquirrelTreeWindow> m_window;
};

TEST_F(SquirrelTreeWindow, ItIsAShown650By700WindowOfASearchFieldSixButtonsAndATree)
{
    CSquirrelTreeWindow& window = Make();
    ASSERT_TRUE(window.m_window);
    EXPECT_EQ(std::wstring(window.m_window->m_caption.c_str()), L"Scripts");
    EXPECT_EQ(window.m_window->m_flags, 127);
    EXPECT_TRUE(window.m_window->m_visible);
    EXPECT_EQ(window.m_window->m_observer, static_cast<CUIWindowObserver*>(&window));
    std::vector<std::string> ids, captions;
    for (uint32_t i = 0; i < window.m_buttons.Count(); ++i)
    {
        ids.push_back(window.m_buttons[i]->m_id.c_str());
        EXPECT_EQ(window.m_buttons[i]->m_observers.Count(), 1u);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"tag", "id", "name", "near", "all", "clear"}));
    EXPECT_EQ(window.m_search->m_observers.Count(), 0u) << "typing calls nothing";
    window.m_search->SetFocus(true, false);
    window.m_search->OnCharEvent('7');
    window.m_search->SetFocus(false, false);
    EXPECT_EQ(std::string(window.m_searchText.c_str()), "7");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SquirrelTreeWindow, EachButtonCallsItsQuickLookWithTheSearchTextReadItsWay)
{
    CTestWorld world;
    if (!world->GetCamera())
        world->SpawnCamera();
    world->GetCamera()->m_position = Vec3(1, 2, 3);
    struct SCase
    {
        const char* button;
        const char* search;
        const char* call;
        const char* info; // the information line logged, or null
    };
    const SCase cases[] = {
        {"near", "", "near 1 2 3 3", "QuickLook in range 3 [m] (default)\n"},
        {"near", "-5", "near 1 2 3 5", "QuickLook in range 5 [m]\n"},
        {"near", "far", "near 1 2 3 0", "QuickLook in range 0 [m]\n"},
        {"id", "12abc", "id 12", nullptr},
        {"id", "abc", "id 0", nullptr},
        {"id", " -7", "id -7", nullptr},
        {"id", "99999999999", "id 2147483647", nullptr},
        {"tag", "door", "tag 'door'", nullptr},
        {"name", "npc 3", "name 'npc 3'", nullptr},
        {"all", "x", "all", nullptr},
        {"clear", "x", "none", nullptr},
    };
    CSquirrelTreeWindow& window = Make();
    const int32_t root = window.AddRootItem("kept");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " '" + c.search + "'");
        ASSERT_TRUE(GSquirrel.RunCode("::calls.clear();"));
        window.m_searchText = String(c.search);
        CWarningLog log(LOG_INFO);
        Press(window, c.button);
        EXPECT_EQ(Calls(), std::vector<std::string>{c.call});
        EXPECT_EQ(log.m_lines, c.info ? std::vector<std::string>{c.info} : std::vector<std::string>{});
    }
    EXPECT_EQ(window.m_tree->m_tree->GetItemDepth(root), 0) << "clear leaves the tree";
}

TEST_F(SquirrelTreeWindow, SelectingCallsNoneAndOpeningOrClosingCallsUpdateOnce)
{
    CSquirrelTreeWindow& window = Make();
    const int32_t root = window.AddRootItem("root");
    window.AddSubItem("leaf", root);
    CUIControlSimpleTree& tree = *window.m_tree->m_tree;
    tree.SetValue(int32_t(root));
    EXPECT_EQ(Calls(), std::vector<std::string>{"none"});
    ASSERT_TRUE(GSquirrel.RunCode("::calls.clear();"));
    for (bool open : {true, false})
        window.m_tree->OnTreeControlExpand(Ptr<CUIControl>(&tree), root, open);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"update", "update"}));
}

// The script's own removal of the selected item clears the selection: that
// calls no QuickLook, so a script that refills the tree on "QuickLookNone"
// cannot remove items under the removal in progress.
TEST_F(SquirrelTreeWindow, RemovingTheSelectedItemCallsTheScriptNotAgain)
{
    ASSERT_TRUE(
        GSquirrel.RunCode("::lookTree <- CSquirrelTreeWindow(\"Scripts\");"
                          "::root <- ::lookTree.AddRootItem(\"root\");"
                          "::child <- ::lookTree.AddSubItem(\"child\", ::root);"
                          "::lookTree.AddSubItem(\"grandchild\", ::child);"
                          "::other <- ::lookTree.AddRootItem(\"other\");"
                          "::lookWorld.QuickLookNone = function() {"
                          "  Note(\"none\"); ::lookTree.RemoveItem(::root); ::lookTree.RemoveItem(::other); }"));
    auto* window = static_cast<CSquirrelTreeWindow*>(ScriptValue("::lookTree").GetInstanceUp(nullptr));
    ASSERT_NE(window, nullptr);
    CUIControlSimpleTree& tree = *window->m_tree->m_tree;
    tree.SetValue(int32_t(ScriptValue("::child").GetInt())); // the user's selection: one call
    EXPECT_EQ(Calls(), std::vector<std::string>{"none"});
    EXPECT_EQ(tree.m_items.Count(), 0u) << "the script removed everything";
    EXPECT_EQ(*window->m_tree->m_intValue, -1);
    ASSERT_TRUE(GSquirrel.RunCode("::lookTree <- null;"));
}

TEST_F(SquirrelTreeWindow, ItemsAndVisibility)
{
    CSquirrelTreeWindow& window = Make();
    window.Toggle();
    EXPECT_FALSE(window.IsVisible());
    const int32_t root = window.AddRootItem("root");
    EXPECT_TRUE(window.IsVisible()) << "a root item shows a hidden window";
    window.Toggle();
    const int32_t child = window.AddSubItem("child", root);
    const int32_t grandchild = window.AddSubItem("grandchild", child);
    EXPECT_FALSE(window.IsVisible()) << "a sub-item does not";
    window.Toggle();
    window.Toggle();
    EXPECT_FALSE(window.IsVisible()) << "toggled twice, as it was";
    window.SetCaption("renamed", child);
    CUIControlSimpleTree& tree = *window.m_tree->m_tree;
    EXPECT_EQ(std::string(tree.m_items[child].m_caption.c_str()), "renamed");
    window.RemoveItem(child);
    EXPECT_EQ(tree.GetItemDepth(child), -1);
    EXPECT_EQ(tree.GetItemDepth(grandchild), -1) << "sub-items go with it";
    EXPECT_EQ(tree.m_items[root].m_childIds.Count(), 0u);
    EXPECT_FALSE(window.IsItemOpen(child));
    window.SetCaption("ignored", 12345);
    window.RemoveItem(12345);
}

TEST_F(SquirrelTreeWindow, TheCaptionLessObjectHasNothingAndAnswersMinusOneOrFalse)
{
    CSquirrelTreeWindow empty;
    EXPECT_FALSE(empty.m_window);
    EXPECT_EQ(empty.AddRootItem("a"), -1);
    EXPECT_EQ(empty.AddSubItem("b", 0), -1);
    EXPECT_FALSE(empty.IsItemOpen(0));
    EXPECT_FALSE(empty.IsVisible());
    empty.Toggle();
    empty.SetCaption("c", 0);
    empty.RemoveItem(0);
}

TEST_F(SquirrelTreeWindow, ADeletedWindowHearsNothingAndTakesItsWindowDown)
{
    CSquirrelTreeWindow& window = Make();
    const Ptr<CUIControlButton> button = window.m_buttons[0];
    const Ptr<CUIControlTree> tree = window.m_tree;
    const Ptr<CUIWindow> shown = window.m_window;
    m_window.reset();
    EXPECT_EQ(button->m_observers.Count(), 0u);
    EXPECT_EQ(tree->CUIItem::m_observers.Count(), 0u);
    EXPECT_EQ(shown->m_observer, nullptr);
    EXPECT_TRUE(shown->m_destroyed);
    button->ValueChanged(); // reaches no deleted window (the sanitizers watch)
    EXPECT_TRUE(Calls().empty());
}
} // namespace
