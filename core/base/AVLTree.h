#pragma once
// AVLtree: the balanced search tree under TMap and TSet. Every map and set
// operation is made of its two primitives, search_and_insert_node and
// search_and_remove_node; their results (+1 when the tree grew, -1 when it
// shrank, else 0) are added to the height field by the callers.
//
// Its iterator survives changes to the tree: it pins the node it stands on
// (share count) and keeps a copy of its key, so a removed node stays readable
// until the iterator leaves it, and after a change it finds its place again
// by one search. Elements inserted after the iterator was made are skipped.
//
// Keys order by the key comparator (default: the key type's operator <);
// smaller keys go left.

#include "core/base/Less.h"
#include "core/memory/Memory.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class CStringBuffer;

template <class TElement, class TKey, class TAllocator, class TKeyLess = Less<TKey>>
class AVLtree
{
public:
    struct AVLitem
    {
        AVLitem* parent;
        AVLitem* left;
        AVLitem* right;
        uint32_t insertionNumber; // the tree's modification counter after the insertion; 0 in copies
        TElement element;
        int8_t balance;     // height of right subtree minus height of left: -1, 0 or +1
        uint8_t shareCount; // 1 while in the tree, +1 for each iterator standing on it

        template <class... Args>
        explicit AVLitem(Args&&... args)
            : parent(nullptr)
            , left(nullptr)
            , right(nullptr)
            , insertionNumber(0)
            , element{std::forward<Args>(args)...}
            , balance(0)
            , shareCount(1)
        {
        }

        // Releases both subtrees, left first, each after its own subtrees.
        void deleteSubtrees()
        {
            for (AVLitem* child : {left, right})
            {
                if (child)
                {
                    child->deleteSubtrees();
                    Release(child);
                }
            }
            left = nullptr;
            right = nullptr;
        }

        // A copy of this subtree: same elements and balances, share count 1,
        // insertion number 0.
        AVLitem* deepCopy() const
        {
            AVLitem* copy = NewItem(element);
            copy->balance = balance;
            if (left)
            {
                copy->left = left->deepCopy();
                copy->left->parent = copy;
            }
            if (right)
            {
                copy->right = right->deepCopy();
                copy->right->parent = copy;
            }
            return copy;
        }
    };

    AVLtree() = default;

    AVLtree(const AVLtree& other)
        : m_root(other.m_root ? other.m_root->deepCopy() : nullptr)
        , m_count(other.m_count)
        , m_modification(1)
        , m_iteratorCount(0)
        , m_height(other.m_height)
    {
    }

    AVLtree(AVLtree&& other) noexcept { Swap(other); }

    AVLtree& operator=(const AVLtree& other)
    {
        if (this != &other)
        {
            AVLtree copy(other);
            Clear();
            TakeNodes(copy);
        }
        return *this;
    }

    AVLtree& operator=(AVLtree&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            TakeNodes(other);
        }
        return *this;
    }

    ~AVLtree() { Clear(); }

    uint32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int8_t Height() const { return m_height; }
    uint32_t ModificationCounter() const { return m_modification; }

    // Removes every element; nodes pinned by iterators live on until released.
    void Clear()
    {
        if (m_root)
        {
            m_root->deleteSubtrees();
            Release(m_root);
        }
        m_root = nullptr;
        m_count = 0;
        m_height = 0;
        ++m_modification;
    }

    // Finds the element with key, or creates it (key copied, value
    // default-constructed). Returns 1 when the tree grew in height, else 0.
    int search_and_insert_node(const TKey& key, TElement*& element, bool& found)
    {
        AVLitem* parent = nullptr;
        AVLitem* current = m_root;
        bool toLeft = false;
        while (current)
        {
            parent = current;
            if (KeyLess(key, KeyOf(current->element)))
            {
                current = current->left;
                toLeft = true;
            }
            else if (KeyLess(KeyOf(current->element), key))
            {
                current = current->right;
                toLeft = false;
            }
            else
            {
                element = &current->element;
                found = true;
                return 0;
            }
        }
        AVLitem* item = NewItemForKey(key);
        item->parent = parent;
        if (!parent)
            m_root = item;
        else if (toLeft)
            parent->left = item;
        else
            parent->right = item;
        ++m_count;
        ++m_modification;
        item->insertionNumber = m_modification;
        element = &item->element;
        found = false;
        return RebalanceAfterInsert(item);
    }

    // Removes the element with key. Returns -1 when the tree shrank in height,
    // else 0 (also when there is no such element).
    int search_and_remove_node(const TKey& key)
    {
        AVLitem* item = FindItem(key);
        if (!item)
            return 0;
        --m_count;
        ++m_modification;
        const int result = Unlink(item);
        Release(item);
        return result;
    }

    // The element with key, or null.
    TElement* FindElement(const TKey& key) const
    {
        AVLitem* item = FindItem(key);
        return item ? &item->element : nullptr;
    }

    // The end marker of a range-for walk.
    struct SEnd
    {
    };

    // Walks the elements in ascending key order; see the header comment.
    template <bool Const>
    class TIterator
    {
    public:
        using Tree = std::conditional_t<Const, const AVLtree, AVLtree>;
        using Reference = std::conditional_t<Const, const TElement&, TElement&>;

        explicit TIterator(Tree& tree)
            : m_current(nullptr)
            , m_tree(const_cast<AVLtree*>(&tree))
            , m_seenCounter(tree.m_modification - 1)
            , m_startCounter(tree.m_modification)
            , m_keyCopy()
            , m_atEnd(tree.m_count == 0)
        {
            ++m_tree->m_iteratorCount;
            stackFirst();
        }
        TIterator(const TIterator&) = delete;
        TIterator& operator=(const TIterator&) = delete;

        ~TIterator()
        {
            Unpin();
            --m_tree->m_iteratorCount;
        }

        bool IsEnd() const { return m_atEnd; }
        Reference operator*() const { return m_current->element; }
        std::conditional_t<Const, const TElement*, TElement*> operator->() const { return &m_current->element; }
        const TKey& GetKey() const { return m_keyCopy; }

        TIterator& operator++()
        {
            if (restoreStack() == 0)
                stackNext();
            return *this;
        }

        // Range-for support: the walk ends at the end marker.
        bool operator!=(SEnd) const { return !m_atEnd; }

        // Stands on the leftmost element.
        void stackFirst()
        {
            m_seenCounter = m_tree->m_modification;
            m_current = m_tree->m_root;
            if (!m_current)
                return;
            while (m_current->left)
                m_current = m_current->left;
            m_keyCopy = KeyOf(m_current->element);
            Pin();
        }

        // Steps to the next element in key order, skipping elements inserted
        // after the iterator was made.
        void stackNext()
        {
            Unpin();
            do
            {
                if (m_atEnd || !m_current)
                {
                    MarkEnd();
                    return;
                }
                if (KeyLess(m_keyCopy, KeyOf(m_current->element)))
                {
                    // Already on the successor (found by a resynchronisation).
                    m_keyCopy = KeyOf(m_current->element);
                }
                else
                {
                    m_current = Successor(m_current);
                    if (!m_current)
                    {
                        MarkEnd();
                        return;
                    }
                    m_keyCopy = KeyOf(m_current->element);
                }
            } while (m_current->insertionNumber > m_startCounter);
            Pin();
        }

        // One step of stackNext without skipping elements inserted during
        // the walk; the iterator stays pinned to the node it stands on.
        void stackNext2()
        {
            Unpin();
            if (m_atEnd || !m_current)
            {
                MarkEnd();
                return;
            }
            if (!KeyLess(m_keyCopy, KeyOf(m_current->element)))
            {
                m_current = Successor(m_current);
                if (!m_current)
                {
                    MarkEnd();
                    return;
                }
            }
            m_keyCopy = KeyOf(m_current->element);
            Pin();
        }

        // Finds the iterator's place again after the tree changed. Returns 0
        // when it still stands on its element, 1 when it has moved on.
        int restoreStack()
        {
            if (m_atEnd || m_seenCounter == m_tree->m_modification)
                return 0;
            Unpin();
            m_current = nullptr;
            m_seenCounter = m_tree->m_modification;
            AVLitem* last = nullptr;
            AVLitem* item = m_tree->m_root;
            while (item)
            {
                last = item;
                if (KeyLess(m_keyCopy, KeyOf(item->element)))
                    item = item->left;
                else if (KeyLess(KeyOf(item->element), m_keyCopy))
                    item = item->right;
                else
                {
                    m_current = item;
                    Pin();
                    return 0;
                }
            }
            if (!last)
            {
                MarkEnd();
                return 1;
            }
            // The last node of the search path is the predecessor or the
            // successor of the lost key; a successor inserted during the walk
            // is passed over as well, except in text-keyed trees (the string
            // tables), which step once without skipping.
            m_current = last;
            Pin();
            if constexpr (std::is_same_v<TKey, CStringBuffer>)
            {
                if (KeyLess(KeyOf(last->element), m_keyCopy))
                    stackNext2();
            }
            else if (KeyLess(KeyOf(last->element), m_keyCopy) || last->insertionNumber > m_startCounter)
            {
                stackNext();
            }
            if (!m_atEnd)
                m_keyCopy = KeyOf(m_current->element);
            return 1;
        }

    private:
        void Pin()
        {
            ++m_current->shareCount;
            m_pinned = m_current;
        }
        void Unpin()
        {
            if (m_pinned)
                Release(m_pinned);
            m_pinned = nullptr;
        }
        void MarkEnd()
        {
            m_atEnd = true;
            m_current = nullptr;
        }

        AVLitem* m_current;
        AVLtree* m_tree;
        uint32_t m_seenCounter;  // the tree's counter when last synchronised
        uint32_t m_startCounter; // the tree's counter when the walk began
        TKey m_keyCopy;
        bool m_atEnd;
        AVLitem* m_pinned = nullptr; // the node whose share count this iterator holds
    };

    using iterator = TIterator<false>;
    using const_iterator = TIterator<true>;

    iterator begin() { return iterator(*this); }
    const_iterator begin() const { return const_iterator(*this); }
    SEnd end() const { return {}; }

protected:
    static const TKey& KeyOf(const TElement& element)
    {
        if constexpr (std::is_same_v<TElement, TKey>)
            return element;
        else
            return element.first;
    }

    static bool KeyLess(const TKey& a, const TKey& b) { return TKeyLess()(a, b); }

    AVLitem* m_root = nullptr;
    uint32_t m_count = 0;
    uint32_t m_modification = 0; // 0 new, 1 copied; +1 per insertion, removal and clearing
    uint8_t m_iteratorCount = 0; // live iterators over the tree
    int8_t m_height = 0;         // kept by the callers of the primitives

    template <class, class, class, class>
    friend class AVLtree;

private:
    static AVLitem* NewItem(const TElement& element)
    {
        return ::new (TAllocator::Alloc(sizeof(AVLitem))) AVLitem(element);
    }

    static AVLitem* NewItemForKey(const TKey& key)
    {
        void* block = TAllocator::Alloc(sizeof(AVLitem));
        if constexpr (std::is_same_v<TElement, TKey>)
            return ::new (block) AVLitem(key);
        else
            return ::new (block) AVLitem(key, decltype(std::declval<TElement&>().second)());
    }

    // Drops one share of a node; the last one destroys and frees it.
    static void Release(AVLitem* item)
    {
        if (--item->shareCount == 0)
        {
            item->~AVLitem();
            TAllocator::Free(item);
        }
    }

    static AVLitem* Successor(AVLitem* item)
    {
        if (item->right)
        {
            item = item->right;
            while (item->left)
                item = item->left;
            return item;
        }
        AVLitem* parent = item->parent;
        while (parent && item == parent->right)
        {
            item = parent;
            parent = parent->parent;
        }
        return parent;
    }

    AVLitem* FindItem(const TKey& key) const
    {
        AVLitem* item = m_root;
        while (item)
        {
            if (KeyLess(key, KeyOf(item->element)))
                item = item->left;
            else if (KeyLess(KeyOf(item->element), key))
                item = item->right;
            else
                return item;
        }
        return nullptr;
    }

    void Swap(AVLtree& other)
    {
        std::swap(m_root, other.m_root);
        std::swap(m_count, other.m_count);
        std::swap(m_modification, other.m_modification);
        std::swap(m_height, other.m_height);
    }

    // Takes the other tree's nodes; the other is left empty (its counter moves on).
    // The counter moves past both trees' counters: iterators skip nodes whose
    // insertion number is above the counter they started at, so a lower counter
    // would hide the taken nodes from every walk.
    void TakeNodes(AVLtree& other)
    {
        m_root = other.m_root;
        m_count = other.m_count;
        m_height = other.m_height;
        m_modification = std::max(m_modification, other.m_modification) + 1;
        other.m_root = nullptr;
        other.m_count = 0;
        other.m_height = 0;
        ++other.m_modification;
    }

    // Puts replacement where item hangs from its parent (or at the root).
    void ReplaceChild(AVLitem* item, AVLitem* replacement)
    {
        AVLitem* parent = item->parent;
        if (replacement)
            replacement->parent = parent;
        if (!parent)
            m_root = replacement;
        else if (parent->left == item)
            parent->left = replacement;
        else
            parent->right = replacement;
    }

    AVLitem* RotateLeft(AVLitem* x)
    {
        AVLitem* y = x->right;
        x->right = y->left;
        if (y->left)
            y->left->parent = x;
        ReplaceChild(x, y);
        y->left = x;
        x->parent = y;
        x->balance = static_cast<int8_t>(x->balance - 1 - (y->balance > 0 ? y->balance : 0));
        y->balance = static_cast<int8_t>(y->balance - 1 + (x->balance < 0 ? x->balance : 0));
        return y;
    }

    AVLitem* RotateRight(AVLitem* x)
    {
        AVLitem* y = x->left;
        x->left = y->right;
        if (y->right)
            y->right->parent = x;
        ReplaceChild(x, y);
        y->right = x;
        x->parent = y;
        x->balance = static_cast<int8_t>(x->balance + 1 - (y->balance < 0 ? y->balance : 0));
        y->balance = static_cast<int8_t>(y->balance + 1 + (x->balance > 0 ? x->balance : 0));
        return y;
    }

    // Repairs a node of balance ±2 by a single rotation (child leaning the same
    // way or level) or a double rotation. True when the subtree got shorter.
    bool Repair(AVLitem* item)
    {
        if (item->balance > 0)
        {
            AVLitem* child = item->right;
            const bool shorter = child->balance != 0;
            if (child->balance < 0)
                RotateRight(child);
            RotateLeft(item);
            return shorter;
        }
        AVLitem* child = item->left;
        const bool shorter = child->balance != 0;
        if (child->balance > 0)
            RotateLeft(child);
        RotateRight(item);
        return shorter;
    }

    int RebalanceAfterInsert(AVLitem* item)
    {
        AVLitem* child = item;
        for (AVLitem* parent = item->parent; parent; parent = parent->parent)
        {
            parent->balance = static_cast<int8_t>(parent->balance + (child == parent->left ? -1 : 1));
            if (parent->balance == 0)
                return 0;
            if (parent->balance == 2 || parent->balance == -2)
            {
                Repair(parent); // an insertion rotation restores the old height
                return 0;
            }
            child = parent;
        }
        return 1;
    }

    // Takes item out of the tree. A node with two children is replaced in place
    // by its in-order predecessor, which takes over its links and balance.
    int Unlink(AVLitem* item)
    {
        AVLitem* start; // the lowest node whose subtree lost height
        bool fromLeft;  // on which side of start
        if (item->left && item->right)
        {
            AVLitem* predecessor = item->left;
            while (predecessor->right)
                predecessor = predecessor->right;
            if (predecessor == item->left)
            {
                start = predecessor;
                fromLeft = true;
            }
            else
            {
                AVLitem* above = predecessor->parent;
                above->right = predecessor->left;
                if (predecessor->left)
                    predecessor->left->parent = above;
                predecessor->left = item->left;
                item->left->parent = predecessor;
                start = above;
                fromLeft = false;
            }
            predecessor->right = item->right;
            item->right->parent = predecessor;
            predecessor->balance = item->balance;
            ReplaceChild(item, predecessor);
        }
        else
        {
            AVLitem* child = item->left ? item->left : item->right;
            start = item->parent;
            fromLeft = start && start->left == item;
            ReplaceChild(item, child);
        }
        return RebalanceAfterRemove(start, fromLeft);
    }

    int RebalanceAfterRemove(AVLitem* item, bool fromLeft)
    {
        while (item)
        {
            item->balance = static_cast<int8_t>(item->balance + (fromLeft ? 1 : -1));
            AVLitem* parent = item->parent;
            const bool itemIsLeft = parent && parent->left == item;
            if (item->balance == 1 || item->balance == -1)
                return 0; // was level: the subtree kept its height
            if ((item->balance == 2 || item->balance == -2) && !Repair(item))
                return 0;
            item = parent;
            fromLeft = itemIsLeft;
        }
        return -1;
    }
};
