#pragma once
// CUIControlLineEdit: the single-line text field. It edits free text or a
// number typed as text (m_numberType): a numeric edit refuses characters
// that cannot belong to its number, and when editing ends (Enter, or the
// loss of the focus with a changed text) clamps the text into the range
// [m_min, m_max] and reformats it to m_decimals. Typing and pasting change
// the text (and a bound String) at once without notice; observers hear
// ValueChanged only when editing ends. The box shows a caret that blinks
// (0.4 s on, 0.2 s off), a selection made with Shift or the mouse, and a
// window onto the text scrolled by whole characters to keep the caret in
// view. Copy (ctrl+c) and paste (ctrl+v) go through the system clipboard.
//
// Invariants after every handled event and every Render: 0 <= m_cursor <=
// text length, the caret in the shown part, m_selEnd <= text length, and a
// selection whose start passes its end cleared. m_visibleChars is what the
// last Render found to fit (999999 when the whole rest did).
//
// Failure: characters it does not take answer false and go on along the
// input chain; a paste that would spoil a number, or an empty paste,
// answers true and changes nothing. A read-only edit still moves the caret,
// selects and copies. Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UITextFitting.h"

#include <cstdint>
#include <string>

class CUIControlLineEdit : public CUIControl
{
public:
    static constexpr int32_t AllVisible = 999999;

    // Free text; widthChars -1 gives the default width.
    CUIControlLineEdit(const UniString& text, int widthChars);
    // An empty edit of that number type; decimals -1 leaves the text as
    // typed.
    CUIControlLineEdit(EValueType numberType, int widthChars, int decimals);
    // An empty float edit with the range [min, max]; the leading value is
    // not used.
    CUIControlLineEdit(float, float min, float max, int widthChars, int decimals);

    // The defaults back, but the text, width, number type and decimals.
    void Init();

    // --- Virtual operations, in slot order ---
    const char* GetClassName() const override { return "CUIControlLineEdit"; }
    String GetControlType() override;
    bool OnCharEvent(int character) override;
    // Every key is taken.
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    void OnGotFocus(bool ensureVisible) override;
    void OnLostFocus() override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool AllowFocus() override { return !m_displayOnly; }

    // The range and the decimals applied to the text, without notice.
    void CheckValue();
    // The position rule: caret clamped and kept in view, selection clamped.
    void CheckPosition();
    // m_maxChars applied to the text.
    void TextValueChanged();

    // The text as drawn: unfocused, a float with decimals formatted; a
    // float edit with m_showPercent as a whole percentage.
    // The last one is kept for the same text and settings.
    UniString ShownText(const UniString& text, bool focused) const;
    // How many characters of text from first fit width pixels of the
    // font (AllVisible when the whole rest does); measures the rest once
    // (its width to restWidth when given), and only a rest wider than the
    // box again by halving.
    static int VisibleChars(const UniString& text, int first, float width, const String& font,
                            float* restWidth = nullptr);

    // --- Fields, in declaration order ---
    int32_t m_visibleChars = 0;
    int32_t m_widthChars;
    float m_margin = 4.0f;
    UniString m_savedText;
    float m_caretTimer = 0.0f;
    int32_t m_cursor = 0;
    int32_t m_firstVisible = 0;
    int32_t m_selStart = 0;
    int32_t m_selEnd = 0;
    float m_boxTop = 0.0f;
    int32_t m_dragAnchor = -1;
    UniString m_allowedChars; // empty: any
    EValueType m_numberType;
    float m_min = 0.0f;
    float m_max = 0.0f; // equal to m_min: no range
    int32_t m_decimals;
    int32_t m_maxChars = -1;
    int32_t m_align = 1; // 1 left, 2 centred, 4 right
    bool m_displayOnly = false;
    bool m_showPercent = false;
    int32_t m_caseMode = 0; // 0 as is, 1 first letter upper case, 2 upper case

private:
    UniString Text() const;
    bool HasSelection() const { return m_selStart < m_selEnd; }
    // Whether a typed character may go in at the caret.
    bool AcceptsTyped(int character, const UniString& text) const;
    // Whether the text with the paste in place is still a number.
    bool AcceptsPaste(const UniString& result) const;
    bool InsertText(const UniString& insertion, bool paste);
    bool Backspace();
    void Delete();
    void SelectAll();
    void MoveLeft(bool shift);
    void MoveRight(bool shift);
    void Home(bool shift);
    void End(bool shift);
    // The caret at the boundary under x pixels from the left margin.
    int32_t CaretAt(float x);
    void PlayKeySound();
    // ShownText's last answer and its inputs.
    struct SShown
    {
        UniString m_text;
        bool m_focused = false;
        EValueType m_numberType{};
        int32_t m_decimals = 0;
        bool m_percent = false;
        bool m_valid = false;
        UniString m_shown;
    };
    mutable SShown m_shown;
    // The last frame's shown part of the text and what it was found from.
    struct SFrameText
    {
        // Inputs.
        UniString m_text;
        String m_font;
        uint32_t m_fontsGeneration = 0;
        UITextMeasure* m_measure = nullptr;
        float m_width = 0.0f;
        float m_margin = 0.0f;
        int32_t m_firstBefore = 0;
        EValueType m_numberType{};
        int32_t m_decimals = 0;
        int32_t m_caseMode = 0;
        bool m_focused = false;
        bool m_percent = false;
        bool m_valid = false;
        // Results: the visible count and first character after the position
        // rule, the cut text and its width, the font's line height.
        int32_t m_visibleChars = 0;
        int32_t m_first = 0;
        int32_t m_count = 0;
        float m_cutWidth = 0.0f;
        float m_lineHeight = 0.0f;
        std::wstring m_cut;
    };
    SFrameText m_frameText;
    const SFrameText& FrameText(const String& font, float width);
};
