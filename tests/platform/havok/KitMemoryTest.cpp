// Kit memory: the start-up installs one allocator for kit blocks and for every
// Bullet allocation, blocks come back with their sizes, kit objects live and
// die by their reference counts, and threads register under their names.
#include "platform/havok/KitArray.h"
#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitJobs.h"
#include "platform/havok/KitMemory.h"

#include "tests/platform/havok/KitTestStart.h"

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btAlignedObjectArray.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
using KitMemory = CKitTest;

TEST_F(KitMemory, BulletAllocationsReachTheInstalledAllocatorAndComeBack)
{
    // Both counts are taken before the first Bullet call, so the checks below measure differences
    // and do not depend on how many blocks the start-up took.
    CKitCountingAllocator& allocator = m_kit.Allocator();
    const int before = allocator.Allocations();
    const int held = allocator.LiveBlocks(); // the kit's own error handler
    void* aligned = btAlignedAlloc(100, 16);
    ASSERT_NE(aligned, nullptr);
    // 100 is no multiple of 16, so the alignment has to come from the second argument rather than
    // from the size.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    {
        // The inner scope ends the array before the live count is read; its storage would
        // otherwise still be counted there.
        btAlignedObjectArray<int> grown;
        for (int i = 0; i < 1000; ++i)
            grown.push_back(i);
        // The aligned block alone accounts for before + 1, so only a strictly greater count shows
        // that the array's growth came through the allocator as well.
        EXPECT_GT(allocator.Allocations(), before + 1);
    }
    EXPECT_EQ(allocator.LiveBlocks(), held + 1);
    btAlignedFree(aligned);
    EXPECT_EQ(allocator.LiveBlocks(), held);
}

TEST(KitMemoryStart, QuitPutsBulletBackOnItsOwnHeap)
{
    CKitTestStart kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.Stop());
    // The running total is compared, not the live blocks: an allocation followed by its free would
    // leave the live count as it was and hide a stray call.
    const int counted = kit.Allocator().Allocations();
    void* block = btAlignedAlloc(64, 16);
    ASSERT_NE(block, nullptr);
    btAlignedFree(block);
    void* kitBlock = hkKitBlockAlloc(32); // no allocator: the global heap
    hkKitBlockFree(kitBlock, 32);
    EXPECT_EQ(kit.Allocator().Allocations(), counted);
}

TEST(KitMemoryStart, SecondStartsAndStrayQuitsAreRefused)
{
    // These refusals have to be checked before Start(), while no memory system is up; after it the
    // two quit() calls would have something to shut down.
    EXPECT_EQ(hkMemoryInitUtil::quit(), HK_FAILURE);
    EXPECT_EQ(hkBaseSystem::quit(), HK_FAILURE);
    EXPECT_EQ(hkMemoryInitUtil::initFreeListLargeBlock(nullptr, hkMemorySystem::FrameInfo(), nullptr, 0), nullptr);

    CKitTestStart kit;
    ASSERT_TRUE(kit.Start());
    EXPECT_TRUE(hkBaseSystem::isInitialized());
    EXPECT_EQ(hkMemorySystem::getInstance().getFrameInfo().m_solverBufferSize, 0x10000);
    // A second allocator, offered only to the refused start; its count of 0 below shows that the
    // refusal took nothing from it.
    CKitCountingAllocator other;
    EXPECT_EQ(hkMemoryInitUtil::initFreeListLargeBlock(&other, hkMemorySystem::FrameInfo(), nullptr, 0), nullptr);
    EXPECT_EQ(hkBaseSystem::init(hkMemoryRouter::getInstancePtr(), nullptr), HK_FAILURE);
    EXPECT_EQ(hkBaseSystem::init(nullptr, nullptr), HK_FAILURE);
    EXPECT_EQ(other.Allocations(), 0);
    ASSERT_TRUE(kit.Stop());
    EXPECT_FALSE(hkBaseSystem::isInitialized());
    EXPECT_EQ(kit.Allocator().LiveBlocks(), 0); // the kit's own error handler went back too
}

// Tells a test when it is destroyed. The payload makes it much larger than its base, so a block
// returned with the base's size would not match the one taken.
struct SCountedObject : hkReferencedObject
{
    explicit SCountedObject(bool& deleted)
        : m_deleted(deleted)
    {
    }
    ~SCountedObject() override { m_deleted = true; }
    // Refers to the creator's variable, which must outlive the object and can still be read once
    // the object is gone.
    bool& m_deleted;
    char m_payload[200] = {};
};

TEST_F(KitMemory, KitObjectsLiveUntilTheLastReferenceGoes)
{
    bool deleted = false;
    hkReferencedObject* object = new SCountedObject(deleted);
    EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 2); // beside the error handler
    // A new object starts with one reference, its creator's. The count then goes 1, 2, 1, and the
    // object is deleted only when the last call brings it to 0.
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->addReference();
    object->removeReference();
    EXPECT_FALSE(deleted);
    // Deleted through the base: the block goes back with the object's full size.
    object->removeReference();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 1);
}

TEST_F(KitMemory, ArraysKeepOrTradeTheOrderAsAsked)
{
    hkArray<int> values;
    for (int i = 0; i < 6; ++i)
        values.pushBack(i * 10);
    // The argument refers into the array's own storage, so the value must survive a move of that
    // storage; a copy made too late would read a freed block.
    values.pushBack(values[0]); // an element of the array itself, while it grows
    EXPECT_EQ(values.getSize(), 7);
    EXPECT_EQ(values.back(), 0);
    // {0, 10, 20, 30, 40, 50, 0} loses the 10 and its last 0 moves to index 1. The order is given
    // up so that the other elements stay in place.
    values.removeAt(1); // the last one fills the gap
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{0, 0, 20, 30, 40, 50}));
    // This removal shifts the later elements down by one and keeps their order.
    values.removeAtAndCopy(0);
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{0, 20, 30, 40, 50}));
    EXPECT_EQ(values.indexOf(40), 3);
    EXPECT_EQ(values.indexOf(41), -1);
    values.insertAt(1, 7);
    EXPECT_EQ(values[1], 7);
    // The insertion left six elements, so growing to 8 fills indices 6 and 7 with -1.
    values.setSize(8, -1);
    EXPECT_EQ(values[7], -1);
    values.setSize(2);
    EXPECT_EQ(values.getSize(), 2);

    hkArray<std::string> texts; // elements with their own blocks are destroyed
    texts.pushBack(std::string(100, 'x'));
    // The copy must own its strings: clear() destroys the originals, and a copy that shared their
    // blocks would be left with freed text.
    hkArray<std::string> copied = texts;
    texts.clear();
    EXPECT_EQ(copied[0].size(), 100u);
}

TEST_F(KitMemory, ThreadsAreSeenUnderTheirNamesWhileRegistered)
{
    hkMemorySystem& memory = hkMemorySystem::getInstance();
    EXPECT_EQ(memory.findThreadFlags("main thread"), 3);
    std::thread worker(
        [&memory]()
        {
            // The router lives on the worker's stack, so both quit calls must run before the
            // lambda returns. They undo the two init calls in reverse order.
            hkMemoryRouter router;
            memory.threadInit(router, "job thread", hkMemorySystem::FLAG_ALL);
            hkBaseSystem::initThread(&router);
            EXPECT_EQ(hkMemoryRouter::getInstancePtr(), &router);
            EXPECT_EQ(router.getHeap(), hkGetInstalledAllocator());
            EXPECT_EQ(memory.findThreadFlags("job thread"), 3);
            hkBaseSystem::quitThread();
            memory.threadQuit(router, hkMemorySystem::FLAG_ALL);
        });
    // Joining first makes sure the worker has unregistered before its name is looked up; -1 then
    // means that no thread has it.
    worker.join();
    EXPECT_EQ(memory.findThreadFlags("job thread"), -1);
}

TEST_F(KitMemory, TheKitsOwnErrorHandlerReportsEnabledMessages)
{
    hkError& error = hkError::getInstance();
    // The macro yields the result of the message: 0 for a warning, whether it is reported or
    // dropped, and 1 for the error below.
    EXPECT_EQ(HK_KIT_WARN(0x1234, "first"), 0);
    error.setEnabled(0x1234, false);
    EXPECT_FALSE(error.isEnabled(0x1234));
    EXPECT_EQ(HK_KIT_WARN(0x1234, "silent"), 0);
    error.setMinimumMessageLevel(hkError::MESSAGE_ERROR);
    // Id 0x99 was never disabled, so the minimum level alone keeps this one silent.
    EXPECT_EQ(HK_KIT_WARN(0x99, "below the level"), 0);
    EXPECT_EQ(error.message(hkError::MESSAGE_ERROR, 0x99, "stop", "here.cpp", 7), 1);
    error.enableAll();
    EXPECT_TRUE(error.isEnabled(0x1234));

    // Four messages were sent, and only the first warning and the error got through.
    ASSERT_EQ(m_kit.Reports().size(), 2u);
    EXPECT_NE(m_kit.Reports()[0].find("0x1234 : 'first'"), std::string::npos) << m_kit.Reports()[0];
    // The whole text can be compared because the call gave its file and line by hand.
    EXPECT_EQ(m_kit.Reports()[1], "Error [here.cpp:7]: 0x99 : 'stop'\n");
}

TEST(KitJobs, QueueAndPoolKeepTheirSizes)
{
    CKitTestStart kit;
    ASSERT_TRUE(kit.Start());
    hkJobQueueCinfo queueInfo;
    queueInfo.m_jobQueueHwSetup.m_numCpuThreads = 3;
    queueInfo.m_maxNumJobTypes = 20;
    hkJobQueue* queue = new hkJobQueue(queueInfo);
    hkCpuJobThreadPoolCinfo poolInfo;
    poolInfo.m_numThreads = 2;
    hkJobThreadPool* pool = new hkCpuJobThreadPool(poolInfo);
    pool->processAllJobs(queue); // steps ran on the calling thread: nothing to do
    pool->waitForCompletion();
    EXPECT_EQ(queue->getNumCpuThreads(), 3);
    EXPECT_EQ(queue->getMaxNumJobTypes(), 20);
    EXPECT_EQ(pool->getNumThreads(), 2);
    // The error handler, the queue and the pool take one block each.
    EXPECT_EQ(kit.Allocator().LiveBlocks(), 3);
    // Both objects must go before Stop(), while the allocator that gave their blocks is still
    // installed.
    delete queue;
    pool->removeReference();
    ASSERT_TRUE(kit.Stop());
    EXPECT_EQ(kit.Allocator().LiveBlocks(), 0);
    EXPECT_EQ(kit.Allocator().WrongFrees(), 0);
}
} // namespace
