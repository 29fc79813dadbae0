// The forms manager's books: the registry, the shown and minimised windows,
// the window order and the focus window, kept in step with the windows'
// reports. A window is in at most one of the shown and the minimised
// windows, only while registered; the order holds no window twice; the
// focus window, when set, is registered. A hidden or minimised focus window
// keeps its place in the order (it is the highest modal window, which took
// the focus straight back).
#include "engine/ui/UIFormsManager.h"

#include "core/log/Assert.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/ui/UIClipboard.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

#include <SDL.h>

// After the UI names (priority 145), which the constructor registers for;
// the destruction queue after it, so that it empties first at exit.
__attribute__((init_priority(146))) CUIFormsManager GUIFormsManager;
__attribute__((init_priority(146))) TUIItemSet GItemsToDestroyLater;

// An explicit skin wins over the default one. With neither, as before Init has run, the answer is
// 0 and layouts get no gaps.
float CUIForms::DefaultSpacing(Ptr<CUIWindowSkin> skin)
{
    if (skin)
        return skin->m_spacing;
    return GUIFormsManager.m_defaultSkin ? GUIFormsManager.m_defaultSkin->m_spacing : 0.0f;
}

CUIFormsManager::CUIFormsManager()
{
    GEventManager.RegisterListener(GEventViewportResized, this);
    GEventManager.RegisterListener(GEventSkinChanged, this);
    GEventManager.RegisterListener(GEventAddClipboardObserver, this);
}

// The one call drops all three registrations, so the bus keeps no pointer to a manager that is
// gone.
CUIFormsManager::~CUIFormsManager() { GEventManager.UnregisterListener(this); }

bool CUIFormsManager::Modal() { return VUIEnableModal.GetInt() != 0; }

// --- Life cycle ---

void CUIFormsManager::Init()
{
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
    skin->m_contentGapScale = 1.0f;
    skin->m_transparency = VUITransparency.GetFloat();
    // Half the font height: a 20 pixel font gives gaps of 10. The containers start with the same
    // value.
    skin->m_spacing = GFontRender.GetFontHeight(String("generic")) * 0.5f;
    skin->m_containerSpacing = skin->m_spacing;
    skin->m_scrollBarWidth = 16.0f;
    skin->m_padding = 4.0f;
    // The containers' default gap beside a scroll bar.
    skin->m_scrollBarGap = 6.0f;
    // The cast to unsigned matters for the shifts below: a colour with an alpha above 127 is a
    // negative int, and shifting that right would smear its sign bit.
    const auto colour = [](const CVar& var) { return static_cast<unsigned>(var.GetInt()); };
    const unsigned primary = colour(VUIColorPrimary);
    const unsigned primaryRO = colour(VUIColorPrimaryRO);
    const unsigned inside = colour(VUIColorWindowInside);
    const unsigned cursor = colour(VUIColorCursor);
    // The selection takes the cursor's colour at half its alpha, rounded to nearest: a cursor
    // alpha of 255 gives 127.5 + 0.5 = 128.
    const unsigned selectionAlpha = static_cast<unsigned>(static_cast<float>(cursor >> 24) * 0.5f + 0.5f);
    const struct
    {
        const String& name;
        unsigned value;
    } colours[] = {
        {GUIWindowColorPrimary, primary},
        {GUIWindowColorButtonBorder, primary},
        {GUIWindowColorPrimaryFocus, primary},
        {GUIWindowColorPrimaryRO, primaryRO},
        {GUIWindowColorButtonBorderRO, primaryRO},
        // Unset, a read-only combo box's text and a read-only list box's
        // rows would be drawn fully transparent.
        {GUIWindowColorPrimaryROComboBox, primaryRO},
        {GUIWindowColorPrimaryROListBox, primaryRO},
        {GUIWindowColorFocus, colour(VUIColorFocus)},
        {GUIWindowColorCursor, cursor},
        {GUIWindowColorSelection, (selectionAlpha << 24) | (cursor & 0x00FFFFFFu)},
        {GUIWindowColorWindowBorder, colour(VUIColorWindowBorder)},
        {GUIWindowColorWindowTop, colour(VUIColorWindowTop)},
        {GUIWindowColorWindowInside, inside},
        {GUIWindowColorButtonBackground, inside},
        {GUIWindowColorComboBackground, inside},
    };
    for (const auto& entry : colours)
        skin->m_colors.Insert(entry.name, entry.value);
    skin->m_font = String("generic");
    // Published only once it is complete; on a first Init, DefaultSpacing(null) answers 0 up to
    // this point.
    m_defaultSkin = skin;
}

void CUIFormsManager::CreateResizeCursors()
{
    static constexpr SDL_SystemCursor Shapes[4] = {SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEWE,
                                                   SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
    for (int i = 0; i < 4; ++i)
    {
        // Filled slots are kept, so a second call makes no duplicates; a slot left null because
        // SDL could not make its cursor is tried again.
        if (!m_resizeCursors[i])
            m_resizeCursors[i] = SDL_CreateSystemCursor(Shapes[i]);
    }
}

void CUIFormsManager::Shutdown()
{
    // The books are emptied before the windows go. RemoveWindow then meets no focus window during
    // the Destroy calls, and the old order offers no modal window to pass the focus to.
    m_shownWindows.Clear();
    m_minimizedWindows.Clear();
    m_windowOrder.Clear();
    m_focusWindow = nullptr;
    // Each Destroy unregisters its window while the walk goes on.
    for (TWindowSet::iterator it(m_windows); !it.IsEnd(); ++it)
    {
        // Held by value: Destroy takes the set's own reference away, and the window has to outlive
        // its own call.
        const Ptr<CUIWindow> window = *it;
        if (!window->m_destroyed)
            window->Destroy();
    }
    m_windows.Clear();
    for (TMap<int, Ptr<CMenu>>::iterator it(m_menus); !it.IsEnd(); ++it)
        it->second->Destroy();
    m_menus.Clear();
    // These entries belong to the menus just destroyed; kept, they would hold dead entries and
    // RenderMenus would still look at them.
    m_openItem = m_pendingItem = m_hoveredItem = nullptr;
    m_bottomMenu = nullptr;
    if (m_clipboardData)
        m_clipboardData->Destroy();
    m_clipboardData = nullptr;
}

bool CUIFormsManager::ProcessEvent(String name, void* data, int, float)
{
    if (name == GEventSkinChanged)
    {
        for (const Ptr<CUIWindow>& window : m_windows)
        {
            // The event's data is the changed skin and serves only as an address to compare, so
            // windows with another skin keep their layout.
            if (window->m_skin.Get() == static_cast<CUIWindowSkin*>(data))
                window->SetNewVersionRecursive(false);
        }
        return false;
    }
    if (name == GEventViewportResized)
    {
        for (const Ptr<CUIWindow>& window : m_windows)
            window->SetNewVersionRecursive(false);
        // Automatically placed menus follow the safe region.
        for (TMap<int, Ptr<CMenu>>::iterator it(m_menus); !it.IsEnd(); ++it)
            ++it->second->m_changeStamp;
        UpdateCursor();
        return true;
    }
    if (name == GEventAddClipboardObserver)
    {
        auto* observer = static_cast<CUIClipboardObserver*>(data);
        // A repeated registration is ignored but still answered true; a second entry would tell
        // the observer about each change twice.
        if (observer && !m_clipboardObservers.Contains(observer))
        {
            // The + 2 lets the growth start from nothing: capacities run 0, 2, 6, 14.
            if (m_clipboardObservers.Count() == m_clipboardObservers.Capacity())
                m_clipboardObservers.Reserve(m_clipboardObservers.Count() * 2 + 2);
            m_clipboardObservers.PushBack(observer);
            // A new observer hears the current data at once, null when the clipboard is empty, so
            // it need not wait for the next change.
            observer->OnClipboardDataChanged(m_clipboardData);
        }
        return true;
    }
    return false;
}

// --- The order ---

void CUIFormsManager::RemoveFromOrder(const Ptr<CUIWindow>& window)
{
    // A window that is not in the order is simply left alone, so callers need not check first.
    // Removing and then appending is how a window is raised to the top without being listed twice.
    const int32_t index = m_windowOrder.FindIndex(window);
    if (index >= 0)
        m_windowOrder.RemoveAt(static_cast<uint32_t>(index));
}

void CUIFormsManager::AppendToOrder(const Ptr<CUIWindow>& window)
{
    if (m_windowOrder.Count() == m_windowOrder.Capacity())
        m_windowOrder.Reserve(m_windowOrder.Count() * 2 + 2);
    m_windowOrder.PushBack(window);
}

void CUIFormsManager::NumberMinimized(const Ptr<CUIWindow>& window)
{
    // The subscript makes a missing entry and renumbers an existing one, whose bar position and
    // size stay. Numbers only grow: if A gets 3, B 4 and A is then numbered again, A has 5 and
    // comes after B.
    m_minimizedWindows[window].m_order = m_minimizeCounter++;
}

void CUIFormsManager::GiveFocus(const Ptr<CUIWindow>& window)
{
    // A window without content stays unfocused and does not become the
    // focus window.
    window->SetFocus(true, true);
    // SetFocus may be declined, so the result is read back from the window before the books
    // change. Callers pass shown windows, which is why the minimised ones are not touched here.
    if (!window->m_hasFocus)
        return;
    m_focusWindow = window;
    RemoveFromOrder(window);
    AppendToOrder(window);
}

// --- Reports ---

void CUIFormsManager::CheckBooks() const
{
#if IRONVALE_CHECKED
    // A window is shown or minimised only while registered, never both.
    for (const Ptr<CUIWindow>& window : m_shownWindows)
        IRONVALE_ASSERT(m_windows.Contains(window) && !m_minimizedWindows.Find(window));
    for (const TMinimizedMap::ElementType& entry : m_minimizedWindows)
        IRONVALE_ASSERT(m_windows.Contains(entry.first));
    // The order holds registered windows, none twice.
    for (uint32_t i = 0; i < m_windowOrder.Count(); ++i)
    {
        IRONVALE_ASSERT(m_windows.Contains(m_windowOrder[i]));
        IRONVALE_ASSERT(m_windowOrder.FindIndex(m_windowOrder[i]) == static_cast<int32_t>(i));
    }
    // The focus window, when set, is registered.
    IRONVALE_ASSERT(!m_focusWindow || m_windows.Contains(m_focusWindow));
#endif
}

bool CUIFormsManager::AddWindow(Ptr<CUIWindow> window)
{
    if (!window || m_windows.Contains(window))
        return false;
    // Registration alone neither shows nor orders the window; WindowVisibilityChanged does both.
    m_windows.Insert(window);
    CheckBooks();
    return true;
}

bool CUIFormsManager::RemoveWindow(Ptr<CUIWindow> window)
{
    if (!window)
        return false;
    // The sequence matters. The window leaves the order first, so a search for a modal window
    // during SetFocus cannot choose it again, and the registry last, because WindowFocusChanged
    // turns away unregistered windows.
    RemoveFromOrder(window);
    if (m_focusWindow == window)
        window->SetFocus(false, true);
    m_shownWindows.Erase(window);
    m_minimizedWindows.Erase(window);
    const bool registered = m_windows.Erase(window);
    CheckBooks();
    return registered;
}

bool CUIFormsManager::WindowVisibilityChanged(Ptr<CUIWindow> window, bool visible)
{
    // AddWindow refuses null, so this one test also turns away a null window.
    if (!m_windows.Contains(window))
        return false;
    if (visible)
    {
        // A window made visible while minimised gets a bar instead of joining the shown windows,
        // which keeps the two groups apart.
        if (window->m_minimized)
            NumberMinimized(window);
        else
            m_shownWindows.Insert(window);
        // A window that still has a place in the order keeps it; becoming visible does not raise
        // it.
        if (!m_windowOrder.Contains(window))
            AppendToOrder(window);
        CheckBooks();
        return true;
    }
    if (m_focusWindow == window)
        window->SetFocus(false, true);
    else
        RemoveFromOrder(window);
    m_shownWindows.Erase(window);
    m_minimizedWindows.Erase(window);
    CheckBooks();
    return true;
}

bool CUIFormsManager::WindowMinimizedChanged(Ptr<CUIWindow> window, bool minimized)
{
    if (!m_windows.Contains(window))
        return false;
    if (minimized)
    {
        // A hidden window gets no bar. It is numbered later, when WindowVisibilityChanged finds it
        // minimised.
        if (window->m_visible)
            NumberMinimized(window);
        else
            m_minimizedWindows.Erase(window);
        m_shownWindows.Erase(window);
        if (m_focusWindow == window)
            window->SetFocus(false, true);
        else
            RemoveFromOrder(window);
        CheckBooks();
        return true;
    }
    m_minimizedWindows.Erase(window);
    // A restored window that is still hidden stays out of the shown windows until its visibility
    // is reported.
    if (window->m_visible)
        m_shownWindows.Insert(window);
    if (!m_windowOrder.Contains(window))
        AppendToOrder(window);
    CheckBooks();
    return true;
}

bool CUIFormsManager::WindowModalChanged(Ptr<CUIWindow> window, bool modal)
{
    // Turning modal off changes no list: the modal rules read m_modal from the windows whenever
    // they are applied.
    if (modal)
    {
        // Shown before it is focused, so that the window has entered the order by the time it asks
        // for the focus.
        if (!window->m_visible)
            window->SetVisible(true);
        window->SetFocus(true, true);
    }
    CheckBooks();
    return true;
}

bool CUIFormsManager::WindowFocusChanged(Ptr<CUIWindow> window, bool gotFocus)
{
    if (!m_windows.Contains(window))
        return false;
    // Stops a repeated report here; going on would take the focus from the very window that has
    // it.
    if (gotFocus && m_focusWindow == window)
        return false;
    if (m_focusWindow)
        m_focusWindow->SetFocus(false, true);
    if (!gotFocus)
    {
        if (Modal())
        {
            // Walks from the top down and stops after index 0 without the unsigned counter
            // wrapping. With the order A (modal), B (modal), C, a focus lost by C goes to B.
            for (uint32_t i = m_windowOrder.Count(); i-- > 0;)
            {
                // Copied, not referenced: a focus change can move entries of the order, and a
                // reference into the array would then name another window.
                const Ptr<CUIWindow> candidate = m_windowOrder[i];
                if (candidate->m_modal && !candidate->m_destroyed)
                {
                    candidate->SetFocus(true, true);
                    CheckBooks();
                    return true;
                }
            }
        }
        m_focusWindow = nullptr;
        CheckBooks();
        return true;
    }
    m_focusWindow = window;
    RemoveFromOrder(window);
    AppendToOrder(window);
    // A focused window has no bar; joining the shown windows is left to WindowMinimizedChanged.
    m_minimizedWindows.Erase(window);
    CheckBooks();
    return true;
}

// --- Focus and queries ---

Ptr<CUIWindow> CUIFormsManager::FirstShown()
{
    // The set is sorted by address, so the first window is neither the oldest nor the topmost one.
    const TWindowSet::iterator first(m_shownWindows);
    return *first;
}

bool CUIFormsManager::SetFocus(bool focus)
{
    if (focus)
    {
        if (!m_focusWindow && !m_shownWindows.Empty())
            GiveFocus(FirstShown());
        return true;
    }
    // The result is true even when a modal window keeps the focus, so it does not tell whether
    // anything changed.
    if (m_focusWindow && !(m_focusWindow->m_modal && Modal()))
    {
        // A local reference, since m_focusWindow may be replaced while the call runs.
        const Ptr<CUIWindow> window = m_focusWindow;
        window->SetFocus(false, true);
        m_focusWindow = nullptr;
    }
    return true;
}

// Direction and type are ignored: the walk goes forward in address order. With A, B and C shown, A
// leads to B, while C, or a window that is not shown, leads back to A.
bool CUIFormsManager::FocusNextChild(Ptr<CUIWindow> window, bool, CUIItem::ENextFocusType)
{
    window->SetFocus(false, true);
    window->m_focusedItem = nullptr;
    Ptr<CUIWindow> next;
    {
        bool after = false;
        for (TWindowSet::iterator it(m_shownWindows); !it.IsEnd() && !next; ++it)
        {
            if (after)
                next = *it;
            // Set on meeting the given window, so the following turn of the loop takes its
            // successor.
            after = *it == window;
        }
    }
    if (next)
    {
        GiveFocus(next);
        return true;
    }
    // SetFocus(true) acts only while there is no focus window, so the old one has to be cleared
    // for the wrap to work.
    m_focusWindow = nullptr;
    return SetFocus(true);
}

Ptr<CUIWindow> CUIFormsManager::TopWindow()
{
    if (m_windowOrder.Empty())
        return Ptr<CUIWindow>();
    if (Modal())
    {
        for (uint32_t i = m_windowOrder.Count(); i-- > 0;)
        {
            if (m_windowOrder[i]->m_modal)
                return m_windowOrder[i];
        }
    }
    return m_windowOrder.Back();
}

// Looks at the top entry alone. With a modal window below a plain one this is false, although
// TopWindow returns the modal one.
bool CUIFormsManager::IsModal() { return !m_windowOrder.Empty() && Modal() && m_windowOrder.Back()->m_modal; }

Ptr<CUIWindow> CUIFormsManager::WindowAtPosition(const Vec2& p)
{
    if (!m_active)
        return Ptr<CUIWindow>();
    for (const Ptr<CUIWindow>& window : m_windowOrder)
    {
        const Vec2& at = window->m_position;
        const Vec2& size = window->m_size;
        // Both edges count: a window at x 10 with width 100 covers 10 to 110, so windows that
        // touch share an edge and the lower one in the order gets it.
        if (at.x <= p.x && p.x <= at.x + size.x && at.y <= p.y && p.y <= at.y + size.y)
            return window;
    }
    return Ptr<CUIWindow>();
}
