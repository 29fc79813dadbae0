/*
 * Serves script memory from pools of fixed-size slots and passes larger blocks on to the engine
 * allocator. A size is mapped to a pool by table; the pool hands out freed slots first, then slots
 * of its newest segment that were not used yet, and adds a segment when both run out. Blocks carry
 * no header, so callers must give the size back on Free and Realloc. Freed slots stay in their
 * pool; segments go back to the engine only in Compact and in the destructor. Initialize must run
 * before the first allocation, as it fills the size tables.
 */
#include "squirrel/memory/SquirrelAllocator.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/Timer.h"

#include <algorithm>
#include <cstring>
#include <sanitizer/asan_interface.h>

namespace
{
// Memory groups of the engine allocator used here.
const uint8_t MEMTAG_SCRIPT = MEMTAG_SQUIRREL;
const uint8_t MEMTAG_COMPACT_ARRAYS = MEMTAG_DYNARRAY;
const uint8_t MEMTAG_COMPACT_MAP = MEMTAG_MAP;

// One past the last pool index: marks a size that the engine allocator serves.
const unsigned LARGE_POOL = CSquirrelAllocator::POOL_COUNT;

// Under AddressSanitizer a free slot is poisoned past its link word, so that a
// use of a freed script object is reported; without it these do nothing.
void PoisonFreeSlot(void* slot, unsigned slotSize)
{
    // The first pointer-sized bytes stay accessible because the free list runs through them.
    ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(slot) + sizeof(void*), slotSize - sizeof(void*));
    (void)slot;
    (void)slotSize;
}

void UnpoisonSlot(void* slot, unsigned slotSize)
{
    ASAN_UNPOISON_MEMORY_REGION(slot, slotSize);
    (void)slot;
    (void)slotSize;
}

// The size must be the one the block was last allocated or resized with, since it alone decides
// where a block is returned to. Size 0 belongs to pool 0 like any size up to 16.
unsigned PoolOf(unsigned size)
{
    return size <= CSquirrelAllocator::MAX_SMALL_SIZE ? CSquirrelAllocator::SIZE_TO_POOL[size] : LARGE_POOL;
}

// A growable array of the temporary kind Compact uses: grows to 2n + 2 when full.
template <typename T>
struct TCompactArray
{
    // Items are moved by reallocation and dropped without destructors, so T must be a plain type
    // that can be copied as bytes.
    T* m_items = nullptr;
    unsigned m_count = 0;
    unsigned m_capacity = 0;
    uint8_t m_tag;

    TCompactArray(unsigned capacity, uint8_t tag)
        : m_tag(tag)
    {
        Reserve(capacity);
    }
    ~TCompactArray() { GFree(m_items); }
    void Reserve(unsigned capacity)
    {
        if (capacity <= m_capacity)
            return;
        m_items = static_cast<T*>(GReallocTagged(m_items, capacity * sizeof(T), m_tag));
        m_capacity = capacity;
    }
    void Push(const T& item)
    {
        // From empty, the capacity runs 2, 6, 14.
        if (m_count == m_capacity)
            Reserve(2 * m_count + 2);
        m_items[m_count++] = item;
    }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
};

// Free-slot count of one segment, kept in a table sorted by segment address.
struct SSegmentCount
{
    CSquirrelAllocator::SSegmentHeader* m_segment;
    unsigned m_freeSlots;
};
} // namespace

// Ascending, as the search in Initialize needs. The last entry is no pool but an end mark that no
// size exceeds.
const unsigned CSquirrelAllocator::SLOT_SIZES[POOL_COUNT + 1] = {16,  32,  48,  64,  80,  96,
                                                                 128, 160, 256, 320, 640, 0xFFFFFFFF};
unsigned CSquirrelAllocator::SEGMENT_SLOTS[POOL_COUNT];
uint8_t CSquirrelAllocator::SIZE_TO_POOL[MAX_SMALL_SIZE + 1];

// The GSquirrelAlloc, GSquirrelRealloc and GSquirrelFree functions use this pointer without a
// test, so it must be set before the first of them is called.
CSquirrelAllocator* GSquirrelAllocator = nullptr;

CSquirrelAllocator::CSquirrelAllocator()
{
    for (unsigned pool = 0; pool < POOL_COUNT; ++pool)
    {
        m_segments[pool] = nullptr;
        m_freeSlots[pool] = nullptr;
        m_unlinked[pool] = m_unlinkedEnd[pool] = nullptr;
    }
}

// Frees whole segments, with any slots still in use. Blocks that came straight from the engine
// allocator are in no list here and are not freed.
CSquirrelAllocator::~CSquirrelAllocator()
{
    for (unsigned pool = 0; pool < POOL_COUNT; ++pool)
    {
        SSegmentHeader* segment = m_segments[pool];
        while (segment)
        {
            SSegmentHeader* next = segment->m_next;
            // The poison marks must be lifted before the memory goes back, or its next use by the
            // engine allocator would be reported as an error.
            UnpoisonSlot(segment, GetSegmentBytes(pool));
            GFree(segment);
            segment = next;
        }
        m_segments[pool] = nullptr;
        m_freeSlots[pool] = nullptr;
        m_unlinked[pool] = m_unlinkedEnd[pool] = nullptr;
    }
}

// Until this has run both static tables are zero, and PoolOf would send each small size to pool 0.
// A second call adds no segment to a pool that still has a free slot.
void CSquirrelAllocator::Initialize()
{
    // The division rounds down; a rest of the payload too small for a slot stays unused.
    for (unsigned pool = 0; pool < POOL_COUNT; ++pool)
        SEGMENT_SLOTS[pool] = SEGMENT_PAYLOAD / SLOT_SIZES[pool];
    unsigned pool = 0;
    // Gives each size the smallest slot that holds it: 16 maps to pool 0, 17 to pool 1, 100 to
    // pool 6 with its 128-byte slots. Sizes ascend, so pool need not start over.
    for (unsigned size = 0; size <= MAX_SMALL_SIZE; ++size)
    {
        while (SLOT_SIZES[pool] < size)
            ++pool;
        SIZE_TO_POOL[size] = static_cast<uint8_t>(pool);
    }
    for (unsigned p = 0; p < POOL_COUNT; ++p)
        if (!HasFreeSlot(p))
            AddSegment(p);
}

bool CSquirrelAllocator::AddSegment(unsigned pool)
{
    SSegmentHeader* segment = static_cast<SSegmentHeader*>(GMallocTagged(GetSegmentBytes(pool), MEMTAG_SCRIPT));
    if (!segment)
        return false;
    segment->m_next = m_segments[pool];
    m_segments[pool] = segment;
    // Only called with no free slot left, so the new slots are the whole list.
    uint8_t* first = reinterpret_cast<uint8_t*>(segment + 1);
    // The new slots are kept as a plain address range and not linked one by one, so adding a
    // segment does not touch them. Any earlier range is overwritten, which is why the pool must be
    // out of free slots.
    m_unlinked[pool] = first;
    m_unlinkedEnd[pool] = first + SEGMENT_SLOTS[pool] * SLOT_SIZES[pool];
    ASAN_POISON_MEMORY_REGION(first, m_unlinkedEnd[pool] - first);
    return true;
}

// Appends the range of unused slots to the end of the free list, in address order, and leaves the
// range empty. The walk to the end relies on the link words of poisoned slots staying readable.
void CSquirrelAllocator::LinkRemainingSlots(unsigned pool)
{
    const unsigned slotSize = SLOT_SIZES[pool];
    SSlotHeader** link = &m_freeSlots[pool];
    while (*link)
        link = &(*link)->m_next;
    for (uint8_t* at = m_unlinked[pool]; at != m_unlinkedEnd[pool]; at += slotSize)
    {
        SSlotHeader* slot = reinterpret_cast<SSlotHeader*>(at);
        UnpoisonSlot(slot, slotSize);
        *link = slot;
        link = &slot->m_next;
        PoisonFreeSlot(slot, slotSize);
    }
    *link = nullptr;
    m_unlinked[pool] = m_unlinkedEnd[pool];
}

// Returns null only if a segment was needed and could not be had. A failed attempt to add one
// ahead of need does not matter here: the slot in hand is still returned, and the next call tries
// again.
void* CSquirrelAllocator::TakeSlot(unsigned pool)
{
    // Taking the last free slot adds the next segment at once.
    void* slot = m_freeSlots[pool];
    if (slot)
    {
        // The link must be read before the slot is given out, because the caller will overwrite
        // it.
        m_freeSlots[pool] = m_freeSlots[pool]->m_next;
        if (!HasFreeSlot(pool))
            AddSegment(pool);
    }
    else
    {
        // Nothing unlinked either only when the engine allocator could not give a segment.
        if (m_unlinked[pool] == m_unlinkedEnd[pool] && !AddSegment(pool))
            return nullptr;
        slot = m_unlinked[pool];
        m_unlinked[pool] += SLOT_SIZES[pool];
        if (m_unlinked[pool] == m_unlinkedEnd[pool])
            AddSegment(pool);
    }
    UnpoisonSlot(slot, SLOT_SIZES[pool]);
    return slot;
}

// The slot goes to the head of the list, so the block freed last is handed out next. The link is
// written before the rest of the slot is poisoned.
void CSquirrelAllocator::GiveSlot(unsigned pool, void* block)
{
    SSlotHeader* slot = static_cast<SSlotHeader*>(block);
    slot->m_next = m_freeSlots[pool];
    m_freeSlots[pool] = slot;
    PoisonFreeSlot(slot, SLOT_SIZES[pool]);
}

void* CSquirrelAllocator::Alloc(unsigned size)
{
    const unsigned pool = PoolOf(size);
    if (pool == LARGE_POOL)
        return GMallocTagged(size, MEMTAG_SCRIPT);
    return TakeSlot(pool);
}

void CSquirrelAllocator::Free(void* block, unsigned size)
{
    if (!block)
        return;
    const unsigned pool = PoolOf(size);
    if (pool == LARGE_POOL)
        GFree(block);
    else
        GiveSlot(pool, block);
}

// An old size of 0 is treated as having no block, and a new size of 0 frees the block and gives
// null. Within one pool the block stays where it is: 20 to 30 bytes both fit a 32-byte slot. From
// 30 to 40 it moves to a 48-byte slot.
void* CSquirrelAllocator::Realloc(void* block, unsigned oldSize, unsigned newSize)
{
    if (oldSize == 0)
        return Alloc(newSize);
    if (newSize == 0)
    {
        Free(block, oldSize);
        return nullptr;
    }
    const unsigned oldPool = PoolOf(oldSize);
    const unsigned newPool = PoolOf(newSize);
    if (oldPool == newPool)
    {
        if (oldPool != LARGE_POOL)
            return block;
        void* resized = GReallocTagged(block, newSize, MEMTAG_SCRIPT);
        return resized;
    }
    void* moved = Alloc(newSize);
    if (!moved)
        return nullptr; // the old block stays valid
    // The smaller size bounds the copy: growing from 30 to 40 copies 30 bytes, shrinking from 40
    // to 10 copies 10.
    std::memcpy(moved, block, std::min(oldSize, newSize));
    Free(block, oldSize);
    return moved;
}

// Returns segments without a slot in use to the engine allocator and sorts the remaining free list
// by address. Blocks in use are not moved, so one live slot keeps its whole segment.
void CSquirrelAllocator::CompactPool(unsigned pool)
{
    const unsigned slotsPerSegment = SEGMENT_SLOTS[pool];
    const uintptr_t segmentBytes = GetSegmentBytes(pool);
    // Must come first: unused slots outside the list would not be counted, and their segment would
    // not be seen as free. It also leaves no range pointing at slots of a segment that is freed
    // below.
    LinkRemainingSlots(pool);

    unsigned segmentCount = 0;
    for (SSegmentHeader* segment = m_segments[pool]; segment; segment = segment->m_next)
        ++segmentCount;

    // Every free slot, sorted by address.
    TCompactArray<SSlotHeader*> freeSlots(std::max(1u, slotsPerSegment * segmentCount / 2), MEMTAG_COMPACT_ARRAYS);
    for (SSlotHeader* slot = m_freeSlots[pool]; slot; slot = slot->m_next)
        freeSlots.Push(slot);
    // Sorting puts the slots of one segment side by side, which the marking of released slots
    // below depends on.
    std::make_heap(freeSlots.begin(), freeSlots.end());
    std::sort_heap(freeSlots.begin(), freeSlots.end());

    // One bit per free slot: set for the slots of wholly free segments.
    const unsigned bitWords = (freeSlots.m_count + 63) / 64;
    TCompactArray<uint64_t> releasedBits(std::max(1u, bitWords), MEMTAG_COMPACT_ARRAYS);
    // Reserve does not clear memory. At least one word is reserved even without free slots, so
    // there is a buffer to clear; 65 free slots take two words.
    std::memset(releasedBits.m_items, 0, releasedBits.m_capacity * sizeof(uint64_t));

    // Free-slot count per segment, ordered by segment address.
    TCompactArray<SSegmentCount> counts(std::max(1u, segmentCount), MEMTAG_COMPACT_MAP);
    for (SSegmentHeader* segment = m_segments[pool]; segment; segment = segment->m_next)
        counts.Push({segment, 0});
    // The search for a slot's owner below needs this order.
    std::sort(counts.begin(), counts.end(),
              [](const SSegmentCount& a, const SSegmentCount& b) { return a.m_segment < b.m_segment; });

    TCompactArray<SSegmentHeader*> emptySegments(0, MEMTAG_COMPACT_ARRAYS);
    for (unsigned i = 0; i < freeSlots.m_count; ++i)
    {
        const uintptr_t slot = reinterpret_cast<uintptr_t>(freeSlots.m_items[i]);
        // The last segment that starts below the slot holds it, if any does.
        SSegmentCount* owner = std::upper_bound(counts.begin(), counts.end(), slot,
                                                [](uintptr_t address, const SSegmentCount& entry)
                                                { return address <= reinterpret_cast<uintptr_t>(entry.m_segment); });
        // A slot below the first segment, or past the end of the one before it, belongs to no
        // segment of this pool. It is not counted and stays in the free list.
        if (owner == counts.begin())
            continue;
        --owner;
        if (slot >= reinterpret_cast<uintptr_t>(owner->m_segment) + segmentBytes)
            continue;
        // When the count reaches a full segment, slot i is its last one. With 4 slots a segment
        // and i at 9, bits 6 to 9 are set.
        if (++owner->m_freeSlots == slotsPerSegment)
        {
            emptySegments.Push(owner->m_segment);
            // Sorted slots of one segment sit next to each other.
            for (unsigned bit = i + 1 - slotsPerSegment; bit <= i; ++bit)
                releasedBits.m_items[bit / 64] |= uint64_t(1) << (bit % 64);
        }
    }

    // The free list again, in ascending address order, without the released slots.
    SSlotHeader* head = nullptr;
    SSlotHeader** link = &head;
    for (unsigned i = 0; i < freeSlots.m_count; ++i)
    {
        if (releasedBits.m_items[i / 64] & (uint64_t(1) << (i % 64)))
            continue;
        *link = freeSlots.m_items[i];
        link = &freeSlots.m_items[i]->m_next;
    }
    *link = nullptr;
    // The list without the released slots must be in place before their segments are freed, since
    // the old one runs through that memory.
    m_freeSlots[pool] = head;

    if (emptySegments.m_count)
    {
        // The binary search below needs this order.
        std::sort(emptySegments.begin(), emptySegments.end());
        SSegmentHeader* segment = m_segments[pool];
        m_segments[pool] = nullptr;
        SSegmentHeader* lastKept = nullptr;
        while (segment)
        {
            SSegmentHeader* next = segment->m_next;
            if (std::binary_search(emptySegments.begin(), emptySegments.end(), segment))
            {
                // Bridges the gap left by the freed segment; for several in a row the link is
                // moved on each time. Before the first kept segment there is nothing to bridge,
                // and the list head is set when that one is met.
                if (lastKept)
                    lastKept->m_next = next;
                UnpoisonSlot(segment, GetSegmentBytes(pool));
                GFree(segment);
            }
            else
            {
                if (!m_segments[pool])
                    m_segments[pool] = segment;
                lastKept = segment;
            }
            segment = next;
        }
    }

    // Without this a pool whose free slots all lay in released segments would be left with none.
    // The free list and the unused range are both empty here, as AddSegment requires.
    if (!HasFreeSlot(pool))
        AddSegment(pool);
}

void CSquirrelAllocator::Compact()
{
    const uint64_t start = QZSys::GetTSCValue();
    for (unsigned pool = 0; pool < POOL_COUNT; ++pool)
        CompactPool(pool);
    const uint64_t end = QZSys::GetTSCValue();
    // Ticks over ticks per second, times 1000: 5,000,000 ticks at 1,000,000,000 per second are
    // logged as 5.00 ms.
    const float milliseconds = static_cast<float>(end - start) / static_cast<float>(QZSys::GetTSCFrequency()) * 1000.0f;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Squirrel pools compacted in %.2f ms\n", milliseconds);
}

void CSquirrelAllocator::PrintStats() { GLogSystem.PrintF(nullptr, LOG_INFO, "CSquirrelAllocator Stats disabled\n"); }

unsigned CSquirrelAllocator::GetSegmentCount(unsigned pool) const
{
    unsigned count = 0;
    for (SSegmentHeader* segment = m_segments[pool]; segment; segment = segment->m_next)
        ++count;
    return count;
}

unsigned CSquirrelAllocator::GetFreeSlotCount(unsigned pool) const
{
    // Unused slots are in no list and are counted from the size of their range: 160 bytes in pool
    // 0 are 10 slots, and 3 freed ones make 13.
    unsigned count = static_cast<unsigned>((m_unlinkedEnd[pool] - m_unlinked[pool]) / SLOT_SIZES[pool]);
    for (SSlotHeader* slot = m_freeSlots[pool]; slot; slot = slot->m_next)
        ++count;
    return count;
}

void* GSquirrelAlloc(unsigned size) { return GSquirrelAllocator->Alloc(size); }

void* GSquirrelRealloc(void* block, unsigned oldSize, unsigned newSize)
{
    return GSquirrelAllocator->Realloc(block, oldSize, newSize);
}

void GSquirrelFree(void* block, unsigned size) { GSquirrelAllocator->Free(block, size); }

void SquirrelAllocatorPrintStats() { GLogSystem.PrintF(nullptr, LOG_INFO, "CSquirrelAllocator Stats disabled\n"); }
