// The indicators strip: the pin shape, the markers drawn with the selected
// one on top, selection and dragging by the pointer, and adding by double
// click.
#include "engine/ui/UIControlIndicators.h"

#include "engine/input/Client.h"
#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"

namespace
{
// Below 0 (and NaN, from a strip of no width) gives 0, above 1 gives 1.
float ClampToStrip(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }
} // namespace

// The square's left edge has no segment of its own, so the outline has to be closed by whoever
// draws it. With x 100, y 20, width 10, height 15 the square spans (95, 20) to (105, 30) and the
// tip is at (100, 35). Mirrored, m_rectPos is (95, 35) and m_rectSize (10, -10): the start is then
// the lower corner and the height negative.
SPinMarker PinMarker(float x, float y, float width, float height, int direction)
{
    const float half = width * 0.5f;
    SPinMarker pin;
    pin.m_segments[0] = TPair<Vec2, Vec2>{Vec2(x - half, y), Vec2(x + half, y)};
    pin.m_segments[1] = TPair<Vec2, Vec2>{Vec2(x + half, y), Vec2(x + half, y + width)};
    pin.m_segments[2] = TPair<Vec2, Vec2>{Vec2(x + half, y + width), Vec2(x, y + height)};
    pin.m_segments[3] = TPair<Vec2, Vec2>{Vec2(x, y + height), Vec2(x - half, y + width)};
    if (direction == -1)
    {
        for (TPair<Vec2, Vec2>& segment : pin.m_segments)
        {
            segment.first.y = y + height - (segment.first.y - y);
            segment.second.y = y + height - (segment.second.y - y);
        }
    }
    pin.m_rectPos = pin.m_segments[0].first;
    pin.m_rectSize = pin.m_segments[1].second - pin.m_rectPos;
    return pin;
}

void DrawPinMarker(const SPinMarker& pin, int direction, unsigned outline, bool filled, unsigned fill)
{
    TDynArray<TPair<Vec2, Vec2>> segments;
    segments.Reserve(4);
    for (const TPair<Vec2, Vec2>& segment : pin.m_segments)
        segments.PushBack(TPair<Vec2, Vec2>{UIFormsDrawing::View(segment.first), UIFormsDrawing::View(segment.second)});
    // The four segments run from the square's upper left corner round to its lower left one;
    // closing the outline adds the missing left edge.
    GLineRender.DrawLines(outline, segments, true);
    if (!filled)
        return;
    // These corners are already converted, so the small insets below are in converted units. They
    // differ by direction because a mirrored pin starts at its square's other horizontal edge.
    const Vec2 s = segments[0].first, e = segments[1].second;
    if (direction == -1)
        GLineRender.DrawQuad2D(fill, Vec2(s.x + 2.0f, s.y + 1.0f), Vec2(e.x - 1.0f, e.y - 1.0f),
                               UIFormsDrawing::SortGroupUI);
    else
        GLineRender.DrawQuad2D(fill, Vec2(s.x + 2.0f, s.y - 2.0f), Vec2(e.x - 1.0f, e.y), UIFormsDrawing::SortGroupUI);
}

// One counter serves the markers of every strip, so the ids within a strip may have gaps. It
// starts at 0, which leaves -1 free to mean that nothing is selected.
int32_t CUIControlIndicators::CControlPoint::m_uniqueId = 0;

CUIControlIndicators::CUIControlIndicators()
    : CUIControl(ValueTypeNone)
{
}

void CUIControlIndicators::Destroy()
{
    CUIItem::Destroy();
    m_selected = nullptr;
    m_points.Clear();
}

int32_t CUIControlIndicators::FindControlPointIndex(int32_t id) const
{
    for (uint32_t i = 0; i < m_points.Count(); ++i)
        if (m_points[i]->m_id == id)
            return static_cast<int32_t>(i);
    return -1;
}

Ptr<CUIControlIndicators::CControlPoint> CUIControlIndicators::FindControlPoint(int32_t id) const
{
    const int32_t at = FindControlPointIndex(id);
    return at < 0 ? Ptr<CControlPoint>() : m_points[static_cast<uint32_t>(at)];
}

float CUIControlIndicators::PositionAt(float x) const
{
    // The inverse of the mapping in Render. With the strip at 100, 210 wide and a margin of 5, x
    // 155 gives (155 - 105) / 200 = 0.25.
    return ClampToStrip((x - (m_stripPos.x + m_edgeMargin)) / UsableWidth());
}

bool CUIControlIndicators::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const float charWidth = GFontRender.GetFontMaxWidth(GetSkinFont());
    m_preferredSize = Vec2(30.0f * charWidth, m_indicatorHeight);
    m_minSize = Vec2(10.0f * charWidth, m_indicatorHeight);
    return true;
}

void CUIControlIndicators::DrawIndicator(float x, float y, unsigned color, int direction, Ptr<CControlPoint> point)
{
    const SPinMarker pin = PinMarker(x, y, m_indicatorWidth, m_indicatorHeight, direction);
    // The click test works on these rectangles, so it follows what was last drawn, not a position
    // changed since.
    point->m_rectPos = pin.m_rectPos;
    point->m_rectSize = pin.m_rectSize;
    DrawPinMarker(pin, direction, color, point->m_id == m_selectedId, color);
}

void CUIControlIndicators::Render(Vec2 position, Vec2 size, Rect*)
{
    CUIItem::Precalculate(size);
    // Kept for the input handlers: PositionAt and the double click test measure against the strip
    // as last drawn.
    m_stripSize = size;
    m_stripPos = position;
    // With the default sizes the margin of 5 is half the marker's width of 10, so the squares at
    // positions 0 and 1 end exactly at the strip's ends.
    const auto at = [&](const CControlPoint& point)
    { return position.x + m_edgeMargin + (size.x - 2.0f * m_edgeMargin) * point.m_relativePos; };
    for (const Ptr<CControlPoint>& point : m_points)
    {
        // A marker skipped as hidden keeps the rectangle of its last drawing, which is why the
        // click test asks m_hiddenIds as well.
        if (point == m_selected || m_hiddenIds.Find(point->m_id))
            continue;
        DrawIndicator(at(*point), position.y, point->m_color, 1, point);
    }
    // The selected marker last, on top.
    if (m_selected)
        DrawIndicator(at(*m_selected), position.y, m_selected->m_color, 1, m_selected);
}

bool CUIControlIndicators::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return true;
    m_dragging = false;
    if (!down)
        return false;
    // Compared at the end, so a press on the marker already selected starts a drag without a
    // report, while a press on empty space reports only if something was selected.
    const int32_t old = m_selectedId;
    m_selected = nullptr;
    m_selectedId = -1;
    const Vec2 cursor = GClient.GetCursorPosition();
    for (const Ptr<CControlPoint>& point : m_points)
    {
        if (!m_hiddenIds.Find(point->m_id) && PosInsideRect(cursor, point->m_rectPos, point->m_rectSize))
        {
            m_selected = point;
            break;
        }
    }
    if (m_selected)
    {
        // The pointer's distance from the marker's centre, taken off again while dragging so that
        // the marker does not jump. Grabbed at 103 with its centre at 100, it has its centre at
        // 117 once the pointer is at 120.
        m_grabOffset = cursor.x - (m_selected->m_rectPos.x + m_selected->m_rectSize.x * 0.5f);
        m_selectedId = m_selected->m_id;
        m_dragging = true;
    }
    if (m_selectedId != old)
        ValueChanged();
    return true;
}

bool CUIControlIndicators::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    // The button's state is asked for on each move, so a drag also ends when the release was not
    // reported to this control.
    if (!GClient.IsKeyDown(UIControlKeys::MouseLeft))
    {
        m_dragging = false;
        return false;
    }
    if (m_dragging && m_selected)
    {
        m_selected->m_relativePos = PositionAt(GClient.GetCursorPosition().x - m_grabOffset);
        ValueChanged();
    }
    return false;
}

bool CUIControlIndicators::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (m_readOnly)
        return true;
    if (key != UIControlKeys::DoubleClick || !down)
        return false;
    const Vec2 cursor = GClient.GetCursorPosition();
    // Double clicks in the end margins add nothing; PositionAt would otherwise pile such markers
    // up at exactly 0 or 1.
    const Vec2 usablePos(m_stripPos.x + m_edgeMargin, m_stripPos.y);
    const Vec2 usableSize(UsableWidth(), m_stripSize.y);
    if (!PosInsideRect(cursor, usablePos, usableSize))
        return false;
    Ptr<CControlPoint> point(new CControlPoint(CControlPoint::m_uniqueId++, PositionAt(cursor.x)));
    m_points.PushBack(point);
    // The reference and the id must change together: Render takes the topmost marker by the
    // reference, DrawIndicator fills by the id.
    m_selected = point;
    m_selectedId = point->m_id;
    ValueChanged();
    return false;
}
