#pragma once
// The physics engine: starts the physics kit once for the whole process over
// the engine's allocator (memory group 2), puts the engine's error handler in
// place of the kit's, decides once whether the world is stepped through a kit
// job queue with a thread pool (six processors and more) or on the stepping
// thread alone, and stops the kit at exit. GPhysicsEngine is its one
// instance; CSystem::PreInit starts it and CSystem::Shutdown stops it.
//
// Every engine-side read of a rigid body's pose goes through HavokTransform,
// which follows GPhysicsTransform: the pose of the last completed step
// (HavokTransformAtSim) or the pose at the engine's interpolation time
// (HavokTransformASync).
//
// Failure: Init answers false when the kit's base system refuses to start,
// and the process goes on without a kit; Shutdown stops at the first kit call
// that fails. Kit warnings that are not disabled reach the log as warnings,
// the kit's fatal reports as errors; nothing throws.
//
// Threads: Init and Shutdown on the main thread. Kit memory may be taken from
// any registered thread (the engine allocator is thread-safe). The handler's
// disabled-message set is not locked: it changes on the main thread at
// start-up and in ScopedErrorSuppress scopes on the thread that owns them.

#include "core/base/Set.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitMemory.h"

#include <cstdint>

class hkJobQueue;
class hkCpuJobThreadPool;
class hkpRigidBody;

// Every kit allocation ends here, in the engine's allocator.
class CPhysicsMemoryAllocator : public hkMemoryAllocator
{
public:
    // The engine's tagged allocation in the physics kit's group.
    void* blockAlloc(int numBytes) override;
    void blockFree(void* block, int numBytes) override;
    // Fills nothing and logs that there are no statistics.
    void getMemoryStatistics(MemoryStatistics& statistics) override;
    int getAllocatedSize(const void* block, int numBytes) override;

    // The router the kit's memory start-up returned; null while stopped.
    hkMemoryRouter* m_router = nullptr;
};

// The engine's kit error singleton: drops disabled messages, logs warnings.
class CPhysicsErrorHandler : public hkError
{
public:
    // Suppresses one message id for the lifetime of a scope.
    class ScopedErrorSuppress
    {
    public:
        explicit ScopedErrorSuppress(int id);
        ~ScopedErrorSuppress();
        ScopedErrorSuppress(const ScopedErrorSuppress&) = delete;
        ScopedErrorSuppress& operator=(const ScopedErrorSuppress&) = delete;

    private:
        int m_id;
    };

    // Starts with the kit messages the engine never wants disabled.
    CPhysicsErrorHandler();

    // Nothing for a disabled id; a warning (level 1) is logged at warning
    // priority with file, line, id and text. Answers 1 exactly for the error
    // level (3).
    int message(Message level, int id, const char* text, const char* file, int line) override;
    void setEnabled(int id, hkBool enabled) override;
    hkBool isEnabled(int id) override;
    void setMinimumMessageLevel(Message) override {}
    Message getMinimumMessageLevel() override { return MESSAGE_REPORT; }
    void enableAll() override;
    void sectionBegin(int, const char*) override {}
    void sectionEnd() override {}

private:
    TSet<int32_t> m_disabled;
};

// The report function the kit starts with: logs the text as an error.
void havokErrorReportFunction(const char* text, void* context);

using HavokTransformFunction = void (*)(const hkpRigidBody* body, hkTransformf& out);

// The pose of the last completed step.
void HavokTransformAtSim(const hkpRigidBody* body, hkTransformf& out);
// The pose at GPhysicsEngine's interpolation time.
void HavokTransformASync(const hkpRigidBody* body, hkTransformf& out);
// One of the two readers above; set by the engine's and the world's start and
// by every stepping path.
extern HavokTransformFunction GPhysicsTransform;
inline void HavokTransform(const hkpRigidBody* body, hkTransformf& out) { GPhysicsTransform(body, out); }

class CPhysicsEngine
{
public:
    // The solver buffer of one frame (8 MiB).
    static constexpr int SolverBufferSize = 0x800000;
    // The kit's memory set-up flags.
    static constexpr int MemorySetupFlags = 5;
    // The most threads of the pool.
    static constexpr unsigned MaxPoolThreads = 11;

    CPhysicsEngine() = default;
    CPhysicsEngine(const CPhysicsEngine&) = delete;
    CPhysicsEngine& operator=(const CPhysicsEngine&) = delete;

    // Starts the kit for this machine's core number; false when the kit's base
    // system refuses (nothing after the memory set-up happens then).
    bool Init();
    // The same for a given core number (QZSys::GetCPUCoreNum's rule): below 4
    // single-threaded, otherwise a pool of coreNum - 2 threads.
    bool InitForCoreNum(int coreNum);
    // The memory part of Init alone; always true.
    bool InitMemoryManager();
    // A pool of min(threads, 11) and a queue for one CPU thread more (the
    // stepping thread works too), 20 job types; reserved is not read.
    void InitJobQueue(unsigned reserved, unsigned threads);
    bool InitMonitorStreams(unsigned) { return true; }

    // Stops the kit; false at the first kit call that fails (the steps after
    // it are left undone). The multithreaded flag stays.
    bool Shutdown();
    void ShutdownJobQueue();
    // True when the kit's memory quit succeeds.
    bool ShutdownMemoryManager();

    // Fields in this order; read by the physics world.
    bool m_multithreaded = false;
    CPhysicsMemoryAllocator m_memoryAllocator;
    CPhysicsErrorHandler* m_errorHandler = nullptr;
    hkJobQueue* m_jobQueue = nullptr;
    hkCpuJobThreadPool* m_threadPool = nullptr;
    float m_interpolationTime = 0.0f; // kit world seconds; written by the half-step stepping
};

// Defined in the globals unit (game/Globals.cpp), in the init ladder.
extern CPhysicsEngine GPhysicsEngine;
