#pragma once
// TArrayMap: a map kept as a sorted array of TPair records, ordered by key and
// searched by halving. Cheap to walk and compact; insertion and removal move
// the later pairs.

#include "core/base/Less.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"

#include <cstdint>

template <class K, class V, bool Unique = true, class TPairLess = Less<TPair<K, V>>,
          class TAllocator = TaggedAllocator<MEMTAG_DYNARRAY>>
class TArrayMap
{
public:
    using PairType = TPair<K, V>;

    uint32_t Count() const { return m_pairs.Count(); }
    uint32_t Capacity() const { return m_pairs.Capacity(); }
    bool Empty() const { return m_pairs.Empty(); }
    void Reserve(uint32_t n) { m_pairs.Reserve(n); }
    PairType* begin() { return m_pairs.begin(); }
    PairType* end() { return m_pairs.end(); }
    const PairType* begin() const { return m_pairs.begin(); }
    const PairType* end() const { return m_pairs.end(); }

    // The pair with that key, or end().
    PairType* Find(const K& key) { return m_pairs.Find(key, SKeyLess()); }
    const PairType* Find(const K& key) const { return const_cast<TArrayMap*>(this)->Find(key); }

    // The value under key; a pair of key and a default value is inserted at its
    // sorted position first when there is none.
    // Keys that come in ascending order append without a search.
    V& operator[](const K& key)
    {
        const uint32_t count = Count();
        if (count == 0 || m_pairs.At(count - 1).first < key)
            return InsertDefault(count, key);
        const uint32_t position = m_pairs.LowerBound(key, SKeyLess());
        if (position == Count() || SKeyLess()(key, m_pairs.At(position))) [[unlikely]]
            return InsertDefault(position, key);
        return m_pairs.At(position).second;
    }

    // Inserts a pair at its sorted position (see TSortedArray::Insert).
    PairType* Insert(const K& key, const V& value) { return m_pairs.Insert(PairType{key, value}); }

    // Removes the pair with that key; true when one was removed.
    bool Erase(const K& key)
    {
        PairType* found = Find(key);
        if (found == end())
            return false;
        m_pairs.RemoveAt(static_cast<uint32_t>(found - begin()));
        return true;
    }

    void Clear() { m_pairs.Clear(); }

private:
    // The miss of operator[], kept out of its hit path.
    [[gnu::noinline]] V& InsertDefault(uint32_t position, const K& key)
    {
        return m_pairs.InsertAt(position, PairType{key, V()})->second;
    }

    // Compares pairs with bare keys on either side.
    struct SKeyLess
    {
        bool operator()(const PairType& pair, const K& key) const { return pair.first < key; }
        bool operator()(const K& key, const PairType& pair) const { return key < pair.first; }
    };

    TSortedArray<PairType, TPairLess, Unique, TAllocator> m_pairs;
};
