#pragma once
// The two bases of the game menu windows.
//
// IMenuWindow: the window the menu manager holds as its current menu window,
// a CUIWindow that listens to events, with an active flag the manager clears
// (Deactivate) before it pops the menu stack. Its frame animation covers the
// whole screen, not the safe region.
//
// CGameMenu: a menu window made of one vertical column of rows: button rows
// that open a menu id ("__back" goes back one) or run a console command,
// rows with a ready-made item, and the separator that the menu parameter
// chooses (0 none, 1 a spacer before the last row, 2 a separator there, 3 a
// separator after the last row; 2 and 3 need the skin's "window_separator"
// style, else 2 gives a spacer and 3 nothing). It gives every such window
// the menu skin, fades and centred place, the answer to a pressed row, the
// Escape and pad back keys, the focus back on the row that opened the menu
// the player comes back from (one tick after Create, through
// "eventNameFocusPrevious") and one notice at a time when no pad is
// connected. Derived windows add their rows in their constructors, then
// call Create and show themselves, or Show; rows added after Create are not
// built.
//
// Ownership: the forms manager holds the window from its construction to
// its Destroy; the menu manager holds the current one.
// Thread-safety: main thread only.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/messaging/EventListener.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

#include <cstdint>
#include <functional>

// Orders buttons by address, for the map of row buttons.
struct CUIControlPtrLess
{
    bool operator()(const Ptr<CUIControl>& a, const Ptr<CUIControl>& b) const
    {
        return std::less<const CUIControl*>()(a.Get(), b.Get());
    }
};

class IMenuWindow : public CUIWindow, public IEventListener
{
public:
    explicit IMenuWindow(const UniString& caption);
    virtual void Deactivate() { m_active = false; }

    bool m_active = true;
};

class CGameMenu : public IMenuWindow, public CUIItemObserver
{
public:
    // A minimum button width of -1 gives this many font heights.
    static constexpr int32_t DefaultMinWidth = 6;
    // Escape; the pad's cancel buttons arrive as it too.
    static constexpr int KeyEscape = 27;
    static constexpr int KeyPadBack = 183;
    // The cell alignment of the separator row: at the bottom, the whole width.
    static constexpr int SeparatorAlign = 4096;

    class CItem
    {
    public:
        // The texts start as copies of the empty constants: a copy takes no
        // lock, where a default-made text looks the empty text up.
        int32_t m_type = 0; // 0: a button row Create builds, 1: a custom row
        UniString m_caption = UniStringEmpty;
        String m_menuId = StringEmpty; // empty: none; "__back": one menu back
        String m_command = StringEmpty;
        UniString m_label = UniStringEmpty;
        Ptr<CUIItem> m_control;
        bool m_disabled = false;
        String m_style = StringEmpty; // empty: "button_menu"
        bool m_grow = false;
        int32_t m_align = -1;
        int32_t m_minWidth = -1; // font heights; -1: DefaultMinWidth
    };

    CGameMenu(const UniString& caption, int menuParameter);
    ~CGameMenu() override;

    // Each answers the new row's id: the number of rows before it.
    int AddItemSubMenu(const UniString& caption, const String& menuId, int align, bool grow, int minWidth,
                       const String& style);
    int AddItemCommand(const UniString& caption, const String& command, int align, bool grow, int minWidth);
    int AddItemCustom(Ptr<CUIItem> item, int align, bool grow, const UniString& label);
    // Builds the rows into the column, once.
    void Create();
    void Show();
    // One menu back, then the window is left.
    void Back();

    bool OnKeyEvent(int key, bool down) override;
    // Every key is the menu's.
    bool KeyUsable(int key) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    bool m_created = false;
    TMap<int32_t, CItem> m_items;
    TMap<Ptr<CUIControl>, int32_t, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess>
        m_controlItems; // button -> its row's id
    int32_t m_menuParameter;
    bool m_separatorGrows = true;
    TMap<String, Ptr<CUIItem>> m_focusReturnItems; // menu id -> item focused on return from it

    // The last no-pad notice, shared by every menu window.
    static inline Ptr<CUIWindow> m_noPadNotice;

protected:
    // Read-only, the menu being left remembered for the focus, destroyed later.
    void Leave();
    Ptr<CUIContainerOrder> Column();

private:
    Ptr<CUIItem> FirstRow(bool (*matches)(const CItem&, const String&), const String& id);
};
