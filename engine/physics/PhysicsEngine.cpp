/*
 * Connects the physics kit to the engine's memory, log and threads, and starts and stops it. Init
 * sets up memory first, then the kit's base system, the error handler and, with enough cores, the
 * job queue and its thread pool; Shutdown goes back through the threads, the base system and the
 * memory. GPhysicsTransform selects how a body's pose is read, and Init sets it to the simulated
 * pose.
 */
#include "engine/physics/PhysicsEngine.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/Machine.h"
#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitJobs.h"

HavokTransformFunction GPhysicsTransform = &HavokTransformAtSim;

namespace
{
// Kit messages the engine never shows.
constexpr uint32_t DisabledKitMessages[] = {0x34df5494, 0xad345a23, 0x6e8d163b, 0x7dd65995, 0x11fce585, 0xaf55adde,
                                            0x2ff8c16f, 0x345ba334, 0x267bc474, 0x2ff8c16d, 0xf034546f, 0x71c72fe7};

constexpr unsigned JobQueueMaxJobTypes = 20;
// Below this core number physics steps on the main thread alone.
constexpr int MultithreadedMinCoreNum = 4;
} // namespace

// --- Memory ---

void* CPhysicsMemoryAllocator::blockAlloc(int numBytes)
{
    return GMallocTagged(static_cast<size_t>(numBytes), MEMTAG_HAVOK);
}

// The size the kit passes is not needed, since GFree works from the pointer alone.
void CPhysicsMemoryAllocator::blockFree(void* block, int) { GFree(block); }

void CPhysicsMemoryAllocator::getMemoryStatistics(MemoryStatistics&)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Memory statistics are not available with our allocator\n");
}

int CPhysicsMemoryAllocator::getAllocatedSize(const void*, int) { return 0; }

// --- Errors ---

CPhysicsErrorHandler::CPhysicsErrorHandler()
{
    // The kit passes ids as signed ints, so the constants are converted the same way; 0xad345a23
    // is stored as a negative number and matches.
    for (uint32_t id : DisabledKitMessages)
        m_disabled.Insert(static_cast<int32_t>(id));
}

// A disabled id gives 0 at every level, errors included. Of the enabled ones only warnings are
// logged here, and only errors return 1.
int CPhysicsErrorHandler::message(Message level, int id, const char* text, const char* file, int line)
{
    if (!isEnabled(id))
        return 0;
    if (level == MESSAGE_WARNING)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Havok Warning [%s:%d]: 0x%x : '%s'\n", file ? file : "", line,
                          static_cast<unsigned>(id), text ? text : "");
    return level == MESSAGE_ERROR ? 1 : 0;
}

void CPhysicsErrorHandler::setEnabled(int id, hkBool enabled)
{
    if (enabled)
        m_disabled.Erase(id);
    else
        m_disabled.Insert(id);
}

hkBool CPhysicsErrorHandler::isEnabled(int id) { return !m_disabled.Contains(id); }

void CPhysicsErrorHandler::enableAll() { m_disabled.Clear(); }

CPhysicsErrorHandler::ScopedErrorSuppress::ScopedErrorSuppress(int id)
    : m_id(id)
{
    hkError::getInstance().setEnabled(m_id, false);
}

CPhysicsErrorHandler::ScopedErrorSuppress::~ScopedErrorSuppress() { hkError::getInstance().setEnabled(m_id, true); }

// The text goes through %s so that a percent sign in it is not read as a format.
void havokErrorReportFunction(const char* text, void*) { GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", text); }

// --- Poses ---

void HavokTransformAtSim(const hkpRigidBody* body, hkTransformf& out) { out = body->getTransform(); }

void HavokTransformASync(const hkpRigidBody* body, hkTransformf& out)
{
    // Gives the pose at the engine's interpolation time rather than the last simulated one. The
    // signature matches HavokTransformAtSim, so GPhysicsTransform can point to either.
    body->getRigidMotion()->approxTransformAt(GPhysicsEngine.m_interpolationTime, out);
}

// --- Start and stop ---

bool CPhysicsEngine::Init() { return InitForCoreNum(QZSys::GetCPUCoreNum()); }

bool CPhysicsEngine::InitForCoreNum(int coreNum)
{
    InitMemoryManager();
    // The base system takes the memory router that InitMemoryManager has just stored, so the two
    // calls cannot change places.
    if (hkBaseSystem::init(m_memoryAllocator.m_router, &havokErrorReportFunction, nullptr) != HK_SUCCESS)
        return false;

    // The handler is installed only after the base system is up, so messages raised during its
    // init do not pass through it.
    m_errorHandler = new CPhysicsErrorHandler;
    hkError::getInstance().removeReference();
    hkError::replaceInstance(m_errorHandler);

    if (coreNum >= MultithreadedMinCoreNum)
    {
        // Two cores are left out of the pool: 8 cores ask for 6 threads. The threshold of 4 also
        // keeps the subtraction from going negative before the cast.
        InitJobQueue(24, static_cast<unsigned>(coreNum - 2));
        m_multithreaded = true;
    }
    GPhysicsTransform = &HavokTransformAtSim;
    return true;
}

bool CPhysicsEngine::InitMemoryManager()
{
    const hkMemorySystem::FrameInfo frameInfo(SolverBufferSize);
    m_memoryAllocator.m_router =
        hkMemoryInitUtil::initFreeListLargeBlock(&m_memoryAllocator, frameInfo, nullptr, MemorySetupFlags);
    return true;
}

void CPhysicsEngine::InitJobQueue(unsigned, unsigned threads)
{
    const unsigned poolThreads = threads < MaxPoolThreads ? threads : MaxPoolThreads;
    hkCpuJobThreadPoolCinfo poolInfo;
    poolInfo.m_numThreads = static_cast<int>(poolThreads);
    m_threadPool = new hkCpuJobThreadPool(poolInfo);

    hkJobQueueCinfo queueInfo;
    // The queue is set up for one thread more than the pool holds: 4 pool threads give 5.
    queueInfo.m_jobQueueHwSetup.m_numCpuThreads = static_cast<int>(poolThreads + 1);
    queueInfo.m_maxNumJobTypes = JobQueueMaxJobTypes;
    m_jobQueue = new hkJobQueue(queueInfo);
}

bool CPhysicsEngine::Shutdown()
{
    if (m_multithreaded)
        ShutdownJobQueue();
    // A failure here or below returns at once and leaves the router and handler pointers as they
    // are.
    if (hkBaseSystem::quit() != HK_SUCCESS)
        return false;
    if (!ShutdownMemoryManager())
        return false;
    m_memoryAllocator.m_router = nullptr;
    // The handler is not deleted here, because it was handed to the kit through replaceInstance.
    m_errorHandler = nullptr;
    return true;
}

void CPhysicsEngine::ShutdownJobQueue()
{
    // The queue is deleted directly, while the pool is reference counted and only gives up our
    // reference. Both pointers end up null, so a repeated call does nothing.
    delete m_jobQueue;
    m_jobQueue = nullptr;
    if (m_threadPool)
        m_threadPool->removeReference();
    m_threadPool = nullptr;
}

bool CPhysicsEngine::ShutdownMemoryManager() { return hkMemoryInitUtil::quit() == HK_SUCCESS; }
