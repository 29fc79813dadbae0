// The engine's allocation functions and the global new and delete.
//
// They draw on the system pool of the pool allocator. Built with
// IRONVALE_SYSTEM_ALLOCATOR they go straight to the C library's heap instead,
// so that the sanitizers see every block; the caller's contract (16-byte
// alignment, distinct blocks for 0 bytes, the request limit) stays the same.
#include "core/memory/Memory.h"

#include "core/log/messagebox/MessageBox.h"
#include "core/memory/MemorySpace.h"
#include "core/memory/PoolAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

bool GBallocatorReady = false;

SDumpAllocations GDumpAllocations __attribute__((init_priority(101)));

SDumpAllocations::~SDumpAllocations() { DumpAllocations(); }

namespace
{

std::atomic<FAllocationObserver> GAllocationObserver{nullptr};

inline void Observe(size_t size)
{
    if (const FAllocationObserver observer = GAllocationObserver.load(std::memory_order_relaxed))
        observer(size);
}

#if IRONVALE_SYSTEM_ALLOCATOR

void* SystemAllocate(size_t alignment, size_t size)
{
    if (size >= nedalloc::kMaxRequest || alignment > nedalloc::kMaxRequest)
        return nullptr;
    size_t a = nedalloc::kChunkAlignment;
    while (a < alignment)
        a <<= 1;
    void* block = nullptr;
    return posix_memalign(&block, a, size ? size : 1) == 0 ? block : nullptr;
}

// A new block and a copy: the C library's realloc only promises malloc's
// alignment, and on failure the old block must stay valid.
void* SystemResize(void* block, size_t size)
{
    if (!block)
        return SystemAllocate(0, size);
    void* resized = SystemAllocate(0, size);
    if (!resized)
        return nullptr;
    const size_t old = malloc_usable_size(block);
    std::memcpy(resized, block, old < size ? old : size);
    std::free(block);
    return resized;
}

inline void* Allocate(size_t alignment, size_t size)
{
    Observe(size);
    return SystemAllocate(alignment, size);
}
inline void* Resize(void* block, size_t size)
{
    Observe(size);
    return SystemResize(block, size);
}
inline void Release(void* block) { std::free(block); }

#else

// Resize flags: they carry no meaning of their own and keep resizes away from
// the thread cache.
constexpr uint32_t kReallocFlags = 0x8800;

inline void* Allocate(size_t alignment, size_t size)
{
    Observe(size);
    return nedalloc::nedpmalloc2(nullptr, size, alignment, 0);
}
inline void* Resize(void* block, size_t size)
{
    Observe(size);
    return nedalloc::nedprealloc2(nullptr, block, size, 0, kReallocFlags);
}
inline void Release(void* block) { nedalloc::nedpfree2(nullptr, block, 0); }

#endif

inline void* Checked(void* block)
{
    if (!block)
        HandleOutOfMemory();
    return block;
}

// Plain new has no way to report failure to callers that never test for
// null: after the box the process ends.
inline void* CheckedOrAbort(void* block)
{
    if (!block)
    {
        HandleOutOfMemory();
        std::abort();
    }
    return block;
}

} // namespace

extern "C" void* GMalloc(size_t size) { return Checked(Allocate(0, size)); }
extern "C" void* GMallocTagged(size_t size, uint8_t) { return Checked(Allocate(0, size)); }
extern "C" void* GMallocAllign(size_t alignment, size_t size) { return Checked(Allocate(alignment, size)); }
extern "C" void* GMallocAllignTagged(size_t alignment, size_t size, uint8_t)
{
    return Checked(Allocate(alignment, size));
}
extern "C" void* GRealloc(void* block, size_t size) { return Checked(Resize(block, size)); }
extern "C" void* GReallocTagged(void* block, size_t size, uint8_t) { return Checked(Resize(block, size)); }
extern "C" void GFree(void* block)
{
    if (block)
        Release(block);
}
extern "C" void GMemoryRetag(void*, uint8_t) {}
extern "C" void HandleOutOfMemory() { GErrorSystem_ShowError("Out of memory"); }
extern "C" void DumpAllocations() {}

FAllocationObserver GSetAllocationObserver(FAllocationObserver observer)
{
    return GAllocationObserver.exchange(observer, std::memory_order_acq_rel);
}

// ThreadSanitizer's runtime (Clang's) defines the global new and delete
// itself, to see every block; under it the engine leaves them to it.
#if defined(__SANITIZE_THREAD__)
#define IRONVALE_RUNTIME_NEW 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define IRONVALE_RUNTIME_NEW 1
#endif
#endif

#ifndef IRONVALE_RUNTIME_NEW
void* operator new(size_t size) { return CheckedOrAbort(Allocate(0, size)); }
void* operator new[](size_t size) { return CheckedOrAbort(Allocate(0, size)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Checked(Allocate(0, size)); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Checked(Allocate(0, size)); }
void* operator new(size_t size, std::align_val_t alignment)
{
    return CheckedOrAbort(Allocate(size_t(alignment), size));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return CheckedOrAbort(Allocate(size_t(alignment), size));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Checked(Allocate(size_t(alignment), size));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Checked(Allocate(size_t(alignment), size));
}

void operator delete(void* block) noexcept { GFree(block); }
void operator delete[](void* block) noexcept { GFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { GFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { GFree(block); }
void operator delete(void* block, size_t) noexcept { GFree(block); }
void operator delete[](void* block, size_t) noexcept { GFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { GFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { GFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { GFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { GFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { GFree(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { GFree(block); }
#endif
