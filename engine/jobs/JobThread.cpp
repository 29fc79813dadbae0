/*
 * Runs a worker's thread: it records itself as the current worker, joins the physics kit's memory
 * system, makes render or general passes until asked to stop, then undoes the set-up in reverse
 * order.
 */
#include "engine/jobs/JobThread.h"

#include "platform/havok/KitBaseSystem.h"

namespace
{
thread_local const CJobThread* t_currentJobThread = nullptr;
} // namespace

CJobThread::CJobThread(CJobSystem& system, bool isRenderWorker)
    : m_system(system)
    , m_isRenderWorker(isRenderWorker)
{
}

const CJobThread* CJobThread::GetCurrent() { return t_currentJobThread; }

void CJobThread::ThreadFunction()
{
    t_currentJobThread = this;
    const int memoryFlags = hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY;
    hkMemoryRouter router;
    hkMemorySystem::getInstance().threadInit(router, "job thread", memoryFlags);
    hkBaseSystem::initThread(&router);

    // The flag is read only between passes, so a worker blocked inside one must be woken to stop.
    while (!IsStopRequested())
    {
        if (m_isRenderWorker)
            m_system.DoRenderJob(m_history);
        else
            m_system.DoJob(m_history);
    }

    hkBaseSystem::quitThread();
    hkMemorySystem::getInstance().threadQuit(router, memoryFlags);
    t_currentJobThread = nullptr;
}
