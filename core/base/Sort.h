#pragma once
// HeapSort: the engine's in-place sort. Elements that compare equal end up in
// no guaranteed order. Comparators tell whether their first argument comes
// before their second (Less.h); the result follows the comparator's order.
// The sifts below are also THeap's (Heap.h), so both order equal elements
// alike.

#include "core/base/Less.h"

#include <utility>

// Moves the element at index of the heap at first up towards the root. With
// equalRises it passes every parent that does not come strictly before it (a
// parent it equals too); otherwise only parents it comes strictly before.
// Returns where it stopped.
template <class T, class TCompare>
long SiftHeapUp(T* first, long index, TCompare& compare, bool equalRises = true)
{
    if (index <= 0)
        return index;
    T value(std::move(first[index]));
    while (index > 0)
    {
        const long parent = (index - 1) / 2;
        const bool rises = equalRises ? !compare(first[parent], value) : compare(value, first[parent]);
        if (!rises)
            break;
        first[index] = std::move(first[parent]);
        index = parent;
    }
    first[index] = std::move(value);
    return index;
}

// Fills the hole at index of the heap [first, first + size) with value,
// sinking it: it trades places with its child that comes first (the left one
// when neither comes before the other) while that child comes strictly
// before it. The hole goes down that path to a leaf and value then rises back
// to its place, which lands where the trading would and saves the comparison
// with value on the way down.
template <class T, class TCompare>
void SiftHeapDown(T* first, long index, long size, T value, TCompare& compare)
{
    long hole = index;
    while (hole < (size - 1) / 2) // both children present
    {
        long child = 2 * hole + 1;
        if (compare(first[child + 1], first[child]))
            ++child;
        first[hole] = std::move(first[child]);
        hole = child;
    }
    if (2 * hole + 2 == size) // a left child only
    {
        first[hole] = std::move(first[size - 1]);
        hole = size - 1;
    }
    while (hole > index)
    {
        const long parent = (hole - 1) / 2;
        if (compare(first[parent], value))
            break;
        first[hole] = std::move(first[parent]);
        hole = parent;
    }
    first[hole] = std::move(value);
}

// Swaps the top of the heap [first, last) with its last element and sifts the
// new top down within the shortened range.
template <class T, class TCompare>
void PopHeap(T* first, T* last, TCompare compare)
{
    const long size = static_cast<long>(last - first) - 1;
    if (size < 1)
        return;
    T value(std::move(first[size]));
    first[size] = std::move(first[0]);
    SiftHeapDown(first, 0, size, std::move(value), compare);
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
        SiftHeapUp(first, i, compare);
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
