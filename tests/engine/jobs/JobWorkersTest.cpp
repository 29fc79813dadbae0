// The job system with its workers running: who runs which job, how waiting
// threads help, that no wait hangs, and that the push observer hears of the
// pushes of every thread.

#include "core/system/Machine.h"
#include "engine/jobs/JobSystem.h"
#include "tests/engine/jobs/TestJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using JobWorkers = CRunningJobSystemTest;
} // namespace

// Three rules are told apart: render jobs belong to worker zero, priorities below
// JOB_PRIORITY_HIGH to the general workers, and those from there up to a general worker or a
// thread that waits.
TEST_F(JobWorkers, RenderJobsRunOnWorkerZeroOnlyAndNoOtherJobDoes)
{
    constexpr int PerPriority = 20;
    std::vector<std::unique_ptr<CTestJob>> created[JOB_PRIORITY_COUNT];
    for (int priority = 0; priority < JOB_PRIORITY_COUNT; ++priority)
    {
        const EJobGroup group = priority == JOB_PRIORITY_RENDER ? JOB_GROUP_RENDER : JOB_GROUP_PRE_TICK;
        for (int i = 0; i < PerPriority; ++i)
        {
            created[priority].push_back(std::make_unique<CTestJob>());
            m_jobs.PushJob(created[priority].back().get(), static_cast<EJobPriority>(priority), group);
        }
    }
    // While it waits for the render group this thread can run none of that group's jobs, but it
    // may already take high-priority jobs of the other group. Those are therefore only checked for
    // not having run on the render worker.
    m_jobs.WaitPumpMessages(JOB_GROUP_RENDER);
    m_jobs.Wait(JOB_GROUP_PRE_TICK);

    for (int priority = 0; priority < JOB_PRIORITY_COUNT; ++priority)
    {
        for (const auto& job : created[priority])
        {
            ASSERT_EQ(job->GetState(), JOB_STATE_DONE);
            if (priority == JOB_PRIORITY_RENDER)
                EXPECT_EQ(job->RanOn(), ERanOn::RenderWorker);
            else if (priority < JOB_PRIORITY_HIGH)
                EXPECT_EQ(job->RanOn(), ERanOn::GeneralWorker) << "priority " << priority;
            else
                EXPECT_NE(job->RanOn(), ERanOn::RenderWorker) << "priority " << priority;
        }
    }
}

// With every general worker busy, a waiting thread runs the priority 4 and 5
// jobs it waits for itself, but leaves priority 3 to the workers.
TEST_F(JobWorkers, WaiterHelpsOnlyWithHighPrioritiesWhileWorkersAreBusy)
{
    CGate gate;
    std::vector<std::unique_ptr<CTestJob>> blockers;
    // From here until gate.Open() a job that is not for the render worker can be run only by a
    // waiting thread, or not at all.
    OccupyGeneralWorkers(gate, blockers);

    CTestJob normal;
    m_jobs.PushJob(&normal, JOB_PRIORITY_NORMAL, JOB_GROUP_PHYSICS_MOPP);
    std::atomic<bool> normalWaitReturned{false};
    // This wait needs a thread of its own: it cannot return until the gate opens, and the test
    // thread has to open it.
    std::thread normalWaiter(
        [&]
        {
            m_jobs.Wait(JOB_GROUP_PHYSICS_MOPP);
            normalWaitReturned = true;
        });

    CTestJob high, highest;
    m_jobs.PushJob(&high, JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
    m_jobs.PushJob(&highest, JOB_PRIORITY_HIGHEST, JOB_GROUP_VISIBILITY);
    m_jobs.Wait(JOB_GROUP_VISIBILITY);
    // Either this thread or normalWaiter may have taken these two, and both count as OtherThread.
    EXPECT_EQ(high.RanOn(), ERanOn::OtherThread);
    EXPECT_EQ(highest.RanOn(), ERanOn::OtherThread);

    // Gives a waiter that wrongly helps the time to show itself. Too short a sleep could hide that
    // but cannot fail a correct build.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(normal.Runs(), 0);
    EXPECT_FALSE(normalWaitReturned.load());

    gate.Open();
    normalWaiter.join();
    EXPECT_EQ(normal.GetState(), JOB_STATE_DONE);
    EXPECT_EQ(normal.RanOn(), ERanOn::GeneralWorker);
    // The blockers and the gate are locals that the workers may still be using; the blockers'
    // group has to empty before they are destroyed.
    m_jobs.Wait(JOB_GROUP_TRANSFORM_UPDATE);
}

// Jobs on every general worker push priority-3 jobs and wait for them: only
// the waiting workers themselves are left to run them.
TEST_F(JobWorkers, WorkerWaitingForJobsOnlyItCanRunRunsThem)
{
    struct SCase
    {
        const char* name;
        std::function<void(CJobSystem&, IJob*)> wait;
    };
    const SCase cases[] = {
        {"Wait", [](CJobSystem& jobs, IJob*) { jobs.Wait(JOB_GROUP_PACKAGE_UNCOMPRESS); }},
        {"WaitActive by group", [](CJobSystem& jobs, IJob*) { jobs.WaitActive(JOB_GROUP_PACKAGE_UNCOMPRESS); }},
        {"WaitActive by job", [](CJobSystem& jobs, IJob* inner) { jobs.WaitActive(inner); }},
    };
    const int workers = GeneralWorkerCount();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGate allWorkersBusy;
        std::vector<std::unique_ptr<CTestJob>> inner(workers);
        std::vector<std::unique_ptr<CTestJob>> outer;
        for (int i = 0; i < workers; ++i)
        {
            inner[i] = std::make_unique<CTestJob>();
            outer.push_back(std::make_unique<CTestJob>(true,
                                                       [&, i]
                                                       {
                                                           // Each worker stays here until all of them hold an
                                                           // outer job. Without the gate a free worker could
                                                           // run the inner jobs, and the test would pass
                                                           // without any waiting worker helping.
                                                           allWorkersBusy.Pass();
                                                           m_jobs.PushJob(inner[i].get(), JOB_PRIORITY_NORMAL,
                                                                          JOB_GROUP_PACKAGE_UNCOMPRESS);
                                                           c.wait(m_jobs, inner[i].get());
                                                       }));
            // The outer jobs need a group other than the inner one: a job counts in its group
            // until it ends, so waiting inside it for its own group would not return.
            m_jobs.PushJob(outer.back().get(), JOB_PRIORITY_NORMAL, JOB_GROUP_PHYSICS_MOPP);
        }
        ASSERT_TRUE(allWorkersBusy.WaitForArrivals(workers));
        allWorkersBusy.Open();

        auto outerDone = [&]
        {
            for (const auto& job : outer)
                if (job->GetState() != JOB_STATE_DONE)
                    return false;
            return true;
        };
        EXPECT_TRUE(EventuallyTrue(outerDone)) << "the waiting workers hang";
        CJobHistory history;
        // Skipped when all went well. TryDoJob from JOB_PRIORITY_LOWEST up also takes priority 3
        // jobs, which a wait on this thread would leave to the hung workers.
        while (!outerDone()) // frees hung workers so the test can end
            m_jobs.TryDoJob(JOB_PRIORITY_LOWEST, history);
        m_jobs.Wait(JOB_GROUP_PHYSICS_MOPP);
        for (const auto& job : inner)
        {
            EXPECT_EQ(job->GetState(), JOB_STATE_DONE);
            EXPECT_EQ(job->RanOn(), ERanOn::GeneralWorker);
        }
    }
}

TEST_F(JobWorkers, EveryThreadBlockedOnAGroupReturnsWhenItEmpties)
{
    CGate gate;
    // The job keeps the group's count at 1 for as long as the gate is shut, so none of the waiters
    // may return before that.
    CTestJob slow(true, [&gate] { gate.Pass(); });
    m_jobs.PushJob(&slow, JOB_PRIORITY_NORMAL, JOB_GROUP_TRANSFORM_TICK);
    ASSERT_TRUE(gate.WaitForArrivals(1));

    constexpr int Waiters = 3;
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < Waiters; ++i)
        waiters.emplace_back(
            [&]
            {
                m_jobs.Wait(JOB_GROUP_TRANSFORM_TICK);
                returned.fetch_add(1);
            });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let them block
    EXPECT_EQ(returned.load(), 0);
    gate.Open();

    // A waiter that starts only after the gate opened finds the group empty and returns at once,
    // so slow thread starts do not fail this.
    EXPECT_TRUE(EventuallyTrue([&] { return returned.load() == Waiters; }));
    // Should a waiter still sleep, empty the group again until it wakes.
    std::vector<std::unique_ptr<CTestJob>> rescue;
    while (returned.load() < Waiters)
    {
        rescue.push_back(std::make_unique<CTestJob>());
        m_jobs.PushJob(rescue.back().get(), JOB_PRIORITY_NORMAL, JOB_GROUP_TRANSFORM_TICK);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    // The last rescue job may still be queued or running after the waiters have returned, and the
    // vector that owns it is about to go.
    m_jobs.Wait(JOB_GROUP_TRANSFORM_TICK);
}

TEST_F(JobWorkers, EmptyBatchLeavesTheQueueUnlocked)
{
    // The batch is left open while another thread pushes. Had BeginBatchPush kept the queue locked
    // for a batch of no jobs, that push would block.
    SJobBatch batch = m_jobs.BeginBatchPush(0, JOB_PRIORITY_NORMAL, JOB_GROUP_SOUND_UPDATE);
    CTestJob job;
    std::future<void> push = std::async(std::launch::async,
                                        [&]
                                        {
                                            m_jobs.PushJob(&job, JOB_PRIORITY_NORMAL, JOB_GROUP_SOUND_UPDATE);
                                            m_jobs.Wait(JOB_GROUP_SOUND_UPDATE);
                                        });
    EXPECT_EQ(push.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Comes before push.get(): should the queue be locked after all, closing the batch can let the
    // pushing thread go on, so that the test fails instead of hanging.
    m_jobs.EndBatchPush(batch);
    push.get();
    EXPECT_EQ(job.GetState(), JOB_STATE_DONE);
}

TEST_F(JobWorkers, ShutdownTwiceIsHarmlessAndLaterWaitsRunTheJobsThemselves)
{
    m_jobs.Shutdown();
    m_jobs.Shutdown();
    CTestJob job;
    // A push after Shutdown still queues the job. Priority 3 is one that a waiting thread leaves
    // to the workers while they run; with none left, Wait takes it too.
    m_jobs.PushJob(&job, JOB_PRIORITY_NORMAL, JOB_GROUP_GATHER_FOLIAGE);
    m_jobs.Wait(JOB_GROUP_GATHER_FOLIAGE);
    EXPECT_EQ(job.GetState(), JOB_STATE_DONE);
    EXPECT_EQ(job.RanOn(), ERanOn::OtherThread);
}

// The wait of a thread that must run no job any more: it gives up on a render
// job that does not finish, runs none of the queued jobs meanwhile (every
// other wait would run the priority 4 one), and returns as soon as the group
// empties.
TEST_F(JobWorkers, IdleWaitGivesUpOnAStuckGroupAndRunsNothingItself)
{
    // With a limit of 0 the answer is still true: an empty group counts before the time does.
    EXPECT_TRUE(m_jobs.WaitIdleFor(JOB_GROUP_RENDER, 0)) << "no render job at all";

    CGate workersGate;
    std::vector<std::unique_ptr<CTestJob>> blockers;
    OccupyGeneralWorkers(workersGate, blockers);
    // A second gate, so that the render job can end while the general workers stay blocked. Were
    // they free, one of them could run the queued job, and its run count would say nothing about
    // the waiter.
    CGate renderGate;
    CTestJob render(true, [&renderGate] { renderGate.Pass(); });
    m_jobs.PushJob(&render, JOB_PRIORITY_RENDER, JOB_GROUP_RENDER);
    ASSERT_TRUE(renderGate.WaitForArrivals(1));
    CTestJob queued;
    m_jobs.PushJob(&queued, JOB_PRIORITY_HIGH, JOB_GROUP_PRE_TICK);

    EXPECT_FALSE(m_jobs.WaitIdleFor(JOB_GROUP_RENDER, 20));
    EXPECT_EQ(queued.Runs(), 0);

    renderGate.Open();
    EXPECT_TRUE(m_jobs.WaitIdleFor(JOB_GROUP_RENDER, 60000));
    EXPECT_EQ(render.GetState(), JOB_STATE_DONE);
    workersGate.Open();
    m_jobs.Wait(JOB_GROUP_TRANSFORM_UPDATE);
    // The queued job is a local that is free to run only now, on a worker or on this thread, and
    // it must finish before the test returns.
    m_jobs.Wait(JOB_GROUP_PRE_TICK);
}

namespace
{
// Counts the pushes of each group, from any thread, and those it heard of
// only once the job was already queued or running.
class CCountingPushObserver : public IJobPushObserver
{
public:
    void OnJobPushed(const IJob& job, EJobPriority, EJobGroup group) override
    {
        m_byGroup[group].fetch_add(1);
        // Read once, so both comparisons see the same value even if another thread changes it in
        // between. Idle or finished is in order, as a job may be pushed in either state.
        const EJobState state = job.GetState();
        if (state == JOB_STATE_SUBMITTED || state == JOB_STATE_RUNNING)
            m_late.fetch_add(1);
    }
    // The group value is the index; the extra slot is for JOB_GROUP_NONE itself.
    std::atomic<int> m_byGroup[JOB_GROUP_NONE + 1] = {};
    std::atomic<int> m_late{0};
};
} // namespace

// Pushers push single jobs and batches into groups of their own while the
// workers run them; every such job pushes a child from the thread that runs
// it (a worker or a helping waiter).
TEST_F(JobWorkers, PushObserverHearsOfThePushesOfEveryThread)
{
    constexpr int Pushers = 4;
    constexpr int Rounds = 50;
    constexpr int BatchSize = 3;
    // 50 rounds of a batch of 3 and one single job make 200 jobs for each pusher, so 800 parents
    // and as many children.
    constexpr int PerPusher = Rounds * (BatchSize + 1);
    // No pusher uses this group, so the children are counted apart from the parents and a pusher's
    // wait does not include them.
    constexpr EJobGroup ChildGroup = JOB_GROUP_PHYSICS_MOPP;
    const EJobGroup groups[Pushers] = {JOB_GROUP_PRE_TICK, JOB_GROUP_POST_TRANSFORM_TICK, JOB_GROUP_SOUND_UPDATE,
                                       JOB_GROUP_TRANSFORM_TICK};
    CCountingPushObserver observer;
    m_jobs.SetPushObserver(&observer);

    std::vector<std::unique_ptr<CTestJob>> children(Pushers * PerPusher);
    std::vector<std::unique_ptr<CTestJob>> parents(Pushers * PerPusher);
    for (size_t i = 0; i < parents.size(); ++i)
    {
        children[i] = std::make_unique<CTestJob>();
        CTestJob* child = children[i].get();
        parents[i] =
            std::make_unique<CTestJob>(true, [this, child] { m_jobs.PushJob(child, JOB_PRIORITY_LOW, ChildGroup); });
    }
    std::vector<std::thread> pushers;
    for (int pusher = 0; pusher < Pushers; ++pusher)
        pushers.emplace_back(
            [&, pusher]
            {
                for (int round = 0; round < Rounds; ++round)
                {
                    // Start of this round's four slots. Pusher 2 in round 5 gets 2 * 200 + 5 * 4 =
                    // 420: the batch takes 420 to 422 and the single job 423. No two pushers share
                    // a slot, so the vector needs no lock.
                    const size_t first = static_cast<size_t>(pusher * PerPusher + round * (BatchSize + 1));
                    SJobBatch batch = m_jobs.BeginBatchPush(BatchSize, JOB_PRIORITY_HIGHEST, groups[pusher]);
                    for (int i = 0; i < BatchSize; ++i)
                        m_jobs.BatchPush(batch, parents[first + i].get());
                    m_jobs.EndBatchPush(batch);
                    m_jobs.PushJob(parents[first + BatchSize].get(), JOB_PRIORITY_NORMAL, groups[pusher]);
                    m_jobs.WaitActive(groups[pusher]);
                }
            });
    for (std::thread& thread : pushers)
        thread.join();
    // Has to follow the joins: by then every parent has finished and so has pushed its child. An
    // earlier wait could find the child group empty for a moment while more children were still to
    // come.
    m_jobs.Wait(ChildGroup);
    // Taken off once no push can follow, and before the local observer is destroyed, which the
    // fixture's m_jobs outlives.
    m_jobs.SetPushObserver(nullptr);

    for (int pusher = 0; pusher < Pushers; ++pusher)
        EXPECT_EQ(observer.m_byGroup[groups[pusher]].load(), PerPusher) << "group " << static_cast<int>(groups[pusher]);
    EXPECT_EQ(observer.m_byGroup[ChildGroup].load(), Pushers * PerPusher);
    EXPECT_EQ(observer.m_late.load(), 0);
    for (const auto& child : children)
        EXPECT_EQ(child->Runs(), 1);
}
