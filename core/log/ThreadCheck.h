#pragma once
// CThreadCheck: the thread that an object of a one-thread class belongs to,
// for the checked trees' assertion that a call comes from it:
// IRONVALE_ASSERT(m_thread.IsOwner()). The first thread to ask becomes the
// owner; after Release the next thread to ask becomes it (an object handed on
// to another thread). The owner is kept whether or not the checks are
// compiled, so that a class has one layout in every tree.
//
// Threads: any; the owner is atomic.

#include <atomic>
#include <thread>

class CThreadCheck
{
public:
    // Whether the calling thread owns the object, which it takes when nobody
    // does.
    bool IsOwner()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id owner;
        return m_owner.compare_exchange_strong(owner, self, std::memory_order_relaxed) || owner == self;
    }
    // Makes the calling thread the owner when nobody is; false when it
    // already was or another thread is.
    bool Take()
    {
        std::thread::id owner;
        return m_owner.compare_exchange_strong(owner, std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void Release() { m_owner.store(std::thread::id(), std::memory_order_relaxed); }

private:
    std::atomic<std::thread::id> m_owner{std::thread::id()};
};
