// The dialogs' stand-in: the modal count, the first answer, the question
// dialog's buttons and the short Question forms, and the value dialog's
// setters.
#include "engine/ui/EditorControlsStandIn.h"

#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

namespace
{
constexpr int KeyEscape = 27;
constexpr int KeyCancel = 183;
} // namespace

CUIDialogContainer::CUIDialogContainer(CUIDialogObserver* observer)
    : m_observer(observer)
{
    ++CUIDialogs::m_dialogsActive;
}

bool CUIDialogContainer::OnKeyEvent(int key, bool down)
{
    if (down && m_answers.Count() == 2 && (key == KeyEscape || key == KeyCancel))
    {
        Answer(1);
        return true;
    }
    return CUIContainer::OnKeyEvent(key, down);
}

void CUIDialogContainer::OnControlClicked(Ptr<CUIControl> control)
{
    for (uint32_t i = 0; i < m_buttons.Count(); ++i)
    {
        if (Ptr<CUIControl>(m_buttons[i]) == control)
        {
            Answer(static_cast<int>(i));
            return;
        }
    }
}

void CUIDialogContainer::Answer(int answer)
{
    if (m_answered)
        return;
    m_answered = true;
    --CUIDialogs::m_dialogsActive;
    if (m_observer)
        m_observer->OnDialogAnswer(m_dialogId, answer);
    DestroyLater();
}

CUIDialogQuestion::CUIDialogQuestion(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                     const UniString& answer1, const UniString& answer2, const UniString& answer3,
                                     CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
    : CUIDialogContainer(observer)
    , m_caption(caption)
    , m_message(message)
    , m_skin(skin)
    , m_extraItem(extraItem)
{
    for (const UniString* answer : {&answer1, &answer2, &answer3})
    {
        if (answer->IsEmpty())
            continue;
        m_answers.PushBack(*answer);
        Ptr<CUIControlButton> button(new CUIControlButton(*answer, false));
        button->SetObserver(this);
        AddChild(Ptr<CUIItem>(button), static_cast<int>(m_buttons.Count()) + 1);
        m_buttons.PushBack(button);
    }
    if (extraItem)
        AddChild(extraItem, 0);
    if (parent)
        SetParent(parent);
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                            const UniString& answer1, const UniString& answer2,
                                            const UniString& answer3, CUIDialogObserver* observer,
                                            Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
{
    return Ptr<CUIDialogQuestion>(
        new CUIDialogQuestion(parent, caption, message, answer1, answer2, answer3, observer, skin, extraItem));
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                            const UniString& answer1, CUIDialogObserver* observer,
                                            Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
{
    return Question(parent, caption, message, answer1, UniString(), UniString(), observer, skin, extraItem);
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                            const UniString& answer1, const UniString& answer2,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                            Ptr<CUIItem> extraItem)
{
    return Question(parent, caption, message, answer1, answer2, UniString(), observer, skin, extraItem);
}

// --- Value dialog ---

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
    edit->RawSetString(edit->GetAsString().SubString(0, maxLength));
}

void CUIDialogValue::AllowEmptyValue(bool allow)
{
    if (allow == m_allowEmpty)
        return;
    m_allowEmpty = allow;
    if (!m_firstButton)
        return;
    m_valueValid = allow || (m_valueControl && !m_valueControl->GetAsString().IsEmpty());
    m_firstButton->SetReadOnly(!m_valueValid);
}
