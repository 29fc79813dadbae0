// Waits that sleep until a job finishes or work is queued: no wake-up may be
// lost, a waiter still wakes for work only it can run, and Shutdown wakes
// every waiter. Verdicts come from the order of events; the time limits only
// keep a broken build from hanging.

#include "core/system/Machine.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/JobWake.h"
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
constexpr auto HangGuard = std::chrono::seconds(60);

TEST(JobWake, SignalAfterArmEndsTheSleepEvenWhenItCameFirst)
{
    CJobWake wake;
    const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(5); };

    // A signal between the look and the sleep: the sleep returns at once.
    uint64_t ticket = wake.Arm();
    wake.Signal();
    std::future<void> sleep = std::async(std::launch::async, [&] { wake.Sleep(ticket); });
    const bool woke = sleep.wait_for(HangGuard) == std::future_status::ready;
    EXPECT_TRUE(woke) << "the signal was lost";
    if (!woke)
        wake.Signal(); // frees the sleeper
    sleep.get();
    ticket = wake.Arm();
    wake.Signal();
    EXPECT_TRUE(wake.SleepUntil(ticket, soon()));

    // A signal before Arm does not count: the sleep lasts to its deadline.
    wake.Signal();
    EXPECT_FALSE(wake.SleepUntil(wake.Arm(), soon()));

    // A signal from another thread, whenever it lands, ends the sleep.
    for (int round = 0; round < 200; ++round)
    {
        ticket = wake.Arm();
        std::thread signaller([&] { wake.Signal(); });
        EXPECT_TRUE(wake.SleepUntil(ticket, std::chrono::steady_clock::now() + HangGuard));
        signaller.join();
    }
}

class JobWaits : public CRunningJobSystemTest
{
protected:
    // Runs every queued job on this thread, so that waits still asleep after a
    // failed check see their groups empty and the test can end.
    void RunEverythingLeft()
    {
        CJobHistory history;
        while (m_jobs.TryDoJob(JOB_PRIORITY_LOWEST, history))
        {
        }
    }
};

struct SWaitCase
{
    const char* name;
    std::function<void(CJobSystem&, EJobGroup, IJob*)> wait;
    bool wholeGroup; // false: waits for the given job alone
};

const SWaitCase Wait = {"Wait", [](CJobSystem& jobs, EJobGroup group, IJob*) { jobs.Wait(group); }, true};
const SWaitCase WaitActiveGroup = {"WaitActive by group",
                                   [](CJobSystem& jobs, EJobGroup group, IJob*) { jobs.WaitActive(group); }, true};
const SWaitCase WaitPumpMessages = {
    "WaitPumpMessages", [](CJobSystem& jobs, EJobGroup group, IJob*) { jobs.WaitPumpMessages(group); }, true};
const SWaitCase WaitActiveJob = {"WaitActive by job",
                                 [](CJobSystem& jobs, EJobGroup, IJob* job) { jobs.WaitActive(job); }, false};
const SWaitCase WaitIdleFor = {
    "WaitIdleFor", [](CJobSystem& jobs, EJobGroup group, IJob*) { EXPECT_TRUE(jobs.WaitIdleFor(group, 600000)); },
    true};

// Two jobs of the group on two workers, waited for: the count of faults seen.
int PushTwoAndWait(CJobSystem& jobs, const SWaitCase& c, EJobGroup group)
{
    int firstWrote = 0; // plain: only the wait orders them before the reads
    int lastWrote = 0;
    CTestJob first(true, [&] { firstWrote = 1; });
    CTestJob last(true, [&] { lastWrote = 1; });
    jobs.PushJob(&first, JOB_PRIORITY_NORMAL, group);
    jobs.PushJob(&last, JOB_PRIORITY_NORMAL, group);
    c.wait(jobs, group, &last);
    int faults = lastWrote != 1 || last.GetState() != JOB_STATE_DONE || last.RanOn() != ERanOn::GeneralWorker;
    if (!c.wholeGroup)
        jobs.WaitActive(&first);
    faults += firstWrote != 1 || first.GetState() != JOB_STATE_DONE;
    return faults;
}
} // namespace

// The waiter can run none of the jobs (priority 3), so it must be woken by
// the worker that finishes the last one, wherever that lands in its pass;
// what the jobs wrote is visible once the wait returns.
TEST_F(JobWaits, WaiterWakesWhenTheLastJobOfItsGroupFinishes)
{
    constexpr int Rounds = 300;
    constexpr EJobGroup Group = JOB_GROUP_PHYSICS_MOPP;
    for (const SWaitCase& c : {Wait, WaitActiveGroup, WaitPumpMessages, WaitActiveJob, WaitIdleFor})
    {
        SCOPED_TRACE(c.name);
        std::future<int> rounds = std::async(std::launch::async,
                                             [&]
                                             {
                                                 int faults = 0;
                                                 for (int round = 0; round < Rounds; ++round)
                                                     faults += PushTwoAndWait(m_jobs, c, Group);
                                                 return faults;
                                             });
        const bool returned = rounds.wait_for(HangGuard) == std::future_status::ready;
        EXPECT_TRUE(returned) << "a waiter missed the wake-up";
        while (rounds.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        {
            // Every further finish signals again: push until the waiter wakes.
            CTestJob rescue;
            m_jobs.PushJob(&rescue, JOB_PRIORITY_NORMAL, JOB_GROUP_PACKAGE_COMPRESS);
            m_jobs.WaitActive(&rescue);
        }
        EXPECT_EQ(rounds.get(), 0);
    }
}

// A waiter that went to sleep while its group's only job ran where it cannot
// help (on the render worker) wakes for a job of priority 4 or 5 queued later
// while every general worker is busy, and runs it itself at once, not after
// the group's running job ends. Wait blocks on the group's emptying alone and
// is left out.
TEST_F(JobWaits, WaiterWakesForWorkOnlyItCanRun)
{
    constexpr EJobGroup Group = static_cast<EJobGroup>(16);
    for (const SWaitCase& c : {WaitActiveGroup, WaitPumpMessages, WaitActiveJob})
        for (const EJobPriority priority : {JOB_PRIORITY_HIGH, JOB_PRIORITY_HIGHEST})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(priority));
            CGate workersGate;
            std::vector<std::unique_ptr<CTestJob>> blockers;
            OccupyGeneralWorkers(workersGate, blockers);
            CGate renderGate;
            CTestJob render(true, [&] { renderGate.Pass(); });
            m_jobs.PushJob(&render, JOB_PRIORITY_RENDER, Group);
            ASSERT_TRUE(renderGate.WaitForArrivals(1));

            std::thread waiter([&] { c.wait(m_jobs, Group, &render); });
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // most likely asleep by now
            CTestJob late;
            m_jobs.PushJob(&late, priority, Group);
            EXPECT_TRUE(EventuallyTrue([&] { return late.GetState() == JOB_STATE_DONE; }))
                << "the waiter slept through the queued job";
            EXPECT_EQ(render.GetState(), JOB_STATE_RUNNING);

            renderGate.Open();
            workersGate.Open();
            waiter.join();
            EXPECT_EQ(late.RanOn(), ERanOn::OtherThread);
            EXPECT_EQ(render.GetState(), JOB_STATE_DONE);
            m_jobs.Wait(JOB_GROUP_TRANSFORM_UPDATE);
        }
}

// Waiters on a job that only a general worker could run, with every worker
// busy until it is told to stop: Shutdown wakes each of them, one runs the
// job itself, and all return.
TEST_F(JobWaits, ShutdownWakesEveryWaiterAndTheyRunWhatIsLeft)
{
    constexpr EJobGroup Group = JOB_GROUP_PACKAGE_UNCOMPRESS;
    std::atomic<int> busy{0};
    std::vector<std::unique_ptr<CTestJob>> blockers;
    for (int i = 0; i < GeneralWorkerCount(); ++i)
    {
        blockers.push_back(std::make_unique<CTestJob>(true,
                                                      [&]
                                                      {
                                                          busy.fetch_add(1);
                                                          const CJobThread* self = CJobThread::GetCurrent();
                                                          while (!self->IsStopRequested())
                                                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                      }));
        m_jobs.PushJob(blockers.back().get(), JOB_PRIORITY_LOWEST, JOB_GROUP_TRANSFORM_UPDATE);
    }
    ASSERT_TRUE(EventuallyTrue([&] { return busy.load() == GeneralWorkerCount(); }));

    CTestJob left;
    m_jobs.PushJob(&left, JOB_PRIORITY_NORMAL, Group);
    const SWaitCase cases[] = {Wait, WaitActiveGroup, WaitPumpMessages, WaitActiveJob};
    std::vector<std::future<void>> waiters;
    for (const SWaitCase& c : cases)
        waiters.push_back(std::async(std::launch::async, [&] { c.wait(m_jobs, Group, &left); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // most likely asleep by now
    EXPECT_EQ(left.Runs(), 0);

    m_jobs.Shutdown();
    for (size_t i = 0; i < waiters.size(); ++i)
        EXPECT_EQ(waiters[i].wait_for(HangGuard), std::future_status::ready) << cases[i].name << " was not woken";
    RunEverythingLeft();
    for (std::future<void>& waiter : waiters)
        waiter.get();
    EXPECT_EQ(left.Runs(), 1);
    EXPECT_EQ(left.RanOn(), ERanOn::OtherThread);
    EXPECT_EQ(left.GetState(), JOB_STATE_DONE);
}
