/*
 * Compares, copies and appends zero-terminated text. The four comparison overloads share one
 * template loop, which turns each unit into an int, folds case if asked and stops at the first
 * difference; they differ in unit type and in whether a length bounds the loop. The copy and
 * append functions stand apart and handle 8-bit text only.
 */
#include "core/base/CharArray.h"

#include <cctype>

namespace
{
// A unit's value as the comparison sees it: bytes sign-extended, wide
// units as they are.
int UnitValue(char c) { return static_cast<signed char>(c); }
int UnitValue(wchar_t c) { return static_cast<int>(c); }

// The C library's single-byte lower-case mapping; values outside 0 to 255
// (sign-extended bytes from 128 up, wide units above 255) stay as they are.
int Fold(int value) { return value >= 0 && value <= 255 ? std::tolower(value) : value; }

template <class TChar>
int CompareUnits(const TChar* a, const TChar* b, bool caseSensitive, bool bounded, int n)
{
    for (int i = 0; !bounded || i < n; ++i)
    {
        int x = UnitValue(a[i]);
        int y = UnitValue(b[i]);
        if (!caseSensitive)
        {
            x = Fold(x);
            y = Fold(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
        // The units are equal here, so a zero ends both texts; texts of unequal length have
        // already differed where the shorter one ends.
        if (!bounded && a[i] == 0)
            return 0;
    }
    return 0;
}
} // namespace

int CompareStrings(const char* a, const char* b, bool caseSensitive)
{
    return CompareUnits(a, b, caseSensitive, false, 0);
}

int CompareStrings(const wchar_t* a, const wchar_t* b, bool caseSensitive)
{
    return CompareUnits(a, b, caseSensitive, false, 0);
}

int CompareStrings(const char* a, const char* b, int n, bool caseSensitive)
{
    return CompareUnits(a, b, caseSensitive, true, n);
}

int CompareStrings(const wchar_t* a, const wchar_t* b, int n, bool caseSensitive)
{
    return CompareUnits(a, b, caseSensitive, true, n);
}

void strncpy_qz(char* destination, size_t size, const char* source)
{
    if (size == 0)
        return;
    for (size_t i = 0; i < size; ++i)
    {
        destination[i] = source[i];
        if (source[i] == 0)
            break;
    }
    // Cuts a source that filled the array: with size 4, "abcdef" first copies abcd, then becomes
    // abc.
    destination[size - 1] = 0;
}

void strncat_qz(char* destination, size_t size, const char* source)
{
    if (size == 0)
        return;
    size_t end = 0;
    while (end < size && destination[end] != 0)
        ++end;
    // Without a terminator in range the old content is given up and source is written from the
    // start.
    if (end == size)
        end = 0;
    for (size_t i = 0; end + i < size; ++i)
    {
        destination[end + i] = source[i];
        if (source[i] == 0)
            break;
    }
    destination[size - 1] = 0;
}
