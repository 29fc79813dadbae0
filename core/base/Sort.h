#pragma once
// HeapSort: the engine's in-place sort. Elements that compare equal end up in
// no guaranteed order. Comparators tell whether their first argument comes
// before their second (Less.h); the result follows the comparator's order.

#include "core/base/Less.h"

#include <utility>

// Swaps the top of the heap [first, last) with its last element and sifts the
// new top down within the shortened range.
template <class T, class TCompare>
void PopHeap(T* first, T* last, TCompare compare)
{
    using std::swap;
    const long size = static_cast<long>(last - first) - 1;
    if (size < 1)
        return;
    swap(first[0], first[size]);
    long index = 0;
    for (;;)
    {
        const long left = 2 * index + 1;
        const long right = left + 1;
        if (left >= size)
            break;
        long child = left;
        if (right < size && compare(first[right], first[left]))
            child = right;
        if (!compare(first[child], first[index]))
            break;
        swap(first[index], first[child]);
        index = child;
    }
}

template <class T, class TCompare>
void HeapSort(T* first, T* last, TCompare compare)
{
    using std::swap;
    const long size = static_cast<long>(last - first);
    if (size < 2)
        return;
    // Build the heap by sifting each element up; its top comes before all others.
    for (long i = 1; i < size; ++i)
    {
        long child = i;
        while (child > 0)
        {
            const long parent = (child - 1) / 2;
            if (compare(first[parent], first[child]))
                break;
            swap(first[parent], first[child]);
            child = parent;
        }
    }
    // Each pop moves the front-most remaining element to the end of the shrinking
    // range, leaving the reverse of the comparator's order...
    for (T* end = last; end - first > 1; --end)
        PopHeap(first, end, compare);
    // ...which a reversal turns around.
    for (T *low = first, *high = last - 1; low < high; ++low, --high)
        swap(*low, *high);
}

template <class T>
void HeapSort(T* first, T* last)
{
    HeapSort(first, last, Less<T>());
}
