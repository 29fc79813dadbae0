#pragma once
// TMap: the ordered map over AVLtree. Elements are TConstKeyPair records walked
// in ascending key order; removing elements while walking is safe (see
// AVLtree's iterator).

#include "core/base/AVLTree.h"
#include "core/base/Pair.h"

template <class K, class V, class TAllocator = TaggedAllocator<MEMTAG_MAP>, class TKeyLess = Less<K>>
class TMap : public AVLtree<TConstKeyPair<K, V>, K, TAllocator, TKeyLess>
{
    using Tree = AVLtree<TConstKeyPair<K, V>, K, TAllocator, TKeyLess>;

public:
    using ElementType = TConstKeyPair<K, V>;

    // Stores value under key, overwriting an existing value.
    void Insert(const K& key, const V& value) { Slot(key) = value; }

    // The value under key; a missing key is inserted with a default value.
    V& operator[](const K& key) { return Slot(key); }

    // The element with key, or null.
    ElementType* Find(const K& key) { return this->FindElement(key); }
    const ElementType* Find(const K& key) const { return this->FindElement(key); }

    // True when an element was removed.
    bool Erase(const K& key)
    {
        const uint32_t before = this->m_count;
        this->m_height = static_cast<int8_t>(this->m_height + this->search_and_remove_node(key));
        return this->m_count != before;
    }

    // Removes every element whose value equals value, in one ascending walk.
    void EraseByValue(const V& value)
    {
        for (typename Tree::iterator it(*this); !it.IsEnd(); ++it)
        {
            if (it->second == value)
                Erase(it->first);
        }
    }

    // The elements of both maps; for a key present in both, the right map's
    // value wins.
    template <class A2, class L2>
    TMap operator+(const TMap<K, V, A2, L2>& right) const
    {
        TMap sum;
        for (typename Tree::const_iterator it(*this); !it.IsEnd(); ++it)
            sum.Insert(it->first, it->second);
        for (typename TMap<K, V, A2, L2>::const_iterator it(right); !it.IsEnd(); ++it)
            sum.Insert(it->first, it->second);
        return sum;
    }

private:
    V& Slot(const K& key)
    {
        ElementType* element = nullptr;
        bool found = false;
        this->m_height = static_cast<int8_t>(this->m_height + this->search_and_insert_node(key, element, found));
        return element->second;
    }
};
