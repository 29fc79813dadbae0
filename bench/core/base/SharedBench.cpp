// Locks and shared ownership beside their standard counterparts: CMutex with
// std::recursive_mutex, Ptr copies with std::shared_ptr copies, on one thread
// and on four threads sharing one mutex or one object.
#include "core/base/Ptr.h"
#include "core/system/Mutex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

namespace
{
void Lock(CMutex& mutex) { mutex.Lock(); }
void Unlock(CMutex& mutex) { mutex.Unlock(); }
void Lock(std::recursive_mutex& mutex) { mutex.lock(); }
void Unlock(std::recursive_mutex& mutex) { mutex.unlock(); }

template <class TMutex>
void LockUnlock(benchmark::State& state)
{
    static TMutex mutex;
    static int64_t guarded = 0; // guarded by mutex
    for (auto _ : state)
    {
        Lock(mutex);
        ++guarded;
        Unlock(mutex);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(LockUnlock, CMutex)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(LockUnlock, std::recursive_mutex)->Threads(1)->Threads(4)->UseRealTime();

class CBenchObject : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "CBenchObject"; }
};

template <class TPointer>
TPointer MakeShared()
{
    if constexpr (std::is_same_v<TPointer, Ptr<CBenchObject>>)
        return TPointer(new CBenchObject);
    else
        return std::make_shared<CBenchObject>();
}

// Every thread copies the same pointer and drops the copy.
template <class TPointer>
void CopyShared(benchmark::State& state)
{
    static const TPointer shared = MakeShared<TPointer>();
    for (auto _ : state)
    {
        TPointer copy(shared);
        benchmark::DoNotOptimize(&*copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(CopyShared, Ptr<CBenchObject>)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(CopyShared, std::shared_ptr<CBenchObject>)->Threads(1)->Threads(4)->UseRealTime();
} // namespace
