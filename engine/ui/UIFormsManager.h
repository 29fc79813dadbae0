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
// Drawing and input routing come with the frame's forms pass: until then
// Render draws nothing, the input entries take nothing, SetHint only stores
// and the clipboard event is answered without effect.
//
// Failure: reports about unknown or null windows answer false and change
// nothing; nothing is logged.
// Thread-safety: no lock of its own; Init and the first windows' reports
// run on the "Init" thread, everything else on the main thread.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"
#include "engine/input/InputForms.h"
#include "engine/ui/UIItem.h"

#include <functional>

struct SDL_Cursor;
class CUIWindow;
class CUIWindowSkin;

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
    // The normal mouse pointer, chosen by the shell for the window height.
    void SetArrowCursor(SDL_Cursor* cursor) { m_arrowCursor = cursor; }
    // Draws nothing yet.
    void Render() {}
    // Stores the hint; an empty text with time -1 at (-9999, -9999) hides it.
    void SetHint(UniString text, float time, Vec2 position);

    // --- Input (the frame's forms pass routes it; nothing is taken yet) ---
    bool KeyUsable(int) override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool CharEvent(int) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }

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
    Vec2 m_hintPosition{-9999.0f, -9999.0f};
    Ptr<CUIWindowSkin> m_defaultSkin; // null until Init

private:
    static bool Modal();
    void RemoveFromOrder(const Ptr<CUIWindow>& window);
    void AppendToOrder(const Ptr<CUIWindow>& window);
    // The window is given the next minimise number.
    void NumberMinimized(const Ptr<CUIWindow>& window);
    // Focuses the window, makes it the focus window and puts it on top.
    void GiveFocus(const Ptr<CUIWindow>& window);
    // The first of the shown windows, which must not be empty.
    Ptr<CUIWindow> FirstShown();
};

extern CUIFormsManager GUIFormsManager;
