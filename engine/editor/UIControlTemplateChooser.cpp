// The template chooser: its row of name field and buttons, the open
// button's look-up in the scripts and the values that the name field and
// TemplateSelected bring.
#include "engine/editor/UIControlTemplateChooser.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIChooserParts.h"
#include "engine/editor/UIControlEditCombo.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

CUIControlTemplateChooser::CUIControlTemplateChooser(String name, String historyVariable, bool openButton, String extra)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
{
    Init(name, historyVariable, openButton, extra);
}

void CUIControlTemplateChooser::Init(String name, String historyVariable, bool openButton, String extra)
{
    m_extra = extra;
    GChooserBeginNameRow(*this, name, historyVariable);
    if (openButton)
        m_openButton = GChooserAddOpenButton(*this, this);
}

void CUIControlTemplateChooser::Destroy() { GChooserDestroy(*this, m_browseButton, m_nameField, m_openButton); }

void CUIControlTemplateChooser::Render(Vec2 position, Vec2 size, Rect* clip)
{
    GChooserRender(*this, m_nameField.Get(), GetAsString(), {m_openButton.Get()}, position, size, clip);
}

void CUIControlTemplateChooser::Store(const UniString& value) { GChooserStore(*this, value); }

void CUIControlTemplateChooser::TemplateSelected(String name) { Store(UniString::FromString(name)); }

void CUIControlTemplateChooser::LookUpFile(const String& name)
{
    // A failing call (no q_Templates, no GetTemplateFile) is logged by the
    // script host and answers null.
    CScriptCallObject templates(GSquirrel.m_rootTable.GetSubElement("q_Templates"));
    const CScriptObject file = templates.CallMethod("GetTemplateFile").Argument(name.c_str()).ReturnValue();
    if (file.IsNull())
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot find file for template: %s\n", name.c_str());
}

void CUIControlTemplateChooser::OnControlValueChanged(Ptr<CUIControl> source)
{
    if (!source)
        return;
    if (m_openButton && source == Ptr<CUIControl>(m_openButton))
    {
        // The field's text, which Render keeps equal to the value.
        const String name = m_nameField->GetAsSimpleString();
        if (!name.IsEmpty())
            LookUpFile(name);
    }
    else
        GChooserClearOrPick(*this, source, Ptr<CUIControlButton>(), m_nameField, m_historyVariable);
    // The browse button has no action of its own.
}

void CUIControlTemplateChooser::OnHintSet() { PassHint({m_browseButton.Get(), m_nameField.Get()}); }

void CUIControlTemplateChooser::OnReadOnlyChanged()
{
    if (m_nameField)
        GChooserReadOnlyChanged(*this, CUIItem::m_readOnly, *m_nameField, {m_browseButton.Get()});
}
