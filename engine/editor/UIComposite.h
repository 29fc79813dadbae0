#pragma once
// TUIComposite: the frame of the composite editor controls. A composite is
// one item that is at the same time a layout container of ordinary controls
// (its first base, whose table of operations is the primary one) and one
// value control that owners bind, observe, make read-only and give a hint,
// like any plain control; it hears its children through its item-observer
// half. CUIContainer and CUIControl both derive virtually from CUIItem, so
// the two halves share one position, parent, focus, read-only flag,
// observer list and reference count.
//
// The frame gives the final version of every item operation both halves
// override: the container's. So keys, characters, clicks, moves and focus
// go to the children, GetControlWithFocus answers the focused child (not the
// composite), and the layout and drawing are the grid's. A composite answers
// IsSingleControl true (its parent scrolls it into view whole; the debug
// outline draws it as one control) and IsExpandable false, whatever its
// children answer. Each class declares only its own operations.
//
// Owners never see the children: a composite tells its own observers of a
// change of any child, with itself as the control.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>
#include <initializer_list>

template <class TContainer>
class TUIComposite : public TContainer, public CUIControl, public CUIItemObserver
{
public:
    template <class... TArgs>
    TUIComposite(CUIControl::EValueType type, TArgs&&... containerArgs)
        : TContainer(static_cast<TArgs&&>(containerArgs)...)
        , CUIControl(type)
    {
    }

    // The grid's tear-down (its children with it), then the shared item's;
    // a class's own tear-down follows in its override.
    void Destroy() override
    {
        CUIContainerGrid::Destroy();
        CUIItem::Destroy();
    }
    const char* GetClassName() const override = 0;
    bool PrecalculateSize() override { return CUIContainerGrid::PrecalculateSize(); }
    bool Precalculate(const Vec2& area) override { return CUIContainerGrid::Precalculate(area); }
    void Render(Vec2 position, Vec2 size, Rect* clip) override { CUIContainerGrid::Render(position, size, clip); }
    void OnGotFocus(bool ensureVisible) override { CUIContainer::OnGotFocus(ensureVisible); }
    void OnLostFocus() override { CUIContainer::OnLostFocus(); }
    Ptr<CUIItem> GetControlWithFocus() override { return CUIContainer::GetControlWithFocus(); }
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, CUIItem::ENextFocusType type) override
    {
        return CUIContainer::FocusNextChild(from, forward, type);
    }
    bool OnCharEvent(int character) override { return CUIContainer::OnCharEvent(character); }
    bool OnKeyEvent(int key, bool down) override { return CUIContainer::OnKeyEvent(key, down); }
    bool OnMouseClicked(Vec2 position, bool down) override { return CUIContainer::OnMouseClicked(position, down); }
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override
    {
        return CUIContainer::OnMouseMove(position, offsetFromPress);
    }
    bool OnKeyScroll(int key, bool down) override { return CUIContainer::OnKeyScroll(key, down); }
    void OnMouseEnter(Vec2 position) override { CUIContainer::OnMouseEnter(position); }
    void OnMouseLeave() override { CUIContainer::OnMouseLeave(); }
    bool IsExpandable() override { return false; }
    bool IsSingleControl() override { return true; }
    // The shared item's debug outline, as for a plain control.
    void PostRender(Vec2 position, Vec2 size, Rect* clip) override { CUIItem::PostRender(position, size, clip); }

protected:
    // The composite's hint into each child, in order (a child's own hint
    // replaced only when it differs), each then told with OnHintSet.
    void PassHint(std::initializer_list<CUIControl*> children)
    {
        for (CUIControl* child : children)
        {
            if (child->m_hint != CUIControl::m_hint)
                child->m_hint = CUIControl::m_hint;
            child->OnHintSet();
        }
    }
    // The composite's own observers hear that a child changed the shared
    // value, with the composite as the control; ValueChanged is not run (the
    // child has written the shared storage already).
    void TellObservers()
    {
        const Ptr<CUIControl> self(this);
        for (uint32_t i = 0; i < CUIItem::m_observers.Count(); ++i)
            CUIItem::m_observers[i]->OnControlValueChanged(self);
    }
};
