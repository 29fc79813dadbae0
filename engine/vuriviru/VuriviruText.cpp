/*
 * Turns keys and marked-up strings into the text a node shows. GetLocString is the common way in:
 * it swaps a prefixed key for its localised string, and SetText, SetTextPrintf and
 * GetLocStringDefaultTime build on its result. The node's state step later passes the stored text
 * through PadIconSpacing, while GPrepareTextSpecial takes the tags out and records them as one
 * attribute word per character. The edits are made on a wide string copy, and a text without the
 * markup in question is handed back as it came.
 */
#include "engine/vuriviru/VuriviruText.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

#include <string>
#include <string_view>

// GetLocStringDefaultTime starts from the minimum and adds one of the two word times for each
// word; the last of the four is the greatest length that still counts as short.
extern CVar VTextDefaultTimeMin;
extern CVar VTextDefaultTimeLongWord;
extern CVar VTextDefaultTimeShortWord;
extern CVar VTextDefaultTimeShortWordMaxLength;
extern CVar VUIPadIconSpaces;

namespace
{
std::wstring Wide(const UniString& text) { return std::wstring(text.c_str(), static_cast<size_t>(text.Length())); }
UniString Interned(const std::wstring& text) { return UniString(text.c_str()); }

void ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& by)
{
    // An empty search string is found at every position, so the loop below would not end.
    if (find.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the search
    // string is not replaced again.
    for (size_t at = text.find(find); at != std::wstring::npos; at = text.find(find, at + by.size()))
        text.replace(at, find.size(), by);
}

// The number written in a tag: an optional sign and the digits that follow
// it; anything else counts as 0. Out of int's range counts as out of the
// tags' ranges.
long TagNumber(const std::wstring& text)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    long number = 0;
    // Stopping just past 100000 keeps the number from overflowing however many digits follow, and
    // it is still above the largest number of either tag kind, so the caller rejects it.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        if ((number = number * 10 + (text[at] - L'0')) > 100000)
            break;
    return negative ? -number : number;
}

// Closes the gap by moving the later words down, to match an erase of the same range in the text.
// The range must lie within the array.
void RemoveWords(TDynArray<uint32_t>& words, size_t at, size_t count)
{
    const uint32_t n = words.Count();
    for (size_t k = at; k + count < n; ++k)
        words[static_cast<uint32_t>(k)] = words[static_cast<uint32_t>(k + count)];
    words.Resize(n - static_cast<uint32_t>(count));
}

// One kind of tag and the codes it may produce. Buttons take 1 + 0 to 31, so 1 to 32, and italics
// 33 + 0 to 222, so 33 to 255: the ranges do not overlap, fit in one byte and leave 0 for plain
// characters. The tags are held by reference and must outlive the table.
struct SMarkupKind
{
    const UniString& m_open;
    const UniString& m_close;
    uint32_t m_baseCode;
    long m_largest; // number
};
} // namespace

UniString GetLocString(const UniString& text)
{
    if (text.IsEmpty())
        return text;
    UniString found = text;
    // A long text without the prefix is passed over at the speed of a
    // character search.
    const std::wstring_view whole(text.c_str(), static_cast<size_t>(text.Length()));
    const size_t at = whole.find(
        std::wstring_view(GVuriviruTextLocPrefix.c_str(), static_cast<size_t>(GVuriviruTextLocPrefix.Length())));
    if (at != std::wstring_view::npos)
    {
        // The key is everything behind the prefix, wherever the prefix stands; text in front of it
        // is dropped.
        const UniString key = text.SubString(static_cast<int>(at) + GVuriviruTextLocPrefix.Length(), -1);
        const String narrow = String::FromLocString(key);
        // An unknown key is shown as itself, and returns without the key code step that other
        // texts go through.
        if (!GLocStringTable.HasString(narrow))
            return key;
        found = GLocStringTable.GetString(narrow);
    }
    return GVuriviruHost.Get().MessageCheckKeyCodes(found);
}

float GetLocStringDefaultTime(const String& key)
{
    std::wstring text = Wide(GetLocString(UniString::FromString(key)));
    for (const UniString* tag : {&GVuriviruTextTagButtonOpen, &GVuriviruTextTagButtonClose, &GVuriviruTextTagItalicOpen,
                                 &GVuriviruTextTagItalicClose})
        ReplaceAll(text, Wide(*tag), std::wstring());
    // Non-breaking spaces part words here as well.
    ReplaceAll(text, Wide(UniStringNBSP), L" ");
    const int shortest = VTextDefaultTimeShortWordMaxLength.GetInt();
    float time = VTextDefaultTimeMin.GetFloat();
    size_t start = 0;
    // The last word ends at the end of the text, which sets start one past it and stops the loop.
    // With a short limit of 4, "press the button" adds two long words and one short.
    while (start <= text.size())
    {
        size_t end = text.find(L' ', start);
        if (end == std::wstring::npos)
            end = text.size();
        const int length = static_cast<int>(end - start);
        if (length > shortest)
            time += VTextDefaultTimeLongWord.GetFloat();
        else if (length > 0)
            time += VTextDefaultTimeShortWord.GetFloat();
        start = end + 1;
    }
    return time;
}

// Removes the tags and marks the characters between them with a word of code and colour. hasButton
// is only ever set to true, so the caller must clear it first. If no tag is taken out, the source
// is returned and the attributes stay as they were passed in.
UniString GPrepareTextSpecial(UniString source, uint32_t colour, TDynArray<uint32_t>& attributes, bool& hasButton)
{
    static const SMarkupKind Kinds[] = {
        {GVuriviruTextTagButtonOpen, GVuriviruTextTagButtonClose, 1u, 31},
        {GVuriviruTextTagItalicOpen, GVuriviruTextTagItalicClose, 33u, 222},
    };
    // Every tag opens with '<': a text without one has no markup.
    const std::wstring_view whole(source.c_str(), static_cast<size_t>(source.Length()));
    if (whole.find(L'<') == std::wstring_view::npos)
        return source;
    std::wstring text = Wide(source);
    bool changed = false;
    for (const SMarkupKind& kind : Kinds)
    {
        // The opening tag without its ">".
        const std::wstring prefix = Wide(kind.m_open).substr(0, static_cast<size_t>(kind.m_open.Length() - 1));
        const std::wstring close = Wide(kind.m_close);
        size_t from = 0;
        for (;;)
        {
            const size_t i = text.find(prefix, from);
            if (i == std::wstring::npos)
                break;
            // A tag missing its ">" or its closing part ends the search for this kind, and the
            // rest stays in the text as written.
            const size_t c = text.find(L'>', i + prefix.size());
            if (c == std::wstring::npos)
                break;
            const size_t f = text.find(close, c + 1);
            if (f == std::wstring::npos)
                break;
            const long number = TagNumber(text.substr(i + prefix.size(), c - i - prefix.size()));
            if (number < 0 || number > kind.m_largest)
            {
                // Not a tag of this kind: plain text, looked past.
                from = i + prefix.size();
                continue;
            }
            // One word per character, whatever the caller passed.
            const uint32_t length = static_cast<uint32_t>(text.size());
            if (attributes.Count() != length)
                attributes.Resize(length); // new words are 0
            const uint32_t code = kind.m_baseCode + static_cast<uint32_t>(number);
            if (code <= 32)
                hasButton = true;
            // The closing tag goes first because it lies further back: i and c still hold for the
            // second erase. The words are removed in step, so each stays with its character.
            text.erase(f, close.size());
            RemoveWords(attributes, f, close.size());
            text.erase(i, c - i + 1);
            RemoveWords(attributes, i, c - i + 1);
            // The code fills the top byte and the colour the lower three; the colour's own top
            // byte is masked off so that it cannot disturb the code.
            const uint32_t word = code << 24 | (colour & 0xFFFFFFu);
            // After both erases the enclosed text starts at i and is f - c - 1 long: with i = 2, c
            // = 5 and f = 8 the characters 2 and 3 are marked.
            for (size_t k = i; k < i + (f - c - 1); ++k)
                attributes[static_cast<uint32_t>(k)] = word;
            changed = true;
            // The search resumes at the start of the enclosed text, so a further tag inside it is
            // found too.
            from = i;
        }
    }
    return changed ? Interned(text) : source;
}

// Replaces the three spaces of a button tag's placeholder with the configured number of U+00AC
// characters, so the room left for an icon can be tuned. A count of zero or less leaves the tag
// with nothing inside.
UniString PadIconSpacing(const UniString& text)
{
    static const UniString Placeholder = UniString(L">   ") + GVuriviruTextTagButtonClose;
    std::wstring wide = Wide(text);
    if (wide.find(Wide(Placeholder)) == std::wstring::npos)
        return text;
    const int count = VUIPadIconSpaces.GetInt();
    const std::wstring by =
        L">" + std::wstring(count > 0 ? static_cast<size_t>(count) : 0u, L'\u00AC') + Wide(GVuriviruTextTagButtonClose);
    ReplaceAll(wide, Wide(Placeholder), by);
    return Interned(wide);
}

// Sets the text for a caller without parameters, so the optional part is cut out together with its
// two markers. Only the first such block is removed.
void CVuriviruObject::SetText(const String& key)
{
    std::wstring t = Wide(GetLocString(UniString::FromString(key)));
    const std::wstring open = Wide(GVuriviruTextOptionalParametersPrefix);
    const size_t at = t.find(open);
    if (at != std::wstring::npos)
    {
        const std::wstring close = Wide(GVuriviruTextOptionalParametersSuffix);
        const size_t end = t.find(close, at + open.size());
        // Without its end the block stays as it is.
        if (end != std::wstring::npos)
            t.erase(at, end + close.size() - at);
    }
    text = Interned(t);
}

// The counterpart of SetText with parameters: only the markers go and the optional part stays.
void CVuriviruObject::SetTextPrintf(const String& key, const String* parameters, int count)
{
    std::wstring t = Wide(GetLocString(UniString::FromString(key)));
    ReplaceAll(t, Wide(GVuriviruTextOptionalParametersPrefix), std::wstring());
    ReplaceAll(t, Wide(GVuriviruTextOptionalParametersSuffix), std::wstring());
    const UniString* marks[] = {&GVuriviruTextParameter1, &GVuriviruTextParameter2, &GVuriviruTextParameter3};
    // Parameters past the third are ignored, and marks without a parameter stay in the text. Each
    // parameter goes through GetLocString itself, so it may be a key as well as plain text.
    for (int k = 0; k < count && k < 3; ++k)
        ReplaceAll(t, Wide(*marks[k]), Wide(GetLocString(UniString::FromString(parameters[k]))));
    text = Interned(t);
}
