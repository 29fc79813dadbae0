// The container's focus and input: which child holds the focus and how it
// moves, keys and characters to the focused child, the mouse to the child
// under it, and the scroll bars' answers to the page keys, the wheel, clicks
// and thumb drags.
//
// Invariant: m_focusOrder is -1 or the key of the remembered child; every
// scroll fraction stays within 0 ... 1.
#include "core/log/Assert.h"
#include "engine/input/Client.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// OnKeyScroll handles the page and wheel codes as pairs, one step each way. The left button code
// is only polled while the mouse moves, and the double click code is the one key OnKeyEvent ties
// to the cursor's position.
constexpr int KeyPageDown = 142;
constexpr int KeyPageUp = 143;
constexpr int KeyMouseLeft = 164;
constexpr int KeyDoubleClick = 165;
constexpr int KeyWheelDown = 170;
constexpr int KeyWheelUp = 171;
// One scroll step, in content units.
constexpr float ScrollStep = 90.0f;
// A click on the track beside the thumb, as a fraction of the range.
constexpr float TrackClickStep = 0.15f;

// Limited to 0 ... 1; not a number (a track too short to drag on) gives 0.
float Limit01(float fraction)
{
    // std::clamp would hand a NaN back, since every comparison with it is false, and the scroll
    // fraction would then keep it. A division of a non-zero value by a zero range gives an
    // infinity instead, which the clamp turns into 0 or 1.
    if (std::isnan(fraction))
        return 0.0f;
    return std::clamp(fraction, 0.0f, 1.0f);
}

void HideHint() { GUIFormsManager.SetHint(UniString(), -1.0f, Vec2(-9999.0f, -9999.0f)); }

bool IsScrollKey(int key) { return key == KeyPageDown || key == KeyPageUp || key == KeyWheelDown || key == KeyWheelUp; }

// Whether a point of the child's frame lies on the child itself.
bool OnItem(const Vec2& point, const Vec2& itemSize)
{
    // The edges count as on the item. Hits are found by cell, so a point in the margin between
    // cell and item fails here.
    return !(point.x < 0.0f || point.y < 0.0f || point.x > itemSize.x || point.y > itemSize.y);
}
} // namespace

// --- Helpers ---

Ptr<CUIItem> CUIContainer::ChildAt(int32_t order) const
{
    // -1 means no child is remembered. A key without an entry also gives an empty pointer, so
    // callers test the result before using it.
    if (order == -1)
        return Ptr<CUIItem>();
    const TOrderMap::ElementType* entry = m_order.Find(order);
    return entry ? entry->second : Ptr<CUIItem>();
}

void CUIContainer::RememberFocus(int32_t order)
{
    // The previous child loses its focus while m_focusOrder still names it. Remembering the same
    // key again sends it nothing, and -1 releases the child without naming a new one.
    if (m_focusOrder != -1 && m_focusOrder != order)
    {
        if (Ptr<CUIItem> previous = ChildAt(m_focusOrder))
            previous->SetFocus(false, true);
    }
    // The focus chain: the key remembered is a child's.
    IRONVALE_ASSERT(order == -1 || m_order.Find(order));
    m_focusOrder = order;
}

Vec2 CUIContainer::ChildPoint(const CChildInfo& record, const Vec2& position) const
{
    // From the container's frame to the child's item. With a ScrollOffset of (0, 30), a cell at
    // (100, 50) and the item at (4, 2) in it, the point (110, 40) becomes (6, 18). GetChildHovered
    // computes the same value, so presses, moves and releases agree.
    return position + ScrollOffset() - record.m_cellPosition - record.m_itemPosition;
}

// --- Focus ---

void CUIContainer::OnGotFocus(bool ensureVisible)
{
    CUIItem::OnGotFocus(ensureVisible);
    // A remembered child means the focus came from below or was set already, so it is not handed
    // to the first child that would take it.
    if (m_focusOrder != -1)
        return;
    for (TOrderMap::const_iterator it(m_order); !it.IsEnd(); ++it)
    {
        const Ptr<CUIItem> child = it->second;
        if (child->SetFocus(true, ensureVisible))
        {
            m_focusOrder = it->first;
            return;
        }
    }
}

void CUIContainer::OnLostFocus()
{
    CUIItem::OnLostFocus();
    if (m_focusOrder == -1)
        return;
    if (Ptr<CUIItem> child = ChildAt(m_focusOrder))
        child->SetFocus(false, true);
    m_focusOrder = -1;
}

void CUIContainer::ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible)
{
    const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
    // A newly focused child is remembered before the container takes the focus itself, because
    // OnGotFocus leaves the choice alone once a key is set. The news then climbs to the parent,
    // which does the same.
    if (record && record->second.m_order != m_focusOrder)
    {
        RememberFocus(record->second.m_order);
        if (!m_hasFocus)
            SetFocus(true, ensureVisible);
        if (m_parent)
            m_parent->ChildGotFocus(Ptr<CUIItem>(this), ensureVisible);
        return;
    }
    // Reached when the child is already remembered or has no record here. The parent is told only
    // if it lacks the focus, which ends the climb along a chain that is already focused.
    if (m_parent && !m_parent->m_hasFocus)
        m_parent->ChildGotFocus(Ptr<CUIItem>(this), ensureVisible);
}

bool CUIContainer::AllowFocus()
{
    for (TOrderMap::const_iterator it(m_order); !it.IsEnd(); ++it)
    {
        if (it->second->AllowFocus())
            return true;
    }
    return false;
}

bool CUIContainer::FocusLast(bool)
{
    // The reverse map runs from the highest key down.
    for (TOrderMap::const_iterator it(m_reverseOrder); !it.IsEnd(); ++it)
    {
        const Ptr<CUIItem> child = it->second;
        // A nested container is asked for its own last child, so moving backwards enters it from
        // its end. The reverse map holds negated order keys, hence the sign change when the key is
        // remembered.
        if (child->FocusLast(true))
        {
            RememberFocus(-it->first);
            return true;
        }
    }
    return false;
}

bool CUIContainer::FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type)
{
    const Ptr<CUIItem> self(this);
    if (from)
        from->SetFocus(false, true);
    // The hooks get the first say for vertical and horizontal moves. When one answers true, the
    // search among the children is skipped and this container gives up the focus.
    const bool hooked =
        (type == Vertical && FocusNextVertical(forward)) || (type == Horizontal && FocusNextHorizontal(forward));
    if (hooked)
    {
        SetFocus(false, true);
        return true;
    }
    const int32_t remembered = m_focusOrder;
    if (forward)
    {
        for (TOrderMap::const_iterator it(m_order); !it.IsEnd(); ++it)
        {
            // Children up to and including the remembered one are passed over. With 1024
            // remembered, the keys 0 and 1024 are skipped and 1025 is tried first. With -1 every
            // child is a candidate.
            if (remembered != -1 && it->first <= remembered)
                continue;
            const Ptr<CUIItem> child = it->second;
            if (child->SetFocus(true, true))
            {
                RememberFocus(it->first);
                return true;
            }
        }
    }
    else
    {
        for (TOrderMap::const_iterator it(m_reverseOrder); !it.IsEnd(); ++it)
        {
            // The same test on negated keys. With 1025 remembered, -2048 and -1025 are skipped and
            // -1024, the child before it, is tried first.
            if (remembered != -1 && it->first <= -remembered)
                continue;
            const Ptr<CUIItem> child = it->second;
            if (child->FocusLast(true))
            {
                RememberFocus(-it->first);
                return true;
            }
        }
    }
    // No child further on took the focus. The key is dropped so that a later entry starts afresh,
    // and the parent continues the search from this container. A root asks for the focus itself,
    // and OnGotFocus then finds no remembered key to stop it.
    m_focusOrder = -1;
    if (m_parent)
        return m_parent->FocusNextChild(self, forward, type);
    return SetFocus(true, true);
}

Ptr<CUIItem> CUIContainer::GetControlWithFocus()
{
    const Ptr<CUIItem> child = ChildAt(m_focusOrder);
    if (!child)
        return Ptr<CUIItem>();
    // Descends through nested containers until a single control is found. The result is empty when
    // a container on the way remembers no child.
    return child->IsSingleControl() ? child : child->GetControlWithFocus();
}

// --- Keys and characters ---

bool CUIContainer::OnKeyScroll(int key, bool down)
{
    // Without a vertical bar the key climbs to the nearest ancestor that shows one.
    if (!m_verticalBarShown)
    {
        if (m_parent)
            return m_parent->OnKeyScroll(key, down);
        // A root takes the scroll keys only: every other key goes on to its
        // focused child.
        return IsScrollKey(key);
    }
    if (!down)
        return false;
    float step;
    if (key == KeyPageDown || key == KeyWheelDown)
        step = ScrollStep;
    else if (key == KeyPageUp || key == KeyWheelUp)
        step = -ScrollStep;
    else
        return false;
    const float range = m_contentSize.y - m_viewport.y;
    // The step is applied in content units and turned back into a fraction. With 1000 units of
    // content in a viewport of 400 the range is 600, so a step down from 0.5 gives (300 + 90) /
    // 600 = 0.65, and one from 0.95 gives 1.1, limited to 1.
    m_scrollFraction.y = Limit01((m_scrollFraction.y * range + step) / range);
    HideHint();
    return true;
}

bool CUIContainer::OnKeyEvent(int key, bool down)
{
    // Scrolling comes before the blocked test, so scroll keys work while the children's input is
    // blocked. OnCharEvent tests in the other order.
    if (OnKeyScroll(key, down))
        return true;
    if (InputBlocked())
        return false;
    const Ptr<CUIItem> child = ChildAt(m_focusOrder);
    if (!child)
        return false;
    // A double click counts only with the cursor over the focused child's item. Other keys reach
    // that child wherever the cursor is.
    if (key == KeyDoubleClick)
    {
        const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
        if (!record ||
            !PosInsideRect(GClient.GetCursorPosition(), GetChildGlobalPosition(child), record->second.m_itemSize))
            return false;
    }
    return child->OnKeyEvent(key, down);
}

bool CUIContainer::OnCharEvent(int character)
{
    if (InputBlocked())
        return false;
    if (OnKeyScroll(character, true))
        return true;
    const Ptr<CUIItem> child = ChildAt(m_focusOrder);
    return child && child->OnCharEvent(character);
}

// --- Mouse ---

bool CUIContainer::GetChildHovered(Vec2 position, Vec2& childPosition)
{
    m_hoveredChild = nullptr;
    const Vec2 q = position + ScrollOffset();
    for (TChildInfoMap::ElementType& entry : m_childInfo)
    {
        const CChildInfo& record = entry.second;
        const Vec2& cell = record.m_cellPosition;
        // The hit test uses the whole cell with its edges, so childPosition may lie outside the
        // item and callers that care check OnItem. Where two cells share an edge, the first in the
        // map's order wins.
        if (q.x < cell.x || q.y < cell.y || q.x > cell.x + record.m_cellSize.x || q.y > cell.y + record.m_cellSize.y)
            continue;
        childPosition = q - cell - record.m_itemPosition;
        const Ptr<CUIItem> child = record.m_item;
        m_hoveredChild = child;
        // Enter and leave are sent only when the child changes, the old child's leave before the
        // new child's enter.
        if (!(child == m_mouseOverChild))
        {
            if (m_mouseOverChild)
                m_mouseOverChild->OnMouseLeave();
            m_mouseOverChild = child;
            child->OnMouseEnter(childPosition);
        }
        return true;
    }
    return false;
}

void CUIContainer::OnMouseEnter(Vec2 position)
{
    // A child left over from an earlier visit is told to leave first, so the hover test below
    // sends a new enter even if the same child is hit.
    if (m_mouseOverChild)
    {
        const Ptr<CUIItem> left = m_mouseOverChild;
        m_mouseOverChild = nullptr;
        left->OnMouseLeave();
    }
    Vec2 childPosition;
    GetChildHovered(position, childPosition);
}

void CUIContainer::OnMouseLeave()
{
    if (!m_mouseOverChild)
        return;
    const Ptr<CUIItem> left = m_mouseOverChild;
    m_mouseOverChild = nullptr;
    left->OnMouseLeave();
}

bool CUIContainer::OnMouseClicked(Vec2 position, bool down)
{
    // A blocked container swallows clicks by answering true, whereas blocked keys and characters
    // are answered false.
    if (InputBlocked())
        return true;
    if (!down)
    {
        bool result = false;
        Vec2 p;
        // The release goes to the child that took the press, even if the cursor has left it, in
        // that child's own coordinates. If the child has since lost its record, nothing is sent.
        if (m_pressedChild)
        {
            const Ptr<CUIItem> pressed = m_pressedChild;
            m_pressedChild = nullptr;
            if (const TChildInfoMap::ElementType* record = m_childInfo.Find(pressed))
                result = pressed->OnMouseClicked(ChildPoint(record->second, position), false);
        }
        else if (GetChildHovered(position, p))
        {
            const Ptr<CUIItem> hovered = m_hoveredChild;
            result = hovered->OnMouseClicked(p, false);
        }
        m_draggingVertical = false;
        m_draggingHorizontal = false;
        return result;
    }

    m_pressedChild = nullptr;
    m_draggingVertical = false;
    m_draggingHorizontal = false;
    if (m_verticalBarShown && position.x > m_viewport.x + m_horizontalGapShown)
    {
        const float length = m_horizontalGapShown + m_viewport.y;
        const float h = m_verticalThumbHalf;
        // The thumb's centre travels between h and length - h. With a length of 400, h = 40 and a
        // fraction of 0.25 it is 40 + 0.25 x 320 = 120, so a press from 80 to 160 grabs the thumb
        // and one at 200 moves the fraction to 0.4.
        const float c = h + m_scrollFraction.y * (length - 2.0f * h);
        if (position.y >= c - h && position.y <= c + h)
        {
            m_dragStartVertical = c;
            m_draggingVertical = true;
        }
        else
        {
            const float step = position.y < c - h ? -TrackClickStep : TrackClickStep;
            m_scrollFraction.y = Limit01(m_scrollFraction.y + step);
            HideHint();
        }
        return true;
    }
    if (m_horizontalBarShown && position.y > m_viewport.y + m_verticalGapShown)
    {
        const float length = m_verticalGapShown + m_viewport.x;
        const float h = m_horizontalThumbHalf;
        const float c = h + m_scrollFraction.x * (length - 2.0f * h);
        if (position.x >= c - h && position.x <= c + h)
        {
            m_dragStartHorizontal = c;
            m_draggingHorizontal = true;
        }
        return true;
    }

    Vec2 p;
    if (!GetChildHovered(position, p))
        return false;
    const Ptr<CUIItem> child = m_hoveredChild;
    const TChildInfoMap::ElementType* record = m_childInfo.Find(child);
    if (!record)
        return false;
    // Order and size are copied before SetFocus, since focus handlers may change the children and
    // with them the record.
    const int32_t order = record->second.m_order;
    const Vec2 itemSize = record->second.m_itemSize;
    if (child->SetFocus(true, false))
        RememberFocus(order);
    // A press in the cell's margin may still focus the child, but it is not delivered and does not
    // capture the mouse.
    if (!OnItem(p, itemSize))
        return false;
    m_pressedChild = child;
    return child->OnMouseClicked(p, true);
}

bool CUIContainer::OnMouseMove(Vec2 position, Vec2 offsetSincePress)
{
    if (GClient.IsKeyDown(KeyMouseLeft))
    {
        if (m_draggingVertical)
        {
            const float h = m_verticalThumbHalf;
            // Computed from the centre at the press plus the whole offset since then, not from the
            // last move, so rounding does not add up and the thumb returns when the cursor does.
            // ThumbInset is taken off both ends of the track.
            m_scrollFraction.y = Limit01((m_dragStartVertical + offsetSincePress.y - h - ThumbInset) /
                                         (m_viewport.y + m_horizontalGapShown - 2.0f * h - 2.0f * ThumbInset));
            HideHint();
            return true;
        }
        if (m_draggingHorizontal)
        {
            const float h = m_horizontalThumbHalf;
            m_scrollFraction.x = Limit01((m_dragStartHorizontal + offsetSincePress.x - h - ThumbInset) /
                                         (m_viewport.x + m_verticalGapShown - 2.0f * h - 2.0f * ThumbInset));
            HideHint();
            return true;
        }
    }
    // While a child holds the press it gets every move that is not a bar drag, even outside its
    // cell, and no hover change is looked for.
    if (m_pressedChild)
    {
        const Ptr<CUIItem> pressed = m_pressedChild;
        const TChildInfoMap::ElementType* record = m_childInfo.Find(pressed);
        return record && pressed->OnMouseMove(ChildPoint(record->second, position), offsetSincePress);
    }
    Vec2 p;
    if (!GetChildHovered(position, p))
        return false;
    const Ptr<CUIItem> hovered = m_hoveredChild;
    const TChildInfoMap::ElementType* record = m_childInfo.Find(hovered);
    if (!record || !OnItem(p, record->second.m_itemSize))
        return false;
    return hovered->OnMouseMove(p, offsetSincePress);
}
