#pragma once
// TPair, the key-value record of the sorted-array map, and TConstKeyPair, the
// element of a map tree, whose key never changes after insertion.

template <class A, class B>
struct TPair
{
    A first;
    B second;

    // Pairs order by their first field alone.
    bool operator<(const TPair& other) const { return first < other.first; }
    bool operator==(const TPair& other) const { return first == other.first && second == other.second; }
};

template <class K, class V>
struct TConstKeyPair
{
    const K first;
    V second;
};
