// The check box: toggling by click and by key, the box's size and its
// drawing (skin styles, or an outline and an inset square).
#include "engine/ui/UIControlCheckBox.h"

#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIControlValueLook.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

namespace
{
namespace CheckBoxKeys = UIControlKeys;
// The plain mark's inset from the box's top-left and bottom-right corners.
const Vec2 MarkInsetTopLeft(4.0f, 4.0f);
// With a box of side 20 the mark runs from 4 to 17 on both axes.
const Vec2 MarkInsetBottomRight(3.0f, 3.0f);
} // namespace

CUIControlCheckBox::CUIControlCheckBox(bool initialState)
    : CUIControl(VALUE_TYPE_BOOL)
{
    *m_boolValue = initialState;
}

String CUIControlCheckBox::GetControlType() { return GUIControlTypeCheckBox; }

bool CUIControlCheckBox::SetValue(bool value)
{
    // Setting the present value again ends here, so an observer that writes back what it was told
    // does not cause another notification.
    if (m_readOnly || !m_boolValue || *m_boolValue == value)
        return false;
    *m_boolValue = value;
    ValueChanged();
    return true;
}

// Does not look at m_readOnly itself: both callers test it first, and a new caller must too.
void CUIControlCheckBox::Toggle()
{
    UIControlValueLook::PlaySkinSound(*this, GUISkinSoundCheckBoxClicked);
    if (m_boolValue)
        *m_boolValue = !*m_boolValue;
    ValueChanged();
}

bool CUIControlCheckBox::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return false;
    // A release is answered as handled but changes nothing; the toggle belongs to the press.
    if (!down)
        return true;
    // Position and offset are both relative to the control. A box of side 20 in an area of 100 by
    // 30 has offset (40, 5) and takes presses from (40, 5) to (60, 25), edges included.
    const Vec2 end = m_boxOffset + m_preferredSize;
    if (position.x >= m_boxOffset.x && position.y >= m_boxOffset.y && position.x <= end.x && position.y <= end.y)
        Toggle();
    return true;
}

bool CUIControlCheckBox::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly)
        return false;
    if (character != CheckBoxKeys::Enter && character != CheckBoxKeys::Space && character != CheckBoxKeys::PadAccept)
        return false;
    Toggle();
    return true;
}

bool CUIControlCheckBox::PrecalculateSize()
{
    // Measured once per m_version; false tells the caller that the sizes stand.
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // A font height of 16 and a padding of 4 give 24; without a skin the side is the font height
    // alone.
    const float side = GFontRender.GetFontHeight(GetSkinFont()) + 2.0f * (skin ? skin->m_padding : 0.0f);
    m_preferredSize = Vec2(side, side);
    m_minSize = m_preferredSize;
    m_maxSize = Vec2(side, -1.0f);
    return true;
}

void CUIControlCheckBox::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    // Comes before the mark is drawn, so a bound variable changed elsewhere shows in this frame.
    RefreshValue();
    const unsigned c = m_customColor ? m_color : UIControlValueLook::PrimaryColour(*this);
    const Vec2 s = m_preferredSize;
    m_boxOffset = (size - s) * 0.5f;
    const Vec2 b = position + m_boxOffset;
    if (m_hasFocus && UIControlValueLook::MenusWithoutMouse())
        if (const Ptr<CUIWindowSkin>& skin = GetSkin())
            UIFormsDrawing::Fill(skin->GetFocusColor(this), b, b + s);
    if (!RenderSkinStyle(SKIN_STYLE_NAME_CHECK_BOX_BG, b, s, c))
        UIFormsDrawing::Outline(c, b, b + s);
    // The style is tried only while the value is true; the plain square is the fallback when the
    // skin does not draw it.
    if (m_boolValue && *m_boolValue && !RenderSkinStyle(SKIN_STYLE_NAME_CHECK_BOX_MARK, b, s, c))
        UIFormsDrawing::Fill(c, b + MarkInsetTopLeft, b + s - MarkInsetBottomRight);
}
