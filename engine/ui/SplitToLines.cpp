// Text line splitting by words or anywhere (see SplitToLines.h).
//
// The remainder is walked in one wide buffer; only the lines become
// strings. Each line's cut is CutToLength's answer, found without measuring
// the whole remainder: prefixes are measured from the shortest up to the
// first one too wide, and the halving search then runs below that one.
// Prefix widths grow with their length, so it holds the same longest
// fitting prefix as the whole remainder. The font renderer looks every
// glyph of the text up once; each line's prefixes then only add the moves.
#include "engine/ui/SplitToLines.h"

#include "engine/ui/UITextFitting.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
constexpr wchar_t Blank = L' ';
constexpr wchar_t LineBreak = L'\n';

bool SplitsAnywhere(const String& font)
{
    if (VLanguageSentenceSplitAnywhere.GetInt() == 0)
        return false;
    return std::string_view(font.c_str()).starts_with(VUIFont.GetValue().c_str());
}

// Trimmed as UniString::Trim trims: every code up to 32 at both ends.
bool IsSpace(wchar_t c) { return static_cast<uint32_t>(c) <= 32; }

class CLineCutter
{
public:
    // The text's glyphs are looked up once, here, for all its lines.
    CLineCutter(float width, const String& font, const std::wstring& text)
        : m_width(width)
        , m_font(font)
        , m_text(text.c_str())
        , m_measured(GUITextMeasure.IsInstalled())
        , m_sizes(font)
    {
        if (!m_measured)
            m_sizes.Measure(m_text, text.size());
    }

    // The length of the longest prefix of the length characters from start
    // that fits, as CutToLength cuts it (the whole text with one pixel to
    // spare), but at least one character: a width below one glyph still
    // moves on.
    int Cut(size_t start, int length)
    {
        m_start = start;
        if (!m_measured)
            m_sizes.StartAt(start);
        // Prefixes are measured up to the first one that, with the pixel to
        // spare, is too wide: neither it nor the whole text then fits.
        int over = 0; // the shortest prefix too wide
        for (int prefix = 1; prefix <= length; ++prefix)
        {
            const float measured = Measure(prefix);
            if (over == 0 && measured > m_width)
                over = prefix;
            if (measured - 1.0f > m_width)
                break;
            if (prefix == length)
                return length;
        }
        const auto measure = [this](int prefix) { return Measure(prefix); };
        return std::max(FindMaxLengthBy(measure, m_width, 0, over), 1);
    }

private:
    // The font renderer's widths come from the moves measured once; an
    // installed measure is asked for each prefix.
    float Measure(int length)
    {
        if (!m_measured)
            return m_sizes.Size(size_t(length));
        m_prefix.assign(m_text + m_start, size_t(length));
        return GUITextMeasure.Get()(m_prefix.c_str(), m_font);
    }

    float m_width;
    const String& m_font;
    const wchar_t* m_text;
    bool m_measured;
    CFontPrefixSizes m_sizes;
    size_t m_start = 0;
    std::wstring m_prefix;
};

void PushTrimmed(const std::wstring& text, size_t from, size_t to, TDynArray<UniString>& lines)
{
    while (from < to && IsSpace(text[from]))
        ++from;
    while (to > from && IsSpace(text[to - 1]))
        --to;
    lines.PushBack(UniString(text.substr(from, to - from).c_str()));
}

void SplitWords(const std::wstring& text, float width, const String& font, TDynArray<UniString>& lines)
{
    CLineCutter cutter(width, font, text);
    size_t start = 0;
    size_t end = text.size();
    while (start < end)
    {
        const wchar_t* rest = text.c_str() + start;
        const int length = int(end - start);
        int n = cutter.Cut(start, length);
        if (n >= length)
        {
            // The whole remainder fits: its line breaks stay inside.
            PushTrimmed(text, start, end, lines);
            break;
        }
        n = int(std::find(rest, rest + n, LineBreak) - rest);
        const wchar_t next = rest[n];
        if (next != LineBreak && next != Blank && n > 0)
        {
            // Index 0 is never a break: a line holds at least its first
            // character.
            for (int s = n - 1; s >= 1; --s)
            {
                if (rest[s] == Blank)
                {
                    n = s;
                    break;
                }
            }
        }
        PushTrimmed(text, start, start + size_t(n), lines);
        // The remainder, trimmed at both ends.
        start += size_t(n);
        while (start < end && IsSpace(text[start]))
            ++start;
        while (end > start && IsSpace(text[end - 1]))
            --end;
    }
}

void SplitAnywhere(std::wstring text, float width, const String& font, TDynArray<UniString>& lines)
{
    text.erase(std::remove(text.begin(), text.end(), LineBreak), text.end());
    CLineCutter cutter(width, font, text);
    for (size_t start = 0; start < text.size();)
    {
        const size_t n = size_t(cutter.Cut(start, int(text.size() - start)));
        lines.PushBack(UniString(text.substr(start, n).c_str()));
        start += n;
    }
}
} // namespace

void SplitToLines(UniString text, float width, String font, TDynArray<UniString>& lines)
{
    const std::wstring wide(text.c_str(), size_t(text.Length()));
    if (SplitsAnywhere(font))
        SplitAnywhere(wide, width, font, lines);
    else
        SplitWords(wide, width, font, lines);
}
