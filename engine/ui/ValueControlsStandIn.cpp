// The value controls' stand-in: values, identities, focus rules and
// teardown; each draws its value as one line.
#include "engine/ui/ValueControlsStandIn.h"

#include "engine/ui/EditorValueControlsStandIn.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/FontRender.h"
#include "game/GlobalNames.h"

#include <cmath>

namespace
{
// Width of a least form's box, in the font's widest glyphs.
constexpr float ValueLineChars = 8.0f;
} // namespace

const ColorHDR ColorHDR::Black{0.0f, 0.0f, 0.0f, 1.0f, 1.0f};

void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size)
{
    // The default text is the control's own value; callers that need other wording use the
    // overload below.
    RenderValueLine(control, position, size, control.GetAsString());
}

void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text)
{
    // The qualified call skips virtual dispatch. CUIControlColor::Render calls this helper, so a
    // virtual Render here would recurse without end.
    control.CUIItem::Render(position, size, nullptr);
    const String font = control.GetSkinFont();
    const unsigned colour = control.GetSkin()
                                ? control.MakeColor(control.GetSkinColor(control.m_readOnly ? GUIWindowColorPrimaryRO
                                                                                            : GUIWindowColorPrimary))
                                : 0u;
    control.RenderTextWithMarks(position, colour, text, font, 1.0f, 0.0f, false);
}

bool PrecalculateValueLineSize(CUIControl& control)
{
    // The size is worked out once per m_version. A second call at the same version returns false
    // and leaves both sizes as they are.
    if (control.m_sizeVersion == control.m_version)
        return false;
    control.m_sizeVersion = control.m_version;
    const String font = control.GetSkinFont();
    // With a widest glyph of 10 and a font height of 16, the box is 80 by 16.
    const Vec2 size(ValueLineChars * GFontRender.GetFontMaxWidth(font), GFontRender.GetFontHeight(font));
    control.m_preferredSize = size;
    control.m_minSize = size;
    return true;
}

// --- Colour circle ---

CUIControlColorCircle::CUIControlColorCircle()
    : CUIControl(VALUE_TYPE_UINT)
{
}

String CUIControlColorCircle::GetControlType() { return GUIControlTypeColorCircle; }

// --- Colour swatch ---

CUIControlColor::CUIControlColor(bool alpha, bool hdr, const ColorHDR& colour, int width)
    : CUIControl(VALUE_TYPE_UINT)
    , m_alpha(alpha)
    , m_hdr(hdr)
    , m_widthChars(width)
    , m_colour(colour)
{
}

void CUIControlColor::Destroy()
{
    // Only these references are dropped; the bound vectors belong to the caller and are left
    // alone.
    m_dialogWindow = nullptr;
    m_picker = nullptr;
    m_cancelButton = nullptr;
    m_okButton = nullptr;
}

String CUIControlColor::GetControlType() { return GUIControlTypeColor; }
bool CUIControlColor::PrecalculateSize() { return PrecalculateValueLineSize(*this); }

void CUIControlColor::Render(Vec2 position, Vec2 size, Rect*)
{
    // The bound vector is read again on each draw, so outside changes show without a notification.
    // A Vec3 has no alpha and gets 1; both cases reset intensity to 1. With nothing bound,
    // m_colour stays as it was.
    if (m_boundVec3)
        m_colour = ColorHDR{m_boundVec3->x, m_boundVec3->y, m_boundVec3->z, 1.0f, 1.0f};
    else if (m_boundVec4)
        m_colour = ColorHDR{m_boundVec4->x, m_boundVec4->y, m_boundVec4->z, m_boundVec4->w, 1.0f};
    RenderValueLine(*this, position, size);
}

void CUIControlColor::Bind(Vec3* colour)
{
    m_boundVec3 = colour;
    m_boundVec4 = nullptr;
}

void CUIControlColor::Bind(Vec4* colour)
{
    // Render tests m_boundVec3 first, so it must be cleared here or it would hide the new Vec4.
    // The vector must outlive the binding.
    m_boundVec4 = colour;
    m_boundVec3 = nullptr;
}
