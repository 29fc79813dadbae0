// The graph canvas control and the plain block's and connection's drawing.
// Every operation that reaches items goes through the shown graph's arrays
// or the selection, which is emptied whenever the shown graph changes, so no
// item of a replaced graph is reached.
#include "engine/ui/GraphCanvas.h"

#include "core/messaging/EngineTime.h"
#include "engine/input/Client.h"
#include "engine/reflection/Graph.h"
#include "engine/ui/UIItemObserver.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int KeyWheelDown = 170, KeyWheelUp = 171, KeyDel = 141, KeyHome = 144, KeyCtrl = 137, KeyC = 99;

constexpr uint32_t SelectedOutline = 0xFFFFFFFF, Outline = 0xFFA0A0A0;
constexpr uint32_t SelectedLine = 0xFFFFFFFF, Line = 0xFF000000;
constexpr uint32_t OwnerLabelColour = 0xFFFFFFFF;
constexpr float LabelTop = 5.0f;          // below a block's top edge
constexpr float ConnectionRadius = 20.0f; // the circle at a connection's position
constexpr unsigned CurveSegments = 32;
constexpr float ArrowAlongCurve = 0.3f;
constexpr float MinDirectionLength = 1e-7f;
const Vec2 OwnerLabelPixel(5.0f, 5.0f);

bool Selected(const CGraphItem& item) { return (item.m_flags & CGraphItem::FLAG_SELECTED) != 0; }

// A vector no longer than the limit comes back as it is, which avoids dividing by zero when two
// ends coincide. Otherwise the length becomes 1: (3, 4) gives (0.6, 0.8).
Vec2 Direction(const Vec2& d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > MinDirectionLength ? d / length : d;
}

class CGraphDrawing final : public IGraphDrawing
{
public:
    void RenderBlock(const CGraphBlock& block, CUIControlCanvas& canvas) override
    {
        const String label = block.GetLabel();
        const Vec2 text = canvas.GetTextSize(label);
        const Vec2 half = block.GetHalfSize(text);
        const uint32_t outline = Selected(block) ? SelectedOutline : Outline;
        canvas.DrawOutlinedRectangle(block.GetBodyColor(), outline, block.m_position - half, block.m_position + half);
        // Centred across by the measured text: a block at x 100 with text 40 wide starts it at 80.
        // The height is reckoned from the constant HALF_SIZE, not from this block's own half size.
        const Vec2 at(block.m_position.x - text.x * 0.5f, block.m_position.y - CGraphBlock::HALF_SIZE.y + LabelTop);
        canvas.DrawText(outline, at, label.c_str(), true);
    }

    // Works out the same half size as RenderBlock, so the area that answers a click is the
    // rectangle drawn. Keep the two in step. The edges count as inside.
    bool IsPointInsideBlock(const CGraphBlock& block, CUIControlCanvas& canvas, const Vec2& p) override
    {
        const Vec2 half = block.GetHalfSize(canvas.GetTextSize(block.GetLabel()));
        const Vec2& c = block.m_position;
        return c.x - half.x <= p.x && p.x <= c.x + half.x && c.y - half.y <= p.y && p.y <= c.y + half.y;
    }

    // Either end may be missing. With both, two curves meet at the connection's position; with
    // one, a straight line runs to it; with none, just the circle and label appear.
    void RenderConnection(const CGraphConnection& connection, CUIControlCanvas& canvas) override
    {
        const Vec2 arrow = CGraphConnection::ArrowSizeAt(canvas.m_zoom);
        const bool selected = Selected(connection);
        const uint32_t line = selected ? SelectedLine : Line;
        const uint32_t outline = selected ? SelectedOutline : Outline;
        const Vec2& at = connection.m_position;
        const CGraphBlock* from = connection.m_from;
        const CGraphBlock* to = connection.m_to;
        if (from && to)
        {
            // Both curves get the same d at the point they share, so they pass through it in one
            // direction. The arrow position is given to the second curve, the one leading to the
            // target.
            const Vec2 d = to->m_position - from->m_position;
            const Vec2 none(0.0f, 0.0f);
            canvas.DrawCatmullRom(line, from->m_position, at, none, d, CurveSegments, -1.0f, Vec2(1.0f, 1.0f));
            canvas.DrawCatmullRom(line, at, to->m_position, d, none, CurveSegments, ArrowAlongCurve, arrow);
        }
        else if (from)
        {
            canvas.DrawLine(line, from->m_position, at);
            canvas.DrawArrow(line, (from->m_position + at) * 0.5f, Direction(at - from->m_position), arrow);
        }
        else if (to)
        {
            canvas.DrawLine(line, to->m_position, at);
            // The line starts at the target, but the arrow's direction is taken from the position
            // towards the target, so it still points the way the connection runs.
            canvas.DrawArrow(line, (to->m_position + at) * 0.5f, Direction(to->m_position - at), arrow);
        }
        // Drawn after the lines, so the circle covers their ends, and the label then goes on top
        // of it.
        canvas.DrawOutlinedCircle(connection.GetBodyColor(), outline, at, ConnectionRadius);
        const String label = connection.GetLabel();
        canvas.DrawText(outline, at - canvas.GetTextSize(label) * 0.5f, label.c_str(), true);
    }
};

CGraphDrawing GToolkitGraphDrawing;
} // namespace

// Compares addresses, so repeated calls change nothing once this drawing is in place. If another
// drawing is installed, this one replaces it.
void InstallGraphDrawing()
{
    if (&GGraphDrawing.Get() != &GToolkitGraphDrawing)
        GGraphDrawing.Install(GToolkitGraphDrawing);
}

// Connections go first so that blocks cover the line ends running to their centres. ItemAt
// searches blocks first to match: where the two overlap, the click takes the one on top.
void CGraph::Render(CUIControlCanvas& canvas)
{
    InstallGraphDrawing();
    for (CGraphItem* item : m_connections)
        if (item->IsRenderable())
            item->Render(canvas);
    for (CGraphItem* item : m_blocks)
        if (item->IsRenderable())
            item->Render(canvas);
}

// --- The control ---

CUIControlGraphCanvas::CUIControlGraphCanvas()
{
    InstallGraphDrawing();
    // GetGraph reads the top of the stack without a test, so the stack must hold an entry from
    // construction on.
    SetGraph(nullptr, true);
}

CUIControlGraphCanvas::~CUIControlGraphCanvas() { DeleteOwnedRoot(nullptr); }

String CUIControlGraphCanvas::GetControlType() { return GUIControlTypeGraphCanvas; }

// Looks at the bottom entry alone. Sub-graph entries copy the owned flag but are reached through
// their items, so they are not deleted here. A root equal to keep survives, which lets SetGraph be
// given the graph already shown.
void CUIControlGraphCanvas::DeleteOwnedRoot(const CGraph* keep)
{
    if (!m_stack.Empty() && m_stack[0].m_owned && m_stack[0].m_graph != keep)
        delete m_stack[0].m_graph;
}

void CUIControlGraphCanvas::SetGraph(CGraph* graph, bool owned)
{
    // Must come before the stack is cleared, because the old root and its owned flag are read from
    // there.
    DeleteOwnedRoot(graph);
    m_stack.Clear();
    // The old items may be gone (an owner replaced its graph): the selection
    // is forgotten, not cleared item by item.
    m_selection.Clear();
    if (!graph)
    {
        // The empty graph made here has no other owner, so the flag is forced to true whatever the
        // caller passed.
        graph = new CGraph;
        owned = true;
    }
    SGraphEntry root;
    root.m_graph = graph;
    root.m_owned = owned;
    m_stack.PushBack(root);
}

bool CUIControlGraphCanvas::GetItemsExtent(Vec2& minimum, Vec2& maximum, int mask) const
{
    // The bounds start inside out, so the first item counted sets both. They stay so when the
    // result is false, and callers must then not use them. Positions alone count, not the items'
    // sizes.
    minimum = Vec2(1000000.0f, 1000000.0f);
    maximum = Vec2(-1000000.0f, -1000000.0f);
    bool any = false;
    const CGraph* graph = GetGraph();
    for (const TDynArray<CGraphItem*>* items : {&graph->m_blocks, &graph->m_connections})
    {
        for (const CGraphItem* item : *items)
        {
            if (!item->IsRenderable() || (mask != 0 && (item->m_flags & mask) == 0))
                continue;
            minimum = Vec2(std::min(minimum.x, item->m_position.x), std::min(minimum.y, item->m_position.y));
            maximum = Vec2(std::max(maximum.x, item->m_position.x), std::max(maximum.y, item->m_position.y));
            any = true;
        }
    }
    return any;
}

void CUIControlGraphCanvas::Fit(int mask)
{
    // Kept because m_size is not known before the first drawing; a later request replaces an
    // earlier one. Mask 0 is a real request for all items, hence -1 for none.
    if (!m_drawn)
        m_fitAtFirstDrawing = mask;
    Vec2 minimum, maximum;
    // With nothing to fit, the view goes back to full size at the origin.
    if (!GetItemsExtent(minimum, maximum, mask))
    {
        m_zoom = 1.0f;
        m_pan = Vec2(0.0f, 0.0f);
        return;
    }
    // Items in one line have no extent that way: that ratio is unbounded
    // and the other one, or the cap, decides.
    const Vec2 extent = maximum - minimum;
    constexpr float Unbounded = std::numeric_limits<float>::infinity();
    const float rx = extent.x > 0.0f ? m_size.x / extent.x : Unbounded;
    const float ry = extent.y > 0.0f ? m_size.y / extent.y : Unbounded;
    // The tighter direction decides, less a margin. A view of 800 by 600 over an extent of 1000 by
    // 300 gives ratios 0.8 and 2, so the zoom is 0.8 * 0.85 = 0.68. A single item leaves both
    // unbounded and gets the cap of 1.
    m_zoom = std::min(std::min(rx, ry) * FitMargin, 1.0f);
    const Vec2 centre = (minimum + maximum) * 0.5f;
    // The pan is in canvas units and is added before scaling. At zoom 0.5 a view 800 wide with its
    // centre at 500 gets 400 / 0.5 - 500 = 300, and (500 + 300) * 0.5 is 400, the middle.
    m_pan = m_size * 0.5f / m_zoom - centre;
}

// Goes over all items of the shown graph, not just the array, so a bit set elsewhere is cleared
// too. Callers that want the observers told must notify them themselves.
void CUIControlGraphCanvas::ClearSelection()
{
    CGraph* graph = GetGraph();
    for (TDynArray<CGraphItem*>* items : {&graph->m_blocks, &graph->m_connections})
        for (CGraphItem* item : *items)
            item->m_flags &= static_cast<uint8_t>(~CGraphItem::FLAG_SELECTED);
    m_selection.Clear();
}

// The bits are the source and the array is rebuilt from them, so code that changes a bit calls
// this afterwards. The notice goes out even when nothing changed.
void CUIControlGraphCanvas::UpdateSelected()
{
    m_selection.Clear();
    CGraph* graph = GetGraph();
    for (TDynArray<CGraphItem*>* items : {&graph->m_blocks, &graph->m_connections})
        for (CGraphItem* item : *items)
            if (Selected(*item))
                m_selection.PushBack(item);
    NotifySelectionChanged();
}

void CUIControlGraphCanvas::NotifySelectionChanged()
{
    const Ptr<CUIControl> self(this);
    // The count is read again on each round, so the bound follows a list that an observer changes
    // during the notice.
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnGraphSelectionChanged(self, m_selection.Count());
}

void CUIControlGraphCanvas::CreateConnection(CGraphBlock* from, CGraphBlock* to)
{
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnGraphCreateConnection(self, from, to);
}

void CUIControlGraphCanvas::DeleteItems(const TDynArray<CGraphItem*>& items)
{
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnGraphDeleteItems(self, items);
}

bool CUIControlGraphCanvas::TryEnterSubGraph(CGraphItem* item)
{
    CGraph* sub = item ? item->GetSubGraph() : nullptr;
    if (!sub)
        return false;
    // The view is stored in the entry still on top, before the push, for TryExitSubGraph to
    // restore. ZoomAll below then overwrites the current one.
    m_stack.Back().m_offset = m_pan;
    m_stack.Back().m_zoom = m_zoom;
    SGraphEntry entry;
    entry.m_graph = sub;
    entry.m_owner = item;
    entry.m_owned = m_stack.Back().m_owned;
    m_stack.PushBack(entry);
    ClearSelection();
    NotifySelectionChanged();
    ZoomAll();
    return true;
}

bool CUIControlGraphCanvas::TryExitSubGraph()
{
    if (m_stack.Count() < 2)
        return false;
    // Done before the pop, while GetGraph still gives the sub-graph, so that the bits cleared are
    // those of the graph being left.
    ClearSelection();
    NotifySelectionChanged();
    m_stack.PopBack();
    m_pan = m_stack.Back().m_offset;
    m_zoom = m_stack.Back().m_zoom;
    return true;
}

CGraphItem* CUIControlGraphCanvas::ItemAt(const Vec2& canvasPoint)
{
    CGraph* graph = GetGraph();
    for (TDynArray<CGraphItem*>* items : {&graph->m_blocks, &graph->m_connections})
        for (CGraphItem* item : *items)
            if (item->IsRenderable() && item->IsPointInside(*this, canvasPoint))
                return item;
    return nullptr;
}

bool CUIControlGraphCanvas::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    switch (key)
    {
        // Zooming in stops at full size: 0.9 goes to 1, not to 1.125.
        case KeyWheelUp: ScaleInPoint(std::min(m_zoom * WheelStep, 1.0f), m_lastMousePosition); break;
        case KeyWheelDown: ScaleInPoint(m_zoom / WheelStep, m_lastMousePosition); break;
        case KeyDel:
        {
            // The deletable items are copied out and the selection emptied before the request,
            // because observers may destroy the items in answer and m_selection would then point
            // at freed memory.
            TDynArray<CGraphItem*> deletable;
            for (CGraphItem* item : m_selection)
                if (item->AllowDelete())
                    deletable.PushBack(item);
            ClearSelection();
            NotifySelectionChanged();
            if (!deletable.Empty())
                DeleteItems(deletable);
            break;
        }
        case KeyHome: ZoomAll(); break;
        default: break;
    }
    return true;
}

void CUIControlGraphCanvas::PressAt(const Vec2& position)
{
    const bool toggle = GClient.IsKeyDown(KeyCtrl);
    // Ctrl wins when both keys are held. The first block under the pointer ends the search, and if
    // that is the selected block itself no request is made.
    if (!toggle && GClient.IsKeyDown(KeyC))
    {
        // A connect click changes neither the selection nor the drag.
        if (m_selection.Count() == 1 && m_selection[0]->IsBlock())
        {
            const Vec2 q = WindowToCanvas(position);
            for (CGraphItem* block : GetGraph()->m_blocks)
            {
                if (!block->IsPointInside(*this, q))
                    continue;
                if (block != m_selection[0])
                    CreateConnection(static_cast<CGraphBlock*>(m_selection[0]), static_cast<CGraphBlock*>(block));
                break;
            }
        }
        return;
    }
    SetFocus(true, true);
    if (!toggle)
    {
        // On a plain press observers hear twice: here with 0 selected, then from UpdateSelected
        // with the item hit, if any. Pressing one of several selected items therefore leaves just
        // that one to drag.
        ClearSelection();
        NotifySelectionChanged();
    }
    if (CGraphItem* hit = ItemAt(WindowToCanvas(position)))
    {
        if (toggle && Selected(*hit))
            hit->m_flags &= static_cast<uint8_t>(~CGraphItem::FLAG_SELECTED);
        else
            hit->m_flags |= CGraphItem::FLAG_SELECTED;
    }
    UpdateSelected();
    m_dragging = true;
    // The first move measures its step from here, so the drag starts without a jump.
    m_lastMousePosition = position;
}

// A double click is two releases less than 0.3 seconds apart, such as 10.0 and 10.2. The presses
// before them have already set the selection, so one selected item means step in and an empty
// selection means step out.
void CUIControlGraphCanvas::ReleaseAt()
{
    m_dragging = false;
    const float now = GGetEngineTime();
    if (now - m_lastReleaseTime < DoubleClickTime)
    {
        if (m_selection.Count() == 1)
            TryEnterSubGraph(m_selection[0]);
        else if (m_selection.Empty())
            TryExitSubGraph();
    }
    m_lastReleaseTime = now;
}

bool CUIControlGraphCanvas::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (down)
        PressAt(position);
    else
        ReleaseAt();
    return true;
}

bool CUIControlGraphCanvas::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    if (m_dragging)
    {
        // Dividing by the zoom turns pixels into canvas units, so things follow the pointer: at
        // zoom 0.5 a move of 10 pixels is 20 units.
        const Vec2 d = (position - m_lastMousePosition) / m_zoom;
        if (m_selection.Empty())
            m_pan += d;
        else
            for (CGraphItem* item : m_selection)
                item->Move(d);
    }
    // Updated without a drag too, since the wheel zooms about this point.
    m_lastMousePosition = position;
    return true;
}

void CUIControlGraphCanvas::OnRender()
{
    if (!m_drawn)
    {
        // Set before the fit, or Fit would take the control as not yet drawn and record the mask
        // again.
        m_drawn = true;
        if (m_fitAtFirstDrawing >= 0)
            Fit(m_fitAtFirstDrawing);
    }
    GetGraph()->Render(*this);
    // The root has no owner and shows no label. The fixed pixel is converted to canvas coordinates
    // on each drawing, which keeps the label in the corner while the view pans and zooms.
    if (const CGraphItem* owner = m_stack.Back().m_owner)
        DrawText(OwnerLabelColour, WindowToCanvas(OwnerLabelPixel), owner->GetLabel().c_str(), false);
}
