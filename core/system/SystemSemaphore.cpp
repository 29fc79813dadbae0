#include "core/system/SystemSemaphore.h"

#include "core/system/SdlLibrary.h"

namespace QZSys
{
void CreateSemaphore(SemaphoreHandle& handle, int initialCount, int, const char*)
{
    const SSdlCalls* sdl = GetSdl();
    handle =
        sdl ? sdl->createSemaphore(initialCount < 0 ? 0u : static_cast<Uint32>(initialCount)) : NullSemaphoreHandle;
}

// A semaphore exists only where SDL was loaded, so the calls on a handle need
// SDL only when the handle is not null.
void DestroySemaphore(SemaphoreHandle handle)
{
    if (handle)
        GetSdl()->destroySemaphore(handle);
}

void ReleaseSemaphore(SemaphoreHandle handle, int count)
{
    if (!handle)
        return;
    for (int i = 0; i < count; ++i)
        GetSdl()->semPost(handle);
}

bool AcquireSemaphore(SemaphoreHandle handle, uint32_t timeout)
{
    if (!handle)
        return false;
    if (timeout == InfiniteTimeout)
        return GetSdl()->semWait(handle) == 0;
    return GetSdl()->semWaitTimeout(handle, timeout) == 0;
}
} // namespace QZSys
