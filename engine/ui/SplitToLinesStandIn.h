#pragma once
// Stand-ins until the options menus' text helpers and the tag parser are
// built, under the real names. SplitToLines breaks a text at blanks so that
// every line fits the width (a longer word stands alone on its line) and
// appends the lines; GPrepareTextSpecial removes nothing and gives every
// character tag 0.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/vuriviru/FontRender.h"

#include <string>
#include <vector>

// The pieces between the separators, empty ones included.
inline std::vector<std::wstring> SplitAtCharacter(const wchar_t* text, wchar_t separator)
{
    const std::wstring all(text);
    std::vector<std::wstring> pieces;
    size_t at = 0;
    while (at <= all.size())
    {
        size_t end = all.find(separator, at);
        if (end == std::wstring::npos)
            end = all.size();
        pieces.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

inline void SplitToLines(const UniString& text, float width, const String& font, TDynArray<UniString>& lines)
{
    std::wstring line;
    for (const std::wstring& word : SplitAtCharacter(text.c_str(), L' '))
    {
        const std::wstring joined = line.empty() ? word : line + L" " + word;
        if (!line.empty() && GFontRender.GetSize(joined.c_str(), font) > width)
        {
            lines.PushBack(UniString(line.c_str()));
            line = word;
        }
        else
            line = joined;
    }
    lines.PushBack(UniString(line.c_str()));
}

inline void GPrepareTextSpecial(UniString& text, int, TDynArray<unsigned>& tags, bool)
{
    for (int i = 0; i < text.Length(); ++i)
        tags.PushBack(0u);
}
