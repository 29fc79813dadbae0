// The job system as the package code's job queue: pushes, batches, waits and
// job states at the package priority.

#include "core/packages/PackageJobs.h"
#include "engine/jobs/JobSystem.h"
#include "engine/jobs/PackageJobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
class CCountingJob : public Packages::CPackageJob
{
public:
    bool Process() override
    {
        m_runs.fetch_add(1);
        return true;
    }
    const char* GetName() const override { return "CountingJob"; }
    uint32_t GetColor() const override { return 0; }

    std::atomic<int> m_runs{0};
};

TEST(PackageJobQueue, RunsJobsOnlyAtThePackagePriorityAndAbove)
{
    CJobSystem jobs;
    CPackageJobQueue queue(jobs);
    CCountingJob job;
    EXPECT_FALSE(queue.IsJobActive(job)); // never pushed
    queue.PushJob(job, Packages::PACKAGE_JOB_GROUP_UNCOMPRESS);
    EXPECT_TRUE(queue.IsJobActive(job));
    CJobHistory history;
    EXPECT_FALSE(jobs.TryDoJob(JOB_PRIORITY_HIGH, history)); // below the helpers' range
    EXPECT_TRUE(queue.RunQueuedJob());
    EXPECT_FALSE(queue.IsJobActive(job));
    EXPECT_EQ(job.m_runs.load(), 1);
    EXPECT_FALSE(queue.RunQueuedJob()); // nothing left
    // A job is pushed again through the record it kept.
    queue.PushJob(job, Packages::PACKAGE_JOB_GROUP_UNCOMPRESS);
    queue.Wait(Packages::PACKAGE_JOB_GROUP_UNCOMPRESS);
    EXPECT_EQ(job.m_runs.load(), 2);
}

TEST(PackageJobQueue, BatchRunsEveryJobBeforeItsGroupEmpties)
{
    CJobSystem jobs;
    jobs.Init();
    CPackageJobQueue queue(jobs);
    std::vector<std::unique_ptr<CCountingJob>> owned;
    std::vector<Packages::CPackageJob*> batch;
    for (int i = 0; i < 40; ++i)
    {
        owned.push_back(std::make_unique<CCountingJob>());
        batch.push_back(owned.back().get());
    }
    queue.PushJobs(batch.data(), uint32_t(batch.size()), Packages::PACKAGE_JOB_GROUP_COMPRESS);
    queue.Wait(Packages::PACKAGE_JOB_GROUP_COMPRESS);
    for (const auto& job : owned)
    {
        EXPECT_EQ(job->m_runs.load(), 1);
        EXPECT_FALSE(queue.IsJobActive(*job));
    }
    queue.PushJobs(nullptr, 0, Packages::PACKAGE_JOB_GROUP_COMPRESS); // an empty batch is no batch
    queue.Wait(Packages::PACKAGE_JOB_GROUP_COMPRESS);
    jobs.Shutdown();
}
} // namespace
