// The slider: its value kept in the range, the drag and the track click,
// the arrow steps, the size hints and the frame's drawing (skin styles, or
// a bar outline and a filled button).
#include "engine/ui/UIControlSlider.h"

#include "engine/input/Client.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIControlValueLook.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace SliderKeys = UIControlKeys;
// The control is this much higher than the button, half above, half below.
constexpr float ButtonInset = 6.0f;
constexpr float PreferredGlyphs = 10.0f;
constexpr float MinimumGlyphs = 6.0f;
// The plain track's height as a share of the button's.
constexpr float TrackShare = 0.3f;
// Used while m_step is -1: over a range of 0 to 200 one key press moves the value by 10, with
// Shift by 2.
constexpr float KeyShare = 1.0f / 20.0f;
constexpr float ShiftKeyShare = 1.0f / 100.0f;
constexpr float ShiftSteps = 5.0f;
} // namespace

CUIControlSlider::CUIControlSlider(float value, float min, float max)
    : CUIControlSlider(VALUE_TYPE_FLOAT, value, min, max)
{
}

// The start value is stored unclamped and without telling the observers; the first Render pulls it
// into the range.
CUIControlSlider::CUIControlSlider(EValueType type, float value, float min, float max)
    : CUIControl(type)
    , m_min(min)
    , m_max(max)
{
    m_arrowFocusHorizontal = false;
    if (type == VALUE_TYPE_INT && m_intValue)
        *m_intValue = static_cast<int32_t>(value);
    else if (type == VALUE_TYPE_FLOAT && m_floatValue)
        *m_floatValue = value;
}

String CUIControlSlider::GetControlType() { return GUIControlTypeSlider; }

float CUIControlSlider::CurrentValue()
{
    float value = m_min;
    GetValueToFloat(value, false);
    return value;
}

float CUIControlSlider::Clamp(float value) const
{
    if (value < m_min)
        return m_min;
    return value > m_max ? m_max : value;
}

// Linear and unclamped: on a track of 200 with bounds 0 and 100, p = 50 gives 25 and p = -10 gives
// -5, so callers clamp either p or the result.
float CUIControlSlider::ValueAt(float p) const
{
    // The negated comparison also sends a NaN length to m_min.
    if (!(m_trackLength > 0.0f) || m_max == m_min)
        return m_min;
    return m_min + (m_max - m_min) * p / m_trackLength;
}

bool CUIControlSlider::SetValue(float value)
{
    // The raw argument is compared: at a maximum of 100, SetValue(120) still stores 100 and
    // answers true.
    if (CurrentValue() == value || m_readOnly)
        return false;
    StoreOnce(Clamp(value));
    return true;
}

void CUIControlSlider::StoreOnce(float value)
{
    // The store tells the observers of a change itself; a value the clamp
    // left where it was is told here, so each call is heard exactly once.
    if (!CUIControl::SetValue(value))
        ValueChanged();
}

// --- Input ---

bool CUIControlSlider::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return true;
    // A press and a release alike end the running drag; only a press inside the band below starts
    // another.
    m_dragging = false;
    m_dragPending = false;
    if (!down)
        return true;
    const float lineHeight = GFontRender.GetFontHeight(GetSkinFont());
    if (position.y < m_clickTop || position.y > m_clickTop + lineHeight)
        return true;
    UIControlValueLook::PlaySkinSound(*this, GUISkinSoundSliderClicked);
    const float half = m_buttonSize * 0.5f;
    // Pressing the button keeps the value: the drag counts from the button's centre, not from the
    // pointer, so nothing jumps.
    if (position.x >= m_buttonCentre - half && position.x <= m_buttonCentre + half)
    {
        m_dragOrigin = m_buttonCentre;
        m_dragging = true;
        return true;
    }
    // The track begins half a button in. With a button of 20, a click at 70 gives p = 60, which
    // puts the centre back at 70.
    SetValue(ValueAt(position.x - half));
    // The button's clamped place is known only once Render has computed it; moves before that
    // change nothing.
    m_dragPending = true;
    return true;
}

bool CUIControlSlider::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    if (!GClient.IsKeyDown(SliderKeys::MouseLeft))
        return false;
    if (m_readOnly || !m_dragging)
        return true;
    // From a centre of 70, a move of 30 with a button of 20 gives p = 90, cut to 80 on a track of
    // 80. std::max keeps the bounds in order when the control is narrower than its button.
    const float p =
        std::clamp(m_dragOrigin + offsetFromPress.x - m_buttonSize * 0.5f, 0.0f, std::max(m_trackLength, 0.0f));
    StoreOnce(ValueAt(p));
    return true;
}

bool CUIControlSlider::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (m_readOnly)
        return false;
    if (!down || (key != SliderKeys::ArrowRight && key != SliderKeys::ArrowLeft))
        return true;
    UIControlValueLook::PlaySkinSound(*this, GUISkinSoundSliderClicked);
    const float sign = key == SliderKeys::ArrowRight ? 1.0f : -1.0f;
    const bool shift = UIControlKeys::ShiftHeld();
    const float v = CurrentValue();
    float next = v;
    // A step of 0 leaves the value alone and must not reach the division. Any other step lands on
    // its grid: from 12 with a step of 5, right gives floor(3.4 + 0.5) * 5 = 15.
    if (m_step == -1.0f)
        next = v + sign * (m_max - m_min) * (shift ? ShiftKeyShare : KeyShare);
    else if (m_step != 0.0f)
        next = std::floor((v + sign * (shift ? ShiftSteps : 1.0f) * m_step) / m_step + 0.5f) * m_step;
    SetValue(next);
    return true;
}

// --- Size and drawing ---

bool CUIControlSlider::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const String font = GetSkinFont();
    const float w = GFontRender.GetFontMaxWidth(font);
    const float h = GFontRender.GetFontHeight(font) + ButtonInset;
    m_preferredSize = Vec2(PreferredGlyphs * w, h);
    m_minSize = Vec2(MinimumGlyphs * w, h);
    m_maxSize = Vec2(-1.0f, h);
    return true;
}

void CUIControlSlider::Render(Vec2 position, Vec2 size, Rect* clip)
{
    m_buttonSize = size.y - ButtonInset;
    CUIItem::Render(position, size, clip);
    if (!m_dragging)
        RefreshValue();
    const unsigned c = UIControlValueLook::PrimaryColour(*this);
    const float value = Clamp(CurrentValue());
    // The base's store is called directly: StoreOnce would tell the observers every frame, and the
    // slider's own SetValue refuses when read-only.
    CUIControl::SetValue(value);
    m_trackLength = size.x - m_buttonSize;
    const float span = m_max - m_min;
    const float share = m_trackLength > 0.0f && span != 0.0f ? (value - m_min) / span : 0.0f;
    m_buttonCentre = m_buttonSize * 0.5f + m_trackLength * share;
    // Has to come after the centre is computed, since the drag started by a track click counts
    // from it.
    if (m_dragPending)
    {
        m_dragPending = false;
        m_dragOrigin = m_buttonCentre;
        m_dragging = true;
    }
    const float lineHeight = GFontRender.GetFontHeight(GetSkinFont());
    // Centres the band: a height of 30 and a line of 16 give 4 + 3 = 7, so clicks from 7 to 23
    // count.
    m_clickTop = (size.y - lineHeight - ButtonInset) * 0.5f + ButtonInset * 0.5f;

    if (m_hasFocus && UIControlValueLook::MenusWithoutMouse())
        if (const Ptr<CUIWindowSkin>& skin = GetSkin())
            UIFormsDrawing::Fill(skin->GetFocusColor(this), position, position + size);
    const float half = m_buttonSize * 0.5f;
    const float inset = ButtonInset * 0.5f;
    if (!RenderSkinStyle(SKIN_STYLE_NAME_SLIDER_BG, Vec2(position.x + half, position.y + inset),
                         Vec2(size.x - m_buttonSize, size.y - ButtonInset), c))
    {
        // t is the height the bar leaves free: with a height of 30 and a button of 24 the bar is
        // 7.2 high, from 11.4 to 18.6.
        const float t = size.y - TrackShare * m_buttonSize;
        UIFormsDrawing::Outline(c, Vec2(position.x + half, position.y + t * 0.5f),
                                Vec2(position.x + size.x - half, position.y + size.y - t * 0.5f));
    }
    const Vec2 button(position.x + m_buttonCentre - half, position.y + inset);
    if (!RenderSkinStyle(SKIN_STYLE_NAME_SLIDER_BUTTON, button, Vec2(m_buttonSize, m_buttonSize), c))
        UIFormsDrawing::Fill(c, button, button + Vec2(m_buttonSize, m_buttonSize));
}
