// The tree container's drawing (selection band, tree lines, expand boxes,
// the two-colour frame) and its input: focus of row controls moving the
// active row, expand-box presses, header clicks choosing the sort, double
// clicks and clicks on rows reported to the tree observer.
#include "engine/input/Client.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

namespace
{
constexpr ESortGroup TreeSortGroup = SG_HUD3;
constexpr int TreeKeyDoubleClick = 165;
// The offsets 2, 5, 9 and 10 in RenderRow are fitted to this size; changing it alone resizes the
// frame but leaves the plus sign and branch lines where they were.
constexpr float TreeBoxSize = 10.0f;

Vec2 TreeToViewport(const Vec2& point) { return CUIForms::GlobalToViewportPosition(point, true); }

void TreeLine(unsigned colour, const Vec2& a, const Vec2& b)
{
    GLineRender.DrawLine(colour, TreeToViewport(a), TreeToViewport(b), TreeSortGroup);
}
} // namespace

// --- Drawing ---

void CUIContainerTree::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // Runs before anything below reads a child record, since the cell positions used for the band,
    // lines and boxes belong to the laid-out grid.
    Precalculate(size);
    if (m_scrollToRow != -1)
    {
        // A scroll asked for by opening a row waits until here, when its new children have been
        // laid out. The request is cleared after the call, so one call serves it.
        const int32_t row = m_scrollToRow;
        EnsureItemVisible(row);
        m_scrollToRow = -1;
    }
    // Kept for OnControlKeyEvent, which tests the cursor against the row's width outside of
    // drawing.
    m_rowWidth = size.x;
    // Two clips are needed: a covers the whole tree for the frame, b is a cut down to the viewport
    // for the band, rows and lines.
    Rect a = ClipRectangle(position, size, clip);
    const Rect b = ClipRectangle(position, m_viewport, &a);
    SetScissor(b);
    // Read only after EnsureItemVisible, which may have scrolled. Cell positions are relative to
    // the origin made from it: position.y 100, scroll 30 and a cell at 50 draw at 120.
    const Vec2 scroll = ScrollOffset();
    m_contentOrigin = position - scroll;
    const float s = m_spacing;

    if (const CRow* active = FindRow(m_activeRow))
    {
        const CChildInfo* record = LabelRecord(*active);
        if (record && active->m_visible)
        {
            // The band follows the vertical scroll only; its left edge stays at the tree's edge,
            // and the scissor cuts whatever runs past the right.
            const Vec2 p = record->m_cellPosition;
            GLineRender.DrawQuad2D(
                GetSkinColor(GUIWindowColorSelection), TreeToViewport(Vec2(position.x, position.y + p.y - scroll.y)),
                TreeToViewport(Vec2(position.x + p.x + size.x + s, position.y + p.y - scroll.y + record->m_cellSize.y)),
                TreeSortGroup);
        }
    }

    CUIContainerGrid::Render(position, size, clip);
    m_lineColor = MakeColor(GetSkinColor(GUIWindowColorPrimary));
    // The grid's Render may leave another scissor set, so the viewport clip is put back before the
    // lines.
    SetScissor(b);

    // One top row has nothing to be joined to. With more, a vertical line runs from the first
    // shown row to the middle of the last; hidden rows and rows without a label record are passed
    // over.
    if (m_topRows.Count() > 1)
    {
        const CChildInfo* first = nullptr;
        const CChildInfo* last = nullptr;
        for (int32_t row : m_topRows)
        {
            const CRow* entry = FindRow(row);
            const CChildInfo* record = entry && entry->m_visible ? LabelRecord(*entry) : nullptr;
            if (!record)
                continue;
            if (!first)
                first = record;
            last = record;
        }
        if (first)
        {
            const Vec2 o = m_contentOrigin;
            // 5 is half of TreeBoxSize, so the line passes through the middle of the top rows'
            // boxes.
            const float x = o.x + first->m_cellPosition.x + s + 5.0f;
            TreeLine(m_lineColor, Vec2(x, o.y + first->m_cellPosition.y + s),
                     Vec2(x, o.y + last->m_cellPosition.y + last->m_cellSize.y * 0.5f + 1.0f));
        }
    }
    const TIdList top = m_topRows;
    for (int32_t row : top)
        RenderRow(row);

    // Back to the wider clip: b would cut the frame wherever the viewport is smaller than the
    // tree.
    SetScissor(a);
    GLineRender.DrawRect2D(GetSkinColor(GUIWindowColorPrimaryRO), GetSkinColor(GUIWindowColorPrimary),
                           TreeToViewport(position), TreeToViewport(position + size), TreeSortGroup);
}

// Draws one row's branch and box, then calls itself for the children. It returns early at a
// hidden, closed or childless row, so nothing below such a row is visited.
void CUIContainerTree::RenderRow(int row)
{
    const CRow* entry = FindRow(row);
    if (!entry || !entry->m_visible)
        return;
    const CChildInfo* record = LabelRecord(*entry);
    if (!record)
        return;
    const Vec2 o = m_contentOrigin;
    const Vec2 p = record->m_cellPosition;
    // The indent is measured in widest glyphs, as in OnControlMouseClicked; the two must change
    // together or presses miss the drawn box. Four blanks at width 8 put the box 32 further right.
    const float w = GFontRender.GetFontMaxWidth(GetSkinFont());
    const float s = m_spacing;
    const float indent = static_cast<float>(entry->m_indent.Length());
    const Vec2 box(o.x + p.x + s + indent * w, o.y + p.y + (record->m_cellSize.y - TreeBoxSize) * 0.5f);
    // A row without visible children keeps this short branch; otherwise the box painted below
    // covers it.
    TreeLine(m_lineColor, box + Vec2(10, 5), box + Vec2(5, 5));

    // Searched from the end because the last visible child also sets how far down the vertical
    // line goes. A row whose children are all hidden is drawn as a leaf.
    const CRow* last = nullptr;
    for (uint32_t i = entry->m_children.Count(); i-- > 0;)
    {
        const CRow* child = FindRow(entry->m_children[i]);
        if (child && child->m_visible)
        {
            last = child;
            break;
        }
    }
    if (!last)
        return;
    GLineRender.DrawRect2D(m_lineColor, TreeToViewport(box), TreeToViewport(box + Vec2(TreeBoxSize, TreeBoxSize)),
                           TreeSortGroup);
    GLineRender.DrawQuad2D(GetSkinColor(GUIWindowColorWindowInside), TreeToViewport(box + Vec2(1, 1)),
                           TreeToViewport(box + Vec2(TreeBoxSize, TreeBoxSize)), TreeSortGroup);
    // The horizontal stroke alone marks an open row; a closed one gets the vertical stroke too,
    // making a plus.
    TreeLine(m_lineColor, box + Vec2(2, 5), box + Vec2(9, 5));
    if (!entry->m_opened)
    {
        TreeLine(m_lineColor, box + Vec2(5, 2), box + Vec2(5, 9));
        return;
    }
    // The line ends at the middle of the last visible child's cell and takes its x from that
    // child's indent. Without a label record for the child, only the line is left out.
    if (const CChildInfo* lastRecord = LabelRecord(*last))
    {
        const float x = o.x + lastRecord->m_cellPosition.x + 5.0f + static_cast<float>(last->m_indent.Length()) * w + s;
        TreeLine(m_lineColor, Vec2(x, o.y + p.y + record->m_itemSize.y + 2.0f),
                 Vec2(x, o.y + lastRecord->m_cellPosition.y + lastRecord->m_cellSize.y * 0.5f + 1.0f));
    }
    const TIdList children = entry->m_children;
    for (int32_t child : children)
        RenderRow(child);
}

// --- Focus ---

void CUIContainerTree::OnGotFocus(bool byKeyboard)
{
    const CRow* active = FindRow(m_activeRow);
    if (!active)
    {
        CUIContainer::OnGotFocus(byKeyboard);
        return;
    }
    // Calls the item's version directly, passing over the container's, because here the active
    // row's label is to take the focus.
    CUIItem::OnGotFocus(byKeyboard);
    // A focus order already set means a child was chosen before; it is left alone.
    if (m_focusOrder != -1 || !active->m_labelControl)
        return;
    const Ptr<CUIItem> label(active->m_labelControl);
    label->SetFocus(true, byKeyboard);
    if (const TChildInfoMap::ElementType* record = m_childInfo.Find(label))
        m_focusOrder = record->second.m_order;
}

void CUIContainerTree::OnItemGotFocus(Ptr<CUIItem> item)
{
    const TItemToRow::ElementType* entry = m_itemToRow.Find(item);
    // Focus moving between controls of the active row gives no notice. The new row is stored
    // before the observer is told, so a nested focus on the same row ends here.
    if (!entry || !FindRow(entry->second) || entry->second == m_activeRow)
        return;
    m_activeRow = entry->second;
    if (m_treeObserver)
        m_treeObserver->OnTreeActiveChanged(Ptr<CUIContainerTree>(this), m_activeRow);
}

void CUIContainerTree::EnsureChildVisible(const Vec2&, const Vec2&, bool horizontal, bool vertical)
{
    // The child's rectangle is ignored and the tree's own is passed up, so a focused child makes
    // the ancestors show the tree but does not scroll the tree itself.
    if (m_parent)
        m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, horizontal, vertical);
}

// --- Row controls ---

void CUIContainerTree::OnControlMouseClicked(Ptr<CUIControl> control, Vec2 position, bool pressed)
{
    if (GateClosed() || !pressed)
        return;
    const TItemToRow::ElementType* entry = m_itemToRow.Find(Ptr<CUIItem>(control));
    if (!entry)
        return;
    CRow* row = FindRow(entry->second);
    // Only the caption label toggles a row; presses on the owner's items in other columns do not.
    if (!row || row->m_labelControl != control || row->m_children.Empty())
        return;
    const float w = GFontRender.GetFontMaxWidth(GetSkinFont());
    const float a = static_cast<float>(row->m_indent.Length()) * w;
    // Both ends count as hits. An indent of 4 and a marker of 2 characters at width 8 toggle for x
    // from 32 to 48.
    if (position.x < a || position.x > a + static_cast<float>(row->m_marker.Length()) * w)
        return;
    row->m_opened = !row->m_opened;
    if (row->m_opened)
        m_scrollToRow = entry->second;
    // Marks the tree changed, so the next size pass adds or removes the children's controls.
    SetNewVersion();
}

void CUIContainerTree::OnControlClicked(Ptr<CUIControl> control)
{
    if (GateClosed() || !m_sorter)
        return;
    const THeaderToColumn::ElementType* entry = m_headerToColumn.Find(Ptr<CUIItem>(control));
    if (!entry)
        return;
    const int32_t column = entry->second;
    if (column == m_sortColumn)
    {
        // Direction 0 has no opposite, so there is nothing to flip or rebuild. Otherwise repeated
        // clicks alternate 1 and -1, and a newly chosen column starts at 1.
        if (m_sortDirection == 0)
            return;
        m_sortDirection = -m_sortDirection;
    }
    else
    {
        m_sortColumn = column;
        m_sortDirection = 1;
    }
    SetNewVersion();
}

void CUIContainerTree::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    if (GateClosed() || key != TreeKeyDoubleClick || !pressed || !m_treeObserver)
        return;
    const CRow* active = FindRow(m_activeRow);
    // The control only has to belong to some row; the row reported is the active one, which the
    // cursor test below confirms.
    if (!active || !m_itemToRow.Find(Ptr<CUIItem>(control)))
        return;
    const CChildInfo* record = LabelRecord(*active);
    if (!record)
        return;
    const Vec2 cursor = GClient.GetCursorPosition();
    // Origin and row width come from the last Render, so the test matches what is on screen.
    const Vec2 o = m_contentOrigin;
    const Vec2 p = record->m_cellPosition;
    if (cursor.x < p.x + o.x || cursor.x > o.x + m_rowWidth || cursor.y < p.y + o.y ||
        cursor.y > p.y + record->m_cellSize.y + o.y)
        return;
    m_treeObserver->OnTreeDoubleClicked(Ptr<CUIContainerTree>(this), m_activeRow);
}

// --- Clicks on the tree ---

bool CUIContainerTree::OnMouseClicked(Vec2 position, bool pressed)
{
    CUIContainer::OnMouseClicked(position, pressed);
    if (GateClosed() || !m_treeObserver)
        return true;
    // Turns the click into content coordinates: y 20 with a scroll of 30 is compared with the
    // cells as 50.
    const Vec2 q = position + ScrollOffset();
    if (position.x > m_viewport.x || position.y > m_viewport.y)
        return true;
    for (const TRowMap::ElementType& entry : m_treeRows)
    {
        const CChildInfo* record = LabelRecord(entry.second);
        if (!record)
            continue;
        // The top edge is excluded and the bottom included, so a point on the border of two
        // touching rows belongs to the upper one.
        if (q.y > record->m_cellPosition.y && q.y <= record->m_cellPosition.y + record->m_cellSize.y)
        {
            // The loop ends right after the notice, so an observer that adds or removes rows does
            // not disturb the walk over the map.
            m_treeObserver->OnTreeClicked(Ptr<CUIContainerTree>(this), entry.first, pressed);
            break;
        }
    }
    return true;
}
