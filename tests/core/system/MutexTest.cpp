#include "core/system/LowLevelMutex.h"
#include "core/system/Mutex.h"
#include "core/system/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::thread waiter([&] {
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
    int64_t guarded = 0; // guarded by mutex
    constexpr int Threads = 4;
    constexpr int Rounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i)
            {
                CMutex::CScopedLock outer(&mutex);
                CMutex::CScopedLock inner(&mutex);
                ++guarded;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(guarded, int64_t(Threads) * Rounds);
}

TEST(Mutex, LockHolderReleasesOnceAndEndsEmpty)
{
    CMutex mutex;
    {
        CMutex::CLock holder;
        holder.Acquire(&mutex);
        holder.Release();
        holder.Release(); // empty: nothing more to unlock
        CMutex::CScopedLock scoped(&mutex);
    }
    // Every hold was returned: another thread takes the mutex at once.
    std::thread other([&] {
        CMutex::CScopedLock lock(&mutex);
    });
    other.join();
}
