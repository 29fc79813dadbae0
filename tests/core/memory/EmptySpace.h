#pragma once
// What an mspace keeps in use when it holds no block: its state chunk, plus
// the record and fenceposts of its first segment once the top chunk has moved
// to a later segment (a trim gives back every segment in between). The record
// takes 16 bytes more when the old top was too small to leave a free chunk
// before it.
#include "core/memory/MemorySpace.h"
#include "core/memory/PoolAllocator.h"

#include <barrier>
#include <thread>
#include <vector>

// emptyInUse: the bytes in use of a freshly created mspace.
inline bool HoldsNoBlock(nedalloc::mspace space, size_t emptyInUse)
{
    constexpr size_t kSegmentTail = nedalloc::PadRequest(sizeof(nedalloc::SSegment)) + nedalloc::kMinChunkSize;
    const size_t inUse = nedalloc::mspace_mallinfo(space).uordblks;
    return inUse == emptyInUse || inUse == emptyInUse + kSegmentTail ||
           inUse == emptyInUse + kSegmentTail + nedalloc::kChunkAlignment;
}

// Leaves the cache records of n threads that ended in a pool, made together
// before anything else the caller measures: the threads a test starts later
// take them over instead of adding records of their own, which would stay.
inline void ParkCaches(nedalloc::nedpool_t* pool, int n)
{
    std::barrier<> together(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back(
            [&]
            {
                nedalloc::nedpfree2(pool, nedalloc::nedpmalloc2(pool, 64, 0, 0), 0);
                together.arrive_and_wait();
            });
    for (std::thread& thread : threads)
        thread.join();
    nedalloc::nedflushlogs(pool, nullptr);
}
