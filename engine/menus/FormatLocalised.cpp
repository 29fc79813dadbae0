#include "engine/menus/FormatLocalised.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"

#include <string>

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
        const wchar_t* conversion = c + 1;
        if (*conversion == L'%')
        {
            result.push_back(L'%');
            c = conversion;
            continue;
        }
        const bool wide = *conversion == L'l' && conversion[1] == L's';
        const wchar_t kind = wide ? L's' : *conversion;
        if (kind != L'd' && kind != L'i' && kind != L's')
            fits = false;
        else if (next == arguments.end() || next->m_isText != (kind == L's'))
            fits = false;
        else
        {
            if (next->m_isText)
                result += next->m_text.c_str();
            else
                result += std::to_wstring(next->m_value);
            ++next;
            c = wide ? conversion + 1 : conversion;
        }
    }
    if (fits && next == arguments.end())
        return UniString(result.c_str());
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Localised text %s does not fit its arguments; shown unformatted\n",
                      key.c_str());
    return text;
}
