// The container's children, its share of the two layout passes, the viewport
// and its scroll bars, drawing, visibility and coordinates.
//
// Invariant: every child has one record in m_childInfo; after a placement
// pass m_order holds each child under its record's key and m_reverseOrder
// under the negated key, and nothing else. AddChild and RemoveChild keep
// both maps in step between passes. While the records are current, m_links
// holds their children index for index; a link answers for its child's
// gates only while the container's gates key is the one it kept, and every
// change a child's gates can see moves that key: each new version of the
// container (the change mark of anything below it, a recursive mark from
// above) and each GatesChanged of a child (a placement pass's new area, a
// recursive mark of the child, its parent link cut). So does each placement
// pass of the container that runs, the one place the layouts write their
// records' areas, so that a link also answers for the area its child is
// drawn at. Every move of a child's version after the size pass's last walk
// over the children is noted (one child, or any), so that while the
// children stay those of that walk the pass asks the noted child alone.
#include "engine/ui/UIContainer.h"

#include "core/log/Assert.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace
{
constexpr ESortGroup SortGroupUI = SG_HUD3;
// Odd multipliers of the order maps' fingerprint (the golden ratio's and a
// finaliser's), each a bijection of 64-bit words.
constexpr uint64_t OrderMix = 0x9E3779B97F4A7C15ull;
constexpr uint64_t PairMix = 0xFF51AFD7ED558CCDull;
constexpr unsigned ColourWhite = 0xFFFFFFFFu;

// S divided by the scroll range, limited to 0 ... 1; not a number gives 1.
float ScrollFraction(float offset, float range)
{
    const float fraction = offset / range;
    if (std::isnan(fraction))
        return 1.0f;
    return std::clamp(fraction, 0.0f, 1.0f);
}

// Scrolls the span [start, start + length) into the view [offset, offset +
// view): a span covering the view stays, one past the end aligns to the end,
// one before the start to the start.
float ScrollToSpan(float offset, float view, float start, float length)
{
    const float end = start + length;
    if (end >= offset + view && start <= offset)
        return offset;
    if (end >= offset + view)
        return end - view;
    if (start <= offset)
        return start;
    return offset;
}

// The bars' thickness: as high as the font when the skin draws the bar with
// a style, else the skin's bar size.
float BarThickness(CUIWindowSkin& skin, ESkinStyleName style, const String& font)
{
    if (skin.FindStyle(style))
        return GFontRender.GetFontHeight(font);
    return skin.m_scrollBarWidth;
}
} // namespace

// --- Children ---

bool CUIContainer::AddChild(Ptr<CUIItem> child, int order)
{
    if (!child || child->m_parent || m_order.Find(order))
        return false;
    child->SetParent(Ptr<CUIItem>(this));
    CChildInfo& info = m_childInfo[child];
    info = CChildInfo();
    info.m_item = child;
    info.m_order = order;
    if (m_notes.m_recordsStamp != 0 && m_notes.m_recordsStamp + 1 == m_childInfo.ModificationCounter())
    {
        const uint32_t index = RecordIndex(child.Get());
        m_records.InsertAt(index, &info);
        m_links.InsertAt(index, CChildLink(child.Get(), m_notes.m_gatesKey));
        m_notes.m_recordsStamp = m_childInfo.ModificationCounter();
    }
    m_order.Insert(order, child);
    m_reverseOrder.Insert(-order, child);
    CheckChild(info);
    SetNewVersion();
    return true;
}

bool CUIContainer::RemoveChild(Ptr<CUIItem> child)
{
    const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
    if (!record)
        return false;
    if (m_focusOrder != -1 && record->second.m_order == m_focusOrder)
    {
        child->SetFocus(false, true);
        FocusNextChild(child, true, Order);
    }
    child->SetParent(Ptr<CUIItem>());
    m_order.EraseByValue(child);
    m_reverseOrder.EraseByValue(child);
    // Found before the erase: the search reads the records, the erased one too.
    const bool recordsCurrent = m_notes.m_recordsStamp == m_childInfo.ModificationCounter();
    const uint32_t index = recordsCurrent ? RecordIndex(child.Get()) : 0;
    const bool listed = recordsCurrent && index < m_records.Count() && m_records[index] == &record->second;
    m_childInfo.Erase(child);
    if (listed)
    {
        m_records.RemoveAt(index);
        m_links.RemoveAt(index);
        m_notes.m_recordsStamp = m_childInfo.ModificationCounter();
    }
    for (Ptr<CUIItem>* reference : {&m_pressedChild, &m_hoveredChild, &m_mouseOverChild})
    {
        if (*reference == child)
            *reference = nullptr;
    }
    IRONVALE_ASSERT(!child->m_parent && !m_children.Contains(child));
    SetNewVersion();
    return true;
}

void CUIContainer::CheckChild(const CChildInfo& record) const
{
    const Ptr<CUIItem>& child = record.m_item;
    // The child's parent is this container, which holds it in its child set.
    IRONVALE_ASSERT(child->m_parent.Get() == this && m_children.Contains(child));
    // Both order maps hold it under its key, the reverse one negated.
    IRONVALE_ASSERT(ChildAt(record.m_order).Get() == child.Get());
    IRONVALE_ASSERT(m_reverseOrder.Find(-record.m_order) &&
                    m_reverseOrder.Find(-record.m_order)->second.Get() == child.Get());
}

void CUIContainer::RemoveChildren(const TDynArray<Ptr<CUIItem>>& children)
{
    bool removed = false;
    for (const Ptr<CUIItem>& child : children)
    {
        const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
        if (!record)
            continue;
        IRONVALE_ASSERT(m_focusOrder == -1 || record->second.m_order != m_focusOrder);
        child->SetParent(Ptr<CUIItem>());
        m_childInfo.Erase(child);
        for (Ptr<CUIItem>* reference : {&m_pressedChild, &m_hoveredChild, &m_mouseOverChild})
        {
            if (*reference == child)
                *reference = nullptr;
        }
        removed = true;
    }
    if (!removed)
        return;
    RefillOrderMaps();
    SetNewVersion();
}

bool CUIContainer::HasChild(Ptr<CUIItem> child) const { return m_childInfo.Find(child) != nullptr; }

const TDynArray<CUIContainer::CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& CUIContainer::MakeRecords()
{
    m_records.Clear();
    m_records.Reserve(m_childInfo.Count());
    m_links.Clear();
    m_links.Reserve(m_childInfo.Count());
    for (TChildInfoMap::iterator it(m_childInfo); !it.IsEnd(); ++it)
    {
        m_records.PushBack(&it->second);
        m_links.PushBack(CChildLink(it->second.m_item.Get(), m_notes.m_gatesKey));
    }
    m_notes.m_recordsStamp = m_childInfo.ModificationCounter();
    return m_records;
}

int CUIContainer::ChildPassesRead(CChildLink& link, const Vec2& area)
{
    CUIItem& child = *link.m_item;
    const uint32_t children = m_childInfo.ModificationCounter();
    const int ran = (ChildSizePass(child) ? 1 : 0) + (ChildPlacementPass(child, area) ? 1 : 0);
    // A pass that changed the children has moved or freed the links.
    if (m_childInfo.ModificationCounter() != children)
        return ran;
    // Kept only for a child whose gates say so by their fields and whose
    // changes reach this container through its parent link.
    const bool current = child.m_version == child.m_sizeVersion && child.m_version == child.m_layoutVersion &&
                         area == child.m_precalculatedSize && child.m_parent.Get() == static_cast<CUIItem*>(this);
    link.m_currentKey = current ? m_notes.m_gatesKey : m_notes.m_gatesKey - 1;
    return ran;
}

CUIContainer::CChildLink* CUIContainer::LinkOf(const CUIItem* child)
{
    TChildLinks& links = ChildLinks();
    const uint32_t index = RecordIndex(child);
    return index < links.Count() && links[index].m_item == child ? &links[index] : nullptr;
}

uint32_t CUIContainer::RecordIndex(const CUIItem* item) const
{
    uint32_t low = 0;
    uint32_t high = m_records.Count();
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        if (std::less<const CUIItem*>()(m_records[middle]->m_item.Get(), item))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void CUIContainer::Clear(bool destroyChildren)
{
    if (m_focusOrder != -1)
    {
        if (TOrderMap::ElementType* focused = m_order.Find(m_focusOrder))
            focused->second->SetFocus(false, true);
    }
    if (destroyChildren)
    {
        for (TChildInfoMap::ElementType& record : m_childInfo)
            record.second.m_item->Destroy();
    }
    m_childInfo.Clear();
    m_order.Clear();
    m_reverseOrder.Clear();
    m_focusOrder = -1;
}

// --- Item operations ---

void CUIContainer::Destroy()
{
    if (m_destroyed)
        return;
    const Ptr<CUIItem> self(this);
    CUIItem::Destroy();
    for (TChildInfoMap::ElementType& record : m_childInfo)
        record.second.m_item->Destroy();
    m_childInfo.Clear();
    m_order.Clear();
    m_reverseOrder.Clear();
    m_pressedChild = nullptr;
    m_hoveredChild = nullptr;
    m_mouseOverChild = nullptr;
}

void CUIContainer::NotVisibleInContainer()
{
    ForEachChild([](CUIItem& child) { child.NotVisibleInContainer(); });
}

bool CUIContainer::PrecalculateSize()
{
    if (!PrecalculateOwnSize())
        return false;
    PrecalculateChildSizes();
    return true;
}

bool CUIContainer::PrecalculateOwnSize()
{
    if (!CUIItem::PrecalculateSize())
        return false;
    // The skin is looked up once, its styles and colours by index.
    if (const Ptr<CUIWindowSkin>& skin = GetSkin())
    {
        const String& font = skin->m_font;
        m_verticalBarThickness = BarThickness(*skin, SKIN_STYLE_NAME_SCROLL_VERTICAL_BG, font);
        m_horizontalBarThickness = BarThickness(*skin, SKIN_STYLE_NAME_SCROLL_HORIZONTAL_BG, font);
        m_horizontalBarGap = skin->m_scrollBarGap;
        m_verticalBarGap = skin->m_scrollBarGap;
        m_colorPrimary = skin->GetColor(SKIN_COLOUR_PRIMARY);
        m_colorPrimaryReadOnly = skin->GetColor(SKIN_COLOUR_PRIMARY_RO);
    }
    return true;
}

void CUIContainer::PrecalculateChildSizes()
{
    CUIItem* const moved = m_notes.m_movedChild;
    // Taken before any pass runs: a pass that moves a child's version notes
    // it for the next walk.
    m_notes.m_movedChild = nullptr;
    const uint32_t children = m_childInfo.ModificationCounter();
    if (moved != AnyChildMoved() && children == m_sizedChildren)
    {
        // A noted child is a live child of this container (a cut link notes
        // any), though not always one with a record.
        if (moved && moved->m_version != moved->m_sizeVersion && LinkOf(moved))
            ChildSizePass(*moved);
        // A pass that changed the children leaves the new ones to the walk.
        if (m_childInfo.ModificationCounter() == children)
        {
            CheckChildSizes();
            return;
        }
    }
    m_sizedChildren = m_childInfo.ModificationCounter();
    // Walked over the packed links, in m_childInfo's order: no child
    // reference is copied, no record is read, and a child whose gate holds
    // costs no call. A record's child that has another parent is not heard
    // of through the notes: it is asked at every walk.
    bool foreign = false;
    ForEachChild(
        [this, &foreign](CUIItem& child)
        {
            foreign = foreign || child.m_parent.Get() != static_cast<CUIItem*>(this);
            return ChildSizePass(child);
        });
    if (foreign)
        m_notes.m_movedChild = AnyChildMoved();
}

void CUIContainer::CheckChildSizes()
{
#if IRONVALE_CHECKED
    for (const CChildLink& link : ChildLinks())
        IRONVALE_ASSERT(link.m_item->m_version == link.m_item->m_sizeVersion);
#endif
}

bool CUIContainer::Precalculate(const Vec2& area)
{
    if (!CUIItem::Precalculate(area))
        return false;
    // The layout places its children anew after this: what the links found
    // of them at the old places no longer answers.
    MoveGatesKey();
    RebuildOrderMaps();
    if (m_focusOrder != -1 && !m_order.Find(m_focusOrder))
    {
        m_focusOrder = -1;
        SetFocus(true, true);
    }
    // The remembered focus is a child's key after the pass.
    IRONVALE_ASSERT(m_focusOrder == -1 || m_order.Find(m_focusOrder));
    return true;
}

// Both maps are rebuilt from the records: a key that a layout renumbered
// must not stay behind in either. Maps that already hold exactly each
// record's child under its key (the usual case) are left as they are.
void CUIContainer::RebuildOrderMaps()
{
    // Walked over the flat records with integer look-ups: no child reference
    // is copied. With as many keys as records, every record found under its
    // key in both maps leaves no other key behind.
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    // The maps found in step last time, with no key inserted or removed and
    // no record renumbered since (one linear pass over the records), are in
    // step still.
    // Each record's pair is mixed on its own and only a rotation and an xor
    // chain them, so that the records' multiplications overlap; any one
    // pair that differs changes the result.
    uint64_t fingerprint = 0;
    for (const CChildInfo* const* record = records.begin(); record != records.end(); ++record)
    {
        const uint64_t item = static_cast<uint64_t>(reinterpret_cast<uintptr_t>((*record)->m_item.Get()));
        const uint64_t pair = item ^ (static_cast<uint64_t>(static_cast<uint32_t>((*record)->m_order)) * OrderMix);
        fingerprint = std::rotl(fingerprint, 7) ^ (pair * PairMix);
    }
    const uint32_t stamps[3] = {m_childInfo.ModificationCounter(), m_order.ModificationCounter(),
                                m_reverseOrder.ModificationCounter()};
    if (fingerprint == m_orderFingerprint && std::equal(stamps, stamps + 3, m_orderStamps))
        return;
    const auto remember = [this, fingerprint]
    {
        m_orderFingerprint = fingerprint;
        m_orderStamps[0] = m_childInfo.ModificationCounter();
        m_orderStamps[1] = m_order.ModificationCounter();
        m_orderStamps[2] = m_reverseOrder.ModificationCounter();
    };
    bool current = m_order.Count() == records.Count() && m_reverseOrder.Count() == records.Count();
    for (uint32_t i = 0; current && i < records.Count(); ++i)
    {
        const CChildInfo& record = *records[i];
        const TOrderMap::ElementType* forward = m_order.Find(record.m_order);
        const TOrderMap::ElementType* reverse = m_reverseOrder.Find(-record.m_order);
        current = forward && forward->second.Get() == record.m_item.Get() && reverse &&
                  reverse->second.Get() == record.m_item.Get();
    }
    if (!current)
        RefillOrderMaps();
    remember();
}

void CUIContainer::RefillOrderMaps()
{
    m_order.Clear();
    m_reverseOrder.Clear();
    for (TChildInfoMap::ElementType& record : m_childInfo)
    {
        m_order.Insert(record.second.m_order, record.second.m_item);
        m_reverseOrder.Insert(-record.second.m_order, record.second.m_item);
    }
    // Each child once in both maps: no two records share a key.
    IRONVALE_ASSERT(m_order.Count() == m_childInfo.Count() && m_reverseOrder.Count() == m_childInfo.Count());
#if IRONVALE_CHECKED
    for (CChildInfo* record : ChildRecords())
        CheckChild(*record);
#endif
}

// --- Viewport ---

void CUIContainer::CalculateViewport(const Vec2& area)
{
    const bool fitsX = area.x < 0.0f || area.x >= m_contentSize.x;
    const bool fitsY = area.y < 0.0f || area.y >= m_contentSize.y;
    m_verticalBarShown = false;
    m_horizontalBarShown = false;
    if (fitsX && fitsY)
    {
        m_scrollFraction = Vec2(0.0f, 0.0f);
        m_viewport = area;
        return;
    }
    m_verticalGapShown = 0.0f;
    m_horizontalGapShown = 0.0f;
    m_viewport = Vec2(area.x < 0.0f ? m_contentSize.x : area.x, area.y < 0.0f ? m_contentSize.y : area.y);
    // Twice: a bar that is added can make the other one necessary.
    for (int round = 0; round < 2; ++round)
    {
        if (m_allowVerticalScroll && !m_verticalBarShown && area.y >= 0.0f && m_contentSize.y > m_viewport.y)
        {
            m_verticalBarShown = true;
            m_verticalGapShown = m_verticalBarGap;
            const float w = m_verticalBarGap + m_verticalBarThickness;
            if (area.x == -1.0f)
            {
                m_contentSize.x += w;
                m_preferredSize.x += w;
                m_minSize.x += w;
                if (m_maxSize.x != -1.0f)
                    m_maxSize.x += w;
            }
            else
                m_viewport.x -= w;
        }
        if (m_allowHorizontalScroll && !m_horizontalBarShown && area.x >= 0.0f && m_contentSize.x > m_viewport.x)
        {
            m_horizontalBarShown = true;
            m_horizontalGapShown = m_horizontalBarGap;
            const float h = m_horizontalBarGap + m_horizontalBarThickness;
            if (area.y == -1.0f)
            {
                m_contentSize.y += h;
                m_preferredSize.y += h;
                m_minSize.y += h;
                if (m_maxSize.y != -1.0f)
                    m_maxSize.y += h;
            }
            else
                m_viewport.y -= h;
        }
    }
    if (m_verticalBarShown)
        m_verticalThumbHalf = (m_viewport.y + m_horizontalGapShown - 4.0f) / (2.0f * m_contentSize.y / m_viewport.y);
    else
        m_scrollFraction.y = 0.0f;
    if (m_horizontalBarShown)
        m_horizontalThumbHalf = (m_viewport.x + m_verticalGapShown - 4.0f) / (2.0f * m_contentSize.x / m_viewport.x);
    else
        m_scrollFraction.x = 0.0f;
}

Vec2 CUIContainer::SizePrefferedWithoutScrollbars() const
{
    return Vec2(m_preferredSize.x + (m_verticalBarShown ? m_verticalBarThickness + m_verticalGapShown : 0.0f),
                m_preferredSize.y + (m_horizontalBarShown ? m_horizontalBarThickness + m_horizontalGapShown : 0.0f));
}

Vec2 CUIContainer::ScrollOffset() const
{
    return Vec2((m_contentSize.x - m_viewport.x) * m_scrollFraction.x,
                (m_contentSize.y - m_viewport.y) * m_scrollFraction.y);
}

bool CUIContainer::IsChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical,
                                  bool always) const
{
    const Vec2 s = ScrollOffset();
    if (always || (m_verticalBarShown && vertical))
    {
        if (position.y > s.y + m_viewport.y || s.y > position.y + size.y)
            return false;
    }
    if (always || (m_horizontalBarShown && horizontal))
    {
        if (s.x > position.x + size.x || position.x > s.x + m_viewport.x)
            return false;
    }
    return true;
}

bool CUIContainer::IsWholeChildVisible(const Vec2& position, const Vec2& size) const
{
    const Vec2 s = ScrollOffset();
    return position.y >= s.y && position.y + size.y <= s.y + m_viewport.y && position.x >= s.x &&
           position.x + size.x <= s.x + m_viewport.x;
}

void CUIContainer::EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical)
{
    Vec2 s = ScrollOffset();
    bool scrolled = false;
    if (m_verticalBarShown && vertical)
    {
        s.y = ScrollToSpan(s.y, m_viewport.y, position.y, size.y);
        scrolled = true;
    }
    if (m_horizontalBarShown && horizontal)
    {
        s.x = ScrollToSpan(s.x, m_viewport.x, position.x, size.x);
        scrolled = true;
    }
    if (scrolled)
        m_scrollFraction = Vec2(ScrollFraction(s.x, m_contentSize.x - m_viewport.x),
                                ScrollFraction(s.y, m_contentSize.y - m_viewport.y));
    if (m_parent)
        m_parent->EnsureChildVisible(m_layoutPosition, m_layoutSize, horizontal, vertical);
}

Vec2 CUIContainer::GetChildGlobalPosition(Ptr<CUIItem> child)
{
    const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
    if (!record)
        return Vec2(0.0f, 0.0f);
    const Vec2 origin = m_parent ? m_parent->GetChildGlobalPosition(Ptr<CUIItem>(this)) : Vec2(0.0f, 0.0f);
    return origin + record->second.m_cellPosition + record->second.m_itemPosition - ScrollOffset();
}

// --- Drawing ---

Rect CUIContainer::ClipRectangle(const Vec2& position, const Vec2& size, const Rect* clip)
{
    int32_t left = static_cast<int32_t>(position.x);
    int32_t top = static_cast<int32_t>(position.y);
    int32_t right = static_cast<int32_t>(position.x + size.x);
    int32_t bottom = static_cast<int32_t>(position.y + size.y);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (!clip)
        return Rect{left, top, right, bottom};
    if (bottom < clip->m_top || top > clip->m_bottom || left > clip->m_right || right < clip->m_left)
        return Rect{0, 0, 0, 0};
    return Rect{std::max(left, clip->m_left), std::max(top, clip->m_top), std::min(right, clip->m_right),
                std::min(bottom, clip->m_bottom)};
}

void CUIContainer::SetScissor(const Rect& clip)
{
    const int32_t height = static_cast<int32_t>(GRender.m_outputHeight);
    const Rect turned{clip.m_left, height - clip.m_bottom, clip.m_right, height - clip.m_top};
    GLineRender.SetScissorTest(&turned);
}

void CUIContainer::SetScissor(const Rect& clip, SKeptScissor& kept)
{
    if (kept.m_valid && GLineRender.m_scissorEnabled && GLineRender.m_scissorRect == kept.m_set)
        return;
    SetScissor(clip);
    kept.m_set = GLineRender.m_scissorRect;
    kept.m_valid = true;
}

float CUIContainer::ThumbCentre(float half, float fraction, float length)
{
    return half + ThumbInset + fraction * (length - 2.0f * half - 2.0f * ThumbInset);
}

void CUIContainer::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIContainer::Precalculate(size);
    CUIItem::Render(position, size, clip);
    SetScissor(ClipRectangle(position, size, clip));
    if (!m_style.IsEmpty())
    {
        if (Ptr<CUIWindowSkin> skin = GetSkin())
            skin->RenderStyle(m_style, position, size, ColourWhite);
    }
    if (m_verticalBarShown)
        RenderBar(position + Vec2(m_viewport.x + m_verticalGapShown, 0.0f),
                  Vec2(m_verticalBarThickness, m_viewport.y + m_horizontalGapShown), true);
    if (m_horizontalBarShown)
        RenderBar(position + Vec2(0.0f, m_viewport.y + m_horizontalGapShown),
                  Vec2(m_viewport.x + m_verticalGapShown, m_horizontalBarThickness), false);
}

// One bar and its thumb, each from its skin style or, without one, as an
// outline in the faded primary colour.
void CUIContainer::RenderBar(const Vec2& bar, const Vec2& barSize, bool vertical)
{
    const unsigned colour = GetSkinColor(SKIN_COLOUR_PRIMARY);
    const auto outline = [this, colour](const Vec2& a, const Vec2& b)
    {
        GLineRender.DrawRect2D(MakeColor(colour), CUIForms::GlobalToViewportPosition(a, true),
                               CUIForms::GlobalToViewportPosition(b, true), SortGroupUI);
    };
    if (!RenderSkinStyle(vertical ? GUISkinStyleScrollVerticalBg : GUISkinStyleScrollHorizontalBg, bar, barSize,
                         colour))
        outline(bar, bar + barSize);
    if (vertical)
    {
        const float h = m_verticalThumbHalf;
        const float c = ThumbCentre(h, m_scrollFraction.y, barSize.y);
        const Vec2 thumb(bar.x, bar.y + c - h);
        if (!RenderSkinStyle(GUISkinStyleScrollVerticalButton, thumb, Vec2(barSize.x, 2.0f * h), colour))
            outline(Vec2(bar.x + ThumbInset, bar.y + c - h), Vec2(bar.x + barSize.x - ThumbInset, bar.y + c + h));
    }
    else
    {
        const float h = m_horizontalThumbHalf;
        const float c = ThumbCentre(h, m_scrollFraction.x, barSize.x);
        const Vec2 thumb(bar.x + c - h, bar.y);
        if (!RenderSkinStyle(GUISkinStyleScrollHorizontalButton, thumb, Vec2(2.0f * h, barSize.y), colour))
            outline(Vec2(bar.x + c - h, bar.y + ThumbInset), Vec2(bar.x + c + h, bar.y + barSize.y - ThumbInset));
    }
}

// --- The skin's drawing of a named style ---

bool CUIWindowSkin::RenderStyle(String name, const Vec2& position, const Vec2& size, unsigned colour)
{
    TMap<String, CSkinStyle>::ElementType* style = m_styles.Find(name);
    if (!style)
        return false;
    return style->second.Render(position, size, colour, Ptr<CUIWindowSkin>(this));
}
