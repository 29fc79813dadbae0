#pragma once
// Stand-in for the editor controls not built yet, under the real names: the
// least colour picker (a colour wheel over its whole area,
// UIColorPickerStandIn.cpp). The dialog protocol, the container, question
// and value dialogs and the font-size helpers are real (UIDialog.h,
// UIDialogContainer.h, UIDialogQuestion.h, engine/editor/UIDialogValue.h);
// this header brings them to its includers.
//
// Thread-safety: main thread (reads console variables).

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/editor/UIDialogValue.h"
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
