// The engine's containers against their standard counterparts, same work
// each, interleaved: TDynArray (subject) against std::vector (peer) filled
// by appending, TMap (subject) against std::map (peer) filled with random
// keys, searched for each and walked in order. Both sides first give the
// same contents and the same sums.
#include "core/base/DynArray.h"
#include "core/base/Map.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<int> RandomKeys(int count)
{
    std::mt19937 random(42);
    std::vector<int> keys(count);
    for (int& key : keys)
        key = static_cast<int>(random() % (count * 4));
    return keys;
}

// One spelling of each operation for both kinds of container.
template <class T>
void Append(TDynArray<T>& array, const T& value)
{
    array.PushBack(value);
}
template <class T>
void Append(std::vector<T>& array, const T& value)
{
    array.push_back(value);
}
void Store(TMap<int, int>& map, int key) { map.Insert(key, key); }
void Store(std::map<int, int>& map, int key) { map[key] = key; }
int Lookup(TMap<int, int>& map, int key) { return map.Find(key)->second; }
int Lookup(std::map<int, int>& map, int key) { return map.find(key)->second; }

// Appends count copies of value; returns the elements in order.
template <class TArray, class T>
std::vector<T> Filled(int count, const T& value)
{
    TArray array;
    for (int i = 0; i < count; ++i)
        Append(array, value);
    benchmark::DoNotOptimize(&*array.begin());
    return std::vector<T>(array.begin(), array.end());
}

template <class T>
void PushBack(benchmark::State& state)
{
    T value{};
    if constexpr (std::is_same_v<T, std::string>)
        value.assign(40, 'x');
    const int count = static_cast<int>(state.range(0));
    const auto subject = [&]
    {
        TDynArray<T> array;
        for (int i = 0; i < count; ++i)
            Append(array, value);
        benchmark::DoNotOptimize(&*array.begin());
    };
    const auto peer = [&]
    {
        std::vector<T> array;
        for (int i = 0; i < count; ++i)
            Append(array, value);
        benchmark::DoNotOptimize(&*array.begin());
    };
    if (!PeerPair::SameResult(state, Filled<TDynArray<T>>(count, value) == Filled<std::vector<T>>(count, value),
                              "the arrays hold other elements"))
        return;
    PeerPair::Run(state, subject, peer);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_TEMPLATE(PushBack, int)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(PushBack, std::string)->Arg(1000);

// Inserts random keys, finds each and walks the map in order; returns the
// sum of what was found and walked, and the walk's keys in its order.
template <class TMapType>
int64_t InsertFindWalkOnce(const std::vector<int>& keys, std::vector<int>* order = nullptr)
{
    TMapType map;
    for (int key : keys)
        Store(map, key);
    int64_t sum = 0;
    for (int key : keys)
        sum += Lookup(map, key);
    for (const auto& element : map)
    {
        sum += element.second;
        if (order)
            order->push_back(element.first);
    }
    return sum;
}

void InsertFindWalk(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(static_cast<int>(state.range(0)));
    std::vector<int> subjectOrder;
    std::vector<int> peerOrder;
    const bool same = InsertFindWalkOnce<TMap<int, int>>(keys, &subjectOrder) ==
                          InsertFindWalkOnce<std::map<int, int>>(keys, &peerOrder) &&
                      subjectOrder == peerOrder;
    if (!PeerPair::SameResult(state, same, "the sums or the walk's order"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(InsertFindWalkOnce<TMap<int, int>>(keys)); },
        [&] { benchmark::DoNotOptimize(InsertFindWalkOnce<std::map<int, int>>(keys)); });
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(InsertFindWalk)->Arg(1000)->Arg(100000);
} // namespace
