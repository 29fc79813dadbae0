#pragma once
// CUIContainer: the item that holds other items. It keeps a record per child
// and orders the children by an integer order key (the order of focus
// moves), scrolls its content inside a viewport with a vertical and a
// horizontal scroll bar, and draws its background and bars. It does not
// arrange its children: a layout derived from it fills each child's record
// and the content size in its placement pass, then calls CalculateViewport.
//
// Frames: the container's own frame has (0, 0) at its top-left on screen.
// With the scroll offset S = ((content - viewport) x fraction) per axis, an
// own point p is the content point p + S, and a content point q is the child
// point q - cell position - item position.
//
// Failure: AddChild refuses an item that has a parent and a key in use;
// RemoveChild refuses an item that is no child. Thread-safety: main thread.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/log/Assert.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIItem.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

// Aligned to a cache line, so that what a walk over the children reads of
// the container (its first fields and the map's counter) lies in one line.
class alignas(64) CUIContainer : public virtual CUIItem
{
public:
    // The record of one child, in content coordinates.
    class CChildInfo
    {
    public:
        Ptr<CUIItem> m_item;
        Vec2 m_cellSize{0.0f, 0.0f};
        Vec2 m_cellPosition{0.0f, 0.0f};
        Vec2 m_itemSize{0.0f, 0.0f};
        Vec2 m_itemPosition{0.0f, 0.0f}; // offset from the cell's top-left
        int32_t m_order = -1;
    };

    // A child as a walk over the children reads it: the item itself, for a
    // child that is a container that container, and what the last asking of
    // its gates through the link found. Packed in the records' order, 16
    // bytes each, so that a walk over the children's gates reads one array.
    class CChildLink
    {
    public:
        // Made by its container, not current at the container's gates key.
        CChildLink(CUIItem* item, uint32_t gatesKey)
            : m_item(item)
            , m_currentKey(gatesKey - 1)
        {
        }
        CUIItem* m_item;
        // The child as a container, or null; found at the first asking.
        CUIContainer* Container()
        {
            if (m_containerOffset == Unresolved)
            {
                CUIContainer* container = dynamic_cast<CUIContainer*>(m_item);
                m_containerOffset =
                    container
                        ? static_cast<int32_t>(reinterpret_cast<char*>(container) - reinterpret_cast<char*>(m_item))
                        : 0;
            }
            if (m_containerOffset == 0)
                return nullptr;
            return reinterpret_cast<CUIContainer*>(reinterpret_cast<char*>(m_item) + m_containerOffset);
        }

    private:
        friend class CUIContainer;
        // Where the child's container part lies from its item part: 0 for a
        // child that is no container (the two parts of a container never
        // share an address), Unresolved until Container looked.
        static constexpr int32_t Unresolved = std::numeric_limits<int32_t>::min();
        // The container's gates key when both of the child's passes were
        // last found current, at the area of its last placement pass; a key
        // already passed (the key only moves on) while they were not.
        uint32_t m_currentKey;
        int32_t m_containerOffset = Unresolved;
    };
    using TChildLinks = TDynArray<CChildLink, TaggedAllocator<MEMTAG_FORMS>>;

    using TChildInfoMap = TMap<Ptr<CUIItem>, CChildInfo, TaggedAllocator<MEMTAG_MAP>, CUIItemPtrLess>;
    using TOrderMap = TMap<int32_t, Ptr<CUIItem>, TaggedAllocator<MEMTAG_MAP>>;

private:
    // First, in one cache line with the map's modification counter: a walk
    // over the links reads the four of them. The notes' gates key is moved
    // on by each new version of the container, each GatesChanged of a child
    // and each placement pass that runs (MoveGatesKey): the links' answers
    // hold while it stays. Their records' stamp is m_childInfo's
    // modification counter the records match, and beside them the children
    // whose versions moved since the last walk of their size passes
    // (NoteChildMoved).
    SChildNotes m_notes;
    TChildLinks m_links; // m_records' children, index for index

public:
    CUIContainer() { m_gatesKey.m_notes = &m_notes; }
    ~CUIContainer() override { m_gatesKey.m_notes = nullptr; }
    // The item part keeps where the gates key lies: a container is not
    // copied.
    CUIContainer(const CUIContainer&) = delete;
    CUIContainer& operator=(const CUIContainer&) = delete;

    // --- Children ---
    // False for an item that has a parent or a key in use.
    bool AddChild(Ptr<CUIItem> child, int order);
    // Moves the focus on when the child holds it; false for no child.
    bool RemoveChild(Ptr<CUIItem> child);
    bool HasChild(Ptr<CUIItem> child) const;
    // The records in m_childInfo's order, as pointers into the map: a walk
    // of them copies no child reference. Kept in step by AddChild and
    // RemoveChild and brought up to date after any other change of the map's
    // children; valid until the children change again.
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& ChildRecords()
    {
        if (m_notes.m_recordsStamp == m_childInfo.ModificationCounter())
            return m_records;
        return MakeRecords();
    }
    // The children's links, one for each of ChildRecords' records at the
    // same index; kept and made anew with them.
    TChildLinks& ChildLinks()
    {
        if (m_notes.m_recordsStamp != m_childInfo.ModificationCounter())
            MakeRecords();
        return m_links;
    }
    // Calls visit(child) for every child in record order, over the links. A
    // visit that changes the children makes the walk go on over the map
    // after the child it visited; a visit that answers a bool tells with
    // false that it changed nothing.
    template <class FVisit>
    void ForEachChild(FVisit&& visit);
    // A child's size pass, with its version test asked without the call:
    // every size pass answers false at once for a version it has seen.
    static bool ChildSizePass(CUIItem& child)
    {
        return child.m_version != child.m_sizeVersion && child.PrecalculateSize();
    }
    // The same for a child's placement pass in an area: every placement pass
    // answers false at once for a version and an area it has seen.
    static bool ChildPlacementPass(CUIItem& child, const Vec2& area)
    {
        return (child.m_version != child.m_layoutVersion || !(area == child.m_precalculatedSize)) &&
               child.Precalculate(area);
    }
    // Both passes of a child in an area through its link; the number that
    // ran. A child found current answers from the link, asked at the area of
    // its last placement pass, while nothing has reached its gates since:
    // every change of them moves the container's gates key (a new version
    // of the container, or a child's GatesChanged), so the answer is the
    // gates' own.
    // A pass that changes the children leaves the links to be made anew:
    // the link is not used again.
    int ChildPasses(CChildLink& link, const Vec2& area)
    {
        if (link.m_currentKey == m_notes.m_gatesKey && area == link.m_item->m_precalculatedSize) [[likely]]
            return 0;
        return ChildPassesRead(link, area);
    }
    // A child's passes as a frame asks them, just before its layout draws it
    // in that area: through the child's link when the walk has one, else of
    // the child's own gates (a walk that went on over the map after a change
    // of the children). Every layout's drawing asks each child it draws so;
    // the number that ran.
    int DrawnChildPasses(CChildLink* link, CUIItem& child, const Vec2& area)
    {
        if (link)
            return ChildPasses(*link, area);
        return (ChildSizePass(child) ? 1 : 0) + (ChildPlacementPass(child, area) ? 1 : 0);
    }
    // The same for the child under a record index (ChildRecords current)
    // drawn in the area its record gives it, its item size. A link found
    // current answers without the record or the child being read: the
    // records' item sizes are written only by the container's placement
    // passes (or with a move of the key after them), and each placement pass
    // that runs moves the gates key.
    int DrawnChildPasses(uint32_t index)
    {
        CChildLink& link = m_links[index];
        if (link.m_currentKey == m_notes.m_gatesKey) [[likely]]
        {
            IRONVALE_ASSERT(link.m_item->m_precalculatedSize == m_records[index]->m_itemSize);
            return 0;
        }
        return ChildPassesRead(link, m_records[index]->m_itemSize);
    }
    // The link of a child, or null for an item that is no child.
    CChildLink* LinkOf(const CUIItem* child);
    // Forgets every child (destroying them when asked); no change mark, and
    // the children keep their parent links.
    void Clear(bool destroyChildren);

    // --- Item operations ---
    void Destroy() override;
    const char* GetClassName() const override { return "CUIContainer"; }
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& area) override;
    bool IsExpandable() override { return false; }
    // Background and scroll bars; the scissor stays set for the children.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    void NotVisibleInContainer() override;
    bool IsSingleControl() override { return false; }
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override;
    Vec2 GetChildGlobalPosition(Ptr<CUIItem> child) override;

    // --- Focus and input (UIContainerInput.cpp) ---
    // Focuses the first child that takes the focus unless one is remembered.
    void OnGotFocus(bool ensureVisible) override;
    void OnLostFocus() override;
    // Remembers the child, unfocusing the previous branch on the way up.
    void ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible) override;
    // Moves on from the child in key order; no candidate passes the move to
    // the parent (a root focuses itself). There is no wrap-around.
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override;
    bool FocusLast(bool ensureVisible) override;
    bool AllowFocus() override;
    // The deepest focused single control, or null.
    Ptr<CUIItem> GetControlWithFocus() override;
    bool OnCharEvent(int character) override;
    bool OnKeyEvent(int key, bool down) override;
    // Page keys and the wheel move the vertical bar by 90 units; without a
    // bar the parent is asked, and a root takes only those four keys.
    bool OnKeyScroll(int key, bool down) override;
    // Positions in the container's own frame.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetSincePress) override;
    void OnMouseEnter(Vec2 position) override;
    void OnMouseLeave() override;
    // The hit test: the first child (pointer order) whose cell holds the
    // point; childPosition is the point in that child's frame.
    bool GetChildHovered(Vec2 position, Vec2& childPosition);

    // --- Viewport ---
    // Decides the scroll bars and the viewport from the content size; a
    // negative area component leaves that axis unlimited, exactly -1 makes
    // the container grow by a bar instead of the viewport shrinking.
    void CalculateViewport(const Vec2& area);
    Vec2 SizePrefferedWithoutScrollbars() const;
    bool IsChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical, bool always) const;
    bool IsWholeChildVisible(const Vec2& position, const Vec2& size) const;
    // The scroll offset S.
    Vec2 ScrollOffset() const;
    // The clip rectangle of a drawing at position and size: whole pixels,
    // ordered, limited to clip (none when they do not overlap).
    static Rect ClipRectangle(const Vec2& position, const Vec2& size, const Rect* clip);
    // Sets the line renderer's scissor to a clip rectangle in screen rows
    // counted from the top: the rows are turned like drawn points
    // (GlobalToViewportPosition), since the scissor counts them as the
    // drawing calls do.
    static void SetScissor(const Rect& clip);
    // One clip set again and again during a walk of children: the scissor
    // it gave, once set.
    struct SKeptScissor
    {
        Rect m_set{0, 0, 0, 0};
        bool m_valid = false;
    };
    // SetScissor(clip) unless the line renderer's scissor still is what this
    // clip gave through kept (a child's drawing may have changed it); every
    // later batch takes the same scissor either way. The clip must stay the
    // same for one kept.
    static void SetScissor(const Rect& clip, SKeptScissor& kept);
    // A drawn thumb stays this far inside each end of its track.
    static constexpr float ThumbInset = 2.0f;
    // The drawn thumb centre along a track of length L.
    static float ThumbCentre(float half, float fraction, float length);

    // --- Fields, in declaration order ---
    Vec2 m_contentSize{0.0f, 0.0f};
    TChildInfoMap m_childInfo;
    TOrderMap m_order;        // children by ascending order key
    TOrderMap m_reverseOrder; // the same keyed by the negated key: last to first
    int32_t m_focusOrder = -1;
    Ptr<CUIItem> m_pressedChild;
    Ptr<CUIItem> m_hoveredChild;
    Ptr<CUIItem> m_mouseOverChild;
    bool m_allowVerticalScroll = true;
    bool m_allowHorizontalScroll = true;
    bool m_verticalBarShown = false;
    bool m_horizontalBarShown = false;
    Vec2 m_viewport{0.0f, 0.0f};
    Vec2 m_scrollFraction{0.0f, 0.0f};
    bool m_draggingVertical = false;
    bool m_draggingHorizontal = false;
    float m_dragStartHorizontal = 0.0f;
    float m_dragStartVertical = 0.0f;
    bool m_inputWhenReadOnly = false;
    float m_verticalBarThickness = 16.0f;
    float m_horizontalBarThickness = 16.0f;
    float m_verticalThumbHalf = 0.0f;
    float m_horizontalThumbHalf = 0.0f;
    float m_verticalGapShown = 0.0f;
    float m_horizontalGapShown = 0.0f;
    float m_horizontalBarGap = 6.0f;
    float m_verticalBarGap = 6.0f;
    uint32_t m_colorPrimary = 0;
    uint32_t m_colorPrimaryReadOnly = 0;

protected:
    // The records' index of the first child not below item (ChildRecords
    // current).
    uint32_t RecordIndex(const CUIItem* item) const;
    // The size pass's own share: the version gate, then the skin's bars and
    // colours; false when the version is the one the last pass saw.
    bool PrecalculateOwnSize();
    // Every child's size pass, in record order. Only the child noted as
    // moved is asked while the children are those of the last walk, which
    // left every other one's gate current: a size pass does nothing for a
    // version it has seen.
    void PrecalculateChildSizes();
    // Both order maps made anew from the records, after a layout renumbered
    // them; the records' keys must be distinct.
    void RefillOrderMaps();
    // RemoveChild of many children at once, in time linear in the children:
    // none of them may hold the container's focus.
    void RemoveChildren(const TDynArray<Ptr<CUIItem>>& children);
    // Lets the records be made anew at their next use instead of kept in
    // step child by child: before adding many children, each insertion
    // would move the records after it.
    void ForgetRecords() { m_notes.m_recordsStamp = 0; }

private:
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& MakeRecords();
    // ChildPasses asked of the child itself; the link keeps what it found.
    int ChildPassesRead(CChildLink& link, const Vec2& area);
    void RebuildOrderMaps();
    // The checked trees' test of one child's links and keys (no-op elsewhere).
    void CheckChild(const CChildInfo& record) const;
    // The checked trees' test that every child's size gate holds (no-op
    // elsewhere).
    void CheckChildSizes();

    TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>> m_records;
    // What RebuildOrderMaps last found in step: the records' keys and
    // children and the three maps' modification counters.
    uint64_t m_orderFingerprint = 0;
    uint32_t m_orderStamps[3] = {0, 0, 0};
    // m_childInfo's modification counter when the last walk of the
    // children's size passes began (m_notes holds the children whose
    // versions moved since).
    uint32_t m_sizedChildren = 0;

    // The child under a key, or null.
    Ptr<CUIItem> ChildAt(int32_t order) const;
    // Stores the key, unfocusing the child remembered before when it is
    // another one.
    void RememberFocus(int32_t order);
    // Read-only and not taking input while read-only.
    bool InputBlocked() const { return m_readOnly && !m_inputWhenReadOnly; }
    // A point of the own frame in the child's frame.
    Vec2 ChildPoint(const CChildInfo& record, const Vec2& position) const;
    void RenderBar(const Vec2& barPosition, const Vec2& barSize, bool vertical);
};

template <class FVisit>
void CUIContainer::ForEachChild(FVisit&& visit)
{
    // The links stay in place until a visit changes the children, and the
    // walk leaves them at the first that does.
    const TChildLinks& links = ChildLinks();
    const uint32_t stamp = m_childInfo.ModificationCounter();
    for (const CChildLink *link = links.begin(), *end = links.end(); link != end; ++link)
    {
        CUIItem* visited = link->m_item;
        if constexpr (std::is_same_v<decltype(visit(*visited)), bool>)
        {
            if (!visit(*visited))
                continue;
        }
        else
            visit(*visited);
        if (m_childInfo.ModificationCounter() == stamp)
            continue;
        for (TChildInfoMap::iterator it(m_childInfo); !it.IsEnd(); ++it)
        {
            if (std::less<const CUIItem*>()(visited, it->first.Get()))
                visit(*it->second.m_item);
        }
        return;
    }
}
