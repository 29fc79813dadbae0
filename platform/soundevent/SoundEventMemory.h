#pragma once
// The layer's memory: every block goes through the callbacks that
// FMOD_Memory_Initialize installed (the C heap before that), with a small
// header that keeps the block's size and which allocator it came from, so
// that each block goes back to its own and the blocks of the callbacks are
// counted exactly. TLayerAllocator lets the layer's containers and strings use it.

#include "platform/soundevent/SoundEvents.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace SoundEventMemory
{
void* Alloc(size_t size);
void Free(void* block);
void Install(FMOD::MemoryAllocCallback alloc, FMOD::MemoryReallocCallback realloc, FMOD::MemoryFreeCallback free);
long LiveBlocks();

// An object of the layer's memory; Destroy runs its destructor and returns it.
template <class T, class... A>
T* Make(A&&... arguments)
{
    void* block = Alloc(sizeof(T));
    return block ? new (block) T(static_cast<A&&>(arguments)...) : nullptr;
}
template <class T>
void Destroy(T* object)
{
    if (!object)
        return;
    object->~T();
    Free(object);
}
} // namespace SoundEventMemory

template <class T>
struct TLayerAllocator
{
    using value_type = T;
    TLayerAllocator() = default;
    template <class U>
    TLayerAllocator(const TLayerAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        void* block = SoundEventMemory::Alloc(count * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { SoundEventMemory::Free(block); }
    template <class U>
    bool operator==(const TLayerAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using LayerVector = std::vector<T, TLayerAllocator<T>>;
using LayerString = std::basic_string<char, std::char_traits<char>, TLayerAllocator<char>>;
