#pragma once
// Stand-in for the editor controls and dialogs not built yet, under the
// real names: the value dialog's fields with the setters the builders use,
// and the least colour picker (a colour wheel over its whole area,
// UIColorPickerStandIn.cpp). Only the picker draws. The dialog protocol, the
// container and question dialogs and the font-size helpers are real
// (UIDialog.h, UIDialogContainer.h, UIDialogQuestion.h); this header brings
// them to its includers.
//
// Thread-safety: main thread (reads console variables).

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIItemObserver.h"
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

// The colour picker of the editor dialogs, least form: an unsigned control
// whose value is the packed colour, with the HDR intensity beside it, over
// one colour wheel that fills its area. The wheel is kept in step with the
// value through SetColorHSL; every pick on it updates the value first and
// then tells the observers (OnControlValueChanged). Alpha and intensity are
// carried, not edited.
class CUIControlColorPicker : public CUIControl, public CUIItemObserver
{
public:
    CUIControlColorPicker(bool alpha, bool hdr, const ColorHDR& colour);

    // Destroys the wheel too.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColorPicker"; }
    String GetControlType() override;
    // Presses and drags go to the wheel.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    // The wheel's size hints.
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& size) override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    // A pick on the wheel.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    bool m_alpha;
    bool m_hdr;
    float m_intensity; // 1 unless hdr
    Ptr<CUIControlColorCircle> m_circle;

private:
    bool m_syncing = false; // the wheel is being set from the value
};
