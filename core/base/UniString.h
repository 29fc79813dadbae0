#pragma once
// UniString: the engine's interned, immutable wide string, the text type of
// everything a player reads. It is the wide twin of String with a table of
// its own (see TInternedString): equal texts share one container, copying
// copies a pointer, comparing compares two pointers.
//
// A unit is the platform's 32-bit wide character holding one code point.
// Conversions to and from 8-bit text use the C library in the process's
// locale, which the program never changes (the C locale: 7-bit ASCII maps
// byte for unit).

#include "core/base/InternedString.h"
#include "core/base/UniStringBuffer.h"

#include <cstdint>

class String;

class UniString : public TInternedString<wchar_t, CUniStringBuffer, UniString>
{
    using Base = TInternedString<wchar_t, CUniStringBuffer, UniString>;

public:
    using Base::Base;
    using Base::Join;

    // UniStringTrue or UniStringFalse.
    static UniString FromBool(bool value);

    static UniString Join(const UniString& separator, const TDynArray<UniString>& parts);

    // Widens 8-bit text byte by byte in the process's locale; a byte the
    // conversion rejects (from 128 up in the C locale) becomes the unit of
    // its own value. Null or empty text gives the empty text.
    static UniString FromString(const String& text);
    static UniString FromString(const char* text);
    // Narrows to 8-bit text, at most one byte per unit; the text ends at the
    // first unit that does not convert (above 127 in the C locale).
    String ToString() const;

    // Formats with the C library's wide printer into 16384 units (output
    // beyond 16383 units is cut) and interns the result.
    static UniString PrintfToString(const wchar_t* format, ...);
};

template <>
const char* TStringContainer<CUniStringBuffer, UniString>::GetObjectInformation() const;
template <>
const char* TStringContainer<CUniStringBuffer, UniString>::GetClassName() const;

extern template class TStringContainer<CUniStringBuffer, UniString>;
extern template class TInternedString<wchar_t, CUniStringBuffer, UniString>;

// --- Named constants, built at start-up right after String's, in this order ---
extern const UniString UniStringEmpty; // "" (UniString::CreateEmptyString)
extern const UniString UniStringTrue, UniStringFalse, UniStringT, UniStringF;
extern const UniString UniStringPercent;
extern const UniString UniString0, UniString1, UniString2, UniString3, UniString4, UniString5;
extern const UniString UniStringHash;
extern const UniString UniStringNewLine; // one unit 10
extern const UniString UniStringSpace;
extern const UniString UniStringNBSP; // one unit U+00AC
extern const UniString UniStringSlash, UniString3Point, UniStringUnderscore;
extern const UniString UniString2Space, UniString4Space;
extern const UniString UniStringLeftParenthesis, UniStringRightParenthesis;
extern const UniString UniStringDefault;
