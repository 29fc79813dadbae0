// The text area without scrolling: its lines and their starts, the caret
// and selection over lines, typing, joins and copies, the mouse's caret and
// drag selection, the size of the text and the frame's drawing.
#include "engine/ui/UIControlTextArea.h"

#include "engine/input/Client.h"
#include "engine/shell/Clipboard.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIControlValueLook.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace AreaKeys = UIControlKeys;
constexpr int32_t PageLines = 5;
// Far beyond any line: a hit is clamped before it becomes an index.
constexpr float FarColumn = 1.0e6f;

using UIControlKeys::IsShift;
using UIControlKeys::ShiftHeld;

// Whether (c1, l1) comes before or at (c2, l2) in text order.
bool NotAfter(int32_t c1, int32_t l1, int32_t c2, int32_t l2) { return l1 < l2 || (l1 == l2 && c1 <= c2); }

// trunc(value) as an index, clamped first so that no float out of range is
// converted.
int32_t TruncIndex(float value)
{
    // The negated test sends NaN to 0 together with the negatives.
    if (!(value > 0.0f))
        return 0;
    return static_cast<int32_t>(std::min(value, FarColumn));
}
} // namespace

CUIControlNoScrollTextArea::CUIControlNoScrollTextArea(bool border, Ptr<CUIItem> owner)
    : CUIControl(VALUE_TYPE_STRING)
    , m_border(border)
    , m_owner(owner)
{
    // There is at least one line at any time, even for an empty text; the clamps to LineCount() -
    // 1 depend on it.
    m_lines.PushBack(UniString());
    m_lineStarts.PushBack(0);
}

CUIControlNoScrollTextArea::~CUIControlNoScrollTextArea() = default;

void CUIControlNoScrollTextArea::Destroy()
{
    CUIControl::Destroy();
    // From here on CheckPosition still clamps the caret but asks nobody to scroll.
    m_owner = Ptr<CUIItem>();
}

String CUIControlNoScrollTextArea::GetControlType() { return GUIControlTypeTextArea; }

UniString CUIControlNoScrollTextArea::Text() const { return UIControlValueLook::TextOf(*this); }

// Drawing and mouse hits turn columns into pixels by this one width, so they match the glyphs only
// in a font whose characters are equally wide.
float CUIControlNoScrollTextArea::GlyphWidth() { return GFontRender.GetFontMaxWidth(GetSkinFont()); }

float CUIControlNoScrollTextArea::LineHeight() { return GFontRender.GetFontHeight(GetSkinFont()); }

// --- Lines and positions ---

int32_t CUIControlNoScrollTextArea::LineLength(int32_t line) const
{
    return line >= 0 && line < LineCount() ? m_lines[static_cast<uint32_t>(line)].Length() : 0;
}

void CUIControlNoScrollTextArea::ClampPosition(int32_t& column, int32_t& line) const
{
    // The line goes first because the column's limit is the length of the clamped line.
    line = std::clamp(line, 0, LineCount() - 1);
    column = std::clamp(column, 0, LineLength(line));
}

int32_t CUIControlNoScrollTextArea::Offset(int32_t column, int32_t line) const
{
    ClampPosition(column, line);
    return m_lineStarts[static_cast<uint32_t>(line)] + column;
}

void CUIControlNoScrollTextArea::TextValueChanged()
{
    // Has to run after each RawSetString, before an offset is turned into a caret position,
    // because SetCursor and Offset read the line starts built here. With an unchanged text it
    // returns at once.
    const UniString text = Text();
    if (text == m_splitText)
        return;
    m_splitText = text;
    m_lines.Clear();
    text.Split(UniStringNewLine, m_lines);
    if (m_lines.Empty())
        m_lines.PushBack(UniString());
    m_lineStarts.Clear();
    int32_t start = 0;
    for (const UniString& line : m_lines)
    {
        m_lineStarts.PushBack(start);
        // The extra 1 stands for the line break, which the split took out of the lines.
        start += line.Length() + 1;
    }
    // What pointed into the old lines now points into the new ones.
    ClampPosition(m_selStartColumn, m_selStartLine);
    ClampPosition(m_selEndColumn, m_selEndLine);
    if (!NotAfter(m_selStartColumn, m_selStartLine, m_selEndColumn, m_selEndLine))
        ClearSelection();
    ClampPosition(m_shiftAnchorColumn, m_shiftAnchorLine);
    // A column of -1 means no drag; clamping would turn it into 0 and so into a real anchor.
    if (m_dragAnchorColumn != -1)
        ClampPosition(m_dragAnchorColumn, m_dragAnchorLine);
    // PrecalculateSize measures again only when the version has moved on.
    SetNewVersion();
}

// Callers may leave the caret outside the text and rely on this to bring it back. A column cut to
// a shorter line is not remembered for the next longer one.
void CUIControlNoScrollTextArea::CheckPosition()
{
    m_caretLine = std::clamp(m_caretLine, 0, LineCount() - 1);
    m_caretColumn = std::clamp(m_caretColumn, 0, LineLength(m_caretLine));
    if (!m_owner)
        return;
    const float w = GlyphWidth();
    const float h = LineHeight();
    const Vec2 caret(static_cast<float>(m_caretColumn) * w, static_cast<float>(m_caretLine) * (h + m_lineGap));
    // The rectangle starts one margin before the caret and is two margins larger than it each way,
    // so the caret is shown with a margin around it.
    m_owner->EnsureChildVisible(m_layoutPosition + caret, Vec2(2.0f + 2.0f * m_margin, h + 2.0f * m_margin), true,
                                true);
}

void CUIControlNoScrollTextArea::SetCursor(int offset)
{
    int32_t line = 0;
    while (line + 1 < LineCount() && m_lineStarts[static_cast<uint32_t>(line + 1)] <= offset)
        ++line;
    m_caretLine = line;
    m_caretColumn = offset - m_lineStarts[static_cast<uint32_t>(line)];
}

bool CUIControlNoScrollTextArea::HasSelection() const
{
    return m_selStartColumn != m_selEndColumn || m_selStartLine != m_selEndLine;
}

void CUIControlNoScrollTextArea::ClearSelection()
{
    m_selStartColumn = m_selStartLine = m_selEndColumn = m_selEndLine = 0;
}

// Puts the text in place of the selection and the caret behind it; the clipboard itself is not
// touched. Without a selection it changes nothing and answers false, which tells the callers to
// edit at the caret. The selection's ends are left set, so callers clear them afterwards.
bool CUIControlNoScrollTextArea::ReplaceClipboard(const UniString& text)
{
    if (!HasSelection())
        return false;
    const UniString old = Text();
    const int32_t a = Offset(m_selStartColumn, m_selStartLine);
    const int32_t b = Offset(m_selEndColumn, m_selEndLine);
    RawSetString(old.SubString(0, a) + text + old.SubString(b, -1));
    TextValueChanged();
    SetCursor(a + text.Length());
    return true;
}

// --- Typing ---

void CUIControlNoScrollTextArea::Insert(const UniString& insertion)
{
    if (!ReplaceClipboard(insertion))
    {
        const UniString text = Text();
        const int32_t o = Offset(m_caretColumn, m_caretLine);
        // RawSetString gives no notice, so observers hear of typing only when the focus is lost.
        RawSetString(text.SubString(0, o) + insertion + text.SubString(o, -1));
        TextValueChanged();
        SetCursor(o + insertion.Length());
    }
    ClearSelection();
    CheckPosition();
}

void CUIControlNoScrollTextArea::Backspace()
{
    // A selection is removed as a whole, with no further character; at the very start of the text
    // there is nothing to remove.
    if (!ReplaceClipboard(UniString()) && (m_caretColumn > 0 || m_caretLine > 0))
    {
        const UniString text = Text();
        const int32_t o = Offset(m_caretColumn, m_caretLine);
        // At column 0 this is the line break: the line joins the one above.
        RawSetString(text.SubString(0, o - 1) + text.SubString(o, -1));
        TextValueChanged();
        // The offset was taken before the join: from column 0 of "cde" below "ab" it is 3, so the
        // caret lands at 2, between "ab" and "cde" in the joined line.
        SetCursor(o - 1);
    }
    ClearSelection();
    CheckPosition();
}

bool CUIControlNoScrollTextArea::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly)
        return false;
    if ((character >= AreaKeys::FirstTyped && character <= AreaKeys::LastTyped) || character == AreaKeys::Enter)
    {
        UniString insertion(static_cast<wchar_t>(character));
        // Enter is stored as the same separator that TextValueChanged splits on, whatever its
        // character code.
        if (character == AreaKeys::Enter)
            insertion = UniStringNewLine;
        else if (character == AreaKeys::LetterV && GClient.IsKeyDown(AreaKeys::Ctrl))
            insertion = Clipboard::GetText();
        // An empty clipboard inserts nothing, and so does not delete the selection either.
        if (!insertion.IsEmpty())
            Insert(insertion);
        return true;
    }
    if (character == AreaKeys::Backspace)
    {
        Backspace();
        return true;
    }
    return false;
}

// --- Keys ---

void CUIControlNoScrollTextArea::SelectAll()
{
    m_selStartColumn = m_selStartLine = 0;
    m_selEndLine = LineCount() - 1;
    m_selEndColumn = LineLength(m_selEndLine);
    // Ends a drag in progress, or the next mouse move would replace the full selection. The caret
    // stays where it was.
    m_dragAnchorColumn = -1;
    CheckPosition();
}

// Stores the earlier position as the start whichever side of the anchor the caret is on. Copying,
// replacing and drawing all count on that order.
void CUIControlNoScrollTextArea::SelectToCaret(int32_t column, int32_t line)
{
    if (NotAfter(column, line, m_caretColumn, m_caretLine))
    {
        m_selStartColumn = column;
        m_selStartLine = line;
        m_selEndColumn = m_caretColumn;
        m_selEndLine = m_caretLine;
    }
    else
    {
        m_selStartColumn = m_caretColumn;
        m_selStartLine = m_caretLine;
        m_selEndColumn = column;
        m_selEndLine = line;
    }
}

void CUIControlNoScrollTextArea::MovementTail()
{
    // Must come first: the page keys can leave the caret outside the text, and the selection takes
    // its end from the caret.
    CheckPosition();
    if (ShiftHeld())
        SelectToCaret(m_shiftAnchorColumn, m_shiftAnchorLine);
    else
        ClearSelection();
}

void CUIControlNoScrollTextArea::Copy()
{
    if (!HasSelection())
        return;
    const int32_t a = Offset(m_selStartColumn, m_selStartLine);
    const int32_t b = Offset(m_selEndColumn, m_selEndLine);
    // The second argument is a count, not an end; -1 elsewhere takes the rest of the text.
    Clipboard::CopyText(Text().SubString(a, b - a), true);
    CheckPosition();
}

void CUIControlNoScrollTextArea::Delete()
{
    if (!m_readOnly)
    {
        if (ReplaceClipboard(UniString()))
            TextValueChanged();
        else
        {
            const UniString text = Text();
            const int32_t o = Offset(m_caretColumn, m_caretLine);
            // At a line's end this is the line break: the next line joins.
            if (o < text.Length())
            {
                // The caret stays put, as only text behind it goes: at the end of "ab" above "cde"
                // the offset is 2 and the result is the single line "abcde".
                RawSetString(text.SubString(0, o) + text.SubString(o + 1, -1));
                TextValueChanged();
            }
        }
        ClearSelection();
    }
    CheckPosition();
}

bool CUIControlNoScrollTextArea::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (!down)
    {
        if (IsShift(key))
            m_shiftSelecting = false;
        return true;
    }
    // A movement with Shift held before any Shift press reached the area
    // selects from where the caret stood.
    if (!m_shiftSelecting && ShiftHeld())
    {
        m_shiftAnchorColumn = m_caretColumn;
        m_shiftAnchorLine = m_caretLine;
        m_shiftSelecting = true;
    }
    const bool ctrl = GClient.IsKeyDown(AreaKeys::Ctrl);
    const int32_t last = LineCount() - 1;
    switch (key)
    {
        case AreaKeys::LetterA:
            if (ctrl)
                SelectAll();
            return true;
        case AreaKeys::DoubleClick: SelectAll(); return true;
        case AreaKeys::LetterC:
            if (ctrl)
                Copy();
            return true;
        case AreaKeys::LetterV:
            if (ctrl)
            {
                // Pasting goes through the character path, which sees Ctrl held, inserts the
                // clipboard's text and applies the read-only test.
                OnCharEvent(AreaKeys::LetterV);
                CheckPosition();
            }
            return true;
        case AreaKeys::Del: Delete(); return true;
        case AreaKeys::LeftShift:
        case AreaKeys::RightShift:
            // A repeated press keeps the first anchor, so a selection being extended is not
            // restarted. The first press runs on into MovementTail with anchor and caret together,
            // which leaves an empty selection.
            if (!m_shiftSelecting)
            {
                m_shiftAnchorColumn = m_caretColumn;
                m_shiftAnchorLine = m_caretLine;
                m_shiftSelecting = true;
            }
            break;
        case AreaKeys::ArrowUp:
            if (m_caretLine > 0)
                --m_caretLine;
            break;
        case AreaKeys::ArrowDown:
            if (m_caretLine < last)
                ++m_caretLine;
            break;
        case AreaKeys::ArrowLeft:
            if (m_caretColumn > 0)
                --m_caretColumn;
            else if (m_caretLine > 0)
            {
                --m_caretLine;
                m_caretColumn = LineLength(m_caretLine);
            }
            break;
        case AreaKeys::ArrowRight:
            if (m_caretColumn < LineLength(m_caretLine))
                ++m_caretColumn;
            else if (m_caretLine < last)
            {
                ++m_caretLine;
                m_caretColumn = 0;
            }
            break;
        case AreaKeys::PageDown: m_caretLine += PageLines; break;
        case AreaKeys::PageUp: m_caretLine -= PageLines; break;
        case AreaKeys::Home: m_caretColumn = 0; break;
        case AreaKeys::End: m_caretColumn = LineLength(m_caretLine); break;
        // Other keys leave before MovementTail, which would clear the selection that a typed
        // character is meant to replace.
        default: return true;
    }
    MovementTail();
    return true;
}

// --- Mouse ---

bool CUIControlNoScrollTextArea::InsideLines(const Vec2& position)
{
    // There is no limit to the right: a hit beyond a line's end is clamped to that end. Three
    // lines of 16 with a gap of 2 and a margin of 4 reach down to 56.
    const float n = static_cast<float>(LineCount());
    const float bottom = m_margin + n * LineHeight() + (n - 1.0f) * m_lineGap;
    return position.x >= m_margin && position.y >= m_margin && position.y <= bottom;
}

void CUIControlNoScrollTextArea::CaretTo(const Vec2& position)
{
    const float w = GlyphWidth();
    // The half rounds to the nearest edge between characters: with a width of 10, 24 pixels past
    // the margin give column 2 and 27 give 3. The line is not rounded, since its whole height and
    // the gap below belong to it.
    m_caretColumn = w > 0.0f ? TruncIndex((position.x - m_margin) / w + 0.5f) : 0;
    m_caretLine = TruncIndex((position.y - m_margin) / (LineHeight() + m_lineGap));
    CheckPosition();
}

bool CUIControlNoScrollTextArea::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    // Both a press and a release end the drag. A press outside the lines leaves the caret and the
    // selection as they are.
    m_dragAnchorColumn = -1;
    if (!down || !InsideLines(position))
        return false;
    CaretTo(position);
    ClearSelection();
    // Read after CaretTo, so the anchor is a clamped position.
    m_dragAnchorColumn = m_caretColumn;
    m_dragAnchorLine = m_caretLine;
    return false;
}

bool CUIControlNoScrollTextArea::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    // While the pointer is outside the lines, the selection keeps its last extent.
    if (!GClient.IsKeyDown(AreaKeys::MouseLeft) || m_dragAnchorColumn == -1 || !InsideLines(position))
        return true;
    CaretTo(position);
    SelectToCaret(m_dragAnchorColumn, m_dragAnchorLine);
    return true;
}

// --- Focus ---

void CUIControlNoScrollTextArea::OnGotFocus(bool ensureVisible)
{
    CUIControl::OnGotFocus(ensureVisible);
    UIControlValueLook::BeginTextEdit(*this, m_caretTimer, m_savedText);
}

void CUIControlNoScrollTextArea::OnLostFocus()
{
    CUIControl::OnLostFocus();
    // Compares with the text saved for this edit, so changes that were typed and taken back cause
    // no notice.
    if (Text() != m_savedText)
        ValueChanged();
}

// --- Size and drawing ---

bool CUIControlNoScrollTextArea::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    int32_t longest = 0;
    for (const UniString& line : m_lines)
        longest = std::max(longest, line.Length());
    const float n = static_cast<float>(LineCount());
    // Three lines, the longest of 12 characters, with glyphs of 8 by 16, a gap of 2 and a margin
    // of 4 need 104 by 60.
    m_preferredSize = Vec2(static_cast<float>(longest) * GlyphWidth() + 2.0f * m_margin,
                           n * LineHeight() + (n - 1.0f) * m_lineGap + 2.0f * m_margin);
    // The area does not scroll by itself, so it asks never to be smaller than its text.
    m_minSize = m_preferredSize;
    return true;
}

void CUIControlNoScrollTextArea::Render(Vec2 position, Vec2 size, Rect*)
{
    // The value is refreshed only without focus, so that a text being typed is left alone. The
    // Shift state is dropped too, since the key's release may have gone elsewhere.
    if (!m_hasFocus)
    {
        RefreshValue();
        m_shiftSelecting = false;
    }
    // The text can change by other ways than typing; the lines and the caret must fit it before
    // they are used for drawing.
    if (Text() != m_splitText)
    {
        TextValueChanged();
        CheckPosition();
    }
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const String font = GetSkinFont();
    const float w = GFontRender.GetFontMaxWidth(font);
    const float h = GFontRender.GetFontHeight(font);
    const unsigned c = UIControlValueLook::PrimaryColour(*this, false);
    if (m_hasFocus)
        UIFormsDrawing::Fill(GetSkinColor(GUIWindowColorFocus), position, position + size);
    if (m_border)
        UIFormsDrawing::Outline(c, position, position + size);
    // These two place lines and columns just as CaretTo reads them back from the mouse; a change
    // to one needs the same in the other.
    const auto top = [&](int32_t line) { return position.y + m_margin + static_cast<float>(line) * (h + m_lineGap); };
    const auto x = [&](int32_t column) { return position.x + m_margin + static_cast<float>(column) * w; };
    const float shift = skin ? skin->m_textShift : 0.0f;
    for (int32_t i = 0; i < LineCount(); ++i)
        GFontRender.Print(UIFormsDrawing::View(Vec2(x(0), top(i) + h * shift)), c,
                          m_lines[static_cast<uint32_t>(i)].c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP,
                          UIFormsDrawing::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
    // A selection outlives the loss of focus but is not shown until the focus returns.
    if (!m_hasFocus)
        return;

    if (HasSelection())
    {
        const unsigned selection = MakeColor(GetSkinColor(GUIWindowColorSelection));
        const auto span = [&](int32_t line, int32_t from, int32_t to)
        { UIFormsDrawing::Fill(selection, Vec2(x(from), top(line)), Vec2(x(to), top(line) + h)); };
        if (m_selStartLine == m_selEndLine)
            span(m_selStartLine, m_selStartColumn, m_selEndColumn);
        else
        {
            // Across lines, the first is filled from the start column, those between in full and
            // the last up to the end column. The tests here and below skip parts of no width.
            if (m_selStartColumn < LineLength(m_selStartLine))
                span(m_selStartLine, m_selStartColumn, LineLength(m_selStartLine));
            for (int32_t line = m_selStartLine + 1; line < m_selEndLine; ++line)
                span(line, 0, LineLength(line));
            if (m_selEndColumn > 0)
                span(m_selEndLine, 0, m_selEndColumn);
        }
    }
    if (!UIControlValueLook::CaretShown(m_caretTimer))
        return;
    // The caret is a bar 2 wide, centred on the column's left edge and reaching 1 above and below
    // the line.
    const float cx = x(m_caretColumn);
    UIFormsDrawing::Fill(MakeColor(GetSkinColor(GUIWindowColorCursor)), Vec2(cx - 1.0f, top(m_caretLine) - 1.0f),
                         Vec2(cx + 1.0f, top(m_caretLine) + h + 1.0f));
}
