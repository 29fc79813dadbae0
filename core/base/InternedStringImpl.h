/*
 * Turns text buffers into shared containers and builds the string operations on that step. The
 * constructors hand a buffer to Intern, which takes the mutex and lets FindOrCreate look the text
 * up or register a new container; the container's destructor takes the entry out again. Operations
 * that produce new text compute a buffer first and construct a TDerived from it, so equal results
 * meet in one container and can be compared by address. The number and vector conversions scan or
 * print the text with the formats of TTextFormats.
 */
#pragma once
// The operations of TInternedString and TStringContainer. Included only by
// the files that instantiate the two string kinds (String.cpp, UniString.cpp).

#include "core/base/InternedString.h"
#include "core/base/TextFormat.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"

#include <cstring>

// The body runs before the members are destroyed, so m_text can still serve as the key here.
// Passing this as well lets the table tell the entry of this container from that of a successor
// with the same text.
template <class TBuffer, class TOwner>
TStringContainer<TBuffer, TOwner>::~TStringContainer()
{
    // Runs under GRefCountedObjectMutex (the last release holds it), or at
    // exit from the shutdown guard after the table was marked torn down. The
    // text may already have a new container, which keeps its entry.
    if (!TOwner::m_destroyed)
        TOwner::m_allStrings.Remove(m_text, this);
}

// --- Construction ---

template <class TChar, class TBuffer, class TDerived>
void TInternedString<TChar, TBuffer, TDerived>::Intern(const TBuffer& buffer)
{
    // The lock must span both the lookup and the counting: between the two, another thread could
    // otherwise release the last reference and delete the container just found. The buffer was
    // built by the caller, before the lock is taken.
    CMutex::CScopedLock lock(&GRefCountedObjectMutex);
    FindOrCreate(buffer, m_container);
}

template <class TChar, class TBuffer, class TDerived>
TInternedString<TChar, TBuffer, TDerived>::TInternedString()
{
    // A default value is not a null one: it goes through the table like any other text, at the
    // cost of a lock and a lookup.
    Intern(TBuffer());
}

template <class TChar, class TBuffer, class TDerived>
TInternedString<TChar, TBuffer, TDerived>::TInternedString(const TChar* text)
{
    Intern(TBuffer(text));
}

template <class TChar, class TBuffer, class TDerived>
TInternedString<TChar, TBuffer, TDerived>::TInternedString(TChar c)
{
    Intern(TBuffer::FromChar(c));
}

template <class TChar, class TBuffer, class TDerived>
TInternedString<TChar, TBuffer, TDerived>::TInternedString(const TBuffer& buffer)
{
    Intern(buffer);
}

template <class TChar, class TBuffer, class TDerived>
void TInternedString<TChar, TBuffer, TDerived>::FindOrCreate(const TBuffer& buffer, ContainerPtr& holder)
{
    // The slot is a reference into the table, so assigning to it below registers the new container
    // without a second lookup.
    CStringContainer*& slot = m_allStrings.FindOrInsert(buffer);
    // A filled slot is not enough: its container may have dropped to a count of 0 on another
    // thread that still waits for the mutex to delete it. TryHold refuses such a container, and
    // the slot is then overwritten just as an empty one is.
    if (slot && holder.TryHold(slot))
        return;
    // No other thread sees the new container before the mutex is released,
    // by which time the holder has counted it.
    slot = new CStringContainer(buffer);
    holder = slot;
}

template <class TChar, class TBuffer, class TDerived>
bool TInternedString<TChar, TBuffer, TDerived>::FindInterned(const TBuffer& buffer, TDerived& found)
{
    CMutex::CScopedLock lock(&GRefCountedObjectMutex);
    // Find, unlike FindOrInsert, adds no slot for an unknown text. A container already on its way
    // to deletion fails TryHold and counts as not interned.
    CStringContainer* container = m_allStrings.Find(buffer);
    return container && found.m_container.TryHold(container);
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::CreateEmptyString()
{
    return TDerived(TBuffer());
}

// --- Operations ---

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::operator+(const TDerived& other) const
{
    if (other.IsEmpty())
        return static_cast<const TDerived&>(*this);
    // When this text is the empty one, the joined buffer equals the other text, and interning
    // leads back to the other value's container.
    return TDerived(GetBuffer() + other.GetBuffer());
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::operator+(const TChar* text) const
{
    // Only null takes the short way. An empty text is joined and interned, which finds this same
    // container again, so the result still compares equal to this value.
    if (!text)
        return static_cast<const TDerived&>(*this);
    return TDerived(GetBuffer() + text);
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::operator+(TChar c) const
{
    return TDerived(GetBuffer().Add(c));
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::SubString(int pos, int n) const
{
    return TDerived(GetBuffer().SubString(pos, n));
}

template <class TChar, class TBuffer, class TDerived>
bool TInternedString<TChar, TBuffer, TDerived>::Split(const TDerived& separator, TDerived& left, TDerived& right) const
{
    // Both pieces are completed in local buffers before either result is assigned, so left or
    // right may be this very value or the separator. For example, "a=b=c" split at "=" gives "a"
    // and "b=c".
    TBuffer before;
    TBuffer after;
    if (IsEmpty() || !GetBuffer().Split(separator.GetBuffer(), before, after))
        return false;
    left = TDerived(before);
    right = TDerived(after);
    return true;
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::ReplaceF(const TDerived& find, const TDerived& replace,
                                                             int start) const
{
    const TBuffer& text = GetBuffer();
    // Searching first avoids building and interning a copy when nothing matches; the caller then
    // gets the same container back.
    if (find.IsEmpty() || text.Find(find.c_str(), find.Length(), start) < 0)
        return static_cast<const TDerived&>(*this);
    return TDerived(text.ReplaceF(find.GetBuffer(), replace.GetBuffer(), start));
}

template <class TChar, class TBuffer, class TDerived>
bool TInternedString<TChar, TBuffer, TDerived>::Replace(const TDerived& find, const TDerived& replace, int start)
{
    // Nothing to replace: no copy of the text either.
    if (find.IsEmpty() || GetBuffer().Find(find.c_str(), find.Length(), start) < 0)
        return false;
    TDerived result = ReplaceF(find, replace, start);
    // Comparing containers is enough to compare the texts. Replacing "a" by "a" finds a match but
    // ends in the same container, so the answer is false.
    const bool changed = result != *this;
    *this = result;
    return changed;
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::Trim() const
{
    return TDerived(GetBuffer().Trim());
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::Join(const TDerived& separator, const TDerived* items, uint32_t n)
{
    // This case must come before the length is computed, because n - 1 would wrap around for an
    // unsigned 0.
    if (n == 0)
        return TDerived();
    if (n == 1)
        return items[0];
    // The exact total is computed first: three items of 1, 2 and 3 units with a separator of 2
    // units need 2 * 2 + 6 = 10.
    int length = static_cast<int>(n - 1) * separator.Length();
    for (uint32_t i = 0; i < n; ++i)
        length += items[i].Length();
    TDynArray<TChar, TaggedAllocator<MEMTAG_STRING>> text;
    // The array is sized once and not touched again while appending, so out stays a valid pointer
    // into its block. No terminator is written; the length goes to the buffer with the text.
    text.Resize(static_cast<uint32_t>(length));
    TChar* out = text.Data();
    auto append = [&out](const TDerived& piece)
    {
        std::memcpy(out, piece.c_str(), sizeof(TChar) * static_cast<size_t>(piece.Length()));
        out += piece.Length();
    };
    for (uint32_t i = 0; i < n; ++i)
    {
        if (i > 0)
            append(separator);
        append(items[i]);
    }
    return TDerived(TBuffer(text.Data(), length));
}

// --- Conversions ---

namespace TextWords
{
// Whether the buffer holds exactly the ASCII word.
template <class TBuffer>
bool Is(const TBuffer& text, const char* word)
{
    int i = 0;
    for (; word[i] != 0; ++i)
    {
        // The length test comes first, so a text shorter than the word is never indexed past its
        // end: "tr" against "true" stops at i = 2.
        if (i >= text.Length() || text[i] != static_cast<typename TBuffer::CharType>(word[i]))
            return false;
    }
    // The whole word matched; a longer text such as "truest" is still turned down here.
    return i == text.Length();
}
} // namespace TextWords

template <class TChar, class TBuffer, class TDerived>
bool TInternedString<TChar, TBuffer, TDerived>::ToBool() const
{
    const TBuffer lower = GetBuffer().ToLower();
    if (TextWords::Is(lower, "t") || TextWords::Is(lower, "true"))
        return true;
    if (TextWords::Is(lower, "f") || TextWords::Is(lower, "false"))
        return false;
    // Words are tested before numbers. "12abc" gives 12 and so true, while "0" and a text with no
    // leading number give false.
    return ParseLeadingLong(lower.Data()) != 0;
}

template <class TChar, class TBuffer, class TDerived>
uint32_t TInternedString<TChar, TBuffer, TDerived>::ToUInt() const
{
    // The value starts at 0 because a scan that matches nothing leaves it as it is.
    unsigned value = 0;
    ScanText(c_str(), TTextFormats<TChar>::UInt, &value);
    return value;
}

template <class TChar, class TBuffer, class TDerived>
uint32_t TInternedString<TChar, TBuffer, TDerived>::ToColor() const
{
    const TChar* text = c_str();
    // Only one '#' is skipped: "#FF" gives 255, but "##FF" leaves a '#' that is no hexadecimal
    // digit and gives 0.
    if (*text == TChar('#'))
        ++text;
    unsigned value = 0;
    ScanText(text, TTextFormats<TChar>::Hex, &value);
    return value;
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::FromColor(uint32_t color)
{
    TChar text[16];
    // The format pads to 8 places and a 32-bit value has at most 8 digits, so 16 units are enough.
    // 255 becomes six blanks and "FF".
    const int n = FormatText(text, 16, TTextFormats<TChar>::Color, static_cast<unsigned>(color));
    return TDerived(TBuffer(text, n));
}

template <class TChar, class TBuffer, class TDerived>
int TInternedString<TChar, TBuffer, TDerived>::ScanComponents(float* values, int count) const
{
    // Any count other than 2 or 3 selects the four-component format.
    const TChar* format = count == 2   ? TTextFormats<TChar>::Vec2
                          : count == 3 ? TTextFormats<TChar>::Vec3
                                       : TTextFormats<TChar>::Vec4;
    // All four addresses are passed whatever the count, so values must have room for four floats
    // even when the format fills only two.
    const int read = ScanText(c_str(), format, &values[0], &values[1], &values[2], &values[3]);
    // A scan that fails on empty input can report a negative number, which is turned into 0 read
    // components.
    return read > 0 ? read : 0;
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::PrintComponents(const float* values, int count)
{
    const TChar* format = count == 2   ? TTextFormats<TChar>::Vec2
                          : count == 3 ? TTextFormats<TChar>::Vec3
                                       : TTextFormats<TChar>::Vec4;
    // Ample room: a finite float printed with "%g" takes at most 12 characters, as in
    // "-1.17549e-38", so four of them with brackets and commas need 53.
    TChar text[256];
    // All four values are read whatever the count, so callers must supply four.
    const int n = FormatText(text, 256, format, static_cast<double>(values[0]), static_cast<double>(values[1]),
                             static_cast<double>(values[2]), static_cast<double>(values[3]));
    return TDerived(TBuffer(text, n));
}

template <class TChar, class TBuffer, class TDerived>
Vec2 TInternedString<TChar, TBuffer, TDerived>::ToVec2() const
{
    Vec2 vector;
    ToVec(vector);
    return vector;
}

template <class TChar, class TBuffer, class TDerived>
Vec3 TInternedString<TChar, TBuffer, TDerived>::ToVec3() const
{
    Vec3 vector;
    ToVec(vector);
    return vector;
}

template <class TChar, class TBuffer, class TDerived>
Vec4 TInternedString<TChar, TBuffer, TDerived>::ToVec4() const
{
    Vec4 vector;
    ToVec(vector);
    return vector;
}

template <class TChar, class TBuffer, class TDerived>
void TInternedString<TChar, TBuffer, TDerived>::ToVec(Vec2& vector) const
{
    // The zeros are what missing components end up as: "(3" gives (3, 0). The vector is
    // overwritten even when nothing could be read.
    float values[4] = {};
    ScanComponents(values, 2);
    vector = Vec2(values[0], values[1]);
}

template <class TChar, class TBuffer, class TDerived>
void TInternedString<TChar, TBuffer, TDerived>::ToVec(Vec3& vector) const
{
    float values[4] = {};
    ScanComponents(values, 3);
    vector = Vec3(values[0], values[1], values[2]);
}

template <class TChar, class TBuffer, class TDerived>
void TInternedString<TChar, TBuffer, TDerived>::ToVec(Vec4& vector) const
{
    float values[4] = {};
    ScanComponents(values, 4);
    vector = Vec4(values[0], values[1], values[2], values[3]);
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::FromVec(const Vec2& vector)
{
    // The trailing zeros only fill the array to the four entries PrintComponents reads; (1.5, -2)
    // prints as "(1.5,-2)".
    const float values[4] = {vector.x, vector.y, 0.0f, 0.0f};
    return PrintComponents(values, 2);
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::FromVec(const Vec3& vector)
{
    const float values[4] = {vector.x, vector.y, vector.z, 0.0f};
    return PrintComponents(values, 3);
}

template <class TChar, class TBuffer, class TDerived>
TDerived TInternedString<TChar, TBuffer, TDerived>::FromVec(const Vec4& vector)
{
    const float values[4] = {vector.x, vector.y, vector.z, vector.w};
    return PrintComponents(values, 4);
}
