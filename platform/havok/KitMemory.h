#pragma once
// The physics kit's memory: the allocator interface the engine implements,
// the per-thread router, the memory system that registers threads, and the
// start-up that installs the allocator for every kit block and every Bullet
// allocation.
//
// hkMemoryInitUtil::initFreeListLargeBlock installs the allocator: from then
// on hkKitBlockAlloc and every allocation Bullet makes reach its blockAlloc
// and blockFree (Bullet's blocks carry a small header with their size, so
// blockFree gets the size blockAlloc was asked for). hkMemoryInitUtil::quit
// takes it out again; blocks still held then stay the caller's fault.
//
// Threads: start-up and quit run on one thread while no other thread uses the
// kit. Thread registration may happen on any thread at any time; the memory
// system's list of registered threads is behind its own lock.

#include "platform/havok/KitBase.h"

#include <mutex>
#include <string>
#include <vector>

class hkMemoryAllocator
{
public:
    struct MemoryStatistics
    {
        hkInt64 m_allocated = -1;      // bytes taken from the system
        hkInt64 m_inUse = -1;          // bytes handed out
        hkInt64 m_peakInUse = -1;      // the most bytes handed out at once
        hkInt64 m_available = -1;      // bytes free without asking the system
        hkInt64 m_totalAvailable = -1; // bytes that could still be had
        hkInt64 m_largestBlock = -1;   // the largest block that could still be had
    };
    // Further operations of an allocator that has them; none is defined here.
    class ExtendedInterface
    {
    public:
        virtual ~ExtendedInterface() = default;
    };

    virtual ~hkMemoryAllocator() = default;

    virtual void* blockAlloc(int numBytes) = 0;
    virtual void blockFree(void* block, int numBytes) = 0;
    // A buffer of at least the requested bytes; the count in and out is the
    // buffer's size. The defaults are blocks of exactly that size.
    virtual void* bufAlloc(int& numBytesInOut);
    virtual void bufFree(void* buffer, int numBytes);
    // A new buffer holding the old one's bytes (up to the smaller size); the
    // old one is freed.
    virtual void* bufRealloc(void* buffer, int oldNumBytes, int& numBytesInOut);
    // numBlocks blocks of blockSize bytes each, one at a time.
    virtual void blockAllocBatch(void** blocksOut, int numBlocks, int blockSize);
    virtual void blockFreeBatch(void** blocks, int numBlocks, int blockSize);
    virtual void getMemoryStatistics(MemoryStatistics& statistics) = 0;
    // The bytes a block of numBytes really occupies.
    virtual int getAllocatedSize(const void* block, int numBytes) = 0;
    virtual void resetPeakMemoryStatistics() {}
    virtual ExtendedInterface* getExtendedInterface() { return nullptr; }
};

// The front through which a thread reaches kit memory: the heap allocator it
// was set up with. Each registered thread has its own.
class hkMemoryRouter
{
public:
    hkMemoryAllocator* getHeap() const { return m_heap; }
    void setHeap(hkMemoryAllocator* heap) { m_heap = heap; }

    // The calling thread's router: the one hkBaseSystem::initThread (or init)
    // gave it; null for a thread that has none.
    static hkMemoryRouter* getInstancePtr();
    static void replaceInstance(hkMemoryRouter* router);

private:
    hkMemoryAllocator* m_heap = nullptr;
};

class hkOstream;

class hkMemorySystem
{
public:
    // Which of a thread's memory a threadInit or threadQuit concerns.
    enum FlagBits
    {
        FLAG_PERSISTENT = 1,
        FLAG_TEMPORARY = 2,
        FLAG_ALL = 3
    };
    // The sizes of the memory the kit sets aside for one frame.
    struct FrameInfo
    {
        explicit FrameInfo(int solverBufferSize = 0)
            : m_solverBufferSize(solverBufferSize)
        {
        }
        int m_solverBufferSize; // bytes of the constraint solver's buffer
    };
    // A registered thread, as it registered.
    struct ThreadInfo
    {
        const hkMemoryRouter* m_router;
        std::string m_name;
        int m_flags;
    };

    static hkMemorySystem& getInstance();

    // Registers the calling thread's router under a name: the router's heap
    // becomes the installed allocator. threadQuit takes the registration out
    // again (a router that was never registered is ignored).
    void threadInit(hkMemoryRouter& router, const char* name, int flags);
    void threadQuit(hkMemoryRouter& router, int flags);

    // The threads registered now, in the order they registered.
    std::vector<ThreadInfo> getRegisteredThreads() const;
    // The flags of the first registered thread of that name; -1 when none.
    int findThreadFlags(const char* name) const;

    // The frame sizes given at start-up (zero before).
    const FrameInfo& getFrameInfo() const { return m_frameInfo; }

    // Writes the installed allocator's statistics (a value of -1 is one the
    // allocator does not know) and the registered threads to the stream, one
    // piece per << ; without an installed allocator only the threads.
    void printStatistics(hkOstream& stream) const;

private:
    friend struct hkMemoryInitUtil;

    mutable std::mutex m_threadsMutex;
    std::vector<ThreadInfo> m_threads; // guarded by m_threadsMutex
    FrameInfo m_frameInfo;
    hkMemoryRouter m_mainRouter; // the start-up thread's router
};

struct hkMemoryInitUtil
{
    // Installs the allocator for all kit memory and Bullet's allocations and
    // returns the start-up thread's router (hkBaseSystem::init registers that
    // thread with it). Null, with nothing changed, when an allocator is
    // installed already or none is given. The extended interface and the
    // set-up flags are accepted as the caller's build of the kit passes them.
    static hkMemoryRouter* initFreeListLargeBlock(hkMemoryAllocator* allocator, const hkMemorySystem::FrameInfo& info,
                                                  hkMemoryAllocator::ExtendedInterface* extended, int flags);
    // Takes the allocator out again; failure when none is installed.
    static hkResult quit();
};

// The allocator installed now; null when none.
hkMemoryAllocator* hkGetInstalledAllocator();
