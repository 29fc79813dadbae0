#include "engine/jobs/JobSystem.h"

#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/system/Atomic.h"
#include "core/system/Machine.h"
#include "core/system/SystemThread.h"
#include "engine/jobs/JobThread.h"

#include <atomic>
#include <chrono>
#include <cstdio>

CJobSystem GJobSystem;

namespace
{
void NoMessagePump() {}

// The longest a pass of WaitPumpMessages sleeps before it pumps again.
constexpr std::chrono::milliseconds PumpInterval{1};
} // namespace

// Constant-initialised, so the shell may plug its pump in from any static
// constructor.
constinit TInstalledService<JobMessagePump> GJobMessagePump{NoMessagePump};

CJobSystem::CJobSystem() = default;

CJobSystem::~CJobSystem()
{
    // Workers still running would outlive the queues and semaphores they use.
    Shutdown();
}

// --- Life ---

uint32_t CJobSystem::WorkerCountForCores(int cores) { return cores - 1 < 2 ? 2u : static_cast<uint32_t>(cores - 1); }

void CJobSystem::Init()
{
    const uint32_t count = WorkerCountForCores(QZSys::GetCPUCoreNum());
    GLogSystem.PrintF(nullptr, LOG_INFO, "JobSystem starting with %d threads\n", static_cast<int>(count));
    for (uint32_t index = 0; index < count; ++index)
    {
        CJobThread* worker = new CJobThread(*this, index == 0);
        m_workers.PushBack(worker);
        char name[128];
        snprintf(name, sizeof(name), "JobThread_%u", index);
        worker->Run(name, EngineThreadAttr::Job);
    }
    QZSys::AtomicExchange32(&m_generalWorkers, static_cast<int32_t>(m_workers.Count()) - 1);
}

void CJobSystem::Shutdown()
{
    const uint32_t count = m_workers.Count();
    if (count == 0)
        return;
    QZSys::AtomicExchange32(&m_generalWorkers, 0);
    for (CJobThread* worker : m_workers)
        worker->RequestStop();
    // One count per blocked worker: each finishes its pass and sees the flag.
    m_renderJobWaiting.Release(1);
    m_jobWaiting.Release(static_cast<int>(count) - 1);
    // Every waiting thread looks again: with no worker left it must run the
    // jobs it waits for itself. A group count nobody takes stays spare.
    for (SGroupRecord& record : m_groups)
        record.m_emptied.Release(1);
    m_groupWake.Signal();
    m_jobWake.Signal();
    for (CJobThread* worker : m_workers)
    {
        worker->Join();
        delete worker;
    }
    m_workers.Clear();
}

// --- Pushing ---

void CJobSystem::PushJob(IJob* job, EJobPriority priority, EJobGroup group)
{
    // Counted before it is queued, so a waiter never sees the group empty
    // while the job is pending.
    if (SGroupRecord* record = GetGroupRecord(group))
        QZSys::AtomicAdd32(&record->m_outstanding, 1);
    m_queueMutexes[priority].Lock();
    Enqueue(job, priority, group);
    m_queueMutexes[priority].Unlock();
    WakeWorkers(priority, 1);
    SignalQueued(priority);
}

SJobBatch CJobSystem::BeginBatchPush(uint32_t count, EJobPriority priority, EJobGroup group)
{
    const SJobBatch batch{priority, group, count, count};
    if (count == 0)
        return batch;
    if (SGroupRecord* record = GetGroupRecord(group))
        QZSys::AtomicAdd32(&record->m_outstanding, static_cast<int32_t>(count));
    m_queueMutexes[priority].Lock();
    return batch;
}

void CJobSystem::BatchPush(SJobBatch& batch, IJob* job)
{
    // The group and the workers were told m_total jobs: one more would run uncounted.
    IRONVALE_ASSERT(batch.m_remaining > 0);
    --batch.m_remaining;
    Enqueue(job, batch.m_priority, batch.m_group);
}

void CJobSystem::EndBatchPush(SJobBatch& batch)
{
    // Fewer jobs than announced would leave the group waiting for ever.
    IRONVALE_ASSERT(batch.m_remaining == 0);
    if (batch.m_total == 0)
        return;
    m_queueMutexes[batch.m_priority].Unlock();
    WakeWorkers(batch.m_priority, static_cast<int>(batch.m_total));
    SignalQueued(batch.m_priority);
}

void CJobSystem::SetPushObserver(IJobPushObserver* observer) { QZSys::AtomicStoreRelease(&m_pushObserver, observer); }

void CJobSystem::Enqueue(IJob* job, EJobPriority priority, EJobGroup group)
{
    // A job queued twice would run twice and count its group down twice.
    IRONVALE_ASSERT(job->GetState() != JOB_STATE_SUBMITTED && job->GetState() != JOB_STATE_RUNNING);
    if (IJobPushObserver* observer = QZSys::AtomicLoadAcquire(&m_pushObserver))
        observer->OnJobPushed(*job, priority, group);
    job->OnSubmit(group);
    m_queues[priority].Push(job);
}

void CJobSystem::WakeWorkers(EJobPriority priority, int count)
{
    if (priority == JOB_PRIORITY_RENDER)
        m_renderJobWaiting.Release(count);
    else
        m_jobWaiting.Release(count);
}

void CJobSystem::SignalQueued(EJobPriority priority)
{
    // No wait runs a render job.
    if (priority == JOB_PRIORITY_RENDER)
        return;
    m_groupWake.Signal();
    m_jobWake.Signal();
}

// --- Running ---

IJob* CJobSystem::PopJob(EJobPriority lowest, EJobPriority bound)
{
    for (int priority = bound - 1; priority >= lowest; --priority)
    {
        CMutex::CScopedLock lock(&m_queueMutexes[priority]);
        TDynQueue<IJob*>& queue = m_queues[priority];
        if (!queue.Empty())
        {
            IJob* job = queue.Pop();
            job->OnWorkBegin();
            return job;
        }
    }
    return nullptr;
}

bool CJobSystem::TryDoJob(EJobPriority lowest, CJobHistory& history)
{
    // Render jobs are counted apart and run on worker 0 only.
    if (lowest < JOB_PRIORITY_LOWEST)
        lowest = JOB_PRIORITY_LOWEST;
    if (!m_jobWaiting.TryAcquire())
        return false;
    IJob* job = PopJob(lowest, JOB_PRIORITY_COUNT);
    if (!job)
    {
        m_jobWaiting.Release(1); // the count belongs to a job outside our range
        return false;
    }
    RunJob(job, history);
    return true;
}

void CJobSystem::ExecuteJob(IJob* job, CJobHistory& history) { RunJob(job, history); }

void CJobSystem::DoJob(CJobHistory& history)
{
    m_jobWaiting.Acquire();
    if (IJob* job = PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT))
        RunJob(job, history);
}

void CJobSystem::DoRenderJob(CJobHistory& history)
{
    m_renderJobWaiting.Acquire();
    if (IJob* job = PopJob(JOB_PRIORITY_RENDER, JOB_PRIORITY_LOWEST))
        RunJob(job, history);
}

void CJobSystem::RunJob(IJob* job, CJobHistory&)
{
    // The owner may destroy the job once it sees the final state, so the
    // group is read first and the job is not touched after the state store.
    const EJobGroup group = job->GetGroup();
    const bool ok = job->Process();
    job->OnWorkEnd(ok);
    if (SGroupRecord* record = GetGroupRecord(group))
    {
        const int32_t before = QZSys::AtomicDecrement32(&record->m_outstanding);
        // A group counted below zero was counted down by a job it never counted up.
        IRONVALE_ASSERT(before >= 1);
        if (before <= 1)
        {
            record->m_emptied.Release(1);
            m_groupWake.Signal();
        }
    }
    m_jobWake.Signal();
}

// --- Waiting ---

CJobSystem::SGroupRecord* CJobSystem::GetGroupRecord(EJobGroup group)
{
    return group < JOB_GROUP_COUNT ? &m_groups[group] : nullptr;
}

bool CJobSystem::IsGroupPending(EJobGroup group)
{
    const SGroupRecord* record = GetGroupRecord(group);
    return record && QZSys::AtomicLoadAcquire(&record->m_outstanding) > 0;
}

EJobPriority CJobSystem::GetHelpingPriority() const
{
    // A general worker that waits, or any thread while no worker runs, may be
    // the only thread left to run the jobs it waits for.
    const CJobThread* worker = CJobThread::GetCurrent();
    const bool isGeneralWorker = worker && &worker->GetJobSystem() == this && !worker->IsRenderWorker();
    if (isGeneralWorker || QZSys::AtomicLoadAcquire(&m_generalWorkers) == 0)
        return JOB_PRIORITY_LOWEST;
    return JOB_PRIORITY_HIGH;
}

template <class FDone>
void CJobSystem::HelpUntil(CJobWake& wake, const FDone& done, bool pumpMessages)
{
    CJobHistory history;
    do
    {
        // Armed before the looks, so that a job finishing or queued after
        // them ends the sleep at once.
        const uint64_t ticket = wake.Arm();
        if (!TryDoJob(GetHelpingPriority(), history) && !done())
        {
            if (pumpMessages)
                wake.SleepUntil(ticket, std::chrono::steady_clock::now() + PumpInterval);
            else
                wake.Sleep(ticket);
        }
        if (pumpMessages)
            GJobMessagePump.Get()();
    } while (!done());
}

void CJobSystem::Wait(EJobGroup group)
{
    if (!IsGroupPending(group))
        return;
    SGroupRecord* record = GetGroupRecord(group);
    bool blocked = false;
    CJobHistory history;
    do
    {
        const uint64_t ticket = m_groupWake.Arm();
        const EJobPriority lowest = GetHelpingPriority();
        if (TryDoJob(lowest, history))
            continue;
        if (lowest == JOB_PRIORITY_HIGH)
        {
            record->m_emptied.Acquire();
            blocked = true;
        }
        else if (IsGroupPending(group))
        {
            // This thread may have to run the group's jobs itself: while it
            // blocked on the group nobody would, so it sleeps only until
            // something changes.
            m_groupWake.Sleep(ticket);
        }
    } while (IsGroupPending(group));
    // The group's emptying releases its semaphore once; hand the wake-up on
    // so that every other thread blocked on the group returns as well.
    if (blocked)
        record->m_emptied.Release(1);
}

void CJobSystem::WaitActive(EJobGroup group)
{
    if (!IsGroupPending(group))
        return;
    HelpUntil(
        m_groupWake, [&] { return !IsGroupPending(group); }, false);
}

void CJobSystem::WaitActive(IJob* job)
{
    auto finished = [job]
    {
        const EJobState state = job->GetState();
        return state != JOB_STATE_SUBMITTED && state != JOB_STATE_RUNNING;
    };
    if (!job || finished())
        return;
    HelpUntil(m_jobWake, finished, false);
}

void CJobSystem::WaitPumpMessages(EJobGroup group)
{
    if (!IsGroupPending(group))
        return;
    HelpUntil(
        m_groupWake, [&] { return !IsGroupPending(group); }, true);
}

bool CJobSystem::WaitIdleFor(EJobGroup group, uint32_t milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        const uint64_t ticket = m_groupWake.Arm();
        if (!IsGroupPending(group))
            return true;
        if (!m_groupWake.SleepUntil(ticket, deadline))
            return !IsGroupPending(group);
    }
}

void CJobSystem::AssertGroupDone(EJobGroup) {}
