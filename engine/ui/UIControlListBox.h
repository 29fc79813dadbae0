#pragma once
// CUIControlListBox: a vertical list of (value, caption) rows of which the
// user chooses one; the control's string value is the chosen row's value.
// Rows scroll with a vertical bar (thumb drag, jumps, the wheel) when more
// rows exist than fit, show a description at their right, may be shown but
// not choosable (disabled values), may draw their caption as a hexadecimal
// colour swatch, and in drop-down mode serve as the list of a combo box,
// whose window Escape closes. Mouse and arrow keys choose; the arrows wrap.
//
// Representation: a row is chosen when its value is the current value
// (interned texts: the same text). The row offsets are rebuilt by every
// Render, one per value, so of repeated values only the last row answers
// clicks, and until the first Render after a list change
// EnsureValueVisible only asks the next Render to scroll.
//
// Failure: a value no row has chooses none (GetCurrentText is empty);
// clicks between rows, in the margins or on disabled rows choose nothing
// and play nothing. Nothing is logged. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

using TUIValueCaptions = TDynArray<TPair<UniString, UniString>>;
using TUIValueSet = TSet<UniString>;

// The (value, caption) rows of a list: each value its own caption, a String
// widened.
TUIValueCaptions MakeValueCaptions(const TDynArray<UniString>& values);
TUIValueCaptions MakeValueCaptions(const TDynArray<String>& values);
TUIValueCaptions MakeValueCaptions(const TDynArray<TPair<String, String>>& entries);

// The index of the next (forward) or previous entry whose value is not
// disabled, after the first entry whose value is current (before the first
// or after the last when none is), wrapping; -1 when the counts say no
// entry is choosable, or when one full cycle finds none.
int NextEnabledEntry(const TUIValueCaptions& entries, const TUIValueSet& disabled, const UniString& current,
                     bool forward);

class CUIControlListBox : public CUIControl
{
public:
    // Lists of values show each value as its own caption; a String value
    // or list is widened.
    explicit CUIControlListBox(const UniString& value);
    CUIControlListBox(const TDynArray<UniString>& values, const UniString& value);
    CUIControlListBox(const TUIValueCaptions& entries, const UniString& value);
    explicit CUIControlListBox(const String& value);
    CUIControlListBox(const TDynArray<String>& values, const String& value);
    CUIControlListBox(const TDynArray<TPair<String, String>>& entries, const String& value);

    // --- Virtual operations ---
    const char* GetClassName() const override { return "CUIControlListBox"; }
    String GetControlType() override;
    // Escape and the pad's back key close the drop-down's window.
    bool OnCharEvent(int character) override;
    // The arrows choose, the wheel scrolls, Enter, Space and the pad's
    // accept key move the focus on outside drop-down mode.
    bool OnKeyEvent(int key, bool down) override;
    // Right of the rows a press grabs the thumb or jumps; on a row it
    // chooses.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    void OnMouseEnter(Vec2 position) override;
    void OnMouseLeave() override;
    bool PrecalculateSize() override;
    // Leaves the line renderer's scissor at the clip it was given.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- The list ---
    // Replaces the rows, scrolls to the top and marks the size; the value,
    // descriptions and disabled values stay.
    void SetValuesList(const TDynArray<UniString>& values);
    void SetValuesList(const TDynArray<String>& values);
    void SetValuesList(const TUIValueCaptions& entries);
    void SetValuesList(const TDynArray<TPair<String, String>>& entries);
    // False, without effect, when read-only or when the value is current and
    // m_notifySameValue is off; the value need not be a row's.
    bool SetValue(const UniString& value);
    // The caption of the first row of the current value, else empty.
    UniString GetCurrentText();
    bool HasValue(const UniString& value) const;
    // The next or previous enabled row, wrapping; nothing when none is.
    void Next(bool forward);
    void EnsureValueVisible();
    // Whether a point (relative to the item) lies across the rows, left of
    // the scroll bar.
    bool IsPositionInsideList(const Vec2& position);
    // Stores (or replaces) a value's description; draws and sizes nothing.
    void SetValueDesc(const UniString& value, const UniString& description);
    // The characters measured for the width; a change marks the size.
    void SetRowChars(int32_t rowChars);

    // --- Members, in declaration order ---
    TUIValueCaptions m_entries;
    TMap<UniString, UniString> m_descriptions;
    TUIValueSet m_disabledValues;
    TMap<UniString, float> m_rowPositions; // value -> row offset, rebuilt by Render
    int32_t m_visibleRows = 4;
    int32_t m_rowsFit = 0;
    int32_t m_minRows = 0;
    int32_t m_rowChars = 16;
    float m_scrollFraction = 0.0f; // 0 top .. 1 bottom
    float m_thumbHalf = 0.0f;
    bool m_draggingThumb = false;
    float m_dragAnchor = 0.0f;
    bool m_ensureVisiblePending = true;
    float m_innerHeight = 0.0f;
    bool m_notifySameValue = false;
    bool m_shrinkFontToFit = false;
    float m_margin = 0.0f;
    float m_scrollBarWidth = 0.0f;
    float m_scrollBarGap = 0.0f;
    bool m_dropDown = false;
    bool m_colorSwatches = false;
    bool m_hadFocus = false;

private:
    // The skin font's height and widest glyph.
    struct SMetrics
    {
        String m_font;
        float m_height;
        float m_glyph;
    };
    SMetrics Metrics();
    float Pitch(const SMetrics& metrics) const { return metrics.m_height + m_margin; }
    // The width of the scroll bar with its margin and gap.
    float ScrollBarSpace() const { return m_margin + m_scrollBarWidth + m_scrollBarGap; }
    // The entries' count as a float, for the scroll sums.
    float Rows() const { return static_cast<float>(m_entries.Count()); }

    struct SRowColours
    {
        unsigned m_text, m_disabled, m_selection, m_hover;
    };
    SRowColours RowColours();
    // Track and thumb; x is the bar's left edge.
    void RenderScrollBar(float x, const Vec2& position, unsigned colour);
    // One row's caption, or its swatch, at its origin.
    void RenderRowCaption(const TPair<UniString, UniString>& entry, const Vec2& origin, float width,
                          const SMetrics& metrics, const SRowColours& colours);
};
