// The engine's containers beside their standard counterparts, same work each.
#include "core/base/DynArray.h"
#include "core/base/Map.h"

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

template <class TArray>
void PushBack(benchmark::State& state)
{
    using T = std::remove_cvref_t<decltype(*std::declval<TArray&>().begin())>;
    T value{};
    if constexpr (std::is_same_v<T, std::string>)
        value.assign(40, 'x');
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        TArray array;
        for (int i = 0; i < count; ++i)
            Append(array, value);
        benchmark::DoNotOptimize(&*array.begin());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_TEMPLATE(PushBack, TDynArray<int>)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(PushBack, std::vector<int>)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(PushBack, TDynArray<std::string>)->Arg(1000);
BENCHMARK_TEMPLATE(PushBack, std::vector<std::string>)->Arg(1000);

// Inserts random keys, finds each and walks the map in order.
template <class TMapType>
void InsertFindWalk(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        TMapType map;
        for (int key : keys)
            Store(map, key);
        int64_t sum = 0;
        for (int key : keys)
            sum += Lookup(map, key);
        for (const auto& element : map)
            sum += element.second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK_TEMPLATE(InsertFindWalk, TMap<int, int>)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(InsertFindWalk, std::map<int, int>)->Arg(1000)->Arg(100000);
} // namespace
