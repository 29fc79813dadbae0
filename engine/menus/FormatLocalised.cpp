/*
 * Fills a translated text by walking it once, copying plain characters and replacing each
 * conversion with the next argument, whose kind must match. The first misfit ends the walk, and
 * arguments left over at the end count as a misfit too. In both cases the partial result is
 * dropped, a warning is logged and the raw text is returned.
 */
#include "engine/menus/FormatLocalised.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"

#include <string>

namespace
{
// The zero flag and the field width (at most two digits) of an integer
// conversion, and where the conversion's letter stands.
struct SWidth
{
    bool zeros = false;
    size_t width = 0;
    const wchar_t* end = nullptr;
};

SWidth ReadWidth(const wchar_t* at)
{
    SWidth width;
    if (*at == L'0')
    {
        width.zeros = true;
        ++at;
    }
    // A third digit is left at end, where the caller refuses it as an unknown conversion; "%02i"
    // gives zeros, width 2 and end at the i.
    for (int digits = 0; digits < 2 && *at >= L'0' && *at <= L'9'; ++digits, ++at)
        width.width = width.width * 10 + size_t(*at - L'0');
    width.end = at;
    return width;
}

std::wstring Padded(int value, const SWidth& width)
{
    std::wstring text = std::to_wstring(value);
    if (text.size() >= width.width)
        return text;
    const size_t fill = width.width - text.size();
    if (!width.zeros)
        return std::wstring(fill, L' ') + text;
    // Zeros go behind a minus sign: -5 at width 4 becomes -005, whereas space padding puts two
    // spaces before the sign.
    return text.insert(value < 0 ? 1 : 0, fill, L'0');
}
} // namespace

UniString LocalisedText(const char* key) { return GLocStringTable.GetString(String(key)); }

UniString FormatLocalised(const String& key, std::initializer_list<CLocalisedArgument> arguments)
{
    return FormatLocalisedText(GLocStringTable.GetString(key), key, arguments);
}

UniString FormatLocalisedText(const UniString& text, const String& key,
                              std::initializer_list<CLocalisedArgument> arguments)
{
    std::wstring result;
    const CLocalisedArgument* next = arguments.begin();
    bool fits = true;
    for (const wchar_t* c = text.c_str(); *c && fits; ++c)
    {
        if (*c != L'%')
        {
            result.push_back(*c);
            continue;
        }
        if (c[1] == L'%')
        {
            result.push_back(L'%');
            ++c;
            continue;
        }
        const SWidth width = ReadWidth(c + 1);
        const wchar_t* conversion = width.end;
        const bool wide = *conversion == L'l' && conversion[1] == L's';
        const wchar_t kind = wide ? L's' : *conversion;
        // A lone % at the end of the text arrives here with the terminator as its kind and is
        // refused.
        if (kind != L'd' && kind != L'i' && kind != L's')
            fits = false;
        else if (next == arguments.end() || next->m_isText != (kind == L's'))
            fits = false;
        else if (next->m_isText && conversion != c + 1)
            fits = false;
        else
        {
            if (next->m_isText)
                result += next->m_text.c_str();
            else
                result += Padded(next->m_value, width);
            ++next;
            // Stops on the conversion's last letter, as the loop's own step moves past it.
            c = wide ? conversion + 1 : conversion;
        }
    }
    if (fits && next == arguments.end())
        return UniString(result.c_str());
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Localised text %s does not fit its arguments; shown unformatted\n",
                      key.c_str());
    return text;
}
