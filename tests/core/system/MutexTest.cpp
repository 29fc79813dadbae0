#include "core/system/LowLevelMutex.h"
#include "core/system/Mutex.h"
#include "core/system/SystemThread.h"
#include "tests/core/system/MutexContention.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace
{
// A record set up as CMutex does it.
struct SLowLevelMutexFixture : ::testing::Test
{
    SLowLevelMutexFixture() { mutex.Create(); }
    ~SLowLevelMutexFixture() override { mutex.Destroy(); }
    CLowLevelMutex mutex{false};
};
} // namespace

TEST_F(SLowLevelMutexFixture, RecursiveHoldsFreeOnLastUnlock)
{
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLocked());
    // Free again: any thread may take it.
    EXPECT_TRUE(mutex.TryEnter(QZSys::GetCurrentThreadId() + 1));
    mutex.Unlock();
}

TEST_F(SLowLevelMutexFixture, TryEnterAddsHoldsOnlyForTheOwner)
{
    const QZSys::ThreadID self = QZSys::GetCurrentThreadId();
    const QZSys::ThreadID other = self + 1;
    EXPECT_TRUE(mutex.TryEnter(self));
    EXPECT_TRUE(mutex.TryEnter(self));
    EXPECT_FALSE(mutex.TryEnter(other));
    EXPECT_FALSE(mutex.TrySpinLock(self)); // spinning does not recognise the owner
    EXPECT_FALSE(mutex.TrySpinLock(other));
    mutex.Unlock();
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_TRUE(mutex.TrySpinLock(other));
    mutex.Unlock();
}

TEST_F(SLowLevelMutexFixture, WaiterWakesOwningTheLock)
{
    mutex.Lock();
    std::atomic<bool> acquired{false};
    std::thread waiter(
        [&]
        {
            mutex.Lock();
            acquired = true;
            // One hold only: a single unlock frees it.
            mutex.Unlock();
        });
    QZSys::Sleep(20);
    EXPECT_FALSE(acquired.load());
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(Mutex, ExcludesThreadsAcrossRecursiveHolds)
{
    CMutex mutex;
    EXPECT_EQ(CountUnderContention(mutex, 4, 20000), 4 * 20000);
}

// A mutex makes its semaphore when a thread first has to wait. Threads that all
// start waiting at once race to make it; each must end up sleeping on, and
// being woken through, the one that won.
TEST(Mutex, ThreadsWaitingAtOnceShareTheFirstSemaphore)
{
    constexpr int Threads = 6;
    for (int round = 0; round < 20; ++round)
    {
        CMutex mutex;
        int guarded = 0; // guarded by mutex
        std::atomic<int> ready{0};
        mutex.Lock();
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
        {
            threads.emplace_back(
                [&]
                {
                    ++ready;
                    CMutex::CScopedLock lock(&mutex);
                    ++guarded;
                });
        }
        while (ready.load() != Threads)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // let them reach the wait
        mutex.Unlock();
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(guarded, Threads);
    }
}

// A holder that releases more than it took unlocks a hold it does not own; one
// that keeps its hold leaves the mutex taken. Either shows as a thread that
// gets the mutex too early or never, so the steps run on a thread of their own
// and the test fails after a few seconds instead of hanging.
TEST(Mutex, LockHolderReleasesOnceAndEndsEmpty)
{
    struct SSteps
    {
        CMutex mutex;
        std::atomic<bool> otherHolds{false};
    };
    // Left behind on purpose if the steps hang: a thread still uses it.
    SSteps* steps = new SSteps;
    std::packaged_task<bool()> run(
        [steps]
        {
            CMutex* mutex = &steps->mutex;
            mutex->Lock(); // a hold of this thread's own, which the holder must leave alone
            {
                CMutex::CLock holder;
                holder.Acquire(mutex);
                holder.Release();
                holder.Release(); // empty: nothing more to unlock
            }                     // nor on its end
            std::thread other(
                [steps]
                {
                    CMutex::CScopedLock lock(&steps->mutex);
                    steps->otherHolds = true;
                });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const bool tookItEarly = steps->otherHolds.load();
            mutex->Unlock();
            other.join();
            return !tookItEarly;
        });
    std::future<bool> outcome = run.get_future();
    std::thread runner(std::move(run));
    if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        runner.detach();
        FAIL() << "a thread never got the mutex";
    }
    runner.join();
    EXPECT_TRUE(outcome.get()) << "another thread got the mutex while this one still held it";
    delete steps;
}
