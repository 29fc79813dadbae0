#pragma once
// A job for the tests: counts its runs, remembers on which kind of thread it
// last ran and returns what it is told, optionally after running extra work.

#include "core/system/Machine.h"
#include "engine/jobs/Job.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/JobThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum class ERanOn
{
    Nowhere,
    RenderWorker,
    GeneralWorker,
    OtherThread // the pushing or waiting thread
};

class CTestJob : public IJob
{
public:
    explicit CTestJob(bool succeeds = true, std::function<void()> work = {})
        : m_succeeds(succeeds)
        , m_work(std::move(work))
    {
    }

    bool Process() override
    {
        const CJobThread* worker = CJobThread::GetCurrent();
        m_ranOn = !worker                    ? ERanOn::OtherThread
                  : worker->IsRenderWorker() ? ERanOn::RenderWorker
                                             : ERanOn::GeneralWorker;
        m_runs.fetch_add(1);
        if (m_work)
            m_work();
        return m_succeeds;
    }
    const char* GetName() const override { return "TestJob"; }
    uint32_t GetColor() const override { return 0xFF00FF00u; }

    int Runs() const { return m_runs.load(); }
    ERanOn RanOn() const { return m_ranOn.load(); }

private:
    bool m_succeeds;
    std::function<void()> m_work;
    std::atomic<int> m_runs{0};
    std::atomic<ERanOn> m_ranOn{ERanOn::Nowhere};
};

// A door that jobs wait at until the test opens it; counts who arrived.
class CGate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True once count threads wait at (or passed) the gate; false after 10 s.
    bool WaitForArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_arrived >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

// Polls the condition until it holds; false after 10 s.
template <class TCondition>
bool EventuallyTrue(TCondition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A job system with its workers running for each test.
class CRunningJobSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_jobs.Init(); }
    void TearDown() override { m_jobs.Shutdown(); }

    static int GeneralWorkerCount()
    {
        return static_cast<int>(CJobSystem::WorkerCountForCores(QZSys::GetCPUCoreNum())) - 1;
    }

    // Occupies every general worker with a job that waits at the gate.
    void OccupyGeneralWorkers(CGate& gate, std::vector<std::unique_ptr<CTestJob>>& blockers)
    {
        for (int i = 0; i < GeneralWorkerCount(); ++i)
        {
            blockers.push_back(std::make_unique<CTestJob>(true, [&gate] { gate.Pass(); }));
            m_jobs.PushJob(blockers.back().get(), JOB_PRIORITY_LOWEST, JOB_GROUP_TRANSFORM_UPDATE);
        }
        ASSERT_TRUE(gate.WaitForArrivals(GeneralWorkerCount()));
    }

    CJobSystem m_jobs;
};
