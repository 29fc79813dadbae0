#pragma once
// CSemaphore: a counting semaphore that keeps its count in user space and
// touches the system semaphore only when a thread must sleep or be woken.
// m_count is the free count when positive, minus the number of waiters when
// negative.

#include "core/system/SystemHandles.h"

#include <cstdint>

class CSemaphore
{
public:
    CSemaphore(int initialCount, const char* name);
    ~CSemaphore();
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Adds count; wakes as many waiters as there are, at most count.
    void Release(int count);
    // Takes one; sleeps while none is free.
    void Acquire();
    // Takes one when one is free; never sleeps and makes no system call.
    bool TryAcquire();

    // The count as of some moment; for diagnostics and tests.
    int32_t GetCount() const;

private:
    QZSys::SemaphoreHandle m_semaphore;
    int32_t m_count; // atomic only
};
