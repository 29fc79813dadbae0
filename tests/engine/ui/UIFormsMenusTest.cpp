// Context menus: ids, generated entry ids, the lines and sizes of vertical
// lists and bars, alignment to the safe region, the sub-list's delay, the
// selection, removal and a caption made longer. The test font is 20 pixels
// high with a widest glyph of 10; the spacing is 10.
#include "engine/ui/UIVars.h"
#include "tests/engine/ui/UIFrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The expected sizes below are written in these units, so they must agree with the test font and
// the skin's spacing.
constexpr float W = 10.0f, H = 20.0f, S = 10.0f;
constexpr int LeftButton = 164;

// Writes each report down as "menu item caption" in one string, so a single comparison of the list
// checks both ids, the caption and the number of reports.
class CMenuChoices final : public CUIMenuObserver
{
public:
    void OnMenuItemSelected(int menu, int item, String caption) override
    {
        m_choices.push_back(std::to_string(menu) + " " + std::to_string(item) + " " + caption.c_str());
    }
    std::vector<std::string> m_choices;
};

// Remembers the id of each menu a test makes, because the manager is global and would carry the
// menus into the next test.
class UIFormsMenus : public UIFrameFixture
{
protected:
    void TearDown() override
    {
        // Menus go before the base fixture is taken down and while an observer held by the test
        // still exists. A test may have removed its menu already; RemoveMenu then just answers
        // false.
        for (int id : m_created)
            GUIFormsManager.RemoveMenu(id);
        UIFrameFixture::TearDown();
    }
    int At(Vec2 position, bool vertical, Vec2 direction = Vec2(1, 1), CUIMenuObserver* observer = nullptr)
    {
        m_created.push_back(GUIFormsManager.CreateMenu(position, vertical, direction, observer));
        return m_created.back();
    }
    // The reference is good only until the menu is removed.
    static CUIFormsManager::CMenu& Menu(int id) { return *GUIFormsManager.m_menus[id]; }
    // Runs one frame with a chosen time step. Sizes, positions and printed lines are read after a
    // frame, and delta is what moves the sub-list's delay on; the default 0 draws without letting
    // time pass.
    void Frame(float delta = 0.0f)
    {
        GSystem.m_engineDelta = delta;
        StartFrame();
        GUIFormsManager.Render();
    }
    std::vector<int> m_created;
};

TEST_F(UIFormsMenus, IdsCountUpAndAreNeverReused)
{
    const int a = At(Vec2(0, 0), true);
    const int b = At(Vec2(0, 0), true);
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(GUIFormsManager.RemoveMenu(b));
    EXPECT_FALSE(GUIFormsManager.RemoveMenu(b));
    // The id of the removed menu is not given out again, so an old id kept by a caller cannot come
    // to mean a newer menu.
    EXPECT_EQ(At(Vec2(0, 0), true), b + 1);
}

TEST_F(UIFormsMenus, GeneratedEntryIdsSkipTakenOnesAndGivenIdsMustBeNew)
{
    const int menu = At(Vec2(0, 0), true);
    for (int id : {1, 2, 3})
        ASSERT_TRUE(GUIFormsManager.AddMenu(menu, id, String("e"), -1));
    // An id of -1 asks for a generated one, which starts at 1000 plus the number of entries and
    // goes up to the first free one. Three entries give 1003 here; after 1005 is added there are
    // five, so 1005 is tried, found taken, and 1006 is used.
    EXPECT_TRUE(GUIFormsManager.AddMenu(menu, -1, String("e"), -1));
    EXPECT_TRUE(Menu(menu).m_items.Find(1003));
    EXPECT_TRUE(GUIFormsManager.AddMenu(menu, 1005, String("e"), -1));
    EXPECT_TRUE(GUIFormsManager.AddMenu(menu, -1, String("e"), -1)) << "1005 taken: 1006";
    EXPECT_TRUE(Menu(menu).m_items.Find(1006));
    EXPECT_FALSE(GUIFormsManager.AddMenu(menu, 2, String("again"), -1));
    EXPECT_FALSE(GUIFormsManager.AddMenu(menu, 7, String("e"), 99)) << "no such parent";
    EXPECT_FALSE(GUIFormsManager.AddMenu(menu + 100, 7, String("e"), -1)) << "no such menu";
    // The six are 1, 2, 3, 1003, 1005 and 1006: the three refused calls left nothing behind.
    EXPECT_EQ(Menu(menu).m_items.Count(), 6u);

    const int other = At(Vec2(0, 0), true);
    // Three entries lead to 1003 again, but here that id was given by hand, so the generated one
    // is 1004.
    for (int id : {1, 2, 1003})
        GUIFormsManager.AddMenu(other, id, String("e"), -1);
    GUIFormsManager.AddMenu(other, -1, String("e"), -1);
    EXPECT_TRUE(Menu(other).m_items.Find(1004));
}

TEST_F(UIFormsMenus, VerticalListLinesStandTheArrowsInOneColumnOrOnTheLeft)
{
    struct SCase
    {
        const char* what;
        float direction;
        std::vector<std::string> lines;
    };
    const SCase cases[] = {
        {"opening right", 1.0f, {"four       >", "ninechars"}},
        {"opening left", -1.0f, {"<  four", "   ninechars"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int menu = At(Vec2(100, 100), true, Vec2(c.direction, 1));
        GUIFormsManager.AddMenu(menu, 1, String("four"), -1);
        GUIFormsManager.AddMenu(menu, 2, String("ninechars"), -1);
        // Entry 3 hangs below entry 1, and that is what gives "four" its arrow. Its own list is
        // closed, so "sub" is not printed.
        GUIFormsManager.AddMenu(menu, 3, String("sub"), 1);
        Frame();
        EXPECT_EQ(Printed(), c.lines);
        // The width is the longest caption, 90, plus 20 of spacing and three columns for the
        // arrow, 30: 140 whichever way the list opens. The height is 10 + 2 * 30 = 70. Opening
        // right, "four" is padded to nine characters, then two blanks and the arrow make twelve.
        EXPECT_EQ(Menu(menu).m_root->m_size, Vec2(9 * W + 2 * S + 3 * W, S + 2 * (H + S)));
        GUIFormsManager.RemoveMenu(menu);
    }
}

TEST_F(UIFormsMenus, BarCellsAreCaptionWideAndTheirGapsHoverTheLeftCell)
{
    const int menu = At(Vec2(100, 100), false);
    GUIFormsManager.AddMenu(menu, 1, String("four"), -1);
    GUIFormsManager.AddMenu(menu, 2, String("fives"), -1);
    GUIFormsManager.AddMenu(menu, 3, String("sixsix"), -1);
    Frame();
    // Each cell is its caption plus a spacing on both sides: 60, 70 and 80. Two gaps of 10 bring
    // the bar to 230, which is 15 * W + 8 * S.
    EXPECT_EQ(Menu(menu).m_root->m_size, Vec2(15 * W + 8 * S, 2 * S + H));
    EXPECT_EQ(Printed(), (std::vector<std::string>{"four", "fives", "sixsix"}));
    struct SCase
    {
        float x;
        int hovered;
    };
    // Cells 100-160, 170-240, 250-330, each gap after its cell.
    const SCase cases[] = {{100, 1}, {165, 1}, {170, 1}, {171, 2}, {245, 2}, {329, 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        // A gap belongs to the cell on its left up to and including its last pixel: 170 still
        // answers entry 1 and 171 is the first to answer entry 2.
        EXPECT_TRUE(GUIFormsManager.MouseMove(Vec2(c.x, 110)));
        EXPECT_EQ(GUIFormsManager.m_hoveredId, c.hovered);
    }
    // One pixel above the bar the pointer is over no menu, and the entry hovered before must be
    // let go.
    EXPECT_FALSE(GUIFormsManager.MouseMove(Vec2(100, 99)));
    EXPECT_FALSE(GUIFormsManager.m_hoveredItem);
}

TEST_F(UIFormsMenus, ABarPrintsItsCaptionsWithoutArrowsInEitherDirection)
{
    for (float direction : {1.0f, -1.0f})
    {
        SCOPED_TRACE(direction);
        const int menu = At(Vec2(100, 100), false, Vec2(direction, 1));
        GUIFormsManager.AddMenu(menu, 1, String("Sample"), -1);
        GUIFormsManager.AddMenu(menu, 2, String("Hello"), 1);
        Frame();
        EXPECT_EQ(Printed(), std::vector<std::string>{"Sample"});
        GUIFormsManager.RemoveMenu(menu);
    }
}

TEST_F(UIFormsMenus, AMenuAlignedRightAndBottomOpensLeftAndUpAndIsTheBottomMenu)
{
    // At takes a position, so this menu is made directly; its id still has to be noted for
    // TearDown.
    m_created.push_back(GUIFormsManager.CreateMenu(CUIForms::AlignRight | CUIForms::AlignBottom, false, nullptr));
    const int menu = m_created.back();
    GUIFormsManager.AddMenu(menu, 1, String("Help"), -1);
    Frame();
    EXPECT_EQ(Menu(menu).m_direction, Vec2(-1, -1));
    EXPECT_EQ(GUIFormsManager.m_bottomMenu, GUIFormsManager.m_menus[menu]);
    const Vec2 size = Menu(menu).m_root->m_size;
    // The menu's far corner stands 10 pixels inside the safe region, so the position depends on
    // the size and both are read after the frame.
    EXPECT_EQ(Menu(menu).m_root->m_position, Vec2(SafeX + SafeW - 10 - size.x, SafeY + SafeH - 10 - size.y));
}

// A list at (100, 100): "open" (rows 100-130) with a sub-entry, "plain"
// (rows 130-160).
class UIFormsSubMenus : public UIFormsMenus
{
protected:
    void SetUp() override
    {
        UIFormsMenus::SetUp();
        m_menu = At(Vec2(100, 100), true, Vec2(1, 1), &m_observer);
        GUIFormsManager.AddMenu(m_menu, 1, String("open"), -1);
        GUIFormsManager.AddMenu(m_menu, 2, String("plain"), -1);
        GUIFormsManager.AddMenu(m_menu, 3, String("inner"), 1);
        // The first frame lays the list out, so that the pointer has a row to hit. The move lands
        // on "open", and the second frame draws its sub-list and settles where it stands.
        Frame();
        GUIFormsManager.MouseMove(Vec2(110, 115));
        Frame();
    }
    // Find's result is used without a test, so the id must be one of the menu's entries.
    Ptr<CUIFormsManager::CMenuItem> Entry(int id) { return Menu(m_menu).m_items.Find(id)->second; }
    int m_menu = -1;
    CMenuChoices m_observer;
};

TEST_F(UIFormsSubMenus, HoveringAnEntryWithSubEntriesOpensItsListBeside)
{
    EXPECT_EQ(GUIFormsManager.m_openItem, Entry(1));
    const Ptr<CUIFormsManager::CMenuItem> root = Menu(m_menu).m_root;
    // An entry's m_position is where its sub-list stands. The root is 50 + 20 + 30 = 100 wide for
    // "plain", so the list starts at x = 100 + 100 + 10 = 210, level with its row.
    EXPECT_EQ(Entry(1)->m_position, Vec2(100 + root->m_size.x + S, 100));
    EXPECT_EQ(Printed().back(), "inner");
}

TEST_F(UIFormsSubMenus, TheSubListStaysThreeTenthsAfterThePointerMovesToAPlainEntry)
{
    GUIFormsManager.MouseMove(Vec2(110, 145));
    // The pending item is what becomes the open one when the delay of 0.3 has run out: 0.2 after
    // the first frame is too early, 0.4 after the second is past it.
    EXPECT_EQ(GUIFormsManager.m_pendingItem, Menu(m_menu).m_root);
    Frame(0.2f);
    EXPECT_EQ(GUIFormsManager.m_openItem, Entry(1));
    EXPECT_EQ(Printed().back(), "inner");
    Frame(0.2f);
    EXPECT_EQ(GUIFormsManager.m_openItem, Menu(m_menu).m_root) << "the lists below the root close";
    EXPECT_EQ(Printed().back(), "plain");
}

TEST_F(UIFormsSubMenus, ReturningIntoTheSubListInTimeKeepsItOpen)
{
    GUIFormsManager.MouseMove(Vec2(110, 145));
    Frame(0.2f);
    const Ptr<CUIFormsManager::CMenuItem> sub = Entry(1);
    // The point (5, 15) inside the sub-list is on its row "inner". Getting there in time drops
    // both the pending change and the 0.2 already counted, so even a full second later the list is
    // open.
    GUIFormsManager.MouseMove(sub->m_position + Vec2(5, 15));
    EXPECT_FALSE(GUIFormsManager.m_pendingItem);
    EXPECT_EQ(GUIFormsManager.m_menuTimer, 0.0f);
    Frame(1.0f);
    EXPECT_EQ(GUIFormsManager.m_openItem, sub);
}

TEST_F(UIFormsSubMenus, APressReportsOnceAndClosesOnlyTheSubLists)
{
    const Ptr<CUIFormsManager::CMenuItem> sub = Entry(1);
    GUIFormsManager.MouseMove(sub->m_position + Vec2(5, 15));
    EXPECT_TRUE(GUIFormsManager.KeyEvent(LeftButton, true));
    EXPECT_FALSE(GUIFormsManager.KeyEvent(LeftButton, false)) << "releases are not selections";
    EXPECT_EQ(m_observer.m_choices, std::vector<std::string>{std::to_string(m_menu) + " 3 inner"});
    EXPECT_FALSE(GUIFormsManager.m_openItem);
    EXPECT_FALSE(GUIFormsManager.m_pendingItem);
    EXPECT_TRUE(GUIFormsManager.m_menus.Find(m_menu)) << "the menu stays";
}

TEST_F(UIFormsSubMenus, RemovingTheMenuLeavesNoneOfItsEntriesHeld)
{
    GUIFormsManager.MouseMove(Vec2(110, 145));
    // All three must be set beforehand, or the checks after the removal would prove nothing. The
    // move to "plain" does it: the sub-list is still open, the root is pending and "plain" is
    // hovered.
    ASSERT_TRUE(GUIFormsManager.m_openItem && GUIFormsManager.m_pendingItem && GUIFormsManager.m_hoveredItem);
    EXPECT_TRUE(GUIFormsManager.RemoveMenu(m_menu));
    EXPECT_FALSE(GUIFormsManager.m_openItem);
    EXPECT_FALSE(GUIFormsManager.m_pendingItem);
    EXPECT_FALSE(GUIFormsManager.m_hoveredItem);
    // A full second is past the delay, so a pending change that had survived the removal would act
    // in this frame.
    Frame(1.0f);
    EXPECT_TRUE(Printed().empty());
}

TEST_F(UIFormsMenus, ALongerCaptionWidensItsList)
{
    const int menu = At(Vec2(100, 100), true);
    GUIFormsManager.AddMenu(menu, 1, String("ab"), -1);
    Frame();
    GUIFormsManager.SetMenuCaption(menu, 1, String("abcdefgh"));
    GUIFormsManager.SetMenuCaption(menu, 9, String("none")); // no such entry: nothing
    Frame();
    // The width went from 40 to 8 * 10 + 20 = 100. No entry has a sub-list, so the three arrow
    // columns are not added.
    EXPECT_EQ(Menu(menu).m_root->m_size.x, 8 * W + 2 * S);
    EXPECT_EQ(Printed(), std::vector<std::string>{"abcdefgh"});
}
} // namespace
