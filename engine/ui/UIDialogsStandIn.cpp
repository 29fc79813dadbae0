// The value dialog's setters on its line edit and first button.
#include "engine/ui/EditorControlsStandIn.h"

// Adjusts the value dialog's edit and first button; the text setters do nothing when the value
// control is absent or not a line edit.
void CUIDialogValue::SetTextAllowedChars(const UniString& allowedChars)
{
    if (CUIControlLineEdit* edit = dynamic_cast<CUIControlLineEdit*>(m_valueControl.Get()))
        edit->m_allowedChars = allowedChars;
}

void CUIDialogValue::SetTextMaxLength(int maxLength)
{
    CUIControlLineEdit* edit = dynamic_cast<CUIControlLineEdit*>(m_valueControl.Get());
    if (!edit || edit->m_maxChars == maxLength)
        return;
    edit->m_maxChars = maxLength;
    // Text already entered is cut too: "abcdef" with a limit of 4 becomes "abcd".
    edit->RawSetString(edit->GetAsString().SubString(0, maxLength));
}

void CUIDialogValue::AllowEmptyValue(bool allow)
{
    if (allow == m_allowEmpty)
        return;
    m_allowEmpty = allow;
    if (!m_firstButton)
        return;
    // A missing control counts as empty.
    m_valueValid = allow || (m_valueControl && !m_valueControl->GetAsString().IsEmpty());
    m_firstButton->SetReadOnly(!m_valueValid);
}
