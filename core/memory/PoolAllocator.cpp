// Thread-caching pool allocator over memory spaces.
#include "core/memory/PoolAllocator.h"

#include "core/memory/SegmentMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

namespace nedalloc
{

constinit nedpool_t syspool;
constinit std::atomic<size_t> leastusedaddress{0};
constinit std::atomic<size_t> largestusedblock{0};

void* (*sysmalloc)(size_t) = std::malloc;
void* (*syscalloc)(size_t, size_t) = std::calloc;
void* (*sysrealloc)(void*, size_t) = std::realloc;
void (*sysfree)(void*) = std::free;
size_t (*sysblksize)(void*) = malloc_usable_size;

namespace
{

// Flags that keep a request away from the thread cache: bits 1 to 15.
constexpr uint32_t kCacheBypassFlags = 0xFFFE;
constexpr size_t kDestroyedSlot = 0xDEADBEEF;

// The pools made by nedcreatepool, guarded by poollistlock.
struct SPoolList
{
    size_t m_capacity;
    size_t m_length;
    nedpool_t* m_pools[1]; // m_capacity + 1 entries; the one after the last pool stays null
};
constexpr size_t kPoolListGrowth = 16;

constinit spinlock_t poollistlock;
constinit SPoolList* poollist = nullptr;

// The calling thread's value of the system pool's key and the cache it names,
// kept beside the key so that the common lookup needs no library call.
// Written only together with the key.
thread_local intptr_t t_sysPoolValue = 0;
thread_local threadcache_t* t_sysPoolCache = nullptr;

constexpr size_t PoolListBytes(size_t capacity) { return sizeof(SPoolList) + capacity * sizeof(nedpool_t*); }

void ThreadEnded(void* value);

// --- Pool set-up ---------------------------------------------------------------

bool InitPool(nedpool_t* pool, size_t capacity, int maxSpaces)
{
    init_mparams();
    SpinAcquire(malloc_global_mutex);
    if (pool->m_maxSpaces.load(std::memory_order_relaxed) != 0)
    {
        SpinRelease(malloc_global_mutex);
        return true;
    }
    pool->m_lock.m_count = 0;
    pool->m_lock.m_owner.store(0, std::memory_order_relaxed);
    pool->m_lock.m_word.store(0, std::memory_order_relaxed);
    if (pthread_key_create(&pool->m_cacheKey, ThreadEnded) != 0)
    {
        if (pool == &syspool)
            std::abort();
        SpinRelease(malloc_global_mutex);
        return false;
    }
    malloc_state* first = (malloc_state*)create_mspace(capacity, 1);
    if (!first)
    {
        if (pool == &syspool || pthread_key_delete(pool->m_cacheKey) != 0)
            std::abort();
        SpinRelease(malloc_global_mutex);
        return false;
    }
    first->m_pool = pool;
    pool->m_spaces[0].store(first, std::memory_order_release);
    const int limit = maxSpaces > kPoolMaxSpaces ? kPoolMaxSpaces : maxSpaces <= 0 ? kSysPoolSpaces : maxSpaces;
    pool->m_maxSpaces.store(limit, std::memory_order_release);
    SpinRelease(malloc_global_mutex);
    return true;
}

// A null pool is the system pool, set up on first use.
inline nedpool_t* ResolvePool(nedpool_t* pool)
{
    if (pool)
        return pool;
    if (__builtin_expect(syspool.m_maxSpaces.load(std::memory_order_acquire) == 0, 0))
        InitPool(&syspool, 0, -1);
    return &syspool;
}

// --- Thread lookup -------------------------------------------------------------

inline intptr_t ThreadValue(nedpool_t* pool)
{
    return pool == &syspool ? t_sysPoolValue : (intptr_t)pthread_getspecific(pool->m_cacheKey);
}

void SetThreadValue(nedpool_t* pool, intptr_t value)
{
    if (pthread_setspecific(pool->m_cacheKey, (void*)value) != 0)
        std::abort();
    if (pool == &syspool)
    {
        t_sysPoolValue = value;
        t_sysPoolCache = value > 0 ? pool->m_caches[value - 1] : nullptr;
    }
}

inline int SpaceCount(nedpool_t* pool)
{
    int n = 0;
    while (pool->m_spaces[n].load(std::memory_order_acquire))
        ++n;
    return n;
}

// Where the calling thread allocates: its cache (null when it has none) and
// the mspace it goes to first.
struct SThreadPlace
{
    threadcache_t* m_cache;
    int m_space;
};

threadcache_t* AllocCache(nedpool_t* pool);

// Slow path of the lookup: the thread's first use of the pool.
SThreadPlace GetThreadCache_cold1(nedpool_t* pool)
{
    if (threadcache_t* cache = AllocCache(pool))
        return {cache, cache->m_space};
    SetThreadValue(pool, -1);
    return {nullptr, 0};
}

inline SThreadPlace LookupThread(nedpool_t* pool)
{
    if (pool == &syspool && t_sysPoolCache)
        return {t_sysPoolCache, t_sysPoolCache->m_space};
    const intptr_t value = ThreadValue(pool);
    if (__builtin_expect(value > 0, 1))
    {
        threadcache_t* cache = pool->m_caches[value - 1];
        return {cache, cache->m_space};
    }
    if (value < 0)
        return {nullptr, int(-value - 1)};
    return GetThreadCache_cold1(pool);
}

void WidenBounds(malloc_state* m, const void* block);

// A cache whose thread ended: it keeps its slot and its blocks for the next
// thread that needs a cache.
inline bool IsParked(const threadcache_t* cache)
{
    return cache && (size_t)cache != kDestroyedSlot && cache->m_ownerThread == 0;
}

threadcache_t* AllocCache(nedpool_t* pool)
{
    SpinAcquire(pool->m_lock);
    // A new thread takes over the cache of one that ended, blocks and all:
    // its first requests are served from what the other thread left instead
    // of from the mspaces, and those blocks never go back through them.
    for (int parked = 0; parked < kThreadCacheSlots; ++parked)
    {
        threadcache_t* cache = pool->m_caches[parked];
        if (!IsParked(cache))
            continue;
        cache->m_ownerThread = pthread_self();
        SpinRelease(pool->m_lock);
        SetThreadValue(pool, parked + 1);
        return cache;
    }
    int slot = 0;
    while (slot < kThreadCacheSlots && pool->m_caches[slot])
        ++slot;
    if (slot == kThreadCacheSlots)
    {
        SpinRelease(pool->m_lock);
        return nullptr;
    }
    malloc_state* first = pool->m_spaces[0].load(std::memory_order_acquire);
    threadcache_t* cache =
        (threadcache_t*)mspace_malloc2(first, sizeof(threadcache_t), alignof(threadcache_t), kFlagZeroFill);
    if (!cache)
    {
        SpinRelease(pool->m_lock);
        return nullptr;
    }
    // The mspace's least address is written under its lock by whoever grows it.
    SpinAcquire(first->m_lock);
    WidenBounds(first, cache);
    SpinRelease(first->m_lock);
    pool->m_caches[slot] = cache;
    const pthread_t self = pthread_self();
    cache->m_ownerThread = self;
    const int handle = int(uint32_t(size_t(self)));
    cache->m_space = int((handle < 0 ? -int64_t(handle) : int64_t(handle)) % SpaceCount(pool));
    SpinRelease(pool->m_lock);
    SetThreadValue(pool, slot + 1);
    return cache;
}

// --- Ownership bounds ----------------------------------------------------------

void WidenBounds(malloc_state* m, const void* block)
{
    const size_t least = (size_t)m->m_leastAddress;
    size_t current = leastusedaddress.load(std::memory_order_relaxed);
    while ((current == 0 || current > least) &&
           !leastusedaddress.compare_exchange_weak(current, least, std::memory_order_relaxed))
    {
    }
    const size_t usable = mspace_usable_size(block);
    current = largestusedblock.load(std::memory_order_relaxed);
    if (current == 0 || current < usable)
    {
        const size_t page = mparams.m_pageSize;
        const size_t bound = (usable + page) & ~(page - 1);
        while ((current == 0 || current < bound) &&
               !largestusedblock.compare_exchange_weak(current, bound, std::memory_order_relaxed))
        {
        }
    }
}

// Reads a word next to a block. For a foreign block that may be another
// allocator's bookkeeping, which the address sanitizer would take for an
// overflow.
__attribute__((no_sanitize("address"))) inline size_t LoadWord(const char* at)
{
    return __atomic_load_n((const size_t*)at, __ATOMIC_RELAXED);
}

__attribute__((no_sanitize("address"))) inline uint32_t LoadSpaceMagic(size_t space)
{
    return ((const malloc_state*)space)->m_magic;
}

// Usable size of a block the pool handed out, 0 for any other pointer. An
// ordinary chunk lying in granules wholly held by mspace segments needs only
// its head: no other allocator's block can be there. Elsewhere the footer
// must name an mspace carrying the magic value, and the next chunk's head
// must agree that this one is in use.
__attribute__((no_sanitize("address"), always_inline)) inline size_t OwnedUsableSize(const void* block, uint32_t flags)
{
    const char* mem = (const char*)block;
    const bool known = (flags & kFlagKnownOwn) != 0;
    if (!known &&
        (((size_t)mem & kChunkAlignMask) != 0 || (size_t)mem < leastusedaddress.load(std::memory_order_relaxed)))
        return 0;
    const size_t head = LoadWord(mem - kWordSize);
    const size_t inUse = head & kInUseBits;
    const size_t size = head & ~kHeadFlagBits;
    if (inUse == kPrevInUseBit)
        return 0;
    const size_t overhead = inUse ? kChunkOverhead : kDirectChunkOverhead;
    if (size <= overhead)
        return 0;
    const size_t usable = size - overhead;
    if (known)
        return usable;
    if ((head & kReservedBit) || usable > largestusedblock.load(std::memory_order_relaxed))
        return 0;
    if (inUse && InMarkedSegments(mem, mem + size - kWordSize))
        return usable;
    if (inUse)
    {
        const size_t nextHead = LoadWord(mem + size - kWordSize);
        if (!(nextHead & kPrevInUseBit) || (nextHead & kReservedBit))
            return 0;
    }
    const size_t magic = mparams.m_magic.load(std::memory_order_relaxed);
    const size_t footer = LoadWord(mem + size - 2 * kWordSize);
    const size_t owner = footer ^ magic;
    if ((owner & kChunkAlignMask) != 0 || owner < leastusedaddress.load(std::memory_order_relaxed) || footer == magic ||
        LoadSpaceMagic(owner) != magic)
        return 0;
    return usable;
}

// --- The thread cache ----------------------------------------------------------

// Bin of a size of 16 or more: bin i covers 16 << i up to 32 << i.
inline unsigned CacheBin(size_t size) { return unsigned(31 - __builtin_clz(unsigned(size >> 4))); }

// Serves a request of at most 8192 bytes from the cache; rounds size up to
// its bin size.
inline void* CacheMalloc(threadcache_t* cache, size_t& size, uint32_t flags)
{
    unsigned bin = CacheBin(size);
    if (size > (size_t(16) << bin))
        ++bin;
    size = size_t(16) << bin;
    cacheblock_t** slot = &cache->m_bins[bin];
    cacheblock_t* block = *slot;
    if (!block && bin < kThreadCacheBins - 1)
        block = *++slot;
    ++cache->m_allocations;
    if (!block)
        return nullptr;
    cacheblock_t* older = block->m_next;
    *slot = older;
    // The next request of this bin reads the new head's link.
    __builtin_prefetch(older);
    ++cache->m_hits;
    cache->m_cachedBytes -= uint32_t(16) << (slot - cache->m_bins);
    if (flags & kFlagZeroFill)
        std::memset(block, 0, size);
    return block;
}

// Gives cached blocks back to their mspaces without taking their locks: the
// blocks of each mspace are chained and handed over in one step, and the next
// holder of the mspace's lock frees them. Cleaning a cache then costs its
// thread no waiting on other threads' mspaces and no walk of their free
// structures.
class CSpaceReleaser
{
public:
    CSpaceReleaser() = default;
    CSpaceReleaser(const CSpaceReleaser&) = delete;
    CSpaceReleaser& operator=(const CSpaceReleaser&) = delete;
    ~CSpaceReleaser()
    {
        for (unsigned i = 0; i < m_used; ++i)
            HandOver(m_chains[i]);
    }

    void Release(cacheblock_t* block)
    {
        malloc_state* m = mspace_of_block(block);
        SChain* chain = ChainOf(m);
        if (!chain)
        {
            // A space whose magic value is wrong is left to the release,
            // which ends the process for it.
            if (m->m_magic != mparams.m_magic.load(std::memory_order_relaxed))
            {
                mspace_free(nullptr, block);
                return;
            }
            if (m_used == kChains)
                HandOver(m_chains[--m_used]);
            chain = &m_chains[m_used++];
            *chain = {m, nullptr, nullptr};
        }
        SDeferredBlock* entry = (SDeferredBlock*)block;
        entry->m_next = nullptr;
        if (chain->m_last)
            chain->m_last->m_next = entry;
        else
            chain->m_first = entry;
        chain->m_last = entry;
    }

private:
    static constexpr unsigned kChains = 8;

    struct SChain
    {
        malloc_state* m_space;
        SDeferredBlock* m_first;
        SDeferredBlock* m_last;
    };

    SChain* ChainOf(const malloc_state* m)
    {
        for (unsigned i = 0; i < m_used; ++i)
        {
            if (m_chains[i].m_space == m)
                return &m_chains[i];
        }
        return nullptr;
    }

    static void HandOver(const SChain& chain) { mspace_free_deferred(chain.m_space, chain.m_first, chain.m_last); }

    SChain m_chains[kChains];
    unsigned m_used = 0;
};

// Starts fetching the line of a cached block's footer, which its release
// reads to find its mspace; for a block released by another thread than the
// one that allocated it, that line is usually in the other thread's cache.
inline void PrefetchFooter(const cacheblock_t* block)
{
    const size_t head = LoadWord((const char*)block - kWordSize);
    __builtin_prefetch((const char*)block + (head & ~kHeadFlagBits) - 2 * kWordSize);
}

// Empties the cache of every block cached at least age releases ago; age 0
// empties it. A bin runs from newest to oldest and the clock counts every
// block cached, so at most age blocks of all bins are newer than age:
// finding where each bin is cut walks no more than those.
void RemoveCacheEntries(threadcache_t* cache, uint32_t age)
{
    if (!cache->m_cachedBytes)
        return;
    CSpaceReleaser releaser;
    for (int bin = 0; bin < kThreadCacheBins; ++bin)
    {
        cacheblock_t** cut = &cache->m_bins[bin];
        while (*cut && cache->m_frees - (*cut)->m_stamp < age)
            cut = &(*cut)->m_next;
        cacheblock_t* block = *cut;
        *cut = nullptr;
        while (block)
        {
            // The release reuses the block's first word: read the link first.
            cacheblock_t* older = block->m_next;
            if (older)
                PrefetchFooter(older);
            cache->m_cachedBytes -= uint32_t(16) << bin;
            releaser.Release(block);
            block = older;
        }
    }
}

// Out of line: the release that may end in it then needs no frame.
__attribute__((noinline)) void ReleaseFreeInCache(threadcache_t* cache)
{
    for (uint32_t age = 128; cache->m_cachedBytes >= kThreadCacheMaxFree && age >= 1; age >>= 1)
        RemoveCacheEntries(cache, age);
}

// Out of line, so that the release that checks for it needs no frame.
[[noreturn]] __attribute__((noinline, cold)) void FreedTwice(void* block)
{
    std::fprintf(stderr, "nedmalloc: Attempt to free already freed memory block %p - aborting!\n", block);
    std::abort();
}

// Puts a released block with usable size 32 to 8192 into the cache.
inline void CacheFree(threadcache_t* cache, void* block, size_t usable)
{
    const unsigned bin = CacheBin(usable);
    cacheblock_t** slot = &cache->m_bins[bin];
    cacheblock_t* entry = (cacheblock_t*)block;
    if (__builtin_expect(*slot == entry, 0))
        FreedTwice(block);
    entry->m_next = *slot;
    entry->m_stamp = ++cache->m_frees;
    *slot = entry;
    cache->m_cachedBytes += uint32_t(16) << bin;
    if (cache->m_cachedBytes >= kThreadCacheMaxFree)
        ReleaseFreeInCache(cache);
}

inline bool CachedOnRelease(size_t usable) { return usable >= kPoolMinRequest && usable <= kThreadCacheMaxUsable; }

// Releases a block: into the thread's cache when it has one and the block
// fits, otherwise to its mspace.
inline void ReleaseBlock(threadcache_t* cache, void* block, size_t usable)
{
    if (cache && CachedOnRelease(usable))
        CacheFree(cache, block, usable);
    else
        mspace_free(nullptr, block);
}

inline bool UsesCache(const SThreadPlace& place, size_t size, size_t alignment, uint32_t flags)
{
    return place.m_cache && alignment <= kChunkAlignment && !(flags & kCacheBypassFlags) &&
           size <= kThreadCacheMaxRequest;
}

// Gives a thread's cache up: the thread keeps its mspace and runs without a
// cache from then on.
void GiveBackCache(nedpool_t* pool, int slot)
{
    threadcache_t* cache = pool->m_caches[slot];
    SetThreadValue(pool, -(intptr_t(cache->m_space) + 1));
    RemoveCacheEntries(cache, 0);
    cache->m_space = -1;
    cache->m_ownerThread = 0;
    mspace_free(nullptr, cache);
    SpinAcquire(pool->m_lock);
    pool->m_caches[slot] = nullptr;
    SpinRelease(pool->m_lock);
}

// How many caches of ended threads may keep their blocks; a thread that ends
// beyond them empties its cache into the mspaces first.
constexpr int kParkedCachesWithBlocks = 8;

// Leaves an ending thread's cache in its slot, without owner, for the next
// thread that starts. The thread runs without a cache from here on (other
// destructors of its own may still allocate).
void ParkCache(nedpool_t* pool, int slot)
{
    threadcache_t* cache = pool->m_caches[slot];
    SetThreadValue(pool, -(intptr_t(cache->m_space) + 1));
    SpinAcquire(pool->m_lock);
    int holding = 0;
    for (int other = 0; other < kThreadCacheSlots; ++other)
    {
        if (other != slot && IsParked(pool->m_caches[other]) && pool->m_caches[other]->m_cachedBytes)
            ++holding;
    }
    SpinRelease(pool->m_lock);
    if (holding >= kParkedCachesWithBlocks)
        RemoveCacheEntries(cache, 0);
    SpinAcquire(pool->m_lock);
    cache->m_ownerThread = 0;
    SpinRelease(pool->m_lock);
}

// Whether slot belongs to the calling thread in a pool whose key it is ending
// now (the library has already cleared that key's value).
bool IsEndingCache(nedpool_t* pool, int slot, pthread_t self)
{
    if (!pool->m_maxSpaces.load(std::memory_order_acquire) || pthread_getspecific(pool->m_cacheKey))
        return false;
    SpinAcquire(pool->m_lock);
    const threadcache_t* cache = pool->m_caches[slot];
    const bool ours = cache && (size_t)cache != kDestroyedSlot && cache->m_ownerThread == self;
    SpinRelease(pool->m_lock);
    return ours;
}

// Destructor of the pools' thread-local keys: a thread that ends gives its
// cache back instead of leaving the slot and the cached blocks stranded.
void ThreadEnded(void* value)
{
    const intptr_t v = (intptr_t)value;
    if (v <= 0 || v > kThreadCacheSlots)
        return;
    const int slot = int(v - 1);
    const pthread_t self = pthread_self();
    nedpool_t* pool = nullptr;
    if (IsEndingCache(&syspool, slot, self))
        pool = &syspool;
    else
    {
        SpinAcquire(poollistlock);
        for (size_t i = 0; poollist && i < poollist->m_length && !pool; ++i)
        {
            if (IsEndingCache(poollist->m_pools[i], slot, self))
                pool = poollist->m_pools[i];
        }
        SpinRelease(poollistlock);
    }
    if (pool)
        ParkCache(pool, slot);
}

// --- mspace choice -------------------------------------------------------------

// Another mspace when the thread's own (index k) is busy: the first free one
// after it, then before it, then a new one while the pool is below its limit;
// otherwise wait for mspace k. Returns the mspace locked.
malloc_state* FindMSpace(nedpool_t* pool, threadcache_t* cache, int k, size_t size)
{
    malloc_state* m;
    int n = k + 1;
    for (; (m = pool->m_spaces[n].load(std::memory_order_acquire)); ++n)
    {
        if (SpinTryAcquire(m->m_lock))
            goto found;
    }
    {
        int end = n;
        for (n = 0; n < k && (m = pool->m_spaces[n].load(std::memory_order_acquire)); ++n)
        {
            if (SpinTryAcquire(m->m_lock))
                goto found;
        }
        const int limit = pool->m_maxSpaces.load(std::memory_order_relaxed);
        if (end < limit)
        {
            m = (malloc_state*)create_mspace(size, 1);
            if (m)
            {
                m->m_pool = pool;
                SpinAcquire(pool->m_lock);
                while (end < limit && pool->m_spaces[end].load(std::memory_order_relaxed))
                    ++end;
                if (end >= limit)
                {
                    SpinRelease(pool->m_lock);
                    destroy_mspace(m);
                }
                else
                {
                    SpinAcquire(m->m_lock);
                    pool->m_spaces[end].store(m, std::memory_order_release);
                    SpinRelease(pool->m_lock);
                    n = end;
                    goto found;
                }
            }
        }
    }
    m = pool->m_spaces[k].load(std::memory_order_acquire);
    SpinAcquire(m->m_lock);
    return m;

found:
    if (cache)
        cache->m_space = n;
    else
        SetThreadValue(pool, -(intptr_t(n) + 1));
    return m;
}

// The thread's mspace, locked.
inline malloc_state* LockSpace(nedpool_t* pool, const SThreadPlace& place, size_t size)
{
    malloc_state* m = pool->m_spaces[place.m_space].load(std::memory_order_acquire);
    if (__builtin_expect(SpinTryAcquire(m->m_lock), 1))
        return m;
    return FindMSpace(pool, place.m_cache, place.m_space, size);
}

void EmptyAllCaches(nedpool_t* pool, size_t* heldBytes)
{
    for (int slot = 0; slot < kThreadCacheSlots; ++slot)
    {
        if (threadcache_t* cache = pool->m_caches[slot])
        {
            if (heldBytes)
                *heldBytes += cache->m_cachedBytes;
            RemoveCacheEntries(cache, 0);
        }
    }
}

// Empties and releases every cache and gives back every mspace; slots are
// left holding fill.
void DestroyPoolContents(nedpool_t* pool, size_t fill)
{
    SpinAcquire(pool->m_lock);
    for (int slot = 0; slot < kThreadCacheSlots; ++slot)
    {
        if (threadcache_t* cache = pool->m_caches[slot])
        {
            RemoveCacheEntries(cache, 0);
            cache->m_space = -1;
            cache->m_ownerThread = 0;
            mspace_free(nullptr, cache);
        }
        pool->m_caches[slot] = (threadcache_t*)fill;
    }
    for (int n = 0; n <= kPoolMaxSpaces; ++n)
    {
        if (malloc_state* m = pool->m_spaces[n].load(std::memory_order_relaxed))
            destroy_mspace(m);
        pool->m_spaces[n].store((malloc_state*)fill, std::memory_order_relaxed);
    }
    SpinRelease(pool->m_lock);
    if (pthread_key_delete(pool->m_cacheKey) != 0)
        std::abort();
}

} // namespace

// --- Entry points --------------------------------------------------------------

namespace
{
// An allocation the system pool's cache of the calling thread did not
// serve (tried tells whether it was asked; size is then already rounded to
// its bin), out of line so that the cached path stays short.
__attribute__((noinline)) void* MallocPastCache(nedpool_t* pool, size_t size, size_t alignment, uint32_t flags,
                                                bool tried)
{
    pool = ResolvePool(pool);
    if (size < kPoolMinRequest)
        size = kPoolMinRequest;
    const SThreadPlace place = LookupThread(pool);
    if (!tried && UsesCache(place, size, alignment, flags))
    {
        if (void* block = CacheMalloc(place.m_cache, size, flags))
            return block;
    }
    malloc_state* m = LockSpace(pool, place, size);
    void* block = mspace_malloc2(m, size, alignment, flags);
    if (block)
        WidenBounds(m, block);
    SpinRelease(m->m_lock);
    return block;
}
} // namespace

void* nedpmalloc2(nedpool_t* pool, size_t size, size_t alignment, uint32_t flags)
{
    // The common case: the system pool, a thread with its cache, a small
    // request.
    threadcache_t* cache = t_sysPoolCache;
    if (!pool && cache && alignment <= kChunkAlignment && !(flags & kCacheBypassFlags) &&
        size <= kThreadCacheMaxRequest)
    {
        if (size < kPoolMinRequest)
            size = kPoolMinRequest;
        if (void* block = CacheMalloc(cache, size, flags))
            return block;
        return MallocPastCache(pool, size, alignment, flags, true);
    }
    return MallocPastCache(pool, size, alignment, flags, false);
}

namespace
{
// A release that the system pool's cache of the calling thread does not take
// at once (another pool, no cache yet, or a block that failed the ownership
// test: usable is then 0), out of line so that the common release needs no
// frame.
__attribute__((noinline)) void FreePastCache(nedpool_t* pool, void* block, size_t usable)
{
    if (!usable)
    {
        std::fputs("nedmalloc: nedpfree() called with a block not created by nedmalloc!\n", stderr);
        return;
    }
    ReleaseBlock(LookupThread(ResolvePool(pool)).m_cache, block, usable);
}
} // namespace

void nedpfree2(nedpool_t* pool, void* block, uint32_t flags)
{
    if (!block)
        return;
    const size_t usable = OwnedUsableSize(block, flags);
    // A thread with a cache of the system pool needs no look-up.
    threadcache_t* cache = t_sysPoolCache;
    if (__builtin_expect(!usable || pool || !cache, 0))
        return FreePastCache(pool, block, usable);
    ReleaseBlock(cache, block, usable);
}

void* nedprealloc2(nedpool_t* pool, void* block, size_t size, size_t alignment, uint32_t flags)
{
    if (!block)
        return nedpmalloc2(pool, size, alignment, flags);
    const size_t usable = OwnedUsableSize(block, flags);
    if (!usable)
    {
        std::fputs("nedmalloc: nedprealloc() called with a block not created by nedmalloc!\n", stderr);
        std::abort();
    }
    if (size <= usable && usable - size < kReallocSlack)
        return block;
    pool = ResolvePool(pool);
    if (size < kPoolMinRequest)
        size = kPoolMinRequest;
    const SThreadPlace place = LookupThread(pool);
    if (UsesCache(place, size, alignment, flags))
    {
        if (void* moved = CacheMalloc(place.m_cache, size, flags & ~kFlagZeroFill))
        {
            std::memcpy(moved, block, usable < size ? usable : size);
            if ((flags & kFlagZeroFill) && size > usable)
                std::memset((char*)moved + usable, 0, size - usable);
            ReleaseBlock(place.m_cache, block, usable);
            return moved;
        }
    }
    malloc_state* m = pool->m_spaces[place.m_space].load(std::memory_order_acquire);
    void* resized = mspace_realloc2(m, block, size, alignment, flags);
    if (resized)
    {
        malloc_state* owner = mspace_of_block(resized);
        SpinAcquire(owner->m_lock);
        WidenBounds(owner, resized);
        SpinRelease(owner->m_lock);
    }
    return resized;
}

void* nedmalloc2(size_t size, size_t alignment, uint32_t flags) { return nedpmalloc2(nullptr, size, alignment, flags); }
void* nedrealloc2(void* block, size_t size, size_t alignment, uint32_t flags)
{
    return nedprealloc2(nullptr, block, size, alignment, flags);
}
void nedfree2(void* block, uint32_t flags) { nedpfree2(nullptr, block, flags); }

void* nedmalloc(size_t size) { return nedpmalloc2(nullptr, size, 0, 0); }
void* nedpmalloc(nedpool_t* pool, size_t size) { return nedpmalloc2(pool, size, 0, 0); }
void* nedcalloc(size_t count, size_t size) { return nedpcalloc(nullptr, count, size); }
void* nedpcalloc(nedpool_t* pool, size_t count, size_t size)
{
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
        return nullptr;
    return nedpmalloc2(pool, bytes, 0, kFlagZeroFill);
}
void* nedmemalign(size_t alignment, size_t size) { return nedpmalloc2(nullptr, size, alignment, 0); }
void* nedpmemalign(nedpool_t* pool, size_t alignment, size_t size) { return nedpmalloc2(pool, size, alignment, 0); }
void* nedrealloc(void* block, size_t size) { return nedprealloc2(nullptr, block, size, 0, 0x8800); }
void* nedprealloc(nedpool_t* pool, void* block, size_t size) { return nedprealloc2(pool, block, size, 0, 0x8800); }
void nedfree(void* block) { nedpfree2(nullptr, block, 0); }
void nedpfree(nedpool_t* pool, void* block) { nedpfree2(pool, block, 0); }

size_t nedblksize(int* isForeign, void* block, uint32_t flags)
{
    if (isForeign)
        *isForeign = 1;
    if (!block)
        return 0;
    const size_t usable = OwnedUsableSize(block, flags);
    if (usable && isForeign)
        *isForeign = 0;
    return usable;
}
size_t nedmemsize(void* block) { return nedblksize(nullptr, block, 0); }

void nedsetvalue(void* value) { nedpsetvalue(nullptr, value); }
void nedpsetvalue(nedpool_t* pool, void* value) { ResolvePool(pool)->m_userValue = value; }

void* nedgetvalue(nedpool_t** poolOut, void* block)
{
    if (!block || !OwnedUsableSize(block, 0))
        return nullptr;
    nedpool_t* pool = (nedpool_t*)mspace_of_block(block)->m_pool;
    if (poolOut)
        *poolOut = pool;
    return pool ? pool->m_userValue : nullptr;
}

struct mallinfo nedmallinfo() { return nedpmallinfo(nullptr); }
struct mallinfo nedpmallinfo(nedpool_t* pool)
{
    pool = ResolvePool(pool);
    struct mallinfo total = {};
    for (int n = 0; malloc_state* m = pool->m_spaces[n].load(std::memory_order_acquire); ++n)
    {
        const struct mallinfo info = mspace_mallinfo(m);
        total.arena += info.arena;
        total.ordblks += info.ordblks;
        total.hblkhd += info.hblkhd;
        total.usmblks += info.usmblks;
        total.uordblks += info.uordblks;
        total.fordblks += info.fordblks;
        total.keepcost += info.keepcost;
    }
    return total;
}

int nedmallopt(int parameter, int value) { return mspace_mallopt(parameter, value); }
int nedpmallopt(nedpool_t*, int parameter, int value) { return mspace_mallopt(parameter, value); }

int nedmalloc_trim(size_t pad) { return nedpmalloc_trim(nullptr, pad); }
int nedpmalloc_trim(nedpool_t* pool, size_t pad)
{
    pool = ResolvePool(pool);
    int result = 0;
    for (int n = 0; malloc_state* m = pool->m_spaces[n].load(std::memory_order_acquire); ++n)
        result += mspace_trim(m, pad);
    return result;
}

void nedmalloc_stats() { nedpmalloc_stats(nullptr); }
void nedpmalloc_stats(nedpool_t* pool)
{
    pool = ResolvePool(pool);
    for (int n = 0; malloc_state* m = pool->m_spaces[n].load(std::memory_order_acquire); ++n)
        mspace_malloc_stats(m);
}

size_t nedmalloc_footprint() { return nedpmalloc_footprint(nullptr); }
size_t nedpmalloc_footprint(nedpool_t* pool)
{
    pool = ResolvePool(pool);
    size_t total = 0;
    for (int n = 0; malloc_state* m = pool->m_spaces[n].load(std::memory_order_acquire); ++n)
        total += mspace_footprint(m);
    return total;
}

void** nedindependent_calloc(size_t count, size_t size, void** blocks)
{
    return nedpindependent_calloc(nullptr, count, size, blocks);
}
void** nedpindependent_calloc(nedpool_t* pool, size_t count, size_t size, void** blocks)
{
    pool = ResolvePool(pool);
    if (size < kPoolMinRequest)
        size = kPoolMinRequest;
    malloc_state* m = LockSpace(pool, LookupThread(pool), size);
    void** result = mspace_independent_calloc(m, count, size, blocks);
    for (size_t i = 0; result && i < count; ++i)
        WidenBounds(m, result[i]);
    SpinRelease(m->m_lock);
    return result;
}

void** nedindependent_comalloc(size_t count, const size_t* sizes, void** blocks)
{
    return nedpindependent_comalloc(nullptr, count, sizes, blocks);
}
void** nedpindependent_comalloc(nedpool_t* pool, size_t count, const size_t* sizes, void** blocks)
{
    pool = ResolvePool(pool);
    if (count >= kMaxRequest / sizeof(size_t))
        return nullptr;
    // A private copy of the sizes with each raised to the minimum request;
    // made before any mspace lock is taken.
    constexpr size_t kOnStack = 64;
    size_t onStack[kOnStack];
    size_t* raised = count <= kOnStack ? onStack : (size_t*)nedpmalloc2(pool, count * sizeof(size_t), 0, 0);
    if (!raised)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        raised[i] = sizes[i] < kPoolMinRequest ? kPoolMinRequest : sizes[i];
    malloc_state* m = LockSpace(pool, LookupThread(pool), 0);
    void** result = mspace_independent_comalloc(m, count, raised, blocks);
    for (size_t i = 0; result && i < count; ++i)
        WidenBounds(m, result[i]);
    SpinRelease(m->m_lock);
    if (raised != onStack)
        nedpfree2(pool, raised, 0);
    return result;
}

size_t nedflushlogs(nedpool_t* pool, const char*)
{
    pool = ResolvePool(pool);
    size_t held = 0;
    EmptyAllCaches(pool, &held);
    return held;
}

nedpool_t* nedcreatepool(size_t capacity, int maxSpaces)
{
    SpinAcquire(poollistlock);
    if (!poollist)
    {
        poollist = (SPoolList*)nedpcalloc(nullptr, 1, PoolListBytes(kPoolListGrowth));
        if (!poollist)
        {
            SpinRelease(poollistlock);
            return nullptr;
        }
        poollist->m_capacity = kPoolListGrowth;
    }
    if (poollist->m_length == poollist->m_capacity)
    {
        const size_t capacityNow = poollist->m_capacity + kPoolListGrowth;
        SPoolList* grown = (SPoolList*)nedprealloc2(nullptr, poollist, PoolListBytes(capacityNow), 0, 0x8800);
        if (!grown)
        {
            SpinRelease(poollistlock);
            return nullptr;
        }
        std::memset(&grown->m_pools[grown->m_capacity + 1], 0, kPoolListGrowth * sizeof(nedpool_t*));
        grown->m_capacity = capacityNow;
        poollist = grown;
    }
    void* record = nedpcalloc(nullptr, 1, sizeof(nedpool_t));
    if (!record)
    {
        SpinRelease(poollistlock);
        return nullptr;
    }
    nedpool_t* pool = new (record) nedpool_t();
    if (!InitPool(pool, capacity, maxSpaces))
    {
        nedpfree2(nullptr, pool, 0);
        SpinRelease(poollistlock);
        return nullptr;
    }
    poollist->m_pools[poollist->m_length++] = pool;
    SpinRelease(poollistlock);
    return pool;
}

void neddestroypool(nedpool_t* pool)
{
    DestroyPoolContents(pool, 0);
    nedpfree2(nullptr, pool, 0);
    SpinAcquire(poollistlock);
    if (poollist)
    {
        size_t i = 0;
        while (i < poollist->m_length && poollist->m_pools[i] != pool)
            ++i;
        if (i < poollist->m_length)
        {
            std::memmove(&poollist->m_pools[i], &poollist->m_pools[i + 1],
                         (poollist->m_length - i) * sizeof(nedpool_t*));
            if (--poollist->m_length == 0)
            {
                nedpfree2(nullptr, poollist, 0);
                poollist = nullptr;
            }
        }
    }
    SpinRelease(poollistlock);
}

void neddestroysyspool() { DestroyPoolContents(&syspool, kDestroyedSlot); }

nedpool_t** nedpoollist()
{
    SpinAcquire(poollistlock);
    nedpool_t** copy = nullptr;
    if (poollist)
    {
        copy = (nedpool_t**)nedpcalloc(nullptr, poollist->m_length + 1, sizeof(nedpool_t*));
        if (copy)
            std::memcpy(copy, poollist->m_pools, poollist->m_length * sizeof(nedpool_t*));
    }
    SpinRelease(poollistlock);
    return copy;
}

void nedtrimthreadcache(nedpool_t* pool, int disable)
{
    pool = ResolvePool(pool);
    const intptr_t value = ThreadValue(pool);
    if (value > 0)
    {
        if (disable)
            GiveBackCache(pool, int(value - 1));
        else
            RemoveCacheEntries(pool->m_caches[value - 1], 0);
    }
    else if (value == 0 && disable)
        SetThreadValue(pool, -1);
}

void neddisablethreadcache(nedpool_t* pool) { nedtrimthreadcache(pool, 1); }

nedpool_t* nedmalloc_internals(size_t* granularityOut, size_t* magicOut)
{
    init_mparams();
    if (granularityOut)
        *granularityOut = mparams.m_granularity.load(std::memory_order_relaxed);
    if (magicOut)
        *magicOut = mparams.m_magic.load(std::memory_order_relaxed);
    return &syspool;
}

} // namespace nedalloc
