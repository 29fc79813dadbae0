#pragma once
// The operations of TTextBuffer. Included only by the files that instantiate
// the two buffer kinds (StringBuffer.cpp, UniStringBuffer.cpp).

#include "core/base/TextBuffer.h"
#include "core/base/TextFormat.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TextUnits
{
// A unit as a signed number: bytes sign-extended, wide units as they are.
inline int Signed(char c) { return static_cast<signed char>(c); }
inline int Signed(wchar_t c) { return static_cast<int>(c); }

// The value the trimming compares with 32: bytes unsigned, wide units signed.
inline int TrimValue(char c) { return static_cast<unsigned char>(c); }
inline int TrimValue(wchar_t c) { return static_cast<int>(c); }

template <class TChar>
bool IsDigit(TChar c)
{
    return c >= TChar('0') && c <= TChar('9');
}

template <class TChar>
TChar Upper(TChar c)
{
    return c >= TChar('a') && c <= TChar('z') ? TChar(c - 32) : c;
}

template <class TChar>
TChar Lower(TChar c)
{
    return c >= TChar('A') && c <= TChar('Z') ? TChar(c + 32) : c;
}

template <class TChar>
int Length(const TChar* text)
{
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Index of the first unit where a and b differ within n units, or -1.
// Compares eight bytes at a time: the interning tables compare keys that
// often share long prefixes.
template <class TChar>
int FirstDifference(const TChar* a, const TChar* b, size_t n)
{
    static_assert(std::endian::native == std::endian::little, "the lowest differing byte is the first");
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    const size_t bytes = n * sizeof(TChar);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
    {
        uint64_t wx, wy;
        std::memcpy(&wx, x + i, 8);
        std::memcpy(&wy, y + i, 8);
        if (wx != wy)
            return static_cast<int>((i + static_cast<size_t>(__builtin_ctzll(wx ^ wy)) / 8) / sizeof(TChar));
    }
    for (; i < bytes; ++i)
    {
        if (x[i] != y[i])
            return static_cast<int>(i / sizeof(TChar));
    }
    return -1;
}

template <class TChar>
bool Matches(const TChar* at, const TChar* text, int n)
{
    for (int i = 0; i < n; ++i)
    {
        if (at[i] != text[i])
            return false;
    }
    return true;
}
} // namespace TextUnits

// --- Storage ---

template <class TChar, class TSize, class TDerived>
TChar* TTextBuffer<TChar, TSize, TDerived>::Allocate(int units)
{
    return static_cast<TChar*>(GMallocTagged(sizeof(TChar) * static_cast<size_t>(units), MEMTAG_STRING));
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::TTextBuffer()
    : m_data(Allocate(1))
    , m_size(1)
    , m_capacity(1)
{
    m_data[0] = 0;
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::TTextBuffer(const TChar* text)
    : TTextBuffer(text, text ? TextUnits::Length(text) : 0)
{
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::TTextBuffer(const TChar* text, int n)
    : TTextBuffer(SUninitialised{}, (n > 0 ? n : 0) + 1)
{
    if (n > 0)
        std::memcpy(m_data, text, sizeof(TChar) * static_cast<size_t>(n));
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::TTextBuffer(SUninitialised, int size)
    : m_data(Allocate(size))
    , m_size(static_cast<TSize>(size))
    , m_capacity(static_cast<TSize>(size))
{
    m_data[size - 1] = 0;
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::TTextBuffer(const TTextBuffer& other)
    : m_data(Allocate(static_cast<int>(other.m_size)))
    , m_size(other.m_size)
    , m_capacity(other.m_size)
{
    std::memcpy(m_data, other.m_data, sizeof(TChar) * static_cast<size_t>(m_size));
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>& TTextBuffer<TChar, TSize, TDerived>::operator=(const TTextBuffer& other)
{
    if (this == &other)
        return *this;
    if (other.m_size > m_capacity)
    {
        GFree(m_data);
        m_data = Allocate(static_cast<int>(other.m_size));
        m_capacity = other.m_size;
    }
    m_size = other.m_size;
    std::memcpy(m_data, other.m_data, sizeof(TChar) * static_cast<size_t>(m_size));
    return *this;
}

template <class TChar, class TSize, class TDerived>
TTextBuffer<TChar, TSize, TDerived>::~TTextBuffer()
{
    GFree(m_data);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::MakeSized(int size)
{
    return TDerived(SUninitialised{}, size);
}

// --- Order ---

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::operator<(const TTextBuffer& other) const
{
    if (m_size != other.m_size)
        return m_size < other.m_size;
    const int at = TextUnits::FirstDifference(m_data, other.m_data, static_cast<size_t>(m_size));
    return at >= 0 && TextUnits::Signed(m_data[at]) < TextUnits::Signed(other.m_data[at]);
}

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::operator==(const TTextBuffer& other) const
{
    return m_size == other.m_size &&
           std::memcmp(m_data, other.m_data, sizeof(TChar) * static_cast<size_t>(m_size)) == 0;
}

// --- Building ---

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::Add(TChar c) const
{
    return Add(&c, 1);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::Add(const TChar* text, int n) const
{
    const int length = Length();
    const int added = n > 0 ? n : 0;
    TDerived result = MakeSized(length + added + 1);
    TChar* out = result.MutableData();
    std::memcpy(out, m_data, sizeof(TChar) * static_cast<size_t>(length));
    if (added)
        std::memcpy(out + length, text, sizeof(TChar) * static_cast<size_t>(added));
    return result;
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::operator+(const TChar* text) const
{
    return Add(text, text ? TextUnits::Length(text) : 0);
}

// --- Searching ---

template <class TChar, class TSize, class TDerived>
int TTextBuffer<TChar, TSize, TDerived>::Find(TChar c, int start) const
{
    if (start < 0)
        start = 0;
    for (int i = start; i < Length(); ++i)
    {
        if (m_data[i] == c)
            return i;
    }
    return -1;
}

template <class TChar, class TSize, class TDerived>
int TTextBuffer<TChar, TSize, TDerived>::Find(const TChar* text, int n, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= Length())
        return -1;
    if (n <= 0)
        return start;
    for (int i = start; i <= Length() - n; ++i)
    {
        if (TextUnits::Matches(m_data + i, text, n))
            return i;
    }
    return -1;
}

template <class TChar, class TSize, class TDerived>
int TTextBuffer<TChar, TSize, TDerived>::ReverseFind(TChar c, int start) const
{
    if (IsEmpty())
        return -1;
    if (start == -1 || start >= Length())
        start = Length() - 1;
    for (int i = start; i >= 0; --i)
    {
        if (m_data[i] == c)
            return i;
    }
    return -1;
}

template <class TChar, class TSize, class TDerived>
int TTextBuffer<TChar, TSize, TDerived>::ReverseFind(const TChar* text, int n, int start) const
{
    if (n < 0)
        n = 0;
    const int highest = Length() - n;
    if (highest < 0)
        return -1;
    if (start == -1 || start > highest)
        start = highest;
    else if (start < 0)
        return -1;
    for (int i = start; i >= 0; --i)
    {
        if (TextUnits::Matches(m_data + i, text, n))
            return i;
    }
    return -1;
}

// --- Tests ---

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::IsInt() const
{
    if (IsEmpty())
        return false;
    for (int i = m_data[0] == TChar('-') ? 1 : 0; i < Length(); ++i)
    {
        if (!TextUnits::IsDigit(m_data[i]))
            return false;
    }
    return true;
}

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::IsUInt() const
{
    if (IsEmpty())
        return false;
    for (int i = 0; i < Length(); ++i)
    {
        if (!TextUnits::IsDigit(m_data[i]))
            return false;
    }
    return true;
}

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::IsFloat() const
{
    if (IsEmpty())
        return false;
    bool point = false;
    for (int i = m_data[0] == TChar('-') ? 1 : 0; i < Length(); ++i)
    {
        if (m_data[i] == TChar('.'))
        {
            if (point)
                return false;
            point = true;
        }
        else if (!TextUnits::IsDigit(m_data[i]))
        {
            return false;
        }
    }
    return true;
}

// --- Case ---

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::MapUnits(TChar (*map)(TChar)) const
{
    TDerived result(m_data, Length());
    for (int i = 0; i < Length(); ++i)
        result.MutableData()[i] = map(m_data[i]);
    return result;
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::ToUpper() const
{
    return MapUnits(TextUnits::Upper<TChar>);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::ToLower() const
{
    return MapUnits(TextUnits::Lower<TChar>);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::ToUpperFirst() const
{
    TDerived result = ToLower();
    if (!IsEmpty())
        result.MutableData()[0] = TextUnits::Upper(m_data[0]);
    return result;
}

// --- Numbers ---

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromChar(TChar c)
{
    return TDerived(&c, c == 0 ? 0 : 1);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromInt(int value)
{
    TChar text[256];
    return TDerived(text, FormatText(text, 256, TTextFormats<TChar>::Int, value));
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromUInt(unsigned value)
{
    TChar text[256];
    return TDerived(text, FormatText(text, 256, TTextFormats<TChar>::UInt, value));
}

template <class TChar, class TSize, class TDerived>
int TTextBuffer<TChar, TSize, TDerived>::TrimZeros(const TChar* text, int length)
{
    bool point = false;
    for (int i = 0; i < length; ++i)
        point = point || text[i] == TChar('.');
    if (!point)
        return length;
    while (length > 0 && text[length - 1] == TChar('0'))
        --length;
    if (length > 0 && text[length - 1] == TChar('.'))
        --length;
    return length;
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromReal(double value, int precision, bool trimZeros)
{
    TChar text[256];
    if (precision < 0)
        return TDerived(text, FormatText(text, 256, TTextFormats<TChar>::General, value));
    // "%.<p>f", made from the template as the C library wants it.
    TChar format[16];
    FormatText(format, 16, TTextFormats<TChar>::FixedTemplate, precision);
    int n = FormatText(text, 256, format, value);
    if (trimZeros)
        n = TrimZeros(text, n);
    return TDerived(text, n);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromFloat(float value, int precision, bool trimZeros)
{
    return FromReal(static_cast<double>(value), precision, trimZeros);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::FromDouble(double value, int precision, bool trimZeros)
{
    return FromReal(value, precision, trimZeros);
}

// --- Pieces ---

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::SubString(int pos, int n) const
{
    const int length = Length();
    if (n < -1 || (n != -1 && pos + n < 0))
        return TDerived();
    if (pos < 0)
        pos = 0;
    if (pos >= length)
        return TDerived();
    if (n == -1 || n > length - pos)
        n = length - pos;
    return TDerived(m_data + pos, n);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::Trim() const
{
    int first = 0;
    int last = Length();
    while (first < last && TextUnits::TrimValue(m_data[first]) <= 32)
        ++first;
    while (last > first && TextUnits::TrimValue(m_data[last - 1]) <= 32)
        --last;
    return TDerived(m_data + first, last - first);
}

template <class TChar, class TSize, class TDerived>
TDerived TTextBuffer<TChar, TSize, TDerived>::ReplaceF(const TTextBuffer& find, const TTextBuffer& replace,
                                                       int start) const
{
    const int findLength = find.Length();
    const int replaceLength = replace.Length();
    if (findLength == 0)
        return TDerived(m_data, Length());
    int occurrences = 0;
    for (int at = Find(find.m_data, findLength, start); at >= 0; at = Find(find.m_data, findLength, at + findLength))
        ++occurrences;
    if (occurrences == 0)
        return TDerived(m_data, Length());

    TDerived result = MakeSized(Length() + occurrences * (replaceLength - findLength) + 1);
    TChar* out = result.MutableData();
    int copied = 0; // units of this text already handled
    for (int at = Find(find.m_data, findLength, start); at >= 0; at = Find(find.m_data, findLength, at + findLength))
    {
        std::memcpy(out, m_data + copied, sizeof(TChar) * static_cast<size_t>(at - copied));
        out += at - copied;
        std::memcpy(out, replace.m_data, sizeof(TChar) * static_cast<size_t>(replaceLength));
        out += replaceLength;
        copied = at + findLength;
    }
    std::memcpy(out, m_data + copied, sizeof(TChar) * static_cast<size_t>(Length() - copied));
    return result;
}

template <class TChar, class TSize, class TDerived>
bool TTextBuffer<TChar, TSize, TDerived>::Split(const TTextBuffer& separator, TDerived& left, TDerived& right) const
{
    const int at = Find(separator.m_data, separator.Length(), 0);
    if (at < 0)
        return false;
    TDerived before = SubString(0, at); // left or right may be this very buffer
    right = SubString(at + separator.Length(), -1);
    left = before;
    return true;
}
