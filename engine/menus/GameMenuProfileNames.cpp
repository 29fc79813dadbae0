// Names from outside the game made usable: as a profile name (which becomes
// a folder) or for display in the skin's body font.
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/visibility/FontRender.h"

#include <cwctype>
#include <initializer_list>
#include <string>

namespace
{
// What a profile folder's name may hold whatever the localised list says.
bool IsSafeProfileChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' ||
           c == L' ';
}
} // namespace

UniString ProfileNameAllowedChars()
{
    const UniString listed = GLocStringTable.GetString(String("UI_profile_allowed_chars"));
    std::wstring allowed;
    for (const wchar_t* c = listed.c_str(); *c; ++c)
    {
        // The table may upper-case its texts for a capital-only font, and a
        // name is kept in lower case whatever was typed: a letter is
        // accepted in either case.
        const wchar_t lower = static_cast<wchar_t>(std::towlower(*c));
        const wchar_t upper = static_cast<wchar_t>(std::towupper(lower));
        for (const wchar_t form : {lower, upper})
            if (IsSafeProfileChar(form) && allowed.find(form) == std::wstring::npos)
                allowed.push_back(form);
    }
    return UniString(allowed.c_str());
}

UniString MakeAcceptableProfileName(const UniString& name, bool displayMode)
{
    std::wstring kept;
    if (!displayMode)
    {
        const std::wstring allowed(ProfileNameAllowedChars().c_str());
        for (const wchar_t* c = name.c_str(); *c && kept.size() < MaxProfileNameLength; ++c)
        {
            if (allowed.find(static_cast<wchar_t>(std::towlower(*c))) != std::wstring::npos)
                kept.push_back(*c);
        }
        return UniString(kept.c_str());
    }
    const String font = GGameMenuManager.GetSkinFont();
    for (const wchar_t* c = name.c_str(); *c; ++c)
        kept.push_back(GFontRender.FontHasChar(font, static_cast<unsigned>(*c)) ? *c : L'?');
    if (kept.size() > MaxDisplayNameLength)
    {
        kept.resize(MaxDisplayNameLength);
        kept += L"...";
    }
    return UniString(kept.c_str());
}
