// Memory spaces: the chunk heap under the pool allocator.
//
// Free chunks below 256 bytes sit in exact-size small bins (LIFO lists).
// Larger free chunks sit in 32 tree bins, each a bitwise trie on the size bits
// below the bin's range; chunks of equal size hang in a ring off one trie
// node. The designated victim is the remainder of the last split made for a
// small request, kept out of the bins for locality. The top chunk borders the
// end of the newest segment and is split when nothing else fits.
//
// Head and footer words are read and written with relaxed atomics: the pool's
// ownership test reads them without the mspace lock while a neighbour's
// release may update them under it.
#include "core/memory/MemorySpace.h"

#include "core/memory/SegmentMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <unistd.h>

namespace nedalloc
{

// Constant initialization gives these three valid values before any dynamic initializer runs, so a
// global constructor may already allocate. A magic of 0 means that init_mparams has not finished
// yet.
constinit mparams_t mparams;
constinit size_t mmapped_granularity = 0;
constinit spinlock_t malloc_global_mutex;

// A chunk. Small free chunks use the two links; large free chunks also use
// the trie fields. In-use chunks use only the previous foot and the head.
struct SChunk
{
    // The meaning depends on the chunk in front. While that one is free, this word is its size;
    // while it is in use, the word is its footer, the address of the owning mspace xored with the
    // magic. In a direct chunk it is the distance back to the start of the system block.
    size_t m_prevFoot;
    // Chunk size with the flag bits in its low bits: one for this chunk in use, one for the chunk
    // before it in use. A head with neither bit belongs to a direct chunk, or to the foot behind
    // the top.
    size_t m_head;
    SChunk* m_fd;
    SChunk* m_bk;
    SChunk* m_child[2];
    SChunk* m_parent;
    // Tree bin of a large free chunk, written by InsertLarge. UnlinkLarge finds the root through
    // it and so needs no size.
    uint32_t m_index;
};

namespace
{

// Carries both in-use bits, so a release next to a segment's end sees a used neighbour and does
// not merge past it. The walk in mspace_mallinfo also stops at this exact value.
constexpr size_t kFencepostHead = kInUseBits | kWordSize;
constexpr size_t kSmallBinShift = 4;
constexpr size_t kTreeBinShift = 8;
constexpr size_t kSizeBits = sizeof(size_t) * 8;
constexpr size_t kMaxSize = ~size_t(0);

// Space at the end of each segment: the record chunk of the segment before it
// and fenceposts go there when the segment stops holding the top chunk.
constexpr size_t kTopFootSize = PadRequest(sizeof(SSegment)) + kMinChunkSize;
// Covers what AddSegment takes from a new segment, the foot and the alignment of the first chunk,
// so that the new top is still strictly larger than the request.
constexpr size_t kSysAllocPadding = kTopFootSize + kChunkAlignment;
// Direct block: a leading pad, the chunk, one spare word and a tail of four
// words (footer, fencepost head, zero).
constexpr size_t kDirectLeadSize = 2 * kWordSize;
constexpr size_t kDirectFootSize = 4 * kWordSize;
// The lead takes two words plus at most the alignment mask and the foot takes four words, which
// leaves one word more than the request in the chunk.
constexpr size_t kDirectPadding = 7 * kWordSize + kChunkAlignMask;

static_assert(kBlockOffset % kChunkAlignment == 0, "blocks must stay 16-aligned");

// --- Words of a chunk ----------------------------------------------------------

inline size_t Head(const SChunk* p) { return __atomic_load_n(&p->m_head, __ATOMIC_RELAXED); }
inline void SetHead(SChunk* p, size_t head) { __atomic_store_n(&p->m_head, head, __ATOMIC_RELAXED); }
inline size_t PrevFoot(const SChunk* p) { return __atomic_load_n(&p->m_prevFoot, __ATOMIC_RELAXED); }
inline void SetPrevFoot(SChunk* p, size_t foot) { __atomic_store_n(&p->m_prevFoot, foot, __ATOMIC_RELAXED); }

inline size_t ChunkSize(const SChunk* p) { return Head(p) & ~kHeadFlagBits; }
inline bool IsCInUse(const SChunk* p) { return (Head(p) & kInUseBit) != 0; }
inline bool IsPInUse(const SChunk* p) { return (Head(p) & kPrevInUseBit) != 0; }
// A free chunk has the previous-in-use bit alone, because free neighbours are merged and the chunk
// before a free one is therefore in use. Any other combination counts as in use, including the
// direct chunk with no bit set.
inline bool IsInUse(const SChunk* p) { return (Head(p) & kInUseBits) != kPrevInUseBit; }
inline bool IsDirect(const SChunk* p) { return (Head(p) & kInUseBits) == 0; }

inline SChunk* ChunkPlus(const void* p, size_t offset) { return (SChunk*)((char*)p + offset); }
inline SChunk* ChunkMinus(const void* p, size_t offset) { return (SChunk*)((char*)p - offset); }
inline SChunk* NextChunk(const SChunk* p) { return ChunkPlus(p, ChunkSize(p)); }
inline SChunk* ChunkOfBlock(const void* block) { return ChunkMinus(block, kBlockOffset); }
inline void* BlockOfChunk(const SChunk* p) { return (char*)p + kBlockOffset; }

inline size_t AlignOffset(const void* address)
{
    // The outer mask turns a full 16 back into 0 for an address that is already aligned: one
    // ending in 8 gives 8, one ending in 0 gives 16 & 15 = 0.
    return (kChunkAlignment - ((size_t)address & kChunkAlignMask)) & kChunkAlignMask;
}
// The first chunk position at or after base whose block is aligned.
inline SChunk* AlignAsChunk(char* base) { return (SChunk*)(base + AlignOffset(base + kBlockOffset)); }

// The xor is its own inverse: mspace_of_block applies the same magic to get the mspace back.
inline size_t Footer(const malloc_state* m) { return (size_t)m ^ mparams.m_magic.load(std::memory_order_relaxed); }

// In use with a footer naming m; the previous-in-use bit is kept.
inline void SetInUse(malloc_state* m, SChunk* p, size_t size)
{
    SetHead(p, (Head(p) & kPrevInUseBit) | size | kInUseBit);
    SChunk* next = ChunkPlus(p, size);
    SetHead(next, Head(next) | kPrevInUseBit);
    SetPrevFoot(next, Footer(m));
}
inline void SetInUseAndPInUse(malloc_state* m, SChunk* p, size_t size)
{
    SetHead(p, size | kInUseBits);
    SChunk* next = ChunkPlus(p, size);
    SetHead(next, Head(next) | kPrevInUseBit);
    SetPrevFoot(next, Footer(m));
}
// In use with the previous-in-use bit; the chunk after it is left alone.
inline void SetSizeAndPInUseOfInUse(malloc_state* m, SChunk* p, size_t size)
{
    SetHead(p, size | kInUseBits);
    SetPrevFoot(ChunkPlus(p, size), Footer(m));
}
inline void SetSizeAndPInUseOfFree(SChunk* p, size_t size)
{
    // The size is repeated behind the chunk so that the next chunk, when released, can step back
    // to this one. The next chunk's previous-in-use bit must already be clear, or that foot would
    // be taken for a footer; SetFreeWithPInUse clears it first.
    SetHead(p, size | kPrevInUseBit);
    SetPrevFoot(ChunkPlus(p, size), size);
}
inline void SetFreeWithPInUse(SChunk* p, size_t size, SChunk* next)
{
    SetHead(next, Head(next) & ~kPrevInUseBit);
    SetSizeAndPInUseOfFree(p, size);
}

inline bool OkAddress(const malloc_state* m, const void* p) { return (const char*)p >= m->m_leastAddress; }
inline bool OkMagic(const malloc_state* m) { return m->m_magic == mparams.m_magic.load(std::memory_order_relaxed); }

[[noreturn]] void CorruptionError() { std::abort(); }

inline void CheckMagic(const malloc_state* m)
{
    if (!OkMagic(m))
        CorruptionError();
}

// --- Locking -------------------------------------------------------------------

void FreeDeferred(malloc_state* m);

// Every operation takes the lock at a point where the mspace is consistent,
// so that is where deferred releases are taken in.
inline void Lock(malloc_state* m)
{
    if (m->m_flags & kSpaceUseLock)
        SpinAcquire(m->m_lock);
    // The relaxed peek only decides whether to look; the exchange in FreeDeferred does the
    // synchronizing. A push that the peek misses stays on the list for a later Lock. FreeDeferred
    // releases through mspace_free_held, which takes no lock, so this does not recurse.
    if (__builtin_expect(m->m_deferred.load(std::memory_order_relaxed) != nullptr, 0))
        FreeDeferred(m);
}
inline void Unlock(malloc_state* m)
{
    // Tested again on the way out, so the flag must not change while the lock is held. The create
    // functions clear it before they return the mspace.
    if (m->m_flags & kSpaceUseLock)
        SpinRelease(m->m_lock);
}

struct CSpaceLock
{
    explicit CSpaceLock(malloc_state* m)
        : m_space(m)
    {
        Lock(m);
    }
    ~CSpaceLock() { Unlock(m_space); }
    malloc_state* m_space;
};

// --- Sizes and bins ------------------------------------------------------------

inline size_t GranularityAlign(size_t size)
{
    const size_t granularity = mparams.m_granularity.load(std::memory_order_relaxed);
    // The mask needs a power of two, which mspace_mallopt enforces. With a granularity of 65536,
    // 100000 becomes 131072. A size near the top of the range wraps to a small number, so SysAlloc
    // compares the result with its request.
    return (size + granularity - 1) & ~(granularity - 1);
}
inline size_t PageAlign(size_t size) { return (size + mmapped_granularity - 1) & ~(mmapped_granularity - 1); }

inline bool IsSmall(size_t size) { return (size >> kSmallBinShift) < kSmallBinCount; }
inline unsigned SmallIndex(size_t size) { return unsigned(size >> kSmallBinShift); }
inline size_t SmallIndexSize(unsigned index) { return size_t(index) << kSmallBinShift; }

inline unsigned TreeIndex(size_t size)
{
    // Each power of two is split into two bins by the bit below the highest one. For 768, x is 3
    // and k is 1, and bit 8 is set, so the index is 3; for 512 that bit is clear and the index is
    // 2. Bin 2 thus holds 512 to 767 and bin 3 holds 768 to 1023.
    const size_t x = size >> kTreeBinShift;
    if (x == 0)
        return 0;
    // From 16 MiB up every size shares the last bin, whose range starts at 12 MiB.
    if (x > 0xFFFF)
        return kTreeBinCount - 1;
    const unsigned k = unsigned(kSizeBits - 1 - __builtin_clzl(x));
    return (k << 1) + unsigned((size >> (k + kTreeBinShift - 1)) & 1);
}
// Shift that brings the first size bit below a tree bin's range to the top.
inline unsigned TreeLeftShift(unsigned index)
{
    // In bin 3, bits 9 and 8 are the same for every size, so bit 7 is the first that tells sizes
    // apart: the shift is 63 - 7 = 56. The last bin has no upper bound, so its walk starts at the
    // top bit of the size itself.
    return index == kTreeBinCount - 1 ? 0 : unsigned(kSizeBits - 1 - ((index >> 1) + kTreeBinShift - 2));
}

// Shifting a 32-bit value by 32 is undefined, and bin 31 has nothing above it anyway.
inline uint32_t BitsAbove(unsigned index) { return index >= 31 ? 0 : ~0u << (index + 1); }
inline uint32_t BitsFrom(unsigned index) { return ~0u << index; }
inline unsigned LowestBit(uint32_t bits) { return unsigned(__builtin_ctz(bits)); }

void InsertSmall(malloc_state* m, SChunk* p, size_t size)
{
    const unsigned index = SmallIndex(size);
    SChunk* head = m->m_smallBins[index];
    p->m_fd = head;
    p->m_bk = nullptr;
    // The map bit is set exactly while the bin has a chunk. Allocation picks a bin by the map
    // alone and uses its head without a null test, so the two must change together.
    if (head)
        head->m_bk = p;
    else
        m->m_smallMap |= 1u << index;
    m->m_smallBins[index] = p;
}

void UnlinkSmall(malloc_state* m, SChunk* p, size_t size)
{
    const unsigned index = SmallIndex(size);
    SChunk* next = p->m_fd;
    SChunk* prev = p->m_bk;
    if (prev)
    {
        // The neighbour must point back at p before anything is written through the links; a list
        // that disagrees ends the process. The size passed in has to be the one p was inserted
        // with, as it selects the bin.
        if (prev->m_fd != p)
            CorruptionError();
        prev->m_fd = next;
    }
    else
    {
        if (m->m_smallBins[index] != p)
            CorruptionError();
        m->m_smallBins[index] = next;
        if (!next)
            m->m_smallMap &= ~(1u << index);
    }
    if (next)
        next->m_bk = prev;
}

inline SChunk* LeftmostChild(const SChunk* t) { return t->m_child[0] ? t->m_child[0] : t->m_child[1]; }

void InsertLarge(malloc_state* m, SChunk* x, size_t size)
{
    const unsigned index = TreeIndex(size);
    x->m_index = index;
    x->m_child[0] = x->m_child[1] = nullptr;
    if (!(m->m_treeMap & (1u << index)))
    {
        m->m_treeMap |= 1u << index;
        m->m_treeBins[index] = x;
        x->m_parent = nullptr;
        x->m_fd = x->m_bk = x;
        return;
    }
    SChunk* t = m->m_treeBins[index];
    // The bits that all sizes of the bin share are shifted out, so the top bit is now the one that
    // chooses the first child.
    size_t bits = size << TreeLeftShift(index);
    for (;;)
    {
        if (ChunkSize(t) == size)
        {
            // Same size: join the ring of t; only t stays in the trie.
            SChunk* f = t->m_fd;
            t->m_fd = f->m_bk = x;
            x->m_fd = f;
            x->m_bk = t;
            // A null parent marks x as off the trie. The root has none either, so UnlinkLarge also
            // compares with the bin's root to tell them apart.
            x->m_parent = nullptr;
            return;
        }
        // Only the bits on the path order the trie. A node's own size shares the prefix that leads
        // to it but may be larger or smaller than the sizes below it, which is why searches
        // compare every node they pass.
        SChunk** child = &t->m_child[(bits >> (kSizeBits - 1)) & 1];
        bits <<= 1;
        if (!*child)
        {
            *child = x;
            x->m_parent = t;
            x->m_fd = x->m_bk = x;
            return;
        }
        t = *child;
    }
}

void UnlinkLarge(malloc_state* m, SChunk* x)
{
    SChunk* parent = x->m_parent;
    SChunk** root = &m->m_treeBins[x->m_index];
    const bool inTrie = parent || *root == x;
    if (!inTrie)
    {
        // A ring member off the trie: leave the ring.
        if (x->m_fd->m_bk != x || x->m_bk->m_fd != x)
            CorruptionError();
        x->m_fd->m_bk = x->m_bk;
        x->m_bk->m_fd = x->m_fd;
        return;
    }

    SChunk* r;
    // A sibling is preferred because it needs no walk, and its equal size fits the same place in
    // the trie.
    if (x->m_bk != x)
    {
        // A ring sibling of the same size takes x's place.
        SChunk* f = x->m_fd;
        r = x->m_bk;
        if (f->m_bk != x || r->m_fd != x)
            CorruptionError();
        f->m_bk = r;
        r->m_fd = f;
    }
    else
    {
        // The deepest node down the right-leaning path takes x's place: every
        // node below x shares the size bits that lead to x.
        SChunk** rp = &x->m_child[1];
        if (!(r = *rp))
        {
            rp = &x->m_child[0];
            r = *rp;
        }
        if (r)
        {
            for (;;)
            {
                SChunk** cp = &r->m_child[1];
                if (!*cp)
                    cp = &r->m_child[0];
                if (!*cp)
                    break;
                // rp follows r as the link that points to it, so that the leaf can be cut from its
                // old parent once the walk ends.
                rp = cp;
                r = *cp;
            }
            *rp = nullptr;
        }
    }

    if (*root == x)
    {
        *root = r;
        if (!r)
            m->m_treeMap &= ~(1u << x->m_index);
    }
    else if (parent->m_child[0] == x)
        parent->m_child[0] = r;
    else if (parent->m_child[1] == x)
        parent->m_child[1] = r;
    else
        CorruptionError();

    // A replacement taken from below was cut from its old link first. If it was a direct child of
    // x, that child link is now null, so r cannot become its own child here.
    if (r)
    {
        r->m_parent = parent;
        for (int side = 0; side < 2; ++side)
        {
            SChunk* c = x->m_child[side];
            r->m_child[side] = c;
            if (c)
                c->m_parent = r;
        }
    }
}

inline void InsertChunk(malloc_state* m, SChunk* p, size_t size)
{
    if (IsSmall(size))
        InsertSmall(m, p, size);
    else
        InsertLarge(m, p, size);
}
inline void UnlinkChunk(malloc_state* m, SChunk* p, size_t size)
{
    if (IsSmall(size))
        UnlinkSmall(m, p, size);
    else
        UnlinkLarge(m, p);
}

// Makes p the designated victim; the old one goes into the bins.
void ReplaceVictim(malloc_state* m, SChunk* p, size_t size)
{
    // A size of 0 means that there is no victim. The victim is in no bin, so code that absorbs or
    // releases a chunk has to compare with m_dv before it unlinks anything.
    if (m->m_dvSize)
        InsertChunk(m, m->m_dv, m->m_dvSize);
    m->m_dv = p;
    m->m_dvSize = size;
}

// --- Segments ------------------------------------------------------------------

SSegment* SegmentHolding(malloc_state* m, const char* address)
{
    for (SSegment* s = &m->m_segments; s; s = s->m_next)
    {
        if (address >= s->m_base && address < s->m_base + s->m_size)
            return s;
    }
    return nullptr;
}

void InitTop(malloc_state* m, SChunk* p, size_t size)
{
    const size_t offset = AlignOffset(BlockOfChunk(p));
    p = ChunkPlus(p, offset);
    size -= offset;
    m->m_top = p;
    m->m_topSize = size;
    // The chunk before the top is in use or is the segment's start; a free one would have been
    // merged into the top. The size passed in must already leave out the foot.
    SetHead(p, size | kPrevInUseBit);
    // The foot's head has no in-use bits, in keeping with the free top in front of it.
    SetHead(ChunkPlus(p, size), kTopFootSize);
    // Loading the threshold here also turns the trim check back on after SysTrim has switched it
    // off.
    m->m_trimCheck = mparams.m_trimThreshold.load(std::memory_order_relaxed);
}

void* AcquireSystemMemory(size_t size)
{
    void* block = nullptr;
    return posix_memalign(&block, kChunkAlignment, size) == 0 ? block : nullptr;
}

void NoteSystemMemory(malloc_state* m, char* base, size_t size)
{
    // This bound only moves down, also for direct blocks, so every block the mspace has handed out
    // passes OkAddress, even after other memory has been given back.
    if (!m->m_leastAddress || base < m->m_leastAddress)
        m->m_leastAddress = base;
    m->m_footprint += size;
    if (m->m_footprint > m->m_maxFootprint)
        m->m_maxFootprint = m->m_footprint;
}

// Makes a new segment the one holding the top chunk. The old top keeps its
// space as a free chunk; the old segment's record goes into a chunk at its
// end, followed by fenceposts.
void AddSegment(malloc_state* m, char* base, size_t size, uint32_t flags)
{
    char* oldTop = (char*)m->m_top;
    // The old segment is looked up through the list, so this has to come before the head record is
    // overwritten below.
    SSegment* oldSegment = SegmentHolding(m, oldTop);
    char* oldEnd = oldSegment->m_base + oldSegment->m_size;
    const size_t recordSize = PadRequest(sizeof(SSegment));
    char* raw = oldEnd - (recordSize + 4 * kWordSize + kChunkAlignMask);
    char* aligned = raw + AlignOffset(raw + kBlockOffset);
    // If the space in front of the record would be too small for a free chunk, the record starts
    // at the old top itself and takes that space along. The foot kept behind every top makes sure
    // the record fits even when the top is nearly used up.
    char* recordChunk = aligned < oldTop + kMinChunkSize ? oldTop : aligned;
    SChunk* sp = (SChunk*)recordChunk;
    SSegment* record = (SSegment*)BlockOfChunk(sp);

    InitTop(m, (SChunk*)base, size - kTopFootSize);

    SetSizeAndPInUseOfInUse(m, sp, recordSize);
    *record = m->m_segments;
    // The head record in the state has just been copied into the old segment and now describes the
    // new one. The newest segment is therefore first in the list, and each older segment carries
    // its own record at its end.
    m->m_segments.m_base = base;
    m->m_segments.m_size = size;
    m->m_segments.m_flags = flags;
    m->m_segments.m_next = record;

    // The fenceposts overlap, each starting one word after the last, so every head word from the
    // record to the segment's end reads as in use.
    for (SChunk* p = ChunkPlus(sp, recordSize);;)
    {
        SChunk* next = ChunkPlus(p, kWordSize);
        SetHead(p, kFencepostHead);
        if ((char*)&next->m_head >= oldEnd)
            break;
        p = next;
    }

    if (recordChunk != oldTop)
    {
        SChunk* q = (SChunk*)oldTop;
        const size_t freeSize = size_t(recordChunk - oldTop);
        // Has to follow the write of the record chunk's head, which set the previous-in-use bit;
        // this clears it again, since the chunk in front is now free.
        SetFreeWithPInUse(q, freeSize, sp);
        InsertChunk(m, q, freeSize);
    }
}

// Gives back every older segment that holds nothing but one free chunk.
size_t ReleaseUnusedSegments(malloc_state* m)
{
    size_t released = 0;
    size_t segments = 0;
    // The walk starts behind the head record, so the newest segment, home of the top chunk, is not
    // considered.
    SSegment* pred = &m->m_segments;
    SSegment* s = pred->m_next;
    while (s)
    {
        char* base = s->m_base;
        const size_t size = s->m_size;
        // Read before the segment is freed, because the record s points to lies inside the segment
        // it describes.
        SSegment* next = s->m_next;
        ++segments;
        if ((s->m_flags & kSegmentSystem) && !(s->m_flags & kSegmentExtern))
        {
            // If the first chunk is free and reaches the reserved end, nothing else is in the
            // segment. The segment with the mspace's own state begins with that state's in-use
            // chunk and so does not qualify.
            SChunk* p = AlignAsChunk(base);
            const size_t chunkSize = ChunkSize(p);
            if (!IsInUse(p) && (char*)p + chunkSize >= base + size - kTopFootSize)
            {
                // The victim is in no bin and is simply forgotten. Any other chunk spanning a
                // segment is far above the small sizes, so it must be in the trees.
                if (p == m->m_dv)
                {
                    m->m_dv = nullptr;
                    m->m_dvSize = 0;
                }
                else
                    UnlinkLarge(m, p);
                // The mark goes before the memory does: once freed, the range may be handed to
                // another mspace, which marks it again.
                UnmarkSegment(base, size);
                std::free(base);
                released += size;
                m->m_footprint -= size;
                pred->m_next = next;
                s = next;
                continue;
            }
        }
        pred = s;
        s = next;
    }
    // Counts large releases until the next walk. Waiting for at least as many releases as there
    // are older segments keeps the average cost of the walks constant per release.
    m->m_releaseChecks = segments > kReleaseCheckRate ? segments : kReleaseCheckRate;
    return released;
}

int SysTrim(malloc_state* m, size_t pad)
{
    size_t released = 0;
    // The pad only has to be below the request limit; the top chunk itself is not shortened. What
    // goes back to the system is whole unused segments.
    if (pad < kMaxRequest && m->m_top)
    {
        released = ReleaseUnusedSegments(m);
        // Nothing could be released, so further growth of the top would only repeat the walk in
        // vain. The largest value stops that until InitTop reloads the threshold for a new
        // segment.
        if (released == 0 && m->m_topSize > m->m_trimCheck)
            m->m_trimCheck = kMaxSize;
    }
    return released != 0;
}

// --- Allocation ----------------------------------------------------------------

void* SplitTop(malloc_state* m, size_t nb)
{
    // Callers make sure nb is strictly smaller than the top, so the rest is not 0 and the mspace
    // keeps a top chunk.
    const size_t rest = m->m_topSize -= nb;
    SChunk* p = m->m_top;
    SChunk* r = m->m_top = ChunkPlus(p, nb);
    SetHead(r, rest | kPrevInUseBit);
    SetSizeAndPInUseOfInUse(m, p, nb);
    return BlockOfChunk(p);
}

// Uses chunk p (already unlinked) of the given size for nb bytes; a remainder
// becomes the designated victim or goes into the bins.
void* CarveChunk(malloc_state* m, SChunk* p, size_t size, size_t nb, bool remainderIsVictim)
{
    const size_t rest = size - nb;
    // A remainder too small to be a chunk stays with the block, so its usable size can exceed the
    // request.
    if (rest < kMinChunkSize)
        SetInUseAndPInUse(m, p, size);
    else
    {
        SetSizeAndPInUseOfInUse(m, p, nb);
        SChunk* r = ChunkPlus(p, nb);
        // The chunk behind needs no new flag: its previous chunk was free before the split and, as
        // the remainder, still is. Only its foot changes, to the new size.
        SetSizeAndPInUseOfFree(r, rest);
        if (remainderIsVictim)
            ReplaceVictim(m, r, rest);
        else
            InsertChunk(m, r, rest);
    }
    return BlockOfChunk(p);
}

// Smallest tree chunk for a small request.
void* TreeAllocSmall(malloc_state* m, size_t nb)
{
    // The tree map must not be empty, as the lowest bit of 0 is undefined; the caller tests it.
    // All sizes of the lowest filled bin are below those of higher bins, so the best fit is in
    // this one.
    SChunk* t = m->m_treeBins[LowestBit(m->m_treeMap)];
    SChunk* v = t;
    size_t rest = ChunkSize(t) - nb;
    // Everything under the 0 child is smaller than everything under the 1 child, so the smallest
    // chunk lies on this path. It need not be the last node, hence the comparison at each step.
    while ((t = LeftmostChild(t)))
    {
        const size_t r = ChunkSize(t) - nb;
        if (r < rest)
        {
            rest = r;
            v = t;
        }
    }
    UnlinkLarge(m, v);
    return CarveChunk(m, v, rest + nb, nb, true);
}

// Best-fitting tree chunk for a large request, used only when it fits better
// than the designated victim.
void* TreeAllocLarge(malloc_state* m, size_t nb)
{
    SChunk* v = nullptr;
    // The starting value is 2^64 - nb, which lets one unsigned comparison reject chunks that are
    // too small. With nb = 512 a chunk of 496 gives 2^64 - 16, which is not below 2^64 - 512.
    size_t rest = size_t(0) - nb;
    const unsigned index = TreeIndex(nb);
    SChunk* t = m->m_treeBins[index];
    if (t)
    {
        // Walk down the path of nb's size bits, remembering the deepest
        // subtree of larger sizes that was passed by.
        size_t bits = nb << TreeLeftShift(index);
        SChunk* larger = nullptr;
        for (;;)
        {
            const size_t r = ChunkSize(t) - nb;
            if (r < rest)
            {
                v = t;
                if ((rest = r) == 0)
                    break;
            }
            SChunk* right = t->m_child[1];
            t = t->m_child[(bits >> (kSizeBits - 1)) & 1];
            if (right && right != t)
                larger = right;
            if (!t)
            {
                t = larger;
                break;
            }
            bits <<= 1;
        }
    }
    // The request's own bin held nothing large enough. In a higher bin every chunk fits, so the
    // lowest one with chunks has the best fit.
    if (!t && !v)
    {
        const uint32_t above = m->m_treeMap & BitsAbove(index);
        if (above)
            t = m->m_treeBins[LowestBit(above)];
    }
    while (t)
    {
        const size_t r = ChunkSize(t) - nb;
        if (r < rest)
        {
            rest = r;
            v = t;
        }
        t = LeftmostChild(t);
    }
    // On a tie the victim wins and the caller goes on to use it. For 1024 bytes, a tree chunk of
    // 1200 leaves 176 and a victim of 1152 leaves 128, so the tree chunk stays where it is.
    if (!v || (m->m_dvSize >= nb && rest >= m->m_dvSize - nb))
        return nullptr;
    UnlinkLarge(m, v);
    return CarveChunk(m, v, rest + nb, nb, false);
}

// A request served from the bins, the designated victim or the top chunk.
void* AllocateFromSpace(malloc_state* m, size_t nb)
{
    if (IsSmall(nb))
    {
        unsigned index = SmallIndex(nb);
        const uint32_t bits = m->m_smallMap >> index;
        // Bit 0 stands for the exact bin and bit 1 for the next. For 48 bytes the index is 3; if
        // only bin 4 has chunks, bits & 3 is 2, the index goes up by one and a 64-byte chunk is
        // given whole.
        if (bits & 3)
        {
            // Exact fit, or one size up: the remainder would be too small to keep.
            index += ~bits & 1;
            SChunk* p = m->m_smallBins[index];
            const size_t size = SmallIndexSize(index);
            UnlinkSmall(m, p, size);
            SetInUseAndPInUse(m, p, size);
            return BlockOfChunk(p);
        }
        // A victim that is large enough is used before a larger bin chunk is split, which places
        // successive small blocks next to each other.
        if (nb > m->m_dvSize)
        {
            const uint32_t larger = m->m_smallMap & BitsFrom(index);
            if (larger)
            {
                const unsigned i = LowestBit(larger);
                SChunk* p = m->m_smallBins[i];
                const size_t size = SmallIndexSize(i);
                UnlinkSmall(m, p, size);
                return CarveChunk(m, p, size, nb, true);
            }
            // Every tree chunk is larger than any small request, so this cannot fail.
            if (m->m_treeMap)
                return TreeAllocSmall(m, nb);
        }
    }
    else if (m->m_treeMap)
    {
        if (void* block = TreeAllocLarge(m, nb))
            return block;
    }

    if (nb <= m->m_dvSize)
    {
        SChunk* p = m->m_dv;
        const size_t rest = m->m_dvSize - nb;
        // The rest stays the victim, so the next small request continues right behind this block.
        // A rest too small for a chunk goes out with the block and leaves no victim.
        if (rest >= kMinChunkSize)
        {
            SChunk* r = m->m_dv = ChunkPlus(p, nb);
            m->m_dvSize = rest;
            SetSizeAndPInUseOfFree(r, rest);
            SetSizeAndPInUseOfInUse(m, p, nb);
        }
        else
        {
            const size_t size = m->m_dvSize;
            m->m_dvSize = 0;
            m->m_dv = nullptr;
            SetInUseAndPInUse(m, p, size);
        }
        return BlockOfChunk(p);
    }
    // Strictly less, so that the top does not become empty.
    if (nb < m->m_topSize)
        return SplitTop(m, nb);
    return nullptr;
}

// A direct block of system memory for one large request.
void* DirectAlloc(malloc_state* m, size_t nb)
{
    const size_t size = PageAlign(nb + kDirectPadding);
    // True when the padding or the rounding wrapped around.
    if (size <= nb)
        return nullptr;
    char* base = (char*)AcquireSystemMemory(size);
    if (!base)
        return nullptr;
    *(size_t*)base = 0;
    const size_t offset = kDirectLeadSize + AlignOffset(base + kDirectLeadSize + kBlockOffset);
    SChunk* p = ChunkPlus(base, offset);
    const size_t chunkSize = size - offset - kDirectFootSize;
    // The offset lets DirectFree get back from the chunk to the start of the system block. The
    // head that follows has neither in-use bit, which is what marks the chunk as direct.
    SetPrevFoot(p, offset);
    SetHead(p, chunkSize);
    SChunk* fence = ChunkPlus(p, chunkSize);
    // The fence takes the place of a next chunk: its foot names the owner for mspace_of_block, and
    // its previous-in-use bit satisfies CheckInUseChunk.
    SetPrevFoot(fence, Footer(m));
    SetHead(fence, kFencepostHead);
    SetHead(ChunkPlus(fence, kWordSize), 0);
    NoteSystemMemory(m, base, size);
    return BlockOfChunk(p);
}

void DirectFree(malloc_state* m, SChunk* p)
{
    const size_t offset = PrevFoot(p);
    // Adds up to the size DirectAlloc took: with an offset of 16 and a foot of 32 the chunk was
    // made 48 bytes smaller than the block. InternalMemalign keeps the sum by adding to the offset
    // what it takes from the chunk.
    const size_t size = ChunkSize(p) + offset + kDirectFootSize;
    std::free((char*)p - offset);
    m->m_footprint -= size;
}

// Memory from the system: a direct block for large requests, otherwise a new
// segment that becomes the home of the top chunk.
void* SysAlloc(malloc_state* m, size_t nb, uint32_t flags)
{
    const bool direct = (flags & kFlagDirect) != 0;
    // A direct block needs both the mspace's permission and an existing top. If it cannot be had,
    // a merely large request goes on to try a segment, while one with the direct flag fails.
    if ((m->m_flags & kSpaceUseDirect) && m->m_topSize != 0 &&
        (direct || nb >= mparams.m_directThreshold.load(std::memory_order_relaxed)))
    {
        if (void* block = DirectAlloc(m, nb))
            return block;
    }
    if (!direct)
    {
        const size_t size = GranularityAlign(nb + kSysAllocPadding);
        if (size > nb)
        {
            if (char* base = (char*)AcquireSystemMemory(size))
            {
                NoteSystemMemory(m, base, size);
                AddSegment(m, base, size, kSegmentSystem);
                // The segment is marked before the first block from it is handed out.
                MarkSegment(base, size);
                if (nb < m->m_topSize)
                    return SplitTop(m, nb);
            }
        }
    }
    errno = ENOMEM;
    return nullptr;
}

// --- Release -------------------------------------------------------------------

// Returns chunk p (marked in use) to the free structures, merging it with
// free neighbours. Called with the lock held and the chunk checked.
void ReleaseChunk(malloc_state* m, SChunk* p)
{
    // Tries the left neighbour first, then the right one, and files the result. Releasing 64 bytes
    // between a free 32 and a free 128, neither the victim nor the top, gives 96, then 224, which
    // goes into small bin 14.
    size_t size = ChunkSize(p);
    SChunk* next = ChunkPlus(p, size);
    if (!IsPInUse(p))
    {
        const size_t prevSize = PrevFoot(p);
        SChunk* prev = ChunkMinus(p, prevSize);
        if (!OkAddress(m, prev))
            CorruptionError();
        size += prevSize;
        p = prev;
        // A left neighbour that is the victim is in no bin and stays the victim. If the chunk on
        // the right is in use, growing it finishes the release; otherwise the right side is merged
        // below.
        if (p != m->m_dv)
            UnlinkChunk(m, p, prevSize);
        else if ((Head(next) & kInUseBits) == kInUseBits)
        {
            m->m_dvSize = size;
            SetFreeWithPInUse(p, size, next);
            return;
        }
    }
    // The released chunk has been in use up to this point, so its right neighbour must still say
    // so.
    if (!(p < next && IsPInUse(next)))
        CorruptionError();

    if (!IsCInUse(next))
    {
        if (next == m->m_top)
        {
            const size_t topSize = m->m_topSize += size;
            m->m_top = p;
            SetHead(p, topSize | kPrevInUseBit);
            // The victim was merged in from the left and is now part of the top, so it must not be
            // offered a second time.
            if (p == m->m_dv)
            {
                m->m_dv = nullptr;
                m->m_dvSize = 0;
            }
            if (topSize > m->m_trimCheck)
                SysTrim(m, 0);
            return;
        }
        if (next == m->m_dv)
        {
            const size_t dvSize = m->m_dvSize += size;
            m->m_dv = p;
            SetSizeAndPInUseOfFree(p, dvSize);
            return;
        }
        const size_t nextSize = ChunkSize(next);
        size += nextSize;
        UnlinkChunk(m, next, nextSize);
        SetSizeAndPInUseOfFree(p, size);
        // The enlarged chunk is still the victim: it takes the new size and stays out of the bins.
        if (p == m->m_dv)
        {
            m->m_dvSize = size;
            return;
        }
    }
    else
        SetFreeWithPInUse(p, size, next);

    if (IsSmall(size))
        InsertSmall(m, p, size);
    else
    {
        InsertLarge(m, p, size);
        // Only releases that end in a tree bin count down, since a wholly free segment shows up as
        // one large chunk.
        if (--m->m_releaseChecks == 0)
            ReleaseUnusedSegments(m);
    }
}

// Checks an in-use chunk before it is released or resized: any failure ends
// the process.
void CheckInUseChunk(const malloc_state* m, const SChunk* p)
{
    if (!OkAddress(m, p) || !IsInUse(p))
        CorruptionError();
    const SChunk* next = NextChunk(p);
    if (!(p < next && IsPInUse(next)))
        CorruptionError();
}

// Frees every block of the deferred list, with the checks of a release.
// Called with the lock held.
__attribute__((noinline)) void FreeDeferred(malloc_state* m)
{
    // Takes the whole list in one exchange, so no single element is popped while others push. The
    // acquire pairs with the release in mspace_free_deferred and makes the links readable here.
    SDeferredBlock* block = m->m_deferred.exchange(nullptr, std::memory_order_acquire);
    while (block)
    {
        // Read first, because the release may write its own links over the block's contents.
        SDeferredBlock* next = block->m_next;
        mspace_free_held(m, block);
        block = next;
    }
}

// Splits an in-use chunk so that it keeps nb bytes; the rest is released.
void ShrinkInUse(malloc_state* m, SChunk* p, size_t nb)
{
    // The chunk must have at least nb bytes, or the difference wraps, and must not be direct,
    // since the rest goes to the bins.
    const size_t rest = ChunkSize(p) - nb;
    if (rest < kMinChunkSize)
        return;
    SetInUse(m, p, nb);
    SChunk* r = ChunkPlus(p, nb);
    // The rest is first made a proper in-use chunk because ReleaseChunk expects one; that way it
    // also merges with a free chunk on its right.
    SetInUse(m, r, rest);
    ReleaseChunk(m, r);
}

// --- Aligned and grouped allocation --------------------------------------------

// An alignment above 16 that is not a power of two rises to the next one.
size_t RaiseAlignment(size_t alignment)
{
    // A power of two has no bit in common with the number below it. 48 & 47 is 32, so 48 goes
    // through the loop and becomes 64.
    if (!(alignment & (alignment - 1)))
        return alignment;
    size_t a = kChunkAlignment << 1;
    while (a < alignment)
        a <<= 1;
    return a;
}

void* InternalMemalign(malloc_state* m, size_t alignment, size_t bytes, uint32_t flags)
{
    if (alignment <= kChunkAlignment)
        return mspace_malloc2(m, bytes, 0, flags);
    if (alignment > kMaxRequest)
    {
        errno = ENOMEM;
        return nullptr;
    }
    alignment = RaiseAlignment(alignment);
    if (bytes >= kMaxRequest - alignment)
    {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t nb = PadRequest(bytes);
    // Enough for nb bytes at the farthest aligned position, including a front piece of at least a
    // minimum chunk.
    const size_t request = nb + alignment + kMinChunkSize - kChunkOverhead;
    char* block = (char*)mspace_malloc2(m, request, 0, flags);
    if (!block)
        return nullptr;

    CSpaceLock lock(m);
    SChunk* p = ChunkOfBlock(block);
    if ((size_t)block % alignment != 0)
    {
        // Move the start forward to an aligned block, leaving at least a
        // minimum chunk in front to release.
        char* alignedBlock = (char*)(((size_t)block + alignment - 1) & ~(alignment - 1));
        char* br = (char*)ChunkOfBlock(alignedBlock);
        // A front piece too small to be a chunk could not be released, so the block then moves one
        // alignment further. With alignment 64 and a block ending in 0x10 the front is 48 bytes,
        // or 112 if 48 were too few.
        char* pos = size_t(br - (char*)p) >= kMinChunkSize ? br : br + alignment;
        SChunk* q = (SChunk*)pos;
        const size_t lead = size_t(pos - (char*)p);
        const size_t size = ChunkSize(p) - lead;
        // The front of a direct block cannot go into the bins. It is added to the offset instead,
        // so that DirectFree still finds the start.
        if (IsDirect(p))
        {
            SetPrevFoot(q, PrevFoot(p) + lead);
            SetHead(q, size);
        }
        else
        {
            SetInUse(m, q, size);
            SetInUse(m, p, lead);
            ReleaseChunk(m, p);
        }
        p = q;
    }
    if (!IsDirect(p) && ChunkSize(p) > nb + kMinChunkSize)
        ShrinkInUse(m, p, nb);
    return BlockOfChunk(p);
}

// Carves count blocks from one chunk. sizes is null when every block has
// elementSize bytes; clear asks for cleared blocks.
void** IndependentAlloc(malloc_state* m, size_t count, const size_t* sizes, size_t elementSize, bool clear,
                        void** blocks)
{
    size_t arraySize = 0;
    if (!blocks)
    {
        // With no array from the caller and nothing to carve, the result is a minimal block that
        // stands for an empty array and can be freed like any other.
        if (count == 0)
            return (void**)mspace_malloc2(m, 0, 0, 0);
        if (count > kMaxRequest / sizeof(void*))
            return nullptr;
        arraySize = PadRequest(count * sizeof(void*));
    }
    else if (count == 0)
        return blocks;

    size_t contentsSize = 0;
    if (!sizes)
    {
        // Dividing the limit avoids a product that could overflow. The loop for separate sizes
        // gets the same result by testing the sum after each addition.
        if (elementSize >= kMaxRequest || count > kMaxRequest / PadRequest(elementSize))
            return nullptr;
        contentsSize = count * PadRequest(elementSize);
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (sizes[i] >= kMaxRequest)
                return nullptr;
            contentsSize += PadRequest(sizes[i]);
            if (contentsSize >= kMaxRequest)
                return nullptr;
        }
    }
    const size_t total = contentsSize + arraySize;
    if (total >= kMaxRequest)
        return nullptr;

    // The whole group must come from a segment, never from a direct block.
    CSpaceLock lock(m);
    const uint32_t savedFlags = m->m_flags;
    m->m_flags &= ~kSpaceUseDirect;
    // The total already includes each chunk's overhead, and mspace_malloc2 pads once more, so one
    // overhead is taken off. It also locks again while this function holds the lock, so the lock
    // must let its holder in a second time.
    char* block = (char*)mspace_malloc2(m, total - kChunkOverhead, 0, 0);
    m->m_flags = (m->m_flags & ~kSpaceUseDirect) | (savedFlags & kSpaceUseDirect);
    if (!block)
        return nullptr;

    SChunk* p = ChunkOfBlock(block);
    size_t remaining = ChunkSize(p);
    // Has to come before the heads and footers of the single chunks are written, as it would wipe
    // them out. The pointer array at the end is left uncleared because it is filled below.
    if (clear)
        std::memset(block, 0, remaining - kChunkOverhead - arraySize);

    void** result = blocks;
    if (!result)
    {
        // The array is a chunk of its own behind the elements and takes any surplus of the big
        // chunk. It is freed separately from the blocks it lists.
        SChunk* arrayChunk = ChunkPlus(p, contentsSize);
        result = (void**)BlockOfChunk(arrayChunk);
        SetSizeAndPInUseOfInUse(m, arrayChunk, remaining - contentsSize);
        remaining = contentsSize;
    }
    for (size_t i = 0;; ++i)
    {
        result[i] = BlockOfChunk(p);
        if (i == count - 1)
        {
            // The last block takes what is left. If the caller supplied the array and the chunk
            // has 160 bytes for three elements of 48, the third gets 160 - 96 = 64. Every block
            // has its own head and footer and can be freed alone.
            SetSizeAndPInUseOfInUse(m, p, remaining);
            break;
        }
        const size_t size = sizes ? PadRequest(sizes[i]) : PadRequest(elementSize);
        remaining -= size;
        SetSizeAndPInUseOfInUse(m, p, size);
        p = ChunkPlus(p, size);
    }
    return result;
}

// --- Creation ------------------------------------------------------------------

constexpr size_t kStateChunkSize = PadRequest(sizeof(malloc_state));

malloc_state* InitUserState(char* base, size_t size)
{
    // The mspace lives in the first chunk of its own first segment, marked in use so that it is
    // neither merged nor given out. The top begins right behind it.
    SChunk* msp = AlignAsChunk(base);
    malloc_state* m = new (BlockOfChunk(msp)) malloc_state();
    SetHead(msp, kStateChunkSize | kInUseBits);
    m->m_segments.m_base = m->m_leastAddress = base;
    m->m_segments.m_size = m->m_footprint = m->m_maxFootprint = size;
    m->m_magic = mparams.m_magic.load(std::memory_order_relaxed);
    m->m_releaseChecks = kReleaseCheckRate;
    m->m_flags = mparams.m_defaultFlags | kSpaceNonContiguous;
    SChunk* first = ChunkPlus(msp, kStateChunkSize);
    InitTop(m, first, size_t((base + size) - (char*)first) - kTopFootSize);
    return m;
}

} // namespace

// --- Public operations ---------------------------------------------------------

void init_mparams()
{
    // The acquire pairs with the release store of the magic, so a thread that sees a nonzero magic
    // also sees the other parameters. That is why the magic is stored last.
    if (mparams.m_magic.load(std::memory_order_acquire) != 0)
        return;
    SpinAcquire(malloc_global_mutex);
    if (mparams.m_magic.load(std::memory_order_relaxed) == 0)
    {
        const long page = sysconf(_SC_PAGESIZE);
        // PageAlign masks with the page size and so needs a power of two.
        if (page <= 0 || (page & (page - 1)) != 0)
            std::abort();
        mparams.m_pageSize = size_t(page);
        mmapped_granularity = size_t(page);
        mparams.m_granularity.store(kDefaultGranularity, std::memory_order_relaxed);
        mparams.m_directThreshold.store(kDefaultDirectThreshold, std::memory_order_relaxed);
        mparams.m_trimThreshold.store(kDefaultTrimThreshold, std::memory_order_relaxed);
        mparams.m_defaultFlags = kSpaceUseDirect | kSpaceUseLock | kSpaceNonContiguous;
        // Differs between runs, never 0 and never a multiple of 16.
        uint32_t magic = uint32_t(std::time(nullptr)) ^ 0x55555555u;
        // A state's address is a multiple of 16, so every footer ends in 8 and cannot equal a free
        // chunk's size, which is a multiple of 16.
        magic = (magic & ~uint32_t(15)) | 8;
        mparams.m_magic.store(magic, std::memory_order_release);
    }
    SpinRelease(malloc_global_mutex);
}

malloc_state* mspace_of_block(const void* block)
{
    // Meaningful only while the block is in use: after a release the same word can hold the free
    // chunk's size instead.
    const SChunk* p = ChunkOfBlock(block);
    return (malloc_state*)(PrevFoot(NextChunk(p)) ^ mparams.m_magic.load(std::memory_order_relaxed));
}

mspace create_mspace(size_t capacity, int locked)
{
    init_mparams();
    if (capacity >= kMaxRequest - (kStateChunkSize + kTopFootSize + mparams.m_pageSize))
        return nullptr;
    // A capacity of 0 asks for one granule, state and foot included. Any other capacity is usable
    // space, with these two added to it.
    const size_t request = capacity == 0 ? mparams.m_granularity.load(std::memory_order_relaxed)
                                         : capacity + kTopFootSize + kStateChunkSize;
    const size_t size = GranularityAlign(request);
    char* base = (char*)AcquireSystemMemory(size);
    if (!base)
        return nullptr;
    malloc_state* m = InitUserState(base, size);
    m->m_segments.m_flags = kSegmentSystem;
    MarkSegment(base, size);
    if (!locked)
        m->m_flags &= ~kSpaceUseLock;
    return m;
}

mspace create_mspace_with_base(void* base, size_t capacity, int locked)
{
    init_mparams();
    if (capacity <= kStateChunkSize + kTopFootSize ||
        capacity >= kMaxRequest - (kStateChunkSize + kTopFootSize + mparams.m_pageSize))
        return nullptr;
    malloc_state* m = InitUserState((char*)base, capacity);
    // The memory stays the caller's: an extern segment is not marked and is not freed by trimming
    // or by destroy_mspace. The capacity here includes the state and the foot. When it runs out,
    // the mspace grows by system segments.
    m->m_segments.m_flags = kSegmentExtern;
    if (!locked)
        m->m_flags &= ~kSpaceUseLock;
    return m;
}

size_t destroy_mspace(mspace msp)
{
    malloc_state* m = (malloc_state*)msp;
    // No lock is taken, so no other thread may be using the mspace at this point.
    CheckMagic(m);
    size_t freed = 0;
    // The head record lives in the state, which goes with its own segment: walk
    // a copy.
    SSegment head = m->m_segments;
    for (SSegment* s = &head; s;)
    {
        char* base = s->m_base;
        const size_t size = s->m_size;
        const uint32_t flags = s->m_flags;
        s = s->m_next;
        if ((flags & kSegmentSystem) && !(flags & kSegmentExtern))
        {
            UnmarkSegment(base, size);
            std::free(base);
            freed += size;
        }
    }
    return freed;
}

void* mspace_malloc(mspace msp, size_t bytes) { return mspace_malloc2(msp, bytes, 0, 0); }

void* mspace_malloc2(mspace msp, size_t bytes, size_t alignment, uint32_t flags)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    if (alignment > kChunkAlignment)
        return InternalMemalign(m, alignment, bytes, flags);
    if (bytes >= kMaxRequest)
    {
        errno = ENOMEM;
        return nullptr;
    }
    void* block;
    {
        CSpaceLock lock(m);
        const size_t nb = PadRequest(bytes);
        // A request with the direct flag skips the free chunks and goes straight to the system.
        block = (flags & kFlagDirect) ? nullptr : AllocateFromSpace(m, nb);
        if (!block)
            block = SysAlloc(m, nb, flags);
    }
    // Runs after the lock is dropped, so clearing a large block does not hold up other threads.
    // The whole usable size is cleared, not just the requested bytes, because a later zero-filling
    // resize clears only from the old usable size on.
    if (block && (flags & kFlagZeroFill))
        std::memset(block, 0, mspace_usable_size(block));
    return block;
}

void mspace_free(mspace, void* block)
{
    if (!block)
        return;
    // The footer names the owner and the mspace passed in is ignored, so a block goes back to
    // where it came from whatever handle the caller has.
    malloc_state* m = mspace_of_block(block);
    CheckMagic(m);
    CSpaceLock lock(m);
    mspace_free_held(m, block);
}

void mspace_free_held(mspace msp, void* block)
{
    // The caller holds the lock and must pass the block's real owner, which is not looked up here.
    malloc_state* m = (malloc_state*)msp;
    SChunk* p = ChunkOfBlock(block);
    CheckInUseChunk(m, p);
    if (IsDirect(p))
        DirectFree(m, p);
    else
        ReleaseChunk(m, p);
}

void mspace_free_deferred(mspace msp, SDeferredBlock* first, SDeferredBlock* last)
{
    malloc_state* m = (malloc_state*)msp;
    // Puts a ready-linked chain in front of the list without the lock. A failed exchange reloads
    // head, so the loop links last to it again. The blocks still count as in use until the next
    // Lock takes them in, and they must all belong to this mspace.
    SDeferredBlock* head = m->m_deferred.load(std::memory_order_relaxed);
    do
        last->m_next = head;
    while (!m->m_deferred.compare_exchange_weak(head, first, std::memory_order_release, std::memory_order_relaxed));
}

void* mspace_calloc(mspace msp, size_t count, size_t size)
{
    size_t bytes;
    // An overflowing product becomes the largest size, which mspace_malloc2 refuses. Without the
    // test, 2^33 elements of 2^31 bytes would wrap to 0 and yield a tiny block.
    if (__builtin_mul_overflow(count, size, &bytes))
        bytes = kMaxSize;
    return mspace_malloc2(msp, bytes, 0, kFlagZeroFill);
}

void* mspace_realloc(mspace msp, void* block, size_t bytes) { return mspace_realloc2(msp, block, bytes, 0, 0); }

void* mspace_realloc2(mspace msp, void* block, size_t bytes, size_t alignment, uint32_t flags)
{
    if (!block)
        return mspace_malloc2(msp, bytes, alignment, flags);
    // Growth and moves happen in the owner of the block, not in the mspace passed in; that one
    // serves only when there is no old block.
    malloc_state* m = mspace_of_block(block);
    CheckMagic(m);
    if (bytes >= kMaxRequest)
    {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t oldUsable = mspace_usable_size(block);
    const size_t nb = PadRequest(bytes);
    // A block that does not meet a requested alignment must move.
    const bool placeFits = alignment <= kChunkAlignment || alignment > kMaxRequest ||
                           ((size_t)block & (RaiseAlignment(alignment) - 1)) == 0;
    bool kept = false;
    if (placeFits)
    {
        CSpaceLock lock(m);
        SChunk* p = ChunkOfBlock(block);
        CheckInUseChunk(m, p);
        const size_t size = ChunkSize(p);
        if (IsDirect(p))
        {
            // Kept unless it would shrink below a large chunk or keep more
            // than twice the granularity spare.
            kept = !IsSmall(nb) && size >= nb + kWordSize &&
                   size - nb <= (mparams.m_granularity.load(std::memory_order_relaxed) << 1);
        }
        else if (size >= nb)
        {
            ShrinkInUse(m, p, nb);
            kept = true;
        }
        else if (NextChunk(p) == m->m_top && size + m->m_topSize > nb)
        {
            // Grows in place by taking the missing bytes from the top. A chunk of 64 next to a top
            // of 4096, resized to 128, leaves a top of 64 + 4096 - 128 = 4032.
            const size_t topSize = size + m->m_topSize - nb;
            SetInUse(m, p, nb);
            SChunk* top = ChunkPlus(p, nb);
            SetHead(top, topSize | kPrevInUseBit);
            m->m_top = top;
            m->m_topSize = topSize;
            kept = true;
        }
    }
    if (kept)
    {
        const size_t newUsable = mspace_usable_size(block);
        if ((flags & kFlagZeroFill) && newUsable > oldUsable)
            std::memset((char*)block + oldUsable, 0, newUsable - oldUsable);
        return block;
    }
    // The old block has not been touched and remains the caller's; the same holds if the new
    // allocation below fails.
    if (flags & kFlagNeverMove)
        return nullptr;

    // Zero filling is left out here because the copy would overwrite most of it; only the part
    // beyond the old contents is cleared afterwards.
    const uint32_t innerFlags = flags & ~kFlagZeroFill;
    void* moved = alignment > kChunkAlignment ? InternalMemalign(m, alignment, bytes, innerFlags)
                                              : mspace_malloc2(m, bytes, 0, innerFlags);
    if (!moved)
        return nullptr;
    // The smaller of the two sizes, so the copy neither reads past the old block nor writes past
    // the request.
    std::memcpy(moved, block, oldUsable < bytes ? oldUsable : bytes);
    mspace_free(m, block);
    const size_t newUsable = mspace_usable_size(moved);
    if ((flags & kFlagZeroFill) && newUsable > oldUsable)
        std::memset((char*)moved + oldUsable, 0, newUsable - oldUsable);
    return moved;
}

void* mspace_memalign(mspace msp, size_t alignment, size_t bytes)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    return InternalMemalign(m, alignment, bytes, 0);
}

void** mspace_independent_calloc(mspace msp, size_t count, size_t size, void** blocks)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    return IndependentAlloc(m, count, nullptr, size, true, blocks);
}

void** mspace_independent_comalloc(mspace msp, size_t count, const size_t* sizes, void** blocks)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    return IndependentAlloc(m, count, sizes, 0, false, blocks);
}

int mspace_trim(mspace msp, size_t pad)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    CSpaceLock lock(m);
    return SysTrim(m, pad);
}

void mspace_malloc_stats(mspace msp)
{
    const struct mallinfo info = mspace_mallinfo(msp);
    const malloc_state* m = (const malloc_state*)msp;
    std::fprintf(stderr, "max system bytes = %10lu\n", (unsigned long)info.usmblks);
    std::fprintf(stderr, "system bytes     = %10lu\n", (unsigned long)m->m_footprint);
    std::fprintf(stderr, "in use bytes     = %10lu\n", (unsigned long)info.uordblks);
}

size_t mspace_footprint(mspace msp)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    return m->m_footprint;
}

size_t mspace_max_footprint(mspace msp)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    return m->m_maxFootprint;
}

struct mallinfo mspace_mallinfo(mspace msp)
{
    malloc_state* m = (malloc_state*)msp;
    CheckMagic(m);
    struct mallinfo info = {};
    CSpaceLock lock(m);
    // The lock above has already taken in the deferred releases, so they count as free in these
    // figures.
    if (!m->m_top)
        return info;
    size_t freeChunks = 1; // the top
    // The walk below stops at the top chunk, so the top and its foot are counted here.
    size_t freeBytes = m->m_topSize + kTopFootSize;
    size_t sum = freeBytes;
    for (SSegment* s = &m->m_segments; s; s = s->m_next)
    {
        // Follows the chunks from the segment's first one and ends at the top in the newest
        // segment and at the first fencepost in an older one.
        for (SChunk* q = AlignAsChunk(s->m_base);
             (char*)q >= s->m_base && (char*)q < s->m_base + s->m_size && q != m->m_top && Head(q) != kFencepostHead;
             q = NextChunk(q))
        {
            const size_t size = ChunkSize(q);
            sum += size;
            if (!IsInUse(q))
            {
                freeBytes += size;
                ++freeChunks;
            }
        }
    }
    info.arena = sum;
    info.ordblks = freeChunks;
    // What the walk did not meet: direct blocks and the fenceposts of older segments.
    info.hblkhd = m->m_footprint - sum;
    info.usmblks = m->m_maxFootprint;
    info.uordblks = m->m_footprint - freeBytes;
    info.fordblks = freeBytes;
    info.keepcost = m->m_topSize;
    return info;
}

size_t mspace_usable_size(const void* block)
{
    if (!block)
        return 0;
    const SChunk* p = ChunkOfBlock(block);
    if (!IsInUse(p))
        return 0;
    // Includes any remainder that was too small to split off, so the result can be larger than the
    // request.
    return ChunkSize(p) - (IsDirect(p) ? kDirectChunkOverhead : kChunkOverhead);
}

size_t dlmalloc_usable_size(const void* block) { return mspace_usable_size(block); }

int mspace_mallopt(int parameter, int value)
{
    init_mparams();
    // These settings are shared by all mspaces; -1 stands for the largest value. Granularity and
    // direct threshold are read at each use, but an mspace picks up a new trim threshold only when
    // InitTop runs.
    const size_t v = value == -1 ? kMaxSize : size_t(value);
    switch (parameter)
    {
        case -1: mparams.m_trimThreshold.store(v, std::memory_order_relaxed); return 1;
        case -2:
            // GranularityAlign masks with this value, so it has to be a power of two. That also
            // refuses -1, which has all bits set.
            if (v >= mparams.m_pageSize && (v & (v - 1)) == 0)
            {
                mparams.m_granularity.store(v, std::memory_order_relaxed);
                return 1;
            }
            return 0;
        case -3: mparams.m_directThreshold.store(v, std::memory_order_relaxed); return 1;
    }
    return 0;
}

int mspace_track_large_chunks(mspace msp, int enable)
{
    malloc_state* m = (malloc_state*)msp;
    CSpaceLock lock(m);
    // Tracking means turning direct blocks off, so that large requests come from segments too. The
    // result is 1 if they were already off. Direct blocks handed out before the change stay valid,
    // as their release does not look at this flag.
    const int wasClear = (m->m_flags & kSpaceUseDirect) == 0;
    if (!enable)
        m->m_flags |= kSpaceUseDirect;
    else
        m->m_flags &= ~kSpaceUseDirect;
    return wasClear;
}

} // namespace nedalloc
