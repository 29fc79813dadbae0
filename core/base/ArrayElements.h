#pragma once
// Element moves shared by the engine's array containers. Types that can be
// copied as bytes move with block copies; every other type is constructed in
// its new slot and destroyed in the old one.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ArrayElements
{
template <class T>
inline constexpr bool IsByteCopyable = std::is_trivially_copyable_v<T>;

// Destroys elements [first, first + n) in ascending order.
template <class T>
void Destroy(T* first, uint32_t n)
{
    if constexpr (!std::is_trivially_destructible_v<T>)
    {
        for (uint32_t i = 0; i < n; ++i)
            first[i].~T();
    }
}

// Constructs n elements in raw slots from source, in order; the sources stay
// alive. Used when a block is copied.
template <class T>
void CopyConstruct(T* target, const T* source, uint32_t n)
{
    if constexpr (IsByteCopyable<T>)
    {
        if (n)
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * n);
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            ::new (static_cast<void*>(target + i)) T(source[i]);
    }
}

// Constructs n elements in raw slots of another block from source and
// leaves the sources to be destroyed by the caller. Moves where that cannot
// fail, copies otherwise.
template <class T>
void Transfer(T* target, T* source, uint32_t n)
{
    if constexpr (IsByteCopyable<T>)
    {
        if (n)
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * n);
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            ::new (static_cast<void*>(target + i)) T(std::move_if_noexcept(source[i]));
    }
}

// Opens one slot at index within a block of count live elements that has
// room for one more: elements index..count-1 move up one slot. The slot at
// index is left raw for byte-copyable types and holding a moved-from
// element otherwise; Place() fills it either way.
template <class T>
void OpenGap(T* data, uint32_t index, uint32_t count)
{
    if (index == count)
        return;
    if constexpr (IsByteCopyable<T>)
    {
        std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                     sizeof(T) * (count - index));
    }
    else
    {
        ::new (static_cast<void*>(data + count)) T(std::move(data[count - 1]));
        for (uint32_t i = count - 1; i > index; --i)
            data[i] = std::move(data[i - 1]);
    }
}

// Fills the slot that OpenGap left at index (raw when index == count).
template <class T, class V>
void Place(T* data, uint32_t index, uint32_t count, V&& value)
{
    if (IsByteCopyable<T> || index == count)
        ::new (static_cast<void*>(data + index)) T(std::forward<V>(value));
    else
        data[index] = std::forward<V>(value);
}

// Closes the slot at index within count live elements: later elements are
// assigned one slot down (order kept) and the last slot is destroyed.
template <class T>
void CloseGap(T* data, uint32_t index, uint32_t count)
{
    if constexpr (IsByteCopyable<T>)
    {
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                     sizeof(T) * (count - index - 1));
    }
    else
    {
        for (uint32_t i = index; i + 1 < count; ++i)
            data[i] = std::move(data[i + 1]);
        data[count - 1].~T();
    }
}
} // namespace ArrayElements
