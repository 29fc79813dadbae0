/*
 * Turns marked-up text into lines that each carry their own per-character values. PrepareMarked
 * takes the tags out first, and SplitMarkedToLines then cuts the result at line feeds and wraps
 * each part. Because wrapping returns bare text, every line is searched for in its part to find
 * which values belong to it. Markers become blanks last, after that search, since a changed line
 * would no longer match.
 */
#include "engine/menus/MarkedLines.h"

#include "engine/ui/SplitToLines.h"
#include "engine/vuriviru/VuriviruText.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
constexpr wchar_t NoBreakMarker = L'\u00AC';

std::wstring_view LineView(const UniString& text) { return {text.c_str(), static_cast<size_t>(text.Length())}; }

// The line trimmed as UniString::Trim trims it; a line without blanks at
// its ends (the word wrap's lines are trimmed already) is kept, not copied.
UniString Trimmed(const UniString& line)
{
    const int length = line.Length();
    // Leaves early because the test of the last character below would otherwise read before the
    // start of the text.
    if (length == 0)
        return line;
    const wchar_t* text = line.c_str();
    if (static_cast<int>(text[0]) > 32 && static_cast<int>(text[length - 1]) > 32)
        return line;
    return line.Trim();
}

UniString WithBlanks(const UniString& line)
{
    // One character replaces one character, so the length stays the same and the line's values
    // still fit.
    std::wstring text(LineView(line));
    std::replace(text.begin(), text.end(), NoBreakMarker, L' ');
    return UniString(text.c_str());
}
} // namespace

SMarkedText PrepareMarked(const UniString& text)
{
    SMarkedText marked;
    bool hasButton = false;
    marked.m_text = GPrepareTextSpecial(text, 0u, marked.m_tags, hasButton);
    return marked;
}

void SplitMarkedToLines(const SMarkedText& text, float width, const String& font, bool trim,
                        TDynArray<SMarkedText>& lines)
{
    const std::wstring_view whole = LineView(text.m_text);
    const bool tagged = !text.m_tags.Empty();
    const bool markers = whole.find(NoBreakMarker) != std::wstring_view::npos;
    TDynArray<UniString> cut;
    for (size_t partStart = 0;;)
    {
        // A line feed at the end leaves one more, empty part: "a\n" gives the parts "a" and "".
        size_t partEnd = whole.find(L'\n', partStart);
        if (partEnd == std::wstring_view::npos)
            partEnd = whole.size();
        const bool wholeText = partStart == 0 && partEnd == whole.size();
        const UniString part =
            wholeText ? text.m_text
                      : text.m_text.SubString(static_cast<int>(partStart), static_cast<int>(partEnd - partStart));
        cut.Clear();
        SplitToLines(part, width, font, cut);
        const std::wstring_view partView = LineView(part);
        size_t from = 0; // where the next line is looked for in the part
        for (const UniString& piece : cut)
        {
            SMarkedText line;
            line.m_text = trim ? Trimmed(piece) : piece;
            if (tagged)
            {
                // The lines are the part's characters in order: each one's
                // values are found where it stands.
                const size_t at = partView.find(LineView(line.m_text), from);
                // The search goes on from the end of the previous line, so equal lines get their
                // own values: "go go" cut in two finds the first at 0 and the second, from 2, at
                // 3.
                if (at != std::wstring_view::npos)
                {
                    const uint32_t first = static_cast<uint32_t>(partStart + at);
                    const uint32_t count = static_cast<uint32_t>(line.m_text.Length());
                    const unsigned* values = text.m_tags.Data() + first;
                    // The range is checked before any value is read, and a line whose values are
                    // all zero keeps m_tags empty, which stands for plain text.
                    if (first + count <= text.m_tags.Count() &&
                        std::any_of(values, values + count, [](unsigned v) { return v != 0u; }))
                    {
                        line.m_tags.Resize(count);
                        std::copy(values, values + count, line.m_tags.Data());
                    }
                    from = at + count;
                }
            }
            if (markers)
                line.m_text = WithBlanks(line.m_text);
            lines.PushBack(std::move(line));
        }
        if (partEnd == whole.size())
            break;
        // Steps over the line feed itself, which belongs to no part but does have a value in
        // m_tags; partStart therefore stays an index into the whole text.
        partStart = partEnd + 1;
    }
}
