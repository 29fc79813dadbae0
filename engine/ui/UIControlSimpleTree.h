#pragma once
// CUIControlSimpleTree: a light, self-drawn tree of captioned items, each
// with an optional parent and an open state. The visible items are laid out
// depth first as text rows with a box marker and connector lines; a click on
// a caption selects the item (the control's int value is its id, -1 for
// none), a click on its box opens or closes it and tells the observers
// through OnTreeControlExpand.
//
// Ids come from one counter shared by every simple tree of the process; it
// only grows, so ids are never reused, not even after Clear. Every id sits
// in exactly one list, its parent's m_childIds or m_roots, while the item
// exists; an id whose item is gone (removed without the parent step, or
// before the next layout) is skipped by layout, drawing and the click test,
// and the next layout drops it from its list.
//
// Coordinates: control-local, y down; every point is offset by the drawn
// position and converted to the viewport just before drawing, into the UI's
// sort group. An item not drawn since the last layout has no caption
// position yet, so a click on its row changes nothing.
//
// Failure: unknown ids change nothing, answer false or -1; an unknown parent
// adds a root. Thread-safety: main thread only; the id counter is a plain
// static int.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

class CUIControlSimpleTree : public CUIControl
{
public:
    class CItem
    {
    public:
        String m_caption;
        TDynArray<int32_t> m_childIds; // in the order they were added
        int32_t m_parentId = -1;
        int32_t m_depth = 0;
        int32_t m_widthInChars = 0; // by layout: caption characters + 2 x depth + 2
        bool m_open = false;
        bool m_lastChild = false;   // by layout: last child of an open parent, or the last root
        float m_captionLeft = 0.0f; // by drawing: the highlight's left edge
        bool m_drawn = false;       // m_captionLeft was written since the last layout
    };

    // The value, the selected id, starts at -1; margins and row spacing 6.
    CUIControlSimpleTree();

    // --- Virtual operations, in slot order ---
    const char* GetClassName() const override { return "CUIControlSimpleTree"; }
    String GetControlType() override { return String(); }
    // The base's focus moves, then false: keys stay unconsumed.
    bool OnKeyEvent(int key, bool down) override;
    // Selects by caption, opens or closes by box, clears elsewhere.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Items ---
    // A new id under the parent, or a root for -1 and unknown parents.
    int32_t AddItem(String caption, int32_t parent);
    // A new layout only when the caption changes.
    void SetItemCaption(int32_t id, String caption);
    bool IsItemOpen(int32_t id) const;
    int32_t GetItemDepth(int32_t id) const;
    // The item and its whole subtree; removeFromParent also takes the id
    // out of its parent's list. Asks no new layout.
    void RemoveItem(int32_t id, bool removeFromParent);
    // Every item; the selected id and the id counter stay.
    void Clear();
    // The layout step of one item and its open descendants.
    void Expand(int32_t id, int32_t& maxWidthInChars);

    // The selected id (-1 when the value was bound to null).
    int32_t Selected() const { return m_intValue ? *m_intValue : -1; }

    // --- Fields, in declaration order ---
    TMap<int32_t, CItem> m_items;
    TDynArray<int32_t> m_roots;
    TDynArray<int32_t> m_rows; // visible ids in display order, by layout
    float m_margin = 6.0f;
    float m_rowSpacing = 6.0f;
    float m_firstRowTop = 0.0f; // set by every Render

    static int32_t m_uniqueId; // the next id

private:
    struct SContinuation
    {
        float m_y = 0.0f;
        bool m_set = false;
    };

    CItem* Find(int32_t id);
    void ExpandItem(int32_t id, CItem& item, int32_t& maxWidthInChars);
    const CItem* Find(int32_t id) const;
    // The value set, and the notice when it changed.
    void Select(int32_t id);

    TDynArray<SContinuation> m_continuations; // Render's scratch, by depth
};
