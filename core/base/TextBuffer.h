#pragma once
// TTextBuffer: a mutable, zero-terminated text held in one block of the
// string memory group. It is the common form of CStringBuffer (8-bit) and
// CUniStringBuffer (wide): the interned strings are built from it, and the
// text operations (search, case, numbers, pieces, replacing, trimming) run on
// it. Copies are deep.
//
// Every buffer holds at least its terminator (size 1 for the empty text).
// Buffers made by the operations are sized exactly: capacity equals size.
// Positions and lengths count units (bytes or wide characters) from 0.
//
// TDerived is the concrete buffer class, which every operation returns.

#include "core/base/DynArray.h"
#include "core/memory/Memory.h"

#include <cstdint>

template <class TChar, class TSize, class TDerived>
class TTextBuffer
{
public:
    using CharType = TChar;
    using SizeType = TSize;

    // --- Construction ---
    // The empty text: size 1, capacity 1.
    TTextBuffer();
    // A copy of the terminated text; null gives the empty text.
    explicit TTextBuffer(const TChar* text);
    // A copy of the n units at text, terminated after them.
    TTextBuffer(const TChar* text, int n);
    // Allocates exactly the source's size.
    TTextBuffer(const TTextBuffer& other);
    // Reallocates only when the new size exceeds the capacity (then to
    // exactly the new size); otherwise the block is kept.
    TTextBuffer& operator=(const TTextBuffer& other);
    ~TTextBuffer();

    // --- Reading ---
    const TChar* Data() const { return m_data; }
    const TChar* c_str() const { return m_data; }
    // Units in use, the terminator included.
    TSize Size() const { return m_size; }
    TSize Capacity() const { return m_capacity; }
    // Units of text, the terminator excluded.
    int Length() const { return static_cast<int>(m_size) - 1; }
    bool IsEmpty() const { return m_size <= 1; }
    TChar operator[](int index) const { return m_data[index]; }

    // Size first (shorter first), then the first differing unit as a signed
    // value: the key order of the interning tables.
    bool operator<(const TTextBuffer& other) const;
    bool operator==(const TTextBuffer& other) const;

    // --- Building ---
    TDerived Add(TChar c) const;
    // The text with the n units of text appended.
    TDerived Add(const TChar* text, int n) const;
    TDerived operator+(TChar c) const { return Add(c); }
    TDerived operator+(const TTextBuffer& other) const { return Add(other.m_data, other.Length()); }
    // A null text appends nothing.
    TDerived operator+(const TChar* text) const;

    // --- Searching; -1 when there is no match ---
    // First index at or after start (a negative start counts as 0); -1 when
    // start is at or beyond the length.
    int Find(TChar c, int start) const;
    // First index at or after start where the n units occur; n = 0 matches
    // at start.
    int Find(const TChar* text, int n, int start) const;
    // Last index at or before start; start -1 or at or beyond the length
    // means the last unit; any other negative start gives -1.
    int ReverseFind(TChar c, int start) const;
    // Last index at or before start where the n units occur; start -1 or
    // above length - n means length - n; n = 0 matches at the start used.
    int ReverseFind(const TChar* text, int n, int start) const;

    // --- Tests ---
    // Empty is false. Int: an optional '-' then digits ("-" alone is true).
    // UInt: digits only. Float: an optional '-' then digits with at most one
    // '.' ("-", "." and "-." are true).
    bool IsInt() const;
    bool IsUInt() const;
    bool IsFloat() const;

    // --- Case; only A to Z and a to z change ---
    TDerived ToUpper() const;
    TDerived ToLower() const;
    // The first unit upper-cased, every later one lower-cased.
    TDerived ToUpperFirst() const;

    // --- Numbers ---
    // The one-unit text; the unit 0 gives the empty text.
    static TDerived FromChar(TChar c);
    static TDerived FromInt(int value);
    static TDerived FromUInt(unsigned value);
    // Precision -1 prints "%g"; a precision p >= 0 prints p decimals. With
    // trimZeros and a precision, trailing '0' units of a text holding '.' are
    // removed, then the '.' when it became last ("2.50" gives "2.5", "3.00"
    // gives "3"). The text is at most 255 units; longer output is cut.
    static TDerived FromFloat(float value, int precision, bool trimZeros);
    static TDerived FromDouble(double value, int precision, bool trimZeros);

    // --- Pieces ---
    // n = -1 means up to the end. Empty when n < -1, when n != -1 and pos + n
    // < 0, or when pos (a negative pos raised to 0, n kept) is at or beyond
    // the length; otherwise min(n, length - pos) units from pos.
    TDerived SubString(int pos, int n) const;
    // Removes leading and trailing units of value 32 or below (blanks and
    // control characters); bytes from 128 up are kept.
    TDerived Trim() const;
    // Every non-overlapping occurrence of find at or after start (negative
    // counts as 0), left to right, replaced; an empty find, a start at or
    // beyond the length, or no occurrence gives the text unchanged.
    TDerived ReplaceF(const TTextBuffer& find, const TTextBuffer& replace, int start) const;
    // At the first occurrence of separator: left gets the text before it,
    // right the text after it, true. No occurrence: false, both unchanged. An
    // empty separator matches at 0 of a non-empty text.
    bool Split(const TTextBuffer& separator, TDerived& left, TDerived& right) const;
    // Appends every piece between occurrences of separator, left to right,
    // empty pieces included, without clearing parts; returns the number of
    // pieces (separators found + 1). An empty separator finds nothing, so the
    // whole text is the one piece.
    template <class TAllocator>
    uint32_t Split(const TTextBuffer& separator, TDynArray<TDerived, TAllocator>& parts) const
    {
        return ForEachPiece(separator, [&parts](TDerived&& piece) { parts.PushBack(static_cast<TDerived&&>(piece)); });
    }

    // Calls piece(TDerived&&) for each piece as the array form of Split
    // appends them; returns their number.
    template <class TFunction>
    uint32_t ForEachPiece(const TTextBuffer& separator, TFunction&& piece) const
    {
        const int step = separator.Length();
        if (step == 0)
        {
            piece(SubString(0, -1));
            return 1;
        }
        uint32_t count = 0;
        int start = 0;
        for (;;)
        {
            ++count;
            const int at = Find(separator.m_data, step, start);
            if (at < 0)
            {
                piece(SubString(start, -1));
                return count;
            }
            piece(SubString(start, at - start));
            start = at + step;
        }
    }

protected:
    struct SUninitialised
    {
    };
    // A buffer of exactly size units whose last unit is 0 and whose other
    // units the maker writes.
    TTextBuffer(SUninitialised, int size);

    // An uninitialised buffer of exactly size units (terminator included),
    // whose last unit is already 0; the caller writes the text.
    static TDerived MakeSized(int size);
    TChar* MutableData() { return m_data; }

    // A copy with every unit passed through map.
    TDerived MapUnits(TChar (*map)(TChar)) const;
    // Strips trailing '0' units, then a trailing '.', from a text holding '.'.
    static int TrimZeros(const TChar* text, int length);
    static TDerived FromReal(double value, int precision, bool trimZeros);

private:
    static TChar* Allocate(int units);

    TChar* m_data;
    TSize m_size;     // units in use, the terminator included
    TSize m_capacity; // units allocated
};
