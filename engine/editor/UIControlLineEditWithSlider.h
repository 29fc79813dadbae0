#pragma once
// CUIControlLineEditWithSlider: one number edited through a line edit, in
// which it is typed, and a slider over the same range, the line edit first
// (left, or on top when vertical). Both children are bound to the
// composite's own typed storage, or to the variable bound to it, so the
// composite, the slider and the line edit always hold one value; each child
// re-reads it when it draws. Value types: signed, unsigned and float; a
// composite of another type binds no child and stores nothing.
//
// An initial value is stored truncated toward zero for the integer types
// (2.7 gives 2, -2.7 gives -2), and an unsigned one is first clamped into
// the type's range (a negative value gives 0).
//
// The container takes input while the composite is read-only: the children
// then refuse edits through their own read-only flags, which follow the
// composite's on every OnReadOnlyChanged.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"

class CUIControlLineEditWithSlider : public TUIComposite<CUIContainerOrder>
{
public:
    // vertical: the slider under the line edit, else beside it; width in
    // characters and decimals -1 take the line edit's defaults; readOnly is
    // the line edit's alone.
    CUIControlLineEditWithSlider(EValueType type, float value, float minimum, float maximum, bool vertical, int width,
                                 int decimals, bool readOnly);

    // The frame's tear-down, then the slider's and the line edit's.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlLineEditWithSlider"; }
    // The shared value refreshed from any mirror, then the grid drawn.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    // Either child changed the shared value: every observer hears it with
    // the composite as the control.
    void OnControlValueChanged(Ptr<CUIControl> child) override;
    // Points both children again at the storage of that type (signed,
    // unsigned or float); other types leave them alone.
    void OnBind(EValueType type) override;
    // The hint into the slider, then the line edit.
    void OnHintSet() override;
    // The read-only flag into the slider, then the line edit.
    void OnReadOnlyChanged() override;
    String GetControlType() override;

    // The new range for both children; the value is neither clamped nor
    // reported.
    void SetRange(float minimum, float maximum);

    // --- Fields, in declaration order ---
    Ptr<CUIControlSlider> m_slider;
    Ptr<CUIControlLineEdit> m_lineEdit;

private:
    // Unbinds the child and points it at the composite's storage of type.
    void BindChild(CUIControl& child, EValueType type);
};
