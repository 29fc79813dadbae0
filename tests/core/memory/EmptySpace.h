#pragma once
// What an mspace keeps in use when it holds no block: its state chunk, plus
// the record and fenceposts of its first segment once the top chunk has moved
// to a later segment (a trim gives back every segment in between).
#include "core/memory/MemorySpace.h"

// emptyInUse: the bytes in use of a freshly created mspace.
inline bool HoldsNoBlock(nedalloc::mspace space, size_t emptyInUse)
{
    constexpr size_t kSegmentTail = nedalloc::PadRequest(sizeof(nedalloc::SSegment)) + nedalloc::kMinChunkSize;
    const size_t inUse = nedalloc::mspace_mallinfo(space).uordblks;
    return inUse == emptyInUse || inUse == emptyInUse + kSegmentTail;
}
