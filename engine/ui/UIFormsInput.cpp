// The forms manager's input: which keys it wants, presses routed to the
// context menus, the minimised bars, an edge resize and the window under the
// pointer (raised and focused), keys, characters and moves to the focus
// window, the edge resize while the button is held, and the normal pointer.
#include "engine/console/CVar.h"
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowAnimations.h"

#include <SDL.h>

namespace
{
// Decides which part of the UI receives each mouse press, key, character and pointer move. The
// calls share state: MouseMove resets the hovered menu entry that the next KeyEvent press acts on,
// and KeyEvent records the press point and resize start that later moves are measured from. Menus
// are tried before windows in both. Apart from UpdateCursor and the geometry helpers, everything
// is refused while the manager is inactive.
constexpr int LeftButtonKey = 164;
constexpr int DoubleClickKey = 165;
// The band on either side of a window edge that starts a resize.
constexpr float EdgeBand = 3.0f;

bool WindowsVisible() { return VUIWindowsVisible.GetInt() != 0; }

} // namespace

Vec2 CUIFormsManager::Pointer() { return GClient.GetCursorPosition(); }

bool CUIFormsManager::KeyUsable(int key)
{
    if (!m_active || GInput.m_mouse.m_cursorLocked)
        return false;
    // Without a focus window only the left button is of use, since a press can still pick a menu
    // entry or focus a window.
    if (!m_focusWindow)
        return key == LeftButtonKey;
    if (WindowsVisible())
        return m_focusWindow->KeyUsable(key);
    return key == LeftButtonKey || key == DoubleClickKey;
}

bool CUIFormsManager::CharEvent(int character)
{
    if (!m_active || !m_focusWindow || !WindowsVisible())
        return false;
    return m_focusWindow->OnCharEvent(character);
}

// Returns -1 for the left or top edge, 1 for the right or bottom and 0 for none; both parts are
// set near a corner. With the left edge at 100, a pointer x from 97 to 103 gives -1.
Vec2 CUIFormsManager::GetResizeType(const Vec2& p)
{
    if (!m_focusWindow || !(m_focusWindow->m_flags & CUIWindow::WINDOW_RESIZABLE))
        return Vec2(0.0f, 0.0f);
    const float x = m_focusWindow->m_position.x, y = m_focusWindow->m_position.y;
    const float w = m_focusWindow->m_size.x, h = m_focusWindow->m_size.y;
    const auto band = [](float value, float edge) { return edge - EdgeBand <= value && value <= edge + EdgeBand; };
    float horizontal = 0.0f, vertical = 0.0f;
    // The pointer must lie within the window's exact height here, and within its exact width
    // below, so a point diagonally outside a corner starts no resize.
    if (y <= p.y && p.y <= y + h)
        horizontal = band(p.x, x) ? -1.0f : band(p.x, x + w) ? 1.0f : 0.0f;
    if (x <= p.x && p.x <= x + w)
        vertical = band(p.y, y) ? -1.0f : band(p.y, y + h) ? 1.0f : 0.0f;
    return Vec2(horizontal, vertical);
}

bool CUIFormsManager::KeyEvent(int key, bool down)
{
    if (!m_active)
        return false;
    if (key != LeftButtonKey)
        return m_focusWindow && WindowsVisible() && m_focusWindow->OnKeyEvent(key, down);
    // Stored before any routing, as the click call at the end passes it on.
    m_leftButtonDown = down;
    const Vec2 c = Pointer();
    // A release only ends the resize and then falls through, so the focus window is told of it
    // too.
    if (!down)
        m_resizing = false;
    else if (m_hoveredItem)
    {
        const Ptr<CMenu> menu = m_hoveredItem->m_menu;
        if (menu && menu->m_observer)
        {
            const auto* entry = menu->m_items.Find(m_hoveredId);
            // An id no longer among the menu's items is still reported, with an empty caption.
            menu->m_observer->OnMenuItemSelected(menu->m_id, m_hoveredId, entry ? entry->second->m_caption : String());
        }
        // Clears the open menu state and uses up the press, so a window lying under the menu does
        // not also get the click.
        m_menuTimer = 0.0f;
        m_openItem = m_pendingItem = nullptr;
        return true;
    }
    else
    {
        // Tested before the search for windows, because the band reaches 3 units outside the focus
        // window, where another window may lie.
        const Vec2 edge = m_focusWindow && (m_focusWindow->m_flags & CUIWindow::WINDOW_RESIZABLE) ? GetResizeType(c)
                                                                                                  : Vec2(0.0f, 0.0f);
        if (edge.x != 0.0f || edge.y != 0.0f)
        {
            m_resizing = true;
            m_resizeHorizontal = edge.x;
            m_resizeVertical = edge.y;
            // MouseMove works from this snapshot instead of adding up single moves, so a refused
            // step leaves no lasting offset.
            m_resizeCursorStart = c;
            m_resizeWindowPosition = m_focusWindow->m_position;
            m_resizeWindowSize = m_focusWindow->m_size;
            return true;
        }
        m_resizing = false;
        if (WindowsVisible())
        {
            // While a modal window has the focus, neither bars nor other windows are searched. A
            // press outside it is reported to its observer and still goes on to the click handling
            // below.
            if (m_focusWindow && m_focusWindow->m_modal && VUIEnableModal.GetInt() != 0)
            {
                if (!PosInsideRect(c, m_focusWindow->m_position, m_focusWindow->m_size) && m_focusWindow->m_observer)
                    m_focusWindow->m_observer->OnWindowLostFocus(m_focusWindow);
                m_pressPosition = c;
            }
            else
            {
                Ptr<CUIWindow> restored;
                // Bars come before windows, so a bar lying over a window wins.
                for (TMinimizedMap::iterator it(m_minimizedWindows); !it.IsEnd() && !restored; ++it)
                {
                    if (PosInsideRect(c, it->second.m_barPosition, it->second.m_barSize))
                        restored = it->first;
                }
                if (restored)
                {
                    // The press ends here, so the restored window does not receive it as a click.
                    restored->SetMinimized(false);
                    restored->SetFocus(true, true);
                    return true;
                }
                m_pressPosition = c;
                Ptr<CUIWindow> hit;
                // Runs from the last entry to the first, so of two overlapping windows the later
                // one in m_windowOrder is hit. The test before the decrement suits the unsigned
                // index: a count of 3 visits 2, 1, 0 and a count of 0 visits nothing.
                for (uint32_t i = m_windowOrder.Count(); i-- > 0 && !hit;)
                {
                    if (PosInsideRect(c, m_windowOrder[i]->m_position, m_windowOrder[i]->m_size))
                        hit = m_windowOrder[i];
                }
                // Focused without scrolling: the press goes on to the point
                // it was aimed at, and the control under it takes the focus.
                if (hit && hit != m_focusWindow)
                    hit->SetFocus(true, false);
                if (!hit)
                {
                    // With forced focus, a press on empty space leaves the focus alone and ends
                    // here; otherwise the focus is given up.
                    if (VUIForceWindowFocus.GetInt() != 0)
                        return bool(m_focusWindow);
                    if (m_focusWindow)
                        m_focusWindow->SetFocus(false, true);
                    m_focusWindow = nullptr;
                    return false;
                }
            }
        }
    }
    // Checked again because the observer and focus calls above can change the focus window.
    if (!m_focusWindow)
        return false;
    // The local Ptr keeps the window referenced while its click handler runs, as the id is read
    // from it afterwards.
    const Ptr<CUIWindow> window = m_focusWindow;
    // Clicks are passed relative to the window: a pointer at (130, 90) over a window at (100, 50)
    // arrives as (30, 40).
    if (window->OnMouseClicked(c - window->m_position, m_leftButtonDown))
        return true;
    return window->m_vuriviruId != -1 &&
           UIWindowAnimations().KeyEvent(window->m_vuriviruId, LeftButtonKey, m_leftButtonDown);
}

bool CUIFormsManager::MouseMove(const Vec2& position)
{
    if (!m_active)
        return false;
    m_hoveredItem = nullptr;
    // Climbs from the open entry towards its root, so the innermost open submenu is tested first.
    // Entries without a parent are left to the loop over m_menus.
    for (Ptr<CMenuItem> entry = m_openItem; entry && entry->m_parent; entry = entry->m_parent)
    {
        if (CheckMenu(entry, position))
            return true;
    }
    for (TMap<int, Ptr<CMenu>>::iterator it(m_menus); !it.IsEnd(); ++it)
    {
        if (CheckMenu(it->second->m_root, position))
            return true;
    }
    // The pointer is over no menu. The delay starts when an entry was pending or the timer stood
    // at 0; otherwise the running timer is left alone, so further movement does not prolong it.
    if (m_openItem && (m_pendingItem || m_menuTimer == 0.0f))
    {
        m_pendingItem = nullptr;
        m_menuTimer = m_menuDelay;
    }
    // The container is required because the resize below calls it without another check.
    if (!m_focusWindow || !m_focusWindow->m_container || !WindowsVisible())
        return false;
    const Ptr<CUIWindow> window = m_focusWindow;
    if (m_resizing)
    {
        Vec2 at = m_resizeWindowPosition, size = m_resizeWindowSize;
        const Vec2 d = position - m_resizeCursorStart;
        if (m_resizeHorizontal > 0.0f)
            size.x += d.x;
        else if (m_resizeHorizontal < 0.0f)
        {
            // Position and size change by opposite amounts, which holds the right edge still: a
            // move of -20 shifts the window 20 left and makes it 20 wider.
            at.x += d.x;
            size.x -= d.x;
        }
        if (m_resizeVertical > 0.0f)
            size.y += d.y;
        else if (m_resizeVertical < 0.0f)
        {
            at.y += d.y;
            size.y -= d.y;
        }
        // One side below its minimum refuses the whole step, position included, even if the other
        // side would fit.
        if (size == window->m_size || size.x < window->m_minSize.x || size.y < window->m_minSize.y)
            return false;
        // Fixed and automatic sizing are switched off so that the dragged size can stand.
        window->m_fixedWidth = window->m_fixedHeight = -1.0f;
        window->m_autoSize = false;
        window->m_size = size;
        window->m_container->SetNewVersion();
        window->m_autoPosition = false;
        window->m_position = at;
        return false;
    }
    // Unlike a click, a move is passed in global coordinates, together with its distance from the
    // last recorded press.
    if (window->OnMouseMove(position, position - m_pressPosition))
        return true;
    return window->m_vuriviruId != -1 && UIWindowAnimations().MouseMove(window->m_vuriviruId, position);
}

void CUIFormsManager::UpdateCursor()
{
    // The render height serves only when there is no SDL window; otherwise the window's own height
    // picks the cursor slot.
    int height = static_cast<int>(GRender.m_renderHeight);
    if (GSystem.m_window)
        SDL_GetWindowSize(GSystem.m_window, nullptr, &height);
    const int slot = CursorIndex(height);
    SDL_Cursor* cursor = GSystem.m_cursors[slot];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_arrowCursor = cursor;
    GSystem.m_currentCursor = cursor;
    SDL_SetCursor(cursor);
}
