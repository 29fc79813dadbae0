/*
 * Kit and Bullet allocations meet in one atomic allocator pointer: while it is set, blocks go
 * through that allocator, otherwise through the global operator new and delete. Start-up publishes
 * the pointer and then hooks Bullet, and quit undoes this in the same order, hooks first. Each
 * thread keeps its own router pointer, and registering a router gives it the installed allocator
 * as its heap. The list of registered threads has its own mutex, which the allocation paths here
 * never take.
 */
#include "platform/havok/KitMemory.h"

#include "platform/havok/KitOstream.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Written only by start-up and quit; read from any thread.
std::atomic<hkMemoryAllocator*> kitMemoryAllocator{nullptr};

// Starts null in each thread and does not own the router, so the router must outlive its use here.
thread_local hkMemoryRouter* kitMemoryThreadRouter = nullptr;

// Bullet frees without a size: each of its blocks starts with one header
// holding the size that blockAlloc was asked for, 16 bytes so that Bullet's
// own alignment of what follows still starts from a 16-byte boundary.
constexpr size_t KitMemoryBulletHeader = 16;

void* KitMemoryBulletAlloc(size_t size)
{
    // A request for 100 bytes takes a block of 116; Bullet gets the address 16 bytes in, and the
    // free later reads 116 back from the header.
    const int blockSize = static_cast<int>(size + KitMemoryBulletHeader);
    char* block = static_cast<char*>(hkKitBlockAlloc(blockSize));
    if (!block)
        return nullptr;
    std::memcpy(block, &blockSize, sizeof(blockSize));
    return block + KitMemoryBulletHeader;
}

void KitMemoryBulletFree(void* memory)
{
    if (!memory)
        return;
    char* block = static_cast<char*>(memory) - KitMemoryBulletHeader;
    int blockSize = 0;
    std::memcpy(&blockSize, block, sizeof(blockSize));
    hkKitBlockFree(block, blockSize);
}
} // namespace

void* hkKitBlockAlloc(int numBytes)
{
    // The acquire load pairs with the release store at start-up, so a thread that sees the pointer
    // also sees the allocator fully set up.
    if (hkMemoryAllocator* allocator = kitMemoryAllocator.load(std::memory_order_acquire))
        return allocator->blockAlloc(numBytes);
    // A count of zero or less still asks for one byte. This operator new throws on failure instead
    // of returning null.
    return ::operator new(static_cast<size_t>(std::max(numBytes, 1)));
}

void hkKitBlockFree(void* block, int numBytes)
{
    if (!block)
        return;
    // The route is chosen by what is installed now, not by what made the block, so a block must be
    // freed under the same allocator it was allocated under.
    if (hkMemoryAllocator* allocator = kitMemoryAllocator.load(std::memory_order_acquire))
        allocator->blockFree(block, numBytes);
    else
        ::operator delete(block);
}

hkMemoryAllocator* hkGetInstalledAllocator() { return kitMemoryAllocator.load(std::memory_order_acquire); }

// --- Allocator defaults: everything through blockAlloc and blockFree ---

void* hkMemoryAllocator::bufAlloc(int& numBytesInOut) { return blockAlloc(numBytesInOut); }

void hkMemoryAllocator::bufFree(void* buffer, int numBytes) { blockFree(buffer, numBytes); }

void* hkMemoryAllocator::bufRealloc(void* buffer, int oldNumBytes, int& numBytesInOut)
{
    void* grown = bufAlloc(numBytesInOut);
    // The smaller size bounds the copy: going from 64 to 256 bytes copies 64, and so does going
    // from 256 to 64. The new size is read after bufAlloc, which may have changed it.
    if (grown && buffer)
        std::memcpy(grown, buffer, static_cast<size_t>(std::min(oldNumBytes, numBytesInOut)));
    bufFree(buffer, oldNumBytes);
    return grown;
}

void hkMemoryAllocator::blockAllocBatch(void** blocksOut, int numBlocks, int blockSize)
{
    for (int i = 0; i < numBlocks; ++i)
        blocksOut[i] = blockAlloc(blockSize);
}

void hkMemoryAllocator::blockFreeBatch(void** blocks, int numBlocks, int blockSize)
{
    for (int i = 0; i < numBlocks; ++i)
        blockFree(blocks[i], blockSize);
}

// --- Router ---

hkMemoryRouter* hkMemoryRouter::getInstancePtr() { return kitMemoryThreadRouter; }

void hkMemoryRouter::replaceInstance(hkMemoryRouter* router) { kitMemoryThreadRouter = router; }

// --- Memory system ---

hkMemorySystem& hkMemorySystem::getInstance()
{
    // Never destroyed: threads the core started may still quit while the
    // process runs its exit handlers.
    static hkMemorySystem* instance = new hkMemorySystem;
    return *instance;
}

void hkMemorySystem::printStatistics(hkOstream& stream) const
{
    stream << "Kit memory statistics\n";
    if (hkMemoryAllocator* allocator = hkGetInstalledAllocator())
    {
        // Each field starts at -1, so whatever the allocator leaves unset is printed as -1.
        hkMemoryAllocator::MemoryStatistics statistics;
        allocator->getMemoryStatistics(statistics);
        const struct
        {
            const char* name;
            hkInt64 value;
        } rows[] = {
            {"allocated", statistics.m_allocated},
            {"in use", statistics.m_inUse},
            {"peak in use", statistics.m_peakInUse},
            {"available", statistics.m_available},
            {"total available", statistics.m_totalAvailable},
            {"largest block", statistics.m_largestBlock},
        };
        for (const auto& row : rows)
            stream << row.name << ": " << row.value << "\n";
    }
    else
        stream << "no allocator installed\n";
    // Taken only after the allocator has been queried, but held while the names are written, so
    // the stream must not call back into thread registration.
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    stream << "registered threads: " << hkInt64(m_threads.size()) << "\n";
    for (const ThreadInfo& thread : m_threads)
        stream << "  " << thread.m_name.c_str() << "\n";
}

void hkMemorySystem::threadInit(hkMemoryRouter& router, const char* name, int flags)
{
    router.setHeap(hkGetInstalledAllocator());
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // A null name is stored as an empty string. Registering the same router twice adds two
    // entries.
    m_threads.push_back({&router, name ? name : "", flags});
}

void hkMemorySystem::threadQuit(hkMemoryRouter& router, int)
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    const auto found = std::find_if(m_threads.begin(), m_threads.end(),
                                    [&router](const ThreadInfo& thread) { return thread.m_router == &router; });
    // Removes only the first entry for this router; its heap is cleared even if no entry was
    // found.
    if (found != m_threads.end())
        m_threads.erase(found);
    router.setHeap(nullptr);
}

std::vector<hkMemorySystem::ThreadInfo> hkMemorySystem::getRegisteredThreads() const
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // register or quit.
    return m_threads;
}

int hkMemorySystem::findThreadFlags(const char* name) const
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    for (const ThreadInfo& thread : m_threads)
        if (thread.m_name == name)
            return thread.m_flags;
    return -1;
}

// --- Start-up and quit ---

hkMemoryRouter* hkMemoryInitUtil::initFreeListLargeBlock(hkMemoryAllocator* allocator,
                                                         const hkMemorySystem::FrameInfo& info,
                                                         hkMemoryAllocator::ExtendedInterface*, int)
{
    // Checked before anything is changed, so a refused call leaves the running set-up as it was.
    if (!allocator || hkGetInstalledAllocator())
        return nullptr;
    hkMemorySystem& system = hkMemorySystem::getInstance();
    system.m_frameInfo = info;
    // Published before Bullet is hooked, so a hooked allocation already finds the allocator and
    // does not fall back to operator new.
    kitMemoryAllocator.store(allocator, std::memory_order_release);
    btAlignedAllocSetCustom(&KitMemoryBulletAlloc, &KitMemoryBulletFree);
    system.m_mainRouter.setHeap(allocator);
    return &system.m_mainRouter;
}

hkResult hkMemoryInitUtil::quit()
{
    if (!hkGetInstalledAllocator())
        return HK_FAILURE;
    // Back to Bullet's own heap functions.
    btAlignedAllocSetCustom(nullptr, nullptr);
    kitMemoryAllocator.store(nullptr, std::memory_order_release);
    hkMemorySystem& system = hkMemorySystem::getInstance();
    system.m_mainRouter.setHeap(nullptr);
    system.m_frameInfo = hkMemorySystem::FrameInfo();
    return HK_SUCCESS;
}
