#pragma once
// CUIContainerOrder: a grid used as a list. Items go one after another into
// a single column (vertical) or a single row (horizontal) in the order they
// are added, each with an optional label and its own alignment word; that
// column (row) always expands, and an item added with expand false keeps its
// row (column) at its minimum. Everything else is the grid's.
//
// The counter of automatic indices moves on even when an add fails, and
// Clear keeps it: later items continue the numbering, which only orders
// them. Thread-safety: main thread.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/UIContainerGrid.h"

#include <cstdint>

class CUIContainerOrder : public CUIContainerGrid
{
public:
    explicit CUIContainerOrder(bool vertical = true, float spacing = -1.0f, int align = -1)
        : CUIContainerGrid(spacing, align)
        , m_vertical(vertical)
    {
    }

    const char* GetClassName() const override { return "CUIContainerOrder"; }

    // Index -1 appends; an index at or past the counter moves it beyond.
    bool Add(Ptr<CUIItem> item, const UniString& label, int index, int align, bool expand)
    {
        if (index == -1)
            index = m_nextIndex++;
        else if (index >= m_nextIndex)
            m_nextIndex = index + 1;
        const bool added = m_vertical ? CUIContainerGrid::Add(item, index, 0, 1, 1, label, align)
                                      : CUIContainerGrid::Add(item, 0, index, 1, 1, label, align);
        if (added && !expand)
        {
            if (m_vertical)
                AllowRowExpand(index, false);
            else
                AllowColumnExpand(index, false);
        }
        return added;
    }
    bool Add(Ptr<CUIItem> item, const UniString& label, int align, bool expand)
    {
        return Add(item, label, -1, align, expand);
    }
    // The alignment word comes before the index here.
    bool Add(Ptr<CUIItem> item, int align, int index, bool expand)
    {
        return Add(item, UniString(), index, align, expand);
    }

    bool m_vertical;
    int32_t m_nextIndex = 0;
};
