#pragma once
// CUIDialogValue: the modal dialog that asks for one value. Three forms,
// chosen by the constructor: a number (a line edit, or a line edit with
// slider when a range is given), a text (a line edit whose opening text is
// selected, so typing replaces it) and a choice among key and caption pairs
// (a list box, or a combo box). Under the value sit the buttons "  Ok  "
// and "Cancel". Every edit of the value is reported as
// OnDialogValueChanging; Ok (Enter, the pad's accept key) reports
// OnDialogValueChanged; Cancel (Escape, the pad's back key) puts the opening
// value back (reported as changing, besides the control's own report of
// that change) and reports OnDialogCancel. Reports carry the dialog id; the
// observer reads the value from the control. Once answered (queued for
// destruction) or destroyed, the dialog reports nothing more.
//
// Empty values: while they are refused, the Ok button is read-only whenever
// the text is empty, and Enter never confirms an empty text. m_enterAccepts
// is set again only by AllowEmptyValue: a dialog whose text was empty at
// that call ignores Enter until it runs again.
//
// Kept open: an observer may set m_keepOpen from OnDialogValueChanged (the
// name is taken); the dialog then stays on screen once and is counted again
// among the open dialogs, so it leaves the count once, when it is really
// answered or destroyed.
//
// Ownership: the forms manager holds the window until Destroy, which gives
// the focus back to the parent window. The observer is not owned and may be
// null (Ok and Cancel then only close). Nothing is logged.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

class CUIWindowSkin;

class CUIDialogValue : public CUIDialog, public CUIWindow, public CUIItemObserver
{
public:
    // Number: minimum and maximum both -1 give a plain line edit.
    CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label, CUIControl::EValueType type,
                   float value, float minimum, float maximum, CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin);
    // Text.
    CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label, CUIControl::EValueType type,
                   const UniString& value, CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin);
    // Choice among key and caption pairs; visibleRows above 0 limits a list
    // box's rows (a combo box ignores it).
    CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label, const String& selected,
                   const TDynArray<TPair<String, String>>& items, bool comboBox, CUIDialogObserver* observer,
                   int visibleRows, Ptr<CUIWindowSkin> skin);

    // The observer let go (nothing is reported from now on), the window's
    // tear-down, the focus back to the parent, then the parent, buttons and
    // control let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIDialogValue"; }
    // The window, then the Ok button's read-only state.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool OnKeyEvent(int key, bool down) override;
    // The window's keys, Escape and the pad's back key.
    bool KeyUsable(int key) override;
    // The buttons answer; the value control's changes are reported.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // A missing button is skipped.
    void SetButtonsCaptions(const UniString& okCaption, const UniString& cancelCaption);
    // Appended to the value row after the value control and earlier extras.
    void AddExtraControl(Ptr<CUIItem> item, const UniString& caption, int align, bool expand);
    // Line edits only; empty: any character.
    void SetTextAllowedChars(const UniString& allowedChars);
    // Line edits only: a new length cuts the text without a report.
    void SetTextMaxLength(int maxLength);
    void AllowEmptyValue(bool allow);
    // 1 confirms, 0 cancels, anything else does nothing.
    void Action(int answer);

    // --- Fields, in declaration order ---
    Ptr<CUIWindow> m_parent;             // gets the focus back at Destroy
    CUIDialogObserver* m_dialogObserver; // not owned; may be null
    Ptr<CUIControl> m_control;           // line edit, line edit with slider, list box or combo box
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_cancelButton;
    UniString m_label;
    bool m_allowEmpty = true;
    bool m_keepOpen = false; // set by the observer inside OnDialogValueChanged
    Ptr<CUIContainerOrder> m_valueRow;
    bool m_numeric;
    UniString m_defaultText; // the opening text or key (empty for a number)
    float m_defaultValue = 0.0f;
    bool m_enterAccepts = true;
    bool m_escapeCancels = true;

private:
    CUIDialogValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label, CUIDialogObserver* observer,
                   bool numeric);
    // The window's content; run once by every constructor.
    void Init(const UniString& caption, Ptr<CUIWindowSkin> skin, bool vertical);
    // Whether the control shows no text.
    bool ValueEmpty();
    // The opening value back; true when it had changed.
    bool PutBackOpeningValue();
};
