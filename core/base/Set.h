#pragma once
// TSet: the ordered set over AVLtree, walked in ascending key order; removing
// elements while walking is safe (see AVLtree's iterator).

#include "core/base/AVLTree.h"

template <class K, class TAllocator = TaggedAllocator<MEMTAG_SET>, class TKeyLess = Less<K>>
class TSet : public AVLtree<K, K, TAllocator, TKeyLess>
{
public:
    // True when key was not there before.
    bool Insert(const K& key)
    {
        K* element = nullptr;
        bool found = false;
        this->m_height = static_cast<int8_t>(this->m_height + this->search_and_insert_node(key, element, found));
        return !found;
    }

    // The element equal to key, or null.
    const K* Find(const K& key) const { return this->FindElement(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // True when an element was removed.
    bool Erase(const K& key)
    {
        const uint32_t before = this->m_count;
        this->m_height = static_cast<int8_t>(this->m_height + this->search_and_remove_node(key));
        return this->m_count != before;
    }
};
