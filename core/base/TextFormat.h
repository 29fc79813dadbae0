#pragma once
// The C library's formatted printing and scanning for both text widths, and
// the formats that the 8-bit and wide strings share, so that one conversion
// routine serves both.

#include <cstddef>

// Formats into buffer (size units, size >= 1) and always terminates it;
// output that does not fit is cut. Returns the number of units written.
int FormatText(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatText(wchar_t* buffer, size_t size, const wchar_t* format, ...);

// Scans text with the C library's scanner; returns the number of items read
// (0 or less when none).
int ScanText(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int ScanText(const wchar_t* text, const wchar_t* format, ...);

// The base-10 integer at the start of text (0 when there is none), as the C
// library reads it.
long ParseLeadingLong(const char* text);
long ParseLeadingLong(const wchar_t* text);

template <class TChar>
struct TTextFormats;

#define IRONVALE_TEXT_FORMATS(TChar, P)                            \
    template <>                                                    \
    struct TTextFormats<TChar>                                     \
    {                                                              \
        static constexpr const TChar* Int = P##"%d";               \
        static constexpr const TChar* UInt = P##"%u";              \
        static constexpr const TChar* General = P##"%g";           \
        static constexpr const TChar* FixedTemplate = P##"%%.%if"; \
        static constexpr const TChar* Hex = P##"%x";               \
        static constexpr const TChar* Color = P##"%8X";            \
        static constexpr const TChar* Vec2 = P##"(%g,%g)";         \
        static constexpr const TChar* Vec3 = P##"(%g,%g,%g)";      \
        static constexpr const TChar* Vec4 = P##"(%g,%g,%g,%g)";   \
    };

IRONVALE_TEXT_FORMATS(char, )
IRONVALE_TEXT_FORMATS(wchar_t, L)

#undef IRONVALE_TEXT_FORMATS
