#pragma once
// CUIControlFileChooser: the composite editor control that edits a file
// path below one or more root directories. One row, left to right: the path
// field, the browse button (it opens the file dialog), and on request a
// clear button (it empties the value) and an open button (no action). The
// value is the composite's own text, so an owner binds it to a String and
// observes it like any control.
//
// With a history variable the path field is the history combo, from whose
// list a recent path is picked; without one it is a read-only line edit and
// the value changes only through the dialog and the clear button. One root
// opens the dialog's history form (the history and the lock option passed
// on), several the root-list form. With the lock option the path is shown
// with the first root that occurs in it (exact letter case) removed at
// every occurrence; the display alone does not change the value, but the
// history combo reports what it shows back, so the stored value becomes the
// root-relative path from then on.
//
// Read-only: the browse and clear buttons leave the row; the path field
// refuses input through its own flag. The chooser keeps no reference to an
// open dialog; every dialog that answers sets the value.
//
// Failure: a history variable that does not exist is passed over; no path
// is checked for existence. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"

class CUIControlFileChooser : public TUIComposite<CUIContainerOrder>, public CUIDialogObserver
{
public:
    // One root, without a history.
    CUIControlFileChooser(String root, bool lockDirectories, bool hideLockedPart, String mask, bool allowNewName,
                          bool clearButton, bool openButton);
    // One root, with the history in the named console variable.
    CUIControlFileChooser(String historyVariable, String root, bool lockDirectories, bool hideLockedPart, String mask,
                          bool allowNewName, bool clearButton, bool openButton);
    // Several roots, locked.
    CUIControlFileChooser(String historyVariable, TDynArray<String>& roots, bool hideLockedPart, String mask,
                          bool allowNewName, bool clearButton, bool openButton);

    // The frame's tear-down (with the buttons taken out of the row), then the
    // references let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlFileChooser"; }
    // The value re-read from its binding and shown in the path field, the
    // buttons' states, then the grid.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // The browse and clear buttons and the path field's picks.
    void OnControlValueChanged(Ptr<CUIControl> source) override;
    // The hint into the browse button, then the path field.
    void OnHintSet() override;
    // The path field follows; the browse and clear buttons leave the row
    // while read-only and come back at its end.
    void OnReadOnlyChanged() override;
    void OnDialogAnswer(int, int) override {}
    // A value dialog's text becomes the value.
    void OnDialogValueChanged(int id, Ptr<CUIControl> control) override;
    String GetControlType() override { return String(); }
    // The reported path becomes the value, unchanged.
    void OnDialogFileSelected(int id, String path) override;

    // --- Fields, in declaration order ---
    Ptr<CUIControlButton> m_browseButton;
    Ptr<CUIControl> m_pathField;         // the history combo, else a read-only line edit
    Ptr<CUIControlButton> m_clearButton; // null unless asked for
    Ptr<CUIControlButton> m_openButton;  // null unless asked for
    TDynArray<String> m_roots;           // each ending in a separator
    String m_mask;
    String m_historyVariable; // kept even when no such variable exists
    bool m_lockDirectories = false;
    bool m_hideLockedPart = false;
    bool m_allowNewName = false;
    bool m_clearWanted = false;

private:
    // Builds the row; run once by every constructor.
    void Init(String historyVariable, TDynArray<String>& roots, bool lockDirectories, bool hideLockedPart, String mask,
              bool allowNewName, bool clearButton, bool openButton);
    // The value with the first root it holds removed (lock option only).
    String DisplayText();
    // The value set and reported.
    void Store(const UniString& value);
};
