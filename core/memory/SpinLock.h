#pragma once
// Recursive spin lock of the pool allocator and its memory spaces: the
// innermost lock of the process. The holder may take it again; a waiter spins
// and yields the processor every 64 failed rounds.

#include <atomic>
#include <cstdint>

#include <pthread.h>
#include <sched.h>

namespace nedalloc
{

struct spinlock_t
{
    std::atomic<uint32_t> m_word{0};   // 0 free, 1 held
    char m_padding[64]{};              // keeps the lock word on a cache line apart from the fields below
    uint32_t m_count = 0;              // recursion count; touched only by the holder
    std::atomic<pthread_t> m_owner{0}; // holding thread, 0 when free
};

// One round of acquiring: true when the lock is now held by the caller.
inline bool SpinTryAcquire(spinlock_t& lock)
{
    const pthread_t self = pthread_self();
    if (lock.m_word.load(std::memory_order_relaxed) == 0)
    {
        uint32_t expected = 0;
        if (lock.m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            lock.m_owner.store(self, std::memory_order_relaxed);
            lock.m_count = 1;
            return true;
        }
    }
    else if (lock.m_owner.load(std::memory_order_relaxed) == self)
    {
        ++lock.m_count;
        return true;
    }
    return false;
}

inline void SpinAcquire(spinlock_t& lock)
{
    for (unsigned rounds = 1; !SpinTryAcquire(lock); ++rounds)
    {
        if ((rounds & 63) == 0)
            sched_yield();
    }
}

inline void SpinRelease(spinlock_t& lock)
{
    if (--lock.m_count == 0)
    {
        lock.m_owner.store(0, std::memory_order_relaxed);
        lock.m_word.store(0, std::memory_order_release);
    }
}

} // namespace nedalloc
