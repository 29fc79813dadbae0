#pragma once
// CJobThread: one worker of the job system. Worker 0 runs render jobs only,
// the others jobs of priorities 5 down to 1, pass after pass until the stop
// flag is set. Each worker is registered with the physics kit's memory system
// for its whole life, so jobs may allocate physics-kit memory.

#include "core/system/Thread.h"
#include "engine/jobs/JobSystem.h"

class CJobThread : public CThread
{
public:
    CJobThread(CJobSystem& system, bool isRenderWorker);

    bool IsRenderWorker() const { return m_isRenderWorker; }
    CJobSystem& GetJobSystem() const { return m_system; }

    // The worker running on the calling thread; null on any other thread.
    static const CJobThread* GetCurrent();

protected:
    void ThreadFunction() override;

private:
    CJobSystem& m_system;
    CJobHistory m_history;
    bool m_isRenderWorker;
};
