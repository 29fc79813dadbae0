#pragma once
// CUIControlNoScrollTextArea: the multi-line plain-text editor. Its whole
// text is shown as a block of lines split at line breaks (U+000A); its size
// hints are the text's size, and it does no scrolling of its own: whenever
// the caret moves it asks its owner (the scrolling text area, when it has
// one) to bring the caret with a margin into view. Edits change the text
// (and a bound String) at once without notice; observers hear
// ValueChanged once when the focus goes with a text other than the one it
// came to. Caret, selection and mouse positions count every character as
// the font's widest glyph; the text prints with its own advances.
//
// Representation: m_lines is the text last split (m_splitText), never
// empty; m_lineStarts holds each line's offset in that text. They are
// rebuilt only when the text differs from m_splitText (after an edit, or
// when a frame finds a bound String or set value changed); a rebuild clamps
// the selection and the anchors into the new lines and clears a selection
// whose start passes its end. A position is (column, line) with the column
// at most its line's length.
//
// Failure: characters outside 32 to 125 other than Enter and Backspace
// answer false; a read-only area refuses edits but moves the caret, selects
// and copies. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

class CUIItem;

class CUIControlNoScrollTextArea : public CUIControl
{
public:
    // The owner (the editor's scrolling text area) is asked to bring the
    // caret into view; null for none.
    CUIControlNoScrollTextArea(bool border, Ptr<CUIItem> owner);
    ~CUIControlNoScrollTextArea() override;

    // --- Virtual operations, in slot order ---
    // Drops the owner after the item's own destruction step.
    void Destroy() override;
    // The scrolling area's class name.
    const char* GetClassName() const override { return "CUIControlTextArea"; }
    String GetControlType() override;
    bool OnCharEvent(int character) override;
    // Every key is taken.
    bool OnKeyEvent(int key, bool down) override;
    // False in every case, also after placing the caret.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    void OnGotFocus(bool ensureVisible) override;
    void OnLostFocus() override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // The position rule: the caret clamped into the lines, then the owner
    // asked to show it.
    void CheckPosition();
    // Splits the text again when it changed.
    void TextValueChanged();
    // The caret at an offset of the whole text.
    void SetCursor(int offset);
    bool HasSelection() const;
    // The selection replaced by text, the caret after it; false, nothing
    // changed, without a selection. The selection is left for the caller.
    bool ReplaceClipboard(const UniString& text);

    // --- Fields, in declaration order ---
    float m_margin = 4.0f;
    float m_lineGap = 2.0f;
    TDynArray<UniString> m_lines;
    UniString m_splitText;
    int32_t m_caretColumn = 0, m_caretLine = 0;
    int32_t m_shiftAnchorColumn = 0, m_shiftAnchorLine = 0;
    float m_caretTimer = 0.0f;
    UniString m_savedText;
    int32_t m_selStartColumn = 0, m_selStartLine = 0;
    int32_t m_selEndColumn = 0, m_selEndLine = 0;
    TDynArray<int32_t> m_lineStarts;
    bool m_border;
    bool m_shiftSelecting = false;
    int32_t m_dragAnchorColumn = -1, m_dragAnchorLine = -1; // column -1: no drag selection
    Ptr<CUIItem> m_owner;

private:
    UniString Text() const;
    int32_t LineCount() const { return static_cast<int32_t>(m_lines.Count()); }
    // Its length; 0 for a line out of range.
    int32_t LineLength(int32_t line) const;
    // The offset of a position, clamped into the lines.
    int32_t Offset(int32_t column, int32_t line) const;
    // A position clamped into the lines.
    void ClampPosition(int32_t& column, int32_t& line) const;
    void ClearSelection();
    void SelectAll();
    // The ordered span between a position and the caret.
    void SelectToCaret(int32_t column, int32_t line);
    // Position rule, then the selection follows a held Shift or goes.
    void MovementTail();
    void Delete();
    void Copy();
    // Inserts at the caret or in place of the selection.
    void Insert(const UniString& insertion);
    void Backspace();
    // The bounds test of a press; false outside the lines.
    bool InsideLines(const Vec2& position);
    // The caret to the boundary nearest the position.
    void CaretTo(const Vec2& position);
    float GlyphWidth();
    float LineHeight();
};
