// The sound chooser: its row of name field and buttons, the dialog it
// opens and the values that the dialog, the clear button and the name
// field bring.
#include "engine/editor/UIControlSoundChooser.h"

#include "engine/console/CVar.h"
#include "engine/editor/UIChooserParts.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIDialogChooseSound.h"

CUIControlSoundChooser::CUIControlSoundChooser(EUIChooseSoundType type, String name, String historyVariable)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
    , m_type(type)
{
    Init(name, historyVariable);
}

void CUIControlSoundChooser::Init(String name, String historyVariable)
{
    GChooserBeginNameRow(*this, name, historyVariable);
    m_clearButton = GChooserAddClearButton(*this, this);
}

void CUIControlSoundChooser::Destroy() { GChooserDestroy(*this, m_browseButton, m_nameField, m_clearButton); }

void CUIControlSoundChooser::Render(Vec2 position, Vec2 size, Rect* clip)
{
    GChooserRender(*this, m_nameField.Get(), GetAsString(), {m_clearButton.Get()}, position, size, clip);
}

void CUIControlSoundChooser::Store(const UniString& value) { GChooserStore(*this, value); }

void CUIControlSoundChooser::OnControlValueChanged(Ptr<CUIControl> source)
{
    if (!source)
        return;
    if (m_browseButton && source == Ptr<CUIControl>(m_browseButton))
        // The dialog lives as its own modal window and answers through
        // OnDialogSoundSelected.
        CUIDialogs::ChooseSound(GetWindow(), m_type, m_nameField->GetAsSimpleString(), false, this);
    else
        GChooserClearOrPick(*this, source, m_clearButton, m_nameField, m_historyVariable);
}

void CUIControlSoundChooser::OnDialogSoundSelected(int, String name) { Store(UniString::FromString(name)); }

void CUIControlSoundChooser::OnHintSet() { PassHint({m_browseButton.Get(), m_nameField.Get()}); }

void CUIControlSoundChooser::OnReadOnlyChanged()
{
    if (m_nameField)
        GChooserReadOnlyChanged(*this, CUIItem::m_readOnly, *m_nameField, {m_browseButton.Get(), m_clearButton.Get()});
}
