// The canvas: its coordinate rules, the frame (background, the visible part
// as the scissor, the subclass's drawing) and the primitives, culled against
// the visible part where the whole shape is cheap to test.
#include "engine/ui/UIControlCanvas.h"

#include "engine/ui/UIContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// The number after the last value type: the canvas holds no value.
constexpr CUIControl::EValueType NoValue = static_cast<CUIControl::EValueType>(5);
// Sort group passed by those primitives here whose draw call takes one.
constexpr ESortGroup Group = UIFormsDrawing::SortGroupUI;
} // namespace

// The skin colour is read once, here; Render uses the stored member, so a later change of skin
// does not alter the background by itself.
CUIControlCanvas::CUIControlCanvas()
    : CUIControl(NoValue)
    , m_backgroundColor(GetSkinColor(GUIWindowColorFocus))
{
}

String CUIControlCanvas::GetControlType() { return GUIControlTypeCanvas; }

// Inverse of the pan and zoom steps in CanvasToViewport, without the origin, as pixel is already
// measured from the canvas's corner. With zoom 2 and pan (10, 0), pixel (100, 50) gives (50, 25) -
// (10, 0) = (40, 25).
Vec2 CUIControlCanvas::WindowToCanvas(const Vec2& pixel) const { return pixel / m_zoom - m_pan; }

Vec2 CUIControlCanvas::CanvasToViewport(const Vec2& position) const
{
    // The pan is added before the zoom, so it counts in canvas units: at zoom 2 and pan (10, 0),
    // the point (40, 25) lands at origin + (100, 50).
    return CUIForms::GlobalToViewportPosition((position + m_pan) * m_zoom + m_origin, true);
}

Vec2 CUIControlCanvas::CanvasToViewportVector(const Vec2& vector) const
{
    // Pan and origin are left out because a direction has no place. The y sign turns since the
    // viewport's y runs up: (3, 4) at zoom 2 becomes (6, -8).
    return Vec2(vector.x * m_zoom, -(vector.y * m_zoom));
}

Vec2 CUIControlCanvas::CanvasToViewportSize(const Vec2& size) const { return size * m_zoom; }

void CUIControlCanvas::ScaleInCenter(float zoom)
{
    // Written as a negated comparison so that NaN is turned away too; zoom is a divisor below and
    // in WindowToCanvas.
    if (!(zoom > 0.0f))
        return;
    // Canvas units per pixel, old minus new; it has to be taken before m_zoom is overwritten.
    const float d = 1.0f / m_zoom - 1.0f / zoom;
    m_zoom = zoom;
    // Going from zoom 1 to 2 on a canvas 400 wide, d is 0.5 and pan.x drops by 100. The centre
    // pixel 200 showed canvas x 200 / 1 - 0 = 200 and still shows 200 / 2 + 100 = 200.
    m_pan -= m_size * 0.5f * d;
}

void CUIControlCanvas::ScaleInPoint(float zoom, const Vec2& pixel)
{
    if (!(zoom > 0.0f))
        return;
    const float d = 1.0f / m_zoom - 1.0f / zoom;
    m_zoom = zoom;
    // The point under the pixel is pixel / zoom - pan, so the pan must move by the change in the
    // first term to keep it still. ScaleInCenter is the same step with half of m_size as the
    // pixel.
    m_pan -= pixel * d;
}

Vec2 CUIControlCanvas::GetTextSize(const String& text)
{
    const String font = GetSkinFont();
    return Vec2(GFontRender.GetSize(text.c_str(), font), GFontRender.GetFontHeight(font));
}

void CUIControlCanvas::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // Stored before anything is drawn, because every primitive called from OnRender converts
    // through m_origin.
    m_origin = position;
    m_size = size;
    const int32_t x0 = static_cast<int32_t>(position.x), y0 = static_cast<int32_t>(position.y);
    const int32_t x1 = static_cast<int32_t>(position.x + size.x), y1 = static_cast<int32_t>(position.y + size.y);
    // Edges are inclusive, hence the - 1: position 10 with size 100 covers pixels 10 to 109. The
    // min and max keep the corners in order if a size is negative.
    Rect bounds{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - 1, std::max(y0, y1) - 1};
    // The far edge is exclusive here, so it counts as outside when equal to the clip's left or
    // top: an area ending at 110 has its last pixel at 109 and misses a clip starting at 110.
    const bool hidden = clip && (std::max(x0, x1) <= clip->m_left || std::min(x0, x1) > clip->m_right ||
                                 std::max(y0, y1) <= clip->m_top || std::min(y0, y1) > clip->m_bottom);
    if (hidden)
    {
        // Nothing passes the culling, and the scissor admits no pixel.
        bounds = Rect{0, 0, -1, -1};
        // With the minimum above the maximum, no coordinate can meet both tests in Visible.
        m_visibleMinX = m_visibleMinY = 0;
        m_visibleMaxX = m_visibleMaxY = -1;
    }
    else
    {
        if (clip)
            bounds = Rect{std::max(bounds.m_left, clip->m_left), std::max(bounds.m_top, clip->m_top),
                          std::min(bounds.m_right, clip->m_right), std::min(bounds.m_bottom, clip->m_bottom)};
        // Opposite corners are converted, and the min and max below sort them again, since the
        // flip to y up swaps which one is lower.
        const Vec2 a = CUIForms::GlobalToViewportPosition(
            Vec2(static_cast<float>(bounds.m_left), static_cast<float>(bounds.m_bottom)), true);
        const Vec2 b = CUIForms::GlobalToViewportPosition(
            Vec2(static_cast<float>(bounds.m_right), static_cast<float>(bounds.m_top)), true);
        m_visibleMinX = static_cast<int32_t>(std::min(a.x, b.x));
        m_visibleMaxX = static_cast<int32_t>(std::max(a.x, b.x));
        m_visibleMinY = static_cast<int32_t>(std::min(a.y, b.y));
        m_visibleMaxY = static_cast<int32_t>(std::max(a.y, b.y));
    }
    UIFormsDrawing::Fill(m_backgroundColor, position, position + size);
    CUIContainer::SetScissor(bounds);
    OnRender();
    // Lifted only after OnRender returns, so that lines drawn after this canvas are not cut to its
    // area.
    GLineRender.SetScissorTest(nullptr);
}

bool CUIControlCanvas::Visible(const Vec2& p) const
{
    // Takes viewport pixels, so callers convert first. The limits themselves count as inside.
    return p.x >= static_cast<float>(m_visibleMinX) && p.x <= static_cast<float>(m_visibleMaxX) &&
           p.y >= static_cast<float>(m_visibleMinY) && p.y <= static_cast<float>(m_visibleMaxY);
}

void CUIControlCanvas::DrawOutlinedRectangle(unsigned fill, unsigned outline, const Vec2& a, const Vec2& b)
{
    // a and b may be any two opposite corners; the other two are made by mixing their coordinates.
    const Vec2 pa = CanvasToViewport(a), pb = CanvasToViewport(b);
    if (!Visible(pa) && !Visible(pb) && !Visible(Vec2(pa.x, pb.y)) && !Visible(Vec2(pb.x, pa.y)))
        return;
    GLineRender.DrawQuad2D(fill, pa, pb, Group);
    GLineRender.DrawRect2D(outline, outline, outline, outline, pa, pb, Group);
}

void CUIControlCanvas::DrawOutlinedCircle(unsigned fill, unsigned outline, const Vec2& centre, float radius)
{
    const Vec2 c = CanvasToViewport(centre);
    // A radius has no direction or place, so only the zoom applies: 10 units at zoom 1.5 are 15
    // pixels.
    const float r = radius * m_zoom;
    GLineRender.DrawFilledCircle2D(static_cast<int>(fill), Vec3(c.x, c.y, 0.0f), r);
    GLineRender.DrawCircle(static_cast<int>(outline), Vec3(c.x, c.y, 0.0f), r, Group);
}

void CUIControlCanvas::DrawLine(unsigned colour, const Vec2& from, const Vec2& to)
{
    // Not culled by its ends: a line can cross the visible part with both ends outside it.
    GLineRender.DrawLine(colour, CanvasToViewport(from), CanvasToViewport(to), Group);
}

void CUIControlCanvas::DrawBezier(unsigned colour, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                                  unsigned count, float arrowT, const Vec2& arrowSize)
{
    // All four control points are positions, so each takes the full conversion; only the arrow's
    // size is merely scaled.
    GLineRender.DrawBezier2D(colour, CanvasToViewport(p0), CanvasToViewport(p1), CanvasToViewport(p2),
                             CanvasToViewport(p3), count, arrowT, CanvasToViewportSize(arrowSize));
}

void CUIControlCanvas::DrawCatmullRom(unsigned colour, const Vec2& start, const Vec2& end, const Vec2& startTangent,
                                      const Vec2& endTangent, unsigned count, float arrowT, const Vec2& arrowSize)
{
    // The tangents are directions, unlike DrawBezier's inner points: moving them by pan and origin
    // would bend the curve differently as the canvas is panned.
    GLineRender.DrawCatmullRom2D(colour, CanvasToViewport(start), CanvasToViewport(end),
                                 CanvasToViewportVector(startTangent), CanvasToViewportVector(endTangent), count,
                                 arrowT, CanvasToViewportSize(arrowSize));
}

void CUIControlCanvas::DrawArrow(unsigned colour, const Vec2& position, const Vec2& direction, const Vec2& size)
{
    GLineRender.DrawArrow2D(colour, CanvasToViewport(position), CanvasToViewportVector(direction),
                            CanvasToViewportSize(size));
}

void CUIControlCanvas::DrawText(unsigned colour, const Vec2& position, const char* text, bool scale)
{
    const Vec2 p = CanvasToViewport(position);
    const String font = GetSkinFont();
    const Vec2 extent(GFontRender.GetSize(text, font), GFontRender.GetFontHeight(font));
    if (!Visible(p) && !Visible(p + extent))
        return;
    // The position follows the zoom either way; without scale the glyphs keep scale 1.
    GFontRender.Print(p, colour, text, font, CFontRender::FONT_FLAG_PIXEL_SNAP, Group, scale ? m_zoom : 1.0f, 0.0f,
                      nullptr, 0);
}
