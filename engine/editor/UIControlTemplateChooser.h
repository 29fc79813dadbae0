#pragma once
// CUIControlTemplateChooser: the composite editor control that edits the
// name of a script template. One row, left to right: the name field, the
// browse button (no action: no dialog lists templates; a chosen name comes
// in through TemplateSelected) and on request an open button, which asks
// the scripts' q_Templates.GetTemplateFile for the template's file and logs
// an error when there is none. The value is the composite's own text.
//
// With a history variable the name field is the edit combo, and a
// non-empty initial name is recorded in the history at construction;
// without one the field is a read-only line edit.
//
// Read-only: the browse button leaves the row and comes back at its end;
// the open button stays. Failure: a missing history variable is passed
// over; a template without a file, a missing q_Templates or a missing
// GetTemplateFile each end in "Cannot find file for template: <name>", the
// value and the history untouched. Thread-safety: main thread only (the
// script call runs on it).

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"

class CUIControlTemplateChooser : public TUIComposite<CUIContainerOrder>, public CUIDialogObserver
{
public:
    CUIControlTemplateChooser(String name, String historyVariable, bool openButton, String extra);

    // The frame's tear-down (with the browse button taken out of the row),
    // then the references let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlTemplateChooser"; }
    // The value re-read from its binding and shown in the name field, the
    // open button's state, then the grid.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // The open button's look-up and the name field's changes.
    void OnControlValueChanged(Ptr<CUIControl> source) override;
    // The hint into the browse button, then the name field.
    void OnHintSet() override;
    // The name field follows; the browse button leaves the row while
    // read-only and comes back at its end.
    void OnReadOnlyChanged() override;
    void OnDialogAnswer(int, int) override {}
    String GetControlType() override { return String(); }

    // The name becomes the value, reported.
    void TemplateSelected(String name);

    // --- Fields, in declaration order ---
    Ptr<CUIControlButton> m_browseButton;
    Ptr<CUIControl> m_nameField;        // the edit combo, else a read-only line edit
    Ptr<CUIControlButton> m_openButton; // null unless asked for
    String m_historyVariable;           // kept even when no such variable exists
    String m_extra;                     // stored for the owner; not read here

private:
    void Init(String name, String historyVariable, bool openButton, String extra);
    // The value set and reported.
    void Store(const UniString& value);
    // Logs when the scripts know no file for the template.
    static void LookUpFile(const String& name);
};
