// Locks and shared ownership against their standard counterparts,
// interleaved: CMutex (subject) against std::recursive_mutex (peer), Ptr
// copies (subject) against std::shared_ptr copies (peer), on one thread and
// on four threads sharing one mutex or one object. A block is a whole run
// of every thread's calls, threads started and joined alike on both sides.
// Both sides first count the same guarded increments, and leave the shared
// object with its one owner.
#include "core/base/Ptr.h"
#include "core/system/Mutex.h"

#include "bench/support/OnThreads.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kCallsPerThread = 100000;

void Lock(CMutex& mutex) { mutex.Lock(); }
void Unlock(CMutex& mutex) { mutex.Unlock(); }
void Lock(std::recursive_mutex& mutex) { mutex.lock(); }
void Unlock(std::recursive_mutex& mutex) { mutex.unlock(); }

template <class TMutex>
struct SGuardedCount
{
    TMutex mutex;
    int64_t count = 0; // guarded by mutex

    void Run(int threads)
    {
        OnThreads(threads,
                  [this]
                  {
                      for (int i = 0; i < kCallsPerThread; ++i)
                      {
                          Lock(mutex);
                          ++count;
                          Unlock(mutex);
                      }
                  });
    }
};

void LockUnlock(benchmark::State& state)
{
    const int threads = int(state.range(0));
    SGuardedCount<CMutex> subject;
    SGuardedCount<std::recursive_mutex> peer;
    subject.Run(threads);
    peer.Run(threads);
    if (!PeerPair::SameResult(state, subject.count == peer.count && subject.count == int64_t(threads) * kCallsPerThread,
                              "the guarded count"))
        return;
    PeerPair::Run(
        state, [&] { subject.Run(threads); }, [&] { peer.Run(threads); });
    state.SetItemsProcessed(state.iterations() * threads * kCallsPerThread);
}
BENCHMARK(LockUnlock)->ArgName("threads")->Arg(1)->Arg(4)->UseRealTime();

class CBenchObject : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "CBenchObject"; }
};

// Every thread copies the same pointer and drops the copy.
template <class TPointer>
void CopyOnThreads(const TPointer& shared, int threads)
{
    OnThreads(threads,
              [&shared]
              {
                  for (int i = 0; i < kCallsPerThread; ++i)
                  {
                      TPointer copy(shared);
                      benchmark::DoNotOptimize(&*copy);
                  }
              });
}

void CopyShared(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const Ptr<CBenchObject> subject(new CBenchObject);
    const std::shared_ptr<CBenchObject> peer = std::make_shared<CBenchObject>();
    CopyOnThreads(subject, threads);
    CopyOnThreads(peer, threads);
    if (!PeerPair::SameResult(state, subject->GetRefCount() == 1 && peer.use_count() == 1,
                              "the owners left after the copies"))
        return;
    PeerPair::Run(
        state, [&] { CopyOnThreads(subject, threads); }, [&] { CopyOnThreads(peer, threads); });
    state.SetItemsProcessed(state.iterations() * threads * kCallsPerThread);
}
BENCHMARK(CopyShared)->ArgName("threads")->Arg(1)->Arg(4)->UseRealTime();
} // namespace
