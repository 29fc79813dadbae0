// The editor value controls' stand-in: construction arguments, binding and
// one drawn line each.
#include "engine/ui/EditorValueControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/FontRender.h"
#include "game/GlobalNames.h"

namespace
{
// Width of a least form's box, in the font's widest glyphs.
constexpr float ValueLineChars = 8.0f;
} // namespace

// Takes the control's own text and hands over to the form below, which does all the drawing.
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size)
{
    RenderValueLine(control, position, size, control.GetAsString());
}

void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text)
{
    // The qualified name calls the base drawing directly. A virtual call would reach the control's
    // own Render, which calls this function, and never end.
    control.CUIItem::Render(position, size, nullptr);
    const String font = control.GetSkinFont();
    // Without a skin there is no palette to ask, so the colour is 0. With one, a read-only control
    // takes its own shade.
    const unsigned colour = control.GetSkin()
                                ? control.MakeColor(control.GetSkinColor(control.m_readOnly ? GUIWindowColorPrimaryRO
                                                                                            : GUIWindowColorPrimary))
                                : 0u;
    control.RenderTextWithMarks(position, colour, text, font, 1.0f, 0.0f, false);
}

// True means the size was worked out anew. While the control's version equals the one last
// measured the sizes stand, so a change that affects them must move m_version.
bool PrecalculateValueLineSize(CUIControl& control)
{
    if (control.m_sizeVersion == control.m_version)
        return false;
    control.m_sizeVersion = control.m_version;
    const String font = control.GetSkinFont();
    // With a widest glyph of 10 the box is 80 wide and one font line high. The same size serves as
    // minimum and preferred.
    const Vec2 size(ValueLineChars * GFontRender.GetFontMaxWidth(font), GFontRender.GetFontHeight(font));
    control.m_preferredSize = size;
    control.m_minSize = size;
    return true;
}

// --- File chooser ---

CUIControlFileChooser::CUIControlFileChooser(const String& historyVariable, const String& root, bool, bool,
                                             const String& filter, bool, bool, bool)
    : CUIControl(VALUE_TYPE_STRING)
    , m_historyVariable(historyVariable)
    , m_root(root)
    , m_filter(filter)
{
}

bool CUIControlFileChooser::PrecalculateSize() { return PrecalculateValueLineSize(*this); }
void CUIControlFileChooser::Render(Vec2 position, Vec2 size, Rect*) { RenderValueLine(*this, position, size); }
