// The window's input: the keys it wants, keys and characters passed to the
// content (the first arrow in a mouse-driven menu only switches the menus to
// the keyboard; a first confirm key switches them and presses the focused
// control, so that Return answers a question at once), presses on the caption bar (close box, minimise
// box, dragging), presses and moves passed to the content in its own
// coordinates, and the focus chain leaving the last control. A closing
// window ignores everything; a read-only one takes keys and releases but no
// characters or presses.
#include "engine/console/CVar.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
bool IsNavigationKey(int key)
{
    switch (key)
    {
        case 13:  // enter
        case 32:  // space
        case 132: // arrows up, down, left, right
        case 133:
        case 134:
        case 135:
        case 182: // keys the gamepad input generates
        case 184:
        case 185: return true;
        default: return false;
    }
}

// Enter, Space and the gamepad's accept key: they press the focused control.
bool IsConfirmKey(int key) { return key == 13 || key == 32 || key == 182; }
} // namespace

bool CUIWindow::KeyUsable(int key)
{
    if ((key >= 32 && key <= 125) || key == 8 || key == 9 || key == 13)
        return true;
    if ((key >= 132 && key <= 135) || key == 138 || key == 139 || (key >= 141 && key <= 145))
        return true;
    return key == 164 || key == 165 || key == 170 || key == 171 || key == 182 || key == 184 || key == 185;
}

bool CUIWindow::FocusNextChild(Ptr<CUIItem>, bool forward, ENextFocusType type)
{
    if (!m_container)
        return true;
    if ((m_flags & WINDOW_KEEP_FOCUS) || (VUIEnableModal.GetInt() != 0 && m_modal))
    {
        m_container->CUIItem::SetFocus(false, true);
        if (!forward)
            m_container->FocusLast(true);
        m_container->CUIItem::SetFocus(true, true);
        return true;
    }
    GUIFormsManager.FocusNextChild(Ptr<CUIWindow>(this), forward, type);
    return true;
}

bool CUIWindow::OnCharEvent(int character)
{
    if (m_readOnly || m_closing || !m_container)
        return false;
    return m_container->OnCharEvent(character);
}

bool CUIWindow::OnKeyEvent(int key, bool down)
{
    if (m_closing)
        return false;
    if (m_readOnly)
        return true;
    IUIMenus& menus = UIMenus();
    if (menus.Size() != 0 && down && IsNavigationKey(key) && !menus.KeyNavigation() && !menus.PadNavigation())
    {
        menus.SetKeyNavigation();
        if (!IsConfirmKey(key))
            return true;
    }
    return m_container && m_container->OnKeyEvent(key, down);
}

Vec2 CUIWindow::ContentPoint(const Vec2& point)
{
    const float gap = m_skin ? m_skin->m_contentGapScale : 0.0f;
    return point - Vec2(m_spacing.x, m_captionSize.y + gap * m_spacing.x);
}

bool CUIWindow::CaptionBarClicked(const Vec2& p)
{
    const float w = m_size.x;
    const float h = m_captionSize.y;
    const float g = m_buttonInset;
    if (w - h + g <= p.x && p.x <= w - g)
    {
        if (m_flags & WINDOW_CLOSE_BOX)
            SetVisible(false);
        else if (m_flags & WINDOW_MINIMIZE_BOX)
            SetMinimized(true);
    }
    else if (w - 2.0f * h + g <= p.x && p.x <= w - h)
    {
        if ((m_flags & WINDOW_CLOSE_BOX) && (m_flags & WINDOW_MINIMIZE_BOX))
            SetMinimized(true);
    }
    else if ((m_flags & WINDOW_MOVABLE) && 0.0f <= p.x && p.x <= w)
    {
        m_dragging = true;
        m_dragStart = m_position;
    }
    return true;
}

bool CUIWindow::OnMouseClicked(Vec2 p, bool down)
{
    if (m_closing || !m_container)
        return false;
    m_pressedInside = false;
    const bool onCaption = (m_flags & WINDOW_CAPTION) != 0;
    if (down)
    {
        if (onCaption && 0.0f <= p.y && p.y <= m_captionSize.y)
            return CaptionBarClicked(p);
        if (p.x < 0.0f || p.y < 0.0f || p.x > m_size.x || p.y > m_size.y || m_readOnly)
            return false;
        const Vec2 c = ContentPoint(p);
        if (!m_mouseInside)
            m_container->OnMouseEnter(c);
        m_mouseInside = m_pressedInside = true;
        m_container->OnMouseClicked(c, true);
        return true;
    }
    m_dragging = false;
    if (onCaption && p.y <= m_captionSize.y)
        return false;
    if (m_readOnly)
        return true;
    return m_container->OnMouseClicked(ContentPoint(p), false);
}

bool CUIWindow::OnMouseMove(Vec2 position, Vec2 offset)
{
    if (m_closing || !m_container)
        return false;
    if (m_dragging)
    {
        m_autoPosition = false;
        m_position = m_dragStart + offset;
        return false;
    }
    const Vec2 c(position.x - m_position.x - m_spacing.x, position.y - m_position.y - m_spacing.x - m_captionSize.y);
    const bool inside = 0.0f <= c.x && c.x <= m_size.x - 2.0f * m_spacing.x && 0.0f <= c.y &&
                        c.y <= m_size.y - 2.0f * m_spacing.x - m_captionSize.y;
    if (m_pressedInside || inside)
    {
        if (!m_mouseInside)
        {
            m_container->OnMouseEnter(c);
            m_mouseInside = true;
        }
        return m_container->OnMouseMove(c, offset);
    }
    if (m_mouseInside)
    {
        m_mouseInside = false;
        m_container->OnMouseLeave();
    }
    return false;
}

Vec2 CUIWindow::GetChildGlobalPosition(Ptr<CUIItem>)
{
    return Vec2(m_position.x + m_spacing.x, m_position.y + m_captionSize.y + m_spacing.x);
}
