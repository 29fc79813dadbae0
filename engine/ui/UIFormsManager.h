#pragma once
// CUIFormsManager: the one object that keeps the books of the 2D user
// interface (GUIFormsManager). Every CUIWindow registers with it when built
// and reports each change of its visibility, minimised and modal state and
// focus, and its destruction; from these reports the manager keeps the
// z-order (the window order: first lowest, last on top), the shown and the
// minimised windows, the focus window and the modal rules (while
// ui_enable_modal is set a modal focus window keeps the focus and a lost
// focus goes to the highest modal window). It owns the default window skin
// (made by Init from the ui_color_* variables), the hint and the cursors,
// and listens to "eventViewportResized", "GEventSkinChanged" and
// "eventAddClipboardObserver". Sets of windows are ordered by address.
//
// Life cycle: built during static initialisation (after the event bus and
// the UI names); Init on the "Init" thread after "gameplay/beginGame.nut";
// the shell sets it active when ui_enabled is set and installs it as the
// input client's forms (GInputForms); Shutdown destroys every window.
//
// Each frame Render finishes closed animated windows, draws the windows
// (modal ones last), keeps one focused and draws the minimised bar, the
// hint, the debug line and the context menus (UIFormsRender.cpp); the input
// entries route keys, characters and the pointer to the menus, the bars and
// the windows (UIFormsInput.cpp); the context menus are trees of entries by
// id (UIFormsMenus.cpp); the UI clipboard tells its observers
// (UIClipboard.h).
//
// Failure: reports about unknown or null windows answer false and change
// nothing; nothing is logged.
// Thread-safety: no lock of its own; Init and the first windows' reports
// run on the "Init" thread, everything else on the main thread.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"
#include "engine/input/InputForms.h"
#include "engine/ui/UIItem.h"

#include <functional>

struct SDL_Cursor;
class CUIClipboardData;
class CUIClipboardObserver;
class CUIWindow;
class CUIWindowSkin;

// Told about a choice in a context menu.
class CUIMenuObserver
{
public:
    virtual void OnMenuItemSelected(int menuId, int itemId, String caption) = 0;

protected:
    ~CUIMenuObserver() = default;
};

// Orders windows by their address.
struct CUIWindowPtrLess
{
    bool operator()(const Ptr<CUIWindow>& a, const Ptr<CUIWindow>& b) const
    {
        return std::less<const CUIWindow*>()(a.Get(), b.Get());
    }
};

class CUIFormsManager : public IEventListener, public IInputForms
{
public:
    // A minimised window's bar; the frame lays the bars out by order.
    struct CWindowMinimized
    {
        Vec2 m_barPosition{0.0f, 0.0f};
        Vec2 m_barSize{0.0f, 0.0f};
        int m_order = 0; // the minimise counter when the entry was last written
    };
    class CMenu;
    // An entry of a context menu; a root entry (id -1) holds the first
    // level. The list of an entry is its sub-entries, measured when its
    // change stamp moved and drawn at its position.
    class CMenuItem : public CRefCountedObject
    {
    public:
        CMenuItem() = default;
        CMenuItem(int id, String caption, Ptr<CMenuItem> parent);
        void Destroy() override;
        const char* GetClassName() const override { return "CMenuItem"; }
        void CalculateSize();
        void Render(Vec2 position);

        int m_changeStamp = 1;
        int m_measuredStamp = 0;
        int m_id = -1;
        Ptr<CMenuItem> m_parent;
        String m_caption;
        TMap<int, Ptr<CMenuItem>> m_items;
        TMap<int, Vec2> m_spans; // by position: start and end along the list's axis
        TDynArray<int> m_order;  // display order of the ids
        int m_index = 0;
        Ptr<CMenu> m_menu;
        bool m_arrow = false;
        unsigned m_widestCaption = 0;
        bool m_vertical = true;
        Vec2 m_position{0.0f, 0.0f};
        Vec2 m_size{0.0f, 0.0f};

    private:
        // The printed line of a sub-entry.
        String Line(const CMenuItem& entry) const;
    };
    // A context menu: its entries by id and its placement.
    class CMenu : public CRefCountedObject
    {
    public:
        void Destroy() override;
        const char* GetClassName() const override { return "CMenu"; }
        // Measures the root entry and places an automatically placed menu.
        void CalculateSize();
        void Render();

        int m_changeStamp = 1;
        int m_placedStamp = 0;
        int m_id = -1;
        TMap<int, Ptr<CMenuItem>> m_items;
        Ptr<CMenuItem> m_root{new CMenuItem};
        int m_alignment = 0;
        bool m_autoPlaced = false;
        Vec2 m_direction{1.0f, 1.0f};
        CUIMenuObserver* m_observer = nullptr; // not owned
    };
    static float m_menuDelay;

    using TWindowSet = TSet<Ptr<CUIWindow>, TaggedAllocator<MEMTAG_SET>, CUIWindowPtrLess>;
    using TMinimizedMap = TMap<Ptr<CUIWindow>, CWindowMinimized, TaggedAllocator<MEMTAG_MAP>, CUIWindowPtrLess>;

    // Registers for the three events.
    CUIFormsManager();
    ~CUIFormsManager() override;
    CUIFormsManager(const CUIFormsManager&) = delete;
    CUIFormsManager& operator=(const CUIFormsManager&) = delete;

    // "GEventSkinChanged" lays out again the windows of that skin (false);
    // "eventViewportResized" every window (true); the clipboard event is
    // answered true.
    bool ProcessEvent(String name, void* data, int, float) override;

    // --- Life cycle ---
    // Makes the default skin.
    void Init();
    // Destroys every live window once and empties the lists; the default
    // skin, cursors, hint and active flag stay.
    void Shutdown();
    void SetActive(bool active) { m_active = active; }
    // The four resize cursors, made once on the main thread (SDL's video
    // calls belong there).
    void CreateResizeCursors();
    // The frame's pass; false while inactive (nothing drawn).
    bool Render();
    // Requests the hint: an empty text removes it; x or y below -999 puts it
    // at the pointer. The text is prepared at once.
    void SetHint(UniString text, float delay, Vec2 position);

    // --- Input ---
    bool KeyUsable(int key) override;
    bool KeyEvent(int key, bool down) override;
    bool CharEvent(int character) override;
    bool MouseMove(const Vec2& position) override;
    // The edge of the focus window under the point, as (h, v).
    Vec2 GetResizeType(const Vec2& position);
    // The pointer does not change over window edges.
    static void SetResizeCursor(const Vec2&) {}
    // The normal pointer for the window height, shown.
    void UpdateCursor();
    // The colour cursor of a window height: 3 above 1199, 2 above 1023, 1
    // above 767, else 0.
    static int CursorIndex(int windowHeight)
    {
        return windowHeight > 1199 ? 3 : windowHeight > 1023 ? 2 : windowHeight > 767 ? 1 : 0;
    }

    // --- Context menus ---
    int CreateMenu(int alignment, bool vertical, CUIMenuObserver* observer);
    int CreateMenu(const Vec2& position, bool vertical, const Vec2& direction, CUIMenuObserver* observer);
    // itemId -1 generates an id, parentId -1 adds to the first level.
    bool AddMenu(int menuId, int itemId, String caption, int parentId);
    void SetMenuCaption(int menuId, int itemId, String caption);
    bool RemoveMenu(int menuId);
    // Pointer tracking of one list.
    bool CheckMenu(Ptr<CMenuItem> entry, const Vec2& position);

    // --- UI clipboard ---
    // Queued: the bus registers the observer at its next dispatch.
    void AddClipboardObserver(CUIClipboardObserver* observer);
    void RemoveClipboardObserver(CUIClipboardObserver* observer);
    void SetClipboardData(Ptr<CUIClipboardData> data);

    // --- Reports from the windows ---
    // False for a null or an already registered window.
    bool AddWindow(Ptr<CUIWindow> window);
    // True when the window was registered.
    bool RemoveWindow(Ptr<CUIWindow> window);
    bool WindowVisibilityChanged(Ptr<CUIWindow> window, bool visible);
    bool WindowMinimizedChanged(Ptr<CUIWindow> window, bool minimized);
    bool WindowModalChanged(Ptr<CUIWindow> window, bool modal);
    bool WindowFocusChanged(Ptr<CUIWindow> window, bool gotFocus);

    // --- Focus and queries ---
    // True: gives the focus to the first shown window when none has it, or
    // takes it away (a modal focus window keeps it).
    bool SetFocus(bool focus);
    // From a window to the next shown one, wrapping to the first.
    bool FocusNextChild(Ptr<CUIWindow> window, bool forward, CUIItem::ENextFocusType type);
    // The highest modal window while modal rules hold, else the top of the
    // order; null when there is none.
    Ptr<CUIWindow> TopWindow();
    bool IsModal();
    bool HasKeyboardFocus() const { return bool(m_focusWindow); }
    // The lowest window of the order that contains the point.
    Ptr<CUIWindow> WindowAtPosition(const Vec2& position);

    // --- Members, in declaration order ---
    bool m_active = false;
    TWindowSet m_windows;             // registered
    TWindowSet m_shownWindows;        // visible, not minimised
    TMinimizedMap m_minimizedWindows; // visible and minimised
    TDynArray<Ptr<CUIWindow>> m_windowOrder;
    int m_minimizeCounter = 0;
    bool m_leftButtonDown = false;
    Vec2 m_pressPosition{0.0f, 0.0f};
    Ptr<CUIWindow> m_focusWindow;
    bool m_resizing = false;
    float m_resizeHorizontal = 0.0f;
    float m_resizeVertical = 0.0f;
    Vec2 m_resizeCursorStart{0.0f, 0.0f};
    Vec2 m_resizeWindowPosition{0.0f, 0.0f};
    Vec2 m_resizeWindowSize{0.0f, 0.0f};
    SDL_Cursor* m_arrowCursor = nullptr;
    SDL_Cursor* m_resizeCursors[4] = {}; // north-south, west-east, north-west, north-east
    float m_hintStartTime = 0.0f;
    UniString m_hintText;
    TDynArray<unsigned> m_hintTags;
    Vec2 m_hintPosition{0.0f, 0.0f};
    bool m_hintAtPointer = false;
    String m_hintFont;
    float m_hintDelay = 0.0f;
    Ptr<CUIWindowSkin> m_defaultSkin; // null until Init
    TMap<int, Ptr<CMenu>> m_menus;
    Ptr<CMenuItem> m_openItem;
    Ptr<CMenuItem> m_pendingItem;
    float m_menuTimer = 0.0f;
    TSet<int> m_openPath;
    Ptr<CMenuItem> m_hoveredItem;
    int m_hoveredId = 0;
    Ptr<CMenu> m_bottomMenu;
    TDynArray<CUIClipboardObserver*> m_clipboardObservers;
    Ptr<CUIClipboardData> m_clipboardData;

private:
    // The hint skin: the menus' skin, else the default one.
    Ptr<CUIWindowSkin> HintSkin();
    void RenderMinimized();
    void RenderHint();
    void RenderMenus();
    // The pointer in global UI pixels.
    static Vec2 Pointer();
    // A new menu under the next id.
    int NewMenu(bool vertical, CUIMenuObserver* observer);
    // Makes the ids of the open chain the open path.
    void BuildOpenPath();
    static bool Modal();
    void RemoveFromOrder(const Ptr<CUIWindow>& window);
    void AppendToOrder(const Ptr<CUIWindow>& window);
    // The window is given the next minimise number.
    void NumberMinimized(const Ptr<CUIWindow>& window);
    // Focuses the window, makes it the focus window and puts it on top.
    void GiveFocus(const Ptr<CUIWindow>& window);
    // The first of the shown windows, which must not be empty.
    Ptr<CUIWindow> FirstShown();
    // The checked trees' test of the books after a report (no-op elsewhere).
    void CheckBooks() const;
};

extern CUIFormsManager GUIFormsManager;
