// The physics engine: the kit starts over the engine's allocator with the
// engine's error handler and stops again; the core number decides the
// threading set-up once; disabled messages are silent and the others reach
// the log in one fixed format.
#include "engine/physics/PhysicsEngine.h"

#include "core/system/Machine.h"
#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitJobs.h"
#include "platform/havok/KitWorld.h"

#include "tests/core/log/LogTestSupport.h"
#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

namespace
{
// Each thing checked after the start is checked again after the stop, so a part left installed by
// Shutdown shows up here.
TEST(PhysicsEngine, StartsTheKitOverTheEngineAllocatorAndStopsIt)
{
    CPhysicsEngine engine;
    ASSERT_TRUE(engine.Init());
    EXPECT_TRUE(hkBaseSystem::isInitialized());
    // The kit holds the address of the engine's own member, so the engine object has to outlive
    // the running kit.
    EXPECT_EQ(hkGetInstalledAllocator(), &engine.m_memoryAllocator);
    EXPECT_NE(engine.m_memoryAllocator.m_router, nullptr);
    EXPECT_EQ(hkMemorySystem::getInstance().getFrameInfo().m_solverBufferSize, 0x800000);
    ASSERT_NE(engine.m_errorHandler, nullptr);
    EXPECT_EQ(&hkError::getInstance(), engine.m_errorHandler);
    // The engine's pointer to the handler adds no reference of its own; a count of 2 would mean
    // the handler could outlive the singleton's release.
    EXPECT_EQ(engine.m_errorHandler->getReferenceCount(), 1); // the singleton's
    EXPECT_EQ(GPhysicsTransform, &HavokTransformAtSim);

    ASSERT_TRUE(engine.Shutdown());
    EXPECT_FALSE(hkBaseSystem::isInitialized());
    EXPECT_EQ(hkGetInstalledAllocator(), nullptr);
    EXPECT_EQ(engine.m_memoryAllocator.m_router, nullptr);
    EXPECT_EQ(engine.m_errorHandler, nullptr);
    // A second stop fails at the base system and leaves the rest alone.
    EXPECT_FALSE(engine.Shutdown());
}

TEST(PhysicsEngine, AFailedStartLeavesTheEngineSingleThreadedWithoutAKit)
{
    // Declared before the engine, so it is also destroyed after it.
    CKitTestStart running; // the kit is taken: the engine's memory set-up gets no router
    ASSERT_TRUE(running.Start());
    CPhysicsEngine engine;
    EXPECT_FALSE(engine.InitForCoreNum(7));
    EXPECT_FALSE(engine.m_multithreaded);
    EXPECT_EQ(engine.m_errorHandler, nullptr);
    EXPECT_EQ(engine.m_threadPool, nullptr);
    EXPECT_EQ(engine.m_jobQueue, nullptr);
    // The failed start must not replace the allocator of the kit that is already running, and that
    // kit must still stop normally afterwards.
    EXPECT_EQ(hkGetInstalledAllocator(), &running.Allocator());
    ASSERT_TRUE(running.Stop());
}

TEST(PhysicsEngine, TheCoreNumberDecidesPoolAndQueueOnce)
{
    struct SCase
    {
        int processors;
        bool multithreaded;
        int poolThreads; // 0: no pool and no queue
    };
    // Up to five processors there is no pool. From six on the pool has the processors less four,
    // with a ceiling of five: 6 gives 2, 8 gives 4, 9 gives 5, and 12 and 64 stay at 5.
    const SCase cases[] = {{1, false, 0}, {2, false, 0}, {4, false, 0}, {5, false, 0}, {6, true, 2},
                           {7, true, 3},  {8, true, 4},  {9, true, 5},  {12, true, 5}, {64, true, 5}};
    for (const SCase& c : cases)
    {
        // A new engine for each row, because the flag survives Shutdown; the stop at the end of
        // the row frees the kit for the next start.
        CPhysicsEngine engine;
        ASSERT_TRUE(engine.InitForCoreNum(QZSys::CPUCoreNumForProcessors(c.processors))) << c.processors;
        EXPECT_EQ(engine.m_multithreaded, c.multithreaded) << c.processors;
        if (c.poolThreads == 0)
        {
            EXPECT_EQ(engine.m_threadPool, nullptr) << c.processors;
            EXPECT_EQ(engine.m_jobQueue, nullptr) << c.processors;
        }
        else
        {
            // These two assert instead of expect, because the lines below read through both
            // pointers.
            ASSERT_NE(engine.m_threadPool, nullptr) << c.processors;
            ASSERT_NE(engine.m_jobQueue, nullptr) << c.processors;
            EXPECT_EQ(engine.m_threadPool->getNumThreads(), c.poolThreads) << c.processors;
            // The queue counts one thread more than the pool holds, for the thread that works
            // beside the pool: 8 processors give 4 pool threads and 5 queue threads.
            EXPECT_EQ(engine.m_jobQueue->getNumCpuThreads(), c.poolThreads + 1) << c.processors;
            EXPECT_EQ(engine.m_jobQueue->getMaxNumJobTypes(), 20) << c.processors;
        }
        ASSERT_TRUE(engine.Shutdown()) << c.processors;
        EXPECT_EQ(engine.m_threadPool, nullptr);
        EXPECT_EQ(engine.m_multithreaded, c.multithreaded) << "the flag outlives the stop";
    }
}

TEST(PhysicsEngine, TheJobQueueTakesAtMostElevenPoolThreads)
{
    CPhysicsEngine engine;
    // This start makes no pool or queue, so the direct call below builds the only ones.
    ASSERT_TRUE(engine.InitForCoreNum(1));
    engine.InitJobQueue(24, 20);
    // A request with 24 is cut to 11 pool threads, and the queue still counts one more, 12.
    EXPECT_EQ(engine.m_threadPool->getNumThreads(), 11);
    EXPECT_EQ(engine.m_jobQueue->getNumCpuThreads(), 12);
    engine.ShutdownJobQueue();
    EXPECT_EQ(engine.m_jobQueue, nullptr);
    EXPECT_EQ(engine.m_threadPool, nullptr);
    // The full stop must also succeed when the pool and queue have already been taken down
    // separately.
    ASSERT_TRUE(engine.Shutdown());
}

// Runs the engine inside the recording log: the log is set up first and torn down last. The tests
// count messages from an empty record, so a start that logged something would fail them.
class PhysicsErrors : public CRecordingLogTest
{
protected:
    void SetUp() override
    {
        CRecordingLogTest::SetUp();
        ASSERT_TRUE(m_engine.Init());
    }
    void TearDown() override
    {
        // Expect, not assert: an assert would return here on failure and skip the base class's
        // TearDown.
        EXPECT_TRUE(m_engine.Shutdown());
        CRecordingLogTest::TearDown();
    }

    CPhysicsEngine m_engine;
};

TEST_F(PhysicsErrors, DisabledMessagesAreSilentAndWarningsAreLogged)
{
    // Kept unsigned because several of these ids do not fit a positive int; the kit takes them as
    // int, hence the casts.
    const uint32_t disabled[] = {0x34df5494, 0xad345a23, 0x6e8d163b, 0x7dd65995, 0x11fce585, 0xaf55adde,
                                 0x2ff8c16f, 0x345ba334, 0x267bc474, 0x2ff8c16d, 0xf034546f, 0x71c72fe7};
    hkError& error = hkError::getInstance();
    for (uint32_t id : disabled)
    {
        EXPECT_FALSE(error.isEnabled(static_cast<int>(id))) << std::hex << id;
        // Even the error level answers 0 for a disabled id, whereas the table below shows an
        // enabled error answering 1.
        EXPECT_EQ(error.message(hkError::MESSAGE_ERROR, static_cast<int>(id), "x", "f.cpp", 1), 0) << std::hex << id;
        EXPECT_EQ(HK_KIT_WARN(static_cast<int>(id), "silent"), 0);
    }
    EXPECT_TRUE(m_recorder.m_messages.empty());

    struct SCase
    {
        hkError::Message level;
        int answer;
        bool logged;
    };
    // Only the warning is written to the log, and only the error answers 1; reports and asserts
    // pass with 0 and no message.
    const SCase cases[] = {{hkError::MESSAGE_REPORT, 0, false},
                           {hkError::MESSAGE_WARNING, 0, true},
                           {hkError::MESSAGE_ASSERT, 0, false},
                           {hkError::MESSAGE_ERROR, 1, false}};
    for (const SCase& c : cases)
    {
        // Emptied for each row, so the count below belongs to this level alone.
        m_recorder.m_messages.clear();
        EXPECT_EQ(error.message(c.level, static_cast<int>(0xabcd1234), "body left the broadphase", "World.cpp", 77),
                  c.answer)
            << c.level;
        ASSERT_EQ(m_recorder.m_messages.size(), c.logged ? 1u : 0u) << c.level;
        if (c.logged)
        {
            EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_WARNING);
            EXPECT_EQ(m_recorder.m_messages[0].m_text,
                      "Havok Warning [World.cpp:77]: 0xabcd1234 : 'body left the broadphase'\n");
        }
    }
}

TEST_F(PhysicsErrors, EnablingDisablingAndSuppressingOneScope)
{
    hkError& error = hkError::getInstance();
    constexpr int Id = 0x1357;
    {
        // The id is disabled for the lifetime of this object and enabled again by its destructor
        // at the closing brace.
        CPhysicsErrorHandler::ScopedErrorSuppress suppress(Id);
        EXPECT_FALSE(error.isEnabled(Id));
        HK_KIT_WARN(Id, "inside");
    }
    EXPECT_TRUE(error.isEnabled(Id));
    EXPECT_TRUE(m_recorder.m_messages.empty());

    // One of the ids the engine disables at the start; it can be enabled singly.
    error.setEnabled(0x2ff8c16f, true);
    EXPECT_TRUE(error.isEnabled(0x2ff8c16f));
    error.setEnabled(Id, false);
    // Lifts both kinds of disabling: the id switched off just above and those switched off by the
    // engine's start.
    error.enableAll();
    EXPECT_TRUE(error.isEnabled(Id));
    EXPECT_TRUE(error.isEnabled(static_cast<int>(0xad345a23)));
    EXPECT_EQ(error.getMinimumMessageLevel(), hkError::MESSAGE_REPORT);
}

TEST_F(PhysicsErrors, FatalReportsAreErrorsAndThereAreNoStatistics)
{
    // The percent sign shows that the text is logged as it stands and not read as a format.
    havokErrorReportFunction("kit stopped: 100%\n", nullptr);
    hkMemoryAllocator::MemoryStatistics statistics;
    m_engine.m_memoryAllocator.getMemoryStatistics(statistics);
    // The allocator keeps no totals, so it answers -1 and logs one line saying so. The size query
    // below logs nothing, which leaves two messages in all.
    EXPECT_EQ(statistics.m_inUse, -1);
    EXPECT_EQ(m_engine.m_memoryAllocator.getAllocatedSize(nullptr, 64), 0);
    ASSERT_EQ(m_recorder.m_messages.size(), 2u);
    EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_ERROR);
    EXPECT_EQ(m_recorder.m_messages[0].m_text, "kit stopped: 100%\n");
    EXPECT_EQ(m_recorder.m_messages[1].m_priority, LOG_INFO);
    EXPECT_EQ(m_recorder.m_messages[1].m_text, "Memory statistics are not available with our allocator\n");
}

TEST(PhysicsEngine, BufferAndBatchDefaultsGoThroughTheEngineBlocks)
{
    CPhysicsEngine engine;
    ASSERT_TRUE(engine.Init());
    // The buffer and batch defaults land in blockAlloc and blockFree too.
    hkMemoryAllocator& allocator = engine.m_memoryAllocator;
    int size = 48;
    void* buffer = allocator.bufAlloc(size);
    std::memset(buffer, 7, 48);
    // A variable, because the kit takes the wanted size by reference and may change it; the free
    // below then passes the size that came back.
    int grown = 96;
    buffer = allocator.bufRealloc(buffer, 48, grown);
    // Index 47 is the last byte of the old 48, so the reallocation carried the whole old content
    // over.
    EXPECT_EQ(static_cast<unsigned char*>(buffer)[47], 7);
    allocator.bufFree(buffer, grown);
    void* blocks[3];
    allocator.blockAllocBatch(blocks, 3, 32);
    allocator.blockFreeBatch(blocks, 3, 32);
    EXPECT_EQ(allocator.getExtendedInterface(), nullptr);
    ASSERT_TRUE(engine.Shutdown());
}

} // namespace

namespace
{
TEST(PhysicsEngine, BodyPosesAreReadAtTheLastStepOrAtTheInterpolationTime)
{
    // The global engine is used here because the asynchronous pose reader takes its interpolation
    // time from it.
    ASSERT_TRUE(GPhysicsEngine.InitForCoreNum(1));
    {
        hkpWorldCinfo info;
        // Without gravity the motion is a straight line, so the expected positions follow from the
        // velocity alone.
        info.m_gravity.set(0.0f, 0.0f, 0.0f);
        hkpWorld* world = new hkpWorld(info);
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkpRigidBodyCinfo bodyInfo;
        bodyInfo.m_shape = shape;
        bodyInfo.m_position.set(1.0f, 2.0f, 3.0f);
        bodyInfo.m_motionType = hkpMotion::MOTION_DYNAMIC;
        hkpRigidBody* body = new hkpRigidBody(bodyInfo);
        // The body holds its own reference to the shape, and below the world holds one to the
        // body. The raw body pointer stays valid until the world is released.
        shape->removeReference();
        world->addEntity(body);
        body->removeReference();
        body->setLinearVelocity(hkVector4f(6.0f, 0.0f, 0.0f));
        world->stepDeltaTime(0.5f);

        hkTransformf read;
        HavokTransform(body, read);
        EXPECT_TRUE(read.isApproximatelyEqual(body->getTransform(), 0.0f));
        // Started at x = 1 and moved at 6 for 0.5: 1 + 3 = 4.
        EXPECT_NEAR(read.getTranslation()(0), 4.0f, 1e-4f);

        // Half a step on: the pose moved on by the velocity.
        GPhysicsEngine.m_interpolationTime = world->getCurrentTime() + 0.25f;
        // HavokTransform reads through this pointer, so swapping it changes which time the same
        // call answers for.
        GPhysicsTransform = &HavokTransformASync;
        HavokTransform(body, read);
        hkTransformf expected;
        body->getRigidMotion()->approxTransformAt(GPhysicsEngine.m_interpolationTime, expected);
        EXPECT_TRUE(read.isApproximatelyEqual(expected, 0.0f));
        // A further 0.25 at speed 6 adds 1.5 to the 4 reached by the step.
        EXPECT_NEAR(read.getTranslation()(0), 5.5f, 1e-4f);
        // Releases the world, and the body with it, while the kit and its allocator are still
        // running.
        world->removeReference();
    }
    // Both are globals that outlive this test, so they go back to the values later tests start
    // from.
    GPhysicsTransform = &HavokTransformAtSim;
    GPhysicsEngine.m_interpolationTime = 0.0f;
    ASSERT_TRUE(GPhysicsEngine.Shutdown());
}
} // namespace
