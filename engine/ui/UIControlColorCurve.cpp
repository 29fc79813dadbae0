// The colour gradient bar: the two bars walked point by point with their
// gradient quads and pin markers, the HDR marks and frames; presses, drags,
// delete and double clicks; the dialogs' answers; the conversion to and from
// CCurveColor.
#include "engine/ui/UIControlColorCurve.h"

#include "core/base/Sort.h"
#include "engine/input/Client.h"
#include "engine/reflection/Curves.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIControlIndicators.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIEditorControls.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIWindow.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// Names the font for both measuring and printing the mark in Render; the two calls must use the
// same one or the text would no longer be centred on its pin.
const String GHdrFont("generic");
constexpr const char* HdrMark = "HDR";

// Maps 0..1 to 0..255, rounded to nearest: 0.5 gives 127.5 + 0.5 = 128. The first comparison is
// written so that NaN fails it and becomes 0, which keeps the cast to unsigned defined.
unsigned ColourByte(float c)
{
    const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return static_cast<unsigned>(clamped * 255.0f + 0.5f);
}

// Red comes from x, and the alpha byte is always full. Channels saturate one by one, so an HDR
// colour loses its ratios here: (2, 0.5, 0) packs to 0xFFFF8000. Callers that need the ratios must
// scale the colour down first, as DoubleClick does.
unsigned Pack(const Vec3& c)
{
    return 0xFF000000u | (ColourByte(c.x) << 16) | (ColourByte(c.y) << 8) | ColourByte(c.z);
}

// A point's colour as drawn: an alpha point's alpha in all three channels.
unsigned Drawn(const CUIControlColorCurve::CControlPoint& point)
{
    return point.m_type == CUIControlColorCurve::CControlPoint::Alpha
               ? Pack(Vec3(point.m_color.x, point.m_color.x, point.m_color.x))
               : Pack(point.m_color);
}

// Below 0 (and NaN, from a bar of no width) gives 0, above 1 gives 1.
float ClampToBar(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

// Matches by identity, not by value, so another point with the same place and colour stays. A
// point that is not in the list changes nothing.
void EraseFirst(CUIControlColorCurve::TPoints& points, const CUIControlColorCurve::CControlPoint* point)
{
    // The loop must end at the removal, because the later points have moved down one index.
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (points[i].Get() == point)
        {
            points.RemoveAt(i);
            return;
        }
}

// The nodes of a track kept as points: the end nodes that repeat their
// neighbour's value dropped, but never both of a track of two.
template <class TNode, class FValue>
void KeptNodes(const TDynArray<TNode, TCurveAllocator>& nodes, FValue value, uint32_t& first, uint32_t& end)
{
    // Undoes the padding GetCurve adds. Points at 0.3 and 0.7 are saved as nodes at 0, 0.3, 0.7
    // and 1; the first two and the last two agree in value, so first = 1 and end = 3 give back the
    // two points. A lone node is kept wherever it lies.
    const uint32_t n = nodes.Count();
    first = 0;
    end = n;
    if (n < 2)
        return;
    const bool skipFirst = nodes[0].m_value.x == 0.0f && value(nodes[0]) == value(nodes[1]);
    const bool skipLast = nodes[n - 1].m_value.x == 1.0f && value(nodes[n - 1]) == value(nodes[n - 2]);
    // With two equal nodes at 0 and 1 both tests hold, and dropping both would empty the track;
    // the first is then kept and only the last goes (first = 0, end = 1).
    first = skipFirst && !(skipLast && n == 2) ? 1 : 0;
    end = skipLast ? n - 1 : n;
}
} // namespace

int32_t CUIControlColorCurve::CControlPoint::m_uniqueId = 0;

// The control has no value of its own: the gradient lives in the two point lists, filled by
// SetCurve or by double clicks and read out by GetCurve.
CUIControlColorCurve::CUIControlColorCurve()
    : CUIControl(ValueTypeNone)
{
}

void CUIControlColorCurve::Destroy()
{
    CUIItem::Destroy();
    m_colorPoints.Clear();
    m_alphaPoints.Clear();
}

// A linear search through both bars, so ids must be unique across them; an unknown id gives a null
// pointer.
Ptr<CUIControlColorCurve::CControlPoint> CUIControlColorCurve::FindControlPoint(int32_t id) const
{
    for (const TPoints* list : {&m_alphaPoints, &m_colorPoints})
        for (const Ptr<CControlPoint>& point : *list)
            if (point->m_id == id)
                return point;
    return Ptr<CControlPoint>();
}

// Turns a global x into a place on the bar, the inverse of the pin placement in DrawBar. With the
// view at 100, a margin of 10 and a usable width of 200, x = 160 gives 0.25. It relies on the
// m_viewPos stored by the last Render.
float CUIControlColorCurve::PositionAt(float x) const
{
    return ClampToBar((x - m_viewPos.x - m_edgeMargin) / UsableWidth());
}

// Linear interpolation between neighbours, the end points' colours held out to the bar's ends. The
// list must be in position order, which DrawBar restores at each drawing. An empty list counts as
// white, which also makes an empty alpha bar read as 1.
Vec3 CUIControlColorCurve::GetValueAt(const TPoints& points, float t)
{
    const uint32_t n = points.Count();
    if (n == 0)
        return Vec3(1.0f, 1.0f, 1.0f);
    if (n == 1)
        return points[0]->m_color;
    const CControlPoint& first = *points[0];
    const CControlPoint& last = *points[n - 1];
    if (first.m_relativePos > 0.0f && t <= first.m_relativePos)
        return first.m_color;
    if (last.m_relativePos < 1.0f && t >= last.m_relativePos)
        return last.m_color;
    // The first pair that encloses t wins. For points at 0.2 and 0.6, t = 0.3 lies a quarter of
    // the way, so the result is a + (b - a) * 0.25.
    for (uint32_t i = 1; i < n; ++i)
    {
        const CControlPoint& a = *points[i - 1];
        const CControlPoint& b = *points[i];
        if (!(a.m_relativePos <= t && t <= b.m_relativePos))
            continue;
        // Tested before the division below, which a zero span would turn into NaN or infinity.
        const float span = b.m_relativePos - a.m_relativePos;
        // Two points at one position: the earlier one's value.
        if (span == 0.0f)
            return a.m_color;
        return a.m_color + (b.m_color - a.m_color) * ((t - a.m_relativePos) / span);
    }
    // Reached when no pair encloses t, for instance when t is NaN.
    return Vec3(0.0f, 0.0f, 0.0f);
}

// --- Curves ---

Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> CUIControlColorCurve::GetCurve() const
{
    // Builds new curves from copies of the points, so later edits here do not reach a curve
    // already handed out. The first and last list entries are taken as the leftmost and rightmost
    // points, so the lists must be in position order. An empty list gives a curve without nodes,
    // not a null one.
    const Vec4 zero4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vec2 zero2(0.0f, 0.0f);
    Ptr<CCurve4D, PtrGuardianMultiThreadsUnsafe> colour(new CCurve4D());
    if (!m_colorPoints.Empty())
    {
        // The position goes into x and the colour into y, z and w, the layout SetCurve reads back.
        // Channels above 1 are stored unclamped, so HDR points survive the round trip.
        const auto node = [&](float x, const Vec3& c)
        { colour->AddNode(Vec4(x, c.x, c.y, c.z), false, false, false, zero4, zero4, -1.0f); };
        // A curve that starts after 0 or stops before 1 is extended with a copy of its end point,
        // as the bar shows it. A single point at 0.5 becomes three nodes, at 0, 0.5 and 1.
        if (m_colorPoints[0]->m_relativePos > 0.0f)
            node(0.0f, m_colorPoints[0]->m_color);
        for (const Ptr<CControlPoint>& point : m_colorPoints)
            node(point->m_relativePos, point->m_color);
        if (m_colorPoints.Back()->m_relativePos < 1.0f)
            node(1.0f, m_colorPoints.Back()->m_color);
    }
    Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> alpha(new CCurve2D());
    if (!m_alphaPoints.Empty())
    {
        // An alpha point carries its alpha in the x channel of m_color; the other two channels are
        // not read.
        const auto node = [&](float x, float a)
        { alpha->AddNode(Vec2(x, a), false, false, false, zero2, zero2, -1.0f); };
        if (m_alphaPoints[0]->m_relativePos > 0.0f)
            node(0.0f, m_alphaPoints[0]->m_color.x);
        for (const Ptr<CControlPoint>& point : m_alphaPoints)
            node(point->m_relativePos, point->m_color.x);
        if (m_alphaPoints.Back()->m_relativePos < 1.0f)
            node(1.0f, m_alphaPoints.Back()->m_color.x);
    }
    Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> curve(new CCurveColor());
    curve->m_colorCurve = colour;
    curve->m_alphaCurve = alpha;
    colour->SetUseXAsTime(true);
    alpha->SetUseXAsTime(true);
    return curve;
}

void CUIControlColorCurve::SetCurve(Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> curve)
{
    // Both bars are emptied before the null test, so a null curve clears the gradient, and a curve
    // lacking one of its tracks leaves that bar empty.
    m_colorPoints.Clear();
    m_alphaPoints.Clear();
    if (!curve)
        return;
    uint32_t first = 0, end = 0;
    if (curve->m_colorCurve)
    {
        const auto& nodes = curve->m_colorCurve->m_nodes;
        // The comparison leaves out x, the node's position; with it included, an end node would
        // never equal a neighbour standing elsewhere, and the padding would come back as extra
        // points.
        KeptNodes(
            nodes, [](const CCurve4D::CNode& n) { return Vec3(n.m_value.y, n.m_value.z, n.m_value.w); }, first, end);
        for (uint32_t i = first; i < end; ++i)
        {
            const Vec4& v = nodes[i].m_value;
            m_colorPoints.PushBack(
                Ptr<CControlPoint>(new CControlPoint(v.x, Vec3(v.y, v.z, v.w), CControlPoint::Colour)));
        }
    }
    if (curve->m_alphaCurve)
    {
        const auto& nodes = curve->m_alphaCurve->m_nodes;
        KeptNodes(
            nodes, [](const CCurve2D::CNode& n) { return n.m_value.y; }, first, end);
        for (uint32_t i = first; i < end; ++i)
        {
            const Vec2& v = nodes[i].m_value;
            m_alphaPoints.PushBack(
                Ptr<CControlPoint>(new CControlPoint(v.x, Vec3(v.y, 0.0f, 0.0f), CControlPoint::Alpha)));
        }
    }
}

// --- Layout and drawing ---

bool CUIControlColorCurve::PrecalculateSize()
{
    // The font is measured again only after m_version has moved on; false tells that the sizes
    // stand as they were.
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const String font = GetSkinFont();
    const float charWidth = GFontRender.GetFontMaxWidth(font);
    // Room for two bars and for a row of pins above and below them. A font height of 16 and an
    // indicator height of 10 give 32 + 20 + 2 = 54.
    const float height = 2.0f * GFontRender.GetFontHeight(font) + 2.0f * m_indicatorHeight + 2.0f;
    m_preferredSize = Vec2(30.0f * charWidth, height);
    m_minSize = Vec2(10.0f * charWidth, height);
    return true;
}

void CUIControlColorCurve::DrawIndicator(float x, float y, unsigned color, int direction, Ptr<CControlPoint> point)
{
    // The pin's rectangle is stored in the point in global coordinates. OnMouseClicked and
    // DoubleClick test the cursor against it, so what can be hit is what was last drawn.
    const SPinMarker pin = PinMarker(x, y, m_indicatorWidth, m_indicatorHeight, direction);
    point->m_rectPos = pin.m_rectPos;
    point->m_rectSize = pin.m_rectSize;
    const unsigned outline = GetSkinColor(point->m_id == m_currentId ? GUIWindowColorPrimary : GUIWindowColorPrimaryRO);
    DrawPinMarker(pin, direction, outline, true, color);
}

void CUIControlColorCurve::DrawBar(TPoints& points, const Vec2& pos, const Vec2& size, float fillTop, float fillBottom,
                                   float markerY, int direction, TDynArray<Vec2>* hdrMarks)
{
    if (points.Empty())
        return;
    // Sorted at every drawing because a drag can carry a point past its neighbour and a double
    // click appends at the end. Only the pointers move, so m_current still refers to the same
    // point.
    HeapSort(points.begin(), points.end(), CControlPointSort());
    const ESortGroup group = UIFormsDrawing::SortGroupUI;
    const auto marker = [&](float x, const Ptr<CControlPoint>& point)
    {
        DrawIndicator(pos.x + x, markerY, Drawn(*point), direction, point);
        const Vec3& c = point->m_color;
        // Tested on the unpacked colour, since packing has already cut the drawn one to full
        // channels. Render prints the collected marks once both bars are done.
        if (hdrMarks && (c.x > 1.0f || c.y > 1.0f || c.z > 1.0f))
            hdrMarks->PushBack(Vec2(pos.x + x, markerY));
    };
    // Each quad runs from the previous point to the next and blends their colours. The first
    // starts with the first point's own colour, so the stretch before it is flat. With a margin of
    // 10 and a usable width of 200, points at 0.25 and 0.75 give a flat quad from 10 to 60 and a
    // blend from 60 to 160.
    float left = m_edgeMargin;
    unsigned running = Drawn(*points[0]);
    uint32_t walk = 0;
    // A point exactly at 0 gets its pin here and is skipped by the walk, which would otherwise
    // draw a quad of no width.
    if (points[0]->m_relativePos == 0.0f)
    {
        marker(m_edgeMargin, points[0]);
        walk = 1;
    }
    for (uint32_t i = walk; i < points.Count(); ++i)
    {
        const float x = m_edgeMargin + UsableWidth() * points[i]->m_relativePos;
        const unsigned colour = Drawn(*points[i]);
        GLineRender.DrawQuad2D(running, colour, colour, running, UIFormsDrawing::View(pos + Vec2(left, fillTop)),
                               UIFormsDrawing::View(pos + Vec2(x, fillBottom)), group);
        marker(x, points[i]);
        left = x;
        running = colour;
    }
    // The last point's colour fills the rest of the bar; nothing is left to fill when that point
    // stands at the right end.
    if (left < m_viewSize.x - m_edgeMargin)
        GLineRender.DrawQuad2D(running, UIFormsDrawing::View(pos + Vec2(left, fillTop)),
                               UIFormsDrawing::View(pos + Vec2(size.x - m_edgeMargin, fillBottom)), group);
}

void CUIControlColorCurve::Render(Vec2 pos, Vec2 size, Rect*)
{
    CUIItem::Precalculate(size);
    // Size and place are kept for the input handlers, which run between drawings and turn cursor
    // positions into bar positions with them.
    m_viewSize = size;
    m_viewPos = pos;
    const float i = m_indicatorHeight, b = GetBarHeight();
    // Alpha pins go above the upper bar, colour pins below the lower one. With i = 10 and b = 20
    // the alpha frame spans 11 to 31 and its fill 12 to 31; the colour frame spans 33 to 53, its
    // fill 34 to 53, and its pins are placed at 54.
    DrawBar(m_alphaPoints, pos, size, 2.0f + i, 1.0f + i + b, pos.y, 1, nullptr);
    TDynArray<Vec2> hdrMarks;
    DrawBar(m_colorPoints, pos, size, 4.0f + i + b, 3.0f + i + 2.0f * b, pos.y + 4.0f + i + 2.0f * b, -1, &hdrMarks);
    if (!hdrMarks.Empty())
    {
        const float w = GFontRender.GetSize(HdrMark, GHdrFont);
        for (const Vec2& at : hdrMarks)
            GFontRender.Print(UIFormsDrawing::View(Vec2(at.x - w / 2.0f, at.y - (i - 2.0f))), 0xFFFFFFFFu, HdrMark,
                              GHdrFont, CFontRender::FONT_FLAG_PIXEL_SNAP, UIFormsDrawing::SortGroupUI, 1.0f, 0.0f,
                              nullptr, 0);
    }
    // The frames come after the fills so that these cannot cover them, and they are drawn even for
    // a bar without points.
    const unsigned frame = GetSkinColor(GUIWindowColorPrimary);
    GLineRender.DrawRect2D(frame, UIFormsDrawing::View(pos + Vec2(m_edgeMargin, 1.0f + i)),
                           UIFormsDrawing::View(pos + Vec2(size.x - m_edgeMargin, 1.0f + i + b)),
                           UIFormsDrawing::SortGroupUI);
    GLineRender.DrawRect2D(frame, UIFormsDrawing::View(pos + Vec2(m_edgeMargin, 3.0f + i + b)),
                           UIFormsDrawing::View(pos + Vec2(size.x - m_edgeMargin, 3.0f + i + 2.0f * b)),
                           UIFormsDrawing::SortGroupUI);
}

// --- Input ---

bool CUIControlColorCurve::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    // Any click event ends a running drag; only a press that hits a pin starts a new one below.
    m_dragging = false;
    if (!down)
        return false;
    m_current = nullptr;
    m_currentId = -1;
    // The global cursor is used rather than the position passed in, because the pins' rectangles
    // are global.
    const Vec2 cursor = GClient.GetCursorPosition();
    // Where pins overlap, alpha goes before colour, and within a bar the earlier point in the list
    // wins.
    for (const TPoints* list : {&m_alphaPoints, &m_colorPoints})
    {
        for (const Ptr<CControlPoint>& point : *list)
            if (PosInsideRect(cursor, point->m_rectPos, point->m_rectSize))
            {
                m_current = point;
                break;
            }
        if (m_current)
            break;
    }
    if (!m_current)
        return false;
    // Keeps the pin from jumping to the cursor. A pin centred at 100 and pressed at 103 gives an
    // offset of 3; moving the cursor to 113 then puts the pin at 110.
    m_grabOffset = cursor.x - (m_current->m_rectPos.x + m_current->m_rectSize.x * 0.5f);
    m_currentId = m_current->m_id;
    m_dragging = true;
    OnCurrentChanged(m_currentId);
    return true;
}

bool CUIControlColorCurve::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    // The button's state is asked for directly, so a drag also ends when the release never reached
    // this control.
    if (!GClient.IsKeyDown(UIControlKeys::MouseLeft))
        m_dragging = false;
    else if (m_dragging && m_current)
        m_current->m_relativePos = PositionAt(GClient.GetCursorPosition().x - m_grabOffset);
    return false;
}

bool CUIControlColorCurve::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (!down)
        return false;
    if (key == UIControlKeys::Del)
    {
        if (m_current)
        {
            // The point's type tells which list holds it. It must be erased before m_current is
            // cleared, as both the type and the pointer come from there. The last point of a bar
            // can be deleted too.
            EraseFirst(m_current->m_type == CControlPoint::Alpha ? m_alphaPoints : m_colorPoints, m_current.Get());
            m_current = nullptr;
            m_currentId = -1;
        }
        return false;
    }
    // A double click arrives as a key code, not through OnMouseClicked.
    if (key == UIControlKeys::DoubleClick)
        return DoubleClick();
    return false;
}

bool CUIControlColorCurve::DoubleClick()
{
    const Vec2 c = GClient.GetCursorPosition();
    const float i = m_indicatorHeight, b = GetBarHeight();
    // The same rectangles as the frames drawn in Render; a change to the layout there must be
    // repeated here.
    const Vec2 barSize(UsableWidth(), b);
    if (PosInsideRect(c, Vec2(m_viewPos.x + m_edgeMargin, m_viewPos.y + 1.0f + i), barSize))
    {
        const float t = PositionAt(c.x);
        // The new point takes the value the gradient already has at that place, so adding it
        // between two others leaves the look unchanged until it is edited.
        m_alphaPoints.PushBack(Ptr<CControlPoint>(
            new CControlPoint(t, Vec3(GetValueAt(m_alphaPoints, t).x, 0.0f, 0.0f), CControlPoint::Alpha)));
        return false;
    }
    if (PosInsideRect(c, Vec2(m_viewPos.x + m_edgeMargin, m_viewPos.y + 3.0f + i + b), barSize))
    {
        const float t = PositionAt(c.x);
        m_colorPoints.PushBack(
            Ptr<CControlPoint>(new CControlPoint(t, GetValueAt(m_colorPoints, t), CControlPoint::Colour)));
        return false;
    }
    // Outside the bars, only the pin picked by an earlier press can open a dialog. The dialog's
    // answers are then applied to m_current.
    if (!m_current || !PosInsideRect(c, m_current->m_rectPos, m_current->m_rectSize))
        return false;
    if (m_current->m_type == CControlPoint::Alpha)
    {
        UIEditorControls().ChooseValue(GetWindow(), UniString(L"Pick alpha"), UniString(), VALUE_TYPE_FLOAT,
                                       m_current->m_color.x, 0.0f, 1.0f, this, Ptr<CUIWindowSkin>());
        return true;
    }
    const Vec3& colour = m_current->m_color;
    // An HDR colour is split into a colour of at most 1 and an intensity. (2, 1, 0.5) has m = 2
    // and opens as 0xFFFF8040 with intensity 2; a colour with no channel above 1 opens unscaled
    // with intensity 1.
    const float m = std::max({colour.x, colour.y, colour.z});
    const ColorHDR opened = m > 1.0f ? ColorHDR(Pack(colour * (1.0f / m)), m) : ColorHDR(Pack(colour), 1.0f);
    UIEditorControls().ChooseColor(GetWindow(), UniString(L"Pick color"), opened, false, true, this);
    return true;
}

// --- The dialogs' answers ---

void CUIControlColorCurve::OnDialogColorChanging(int, const ColorHDR& colour)
{
    // m_current can be empty or a point of the other bar by the time an answer comes; such an
    // answer is dropped.
    if (!m_current || m_current->m_type != CControlPoint::Colour)
        return;
    const unsigned c = colour.m_color;
    // Joins bytes and intensity again: 0xFFFF8040 at intensity 2 gives about (2, 1.004, 0.502),
    // the small differences coming from the 8-bit channels. The alpha byte is ignored.
    m_current->m_color = Vec3(static_cast<float>((c >> 16) & 0xFFu), static_cast<float>((c >> 8) & 0xFFu),
                              static_cast<float>(c & 0xFFu)) *
                         (colour.m_intensity / 255.0f);
}

// The final colour is not read: the point keeps what OnDialogColorChanging last wrote, and is only
// let go of here.
void CUIControlColorCurve::OnDialogColorChanged(int, const ColorHDR&) { m_current = nullptr; }

void CUIControlColorCurve::OnDialogValueChanging(int, Ptr<CUIControl> control)
{
    if (!m_current || m_current->m_type != CControlPoint::Alpha || !control)
        return;
    float value = 0.0f;
    // When the control cannot give a float, the point keeps its former alpha.
    if (control->GetValueToFloat(value, false))
        m_current->m_color = Vec3(value, 0.0f, 0.0f);
}

// As for colours, the alpha was written while it was changing, so only the reference is dropped.
void CUIControlColorCurve::OnDialogValueChanged(int, Ptr<CUIControl>) { m_current = nullptr; }
