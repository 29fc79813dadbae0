#include "core/system/LowLevelMutex.h"

#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "core/system/SystemSemaphore.h"
#include "core/system/SystemThread.h"

#include <sched.h>

#include <cstdlib>
#include <new>

CLowLevelMutex::CLowLevelMutex(bool fromEngineAllocator)
    : m_lockCount(-1)
    , m_recursion(0)
    , m_semaphore(QZSys::NullSemaphoreHandle)
    , m_ownerThreadId(QZSys::NullThreadID)
    , m_fromEngineAllocator(fromEngineAllocator)
{
}

void CLowLevelMutex::SetFree()
{
    QZSys::AtomicExchange32(&m_lockCount, -1);
    m_recursion = 0;
    QZSys::AtomicStoreRelaxed(&m_ownerThreadId, QZSys::NullThreadID);
}

void CLowLevelMutex::Create()
{
    SetFree();
    m_semaphore = QZSys::NullSemaphoreHandle;
}

void CLowLevelMutex::Destroy()
{
    SetFree();
    QZSys::DestroySemaphore(m_semaphore);
    m_semaphore = QZSys::NullSemaphoreHandle;
}

void CLowLevelMutex::BecomeOwner(QZSys::ThreadID threadId)
{
    QZSys::AtomicStoreRelaxed(&m_ownerThreadId, threadId);
    m_recursion = 1;
}

bool CLowLevelMutex::TryTakeFree(QZSys::ThreadID threadId)
{
    if (QZSys::AtomicCompareExchange32(&m_lockCount, -1, 0) != -1)
        return false;
    BecomeOwner(threadId);
    return true;
}

void CLowLevelMutex::Lock()
{
    const QZSys::ThreadID self = QZSys::GetCurrentThreadId();
    if (TryTakeFree(self))
        return;
    if (QZSys::AtomicLoadRelaxed(&m_ownerThreadId) == self)
    {
        QZSys::AtomicIncrement32(&m_lockCount);
        ++m_recursion;
        return;
    }
    if (TrySpinLock(self))
        return;
    // The semaphore exists before this thread counts itself as a waiter, so
    // the unlock that sees the count always finds it.
    const QZSys::SemaphoreHandle semaphore = WaitSemaphore();
    if (semaphore == QZSys::NullSemaphoreHandle)
    {
        WaitWithoutSemaphore(self);
        return;
    }
    if (QZSys::AtomicIncrement32(&m_lockCount) < 0)
    {
        BecomeOwner(self); // it fell free meanwhile
        return;
    }
    // Only the owner itself could have set its id, and it is not us: wait
    // for the unlock that hands the lock over.
    QZSys::AcquireSemaphore(semaphore, QZSys::InfiniteTimeout);
    BecomeOwner(self);
}

QZSys::SemaphoreHandle CLowLevelMutex::WaitSemaphore()
{
    const QZSys::SemaphoreHandle existing = QZSys::AtomicLoadAcquire(&m_semaphore);
    if (existing != QZSys::NullSemaphoreHandle)
        return existing;
    QZSys::SemaphoreHandle made = QZSys::NullSemaphoreHandle;
    QZSys::CreateSemaphore(made, 0, 0x7FFFFFFF, nullptr);
    if (made == QZSys::NullSemaphoreHandle)
        return QZSys::NullSemaphoreHandle;
    const QZSys::SemaphoreHandle first =
        QZSys::AtomicCompareExchangePointer(&m_semaphore, QZSys::NullSemaphoreHandle, made);
    if (first == QZSys::NullSemaphoreHandle)
        return made;
    QZSys::DestroySemaphore(made); // another waiter's came first
    return first;
}

// A thread that cannot sleep never counts itself as a waiter, so no unlock
// hands the lock to it: it takes the lock only when it is free, as the spin
// does.
void CLowLevelMutex::WaitWithoutSemaphore(QZSys::ThreadID threadId)
{
    while (!TryTakeFree(threadId))
        sched_yield();
}

void CLowLevelMutex::Unlock()
{
    if (--m_recursion > 0)
    {
        QZSys::AtomicDecrement32(&m_lockCount);
        return;
    }
    QZSys::AtomicStoreRelaxed(&m_ownerThreadId, QZSys::NullThreadID);
    if (QZSys::AtomicDecrement32(&m_lockCount) > 0)
        QZSys::ReleaseSemaphore(QZSys::AtomicLoadAcquire(&m_semaphore), 1);
}

bool CLowLevelMutex::TryEnter(QZSys::ThreadID threadId)
{
    if (TryTakeFree(threadId))
        return true;
    if (QZSys::AtomicLoadRelaxed(&m_ownerThreadId) != threadId)
        return false;
    QZSys::AtomicIncrement32(&m_lockCount);
    ++m_recursion;
    return true;
}

bool CLowLevelMutex::TrySpinLock(QZSys::ThreadID threadId)
{
    for (int round = 0; round < SpinRounds; ++round)
    {
        const int32_t count = QZSys::AtomicLoadRelaxed(&m_lockCount);
        if (count > 0)
            return false; // somebody already waits: do not spin behind a queue
        if (count == -1 && TryTakeFree(threadId))
            return true;
        QZSys::SpinPause();
    }
    return false;
}

bool CLowLevelMutex::IsLocked() const { return QZSys::AtomicLoadRelaxed(&m_lockCount) >= 0; }

CLowLevelMutex* GCreateLowLevelMutex()
{
    const bool fromEngine = GBallocatorReady;
    void* block = fromEngine ? GMalloc(sizeof(CLowLevelMutex)) : std::malloc(sizeof(CLowLevelMutex));
    if (!block)
        return nullptr;
    return ::new (block) CLowLevelMutex(fromEngine);
}

void GDestroyLowLevelMutex(CLowLevelMutex* mutex)
{
    if (!mutex)
        return;
    const bool fromEngine = mutex->IsFromEngineAllocator();
    mutex->~CLowLevelMutex();
    if (fromEngine)
        GFree(mutex);
    else
        std::free(mutex);
}
