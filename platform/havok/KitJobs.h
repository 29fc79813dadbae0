#pragma once
// The physics kit's job queue and CPU thread pool, sized at start-up for
// stepping the world in parallel. This build of the kit steps on the calling
// thread: the queue and pool keep their sizes for whoever reads them, and
// processing and waiting do nothing (every job ran when it was made).
//
// Threads: made and destroyed on the start-up thread.

#include "platform/havok/KitBase.h"

struct hkJobQueueCinfo
{
    // The processors the queue's work is shared between.
    struct HardwareSetup
    {
        int m_numCpuThreads = 1;
    };
    HardwareSetup m_jobQueueHwSetup;
    int m_maxNumJobTypes = 8;
};

// Not reference-counted: its creator deletes it.
class hkJobQueue
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    explicit hkJobQueue(const hkJobQueueCinfo& info)
        : m_info(info)
    {
    }

    void processAllJobs() {}

    int getNumCpuThreads() const { return m_info.m_jobQueueHwSetup.m_numCpuThreads; }
    int getMaxNumJobTypes() const { return m_info.m_maxNumJobTypes; }

private:
    hkJobQueueCinfo m_info;
};

class hkJobThreadPool : public hkReferencedObject
{
public:
    virtual void processAllJobs(hkJobQueue* queue) = 0;
    virtual void waitForCompletion() = 0;
    virtual int getNumThreads() const = 0;
};

struct hkCpuJobThreadPoolCinfo
{
    int m_numThreads = 1;
};

class hkCpuJobThreadPool final : public hkJobThreadPool
{
public:
    explicit hkCpuJobThreadPool(const hkCpuJobThreadPoolCinfo& info)
        : m_numThreads(info.m_numThreads)
    {
    }

    void processAllJobs(hkJobQueue*) override {}
    void waitForCompletion() override {}
    int getNumThreads() const override { return m_numThreads; }

private:
    int m_numThreads;
};
