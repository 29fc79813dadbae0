// The job system without workers: worker count, queue order and growth, job
// states, batches, the push observer, and waits that find nothing to wait for
// or must run the jobs themselves.

#include "core/system/Machine.h"
#include "engine/jobs/JobSystem.h"
#include "tests/engine/jobs/TestJob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Only the composed result is pinned: the processor count less three, held between 2 and 6. So 5
// processors give 2 workers, 8 give 5, 9 give 6, and 64 stay at 6.
TEST(JobSystem, WorkerCountFollowsProcessorCount)
{
    struct SCase
    {
        int processors;
        uint32_t workers;
    };
    const SCase cases[] = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {16, 6}, {64, 6}};
    for (const SCase& c : cases)
        EXPECT_EQ(CJobSystem::WorkerCountForCores(QZSys::CPUCoreNumForProcessors(c.processors)), c.workers)
            << c.processors << " processors";
}

TEST(JobSystem, PopServesHigherPriorityFirstAndEachPriorityInPushOrder)
{
    CJobSystem jobs;
    CTestJob lowA, highA, normal, highB, lowB, render;
    jobs.PushJob(&lowA, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
    jobs.PushJob(&highA, JOB_PRIORITY_HIGHEST, JOB_GROUP_NONE);
    jobs.PushJob(&render, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
    jobs.PushJob(&normal, JOB_PRIORITY_NORMAL, JOB_GROUP_NONE);
    jobs.PushJob(&highB, JOB_PRIORITY_HIGHEST, JOB_GROUP_NONE);
    jobs.PushJob(&lowB, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);

    // JOB_PRIORITY_COUNT is no priority itself but the end of the range, which here leaves out
    // render. The null that follows, with the render job still queued, shows that a pop does not
    // look outside its range.
    for (IJob* expected : std::vector<IJob*>{&highA, &highB, &normal, &lowA, &lowB})
        EXPECT_EQ(jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT), expected);
    EXPECT_EQ(jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT), nullptr);

    EXPECT_EQ(jobs.PopJob(JOB_PRIORITY_RENDER, JOB_PRIORITY_LOWEST), &render);
    EXPECT_EQ(jobs.PopJob(JOB_PRIORITY_RENDER, JOB_PRIORITY_LOWEST), nullptr);
}

TEST(JobSystem, QueueKeepsPushOrderWhenItGrowsAlsoAcrossTheRingEnd)
{
    // The case names give the capacities 2, 6 and 14, each twice the last plus two. In the wrapped
    // cases pushesAfter is pops + 1: 6 pushes fill the ring, 3 pops free its first slots, three of
    // the next 4 pushes land there, and the fourth makes 7 jobs for 6 slots and forces the growth.
    struct SCase
    {
        const char* name;
        int pushesBefore; // fills the queue
        int pops;         // moves the read position
        int pushesAfter;  // wraps round the end, then grows
    };
    const SCase cases[] = {
        {"grows at the 3rd job", 3, 0, 0},       {"grows at the 7th job", 7, 0, 0},
        {"grows at the 15th job", 15, 0, 0},     {"grows from 2 while wrapped", 2, 1, 2},
        {"grows from 6 while wrapped", 6, 3, 4}, {"grows from 14 while wrapped", 14, 5, 6},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJobSystem jobs;
        // The queue is given raw pointers, so each job needs an address that lasts. When this
        // vector grows it moves the unique_ptrs, not the jobs.
        std::vector<std::unique_ptr<CTestJob>> pushed;
        std::vector<IJob*> popped;
        auto push = [&](int count)
        {
            for (int i = 0; i < count; ++i)
            {
                pushed.push_back(std::make_unique<CTestJob>());
                jobs.PushJob(pushed.back().get(), JOB_PRIORITY_NORMAL, JOB_GROUP_NONE);
            }
        };
        push(c.pushesBefore);
        for (int i = 0; i < c.pops; ++i)
            popped.push_back(jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT));
        push(c.pushesAfter);
        while (IJob* job = jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT))
            popped.push_back(job);

        ASSERT_EQ(popped.size(), pushed.size());
        for (size_t i = 0; i < pushed.size(); ++i)
            EXPECT_EQ(popped[i], pushed[i].get()) << "job " << i;
    }
}

// Takes one job through its states by hand: PushJob sets submitted and the group, PopJob sets
// running although nothing runs yet, and ExecuteJob calls the job and leaves it done or failed by
// its result.
TEST(JobSystem, JobStateFollowsPushPopAndRun)
{
    for (const bool succeeds : {true, false})
    {
        SCOPED_TRACE(succeeds ? "succeeding job" : "failing job");
        CJobSystem jobs;
        CTestJob job(succeeds);
        EXPECT_EQ(job.GetState(), JOB_STATE_IDLE);
        EXPECT_EQ(job.GetGroup(), JOB_GROUP_NONE);

        const EJobState finalState = succeeds ? JOB_STATE_DONE : JOB_STATE_FAILED;
        CJobHistory history;
        for (int push = 0; push < 2; ++push) // a finished job may be pushed again
        {
            // On the second turn the job still has its final state from the first; the push
            // accepts done and failed alike and sets submitted again.
            jobs.PushJob(&job, JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
            EXPECT_EQ(job.GetState(), JOB_STATE_SUBMITTED);
            EXPECT_EQ(job.GetGroup(), JOB_GROUP_VISIBILITY);
            ASSERT_EQ(jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT), &job);
            EXPECT_EQ(job.GetState(), JOB_STATE_RUNNING);
            jobs.ExecuteJob(&job, history);
            EXPECT_EQ(job.GetState(), finalState);
        }
        EXPECT_EQ(job.Runs(), 2);
        // Both runs counted the group down, failed or not.
        jobs.Wait(JOB_GROUP_VISIBILITY);
    }
}

TEST(JobSystem, WaitsReturnAtOnceWhenNothingIsPending)
{
    CJobSystem jobs;
    // Queued without a group: counted nowhere, so no group wait may run it.
    CTestJob ungrouped;
    // At the highest priority this is a job that a helping waiter would take, so zero runs shows
    // that the waits did not go looking for work.
    jobs.PushJob(&ungrouped, JOB_PRIORITY_HIGHEST, JOB_GROUP_NONE);
    // The bound is inclusive so that JOB_GROUP_NONE is waited on as well; that wait must return
    // although an ungrouped job is queued.
    for (int group = 0; group <= JOB_GROUP_NONE; ++group)
    {
        jobs.Wait(static_cast<EJobGroup>(group));
        jobs.WaitActive(static_cast<EJobGroup>(group));
        jobs.WaitPumpMessages(static_cast<EJobGroup>(group));
    }
    EXPECT_EQ(ungrouped.Runs(), 0);
    EXPECT_EQ(ungrouped.GetState(), JOB_STATE_SUBMITTED);

    CTestJob idle, done(true), failed(false);
    CJobHistory history;
    jobs.ExecuteJob(&done, history);
    jobs.ExecuteJob(&failed, history);
    // The wait by job goes by the state: a job that was never pushed is nothing to wait for, just
    // like a finished or failed one.
    for (CTestJob* job : {&idle, &done, &failed})
        jobs.WaitActive(job);
    jobs.WaitActive(static_cast<IJob*>(nullptr));
    EXPECT_EQ(ungrouped.Runs(), 0);
}

TEST(JobSystem, BatchQueuesItsJobsInOrderAndCountsTheGroup)
{
    CJobSystem jobs;
    CTestJob first, second, third;
    // The size is announced up front, and each BatchPush takes one off m_remaining: 3, 2, 1, 0.
    // EndBatchPush may be called only at 0; the checked build stops at anything else.
    SJobBatch batch = jobs.BeginBatchPush(3, JOB_PRIORITY_NORMAL, JOB_GROUP_PACKAGE_UNCOMPRESS);
    EXPECT_EQ(batch.m_total, 3u);
    for (CTestJob* job : {&first, &second, &third})
    {
        jobs.BatchPush(batch, job);
        EXPECT_EQ(job->GetState(), JOB_STATE_SUBMITTED);
        EXPECT_EQ(job->GetGroup(), JOB_GROUP_PACKAGE_UNCOMPRESS);
    }
    EXPECT_EQ(batch.m_remaining, 0u);
    jobs.EndBatchPush(batch);

    for (IJob* expected : {&first, &second})
        EXPECT_EQ(jobs.PopJob(JOB_PRIORITY_LOWEST, JOB_PRIORITY_COUNT), expected);
    // Two of the three are taken but not run: the group is still pending, and
    // a wait with no worker running runs what is left itself.
    CJobHistory history;
    // A popped job still counts in its group until ExecuteJob is through with it: three pushed
    // less two run leaves one for Wait.
    jobs.ExecuteJob(&first, history);
    jobs.ExecuteJob(&second, history);
    jobs.Wait(JOB_GROUP_PACKAGE_UNCOMPRESS);
    EXPECT_EQ(third.GetState(), JOB_STATE_DONE);
    EXPECT_EQ(third.RanOn(), ERanOn::OtherThread);
}

namespace
{
// Every push it is told of, with the job's state at that moment.
class CPushRecorder : public IJobPushObserver
{
public:
    struct SPush
    {
        const IJob* job;
        EJobPriority priority;
        EJobGroup group;
        EJobState state;
    };
    void OnJobPushed(const IJob& job, EJobPriority priority, EJobGroup group) override
    {
        // The state has to be copied now: the push goes on to set the job to submitted, and a
        // later look through the stored pointer would miss what it was before.
        m_pushes.push_back({&job, priority, group, job.GetState()});
    }
    std::vector<SPush> m_pushes;
};
} // namespace

TEST(JobSystem, PushObserverSeesEveryPushedJobBeforeItIsQueued)
{
    CJobSystem jobs;
    CPushRecorder recorder;
    // The system is handed a pointer to a local that is destroyed before it, so the observer has
    // to be taken off again before the test ends.
    jobs.SetPushObserver(&recorder);
    CTestJob single, first, second, render, finished;
    CJobHistory history;
    // Run once without a push, this job is already done when it is pushed, so the recorder must
    // see JOB_STATE_DONE for it and not an idle state.
    jobs.ExecuteJob(&finished, history);

    jobs.PushJob(&single, JOB_PRIORITY_HIGHEST, JOB_GROUP_SOUND_UPDATE);
    SJobBatch batch = jobs.BeginBatchPush(2, JOB_PRIORITY_HIGHEST, JOB_GROUP_PRE_TICK);
    jobs.BatchPush(batch, &first);
    jobs.BatchPush(batch, &second);
    jobs.EndBatchPush(batch);
    // A batch of no jobs must give no call, so expected goes straight from second to render.
    SJobBatch empty = jobs.BeginBatchPush(0, JOB_PRIORITY_NORMAL, JOB_GROUP_POST_TRANSFORM_TICK);
    jobs.EndBatchPush(empty);
    jobs.PushJob(&render, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
    jobs.PushJob(&finished, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);

    const CPushRecorder::SPush expected[] = {
        {&single, JOB_PRIORITY_HIGHEST, JOB_GROUP_SOUND_UPDATE, JOB_STATE_IDLE},
        {&first, JOB_PRIORITY_HIGHEST, JOB_GROUP_PRE_TICK, JOB_STATE_IDLE},
        {&second, JOB_PRIORITY_HIGHEST, JOB_GROUP_PRE_TICK, JOB_STATE_IDLE},
        {&render, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER, JOB_STATE_IDLE},
        {&finished, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE, JOB_STATE_DONE},
    };
    ASSERT_EQ(recorder.m_pushes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.m_pushes[i].job, expected[i].job);
        EXPECT_EQ(recorder.m_pushes[i].priority, expected[i].priority);
        EXPECT_EQ(recorder.m_pushes[i].group, expected[i].group);
        EXPECT_EQ(recorder.m_pushes[i].state, expected[i].state);
    }

    // Removed, it hears of no further push.
    jobs.SetPushObserver(nullptr);
    CTestJob late;
    jobs.PushJob(&late, JOB_PRIORITY_HIGHEST, JOB_GROUP_PRE_TICK);
    EXPECT_EQ(recorder.m_pushes.size(), std::size(expected));
    // The first wait covers first, second and late, the next one single, and this thread runs them
    // all. The render group is not waited for: a waiting thread does not run render jobs, so
    // without a worker that wait would not return.
    jobs.Wait(JOB_GROUP_PRE_TICK);
    jobs.Wait(JOB_GROUP_SOUND_UPDATE);
}

// Without workers the waiting thread is the only one that can run the jobs, of
// every priority but render; waiting must not hang on them.
TEST(JobSystem, EveryWaitRunsTheJobsItselfWhileNoWorkerRuns)
{
    struct SCase
    {
        const char* name;
        std::function<void(CJobSystem&, IJob* last)> wait;
    };
    const SCase cases[] = {
        {"Wait", [](CJobSystem& jobs, IJob*) { jobs.Wait(JOB_GROUP_PACKAGE_COMPRESS); }},
        {"WaitActive by group", [](CJobSystem& jobs, IJob*) { jobs.WaitActive(JOB_GROUP_PACKAGE_COMPRESS); }},
        {"WaitPumpMessages", [](CJobSystem& jobs, IJob*) { jobs.WaitPumpMessages(JOB_GROUP_PACKAGE_COMPRESS); }},
        {"WaitActive by job", [](CJobSystem& jobs, IJob* last) { jobs.WaitActive(last); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJobSystem jobs;
        // One job fails, so the group waits also show that a failure counts the group down;
        // otherwise they would hang.
        CTestJob lowest, normal, highest(false);
        // Pushed from highest to lowest, so the job that is waited for leaves the queue last: the
        // wait by job has to run the other two before it reaches its own.
        jobs.PushJob(&highest, JOB_PRIORITY_HIGHEST, JOB_GROUP_PACKAGE_COMPRESS);
        jobs.PushJob(&normal, JOB_PRIORITY_NORMAL, JOB_GROUP_PACKAGE_COMPRESS);
        jobs.PushJob(&lowest, JOB_PRIORITY_LOWEST, JOB_GROUP_PACKAGE_COMPRESS);
        c.wait(jobs, &lowest);
        EXPECT_EQ(lowest.GetState(), JOB_STATE_DONE);
        EXPECT_EQ(normal.GetState(), JOB_STATE_DONE);
        EXPECT_EQ(highest.GetState(), JOB_STATE_FAILED);
        EXPECT_EQ(lowest.RanOn(), ERanOn::OtherThread);
    }
}

namespace
{
int GPumpCalls = 0;
void CountingPump() { ++GPumpCalls; }
} // namespace

TEST(JobSystem, WaitPumpMessagesRunsThePluggedPumpAfterEveryPassOnly)
{
    CJobSystem jobs;
    GPumpCalls = 0;
    // The pump is global, so without the Reset further down the waits of later tests would go on
    // calling it.
    GJobMessagePump.Install(CountingPump);
    // Nothing pending: no pass, no pump.
    jobs.WaitPumpMessages(JOB_GROUP_VISIBILITY);
    EXPECT_EQ(GPumpCalls, 0);

    // Without workers the waiting thread runs one job per pass.
    CTestJob first, second;
    jobs.PushJob(&first, JOB_PRIORITY_HIGHEST, JOB_GROUP_VISIBILITY);
    jobs.PushJob(&second, JOB_PRIORITY_HIGHEST, JOB_GROUP_VISIBILITY);
    jobs.WaitPumpMessages(JOB_GROUP_VISIBILITY);
    EXPECT_EQ(first.Runs() + second.Runs(), 2);
    // Two passes, each one job and then the pump, give 2 calls: the pump also runs after the pass
    // that empties the group.
    EXPECT_EQ(GPumpCalls, 2);

    // Unplugged, the wait still runs the jobs.
    GJobMessagePump.Reset();
    CTestJob third;
    jobs.PushJob(&third, JOB_PRIORITY_HIGHEST, JOB_GROUP_VISIBILITY);
    jobs.WaitPumpMessages(JOB_GROUP_VISIBILITY);
    EXPECT_EQ(third.Runs(), 1);
    EXPECT_EQ(GPumpCalls, 2);
}

#if IRONVALE_CHECKED
// The checked trees stop at a push that breaks the queue's rules, naming the
// place and the rule.
TEST(JobSystemDeathTest, PushesThatBreakTheQueuesRulesStopTheCheckedTree)
{
    const struct
    {
        const char* name;
        std::function<void(CJobSystem&)> misuse;
        // The text of the assertion that must fire, so that a case cannot pass by stopping at some
        // other check.
        const char* check;
    } cases[] = {
        {"a job pushed while it is queued",
         [](CJobSystem& jobs)
         {
             // Static, so that the job still exists if misuse returns without stopping while the
             // queue holds a pointer to it.
             static CTestJob job;
             jobs.PushJob(&job, JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
             jobs.PushJob(&job, JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
         },
         "JOB_STATE_SUBMITTED"},
        {"a batch given more jobs than it announced",
         [](CJobSystem& jobs)
         {
             static CTestJob first, second;
             SJobBatch batch = jobs.BeginBatchPush(1, JOB_PRIORITY_NORMAL, JOB_GROUP_RENDER);
             jobs.BatchPush(batch, &first);
             // The first push took m_remaining from 1 to 0, so this one must trip the check.
             jobs.BatchPush(batch, &second);
         },
         "batch.m_remaining > 0"},
        {"a batch closed with jobs missing",
         [](CJobSystem& jobs)
         {
             static CTestJob first;
             SJobBatch batch = jobs.BeginBatchPush(2, JOB_PRIORITY_NORMAL, JOB_GROUP_RENDER);
             jobs.BatchPush(batch, &first);
             // Two announced and one pushed leave m_remaining at 1, where closing the batch needs
             // 0.
             jobs.EndBatchPush(batch);
         },
         "batch.m_remaining == 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // EXPECT_DEATH runs the block in a child process and matches the pattern against its
        // stderr, so the stop does not end the test run. The pattern takes any line number, which
        // lets JobSystem.cpp change without breaking the test.
        EXPECT_DEATH(
            {
                CJobSystem jobs;
                c.misuse(jobs);
            },
            std::string("ASSERT! .*JobSystem\\.cpp\\([0-9]+\\): .*") + c.check);
    }
}
#endif
