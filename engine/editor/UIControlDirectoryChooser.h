#pragma once
// CUIControlDirectoryChooser: the composite editor control that edits a
// directory path. One row, left to right: the path field, the browse button
// (it opens the directory dialog) and on request a clear button (it empties
// the value). The value is the composite's own text, so an owner binds it
// to a String and observes it like any control.
//
// With a history variable the path field is the history combo; its text is
// rewritten once at construction so that every entry but the last ends in a
// backslash (a double quote becomes a backslash, and doubled backslashes
// collapse). Without one the path field is a read-only line edit and the
// value changes only through the dialog and the clear button. With the lock
// option the path is shown with every occurrence of the root removed; the
// display alone does not change the value, but the history combo reports
// what it shows back, so the stored value becomes the root-relative path.
//
// Read-only: the browse and clear buttons leave the row and come back at
// its end. The chooser keeps no reference to an open dialog; every dialog
// that answers sets the value. Failure: a missing history variable is
// passed over; no path is checked. Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"

class CUIControlDirectoryChooser : public TUIComposite<CUIContainerOrder>, public CUIDialogObserver
{
public:
    CUIControlDirectoryChooser(String historyVariable, String root, bool lockDirectories, bool hideLockedPart,
                               bool clearButton);

    // The frame's tear-down (with the buttons taken out of the row), then the
    // references let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlDirectoryChooser"; }
    // The value re-read from its binding and shown in the path field, the
    // clear button's state, then the grid.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // The browse and clear buttons and the path field's picks.
    void OnControlValueChanged(Ptr<CUIControl> source) override;
    // The hint into the browse button, then the path field.
    void OnHintSet() override;
    // The path field follows; the browse and clear buttons leave the row
    // while read-only and come back at its end.
    void OnReadOnlyChanged() override;
    String GetControlType() override { return String(); }
    // The reported path becomes the value, unchanged.
    void OnDialogDirectorySelected(String path) override;

    // --- Fields, in declaration order ---
    Ptr<CUIControlButton> m_browseButton;
    Ptr<CUIControl> m_pathField;         // the history combo, else a read-only line edit
    Ptr<CUIControlButton> m_clearButton; // null unless asked for
    String m_root;                       // ending in a separator
    String m_historyVariable;            // kept even when no such variable exists
    bool m_lockDirectories = false;
    bool m_hideLockedPart = false;
    bool m_clearWanted = false;

    // A history text with every entry but the last ending in a backslash.
    static String RewriteHistory(const String& text);

private:
    void Init(String historyVariable, String root, bool lockDirectories, bool hideLockedPart, bool clearButton);
    // The value with every occurrence of the root removed (lock option only).
    String DisplayText();
    // The value set and reported.
    void Store(const UniString& value);
};
