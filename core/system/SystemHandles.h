#pragma once
// Handle types of the system layer and the constants that stand for no
// thread and no semaphore.

#include <SDL_thread.h>

#include <cstdint>

namespace QZSys
{
// SDL's thread id. It is as wide as a pointer on this platform, so two
// threads can never share one.
using ThreadID = SDL_threadID;

// The system thread handle record (see SystemThread.h).
struct PC_SDL_Thread;
using ThreadHandle = PC_SDL_Thread*;

using SemaphoreHandle = SDL_sem*;

inline constexpr ThreadID NullThreadID = 0;
inline constexpr ThreadHandle NullThreadHandle = nullptr;
inline constexpr SemaphoreHandle NullSemaphoreHandle = nullptr;

// The wait timeout, in milliseconds, that waits without limit.
inline constexpr uint32_t InfiniteTimeout = 0xFFFFFFFFu;
} // namespace QZSys
