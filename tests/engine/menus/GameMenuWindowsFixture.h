#pragma once
// The menu manager's fixture with the UI forms manager running and a menu
// skin that has the separator style, for the menu windows. Windows left
// open are destroyed after the test; the system's pause word and the main
// menu's queued notice are put back.

#include "engine/menus/GameMenuManager.h"
#include "engine/shell/System.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"
#include "tests/engine/ui/UITestItems.h"

#include <string>
#include <vector>

class GameMenuWindowsTest : public TUIFixture<GameMenuManagerTest>
{
protected:
    void SetUp() override
    {
        TUIFixture<GameMenuManagerTest>::SetUp();
        m_pauseWord = GSystem.m_pauseWord;
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        skin->CreateStyle(GUISkinStyleWindowSeparator, CUIWindowSkin::SKIN_STYLE_SINGLE);
        GGameMenuManager.m_skin = skin;
        GGameMenuManager.m_windowVuriviruReverseOnDestroy = false;
        CGameMenu::m_noPadNotice = Ptr<CUIWindow>();
        CGameMenuMain::m_queuedMainMenuMessage = -1;
        ASSERT_TRUE(Run("::area <- null;"));
    }
    void TearDown() override
    {
        CloseAllWindows();
        CGameMenu::m_noPadNotice = Ptr<CUIWindow>();
        CGameMenuMain::m_queuedMainMenuMessage = -1;
        GGameMenuManager.m_windowVuriviruReverseOnDestroy = true;
        GGameMenuManager.m_pendingInfoText = UniString();
        GSystem.m_pauseWord = m_pauseWord;
        TUIFixture<GameMenuManagerTest>::TearDown();
    }

    // One event-bus tick, the engine time moved on by seconds first.
    static void Tick(float seconds = 0.0f)
    {
        GSystem.m_engineTime.store(GSystem.m_engineTime.load() + seconds);
        GEventManager.Tick();
    }

    // The row's button.
    static CUIControlButton* Button(CGameMenu& menu, int row)
    {
        const auto* entry = menu.m_items.Find(row);
        return entry ? dynamic_cast<CUIControlButton*>(entry->second.m_control.Get()) : nullptr;
    }
    // Presses the row's button as a click does.
    static void Press(CGameMenu& menu, int row)
    {
        CUIControlButton* button = Button(menu, row);
        ASSERT_NE(button, nullptr);
        menu.OnControlValueChanged(Ptr<CUIControl>(button));
    }

    // The items of the column, in row order.
    static std::vector<CUIItem*> Column(CGameMenu& menu)
    {
        std::vector<CUIItem*> rows;
        auto* column = dynamic_cast<CUIContainerOrder*>(menu.m_container.Get());
        if (!column)
            return rows;
        rows.resize(column->m_childExtraInfo.Count());
        for (const auto& cell : column->m_childExtraInfo)
        {
            if (cell.second.m_row >= 0 && size_t(cell.second.m_row) < rows.size())
                rows[size_t(cell.second.m_row)] = cell.first.Get();
        }
        return rows;
    }

    // The windows of a class open now.
    template <class T>
    static std::vector<T*> Open()
    {
        std::vector<T*> found;
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
        {
            if (auto* typed = dynamic_cast<T*>(window.Get());
                typed && !window->m_destroyed && !window->IsDestroyLater())
                found.push_back(typed);
        }
        return found;
    }

    // A control's value as text; "(none)" for no control.
    static std::string Text(CUIItem* item)
    {
        auto* control = dynamic_cast<CUIControl*>(item);
        return control ? String::FromLocString(control->GetAsString()).c_str() : "(none)";
    }
    // The grid's item in the cell; null when the cell is empty.
    static CUIItem* At(CUIContainerGrid& grid, int row, int column)
    {
        for (const auto& cell : grid.m_childExtraInfo)
        {
            if (cell.second.m_row == row && cell.second.m_column == column)
                return cell.first.Get();
        }
        return nullptr;
    }
    // "value=caption" of each row of a list.
    static std::vector<std::string> ValueCaptions(const TUIValueCaptions& rows)
    {
        std::vector<std::string> texts;
        for (const auto& row : rows)
            texts.push_back(std::string(String::FromLocString(row.first).c_str()) + "=" +
                            String::FromLocString(row.second).c_str());
        return texts;
    }
    // The messages of the question dialogs open now.
    static std::vector<std::string> Questions()
    {
        std::vector<std::string> texts;
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
            texts.push_back(String::FromLocString(question->m_message).c_str());
        return texts;
    }

    uint32_t m_pauseWord = 0;
};
