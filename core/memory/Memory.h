#pragma once
// The engine's allocation functions. Every allocation of the engine, global
// new and delete included, lands here and draws on the system pool of the
// thread-caching pool allocator.
//
// Callers pass a memory tag naming one of the memory groups below. The tag is
// part of the calling convention only: it changes nothing about the
// allocation and feeds no counter.

#include <cstddef>
#include <cstdint>

// Memory groups; the tag is the group's index in the group table.
enum EMemoryTag : uint8_t
{
    MEMTAG_UNKNOWN = 0,
    MEMTAG_SQUIRREL = 1,
    MEMTAG_HAVOK = 2,
    MEMTAG_FMOD = 3,
    MEMTAG_SKINNED = 4,
    MEMTAG_TEXTURE = 5,
    MEMTAG_GEOMETRY = 6,
    MEMTAG_ZIP = 7,
    MEMTAG_SAVE = 8,
    MEMTAG_FILESYSTEM = 9,
    MEMTAG_PARTICLES = 10,
    MEMTAG_VURIVIRU = 11,
    MEMTAG_STRING = 12,
    MEMTAG_ENTITY = 13,
    MEMTAG_DYNARRAY = 14,
    MEMTAG_MAP = 15,
    MEMTAG_SET = 16,
    MEMTAG_XML = 17,
    MEMTAG_PROFILERS_RENDER = 18,
    MEMTAG_CURVE = 19,
    MEMTAG_VIS = 20,
    MEMTAG_BITSET = 21,
    MEMTAG_RENDER_LIST = 22,
    MEMTAG_RENDER = 23,
    MEMTAG_PATH = 24,
    MEMTAG_RESOURCE = 25,
    MEMTAG_TRANSFORM_MGR = 26,
    MEMTAG_RESOURCE_CHUNKS = 27,
    MEMTAG_PROFILERS = 28,
    MEMTAG_UTILS = 29,
    MEMTAG_SOUND = 30,
    MEMTAG_FORMS = 31,
    MEMTAG_VIDEO = 32,
    MEMTAG_RESOURCE_PHYSICS = 33,
    MEMTAG_RAIN = 34,
    MEMTAG_ANIMATION = 35,
    MEMTAG_AI = 36,
    MEMTAG_DECAL = 37,
    MEMTAG_DESTRUCTABLE = 38,
    MEMTAG_FOLIAGE = 39,
    MEMTAG_TOTAL = 40, // the total row of the group table; never passed to an allocation
    MEMTAG_COUNT = 41
};

// Every block is aligned to 16 bytes (or the larger requested alignment,
// raised to a power of two), has at least the requested usable bytes (a
// 0-byte request gives a distinct block), and is not cleared. Requests of
// 0xFFFFFFC0 bytes or more fail. Blocks from any of these functions and from
// the global new may be resized by GRealloc and released by GFree or delete.
// All functions may be called from any thread.
//
// Global new and delete in all their forms land here too; plain new ends the
// process after the out-of-memory box, the nothrow forms return null.
extern "C"
{
    // Allocation failure shows the "Out of memory" error box and returns null;
    // a failed resize leaves the old block valid. GRealloc keeps the block when
    // it already holds the size and would shrink by less than 1024 bytes; a
    // size of 0 does not free it.
    void* GMalloc(size_t size);
    void* GMallocTagged(size_t size, uint8_t tag);
    void* GMallocAllign(size_t alignment, size_t size);
    void* GMallocAllignTagged(size_t alignment, size_t size, uint8_t tag);
    void* GRealloc(void* block, size_t size);
    void* GReallocTagged(void* block, size_t size, uint8_t tag);
    void GFree(void* block);

    // Has no effect: blocks carry no tag.
    void GMemoryRetag(void* block, uint8_t tag);

    // Shows the out-of-memory box and returns.
    void HandleOutOfMemory();

    // Runs once at process exit; does nothing.
    void DumpAllocations();
}

// An observer of every allocation and resize of the engine heap and the
// global new (not of frees), called on the allocating thread with the
// requested size before the block is taken: for tests that count what a piece
// of code allocates. Null, the default, observes nothing. Returns the
// observer it replaces.
using FAllocationObserver = void (*)(size_t size);
FAllocationObserver GSetAllocationObserver(FAllocationObserver observer);

// Read by code that must allocate before the allocator can be relied on; no
// operation sets it, so such code always takes the C library's heap.
extern bool GBallocatorReady;

// Calls DumpAllocations when destroyed. Its one instance, GDumpAllocations, is
// the first global constructed and the last destroyed.
struct SDumpAllocations
{
    ~SDumpAllocations();
};
extern SDumpAllocations GDumpAllocations;

// Allocator policy of the engine's containers: the tag names the memory group.
template <uint8_t Tag>
struct TaggedAllocator
{
    static constexpr uint8_t MemoryTag = Tag;
    static void* Alloc(size_t size) { return GMallocTagged(size, Tag); }
    static void Free(void* block) { GFree(block); }
};

// The same policy without a tag.
struct DefaultAllocator
{
    static void* Alloc(size_t size) { return GMalloc(size); }
    static void Free(void* block) { GFree(block); }
};
