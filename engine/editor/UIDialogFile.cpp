// The file dialog: its two forms, the layout, the current directory and its
// lock, the answers, the rectangle kept between openings, and the openers.
#include "engine/editor/UIDialogFile.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlKeys.h"

#include <cmath>
#include <cstring>

extern CVar VEditorWindowFileChooser;

namespace
{
constexpr float FileDialogWidth = 400.0f;
constexpr int FileDialogCaptionChars = 20;
constexpr int FileListRows = 10;
constexpr int NoGridSpacing = -1;
const String Backslash("\\");
const String ParentComponent("..");

String Backslashed(const String& path) { return path.ReplaceF(StringSlash, Backslash, 0); }
String LowerCased(const String& text) { return String(text.GetBuffer().ToLower()); }

bool BeginsWith(const String& text, const String& prefix)
{
    return text.Length() >= prefix.Length() &&
           std::strncmp(text.c_str(), prefix.c_str(), static_cast<size_t>(prefix.Length())) == 0;
}

// Whether a component of the path (between "\" or "/") is "..".
bool HasParentComponent(const String& path)
{
    const char* p = path.c_str();
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '\\' && *end != '/')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

// The text before the last "\" at or before index last; the whole text
// without one.
String BeforeLastSeparator(const String& path, int last)
{
    for (int i = last; i >= 0; --i)
        if (path.c_str()[i] == '\\')
            return path.SubString(0, i);
    return path;
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// The stored rectangle with a position off the screen or a size larger
// than it made automatic, so that a damaged text still gives a window on
// the screen.
Vec4 OnScreen(Vec4 v)
{
    const float x = static_cast<float>(GRender.m_safeX), y = static_cast<float>(GRender.m_safeY);
    const float w = static_cast<float>(GRender.m_safeWidth), h = static_cast<float>(GRender.m_safeHeight);
    if (!Finite(v.x, v.y) || v.x < x || v.y < y || v.x >= x + w || v.y >= y + h)
        v.x = v.y = -1.0f;
    if (!Finite(v.z, v.w) || v.z <= 0.0f || v.w <= 0.0f || v.z > w || v.w > h)
        v.z = v.w = -1.0f;
    return v;
}

} // namespace

CUIDialogFile::CUIDialogFile(Ptr<CUIWindow> parent, CType type, bool lockDirectories, bool hideLockedPart, String mask,
                             bool allowNewName, CUIDialogObserver* observer, String historyVariable)
    : CUIWindow(UniString(), -1, -1)
    , m_parent(parent)
    , m_type(type)
    , m_mask(mask)
    , m_observer(observer)
    , m_hideLockedPart(hideLockedPart)
    , m_allowNewName(allowNewName)
    , m_lockDirectories(lockDirectories)
    , m_historyVarName(historyVariable)
{
    m_flags &= ~(WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX);
}

CUIDialogFile::CUIDialogFile(Ptr<CUIWindow> parent, CType type, String defaultPath, String directory,
                             bool lockDirectories, bool hideLockedPart, String mask, bool allowNewName,
                             CUIDialogObserver* observer, String historyVariable)
    : CUIDialogFile(parent, type, lockDirectories, hideLockedPart, mask, allowNewName, observer, historyVariable)
{
    m_currentDirectory = LowerCased(directory);
    defaultPath = Backslashed(defaultPath);
    Init();
    Start(LowerCased(defaultPath));
}

CUIDialogFile::CUIDialogFile(Ptr<CUIWindow> parent, CType type, String defaultPath, TDynArray<String>& roots,
                             bool hideLockedPart, String mask, bool allowNewName, CUIDialogObserver* observer,
                             String historyVariable)
    : CUIDialogFile(parent, type, true, hideLockedPart, mask, allowNewName, observer, historyVariable)
{
    for (String& root : roots)
        root = LowerCased(Backslashed(root));
    m_roots = roots;
    defaultPath = LowerCased(Backslashed(defaultPath));
    // No root: the working directory, which Init takes for an empty one.
    if (!roots.Empty())
        m_currentDirectory = roots[0];
    if (!defaultPath.IsEmpty())
    {
        for (const String& root : roots)
            if (std::strstr(defaultPath.c_str(), root.c_str()))
            {
                m_currentDirectory = root;
                break;
            }
    }
    Init();
    Start(defaultPath);
}

void CUIDialogFile::Init()
{
    if (m_currentDirectory.IsEmpty())
        m_currentDirectory = LowerCased(CFileSystem::GetCurrentDirectory());
    m_currentDirectory = CFileSystem::CheckDirectoryPath(Backslashed(m_currentDirectory));
    if (m_lockDirectories)
    {
        if (m_hideLockedPart)
            m_hiddenPart = m_currentDirectory;
        m_lockedRoot = m_currentDirectory;
    }
    SetCaption(UniString(m_type == File ? L"Choose file" : L"Choose directory"), FileDialogCaptionChars);

    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(-1.0f, -1));
    SetContainer(Ptr<CUIContainer>(grid));
    SetModal(true);
    SetFixedWidth(FileDialogWidth);

    int row = 0;
    if (m_roots.Count() >= 2)
    {
        m_rootsCombo = new CUIControlComboBox(m_roots, m_currentDirectory);
        m_rootsCombo->SetObserver(this);
        grid->Add(Ptr<CUIItem>(m_rootsCombo), row++, 0, 1, 2, UniString(), NoGridSpacing);
    }
    m_filesList = new CUIControlListBox(UniString());
    m_filesList->m_visibleRows = FileListRows;
    m_filesList->m_minRows = FileListRows;
    m_filesList->SetObserver(this);
    grid->Add(Ptr<CUIItem>(m_filesList), row++, 0, 1, 2, UniString(), NoGridSpacing);
    if (m_type == File && m_allowNewName)
    {
        m_nameEdit = new CUIControlLineEdit(CUIControl::VALUE_TYPE_STRING, -1, -1);
        m_nameEdit->SetObserver(this);
        grid->Add(Ptr<CUIItem>(m_nameEdit), row, 0, 1, 2, UniString(), NoGridSpacing);
        grid->AllowRowExpand(row++, false);
    }
    if (CVar* history = GHistoryFindVar(m_historyVarName))
    {
        m_historyCombo = GHistoryCreateCombo(*history, this, true);
        grid->Add(Ptr<CUIItem>(m_historyCombo), row, 0, 1, 2, UniString(L"History"), NoGridSpacing);
        grid->AllowRowExpand(row++, false);
    }
    m_okButton = new CUIControlButton(UniString(L"Ok"), false);
    m_cancelButton = new CUIControlButton(UniString(L"Cancel"), false);
    m_okButton->SetObserver(this);
    m_cancelButton->SetObserver(this);
    grid->Add(Ptr<CUIItem>(m_okButton), row, 1, UniString(), NoGridSpacing);
    grid->Add(Ptr<CUIItem>(m_cancelButton), row, 0, UniString(), NoGridSpacing);
    grid->AllowRowExpand(row, false);

    SetPositionAndSize(OnScreen(VEditorWindowFileChooser.GetValue().ToVec4()));
}

void CUIDialogFile::Start(const String& defaultPath)
{
    if (defaultPath.IsEmpty())
        OnControlValueChanged(Ptr<CUIControl>(m_filesList));
    else
        SetDefaultValue(defaultPath);
}

bool CUIDialogFile::Allowed(const String& directory) const
{
    return m_lockedRoot.IsEmpty() || (BeginsWith(directory, m_lockedRoot) && !HasParentComponent(directory));
}

void CUIDialogFile::SetDefaultValue(String path)
{
    if (path.IsEmpty())
        return;
    path = Backslashed(path);
    if (!CFileSystem::IsFullPath(path))
        path = m_currentDirectory + path;
    // A directory path ("...\maps\") names its parent first.
    const int last = path.Length() - 1;
    const String parent =
        CFileSystem::CheckDirectoryPath(BeforeLastSeparator(path, path.c_str()[last] == '\\' ? last - 1 : last));
    if (Allowed(parent))
        m_currentDirectory = parent;
    OnControlValueChanged(Ptr<CUIControl>(m_filesList));
    const UniString value = UniString::FromString(path);
    if (m_filesList && m_filesList->HasValue(value))
    {
        m_filesList->SetValue(value);
        return;
    }
    const String directory = CFileSystem::CheckDirectoryPath(BeforeLastSeparator(path, last));
    if (Allowed(directory))
        m_currentDirectory = directory;
}

void CUIDialogFile::ChangeCurrentDirectory(String path)
{
    path = CFileSystem::CheckDirectoryPath(path);
    if (Allowed(path))
        m_currentDirectory = path;
}

void CUIDialogFile::SetDirectoriesLockedHiddenPart(String hiddenPart)
{
    if (m_roots.Count() < 2 || hiddenPart.IsEmpty() || !m_rootsCombo)
        return;
    hiddenPart = Backslashed(hiddenPart);
    TDynArray<TPair<String, String>> entries;
    for (const String& root : m_roots)
        entries.PushBack(TPair<String, String>{root, root.ReplaceF(hiddenPart, StringEmpty, 0)});
    m_rootsCombo->SetValuesList(entries);
}

void CUIDialogFile::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (!control)
        return;
    if (m_rootsCombo && control == Ptr<CUIControl>(m_rootsCombo))
    {
        m_lockedRoot = m_rootsCombo->GetAsSimpleString();
        ChangeCurrentDirectory(m_lockedRoot);
    }
    else if (m_historyCombo && control == Ptr<CUIControl>(m_historyCombo))
        OnHistoryPicked();
    else if (m_nameEdit && control == Ptr<CUIControl>(m_nameEdit))
    {
        const String name = m_nameEdit->GetAsSimpleString();
        m_okButton->SetReadOnly(name.IsEmpty() || HasParentComponent(name));
    }
    else if (m_filesList && control == Ptr<CUIControl>(m_filesList))
    {
        if (m_type != File)
            return;
        const bool directory = m_directoryNames.Contains(m_filesList->GetAsSimpleString());
        m_okButton->SetReadOnly(directory || m_filesList->GetCurrentText().IsEmpty());
        if (m_allowNewName && m_nameEdit)
            m_nameEdit->SetValue(directory ? UniString() : m_filesList->GetCurrentText());
    }
    else if (m_okButton && control == Ptr<CUIControl>(m_okButton))
        OnOk();
    else if (m_cancelButton && control == Ptr<CUIControl>(m_cancelButton))
    {
        if (m_observer)
            m_observer->OnDialogCancel(m_dialogId);
        DestroyLater();
    }
}

void CUIDialogFile::OnHistoryPicked()
{
    const String picked = m_historyCombo->GetAsSimpleString();
    if (picked.IsEmpty())
        return;
    CVar* history = GHistoryFindVar(m_historyVarName);
    if (!history)
        return;
    String path = picked;
    if (!CFileSystem::IsFullPath(path) && !m_hiddenPart.IsEmpty())
        path = m_hiddenPart + path;
    SetDefaultValue(LowerCased(path));
    GHistorySetOpened(*history, picked, Ptr<CUIControl>(m_historyCombo));
    m_historyCombo->SetValue(UniString());
}

void CUIDialogFile::OnOk()
{
    String result;
    const String name = m_nameEdit ? m_nameEdit->GetAsSimpleString() : String();
    const String listed = m_filesList->GetAsSimpleString();
    if (m_type == File && m_allowNewName && !name.IsEmpty())
    {
        if (HasParentComponent(name))
            return;
        result = m_currentDirectory + name;
    }
    else if (m_type == File)
    {
        if (m_directoryNames.Contains(listed))
            return;
        result = listed;
    }
    else
        // Nothing selected chooses the directory the dialog is in.
        result = listed.IsEmpty() ? m_currentDirectory : listed;
    if (!m_lockedRoot.IsEmpty() && !Allowed(result))
        return;
    if (!m_hiddenPart.IsEmpty())
        result = result.ReplaceF(m_hiddenPart, StringEmpty, 0);
    if (m_observer)
    {
        if (m_type == File)
            m_observer->OnDialogFileSelected(m_dialogId, result);
        else
            m_observer->OnDialogDirectorySelected(result);
    }
    if (CVar* history = GHistoryFindVar(m_historyVarName))
        GHistorySetOpened(*history, result, Ptr<CUIControl>());
    DestroyLater();
}

void CUIDialogFile::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    if (!pressed || !m_filesList || control != Ptr<CUIControl>(m_filesList) ||
        (key != UIControlKeys::Enter && key != UIControlKeys::DoubleClick))
        return;
    const String value = LowerCased(m_filesList->GetAsSimpleString());
    if (m_directoryNames.Contains(value))
        ChangeCurrentDirectory(value);
    else if (m_type == File)
        OnControlValueChanged(Ptr<CUIControl>(m_okButton));
}

void CUIDialogFile::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIWindow::Render(position, size, clip);
    // Typing changes the name without a report: Ok follows it every frame.
    if (m_nameEdit && m_okButton)
        OnControlValueChanged(Ptr<CUIControl>(m_nameEdit));
}

void CUIDialogFile::Destroy()
{
    if (CUIWindow::m_destroyed)
        return;
    // The forms manager may hold the last reference, which the window's
    // tear-down drops.
    const Ptr<CUIItem> self(this);
    VEditorWindowFileChooser.ForceSet(String::FromVec(GetPositionAndSize()));
    CUIWindow::Destroy();
    // Off the screen now: a caller still holding the opener's Ptr must not
    // keep the menus blocked.
    OnClose();
    if (m_parent && !m_parent->CUIItem::m_destroyed)
        m_parent->SetFocus(true, true);
    m_parent = nullptr;
    m_rootsCombo = nullptr;
    m_filesList = nullptr;
    m_okButton = nullptr;
    m_cancelButton = nullptr;
    m_nameEdit = nullptr;
    m_historyCombo = nullptr;
}

// --- Openers ---

Ptr<CUIDialogFile> CUIDialogs::ChooseFile(Ptr<CUIWindow> parent, String defaultPath, String mask, bool allowNewName,
                                          String directory, bool lockDirectories, bool hideLockedPart,
                                          CUIDialogObserver* observer)
{
    return Ptr<CUIDialogFile>(new CUIDialogFile(parent, CUIDialogFile::File, defaultPath, directory, lockDirectories,
                                                hideLockedPart, mask, allowNewName, observer, String()));
}

Ptr<CUIDialogFile> CUIDialogs::ChooseFile(Ptr<CUIWindow> parent, String defaultPath, String mask, bool allowNewName,
                                          TDynArray<String> roots, bool hideLockedPart, CUIDialogObserver* observer)
{
    return Ptr<CUIDialogFile>(new CUIDialogFile(parent, CUIDialogFile::File, defaultPath, roots, hideLockedPart, mask,
                                                allowNewName, observer, String()));
}

Ptr<CUIDialogFile> CUIDialogs::ChooseFile(Ptr<CUIWindow> parent, String historyVariable, String defaultPath,
                                          String mask, bool allowNewName, String directory, bool lockDirectories,
                                          bool hideLockedPart, CUIDialogObserver* observer)
{
    return Ptr<CUIDialogFile>(new CUIDialogFile(parent, CUIDialogFile::File, defaultPath, directory, lockDirectories,
                                                hideLockedPart, mask, allowNewName, observer, historyVariable));
}

Ptr<CUIDialogFile> CUIDialogs::ChooseDirectory(Ptr<CUIWindow> parent, String historyVariable, String defaultPath,
                                               String directory, bool lockDirectories, bool hideLockedPart,
                                               CUIDialogObserver* observer)
{
    return Ptr<CUIDialogFile>(new CUIDialogFile(parent, CUIDialogFile::Directory, defaultPath, directory,
                                                lockDirectories, hideLockedPart, String(), false, observer,
                                                historyVariable));
}
