// The container dialog: its window, its column of content and answer row,
// and the three ways of answering it.
#include "engine/ui/UIDialogContainer.h"

#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

namespace
{
// Centred both ways in its cell.
constexpr int AlignButtonRow = 0x802;
// Counted in heights of the button's font.
constexpr int32_t AnswerMinWidth = 6;
} // namespace

CUIDialogContainer::CUIDialogContainer(Ptr<CUIItem> refocusItem, const UniString& caption, CUIDialogObserver* observer,
                                       Ptr<CUIWindowSkin> skin)
    : CUIWindow(caption, -1, -1)
    , m_refocusItem(refocusItem)
    , m_dialogObserver(observer)
{
    // The refocus item is registered with the window here, since the focus is given back from
    // inside CUIWindow::Destroy, not by code in this class.
    SetItemToLostFocus(refocusItem);
    if (skin)
    {
        SetSkin(skin);
        m_vuriviruName = skin->m_windowVuriviru;
    }
    if (caption.IsEmpty())
        m_flags &= ~WINDOW_CAPTION;
    m_flags &= ~(WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX | WINDOW_RESIZABLE);
    SetModal(true);
}

void CUIDialogContainer::Destroy()
{
    // The forms manager may hold the last reference, which the window's
    // tear-down drops.
    const Ptr<CUIItem> self(this);
    // This runs first, while the refocus item is still held; the member writes below it are valid
    // only because self keeps the object alive.
    CUIWindow::Destroy();
    m_refocusItem = nullptr;
    for (Ptr<CUIControlButton>& button : m_buttons)
        button = nullptr;
    // An Answer arriving after this point finds null and tells nobody.
    m_dialogObserver = nullptr;
}

void CUIDialogContainer::Create(Ptr<CUIItem> content, bool fixedButtonRow, const UniString& answer0,
                                const UniString& answer1, const UniString& answer2, Ptr<CUIItem> extraItem)
{
    m_answers[0] = answer0;
    m_answers[1] = answer1;
    m_answers[2] = answer2;
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true));
    SetContainer(Ptr<CUIContainer>(column));
    column->Add(content, -1, -1, true);
    // With no answers the extra item is not added either, and m_buttons stays null, so Escape goes
    // to the window's own handling.
    if (answer0.IsEmpty() && answer1.IsEmpty() && answer2.IsEmpty())
        return;

    if (m_skin && m_skin->m_styles.Find(GUISkinStyleDialogSeparator))
    {
        Ptr<CUIControlLabel> separator = PlainLabel(UniString());
        separator->m_style = GUISkinStyleDialogSeparator;
        column->Add(Ptr<CUIItem>(separator), -1, -1, false);
    }
    Ptr<CUIContainerOrder> row(new CUIContainerOrder(false));
    row->m_columnGap = CUIForms::DefaultSpacing(m_skin);
    row->m_rowGap = 0.0f;
    column->Add(Ptr<CUIItem>(row), AlignButtonRow, -1, !fixedButtonRow);

    if (extraItem)
        row->Add(extraItem, UniString(), -1, true);
    // Answers "Ok", "", "" give filler, button, filler; the two fillers share the spare width and
    // so centre the button. An extra item, if given, comes before them.
    const bool lone = answer1.IsEmpty() && answer2.IsEmpty() && !answer0.IsEmpty();
    if (lone)
        row->Add(Ptr<CUIItem>(PlainLabel(UniString())), -1, -1, true);
    // Buttons keep their slot number even when an earlier slot is empty: "Yes", "", "No" fills
    // slots 0 and 2, and pressing the second button reports 2.
    for (int slot = 0; slot < AnswerSlots; ++slot)
    {
        if (m_answers[slot].IsEmpty())
            continue;
        m_buttons[slot] = MakeButton(m_answers[slot]);
        row->Add(Ptr<CUIItem>(m_buttons[slot]), -1, -1, false);
        if (lone)
            row->Add(Ptr<CUIItem>(PlainLabel(UniString())), -1, -1, true);
    }
    // The focus is set only after every button is in the row, and goes to the first slot that has
    // one.
    for (const Ptr<CUIControlButton>& button : m_buttons)
    {
        if (button)
        {
            button->SetGlobalFocus();
            break;
        }
    }
}

Ptr<CUIControlLabel> CUIDialogContainer::PlainLabel(const UniString& text)
{
    return Ptr<CUIControlLabel>(new CUIControlLabel(text, String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

Ptr<CUIControlButton> CUIDialogContainer::MakeButton(const UniString& caption)
{
    Ptr<CUIControlButton> button(new CUIControlButton(caption, false));
    button->m_style = GUISkinStyleButtonHeavy;
    button->m_fixedSize = true;
    button->m_minWidth = AnswerMinWidth;
    // This routes a press to OnControlValueChanged, which finds the slot by comparing pointers.
    button->SetObserver(this);
    return button;
}

bool CUIDialogContainer::OnKeyEvent(int key, bool down)
{
    // The test is on slots 0 and 1 exactly: with Yes, No and Cancel, or a single Ok, the key falls
    // through to the window.
    const bool twoAnswers = m_buttons[0] && m_buttons[1] && !m_buttons[2] && !m_answers[1].IsEmpty();
    if (down && twoAnswers && (key == KeyEscape || key == KeyPadBack))
    {
        Answer(1);
        return true;
    }
    return CUIWindow::OnKeyEvent(key, down);
}

bool CUIDialogContainer::KeyUsable(int key)
{
    // Both keys are reported usable whatever the number of answers, although OnKeyEvent answers
    // with them only in the two-answer case.
    return CUIWindow::KeyUsable(key) || key == KeyEscape || key == KeyPadBack;
}

void CUIDialogContainer::OnControlValueChanged(Ptr<CUIControl> control)
{
    for (int slot = 0; slot < AnswerSlots; ++slot)
    {
        // Empty slots are skipped before comparing, so a null control matches none; a control that
        // is not an answer button is ignored.
        if (m_buttons[slot] && Ptr<CUIControl>(m_buttons[slot]) == control)
        {
            Answer(slot);
            return;
        }
    }
}

void CUIDialogContainer::ClickButton(int index)
{
    if (index >= AnswerSlots)
        return;
    Answer(index);
}

void CUIDialogContainer::Answer(int index)
{
    // The count drops before the observer is called, so with this as the only open dialog the
    // observer already sees 0 and may open a menu or another dialog.
    OnClose();
    if (m_dialogObserver)
        m_dialogObserver->OnDialogAnswer(m_dialogId, index);
    // Destruction is queued because this call usually comes from within a button's own
    // notification, and Destroy lets go of the buttons.
    DestroyLater();
}

Ptr<CUIDialogContainer> CUIDialogs::Container(Ptr<CUIItem> refocusItem, const UniString& caption, Ptr<CUIItem> content,
                                              bool fixedButtonRow, const UniString& answer0, const UniString& answer1,
                                              const UniString& answer2, CUIDialogObserver* observer,
                                              Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
{
    Ptr<CUIDialogContainer> dialog(new CUIDialogContainer(refocusItem, caption, observer, skin));
    // The id is still -1 when the dialog is returned; a caller that sets it afterwards is in time,
    // because Answer reads it only when answering.
    dialog->Create(content, fixedButtonRow, answer0, answer1, answer2, extraItem);
    return dialog;
}
