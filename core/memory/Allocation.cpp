// Placeholder until the pool allocator lands: the C library's heap.
#include "core/memory/Memory.h"

#include <cstdlib>
#include <new>

bool GBallocatorReady = false;

extern "C" void* GMalloc(size_t size) { return std::malloc(size ? size : 1); }
extern "C" void* GMallocTagged(size_t size, uint8_t) { return GMalloc(size); }
extern "C" void* GMallocAllign(size_t alignment, size_t size)
{
    void* block = nullptr;
    if (alignment < 16)
        alignment = 16;
    return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}
extern "C" void* GMallocAllignTagged(size_t alignment, size_t size, uint8_t) { return GMallocAllign(alignment, size); }
extern "C" void* GRealloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
extern "C" void* GReallocTagged(void* block, size_t size, uint8_t) { return GRealloc(block, size); }
extern "C" void GFree(void* block) { std::free(block); }
extern "C" void GMemoryRetag(void*, uint8_t) {}
extern "C" void HandleOutOfMemory() {}
extern "C" void DumpAllocations() {}
