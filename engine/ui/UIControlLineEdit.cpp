// The line edit: typing, pasting and the number rules, the caret and
// selection keys, copying, the mouse's caret and drag selection, the end of
// an edit (range and decimals), the size hints and the frame's drawing with
// its scrolled window onto the text.
#include "engine/ui/UIControlLineEdit.h"

#include "core/base/UniStringBuffer.h"
#include "engine/input/Client.h"
#include "engine/shell/Clipboard.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlKeys.h"
#include "engine/ui/UIControlValueLook.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

namespace
{
namespace EditKeys = UIControlKeys;
constexpr int DefaultWidthChars = 16;
constexpr int MinimumWidthChars = 8;
// Pixels the measured text must leave free in the box.
constexpr float FitSlack = 2.0f;
// The box's outline and the caret's width beyond the glyphs.
constexpr float BorderSlack = 2.0f;
constexpr float FarRight = 99999.0f;
constexpr float PercentUnit = 0.01f;

using UIControlKeys::CtrlHeld;
using UIControlKeys::ShiftHeld;

// wcstol clamped to the 32-bit range whatever the width of long.
int32_t ReadInt(const UniString& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// floor(value / 1%) as an int; NaN shows 0 and values past the int range
// saturate (a setting read from a file may hold any number).
int Percent(float value)
{
    const float percent = std::floor(value / PercentUnit);
    if (std::isnan(percent))
        return 0;
    if (percent >= 2147483648.0f)
        return INT32_MAX;
    if (percent <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(percent);
}

float ReadFloat(const UniString& text) { return std::wcstof(text.c_str(), nullptr); }

UniString FloatText(float value, int decimals, bool trim)
{
    return UniString(CUniStringBuffer::FromFloat(value, decimals, trim));
}

// The width of the first count of the length characters at text.
float PrefixWidth(const wchar_t* text, int length, int count, const String& font)
{
    const std::wstring prefix(text, static_cast<size_t>(std::clamp(count, 0, length)));
    return GUITextMeasure.Get()(prefix.c_str(), font);
}

bool Contains(const UniString& set, wchar_t c) { return set.GetBuffer().Find(c, 0) != -1; }
} // namespace

CUIControlLineEdit::CUIControlLineEdit(const UniString& text, int widthChars)
    : CUIControl(VALUE_TYPE_STRING)
    , m_widthChars(widthChars)
    , m_numberType(VALUE_TYPE_STRING)
    , m_decimals(-1)
{
    m_arrowFocusHorizontal = false;
    InitLocString(text);
}

CUIControlLineEdit::CUIControlLineEdit(EValueType numberType, int widthChars, int decimals)
    : CUIControl(VALUE_TYPE_STRING)
    , m_widthChars(widthChars)
    , m_numberType(numberType)
    , m_decimals(decimals)
{
    m_arrowFocusHorizontal = false;
}

CUIControlLineEdit::CUIControlLineEdit(float, float min, float max, int widthChars, int decimals)
    : CUIControl(VALUE_TYPE_STRING)
    , m_widthChars(widthChars)
    , m_numberType(VALUE_TYPE_FLOAT)
    , m_min(min)
    , m_max(max)
    , m_decimals(decimals)
{
    m_arrowFocusHorizontal = false;
}

void CUIControlLineEdit::Init()
{
    m_arrowFocusHorizontal = false;
    m_margin = 4.0f;
    m_min = 0.0f;
    m_max = 0.0f;
    m_caretTimer = 0.0f;
    m_cursor = 0;
    m_firstVisible = 0;
    m_selStart = 0;
    m_selEnd = 0;
    m_dragAnchor = -1;
    m_maxChars = -1;
    m_align = 1;
    m_displayOnly = false;
    m_showPercent = false;
    m_caseMode = 0;
}

String CUIControlLineEdit::GetControlType() { return GUIControlTypeLineEdit; }

UniString CUIControlLineEdit::Text() const { return UIControlValueLook::TextOf(*this); }

void CUIControlLineEdit::PlayKeySound() { UIControlValueLook::PlaySkinSound(*this, GUISkinSoundLineEditKeys); }

// --- The position rule and the end of an edit ---

void CUIControlLineEdit::CheckPosition()
{
    const int32_t length = m_stringValue ? m_stringValue->Length() : 0;
    m_cursor = std::clamp(m_cursor, 0, length);
    // A count of 0 keeps the caret as the first shown character.
    if (m_cursor > m_firstVisible + m_visibleChars - 1)
        m_firstVisible = m_cursor + 1 - m_visibleChars;
    if (m_cursor < m_firstVisible)
        m_firstVisible = m_cursor;
    m_firstVisible = std::max(m_firstVisible, 0);
    m_selEnd = std::min(m_selEnd, length);
    if (m_selStart > m_selEnd || m_selStart < 0)
        m_selStart = m_selEnd = 0;
}

void CUIControlLineEdit::TextValueChanged()
{
    if (m_maxChars != -1 && Text().Length() > m_maxChars)
        RawSetString(Text().SubString(0, m_maxChars));
    CheckPosition();
}

void CUIControlLineEdit::CheckValue()
{
    const UniString text = Text();
    if (m_min == m_max)
    {
        if (m_numberType == VALUE_TYPE_FLOAT && m_decimals != -1)
            RawSetString(FloatText(ReadFloat(text), m_decimals, true));
        return;
    }
    switch (m_numberType)
    {
        case VALUE_TYPE_INT:
        {
            const int32_t lo = static_cast<int32_t>(std::trunc(m_min + 0.5f));
            const int32_t hi = static_cast<int32_t>(std::trunc(m_max + 0.5f));
            const int32_t v = ReadInt(text);
            RawSetString(UniString(CUniStringBuffer::FromInt(v < lo ? lo : v > hi ? hi : v)));
            break;
        }
        case VALUE_TYPE_UINT:
        {
            const uint32_t lo = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(m_min + 0.5f)));
            const uint32_t hi = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(m_max + 0.5f)));
            const uint32_t v = static_cast<uint32_t>(ReadInt(text));
            RawSetString(UniString(CUniStringBuffer::FromUInt(v < lo ? lo : v > hi ? hi : v)));
            break;
        }
        case VALUE_TYPE_FLOAT:
        {
            const float v = ReadFloat(text);
            UniString formatted = FloatText(v < m_min ? m_min : v > m_max ? m_max : v, m_decimals, true);
            // A point just typed stays, so that decimals can follow.
            if (!text.IsEmpty() && text.c_str()[text.Length() - 1] == L'.')
                formatted = formatted + L'.';
            RawSetString(formatted);
            break;
        }
        default: return;
    }
    if (text.IsEmpty())
    {
        m_selStart = 0;
        m_selEnd = Text().Length();
    }
}

// --- Typing ---

bool CUIControlLineEdit::AcceptsTyped(int character, const UniString& text) const
{
    if (character >= L'0' && character <= L'9')
        return true;
    if (character == EditKeys::Point)
        return m_numberType == VALUE_TYPE_FLOAT && !Contains(text, L'.');
    if (character == EditKeys::Minus)
        return m_numberType != VALUE_TYPE_UINT && m_cursor == 0 && (text.IsEmpty() || text.c_str()[0] != L'-');
    return false;
}

bool CUIControlLineEdit::AcceptsPaste(const UniString& result) const
{
    switch (m_numberType)
    {
        case VALUE_TYPE_INT: return result.GetBuffer().IsInt();
        case VALUE_TYPE_UINT: return result.GetBuffer().IsUInt();
        case VALUE_TYPE_FLOAT: return result.GetBuffer().IsFloat();
        default: return true;
    }
}

bool CUIControlLineEdit::InsertText(const UniString& insertion, bool paste)
{
    const UniString text = Text();
    for (int i = 0; i < insertion.Length(); ++i)
        if (!m_allowedChars.IsEmpty() && !Contains(m_allowedChars, insertion.c_str()[i]))
            return false;
    const bool selected = HasSelection();
    const int32_t from = selected ? m_selStart : m_cursor;
    const int32_t to = selected ? m_selEnd : m_cursor;
    const UniString result = text.SubString(0, from) + insertion + text.SubString(to, -1);
    if (m_numberType != VALUE_TYPE_STRING)
    {
        if (paste && !AcceptsPaste(result))
            return true;
        if (!paste && !AcceptsTyped(insertion.c_str()[0], text))
            return false;
    }
    RawSetString(result);
    m_cursor = from + insertion.Length();
    if (selected)
        m_selStart = m_selEnd = 0;
    PlayKeySound();
    TextValueChanged();
    return true;
}

bool CUIControlLineEdit::Backspace()
{
    const UniString text = Text();
    if (HasSelection())
    {
        PlayKeySound();
        m_cursor = m_selStart;
        RawSetString(text.SubString(0, m_selStart) + text.SubString(m_selEnd, -1));
        m_selStart = m_selEnd = 0;
        TextValueChanged();
    }
    else if (m_cursor > 0)
    {
        PlayKeySound();
        RawSetString(text.SubString(0, m_cursor - 1) + text.SubString(m_cursor, -1));
        m_cursor = Text().IsEmpty() ? 0 : m_cursor - 1;
        TextValueChanged();
    }
    CheckPosition();
    return true;
}

bool CUIControlLineEdit::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly)
        return false;
    CheckPosition();
    if (character >= EditKeys::FirstTyped && character <= EditKeys::LastTyped)
    {
        const bool paste = character == EditKeys::LetterV && CtrlHeld();
        const UniString insertion = paste ? Clipboard::GetText() : UniString(static_cast<wchar_t>(character));
        if (insertion.IsEmpty())
            return true;
        const bool taken = InsertText(insertion, paste);
        CheckPosition();
        return taken;
    }
    if (character == EditKeys::Enter)
    {
        PlayKeySound();
        CheckValue();
        m_savedText = Text();
        ValueChanged();
        CheckPosition();
        return true;
    }
    if (character == EditKeys::Backspace)
        return Backspace();
    return false;
}

// --- Keys ---

void CUIControlLineEdit::SelectAll()
{
    m_selStart = 0;
    m_selEnd = Text().Length();
    m_dragAnchor = -1;
}

void CUIControlLineEdit::Delete()
{
    if (m_readOnly)
        return;
    PlayKeySound();
    const UniString text = Text();
    if (HasSelection())
    {
        m_cursor = m_selStart;
        RawSetString(text.SubString(0, m_selStart) + text.SubString(m_selEnd, -1));
        m_selStart = m_selEnd = 0;
    }
    else if (m_cursor < text.Length())
        RawSetString(text.SubString(0, m_cursor) + text.SubString(m_cursor + 1, -1));
    TextValueChanged();
}

void CUIControlLineEdit::MoveLeft(bool shift)
{
    if (m_cursor <= 0)
        return;
    PlayKeySound();
    --m_cursor;
    if (!shift)
        m_selStart = m_selEnd = 0;
    else if (!HasSelection())
    {
        m_selStart = m_cursor;
        m_selEnd = m_cursor + 1;
    }
    else if (m_cursor < m_selEnd - 1)
        m_selStart = m_cursor;
    else
        m_selEnd = m_cursor;
}

void CUIControlLineEdit::MoveRight(bool shift)
{
    if (m_cursor >= Text().Length())
        return;
    PlayKeySound();
    ++m_cursor;
    if (!shift)
        m_selStart = m_selEnd = 0;
    else if (!HasSelection())
    {
        m_selStart = m_cursor - 1;
        m_selEnd = m_cursor;
    }
    else if (m_cursor > m_selStart + 1)
        m_selEnd = m_cursor;
    else
        m_selStart = m_cursor;
}

void CUIControlLineEdit::Home(bool shift)
{
    PlayKeySound();
    if (shift)
    {
        m_selEnd = HasSelection() ? m_selStart : m_cursor;
        m_selStart = 0;
    }
    m_firstVisible = 0;
    m_cursor = 0;
}

void CUIControlLineEdit::End(bool shift)
{
    PlayKeySound();
    const int32_t length = Text().Length();
    if (shift)
    {
        m_selStart = HasSelection() ? m_selEnd : m_cursor;
        m_selEnd = length;
    }
    m_cursor = length;
}

bool CUIControlLineEdit::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (!down)
        return true;
    CheckPosition();
    const bool ctrl = CtrlHeld();
    switch (key)
    {
        case EditKeys::LetterA:
            if (ctrl)
                SelectAll();
            break;
        case EditKeys::DoubleClick: SelectAll(); break;
        case EditKeys::LetterC:
            if (!ctrl)
                break;
            if (!HasSelection())
                return true;
            Clipboard::CopyText(Text().SubString(m_selStart, m_selEnd - m_selStart), true);
            break;
        case EditKeys::LetterV:
            if (ctrl)
                OnCharEvent(EditKeys::LetterV);
            break;
        case EditKeys::ArrowLeft: MoveLeft(ShiftHeld()); break;
        case EditKeys::ArrowRight: MoveRight(ShiftHeld()); break;
        case EditKeys::Del: Delete(); break;
        case EditKeys::Home: Home(ShiftHeld()); break;
        case EditKeys::End: End(ShiftHeld()); break;
        default: break;
    }
    CheckPosition();
    return true;
}

// --- Mouse ---

int32_t CUIControlLineEdit::CaretAt(float x)
{
    const UniString rest = Text().SubString(m_firstVisible, -1);
    const int32_t caret = m_firstVisible + CutToLength(rest, x, GetSkinFont()).Length();
    return std::clamp(caret, 0, Text().Length());
}

bool CUIControlLineEdit::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    m_dragAnchor = -1;
    if (!down)
        return true;
    const float lineHeight = GFontRender.GetFontHeight(GetSkinFont());
    if (position.x < m_margin || position.y < m_boxTop - m_margin || position.y > m_boxTop + lineHeight + m_margin)
        return false;
    CheckPosition();
    m_cursor = CaretAt(position.x - m_margin);
    m_selStart = m_selEnd = 0;
    m_dragAnchor = m_cursor;
    return true;
}

bool CUIControlLineEdit::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    CUIControl::OnMouseMove(position, offsetFromPress);
    if (!GClient.IsKeyDown(EditKeys::MouseLeft) || m_dragAnchor == -1)
        return true;
    CheckPosition();
    m_dragAnchor = std::min(m_dragAnchor, Text().Length());
    m_cursor = CaretAt(std::clamp(position.x - m_margin, 0.0f, FarRight));
    // Against the left edge: one character further back per movement.
    if (m_firstVisible > 0 && m_cursor == m_firstVisible)
    {
        --m_firstVisible;
        --m_cursor;
    }
    m_selStart = std::min(m_dragAnchor, m_cursor);
    m_selEnd = std::max(m_dragAnchor, m_cursor);
    return true;
}

// --- Focus ---

void CUIControlLineEdit::OnGotFocus(bool ensureVisible)
{
    CUIControl::OnGotFocus(ensureVisible);
    UIControlValueLook::BeginTextEdit(*this, m_caretTimer, m_savedText);
}

void CUIControlLineEdit::OnLostFocus()
{
    CUIControl::OnLostFocus();
    if (Text() == m_savedText)
        return;
    CheckValue();
    // The range may have shortened the text under the caret.
    CheckPosition();
    ValueChanged();
}

// --- Size and drawing ---

bool CUIControlLineEdit::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    m_margin = skin ? skin->m_padding : 0.0f;
    const String font = GetSkinFont();
    const float w = GFontRender.GetFontMaxWidth(font);
    const float h = 2.0f * m_margin + GFontRender.GetFontHeight(font);
    const auto width = [&](int chars) { return 2.0f * m_margin + static_cast<float>(chars) * w + BorderSlack; };
    if (m_widthChars == -1)
    {
        m_preferredSize = Vec2(width(DefaultWidthChars), h);
        m_minSize = Vec2(width(MinimumWidthChars), h);
        m_maxSize = Vec2(-1.0f, -1.0f);
    }
    else
    {
        m_preferredSize = Vec2(width(m_widthChars), h);
        m_minSize = Vec2(width(std::min(m_widthChars, MinimumWidthChars)), h);
        m_maxSize = Vec2(m_preferredSize.x, -1.0f);
    }
    return true;
}

UniString CUIControlLineEdit::ShownText(const UniString& text, bool focused) const
{
    if (m_shown.m_valid && m_shown.m_text == text && m_shown.m_focused == focused &&
        m_shown.m_numberType == m_numberType && m_shown.m_decimals == m_decimals && m_shown.m_percent == m_showPercent)
        return m_shown.m_shown;
    m_shown.m_text = text;
    m_shown.m_focused = focused;
    m_shown.m_numberType = m_numberType;
    m_shown.m_decimals = m_decimals;
    m_shown.m_percent = m_showPercent;
    m_shown.m_valid = true;
    UniString& shown = m_shown.m_shown;
    shown = text;
    const bool floatEdit = m_numberType == VALUE_TYPE_FLOAT;
    if (!focused && floatEdit && m_decimals != -1 && !text.IsEmpty())
        shown = FloatText(ReadFloat(text), m_decimals, false);
    if (m_showPercent && floatEdit && !text.IsEmpty())
    {
        // In 32-bit floats, then truncated: 0.5 shows as 50%.
        shown = UniString(CUniStringBuffer::FromInt(Percent(ReadFloat(text)))) + UniStringPercent;
    }
    return shown;
}

int CUIControlLineEdit::VisibleChars(const UniString& text, int first, float width, const String& font,
                                     float* restWidth)
{
    const int length = text.Length();
    first = std::clamp(first, 0, length);
    // The rest of the text is its own terminated suffix: measured in place.
    const wchar_t* rest = text.c_str() + first;
    const int restLength = length - first;
    const float whole = restLength > 0 ? GUITextMeasure.Get()(rest, font) : 0.0f;
    if (restWidth)
        *restWidth = whole;
    // With the caret at the end the whole rest fits: one measure.
    if (restLength == 0 || whole + FitSlack <= width)
        return AllVisible;
    const auto fits = [&](int count) { return PrefixWidth(rest, restLength, count, font) + FitSlack <= width; };
    // fits(low) holds (no characters count as fitting), fits(high) not.
    int low = 0, high = restLength;
    while (high - low > 1)
    {
        const int mid = low + (high - low) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return low;
}

// The shown text, its visible part, the cut and its width: found again only
// when something they come from differs from the last frame's.
const CUIControlLineEdit::SFrameText& CUIControlLineEdit::FrameText(const String& font, float width)
{
    const UniString& text = m_stringValue ? *m_stringValue : UniStringEmpty;
    const uint32_t generation = CFontRender::FontsGeneration();
    UITextMeasure* const measure = &GUITextMeasure.Get();
    SFrameText& frame = m_frameText;
    if (frame.m_valid && frame.m_text == text && frame.m_focused == m_hasFocus && frame.m_font == font &&
        frame.m_fontsGeneration == generation && frame.m_measure == measure && frame.m_width == width &&
        frame.m_margin == m_margin && frame.m_firstBefore == m_firstVisible && frame.m_numberType == m_numberType &&
        frame.m_decimals == m_decimals && frame.m_percent == m_showPercent && frame.m_caseMode == m_caseMode)
    {
        // The position rule with the kept count; a caret that left the kept
        // part moves the first shown character, and then all is found again
        // from the state before.
        const int32_t before[] = {m_visibleChars, m_cursor, m_firstVisible, m_selStart, m_selEnd};
        m_visibleChars = frame.m_visibleChars;
        CheckPosition();
        if (m_firstVisible == frame.m_first)
            return frame;
        m_visibleChars = before[0];
        m_cursor = before[1];
        m_firstVisible = before[2];
        m_selStart = before[3];
        m_selEnd = before[4];
    }
    frame.m_valid = true;
    frame.m_text = text;
    frame.m_focused = m_hasFocus;
    frame.m_font = font;
    frame.m_fontsGeneration = generation;
    frame.m_measure = measure;
    frame.m_width = width;
    frame.m_margin = m_margin;
    frame.m_firstBefore = m_firstVisible;
    frame.m_numberType = m_numberType;
    frame.m_decimals = m_decimals;
    frame.m_percent = m_showPercent;
    frame.m_caseMode = m_caseMode;
    frame.m_lineHeight = GFontRender.GetFontHeight(font);

    UniString shown = ShownText(text, m_hasFocus);
    float restWidth = 0.0f;
    m_visibleChars = VisibleChars(shown, m_firstVisible, width - 2.0f * m_margin, font, &restWidth);
    const int32_t measuredFrom = std::clamp(m_firstVisible, 0, shown.Length());
    CheckPosition();
    frame.m_visibleChars = m_visibleChars;
    frame.m_first = m_firstVisible;

    if (m_caseMode == 2)
        shown = UniString(shown.GetBuffer().ToUpper());
    else if (m_caseMode == 1)
        shown = UniString(shown.GetBuffer().ToUpperFirst());
    // The cut text: the rest itself when it all fits, and then its width is
    // the one just measured.
    const int32_t first = std::clamp(m_firstVisible, 0, shown.Length());
    const int32_t count = std::min(m_visibleChars, shown.Length() - first);
    frame.m_cut.assign(shown.c_str() + first, static_cast<size_t>(count));
    frame.m_count = count;
    const bool measured = count == shown.Length() - first && first == measuredFrom && m_caseMode == 0;
    frame.m_cutWidth = measured ? restWidth : (*measure)(frame.m_cut.c_str(), font);
    return frame;
}

void CUIControlLineEdit::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    if (!m_hasFocus)
        RefreshValue();
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const auto skinColour = [&](ESkinColour colour) { return skin ? skin->GetColor(colour) : 0u; };
    const String& font = GetSkinFont();
    const SFrameText& frame = FrameText(font, size.x);

    const float lineHeight = frame.m_lineHeight;
    const float h = 2.0f * m_margin + lineHeight;
    m_boxTop = (size.y - h) * 0.5f;
    const Vec2 box(position.x, position.y + m_boxTop);
    const bool editing = m_hasFocus && !m_displayOnly;
    const unsigned c = UIControlValueLook::PrimaryColour(*this);
    const unsigned styleColour = skin ? skin->MakeFocusColor(this, editing, c, false) : c;
    if (!RenderSkinStyle(SKIN_STYLE_NAME_TEXT_EDIT, box, Vec2(size.x, h), styleColour))
    {
        if (editing)
            UIFormsDrawing::Fill(skinColour(SKIN_COLOUR_FOCUS), box, box + Vec2(size.x, h));
        UIFormsDrawing::Outline(c, box, box + Vec2(size.x, h));
    }

    const wchar_t* cut = frame.m_cut.c_str();
    const int32_t count = frame.m_count;
    const float textWidth = frame.m_cutWidth;
    const float x = m_align == 2   ? (size.x - textWidth) * 0.5f
                    : m_align == 4 ? size.x - m_margin - textWidth
                                   : m_margin;
    const float shift = skin ? skin->m_textShift : 0.0f;
    GFontRender.Print(UIFormsDrawing::View(Vec2(position.x + x, box.y + m_margin + lineHeight * shift)), c, cut, font,
                      CFontRender::FONT_FLAG_PIXEL_SNAP, UIFormsDrawing::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
    if (!editing)
        return;

    const float padding = skin ? skin->m_padding : 0.0f;
    const float left = position.x + m_margin;
    const auto widthOf = [&](int n) { return n >= count ? textWidth : PrefixWidth(cut, count, n, font); };
    const int a = std::clamp(m_selStart - m_firstVisible, 0, count);
    const int b = std::clamp(m_selEnd - m_firstVisible, 0, count);
    if (a != b)
        UIFormsDrawing::Fill(MakeColor(skinColour(SKIN_COLOUR_SELECTION)), Vec2(left + widthOf(a), box.y + padding),
                             Vec2(left + widthOf(b) + 1.0f, box.y + h - padding));
    if (!UIControlValueLook::CaretShown(m_caretTimer))
        return;
    const float w = widthOf(m_cursor - m_firstVisible);
    UIFormsDrawing::Fill(MakeColor(skinColour(SKIN_COLOUR_CURSOR)), Vec2(left + w - 1.0f, box.y + padding),
                         Vec2(left + w + 2.0f, box.y + h - padding));
}
