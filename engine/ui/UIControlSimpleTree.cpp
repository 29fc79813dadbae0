// The simple tree: items and their lists, the depth-first layout, the rows
// drawn with their boxes and connectors, and the click test over the drawn
// rows. A row whose id names no item is skipped everywhere: drawing does not
// advance over it and the click test does not count it, so the two agree.
#include "engine/ui/UIControlSimpleTree.h"

#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

namespace
{
constexpr float MarkerSide = 10.0f;
// Alpha bytes for the selected row, about a half and a quarter. They are combined with a colour
// whose own alpha has been masked out.
constexpr unsigned HighlightAlpha = 0x80000000u, HighlightAlphaReadOnly = 0x40000000u;

// Removes at most one entry, and an id that is not in the list is ignored.
void EraseFirst(TDynArray<int32_t>& ids, int32_t id)
{
    const int32_t at = ids.FindIndex(id);
    if (at >= 0)
        ids.RemoveAt(static_cast<uint32_t>(at));
}

// One connector, stroke or arm, control-local, offset and converted.
void Stroke(unsigned colour, const Vec2& origin, const Vec2& a, const Vec2& b)
{
    GLineRender.DrawLine(colour, UIFormsDrawing::View(origin + a), UIFormsDrawing::View(origin + b),
                         UIFormsDrawing::SortGroupUI);
}
} // namespace

// Shared by all trees, so an id is not reused by another tree, nor after Clear. Counting starts at
// 0, which leaves -1 free to mean no item.
int32_t CUIControlSimpleTree::m_uniqueId = 0;

CUIControlSimpleTree::CUIControlSimpleTree()
    : CUIControl(VALUE_TYPE_INT)
{
    m_ownInt = -1;
}

// The pointer leads into the map, so it must not be kept across an insertion or a removal.
CUIControlSimpleTree::CItem* CUIControlSimpleTree::Find(int32_t id)
{
    auto* element = m_items.Find(id);
    return element ? &element->second : nullptr;
}

const CUIControlSimpleTree::CItem* CUIControlSimpleTree::Find(int32_t id) const
{
    const auto* element = m_items.Find(id);
    return element ? &element->second : nullptr;
}

void CUIControlSimpleTree::Select(int32_t id)
{
    // With no value bound nothing can be selected, and choosing the present id again raises no
    // ValueChanged.
    if (!m_intValue || *m_intValue == id)
        return;
    *m_intValue = id;
    ValueChanged();
}

int32_t CUIControlSimpleTree::AddItem(String caption, int32_t parent)
{
    const int32_t id = m_uniqueId++;
    // The entry is created before the parent is looked up, because an insertion may move the items
    // and would leave the parent's pointer dangling. The later uses of this key find it present
    // and insert nothing.
    m_items[id].m_caption = caption;
    if (CItem* above = Find(parent))
    {
        above->m_childIds.PushBack(id);
        const int32_t depth = above->m_depth + 1;
        CItem& item = m_items[id];
        item.m_depth = depth;
        item.m_parentId = parent;
    }
    else
    {
        // An unknown parent, such as -1, makes the item a root.
        m_roots.PushBack(id);
    }
    m_items[id].m_open = false;
    SetNewVersion();
    return id;
}

void CUIControlSimpleTree::SetItemCaption(int32_t id, String caption)
{
    CItem* item = Find(id);
    // An unchanged caption does not cost a new layout.
    if (!item || item->m_caption == caption)
        return;
    item->m_caption = caption;
    SetNewVersion();
}

bool CUIControlSimpleTree::IsItemOpen(int32_t id) const
{
    const CItem* item = Find(id);
    return item && item->m_open;
}

int32_t CUIControlSimpleTree::GetItemDepth(int32_t id) const
{
    const CItem* item = Find(id);
    return item ? item->m_depth : -1;
}

// Removes the item and everything below it. Children are removed with removeFromParent false, so
// the list being walked here keeps its length and the index i stays right.
void CUIControlSimpleTree::RemoveItem(int32_t id, bool removeFromParent)
{
    if (!Find(id))
        return;
    // Depth first; the item is found again after each child, since the
    // map may have moved it.
    for (uint32_t i = 0; Find(id) && i < Find(id)->m_childIds.Count(); ++i)
        RemoveItem(Find(id)->m_childIds[i], false);
    // A child's removal may tell the observers of a cleared selection, and
    // one of them may have removed this item (or an ancestor) meanwhile.
    const CItem* item = Find(id);
    if (!item)
        return;
    const int32_t parent = item->m_parentId;
    if (removeFromParent)
    {
        if (CItem* above = Find(parent))
            EraseFirst(above->m_childIds, id);
    }
    m_items.Erase(id);
    // Does nothing for an item that has a parent, as only roots are in this list.
    EraseFirst(m_roots, id);
    // The item is already out of the map and the lists when ValueChanged runs, so observers see
    // the tree without it.
    if (m_intValue && *m_intValue == id)
    {
        *m_intValue = -1;
        ValueChanged();
    }
}

void CUIControlSimpleTree::Clear()
{
    m_items.Clear();
    m_roots.Clear();
    // The rows go as well, so a Render before the next layout draws none.
    m_rows.Clear();
    SetNewVersion();
}

// Lays out one item and its open descendants by appending them to m_rows. An unknown id adds
// nothing and leaves the width as it was.
void CUIControlSimpleTree::Expand(int32_t id, int32_t& maxWidthInChars)
{
    if (CItem* item = Find(id))
        ExpandItem(id, *item, maxWidthInChars);
}

// The walk inserts nothing into m_items, so the items found stay put and
// each is looked up once, by its parent's loop.
void CUIControlSimpleTree::ExpandItem(int32_t id, CItem& item, int32_t& maxWidthInChars)
{
    item.m_lastChild = false;
    // Stays false until Render has placed the row, and OnMouseClicked ignores such a row because
    // its m_captionLeft is not up to date.
    item.m_drawn = false;
    // Two characters for each level and two for the box: a caption of 5 at depth 2 needs 5 + 4 + 2
    // = 11.
    item.m_widthInChars = item.m_caption.Length() + 2 * item.m_depth + 2;
    if (item.m_widthInChars > maxWidthInChars)
        maxWidthInChars = item.m_widthInChars;
    m_rows.PushBack(id);
    // Ids whose items are gone leave the list as it is walked.
    TDynArray<int32_t>& children = item.m_childIds;
    uint32_t kept = 0;
    CItem* last = nullptr;
    for (uint32_t i = 0; i < children.Count(); ++i)
    {
        const int32_t childId = children[i];
        CItem* child = Find(childId);
        if (!child)
            continue;
        // Compacts the list in place; kept never passes i, so no unread id is overwritten. With 7
        // gone, 4, 7, 9 becomes 4, 9. This runs for closed items too, so Render's test for
        // children does not count ids that are gone.
        children[kept++] = childId;
        if (item.m_open)
        {
            ExpandItem(childId, *child, maxWidthInChars);
            last = child;
        }
    }
    children.Resize(kept);
    // Set only after the loop, since trailing ids may have named no item.
    if (last)
        last->m_lastChild = true;
}

bool CUIControlSimpleTree::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    int32_t widest = 0;
    m_rows.Clear();
    // Walks backwards so that a removal does not shift the entries still to be checked. The loop
    // after it can then use the result of Find without a test.
    for (uint32_t i = m_roots.Count(); i-- > 0;)
        if (!Find(m_roots[i]))
            m_roots.RemoveAt(i);
    CItem* lastRoot = nullptr;
    for (uint32_t i = 0; i < m_roots.Count(); ++i)
    {
        lastRoot = Find(m_roots[i]);
        ExpandItem(m_roots[i], *lastRoot, widest);
    }
    if (lastRoot)
        lastRoot->m_lastChild = true;
    const String font = GetSkinFont();
    const float charWidth = GFontRender.GetFontMaxWidth(font);
    const float fontHeight = GFontRender.GetFontHeight(font);
    // The width comes from the widest row in characters, the height from the row count: 3 rows
    // with a spacing of 4 and a font height of 16 take 60, plus the margin at both ends.
    const Vec2 size(charWidth * static_cast<float>(widest) + 2.0f * m_margin,
                    static_cast<float>(m_rows.Count()) * (m_rowSpacing + fontHeight) + 2.0f * m_margin);
    m_preferredSize = size;
    m_minSize = size;
    return true;
}

// Draws the rows collected by the last PrecalculateSize, and stores in m_firstRowTop,
// m_captionLeft and m_drawn what the click test needs.
void CUIControlSimpleTree::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    RefreshValue();
    m_firstRowTop = m_margin;
    const unsigned cursor = GetSkinColor(GUIWindowColorCursor) & 0x00FFFFFFu;
    const unsigned highlight = cursor | (m_readOnly ? HighlightAlphaReadOnly : HighlightAlpha);
    const unsigned colour = MakeColor(GetSkinColor(m_readOnly ? GUIWindowColorPrimaryRO : GUIWindowColorPrimary));
    const String font = GetSkinFont();
    const float charWidth = GFontRender.GetFontMaxWidth(font);
    const float fontHeight = GFontRender.GetFontHeight(font);
    if (m_rows.Empty())
        return;
    // Centres the box on the text line: a font height of 16 leaves 3 above and below it.
    const float boxOffset = (fontHeight - MarkerSide) * 0.5f;
    const float halfSpacing = m_rowSpacing * 0.5f;
    float rowY = halfSpacing + m_firstRowTop;
    // The continuation y of the last item drawn at each depth, kept across
    // frames so a frame allocates nothing.
    TDynArray<SContinuation>& below = m_continuations;
    below.Clear();
    const int32_t selected = Selected();
    for (int32_t id : m_rows)
    {
        CItem* item = Find(id);
        if (!item)
            continue;
        const float d = static_cast<float>(item->m_depth);
        // Each level indents by two characters and the caption starts two further on. With
        // characters 8 wide, depth 1 puts the box at the margin + 16 and the text at the margin +
        // 32.
        const float indentX = m_margin + 2.0f * d * charWidth;
        const float textX = m_margin + (2.0f * d + 2.0f) * charWidth;
        const float cx = indentX + 5.0f;
        const float y0 = rowY + boxOffset;
        const float captionWidth = static_cast<float>(item->m_caption.Length()) * charWidth;
        if (id == selected)
            GLineRender.DrawQuad2D(highlight,
                                   UIFormsDrawing::View(position + Vec2(textX - halfSpacing, rowY - halfSpacing)),
                                   UIFormsDrawing::View(position + Vec2(textX + captionWidth + halfSpacing,
                                                                        rowY + fontHeight + halfSpacing)),
                                   UIFormsDrawing::SortGroupUI);
        const uint32_t depth = static_cast<uint32_t>(item->m_depth);
        // An earlier row at the same depth on this branch passes on the y where its line ended.
        // Without one, the line starts just above this row.
        const bool joined = depth < below.Count() && below[depth].m_set;
        Stroke(colour, position, Vec2(cx, joined ? below[depth].m_y : rowY - halfSpacing), Vec2(cx, y0));
        float continuation = rowY;
        if (!item->m_childIds.Empty())
        {
            GLineRender.DrawRect2D(colour, UIFormsDrawing::View(position + Vec2(indentX, y0)),
                                   UIFormsDrawing::View(position + Vec2(indentX + MarkerSide, y0 + MarkerSide)),
                                   UIFormsDrawing::SortGroupUI);
            Stroke(colour, position, Vec2(indentX + 2.0f, y0 + 5.0f), Vec2(indentX + 9.0f, y0 + 5.0f));
            // The upright stroke across the bar makes a plus for a closed item. An open one keeps
            // the bar alone, a minus.
            if (!item->m_open)
                Stroke(colour, position, Vec2(cx, y0 + 2.0f), Vec2(cx, y0 + 9.0f));
            // The next line at this depth begins under the box, so it does not cross it.
            continuation = y0 + MarkerSide;
        }
        else if (item->m_lastChild)
        {
            // The last child gets an elbow that ends the branch, while other leaves get a straight
            // upright.
            Stroke(colour, position, Vec2(cx, y0), Vec2(cx, y0 + 5.0f));
            Stroke(colour, position, Vec2(cx, y0 + 5.0f), Vec2(indentX + MarkerSide, y0 + 5.0f));
        }
        else
        {
            Stroke(colour, position, Vec2(cx, y0), Vec2(cx, y0 + MarkerSide));
        }
        // Deeper branches end here.
        below.Resize(depth + 1);
        below[depth] = SContinuation{continuation, true};
        GFontRender.Print(UIFormsDrawing::View(position + Vec2(textX, rowY)), colour, item->m_caption.c_str(), font,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, UIFormsDrawing::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
        // The left edge of the highlight, saved so that clicks are tested against what was drawn.
        item->m_captionLeft = textX - halfSpacing;
        item->m_drawn = true;
        rowY += fontHeight + m_rowSpacing;
    }
}

// The height of the click picks the row and its x decides the effect: on the caption it selects,
// on the box it opens or closes, elsewhere it clears the selection. A read-only tree reacts to
// none of these.
bool CUIControlSimpleTree::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly || !down)
        return true;
    const String font = GetSkinFont();
    const float charWidth = GFontRender.GetFontMaxWidth(font);
    // Must equal the step by which Render advances. Rendering starts half a spacing below
    // m_firstRowTop, so each band takes half of the gap on either side of its text.
    const float pitch = m_rowSpacing + GFontRender.GetFontHeight(font);
    // The drawn rows are the ids that still name items.
    int32_t drawn = 0;
    for (int32_t id : m_rows)
        drawn += Find(id) ? 1 : 0;
    // Truncated toward zero: just above the first row still counts as row 0.
    const float row = (position.y - m_firstRowTop) / pitch;
    // Tested as a float before the cast, so a far-off position cannot overflow the integer. The
    // negated form also sends a NaN to the miss branch.
    if (!(row > -1.0f && row < static_cast<float>(drawn)))
    {
        Select(-1);
        return true;
    }
    int32_t wanted = static_cast<int32_t>(row);
    int32_t id = -1;
    for (int32_t candidate : m_rows)
        if (Find(candidate) && wanted-- == 0)
        {
            id = candidate;
            break;
        }
    CItem* item = Find(id);
    if (!item || !item->m_drawn)
        return true;
    const float left = item->m_captionLeft;
    // Half a spacing on each side of the text, the same extent as the highlight.
    const float captionRight = left + static_cast<float>(item->m_caption.Length()) * charWidth + m_rowSpacing;
    if (position.x >= left && position.x <= captionRight)
    {
        Select(id);
    }
    else if (position.x >= left - MarkerSide - m_rowSpacing && position.x <= left - m_rowSpacing)
    {
        item->m_open = !item->m_open;
        // Copied before the observers run, because one of them may remove the item. From here on
        // the item's pointer is not used again.
        const bool open = item->m_open;
        const Ptr<CUIControl> self(this);
        // The count is read again on each pass, so the loop stays in bounds if an observer changes
        // the list.
        for (uint32_t i = 0; i < m_observers.Count(); ++i)
            m_observers[i]->OnTreeControlExpand(self, id, open);
        // The rows still reflect the old state. The new version makes the next PrecalculateSize
        // collect them again.
        SetNewVersion();
    }
    else
    {
        Select(-1);
    }
    return true;
}

// Passes the key to the base class and reports it as not handled, as the tree has no keys of its
// own.
bool CUIControlSimpleTree::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    return false;
}
