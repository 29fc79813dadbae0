// The least colour picker: one colour wheel over the picker's area, its
// picks taken as the picker's value and reported, the value pushed back
// into the wheel when the program changes it.
#include "engine/ui/EditorControlsStandIn.h"

#include "engine/ui/UIForms.h"
#include "game/GlobalNames.h"

CUIControlColorPicker::CUIControlColorPicker(bool alpha, bool hdr, const ColorHDR& colour)
    : CUIControl(VALUE_TYPE_UINT)
    , m_alpha(alpha)
    , m_hdr(hdr)
    , m_intensity(hdr ? colour.m_intensity : 1.0f)
    , m_circle(new CUIControlColorCircle(colour.m_color))
{
    m_ownUInt = colour.m_color;
    m_circle->SetParent(Ptr<CUIItem>(this));
    m_circle->SetObserver(this);
}

void CUIControlColorPicker::Destroy()
{
    // The check and the reset below let Destroy run twice without reaching the wheel again.
    if (m_circle)
        m_circle->Destroy();
    m_circle = nullptr;
    CUIControl::Destroy();
}

String CUIControlColorPicker::GetControlType() { return GUIControlTypeColorPicker; }

bool CUIControlColorPicker::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    // A read-only picker stops the press here, before the wheel can turn it into a pick.
    if (m_readOnly || !m_circle)
        return false;
    return m_circle->OnMouseClicked(position, down);
}

bool CUIControlColorPicker::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    return m_circle && m_circle->OnMouseMove(position, offsetFromPress);
}

bool CUIControlColorPicker::PrecalculateSize()
{
    const bool own = CUIItem::PrecalculateSize();
    // Each pass runs in its own statement; joined in one || expression, the wheel's would be
    // skipped whenever the picker's own returned true.
    const bool wheel = m_circle && m_circle->PrecalculateSize();
    // Either pass may have changed a size, so the wheel's sizes are copied again after both; the
    // picker has no extent of its own.
    if (m_circle && (own || wheel))
    {
        m_preferredSize = m_circle->m_preferredSize;
        m_minSize = m_circle->m_minSize;
    }
    return own || wheel;
}

bool CUIControlColorPicker::Precalculate(const Vec2& size)
{
    const bool own = CUIItem::Precalculate(size);
    const bool wheel = m_circle && m_circle->Precalculate(size);
    return own || wheel;
}

void CUIControlColorPicker::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    RefreshValue();
    if (!m_circle)
        return;
    // A difference here means the value changed without a pick, so the wheel has to follow it
    // before it is drawn.
    if (m_circle->Value() != Value())
    {
        float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
        CUIForms::RGB2HSL(Value(), hue, saturation, lightness);
        // While this is set, OnControlValueChanged ignores the wheel's reports, so a colour pushed
        // in by the program is not written back or announced as a pick.
        m_syncing = true;
        m_circle->SetColorHSL(Value(), hue, saturation, lightness);
        m_syncing = false;
    }
    m_circle->Render(position, size, clip);
}

void CUIControlColorPicker::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (m_syncing || !m_circle || control.Get() != static_cast<CUIControl*>(m_circle.Get()))
        return;
    // Written before ValueChanged, so that whatever it notifies already finds the picked colour in
    // the bound value.
    if (m_uintValue)
        *m_uintValue = m_circle->Value();
    ValueChanged();
}
