// The tab container: pages under order keys, the header strip's sizes and
// scrolling, its drawing (the page frame opening into the current header,
// the headers and the arrow buttons) and the clicks and focus moves that
// select a page.
#include "engine/ui/UIContainerTab.h"

#include "engine/render/SortGroups.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <algorithm>

namespace
{
// Shows one page at a time and draws the header strip that switches between them. The base
// container holds the child records, and m_pages adds a caption and header rectangle per item.
// PrecalculateSize lays the headers side by side, Precalculate divides the area between strip,
// arrow buttons and page, and Render repeats Precalculate with the drawn size before using the
// result. Clicks, focus moves, removal of the current page and the first drawing select a page
// through SetCurrent, which gives the new page its cell and empties the old one.
constexpr ESortGroup TabSortGroup = SG_HUD3;

Vec2 TabToViewport(const Vec2& point) { return CUIForms::GlobalToViewportPosition(point, true); }

// An open polyline through the points, turned to viewport coordinates.
void TabPolyline(unsigned colour, std::initializer_list<Vec2> points)
{
    TDynArray<Vec2> turned;
    for (const Vec2& point : points)
        turned.PushBack(TabToViewport(point));
    // The figure is not closed here, so a caller that wants a closed one repeats its first point
    // at the end, as the arrow triangles do.
    GLineRender.Draw2D(colour, turned, false);
}

void TabOutline(unsigned colour, const Vec2& a, const Vec2& b)
{
    GLineRender.DrawRect2D(colour, TabToViewport(a), TabToViewport(b), TabSortGroup);
}
} // namespace

// --- Pages ---

bool CUIContainerTab::Add(Ptr<CUIItem> item, const UniString& caption)
{
    // Keys are not reused after a removal: with pages 0, 1 and 2, removing 1 and adding another
    // gives the new page key 3, so its header goes to the right end.
    const int32_t order = m_nextOrder++;
    if (!AddChild(item, order))
        return false;
    m_pages[item].m_label = caption;
    return true;
}

bool CUIContainerTab::Remove(Ptr<CUIItem> item)
{
    if (!RemoveChild(item))
        return false;
    m_pages.Erase(item);
    if (m_current == item)
    {
        // Cleared before SetCurrent, which would otherwise try to empty the cell of the removed
        // page and take the focus from it. With no child left it stays null.
        m_current = nullptr;
        if (Ptr<CUIItem> first = FirstChild())
            SetCurrent(first);
    }
    SetNewVersion();
    return true;
}

Ptr<CUIItem> CUIContainerTab::FirstChild()
{
    if (m_childInfo.Count() == 0)
        return nullptr;
    // The records are keyed by item and not by order key, so this need not be the page with the
    // leftmost header.
    return m_childInfo.begin()->first;
}

void CUIContainerTab::PlacePage(Ptr<CUIItem> item)
{
    // One spacing on each side of the page, and the header above it. An area of 400 by 300 with
    // spacing 8 and header 30 leaves 384 by 254.
    SetChildArea(item, Vec2(m_area.x - 2.0f * m_spacing, m_area.y - 2.0f * m_spacing - m_headerHeight));
}

void CUIContainerTab::SetChildArea(Ptr<CUIItem> item, const Vec2& size)
{
    TChildInfoMap::ElementType* record = m_childInfo.Find(item);
    if (!record)
        return;
    CChildInfo& info = record->second;
    info.m_cellPosition = Vec2(m_spacing, m_headerHeight + m_spacing);
    info.m_cellSize = size;
    info.m_itemSize = size;
    info.m_itemPosition = Vec2(0.0f, 0.0f);
    // Also written outside a placement pass (a page chosen): the links look
    // at the page again.
    MoveGatesKey();
}

// Null is accepted and leaves no page current. Choosing the page that is already current does
// nothing, so neither its focus nor the scroll position is disturbed.
void CUIContainerTab::SetCurrent(Ptr<CUIItem> item)
{
    if (m_current == item)
        return;
    if (m_current)
    {
        if (TChildInfoMap::ElementType* record = m_childInfo.Find(m_current))
        {
            // Precalculate places the current page only, so the old page would keep its full cell
            // if it were not emptied here.
            CChildInfo& info = record->second;
            info.m_cellPosition = Vec2(m_spacing, m_headerHeight + m_spacing);
            info.m_cellSize = Vec2(0.0f, 0.0f);
            info.m_itemSize = Vec2(0.0f, 0.0f);
            info.m_itemPosition = Vec2(0.0f, 0.0f);
            MoveGatesKey();
        }
        // Held: losing the focus may run the page's observers.
        const Ptr<CUIItem> old = m_current;
        old->SetFocus(false, true);
    }
    // Set before the focus is passed on, so that a ChildGotFocus caused by that call finds the
    // page already current and does not select it again.
    m_current = item;
    if (!item)
        return;
    // Keeps the focus key on the chosen page, so a later FocusNextChild starts from it.
    if (const TChildInfoMap::ElementType* record = m_childInfo.Find(item))
        m_focusOrder = record->second.m_order;
    PlacePage(item);
    // The focus follows the page only when the container has it already; a page selected by code
    // does not pull it from elsewhere.
    if (m_hasFocus)
        item->SetFocus(true, true);
    if (m_scrolling)
    {
        // Brings the header to the left end of the strip with one margin before it. With margin 8
        // and a greatest scroll of 250, a header at 300 asks for 292 and gets 250, and one at 0
        // asks for -8 and gets 0.
        if (const TPageMap::ElementType* page = m_pages.Find(item))
            m_scroll = std::clamp(page->second.m_headerPosition.x - m_headerMargin, 0.0f, m_maxScroll);
    }
}

Ptr<CUIItem> CUIContainerTab::GetByCaption(const UniString& caption)
{
    for (const TPageMap::ElementType& page : m_pages)
    {
        // Captions need not be unique; the first match in the map's order is returned.
        if (page.second.m_label == caption)
            return page.first;
    }
    return nullptr;
}

void CUIContainerTab::SetCurrentByCaption(const UniString& caption)
{
    if (Ptr<CUIItem> item = GetByCaption(caption))
        SetCurrent(item);
}

UniString CUIContainerTab::GetCurrentCaption()
{
    if (m_current)
    {
        if (const TPageMap::ElementType* page = m_pages.Find(m_current))
            return page->second.m_label;
    }
    return UniString();
}

void CUIContainerTab::SetItemCaption(Ptr<CUIItem> item, const UniString& caption)
{
    TPageMap::ElementType* page = m_pages.Find(item);
    if (!page)
        return;
    page->second.m_label = caption;
    // Header widths come from the caption length, so the sizes must be worked out again.
    SetNewVersion();
}

void CUIContainerTab::Destroy()
{
    CUIContainer::Destroy();
    m_pages.Clear();
    m_current = nullptr;
}

// --- Layout ---

float CUIContainerTab::GlyphWidth() { return GFontRender.GetFontMaxWidth(GetSkinFont()); }

float CUIContainerTab::FontHeight() { return GFontRender.GetFontHeight(GetSkinFont()); }

bool CUIContainerTab::PrecalculateSize()
{
    if (!CUIContainer::PrecalculateSize())
        return false;
    const float spacing = CUIForms::DefaultSpacing(GetSkin());
    // The default replaces -1 for good, while m_headerMargin is read from the skin again at each
    // size pass.
    if (m_spacing == -1.0f)
        m_spacing = spacing;
    m_headerMargin = spacing;
    const float w = GlyphWidth();
    const float fontHeight = FontHeight();
    m_preferredSize = Vec2(0.0f, 0.0f);
    m_minSize = Vec2(16.0f * w, 0.0f);
    m_maxSize = Vec2(-1.0f, -1.0f);
    m_headersWidth = 0.0f;
    for (TOrderMap::const_iterator it(m_order); !it.IsEnd(); ++it)
    {
        TPageMap::ElementType* page = m_pages.Find(it->second);
        if (!page)
            continue;
        CChildExtraInfo& extra = page->second;
        // With glyph width 10 and margin 8, captions of 4 and 6 characters give widths 56 and 76,
        // offsets 0 and 56, and a total of 132.
        extra.m_headerSize = Vec2(static_cast<float>(extra.m_label.Length()) * w + 2.0f * m_headerMargin,
                                  2.0f * m_headerMargin + fontHeight);
        extra.m_headerPosition = Vec2(m_headersWidth, 0.0f);
        m_headersWidth += extra.m_headerSize.x;
    }
    const float extraHeight = 2.0f * m_spacing + 2.0f * m_headerMargin + fontHeight;
    // All pages count, not just the current one, so choosing another page does not change the size
    // the container asks for.
    for (TOrderMap::const_iterator it(m_order); !it.IsEnd(); ++it)
    {
        const CUIItem& child = *it->second;
        if (child.m_minSize.x != -1.0f)
            m_minSize.x = std::max(m_minSize.x, child.m_minSize.x + 2.0f * m_spacing);
        m_preferredSize.x = std::max(m_preferredSize.x, child.m_preferredSize.x + 2.0f * m_spacing);
        if (child.m_minSize.y != -1.0f)
            m_minSize.y = std::max(m_minSize.y, child.m_minSize.y + extraHeight);
        m_preferredSize.y = std::max(m_preferredSize.y, child.m_preferredSize.y + extraHeight);
    }
    return true;
}

bool CUIContainerTab::Precalculate(const Vec2& area)
{
    if (!CUIContainer::Precalculate(area))
        return false;
    m_area = Vec2(0.0f, 0.0f);
    if (m_childInfo.Count() == 0)
        return true;
    m_area = area;
    if (m_headersWidth > area.x)
    {
        // Each arrow button takes a glyph and two margins, and a fifth margin stays free. For
        // width 400, glyph 10 and margin 8 the strip is 340, and the buttons end at 392.
        m_stripWidth = area.x - 2.0f * GlyphWidth() - 5.0f * m_headerMargin;
        // At full scroll the last header ends one margin before the strip does: headers of 500 in
        // a strip of 340 with margin 8 scroll by at most 168.
        m_maxScroll = m_headersWidth - m_stripWidth + m_headerMargin;
        m_scrolling = true;
    }
    else
    {
        m_stripWidth = area.x;
        m_scrolling = false;
    }
    // Must stay equal to the header part of extraHeight in PrecalculateSize, or the pages get less
    // room than was asked for them.
    m_headerHeight = 2.0f * m_headerMargin + FontHeight();
    if (m_current)
        PlacePage(m_current);
    return true;
}

// --- Drawing ---

void CUIContainerTab::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // Scaled by the frame time, so the speed does not depend on the frame rate: a frame of 0.02
    // seconds moves the strip by 8 units. The direction holds until the next mouse button event.
    if (m_scrollDirection != 0)
        m_scroll = std::clamp(m_scroll + static_cast<float>(m_scrollDirection) * ScrollSpeed * GSystem.GetEngineDelta(),
                              0.0f, m_maxScroll);
    Precalculate(size);
    CUIContainer::Render(position, size, clip);
    Rect visible = ClipRectangle(position, size, clip);
    // Precalculate can return early without storing the area, and SetCurrent below places the
    // first page from it.
    m_area = size;
    if (!m_current)
    {
        if (Ptr<CUIItem> first = FirstChild())
            SetCurrent(first);
    }

    const unsigned primary = GetSkinColor(GUIWindowColorPrimary);
    const unsigned primaryReadOnly = GetSkinColor(GUIWindowColorPrimaryRO);
    const Vec2 at = position;
    const float h = m_headerHeight;
    const auto inStrip = [this](const CChildExtraInfo& extra)
    {
        // Headers that are only partly in view, or just touch an edge, count as inside. With strip
        // 340 and scroll 100, a header from 60 to 116 is drawn and one starting at 450 is not.
        const float offset = extra.m_headerPosition.x;
        return offset <= m_stripWidth + m_scroll && m_scroll <= offset + extra.m_headerSize.x;
    };

    const TPageMap::ElementType* current = m_current ? m_pages.Find(m_current) : nullptr;
    if (current && inStrip(current->second))
    {
        const float offset = current->second.m_headerPosition.x;
        const float l = std::max(0.0f, offset - m_scroll);
        const float r = std::min(m_stripWidth, offset + current->second.m_headerSize.x - m_scroll);
        // The line runs round the page and up over the header, leaving the page's top edge open
        // between l and r. Both are held to the strip, so a half-scrolled header opens only its
        // visible part.
        TabPolyline(primary,
                    {at + Vec2(0.0f, h), at + Vec2(0.0f, size.y), at + size, at + Vec2(size.x, h), at + Vec2(r, h),
                     at + Vec2(r, 0.0f), at + Vec2(l, 0.0f), at + Vec2(l, h), at + Vec2(0.0f, h)});
    }
    else
        TabOutline(primary, at + Vec2(0.0f, h), at + size);

    const float inset = m_scroll > 0.0f ? 1.0f : 0.0f;
    // Partly visible headers are drawn whole, so without this clip they would run over the arrow
    // buttons. The container's own clip is put back before the buttons and the page are drawn.
    SetScissor(ClipRectangle(at + Vec2(inset, 0.0f), Vec2(m_stripWidth - inset, h), clip));
    Ptr<CUIWindowSkin> skin = GetSkin();
    const String font = GetSkinFont();
    const float yo = (skin ? skin->m_textShift : 0.0f) * GFontRender.GetFontHeight(font);
    for (const TPageMap::ElementType& page : m_pages)
    {
        const CChildExtraInfo& extra = page.second;
        if (!inStrip(extra))
            continue;
        const float x = at.x + extra.m_headerPosition.x - m_scroll;
        float textY = at.y + yo + m_headerMargin;
        if (page.first != m_current)
        {
            TabOutline(primary, Vec2(x, at.y + 2.0f), Vec2(x + extra.m_headerSize.x, at.y + extra.m_headerSize.y));
            textY += 1.0f;
        }
        GFontRender.Print(TabToViewport(Vec2(x + m_headerMargin, textY)), primary, extra.m_label.c_str(), font,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, TabSortGroup, 1.0f, 0.0f, nullptr, 0);
    }
    SetScissor(visible);

    if (m_scrolling)
    {
        const float w = GlyphWidth();
        const float p = m_headerMargin;
        // The hit test in OnMouseClicked uses the same widths; the two have to change together.
        const float b1 = at.x + m_stripWidth;
        const float b2 = b1 + 2.0f * p + w;
        TabOutline(primary, Vec2(b1, at.y), Vec2(b2, at.y + h));
        TabOutline(primary, Vec2(b2, at.y), Vec2(b2 + 2.0f * p + w, at.y + h));
        const Vec2 right(b2 + p, at.y + p);
        TabPolyline(m_scroll < m_maxScroll ? primary : primaryReadOnly,
                    {right, Vec2(b2 + p, at.y + h - p), Vec2(b2 + p + w, at.y + h / 2.0f), right});
        const Vec2 left(b1 + p + w, at.y + p);
        TabPolyline(m_scroll > 0.0f ? primary : primaryReadOnly,
                    {left, Vec2(b1 + p + w, at.y + h - p), Vec2(b1 + p, at.y + h / 2.0f), left});
    }

    if (m_current)
    {
        const Ptr<CUIItem> page = m_current;
        // The same rectangle as PlacePage gives the page's cell, so that drawing and cell agree.
        const Vec2 pageSize(size.x - 2.0f * m_spacing, size.y - h - 2.0f * m_spacing);
        DrawnChildPasses(LinkOf(page.Get()), *page, pageSize);
        page->Render(at + Vec2(m_spacing, h + m_spacing), pageSize, &visible);
    }
}

// --- Input and focus ---

bool CUIContainerTab::OnMouseClicked(Vec2 position, bool down)
{
    if (m_readOnly && !m_inputWhenReadOnly)
        return true;
    // A release arrives here too, so scrolling lasts while the button is held on an arrow.
    m_scrollDirection = 0;
    if (down && position.y <= m_headerHeight)
    {
        if (position.x <= m_stripWidth)
        {
            for (const TPageMap::ElementType& page : m_pages)
            {
                const float offset = page.second.m_headerPosition.x - m_scroll;
                if (offset <= position.x && position.x <= offset + page.second.m_headerSize.x)
                {
                    // Held by a copy, and the loop ends right after the call: selecting a page can
                    // run observers that change m_pages.
                    const Ptr<CUIItem> hit = page.first;
                    SetCurrent(hit);
                    break;
                }
            }
            return true;
        }
        if (m_scrolling)
        {
            const float w = GlyphWidth();
            const float p = m_headerMargin;
            if (position.x <= m_stripWidth + 2.0f * p + w)
                m_scrollDirection = -1;
            else if (position.x <= m_stripWidth + 4.0f * p + 2.0f * w)
                m_scrollDirection = 1;
        }
    }
    return CUIContainer::OnMouseClicked(position, down);
}

void CUIContainerTab::OnGotFocus(bool ensureVisible)
{
    if (!m_current)
    {
        // Chosen before the base handles the focus, so that m_focusOrder already names a page.
        if (Ptr<CUIItem> first = FirstChild())
            SetCurrent(first);
    }
    CUIContainer::OnGotFocus(ensureVisible);
}

void CUIContainerTab::ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible)
{
    if (m_current != child)
        SetCurrent(child);
    // The container passes itself on as the child, so a tab container around this one also selects
    // the page that holds it.
    if (m_parent)
        m_parent->ChildGotFocus(Ptr<CUIItem>(this), ensureVisible);
}

bool CUIContainerTab::FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type)
{
    if (!CUIContainer::FocusNextChild(from, forward, type))
        return false;
    // The base has moved m_focusOrder by now, and the page under that key becomes current.
    if (const TOrderMap::ElementType* entry = m_order.Find(m_focusOrder))
    {
        const Ptr<CUIItem> next = entry->second;
        SetCurrent(next);
    }
    return true;
}
