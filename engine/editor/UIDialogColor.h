#pragma once
// CUIDialogColor: the modal colour chooser. A full colour picker sits above
// "Cancel" and "Ok", right-aligned at the bottom. Every edit is reported as
// OnDialogColorChanging with the picker's current colour and intensity, so
// an owner's preview follows at once; Ok reports OnDialogColorChanged with
// the same pair; Cancel reports the opening colour as changing and then as
// changed, so that a preview is undone. There is no OnDialogCancel, and no
// key answers the dialog (Escape is the window's). The window keeps its
// title bar and may be moved and resized; it has no minimise or close box.
//
// Ownership: the forms manager holds the window until Destroy, which gives
// the focus back to the parent window. The observer is not owned and may be
// null (the buttons then only close). A dialog destroyed unanswered tells
// its observer nothing more. Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/editor/UIControlColorPicker.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

class CUIDialogColor : public CUIDialog, public CUIWindow, public CUIItemObserver
{
public:
    CUIDialogColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour, bool alpha, bool hdr,
                   CUIDialogObserver* observer);

    // The observer let go, the window's tear-down, the focus back to the
    // parent, then the parent, buttons and picker let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIDialogColor"; }
    // The picker's edits are reported; the buttons answer.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // The picker's value with its intensity.
    ColorHDR CurrentColor() const;

    // --- Fields, in declaration order ---
    Ptr<CUIWindow> m_parent;             // gets the focus back at Destroy
    CUIDialogObserver* m_dialogObserver; // not owned; may be null
    Ptr<CUIControlColorPicker> m_picker;
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_cancelButton;
    ColorHDR m_startColor;
};
