#pragma once
// hkArray: the kit's growable array, its elements in one block of kit memory.
// It grows to twice its capacity (at least 4 elements) when full. removeAt
// moves the last element into the gap (the order changes);
// removeAtAndCopy keeps the order.
//
// hkKitFewFirst: the layer's list made and dropped within one query or
// report, most often short: its first N elements in place, all of them in
// an hkArray once there are more (a heap block for every query costs more
// than the query's own bookkeeping). Kept in the order added.
//
// Failure: an index outside the array is the caller's fault (unchecked).
// Threads: one thread at a time per array.

#include "platform/havok/KitBase.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class hkArray
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    hkArray() = default;
    hkArray(const hkArray& other) { *this = other; }
    hkArray(hkArray&& other) noexcept { swap(other); }
    ~hkArray() { clearAndDeallocate(); }

    hkArray& operator=(const hkArray& other)
    {
        if (this == &other)
            return *this;
        clear();
        reserve(other.m_size);
        for (int i = 0; i < other.m_size; ++i)
            new (m_data + i) T(other.m_data[i]);
        m_size = other.m_size;
        return *this;
    }
    hkArray& operator=(hkArray&& other) noexcept
    {
        if (this != &other)
        {
            clearAndDeallocate();
            swap(other);
        }
        return *this;
    }

    int getSize() const { return m_size; }
    int getCapacity() const { return m_capacity; }
    bool isEmpty() const { return m_size == 0; }

    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void pushBack(const T& value)
    {
        if (m_size == m_capacity)
        {
            // value may live in this array: copy it before the block moves.
            T copy(value);
            grow(m_size + 1);
            new (m_data + m_size) T(std::move(copy));
        }
        else
        {
            new (m_data + m_size) T(value);
        }
        ++m_size;
    }
    // A new default-made element at the end.
    T& expandOne()
    {
        reserveForOneMore();
        new (m_data + m_size) T();
        return m_data[m_size++];
    }
    void popBack() { m_data[--m_size].~T(); }

    void insertAt(int index, const T& value)
    {
        T copy(value);
        reserveForOneMore();
        new (m_data + m_size) T();
        for (int i = m_size; i > index; --i)
            m_data[i] = std::move(m_data[i - 1]);
        m_data[index] = std::move(copy);
        ++m_size;
    }
    // The last element takes the removed one's place.
    void removeAt(int index)
    {
        if (index != m_size - 1)
            m_data[index] = std::move(m_data[m_size - 1]);
        popBack();
    }
    // The elements after index move down one.
    void removeAtAndCopy(int index)
    {
        for (int i = index; i + 1 < m_size; ++i)
            m_data[i] = std::move(m_data[i + 1]);
        popBack();
    }

    // The index of the first element equal to value at or after start; -1.
    int indexOf(const T& value, int start = 0) const
    {
        for (int i = start; i < m_size; ++i)
            if (m_data[i] == value)
                return i;
        return -1;
    }

    void reserve(int capacity)
    {
        if (capacity > m_capacity)
            reallocate(capacity);
    }
    // Grows with default-made elements or destroys the ones past size.
    void setSize(int size)
    {
        reserve(size);
        // Byte buffers grow and shrink by whole reads: one step, not one
        // call per element.
        if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>)
        {
            if (m_size < size)
                std::memset(static_cast<void*>(m_data + m_size), 0, sizeof(T) * static_cast<size_t>(size - m_size));
            m_size = size;
            return;
        }
        while (m_size < size)
            new (m_data + m_size++) T();
        while (m_size > size)
            popBack();
    }
    void setSize(int size, const T& fill)
    {
        reserve(size);
        while (m_size < size)
            new (m_data + m_size++) T(fill);
        while (m_size > size)
            popBack();
    }
    // Destroys the elements and keeps the block.
    void clear()
    {
        while (m_size > 0)
            popBack();
    }
    void clearAndDeallocate()
    {
        clear();
        hkKitBlockFree(m_data, m_capacity * static_cast<int>(sizeof(T)));
        m_data = nullptr;
        m_capacity = 0;
    }

    void swap(hkArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void reserveForOneMore()
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
    }
    void grow(int needed)
    {
        const int doubled = m_capacity * 2 < 4 ? 4 : m_capacity * 2;
        reallocate(doubled > needed ? doubled : needed);
    }
    void reallocate(int capacity)
    {
        T* data = static_cast<T*>(hkKitBlockAlloc(capacity * static_cast<int>(sizeof(T))));
        for (int i = 0; i < m_size; ++i)
        {
            new (data + i) T(std::move(m_data[i]));
            m_data[i].~T();
        }
        hkKitBlockFree(m_data, m_capacity * static_cast<int>(sizeof(T)));
        m_data = data;
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
};

template <class T, int N>
class hkKitFewFirst
{
public:
    hkKitFewFirst() = default;
    hkKitFewFirst(const hkKitFewFirst&) = delete;
    hkKitFewFirst& operator=(const hkKitFewFirst&) = delete;

    int getSize() const { return m_more.isEmpty() ? m_numLocal : m_more.getSize(); }
    T& operator[](int i) { return begin()[i]; }
    const T& operator[](int i) const { return begin()[i]; }
    T* begin() { return m_more.isEmpty() ? m_local : m_more.begin(); }
    T* end() { return begin() + getSize(); }
    const T* begin() const { return m_more.isEmpty() ? m_local : m_more.begin(); }
    const T* end() const { return begin() + getSize(); }

    void pushBack(const T& value)
    {
        if (m_more.isEmpty() && m_numLocal < N)
        {
            m_local[m_numLocal++] = value;
            return;
        }
        if (m_more.isEmpty())
        {
            m_more.reserve(2 * N);
            for (int i = 0; i < N; ++i)
                m_more.pushBack(m_local[i]);
        }
        m_more.pushBack(value);
    }
    void clear()
    {
        m_numLocal = 0;
        m_more.clear();
    }
    // The index of the first element equal to value; -1.
    int indexOf(const T& value) const
    {
        for (int i = 0; i < getSize(); ++i)
            if ((*this)[i] == value)
                return i;
        return -1;
    }

private:
    T m_local[N];
    int m_numLocal = 0;
    hkArray<T> m_more;
};
