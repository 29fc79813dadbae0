#pragma once
// Semaphore calls of the system layer over SDL's semaphores.

#include "core/system/SystemHandles.h"

#include <cstdint>

namespace QZSys
{
// Creates a semaphore with the initial count; the handle is null when
// creation failed. The maximum count and the name are not used.
void CreateSemaphore(SemaphoreHandle& handle, int initialCount, int maximumCount, const char* name);
void DestroySemaphore(SemaphoreHandle handle);

// Posts count times, one post at a time; a count of 0 or less posts nothing.
void ReleaseSemaphore(SemaphoreHandle handle, int count);

// Waits at most timeout milliseconds (InfiniteTimeout: no limit; 0: only
// tries). True when the semaphore was taken.
bool AcquireSemaphore(SemaphoreHandle handle, uint32_t timeout);
} // namespace QZSys
