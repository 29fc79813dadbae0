/*
 * Carries package jobs into the job system by pairing each with a record that the job system can
 * run and whose state tells whether the job is active. A push finds or makes the record and queues
 * it at normal priority in the same-numbered group; later pushes reuse it. A static object
 * installs the queue for the package code and uninstalls it at exit.
 */
#include "engine/jobs/PackageJobQueue.h"

#include "engine/jobs/JobSystem.h"

// Groups are converted below by a plain cast, which is right only while the two enums agree on
// these values.
static_assert(EJobGroup(Packages::PACKAGE_JOB_GROUP_COMPRESS) == JOB_GROUP_PACKAGE_COMPRESS);
static_assert(EJobGroup(Packages::PACKAGE_JOB_GROUP_UNCOMPRESS) == JOB_GROUP_PACKAGE_UNCOMPRESS);

namespace
{
// The job-system side of a package job: runs it and carries its state.
class CPackageJobRecord : public IJob, public Packages::CPackageJob::IQueueRecord
{
public:
    explicit CPackageJobRecord(Packages::CPackageJob& job)
        : m_job(job)
    {
    }

    bool Process() override { return m_job.Process(); }
    const char* GetName() const override { return m_job.GetName(); }
    uint32_t GetColor() const override { return m_job.GetColor(); }

private:
    Packages::CPackageJob& m_job;
};

CPackageJobRecord& RecordOf(Packages::CPackageJob& job)
{
    if (!job.GetQueueRecord())
        job.SetQueueRecord(new CPackageJobRecord(job));
    return static_cast<CPackageJobRecord&>(*job.GetQueueRecord());
}

// Installs GPackageJobQueue as the package code's job queue.
struct SPackageJobQueueInstaller
{
    SPackageJobQueueInstaller() { Packages::GPackageJobs.Install(GPackageJobQueue); }
    ~SPackageJobQueueInstaller() { Packages::GPackageJobs.Uninstall(GPackageJobQueue); }
};
} // namespace

CPackageJobQueue GPackageJobQueue(GJobSystem);
// Defined after GPackageJobQueue, so it is built after the queue and destroyed before it: the
// queue is installed only while it exists.
static SPackageJobQueueInstaller GPackageJobQueueInstaller;

void CPackageJobQueue::PushJob(Packages::CPackageJob& job, Packages::EPackageJobGroup group)
{
    m_jobSystem.PushJob(&RecordOf(job), PackageJobPriority, EJobGroup(group));
}

void CPackageJobQueue::PushJobs(Packages::CPackageJob* const* jobs, uint32_t count, Packages::EPackageJobGroup group)
{
    // The records are made before the batch takes the queue lock.
    for (uint32_t i = 0; i < count; ++i)
        RecordOf(*jobs[i]);
    SJobBatch batch = m_jobSystem.BeginBatchPush(count, PackageJobPriority, EJobGroup(group));
    for (uint32_t i = 0; i < count; ++i)
        m_jobSystem.BatchPush(batch, &RecordOf(*jobs[i]));
    m_jobSystem.EndBatchPush(batch);
}

bool CPackageJobQueue::RunQueuedJob()
{
    CJobHistory history;
    // Takes a ready job of normal priority or higher, so the one run need not be a package job.
    return m_jobSystem.TryDoJob(PackageJobPriority, history);
}

void CPackageJobQueue::Wait(Packages::EPackageJobGroup group) { m_jobSystem.Wait(EJobGroup(group)); }

bool CPackageJobQueue::IsJobActive(const Packages::CPackageJob& job) const
{
    const auto* record = static_cast<const CPackageJobRecord*>(job.GetQueueRecord());
    // A job without a record has not been pushed through this queue.
    if (!record)
        return false;
    const EJobState state = record->GetState();
    return state == JOB_STATE_SUBMITTED || state == JOB_STATE_RUNNING;
}
