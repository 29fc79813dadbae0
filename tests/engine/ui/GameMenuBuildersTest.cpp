// The game menu's record builders and the buttons its layout makes of
// kind-0 records.
#include "engine/menus/GameMenuStandIn.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

namespace
{
using GameMenuBuilders = TUIFixture<>;

TEST_F(GameMenuBuilders, RecordsAreNumberedInTheOrderAdded)
{
    // Each menu counts its own records from 0, and the number returned is the record's key in
    // m_items, which is how the checks below find it again. The second menu at the end gets 0
    // although the first already holds two records.
    CGameMenu menu;
    Ptr<CUIItem> custom(new CCountingItem);
    EXPECT_EQ(menu.AddItemCustom(custom, EUA_Center, true, UniString(L"Volume")), 0);
    EXPECT_EQ(menu.AddItemCommand(UniString(L"Quit"), String("quit"), EUA_Left, false, 4), 1);
    const CGameMenu::CItem& first = menu.m_items.Find(0)->second;
    EXPECT_EQ(first.m_kind, 1);
    EXPECT_EQ(first.m_item, custom);
    EXPECT_EQ(first.m_label, UniString(L"Volume"));
    EXPECT_TRUE(first.m_expand);
    const CGameMenu::CItem& second = menu.m_items.Find(1)->second;
    EXPECT_EQ(second.m_kind, 0);
    EXPECT_EQ(second.m_command, String("quit"));
    EXPECT_TRUE(second.m_label.IsEmpty());
    EXPECT_FALSE(second.m_item); // no control before Create
    CGameMenu other;
    EXPECT_EQ(other.AddItemCommand(UniString(L"Play"), String("play"), EUA_Left, false, -1), 0);
}

TEST_F(GameMenuBuilders, CreateMakesMenuButtonsAndListsEveryControlInKeyOrder)
{
    struct SCase
    {
        int minWidth;
        const char* style;
        int expectedMin;
        const char* expectedStyle;
    };
    // A minimum width of -1 and an empty style give way to 6 and "button_menu" in Create. A width
    // of 0 is a real value and stays 0, so zero must not be read as "not given".
    const SCase cases[] = {
        {-1, "", 6, "button_menu"},
        {3, "", 3, "button_menu"},
        {0, "button_big", 0, "button_big"},
    };
    for (const SCase& c : cases)
    {
        CGameMenu menu;
        Ptr<CUIItem> custom(new CCountingItem);
        menu.AddItemCustom(custom, EUA_Left, false, UniString());
        menu.AddItemCommand(UniString(L"Load"), String("load"), EUA_Left, true, c.minWidth);
        // The style goes straight into the record, and it has to be there before Create, which
        // reads it when it makes the button.
        menu.m_items.Find(1)->second.m_style = String(c.style);
        menu.Create();
        CUIControlButton* button = dynamic_cast<CUIControlButton*>(menu.m_items.Find(1)->second.m_item.Get());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetAsString(), UniString(L"  Load  "));
        EXPECT_EQ(button->m_minWidth, c.expectedMin);
        EXPECT_EQ(button->m_style, String(c.expectedStyle));
        // The container's cells are keyed by the control itself. The row equals the record's key
        // here: 0 for the custom item, 1 for the button.
        const CUIContainerGrid::TExtraInfoMap& cells = menu.m_container->m_childExtraInfo;
        EXPECT_EQ(cells.Find(custom)->second.m_row, 0);
        EXPECT_EQ(cells.Find(Ptr<CUIItem>(button))->second.m_row, 1);
        menu.m_container->Destroy();
    }
}
} // namespace
