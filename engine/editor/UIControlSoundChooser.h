#pragma once
// CUIControlSoundChooser: the composite editor control that edits the name
// of a sound event or of a reverb preset. One row, left to right: the name
// field, the browse button (it opens the sound choice dialog over the kind
// of list it was made for, without the dialog's own "Clear") and the clear
// button (it empties the value). The value is the composite's own text; a
// chosen name is stored as given, neither checked nor played.
//
// With a history variable the name field is the edit combo, and a
// non-empty initial name is recorded in the history at construction;
// without one the field is a read-only line edit.
//
// Read-only: the browse and clear buttons leave the row and come back at
// its end. The chooser keeps no reference to an open dialog. Failure: a
// missing history variable is passed over. Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"

class CUIControlSoundChooser : public TUIComposite<CUIContainerOrder>, public CUIDialogObserver
{
public:
    CUIControlSoundChooser(EUIChooseSoundType type, String name, String historyVariable);

    // The frame's tear-down (with the buttons taken out of the row), then the
    // references let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlSoundChooser"; }
    // The value re-read from its binding and shown in the name field, the
    // clear button's state, then the grid.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // The browse and clear buttons and the name field's changes.
    void OnControlValueChanged(Ptr<CUIControl> source) override;
    // The hint into the browse button, then the name field.
    void OnHintSet() override;
    // The name field follows; the browse and clear buttons leave the row
    // while read-only and come back at its end.
    void OnReadOnlyChanged() override;
    String GetControlType() override { return String(); }
    // The chosen name becomes the value, unchecked.
    void OnDialogSoundSelected(int, String name) override;

    // --- Fields, in declaration order ---
    Ptr<CUIControlButton> m_browseButton;
    Ptr<CUIControl> m_nameField; // the edit combo, else a read-only line edit
    Ptr<CUIControlButton> m_clearButton;
    EUIChooseSoundType m_type;
    String m_historyVariable; // kept even when no such variable exists

private:
    void Init(String name, String historyVariable);
    // The value set and reported.
    void Store(const UniString& value);
};
