// The curve editor: the frame, the polyline of straight and Bezier segments,
// the points and handles drawn; presses, drags, the rubber band, keys and
// double clicks; conversion to and from CCurve2D.
#include "engine/ui/UIControlSimpleCurveEditor.h"

#include "core/base/StringBuffer.h"
#include "engine/input/Client.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <cmath>

namespace
{
// The samples sit at t = 0, 1/40 up to 39/40. The end point, t = 1, is not computed but added from
// the next point itself, so rounding cannot leave a gap there.
constexpr int BezierSamples = 40;
// A vector no longer than this counts as having no direction. The helpers below then return a
// fixed one instead of dividing by a length at or near 0.
constexpr float CoincidentDistance = 1e-7f;
// Both lengths are in curve space, so the same handle covers more pixels in a larger control.
constexpr float DefaultHandleLength = 0.1f, EndHandleLength = 0.05f;
constexpr float NudgePixels = 5.0f;

using UIFormsDrawing::View;

// 0.1 times the unit vector from a to b, (0.1, 0) when they coincide.
Vec2 HandleTowards(const Vec2& a, const Vec2& b)
{
    // Normalising and scaling are one multiplication. From (0, 0) to (0.3, 0.4) the length is 0.5
    // and the factor 0.2, which gives (0.06, 0.08).
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length <= CoincidentDistance ? Vec2(DefaultHandleLength, 0.0f) : d * (DefaultHandleLength / length);
}

// The fallback along x keeps the result at length 1 for coincident points too, so SetSmooth can
// weigh both directions equally.
Vec2 UnitOrAlongX(const Vec2& d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length <= CoincidentDistance ? Vec2(1.0f, 0.0f) : d * (1.0f / length);
}

// Takes a half size, not a full one: a half of (7, 7) draws a square 14 pixels wide. The centre is
// in the same space as the position given to Render.
void PointSquare(unsigned colour, const Vec2& centre, const Vec2& half)
{
    GLineRender.DrawRect2D(colour, View(centre - half), View(centre + half), UIFormsDrawing::SortGroupUI);
}
} // namespace

// The bounds may come in either order and both are inclusive. For value 5, a = 10, b = 6 and
// tolerance 1 the second branch tests 5 >= 5 and 5 <= 11, so the result is true.
bool IsBetween(float value, float a, float b, float tolerance)
{
    if (a < b)
        return value >= a - tolerance && value <= b + tolerance;
    return value >= b - tolerance && value <= a + tolerance;
}

CUIControlSimpleCurveEditor::CUIControlSimpleCurveEditor(bool sortedInsert)
    : CUIControl(ValueTypeNone)
    , m_sortedInsert(sortedInsert)
{
}

bool CUIControlSimpleCurveEditor::CanEdit() const
{
    // The width of the view is tested by itself because Nudge divides by it, and a negative margin
    // could make both area sizes positive while the view is still 0 wide.
    return AreaWidth() > 0.0f && AreaHeight() > 0.0f && m_viewSize.x > 0.0f;
}

// Must run after each change to a point's position or handles that a hit test may see before the
// next Render, because the hit tests read only the cached pixels.
void CUIControlSimpleCurveEditor::RefreshCache(SPoint& point) const
{
    const float w = AreaWidth(), h = AreaHeight();
    // With W = 200 and H = 100, the position (0.25, 0.75) lands at (50, 25).
    point.screenPosition = Vec2(point.position.x * w, (1.0f - point.position.y) * h);
    // Handles are offsets, so y is only negated and not taken from 1. They are drawn shortened by
    // m_handleScale: with W = 200, H = 100 and a scale of 1.5, the offset (0.3, 0.3) becomes (40,
    // -20).
    point.screenHandleIn = Vec2(point.handleIn.x * w / m_handleScale, -(point.handleIn.y * h) / m_handleScale);
    point.screenHandleOut = Vec2(point.handleOut.x * w / m_handleScale, -(point.handleOut.y * h) / m_handleScale);
}

float CUIControlSimpleCurveEditor::Snap(float c) const
{
    // Rounds to the nearest multiple, halves upwards: 0.237 at a step of 0.01 gives floor(23.7 +
    // 0.5) = 24, so 0.24. A step of 0 turns snapping off and also keeps the division from seeing
    // 0.
    return m_snapStep == 0.0f ? c : m_snapStep * std::floor(c / m_snapStep + 0.5f);
}

void CUIControlSimpleCurveEditor::DropStaleIndices()
{
    const int32_t count = static_cast<int32_t>(m_curvePoints.Count());
    // The stale indices are gathered first and erased afterwards, so the set does not change under
    // its own iterator.
    TDynArray<int32_t> stale;
    for (TSet<int32_t>::iterator it(m_selection); !it.IsEnd(); ++it)
        if (*it >= count)
            stale.PushBack(*it);
    for (int32_t index : stale)
        m_selection.Erase(index);
    // The idle value -1 and the rubber band value -2 are below any count, so neither is disturbed
    // here.
    if (m_dragIndex >= count)
    {
        m_dragIndex = -1;
        m_dragHandle = 0.0f;
    }
}

// Raises no hook. The callers run OnSelectionChanged themselves once their own state is complete.
void CUIControlSimpleCurveEditor::SelectOnly(int32_t index)
{
    m_selection.Clear();
    m_selection.Insert(index);
}

// --- Data ---

void CUIControlSimpleCurveEditor::AddPoint(const Vec2& position, bool lockX, bool lockY)
{
    SPoint point;
    point.position = position;
    point.lockX = lockX;
    point.lockY = lockY;
    // The cached pixels of the new point stay at 0 until the next Render computes them.
    m_curvePoints.PushBack(point);
    SetNewVersion();
    CurveChanged();
}

// Builds a new curve on each call, so later edits here do not reach a curve handed out earlier.
// The axis locks are not passed on to the nodes.
Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> CUIControlSimpleCurveEditor::GetCurve() const
{
    Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> curve(new CCurve2D());
    for (const SPoint& p : m_curvePoints)
        curve->AddNode(p.position, p.breakAfter, p.bezier, p.smooth, p.handleIn, p.handleOut, p.positionTime);
    return curve;
}

// A null curve empties the editor. Positions are taken as they are, without snapping, and the
// pixel cache is filled by the next Render.
void CUIControlSimpleCurveEditor::SetCurve(Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> curve)
{
    m_curvePoints.Clear();
    if (curve)
    {
        m_curvePoints.Resize(curve->m_nodes.Count());
        for (uint32_t i = 0; i < curve->m_nodes.Count(); ++i)
        {
            const CCurve2D::CNode& node = curve->m_nodes[i];
            SPoint& p = m_curvePoints[i];
            p.position = node.m_value;
            p.bezier = node.m_isBezier;
            p.smooth = node.m_isSmooth;
            p.breakAfter = node.m_isBreak;
            p.handleIn = node.m_bezier[0];
            p.handleOut = node.m_bezier[1];
            p.positionTime = node.m_positionTime;
        }
    }
    // Has to follow the refill, since it compares with the new count. Going from five points to
    // three drops the indices 3 and 4 and keeps 0 to 2.
    DropStaleIndices();
    CurveChanged();
}

// Writes only the handles asked for and leaves the bezier flag and the pixel cache alone. An index
// that names no point is ignored, so callers may pass a neighbour without checking it.
void CUIControlSimpleCurveEditor::InitBezier(int32_t index, bool initIn, bool initOut)
{
    const int32_t count = static_cast<int32_t>(m_curvePoints.Count());
    if (index < 0 || index >= count)
        return;
    SPoint& p = m_curvePoints[static_cast<uint32_t>(index)];
    // A single point is both first and last, so it gets both end handles and no neighbour is read.
    const bool first = index == 0, last = index == count - 1;
    if (initIn)
        p.handleIn = first ? Vec2(-EndHandleLength, 0.0f)
                           : HandleTowards(p.position, m_curvePoints[static_cast<uint32_t>(index - 1)].position);
    if (initOut)
        p.handleOut = last ? Vec2(EndHandleLength, 0.0f)
                           : HandleTowards(p.position, m_curvePoints[static_cast<uint32_t>(index + 1)].position);
}

// Uses the sum of the unit directions arriving from the previous point and leaving for the next,
// so a distant neighbour pulls no harder than a close one. The end points lack a neighbour and are
// left alone. The smooth flag is not set here.
void CUIControlSimpleCurveEditor::SetSmooth(int32_t index)
{
    const int32_t count = static_cast<int32_t>(m_curvePoints.Count());
    if (index <= 0 || index >= count - 1)
        return;
    SPoint& p = m_curvePoints[static_cast<uint32_t>(index)];
    const Vec2 u = UnitOrAlongX(m_curvePoints[static_cast<uint32_t>(index + 1)].position - p.position);
    const Vec2 w = UnitOrAlongX(p.position - m_curvePoints[static_cast<uint32_t>(index - 1)].position);
    // For neighbours (0, 0) and (0.5, 0.5) around (0.5, 0), u is (0, 1) and w is (1, 0). The sum
    // (1, 1) scaled to length 0.1 gives an out-handle of about (0.071, 0.071).
    const Vec2 s = u + w;
    const float length = std::sqrt(s.x * s.x + s.y * s.y);
    // The sum vanishes when the curve doubles straight back on itself, for example u = (1, 0) and
    // w = (-1, 0). The handle then lies along x.
    p.handleOut = length <= CoincidentDistance ? Vec2(DefaultHandleLength, 0.0f) : s * (DefaultHandleLength / length);
    p.handleIn = Vec2(0.0f, 0.0f) - p.handleOut;
}

// --- Layout and drawing ---

bool CUIControlSimpleCurveEditor::PrecalculateSize()
{
    // The size is worked out once per version, and the result tells whether that happened in this
    // call.
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    // Both components must be set. If either is still -1, the size follows the font.
    if (m_fixedSize.x != -1.0f && m_fixedSize.y != -1.0f)
    {
        m_preferredSize = m_fixedSize;
        m_minSize = m_fixedSize;
        return true;
    }
    const float h = GFontRender.GetFontHeight(GetSkinFont());
    // A font height of 16 gives a preferred side of 192 and a minimum of 96.
    m_preferredSize = Vec2(h * 12.0f, h * 12.0f);
    m_minSize = Vec2(h * 6.0f, h * 6.0f);
    return true;
}

bool CUIControlSimpleCurveEditor::Precalculate(const Vec2& size) { return CUIItem::Precalculate(size); }

void CUIControlSimpleCurveEditor::Render(Vec2 pos, Vec2 size, Rect*)
{
    CUIItem::Precalculate(size);
    // The position and size are kept because the input handlers convert cursor positions with them
    // between frames.
    m_viewPos = pos;
    m_viewSize = size;
    // The size may differ from the last frame, so the cache is rebuilt before the drawing below
    // reads it.
    for (SPoint& p : m_curvePoints)
        RefreshCache(p);
    const float w = AreaWidth(), h = AreaHeight();
    const ESortGroup group = UIFormsDrawing::SortGroupUI;

    // The cross and the frame, a little brighter than the window's inside.
    const unsigned inside = GetSkinColor(GUIWindowColorWindowInside);
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    CUIForms::RGB2HSL(inside, hue, saturation, brightness);
    // The clamp keeps the brightness within 0 to 1: 0.95 becomes 1, not 1.05.
    brightness = std::fmin(std::fmax(brightness + 0.1f, 0.0f), 1.0f);
    // Only the colour bits come from the conversion. The alpha byte is that of the inside colour,
    // so the frame is as translucent as the window.
    const unsigned frame = (CUIForms::HSL2RGB(hue, saturation, brightness) & 0x00FFFFFFu) | (inside & 0xFF000000u);
    GLineRender.DrawLine(frame, View(pos + Vec2(size.x * 0.5f, 1.0f)), View(pos + Vec2(size.x * 0.5f, size.y)), group);
    GLineRender.DrawLine(frame, View(pos + Vec2(1.0f, size.y * 0.5f)), View(pos + Vec2(size.x, size.y * 0.5f)), group);
    GLineRender.DrawRect2D(frame, View(pos + m_margin), View(pos + size - m_margin), group);

    // The curve: one polyline, cut after every break.
    const unsigned primaryRO = MakeColor(GetSkinColor(GUIWindowColorPrimaryRO));
    const unsigned primary = MakeColor(GetSkinColor(GUIWindowColorPrimary));
    const Vec2 origin = pos + m_margin;
    const auto global = [&](const SPoint& p) { return origin + p.screenPosition; };
    const uint32_t count = m_curvePoints.Count();
    TDynArray<Vec2> line;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SPoint& p = m_curvePoints[i];
        // The last point has no next one, so its bezier flag draws nothing, and a break hides a
        // cubic segment just as it hides a straight one.
        if (p.bezier && i + 1 < count && !p.breakAfter)
        {
            const SPoint& next = m_curvePoints[i + 1];
            // Handles are offsets from their own point, so the control points are sums. The cubic
            // is evaluated in curve space and each sample is then mapped to pixels.
            const Vec2 p0 = p.position, c0 = p0 + p.handleOut, p1 = next.position, c1 = p1 + next.handleIn;
            for (int s = 0; s < BezierSamples; ++s)
            {
                const float t = static_cast<float>(s) / BezierSamples, u = 1.0f - t;
                // The four weights add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
                const Vec2 b = p0 * (u * u * u) + c0 * (3.0f * u * u * t) + c1 * (3.0f * u * t * t) + p1 * (t * t * t);
                line.PushBack(View(Vec2(origin.x + b.x * w, origin.y + (1.0f - b.y) * h)));
            }
            // The next pass starts with this same point, so it enters the list twice in a row,
            // which adds only a step of zero length.
            line.PushBack(View(global(next)));
        }
        else
        {
            line.PushBack(View(global(p)));
        }
        // Flushing here ends the stroke at this point. The emptied list then starts again at the
        // next point, so nothing joins the two.
        if (p.breakAfter)
        {
            GLineRender.Draw2D(primaryRO, line, false);
            line.Clear();
        }
    }
    // With only two points the closing line would join the pair that already shares a segment. It
    // is always straight and ignores the bezier and break flags.
    if (m_closeLine && count >= 3)
        GLineRender.DrawLine(primaryRO, View(global(m_curvePoints[0])), View(global(m_curvePoints[count - 1])), group);
    // Draws what follows the last break, or the whole curve when there is none.
    GLineRender.Draw2D(primaryRO, line, false);

    // The points with their indices.
    const String font = GetSkinFont();
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned colour = m_selection.Contains(static_cast<int32_t>(i)) ? primary : primaryRO;
        const Vec2 at = global(m_curvePoints[i]);
        PointSquare(colour, at, m_pointHalfSize);
        // The number is the position in m_curvePoints, so inserting or deleting a point renumbers
        // the ones after it.
        GFontRender.Print(View(at + m_pointHalfSize), colour, CStringBuffer::FromInt(static_cast<int>(i)).c_str(), font,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, group, 1.0f, 0.0f, nullptr, 0);
    }

    // The handles: bright for selected points, faded for the others.
    const float alpha = static_cast<float>(primaryRO >> 24) * GetSkinTransparency();
    // Only the alpha byte changes, and adding 0.5 rounds it: an alpha of 128 at a transparency of
    // 0.3 is 38.4 and becomes 38.
    const unsigned faded = (primaryRO & 0x00FFFFFFu) | (static_cast<unsigned>(alpha + 0.5f) << 24);
    for (uint32_t i = 0; i < count; ++i)
    {
        const SPoint& p = m_curvePoints[i];
        const bool selected = m_selection.Contains(static_cast<int32_t>(i));
        const unsigned stem = selected ? primaryRO : faded, square = selected ? primary : faded;
        const Vec2 at = global(p);
        const auto handle = [&](const Vec2& offset)
        {
            GLineRender.DrawLine(stem, View(at + offset), View(at), group);
            PointSquare(square, at + offset, m_handleHalfSize);
        };
        // An in-handle shapes the segment that arrives, which belongs to the previous point, and
        // an out-handle the one that leaves. A point between a straight and a cubic segment
        // therefore shows one handle.
        if (i > 0 && m_curvePoints[i - 1].bezier)
            handle(p.screenHandleIn);
        if (p.bezier && i + 1 < count)
            handle(p.screenHandleOut);
    }

    // The rubber band, clipped to the control.
    if (m_dragIndex == -2)
    {
        int32_t left = static_cast<int32_t>(pos.x), right = static_cast<int32_t>(pos.x + size.x);
        int32_t top = static_cast<int32_t>(pos.y), bottom = static_cast<int32_t>(pos.y + size.y);
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        CUIContainer::SetScissor(Rect{left, top, right, bottom});
        // During a rubber band m_grabOffset holds the press position in local space, so adding the
        // view position turns it into the fixed corner.
        GLineRender.DrawRect2D(0xFFFFFFFFu, View(m_viewPos + m_grabOffset), View(GClient.GetCursorPosition()), group);
    }
}

// --- Input ---

int32_t CUIControlSimpleCurveEditor::HitPoint(const Vec2& area) const
{
    for (uint32_t i = 0; i < m_curvePoints.Count(); ++i)
    {
        const SPoint& p = m_curvePoints[i];
        if (PosInsideRect(area, p.screenPosition - m_pointHalfSize, m_pointHalfSize * 2.0f))
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool CUIControlSimpleCurveEditor::OnCharEvent(int character) { return CUIControl::OnCharEvent(character); }

// Finds what lies under the press and records it for OnMouseMove. Points are tried in index order,
// each before its own handles, so a handle of point 0 wins over the square of point 1. The result
// is true only when something was grabbed.
bool CUIControlSimpleCurveEditor::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    // A press and a release both end the current drag, and a release needs nothing more.
    m_dragIndex = -1;
    m_dragHandle = 0.0f;
    if (!down)
        return false;
    const Vec2 a = position - m_margin;
    for (uint32_t i = 0; i < m_curvePoints.Count(); ++i)
    {
        const SPoint& p = m_curvePoints[i];
        const int32_t index = static_cast<int32_t>(i);
        if (PosInsideRect(a, p.screenPosition - m_pointHalfSize, m_pointHalfSize * 2.0f))
        {
            // Keeps the distance from the cursor to the centre, so the point does not jump when
            // dragged. A point at (50, 25) pressed at (53, 27) stores (-3, -2), and a move to (63,
            // 27) puts it at (60, 25).
            m_grabOffset = p.screenPosition - a;
            m_dragIndex = index;
            // Pressing a point that is already selected leaves the selection whole, so a group can
            // be dragged by any of its points.
            if (m_selection.Contains(index))
                return true;
            if (!UIControlKeys::ShiftHeld())
                m_selection.Clear();
            m_selection.Insert(index);
            OnSelectionChanged();
            return true;
        }
        if (!(p.bezier || (i > 0 && m_curvePoints[i - 1].bezier)))
            continue;
        for (float side : {-1.0f, 1.0f})
        {
            const Vec2 handle = p.screenPosition + (side < 0.0f ? p.screenHandleIn : p.screenHandleOut);
            if (!PosInsideRect(a, handle - m_handleHalfSize, m_handleHalfSize * 2.0f))
                continue;
            m_grabOffset = handle - a;
            m_dragIndex = index;
            // The loop's side doubles as the stored state: -1 for the in-handle, which is tried
            // first, and 1 for the out-handle.
            m_dragHandle = side;
            SelectOnly(index);
            OnSelectionChanged();
            return true;
        }
    }
    m_selection.Clear();
    OnSelectionChanged();
    // Here the field takes the press position itself, margin included, and not a distance as in
    // the two grabs above.
    m_grabOffset = position;
    m_dragIndex = -2;
    return false;
}

bool CUIControlSimpleCurveEditor::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    if (m_dragIndex == -2)
    {
        TSet<int32_t> band;
        // The band is in local space and the cached positions in area space, so the margin is
        // added before the test.
        for (uint32_t i = 0; i < m_curvePoints.Count(); ++i)
            if (PosInsideRect(m_curvePoints[i].screenPosition + m_margin, m_grabOffset, position - m_grabOffset))
                band.Insert(static_cast<int32_t>(i));
        if (band.Count() != m_selection.Count())
        {
            m_selection = band;
            OnSelectionChanged();
        }
        return true;
    }
    // The divisions below need a positive W and H, so the move is refused here before any of them
    // runs.
    if (m_dragIndex < 0 || static_cast<uint32_t>(m_dragIndex) >= m_curvePoints.Count() || !CanEdit())
        return true;
    const float w = AreaWidth(), h = AreaHeight();
    // Where the centre of the grabbed point or handle belongs, in area pixels.
    const Vec2 v = position - m_margin + m_grabOffset;
    SPoint& grabbed = m_curvePoints[static_cast<uint32_t>(m_dragIndex)];
    if (m_dragHandle != 0.0f)
    {
        // The inverse of RefreshCache. With W = 200, H = 100, a point at (0.25, 0.75) and v = (90,
        // 5), the offset is (0.2, 0.2), and the scale of 1.5 makes it (0.3, 0.3).
        const Vec2 handle = Vec2(v.x / w - grabbed.position.x, 1.0f - v.y / h - grabbed.position.y) * m_handleScale;
        Vec2& dragged = m_dragHandle < 0.0f ? grabbed.handleIn : grabbed.handleOut;
        Vec2& other = m_dragHandle < 0.0f ? grabbed.handleOut : grabbed.handleIn;
        dragged = handle;
        RefreshCache(grabbed);
        // A smooth point keeps its handles opposite and equally long, so the tangent does not bend
        // there.
        if (grabbed.smooth)
        {
            other = Vec2(0.0f, 0.0f) - dragged;
            RefreshCache(grabbed);
        }
    }
    else
    {
        // A locked axis of the grabbed point targets its present value, so the shift on that axis
        // is 0 for the whole selection.
        const Vec2 target(grabbed.lockX ? grabbed.position.x : v.x / w,
                          grabbed.lockY ? grabbed.position.y : 1.0f - v.y / h);
        // Measured from the cursor's absolute target, so slow moves are not lost to the snap. From
        // 0.50, a target of 0.503 snaps back to 0.50, and the next target of 0.506 reaches 0.51.
        const Vec2 delta = target - grabbed.position;
        for (TSet<int32_t>::iterator it(m_selection); !it.IsEnd(); ++it)
        {
            SPoint& p = m_curvePoints[static_cast<uint32_t>(*it)];
            p.position = p.position + delta;
            p.position = Vec2(Snap(p.position.x), Snap(p.position.y));
            RefreshCache(p);
        }
    }
    CurveChanged();
    return true;
}

// Moves the selection without snapping. Curve space has y up, so a positive y direction raises the
// points. The step is 5 divided by the view's width on both axes: 0.01 at a width of 500.
void CUIControlSimpleCurveEditor::Nudge(const Vec2& direction)
{
    if (!CanEdit())
        return;
    const Vec2 step = direction * (NudgePixels / m_viewSize.x);
    for (TSet<int32_t>::iterator it(m_selection); !it.IsEnd(); ++it)
    {
        SPoint& p = m_curvePoints[static_cast<uint32_t>(*it)];
        p.position = p.position + step;
        RefreshCache(p);
    }
    CurveChanged();
}

void CUIControlSimpleCurveEditor::DeleteSelected()
{
    // Highest index first, so the lower ones still name their points.
    TDynArray<int32_t> indices;
    for (TSet<int32_t>::iterator it(m_selection); !it.IsEnd(); ++it)
        indices.PushBack(*it);
    // Relies on the set yielding its indices in ascending order. For 1 and 3, point 3 goes first
    // and point 1 is still in its place.
    for (uint32_t i = indices.Count(); i-- > 0;)
        m_curvePoints.RemoveAt(static_cast<uint32_t>(indices[i]));
    // The old indices would now name other points, so the selection is emptied before the hooks
    // run.
    m_selection.Clear();
    DropStaleIndices();
    OnSelectionChanged();
    CurveChanged();
}

// Reports keys as handled, even those it has no use for. The exception is a double click for which
// DoubleClick returns false.
bool CUIControlSimpleCurveEditor::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (!down)
        return true;
    const bool ctrl = UIControlKeys::CtrlHeld();
    const int32_t count = static_cast<int32_t>(m_curvePoints.Count());
    switch (key)
    {
        case UIControlKeys::DoubleClick: return DoubleClick();
        case UIControlKeys::Del: DeleteSelected(); return true;
        case UIControlKeys::ArrowUp:
        case UIControlKeys::ArrowDown:
            if (ctrl)
                Nudge(Vec2(0.0f, key == UIControlKeys::ArrowUp ? 1.0f : -1.0f));
            return true;
        case UIControlKeys::ArrowLeft:
        case UIControlKeys::ArrowRight:
            if (ctrl)
            {
                Nudge(Vec2(key == UIControlKeys::ArrowRight ? 1.0f : -1.0f, 0.0f));
                return true;
            }
            // With nothing selected, right starts at the first point and left at the last. An
            // empty curve leaves the selection empty.
            if (m_selection.Empty())
            {
                if (count > 0)
                    m_selection.Insert(key == UIControlKeys::ArrowRight ? 0 : count - 1);
            }
            else
            {
                // Steps from the first index the set yields and reduces a group to one point. It
                // wraps round: with four points, right from 3 goes to 0 and left from 0 goes to 3.
                const int32_t s = *TSet<int32_t>::iterator(m_selection);
                if (key == UIControlKeys::ArrowRight)
                    SelectOnly(s >= count - 1 ? 0 : s + 1);
                else
                    SelectOnly(s <= 0 ? count - 1 : s - 1);
            }
            OnSelectionChanged();
            return true;
        default: return true;
    }
}

bool CUIControlSimpleCurveEditor::DoubleClick()
{
    if (!CanEdit())
        return true;
    const bool ctrl = UIControlKeys::CtrlHeld();
    // The cursor is in the space of the view position, so removing that position and then the
    // margin leaves area pixels.
    const Vec2 a = GClient.GetCursorPosition() - m_viewPos - m_margin;
    // Without Bezier editing the hit test is skipped, so a double click on an existing point goes
    // on to insert another one.
    if (m_bezierEditing)
    {
        const int32_t i = HitPoint(a);
        if (i >= 0)
        {
            if (!ctrl)
                return false;
            const int32_t last = static_cast<int32_t>(m_curvePoints.Count()) - 1;
            SPoint& p = m_curvePoints[static_cast<uint32_t>(i)];
            // The last point has no segment to turn into a cubic, so its flag can only be cleared.
            // This also guarantees that i + 1 names a point in the other branch.
            if (p.bezier || i == last)
            {
                p.bezier = false;
            }
            else
            {
                p.bezier = true;
                // Default handles are given only where no cubic used them yet. If the previous
                // segment is already a cubic, this point's handles have a shape that must not be
                // overwritten.
                if (!(i > 0 && m_curvePoints[static_cast<uint32_t>(i - 1)].bezier))
                    InitBezier(i, true, true);
                // The same rule for the far end, whose handles are in use if its own segment is a
                // cubic.
                if (!m_curvePoints[static_cast<uint32_t>(i + 1)].bezier)
                    InitBezier(i + 1, true, true);
            }
            CurveChanged();
            return true;
        }
    }
    Insert(a);
    return true;
}

// Divides by W and H, so the caller must have checked CanEdit.
void CUIControlSimpleCurveEditor::Insert(const Vec2& a)
{
    // Snapping comes before the range test, which forgives a near miss: 1.004 becomes 1.00 and is
    // accepted, while 1.006 becomes 1.01 and is refused.
    const float x = Snap(a.x / AreaWidth()), y = Snap(1.0f - a.y / AreaHeight());
    // Written as a negated test so that a NaN, for which each comparison is false, is refused as
    // well.
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
        return;
    SPoint point;
    point.position = Vec2(x, y);
    point.screenPosition = a;
    point.bezier = m_bezierEditing && UIControlKeys::CtrlHeld();
    const uint32_t count = m_curvePoints.Count();
    uint32_t at = count;
    bool placed = false;
    // With both shift keys held the point goes into the segment under the cursor, whatever the
    // order of x along the curve.
    if (GClient.IsKeyDown(UIControlKeys::LeftShift) && GClient.IsKeyDown(UIControlKeys::RightShift) && count >= 2)
    {
        for (uint32_t i = 0; i + 1 < count && !placed; ++i)
        {
            const SPoint& p = m_curvePoints[i];
            const SPoint& q = m_curvePoints[i + 1];
            // Tests the box spanned by the two end points, not the drawn cubic. The tolerance
            // applies only to y, in pixels: ends at 25 and 60 with a half size of 7 accept 18 to
            // 67.
            if (IsBetween(x, p.position.x, q.position.x, 0.0f) &&
                IsBetween(a.y, p.screenPosition.y, q.screenPosition.y, m_pointHalfSize.y))
            {
                at = i + 1;
                placed = true;
            }
        }
    }
    // Goes before the first point with a greater x, so equal values stay in order of insertion:
    // 0.5 into 0.2, 0.5, 0.8 lands at index 2. If none is greater, or sorting is off, the point is
    // appended.
    if (!placed && m_sortedInsert)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (m_curvePoints[i].position.x > x)
            {
                at = i;
                break;
            }
    }
    m_curvePoints.InsertAt(at, point);
    // Needs the point already in the array, because the default handles aim at its new neighbours.
    InitBezier(static_cast<int32_t>(at), true, true);
    SelectOnly(static_cast<int32_t>(at));
    OnSelectionChanged();
    CurveChanged();
    // After the insertion an older drag index could name a different point, so the drag is
    // dropped.
    m_dragIndex = -1;
}
