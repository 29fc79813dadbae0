#pragma once
// TStringTable: the interning table of a string kind. 8192 balanced trees, of
// which the first 8191 serve as hash buckets (bucket = hash modulo 8191); each
// maps a copy of a text to the one container that holds it.
//
// Every search and change happens under GRefCountedObjectMutex, held by the
// caller. The table is constant-initialised (zero-filled) and is never
// destroyed by the runtime: its owner's shutdown guard empties it at exit
// (DeleteAll), so nothing can reach a destroyed table.

#include "core/base/AVLTree.h"
#include "core/base/Pair.h"
#include "core/base/InternHash.h"
#include "core/memory/Memory.h"

#include <cstdint>

template <class TBuffer, class TContainer>
class TStringTable
{
public:
    static constexpr uint32_t TreeCount = 8192;
    static constexpr uint32_t BucketCount = 8191;

    using Element = TConstKeyPair<TBuffer, TContainer*>;
    using Tree = AVLtree<Element, TBuffer, TaggedAllocator<MEMTAG_STRING>>;

    constexpr TStringTable()
        : m_trees()
    {
    }
    constexpr ~TStringTable() {}
    TStringTable(const TStringTable&) = delete;
    TStringTable& operator=(const TStringTable&) = delete;

    static uint32_t BucketOf(const TBuffer& text)
    {
        const uint32_t bytes = static_cast<uint32_t>(text.Length()) * sizeof(typename TBuffer::CharType);
        return GInternHash(text.Data(), bytes) % BucketCount;
    }

    // The container slot of text, created empty (null) when the text is new.
    TContainer*& FindOrInsert(const TBuffer& text) { return m_trees[BucketOf(text)].FindOrInsert(text); }

    // The container of text, or null.
    TContainer* Find(const TBuffer& text) const
    {
        const Element* element = m_trees[BucketOf(text)].FindElement(text);
        return element ? element->second : nullptr;
    }

    // Removes text's entry when it still names container.
    void Remove(const TBuffer& text, const TContainer* container)
    {
        CBucket& bucket = m_trees[BucketOf(text)];
        const Element* element = bucket.FindElement(text);
        if (element && element->second == container)
            bucket.Remove(text);
    }

    const Tree& GetTree(uint32_t index) const { return m_trees[index]; }

    // Shutdown: deletes every container still in the table, whatever its
    // count, then frees the entries and leaves every tree empty. The caller
    // has already made the containers stop touching the table.
    void DeleteAll()
    {
        for (uint32_t i = 0; i < TreeCount; ++i)
        {
            // Most trees are empty at exit, and an iterator costs a key copy.
            if (m_trees[i].Empty())
                continue;
            for (typename Tree::iterator it(m_trees[i]); !it.IsEnd(); ++it)
                delete it->second;
            m_trees[i].Clear();
        }
    }

private:
    class CBucket : public Tree
    {
    public:
        TContainer*& FindOrInsert(const TBuffer& text)
        {
            Element* element = nullptr;
            bool found = false;
            this->m_height = static_cast<int8_t>(this->m_height + this->search_and_insert_node(text, element, found));
            return element->second;
        }

        void Remove(const TBuffer& text)
        {
            this->m_height = static_cast<int8_t>(this->m_height + this->search_and_remove_node(text));
        }
    };

    union
    {
        CBucket m_trees[TreeCount];
    };
};
