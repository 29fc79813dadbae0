#pragma once
// The script VM's memory: blocks of up to 640 bytes come from eleven pools of
// fixed-size slots, larger blocks straight from the engine allocator. Callers
// always pass the size a block was allocated with, so no block carries a
// header: the size alone picks the pool.
//
// A new segment's slots form its pool's free list in address order, but the
// links are written as the slots are first handed out: untouched slots cost
// neither the writes nor the pages, and the order taken is the same.
//
// Used by one thread at a time (the thread that runs the VM); nothing locks.

#include <cstdint>

class CSquirrelAllocator
{
public:
    static const unsigned POOL_COUNT = 11;
    static const unsigned MAX_SMALL_SIZE = 640;
    // Bytes of slots a segment holds at most; the header comes on top.
    static const unsigned SEGMENT_PAYLOAD = 65520;

    // Slot bytes per pool, then the end mark 0xFFFFFFFF.
    static const unsigned SLOT_SIZES[POOL_COUNT + 1];
    // Slots per segment of each pool (filled by Initialize).
    static unsigned SEGMENT_SLOTS[POOL_COUNT];
    // Pool of each request size from 0 to 640 (filled by Initialize).
    static uint8_t SIZE_TO_POOL[MAX_SMALL_SIZE + 1];

    // Heads every segment: the link to the next segment of the same pool.
    struct SSegmentHeader
    {
        SSegmentHeader* m_next;
        uint64_t m_reserved;
    };
    // A free slot links to the next free slot of its pool.
    struct SSlotHeader
    {
        SSlotHeader* m_next;
    };

    CSquirrelAllocator();
    // Gives every segment of every pool back to the engine allocator.
    ~CSquirrelAllocator();
    CSquirrelAllocator(const CSquirrelAllocator&) = delete;
    CSquirrelAllocator& operator=(const CSquirrelAllocator&) = delete;

    // Fills the tables and gives every pool one segment of free slots.
    void Initialize();

    void* Alloc(unsigned size);
    void* Realloc(void* block, unsigned oldSize, unsigned newSize);
    void Free(void* block, unsigned size);

    // Returns wholly free segments to the engine allocator and logs the time taken.
    void Compact();
    // The allocator keeps no statistics; logs one line saying so.
    void PrintStats();

    // Inspection, for diagnostics and tests.
    unsigned GetSegmentCount(unsigned pool) const;
    unsigned GetFreeSlotCount(unsigned pool) const;
    static unsigned GetSegmentBytes(unsigned pool)
    {
        return SEGMENT_SLOTS[pool] * SLOT_SIZES[pool] + sizeof(SSegmentHeader);
    }

private:
    void* TakeSlot(unsigned pool);
    // A free slot is on the list or among the front segment's unlinked ones.
    bool HasFreeSlot(unsigned pool) const { return m_freeSlots[pool] || m_unlinked[pool] != m_unlinkedEnd[pool]; }
    // Puts the front segment's unlinked slots on the free list, in address order.
    void LinkRemainingSlots(unsigned pool);
    void GiveSlot(unsigned pool, void* slot);
    // Adds a segment in front of the pool's list and makes its slots the free list.
    bool AddSegment(unsigned pool);
    void CompactPool(unsigned pool);

    SSegmentHeader* m_segments[POOL_COUNT];
    SSlotHeader* m_freeSlots[POOL_COUNT];
    // The front segment's slots never handed out yet: they follow the free list.
    uint8_t* m_unlinked[POOL_COUNT];
    uint8_t* m_unlinkedEnd[POOL_COUNT];
};

static_assert(sizeof(CSquirrelAllocator::SSegmentHeader) == 16, "segment header is 16 bytes");

// The allocator of the script host; set before the VM opens, cleared after it closes.
extern CSquirrelAllocator* GSquirrelAllocator;

// The VM's memory hooks over GSquirrelAllocator.
void* GSquirrelAlloc(unsigned size);
// oldSize 0 allocates; newSize 0 frees and returns null.
void* GSquirrelRealloc(void* block, unsigned oldSize, unsigned newSize);
void GSquirrelFree(void* block, unsigned size);

// Same as CSquirrelAllocator::PrintStats.
void SquirrelAllocatorPrintStats();
