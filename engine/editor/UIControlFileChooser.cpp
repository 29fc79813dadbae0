// The file chooser: its row of path field and buttons, the dialog it opens,
// the root-relative display and the values that the dialog, the clear
// button and the history combo bring.
#include "engine/editor/UIControlFileChooser.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIChooserParts.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIDialogFile.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIForms.h"

namespace
{

TDynArray<String> OneRoot(const String& root)
{
    TDynArray<String> roots;
    roots.PushBack(root);
    return roots;
}
} // namespace

CUIControlFileChooser::CUIControlFileChooser(String root, bool lockDirectories, bool hideLockedPart, String mask,
                                             bool allowNewName, bool clearButton, bool openButton)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
{
    TDynArray<String> roots = OneRoot(root);
    Init(String(), roots, lockDirectories, hideLockedPart, mask, allowNewName, clearButton, openButton);
}

CUIControlFileChooser::CUIControlFileChooser(String historyVariable, String root, bool lockDirectories,
                                             bool hideLockedPart, String mask, bool allowNewName, bool clearButton,
                                             bool openButton)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
{
    TDynArray<String> roots = OneRoot(root);
    Init(historyVariable, roots, lockDirectories, hideLockedPart, mask, allowNewName, clearButton, openButton);
}

CUIControlFileChooser::CUIControlFileChooser(String historyVariable, TDynArray<String>& roots, bool hideLockedPart,
                                             String mask, bool allowNewName, bool clearButton, bool openButton)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
{
    Init(historyVariable, roots, true, hideLockedPart, mask, allowNewName, clearButton, openButton);
}

void CUIControlFileChooser::Init(String historyVariable, TDynArray<String>& roots, bool lockDirectories,
                                 bool hideLockedPart, String mask, bool allowNewName, bool clearButton, bool openButton)
{
    m_inputWhenReadOnly = true;
    m_historyVariable = historyVariable;
    m_roots = roots;
    m_mask = mask;
    m_lockDirectories = lockDirectories;
    m_hideLockedPart = hideLockedPart;
    m_allowNewName = allowNewName;
    m_clearWanted = clearButton;
    CVar* history = GHistoryFindVar(m_historyVariable);
    for (String& root : m_roots)
        root = CFileSystem::CheckDirectoryPath(root);

    GChooserSetSpacing(*this);
    m_pathField = GChooserField(history, this, false);
    m_browseButton = GChooserAddBrowseRow(*this, m_pathField, this, true);
    if (clearButton)
        m_clearButton = GChooserAddClearButton(*this, this);
    if (openButton)
        m_openButton = GChooserAddOpenButton(*this, this);
}

void CUIControlFileChooser::Destroy()
{
    GChooserDestroy(*this, m_browseButton, m_pathField, m_clearButton, m_openButton);
}

String CUIControlFileChooser::DisplayText()
{
    return GChooserWithoutRoot(GetAsSimpleString(), m_roots.Data(), m_roots.Count(), m_lockDirectories);
}

void CUIControlFileChooser::Render(Vec2 position, Vec2 size, Rect* clip)
{
    GChooserRender(*this, m_pathField.Get(), UniString::FromString(DisplayText()),
                   {m_openButton.Get(), m_clearButton.Get()}, position, size, clip);
}

void CUIControlFileChooser::Store(const UniString& value) { GChooserStore(*this, value); }

void CUIControlFileChooser::OnControlValueChanged(Ptr<CUIControl> source)
{
    if (!source)
        return;
    if (m_browseButton && source == Ptr<CUIControl>(m_browseButton))
    {
        // The dialog lives as its own modal window and answers through
        // OnDialogFileSelected.
        if (m_roots.Count() == 1)
            CUIDialogs::ChooseFile(GetWindow(), m_historyVariable, GetAsSimpleString(), m_mask, m_allowNewName,
                                   m_roots[0], m_lockDirectories, m_hideLockedPart, this);
        else
            CUIDialogs::ChooseFile(GetWindow(), GetAsSimpleString(), m_mask, m_allowNewName, m_roots, m_hideLockedPart,
                                   this);
    }
    else
        GChooserClearOrPick(*this, source, m_clearButton, m_pathField, m_historyVariable);
    // The open button has no action of its own.
}

void CUIControlFileChooser::OnDialogFileSelected(int, String path) { Store(UniString::FromString(path)); }

void CUIControlFileChooser::OnDialogValueChanged(int, Ptr<CUIControl> control)
{
    if (control)
        Store(control->GetAsString());
}

void CUIControlFileChooser::OnHintSet() { PassHint({m_browseButton.Get(), m_pathField.Get()}); }

void CUIControlFileChooser::OnReadOnlyChanged()
{
    if (m_pathField)
        GChooserReadOnlyChanged(*this, CUIItem::m_readOnly, *m_pathField, {m_browseButton.Get(), m_clearButton.Get()});
}
