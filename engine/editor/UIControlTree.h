#pragma once
// CUIControlTree: a simple tree in an outlined frame, placed in editor grids
// like any other editor control. The composite's integer value is the id of
// the selected item (-1 for none), and the inner tree is bound to that same
// storage, so its selection and the composite's value are one variable.
// Users rename, remove and query items on the inner tree directly. Its
// selections, keys and expansions reach the composite's own observers with
// the composite as the control.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlSimpleTree.h"

#include <cstdint>

class CUIControlTree : public TUIComposite<CUIContainerOrder>
{
public:
    CUIControlTree();

    // The frame's tear-down, then the inner tree's.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlTree"; }
    // At least 16 widest glyphs by 4 font heights.
    bool PrecalculateSize() override;
    // The grid, then the two-colour outline under the clip.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Its own operations, in slot order ---
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool down) override;
    void OnTreeControlExpand(Ptr<CUIControl> control, int item, bool open) override;
    void OnHintSet() override;
    void OnReadOnlyChanged() override;
    // The empty string: no control type of its own.
    String GetControlType() override { return String(); }

    // A new item under the parent (a top-level one for -1 or an unknown
    // id); its id.
    int32_t AddItem(String caption, int32_t parent) { return m_tree->AddItem(caption, parent); }

    // --- Fields, in declaration order ---
    Ptr<CUIControlSimpleTree> m_tree;
};
