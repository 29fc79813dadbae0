// The directory chooser: its row of path field and buttons, the history's
// rewrite, the dialog it opens, the root-relative display and the values
// that the dialog, the clear button and the history combo bring.
#include "engine/editor/UIControlDirectoryChooser.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIChooserParts.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIDialogFile.h"

CUIControlDirectoryChooser::CUIControlDirectoryChooser(String historyVariable, String root, bool lockDirectories,
                                                       bool hideLockedPart, bool clearButton)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
{
    Init(historyVariable, root, lockDirectories, hideLockedPart, clearButton);
}

String CUIControlDirectoryChooser::RewriteHistory(const String& text)
{
    // Each step over the whole text: the comma's new backslash doubles one
    // already there, and the last step collapses it again.
    return text.ReplaceF(String("\""), String("\\"), 0)
        .ReplaceF(String(","), String("\\,"), 0)
        .ReplaceF(String("\\\\"), String("\\"), 0);
}

void CUIControlDirectoryChooser::Init(String historyVariable, String root, bool lockDirectories, bool hideLockedPart,
                                      bool clearButton)
{
    m_inputWhenReadOnly = true;
    m_lockDirectories = lockDirectories;
    m_hideLockedPart = hideLockedPart;
    m_clearWanted = clearButton;
    m_historyVariable = historyVariable;
    CVar* history = GHistoryFindVar(m_historyVariable);
    m_root = CFileSystem::CheckDirectoryPath(root);
    GChooserSetSpacing(*this);

    if (history)
        history->ForceSet(RewriteHistory(history->GetValue()));
    m_pathField = GChooserField(history, this, false);
    m_browseButton = GChooserAddBrowseRow(*this, m_pathField, this, true);
    if (clearButton)
        m_clearButton = GChooserAddClearButton(*this, this);
}

void CUIControlDirectoryChooser::Destroy() { GChooserDestroy(*this, m_browseButton, m_pathField, m_clearButton); }

String CUIControlDirectoryChooser::DisplayText()
{
    return GChooserWithoutRoot(GetAsSimpleString(), &m_root, 1, m_lockDirectories);
}

void CUIControlDirectoryChooser::Render(Vec2 position, Vec2 size, Rect* clip)
{
    GChooserRender(*this, m_pathField.Get(), UniString::FromString(DisplayText()), {m_clearButton.Get()}, position,
                   size, clip);
}

void CUIControlDirectoryChooser::Store(const UniString& value) { GChooserStore(*this, value); }

void CUIControlDirectoryChooser::OnControlValueChanged(Ptr<CUIControl> source)
{
    if (!source)
        return;
    if (m_browseButton && source == Ptr<CUIControl>(m_browseButton))
        // The dialog lives as its own modal window and answers through
        // OnDialogDirectorySelected.
        CUIDialogs::ChooseDirectory(GetWindow(), m_historyVariable, GetAsSimpleString(), m_root, m_lockDirectories,
                                    m_hideLockedPart, this);
    else
        GChooserClearOrPick(*this, source, m_clearButton, m_pathField, m_historyVariable);
}

void CUIControlDirectoryChooser::OnDialogDirectorySelected(String path) { Store(UniString::FromString(path)); }

void CUIControlDirectoryChooser::OnHintSet() { PassHint({m_browseButton.Get(), m_pathField.Get()}); }

void CUIControlDirectoryChooser::OnReadOnlyChanged()
{
    if (m_pathField)
        GChooserReadOnlyChanged(*this, CUIItem::m_readOnly, *m_pathField, {m_browseButton.Get(), m_clearButton.Get()});
}
