// Map of the granules held by mspace segments.
#include "core/memory/SegmentMap.h"

#include <cstdlib>
#include <cstring>

namespace nedalloc
{

constinit std::atomic<std::atomic<uint64_t>*> segmentmap[kMapLeaves] = {};

namespace
{

constexpr size_t kGranule = size_t(1) << kGranuleShift;

// The leaf covering the address, made when missing; null when no memory
// for it can be had (the granules then simply stay unmarked).
std::atomic<uint64_t>* Leaf(size_t address, bool make)
{
    std::atomic<std::atomic<uint64_t>*>& root = segmentmap[address >> kLeafShift];
    std::atomic<uint64_t>* leaf = root.load(std::memory_order_acquire);
    if (leaf || !make)
        return leaf;
    void* block = nullptr;
    if (posix_memalign(&block, 64, kLeafWords * sizeof(uint64_t)) != 0)
        return nullptr;
    std::memset(block, 0, kLeafWords * sizeof(uint64_t));
    std::atomic<uint64_t>* made = (std::atomic<uint64_t>*)block;
    if (root.compare_exchange_strong(leaf, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    std::free(block); // another mspace made it first
    return leaf;
}

// Sets or clears the bits of the granules wholly inside [base, base + size).
void SetGranules(const char* base, size_t size, bool mark)
{
    size_t first = ((size_t)base + kGranule - 1) & ~(kGranule - 1);
    const size_t end = ((size_t)base + size) & ~(kGranule - 1);
    for (; first < end && !(first >> kAddressBits); first += kGranule)
    {
        std::atomic<uint64_t>* leaf = Leaf(first, mark);
        if (!leaf)
            continue;
        const size_t granule = (first & ((size_t(1) << kLeafShift) - 1)) >> kGranuleShift;
        const uint64_t bit = uint64_t(1) << (granule % 64);
        if (mark)
            leaf[granule / 64].fetch_or(bit, std::memory_order_release);
        else
            leaf[granule / 64].fetch_and(~bit, std::memory_order_release);
    }
}

} // namespace

void MarkSegment(const char* base, size_t size) { SetGranules(base, size, true); }
void UnmarkSegment(const char* base, size_t size) { SetGranules(base, size, false); }

} // namespace nedalloc
