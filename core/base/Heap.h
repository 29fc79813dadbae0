#pragma once
// THeap: a binary heap in a growable array whose top is the element the
// comparator puts first (with Less, the smallest). The array is a TDynArray:
// a full heap grows to 2 × count + 2 entries, and Clear keeps the block.
//
// Equal elements: a pushed element rises above a parent it equals, and a
// sinking element takes the left child's place when its two children are
// equal, so elements with equal keys come out in the order these rules give,
// not the order they went in. HeapSort (Sort.h) shares the rules.
//
// Failure rules: Top and PopHeap need a non-empty heap; positions are not
// checked (callers keep them below Count()).
// Threads: one thread at a time.

#include "core/base/DynArray.h"
#include "core/base/Less.h"
#include "core/base/Sort.h"

#include <cstdint>
#include <utility>

template <class T, class TCompare = Less<T>, class TAllocator = TaggedAllocator<MEMTAG_DYNARRAY>>
class THeap
{
public:
    using ValueType = T;

    THeap() = default;
    explicit THeap(const TCompare& compare)
        : m_compare(compare)
    {
    }

    // --- Size and access ---
    uint32_t Count() const { return m_elements.Count(); }
    uint32_t Capacity() const { return m_elements.Capacity(); }
    bool Empty() const { return m_elements.Empty(); }
    const T& Top() const { return m_elements[0]; }
    // Elements in heap order (the top first, then level by level). A caller
    // that changes an element's key through the non-const access puts it back
    // in place with UpdateHeapElement.
    T& operator[](uint32_t index) { return m_elements[index]; }
    const T& operator[](uint32_t index) const { return m_elements[index]; }
    const T* begin() const { return m_elements.begin(); }
    const T* end() const { return m_elements.end(); }
    // The position of the first element equal to value (a linear scan), or -1.
    int32_t FindIndex(const T& value) const { return m_elements.FindIndex(value); }

    // --- Changing ---
    // Appends value and moves it up while it does not come strictly after its
    // parent. value may be an element of this heap.
    void PushHeap(const T& value)
    {
        m_elements.PushBack(value);
        SiftHeapUp(m_elements.Data(), long(Count()) - 1, m_compare);
    }
    void PushHeap(T&& value)
    {
        m_elements.PushBack(std::move(value));
        SiftHeapUp(m_elements.Data(), long(Count()) - 1, m_compare);
    }

    // Removes the top and returns it; the last element takes its place and
    // sinks.
    T PopHeap()
    {
        T top(std::move(m_elements[0]));
        T last(std::move(m_elements.Back())); // the moved-from top when it was the only one
        m_elements.PopBack();
        if (!Empty())
            SiftHeapDown(m_elements.Data(), 0, long(Count()), std::move(last), m_compare);
        return top;
    }

    // Puts the element at index back in place after its key moved towards
    // the top: it rises while its parent comes strictly after it; when it
    // does not rise at all it sinks as PopHeap's element does.
    void UpdateHeapElement(uint32_t index)
    {
        T* data = m_elements.Data();
        if (SiftHeapUp(data, long(index), m_compare, false) == long(index))
            SiftHeapDown(data, long(index), long(Count()), T(std::move(data[index])), m_compare);
    }

    // Destroys every element; the block stays for the next fill.
    void Clear() { m_elements.Clear(); }

private:
    TDynArray<T, TAllocator> m_elements;
    [[no_unique_address]] TCompare m_compare;
};
