#pragma once
// CUIDialogFile: the modal dialog that picks one file or one directory. From
// top to bottom: a combo of root directories (two roots or more), the list
// of entries, the name edit (file dialogs that allow a new name), the
// "History" combo (when the history variable exists), and "Cancel" and
// "Ok". Ok reports the path to the observer (OnDialogFileSelected with the
// dialog id, or OnDialogDirectorySelected), records it in the history and
// closes; Cancel reports OnDialogCancel and closes.
//
// The dialog reads no directory: nothing fills the list, so a path comes
// from the typed name, the default path or the history. Every path it keeps
// uses "\" and the current directory and the roots are lower case (a typed
// name keeps its case); a directory ends in "\". Locked, the current
// directory never leaves the locked root: a default path or a history entry
// outside it (or holding a ".." component) leaves the dialog where it is,
// a typed name with a ".." component keeps Ok read-only, and no reported
// path lies outside the root. The hidden part is cut from every reported
// path, at every occurrence, and put before relative history entries.
//
// The window's rectangle is kept in "e_window_file_chooser" at Destroy and
// taken back at the next opening; a rectangle that is not on the screen is
// placed automatically. The dialog has neither a minimise nor a close box
// and is 400 wide.
//
// Lifecycle: the forms manager holds the window until Destroy (run by the
// deferred destruction after an answer), which leaves the count of open
// dialogs and gives the focus back to the parent. The observer is not
// owned and may be null. Nothing is logged.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

class CUIDialogFile : public CUIDialog, public CUIWindow, public CUIItemObserver
{
public:
    enum CType
    {
        File = 0,
        Directory = 1,
    };

    // Over one directory (empty: the process's working directory), locked
    // to it when lockDirectories.
    CUIDialogFile(Ptr<CUIWindow> parent, CType type, String defaultPath, String directory, bool lockDirectories,
                  bool hideLockedPart, String mask, bool allowNewName, CUIDialogObserver* observer,
                  String historyVariable);
    // Over a list of roots, normalised in place: locked to the first root
    // the default path holds, else to the first root (no root: the working
    // directory).
    CUIDialogFile(Ptr<CUIWindow> parent, CType type, String defaultPath, TDynArray<String>& roots, bool hideLockedPart,
                  String mask, bool allowNewName, CUIDialogObserver* observer, String historyVariable);

    // Stores the rectangle, tears the window down, leaves the count of open
    // dialogs, gives the focus back to the parent and lets the controls go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIDialogFile"; }
    // The window, then the Ok button's state from the name typed so far.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Enter or a double click on the list: a directory entry is entered; a
    // file dialog answers as Ok.
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;

    // Points the dialog at the path: its directory becomes the current one
    // (a directory path's parent, then the directory itself when the list
    // does not hold it).
    void SetDefaultValue(String path);
    // The dialog has no listing.
    void RefreshFilesList() {}
    // Re-captions the roots combo with the hidden part cut from each root.
    void SetDirectoriesLockedHiddenPart(String hiddenPart);
    // Refused outside the locked root.
    void ChangeCurrentDirectory(String path);

    // --- Fields, in declaration order ---
    Ptr<CUIWindow> m_parent; // gets the focus back at Destroy
    Ptr<CUIControlComboBox> m_rootsCombo;
    TDynArray<String> m_roots;
    String m_currentDirectory;
    Ptr<CUIControlListBox> m_filesList;
    TSet<String> m_directoryNames; // list values that are directories
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_cancelButton;
    CType m_type;
    String m_mask; // kept for a listing
    String m_lockedRoot;
    CUIDialogObserver* m_observer; // not owned; may be null
    String m_hiddenPart;
    bool m_hideLockedPart;
    bool m_allowNewName;
    bool m_lockDirectories;
    Ptr<CUIControlLineEdit> m_nameEdit;
    String m_historyVarName;
    Ptr<CUIControlComboBox> m_historyCombo;

private:
    CUIDialogFile(Ptr<CUIWindow> parent, CType type, bool lockDirectories, bool hideLockedPart, String mask,
                  bool allowNewName, CUIDialogObserver* observer, String historyVariable);
    // The layout; run once by every constructor.
    void Init();
    // The list's change handler, or SetDefaultValue, as construction ends.
    void Start(const String& defaultPath);
    // A directory the lock lets the dialog move to.
    bool Allowed(const String& directory) const;
    void OnHistoryPicked();
    void OnOk();
};
