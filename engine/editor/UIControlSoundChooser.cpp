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
    m_inputWhenReadOnly = true;
    RawSetString(UniString::FromString(name));
    m_historyVariable = historyVariable;
    CVar* history = GHistoryFindVar(m_historyVariable);
    GChooserSetSpacing(*this);

    m_nameField = GChooserNameField(history, this, name);
    m_browseButton = GChooserImageButton("icon_find", "icon_find_ro", this);
    GChooserAddFieldAndBrowse(*this, m_nameField, m_browseButton);
    m_clearButton = GChooserImageButton("icon_trash", "icon_trash_ro", this);
    Add(Ptr<CUIItem>(m_clearButton), UniString(), UIChooserRow::NextPosition, UIChooserRow::AlignCentredVertically,
        false);
}

void CUIControlSoundChooser::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    GChooserDestroyChildren({m_browseButton.Get(), m_nameField.Get(), m_clearButton.Get()});
    m_browseButton = nullptr;
    m_nameField = nullptr;
    m_clearButton = nullptr;
}

void CUIControlSoundChooser::Render(Vec2 position, Vec2 size, Rect* clip)
{
    RefreshValue();
    GChooserShow(*this, m_nameField.Get(), GetAsString(), {m_clearButton.Get()});
    CUIContainerGrid::Render(position, size, clip);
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
    else if (m_clearButton && source == Ptr<CUIControl>(m_clearButton))
        Store(UniString());
    else if (m_nameField && source == m_nameField)
    {
        UniString text;
        if (GChooserFieldPicked(m_historyVariable, m_nameField, text))
            Store(text);
    }
}

void CUIControlSoundChooser::OnDialogSoundSelected(int, String name) { Store(UniString::FromString(name)); }

void CUIControlSoundChooser::OnHintSet() { PassHint({m_browseButton.Get(), m_nameField.Get()}); }

void CUIControlSoundChooser::OnReadOnlyChanged()
{
    if (m_nameField)
        GChooserReadOnlyChanged(*this, CUIItem::m_readOnly, *m_nameField, {m_browseButton.Get(), m_clearButton.Get()});
}
