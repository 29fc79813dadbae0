/*
 * Checks the counting semaphore, whose count falls below zero by one for each blocked thread, and
 * then the system semaphore with its timeouts. Tests that need a blocked thread start real
 * threads, poll the count until it shows them waiting, and only then release. The final count is
 * read after the threads are joined, when nothing can change it any more.
 */
#include "core/system/Semaphore.h"
#include "core/system/SystemSemaphore.h"
#include "core/system/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Returns on an exact match only, so count must be a value the threads settle at; one they merely
// pass through could be missed between two polls.
void WaitForCount(const CSemaphore& semaphore, int32_t count)
{
    while (semaphore.GetCount() != count)
        QZSys::Sleep(1);
}
} // namespace

TEST(Semaphore, AcquireWaitsOnlyWhenNothingIsFree)
{
    CSemaphore semaphore(2, "test");
    semaphore.Acquire();
    semaphore.Acquire();
    EXPECT_FALSE(semaphore.TryAcquire());

    std::atomic<bool> acquired{false};
    std::thread waiter(
        [&]
        {
            semaphore.Acquire();
            acquired = true;
        });
    WaitForCount(semaphore, -1);
    EXPECT_FALSE(acquired.load());
    semaphore.Release(1);
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(Semaphore, ReleaseWakesOnlyTheWaitersAndKeepsTheRest)
{
    CSemaphore semaphore(0, nullptr);
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] { semaphore.Acquire(); });
    WaitForCount(semaphore, -2);
    // Two of the five units go to the blocked threads and three stay free: -2 + 5 = 3.
    semaphore.Release(5);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(semaphore.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.TryAcquire());
    EXPECT_FALSE(semaphore.TryAcquire());
}

TEST(Semaphore, HandsEveryReleaseToExactlyOneTaker)
{
    CSemaphore semaphore(0, nullptr);
    // Divides evenly by the four takers, 1000 each; otherwise releases and takes would not match
    // and the last count would not be 0.
    constexpr int Items = 4000;
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t)
    {
        takers.emplace_back(
            [&]
            {
                for (int i = 0; i < Items / 4; ++i)
                {
                    if (!semaphore.TryAcquire())
                        semaphore.Acquire();
                    ++taken;
                }
            });
    }
    for (int i = 0; i < Items; ++i)
        semaphore.Release(1);
    for (std::thread& taker : takers)
        taker.join();
    EXPECT_EQ(taken.load(), Items);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(SystemSemaphore, AcquireHonoursTimeoutAndCount)
{
    QZSys::SemaphoreHandle handle = QZSys::NullSemaphoreHandle;
    QZSys::CreateSemaphore(handle, 1, 0x7FFFFFFF, "test");
    ASSERT_NE(handle, QZSys::NullSemaphoreHandle);
    EXPECT_TRUE(QZSys::AcquireSemaphore(handle, 0));
    EXPECT_FALSE(QZSys::AcquireSemaphore(handle, 0));
    EXPECT_FALSE(QZSys::AcquireSemaphore(handle, 5));
    // Counts of zero or less add nothing, so the acquire after them still fails.
    QZSys::ReleaseSemaphore(handle, 0);
    QZSys::ReleaseSemaphore(handle, -3);
    EXPECT_FALSE(QZSys::AcquireSemaphore(handle, 0));
    QZSys::ReleaseSemaphore(handle, 2);
    EXPECT_TRUE(QZSys::AcquireSemaphore(handle, QZSys::InfiniteTimeout));
    EXPECT_TRUE(QZSys::AcquireSemaphore(handle, 0));
    QZSys::DestroySemaphore(handle);
}
