#pragma once
// Less: the default comparator of the sorted containers and of HeapSort; it
// tells whether its first argument comes before its second by the type's own
// operator <. Text order comparators plug in the same way.

template <class T>
struct Less
{
    bool operator()(const T& a, const T& b) const { return a < b; }
};
