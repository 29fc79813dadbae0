#include "core/system/SystemSemaphore.h"

#include <SDL_mutex.h>

namespace QZSys
{
void CreateSemaphore(SemaphoreHandle& handle, int initialCount, int, const char*)
{
    handle = SDL_CreateSemaphore(initialCount < 0 ? 0u : static_cast<Uint32>(initialCount));
}

void DestroySemaphore(SemaphoreHandle handle)
{
    if (handle)
        SDL_DestroySemaphore(handle);
}

void ReleaseSemaphore(SemaphoreHandle handle, int count)
{
    for (int i = 0; i < count; ++i)
        SDL_SemPost(handle);
}

bool AcquireSemaphore(SemaphoreHandle handle, uint32_t timeout)
{
    if (timeout == InfiniteTimeout)
        return SDL_SemWait(handle) == 0;
    return SDL_SemWaitTimeout(handle, timeout) == 0;
}
} // namespace QZSys
