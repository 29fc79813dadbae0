#pragma once
// The value history of editor fields and the edit combo that offers it.
//
// A history is the text of a console variable: entries separated by ",",
// newest first, empty pieces ignored. An addition keeps at most the ten
// newest earlier entries, removes one entry equal to the value (the last
// when the last is equal, else the first) and puts the value in front, so
// the stored text holds up to eleven entries; readers show at most ten. An
// entry cannot hold a comma: a value with one is stored as it is and read
// back as two. The text is outside input (a configuration file): it is read
// in one pass that stops once it has the entries it needs, whatever its
// length or its count of commas.
//
// CUIControlEditCombo: a line edit in which any text can be typed, with a
// drop-down button at its right whose list fills the line edit. The
// composite's text is the committed value: Enter and a focus loss commit the
// line edit's text; a pick from the list that differs from the line edit's
// text sets it, takes the focus and reaches the observers as
// OnControlKeyEvent with Enter. Every committed change is recorded in the
// named history variable. Read-only hides the drop-down button.
//
// Failure: a missing history variable is passed over silently.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLineEdit.h"

class CUIControlEditCombo;
class CVar;

// The history variable of that name; null for an empty name or a missing
// variable.
CVar* GHistoryFindVar(const String& name);
// Puts the value in front of the history in var (written even when var is
// read-only); an empty value only rewrites the cleaned list.
void GHistoryAdd(CVar& var, String value);
// GHistoryAdd, then the list of control (an edit combo or a combo box)
// refreshed with the whole new history and control made read-only exactly
// when the history is empty. control may be null.
void GHistorySetOpened(CVar& var, String value, Ptr<CUIControl> control);
// A combo box (an edit combo) listing the ten newest entries, observed by
// observer when one is given; read-only when readOnlyWhenEmpty and the
// history is empty.
Ptr<CUIControlComboBox> GHistoryCreateCombo(CVar& var, CUIItemObserver* observer, bool readOnlyWhenEmpty);
Ptr<CUIControlEditCombo> GHistoryCreateLineCombo(CVar& var, CUIItemObserver* observer, bool readOnlyWhenEmpty);

class CUIControlEditCombo : public TUIComposite<CUIContainerOrder>
{
public:
    // The list from the named variable's history when it exists, else a
    // combo box of the initial text alone.
    CUIControlEditCombo(const UniString& initial, const String& historyVariable);
    // The list given; no history.
    CUIControlEditCombo(const TDynArray<UniString>& texts, const UniString& initial);
    CUIControlEditCombo(const TUIValueCaptions& entries, const UniString& initial);

    // The grid's tear-down, then the children's (a hidden drop-down button
    // closes its list), then the references let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlEditCombo"; }
    String GetControlType() override { return String(); }
    // The committed text into the line edit and the combo, then recorded in
    // the history.
    void ValueChanged() override;
    // A pick from the list; the line edit's own reports are ignored.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // The line edit's keys: Enter commits; every key goes on to the
    // composite's observers.
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;
    // Commits the line edit's text.
    void OnItemLostFocus(Ptr<CUIItem> item) override;
    // The hint into the combo, then the line edit.
    void OnHintSet() override;
    // The line edit follows; the drop-down button leaves the row while
    // read-only and comes back at its right.
    void OnReadOnlyChanged() override;

    // Records value in the history (nothing while the composite's text is
    // empty or without the variable); select also shows it in the combo.
    void AddHistory(const UniString& value, bool select);

    // --- Fields, in declaration order ---
    Ptr<CUIControlComboBox> m_combo;
    Ptr<CUIControlLineEdit> m_lineEdit;
    String m_historyVariable; // empty: none

private:
    // Builds the row over the combo; run once by every constructor.
    void Init(const UniString& initial);
    // The composite's text becomes the line edit's.
    void Commit();
};
