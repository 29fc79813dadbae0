#pragma once
// CUIControlCheckBox: the on/off control: a square box, the control's
// preferred size, centred in whatever area the layout gives, showing a mark
// while its bool value is true. A press inside the box, Enter, Space or the
// pad's accept key toggles it with the skin's click sound and notifies at
// once; a bound int, unsigned, float or text mirrors the value.
//
// Failure: a read-only box neither toggles nor takes the focus; its clicks
// and characters answer false. Clicks are tested against the box of the
// last frame drawn ((0, 0) before the first). Thread-safety: main thread.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

class CUIControlCheckBox : public CUIControl
{
public:
    explicit CUIControlCheckBox(bool initialState);

    // --- Virtual operations, in slot order ---
    const char* GetClassName() const override { return "CUIControlCheckBox"; }
    String GetControlType() override;
    bool OnCharEvent(int character) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool AllowFocus() override { return !m_readOnly; }

    using CUIControl::SetValue;
    // False, changing nothing, when the value is already this or the box is
    // read-only; else stores it and notifies.
    bool SetValue(bool value);

    // --- Fields, in declaration order ---
    Vec2 m_boxOffset{0.0f, 0.0f}; // the box's offset in the control, set by Render
    bool m_customColor = false;   // draw in m_color instead of the skin's primary colours
    unsigned m_color = 0;

private:
    void Toggle();
};
