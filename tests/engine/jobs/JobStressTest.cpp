// Many threads push single jobs and batches of every priority into their own
// and shared groups and wait in every way at once; no job may be lost, run
// twice or touched after its owner saw it finish, and no wait may hang.

#include "engine/jobs/JobSystem.h"
#include "tests/engine/jobs/TestJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
enum class EWaitKind
{
    Wait,
    WaitActiveGroup,
    WaitPumpMessages,
    WaitActiveJobs,
    Count
};

constexpr int Pushers = 4;
constexpr int Rounds = 120;
constexpr int BatchSize = 6;
constexpr EJobGroup SharedGroup = JOB_GROUP_POST_TRANSFORM_TICK;
constexpr EJobGroup OwnGroups[Pushers] = {static_cast<EJobGroup>(0), static_cast<EJobGroup>(6),
                                          static_cast<EJobGroup>(7), static_cast<EJobGroup>(14)};

// One round of one pusher: a batch and a single job, then a wait. Every
// third job fails. Returns the number of faults seen.
int PushAndWaitOnce(CJobSystem& jobs, int pusher, int round)
{
    const EJobGroup group = round % 3 == 0 ? SharedGroup : OwnGroups[pusher];
    const EJobPriority batchPriority = static_cast<EJobPriority>(1 + (round + pusher) % 5);
    const EJobPriority singlePriority = static_cast<EJobPriority>(1 + (round * 3 + pusher) % 5);

    // The jobs live on this stack frame and die right after the wait.
    std::unique_ptr<CTestJob> created[BatchSize + 1];
    for (int i = 0; i <= BatchSize; ++i)
        created[i] = std::make_unique<CTestJob>(i % 3 != 0);

    SJobBatch batch = jobs.BeginBatchPush(BatchSize, batchPriority, group);
    for (int i = 0; i < BatchSize; ++i)
        jobs.BatchPush(batch, created[i].get());
    jobs.EndBatchPush(batch);
    jobs.PushJob(created[BatchSize].get(), singlePriority, group);

    switch (static_cast<EWaitKind>(round % static_cast<int>(EWaitKind::Count)))
    {
        case EWaitKind::Wait: jobs.Wait(group); break;
        case EWaitKind::WaitActiveGroup: jobs.WaitActive(group); break;
        case EWaitKind::WaitPumpMessages: jobs.WaitPumpMessages(group); break;
        default:
            for (const auto& job : created)
                jobs.WaitActive(job.get());
            break;
    }

    int faults = 0;
    for (int i = 0; i <= BatchSize; ++i)
    {
        const EJobState expected = i % 3 != 0 ? JOB_STATE_DONE : JOB_STATE_FAILED;
        faults += created[i]->GetState() != expected;
        faults += created[i]->Runs() != 1;
        faults += created[i]->RanOn() == ERanOn::RenderWorker;
    }
    return faults;
}

// The frame's render job, pushed after the previous one was waited for.
int RenderFrames(CJobSystem& jobs)
{
    int faults = 0;
    CTestJob renderJob;
    for (int frame = 0; frame < Rounds; ++frame)
    {
        jobs.PushJob(&renderJob, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
        jobs.WaitPumpMessages(JOB_GROUP_RENDER);
        faults += renderJob.GetState() != JOB_STATE_DONE;
        faults += renderJob.RanOn() != ERanOn::RenderWorker;
    }
    faults += renderJob.Runs() != Rounds;
    return faults;
}

// Ungrouped low-priority jobs, waited for one by one.
int PushUngrouped(CJobSystem& jobs)
{
    int faults = 0;
    for (int i = 0; i < Rounds; ++i)
    {
        CTestJob job;
        jobs.PushJob(&job, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
        jobs.WaitActive(&job);
        faults += job.GetState() != JOB_STATE_DONE;
        faults += job.Runs() != 1;
    }
    return faults;
}
} // namespace

TEST(JobSystemStress, ConcurrentPushersAndWaitersLoseNoJobAndNeverHang)
{
    CJobSystem jobs;
    jobs.Init();

    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int pusher = 0; pusher < Pushers; ++pusher)
        threads.emplace_back(
            [&, pusher]
            {
                for (int round = 0; round < Rounds; ++round)
                    faults.fetch_add(PushAndWaitOnce(jobs, pusher, round));
            });
    threads.emplace_back([&] { faults.fetch_add(RenderFrames(jobs)); });
    threads.emplace_back([&] { faults.fetch_add(PushUngrouped(jobs)); });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(faults.load(), 0);
    jobs.Shutdown();
}
