#pragma once
// TDynQueue: a first-in first-out queue in a growable ring buffer. A full
// queue grows to 2 × count + 2 slots with the elements moved to the front of
// the new block in queue order.

#include "core/base/ArrayElements.h"
#include "core/memory/Memory.h"

#include <cstdint>
#include <new>
#include <utility>

template <class T, class TAllocator = TaggedAllocator<MEMTAG_DYNARRAY>>
class TDynQueue
{
public:
    TDynQueue() = default;
    TDynQueue(const TDynQueue&) = delete;
    TDynQueue& operator=(const TDynQueue&) = delete;

    ~TDynQueue()
    {
        Clear();
        if (m_data)
            TAllocator::Free(m_data);
    }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_count == 0; }

    // The oldest element; the queue must not be empty.
    T& Front() { return m_data[m_head]; }
    const T& Front() const { return m_data[m_head]; }

    void Push(const T& value)
    {
        if (m_count == m_capacity)
        {
            T copy(value); // value may be an element of this queue
            InternalReserve(2 * m_count + 2);
            Construct(std::move(copy));
            return;
        }
        Construct(value);
    }

    // Takes the oldest element out; the queue must not be empty.
    T Pop()
    {
        T value(std::move(m_data[m_head]));
        m_data[m_head].~T();
        m_head = (m_head + 1) % m_capacity;
        --m_count;
        return value;
    }

    void Clear()
    {
        while (m_count)
            Pop();
        m_head = 0;
        m_tail = 0;
    }

    // Moves the queue into a block of n slots (n >= count), oldest first.
    void InternalReserve(uint32_t n)
    {
        T* block = static_cast<T*>(TAllocator::Alloc(sizeof(T) * static_cast<size_t>(n)));
        if (m_count)
        {
            if (m_tail > m_head)
            {
                ArrayElements::Transfer(block, m_data + m_head, m_count);
                ArrayElements::Destroy(m_data + m_head, m_count);
            }
            else
            {
                const uint32_t upper = m_capacity - m_head;
                ArrayElements::Transfer(block, m_data + m_head, upper);
                ArrayElements::Transfer(block + upper, m_data, m_tail);
                ArrayElements::Destroy(m_data + m_head, upper);
                ArrayElements::Destroy(m_data, m_tail);
            }
        }
        if (m_data)
            TAllocator::Free(m_data);
        m_data = block;
        m_capacity = n;
        m_head = 0;
        m_tail = m_count % n;
    }

private:
    template <class V>
    void Construct(V&& value)
    {
        ::new (static_cast<void*>(m_data + m_tail)) T(std::forward<V>(value));
        m_tail = (m_tail + 1) % m_capacity;
        ++m_count;
    }

    T* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_head = 0; // slot of the oldest element
    uint32_t m_tail = 0; // slot where the next element goes
};
