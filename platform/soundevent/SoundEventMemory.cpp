#include "platform/soundevent/SoundEventMemory.h"

#include <atomic>
#include <cstdlib>

namespace
{
// The header in front of every block: its size, padded to keep 16-byte
// alignment.
struct alignas(16) SBlockHeader
{
    size_t m_size;
};

FMOD::MemoryAllocCallback GAlloc = nullptr;
FMOD::MemoryFreeCallback GFreeBlock = nullptr;
// Blocks from the callbacks not yet returned.
std::atomic<long> GLiveBlocks{0};
} // namespace

namespace SoundEventMemory
{
void Install(FMOD::MemoryAllocCallback alloc, FMOD::MemoryReallocCallback, FMOD::MemoryFreeCallback free)
{
    // A pair or nothing; a pair once installed stays, so that every block
    // goes back to the allocator it came from.
    if (!alloc || !free)
        return;
    GAlloc = alloc;
    GFreeBlock = free;
}

void* Alloc(size_t size)
{
    const size_t total = size + sizeof(SBlockHeader);
    if (total < size || total > 0xFFFFFFF0u)
        return nullptr;
    void* raw = GAlloc ? GAlloc(static_cast<unsigned>(total), 0, "soundevents") : std::malloc(total);
    if (!raw)
        return nullptr;
    auto* header = static_cast<SBlockHeader*>(raw);
    // The freeing side must know which allocator a block came from.
    header->m_size = GAlloc ? (size | (size_t(1) << 63)) : size;
    if (GAlloc)
        GLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void Free(void* block)
{
    if (!block)
        return;
    auto* header = static_cast<SBlockHeader*>(block) - 1;
    const bool fromCallbacks = (header->m_size >> 63) != 0;
    if (fromCallbacks)
    {
        GLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        GFreeBlock(header, 0, "soundevents");
    }
    else
        std::free(header);
}

long LiveBlocks() { return GLiveBlocks.load(std::memory_order_relaxed); }
} // namespace SoundEventMemory
