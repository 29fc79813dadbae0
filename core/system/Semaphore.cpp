/*
 * Counts in an atomic integer and falls back on the system semaphore for sleeping and waking.
 */
#include "core/system/Semaphore.h"

#include "core/system/Atomic.h"
#include "core/system/SystemSemaphore.h"

CSemaphore::CSemaphore(int initialCount, const char* name)
    : m_semaphore(QZSys::NullSemaphoreHandle)
    , m_count(0)
{
    QZSys::AtomicExchange32(&m_count, initialCount);
    // The system semaphore starts at 0 because the free units are already in m_count; passing
    // initialCount here would count them twice.
    QZSys::CreateSemaphore(m_semaphore, 0, 0x7FFFFFFF, name);
}

CSemaphore::~CSemaphore() { QZSys::DestroySemaphore(m_semaphore); }

void CSemaphore::Release(int count)
{
    const int32_t old = QZSys::AtomicAdd32(&m_count, count);
    // Posts only for threads that wait: with old = -2 and count = 5, two posts go out and m_count
    // ends at 3.
    if (old < 0)
        QZSys::ReleaseSemaphore(m_semaphore, count < -old ? count : -old);
}

void CSemaphore::Acquire()
{
    if (QZSys::AtomicDecrement32(&m_count) > 0)
        return;
    QZSys::AcquireSemaphore(m_semaphore, QZSys::InfiniteTimeout);
}

bool CSemaphore::TryAcquire()
{
    int32_t seen = QZSys::AtomicLoadRelaxed(&m_count);
    while (seen > 0)
    {
        const int32_t old = QZSys::AtomicCompareExchange32(&m_count, seen, seen - 1);
        if (old == seen)
            return true;
        // Another thread changed the count first; retry from the value it left, until none is
        // free.
        seen = old;
    }
    return false;
}

int32_t CSemaphore::GetCount() const { return QZSys::AtomicLoadRelaxed(&m_count); }
