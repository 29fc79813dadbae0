// The window's operations that belong with its items: its skin, its caption
// and the item that gets the focus back when it goes.
#include "engine/ui/UIWindow.h"

#include "engine/ui/UIContainer.h"

#include <cmath>

void CUIWindow::SetSkin(Ptr<CUIWindowSkin> skin)
{
    if (m_skin == skin)
        return;
    m_skin = skin;
    if (skin && skin->m_windowSpacing.x != -1.0f)
        m_spacing = skin->m_windowSpacing;
    else
        m_spacing = Vec2(CUIForms::DefaultSpacing(skin), CUIForms::DefaultSpacing(skin));
    m_buttonInset = std::floor(0.75f * m_spacing.x);
    SetNewVersionRecursive(false);
}

void CUIWindow::SetCaption(UniString caption, int minimumCharacters)
{
    if (caption == m_caption && minimumCharacters == m_captionMinChars)
        return;
    m_caption = caption;
    m_captionMinChars = minimumCharacters;
    SetNewVersion();
}

void CUIWindow::SetItemToLostFocus(Ptr<CUIItem> item)
{
    if (m_itemToLostFocus == item)
        return;
    m_itemToLostFocus = item;
}

Ptr<CUIItem> CUIWindow::GetControlWithFocus()
{
    return m_container ? m_container->GetControlWithFocus() : Ptr<CUIItem>();
}
