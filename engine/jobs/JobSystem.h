#pragma once
// CJobSystem: runs jobs on a fixed set of worker threads. A job is pushed with
// a priority and a group; a thread that needs the results waits for the whole
// group and, while it waits, runs queued jobs of priorities 4 and 5 itself.
// Worker 0 is reserved for render-priority jobs; workers 1 and up serve
// priorities 5 down to 1. The system never owns, copies or deletes a job.
//
// One global instance, GJobSystem, is built at static initialisation, started
// by Init and stopped by Shutdown. Tests may watch what is pushed through a
// push observer (SetPushObserver).

#include "core/base/DynArray.h"
#include "core/base/DynQueue.h"
#include "core/base/InstalledService.h"
#include "core/system/Mutex.h"
#include "core/system/Semaphore.h"
#include "engine/jobs/Job.h"
#include "engine/jobs/JobWake.h"

#include <cstdint>

class CJobThread;

// Per-worker record handed to every run operation; it records nothing.
class CJobHistory
{
};

// An open batch push: the priority and group of all its jobs, the job count
// announced when it opened and how many of them are still to be pushed.
struct SJobBatch
{
    EJobPriority m_priority;
    EJobGroup m_group;
    uint32_t m_total;
    uint32_t m_remaining;
};

// Told of every job pushed (PushJob and each BatchPush), with its priority
// and group, on the pushing thread just before the job is queued, so the job
// is alive and not yet running. It is called with that priority's queue lock
// held and must not push, take or wait for jobs.
class IJobPushObserver
{
public:
    virtual void OnJobPushed(const IJob& job, EJobPriority priority, EJobGroup group) = 0;

protected:
    ~IJobPushObserver() = default;
};

class CJobSystem
{
public:
    CJobSystem();
    // Shuts down workers still running; jobs still queued are left untouched.
    ~CJobSystem();
    CJobSystem(const CJobSystem&) = delete;
    CJobSystem& operator=(const CJobSystem&) = delete;

    // --- Life ---
    // Creates and starts the workers; once, at start-up.
    void Init();
    // Stops, joins and deletes the workers. Queued jobs are not run; a second
    // call finds no worker and does nothing.
    void Shutdown();
    // Whether the workers run (between Init and Shutdown). Main thread.
    bool IsStarted() const { return m_workers.Count() != 0; }
    // Workers started for a machine whose QZSys::GetCPUCoreNum() is cores:
    // cores - 1, at least 2, worker 0 included.
    static uint32_t WorkerCountForCores(int cores);

    // --- Pushing ---
    // Queues one job and wakes one worker. The job must be idle, done or failed.
    void PushJob(IJob* job, EJobPriority priority, EJobGroup group);
    // A batch of exactly count jobs under one queue lock, held from
    // BeginBatchPush to EndBatchPush (nothing is locked for count 0). The group
    // and the workers are told the announced count, not the pushed one.
    SJobBatch BeginBatchPush(uint32_t count, EJobPriority priority, EJobGroup group);
    void BatchPush(SJobBatch& batch, IJob* job);
    void EndBatchPush(SJobBatch& batch);
    // Installs the observer of pushes (null removes it); any thread. Pushes
    // that have already begun may still reach the previous observer, so it is
    // removed only while no other thread pushes.
    void SetPushObserver(IJobPushObserver* observer);

    // --- Running ---
    // Takes the first job of the highest non-empty queue from bound - 1 down to
    // lowest and marks it running; null when all are empty.
    IJob* PopJob(EJobPriority lowest, EJobPriority bound);
    // Runs one queued job of at least priority lowest (never a render job) on
    // the calling thread if one is ready; true when it ran one.
    bool TryDoJob(EJobPriority lowest, CJobHistory& history);
    // Runs the job on the calling thread at once, counting down its group.
    void ExecuteJob(IJob* job, CJobHistory& history);
    // One pass of a general worker, respectively of the render worker: blocks
    // until a job is announced, then runs it if it is still queued.
    void DoJob(CJobHistory& history);
    void DoRenderJob(CJobHistory& history);

    // --- Waiting ---
    // Every wait helps: on each pass it first tries to run a queued job of
    // priority 4 or 5. A thread on which no one else could run the jobs it
    // waits for (a general worker, or any thread while no worker runs) helps
    // with priorities 1 to 5 instead, so a wait never deadlocks on itself;
    // the choice is made again on every pass, so a wait that began before
    // Shutdown runs the jobs left queued itself.
    //
    // Until the group has no queued or running job; between passes it blocks
    // on the group's emptying (or Shutdown).
    void Wait(EJobGroup group);
    // The same, but between passes it sleeps only until a job finishes the
    // group, work it may run is queued, or Shutdown, whichever comes first.
    void WaitActive(EJobGroup group);
    // Until the job is neither submitted nor running; at once for null.
    // Between passes it sleeps until some job finishes, work it may run is
    // queued, or Shutdown.
    void WaitActive(IJob* job);
    // As WaitActive(group), pumping the window's messages after every pass;
    // a pass sleeps at most 1 ms, so the messages are pumped at least that
    // often.
    void WaitPumpMessages(EJobGroup group);
    // Until the group has no queued or running job or the time is up, running
    // nothing itself: for a thread that must not run jobs any more (the
    // process is about to end). True when the group emptied.
    bool WaitIdleFor(EJobGroup group, uint32_t milliseconds);
    // Performs no check.
    void AssertGroupDone(EJobGroup group);

private:
    // A group's outstanding-job counter and the semaphore released each time
    // the counter falls to zero.
    struct SGroupRecord
    {
        CSemaphore m_emptied{0, nullptr};
        int32_t m_outstanding = 0; // shared: changed by atomic add, read by atomic load
    };

    // The group's record; null for JOB_GROUP_NONE, which is counted nowhere.
    SGroupRecord* GetGroupRecord(EJobGroup group);
    bool IsGroupPending(EJobGroup group);
    // Lowest priority the calling thread helps with while it waits.
    EJobPriority GetHelpingPriority() const;
    // Passes until done() holds: each runs one queued job the calling thread
    // may run or, when none is ready and done() still fails, sleeps on wake
    // (at most 1 ms when it pumps the window's messages after each pass).
    template <class FDone>
    void HelpUntil(CJobWake& wake, const FDone& done, bool pumpMessages);
    // Wakes the waits that may run a job just queued at that priority.
    void SignalQueued(EJobPriority priority);
    // Appends to a queue whose lock the caller holds.
    void Enqueue(IJob* job, EJobPriority priority, EJobGroup group);
    void WakeWorkers(EJobPriority priority, int count);
    void RunJob(IJob* job, CJobHistory& history);

    TDynQueue<IJob*> m_queues[JOB_PRIORITY_COUNT]; // each behind its mutex below
    CMutex m_queueMutexes[JOB_PRIORITY_COUNT];
    TDynArray<CJobThread*> m_workers;                     // owned; index 0 is the render worker
    CSemaphore m_jobWaiting{0, "JobWaiting"};             // one count per queued job of priorities 1 to 5
    CSemaphore m_renderJobWaiting{0, "RenderJobWaiting"}; // one count per queued render job
    SGroupRecord m_groups[JOB_GROUP_COUNT];
    CJobWake m_groupWake;         // signalled when a group empties, work is queued, and at Shutdown
    CJobWake m_jobWake;           // signalled when any job finishes, work is queued, and at Shutdown
    int32_t m_generalWorkers = 0; // shared: workers 1 and up, from Init to Shutdown; exchanged, read by atomic load
    IJobPushObserver* m_pushObserver = nullptr; // shared: stored with release, read with acquire on every push
};

extern CJobSystem GJobSystem;

// The window's message pump that WaitPumpMessages runs between passes. The
// application shell plugs its own in when it is built; until then, and in
// programs without a shell, the wait only helps and sleeps.
using JobMessagePump = void();
extern constinit TInstalledService<JobMessagePump> GJobMessagePump;
