#pragma once
// Stand-in for the game menu until the menu manager's menus are built: the
// item map, the two builders of records and a least Create that makes the
// buttons of kind-0 records and lays every record's control out in one
// vertical list, under the real names. No window is made and nothing is
// drawn. Header only: the menus' library stands below the UI toolkit, so
// only what builds menus includes this. The menu manager replaces this file
// and keeps AddItemCustom, AddItemCommand and the button set-up of Create.
//
// Thread-safety: main thread.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIItem.h"
#include "game/GlobalNames.h"

#include <cstdint>

class CGameMenu
{
public:
    // A minimum caption width of -1 gives this many font heights.
    static constexpr int32_t DefaultMinWidth = 6;

    class CItem
    {
    public:
        int32_t m_kind = 0; // 0: a button the menu makes, 1: an item of the caller's
        UniString m_caption;
        String m_submenu;
        String m_command;
        UniString m_label;
        Ptr<CUIItem> m_item;
        bool m_readOnly = false;
        String m_style;
        bool m_expand = false;
        int32_t m_align = 0;
        int32_t m_minWidth = 0; // font heights
    };

    // Both answer the new record's key: the number of records before it.
    int AddItemCustom(Ptr<CUIItem> item, int align, bool expand, const UniString& label);
    int AddItemCommand(const UniString& caption, const String& command, int align, bool expand, int minWidth);
    // Makes the kind-0 records' buttons and adds every control in key order.
    void Create();

    TMap<int32_t, CItem> m_items;
    Ptr<CUIContainerOrder> m_container; // made by Create
};

// --- The builders ---

inline int CGameMenu::AddItemCustom(Ptr<CUIItem> item, int align, bool expand, const UniString& label)
{
    const int32_t key = static_cast<int32_t>(m_items.Count());
    CItem record;
    record.m_kind = 1;
    record.m_item = item;
    record.m_align = align;
    record.m_expand = expand;
    record.m_label = label;
    record.m_readOnly = false;
    m_items.Insert(key, record);
    return key;
}

inline int CGameMenu::AddItemCommand(const UniString& caption, const String& command, int align, bool expand,
                                     int minWidth)
{
    const int32_t key = static_cast<int32_t>(m_items.Count());
    CItem record;
    record.m_kind = 0;
    record.m_caption = caption;
    record.m_command = command;
    record.m_align = align;
    record.m_expand = expand;
    record.m_minWidth = minWidth;
    record.m_readOnly = false;
    m_items.Insert(key, record);
    return key;
}

inline void CGameMenu::Create()
{
    m_container = Ptr<CUIContainerOrder>(new CUIContainerOrder(true));
    for (auto& entry : m_items)
    {
        CItem& record = entry.second;
        if (record.m_kind == 0)
        {
            Ptr<CUIControlButton> button(new CUIControlButton(
                GUIMenuButtonCaptionMargin + record.m_caption + GUIMenuButtonCaptionMargin, false));
            button->m_style = record.m_style.IsEmpty() ? GUISkinStyleButtonMenu : record.m_style;
            button->m_minWidth = record.m_minWidth == -1 ? DefaultMinWidth : record.m_minWidth;
            button->SetReadOnly(record.m_readOnly);
            record.m_item = Ptr<CUIItem>(button);
        }
        if (record.m_item)
            m_container->Add(record.m_item, record.m_label, record.m_align, record.m_expand);
    }
}
