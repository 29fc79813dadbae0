// The value dialog: its three forms, its window content, its answers and
// the keys that give them, and the openers.
#include "engine/editor/UIDialogValue.h"

#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

namespace
{
// Left-aligned and vertically centred, at the item's own size.
constexpr int ValueAlignControl = 0x801;
// Centred both ways, at the item's own size.
constexpr int ValueAlignButtons = 0x802;
// Counted in heights of the button's font.
constexpr int32_t ValueButtonMinWidth = 6;
// Both bounds of a number without a range.
constexpr float ValueNoRange = -1.0f;

// The minimum width is written straight into the field, so SetNewVersion has to be called by hand,
// and only when the width really changes. A new button that already has a minimum of 6 is left as
// it is.
Ptr<CUIControlButton> MakeValueButton(const wchar_t* caption)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(caption), false));
    button->m_style = GUISkinStyleButtonHeavy;
    if (button->m_minWidth != ValueButtonMinWidth)
    {
        button->m_minWidth = ValueButtonMinWidth;
        button->SetNewVersion();
    }
    return button;
}
} // namespace

// Only stores the arguments that the three forms share. m_control is still null when it returns,
// so each public constructor must create the control first and call Init after that, because Init
// uses the control without a test.
CUIDialogValue::CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                               CUIDialogObserver* observer, bool numeric)
    : CUIWindow(caption, -1, -1)
    , m_parent(parent)
    , m_dialogObserver(observer)
    , m_label(label)
    , m_numeric(numeric)
{
}

CUIDialogValue::CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                               CUIControl::EValueType type, float value, float minimum, float maximum,
                               CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin)
    : CUIDialogValue(parent, caption, label, observer, true)
{
    // Kept apart from the control, because PutBackOpeningValue compares the control's number with
    // it when the dialog is cancelled.
    m_defaultValue = value;
    // Both bounds must be -1 to count as no range. A range of -1 to 1 still gets the slider,
    // because only its minimum matches.
    if (minimum == ValueNoRange && maximum == ValueNoRange)
    {
        m_control = new CUIControlLineEdit(type, -1, -1);
        // Set before Init makes the dialog the control's observer, so the opening value is not
        // reported as an edit.
        m_control->SetValue(value);
    }
    else
        m_control = new CUIControlLineEditWithSlider(type, value, minimum, maximum, false, -1, -1, false);
    Init(caption, skin, true);
}

CUIDialogValue::CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                               CUIControl::EValueType type, const UniString& value, CUIDialogObserver* observer,
                               Ptr<CUIWindowSkin> skin)
    : CUIDialogValue(parent, caption, label, observer, false)
{
    m_defaultText = value;
    Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(type, -1, -1));
    // An empty opening text leaves the new edit untouched. Otherwise the selection runs from 0 to
    // the length, so "abc" is selected from 0 to 3 and the first typed character replaces all of
    // it.
    if (!value.IsEmpty())
    {
        edit->SetValue(value);
        edit->m_selStart = 0;
        edit->m_selEnd = value.Length();
    }
    m_control = edit;
    Init(caption, skin, true);
}

CUIDialogValue::CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                               const String& selected, const TDynArray<TPair<String, String>>& items, bool comboBox,
                               CUIDialogObserver* observer, int visibleRows, Ptr<CUIWindowSkin> skin)
    : CUIDialogValue(parent, caption, label, observer, false)
{
    // The opening key is kept as a UniString, since cancelling compares it with what GetAsString
    // returns.
    m_defaultText = UniString::FromString(selected);
    if (comboBox)
        m_control = new CUIControlComboBox(items, selected);
    else
    {
        Ptr<CUIControlListBox> list(new CUIControlListBox(items, selected));
        // Zero or a negative count keeps the list box's own number of rows. As the field is
        // written directly, the change has to be announced with SetNewVersion.
        if (visibleRows > 0)
        {
            list->m_visibleRows = visibleRows;
            list->SetNewVersion();
        }
        m_control = list;
    }
    // A combo box gets a vertical row with the label as its caption, while a list box gets a
    // horizontal row with a separate label control in front of it.
    Init(caption, skin, comboBox);
}

void CUIDialogValue::Init(const UniString& caption, Ptr<CUIWindowSkin> skin, bool vertical)
{
    m_keepOpen = false;
    if (skin)
    {
        // The skin has to be in place before the spacing is computed and before the separator's
        // style is looked up, because both read m_skin.
        SetSkin(skin);
        m_vuriviruName = skin->m_windowVuriviru;
    }
    if (caption.IsEmpty())
        m_flags &= ~WINDOW_CAPTION;
    m_allowEmpty = true;
    // Without a close box the user leaves through the two buttons or their keys, so that an answer
    // reaches the observer.
    m_flags &= ~(WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX | WINDOW_RESIZABLE);

    const float spacing = CUIForms::DefaultSpacing(m_skin);
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, 0.0f));
    column->m_columnGap = 0.0f;
    column->m_rowGap = spacing;
    SetContainer(Ptr<CUIContainer>(column));
    SetModal(true);

    m_valueRow = new CUIContainerOrder(vertical, -1.0f);
    // Only a horizontal row needs this label. A vertical row passes m_label as the caption of the
    // value control below, so the text appears once in either case.
    if (!vertical && !m_label.IsEmpty())
    {
        Ptr<CUIControlLabel> label = CUIDialogContainer::PlainLabel(m_label);
        label->m_style = GUISkinStyleEmpty;
        m_valueRow->Add(Ptr<CUIItem>(label), UniString(), -1, true);
    }
    const String type = m_control->GetControlType();
    // List and combo boxes take the container's default alignment (-1), while the line edits are
    // placed at their own size.
    const bool choice = type == GUIControlTypeListBox || type == GUIControlTypeComboBox;
    m_valueRow->Add(Ptr<CUIItem>(m_control), vertical ? m_label : UniString(), choice ? -1 : ValueAlignControl, true);
    // From here on edits reach OnControlValueChanged. Everything the constructors set earlier went
    // unreported.
    m_control->SetObserver(this);

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f));
    buttons->m_columnGap = spacing;
    buttons->m_rowGap = 0.0f;
    column->Add(Ptr<CUIItem>(m_valueRow), UniString(), -1, true);
    // The separator is added only when there is a skin and it defines this style. Otherwise the
    // buttons follow the value row directly, with just the row gap between them.
    if (m_skin && m_skin->m_styles.Find(GUISkinStyleDialogSeparator))
    {
        Ptr<CUIControlLabel> separator = CUIDialogContainer::PlainLabel(UniString());
        separator->m_style = GUISkinStyleDialogSeparator;
        column->Add(Ptr<CUIItem>(separator), UniString(), -1, false);
    }
    column->Add(Ptr<CUIItem>(buttons), UniString(), ValueAlignButtons, false);

    m_cancelButton = MakeValueButton(L"Cancel");
    m_okButton = MakeValueButton(L"  Ok  ");
    buttons->Add(Ptr<CUIItem>(m_okButton), UniString(), -1, true);
    buttons->Add(Ptr<CUIItem>(m_cancelButton), UniString(), -1, true);
    m_cancelButton->SetObserver(this);
    m_okButton->SetObserver(this);

    m_enterAccepts = true;
    m_escapeCancels = true;
    // Done last, when the control already sits in the window's container, so that the user can
    // type or choose at once.
    m_control->SetGlobalFocus();
}

void CUIDialogValue::Destroy()
{
    // Holds a reference for the whole call. The tear-down may release the other references to this
    // dialog, and the lines after it still write to its members.
    const Ptr<CUIItem> self(this);
    // Let go first: the line edit reports the end of an edit when the
    // window's tear-down takes its focus, and a dialog that is gone tells
    // its observer nothing more.
    m_dialogObserver = nullptr;
    DestroyWindow(*this, m_parent);
    // The methods that may still be called afterwards, such as Render and SetButtonsCaptions, test
    // these pointers for null.
    m_cancelButton = nullptr;
    m_okButton = nullptr;
    m_control = nullptr;
}

// A dialog without a control does not count as empty.
bool CUIDialogValue::ValueEmpty() { return m_control && m_control->GetAsString().IsEmpty(); }

void CUIDialogValue::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIWindow::Render(position, size, clip);
    // Worked out again at each drawing, so the button follows the text however it was changed, by
    // typing or by code. A read-only state set from outside lasts only until the next Render.
    if (m_okButton)
        m_okButton->SetReadOnly(!m_allowEmpty && ValueEmpty());
}

bool CUIDialogValue::OnKeyEvent(int key, bool down)
{
    // A refused Enter is not swallowed: it fails this test and the next one and ends in the
    // window's own handler.
    if (down && (key == UIControlKeys::Enter || key == UIControlKeys::PadAccept) && m_enterAccepts &&
        (m_allowEmpty || !ValueEmpty()))
    {
        Action(1);
        return true;
    }
    if (down && (key == CUIDialogContainer::KeyEscape || key == CUIDialogContainer::KeyPadBack) && m_escapeCancels)
    {
        Action(0);
        return true;
    }
    return CUIWindow::OnKeyEvent(key, down);
}

// Escape and the pad's back key are claimed whatever m_escapeCancels says. With that flag off,
// OnKeyEvent passes them on to the window.
bool CUIDialogValue::KeyUsable(int key)
{
    return key == CUIDialogContainer::KeyEscape || key == CUIDialogContainer::KeyPadBack || CUIWindow::KeyUsable(key);
}

void CUIDialogValue::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (!control)
        return;
    // A click on a button arrives here as a value change, so the sender is told apart by comparing
    // pointers. The null tests keep a button that has been let go from matching.
    if (m_okButton && control == Ptr<CUIControl>(m_okButton))
        Action(1);
    else if (m_cancelButton && control == Ptr<CUIControl>(m_cancelButton))
        Action(0);
    else if (control == m_control && m_dialogObserver && !IsDestroyLater())
        // An answered dialog reports no more edits: the line edit ends its
        // edit at the Enter character that follows the confirming key.
        m_dialogObserver->OnDialogValueChanging(m_dialogId, m_control);
}

void CUIDialogValue::SetButtonsCaptions(const UniString& okCaption, const UniString& cancelCaption)
{
    if (m_okButton)
        m_okButton->SetCaption(okCaption);
    if (m_cancelButton)
        m_cancelButton->SetCaption(cancelCaption);
}

// The extra item stands beside the value in a list box dialog, whose row is horizontal, and below
// it in the other forms. The dialog does not make itself the item's observer, so the caller has to
// watch it.
void CUIDialogValue::AddExtraControl(Ptr<CUIItem> item, const UniString& caption, int align, bool expand)
{
    if (m_valueRow)
        m_valueRow->Add(item, caption, align, expand);
}

void CUIDialogValue::SetTextAllowedChars(const UniString& allowedChars)
{
    if (CUIControlLineEdit* edit = dynamic_cast<CUIControlLineEdit*>(m_control.Get()))
        edit->m_allowedChars = allowedChars;
}

void CUIDialogValue::SetTextMaxLength(int maxLength)
{
    CUIControlLineEdit* edit = dynamic_cast<CUIControlLineEdit*>(m_control.Get());
    // An unchanged limit returns early and leaves the text alone.
    if (!edit || edit->m_maxChars == maxLength)
        return;
    edit->m_maxChars = maxLength;
    // With a limit of 4, "abcdef" becomes "abcd". m_defaultText keeps the full opening text, so a
    // later cancel finds a difference even if the user typed nothing, and puts the opening text
    // back.
    edit->RawSetString(edit->GetAsString().SubString(0, maxLength));
}

void CUIDialogValue::AllowEmptyValue(bool allow)
{
    if (allow == m_allowEmpty)
        return;
    m_allowEmpty = allow;
    if (!m_okButton)
        return;
    m_enterAccepts = allow || !ValueEmpty();
    // Updates the button at once instead of waiting for the next Render, which applies the same
    // rule to the text of that moment.
    m_okButton->SetReadOnly(!m_enterAccepts);
}

bool CUIDialogValue::PutBackOpeningValue()
{
    if (m_numeric)
    {
        // Numbers are compared as floats and not as text, so another spelling of the same number
        // is no change. The comparison is exact, without a tolerance.
        float value = 0.0f;
        m_control->GetValueToFloat(value, false);
        if (value == m_defaultValue)
            return false;
        m_control->SetValue(m_defaultValue);
        return true;
    }
    if (m_control->GetAsString() == m_defaultText)
        return false;
    m_control->SetValue(m_defaultText);
    return true;
}

void CUIDialogValue::Action(int answer)
{
    if (answer == 1)
    {
        // Takes the dialog out of the count of open dialogs before the observer is told, so the
        // observer already sees the count without it.
        OnClose();
        if (m_dialogObserver)
            m_dialogObserver->OnDialogValueChanged(m_dialogId, m_control);
        // The flag is cleared here, so it covers one answer and the observer has to set it again
        // at each Ok. With one dialog open the count goes from 1 to 0 in OnClose and back to 1
        // here, and the next answer can lower it again.
        if (m_keepOpen)
        {
            // Still on screen and modal: counted again until really answered.
            m_keepOpen = false;
            m_closed = false;
            ++CUIDialogs::m_dialogsActive;
            return;
        }
        DestroyLater();
    }
    else if (answer == 0)
    {
        OnClose();
        if (m_dialogObserver && m_control)
        {
            // An observer that applies edits as they come gets the opening value back before it
            // hears of the cancel. DestroyLater has to stay below this: once the dialog is queued,
            // OnControlValueChanged drops the control's own report.
            if (PutBackOpeningValue())
                m_dialogObserver->OnDialogValueChanging(m_dialogId, m_control);
            m_dialogObserver->OnDialogCancel(m_dialogId);
        }
        DestroyLater();
    }
}

// The constructor builds the complete dialog. The caller may drop the returned pointer, because
// the forms manager keeps the window until Destroy.
Ptr<CUIDialogValue> CUIDialogs::ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                            CUIControl::EValueType type, float value, float minimum, float maximum,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin)
{
    return Ptr<CUIDialogValue>(
        new CUIDialogValue(parent, caption, label, type, value, minimum, maximum, observer, skin));
}

Ptr<CUIDialogValue> CUIDialogs::ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                            CUIControl::EValueType type, const UniString& text,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin)
{
    return Ptr<CUIDialogValue>(new CUIDialogValue(parent, caption, label, type, text, observer, skin));
}

// The selected key and the pairs go to the control, and comboBox decides which kind it is.
// visibleRows matters only when comboBox is false.
Ptr<CUIDialogValue> CUIDialogs::ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                            const String& selected, const TDynArray<TPair<String, String>>& items,
                                            bool comboBox, CUIDialogObserver* observer, int visibleRows,
                                            Ptr<CUIWindowSkin> skin)
{
    return Ptr<CUIDialogValue>(
        new CUIDialogValue(parent, caption, label, selected, items, comboBox, observer, visibleRows, skin));
}
