// The layout of a text node's main slot: the font family of the language,
// the font size that fits a reference height, the markup, the lines (broken
// by words, or anywhere for languages that allow it) and the measures that
// size the slot and place the text in the shared text texture. Nothing is
// redone while the layout's inputs stay as they were.

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/FontRenderHelper.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruText.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <string>
#include <vector>

extern CVar VUIFont;
extern CVar VUIFontDefault;
extern CVar VUIFontMultiLineGap;
extern CVar VLanguageSentenceSplitAnywhere;

namespace
{
// The widest a broken line may be, in pixels.
constexpr float LongestLine = 2040.0f;

bool IsButtonWord(uint32_t word) { return word >= 0x01000000u && word <= 0x20FFFFFFu; }

std::vector<std::wstring> Pieces(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        if (end == std::wstring::npos)
        {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Measures pieces of text in one font at one scale. A text whose glyphs
// were measured once (MeasureGlyphs) gives the widths of its runs from
// those moves, each equal to what measuring the run alone gives.
class CMeasure
{
public:
    CMeasure(const String& font, float scale)
        : m_font(font)
        , m_scale(scale)
    {
    }
    float Width(const std::wstring& text) const { return GFontRender.GetSize(text.c_str(), m_font) * m_scale; }

    // Every character's moves; false (and nothing measured) without the
    // font.
    bool MeasureGlyphs(const std::wstring& text)
    {
        m_kerned.resize(text.size());
        m_plain.resize(text.size());
        m_measured = FontRenderHelper::GlyphMoves(text.c_str(), text.size(), m_font, m_kerned.data(), m_plain.data());
        return m_measured;
    }
    bool Measured() const { return m_measured; }
    // The measured text's run [first, last), as Width gives it.
    float RunWidth(size_t first, size_t last) const { return RunPen(first, last) * m_scale; }
    // The size GetSizeMultiline gives a text laid out from the measured
    // one (some spaces turned into line breaks), at the scale.
    Vec2 LaidOutSize(const std::wstring& text, float lineHeight) const
    {
        Vec2 size(0.0f, lineHeight);
        size_t start = 0;
        for (;;)
        {
            const size_t end = std::min(text.find(L'\n', start), text.size());
            size.x = std::max(size.x, RunPen(start, end));
            if (end + 1 >= text.size())
                break;
            size.y += lineHeight;
            start = end + 1;
        }
        return size * m_scale;
    }

private:
    // The run's width at scale 1.
    float RunPen(size_t first, size_t last) const
    {
        float pen = 0.0f;
        for (size_t i = first; i < last; ++i)
            pen += i + 1 < last ? m_kerned[i] : m_plain[i];
        return pen;
    }

    const String& m_font;
    float m_scale;
    std::vector<float> m_kerned;
    std::vector<float> m_plain;
    bool m_measured = false;
};

// Words joined by single spaces; a word that would pass the line's end,
// less a space, starts the next line. A word never splits. Every glyph is
// measured once, for the words and the measures after.
std::wstring WordLayout(const std::wstring& text, float lineWidth, CMeasure& measure)
{
    const float space = measure.Width(L" ");
    const bool measured = measure.MeasureGlyphs(text);
    std::wstring out;
    out.reserve(text.size());
    float x = 0.0f;
    int words = 0;
    for (size_t lineStart = 0;;)
    {
        const size_t lineEnd = std::min(text.find(L'\n', lineStart), text.size());
        if (lineStart > 0)
        {
            out += L'\n';
            x = 0.0f;
            words = 0;
        }
        for (size_t wordStart = lineStart;;)
        {
            const size_t wordEnd = std::min(text.find(L' ', wordStart), lineEnd);
            const size_t length = wordEnd - wordStart;
            const float w =
                measured ? measure.RunWidth(wordStart, wordEnd) : measure.Width(text.substr(wordStart, length));
            if (words == 0)
                out.append(text, wordStart, length);
            else if (x + w > lineWidth - space)
            {
                out += L'\n';
                x = 0.0f;
                out.append(text, wordStart, length);
            }
            else
            {
                out += L' ';
                out.append(text, wordStart, length);
                x += space;
            }
            x += w;
            ++words;
            if (wordEnd == lineEnd)
                break;
            wordStart = wordEnd + 1;
        }
        if (lineEnd == text.size())
            break;
        lineStart = lineEnd + 1;
    }
    return out;
}

// Breaks between any two characters, except inside a button image's run of
// placeholders; each break copies the attribute word of the first character
// it moves down, so the words stay one per character.
std::wstring AnywhereLayout(const std::wstring& text, float lineWidth, const CMeasure& measure,
                            CVuriviruObject::TTextColors* colours)
{
    std::wstring out;
    out.reserve(text.size());
    const std::vector<std::wstring> lines = Pieces(text, L'\n');
    for (size_t line = 0; line < lines.size(); ++line)
    {
        if (line > 0)
            out += L'\n';
        std::wstring rest = lines[line];
        while (!rest.empty())
        {
            float x = 0.0f;
            size_t placed = 0;
            while (placed < rest.size())
            {
                size_t unit = 1;
                const size_t first = out.size() + placed;
                if (colours && first < colours->Count() && IsButtonWord((*colours)[static_cast<uint32_t>(first)]))
                    while (placed + unit < rest.size() && first + unit < colours->Count() &&
                           IsButtonWord((*colours)[static_cast<uint32_t>(first + unit)]))
                        ++unit;
                const float w = measure.Width(rest.substr(placed, unit));
                if (x + w > lineWidth && placed > 0)
                    break;
                x += w;
                placed += unit;
            }
            out += rest.substr(0, placed);
            if (placed == rest.size())
                break;
            if (colours && out.size() < colours->Count())
            {
                const uint32_t at = static_cast<uint32_t>(out.size());
                const uint32_t word = (*colours)[at];
                colours->InsertAt(at, word);
            }
            out += L'\n';
            rest = rest.substr(placed);
        }
    }
    return out;
}
} // namespace

bool CVuriviruObject::TextLayoutChanged(const CTexture& slot)
{
    CAbsoluteInfo& state = m_absolute;
    float reference = 0.0f;
    if (text_font_auto_scale > 0.0f)
        reference = text_font_auto_scale *
                    (text_font_auto_scale_type == 1 ? state.m_size.y : static_cast<float>(GRender.m_renderHeight));

    // The files are written with the default family: the language's replaces it.
    const String& family = VUIFont.GetValue();
    const String& written = VUIFontDefault.GetValue();
    const CStringBuffer& font = text_font.GetBuffer();
    if (!written.IsEmpty() && font.Find(family.c_str(), family.Length(), 0) < 0 &&
        font.Find(written.c_str(), written.Length(), 0) >= 0)
        text_font = text_font.ReplaceF(written, family, 0);

    // A text laid out before its language's table was read (the loading
    // screen starts before the language is chosen) is looked up again.
    const uint32_t table = GLocStringTable.Revision();
    if (state.m_text == state.m_textBuilt && table == state.m_textTableRevision && slot.ShowsDynamicTexture() &&
        text_font == state.m_textFont && reference == state.m_textAutoScale && text_align == state.m_textAlign &&
        text_auto_split == state.m_textAutoSplit && text_from_parent == state.m_textFromParent &&
        text_border == state.m_textBorder && text_lines_gap_mult == state.m_textLinesGap &&
        text_small_br == (state.m_textPlacement != 0) && (!text_auto_split || state.m_size.x == state.m_textWrapWidth))
        return false;

    ++state.m_textRevision;
    state.m_textAlign = text_align;
    state.m_textBuilt = state.m_text;
    state.m_textTableRevision = table;
    state.m_textFont = text_font;
    state.m_textAutoSplit = text_auto_split;
    state.m_textAutoScale = reference;
    state.m_textFromParent = text_from_parent;
    state.m_textBorder = text_border;
    state.m_textLinesGap = text_lines_gap_mult;

    if (reference > 0.0f && text_font_auto_scale_min <= text_font_auto_scale_max)
        SearchFontSize(reference);
    else
    {
        state.m_textFontResource = text_font;
        state.m_textFontScale = 1.0f;
    }
    return true;
}

void CVuriviruObject::SearchFontSize(float reference)
{
    CAbsoluteInfo& state = m_absolute;
    const int low = text_font_auto_scale_min;
    const int high = text_font_auto_scale_max;
    const auto fontOf = [this](int size) { return text_font + String::PrintfToString("%d", size); };
    int chosen = (low + high) / 2;
    state.m_textFontResource = fontOf(chosen);
    const float middle = GFontRender.GetFontHeight(state.m_textFontResource);
    const bool above = middle > reference;
    const int step = above ? -1 : 1;
    const float gap = VUIFontMultiLineGap.GetFloat() * text_lines_gap_mult;
    float measured = 0.0f;
    for (;;)
    {
        int next = chosen + step;
        next = next < low ? low : (next > high ? high : next);
        if (next == chosen)
            break;
        const String font = fontOf(next);
        const float height = GFontRender.GetFontHeight(font) * gap;
        measured = height;
        if ((height > reference) != above)
            break;
        state.m_textFontResource = font;
        chosen = next;
    }
    // The last size measured, whether taken or not, gives the scale.
    if (measured > 0.0f)
        state.m_textFontScale = reference / measured;
}

void CVuriviruObject::LayOutTextLines(CTexture& slot)
{
    CAbsoluteInfo& state = m_absolute;
    UniString prepared = GetLocString(state.m_text);
    state.m_textPlacement = 0;
    if (text_small_br)
        state.m_textPlacement =
            base_position_vertical == GVuriviruAlignMiddle ? 2 : (base_position_vertical == GVuriviruAlignTop ? 1 : 3);

    TDynArray<uint32_t> words;
    state.m_textSpecial = false;
    prepared = GPrepareTextSpecial(prepared, colors[1], words, state.m_textSpecial);
    if (words.Count() > 0)
    {
        if (!state.m_textColors)
            state.m_textColors = new TTextColors();
        state.m_textColors->Resize(words.Count());
        for (uint32_t k = 0; k < words.Count(); ++k)
            (*state.m_textColors)[k] = words[k];
    }
    else
    {
        delete state.m_textColors;
        state.m_textColors = nullptr;
    }

    const String& font = state.m_textFontResource;
    const float scale = state.m_textFontScale;
    std::wstring text(prepared.c_str(), static_cast<size_t>(prepared.Length()));
    CMeasure measure(font, scale);
    bool measuredOnce = false;
    if (text_auto_split)
    {
        state.m_textWrapWidth = state.m_size.x;
        const float lineWidth = state.m_size.x < LongestLine ? state.m_size.x : LongestLine;
        if (VLanguageSentenceSplitAnywhere.GetInt() != 0)
            text = AnywhereLayout(text, lineWidth, measure, state.m_textColors);
        else
        {
            text = WordLayout(text, lineWidth, measure);
            // The glyphs measured for the words serve the measures too,
            // unless a no-break marker is about to print as another glyph.
            measuredOnce = measure.Measured() && text.find(L'\u00AC') == std::wstring::npos &&
                           text.find(L'\0') == std::wstring::npos;
        }
    }
    // The no-break markers have kept their room through the breaking.
    for (wchar_t& c : text)
        if (c == L'\u00AC')
            c = L' ';
    state.m_textPrepared = UniString(text.c_str());

    const float fontHeight = GFontRender.GetFontHeight(font);
    const float gap = VUIFontMultiLineGap.GetFloat() * state.m_textLinesGap;
    const float extra = state.m_textSpecial ? 2.0f * 0.2f * fontHeight : 0.0f;
    const Vec2 size =
        measuredOnce ? measure.LaidOutSize(text, fontHeight) : GFontRender.GetSizeMultiline(text.c_str(), font) * scale;
    const float height = size.y * gap;
    // A font without height (one the renderer does not know) has no lines
    // to count, rather than a count of 0 / 0.
    const float lineHeight = fontHeight * scale * gap;
    const float lines = lineHeight > 0.0f ? height / lineHeight + 0.499f : 0.0f;
    state.m_textLineCount = lines < 2147483520.0f ? static_cast<int32_t>(lines) : 0;
    slot.m_size = Vec2(size.x, extra + height);
    PlaceTextInTexture(slot);
}

void CVuriviruObject::PlaceTextInTexture(const CTexture& slot)
{
    CAbsoluteInfo& state = m_absolute;
    const float textureWidth = slot.m_res ? static_cast<float>(slot.m_res->GetWidth()) : 0.0f;
    const float textureHeight = slot.m_res ? static_cast<float>(slot.m_res->GetHeight()) : 0.0f;
    state.m_textExtent[0] = 0.0f;
    state.m_textExtent[1] = 0.0f;
    // Without the text texture (not made yet) the text has no share of it.
    state.m_textExtent[2] = textureWidth > 0.0f ? slot.m_size.x / textureWidth : 0.0f;
    state.m_textExtent[3] = textureHeight > 0.0f ? slot.m_size.y / textureHeight : 0.0f;
}
