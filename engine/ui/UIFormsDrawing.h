#pragma once
// The small drawing steps that the forms manager's frame, its context menus
// and the controls share: colours of console variables, corners converted
// to viewport pixels, filled rectangles and outlines in the UI's sort group,
// the width of a line of text.
//
// Thread-safety: main thread only.

#include "engine/console/CVar.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/FontRender.h"

namespace UIFormsDrawing
{
constexpr ESortGroup SortGroupUI = SG_HUD3;

inline unsigned Colour(const CVar& var) { return static_cast<unsigned>(var.GetInt()); }
inline Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }
inline void Fill(unsigned colour, const Vec2& a, const Vec2& b)
{
    GLineRender.DrawQuad2D(colour, View(a), View(b), SortGroupUI);
}
inline void Outline(unsigned colour, const Vec2& a, const Vec2& b)
{
    GLineRender.DrawRect2D(colour, colour, colour, colour, View(a), View(b), SortGroupUI);
}
inline float TextWidth(const UniString& text, const String& font) { return GFontRender.GetSize(text.c_str(), font); }
} // namespace UIFormsDrawing
