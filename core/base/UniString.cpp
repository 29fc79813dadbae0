#include "core/base/UniString.h"

#include "core/base/InternedStringImpl.h"
#include "core/base/String.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <cwchar>

template <>
const char* TStringContainer<CUniStringBuffer, UniString>::GetObjectInformation() const
{
    return "<unicode>";
}

template <>
const char* TStringContainer<CUniStringBuffer, UniString>::GetClassName() const
{
    return "CUnicodeStringContainer";
}

template class TStringContainer<CUniStringBuffer, UniString>;
template class TInternedString<wchar_t, CUniStringBuffer, UniString>;

namespace
{
// Tears the wide table down at exit. Built before every ordinary static
// object, so it is destroyed after all of them.
class UniStringsDestructor
{
public:
    ~UniStringsDestructor() { UniString::TearDownTable(); }
};

__attribute__((init_priority(102))) UniStringsDestructor GUniStringsDestructor;

// The n units converted one by one, at most one byte each; stops at the
// first unit that does not convert to a single byte.
CStringBuffer Narrow(const wchar_t* text, int n)
{
    TDynArray<char, TaggedAllocator<MEMTAG_STRING>> bytes;
    bytes.Resize(static_cast<uint32_t>(n));
    std::mbstate_t state{};
    int length = 0;
    for (int i = 0; i < n; ++i)
    {
        char converted[MB_LEN_MAX];
        if (std::wcrtomb(converted, text[i], &state) != 1)
            break;
        bytes[length++] = converted[0];
    }
    return CStringBuffer(bytes.Data(), length);
}
} // namespace

UniString UniString::FromBool(bool value) { return value ? UniStringTrue : UniStringFalse; }

UniString UniString::Join(const UniString& separator, const TDynArray<UniString>& parts)
{
    return Base::Join(separator, parts.Data(), parts.Count());
}

UniString UniString::FromString(const String& text) { return FromString(text.c_str()); }

UniString UniString::FromString(const char* text)
{
    if (!text || *text == 0)
        return UniStringEmpty;
    // One unit per byte at most: the buffer has as many units as the text has bytes.
    const size_t length = std::strlen(text);
    TDynArray<wchar_t, TaggedAllocator<MEMTAG_STRING>> units;
    units.Resize(static_cast<uint32_t>(length));
    std::mbstate_t state{};
    size_t count = 0;
    for (size_t at = 0; at < length;)
    {
        wchar_t unit = 0;
        const size_t used = std::mbrtowc(&unit, text + at, length - at, &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2) || used == 0)
        {
            // Rejected or cut sequence: the byte stands for itself.
            unit = static_cast<unsigned char>(text[at]);
            state = std::mbstate_t{};
            ++at;
        }
        else
        {
            at += used;
        }
        units[static_cast<uint32_t>(count++)] = unit;
    }
    return UniString(CUniStringBuffer(units.Data(), static_cast<int>(count)));
}

String UniString::ToString() const { return String(Narrow(c_str(), Length())); }

String String::FromLocString(const wchar_t* text)
{
    if (!text || *text == 0)
        return StringEmpty;
    return String(Narrow(text, static_cast<int>(std::wcslen(text))));
}

String String::FromLocString(const UniString& text) { return FromLocString(text.c_str()); }

UniString UniString::PrintfToString(const wchar_t* format, ...)
{
    static constexpr size_t Units = 16384;
    wchar_t text[Units];
    text[0] = 0;
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(text, Units, format, args);
    va_end(args);
    if (written < 0)
        text[Units - 1] = 0; // cut: keep what was written
    return UniString(CUniStringBuffer(text, written < 0 ? static_cast<int>(std::wcslen(text)) : written));
}
