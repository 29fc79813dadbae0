#pragma once
// CUIControlSlider: the horizontal value slider: a track with a square
// button whose place shows a float or int value between m_min and m_max.
// Dragging the button, clicking the track (the button jumps there and drags
// on without a second press) and the left and right arrows (a twentieth of
// the range, with Shift a hundredth, or steps on the grid of m_step, with
// Shift five) edit it. Every Render pulls the value back into the range, so
// a bound variable set outside it is clamped and notified at the next frame.
//
// Geometry: the fields below m_max are rewritten by each Render from the
// size given to it; clicks and drags use the last frame drawn (all 0 before
// the first). Equal bounds or a track of no length place the button at the
// track's start, and every edit then sets m_min: nothing divides by zero.
//
// Failure: a read-only slider ignores clicks, drags (both answer true) and
// keys (false). Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

class CUIControlSlider : public CUIControl
{
public:
    CUIControlSlider(float value, float min, float max);
    // Only VALUE_TYPE_INT (the value truncated toward zero) and
    // VALUE_TYPE_FLOAT are valid.
    CUIControlSlider(EValueType type, float value, float min, float max);

    // --- Virtual operations, in slot order ---
    const char* GetClassName() const override { return "CUIControlSlider"; }
    String GetControlType() override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool IsExpandable() override { return true; }
    bool AllowFocus() override { return !m_readOnly; }

    using CUIControl::SetValue;
    // False when the value already equals the (unclamped) argument or the
    // slider is read-only; else stores it clamped, the observers told once
    // (also when the clamp left the value where it was).
    bool SetValue(float value);
    // The current value: the first storage of float, int, unsigned, bool,
    // text.
    float CurrentValue();

    // --- Fields, in declaration order ---
    float m_dragOrigin = 0.0f; // button centre when the drag began
    bool m_dragging = false;
    bool m_dragPending = false; // the next Render starts a drag from the button's new place
    float m_min;
    float m_max;
    float m_buttonCentre = 0.0f; // from the control's left edge
    float m_trackLength = 0.0f;  // how far the button centre can travel
    float m_buttonSize = 0.0f;   // side of the square button
    float m_step = -1.0f;        // key step; -1 none
    float m_clickTop = 0.0f;     // top of the one-line band that takes clicks

private:
    float Clamp(float value) const;
    // The value stored (already clamped), the observers told once.
    void StoreOnce(float value);
    // The value at a distance p from the track's start; m_min when the
    // track or the range has no length.
    float ValueAt(float p) const;
};
