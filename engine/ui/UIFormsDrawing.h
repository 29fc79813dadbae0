#pragma once
// The small drawing steps that the forms manager's frame, its context menus
// and the controls share: colours of console variables, corners converted
// to viewport pixels, filled rectangles and outlines in the UI's sort group,
// segments, the width of a line of text and the line printed.
//
// Thread-safety: main thread only.

#include "engine/console/CVar.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"

#include <algorithm>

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
// Square cells of side from `from` to `to`, the last column and row cut,
// light and dark in turn from a light first one, each colour passed through
// fade (an item's MakeColor); nothing for a side of 0 or less.
constexpr unsigned CheckerLight = 0xFFAAAAAAu, CheckerDark = 0xFF555555u;
template <class FFade>
void Checkerboard(const Vec2& from, const Vec2& to, float side, FFade fade)
{
    if (!(side > 0.0f))
        return;
    int column = 0;
    for (float x = from.x; x < to.x; x += side, ++column)
    {
        int row = 0;
        for (float y = from.y; y < to.y; y += side, ++row)
            Fill(fade((column + row) % 2 == 0 ? CheckerLight : CheckerDark), Vec2(x, y),
                 Vec2(std::min(x + side, to.x), std::min(y + side, to.y)));
    }
}
inline float TextWidth(const UniString& text, const String& font) { return GFontRender.GetSize(text.c_str(), font); }
// A line list of the segments' ends, each converted, in one colour with
// its alpha scaled as the line renderer's own primitives scale theirs.
inline void Segments(const Vec2* ends, unsigned count, unsigned colour)
{
    UtilVertex* out = GLineRender.Lock(count, SortGroupUI, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
    if (!out)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        const Vec2 p = View(ends[i]);
        out[i].m_pos = Vec3(p.x, p.y, 0.0f);
        out[i].m_color = GLineRender.ScaleAlpha(colour);
        out[i].m_uv = Vec2(0.0f, 0.0f);
    }
    GLineRender.Unlock();
}
// One line of text at a global position, snapped to whole pixels.
inline void Print(const Vec2& position, unsigned colour, const UniString& text, const String& font, float scale = 1.0f)
{
    GFontRender.Print(View(position), colour, text.c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP, SortGroupUI, scale,
                      0.0f, nullptr, 0);
}
} // namespace UIFormsDrawing
