// The dialog base's share of the count of open dialogs, and the window's
// tear-down that gives the focus back.
#include "engine/ui/UIDialog.h"

#include "engine/ui/UIWindow.h"

CUIDialog::CUIDialog() { ++CUIDialogs::m_dialogsActive; }

CUIDialog::~CUIDialog() { OnClose(); }

void CUIDialog::OnClose()
{
    if (m_closed)
        return;
    m_closed = true;
    --CUIDialogs::m_dialogsActive;
}

void CUIDialog::DestroyWindow(CUIWindow& window, Ptr<CUIWindow>& parent)
{
    window.CUIWindow::Destroy();
    if (parent && !parent->CUIItem::m_destroyed)
        parent->SetFocus(true, true);
    parent = nullptr;
}
