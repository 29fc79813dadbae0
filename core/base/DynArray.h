#pragma once
// TDynArray: the engine's growable array. Elements live in one block from the
// container's memory group; a full array grows to 2 × count + 2 slots and never
// shrinks its block except on destruction or move assignment. Indexes are not
// checked: callers keep them below Count().

#include "core/base/ArrayElements.h"
#include "core/memory/Memory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T, class TAllocator = TaggedAllocator<MEMTAG_DYNARRAY>>
class TDynArray
{
public:
    using ValueType = T;
    using Allocator = TAllocator;

    TDynArray() = default;

    // The copy holds exactly the source's count of slots.
    TDynArray(const TDynArray& other)
    {
        if (other.m_count == 0)
            return;
        m_data = AllocateSlots(other.m_count);
        ArrayElements::CopyConstruct(m_data, other.m_data, other.m_count);
        m_count = other.m_count;
        m_capacity = other.m_count;
    }

    TDynArray(TDynArray&& other) noexcept
        : m_data(other.m_data)
        , m_count(other.m_count)
        , m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_count = 0;
        other.m_capacity = 0;
    }

    ~TDynArray() { Release(); }

    // Resizes to the source's count, then assigns element by element.
    TDynArray& operator=(const TDynArray& other)
    {
        if (this == &other)
            return *this;
        Resize(other.m_count);
        for (uint32_t i = 0; i < m_count; ++i)
            m_data[i] = other.m_data[i];
        return *this;
    }

    // Drops this array's elements and block and takes the source's; the source
    // is left empty.
    TDynArray& operator=(TDynArray&& other) noexcept
    {
        if (this == &other)
            return *this;
        Release();
        m_data = other.m_data;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_count = 0;
        other.m_capacity = 0;
        return *this;
    }

    // --- Size and access ---
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_count == 0; }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    T& operator[](uint32_t index) { return m_data[index]; }
    const T& operator[](uint32_t index) const { return m_data[index]; }
    T& Back() { return m_data[m_count - 1]; }
    const T& Back() const { return m_data[m_count - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // --- Adding ---
    // Appends a copy of value, growing first when full. value may be an
    // element of this array.
    void PushBack(const T& value) { InsertAt(m_count, value); }
    void PushBack(T&& value) { InsertAt(m_count, std::move(value)); }

    // Inserts at index (at most Count()), moving later elements up one slot.
    // Grows like PushBack; value may be an element of this array.
    template <class V>
    T* InsertAt(uint32_t index, V&& value)
    {
        if (m_count == m_capacity)
        {
            Grow(index, std::forward<V>(value));
        }
        else if (index == m_count)
        {
            ::new (static_cast<void*>(m_data + index)) T(std::forward<V>(value));
        }
        else
        {
            T copy(std::forward<V>(value)); // value may live in the part about to move
            ArrayElements::OpenGap(m_data, index, m_count);
            ArrayElements::Place(m_data, index, m_count, std::move(copy));
        }
        ++m_count;
        return m_data + index;
    }

    // --- Sizing ---
    // Growing past the capacity makes the capacity exactly n; new elements are
    // default-constructed. Shrinking destroys the tail and keeps the block.
    void Resize(uint32_t n)
    {
        if (n > m_count)
        {
            if (n > m_capacity)
                Reallocate(n);
            // Value-initialised: zero for plain data, which one memset fills.
            if constexpr (std::is_trivially_default_constructible_v<T>)
                std::memset(static_cast<void*>(m_data + m_count), 0, size_t(n - m_count) * sizeof(T));
            else
                for (uint32_t i = m_count; i < n; ++i)
                    ::new (static_cast<void*>(m_data + i)) T();
        }
        else
        {
            ArrayElements::Destroy(m_data + n, m_count - n);
        }
        m_count = n;
    }

    // Resize for plain data that the caller writes whole at once: elements
    // past the old count keep whatever the block holds.
    void ResizeForOverwrite(uint32_t n)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        if (n > m_capacity)
            Reallocate(n);
        m_count = n;
    }

    // Makes room for n elements without changing the count.
    void Reserve(uint32_t n)
    {
        if (n > m_capacity)
            Reallocate(n);
    }

    // --- Removing ---
    // Removes one element equal to value: the last one when it matches,
    // otherwise the first match, keeping the order of the rest.
    void Remove(const T& value)
    {
        if (m_count == 0)
            return;
        if (m_data[m_count - 1] == value)
        {
            PopBack();
            return;
        }
        for (uint32_t i = 0; i + 1 < m_count; ++i)
        {
            if (m_data[i] == value)
            {
                RemoveAt(i);
                return;
            }
        }
    }

    // Removes the element at index; later elements move down (order kept).
    void RemoveAt(uint32_t index)
    {
        ArrayElements::CloseGap(m_data, index, m_count);
        --m_count;
    }

    // Removes the element at index by moving the last element into its place.
    void RemoveAtSwap(uint32_t index)
    {
        if (index + 1 != m_count)
            m_data[index] = std::move(m_data[m_count - 1]);
        PopBack();
    }

    void PopBack()
    {
        --m_count;
        m_data[m_count].~T();
    }

    // Destroys every element; the block stays.
    void Clear()
    {
        ArrayElements::Destroy(m_data, m_count);
        m_count = 0;
    }

    // --- Searching ---
    // Index of the first element equal to value, or -1.
    int32_t FindIndex(const T& value) const
    {
        for (uint32_t i = 0; i < m_count; ++i)
        {
            if (m_data[i] == value)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    bool Contains(const T& value) const { return FindIndex(value) >= 0; }

private:
    static T* AllocateSlots(uint32_t n)
    {
        return static_cast<T*>(TAllocator::Alloc(sizeof(T) * static_cast<size_t>(n)));
    }

    // Moves the elements to a block of exactly n slots (n >= count).
    void Reallocate(uint32_t n)
    {
        T* block = AllocateSlots(n);
        ArrayElements::Transfer(block, m_data, m_count);
        ArrayElements::Destroy(m_data, m_count);
        if (m_data)
            TAllocator::Free(m_data);
        m_data = block;
        m_capacity = n;
    }

    // Growth of a full array with the new element going to index: the new
    // element is constructed before the old block is released, so value may
    // refer into it.
    template <class V>
    void Grow(uint32_t index, V&& value)
    {
        const uint32_t capacity = 2 * m_count + 2;
        T* block = AllocateSlots(capacity);
        ::new (static_cast<void*>(block + index)) T(std::forward<V>(value));
        ArrayElements::Transfer(block, m_data, index);
        ArrayElements::Transfer(block + index + 1, m_data + index, m_count - index);
        ArrayElements::Destroy(m_data, m_count);
        if (m_data)
            TAllocator::Free(m_data);
        m_data = block;
        m_capacity = capacity;
    }

    void Release()
    {
        ArrayElements::Destroy(m_data, m_count);
        if (m_data)
            TAllocator::Free(m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
