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
#include <cwchar>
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

// The first line break at or after from, or length.
size_t NextLineBreak(const wchar_t* text, size_t from, size_t length)
{
    const wchar_t* found = std::wmemchr(text + from, L'\n', length - from);
    return found ? static_cast<size_t>(found - text) : length;
}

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
// those moves, each equal to what measuring the run alone gives. The moves
// live in buffers kept for the thread's next layout.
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
        SMoves& moves = Moves();
        if (moves.m_kerned.size() < text.size())
        {
            moves.m_kerned.resize(text.size());
            moves.m_plain.resize(text.size());
        }
        m_kerned = moves.m_kerned.data();
        m_plain = moves.m_plain.data();
        m_measured = FontRenderHelper::GlyphMoves(text.c_str(), text.size(), m_font, m_kerned, m_plain);
        return m_measured;
    }
    bool Measured() const { return m_measured; }
    // The end of the measured text's word at first (its first space before
    // end, or end) and, in width, the word's width as Width gives it: each
    // move kerned toward the next character, the last one plain, summed as
    // the word is found.
    size_t MeasureWord(const wchar_t* chars, size_t first, size_t end, float& width) const
    {
        size_t last = first;
        float pen = 0.0f;
        if (last < end && chars[last] != L' ')
        {
            for (++last; last < end && chars[last] != L' '; ++last)
                pen += m_kerned[last - 1];
            pen += m_plain[last - 1];
        }
        width = pen * m_scale;
        return last;
    }
    // The size GetSizeMultiline gives a text laid out from the measured
    // one (some spaces turned into line breaks), at the scale.
    Vec2 LaidOutSize(const std::wstring& text, float lineHeight) const
    {
        std::vector<SRun>& lines = Moves().m_lines;
        lines.clear();
        const wchar_t* chars = text.data();
        const size_t length = text.size();
        float height = lineHeight;
        for (size_t start = 0;;)
        {
            const size_t end = NextLineBreak(chars, start, length);
            lines.push_back(SRun{start, end});
            if (end + 1 >= length)
                break;
            height += lineHeight;
            start = end + 1;
        }
        return Vec2(WidestRun(lines), height) * m_scale;
    }

private:
    struct SRun
    {
        size_t m_first, m_last;
    };
    struct SMoves
    {
        std::vector<float> m_kerned;
        std::vector<float> m_plain;
        std::vector<SRun> m_lines;
    };
    static SMoves& Moves()
    {
        thread_local SMoves moves;
        return moves;
    }
    // The widest of the runs at scale 1, each summed as MeasureWord sums a
    // word.
    // The sums of four runs go side by side, as none waits for another;
    // a run that has ended adds zeros, which leave its sum as it is.
    float WidestRun(const std::vector<SRun>& runs) const
    {
        constexpr size_t Side = 4;
        float widest = 0.0f;
        for (size_t group = 0; group < runs.size(); group += Side)
        {
            const size_t count = std::min(Side, runs.size() - group);
            size_t first[Side] = {}, kerned[Side] = {};
            size_t longest = 0;
            for (size_t k = 0; k < count; ++k)
            {
                const SRun& run = runs[group + k];
                first[k] = run.m_first;
                kerned[k] = run.m_last > run.m_first ? run.m_last - run.m_first - 1 : 0;
                longest = std::max(longest, kerned[k]);
            }
            float pen[Side] = {};
            float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
            const float* k0 = m_kerned + first[0];
            const float* k1 = m_kerned + first[1];
            const float* k2 = m_kerned + first[2];
            const float* k3 = m_kerned + first[3];
            for (size_t step = 0; step < longest; ++step)
            {
                p0 += step < kerned[0] ? k0[step] : 0.0f;
                p1 += step < kerned[1] ? k1[step] : 0.0f;
                p2 += step < kerned[2] ? k2[step] : 0.0f;
                p3 += step < kerned[3] ? k3[step] : 0.0f;
            }
            pen[0] = p0;
            pen[1] = p1;
            pen[2] = p2;
            pen[3] = p3;
            for (size_t k = 0; k < count; ++k)
            {
                const SRun& run = runs[group + k];
                if (run.m_last > run.m_first)
                    widest = std::max(widest, pen[k] + m_plain[run.m_last - 1]);
            }
        }
        return widest;
    }

    const String& m_font;
    float m_scale;
    float* m_kerned = nullptr;
    float* m_plain = nullptr;
    bool m_measured = false;
};

// Words joined by single spaces; a word that would pass the line's end,
// less a space, starts the next line. A word never splits. Every glyph is
// measured once, for the words and the measures after. The words and their
// separators stay where they are, so the text is broken in place: a break
// turns the space before its word into a line break.
void WordLayout(std::wstring& text, float lineWidth, CMeasure& measure)
{
    const float space = measure.Width(L" ");
    const bool measured = measure.MeasureGlyphs(text);
    wchar_t* chars = text.data();
    const size_t size = text.size();
    for (size_t lineStart = 0;;)
    {
        const size_t lineEnd = NextLineBreak(chars, lineStart, size);
        float x = 0.0f;
        for (size_t wordStart = lineStart;;)
        {
            float w = 0.0f;
            size_t wordEnd = wordStart;
            if (measured)
                wordEnd = measure.MeasureWord(chars, wordStart, lineEnd, w);
            else
            {
                while (wordEnd < lineEnd && chars[wordEnd] != L' ')
                    ++wordEnd;
                w = measure.Width(text.substr(wordStart, wordEnd - wordStart));
            }
            if (wordStart == lineStart)
                x = w;
            else if (x + w > lineWidth - space)
            {
                chars[wordStart - 1] = L'\n';
                x = w;
            }
            else
                x = x + space + w;
            if (wordEnd == lineEnd)
                break;
            wordStart = wordEnd + 1;
        }
        if (lineEnd == size)
            break;
        lineStart = lineEnd + 1;
    }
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
    bool wordsMeasured = false;
    if (text_auto_split)
    {
        state.m_textWrapWidth = state.m_size.x;
        const float lineWidth = state.m_size.x < LongestLine ? state.m_size.x : LongestLine;
        if (VLanguageSentenceSplitAnywhere.GetInt() != 0)
            text = AnywhereLayout(text, lineWidth, measure, state.m_textColors);
        else
        {
            WordLayout(text, lineWidth, measure);
            wordsMeasured = measure.Measured();
        }
    }
    // A terminator inside the text ends it, for the measures and the kept
    // string alike.
    const size_t terminator = text.find(L'\0');
    const size_t length = terminator == std::wstring::npos ? text.size() : terminator;
    // The glyphs measured for the words serve the measures too, unless a
    // no-break marker is about to print as another glyph.
    const bool measuredOnce =
        wordsMeasured && terminator == std::wstring::npos && text.find(L'\u00AC') == std::wstring::npos;
    // The no-break markers have kept their room through the breaking.
    if (!measuredOnce)
        std::replace(text.begin(), text.end(), L'\u00AC', L' ');
    // A relayout that breaks the lines as before keeps its string.
    const UniString& before = state.m_textPrepared;
    if (static_cast<size_t>(before.Length()) != length ||
        !std::equal(text.data(), text.data() + length, before.c_str()))
        state.m_textPrepared = UniString(CUniStringBuffer(text.data(), static_cast<int>(length)));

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
