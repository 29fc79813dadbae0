#pragma once
// Memory spaces (mspaces): independent heaps of boundary-tagged chunks with
// exact-size small bins, bitwise tries of large chunks, a designated victim
// and a top chunk, grown in segments of system memory. The pool allocator
// keeps several per pool and locks each one separately.
//
// System memory comes only from posix_memalign (16-aligned) and goes back
// with free: every segment and every direct block is one such request and is
// given back whole.
//
// Chunk layout: two words, the previous foot and the head, precede the
// caller's block. While a chunk is in use, the previous foot of the chunk
// after it holds the owning mspace's address XOR the magic value; a release
// finds its mspace through that footer, and the pool recognises its own
// blocks by it.

#include "core/memory/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nedalloc
{

typedef void* mspace;

// Every pointer-sized layout value derives from the word size here.
constexpr size_t kWordSize = sizeof(size_t);
constexpr size_t kChunkAlignment = 16;
constexpr size_t kChunkAlignMask = kChunkAlignment - 1;
constexpr size_t kBlockOffset = 2 * kWordSize;         // chunk start to the caller's block
constexpr size_t kChunkOverhead = 2 * kWordSize;       // head + footer of an ordinary chunk
constexpr size_t kDirectChunkOverhead = 3 * kWordSize; // the same for a direct block
constexpr size_t kMinChunkSize = 4 * kWordSize;        // previous foot, head and two links
constexpr size_t kMinRequest = kMinChunkSize - kChunkOverhead - 1;
constexpr size_t kMaxRequest = 0xFFFFFFC0; // requests of this size or more fail

// Head bits: the previous chunk is in use, this chunk is in use, reserved.
// A direct block has both in-use bits clear.
constexpr size_t kPrevInUseBit = 1;
constexpr size_t kInUseBit = 2;
constexpr size_t kReservedBit = 4;
constexpr size_t kInUseBits = kPrevInUseBit | kInUseBit;
constexpr size_t kHeadFlagBits = 7;

// Chunk size for a request of n bytes (n below kMaxRequest).
constexpr size_t PadRequest(size_t n)
{
    return n < kMinRequest ? kMinChunkSize : (n + kChunkOverhead + kChunkAlignMask) & ~kChunkAlignMask;
}

// Usable bytes of an ordinary chunk of the given size.
constexpr size_t UsableOfChunk(size_t chunkSize) { return chunkSize - kChunkOverhead; }

// Flags of the extended operations.
constexpr uint32_t kFlagZeroFill = 1;          // clear the block (on resize: the part beyond the old contents)
constexpr uint32_t kFlagNeverMove = 2;         // a resize that cannot stay in place fails
constexpr uint32_t kFlagDirect = 4;            // always take a direct system block
constexpr uint32_t kFlagKnownOwn = 0x80000000; // the pool skips its ownership test

// Global parameters, set once by init_mparams.
struct mparams_t
{
    std::atomic<uint32_t> m_magic{0}; // set last; never 0, low four bits binary 1000
    size_t m_pageSize = 0;
    std::atomic<size_t> m_granularity{0};     // unit of segments
    std::atomic<size_t> m_directThreshold{0}; // padded requests this large get a direct block
    std::atomic<size_t> m_trimThreshold{0};   // a top chunk larger than this triggers a trim
    uint32_t m_defaultFlags = 0;
};

// Flags of an mspace (m_flags) and of a segment record.
constexpr uint32_t kSpaceUseDirect = 1;
constexpr uint32_t kSpaceUseLock = 2;
constexpr uint32_t kSpaceNonContiguous = 4;
constexpr uint32_t kSegmentSystem = 1; // a block of system memory, given back when released
constexpr uint32_t kSegmentExtern = 8; // supplied by the caller, never given back

constexpr size_t kDefaultGranularity = 1048576;
constexpr size_t kDefaultDirectThreshold = 1048576;
constexpr size_t kDefaultTrimThreshold = 67108864;
constexpr uint32_t kReleaseCheckRate = 4095;

extern mparams_t mparams;
extern size_t mmapped_granularity; // page size; direct blocks are rounded to it
extern spinlock_t malloc_global_mutex;

// Sets the global parameters on first use.
void init_mparams();

struct SChunk;

// A block waiting in an mspace's list of deferred releases, linked through its
// first word.
struct SDeferredBlock
{
    SDeferredBlock* m_next;
};

// One segment of system (or caller-supplied) memory.
struct SSegment
{
    char* m_base;
    size_t m_size;
    SSegment* m_next;
    uint32_t m_flags;
};

constexpr unsigned kSmallBinCount = 16; // exact chunk sizes below 256, in steps of 16
constexpr unsigned kTreeBinCount = 32;

// State record of an mspace; lives in its first segment as its first chunk.
struct malloc_state
{
    // Read by every thread's release through the pool's ownership test: kept
    // on a cache line apart from the fields that change.
    uint32_t m_magic = 0; // copy of the global magic value
    char m_padding[60] = {};

    // Blocks released by threads that did not take the lock (thread caches
    // being cleaned), pushed without a lock; the next holder of the lock
    // frees them all. On a cache line of its own, apart from the magic value
    // and from the fields the lock guards.
    std::atomic<SDeferredBlock*> m_deferred{nullptr};
    char m_deferredPadding[56] = {};

    // Bins: a bit per non-empty bin, then the lists and tries themselves.
    uint32_t m_smallMap = 0;
    uint32_t m_treeMap = 0;
    SChunk* m_smallBins[kSmallBinCount] = {};
    SChunk* m_treeBins[kTreeBinCount] = {};

    // The designated victim (the last split remainder) and the top chunk.
    SChunk* m_dv = nullptr;
    size_t m_dvSize = 0;
    SChunk* m_top = nullptr;
    size_t m_topSize = 0;

    char* m_leastAddress = nullptr; // lowest address of any memory obtained
    size_t m_trimCheck = 0;         // top size above which a release trims
    size_t m_releaseChecks = 0;     // large-chunk releases left before unused segments are looked for
    size_t m_footprint = 0;
    size_t m_maxFootprint = 0;
    uint32_t m_flags = 0;
    SSegment m_segments = {}; // the newest segment (holding the top chunk), linked to the older ones
    spinlock_t m_lock;
    void* m_pool = nullptr; // owning pool; null for an mspace created directly
};

// The published mallinfo record.
struct mallinfo
{
    size_t arena;    // bytes of the chunks in the segments, top and top foot included
    size_t ordblks;  // free chunks, +1 for the top
    size_t smblks;   // 0
    size_t hblks;    // 0
    size_t hblkhd;   // footprint less arena
    size_t usmblks;  // most ever obtained from the system
    size_t fsmblks;  // 0
    size_t uordblks; // bytes in use
    size_t fordblks; // free bytes, top and top foot included
    size_t keepcost; // top size
};

// The mspace that owns an in-use chunk's block, decoded from its footer
// (not validated).
malloc_state* mspace_of_block(const void* block);

mspace create_mspace(size_t capacity, int locked);
mspace create_mspace_with_base(void* base, size_t capacity, int locked);
size_t destroy_mspace(mspace msp);

void* mspace_malloc(mspace msp, size_t bytes);
void* mspace_malloc2(mspace msp, size_t bytes, size_t alignment, uint32_t flags);
void mspace_free(mspace msp, void* block);
// mspace_free for a block of msp (checked to carry the magic value) while the
// caller holds msp's lock: releasing many blocks, it skips finding the mspace
// and taking the lock again for each.
void mspace_free_held(mspace msp, void* block);
// Hands a chain of in-use blocks of msp, linked first to last through their
// first words, to msp without taking its lock: they are freed by the next
// operation that takes the lock, which also makes them count as free in its
// statistics. The caller has checked msp's magic value. Any thread.
void mspace_free_deferred(mspace msp, SDeferredBlock* first, SDeferredBlock* last);
void* mspace_calloc(mspace msp, size_t count, size_t size);
void* mspace_realloc(mspace msp, void* block, size_t bytes);
void* mspace_realloc2(mspace msp, void* block, size_t bytes, size_t alignment, uint32_t flags);
void* mspace_memalign(mspace msp, size_t alignment, size_t bytes);
void** mspace_independent_calloc(mspace msp, size_t count, size_t size, void** blocks);
void** mspace_independent_comalloc(mspace msp, size_t count, const size_t* sizes, void** blocks);

int mspace_trim(mspace msp, size_t pad);
void mspace_malloc_stats(mspace msp);
size_t mspace_footprint(mspace msp);
size_t mspace_max_footprint(mspace msp);
struct mallinfo mspace_mallinfo(mspace msp);
size_t mspace_usable_size(const void* block);
size_t dlmalloc_usable_size(const void* block);
int mspace_mallopt(int parameter, int value);
int mspace_track_large_chunks(mspace msp, int enable);

} // namespace nedalloc
