// The dialog base's share of the count of open dialogs.
#include "engine/ui/UIDialog.h"

CUIDialog::CUIDialog() { ++CUIDialogs::m_dialogsActive; }

CUIDialog::~CUIDialog() { OnClose(); }

void CUIDialog::OnClose()
{
    if (m_closed)
        return;
    m_closed = true;
    --CUIDialogs::m_dialogsActive;
}
