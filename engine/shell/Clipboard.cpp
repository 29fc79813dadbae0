// UTF-8 is decoded strictly: a malformed or overlong sequence, a surrogate or a
// code point above U+10FFFF becomes U+FFFD, so pasted text never carries a
// character the engine's wide strings cannot hold.
#include "engine/shell/Clipboard.h"

#include <SDL.h>

#include <string>

namespace
{
constexpr char32_t Replacement = 0xFFFD;

std::wstring FromUtf8(const unsigned char* s)
{
    std::wstring out;
    while (*s)
    {
        const unsigned char lead = *s;
        // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
        // continuation byte or a lead of 0xF8 and above, which is replaced alone.
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra < 0)
        {
            out.push_back(static_cast<wchar_t>(Replacement));
            ++s;
            continue;
        }
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
        // E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        int taken = 1;
        // The ending zero is no continuation byte, so a sequence cut short stops here without
        // reading past the text.
        for (; taken <= extra && (s[taken] & 0xC0) == 0x80; ++taken)
            code = (code << 6) | (s[taken] & 0x3F);
        // Smallest code that needs each length; C0 80 decodes to 0, below 0x80, and is rejected as
        // overlong.
        static const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        const bool valid =
            taken == extra + 1 && code >= smallest[extra] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        out.push_back(static_cast<wchar_t>(valid ? code : Replacement));
        // Skips only the bytes consumed, so the byte that broke a sequence is decoded afresh: E2
        // 41 gives U+FFFD and then "A".
        s += taken;
    }
    return out;
}

std::string ToUtf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
    {
        char32_t code = static_cast<char32_t>(*text);
        // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they are replaced
        // before the length is chosen.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = Replacement;
        if (code < 0x80)
            out.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}
} // namespace

namespace Clipboard
{
UniString GetText()
{
    char* text = SDL_GetClipboardText();
    if (!text)
        return UniString();
    const std::wstring wide = FromUtf8(reinterpret_cast<const unsigned char*>(text));
    // The wide string already holds its own copy, so SDL's buffer can go back through SDL's own
    // free.
    SDL_free(text);
    return UniString(wide.c_str());
}

void CopyText(const UniString& text, bool) { SDL_SetClipboardText(ToUtf8(text.c_str()).c_str()); }
} // namespace Clipboard

void GTextToClipboardCopied(String, bool) {}
