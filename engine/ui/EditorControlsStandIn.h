#pragma once
// Stand-in for the editor controls and dialogs not built yet, under the
// real names: the value dialog's fields with the setters the builders use.
// Nothing of it is drawn. The dialog protocol, the container and question
// dialogs and the font-size helpers are real (UIDialog.h,
// UIDialogContainer.h, UIDialogQuestion.h); this header brings them to its
// includers.
//
// Thread-safety: main thread (reads console variables).

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/UIControlsStandIn.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIWindowSkin.h"

// The value dialog's share that the builders touch: a modal window without
// caption or content.
class CUIDialogValue : public CUIDialogContainer
{
public:
    explicit CUIDialogValue(CUIDialogObserver* observer = nullptr)
        : CUIDialogContainer(Ptr<CUIItem>(), UniString(), observer, Ptr<CUIWindowSkin>())
    {
    }

    const char* GetClassName() const override { return "CUIDialogValue"; }

    // Line edits only.
    void SetTextAllowedChars(const UniString& allowedChars);
    // Line edits only: a new length cuts the text without a value notice.
    void SetTextMaxLength(int maxLength);
    // Refusing an empty value makes the first button read-only while the
    // text is empty.
    void AllowEmptyValue(bool allow);

    Ptr<CUIControl> m_valueControl;
    Ptr<CUIControlButton> m_firstButton; // the confirming one; may be null
    bool m_allowEmpty = true;
    bool m_valueValid = true; // Enter accepts the value only while set
};
