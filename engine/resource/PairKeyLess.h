#pragma once
// TPairKeyLess: orders TPair records by their key alone and compares them with
// bare keys on either side, for sorted arrays of pairs searched by key.
//
// Thread-safety: stateless.

template <class TPairType>
struct TPairKeyLess
{
    using KeyType = decltype(TPairType::first);

    bool operator()(const TPairType& a, const TPairType& b) const { return a.first < b.first; }
    bool operator()(const TPairType& a, const KeyType& key) const { return a.first < key; }
    bool operator()(const KeyType& key, const TPairType& a) const { return key < a.first; }
};
