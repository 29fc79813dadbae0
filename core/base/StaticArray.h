#pragma once
// TStaticArray: an array of fixed capacity N held inline. Appending never
// grows and never checks: callers keep the count at most N and indexes below
// Count().

#include "core/base/ArrayElements.h"

#include <cstdint>
#include <new>
#include <utility>

template <class T, uint32_t N>
class TStaticArray
{
public:
    TStaticArray() = default;

    TStaticArray(const TStaticArray& other)
    {
        ArrayElements::CopyConstruct(Items(), other.Items(), other.m_count);
        m_count = other.m_count;
    }

    TStaticArray& operator=(const TStaticArray& other)
    {
        if (this != &other)
        {
            Clear();
            ArrayElements::CopyConstruct(Items(), other.Items(), other.m_count);
            m_count = other.m_count;
        }
        return *this;
    }

    // Destroys elements 0 to count-1 in order.
    ~TStaticArray() { Clear(); }

    uint32_t Count() const { return m_count; }
    static constexpr uint32_t Capacity() { return N; }
    bool Empty() const { return m_count == 0; }
    bool Full() const { return m_count == N; }

    T& operator[](uint32_t index) { return Items()[index]; }
    const T& operator[](uint32_t index) const { return Items()[index]; }
    T* Data() { return Items(); }
    const T* Data() const { return Items(); }
    T* begin() { return Items(); }
    T* end() { return Items() + m_count; }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + m_count; }

    // Constructs a copy of value at index Count().
    void PushBack(const T& value)
    {
        ::new (static_cast<void*>(Items() + m_count)) T(value);
        ++m_count;
    }
    void PushBack(T&& value)
    {
        ::new (static_cast<void*>(Items() + m_count)) T(std::move(value));
        ++m_count;
    }

    // Constructs an element from args at index Count() and returns it.
    template <class... TArgs>
    T& EmplaceBack(TArgs&&... args)
    {
        T* item = ::new (static_cast<void*>(Items() + m_count)) T(std::forward<TArgs>(args)...);
        ++m_count;
        return *item;
    }

    // Destroys the element at index and default-constructs a new one in its
    // place (elements that can be neither copied nor moved).
    T& Reconstruct(uint32_t index)
    {
        Items()[index].~T();
        return *::new (static_cast<void*>(Items() + index)) T();
    }

    void PopBack()
    {
        --m_count;
        Items()[m_count].~T();
    }

    // Removes the element at index; later elements move down (order kept).
    void RemoveAt(uint32_t index)
    {
        ArrayElements::CloseGap(Items(), index, m_count);
        --m_count;
    }

    void Clear()
    {
        ArrayElements::Destroy(Items(), m_count);
        m_count = 0;
    }

private:
    T* Items() { return std::launder(reinterpret_cast<T*>(m_items)); }
    const T* Items() const { return std::launder(reinterpret_cast<const T*>(m_items)); }

    uint32_t m_count = 0;
    alignas(T) unsigned char m_items[sizeof(T) * N];
};
