#pragma once
// CLowLevelMutex: the recursive lock under CMutex. It spins briefly and then
// blocks on a system semaphore; an uncontended lock or unlock is one atomic
// operation and no system call. The semaphore is made by the first thread that
// has to wait, so a lock that never meets contention never makes one (the
// first mutexes are made during static initialisation, and a system semaphore
// there would load SDL into every program). When none can be made, a waiting
// thread yields and retries instead of sleeping.
//
// m_lockCount is -1 when free, 0 when held with nobody waiting, and rises by 1
// for every further hold of the owner and every waiting thread.

#include "core/system/SystemHandles.h"

#include <cstdint>

class CLowLevelMutex
{
public:
    // A free record; Create() must run before it is used.
    explicit CLowLevelMutex(bool fromEngineAllocator);

    // Sets the record free; its semaphore (count 0) comes with the first wait.
    void Create();
    // Sets the record free and destroys the semaphore.
    void Destroy();

    // Takes the lock for the calling thread; recursive.
    void Lock();
    // Releases one hold; the last one wakes one waiter, who becomes owner.
    void Unlock();

    // Takes a free lock for the given thread, or one more hold when that
    // thread owns it; never spins or waits.
    bool TryEnter(QZSys::ThreadID threadId);
    // Spins (at most 256 rounds, only while nobody waits) trying to take a free
    // lock for the given thread. An owner asking again gets false.
    bool TrySpinLock(QZSys::ThreadID threadId);

    bool IsLocked() const;

    bool IsFromEngineAllocator() const { return m_fromEngineAllocator; }

private:
    static constexpr int SpinRounds = 256;

    void SetFree();
    bool TryTakeFree(QZSys::ThreadID threadId);
    void BecomeOwner(QZSys::ThreadID threadId);
    QZSys::SemaphoreHandle WaitSemaphore();
    void WaitWithoutSemaphore(QZSys::ThreadID threadId);

    int32_t m_lockCount;                // atomic only
    int32_t m_recursion;                // the owner's holds; touched only by the owner
    QZSys::SemaphoreHandle m_semaphore; // waiters block here; set once, atomically, by the first waiter
    QZSys::ThreadID m_ownerThreadId;    // written by the owner, read atomically by others to compare
    bool m_fromEngineAllocator;         // how the record is freed
};

// A record from the engine allocator once it is ready, else from the C
// library's heap (mutexes are made during static initialisation). Null when
// the allocation fails. The semaphore is not created.
CLowLevelMutex* GCreateLowLevelMutex();
// Frees a record with the allocator that made it.
void GDestroyLowLevelMutex(CLowLevelMutex* mutex);
