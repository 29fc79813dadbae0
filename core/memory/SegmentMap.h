#pragma once
// Map of the address space: which 64 KiB granules lie wholly inside a segment
// of system memory that an mspace holds. A block whose address falls in a
// marked granule can only be a chunk of some mspace, so the pool's ownership
// test can settle it from the block's own head, without reading the far end
// of the block (the footer that names its mspace), which a release from
// another thread would otherwise fetch from that thread's cache. Granules at
// a segment's edges may be shared with other memory and stay unmarked; blocks
// there, in direct blocks and in memory given by a caller, take the full test.
//
// Thread safety: marking and unmarking happen under the lock of the mspace
// that gains or gives back the segment; segments never overlap, so each bit
// has one writer at a time. Lookups take no lock. A segment is unmarked
// before it goes back to the system.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nedalloc
{

constexpr unsigned kGranuleShift = 16; // 64 KiB granules
constexpr unsigned kLeafShift = 32;    // a leaf covers 4 GiB of addresses
constexpr unsigned kAddressBits = 47;  // user addresses on x86-64; above this nothing is marked
constexpr size_t kLeafWords = (size_t(1) << (kLeafShift - kGranuleShift)) / 64;
constexpr size_t kMapLeaves = size_t(1) << (kAddressBits - kLeafShift);

// Leaves are made on first use and kept for the life of the process.
extern std::atomic<std::atomic<uint64_t>*> segmentmap[kMapLeaves];

void MarkSegment(const char* base, size_t size);
void UnmarkSegment(const char* base, size_t size);

// The address lies in a granule wholly inside a segment of an mspace.
inline bool InMarkedSegment(const void* address)
{
    const size_t a = (size_t)address;
    if (a >> kAddressBits)
        return false;
    const std::atomic<uint64_t>* leaf = segmentmap[a >> kLeafShift].load(std::memory_order_acquire);
    if (!leaf)
        return false;
    const size_t granule = (a & ((size_t(1) << kLeafShift) - 1)) >> kGranuleShift;
    return (leaf[granule / 64].load(std::memory_order_relaxed) >> (granule % 64)) & 1;
}

// Both addresses (first not above last) lie in marked granules; an ordinary
// small block lies in one granule and costs a single look-up.
inline bool InMarkedSegments(const void* first, const void* last)
{
    if ((((size_t)first ^ (size_t)last) >> kGranuleShift) == 0)
        return InMarkedSegment(first);
    return InMarkedSegment(first) && InMarkedSegment(last);
}

} // namespace nedalloc
