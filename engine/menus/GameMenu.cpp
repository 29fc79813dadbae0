// The game menu window bases: construction, the rows, the row buttons'
// answers, the back keys, the focus return and the no-pad notice.
#include "engine/menus/GameMenu.h"

#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/console/Commands.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"

namespace
{
// An empty label row: the skin's separator, or a spacer without a style.
Ptr<CUIItem> SeparatorRow(bool styled)
{
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xffffffffu, String()));
    if (styled)
    {
        label->m_style = GUISkinStyleWindowSeparator;
    }
    return Ptr<CUIItem>(label);
}

bool HasStyle(const Ptr<CUIWindowSkin>& skin, const String& style)
{
    // False without a skin, so Create falls back to a plain spacer or leaves the separator out.
    return skin && skin->m_styles.Find(style) != nullptr;
}
} // namespace

IMenuWindow::IMenuWindow(const UniString& caption)
    : CUIWindow(caption, -1, -1)
{
    m_vuriviruSafeViewport = false;
}

CGameMenu::CGameMenu(const UniString& caption, int menuParameter)
    : IMenuWindow(caption)
    , m_menuParameter(menuParameter)
{
    m_flags &= ~(WINDOW_MOVABLE | WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX | WINDOW_RESIZABLE);
    if (caption.IsEmpty())
        m_flags &= ~WINDOW_CAPTION;
    m_flags |= WINDOW_KEEP_FOCUS;
    m_align = DefaultAlign;
    CGameMenuManager& manager = GGameMenuManager;
    // Set before the column is built, whose spacing is worked out from m_skin.
    SetSkin(manager.m_skin);
    m_vuriviruFadeIn = manager.m_windowFadeIn;
    m_vuriviruFadeOut = manager.m_windowFadeOut;
    m_animateClose = manager.m_windowVuriviruReverseOnDestroy;
    if (m_animateClose)
        m_playSounds = true;
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, CUIForms::DefaultSpacing(m_skin)));
    column->m_allowVerticalScroll = false;
    column->m_allowHorizontalScroll = false;
    SetContainer(Ptr<CUIContainer>(column));
    GEventManager.RegisterListener(GNoPadConnected, this);
}

CGameMenu::~CGameMenu()
{
    GEventManager.UnregisterListener(GNoPadConnected, this);
    m_focusReturnItems.Clear();
    m_controlItems.Clear();
    m_items.Clear();
}

// --- Rows ---

int CGameMenu::AddItemSubMenu(const UniString& caption, const String& menuId, int align, bool grow, int minWidth,
                              const String& style)
{
    // The id is the row count before the row is added, so ids run 0, 1, 2 in the order of adding.
    // Removing a row would let a new id hit an existing one.
    const int32_t id = static_cast<int32_t>(m_items.Count());
    // Filled in place: a row holds five texts, each costly to copy.
    CItem& row = m_items[id];
    row.m_type = 0;
    row.m_caption = caption;
    row.m_menuId = menuId;
    row.m_align = align;
    row.m_grow = grow;
    row.m_minWidth = minWidth;
    row.m_style = style;
    return id;
}

int CGameMenu::AddItemCommand(const UniString& caption, const String& command, int align, bool grow, int minWidth)
{
    // A command row is a submenu row with an empty menu id; OnControlValueChanged runs its command
    // and then stops at the empty id.
    const int id = AddItemSubMenu(caption, String(), align, grow, minWidth, String());
    m_items.Find(id)->second.m_command = command;
    return id;
}

int CGameMenu::AddItemCustom(Ptr<CUIItem> item, int align, bool grow, const UniString& label)
{
    const int32_t id = static_cast<int32_t>(m_items.Count());
    CItem& row = m_items[id];
    // Type 1 marks a control made by the caller: Create lays it out but makes no button for it,
    // does not observe it and leaves its read-only state alone.
    row.m_type = 1;
    row.m_control = item;
    row.m_label = label;
    row.m_align = align;
    row.m_grow = grow;
    return id;
}

Ptr<CUIContainerOrder> CGameMenu::Column()
{
    // Null when the window's container is not a CUIContainerOrder, so callers must check.
    return Ptr<CUIContainerOrder>(dynamic_cast<CUIContainerOrder*>(m_container.Get()));
}

void CGameMenu::Create()
{
    // Show calls this each time, so the flag keeps a second call from adding the rows again.
    if (m_created)
        return;
    m_created = true;
    Ptr<CUIContainerOrder> column = Column();
    if (column)
        column->m_allowVerticalScroll = false;
    const bool separatorStyle = HasStyle(m_skin, GUISkinStyleWindowSeparator);
    const int32_t rows = static_cast<int32_t>(m_items.Count());
    int32_t count = 0;
    for (auto& entry : m_items)
    {
        CItem& row = entry.second;
        ++count;
        if (row.m_type == 0)
        {
            Ptr<CUIControlButton> button(
                new CUIControlButton(GUIMenuButtonCaptionMargin + row.m_caption + GUIMenuButtonCaptionMargin, false));
            button->m_style = row.m_style.IsEmpty() ? GUISkinStyleButtonMenu : row.m_style;
            button->m_preferredSize = button->m_minSize;
            button->m_minWidth = row.m_minWidth == -1 ? DefaultMinWidth : row.m_minWidth;
            row.m_control = Ptr<CUIItem>(button);
            button->SetObserver(this);
            // Maps the button back to its row id, which is how OnControlValueChanged finds what to
            // do when it is pressed.
            m_controlItems.Insert(Ptr<CUIControl>(button), entry.first);
        }
        if (row.m_type != 1 && row.m_control)
            row.m_control->SetReadOnly(row.m_disabled);
        if (!column)
            continue;
        if (row.m_control)
            column->Add(row.m_control, row.m_label, row.m_align, row.m_grow);
        // Sets the last row apart: with four rows the separator goes in after the third. A menu
        // with one row gets none, as count starts at 1 and never equals 0. Parameter 1 gives a
        // plain spacer, 2 a styled line if the skin has that style and a spacer otherwise.
        if ((m_menuParameter == 1 || m_menuParameter == 2) && count == rows - 1)
        {
            if (m_menuParameter == 2 && separatorStyle)
                column->Add(SeparatorRow(true), UniString(), SeparatorAlign, m_separatorGrows);
            else
                column->Add(SeparatorRow(false), UniString(), -1, m_separatorGrows);
        }
    }
    // Parameter 3 puts the line below the last row, and nothing at all when the skin lacks the
    // style.
    if (column && m_menuParameter == 3 && separatorStyle)
        column->Add(SeparatorRow(true), UniString(), SeparatorAlign, m_separatorGrows);
    // Focus is handed over a tick later in ProcessEvent, after Show has made the window visible
    // and focused it.
    GEventManager.DelayEventByTicks(1, GEventNameFocusPrevious, nullptr, this);
}

void CGameMenu::Show()
{
    Create();
    SetVisible(true);
    SetFocus(true, true);
}

// --- Leaving ---

void CGameMenu::Leave()
{
    SetReadOnly(true);
    // The next menu to handle GEventNameFocusPrevious reads this id and focuses the row that leads
    // to it.
    GGameMenuManager.m_focusReturnMenu = GGameMenuManager.m_currentMenu;
    DestroyLater();
}

void CGameMenu::Back()
{
    GGameMenuManager.Pop(false);
    Leave();
}

void CGameMenu::OnControlValueChanged(Ptr<CUIControl> control)
{
    const auto* found = m_controlItems.Find(control);
    if (!found)
        return;
    const auto* entry = m_items.Find(found->second);
    if (!entry)
        return;
    // A copy, so that the row's texts stay valid whatever the command or the manager does to this
    // menu's rows.
    const CItem row = entry->second;
    CGameMenuManager& manager = GGameMenuManager;
    if (!row.m_command.IsEmpty())
    {
        // The command may ask for another menu; a pending one is the sign that this window has to
        // go.
        GCommands.Execute(row.m_command, CCommands::eCommandCallExecute);
        if (!manager.m_pendingMenu.IsEmpty())
            Leave();
    }
    if (row.m_menuId.IsEmpty())
        return;
    if (row.m_menuId == GMenuGameIdBack)
        manager.Pop(false);
    else if (!manager.Push(row.m_menuId, 0))
        return;
    // These are answered without a new window: this one stays.
    for (const String* stays : {&GMenuGameIdCreditsVideo, &GMenuGameIdRestartLevel, &GMenuGameIdExit,
                                &GMenuGameIdReturnToMainMenu, &GMenuGameIdResumeGame})
    {
        if (row.m_menuId == *stays)
            return;
    }
    Leave();
}

// --- Keys ---

bool CGameMenu::OnKeyEvent(int key, bool down)
{
    if (!down || (key != KeyEscape && key != KeyPadBack))
        return CUIWindow::OnKeyEvent(key, down);
    CGameMenuManager& manager = GGameMenuManager;
    const int size = manager.Size();
    const String top = manager.Top();
    // The main menu stays only as the sole entry: at size 1 the key does nothing, at size 2 it
    // pops. The other three menus stay at whatever size when on top.
    const bool keeps = (top == GMenuGameIdMain && size == 1) || top == GMenuGameIdLevelCompleted ||
                       top == GMenuGameIdDeath || top == GMenuGameIdCreditsFinal;
    if (!keeps)
        manager.Pop(false);
    return true;
}

bool CGameMenu::KeyUsable(int key)
{
    // The base answer is dropped: a game menu reports each key as usable.
    CUIWindow::KeyUsable(key);
    return true;
}

// --- Events ---

Ptr<CUIItem> CGameMenu::FirstRow(bool (*matches)(const CItem&, const String&), const String& id)
{
    for (auto& entry : m_items)
    {
        // Rows without a control are passed over; submenu and command rows have none until Create
        // has run.
        if (matches(entry.second, id) && entry.second.m_control)
            return entry.second.m_control;
    }
    return Ptr<CUIItem>();
}

bool CGameMenu::ProcessEvent(String name, void*, int, float)
{
    // Once the UI is flagged destroyed, events are reported as handled without touching menus or
    // forms.
    if (CUIItem::m_destroyed || CUIWindow::m_destroyed)
        return true;
    if (name == GEventNameFocusPrevious)
    {
        CGameMenuManager& manager = GGameMenuManager;
        const String id = manager.m_focusReturnMenu;
        Ptr<CUIItem> target;
        if (id == GFocusFirst)
            target = FirstRow([](const CItem& row, const String&) { return !row.m_disabled; }, id);
        else if (!id.IsEmpty())
        {
            // An item registered for the id wins over the row that opens that menu.
            if (const auto* item = m_focusReturnItems.Find(id))
                target = item->second;
            else
                target = FirstRow([](const CItem& row, const String& menu) { return row.m_menuId == menu; }, id);
        }
        if (target)
            target->SetGlobalFocus();
        // Cleared even when no target was found, so a later focus event does not act on an old id.
        manager.m_focusReturnMenu = String();
        return true;
    }
    if (name == GNoPadConnected)
    {
        // While the last notice is still the top window, a repeated event adds no second one.
        if (m_noPadNotice && GUIFormsManager.TopWindow() == m_noPadNotice)
            return true;
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), GLocStringTable.GetString(String("UI_label_no_pad")),
                             GLocStringTable.GetString(String("UI_label_ok")), nullptr, m_skin, Ptr<CUIItem>());
        m_noPadNotice = GUIFormsManager.TopWindow();
        return true;
    }
    return false;
}
