#pragma once
// TSortedArray: an array kept in ascending order under its comparator, searched
// by halving. With the uniqueness flag no two elements compare equal; without
// it, a value equal to existing ones goes directly behind the first of them.
// Storage and growth are those of TDynArray.

#include "core/base/DynArray.h"
#include "core/base/Less.h"

#include <cstdint>
#include <utility>

template <class T, class TCompare = Less<T>, bool Unique = false, class TAllocator = TaggedAllocator<MEMTAG_DYNARRAY>>
class TSortedArray
{
public:
    using ValueType = T;

    uint32_t Count() const { return m_items.Count(); }
    uint32_t Capacity() const { return m_items.Capacity(); }
    bool Empty() const { return m_items.Empty(); }
    // Room for n elements, so that filling it allocates once.
    void Reserve(uint32_t n) { m_items.Reserve(n); }
    const T& operator[](uint32_t index) const { return m_items[index]; }
    const T* Data() const { return m_items.Data(); }
    const T* begin() const { return m_items.begin(); }
    const T* end() const { return m_items.end(); }
    T* begin() { return m_items.begin(); }
    T* end() { return m_items.end(); }

    // Inserts a copy at its sorted position. With the uniqueness flag, an
    // equal element already present means nothing is inserted and end() is
    // returned.
    T* Insert(const T& value)
    {
        uint32_t position = LowerBound(value);
        if (position < Count() && Equivalent(m_items[position], value))
        {
            if (Unique)
                return end();
            ++position;
        }
        return m_items.InsertAt(position, value);
    }

    // Removes one element equal to value, if any.
    bool Erase(const T& value)
    {
        const uint32_t position = LowerBound(value);
        if (position == Count() || !Equivalent(m_items[position], value))
            return false;
        m_items.RemoveAt(position);
        return true;
    }

    // The first element equal to value, or end().
    T* Find(const T& value) { return Find(value, TCompare()); }

    // The same with a comparator that also takes a key on either side, for
    // lookups by part of the element (a map's key).
    template <class K, class C>
    T* Find(const K& key, C compare)
    {
        const uint32_t position = LowerBound(key, compare);
        if (position == Count() || compare(key, m_items[position]))
            return end();
        return m_items.Data() + position;
    }

    // Removes every element equal to its predecessor, keeping the first of each
    // run and the order of the rest.
    void EnsureUnique()
    {
        const uint32_t count = Count();
        if (count < 2)
            return;
        T* data = m_items.Data();
        uint32_t kept = 1;
        for (uint32_t i = 1; i < count; ++i)
        {
            if (Equivalent(data[i], data[kept - 1]))
                continue;
            if (kept != i)
                data[kept] = std::move(data[i]);
            ++kept;
        }
        m_items.Resize(kept);
    }

    // Restores the order after the sort key of one element changed: moves it
    // towards the front while it is less than its predecessor, else towards the
    // back while its successor is less than it.
    void Correct(T* element)
    {
        using std::swap;
        T* const first = m_items.Data();
        T* const last = first + Count() - 1;
        TCompare compare;
        if (element > first && compare(*element, element[-1]))
        {
            for (; element > first && compare(*element, element[-1]); --element)
                swap(*element, element[-1]);
        }
        else
        {
            for (; element < last && compare(element[1], *element); ++element)
                swap(*element, element[1]);
        }
    }

    void Clear() { m_items.Clear(); }
    void RemoveAt(uint32_t index) { m_items.RemoveAt(index); }

    // Lower bound: the first position whose element is not less than key, or
    // Count() when every element is less.
    uint32_t LowerBound(const T& value) const { return LowerBound(value, TCompare()); }

    template <class K, class C>
    uint32_t LowerBound(const K& key, C compare) const
    {
        // Halves the range keeping the part that holds the bound; the choice
        // is a select rather than a branch, which the search cannot predict.
        uint32_t count = Count();
        if (count == 0)
            return 0;
        const T* first = m_items.Data();
        const T* base = first;
        while (count > 1)
        {
            const uint32_t half = count / 2;
            base = compare(base[half], key) ? base + half : base;
            count -= half;
        }
        return uint32_t(base - first) + (compare(*base, key) ? 1u : 0u);
    }

    // Direct access for containers built on this one; the caller keeps the
    // order.
    T& At(uint32_t index) { return m_items[index]; }
    T* InsertAt(uint32_t index, T&& value) { return m_items.InsertAt(index, std::move(value)); }

private:
    // Equal under the comparator: neither comes before the other. Callers
    // already know that a does not come before b.
    static bool Equivalent(const T& a, const T& b) { return !TCompare()(b, a); }

    TDynArray<T, TAllocator> m_items;
};
