#pragma once
// Thread-caching pool allocator: the heap under the engine's allocation
// functions. A pool owns up to 16 memory spaces; every thread that allocates
// from it gets a private cache of recently released small blocks, so most
// small allocations and releases take neither a lock nor an atomic
// instruction. A thread that finds its memory space locked by another tries
// the others and, below the pool's limit, creates a new one.
//
// The engine uses the system pool (a null pool argument) through
// nedpmalloc2, nedprealloc2 and nedpfree2; the rest of the interface serves
// named pools, statistics, trimming and cache control.
//
// A thread's cache is given back when the thread ends. Blocks leaving a
// cache are handed to their mspaces without taking the mspaces' locks; each
// mspace frees them the next time its lock is taken, statistics included.

#include "core/memory/MemorySpace.h"
#include "core/memory/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <pthread.h>

namespace nedalloc
{

constexpr int kPoolMaxSpaces = 16;     // memory spaces per pool at most
constexpr int kSysPoolSpaces = 4;      // memory spaces of the system pool (and of a pool asking for 0)
constexpr int kThreadCacheSlots = 256; // caches per pool
constexpr int kThreadCacheBins = 10;   // bin i holds blocks recorded as 16 << i bytes
constexpr size_t kThreadCacheMaxRequest = 8192;
constexpr size_t kThreadCacheMaxFree = 1048576; // cached bytes per thread before cleaning
constexpr size_t kReallocSlack = 1024;          // a resize keeps its block when it would shrink by less

// Header written into a block while it sits in a thread cache, within the
// line of the block's start, which the release has just read the head beside.
// A bin is linked one way only, newest to oldest, so caching a block writes
// nothing but the block and the bin; a cached block's recorded size is its
// bin's, 16 << bin.
struct cacheblock_t
{
    cacheblock_t* m_next; // next older block in the bin
    uint32_t m_stamp;     // the cache's release count just after this block was cached
};

// Every request is raised to this size (the header fits it twice over); the
// largest block that goes into a cache on release is the usable size of the
// largest cached request.
constexpr size_t kPoolMinRequest = 32;
static_assert(sizeof(cacheblock_t) <= kPoolMinRequest);
constexpr size_t kThreadCacheMaxUsable = UsableOfChunk(PadRequest(kThreadCacheMaxRequest));

// A thread's cache of released small blocks; touched only by its thread. Each
// record has cache lines of its own, so threads do not write to shared lines.
struct alignas(64) threadcache_t
{
    int m_space; // mspace the thread goes to first
    pthread_t m_ownerThread;
    uint32_t m_allocations;                 // allocations that reached the cache
    uint32_t m_frees;                       // blocks put into the cache; the cache's clock
    uint32_t m_hits;                        // allocations served from the cache
    uint32_t m_cachedBytes;                 // sum of the recorded sizes of the cached blocks
    cacheblock_t* m_bins[kThreadCacheBins]; // newest block per bin
};

struct nedpool_t
{
    spinlock_t m_lock; // guards the cache slots and the mspace slots while they change
    void* m_userValue = nullptr;
    std::atomic<int> m_maxSpaces{0};                 // 0 while the pool is not initialised
    threadcache_t* m_caches[kThreadCacheSlots] = {}; // a thread's own slot is read without the lock
    pthread_key_t m_cacheKey = 0; // per thread: v > 0 cache slot v-1, v < 0 no cache and mspace -v-1, 0 not seen yet
    std::atomic<malloc_state*> m_spaces[kPoolMaxSpaces + 1] = {}; // filled from 0 without gaps; the last stays null
};

extern nedpool_t syspool;
// Lowest start address of any mspace that handed out a block, and a bound on
// the usable size of any block handed out; both only widen. A quick first
// filter of the ownership test.
extern std::atomic<size_t> leastusedaddress;
extern std::atomic<size_t> largestusedblock;

// The C library's heap; the pool calls none of them (every block it caches is
// its own).
extern void* (*sysmalloc)(size_t);
extern void* (*syscalloc)(size_t, size_t);
extern void* (*sysrealloc)(void*, size_t);
extern void (*sysfree)(void*);
extern size_t (*sysblksize)(void*);

// Entry points used by the engine. A null pool means the system pool.
void* nedpmalloc2(nedpool_t* pool, size_t size, size_t alignment, uint32_t flags);
void* nedprealloc2(nedpool_t* pool, void* block, size_t size, size_t alignment, uint32_t flags);
void nedpfree2(nedpool_t* pool, void* block, uint32_t flags);

// The same on the system pool.
void* nedmalloc2(size_t size, size_t alignment, uint32_t flags);
void* nedrealloc2(void* block, size_t size, size_t alignment, uint32_t flags);
void nedfree2(void* block, uint32_t flags);

void* nedmalloc(size_t size);
void* nedpmalloc(nedpool_t* pool, size_t size);
void* nedcalloc(size_t count, size_t size);
void* nedpcalloc(nedpool_t* pool, size_t count, size_t size);
void* nedmemalign(size_t alignment, size_t size);
void* nedpmemalign(nedpool_t* pool, size_t alignment, size_t size);
void* nedrealloc(void* block, size_t size);
void* nedprealloc(nedpool_t* pool, void* block, size_t size);
void nedfree(void* block);
void nedpfree(nedpool_t* pool, void* block);

// Usable size of a block, 0 when the ownership test fails. isForeign, when
// given, reads 1 until the block has passed.
size_t nedblksize(int* isForeign, void* block, uint32_t flags);
size_t nedmemsize(void* block);

void nedsetvalue(void* value);
void nedpsetvalue(nedpool_t* pool, void* value);
// The user value of the pool that owns the block (stored in *poolOut when
// poolOut is not null); null for a block that fails the ownership test.
void* nedgetvalue(nedpool_t** poolOut, void* block);

struct mallinfo nedmallinfo();
struct mallinfo nedpmallinfo(nedpool_t* pool);
int nedmallopt(int parameter, int value);
int nedpmallopt(nedpool_t* pool, int parameter, int value);
int nedmalloc_trim(size_t pad);
int nedpmalloc_trim(nedpool_t* pool, size_t pad);
void nedmalloc_stats();
void nedpmalloc_stats(nedpool_t* pool);
size_t nedmalloc_footprint();
size_t nedpmalloc_footprint(nedpool_t* pool);
void** nedindependent_calloc(size_t count, size_t size, void** blocks);
void** nedpindependent_calloc(nedpool_t* pool, size_t count, size_t size, void** blocks);
void** nedindependent_comalloc(size_t count, const size_t* sizes, void** blocks);
void** nedpindependent_comalloc(nedpool_t* pool, size_t count, const size_t* sizes, void** blocks);

// Empties every thread cache of the pool into its mspaces; returns the bytes
// they held. Other threads must not allocate from the pool meanwhile.
size_t nedflushlogs(nedpool_t* pool, const char* path);

nedpool_t* nedcreatepool(size_t capacity, int maxSpaces);
void neddestroypool(nedpool_t* pool);
// After this the system pool must not be used.
void neddestroysyspool();
// A newly allocated, null-terminated copy of the list of created pools (the
// caller releases it); null when no pool was ever created.
nedpool_t** nedpoollist();

// For the calling thread: empties its cache; with disable set also gives the
// cache up, and the thread runs without one from then on.
void nedtrimthreadcache(nedpool_t* pool, int disable);
void neddisablethreadcache(nedpool_t* pool);

// Stores the granularity and the magic value; returns the system pool.
nedpool_t* nedmalloc_internals(size_t* granularityOut, size_t* magicOut);

} // namespace nedalloc
