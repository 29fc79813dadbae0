#pragma once
// TInternedString: the common form of the interned strings String (8-bit)
// and UniString (wide). A value is one counted pointer to the shared,
// immutable container of its text; every distinct text exists in exactly one
// container, found through the kind's interning table. Copying copies a
// pointer; equality and Less compare container addresses (Less is a fast
// order that is stable within one run only; text order is CompareStrings).
//
// A constructed value always holds a container (the empty text has one like
// any other text). A moved-from value holds none and may only be assigned to
// or destroyed.
//
// Thread safety: any thread may create, copy and release values. Copying a
// value and releasing one are single atomic count changes without a lock.
// Every lookup and change of the table happens under GRefCountedObjectMutex
// (recursive), and so does the deletion of a container whose count has gone
// to 0 (PtrGuardianLockedLastRelease). A lookup never revives such a
// container: it gives the text a new one, and the old one's deletion then
// leaves the table alone. The text of a container never changes, so reading
// it needs no lock while a reference is held.
//
// TDerived is the concrete string class, which every operation returns.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/StringTable.h"
#include "core/memory/Memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

struct Vec2;
struct Vec3;
struct Vec4;

// The shared container of one interned text. It owns its own exact copy of
// the text (the table's key is a second copy); its last release removes the
// text from the table, unless the table has been torn down at exit.
template <class TBuffer, class TOwner>
class TStringContainer final : public CRefCountedObject
{
public:
    explicit TStringContainer(const TBuffer& text)
        : m_text(text)
    {
    }
    ~TStringContainer() override;

    // Defined by each string kind.
    const char* GetObjectInformation() const override;
    const char* GetClassName() const override;

    const TBuffer& GetText() const { return m_text; }

    // Like the global new, running out of memory ends the process (after the
    // allocator's error box).
    static void* operator new(size_t size)
    {
        void* block = GMallocTagged(size, MEMTAG_STRING);
        if (!block)
            std::abort();
        return block;
    }
    static void operator delete(void* block) { GFree(block); }

private:
    const TBuffer m_text;
};

template <class TChar, class TBuffer, class TDerived>
class TInternedString
{
public:
    using CharType = TChar;
    using BufferType = TBuffer;
    using CStringContainer = TStringContainer<TBuffer, TDerived>;
    using CStringTable = TStringTable<TBuffer, CStringContainer>;

    // The interning table of this kind, and the flag its shutdown guard sets
    // when it tears the table down at exit. Guarded by GRefCountedObjectMutex.
    static inline constinit CStringTable m_allStrings{};
    static inline bool m_destroyed = false;

    // --- Construction; each runs under GRefCountedObjectMutex ---
    // The empty text.
    TInternedString();
    // A null or empty text gives the empty text.
    TInternedString(const TChar* text);
    // The one-unit text; the unit 0 gives the empty text.
    TInternedString(TChar c);
    TInternedString(const TBuffer& buffer);

    // Sets found to the value holding the buffer's text and returns true
    // when some value holds that text already; otherwise false, found
    // unchanged and nothing interned. A text that is not interned is the key
    // of no map of values, so a lookup of it can stop here.
    static bool FindInterned(const TBuffer& buffer, TDerived& found);
    // Interns the empty text; made once, for the kind's empty constant.
    static TDerived CreateEmptyString();
    // Exit only, from the kind's shutdown guard: marks the table torn down,
    // so that no container touches it any more, then deletes every container
    // still in it, whatever its count, and empties it. Takes no lock (the
    // mutex is gone by then).
    static void TearDownTable()
    {
        m_destroyed = true;
        m_allStrings.DeleteAll();
    }

    // --- Reading ---
    const TChar* c_str() const { return m_container->GetText().Data(); }
    int Length() const { return m_container->GetText().Length(); }
    bool IsEmpty() const { return m_container->GetText().IsEmpty(); }
    const TBuffer& GetBuffer() const { return m_container->GetText(); }
    CStringContainer* GetContainer() const { return m_container.Get(); }

    // --- Comparison: container addresses ---
    bool operator==(const TInternedString& other) const { return m_container.Get() == other.m_container.Get(); }
    bool operator!=(const TInternedString& other) const { return m_container.Get() != other.m_container.Get(); }
    bool operator<(const TInternedString& other) const
    {
        return reinterpret_cast<uintptr_t>(m_container.Get()) < reinterpret_cast<uintptr_t>(other.m_container.Get());
    }

    // --- Operations; each returns a new value and leaves this one unchanged ---
    // Appending the empty text gives this very value (same container).
    TDerived operator+(const TDerived& other) const;
    // A null text gives this very value.
    TDerived operator+(const TChar* text) const;
    TDerived operator+(TChar c) const;
    // See TTextBuffer::SubString.
    TDerived SubString(int pos, int n) const;
    // At the first occurrence of separator: left gets the text before it,
    // right the text after it, true. False, both unchanged, when this text is
    // empty or the separator does not occur. An empty separator matches at 0.
    bool Split(const TDerived& separator, TDerived& left, TDerived& right) const;
    // Appends (inserts, for a set) every piece between occurrences of
    // separator, left to right, empty pieces included, without clearing
    // parts; returns the number of pieces (separators found + 1). The
    // separator must not be empty (an empty one finds nothing).
    template <class TParts>
    uint32_t Split(const TDerived& separator, TParts& parts) const
    {
        return GetBuffer().ForEachPiece(separator.GetBuffer(),
                                        [&parts](TBuffer&& piece)
                                        {
                                            if constexpr (requires { parts.PushBack(TDerived(piece)); })
                                                parts.PushBack(TDerived(piece));
                                            else
                                                parts.Insert(TDerived(piece));
                                        });
    }
    // See TTextBuffer::ReplaceF; no change gives this very value.
    TDerived ReplaceF(const TDerived& find, const TDerived& replace, int start) const;
    // Replaces this value by ReplaceF's result; true when the text changed.
    bool Replace(const TDerived& find, const TDerived& replace, int start);
    // See TTextBuffer::Trim.
    TDerived Trim() const;
    // n = 0 gives the empty text, n = 1 items[0] itself; otherwise the items
    // with separator between each two neighbours.
    static TDerived Join(const TDerived& separator, const TDerived* items, uint32_t n);

    // --- Conversions; texts that do not parse give 0 (false) ---
    // "t" and "true" give true, "f" and "false" false (A to Z folded);
    // anything else whether its leading base-10 integer is non-zero.
    bool ToBool() const;
    // The unsigned decimal number at the start ("%u").
    uint32_t ToUInt() const;
    // One leading '#' skipped, then hexadecimal ("%x").
    uint32_t ToColor() const;
    // Upper-case hexadecimal padded with blanks to 8 ("%8X").
    static TDerived FromColor(uint32_t color);
    // "(%g,%g)", "(%g,%g,%g)", "(%g,%g,%g,%g)"; components the text does not
    // give are 0.
    Vec2 ToVec2() const;
    Vec3 ToVec3() const;
    Vec4 ToVec4() const;
    void ToVec(Vec2& vector) const;
    void ToVec(Vec3& vector) const;
    void ToVec(Vec4& vector) const;
    static TDerived FromVec(const Vec2& vector);
    static TDerived FromVec(const Vec3& vector);
    static TDerived FromVec(const Vec4& vector);

protected:
    // Scans the "(%g,...)" form of count components into values (left as
    // they are where the text gives none); returns how many were read.
    int ScanComponents(float* values, int count) const;
    static TDerived PrintComponents(const float* values, int count);

private:
    using ContainerPtr = Ptr<CStringContainer, PtrGuardianLockedLastRelease>;

    void Intern(const TBuffer& buffer);
    // Makes holder hold the container of the buffer's text, creating and
    // registering one when the text is new or its container is being
    // deleted. Call with GRefCountedObjectMutex held.
    static void FindOrCreate(const TBuffer& buffer, ContainerPtr& holder);

    ContainerPtr m_container;
};
