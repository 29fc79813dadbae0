// Text line splitting by words or anywhere (see SplitToLines.h).
#include "engine/ui/SplitToLines.h"

#include "engine/ui/UITextFitting.h"
#include "game/GlobalVars.h"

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

// The longest prefix of rest that fits, but never empty: a width below one
// glyph still moves on by a character.
UniString Cut(const UniString& rest, float width, const String& font)
{
    UniString cut = CutToLength(rest, width, font);
    if (cut.IsEmpty())
        cut = rest.SubString(0, 1);
    return cut;
}

void SplitWords(UniString rest, float width, const String& font, TDynArray<UniString>& lines)
{
    while (!rest.IsEmpty())
    {
        UniString cut = Cut(rest, width, font);
        if (cut.Length() >= rest.Length())
            rest = UniString();
        else
        {
            const wchar_t* text = rest.c_str();
            int n = cut.Length();
            for (int i = 0; i < n; ++i)
            {
                if (text[i] == LineBreak)
                {
                    n = i;
                    break;
                }
            }
            const wchar_t next = text[n];
            if (next != LineBreak && next != Blank && n > 0)
            {
                // Index 0 is never a break: a line holds at least its first
                // character.
                for (int s = n - 1; s >= 1; --s)
                {
                    if (text[s] == Blank)
                    {
                        n = s;
                        break;
                    }
                }
            }
            cut = rest.SubString(0, n);
            rest = rest.SubString(n, -1).Trim();
        }
        lines.PushBack(cut.Trim());
    }
}

void SplitAnywhere(UniString text, float width, const String& font, TDynArray<UniString>& lines)
{
    text.Replace(UniStringNewLine, UniString(), 0);
    while (!text.IsEmpty())
    {
        const UniString cut = Cut(text, width, font);
        lines.PushBack(cut);
        if (cut.Length() >= text.Length())
            break;
        text = text.SubString(cut.Length(), -1);
    }
}
} // namespace

void SplitToLines(UniString text, float width, String font, TDynArray<UniString>& lines)
{
    if (SplitsAnywhere(font))
        SplitAnywhere(text, width, font, lines);
    else
        SplitWords(text, width, font, lines);
}
