#pragma once
// TAATree: a map from unsigned 32-bit keys to plain values, kept as an AA tree
// (a balanced search tree in which every node has a level and horizontal
// links go only to the right). Nodes live in one array and are addressed by
// index (-1 for none); the values live in a parallel array of the same
// capacity in the same block. The block only grows (capacity 2n + 2) and the
// tree is only emptied as a whole: there is no single-key removal.
//
// Failure: an allocation that fails leaves the tree unchanged and Insert
// answers null.
//
// Threads: none of its own; the owner serialises all calls.

#include "core/memory/Memory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <class TValue, uint8_t Tag>
class TAATree
{
    static_assert(std::is_trivially_copyable_v<TValue>, "values are moved as bytes");

public:
    struct SNode
    {
        uint32_t key;
        int32_t left;
        int32_t right;
        uint32_t level;
    };

    TAATree() = default;
    TAATree(const TAATree&) = delete;
    TAATree& operator=(const TAATree&) = delete;
    ~TAATree() { Clear(); }

    uint32_t Count() const { return m_count; }
    // Entries the block holds before it must grow.
    uint32_t Capacity() const { return m_capacity; }
    // Grows the block to hold at least capacity entries, contents kept;
    // false, unchanged, when out of memory.
    bool Reserve(uint32_t capacity) { return capacity <= m_capacity || Grow(capacity); }
    int32_t Root() const { return m_root; }
    const SNode& Node(int32_t index) const { return m_nodes[index]; }

    // The value under the key, or null.
    TValue* Find(uint32_t key)
    {
        int32_t at = m_root;
        while (at >= 0)
        {
            const SNode& node = m_nodes[at];
            if (key == node.key)
                return &m_values[at];
            at = key < node.key ? node.left : node.right;
        }
        return nullptr;
    }

    // Adds the key with the value. An existing key sets existed and keeps
    // its value; the answer is then the stored value. Null when out of memory.
    TValue* Insert(uint32_t key, const TValue& value, bool& existed)
    {
        existed = false;
        if (TValue* found = Find(key))
        {
            existed = true;
            return found;
        }
        const int32_t index = NewNode();
        if (index < 0)
            return nullptr;
        m_nodes[index] = SNode{key, -1, -1, 1};
        m_values[index] = value;
        m_root = InsertAt(m_root, index);
        ++m_count;
        return &m_values[index];
    }

    // Empties the tree and frees its storage.
    void Clear()
    {
        GFree(m_nodes);
        m_nodes = nullptr;
        m_values = nullptr;
        m_capacity = 0;
        m_used = 0;
        m_freeList = -1;
        m_root = -1;
        m_count = 0;
    }

private:
    // A node index from the free list, else from the end; grows the block
    // when full.
    int32_t NewNode()
    {
        if (m_freeList >= 0)
        {
            const int32_t index = m_freeList;
            m_freeList = m_nodes[index].left;
            return index;
        }
        if (m_used == m_capacity && !Grow(2 * m_capacity + 2))
            return -1;
        return static_cast<int32_t>(m_used++);
    }

    bool Grow(uint32_t capacity)
    {
        const size_t nodeBytes = sizeof(SNode) * capacity;
        const size_t valueOffset = (nodeBytes + alignof(TValue) - 1) / alignof(TValue) * alignof(TValue);
        auto* block = static_cast<uint8_t*>(GMallocTagged(valueOffset + sizeof(TValue) * capacity, Tag));
        if (!block)
            return false;
        auto* nodes = reinterpret_cast<SNode*>(block);
        auto* values = reinterpret_cast<TValue*>(block + valueOffset);
        if (m_used)
        {
            std::memcpy(nodes, m_nodes, sizeof(SNode) * m_used);
            std::memcpy(static_cast<void*>(values), m_values, sizeof(TValue) * m_used);
        }
        GFree(m_nodes);
        m_nodes = nodes;
        m_values = values;
        m_capacity = capacity;
        return true;
    }

    // A left child on the same level turns right.
    int32_t Skew(int32_t top)
    {
        const int32_t left = m_nodes[top].left;
        if (left < 0 || m_nodes[left].level != m_nodes[top].level)
            return top;
        m_nodes[top].left = m_nodes[left].right;
        m_nodes[left].right = top;
        return left;
    }

    // A right grandchild on the same level turns left; the new top rises.
    int32_t Split(int32_t top)
    {
        const int32_t right = m_nodes[top].right;
        if (right < 0)
            return top;
        const int32_t grand = m_nodes[right].right;
        if (grand < 0 || m_nodes[grand].level != m_nodes[top].level)
            return top;
        m_nodes[top].right = m_nodes[right].left;
        m_nodes[right].left = top;
        ++m_nodes[right].level;
        return right;
    }

    int32_t InsertAt(int32_t top, int32_t index)
    {
        if (top < 0)
            return index;
        if (m_nodes[index].key < m_nodes[top].key)
            m_nodes[top].left = InsertAt(m_nodes[top].left, index);
        else
            m_nodes[top].right = InsertAt(m_nodes[top].right, index);
        return Split(Skew(top));
    }

    SNode* m_nodes = nullptr; // owns the block; m_values points into it
    TValue* m_values = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    int32_t m_freeList = -1; // linked through the free nodes' left index
    int32_t m_root = -1;
    uint32_t m_count = 0;
};
